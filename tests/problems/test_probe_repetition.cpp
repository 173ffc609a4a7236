// The probes' own repetition tests: the single queen's counts an earlier board within the task's
// plies, the tracked replies' within the solving plies. A board the line returns to through
// reversible moves repeats for both when the plies allow; a line that does not return repeats
// for neither.
#include "common/search_boards.h"
#include "problems/chess_problem.h"
#include "problems/repetition.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

// Plays the line on the position stack from the root. The last board.
TChessboard* PlayLine(TChessboard& root, std::initializer_list<const char*> moves)
{
    TChessboard* board = &root;
    for (const char* text : moves) {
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

TEST(ProbeRepetition, TaskPliesAgainstSolvePlies)
{
    // The root (11 plies left) comes back after four plies.
    const TCase cases[] = {
        {11, 11, true, true, true},
        {7, 11, true, false, true},   // deeper than the task, inside the solve
        {11, 9, true, true, false},   // inside the task, deeper than the solve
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
