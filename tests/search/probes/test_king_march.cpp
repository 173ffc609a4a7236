// The king march test, its look-ahead and the forced-mate probe over candidate moves.
#include "board/special_heuristic_bits.h"
#include "common/search_boards.h"
#include "problems/chess_problem.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(KingMarch, EntryRules)
{
    EXPECT_FALSE(MakeRootBoard("Ka1 Rb2 kh8 bg8", 7)->IsWhiteKingMarchPossible(false)); // no black rook or queen
    EXPECT_FALSE(MakeRootBoard("Ka1 Rb2 kh8 rg8", 7)->IsWhiteKingMarchPossible(true));  // needs the blocking heuristic
    EXPECT_FALSE(MakeRootBoard("Ke5 Rb2 kh8 rg8", 7)->IsWhiteKingMarchPossible(false)); // kings three apart
    EXPECT_FALSE(MakeRootBoard("Ka1 Rb2 kh8 rg8", 3)->CanReachWhiteKingMarchPosition(1)); // 3 plies: no move tried
    EXPECT_TRUE(MakeRootBoard("Ka1 kh8 pb2", 4)->HasBlackPawnAboutToPromote());
    EXPECT_FALSE(MakeRootBoard("Ka1 kh8 pb3", 4)->HasBlackPawnAboutToPromote());
}

TEST(ForcedMateProbe, MateInOneAndBoardKept)
{
    // Rh2 mates, with one ply left too: the mate in one needs no further ply.
    for (const uint16_t plies : {1, 3, 5})
        EXPECT_TRUE(MakeRootBoard("Kf7 Rb2 kh8", plies)->ProbeForcedMateWithCandidates(5, true)) << plies;
    auto board = MakeRootBoard("Ka1 Rb2 kh8 pg7", 9);
    board->m_nSpecialHeuristics = SH_SWEEPINGWHITEROOK;
    board->m_nHeuristicParams = board->ComputeHeuristicParams();
    uint8_t before[sizeof(TChessboard)];
    std::memcpy(before, static_cast<const void*>(board.get()), sizeof before);
    EXPECT_FALSE(board->ProbeForcedMateWithCandidates(0, true)); // depth 0 without a key field signal
    EXPECT_EQ(std::memcmp(before, static_cast<const void*>(board.get()), sizeof before), 0);
}

TEST(ForcedMateProbe, AReplyRepeatingAcrossPassesRefutesTheMove)
{
    // Kb6 and Ne7 keep the black king on a8 and b8, Ng2 keeps the rook off the g-file: White
    // mates in three. Before it the line visits, with the black king on a8 and Black passing,
    // the position after each White move and Ka8; then Ka8-b8. Every White move is refuted by
    // Kb8-a8, which brings back a position of the line.
    TMove keys[MAX_MOVES];
    uint8_t count = MakeRootBoard("Kb6 Ne7 Ng2 Rg1 kb8", 5)->GenerateAllWhiteMoves(keys);
    // The moves that are legal, and give no check, with the black king on a8 too (Ra1 checks
    // there, and stalemates against b8).
    {
        auto trial = MakeRootBoard("Kb6 Ne7 Ng2 Rg1 ka8", 5);
        uint8_t legal = 0;
        for (uint8_t i = 0; i < count; ++i) {
            TMove move = keys[i];
            TChessboard* next = trial->CopyToNextSlot();
            if (next->MakeWhiteMove(move) && next->m_cBlackKingCheck == -1)
                keys[legal++] = keys[i];
        }
        count = legal;
    }
    ASSERT_GT(count, 10);
    const uint16_t plies = static_cast<uint16_t>(5 + 4 * count);
    TChessProblem problem;
    problem.m_shPlies = problem.m_shSolvePlies = plies;

    auto fresh = MakeRootBoard("Kb6 Ne7 Ng2 Rg1 kb8", 5);
    fresh->m_pProblem = &problem;
    EXPECT_TRUE(fresh->ProbeForcedMateWithCandidates(1, true));
    fresh->m_pProblem = nullptr;

    auto root = MakeRootBoard("Kb6 Ne7 Ng2 Rg1 ka8", plies);
    root->m_pProblem = &problem;
    TChessboard* board = root.get();
    auto play = [&board](TMove move) {
        TChessboard* next = board->CopyToNextSlot();
        const bool bMade = board->IsWhiteToMove() ? next->MakeWhiteMove(move) : next->MakeBlackMove<false>(move) > 0;
        board = next;
        return bMade;
    };
    auto pass = [&board] {
        board = board->CopyToNextSlot();
        return board->MakeBlackPass();
    };
    for (uint8_t i = 0; i < count; ++i) {
        ASSERT_TRUE(play(keys[i]));
        ASSERT_TRUE(pass());
        ASSERT_TRUE(play(TMove{keys[i].m_cTo, keys[i].m_cFrom, 0, 0}));
        ASSERT_TRUE(i + 1 < count ? pass() : play(TMove{Field("a8"), Field("b8"), 0, 0}));
    }
    ASSERT_EQ(board->m_shPliesLeft, 5);
    ASSERT_EQ(std::memcmp(board->m_cFields, fresh->m_cFields, 64), 0);
    EXPECT_FALSE(board->ProbeForcedMateWithCandidates(1, true));
    root->m_pProblem = nullptr;
}

} // namespace
