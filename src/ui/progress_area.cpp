/*
 * Shows a running solve in a text area of the main window and keeps the problems' clocks.
 * AcceptSolvingProgressInWindow decides whether a report is shown, and
 * ReportSolvingProgressInWindow stores it in g_DisplayedProgress and asks for a repaint.
 * DrawProgressArea then draws from a copy taken under g_csDisplay and writes the rectangles of the
 * drawn moves back, where HitTestProgressArea looks for the mouse, so hovering follows the last
 * painting. The functions that accept and store a report take no lock themselves and rely on the
 * caller holding g_csDisplay. The clocks have a lock of their own.
 */
#include "ui/progress_area.h"
#include "platform/relaxed.h"

#include "ui/main_window.h"
#include "ui/window_state.h"

#include "board/locks.h"
#include "global_register/global_register.h"
#include "platform/program_options.h"
#include "platform/threads.h"
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "board/special_heuristic_bits.h"
#include "search/threads/scheduler_level.h"
#include "solving/solving_window.h"

#include <wx/dc.h>

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <climits>
#include <iterator>
#include <map>
#include <string>
#include <vector>

// Both edges belong to a rectangle here: 55 to 610 is 556 pixels wide and 470 to 502 is 33 high.
// The hit test adds ProgressAreaExtraHeight() to the bottom.
TRect g_rcProgressArea{55, 470, 610, 502};
std::atomic<bool> g_bProblemClockRunning{false};

// Index into the moves of g_DisplayedProgress, -1 for none. The thread number and ply counts below
// are set when an entry is hit and keep their last values afterwards, so they describe the hovered
// entry only while this is not -1.
int16_t g_nHoverEntry = -1;
uint8_t g_cHoverFields[64] = {};
uint16_t g_nHoverPliesLeft = 0;
int16_t g_nHoverThreadNumber = 0;
uint16_t g_nHoverPliesPlayed = 0;

namespace {

bool g_bHoverHeuristics = false; // under g_csDisplay
// Per problem number: the key of each reporting thread (the position stack of its context) and
// its slot among the workers of the deepest multithreading level (0: none). Under g_csDisplay.
std::map<uint32_t, std::map<uint64_t, int16_t>> g_mapThreadSlots;
// The functions that take this lock take no other one while holding it, so it adds no lock order
// to keep.
CCriticalSection g_csClocks;
// The time each problem's clock has run: the milliseconds of its earlier runs, and the tick
// its run now going on began at (0 while it stands).
struct TProblemClock {
    uint64_t m_nMilliseconds = 0;
    uint64_t m_nRunningSince = 0;
};
std::map<uint32_t, TProblemClock> g_mapProblemClocks; // under g_csClocks
// Start of the 500 ms in which further reports are refused; SelectPeekedThread sets it back to let
// the next one through.
uint64_t g_nLastProgressRepaintTick = 0;         // under g_csDisplay
TRect g_rcPassText;                              // relative to the area

std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

// The format %llu needs an unsigned long long, and uint64_t can be a different type; passing the
// value through this parameter converts it.
std::string FormatUnsigned(const char* format, unsigned long long value)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

} // namespace

TRect& InitRect(TRect& rect, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    rect = TRect{left, top, right, bottom};
    return rect;
}

// The right and bottom edges are inclusive, hence the - 1: left 5 and width 10 give right 14. A
// width or height of 0 or less still gives one pixel, since the far edge is not let below the near
// one.
TRect& InitRectBySize(TRect& rect, int32_t left, int32_t top, int32_t width, int32_t height)
{
    return InitRect(rect, left, top, std::max(left, left + width - 1), std::max(top, top + height - 1));
}

bool IsPointInRect(const TRect& rect, int32_t x, int32_t y)
{
    // Since both edges count, a rectangle whose right edge lies left of its left edge contains no
    // point. DrawProgressArea uses 0, 0, -1, -1 in this way for moves it did not draw.
    return rect.m_nLeft <= x && x <= rect.m_nRight && rect.m_nTop <= y && y <= rect.m_nBottom;
}

// Takes one pixel off each side, separately for the two directions. A direction whose edges are at
// most 1 apart stays as it is, so the edges cannot cross: 0 to 2 becomes 1 to 1, while 0 to 1 is
// kept.
void ShrinkRect(TRect& rect)
{
    if (rect.m_nRight - rect.m_nLeft > 1) {
        ++rect.m_nLeft;
        --rect.m_nRight;
    }
    if (rect.m_nBottom - rect.m_nTop > 1) {
        ++rect.m_nTop;
        --rect.m_nBottom;
    }
}

// With 8 threads of which 2 have finished, an override of 4, three levels and 5 scheduler workers
// the text is "6*4*4+5". The finished workers lower the first number alone.
std::string FormatThreadsText(const TChessProblem& problem)
{
    // The pass workers still running, then the width of each further level.
    const uint32_t threads = problem.m_cThreadsPerLevel ? problem.m_cThreadsPerLevel : problem.m_cThreads;
    const int running = static_cast<int>(threads) - static_cast<int>(RelaxedLoad(problem.m_cFinishedPassWorkers));
    std::string text = std::to_string(running);
    const uint32_t override = problem.GetThreadCountOverride();
    // An override counts only when it narrows the level; 0 or a value not below the thread count
    // leaves the full width.
    const uint32_t width = override != 0 && override < threads ? override : threads;
    for (int level = 1; level < problem.m_cMultithreadingLevels; ++level) {
        text += '*';
        text += std::to_string(width);
    }
    // The scheduler-level workers running in the process.
    if (const uint32_t workers = g_nSchedulerWorkers.load(std::memory_order_relaxed))
        text += '+' + std::to_string(workers);
    return text;
}

// Megabytes are cut, not rounded, so less than one gives "0MB". Gigabytes begin at 1000 MB, not
// 1024, which keeps the number to three digits: 1000 MB gives 0.98 and is shown as "1.0GB".
std::string FormatMemorySize(uint64_t bytes)
{
    const uint64_t megabytes = bytes >> 20;
    if (megabytes < 1000)
        return FormatUnsigned("%lluMB", megabytes);
    return Format("%0.1fGB", static_cast<double>(static_cast<float>(megabytes) / 1024.0f));
}

// A negative count asks for the size of the shown problem's temporary register. A count of 0, or
// no shown problem, gives an empty text. The unit changes at 950 of the lower one, so whole
// numbers stay below 950.
std::string FormatRegisterSize(int64_t elements)
{
    uint64_t n;
    if (elements >= 0) {
        n = static_cast<uint64_t>(elements);
    } else {
        TChessProblem* problem = GetCurrentProblem();
        n = problem ? problem->Solving().m_TemporaryRegister.GetElementsCount() : 0;
    }
    if (n == 0)
        return std::string();
    if (n < 950)
        return FormatUnsigned("%llu", n);
    // 974 to 1023 are no whole thousand yet: they keep the fraction of the range below.
    if (n < 1024)
        return Format("%0.1fk", static_cast<double>(static_cast<float>(n + 50) / 1024.0f));
    // 972799 is 950 * 1024 - 1, so this range runs from "1k" to "949k".
    if (n <= 972799)
        return FormatUnsigned("%lluk", n / 1024);
    // Up to just below 10 * 1048576 one decimal is kept. The added 50000 lifts the start of the
    // range: 972800 gives 1022800 / 1048576 = 0.975, shown as "1.0M" instead of "0.9M".
    if (n <= 0x9FFFFF)
        return Format("%0.1fM", static_cast<double>(static_cast<float>(n + 50000) / 1048576.0f));
    // The limit is 950 * 1048576 - 1, which gives "949M" at most.
    if (n <= 996147199)
        return FormatUnsigned("%lluM", n >> 20);
    return Format("%0.1fG", static_cast<double>(static_cast<float>(n) / 1073741824.0f));
}

// The hours appear from 3600 seconds on, and the parts after the first are padded to two digits:
// 59 gives "0:59" and 3725 gives "1:02:05". A negative time gives an empty text.
std::string FormatClockText(int32_t seconds)
{
    char text[32];
    if (seconds < 0)
        return std::string();
    if (seconds >= 3600)
        std::snprintf(text, sizeof(text), "%d:%02d:%02d", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
    else
        std::snprintf(text, sizeof(text), "%d:%02d", seconds / 60, seconds % 60);
    return text;
}

// The offsets are added to the right and bottom edges too, so the box is moved rather than shrunk,
// with its top 11 pixels lower still. A box from 0, 0 to 99, 55 has dx = 20 and dy = 10 and gives
// 20, 21, 119, 65.
TRect ClockTextRect(const TRect& box)
{
    const int32_t dx = (box.m_nRight - box.m_nLeft - 59) / 2, dy = (box.m_nBottom - box.m_nTop - 35) / 2;
    return TRect{box.m_nLeft + dx, box.m_nTop + dy + 11, box.m_nRight + dx, box.m_nBottom + dy};
}

// The first test that applies decides. Outside the preliminary pass the other heuristics are grey
// for ffmWithOthers 0, pale blue for a negative value unless bFFMCustom is set, and plain blue for
// a positive one.
wxColour PassLineHeuristicColour(uint32_t bit, uint32_t set, bool bFFMPreliminaryEdgePass, int8_t ffmWithOthers, bool bFFMCustom)
{
    const wxColour blue(0, 0, 255);
    if (!(set & SH_FINDFORCEDMATE))
        return blue;
    // The preliminary pass runs FindForcedMate with the extended edge; otherwise the heuristics
    // FindForcedMate leaves out (all, or some when not chosen by hand) are drawn pale.
    if (bFFMPreliminaryEdgePass)
        return bit == SH_FINDFORCEDMATE || bit == SH_KEEPKINGWITHINEXTEDGE ? wxColour(255, 69, 0) : blue;
    if (bit == SH_FINDFORCEDMATE)
        return blue;
    if (ffmWithOthers == 0)
        return wxColour(200, 200, 200);
    if (ffmWithOthers < 0 && !bFFMCustom)
        return wxColour(200, 200, 255);
    return blue;
}

// Step 0 adds no letter and step 1 already adds 'b', so pass 1 with step 2 and heuristics 0x12
// reads "Pass 1c SH(12h) ". The letter appears up to pass 1 only. The blank at the end separates
// the line from the memory text placed right after it.
std::string FormatPassLine(uint8_t pass, uint8_t relaxationStep, uint32_t specialHeuristics, bool bSafeMode)
{
    std::string line = "Pass " + std::to_string(pass);
    if (pass <= 1 && relaxationStep)
        line += static_cast<char>('a' + relaxationStep);
    if (specialHeuristics) {
        char bits[24];
        std::snprintf(bits, sizeof(bits), " SH(%xh)", specialHeuristics);
        line += bits;
    }
    line += ' ';
    if (bSafeMode && g_ProgramOptions.QuickMode)
        line += "Safe mode ON ";
    return line;
}

// Besides filtering, this keeps the table of thread slots up to date, so a report that is refused
// may still have changed it. Reports of a problem that is not shown leave before that.
bool AcceptSolvingProgressInWindow(const TProgressReport& head)
{
    if (!head.m_bHasProblem)
        return false;
    TChessProblem* shown = GetCurrentProblem();
    if (!shown || shown->m_nNumber != head.m_nProblemNumber)
        return false;
    const uint64_t now = GetTickCount64();
    const int16_t peeked = g_nPeekedThread.load(std::memory_order_relaxed);
    // With no thread selected, a report within 500 ms of the last repaint ends here, before the
    // work on the slots. With one selected it goes on, so that its thread gets its slot even
    // though the time check below may refuse it.
    if (peeked == -1 && now < g_nLastProgressRepaintTick + 500)
        return false;
    if (head.m_bHasContext) {
        // Slots number the workers of the deepest level, as the thread numbers place them.
        const int levels = head.m_nMultithreadingLevels;
        const int32_t number = head.m_nThreadNumber;
        const uint64_t key = head.m_nThreadKey;
        std::map<uint64_t, int16_t>& slots = g_mapThreadSlots[head.m_nProblemNumber];
        if (!head.m_bRoot) {
            // The lookup adds an entry with slot 0 for a thread not met before; 0 stands for "no
            // slot yet".
            int16_t& slot = slots[key];
            const int16_t deepSlot = ThreadSlotOfNumber(number, levels, head.m_nThreadsPerLevel, head.m_nFanOutWidth);
            // A thread that now has another number moves to the slot of that number, or loses its
            // entry if the number has none. The reference slot is invalid after the erase and must
            // not be used past it.
            if (slot != 0 && levels >= 2 && slot != deepSlot) {
                slots.erase(key);
                if (deepSlot)
                    slots[key] = deepSlot;
            } else if (slot == 0) {
                // The size already counts the entry just added, so with a single level the first
                // thread to report gets slot 1 and the second slot 2.
                slot = levels >= 2 ? deepSlot : static_cast<int16_t>(slots.size());
            }
        }
        if (peeked != -1) {
            const auto it = slots.find(key);
            if (it == slots.end() || it->second != peeked)
                return false;
            g_nPeekedThreadNumber = static_cast<int16_t>(number);
        }
    }
    // The same limit for a selected thread, checked once its slot is settled. With the last
    // repaint at 10000 a report at 10499 is refused and one at 10500 passes.
    if (now < g_nLastProgressRepaintTick + 500)
        return false;
    // A root report does not start a new waiting time, so a report of a worker right after it can
    // still be shown.
    if (!head.m_bRoot)
        g_nLastProgressRepaintTick = GetTickCount64();
    return true;
}

// Replaces the whole displayed report, after testing again that it belongs to the shown problem.
// Clearing g_bStatusTextShown turns the area from the status text back to the progress.
void ReportSolvingProgressInWindow(const TProgressReport& report)
{
    TChessProblem* shown = GetCurrentProblem();
    if (!report.m_bHasProblem || !shown || shown->m_nNumber != report.m_nProblemNumber)
        return;
    g_sDisplayedSolutionsText = GetSolutionsFoundText(report.m_nProblemNumber);
    g_bStatusTextShown = false;
    g_DisplayedProgress = report;
    g_cDisplayedRelaxationStep = report.m_cRelaxationStep;
    // The hovered entry shows the position as it now stands in the new line.
    const std::vector<TPeekLineItem>& line = g_DisplayedProgress.m_vLine;
    // The hover is kept by index, not by move. If the new line is too short for that index the
    // hover ends.
    if (g_nHoverEntry >= 0) {
        if (static_cast<size_t>(g_nHoverEntry) >= line.size())
            g_nHoverEntry = -1;
        else
            std::memcpy(g_cHoverFields, line[g_nHoverEntry].m_cFields, 64);
    }
    // Drawn by the GUI thread: GTK windows are never touched from a solving thread. Posting
    // the repaint waits for nothing.
    InvalidateMainWindow();
}

namespace {

// Draws text with word wrapping from (x, y) within the area; returns the bottom reached.
int DrawWrappedText(wxDC& dc, const wxString& text, const TRect& area)
{
    const int width = area.m_nRight - area.m_nLeft + 1;
    int y = area.m_nTop;
    const int lineHeight = dc.GetCharHeight();
    wxString line;
    // A line is drawn only if it fits into the area as a whole, but y moves on in either case. The
    // returned bottom can therefore lie below the area.
    auto flush = [&] {
        if (y + lineHeight <= area.m_nBottom + 1)
            dc.DrawText(line, area.m_nLeft, y);
        y += lineHeight;
        line.clear();
    };
    wxString word;
    // The loop runs one step past the end and treats that step as a line break, which draws the
    // last line. An empty text therefore still takes the height of one line.
    for (size_t i = 0; i <= text.length(); ++i) {
        const wxUniChar ch = i < text.length() ? text[i] : wxUniChar('\n');
        if (ch == ' ' || ch == '\n') {
            // A word wider than the area is not split: on an empty line it is kept whole and runs
            // past the right edge.
            wxString candidate = line.empty() ? word : line + " " + word;
            if (!line.empty() && dc.GetTextExtent(candidate).GetWidth() > width) {
                flush();
                candidate = word;
            }
            line = candidate;
            word.clear();
            if (ch == '\n')
                flush();
        } else {
            word += ch;
        }
    }
    return y;
}

} // namespace

namespace {

// What the progress area draws, copied under g_csDisplay: the drawing itself holds no lock, so a
// reporting solving thread never waits for the toolkit.
struct TProgressAreaSnapshot {
    bool m_bStatusTextShown = false;
    std::wstring m_sStatusText;
    std::wstring m_sSolutionsText;
    uint8_t m_cPass = 0;
    uint8_t m_cRelaxationStep = 0;
    uint32_t m_nSpecialHeuristics = 0;
    std::vector<TPassLineHeuristic> m_vHeuristicItems;
    bool m_bFFMPreliminaryEdgePass = false;
    int8_t m_cFFMWithOtherHeuristics = 1;
    bool m_bFFMCustom = false;
    uint32_t m_nTempRegElements = 0;
    float m_fProgress = 0.0f;
    uint64_t m_nNodeCount = 0;
    bool m_bHoverHeuristics = false;
    int16_t m_nHoverEntry = -1;
    std::vector<TPeekLineItem> m_vLine;
    bool m_bHoverPanelPrepared = false;
    TCandidatePanel m_HoverPanel;
};

TProgressAreaSnapshot TakeProgressAreaSnapshot()
{
    TProgressAreaSnapshot snapshot;
    CCriticalSectionGuard display(g_csDisplay);
    snapshot.m_bStatusTextShown = g_bStatusTextShown;
    // The drawing stops after the status text, so the other members can keep their defaults.
    if (snapshot.m_bStatusTextShown) {
        snapshot.m_sStatusText = g_sStatusText;
        return snapshot;
    }
    snapshot.m_sSolutionsText = g_sDisplayedSolutionsText;
    const TProgressReport& shown = g_DisplayedProgress;
    snapshot.m_cPass = shown.m_cPass;
    snapshot.m_cRelaxationStep = g_cDisplayedRelaxationStep;
    snapshot.m_nSpecialHeuristics = shown.m_nPassLineHeuristics;
    snapshot.m_vHeuristicItems = shown.m_vPassLineItems;
    snapshot.m_bFFMPreliminaryEdgePass = shown.m_bFFMPreliminaryEdgePass;
    snapshot.m_cFFMWithOtherHeuristics = shown.m_cFFMWithOtherHeuristics;
    snapshot.m_bFFMCustom = shown.m_bFFMCustom;
    snapshot.m_nTempRegElements = shown.m_nTempRegElements;
    snapshot.m_fProgress = shown.m_fProgress;
    snapshot.m_nNodeCount = shown.m_nNodeCount;
    snapshot.m_bHoverHeuristics = g_bHoverHeuristics;
    snapshot.m_nHoverEntry = g_nHoverEntry;
    snapshot.m_vLine = shown.m_vLine;
    const std::vector<TEntryPanel>& panels = shown.m_vPanels;
    // The panels belong to the moves by index, so they are used only when there are as many of
    // them as moves. Otherwise the panel counts as not prepared.
    if (g_nHoverEntry >= 0 && panels.size() == shown.m_vLine.size() && static_cast<size_t>(g_nHoverEntry) < panels.size()) {
        snapshot.m_bHoverPanelPrepared = panels[g_nHoverEntry].m_bPrepared;
        if (snapshot.m_bHoverPanelPrepared)
            snapshot.m_HoverPanel = panels[g_nHoverEntry].m_Panel;
    }
    return snapshot;
}

// The rectangles the drawing gave the pass line and the moves go back for the hit tests; a line
// that a report replaced meanwhile keeps its own until the repaint that report asked for.
void StoreDrawnRectangles(const TProgressAreaSnapshot& snapshot, const TRect& passText)
{
    CCriticalSectionGuard display(g_csDisplay);
    g_rcPassText = passText;
    std::vector<TPeekLineItem>& line = g_DisplayedProgress.m_vLine;
    // Nothing is written until the whole line has been compared, so either every move gets its new
    // rectangle or none does. The pass line's rectangle is stored in both cases.
    if (line.size() != snapshot.m_vLine.size())
        return;
    for (size_t i = 0; i < line.size(); ++i) {
        const TPeekLineItem& now = line[i];
        const TPeekLineItem& drawn = snapshot.m_vLine[i];
        if (!AreMovesEqual(now.m_Move, drawn.m_Move) || now.m_sText != drawn.m_sText || now.m_shSkipPly != drawn.m_shSkipPly ||
            now.m_shPliesPlayed != drawn.m_shPliesPlayed)
            return;
    }
    for (size_t i = 0; i < line.size(); ++i)
        std::copy(std::begin(snapshot.m_vLine[i].m_rcItem), std::end(snapshot.m_vLine[i].m_rcItem), line[i].m_rcItem);
}

} // namespace

namespace {
std::wstring g_sStatusTextPainted; // under g_csDisplay
} // namespace

// Tells what the last painting showed, which can lag behind g_sStatusText. The result is empty
// when that painting showed progress, since the snapshot then carries no status text.
std::wstring StatusTextAsPaintedLast()
{
    CCriticalSectionGuard display(g_csDisplay);
    return g_sStatusTextPainted;
}

void DrawProgressArea(wxDC& dc, const TRect& area, int panelX, int panelY)
{
    TProgressAreaSnapshot snapshot = TakeProgressAreaSnapshot();
    {
        CCriticalSectionGuard display(g_csDisplay);
        g_sStatusTextPainted = snapshot.m_sStatusText;
    }
    dc.SetTextForeground(*wxBLACK);
    if (snapshot.m_bStatusTextShown) {
        DrawWrappedText(dc, wxString(snapshot.m_sStatusText), area);
        return;
    }
    const int w = area.m_nRight - area.m_nLeft + 1;
    const int h = area.m_nBottom - area.m_nTop + 1;
    // Taken from a fixed sample text, so the rows are equally high whatever letters an item has.
    const int lh = dc.GetTextExtent("|ILE|").GetHeight() + 1;
    int x = 0, y = 0;
    bool bFull = false;
    // The standard placement of an item; false when the area is full.
    TRect drawn;
    // Draws at x, y and moves x on by the width of the text; gaps are added by the callers. An
    // item that does not fit goes to the next row, and one wider than the area is still drawn
    // there. Once the rows run out, bFull refuses the later items too, so a short one cannot slip
    // in after a long one was left out.
    auto place = [&](const wxString& text, const wxColour& colour, bool bHighlight = false) {
        if (bFull)
            return false;
        const wxSize size = dc.GetTextExtent(text);
        if (x + size.GetWidth() > w) {
            x = 0;
            y += lh + 1;
            if (y + lh > h) {
                bFull = true;
                return false;
            }
        }
        InitRectBySize(drawn, area.m_nLeft + x, area.m_nTop + y, size.GetWidth(), lh);
        if (bHighlight) {
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(wxColour(255, 255, 0)));
            dc.DrawRectangle(drawn.m_nLeft, drawn.m_nTop, size.GetWidth(), lh);
        }
        dc.SetTextForeground(colour);
        dc.DrawText(text, area.m_nLeft + x, area.m_nTop + y);
        x += size.GetWidth();
        return true;
    };
    if (!snapshot.m_sSolutionsText.empty()) {
        // The next item continues on the last row of this text, so y goes back by one line from
        // the bottom reached.
        const int bottom = DrawWrappedText(dc, wxString(snapshot.m_sSolutionsText + L"... "), area);
        y = bottom - area.m_nTop - lh;
        // An estimate of where the last row ends, as if the text were cut exactly at the width:
        // 700 pixels in an area of 556 give x = 144.
        x = dc.GetTextExtent(wxString(snapshot.m_sSolutionsText + L"... ")).GetWidth() % std::max(w, 1);
    }
    // An area lower than one line shows the solutions text only.
    if (y + lh > h)
        return;
    TChessProblem* problem = GetCurrentProblem();
    const bool bSafeMode = problem && problem->m_bSafeMode;
    // Starts as the stored rectangle, because StoreDrawnRectangles writes it back even when the
    // pass line found no room.
    TRect passText;
    {
        CCriticalSectionGuard display(g_csDisplay);
        passText = g_rcPassText;
    }
    const std::string pass = FormatPassLine(snapshot.m_cPass, snapshot.m_cRelaxationStep, snapshot.m_nSpecialHeuristics, bSafeMode);
    // The pass line's rectangle reaches the pixel after its text: the hover counts it.
    if (place(pass, *wxBLACK, snapshot.m_bHoverHeuristics))
        InitRectBySize(passText, drawn.m_nLeft - area.m_nLeft, drawn.m_nTop - area.m_nTop, drawn.m_nRight - drawn.m_nLeft + 2, lh);
    // The size is calculated from the number of elements at about 131.5 bytes each: 1,000,000
    // elements give 131,506,849 bytes, shown as "TR=125MB".
    std::string memory = "TR=" + FormatMemorySize(static_cast<uint64_t>(snapshot.m_nTempRegElements * 96.0 * 1.36986301369863));
    if (g_pGlobalRegisterContainer) {
        if (const uint64_t used = g_pGlobalRegisterContainer->GetMemoryUsed())
            memory += " GR=" + FormatMemorySize(used);
    }
    // A Black-to-move analysis and a solve from the shown position of this problem run no pass
    // workers of their own.
    const bool bBlackDefence = g_nBlackDefenceSolves.load() != 0;
    if (problem && problem->m_cSchedulerLevels > 0 && !problem->m_bBlackToMoveAnalysis.load() && !problem->m_bSolvingFromPosition.load())
        memory += " Thrds=" + FormatThreadsText(*problem);
    place(memory, wxColour(128, 128, 128));
    // The active special heuristics with their parameters while the mouse is on the pass line.
    if (snapshot.m_bHoverHeuristics) {
        x += 5;
        for (const TPassLineHeuristic& item : snapshot.m_vHeuristicItems) {
            place(item.m_sText, PassLineHeuristicColour(item.m_nBit, snapshot.m_nSpecialHeuristics, snapshot.m_bFFMPreliminaryEdgePass,
                                                        snapshot.m_cFFMWithOtherHeuristics, snapshot.m_bFFMCustom));
            x += 5;
        }
    }
    // The line under analysis, move numbers before White's moves. Its items have rows of their
    // own height (the tallest item so far, at least 12) and a 5-pixel gap before every item but
    // the first of a row; an item's hit rectangle takes its gap and, below the first row, the
    // pixel under it.
    int rh = 12;
    // If the items above filled the area, the line of moves is not begun.
    bool bLineEnded = bFull;
    TRect hit;
    auto placeLineItem = [&](const wxString& text, bool bHighlight) {
        if (bLineEnded)
            return false;
        const wxSize size = dc.GetTextExtent(text);
        const int cx = size.GetWidth(), cy = size.GetHeight();
        rh = std::max(rh, cy + 1);
        int gap, W, H;
        // Measured again after each wrap, because on a new row the gap falls away and below the
        // first row one more pixel of height is needed.
        auto measure = [&] {
            gap = x > 0 ? 5 : 0;
            W = cx + gap;
            H = y > 0 ? cy + 1 : cy;
            return h - y >= H;
        };
        bool bFits = measure();
        // An item wider than the area wraps until the height is used up, which then ends the line.
        // The loop stops because rh is at least 12.
        while (bFits && w - x < W) {
            y += rh;
            x = 0;
            bFits = measure();
        }
        if (!bFits) {
            bLineEnded = true;
            return false;
        }
        const int left = area.m_nLeft + x + gap, top = area.m_nTop + y;
        if (bHighlight) {
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(wxColour(255, 255, 0)));
            dc.DrawRectangle(left, top, cx, cy);
        }
        dc.SetTextForeground(*wxBLACK);
        dc.DrawText(text, left, top);
        // The rectangle starts at the text but is as wide as text and gap. With x = 40 and a text
        // of 30 pixels it covers 45 to 79, and the text of the next item on that row begins at 80,
        // so the mouse meets no hole between the two.
        InitRect(hit, left, top, left + W - 1, top + H - 1);
        x += W;
        return true;
    };
    for (size_t i = 0; i < snapshot.m_vLine.size(); ++i) {
        TPeekLineItem& item = snapshot.m_vLine[i];
        // An empty rectangle that no point hits. It is set for moves without room as well, so that
        // a place from an earlier painting does not answer the mouse.
        item.m_rcItem[0] = item.m_rcItem[1] = 0;
        item.m_rcItem[2] = item.m_rcItem[3] = -1;
        if (bLineEnded)
            continue;
        int left = -1, labelTop = -1;
        // Entries with an even index are White's moves and get a number. The label is either the
        // item's m_shSkipPly or the move number from the plies played: 5 plies give (5 + 1) / 2 =
        // 3.
        if (i % 2 == 0) {
            const int label = g_bShowRemainingMoves ? item.m_shSkipPly : (item.m_shPliesPlayed + 1) / 2;
            if (placeLineItem(std::to_string(label) + ".", false)) {
                left = hit.m_nLeft;
                labelTop = hit.m_nTop;
            }
        }
        if (static_cast<int>(i) == snapshot.m_nHoverEntry) {
            // An entry of another thread's search keeps the panel its own reports made.
            if (snapshot.m_bHoverPanelPrepared)
                g_CandidatePanel = snapshot.m_HoverPanel;
            // The panel sets text colours of its own on the same device context, so the colour is
            // put back after it.
            const wxColour text = dc.GetTextForeground();
            DrawCandidateMovePanel(dc, panelX, panelY);
            dc.SetTextForeground(text);
        }
        if (placeLineItem(item.m_sText, static_cast<int>(i) == snapshot.m_nHoverEntry)) {
            // The label belongs to its move when both stand on one row.
            item.m_rcItem[0] = left >= 0 && labelTop == hit.m_nTop ? left : hit.m_nLeft;
            item.m_rcItem[1] = hit.m_nTop;
            item.m_rcItem[2] = hit.m_nRight;
            item.m_rcItem[3] = hit.m_nBottom;
        }
    }
    // Stored before the returns below, so the hit test gets the rectangles even when there is no
    // room left for the percentage and the node count.
    StoreDrawnRectangles(snapshot, passText);
    if (bFull || y + lh > h)
        return;
    // A Black-to-move analysis has no root moves of the problem to count.
    if (bBlackDefence)
        return;
    x += 5;
    place(Format("%0.1f%%", static_cast<double>(snapshot.m_fProgress)), wxColour(0, 128, 0));
    x += 5;
    place(FormatUnsigned("%llu", snapshot.m_nNodeCount), *wxBLACK);
}

// With 4 threads per level, width 3 and three levels the deepest level starts at 4 * (3 + 1) = 16:
// number 16 gets slot 1, number 20 slot 5, and number 15 gets 0. With two levels it starts at 4.
int16_t ThreadSlotOfNumber(int64_t number, int levels, uint32_t threadsPerLevel, uint32_t width)
{
    // The deepest level's first thread D: t with two levels, t (w + 1)^(L - 2) with more. Only
    // its workers and those after them have slots; a thread of a level above has none.
    if (levels < 2 || number < 0)
        return 0;
    const int64_t factor = std::min<int64_t>(std::max<uint32_t>(width, 1), 64) + 1;
    int64_t first = std::max<uint32_t>(threadsPerLevel, 1);
    // The limit is tested after each multiplication, so with a factor of at most 65 the 64-bit
    // product cannot overflow, however many levels there are.
    for (int level = 3; level <= levels; ++level) {
        first *= factor;
        if (first > INT32_MAX)
            return 0;
    }
    if (number < first)
        return 0;
    const int64_t slot = number - first + 1;
    return slot <= INT16_MAX ? static_cast<int16_t>(slot) : 0;
}

// The key is an address used as a plain number and is not followed, so the memory behind it may
// already be gone. The slot is removed for the shown problem only. g_csDisplay comes before
// g_csProgressTexts; code that needs both must keep this order or risk a deadlock.
void ForgetThreadSlot(const char* key)
{
    CCriticalSectionGuard display(g_csDisplay);
    CCriticalSectionGuard texts(g_csProgressTexts);
    if (TChessProblem* shown = GetCurrentProblem())
        g_mapThreadSlots[shown->m_nNumber].erase(reinterpret_cast<uint64_t>(key));
}

// Drops the problem's whole table, so with a single level the numbering of its threads starts at 1
// again.
void ForgetThreadSlots(uint32_t problemNumber)
{
    CCriticalSectionGuard display(g_csDisplay);
    g_mapThreadSlots.erase(problemNumber);
}

// The selection goes round in a circle with -1, no thread, between the two ends. For 3 threads, up
// gives -1, 1, 2, 3, -1 and down gives -1, 3, 2, 1, -1. A count below 1 is treated as 1.
void SelectPeekedThread(bool bUp, int32_t threadCount)
{
    int16_t peeked = g_nPeekedThread;
    const int16_t last = static_cast<int16_t>(std::max(1, std::min<int32_t>(threadCount, INT16_MAX)));
    if (bUp)
        peeked = peeked == -1 ? 1 : peeked >= last ? -1 : static_cast<int16_t>(peeked + 1);
    else
        peeked = peeked == -1 ? last : peeked <= 1 ? -1 : static_cast<int16_t>(peeked - 1);
    g_nPeekedThread = peeked;
    {
        CCriticalSectionGuard display(g_csDisplay);
        g_nLastProgressRepaintTick = GetTickCount64() - 3600; // the next report repaints at once
    }
    // What the area showed came from another slot: it stays empty until the new slot reports.
    SetStatusText(std::wstring());
    UpdateMenusAndButtons();
    InvalidateMainWindow();
}

// Returns true for a point inside the area but off the pass line, whether or not it hits a move;
// on the pass line and outside the area the result is false. A repaint is asked for only when the
// hover state or the hovered position changed, so plain mouse movement costs no drawing.
bool HitTestProgressArea(int x, int y)
{
    CCriticalSectionGuard display(g_csDisplay);
    const int16_t entryBefore = g_nHoverEntry;
    const bool bHeuristicsBefore = g_bHoverHeuristics;
    TRect area = g_rcProgressArea;
    area.m_nBottom += ProgressAreaExtraHeight();
    if (!IsPointInRect(area, x, y)) {
        g_bHoverHeuristics = false;
        g_nHoverEntry = -1;
        if (entryBefore != -1 || bHeuristicsBefore)
            InvalidateMainWindow();
        return false;
    }
    // The stored rectangle is relative to the area, while the mouse position and the rectangles of
    // the moves are in window coordinates.
    TRect pass = g_rcPassText;
    pass.m_nLeft += area.m_nLeft;
    pass.m_nRight += area.m_nLeft;
    pass.m_nTop += area.m_nTop;
    pass.m_nBottom += area.m_nTop;
    if (!g_bStatusTextShown && IsPointInRect(pass, x, y)) {
        g_nHoverEntry = -1;
        if (g_DisplayedProgress.m_nPassLineHeuristics)
            g_bHoverHeuristics = true;
        if (entryBefore != -1 || bHeuristicsBefore != g_bHoverHeuristics)
            InvalidateMainWindow();
        return false;
    }
    g_bHoverHeuristics = false;
    g_nHoverEntry = -1;
    bool bFieldsChanged = false;
    if (!g_bStatusTextShown)
        for (size_t i = 0; i < g_DisplayedProgress.m_vLine.size(); ++i) {
            const TPeekLineItem& item = g_DisplayedProgress.m_vLine[i];
            const TRect rect{item.m_rcItem[0], item.m_rcItem[1], item.m_rcItem[2], item.m_rcItem[3]};
            if (!IsPointInRect(rect, x, y))
                continue;
            g_nHoverEntry = static_cast<int16_t>(i);
            g_nHoverThreadNumber = item.m_nThreadNumber;
            g_nHoverPliesLeft = item.m_shSkipPly;
            g_nHoverPliesPlayed = item.m_shPliesPlayed;
            // A new report can put another position under the same index, so comparing the index
            // alone would miss the change.
            if (std::memcmp(g_cHoverFields, item.m_cFields, 64) != 0) {
                std::memcpy(g_cHoverFields, item.m_cFields, 64);
                bFieldsChanged = true;
            }
            break;
        }
    if (entryBefore != g_nHoverEntry || bHeuristicsBefore || bFieldsChanged)
        InvalidateMainWindow();
    return true;
}

// A running clock goes on from zero and a standing one stays stopped. The return value does not
// depend on the clock: it tells whether g_bRegressionRequested is set.
bool ResetProblemClockInWindow(uint32_t problemNumber)
{
    CCriticalSectionGuard clocks(g_csClocks);
    TProblemClock& clock = g_mapProblemClocks[problemNumber];
    clock.m_nMilliseconds = 0;
    // A tick of 0 would mean a standing clock, so a start at 0 is stored as 1.
    if (clock.m_nRunningSince != 0)
        clock.m_nRunningSince = std::max<uint64_t>(GetTickCount64(), 1);
    return g_bRegressionRequested.load();
}

// The run now going on is added without being stored, so asking does not change the clock. With
// 90000 ms from earlier runs, a start at tick 5000 and the tick now at 17500 the sum is 102500 ms,
// which gives 102. A problem not met before gives 0.
int32_t GetProblemSeconds(uint32_t problemNumber)
{
    CCriticalSectionGuard clocks(g_csClocks);
    const TProblemClock& clock = g_mapProblemClocks[problemNumber];
    uint64_t milliseconds = clock.m_nMilliseconds;
    if (clock.m_nRunningSince != 0) {
        const uint64_t now = GetTickCount64();
        // If the stored start lies after the current tick, the run counts as 0; a plain unsigned
        // subtraction would wrap to a huge time.
        milliseconds += now - std::min(now, clock.m_nRunningSince);
    }
    return static_cast<int32_t>(std::min<uint64_t>(milliseconds / 1000, INT32_MAX));
}

// Adds no time, since GetProblemSeconds derives it from the ticks. A missed or late call therefore
// makes the display late but not the clock wrong.
void AdvanceProblemClock(uint32_t problemNumber)
{
    TChessProblem* shown = GetCurrentProblem();
    if (shown && shown->m_nNumber == problemNumber)
        InvalidateMainWindow();
}

// A repeated start keeps the first starting tick and a repeated stop adds nothing, so the calls
// need not be paired exactly.
void SetProblemClockTimerInWindow(uint32_t problemNumber, bool bOn)
{
    {
        // The time is taken here, on the calling thread, not when the timer starts on the GUI's.
        CCriticalSectionGuard clocks(g_csClocks);
        TProblemClock& clock = g_mapProblemClocks[problemNumber];
        const uint64_t now = GetTickCount64();
        if (bOn && clock.m_nRunningSince == 0) {
            clock.m_nRunningSince = std::max<uint64_t>(now, 1);
        } else if (!bOn && clock.m_nRunningSince != 0) {
            clock.m_nMilliseconds += now - std::min(now, clock.m_nRunningSince);
            clock.m_nRunningSince = 0;
        }
    }
    // The window is looked up when the GUI thread runs this, not when it is posted; if it is gone
    // by then the cast gives null and nothing happens.
    RunOnGuiThread([problemNumber, bOn] {
        if (auto* window = dynamic_cast<TMainWindow*>(g_pMainWindow.load(std::memory_order_relaxed)))
            window->SetClockTimer(problemNumber, bOn);
    });
    // One flag for all problems: it holds the state of the last call, whichever problem that was
    // for.
    g_bProblemClockRunning = bOn;
}

TCandidatePanel g_CandidatePanel;

// Squares count from a1 along the ranks, so 12 to 28 gives "e2-e4 " with a blank where the
// promotion letter would stand. A square above 63, equal squares or an unknown promotion code give
// an empty text, which DrawCandidateMovePanel skips.
std::string FormatCandidateMove(const TMove& move)
{
    const uint8_t promotion = move.m_cPromotion & 0x1F;
    if (move.m_cFrom >= 64 || move.m_cTo >= 64 || move.m_cFrom == move.m_cTo)
        return std::string();
    char letter;
    switch (promotion) {
    case 0: case 2: letter = ' '; break;
    case 1: letter = 'K'; break;
    case 4: letter = 'B'; break;
    case 8: letter = 'R'; break;
    case 12: letter = 'Q'; break;
    case 16: letter = 'N'; break;
    default: return std::string();
    }
    char text[16];
    std::snprintf(text, sizeof(text), "%c%d-%c%d%c", 'a' + move.m_cFrom % 8, move.m_cFrom / 8 + 1, 'a' + move.m_cTo % 8, move.m_cTo / 8 + 1,
                  letter);
    return text;
}

// The background is painted before the panel is checked, so an invalid or empty panel clears what
// was drawn there earlier.
void DrawCandidateMovePanel(wxDC& dc, int x, int y)
{
    dc.SetPen(*wxWHITE_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(x - 15, y, 186, 334);
    const TCandidatePanel& panel = g_CandidatePanel;
    if (!panel.m_bValid)
        return;
    const size_t n = std::min<size_t>({panel.m_cMoveCount, CANDIDATE_PANEL_MOVES, panel.m_vMoves.size()});
    if (n == 0)
        return;
    // The status colours need a result, a worker and a pass count for each move shown. If one of
    // the lists is shorter, the colours by order below are used instead.
    const bool bStatus = panel.m_bStatusMode && panel.m_vResults.size() >= n && panel.m_vWorkers.size() >= n && panel.m_vPasses.size() >= n;
    // A result that is negative as a signed byte marks an unresolved move. Among those without a
    // worker, the ones with the fewest passes are drawn black and those further ahead grey.
    uint8_t fewestPasses = 255;
    if (bStatus)
        for (size_t i = 0; i < n; ++i)
            if (static_cast<int8_t>(panel.m_vResults[i]) < 0)
                fewestPasses = std::min(fewestPasses, panel.m_vPasses[i]);
    const size_t first = panel.m_shFirstUnfinished;
    const size_t current = panel.m_shCurrent < n ? panel.m_shCurrent : 0;
    // Counts the moves drawn, while i counts those in the list; a skipped move thus leaves no gap
    // in the grid.
    size_t j = 0;
    for (size_t i = 0; i < n; ++i) {
        const std::string text = FormatCandidateMove(panel.m_vMoves[i]);
        if (text.empty())
            continue;
        wxColour colour;
        if (bStatus) {
            if (static_cast<int8_t>(panel.m_vResults[i]) >= 0)
                colour = wxColour(128, 0, 0); // resolved
            else if (panel.m_vWorkers[i] != 0)
                colour = wxColour(0, 128, 0); // being analysed
            else if (panel.m_vPasses[i] == fewestPasses)
                colour = *wxBLACK;
            else
                colour = wxColour(128, 128, 128);
        } else if (j < first) {
            colour = wxColour(128, 128, 128); // finished
        } else if (j > current) {
            colour = *wxBLACK; // not started
        } else {
            // With the first unfinished move at 2 and the current one at 5, moves 0 and 1 are
            // grey, 2 to 5 orange and the later ones black. When both are 3, move 3 is green.
            colour = first < panel.m_shCurrent ? wxColour(255, 128, 0) : wxColour(0, 128, 0);
        }
        // Columns of 20 moves, 50 pixels apart, with rows of 15 pixels: move 25 stands in the
        // second column, 75 pixels below the top.
        const int left = x + 50 * static_cast<int>(j / 20);
        const int top = y + 15 * static_cast<int>(j % 20);
        const wxSize extent = dc.GetTextExtent(text);
        dc.SetTextForeground(colour);
        dc.DrawText(text, left, top + (15 - extent.GetHeight()) / 2);
        ++j;
    }
}
