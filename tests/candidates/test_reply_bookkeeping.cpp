// The watched 7th-rank pawn of the per-reply analysis: a black king reply next to its promotion
// field stops it unless the pawn can still promote by a capture, judged by the capture rules of
// the promotion-ready test.
#include "analysis/figures/reply_analysis_record.h"
#include "board/geometry.h"
#include "common/board_setup.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

namespace {

struct WatchedPawnTest : ::testing::Test, TSearchSetup {
    bool IsWatchedPawnStopped(const char* fen, const char* move, const char* pawn)
    {
        SetUpFen(fen, 5);
        const TMove m = ParseMove(move);
        TReplyAnalysis record;
        InitCandidateReplyRecord(record, &m, 0, Field(pawn), 0);
        root.AnalyseReplies<false, false>(record, false, false, false);
        return record.m_bPromotionPawnStopped;
    }
};

} // namespace

TEST_F(WatchedPawnTest, KingNextToThePromotionFieldStopsOnlyAPawnThatCannotCapture)
{
    struct TCase {
        const char* m_pFen;
        bool m_bStopped;
    };
    // White plays Kh1-g1; Black's Kd8-c7 stands next to b8, which White does not cover.
    const TCase cases[] = {
        // b7xc8 promotes: the king cannot take back on c8, the bishop covers it once the pawn has gone.
        {"2rk4/1P6/B7/8/8/8/8/7K w - - 0 1", false},
        // Without the bishop the king takes back on c8: the pawn is stopped.
        {"2rk4/1P6/8/8/8/8/8/7K w - - 0 1", true},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(IsWatchedPawnStopped(c.m_pFen, "h1g1", "b7"), c.m_bStopped) << c.m_pFen;
}
