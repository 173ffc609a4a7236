// The texts through which the solving threads talk to the user: the key moves found so far per
// problem, the status line of the main window and the text of White's threats.
#pragma once

#include "board/figures.h"
#include "board/field_sets.h"
#include "board/threat_map.h"
#include "platform/critical_section.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

// Per problem number the line "Solutions found so far: ..." (or "Refutations found so far: ...")
// and the moves it lists; both guarded by g_csProgressTexts.
extern std::map<uint32_t, std::wstring> g_mapSolutionsSoFarText;
extern std::map<uint32_t, std::set<TMove, MoveIdentityLess>> g_mapSolutionsSoFarMoves;
extern CCriticalSection g_csProgressTexts;

class TChessProblem;

// While a black-to-move analysis runs, the problem's progress is frozen and the keys reported
// for it are refutations: sets the problem's flag and tells the texts so by its number.
void SetProgressFrozen(TChessProblem& problem, bool bFrozen);

// The solution callback of the solving threads: adds the key move's text to the problem's line
// once; a null text empties the problem's line (the solving threads do so at their start).
void ReportSolutionFound(uint32_t move, const char* text, uint32_t problemNumber, const std::wstring* ignored);
// The same for a defence the Black-to-move analysis reports as a move.
void ReportSolutionFound(TMove move, const char* text, uint32_t problemNumber, const std::wstring* ignored);
// The problem's line of key moves found so far ("" when none).
std::wstring GetSolutionsFoundText(uint32_t problemNumber);

// One entry of the status line's list of moves under analysis.
struct TStatusEntry {
    uint16_t m_shDepth = 0;
    int16_t m_shThread = -1;
    std::wstring m_sText;
    int32_t m_rcItem[4] = {0, 0, 0, 0}; // screen rectangle, filled by the drawing code
};

// The status line and its entries, guarded by g_csDisplay (the painting copies them under it).
extern CCriticalSection g_csDisplay;
extern std::wstring g_sStatusText;
extern std::vector<TStatusEntry> g_vStatusEntries;
extern std::atomic<bool> g_bStatusTextShown;
extern std::atomic<bool> g_bStatusEntryHover;

// Sets the status line and empties its entries; never repaints (callers invalidate the window).
void SetStatusText(const std::wstring& text);
std::wstring GetStatusText();


// Appends "threat: " (after "; " with bSeparator, when out is empty at that moment), then per
// depth group its moves joined by ", " and " (#n)".
void FormatThreatText(std::wstring& out, const TThreatMap& threats, bool bSeparator);

// Shows the move on the displayed board: its from field marked for ms, the move made on the
// next stack copy of the shown board (which becomes the shown one), its to field marked for ms;
// the marks and the count of running animations go to the window (solving/solving_window.h).
// A move the board refuses leaves the earlier board shown and the redo list alone.
void AnimateMove(const TMove& move, uint32_t milliseconds);
