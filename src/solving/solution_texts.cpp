#include "solving/solution_texts.h"

#include "board/locks.h"
#include "board/interface_moves.h"
#include "board/text_utils.h"
#include "platform/window_services.h"
#include "problems/chess_problem.h"
#include "solving/program_options.h"
#include "solving/shown_board.h"
#include "solving/solving_bookkeeping.h"
#include "solving/solving_window.h"

#include <chrono>
#include <cstring>
#include <thread>

std::map<uint32_t, std::wstring> g_mapSolutionsSoFarText;
std::map<uint32_t, std::set<TMove, MoveIdentityLess>> g_mapSolutionsSoFarMoves;
CCriticalSection g_csProgressTexts;

CCriticalSection g_csDisplay;
std::wstring g_sStatusText;
std::vector<TStatusEntry> g_vStatusEntries;
std::atomic<bool> g_bStatusTextShown{false};
std::atomic<bool> g_bStatusEntryHover{false};
std::atomic<bool> g_bBoardMoveInProgress{false};
std::atomic<uint8_t> g_cMarkedField{255};
std::atomic<uint64_t> g_nMoveAnimations{0};

namespace {

const wchar_t* ByLanguage(const wchar_t* polish, const wchar_t* english, const wchar_t* ukrainian)
{
    switch (g_ProgramOptions.LanguageId) {
    case 0: return polish;
    case 2: return ukrainian;
    default: return english;
    }
}

// Whether the problem's progress is frozen (a black-to-move analysis runs on it).
// The caller holds g_csDisplay (a solving thread may free the shown board).
bool IsProgressFrozen(uint32_t number)
{
    const TChessboard* board = g_pDisplayedChessboard;
    return board && board->m_pProblem && board->m_pProblem->GetNumber() == number &&
           board->m_pProblem->m_bFreezeProgress;
}

} // namespace

void ReportSolutionFound(uint32_t move, const char* text, uint32_t problemNumber, const std::wstring*)
{
    CCriticalSectionGuard display(g_csDisplay);
    CCriticalSectionGuard guard(g_csProgressTexts);
    if (!text) {
        g_mapSolutionsSoFarText[problemNumber].clear();
        g_mapSolutionsSoFarMoves[problemNumber].clear();
        return;
    }
    TMove key;
    static_assert(sizeof(key) == sizeof(move));
    std::memcpy(&key, &move, sizeof(key));
    if (!g_mapSolutionsSoFarMoves[problemNumber].insert(key).second)
        return;
    std::wstring& line = g_mapSolutionsSoFarText[problemNumber];
    if (!line.empty())
        line += L", ";
    else if (IsProgressFrozen(problemNumber))
        line = ByLanguage(L"Znalezione dotychczas obalenia: ", L"Refutations found so far: ", L"Наразі знайдено спростування: ");
    else
        line = ByLanguage(L"Znalezione dotychczas rozwiązania: ", L"Solutions found so far: ", L"Наразі знайдені рішення: ");
    line += NarrowToWide(text);
}

std::wstring GetSolutionsFoundText(uint32_t problemNumber)
{
    CCriticalSectionGuard guard(g_csProgressTexts);
    const auto it = g_mapSolutionsSoFarText.find(problemNumber);
    return it == g_mapSolutionsSoFarText.end() ? std::wstring() : it->second;
}

void SetStatusText(const std::wstring& text)
{
    CCriticalSectionGuard guard(g_csDisplay);
    g_bStatusTextShown.store(true);
    g_bStatusEntryHover.store(false);
    g_sStatusText = text;
    g_vStatusEntries.clear();
}

std::wstring GetStatusText()
{
    CCriticalSectionGuard guard(g_csDisplay);
    return g_sStatusText;
}

void FormatThreatText(std::wstring& out, const TThreatMap& threats, bool bSeparator)
{
    for (const auto& [depth, group] : threats) {
        for (size_t i = 0; i < group.size(); ++i) {
            if (out.empty()) {
                if (bSeparator)
                    out += L"; ";
                out += ByLanguage(L"grozi ", L"threat: ", L"загроза: ");
            }
            if (i > 0)
                out += L", ";
            out += NarrowToWide(group[i].m_sMoveText);
        }
        out += L" (#" + std::to_wstring(depth / 2 + 1) + L")";
    }
}

void AnimateMove(const TMove& move, uint32_t milliseconds)
{
    g_nMoveAnimations.fetch_add(1);
    TCounterDecrementGuard counted(g_nMoveAnimations);
    const auto pause = [milliseconds] { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); };
    g_bBoardMoveInProgress.store(true);
    g_cMarkedField.store(move.m_cFrom);
    RepaintMainWindow();
    pause();
    try {
        g_cMarkedField.store(move.m_cTo);
        TChessboard* shown;
        TChessboard* copy;
        bool bWhite = false;
        {
            CCriticalSectionGuard display(g_csDisplay);
            shown = g_pDisplayedChessboard;
            copy = shown && move.m_cFrom < 64 ? CopyToStackSlot(*shown) : nullptr;
            if (copy)
                bWhite = (shown->m_cFields[move.m_cFrom] & FIGURE_WHITE) != 0;
        }
        if (copy) {
            ShowChessboard(copy, false, false);
            TMove made = move;
            bool bMade;
            {
                // The copy is shown already: the window paints it under the display lock.
                CCriticalSectionGuard display(g_csDisplay);
                bMade = bWhite ? copy->MakeWhiteMove<true>(made) : copy->MakeBlackMove<false, true>(made) == 1;
            }
            if (bMade)
                UpdateRedoListAfterMove(move, -1);
            else
                ShowChessboard(shown, false, true); // a refused move is not shown half-made
        }
        RepaintMainWindow();
        RefreshMenusAndButtons();
        g_bBoardMoveInProgress.store(false);
        pause();
        uint8_t to = move.m_cTo;
        g_cMarkedField.compare_exchange_strong(to, 255);
        RepaintMainWindow();
    } catch (...) {
        g_bBoardMoveInProgress.store(false);
    }
}
