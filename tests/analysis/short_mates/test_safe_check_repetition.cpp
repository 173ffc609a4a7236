// The repetition rule of the safe checks: a check that recreates an earlier position of the line
// through reversible moves does not count; a capture, a pawn move or a pass in between breaks the
// chain, and only boards within the plies of the solve count.
#include "analysis/analysis_guards.h"
#include "common/search_boards.h"
#include "problems/chess_problem.h"

#include <gtest/gtest.h>

namespace {

// Plays the line on the position stack from the root; "-" is a Black pass. The last board.
TChessboard* PlayLine(TChessboard& root, std::initializer_list<const char*> moves)
{
    TChessboard* board = &root;
    for (const char* text : moves) {
        TChessboard* next = board->CopyToNextSlot();
        if (text[0] == '-') {
            EXPECT_TRUE(next->MakeBlackPass());
        } else {
            TMove move{Field(std::string(text, 2).c_str()), Field(text + 2), 0, 0};
            if (board->IsWhiteToMove())
                EXPECT_TRUE(next->MakeWhiteMove(move)) << text;
            else
                EXPECT_EQ(next->MakeBlackMove(move, false), 1) << text;
        }
        board = next;
    }
    return board;
}

// The only checks of the rook on d1/d2 go to d7 (the h-pawn closes the h-file).
constexpr const char* POSITION = "Ka1 Rd1 kh7 ph5";

} // namespace

TEST(SafeCheckRepetition, RepeatedCheckSkippedWithinSolvePlies)
{
    TChessProblem problem;
    auto root = MakeRootBoard(POSITION, 11);
    root->m_pProblem = &problem;
    // The shown board is solved deeper than the stipulation: the solve's plies bound the rule.
    problem.m_shPlies = 7;
    problem.m_shSolvePlies = 11;
    TChessboard* board = PlayLine(*root, {"d1d7", "h7h8", "d7d1", "h8h7"});
    EXPECT_TRUE(board->CanWhiteFigureGiveSafeCheck(Field("d1")));
    EXPECT_FALSE(board->CanWhiteFigureGiveSafeCheckWithoutRepetition(Field("d1")));
    // The earlier board (10 plies left) lies beyond a solve of 9 plies: no repetition.
    problem.m_shSolvePlies = 9;
    EXPECT_TRUE(board->CanWhiteFigureGiveSafeCheckWithoutRepetition(Field("d1")));
    root->m_pProblem = nullptr;
}

TEST(SafeCheckRepetition, PassBreaksTheChain)
{
    TChessProblem problem;
    problem.m_shPlies = problem.m_shSolvePlies = 13;
    auto root = MakeRootBoard(POSITION, 13);
    root->m_pProblem = &problem;
    // Six plies after Rd7+ the same check comes back, but Black passed on the way.
    TChessboard* board = PlayLine(*root, {"d1d7", "h7h8", "d7d1", "-", "d1d2", "h8h7"});
    EXPECT_TRUE(board->CanWhiteFigureGiveSafeCheck(Field("d2")));
    EXPECT_TRUE(board->CanWhiteFigureGiveSafeCheckWithoutRepetition(Field("d2")));
    // The same return by real moves is a repetition.
    board = PlayLine(*root, {"d1d7", "h7h8", "d7d1", "h8g8", "d1d2", "g8h8", "d2d3", "h8h7"});
    EXPECT_FALSE(board->CanWhiteFigureGiveSafeCheckWithoutRepetition(Field("d3")));
    root->m_pProblem = nullptr;
}
