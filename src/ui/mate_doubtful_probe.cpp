// The mate-doubtful probe of the shown position, for the author of heuristics: the search's own
// doubt tests at a node, with the heuristics in force.
#include "ui/shell_commands.h"

#include "ui/window_state.h"

#include "board/chessboard.h"
#include "board/text_utils.h"
#include "heuristics/special_heuristics.h"
#include "solving/solving_bookkeeping.h"
#include "solving/shown_board.h"

#include <string>

void ProbeMateDoubtful()
{
    // The search's own tests at a node, on the shown board; only the Black-to-move test may
    // change the board, as it does in the search.
    TChessboard* board = GetShownBoard();
    if (!board || !board->m_pAnalysisContext || IsCurrentProblemBeingSolved())
        return;
    const std::string heuristics = GetSpecialHeuristicsText(board);
    bool bDoubtful;
    if (board->m_shPliesLeft & 1)
        bDoubtful = IsMateDoubtfulByHeuristics(board, nullptr) != 0;
    else
        bDoubtful = board->m_pPrevious && board->FailsHeuristicPreChecks();
    ShowWindowMessageBox(NarrowToWide(heuristics) + L" " + (bDoubtful ? L"Doubtful" : L"No"), L"IsMateDoubtful",
                         MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
}
