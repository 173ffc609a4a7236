#include "solving/shown_board.h"

#include "board/locks.h"
#include "problems/chess_problem.h"
#include "solving/solution_texts.h"

TChessboard* g_pDisplayedChessboard = nullptr;
std::map<uint32_t, TRedoList> g_mapRedoLists;

void UpdateRedoListAfterMove(const TMove& move, int32_t problemNumber)
{
    // Solving threads call it too: the shown board and the lists are read under the display lock.
    CCriticalSectionGuard display(g_csDisplay);
    uint32_t number;
    if (problemNumber >= 0)
        number = static_cast<uint32_t>(problemNumber);
    else if (g_pDisplayedChessboard && g_pDisplayedChessboard->m_pProblem)
        number = g_pDisplayedChessboard->m_pProblem->GetNumber();
    else
        return;
    auto it = g_mapRedoLists.find(number);
    if (it == g_mapRedoLists.end() || it->second.empty())
        return;
    TRedoList& list = it->second;
    if (AreMovesEqual(list.back().m_Move, move))
        list.pop_back();
    else
        list.clear();
}
