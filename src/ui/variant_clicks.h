// The stored variants in the moves panel: the fork marks where variants branch off the shown
// line, a left click on a mark (shows its variants one after the other), the popup of a right
// click (the variants and their continuations, commands 1900-1999), and the main-variant mark
// right of the list (stores the moves played as the main variant).
#pragma once

#include "problems/variant_markers.h"
#include "solving/move_list_layout.h"

#include <string>

class wxDC;
class wxWindow;
class wxPoint;
class TChessProblem;
class TMainWindow;

constexpr int VARIANT_MARK_WIDTH = 13; // the fork mark, left of a move's cell
// The main-variant mark right of the list (its top follows the list's first row).
constexpr int MAIN_VARIANT_MARK_LEFT = 607, MAIN_VARIANT_MARK_SIZE = 16;

// Painting: works out the marks of the shown line (none while the problem is being solved or the
// list is hidden) and draws them, in the cells of the list as laid out, and the main-variant
// mark, which stands there always.
void DrawVariantMarkers(wxDC& dc, TChessProblem& problem, bool bListHidden, const TMoveListLayout& layout);
// The fork mark's rectangle at the cell of a ply.
TVariantMarker MarkerOfCell(const TMoveListLayout& layout, int ply);

// The mark under the point: its variants (of the shown problem) in name order; also records what
// the click selects (the clicked item and the candidates). False when no mark is hit.
bool FindVariantMarkerAt(int x, int y, std::vector<const TVariant*>& variants);
// A left click on a mark: the first of its variants, or on a repeated click the next one, is
// played from the start position and its name becomes the status text. False when no mark is hit.
bool HandleVariantMarkerClick(int x, int y);
// Forgets the last click, so that the next click on a mark shows its first variant again (every
// navigation to a problem does this).
void ResetVariantChoice();
// A right click on a mark: the popup of its variants and continuations. False when no mark is hit.
bool ShowVariantBranchMenuAt(wxWindow* window, const wxPoint& point);
// Commands 1900-1999 of that popup: the variant is played; for a continuation it is then taken
// back to the continuation's move.
void ExecuteVariantMenuCommand(int id);
// The entries of the popup built last (tests read them).
const std::vector<TVariantMenuEntry>& GetVariantMenuEntries();

// The main-variant mark as painted last (a click stores the moves played as the main variant).
bool IsPointOnMainVariantMark(int x, int y);
// A right click on that mark: the popup of the variant commands, each enabled when it can act.
// False when the mark is not hit.
bool ShowMainVariantMenuAt(TMainWindow* window, const wxPoint& point);
// The tooltip of a mark at the point; empty elsewhere.
std::wstring VariantMarkerToolTipAt(int x, int y);
