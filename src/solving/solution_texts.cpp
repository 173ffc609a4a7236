/*
 * Collects what solving threads report and turns it into text for the window. Key moves go into
 * one line per problem under g_csProgressTexts, while the status line and the shown board are
 * handled under g_csDisplay; readers get copies made under the lock, never references. The routine
 * that animates a move plays it on a stack copy of the shown board and holds the display lock only
 * for short steps, so its pauses block no one.
 */
#include "solving/solution_texts.h"

#include "board/geometry.h"
#include "board/interface_moves.h"
#include "board/locks.h"
#include "board/text.h"
#include "board/text_utils.h"
#include "platform/program_options.h"
#include "platform/window_services.h"
#include "problems/chess_problem.h"
#include "problems/problem_file.h"
#include "solving/shown_board.h"
#include "solving/solving_bookkeeping.h"
#include "solving/solving_window.h"

#include <chrono>
#include <cstring>
#include <cwchar>
#include <thread>

std::map<uint32_t, std::wstring> g_mapSolutionsSoFarText;
std::map<uint32_t, std::set<TMove, MoveIdentityLess>> g_mapSolutionsSoFarMoves;
CCriticalSection g_csProgressTexts;

CCriticalSection g_csDisplay;
std::wstring g_sStatusText;
std::vector<TStatusEntry> g_vStatusEntries;
std::atomic<bool> g_bStatusTextShown{false};
std::atomic<bool> g_bStatusEntryHover{false};

namespace {

// The problem file writer reads start boards that a solve replaces under the display lock.
[[maybe_unused]] const bool s_bProblemFileReadLockInstalled = (SetProblemFileReadLock(&g_csDisplay), true);

// The headings of the lines of key moves found so far: solutions, then refutations; each in
// Polish, English and Ukrainian.
const wchar_t* const SOLUTIONS_HEADINGS[2][3] = {
    {L"Znalezione dotychczas rozwiązania: ", L"Solutions found so far: ", L"Наразі знайдені рішення: "},
    {L"Znalezione dotychczas obalenia: ", L"Refutations found so far: ", L"Наразі знайдено спростування: "},
};

// The flag picks the row; the columns are already in the argument order of SelectTextByLanguage.
const wchar_t* SolutionsHeading(bool bRefutations)
{
    const wchar_t* const* texts = SOLUTIONS_HEADINGS[bRefutations ? 1 : 0];
    return SelectTextByLanguage(texts[0], texts[1], texts[2]);
}

// The problems whose progress is frozen, by number: the keys their solves report are refutations
// whether the problem is shown or not.
TProblemNumberSet g_setFrozenProgress;

} // namespace

// The number is recorded besides the flag because ReportSolutionFound receives only a number. Call
// it before the first key is reported: the heading is chosen when the line is started and is not
// changed by later keys.
void SetProgressFrozen(TChessProblem& problem, bool bFrozen)
{
    problem.m_bFreezeProgress = bFrozen ? 1 : 0;
    if (bFrozen)
        g_setFrozenProgress.Insert(static_cast<int32_t>(problem.GetNumber()));
    else
        g_setFrozenProgress.Erase(static_cast<int32_t>(problem.GetNumber()));
}

void ReportSolutionFound(uint32_t move, const char* text, uint32_t problemNumber, const std::wstring*)
{
    CCriticalSectionGuard guard(g_csProgressTexts);
    if (!text) {
        // Indexing creates the entries if they are missing; an empty line and an absent one read
        // the same later. Text and moves must be cleared together, or a key found again would be
        // taken for a repeat and left out.
        g_mapSolutionsSoFarText[problemNumber].clear();
        g_mapSolutionsSoFarMoves[problemNumber].clear();
        return;
    }
    TMove key;
    static_assert(sizeof(key) == sizeof(move));
    // The 32-bit key is the move's own bytes, which the size check above guards.
    std::memcpy(&key, &move, sizeof(key));
    // The set decides whether the key is new, so a key reported twice is listed once. Qh7, Nf6 and
    // Qh7 again give "Solutions found so far: Qh7, Nf6".
    if (!g_mapSolutionsSoFarMoves[problemNumber].insert(key).second)
        return;
    std::wstring& line = g_mapSolutionsSoFarText[problemNumber];
    if (!line.empty())
        line += L", ";
    else
        line = SolutionsHeading(g_setFrozenProgress.Contains(static_cast<int32_t>(problemNumber)));
    line += NarrowToWide(text);
}

void ReportSolutionFound(TMove move, const char* text, uint32_t problemNumber, const std::wstring* ignored)
{
    ReportSolutionFound(MoveKey(move), text, problemNumber, ignored);
}

std::wstring GetSolutionsFoundText(uint32_t problemNumber)
{
    CCriticalSectionGuard guard(g_csProgressTexts);
    // Uses find, not indexing, so that asking about a problem adds no entry for it.
    const auto it = g_mapSolutionsSoFarText.find(problemNumber);
    return it == g_mapSolutionsSoFarText.end() ? std::wstring() : it->second;
}

// Text, entries and flags change under one hold of the lock, so a painter that takes it never
// pairs the new text with the old entries.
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

// No threats leave out untouched. The move number comes from the depth in plies: depth 3 gives 3 /
// 2 + 1 = 2, so two moves there read "threat: Qh7, Nf6 (#2)".
void FormatThreatText(std::wstring& out, const TThreatMap& threats, bool bSeparator)
{
    for (const auto& [depth, group] : threats) {
        for (size_t i = 0; i < group.size(); ++i) {
            if (out.empty()) {
                if (bSeparator)
                    out += L"; ";
                out += SelectTextByLanguage(L"grozi ", L"threat: ", L"загроза: ");
            }
            if (i > 0)
                out += L", ";
            out += NarrowToWide(group[i].m_sMoveText);
        }
        out += L" (#" + std::to_wstring(depth / 2 + 1) + L")";
    }
}

// Blocks the calling thread for two pauses of the given length.
void AnimateMove(const TMove& move, uint32_t milliseconds)
{
    const TMoveAnimationCount counted;
    const auto pause = [milliseconds] { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); };
    SetBoardMoveInProgress(true);
    SetMarkedField(move.m_cFrom);
    RepaintMainWindow();
    pause();
    try {
        SetMarkedField(move.m_cTo);
        TChessboard* shown;
        TChessboard* copy;
        bool bWhite = false;
        {
            // The board is read and copied under one hold, so it cannot be replaced in between.
            // The check against 64 keeps the from field inside the board array; without a copy
            // only the fields are marked and no move is made.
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
                // The side comes from the figure on the from field. Black's routine returns a
                // number, and only 1 counts as a move made.
                bMade = bWhite ? copy->MakeWhiteMove<true>(made) : copy->MakeBlackMove<false, true>(made) == 1;
            }
            if (bMade)
                UpdateRedoListAfterMove(move, -1);
            else
                ShowChessboard(shown, false, true); // a refused move is not shown half-made
        }
        RepaintMainWindow();
        RefreshMenusAndButtons();
        // Cleared before the second pause, so the move no longer counts as in progress while its
        // target field is still marked.
        SetBoardMoveInProgress(false);
        pause();
        UnmarkField(move.m_cTo);
        RepaintMainWindow();
    } catch (...) {
        // The exception ends here, but the in-progress state must still be cleared or the window
        // would keep believing a move is running.
        SetBoardMoveInProgress(false);
    }
}
