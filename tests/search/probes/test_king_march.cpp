// The king march test, its look-ahead and the forced-mate probe over candidate moves.
#include "board/special_heuristic_bits.h"
#include "common/search_boards.h"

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
    auto mate = MakeRootBoard("Kf7 Rb2 kh8", 5);
    EXPECT_TRUE(mate->ProbeForcedMateWithCandidates(5, true)); // Rh2 mates
    auto board = MakeRootBoard("Ka1 Rb2 kh8 pg7", 9);
    board->m_nSpecialHeuristics = SH_SWEEPINGWHITEROOK;
    board->m_nHeuristicParams = board->ComputeHeuristicParams();
    uint8_t before[sizeof(TChessboard)];
    std::memcpy(before, static_cast<const void*>(board.get()), sizeof before);
    EXPECT_FALSE(board->ProbeForcedMateWithCandidates(0, true)); // depth 0 without a key field signal
    EXPECT_EQ(std::memcmp(before, static_cast<const void*>(board.get()), sizeof before), 0);
}

} // namespace
