// The find dialog, the presentation of a search's result and the search commands of the Problem
// menu (Find problem, Find next, Find previous, Find similar positions).
#pragma once

#include "problems/problem_search.h"

#include <string>

class wxDialog;

// The dialog's stored entries, kept for the whole run (never saved).
extern TProblemSearchCriteria g_FindDialogCriteria;
// The find dialog while it is open, else null.
extern wxDialog* g_hwndFindDialog;
// A search has been made with the find dialog since the open file was read: Find next and
// Find previous are offered.
extern bool g_bFindDialogSearchMade;
// The note the next problem shown by a search command gets in the status line: the navigation
// shows it and empties it.
extern std::wstring g_sPendingStatusText;

// Control ids of the find dialog.
enum : int {
    IDC_FIND_TEXT = 710,
    IDC_FIND_CASE_SENSITIVE = 730,
    IDC_FIND_REGULAR_EXPRESSION = 735,
    IDC_FIND_BLACK_KING_ON_EDGE = 815,
    IDC_FIND_ONLY_UNSOLVED = 816,
    IDC_FIND_RESET = 817,
    IDC_FIND_FEN = 825,
    IDC_FIND_TAG = 835,
    IDC_FIND_RELAXED_HEURISTICS = 842,
    IDC_FIND_HEURISTIC = 845,
    IDC_FIND_PROGRESS = 850,
    IDC_FIND_FORCED_SAFE_MODE = 855,
};

// Opens the dialog modally: 1 after a search (finished, stopped or failed), 2 when closed
// without one.
int ShowFindDialog();
// A range field: blanks around it are taken off, empty gives the default, else the leading
// number (letters alone give 0; beyond 32 bits the nearest 32-bit value).
int ParseNumberField(const std::wstring& text, int defaultValue);
// A search text that is a FEN with blanks around it loses the blanks.
void TrimSearchTextIfFEN();
// The progress text of a heuristics search in the find dialog; lets its Stop button act.
void ShowProblemSearchProgress(double fraction, int32_t found);

// Presents the search just ended (bNewSearch) or steps to the next or previous result; true when
// it went to a problem.
bool ShowProblemSearchResult(bool bNewSearch, bool bBackward, bool bFromSimilarCommand);
// Searches for positions similar to the one shown.
void FindSimilarPositions();
// The commands of the find dialog and the search navigation; false for any other id.
bool ExecuteProblemSearchCommand(int id);
