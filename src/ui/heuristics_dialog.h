// The heuristics dialog that the engine opens before a pass, the engine's prompt that opens it,
// and the sort-indications dialog it shares with the main window's command.
#pragma once

#include <cstdint>

class TChessboard;
class wxDialog;
struct TMove;

// The dialog's inputs, set by the prompt before it opens and unchanged while it is open.
extern TChessboard* g_pHeuristicsDialogBoard;
extern uint8_t g_cHeuristicsDialogMoveCount;
extern TMove* g_pHeuristicsDialogMoves;
// The open dialogs (null otherwise), so that their controls can be reached.
extern wxDialog* g_pHeuristicsDialog;
extern wxDialog* g_pSortIndicationsDialog;
extern TChessboard* g_pSortIndicationsBoard;

// The problem's prompt, on the solving thread that prepares a pass: 1 goes on with the
// selection on the board, anything else stops the solve.
int ShowHeuristicsDialogFromEngine(TChessboard* board, uint8_t moveCount, TMove* rootMoves);
// Runs the heuristics dialog on the GUI thread for g_pHeuristicsDialogBoard: 1 OK, 2 Cancel.
int RunHeuristicsDialog();
// The tooltip of a control of the heuristics dialog (English in every language), null for none.
const char* HeuristicsTooltipText(int id);
// Edits the sort indications of the board's problem (modal, on the GUI thread).
void ShowSortIndicationsDialog(TChessboard* board);
