/*
 * Runs a main solve on its own thread and presents its outcome. The thread procedure takes the
 * waiting problem, copies the program settings into it, shows its board and calls SolveProblem
 * with the window's callbacks. What follows depends on whether that problem is still shown: if so,
 * the result goes to the status text, the log and boxes, and the first key is played on the board;
 * if not, it becomes a log line and a box. Trial moves for marks and mate kinds share the position
 * stack with the window, so the order of these steps and the display lock matter. Errors of a
 * solve end in one reporting helper that picks the foreground or background form.
 */
#include "solving/solving_thread.h"

#include "board/chess_exception.h"
#include "board/chessboard.h"
#include "board/interface_moves.h"
#include "board/locks.h"
#include "board/text.h"
#include "board/text_utils.h"
#include "platform/program_options.h"
#include "platform/window_services.h"
#include "problems/chess_problem.h"
#include "search/engine_control.h"
#include "solving/heuristics_prompt.h"
#include "solving/program_log.h"
#include "solving/shown_board.h"
#include "solving/solution_texts.h"
#include "solving/solving_bookkeeping.h"
#include "solving/solving_window.h"
#include "solving/time_limit_watchdog.h"

#include <chrono>
#include <cstdio>
#include <thread>

std::atomic<bool> g_bMainSolveRunning{false};
uint64_t g_nDialogMilliseconds = 0;
TUniqueMoveVector<TMove> g_vLastSolutions;

namespace {

const char* ByLanguage(const char* polish, const char* english, const char* ukrainian)
{
    // Polish is 0 and Ukrainian is 2; any other id falls back to English, so the result is never
    // null as long as the three texts are not.
    switch (g_ProgramOptions.LanguageId) {
    case 0: return polish;
    case 2: return ukrainian;
    default: return english;
    }
}

const char* MateSearchResultCaption()
{
    return ByLanguage("Wynik szukania mata", "Mate search result", "Результат пошуку мату");
}

// The verdict of a solve that found no key: nothing in the stipulation, or a stop before the end.
std::string NoKeyVerdict(int moveCount, bool bStopped)
{
    // A stop takes precedence over the count: an unfinished search cannot claim that no solution
    // exists.
    if (bStopped)
        return ByLanguage("Analiza zatrzymana przez użytkownika", "Analysis stopped by user", "Аналіз зупинено користувачем");
    return ByLanguage("Nie znaleziono rozwiązań dla #", "Not found any solutions for #", "Не знайдено жодного рішення для #") +
           std::to_string(moveCount);
}

std::string NoKeyVerdict(const TChessboard& start, bool bStopped)
{
    // Converts plies to moves with integer division, since White makes the first and the last
    // move: 5 plies left give 5 / 2 + 1 = 3, and 1 ply gives 1.
    return NoKeyVerdict(start.m_shPliesLeft / 2 + 1, bStopped);
}

// Closes the result text of a stopped solve that found keys: they may not be all.
std::wstring StoppedNote(bool bStopped, bool bKeys)
{
    // Without keys the note would repeat the verdict, which already says that the analysis was
    // stopped.
    if (!bStopped || !bKeys)
        return std::wstring();
    return NarrowToWide(ByLanguage(" (zatrzymane przez użytkownika)", " (stopped by user)", " (зупинено користувачем)"));
}

bool IsShownProblem(uint32_t number)
{
    // Another problem's solve may free the shown board: it is read under the display lock.
    CCriticalSectionGuard display(g_csDisplay);
    const TChessboard* board = g_pDisplayedChessboard;
    // No board, or a board without a problem, counts as not shown. Problems are matched by number,
    // not by address.
    return board && board->m_pProblem && board->m_pProblem->GetNumber() == number;
}

void SleepIfWindow(unsigned milliseconds)
{
    // The pauses only let the user see the move; without a window nobody looks.
    if (MainWindowExists())
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::string MoveTextOnBoard(const TChessboard& board, const TMove& move)
{
    // Fields are indexes 0 to 63 into m_cFields. A move outside that range yields an empty text
    // instead of a read past the array.
    if (move.m_cFrom >= 64 || move.m_cTo >= 64)
        return std::string();
    // The additional zeroed byte keeps the text terminated even if all MOVE_TEXT_SIZE characters
    // are used.
    char text[MOVE_TEXT_SIZE + 1] = {};
    const uint8_t figure = board.m_cFields[move.m_cFrom];
    // A pawn that changes file captures even when its target field is empty: in en passant, a pawn
    // going from e5 to d6 takes the pawn on d5. For this test the board must be the position
    // before the move.
    const bool bCapture = board.m_cFields[move.m_cTo] != 0 ||
                          ((figure & FIGURE_TYPE_MASK) == FIGURE_PAWN && FileOf(move.m_cFrom) != FileOf(move.m_cTo));
    Move2String(move, text, figure, bCapture);
    return text;
}

// Makes the move on the board's next stack slot; null when it is refused. With one ply left the
// lean form, which keeps only what a mate test needs, unless the board is to be shown (bInFull).
TChessboard* MakeMoveOnNextSlot(TChessboard& board, const TMove& move, bool bInFull = false)
{
    // Checked before the copy, so a move with a field out of range leaves the next slot untouched.
    if (move.m_cFrom >= 64 || move.m_cTo >= 64)
        return nullptr;
    // The given board stays as it is and the copy receives the move. Calls for the same board
    // reuse the same slot, so a returned position is good only until the next such call.
    TChessboard* next = CopyToStackSlot(board);
    if (!next)
        return nullptr;
    // The make functions work on a copy, which keeps the caller's move unchanged whatever they
    // write into it.
    TMove copy = move;
    // With 1 ply left and bInFull false the lean form runs; with 3 plies left, or with bInFull
    // true, the full form does.
    const bool bMade =
        board.m_shPliesLeft <= 1 && !bInFull ? next->TryMakeWhiteMove<true>(copy) : next->MakeWhiteMove<true>(copy);
    return bMade ? next : nullptr;
}

void LogResult(TChessboard& board, bool bStopped, const std::wstring& text, bool bAllSolutions)
{
    // The result goes in as an argument of %s, not as the format, so a percent sign in it is not
    // taken for a placeholder.
    board.LogSolveResult(bStopped ? "Engine stopped: %s" : "Engine has completed: %s", WideToNarrow(text).c_str(),
                         bAllSolutions);
}

// The error boundary of the solving thread.
void ReportSolveError(TChessProblem& problem, uint32_t number, const std::string& message)
{
    SetStatusText(std::wstring());
    // Decides between the two forms of report. In both, the problem's solving state is ended
    // before the box is opened.
    if (IsShownProblem(number)) {
        SetCurrentProblemSolving(false);
        RepaintMainWindow();
        ShowMessageBox(message, WideToNarrow(ErrorOccurredCaption()), MESSAGE_BOX_OK | MESSAGE_BOX_ICON_WARNING);
    } else {
        SetProblemSolving(false, static_cast<int32_t>(number));
        ShowBackgroundSolveError(problem, message);
    }
}

} // namespace

std::string FormatSolvingTime(uint64_t milliseconds)
{
    // Digits are cut off, never rounded, and the fraction gets shorter as the time grows: 345 ms
    // gives "0.345", 12349 gives "12.34", 123456 gives "123.4" and 700900 gives "700".
    const uint64_t seconds = milliseconds / 1000;
    const uint64_t rest = milliseconds % 1000;
    // Stays empty from 600 seconds on, and also when the digits to be shown are all zero: 12004 ms
    // has 4 / 10 = 0 and gives plain "12", while 12050 gives "12.05".
    char fraction[8] = {};
    if (seconds == 0) {
        if (rest != 0)
            std::snprintf(fraction, sizeof(fraction), ".%03u", static_cast<unsigned>(rest));
    } else if (seconds < 60) {
        if (rest / 10 != 0)
            std::snprintf(fraction, sizeof(fraction), ".%02u", static_cast<unsigned>(rest / 10));
    } else if (seconds < 600) {
        if (rest / 100 != 0)
            std::snprintf(fraction, sizeof(fraction), ".%u", static_cast<unsigned>(rest / 100));
    }
    return std::to_string(seconds) + fraction;
}

uint8_t GetMateKindOfMove(TChessboard& board, const TMove& move)
{
    // Overwrites the next slot of the board, so a position kept there from an earlier move is
    // lost. The lean form is enough here because only mate is tested.
    TChessboard* after = MakeMoveOnNextSlot(board, move);
    return after ? after->IsCheckmate(true) : 0;
}

namespace {

// The moves with their marks on the board; without a board only the separators.
std::wstring FormatMovesWithMarksOn(TChessboard* shown, const std::vector<TMove>& moves, const std::vector<uint8_t>* kinds)
{
    std::wstring out;
    for (size_t i = 0; i < moves.size(); ++i) {
        // The separator comes before the test for a board, so three moves without a board give ",
        // , ".
        if (i > 0)
            out += L", ";
        if (!shown)
            continue;
        out += NarrowToWide(MoveTextOnBoard(*shown, moves[i]));
        // A refused move keeps its text but gets no check, mate or stalemate mark.
        if (TChessboard* after = MakeMoveOnNextSlot(*shown, moves[i])) {
            const uint8_t check = after->GetCheckState();
            // Stalemate is tested only when there is no check. Mate replaces the check marks, so a
            // double check that mates gets "x" alone and not "++".
            if (check == 0)
                out += after->IsBlackStalemated() ? L"=" : L"";
            else if (after->IsCheckmate(false))
                out += L"x";
            else
                out += check == 2 ? L"++" : L"+";
        }
        // The kinds run parallel to the moves by index. A shorter list or a kind of 0 simply adds
        // no suffix.
        if (kinds && i < kinds->size() && (*kinds)[i] != 0)
            out += GetModelMateSuffix((*kinds)[i]);
    }
    return out;
}

} // namespace

std::wstring FormatMovesWithMarks(const std::vector<TMove>& moves, const std::vector<uint8_t>* kinds)
{
    // Held for the whole formatting, not just for reading the pointer: the shown board could be
    // freed meanwhile, and the marks are worked out on its next stack slot, which the window uses
    // as well.
    CCriticalSectionGuard display(g_csDisplay);
    return FormatMovesWithMarksOn(g_pDisplayedChessboard, moves, kinds);
}

std::wstring FormatSolveResultText(const std::wstring& keysText, int moveCount, uint64_t milliseconds,
                                   const std::wstring& threatText, bool bStopped, bool bForLog)
{
    // An empty key text is what selects the verdict, so callers must pass an empty string when no
    // key was found. The parts then follow in a fixed order: keys or verdict, time in brackets,
    // threats, and the note of a stop.
    const std::wstring head = keysText.empty() ? NarrowToWide(NoKeyVerdict(moveCount, bStopped)) : keysText;
    const wchar_t* unit = bForLog ? L" sec.)" : SelectTextByLanguage(L" sek.)", L" sec.)", L" сек.)");
    return head + L" (" + NarrowToWide(FormatSolvingTime(milliseconds)) + unit + threatText +
           StoppedNote(bStopped, !keysText.empty());
}

void ShowStoredResult(const std::vector<TMove>& moves, const TStoredResultStats& stats, const std::wstring& threatText,
                      bool bStopped, TChessboard& startBoard, bool bAllSolutions)
{
    // No mate kinds are passed for a stored result, so its keys carry check and mate marks but no
    // model mate suffix.
    std::wstring text = moves.empty() ? NarrowToWide(NoKeyVerdict(startBoard, bStopped)) : FormatMovesWithMarks(moves, nullptr);
    // With a date of 0 the whole bracket is left out, and the threat text with it.
    if (stats.m_nDate != 0) {
        char when[64];
        // Date and time are packed as decimal digits and taken apart by division. A time of 93005
        // gives 93005 / 10000 = 9 and 93005 / 100 % 100 = 30, shown as 09:30; the seconds are
        // dropped. The bracket stays open for the version that may follow.
        std::snprintf(when, sizeof(when), " (%d-%02d-%02d, %02d:%02d", stats.m_nDate / 10000, stats.m_nDate / 100 % 100,
                      stats.m_nDate % 100, stats.m_nTime / 10000, stats.m_nTime / 100 % 100);
        text += NarrowToWide(when);
        if (stats.m_nVersion != 972)
            text += L", version: " + std::to_wstring(stats.m_nVersion);
        text += L")" + threatText;
    }
    text += StoppedNote(bStopped, !moves.empty());
    LogResult(startBoard, bStopped, text, bAllSolutions);
    SetStatusText(text);
}

void ShowBackgroundSolveResult(TChessProblem& problem, const std::vector<TMove>& moves, TChessboard* afterBoard,
                               const std::wstring& logText)
{
    const std::string number = std::to_string(problem.GetNumber());
    const std::string caption = ByLanguage("Wątek rozwiązujący problem ", "Thread solving problem ", "Потік, що розв'язує задачу ") +
                                number +
                                ByLanguage(" zakończył się pomyślnie.", " completed successfully.", " завершився успішно.");
    const std::string description = WideToNarrow(problem.GetDescription());
    // The user may have started other solves meanwhile: the box says which search this was.
    const bool bAllSolutions = (problem.m_cSolutionMode & SOLVE_ALL_SOLUTIONS) != 0;
    const std::string mode = bAllSolutions ? ByLanguage(" (szukanie wszystkich rozwiązań)", " (search for all solutions)",
                                                        " (пошук усіх рішень)")
                                           : ByLanguage(" (szukanie pierwszego rozwiązania)", " (search for the first solution)",
                                                        " (пошук першого рішення)");
    std::string text;
    if (!moves.empty()) {
        // Move texts need the position before the key, because the moving figure is read from its
        // from field. That is the predecessor of the board after the key, or the start board when
        // no key was played.
        const TChessboard& before =
            afterBoard && afterBoard->m_pPrevious ? *afterBoard->m_pPrevious : *problem.m_pStartChessboard;
        std::string list;
        for (const TMove& move : moves)
            list += (list.empty() ? "" : ", ") + MoveTextOnBoard(before, move);
        text = std::to_string(moves.size()) + " solution(s) found of the problem " + number + mode + ". " + description +
               ": " + list;
    } else {
        text = std::string(ByLanguage("Nie znaleziono rozwiązania problemu ", "No solution found of the problem ",
                                      "Не знайдено рішення задачі ")) +
               number + mode + ". " + description;
    }
    // The box and the log may differ: the caller's line has marks, time and threats, while the box
    // lists the bare moves with the problem's description.
    const std::string logLine = logText.empty() ? text : WideToNarrow(logText);
    problem.m_pStartChessboard->LogSolveResult("Engine has completed: %s", logLine.c_str(), bAllSolutions);
    ShowMessageBox(text, caption, MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
}

namespace {

// The log text of a main solve whose problem is no longer shown: the one it would log were the
// problem shown, keys with their marks on the start board, time and threats. Made before the key
// is played on the start board's next slot, which the marks use too.
std::wstring BackgroundSolveLogText(TChessProblem& problem, const std::vector<TMove>& keys, uint64_t milliseconds,
                                    bool bStopped)
{
    TChessboard& start = *problem.m_pStartChessboard;
    std::vector<uint8_t> kinds;
    // One kind is stored for each key, a 0 included, so that the indexes match when the suffixes
    // are added.
    for (const TMove& key : keys)
        kinds.push_back(GetMateKindOfMove(start, key));
    std::wstring threatText;
    TThreatMap threats;
    // The test for empty keys must come first, as keys[0] is read in the last condition. Threats
    // are sought for the first key only, and not at all in a regression run.
    if (!keys.empty() && problem.GetProblemType() == PROBLEM_MATE && !g_bRegressionRequested &&
        start.FindThreatsAfterWhiteMove(keys[0], threats))
        FormatThreatText(threatText, threats, true);
    std::wstring keysText;
    {
        // The window may go to the problem meanwhile: it reads its boards under the same lock.
        CCriticalSectionGuard display(g_csDisplay);
        keysText = FormatMovesWithMarksOn(&start, keys, &kinds);
    }
    return FormatSolveResultText(keysText, start.m_shPliesLeft / 2 + 1, milliseconds, threatText, bStopped, true);
}

} // namespace

void ShowBackgroundSolveError(TChessProblem& problem, const std::string& message)
{
    const std::string number = std::to_string(problem.GetNumber());
    const std::string head = ByLanguage("Wątek rozwiązujący problem ", "Thread solving problem ", "Потік, що розв'язує задачу ");
    ShowMessageBox(head + number + ". \"" + WideToNarrow(problem.GetDescription()) + "\"" +
                       ByLanguage(" zakończył się błędem:\n\n", " completed with error:\n\n", " завершився з помилкою:\n\n") +
                       message,
                   head + number + ByLanguage(" zakończył się błędem.", " completed with error.", " завершився з помилкою."),
                   MESSAGE_BOX_OK | MESSAGE_BOX_ICON_WARNING);
}

void SolveProblemThreadProc()
{
    // The former value is kept and put back at the exits below, rather than a plain false.
    const bool bWasRunning = g_bMainSolveRunning.exchange(true);
    // Remembered now and asked again at the end: the replay is continued or ended only if it was
    // on when this solve began and is still on then.
    const bool bMainLineReplay = IsMainLineReplayRunning();
    // Taking the problem over tells the solve command that it may start the next one.
    TChessProblem* problem = g_pSolvedProblem.exchange(nullptr);
    // The pointer was fetched and cleared in one atomic step, so of two threads only one can get
    // the problem. The other finds null and leaves without touching anything else.
    if (!problem) {
        g_bMainSolveRunning.store(bWasRunning);
        return;
    }
    TChessProblem& p = *problem;
    const uint32_t number = p.GetNumber();
    // Starts from zero for each solve, since the request below hands out its address for the time
    // spent in dialogs.
    g_nDialogMilliseconds = 0;
    ForgetPeekedThread();
    // An exception that left the thread's function would terminate the program, so the work from
    // here on is inside this block.
    try {
        // Only direct mates are solved: a selfmate searched as a direct mate would give wrong keys.
        if (p.GetProblemType() != PROBLEM_MATE)
            throw std::string("Only mate problems (type=1) supported currently.");
        // Settings into the problem.
        p.m_bSafeMode = p.IsSafeModeRun(p.RequestedSolutionMode() & SOLVE_ALL_SOLUTIONS) ? 1 : 0;
        const int16_t allowed = p.m_pStartChessboard->LimitSchedulerLevels(g_ProgramOptions.SchedulerLevels);
        // The smaller of the user's setting and the start position's limit: a setting of 4 with a
        // limit of 2 gives 2.
        p.m_cSchedulerLevels = static_cast<uint8_t>(std::min<int16_t>(g_ProgramOptions.SchedulerLevels, allowed) & 0xFF);
        p.m_bCustomScheduler = g_ProgramOptions.CustomScheduler ? 1 : 0;
        p.m_cMultithreadingLevels = g_ProgramOptions.MultithreadingLevels;
        // From here the problem is the shown one. The later IsShownProblem tests find out whether
        // the user has left it during the search.
        ShowChessboard(p.PrepareForSolving(0), true, false);
        ForgetProgressThreads(number);
        ForgetPeekedThread();
        if (p.m_pfnSolutionsText)
            p.m_pfnSolutionsText(0, nullptr, number, nullptr);
        p.m_pfnSolutionsText = ReportSolutionFound;
        PrepareHeuristicsPrompt(p);
        p.Solving().m_SolvedProblemsRegister.LoadSolvedProblems(*p.m_pStartChessboard);
        SetStatusText(NarrowToWide(ByLanguage("Wstępne sprawdzanie typu pozycji...", "Initial position type check...",
                                              "Початкова перевірка типу позиції...")));
        DrawProgressAreaNow();
        UpdateActivityIcons(ACTIVITY_STARTED);
        ResetProblemClock(number);
        SetProblemClockTimer(number, true);

        TSolveRequest request;
        request.m_bWindow = true;
        request.m_bUseStoredResults = AreStoredResultsWanted();
        request.m_bRegression = g_bRegressionRequested;
        request.m_pDialogMs = &g_nDialogMilliseconds;
        request.m_pfnProgress = ReportSolvingProgress;
        TSolveResult result;
        try {
            result = SolveProblem(p, request);
            // The regression test's line; the problem's clock is reset for the next one.
            if (result.m_bEnded && request.m_bRegression && ResetProblemClock(number))
                AppendToRegressionLog(FormatRegressionResultLine(
                    p, std::vector<TMove>(result.m_vKeys.begin(), result.m_vKeys.end()), result.m_nMilliseconds,
                    result.m_nMirrorMarker));
        } catch (...) {
            // The error helper touches neither clock nor icons, so both are switched off here
            // before the same exception goes on to the outer handlers.
            SetProblemClockTimer(number, false);
            UpdateActivityIcons(ACTIVITY_ENDED);
            throw;
        }
        SetProblemClockTimer(number, false);
        UpdateActivityIcons(ACTIVITY_ENDED);
        // Read once after the search has ended, so that the verdict, the log line and the boxes
        // all agree on whether it was stopped.
        const bool bStopped = p.m_bStoppedByUser.load() != 0;
        const uint64_t elapsed = result.m_nMilliseconds;
        const TStoredResultStats& stats = result.m_StoredStats;
        const TUniqueMoveVector<TMove>& keys = result.m_vKeys;
        const std::vector<TMove> keyList(keys.begin(), keys.end());

        // The heuristics dialog was cancelled before anything was searched: the command is
        // undone as if never given, with no verdict, no log line and no box.
        if (p.m_bHeuristicsPromptCancelled && keyList.empty()) {
            if (IsShownProblem(number))
                SetStatusText(std::wstring());
            SetProblemSolving(false, static_cast<int32_t>(number));
            // There is no key to play and so no position to go on from; a replay left running
            // would wait for a step that does not come.
            if (bMainLineReplay && IsMainLineReplayRunning())
                EndMainLineReplay();
            RepaintMainWindow();
            g_bMainSolveRunning.store(bWasRunning);
            return;
        }

        // The user went on to another problem: the result comes as a box.
        if (!IsShownProblem(number)) {
            const std::wstring logText = BackgroundSolveLogText(p, keyList, elapsed, bStopped);
            SetProblemSolving(false, static_cast<int32_t>(number));
            // Remains null when there is no key or the key is refused; the box then writes its
            // moves from the start board.
            TChessboard* after = nullptr;
            if (!keyList.empty()) {
                // The window may go to the problem meanwhile: it reads these under the same lock.
                CCriticalSectionGuard display(g_csDisplay);
                // The full form is needed because this position becomes the problem's current
                // board and may be shown later. In a mate in one, with 1 ply left, the default
                // would make the lean form.
                after = MakeMoveOnNextSlot(*p.m_pStartChessboard, keyList[0], true);
                if (after) {
                    UpdateRedoListAfterMove(keyList[0], static_cast<int32_t>(number));
                    p.m_pCurrentChessboard = after;
                }
            }
            // A stop (another file opened, the window closing) is no result: a log line only.
            if (bStopped)
                LogResult(*p.m_pStartChessboard, true, logText, (p.m_cSolutionMode & SOLVE_ALL_SOLUTIONS) != 0);
            else
                ShowBackgroundSolveResult(p, keyList, after, logText);
            // This path leaves g_vLastSolutions alone, because it holds the keys of the shown
            // problem.
            g_bMainSolveRunning.store(bWasRunning);
            return;
        }

        // The threats after the key.
        g_vLastSolutions = keys;
        std::wstring threatText;
        TThreatMap threats;
        // With several keys only the first has its threats worked out; it is also the one played
        // on the board below.
        if (!keyList.empty() && p.GetProblemType() == PROBLEM_MATE && !g_bRegressionRequested) {
            if (p.m_pStartChessboard->FindThreatsAfterWhiteMove(keyList[0], threats))
                FormatThreatText(threatText, threats, true);
            else
                threats.clear();
        }
        // Result text and log line.
        const bool bAllSolutions = (p.m_cSolutionMode & SOLVE_ALL_SOLUTIONS) != 0;
        // The stored form needs both the user's wish and a date in the statistics. Otherwise the
        // text is built from the time and keys of this result.
        if (AreStoredResultsWanted() && stats.m_nDate != 0) {
            ShowStoredResult(keyList, stats, threatText, bStopped, *p.m_pStartChessboard, bAllSolutions);
        } else {
            std::vector<uint8_t> kinds;
            for (const TMove& key : keyList)
                kinds.push_back(GetMateKindOfMove(*p.m_pStartChessboard, key));
            // Marks are made on the shown board, so this has to happen before the key is played on
            // it further down.
            const std::wstring keysText = FormatMovesWithMarks(keyList, &kinds);
            const int moveCount = p.m_pStartChessboard->m_shPliesLeft / 2 + 1;
            LogResult(*p.m_pStartChessboard, bStopped,
                      FormatSolveResultText(keysText, moveCount, elapsed, threatText, bStopped, true), bAllSolutions);
            SetStatusText(FormatSolveResultText(keysText, moveCount, elapsed, threatText, bStopped, false));
        }
        SetProblemSolving(false, static_cast<int32_t>(number));
        RepaintMainWindow();
        // Loaded once, so the value tested against -1 is the same one that is written to the
        // regression log.
        const int32_t limit = g_nSolvingTimeLimit.load();
        if (result.m_bTimeLimitHit && g_bRegressionRequested && limit != -1)
            AppendToRegressionLog("Solving time limit hit: " + std::to_string(limit) + " seconds\n");
        // The window is going: nobody looks at boxes or the board any more.
        if (IsProgramClosing()) {
            // Leaving here loses no result: the log line and the status text have been written
            // already.
            g_bMainSolveRunning.store(bWasRunning);
            return;
        }
        // Nothing found.
        if (keyList.empty() && !bStopped && !g_bRegressionRequested) {
            const TChessboard& start = *p.m_pStartChessboard;
            std::string text = NoKeyVerdict(start, false);
            std::string notes;
            // May be null; the two notes about heuristic passes are then left out and the verdict
            // stands without them.
            const TAnalysisContext* context = start.m_pAnalysisContext;
            if (context && !context->m_Control.m_bLetRelaxHeuristics)
                notes += ByLanguage("\t* był tylko jeden przebieg z heurystykami (łagodzenie heurystyk wyłączono na życzenie użytkownika)\n",
                                    "\t* there was only one pass with heuristcs (relaxation of heuristics was switched off by user's request)\n",
                                    "\t* був лише один прохід з евристиками (послаблення евристик вимкнено на прохання користувача)\n");
            if (context && !context->m_Control.m_bRunPassWithoutHeuristics)
                notes += ByLanguage("\t* przebieg bez heurystyk pominięto (na życzenie użytkownika)\n",
                                    "\t* pass without heuristics has been skipped (on user's request)\n",
                                    "\t* прохід без евристик пропущено (на прохання користувача)\n");
            // The note concerns longer searches only: a mate in one has 1 ply left and does not
            // get it.
            if (!p.m_bSafeMode && start.m_shPliesLeft > 1)
                notes += ByLanguage("\t* w trybie szybkim (zob. menu Zaawansowane->Opcje) istnieje małe prawdopodobieństwo (~0,3%) fałszywie ujemnego wyniku\n",
                                    "\t* in Quick Mode (see menu Advanced->Options) there exists a small probability (~0.3%) of false negatives\n",
                                    "\t* у швидкому режимі (див. меню Додатково->Параметри) існує мала ймовірність (~0,3%) хибно негативного результату\n");
            if (!notes.empty())
                text += ByLanguage("\n\nUwaga:\n", "\n\nNote:\n", "\n\nПримітка:\n") + notes;
            ShowMessageBox(text, MateSearchResultCaption(), MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
        }
        // Keys found.
        if (!keyList.empty()) {
            // A single key needs no box, and after a stop the number of keys says nothing final.
            if (keyList.size() > 1 && !bStopped && !g_bRegressionRequested) {
                std::string text;
                // The options are tested in this order, so with both set the dual is given as the
                // reason. The count appears only when neither option is set.
                if (p.m_shOptions & OPTION_STOPONDUAL)
                    text = ByLanguage("Szukanie rozwiązań zatrzymano po wykryciu dualu.",
                                      "Search for solutions has been stopped after detection of dual.",
                                      "Пошук рішень зупинено після виявлення дуалю.");
                else if (p.m_shOptions & OPTION_STOPON3SOL)
                    text = ByLanguage("Szukanie rozwiązań zatrzymano po znalezieniu 3 rozwiązań",
                                      "Search for solutions has been stopped after finding 3 solutions",
                                      "Пошук рішень зупинено після знаходження 3 рішень");
                else
                    text = ByLanguage("Znaleziono więcej niż jedno rozwiązanie: ", "More than one solution found: ",
                                      "Знайдено більше одного рішення: ") +
                           std::to_string(keyList.size());
                ShowMessageBox(text, MateSearchResultCaption(), MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
            }
            // The key played on the shown board.
            // The key's from field is marked first, then its to field on the board after it.
            const unsigned pause = g_bRegressionRequested ? 100 : 800;
            // Refers into keyList, which is constant and lives until the end of the block, so the
            // key stays valid through the pauses.
            const TMove& key = keyList[0];
            SetBoardMoveInProgress(true);
            SetMarkedField(key.m_cFrom);
            RepaintMainWindow();
            SleepIfWindow(pause);
            SetMarkedField(key.m_cTo);
            TChessboard* shown;
            TChessboard* after;
            {
                // The window's make-moves use the same position stack under this lock.
                CCriticalSectionGuard display(g_csDisplay);
                // The move is made on the problem's current board, which may be null; then nothing
                // is played. The full form is asked for because the position is displayed next.
                shown = p.m_pCurrentChessboard;
                after = shown ? MakeMoveOnNextSlot(*shown, key, true) : nullptr;
            }
            if (after) {
                // Called after the display lock has been released; without a window handler
                // ShowChessboard takes that lock itself.
                ShowChessboard(after, false, false);
                UpdateRedoListAfterMove(key, -1);
                // Keeps the position the replay goes on from. After a refused move it is still the
                // one before the key.
                shown = after;
            }
            SetBoardMoveInProgress(false);
            RepaintMainWindow();
            RefreshMenusAndButtons();
            SleepIfWindow(pause);
            UnmarkField(key.m_cTo);
            RepaintMainWindow();
            // The main line goes on from the position after the key with the next solve.
            if (bMainLineReplay && IsMainLineReplayRunning() && IsShownProblem(number)) {
                if (shown && shown->m_shPliesLeft > 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    // Asks for the first solution only. When no window handler is set, the request
                    // ends the replay instead.
                    RequestStartSolving(false);
                } else {
                    // No plies are left, or there is no board, so the line has reached its end.
                    EndMainLineReplay();
                    RepaintMainWindow();
                }
            }
        }
    } catch (const std::exception& e) { // ChessException among them
        ReportSolveError(p, number, e.what());
    } catch (const std::string& text) {
        // Plain strings are thrown too, for example the refusal of other problem types at the
        // start of the block.
        ReportSolveError(p, number, text);
    } catch (const char* text) {
        // A std::string must not be built from a null pointer, so a thrown null becomes an empty
        // message.
        ReportSolveError(p, number, text ? text : "");
    } catch (...) {
        // Whatever else leaves the solve ends it as an error, never the program.
        ReportSolveError(p, number, "unknown error");
    }
    // Reached after a normal end and after a reported error alike.
    g_bMainSolveRunning.store(bWasRunning);
}
