// Promotion answers: every Black move onto a field is met by a White pawn promotion that Black
// cannot stop.
#include "board/analysis_context.h"
#include "board/board_guards.h"
#include "board/chessboard.h"
#include "board/legal_replies.h"
#include "board/pin_rule.h"

#include <cstdlib>

namespace {

constexpr int PROBE_LIST_SIZE = MAX_MOVES + 32;

bool IsNextToBlackKing(const TChessboard& board, int field)
{
    return std::abs(FileOf(field) - board.m_cBlackKingFile) <= 1 && std::abs(RankOf(field) - board.m_cBlackKingRank) <= 1;
}

// Black cannot win back the field the pawn moves to (the pawn lifted for the test).
bool IsSafeTarget(TChessboard& board, int pawn, int target)
{
    const uint8_t code = board.m_cFields[pawn];
    board.m_cFields[pawn] = 0;
    bool bSafe;
    const int8_t check = board.m_cBlackKingCheck;
    if (check == -1 || check == target) {
        uint8_t taker = 0;
        bSafe = !(IsNextToBlackKing(board, target) && !board.IsFieldAttackedByWhite(FileOf(target), RankOf(target))) &&
                !board.FindBlackAttackerOfField(FileOf(target), RankOf(target), &taker);
    } else {
        bSafe = !IsNextToBlackKing(board, target) ||
                board.IsFieldAttackedByWhiteWithFieldEmptied(FileOf(target), RankOf(target),
                                                             static_cast<uint8_t>(board.BlackKingField()));
    }
    board.m_cFields[pawn] = code;
    return bSafe;
}

// A capture by the 7th-rank pawn onto the promotion rank answers when the field is safe, or when a
// second pawn retakes and Black has fewer than two attackers of it.
bool CaptureAnswers(TChessboard& board, int pawn, int target)
{
    if (!(board.m_cFields[target] & FIGURE_BLACK))
        return false;
    // A pinned pawn may not take off its line, safe target or not.
    if (IsWhiteFigureHeldByPin(board, pawn, target))
        return false;
    if (IsSafeTarget(board, pawn, target))
        return true;
    const int file = FileOf(target), rank = RankOf(target);
    // The retaking pawn must be free to take: with the capturer lifted, only the other pawn
    // diagonally below the target can make the test true (a pinned one does not).
    bool bRetakes;
    {
        TTemporaryFigureRemoval lifted(board, static_cast<uint8_t>(pawn));
        bRetakes = board.CanWhitePawnCaptureOnField(static_cast<int8_t>(file), static_cast<int8_t>(rank));
    }
    if (!bRetakes)
        return false;
    const int other = pawn == target - 9 ? target - 7 : target - 9;
    const uint8_t otherCode = board.m_cFields[other];
    board.m_cFields[other] = 0;
    uint8_t attackers[64];
    const uint8_t count = board.ListBlackAttackersOfFieldInclKingWithXRay(file, rank, attackers);
    board.m_cFields[other] = otherCode;
    return count < 2;
}

// Steps 2 to 4: a White pawn answers the Black move on this board (White to move). A blocked
// pawn still takes; only its straight step is barred.
bool HasPawnAnswer(TChessboard& board)
{
    const bool bInCheck = board.m_cWhiteKingCheck != -1;
    for (int pawn = 48; pawn < 56; ++pawn) {
        if (!IsWhitePawnFigure(board.m_cFields[pawn]))
            continue;
        const bool bMayStep = board.m_cFields[pawn] == WHITE_PAWN;
        const int file = FileOf(pawn);
        if (bInCheck) {
            // Only a single checker on the promotion rank can be taken; a double check (64) has none.
            const int checker = board.m_cWhiteKingCheck;
            if (checker < 56 || checker >= 64 || std::abs(FileOf(checker) - file) != 1)
                continue;
            if (IsSafeTarget(board, pawn, checker) && !IsWhiteFigureHeldByPin(board, pawn, checker))
                return true;
            continue;
        }
        const int ahead = pawn + 8;
        if (bMayStep && board.m_cFields[ahead] == 0 && IsSafeTarget(board, pawn, ahead) && !IsWhiteFigureHeldByPin(board, pawn, ahead))
            return true;
        if (file > 0 && CaptureAnswers(board, pawn, ahead - 1))
            return true;
        if (file < 7 && CaptureAnswers(board, pawn, ahead + 1))
            return true;
    }
    if (bInCheck || board.m_shPliesLeft <= 1)
        return false;
    for (int pawn = 40; pawn < 48; ++pawn) {
        const uint8_t code = board.m_cFields[pawn];
        if (!IsWhitePawnFigure(code))
            continue;
        const int file = FileOf(pawn);
        // The black king beside the promotion field: both fields ahead held by White, none by Black.
        if (board.m_cBlackKingRank == 7 && std::abs(board.m_cBlackKingFile - file) == 1) {
            board.m_cFields[pawn] = 0;
            uint8_t attacker = 0;
            const bool bHeld = board.IsFieldAttackedByWhite(file, 6) && board.IsFieldAttackedByWhite(file, 7) &&
                               !board.FindBlackAttackerOfFieldWithPinFlag(file, 6, &attacker) &&
                               !board.FindBlackAttackerOfFieldWithPinFlag(file, 7, &attacker);
            board.m_cFields[pawn] = code;
            if (code == WHITE_PAWN && bHeld && !IsWhiteFigureHeldByPin(board, pawn, pawn + 8))
                return true;
        }
        for (int df : {-1, 1, 0}) {
            const int f = file + df;
            if (f < 0 || f > 7)
                continue;
            const int to = pawn + 8 + df;
            if (board.m_cFields[to + 8] != 0)
                continue;
            if (df != 0 ? !(board.m_cFields[to] & FIGURE_BLACK) : (board.m_cFields[to] != 0 || code != WHITE_PAWN))
                continue;
            if (board.IsFieldAttackedByBlack(f, 6))
                continue;
            TChessboard* next = board.CopyToNextSlot();
            TMove advance{static_cast<uint8_t>(pawn), static_cast<uint8_t>(to), 0, 0};
            if (!next->MakeWhiteMove(advance))
                continue;
            if (!next->IsFieldAttackedByBlack(f, 7) && !next->CanAnyBlackFigureReachFieldInTwoMoves(f, 7) &&
                !next->CanBlackGiveCheck())
                return true;
        }
    }
    return false;
}

// Step 6: with Black to move again on this board, every Black move leaves White a safe promotion.
bool DoAllBlackMovesLeaveSafePromotion(TChessboard& board)
{
    if (board.m_cFigureCounts[COUNT_WHITE_PAWNS] == 0)
        return false;
    TMove moves[PROBE_LIST_SIZE];
    const uint8_t count = board.GenerateAllBlackMoves(moves);
    return TestBlackReplies(board, moves, count, [](TChessboard& next, const TMove&) { return next.CanWhitePromoteSafely(); }) > 0;
}

bool IsAnsweredFinally(TChessboard& board)
{
    if (board.m_cWhiteKingCheck != -1 && board.HasPromotableWhitePawn())
        return true;
    return board.CanWhitePawnPromoteWithinPlies();
}

} // namespace

bool TChessboard::DoAllBlackMovesToFieldAllowPromotion(uint8_t field)
{
    if (!m_pAnalysisContext)
        return false;
    TMove moves[PROBE_LIST_SIZE];
    const uint8_t count = GenerateAllBlackMoves(moves);
    return TestBlackRepliesWhere(
               *this, moves, count, [field](const TMove& move) { return move.m_cTo == field; },
               [](TChessboard& next, const TMove&) {
                   if (next.IsWhiteToMove())
                       return HasPawnAnswer(next) || IsAnsweredFinally(next);
                   return DoAllBlackMovesLeaveSafePromotion(next) || IsAnsweredFinally(next);
               }) >= 0;
}
