// The probes' own repetition tests, the single queen's (any earlier occurrence) and the tracked
// replies' (the nearest decides): both count an earlier board within the solve's plies, and walk
// on past a pass. A board the line returns to through reversible moves repeats for both when the
// plies allow; a line that does not return repeats for neither.
#include "board/white_pass.h"
#include "common/search_boards.h"
#include "problems/chess_problem.h"
#include "problems/repetition.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

// Plays the line on the position stack from the root ("--": White passes). The last board.
TChessboard* PlayLine(TChessboard& root, std::initializer_list<const char*> moves)
{
    TChessboard* board = &root;
    for (const char* text : moves) {
        if (std::string(text) == "--") {
            board = MakeWhitePassCopy(*board);
            continue;
        }
        TChessboard* next = board->CopyToNextSlot();
        TMove move{Field(std::string(text, 2).c_str()), Field(text + 2), 0, 0};
        if (board->IsWhiteToMove())
            EXPECT_TRUE(next->MakeWhiteMove(move)) << text;
        else
            EXPECT_EQ(next->MakeBlackMove(move, false), 1) << text;
        board = next;
    }
    return board;
}

struct TCase {
    uint16_t m_shTaskPlies;
    uint16_t m_shSolvePlies;
    bool m_bReturns; // the line comes back to the root's position
    bool m_bWithinTaskPlies;
    bool m_bNearestEqual;
};

} // namespace

TEST(ProbeRepetition, BoundedByTheSolvesPlies)
{
    // The root (11 plies left) comes back after four plies. The stipulation's plies do not count:
    // a solve from a shown position bounds both by its own plies.
    const TCase cases[] = {
        {11, 11, true, true, true},
        {7, 11, true, true, true},     // a stipulation shorter than the solve: inside the solve
        {11, 9, true, false, false},   // deeper than the solve
        {11, 11, false, false, false}, // the king ends elsewhere
    };
    for (const TCase& c : cases) {
        TChessProblem problem;
        problem.m_shPlies = c.m_shTaskPlies;
        problem.m_shSolvePlies = c.m_shSolvePlies;
        auto root = MakeRootBoard("Ka1 Rd1 kh7 ph5", 11);
        root->m_pProblem = &problem;
        const TChessboard* board =
            c.m_bReturns ? PlayLine(*root, {"d1d7", "h7h8", "d7d1", "h8h7"}) : PlayLine(*root, {"d1d7", "h7h8", "d7d1", "h8g8"});
        EXPECT_EQ(RepeatsPositionWithinTaskPlies(*board), c.m_bWithinTaskPlies) << c.m_shTaskPlies << " " << c.m_shSolvePlies;
        EXPECT_EQ(RepeatsNearestEqualPosition(*board), c.m_bNearestEqual) << c.m_shTaskPlies << " " << c.m_shSolvePlies;
        root->m_pProblem = nullptr;
    }
}

TEST(ProbeRepetition, PassesAndCastlingRights)
{
    struct TLine {
        const char* m_pBoard;
        std::initializer_list<const char*> m_Moves;
        bool m_bAnyOccurrence; // RepeatsPositionWithinTaskPlies
        bool m_bNearestEqual;  // RepeatsNearestEqualPosition
    };
    const TLine lines[] = {
        // Two White passes around the king's step and back: a pass takes nothing.
        {"Ka1 Rd1 kh7 ph5", {"--", "h7h8", "--", "h8h7"}, true, true},
        // The king left e8 before the earlier position: neither has a right, they are equal.
        {"Ka1 Rd1 ke8 rh8", {"d1d2", "e8f8", "d2d1", "f8e8", "d1d2", "e8f8", "d2d1", "f8e8"}, true, true},
        // The rook h8 moves in between: the earlier position kept the right, this one has lost it.
        {"Ka1 Rd1 ke8 rh8", {"d1d2", "h8h7", "d2d1", "h7h8"}, false, false},
    };
    for (const TLine& l : lines) {
        TChessProblem problem;
        problem.m_shPlies = problem.m_shSolvePlies = 13;
        auto root = MakeRootBoard(l.m_pBoard, 13);
        ASSERT_NE(root, nullptr) << l.m_pBoard;
        root->m_pProblem = &problem;
        const TChessboard* board = PlayLine(*root, l.m_Moves);
        EXPECT_EQ(RepeatsPositionWithinTaskPlies(*board), l.m_bAnyOccurrence) << l.m_pBoard << " " << l.m_Moves.size();
        EXPECT_EQ(RepeatsNearestEqualPosition(*board), l.m_bNearestEqual) << l.m_pBoard << " " << l.m_Moves.size();
        root->m_pProblem = nullptr;
    }
}
