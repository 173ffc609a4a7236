/*
 * Picks and shows one move for the displayed board by looking a single move ahead.
 * PlayMoveThreadProc guards against a second run, takes the board under the display lock and calls
 * PickPlayMove, which makes each generated move on a copy and scores it with ScorePlayedMove. The
 * score joins material, the opponent's best capture sequence and, in the opening, centre control.
 * The outcome is animated when the problem is still on display and reported in a message box
 * otherwise.
 */
#include "solving/play_move.h"

#include "board/attacker_scan.h"
#include "board/chess_exception.h"
#include "board/interface_moves.h"
#include "board/locks.h"
#include "board/text.h"
#include "board/text_utils.h"
#include "platform/window_services.h"
#include "problems/chess_problem.h"
#include "solving/shown_board.h"
#include "solving/solution_texts.h"
#include "solving/solving_bookkeeping.h"
#include "solving/solving_thread.h"
#include "solving/solving_window.h"

#include <algorithm>
#include <string>

namespace {

// A game position is in its opening while this many plies or more are left (a problem without
// stipulation starts with 255).
constexpr uint16_t OPENING_PLIES = 236;

// Attackers as the evaluator counts them: a pinned one counts nothing, nor does anything queued
// behind a pinned one on its ray.
int CountAttackers(const uint8_t* entries, int count)
{
    int n = 0;
    bool bHeld = false;
    for (int i = 0; i < count; ++i) {
        const uint8_t e = entries[i];
        // An x-ray flag on an entry ties the next one to the same ray. Pinned with x-ray, then
        // x-ray, then plain counts 0 for all three, and a fourth entry counts again. bHeld starts
        // false, so entries[-1] is never read.
        if (bHeld && (entries[i - 1] & ATTACKER_XRAY))
            continue;
        bHeld = false;
        if (e & ATTACKER_PINNED) {
            bHeld = (e & ATTACKER_XRAY) != 0;
            continue;
        }
        ++n;
    }
    return n;
}

int ListAttackers(const TChessboard& board, bool bWhite, int field, uint8_t* entries)
{
    return bWhite ? board.ListWhiteAttackersWithPinFlags(FileOf(field), RankOf(field), entries)
                  : board.ListBlackAttackersOfFieldInclKingWithXRayAndPinFlags(FileOf(field), RankOf(field), entries);
}

int CountSideAttackers(const TChessboard& board, bool bWhite, int field)
{
    uint8_t entries[32];
    // The inner call fills the buffer and returns its length before CountAttackers reads it.
    return CountAttackers(entries, ListAttackers(board, bWhite, field, entries));
}

int32_t Material(const TChessboard& board, uint8_t colour)
{
    // Kings are included with their 10; with one king on each side they cancel out in the
    // differences ScorePlayedMove takes.
    int32_t sum = 0;
    for (uint8_t code : board.m_cFields)
        if (code & colour)
            sum += PlayFigureValue(code);
    return sum;
}

// Centre control: attackers of c4-f5, the d and e files twice.
int32_t CentreAttacks(const TChessboard& board, bool bWhite)
{
    int32_t sum = 0;
    for (int rank = 3; rank <= 4; ++rank)
        for (int file = 2; file <= 5; ++file) {
            const int n = CountSideAttackers(board, bWhite, FieldOf(file, rank));
            // One attacker on each of the eight fields gives 12, which ScorePlayedMove turns into
            // 60 points, less than the 100 of a pawn.
            sum += (file == 3 || file == 4) ? 2 * n : n;
        }
    return sum;
}

uint8_t GenerateMoves(const TChessboard& board, bool bWhite, TMove* list)
{
    return bWhite ? board.GenerateAllWhiteMoves(list) : board.GenerateAllBlackMoves(list);
}

// The move on a copy in the board's next stack slot; null when it does not count (refused, or a
// Black move after which no mate is possible any more).
TChessboard* MakeOnCopy(TChessboard& board, const TMove& move)
{
    TChessboard* copy = CopyToStackSlot(board);
    if (!copy)
        return nullptr;
    // The move is made from a local, so the caller's list entry keeps its value for later use.
    TMove made = move;
    if (board.IsWhiteToMove())
        return copy->MakeWhiteMove(made) ? copy : nullptr;
    // The result is compared with 1 and not just tested for non-zero, so any other value drops the
    // move.
    return copy->MakeBlackMove<false>(made) == 1 ? copy : nullptr;
}

// Best material the side to move can win by captures, each reply being searched the same way for
// the other side. A knight takes a bishop (3), a pawn retakes (3) and is itself taken (1): 3 - (3
// - 1) = 1. The recursion ends because every step removes a figure.
int32_t CaptureGain(TChessboard& board, bool bWhite)
{
    const uint8_t opponent = bWhite ? FIGURE_BLACK : FIGURE_WHITE;
    // Saves generating and copying moves when the opponent has nothing hanging by the exchange
    // test.
    if (IsSideSafe(board, opponent) == 1)
        return 0;
    TMove list[MAX_MOVES];
    const uint8_t count = GenerateMoves(board, bWhite, list);
    // Starting at 0 means that a side may decline: a losing capture never makes the result
    // negative.
    int32_t gain = 0;
    for (uint8_t i = 0; i < count; ++i) {
        const TMove& move = list[i];
        const int32_t taken = PlayFigureValue(board.m_cFields[move.m_cTo]);
        // The value is read from the target field, so a quiet move, a plain promotion and an en
        // passant capture, whose target is empty, are not followed here.
        if (taken <= 0)
            continue;
        // A dearer figure taking a defended cheaper one with no second attacker behind it.
        const int32_t mover = PlayFigureValue(board.m_cFields[move.m_cFrom]);
        // The mover is normally one of the counted attackers, so fewer than 2 means no support. A
        // lone queen (9) taking a defended rook (5) is skipped; with a second attacker it is
        // searched.
        if (taken < mover && CountSideAttackers(board, !bWhite, move.m_cTo) > 0 &&
            CountSideAttackers(board, bWhite, move.m_cTo) < 2)
            continue;
        TChessboard* copy = MakeOnCopy(board, move);
        if (!copy)
            continue;
        gain = std::max(gain, taken - CaptureGain(*copy, !bWhite));
    }
    return gain;
}

bool IsShownProblem(uint32_t number)
{
    // Board pointer and problem are read under one lock. The answer holds for that moment only, as
    // the user can switch problems right afterwards.
    CCriticalSectionGuard display(g_csDisplay);
    const TChessboard* board = g_pDisplayedChessboard;
    return board && board->m_pProblem && board->m_pProblem->GetNumber() == number;
}

std::string MoveText(const TChessboard& board, const TMove& move)
{
    char text[MOVE_TEXT_SIZE + 1] = {};
    const uint8_t figure = board.m_cFields[move.m_cFrom];
    // A pawn that changes file onto an empty field captures en passant. The board must be the one
    // before the move, since the figure is read from the from field.
    const bool bCapture = board.m_cFields[move.m_cTo] != 0 ||
                          ((figure & FIGURE_TYPE_MASK) == FIGURE_PAWN && FileOf(move.m_cFrom) != FileOf(move.m_cTo));
    Move2String(move, text, figure, bCapture);
    return text;
}

std::string Narrow(const wchar_t* polish, const wchar_t* english, const wchar_t* ukrainian)
{
    return WideToNarrow(SelectTextByLanguage(polish, english, ukrainian));
}

void UnmarkProblem(uint32_t number)
{
    // The callers do this before opening a box, so that the problem no longer appears as being
    // solved while the message is up.
    SetProblemSolving(false, static_cast<int32_t>(number));
    RefreshMenusAndButtons();
}

} // namespace

// The king's 10 makes it the dearest figure: any attacker is cheaper than it except the other
// king.
int32_t PlayFigureValue(uint8_t code)
{
    switch (code & FIGURE_TYPE_MASK) {
    case FIGURE_KING: return 10;
    case FIGURE_PAWN: return 1;
    case FIGURE_BISHOP: return 3;
    case FIGURE_ROOK: return 5;
    case FIGURE_QUEEN: return 9;
    case FIGURE_KNIGHT: return 3;
    default: return 0;
    }
}

// Gives 1 when no figure of the colour can be won by a simple count, else 0 at the first one that
// can. It weighs each field by itself and plays no moves.
int IsSideSafe(const TChessboard& board, uint8_t colour)
{
    const bool bWhite = colour == FIGURE_WHITE;
    for (int field = 0; field < 64; ++field) {
        const uint8_t code = board.m_cFields[field];
        if (!(code & colour))
            continue;
        uint8_t entries[32];
        const int listed = ListAttackers(board, !bWhite, field, entries);
        if (CountAttackers(entries, listed) == 0)
            continue;
        const int32_t worth = PlayFigureValue(code);
        // A knight (3) attacked by a pawn (1) fails however well it is defended. Attacked by one
        // rook (5) and defended once it passes, since 5 < 3 and 1 < 1 are both false; without a
        // defender it fails.
        if (PlayFigureValue(board.m_cFields[entries[0] & ATTACKER_FIELD_MASK]) < worth ||
            CountSideAttackers(board, bWhite, field) < CountAttackers(entries, listed))
            return 0;
    }
    return 1;
}

int32_t WhiteCaptureGain(TChessboard& board)
{
    return CaptureGain(board, true);
}

int32_t BlackCaptureGain(TChessboard& board)
{
    return CaptureGain(board, false);
}

// Expects the board after the move: the side that moved is the one not to move now, and its figure
// stands on the to field. The result is from the mover's view, higher being better.
int32_t ScorePlayedMove(TChessboard& board, const TMove& move)
{
    const bool bWhiteMoved = board.IsWhiteToMove() == false;
    const uint8_t figure = board.m_cFields[move.m_cTo];
    const int rank = RankOf(move.m_cTo);
    const bool bOpening = board.m_shPliesLeft >= OPENING_PLIES;
    const bool bHeavy = PlayFigureValue(figure) >= 5;
    if (bWhiteMoved) {
        // Heavy figures, the king included, lose points for advancing in the opening: -10 on
        // White's first rank down to -80 on the eighth. Black's formula below mirrors this, with
        // -10 on the eighth rank and -80 on the first.
        const int32_t bonus = bOpening ? (bHeavy ? -10 * rank - 10 : 0) + 5 * CentreAttacks(board, true) : 0;
        // The opponent moves next, so what it can win counts as already lost: level material with
        // a pawn hanging gives -100 before the bonus.
        return (Material(board, FIGURE_WHITE) - Material(board, FIGURE_BLACK) - BlackCaptureGain(board)) * 100 + bonus;
    }
    const int32_t bonus = bOpening ? (bHeavy ? 10 * rank - 80 : 0) + 5 * CentreAttacks(board, false) : 0;
    return (Material(board, FIGURE_BLACK) - Material(board, FIGURE_WHITE) - WhiteCaptureGain(board)) * 100 + bonus;
}

void PickPlayMove(TChessboard& board, TUniqueMoveVector<TMove>& list)
{
    board.m_cPass = 2;
    TMove moves[MAX_MOVES];
    const uint8_t count = GenerateMoves(board, board.IsWhiteToMove(), moves);
    // Lower than any score a board of 64 fields can reach, so the first playable move is taken.
    int32_t bestScore = -100000;
    int best = -1;
    for (uint8_t i = 0; i < count; ++i) {
        TChessboard* copy = MakeOnCopy(board, moves[i]);
        if (!copy)
            continue;
        const int32_t score = ScorePlayedMove(*copy, moves[i]);
        // A strict comparison keeps the earliest generated move among equals. Only the index is
        // remembered, because the copy lives in a slot that the next move uses as well.
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    // With no playable move, as in mate or stalemate, the list stays as it came, which the caller
    // reads as no move found.
    if (best >= 0)
        list.PushUnique(moves[best]);
}

void PlayMoveThreadProc()
{
    // Test and set in one step: of two threads starting together one goes on, and the other leaves
    // before touching any mark or text.
    if (g_bPlayMoveRunning.exchange(true))
        return;
    SetCurrentProblemSolving(true);
    SetStatusText(SelectTextByLanguage(L"...czekaj...", L"...wait...", L"...зачекайте..."));
    RepaintMainWindow();
    TChessProblem* problem;
    TChessboard* board;
    {
        // The lock covers just the reading of the pointers, so painting need not wait for the
        // search.
        CCriticalSectionGuard display(g_csDisplay);
        board = g_pDisplayedChessboard;
        problem = board ? board->m_pProblem : nullptr;
    }
    // The number identifies the problem from here on, both for the check whether it is still
    // displayed and in the messages.
    const uint32_t number = problem ? problem->GetNumber() : 0;
    g_vLastSolutions.clear();
    TUniqueMoveVector<TMove> list;
    std::string moveText;
    // A problem still on display gets the bare message; otherwise the box has to name the problem,
    // as the user is looking at another one.
    const auto errorBox = [&](const std::string& message, bool bChessError) {
        UnmarkProblem(number);
        if (IsShownProblem(number)) {
            ShowMessageBox(message, Narrow(L"Wystąpił błąd", L"An error has occurred", L"Сталася помилка"),
                           MESSAGE_BOX_OK | MESSAGE_BOX_ICON_WARNING);
            return;
        }
        const std::string head = bChessError ? Narrow(L"Nie znaleziono ruchu na szachownicy problemu nr ",
                                                      L"No move found on chessboard of problem no ",
                                                      L"Не знайдено ходу на шахівниці задачі № ")
                                             : Narrow(L"Nie znaleziono ruchu na szachownicy problemu nr ",
                                                      L"No move found on chessboard of problemm no ",
                                                      L"Не знайдено ходу на шахівниці задачі № ");
        const std::string caption = bChessError ? Narrow(L"Wątek zakończył się błędem.", L"A thread has completed with error.",
                                                         L"Потік завершився з помилкою.")
                                                : Narrow(L"Wątek zakończył się błędem", L"The thread completed with error",
                                                         L"Потік завершився з помилкою");
        ShowMessageBox(head + std::to_string(number) +
                           Narrow(L" z powodu następującego błędu: ", L" because of the following error: ",
                                  L" через таку помилку: ") +
                           message,
                       caption, MESSAGE_BOX_OK | MESSAGE_BOX_ICON_WARNING);
    };
    try {
        // Thrown inside the try block, so a missing board takes the same route as other chess
        // errors.
        if (!board)
            throw ChessException("No board shown");
        board->RecountAndValidate(true);
        PickPlayMove(*board, list);
        // The text is built before the animation, while the figure still stands on the from field.
        if (!list.empty())
            moveText = MoveText(*board, list[0]);
        UnmarkProblem(number);
        // The display may have changed during the search. The solutions are stored and the move
        // animated only for the problem on display, so another problem's board is not touched.
        if (IsShownProblem(number)) {
            g_vLastSolutions = list;
            if (!list.empty())
                AnimateMove(list[0], g_bRegressionRequested ? 100 : 800);
        } else if (list.empty()) {
            ShowMessageBox(Narrow(L"Nie znaleziono ruchu na szachownicy problemu nr ", L"No move found on chessboard of problemm no ",
                                  L"Не знайдено ходу на шахівниці задачі № ") +
                               std::to_string(number),
                           Narrow(L"Wątek zakończył działanie.", L"A thread has completed.", L"Потік завершив роботу."),
                           MESSAGE_BOX_OK | MESSAGE_BOX_ICON_WARNING);
        } else {
            ShowMessageBox(moveText,
                           Narrow(L"Ruch wykonany na szachownicy problemu nr ", L"Move made on chessboard of problem no ",
                                  L"Хід зроблено на шахівниці задачі № ") +
                               std::to_string(number),
                           MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
        }
    } catch (const ChessException& e) {
        errorBox(e.what(), true);
    } catch (const std::string& text) {
        errorBox(text, false);
    } catch (const std::wstring& text) {
        errorBox(WideToNarrow(text), false);
    } catch (...) {
        // Any other failure (a standard exception among them) ends the move without a box.
        UnmarkProblem(number);
    }
    g_bPlayMoveRunning.store(false);
    // When no move was found the text is empty, which also clears the wait notice.
    SetStatusText(NarrowToWide(moveText));
    RepaintMainWindow();
}
