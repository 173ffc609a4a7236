// The seven-ply quick mate search of the sea-snake generator and what it leaves in the register.
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct QuickMateRegistered : ::testing::Test, TSearchSetup {
    void SetUp(const char* fen, uint16_t plies, uint16_t atRoot)
    {
        SetUpFen(fen, atRoot);
        root.m_shPliesLeft = plies;
    }
};

struct TQuickMateCase {
    const char* fen;
    uint16_t plies;
    uint16_t atRoot;
    bool bMate;
    bool bCheckMove;       // the move found must mate within seven plies (brute force)
    uint8_t registerAfter; // IsMate(7) afterwards: 1 mate, 0 no mate, 0xFE unknown
};

// The White move mates within the plies against every defence (brute force).
bool BruteMoveMates(const TChessboard& board, const TMove& move, int plies)
{
    const TBrutePosition b = BruteFrom(board);
    for (const TBruteMove& m : BruteMoves(b, false)) {
        if (m.m_nFrom != move.m_cFrom || m.m_nTo != move.m_cTo)
            continue;
        const TBrutePosition a = BruteAfter(b, m);
        const std::vector<TBruteMove> replies = BruteMoves(a, true);
        if (replies.empty())
            return BruteBlackInCheck(a);
        for (const TBruteMove& r : replies)
            if (!BruteWhiteMates(BruteAfter(a, r), plies - 2))
                return false;
        return true;
    }
    return false;
}

} // namespace

TEST_F(QuickMateRegistered, CaseTable)
{
    // Mates from the stockfish table of tests/search/fixtures (make_mate_table.py).
    const TQuickMateCase cases[] = {
        // Seven plies in a long task: the mate in four is found and stored.
        {"8/8/3B2K1/5Q2/8/8/1k6/8 w - - 0 1", 7, 11, true, true, 1},
        {"8/8/8/4R3/k7/B7/8/4K2R w K - 0 1", 9, 13, true, true, 1},
        // The same in a short task: answered, nothing stored.
        {"8/8/3B2K1/5Q2/8/8/1k6/8 w - - 0 1", 7, 9, true, true, 0xFE},
        // King and bishop never mate: the near-leaf search proves it, so "no mate" is stored.
        {"k7/8/1K6/8/8/8/6B1/8 w - - 0 1", 7, 13, false, false, 0},
        // Fewer than seven plies: the near-leaf search alone, which keeps its own answer within
        // five plies (a mate within five is one within seven; no mate within five says nothing).
        {"k7/8/1K6/8/8/8/8/7R w - - 0 1", 5, 13, true, false, 1},
        {"8/8/3B2K1/5Q2/8/8/1k6/8 w - - 0 1", 5, 13, false, false, 0xFE},
    };
    for (const auto& c : cases) {
        SetUp(c.fen, c.plies, c.atRoot);
        Register().Clear(0, true);
        Register().SetBucketCount(REGISTER_BUCKETS_SMALL);
        uint8_t fields[64];
        std::memcpy(fields, root.m_cFields, 64);
        const TMove marker{1, 2, 0, 0};
        context.m_Heuristics.m_FoundMove = marker;
        EXPECT_EQ(root.FindWhiteQuickMateRegistered(), c.bMate) << c.fen << " " << c.plies;
        EXPECT_EQ(std::memcmp(fields, root.m_cFields, 64), 0) << c.fen;
        EXPECT_EQ(root.m_shPliesLeft, c.plies) << c.fen;
        if (c.bCheckMove) {
            EXPECT_TRUE(BruteMoveMates(root, context.m_Heuristics.m_FoundMove, 7)) << c.fen;
        } else if (!c.bMate) {
            EXPECT_EQ(context.m_Heuristics.m_FoundMove.m_cFrom, marker.m_cFrom) << "no move written without a mate";
        }
        EXPECT_EQ(Register().IsMate(7, root, 0, 0), c.registerAfter) << c.fen << " " << c.plies;
    }
}

TEST_F(QuickMateRegistered, StoppedThreadStoresNothing)
{
    SetUp("8/8/3B2K1/5Q2/8/8/1k6/8 w - - 0 1", 7, 11);
    for (int stop = 0; stop < 2; ++stop) {
        Register().Clear(0, true);
        Register().SetBucketCount(REGISTER_BUCKETS_SMALL);
        context.m_Control.m_cThreadControl = stop ? 0 : 2;
        context.m_Control.m_cSchedulerStopCount = stop ? 1 : 0;
        EXPECT_TRUE(root.FindWhiteQuickMateRegistered());
        EXPECT_EQ(Register().GetElementsCount(), 0u) << (stop ? "store blocked" : "stop byte");
    }
    context.m_Control.m_cThreadControl = 0;
    context.m_Control.m_cSchedulerStopCount = 0;
}
