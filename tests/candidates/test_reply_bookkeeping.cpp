// The watched 7th-rank pawn of the per-reply analysis: a black king reply next to its promotion
// field stops it unless the pawn can still promote by a capture, judged by the capture rules of
// the promotion-ready test.
#include "analysis/figures/reply_analysis_record.h"
#include "board/geometry.h"
#include "candidates/reply_analysis_internal.h"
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

TEST(SingleRefutation, APassTakesNothing)
{
    // After a White pass the one refutation Rxh2 leaves White without the means to mate (-1):
    // the pass captured nothing, so the unblock test runs and passes.
    TSearchSetup setup;
    setup.SetUpFen("k7/8/8/8/8/8/1r5R/K7 w - - 0 1", 9);
    TChessboard& node = setup.root;
    TChessboard* pass = node.CopyToNextSlot();
    ASSERT_TRUE(pass->MakeWhitePassInPlace());
    const TMove passMove{A1, A1, 0, 0};
    TReplyAnalysis record;
    InitCandidateReplyRecord(record, &passMove, 0, 0xFF, 0);
    record.m_LastUnansweredReply = TMove{B2, H2, 0, 0};
    TReplyLoopState state{};
    state.m_pNode = &node;
    state.m_pAfter = pass;
    state.m_pRecord = &record;
    AnalyseSingleRefutation(state, 1);
    EXPECT_TRUE(record.m_bRefutationPassesUnblockTest);
}
