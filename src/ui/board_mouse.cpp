#include "ui/board_mouse.h"
#include "ui/position_details.h"

#include "ui/main_window.h"
#include "ui/move_list.h"
#include "ui/options_dialog.h"
#include "ui/progress_area.h"
#include "ui/variant_clicks.h"
#include "ui/window_state.h"

#include "board/chess_exception.h"
#include "board/locks.h"
#include "board/startup_tables.h"
#include "board/text.h"
#include "board/text_utils.h"
#include "global_register/global_register.h"
#include "global_register/precalc_tools.h"
#include "platform/program_options.h"
#include "problems/chess_problem.h"
#include "search/engine_control.h"
#include "solving/shown_board.h"
#include "solving/solution_texts.h"
#include "solving/solving_window.h"
#include "temporary_register/temporary_register.h"

#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace {

bool g_bInButtonUp = false;
// The pause from the start button's right click pumps messages: a second click meanwhile waits.
bool g_bPausingFromStartButton = false;

bool IsPointOnBoard(int x, int y)
{
    return x >= BOARD_LEFT && x <= 400 && y >= BOARD_TOP && y <= BOARD_BOTTOM;
}

bool IsPointOnPalette(int x, int y)
{
    return x >= PALETTE_LEFT && x <= PALETTE_RIGHT && y >= PALETTE_TOP && y <= PALETTE_BOTTOM;
}

void EndDrag()
{
    g_cDragSourceField = -1;
    g_cHighlightedField = -1;
    g_cDragTargetField = -1;
    InvalidateMainWindow();
}

// After a White move: "Stalemate", or White's shortest mating threats after a Black pass (with
// bBareHeuristics those of the bare position, not of the heuristics a solve left behind).
std::wstring StalemateOrThreatText(TChessboard& next, bool bBareHeuristics)
{
    if (next.IsBlackStalemated())
        return Tr(L"Pat", L"Stalemate", L"Пат");
    if (bBareHeuristics) {
        next.m_nSpecialHeuristics = 0;
        next.m_nHeuristicParams = next.ComputeHeuristicParams();
    }
    std::wstring text;
    TThreatMap threats;
    if (next.FindWhiteThreats(7, threats))
        FormatThreatText(text, threats, false);
    return text;
}

} // namespace

std::wstring NoteAfterWhiteMove(TChessboard& next, const TChessProblem& problem)
{
    std::wstring text;
    if (problem.m_cProblemType == PROBLEM_MATE)
        text = StalemateOrThreatText(next, true);
    // A mate is named only when it is a model or an ideal one; a move that does not mate gets
    // the defence description.
    if (text.empty()) {
        const uint8_t kind = next.IsCheckmate(true);
        if (kind)
            text = GetModelMateSuffix(kind);
        else
            next.DescribeDefences(text);
    }
    return text;
}

std::wstring NoteAfterBlackMove(TChessboard& next)
{
    auto mateIn = [](int moves) {
        const std::wstring n = std::to_wstring(moves);
        return Tr((L"#" + n + L" w bieżącej pozycji").c_str(), (L"#" + n + L" in current position").c_str(),
                  (L"#" + n + L" у поточній позиції").c_str());
    };
    // Precalculated data answer for few men, or for a single-queen pattern that the board's
    // context records (0 or 1; 255 none), when the fields say all there is to know of the position.
    int men = 2;
    for (uint8_t count : next.m_cFigureCounts)
        men += count;
    const bool bSingleQueenPattern =
        next.m_pAnalysisContext && static_cast<int8_t>(next.m_pAnalysisContext->m_Heuristics.m_bSingleQueenMateOneRound) >= 0;
    if ((men <= 7 || bSingleQueenPattern) && next.HasNoCastlingOrEnPassantRights() && g_pGlobalRegisterContainer) {
        if (TGlobalRegister* reg = g_pGlobalRegisterContainer->GetRegister(next)) {
            const uint16_t plies = reg->IsMateByIndex(next);
            g_pGlobalRegisterContainer->ReleaseGlobalRegister(&reg);
            if (plies == GLOBREG_NO_MATE)
                return Tr(L"Brak mata w tej pozycji", L"No mate in this position", L"Немає мату в цій позиції");
            if (plies != GLOBREG_UNKNOWN)
                return mateIn(plies / 2 + 1);
            return std::wstring();
        }
    }
    if (next.HasWhiteMateInOne())
        return mateIn(1);
    // What the solves of this problem have stored.
    if (TChessProblem* problem = next.m_pProblem) {
        TAggregatedTemporaryChessboardRegister& reg = problem->Solving().m_TemporaryRegister;
        const TChessboard* start = problem->m_pStartChessboard;
        reg.SetBucketCount(start && start->m_shPliesAtRoot < 15 ? 0x4000 : 0x80000);
        if (reg.IsMate(601, next, 0, 0) == 1) {
            int16_t plies = reg.GetShortestMate(599, next, 0, 0);
            if (plies <= 0)
                plies = 601;
            const std::wstring n = std::to_wstring(plies / 2 + 1);
            return Tr((L"Rej.tymcz.: #" + n + L" (lub mniej) w bieżącej pozycji").c_str(),
                      (L"Temp.reg.: #" + n + L" (or less) in current position").c_str(),
                      (L"Тимч.реєстр: #" + n + L" (або менше) у поточній позиції").c_str());
        }
    }
    return std::wstring();
}

namespace {

enum class TMoveOutcome { MADE, NOT_MADE, REFUSED };

// The move on a copy of the shown board in the next slot of its position stack, with the note
// for the status text; REFUSED has shown the engine's reason already.
TMoveOutcome MakeMoveOnShownBoard(TMove move, std::wstring& note, TChessboard*& next)
{
    TChessboard* board = GetShownBoard();
    TChessProblem* problem = GetCurrentProblem();
    next = nullptr;
    if (!board || !problem || !board->m_pAnalysisContext)
        return TMoveOutcome::NOT_MADE;
    const bool bWhite = board->IsWhiteToMove();
    int8_t result;
    {
        // The display make-move runs under the display lock, as a solving thread's does on the
        // same position stack; the notes below search and stay outside it.
        CCriticalSectionGuard display(g_csDisplay);
        next = board->CopyToNextSlot();
        result = bWhite ? static_cast<int8_t>(next->MakeWhiteMove<true>(move)) : next->MakeBlackMove<false, true>(move);
    }
    // Only Black's make-move refuses a move because Black could no longer be mated (-1); a move
    // it does not make at all (0), or a White move it does not make, leaves a half-made slot
    // with no position to describe.
    const bool bRefused = !bWhite && result == -1;
    if (result == 0)
        return TMoveOutcome::NOT_MADE;
    // White's note describes the position as the make-move left it; Black's comes after the
    // state bit is cleared.
    if (bWhite)
        note = NoteAfterWhiteMove(*next, *problem);
    next->m_shState &= static_cast<uint16_t>(~STATE_NO_WHITE_MOVE_YET);
    if (bRefused) {
        ShowWindowMessageBox(Tr(L"Silnik odmawia wykonania tego ruchu.\nUniemożliwia on zamatowanie czarnego króla...",
                                L"Engine refuses to make this move.\nIt makes mating black king impossible...",
                                L"Рушій відмовляється зробити цей хід.\nВін унеможливлює мат чорному королю..."),
                             InformationCaption(), MESSAGE_BOX_ICON_INFORMATION);
        return TMoveOutcome::REFUSED;
    }
    if (!bWhite)
        note = NoteAfterBlackMove(*next);
    return TMoveOutcome::MADE;
}

} // namespace

uint8_t ColumnToPiece(uint8_t column)
{
    static const uint8_t PIECES[7] = {FIGURE_KING, FIGURE_QUEEN, FIGURE_ROOK, FIGURE_BISHOP, FIGURE_KNIGHT, FIGURE_PAWN, FIGURE_PAWN};
    if (column > 6)
        throw "Cannot convert column to piece.";
    return PIECES[column];
}

uint8_t PieceToColumn()
{
    switch (g_cFigureInHand & FIGURE_TYPE_MASK) {
    case 0: return 255;
    case FIGURE_KING: return 0;
    case FIGURE_QUEEN: return 1;
    case FIGURE_ROOK: return 2;
    case FIGURE_BISHOP: return 3;
    case FIGURE_KNIGHT: return 4;
    case FIGURE_PAWN: return 5;
    default: throw "Unknown figure code passed to PieceToColumn.";
    }
}

bool IsPlayMode()
{
    TChessProblem* problem = GetCurrentProblem();
    return g_bPositionAccepted || !problem || GetShownBoard() != problem->m_pStartChessboard;
}

int FieldAtPoint(int x, int y)
{
    if (!IsPointOnBoard(x, y))
        return -1;
    const int column = std::min(x / FIELD_SIZE, 7);
    const int row = std::min((BOARD_BOTTOM - y) / FIELD_SIZE, 7);
    return g_bBoardFlipped ? (7 - column) + 8 * (7 - row) : column + 8 * row;
}

uint8_t PromotionOfQuarter(int x, int y)
{
    const bool bRight = (x / 25) % 2 == 1;
    const bool bUpper = ((BOARD_BOTTOM - y) / 25) % 2 == 1;
    if (bUpper)
        return bRight ? FIGURE_ROOK : FIGURE_QUEEN;
    return bRight ? FIGURE_KNIGHT : FIGURE_BISHOP;
}

void OnBoardButtonDown(int x, int y)
{
    TChessProblem* problem = GetCurrentProblem();
    TChessboard* board = GetShownBoard();
    // A move being shown on the board owns it until it is done.
    if (!problem || !board || IsCurrentProblemBeingSolved() || g_bBoardMoveInProgress.load())
        return;
    if (!IsPlayMode() && IsPointOnPalette(x, y)) {
        const uint8_t colour = y < 58 ? FIGURE_WHITE : FIGURE_BLACK;
        g_cFigureInHand = static_cast<uint8_t>(ColumnToPiece(static_cast<uint8_t>((x - PALETTE_LEFT) / 32)) | colour);
        InvalidateMainWindow();
        return;
    }
    const int field = FieldAtPoint(x, y);
    if (field < 0)
        return;
    const uint8_t figure = board->m_cFields[field];
    if (!figure)
        return;
    if (IsPlayMode()) {
        if (board->m_shPliesLeft == 0)
            return;
        const uint8_t side = board->IsWhiteToMove() ? FIGURE_WHITE : FIGURE_BLACK;
        if (!(figure & side))
            return;
    }
    g_cDragSourceField = static_cast<int8_t>(field);
    g_cHighlightedField = static_cast<int8_t>(field);
    InvalidateBoardField(field % 8, field / 8);
}

void HandleMouseMove(int x, int y, bool)
{
    if (g_cDragSourceField < 0)
        return;
    if (g_cHighlightedField.load() < 0 || IsCurrentProblemBeingSolved()) {
        // A solving thread or an animation changed the board meanwhile (or may free it now):
        // the drag is over.
        g_cDragSourceField = -1;
        g_cDragTargetField = -1;
        InvalidateMainWindow();
        return;
    }
    const int field = FieldAtPoint(x, y);
    if (field == g_cDragTargetField)
        return;
    g_cDragTargetField = static_cast<int8_t>(field);
    g_bDragTargetIllegal = false;
    g_bDragShowsPromotion = false;
    TChessboard* board = GetShownBoard();
    if (field >= 0 && field != g_cDragSourceField && IsPlayMode() && board) {
        TMove move{static_cast<uint8_t>(g_cDragSourceField), static_cast<uint8_t>(field), 0, 0};
        const bool bPromotion = (board->m_cFields[move.m_cFrom] & FIGURE_TYPE_MASK) == FIGURE_PAWN &&
                                (field / 8 == 7 || field / 8 == 0);
        if (bPromotion)
            move.m_cPromotion = FIGURE_QUEEN;
        const bool bLegal = board->IsMoveLegal(move);
        g_bDragTargetIllegal = !bLegal;
        g_bDragShowsPromotion = bLegal && bPromotion;
    }
    InvalidateMainWindow();
}

namespace {

void CompletePlayDrag(int x, int y)
{
    TChessProblem* problem = GetCurrentProblem();
    TChessboard* board = GetShownBoard();
    const int target = FieldAtPoint(x, y);
    if (target < 0 || target == g_cDragSourceField || !problem || !board || IsCurrentProblemBeingSolved()) {
        EndDrag();
        return;
    }
    TMove move{static_cast<uint8_t>(g_cDragSourceField), static_cast<uint8_t>(target), 0, 0};
    if ((board->m_cFields[move.m_cFrom] & FIGURE_TYPE_MASK) == FIGURE_PAWN && (target / 8 == 7 || target / 8 == 0))
        move.m_cPromotion = PromotionOfQuarter(x, y);
    if (board->m_shPliesAtRoot == board->m_shPliesLeft) {
        bool bValid = true;
        try {
            board->RecountAndValidate(true);
            board->ValidateMaterialForMoveLists();
            board->ValidatePawnCounts();
        } catch (const ChessException& e) {
            SetStatusText(Tr(L"Nieprawidłowa pozycja: ", L"Invalid position: ", L"Неправильна позиція: ") + NarrowToWide(e.what()));
            bValid = false;
        } catch (...) {
            SetStatusText(Tr(L"Nieprawidłowa pozycja", L"Invalid position", L"Неправильна позиція"));
            bValid = false;
        }
        if (board->m_cBlackKingFile >= 0 && board->IsFieldAttackedByWhite(board->m_cBlackKingFile, board->m_cBlackKingRank)) {
            SetStatusText(Tr(L"Nieprawidłowa pozycja: Czarny król nie może być szachowany w pozycji wyjściowej.",
                             L"Invalid position: Black king cannot be checked in starting position.",
                             L"Неправильна позиція: Чорному королю не можна давати шах у початковій позиції."));
            EndDrag();
            return;
        }
        if (!bValid) {
            EndDrag();
            return;
        }
    }
    if (!board->IsMoveLegal(move)) {
        EndDrag();
        return;
    }
    std::wstring note;
    TChessboard* next = nullptr;
    switch (MakeMoveOnShownBoard(move, note, next)) {
    case TMoveOutcome::REFUSED:
        return; // the figure stays picked up: the next release tries another target
    case TMoveOutcome::NOT_MADE:
        EndDrag();
        return;
    case TMoveOutcome::MADE:
        break;
    }
    SetStatusText(note);
    UpdateRedoListAfterMove(move, -1);
    ShowChessboard(next, false, false);
    if (!problem->m_pLineStartChessboard)
        problem->m_pLineStartChessboard = GetShownBoard();
    EndDrag();
    if (problem->m_cProblemType == PROBLEM_NO_STIPULATION) {
        // The engine answers the move once the window has shown it; by then the user may have
        // gone elsewhere.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        PumpMessagesUntil([until] { return std::chrono::steady_clock::now() >= until; });
        if (GetCurrentProblem() == problem && GetShownBoard() == next && !IsCurrentProblemBeingSolved())
            StartSolving(false);
    }
}

// A move of the tab "Position details" made on the shown position; false when the click is no
// such move (the release goes on to the next test).
bool PositionDetailsClick(int x, int y)
{
    if (g_cDragSourceField >= 0 || IsCurrentProblemBeingSolved() || g_cVariantAnimationState != 0)
        return false;
    TMove move{};
    bool bFound = false;
    {
        CCriticalSectionGuard display(g_csDisplay);
        for (const TPositionDetailsItem& item : g_PositionDetailsItems)
            if (item.m_Rect.Contains(x, y)) {
                move = item.m_Move;
                bFound = true;
                break;
            }
    }
    TChessProblem* problem = GetCurrentProblem();
    TChessboard* board = GetShownBoard();
    if (!bFound || !problem || !board || !board->m_pAnalysisContext)
        return false;
    if (board->m_shPliesLeft == 0) {
        const std::wstring n = std::to_wstring(board->m_shPliesAtRoot / 2 + 1);
        SetStatusText(Tr((L"Nie można wykonać więcej ruchów z powodu warunku #" + n).c_str(),
                         (L"No more moves can be made because of stipulation #" + n).c_str(),
                         (L"Більше ходів зробити не можна через умову #" + n).c_str()));
        InvalidateMainWindow();
        return false;
    }
    if (!board->IsMoveLegal(move))
        return false;
    const bool bWhite = board->IsWhiteToMove();
    TChessboard* next;
    bool bMade;
    {
        CCriticalSectionGuard display(g_csDisplay);
        next = board->CopyToNextSlot();
        bMade = bWhite ? next->MakeWhiteMove<true>(move) != 0 : next->MakeBlackMove<false, true>(move) == 1;
    }
    // A move the make-move routine does not make shows no half-made position.
    if (!bMade)
        return true;
    // Only the stalemate or the threats: this list is a quick look at the moves, not a move
    // played out on the board.
    const std::wstring note = bWhite && problem->m_cProblemType == PROBLEM_MATE ? StalemateOrThreatText(*next, false) : std::wstring();
    UpdateRedoListAfterMove(move, -1);
    ShowChessboard(next, false, false);
    SetStatusText(note);
    InvalidateMainWindow();
    UpdateMenusAndButtons();
    return true;
}

// Set-up editing and the palette; true when the release is done with (the start button and the
// arrows are not tested then).
bool SetupEditing(int x, int y)
{
    TChessProblem* problem = GetCurrentProblem();
    TChessboard* start = problem ? problem->m_pStartChessboard : nullptr;
    const int field = FieldAtPoint(x, y);
    bool bPushed = false;
    if (field >= 0 && start && !IsCurrentProblemBeingSolved() && !IsPlayMode()) {
        if (g_cDragSourceField >= 0) {
            const int source = g_cDragSourceField;
            const bool bMoved = source != field;
            if (bMoved) {
                PushEditUndoSnapshot(start, true);
                start->m_cFields[field] = start->m_cFields[source];
                start->m_cFields[source] = 0;
            }
            g_cDragSourceField = -1;
            g_cHighlightedField = -1;
            g_cDragTargetField = -1;
            if (bMoved) {
                ShowGlobalRegisterInfo(*start);
                InvalidateMainWindow();
                UpdateMenusAndButtons();
                return true;
            }
        }
        if (start->m_cFields[field]) {
            if (!g_cFigureInHand) {
                PushEditUndoSnapshot(start, true);
                g_cFigureInHand = start->m_cFields[field];
            }
        } else if (g_cFigureInHand) {
            PushEditUndoSnapshot(start, true);
            start->m_cFields[field] = g_cFigureInHand;
            ShowGlobalRegisterInfo(*start);
            // The save command follows the changed position at once.
            UpdateMenusAndButtons();
        }
        InvalidateMainWindow();
        return true;
    }
    if (g_cDragSourceField >= 0) {
        g_cHighlightedField = -1;
        if (start && !IsCurrentProblemBeingSolved() && !IsPlayMode()) {
            if (!bPushed)
                PushEditUndoSnapshot(start, true);
            start->m_cFields[g_cDragSourceField] = 0;
            ShowGlobalRegisterInfo(*start);
            g_cDragSourceField = -1;
            InvalidateMainWindow();
            UpdateMenusAndButtons();
            // A figure dragged off the board is only removed, also over the start button.
            return true;
        }
        g_cDragSourceField = -1;
    }
    if (IsPointOnPalette(x, y) && !IsPlayMode()) {
        const uint8_t colour = y < 58 ? FIGURE_WHITE : FIGURE_BLACK;
        g_cFigureInHand = static_cast<uint8_t>(ColumnToPiece(static_cast<uint8_t>((x - PALETTE_LEFT) / 32)) | colour);
        InvalidateMainWindow();
    }
    return false;
}

bool g_bStopFromStartButton = false;

// The start button: start (Shift: all solutions, Ctrl: choose the heuristics first; the middle
// button solves and then shows the whole main variant), stop, or resume a paused solve (its
// left strip, x 0-17, stops it instead).
void StartButton(int x, bool bMiddleButton)
{
    if (g_bStopFromStartButton)
        return;
    if (!IsCurrentProblemBeingSolved() && g_cMainLineReplayState == 0 && g_cVariantAnimationState == 0) {
        // A regression test asked for but not yet begun is only withdrawn.
        if (g_bRegressionRequested.exchange(false))
            return;
        if (wxGetKeyState(WXK_CONTROL))
            g_bPromptHeuristicsOnce = true;
        g_cMainLineReplayState = bMiddleButton ? 1 : 0;
        StartSolving(wxGetKeyState(WXK_SHIFT));
        return;
    }
    TChessProblem* problem = GetCurrentProblem();
    if (problem && TEngineStateView::Read(*problem).m_cState == SCHEDULER_WAIT) {
        if (x > 17) {
            ResumeSolving();
            return;
        }
    } else {
        g_bRegressionRequested = false;
        // A paused main-line replay or variant presentation goes on (its left strip stops it).
        if (x > 17 && (g_cMainLineReplayState == 2 || g_cVariantAnimationState == 2)) {
            StartSolving(false);
            return;
        }
    }
    g_bRegressionRequested = false;
    g_bStopFromStartButton = true;
    StopSolving();
    g_bStopFromStartButton = false;
}

// The threads per level for the next solve: the upper half raises them while the threads of
// all levels stay below 32767, the lower half (its middle line included) lowers them; 1 to 32.
void ThreadCountButton(int y)
{
    const unsigned n = g_nThreadsPerLevel;
    unsigned next = n;
    if (y < THREAD_COUNT_TOP + (THREAD_COUNT_BOTTOM - THREAD_COUNT_TOP) / 2) {
        uint64_t sum = 0, term = 1;
        bool bTooMany = false;
        for (int level = 1; level <= std::max<int>(1, g_ProgramOptions.MultithreadingLevels) && !bTooMany; ++level) {
            term *= n + 1;
            sum += term;
            bTooMany = term >= 32767 || sum >= 32767;
        }
        if (!bTooMany)
            next = n + 1;
    } else if (n > 1) {
        next = n - 1;
    }
    g_nThreadsPerLevel = std::clamp(next, 1u, 32u);
    InvalidateMainWindow();
}

bool HasRedoMoves()
{
    const TChessProblem* problem = GetCurrentProblem();
    if (!problem)
        return false;
    CCriticalSectionGuard display(g_csDisplay);
    const auto it = g_mapRedoLists.find(problem->m_nNumber);
    return it != g_mapRedoLists.end() && !it->second.empty();
}

// The progress area as it is laid out now: it grows downwards while enlarged.
bool IsPointInProgressArea(int x, int y)
{
    TRect area = g_rcProgressArea;
    area.m_nBottom += ProgressAreaExtraHeight();
    return IsPointInRect(area, x, y);
}

bool SaveButton()
{
    if (!IsCurrentProblemModified())
        return false;
    SaveProblemFile();
    return true;
}

} // namespace

bool IsPointInToolCorner(int x, int y)
{
    return x >= 0 && x <= 14 && y >= 462 && y <= 476;
}

void HandleMouseButtonUp(int x, int y, bool bMiddleButton)
{
    if (g_bInButtonUp)
        return;
    g_bInButtonUp = true;
    struct TGuard {
        ~TGuard() { g_bInButtonUp = false; }
    } guard;
    NoteUnpackedDumpKeys(); // a hand-made move or a set-up click may look up precalculated data
    g_bDragTargetIllegal = false;
    g_bToolCornerHover = IsPointInToolCorner(x, y);
    const bool bOnStartButton = x >= 0 && x <= 51 && y >= 462 && y <= 501;
    // While a solution's move is shown on the board only the start button may pause or stop a
    // replay or presentation; nothing else may change the board under it.
    if (g_bBoardMoveInProgress) {
        if (bOnStartButton && (g_cMainLineReplayState != 0 || g_cVariantAnimationState != 0))
            StartButton(x, bMiddleButton);
        return;
    }
    if (bMiddleButton) {
        if (bOnStartButton)
            StartButton(x, true);
        return;
    }
    const bool bSolving = IsCurrentProblemBeingSolved();
    if (IsPointInProgressArea(x, y)) {
        ToggleProgressAreaSize(true);
        return;
    }
    const TRect& peekIcon = ThreadPeekIconRect();
    if (bSolving && IsPointInRect(peekIcon, x, y)) {
        // The workers of all levels: threads per level to the power of the levels, one factor
        // being the start board's override when the engine forced another count.
        const TChessProblem* problem = GetCurrentProblem();
        const int threads = std::max<int>(1, problem->m_cThreadsPerLevel ? problem->m_cThreadsPerLevel : problem->m_cThreads);
        uint32_t override;
        {
            // The start board it is read from may be replaced and freed by the solving thread.
            CCriticalSectionGuard display(g_csDisplay);
            override = problem->GetThreadCountOverride();
        }
        int64_t count = 1;
        for (int level = 0; level < std::max<int>(1, problem->m_cMultithreadingLevels) && count < 32767; ++level)
            count *= level == 0 && threads > 1 && override != 0 ? static_cast<int64_t>(override) : threads;
        count = std::min<int64_t>(count, 32767);
        SelectPeekedThread(y < peekIcon.m_nTop + (peekIcon.m_nBottom - peekIcon.m_nTop) / 2, static_cast<int32_t>(count));
    }
    if (x >= TAG_BUTTON_LEFT && x <= TAG_BUTTON_RIGHT && y >= TAG_BUTTON_TOP && y <= TAG_BUTTON_BOTTOM) {
        OpenTagEditor(false);
        return;
    }
    if (IsPointOnMainVariantMark(x, y)) {
        StoreMainVariant();
        return;
    }
    if (!bSolving && x >= THREAD_COUNT_LEFT && x <= THREAD_COUNT_RIGHT && y >= THREAD_COUNT_TOP && y <= THREAD_COUNT_BOTTOM) {
        ThreadCountButton(y);
        return;
    }
    if (IsPointOnProblemNumber(x, y)) {
        OpenProblemNumberEditor(false);
        return;
    }
    if (OpenDescriptionLinkAt(x, y))
        return;
    if (IsPointOnDescription(x, y)) {
        OpenDescriptionEditor();
        return;
    }
    if (x >= OPTIONS_BUTTON_LEFT && x < OPTIONS_BUTTON_LEFT + OPTIONS_BUTTON_WIDTH && y >= OPTIONS_BUTTON_TOP &&
        y < OPTIONS_BUTTON_TOP + OPTIONS_BUTTON_HEIGHT) {
        ShowOptionsDialog();
        return;
    }
    // The fork marks of the stored variants in the list of the moves made.
    if (!(g_bPositionDetailsTabsShown && g_bShowPositionDetails) && HandleVariantMarkerClick(x, y))
        return;
    if (g_bPositionDetailsTabsShown && g_bShowPositionDetails && PositionDetailsClick(x, y))
        return;
    // Moves made so far (and the redo moves after them): a click goes to the position after that
    // move. The list is empty while the details are shown.
    if (HandleMoveListClick(x, y))
        return;
    if (g_cDragSourceField >= 0 && IsPlayMode()) {
        CompletePlayDrag(x, y);
        return;
    }
    // The tabs of the moves panel (painted while the position has details; in set-up mode the
    // palette lies there).
    if (g_bPositionDetailsTabsShown && IsPlayMode() && y >= DETAILS_TAB_TOP && y <= DETAILS_TAB_BOTTOM && x >= MOVES_TAB_LEFT &&
        x <= DETAILS_TAB_RIGHT) {
        g_bShowPositionDetails = x >= DETAILS_TAB_LEFT;
        InvalidateMainWindow();
    }
    if (x >= 400 && x <= 433 && y >= 430 && y <= 469) {
        TogglePositionSetupMode();
        return;
    }
    // Redo and take back change the shown line: not while a solve, a main-line replay or a
    // variant presentation (also a paused one) owns it.
    const bool bLineFree = !bSolving && g_cMainLineReplayState == 0 && g_cVariantAnimationState == 0;
    if (x >= 463 && x < 463 + 31 && y >= 95 && y < 95 + 30) {
        if (bLineFree && HasRedoMoves())
            RedoMove(false);
        return;
    }
    if (x >= 430 && x < 430 + 29 && y >= 95 && y < 95 + 29) {
        if (bLineFree)
            TakeBackMove(true, false);
        return;
    }
    if (x >= 590 && x <= 622 && y >= 90 && y <= 125 && SaveButton())
        return;
    const TRect& arrows = StipulationArrowsRect();
    if (IsPointInRect(arrows, x, y) && ChangeStipulation(y >= arrows.m_nTop + (arrows.m_nBottom - arrows.m_nTop) / 2 + 1 ? -1 : +1))
        return;
    if (SetupEditing(x, y))
        return;
    if (bOnStartButton) {
        StartButton(x, false);
        return;
    }
    if (y <= 30 && x <= 30) {
        GoToProblem(-1, false);
        return;
    }
    if (y <= 30 && x >= 598) {
        GoToProblem(+1, false);
        return;
    }
}

void HandleRightButtonUp(int x, int y)
{
    if (g_bBoardMoveInProgress)
        return; // a move is being shown on the board (a solve or an animation)
    TChessProblem* problem = GetCurrentProblem();
    if (!problem || !GetShownBoard())
        return;
    const bool bSolving = IsCurrentProblemBeingSolved();
    // The problem number: the list of the problems with their descriptions.
    if (IsPointOnProblemNumber(x, y)) {
        CloseProblemNumberEditor();
        OpenProblemNumberEditor(true);
        return;
    }
    // Start button: a pause (with Ctrl of the peeked thread only) while solving or while a main
    // line or a variant plays, else all solutions.
    if (x >= 0 && x <= 51 && y >= 462 && y <= 501) {
        if (bSolving || g_cMainLineReplayState != 0 || g_cVariantAnimationState != 0) {
            if (g_bPausingFromStartButton)
                return;
            g_bPausingFromStartButton = true;
            PauseSolving(wxGetKeyState(WXK_CONTROL) && g_nPeekedThread != -1);
            g_bPausingFromStartButton = false;
        } else {
            if (wxGetKeyState(WXK_CONTROL))
                g_bPromptHeuristicsOnce = true;
            StartSolving(true);
        }
        return;
    }
    // The tag button: the box that removes a tag (a tag changes neither position nor moves).
    if (x >= TAG_BUTTON_LEFT && x <= TAG_BUTTON_RIGHT && y >= TAG_BUTTON_TOP && y <= TAG_BUTTON_BOTTOM) {
        OpenTagEditor(true);
        return;
    }
    if (bSolving)
        return; // nothing else may change the position or the moves meanwhile
    // In set-up mode the right button takes a figure off the board.
    const int field = FieldAtPoint(x, y);
    if (field >= 0) {
        if (!IsPlayMode() && problem->m_pStartChessboard->m_cFields[field]) {
            PushEditUndoSnapshot(problem->m_pStartChessboard, true);
            problem->m_pStartChessboard->m_cFields[field] = 0;
            problem->m_pStartChessboard->TryRecountAndValidate(true);
            ShowGlobalRegisterInfo(*problem->m_pStartChessboard);
            InvalidateMainWindow();
            UpdateMenusAndButtons();
        }
        return;
    }
    // Take back and redo: up to ten moves at once, one repaint at the end.
    if (x >= 430 && x < 430 + 29 && y >= 95 && y < 95 + 29) {
        const TChessboard* board = GetShownBoard();
        const int played = board->m_shPliesAtRoot - board->m_shPliesLeft;
        const int n = std::min(10, played);
        for (int step = 1; step <= n; ++step)
            TakeBackMove(true, step < n);
        return;
    }
    if (x >= 463 && x < 463 + 31 && y >= 95 && y < 95 + 30) {
        int n = 0;
        {
            CCriticalSectionGuard display(g_csDisplay);
            const auto it = g_mapRedoLists.find(problem->m_nNumber);
            n = it == g_mapRedoLists.end() ? 0 : std::min<int>(10, static_cast<int>(it->second.size()));
        }
        for (int step = 1; step <= n; ++step)
            RedoMove(step < n);
        return;
    }
    // Stipulation arrows: ten moves more or less, in set-up mode only (they are greyed in play
    // mode, and the right button asks nothing there).
    const TRect& arrows = StipulationArrowsRect();
    if (IsPointInRect(arrows, x, y)) {
        if (!IsPlayMode()) {
            ChangeStipulation(y <= (arrows.m_nBottom - arrows.m_nTop + 1) / 2 ? +10 : -10);
            ToggleProgressAreaSize(false);
        }
        return;
    }
    if (!g_bShowPositionDetails)
        ShowMoveCommentMenu(x, y);
}
