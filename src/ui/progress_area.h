// The progress area under the board, the progress callback that feeds it and the solving
// clocks of the problems.
#pragma once

#include "board/figures.h"
#include "search/passes/progress_report.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class TChessboard;
class wxColour;
class wxDC;

// Rectangles of the window layout; right and bottom lie inside.
struct TRect {
    int32_t m_nLeft = 0, m_nTop = 0, m_nRight = -1, m_nBottom = -1;
};
TRect& InitRect(TRect& rect, int32_t left, int32_t top, int32_t right, int32_t bottom);
TRect& InitRectBySize(TRect& rect, int32_t left, int32_t top, int32_t width, int32_t height);
bool IsPointInRect(const TRect& rect, int32_t x, int32_t y);
void ShrinkRect(TRect& rect);

extern TRect g_rcProgressArea;

class TChessProblem;
// The thread text of the memory line: the pass workers running and, with more levels, the width
// of each further level ("4*4").
std::string FormatThreadsText(const TChessProblem& problem);
// "%dMB" below 1000 whole MiB, else "%0.1fGB".
std::string FormatMemorySize(uint64_t bytes);
// The size label of the temporary register beside its icon; elements -1: the shown problem's.
std::string FormatRegisterSize(int64_t elements = -1);
// "m:ss" below an hour, "h:mm:ss" from an hour on, empty for a negative value.
std::string FormatClockText(int32_t seconds);
// The clock box over the take-back and redo buttons while the shown problem is solved, and the
// rectangle its text is centred in: the box moved by (width - 59) / 2 and (height - 35) / 2,
// its top then lowered by 11 (432, 103, 495, 120 for the box below).
inline constexpr TRect CLOCK_BOX_RECT{430, 95, 493, 123};
TRect ClockTextRect(const TRect& box);
// The colour of one heuristic of the hover list under the pass line, by the set's FindForcedMate
// mode: its own and the extended edge orange-red in the preliminary edge pass, the others pale
// grey when FindForcedMate runs without them, pale blue when partly with them by default.
wxColour PassLineHeuristicColour(uint32_t bit, uint32_t set, bool bFFMPreliminaryEdgePass, int8_t ffmWithOthers, bool bFFMCustom);
// "Pass 1", "Pass 1b", "Pass 2 SH(204h)", with one blank after and "Safe mode ON " at the end.
std::string FormatPassLine(uint8_t pass, uint8_t relaxationStep, uint32_t specialHeuristics, bool bSafeMode);

// The window's side of a progress report, on the reporting thread. The head of a report of the
// shown problem registers its thread in the slot map and passes the peek filter and the 500-ms
// rule, or the report is dropped; a report taken becomes the displayed one and the GUI thread
// is asked to repaint. The reporting thread holds g_csDisplay and g_csProgressTexts from before
// the acceptance until after the report is taken (ReportSolvingProgress).
bool AcceptSolvingProgressInWindow(const TProgressReport& head);
void ReportSolvingProgressInWindow(const TProgressReport& report);
// The peek slot of a thread of a solve with two or more multithreading levels: slots 1, 2, ...
// are the workers of the deepest level in the order of their numbers; a thread of a level above
// (one that found too few moves to split) takes the first slot of the range its workers would
// take. 0: none (a number of no level, or of a level below the deepest).
int16_t ThreadSlotOfNumber(int64_t number, int levels, uint32_t threadsPerLevel, uint32_t width);
// A fan-out launcher's worker ended: its key (its position stack) leaves the slot map of the
// shown problem; a key not there changes nothing.
void ForgetThreadSlot(const char* key);
// A main solve of the problem starts: its slot map is emptied.
void ForgetThreadSlots(uint32_t problemNumber);
// The thread-peek button: up from "all" to slot 1 and on to the last slot and back to "all",
// down the other way.
void SelectPeekedThread(bool bUp, int32_t threadCount);
// Draws the area into dc within the rectangle; while a move of the line is pointed at, the
// candidate moves of its ply in the panel at (panelX, panelY).
void DrawProgressArea(wxDC& dc, const TRect& area, int panelX = 435, int panelY = 130);
// The status text as the progress area painted it last (empty when it painted the progress).
std::wstring StatusTextAsPaintedLast();

// What the candidate panel draws (the reports carry each entry's panel); the window's thread
// only.
extern TCandidatePanel g_CandidatePanel;
void DrawCandidateMovePanel(wxDC& dc, int x, int y);
// The text of a candidate cell: "e2-e4 ", "a7-a8Q"; empty for a move the panel skips.
std::string FormatCandidateMove(const TMove& move);

// Hover over the progress area (under g_csDisplay): the entry of the current line under the
// mouse (-1 none) and the position after its move, which the board shows meanwhile.
extern int16_t g_nHoverEntry;
extern uint8_t g_cHoverFields[64];
extern uint16_t g_nHoverPliesLeft;
extern int16_t g_nHoverThreadNumber;
extern uint16_t g_nHoverPliesPlayed;
// Updates the hover state for a client point; true when the point lies in the area but not on
// the pass line. Invalidates the window when what is shown changes.
bool HitTestProgressArea(int x, int y);

// Clocks. The seconds of each problem survive its solve; the next solve starts from 0. A clock
// measures the time its timer was on (pauses and dialogs turn it off), so that it shows the
// whole seconds of the time the result counts, however often it was stopped.
bool ResetProblemClockInWindow(uint32_t problemNumber);
void SetProblemClockTimerInWindow(uint32_t problemNumber, bool bOn);
int32_t GetProblemSeconds(uint32_t problemNumber);
// The problem's timer ticked: repaints the clock when it is shown.
void AdvanceProblemClock(uint32_t problemNumber);
extern std::atomic<bool> g_bProblemClockRunning;
