// Room to move when nothing forces a side: does a black figure have a move that neither loses it
// nor allows a mate in one, how many black figures have one, and how many White figures have a
// move that spoils nothing. Every move is made on the position stack; the board stays as it is.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"

#include <algorithm>

namespace {

enum : int { USEFUL_FULL, USEFUL_NO_HANGING, USEFUL_WITH_ESCAPE, USEFUL_SIMPLE };

// The pass of the side to move on a copy in the next stack slot (the other side's check state
// cleared); the king field of the passing side is the pass move.
TChessboard* PassOnCopy(const TChessboard& board)
{
    TChessboard* passed = board.CopyToNextSlot();
    --passed->m_shPliesLeft;
    const uint8_t king = static_cast<uint8_t>(board.IsWhiteToMove() ? board.WhiteKingField() : board.BlackKingField());
    passed->m_LastMove = TMove{king, king, 0, 0};
    board.m_pAnalysisContext->m_Pass.m_shRepetitionPlies[passed->m_shPliesLeft] = 0;
    if (board.IsWhiteToMove())
        passed->m_cBlackKingCheck = -1;
    else
        passed->m_cWhiteKingCheck = -1;
    return passed;
}

// The check state of the side now to move before its opponent passed (64 a double check), or
// -1 when there was no pass out of check.
int CheckBeforePass(const TChessboard& board, bool bWhiteChecked)
{
    const TChessboard* before = board.m_pPrevious;
    if (!before || !IsPassMove(board.m_LastMove))
        return -1;
    return bWhiteChecked ? before->m_cWhiteKingCheck : before->m_cBlackKingCheck;
}

// The field of the figure that checked the side now to move before its opponent passed, or -1.
int CheckerBeforePass(const TChessboard& board, bool bWhiteChecked)
{
    const int check = CheckBeforePass(board, bWhiteChecked);
    return check >= 0 && check < 64 ? check : -1;
}

bool IsPawnCode(uint8_t code) { return (code & FIGURE_TYPE_MASK) == FIGURE_PAWN; }

template <int nKind>
bool HasUsefulMove(TChessboard& board, uint8_t field, bool bCapturesOnly)
{
    if (!HasTrialSlot(board) || !(board.m_cFields[field] & FIGURE_BLACK))
        return false;
    TMove moves[MAX_MOVES];
    const uint8_t count = board.GenerateBlackFigureMoves(field, moves);
    const bool bPawn = IsPawnCode(board.m_cFields[field]);
    auto kept = [&](const TMove& m) {
        return !bCapturesOnly || board.m_cFields[m.m_cTo] != 0 || (bPawn && FileOf(m.m_cFrom) != FileOf(m.m_cTo));
    };
    // The walk ends at a useful move; one after which White can no longer force mate settles the
    // line in Black's favour.
    return TestBlackRepliesWhere(board, moves, count, kept, [&](TChessboard& next, const TMove& m) {
               bool bLost;
               if constexpr (nKind == USEFUL_WITH_ESCAPE) {
                   const bool bLoss = next.IsLastMovedFigureEnPrise() || next.IsLoneBlackQueenExposedByLastMove() ||
                                      next.IsLastMovedFigureHanging();
                   bLost = (bLoss && !next.DoesBlackKingKeepEscapeAfterEveryWhiteMove()) || next.HasWhiteMateInOne();
               } else {
                   bLost = next.IsLastMovedFigureEnPrise() || next.IsLoneBlackQueenExposedByLastMove() ||
                           (nKind != USEFUL_NO_HANGING && next.IsLastMovedFigureHanging()) || next.HasWhiteMateInOne();
               }
               if (bLost)
                   return true;
               if constexpr (nKind != USEFUL_SIMPLE) {
                   // A pawn advance onto a field White's pawns and a second figure cover needs a guard.
                   if (bPawn && FileOf(m.m_cFrom) == FileOf(m.m_cTo)) {
                       const int tf = FileOf(m.m_cTo), tr = RankOf(m.m_cTo);
                       uint8_t attackers[32];
                       if (board.CanWhitePawnCaptureOnField(static_cast<int8_t>(tf), static_cast<int8_t>(tr)) &&
                           next.ListWhiteAttackersOfFieldInclKingWithXRay(tf, tr, attackers) >= 2 &&
                           !next.IsFieldAttackedByBlackExceptKing(tf, tr))
                           return true;
                   }
               }
               return false;
           }) < 0;
}

} // namespace

bool TChessboard::HasBlackFigureUsefulMove(uint8_t field, bool bCapturesOnly)
{
    return HasUsefulMove<USEFUL_FULL>(*this, field, bCapturesOnly);
}

bool TChessboard::HasBlackFigureUsefulMoveNoHangingTest(uint8_t field, bool bCapturesOnly)
{
    return HasUsefulMove<USEFUL_NO_HANGING>(*this, field, bCapturesOnly);
}

bool TChessboard::HasBlackFigureUsefulMoveWithEscapeTest(uint8_t field, bool bCapturesOnly)
{
    return HasUsefulMove<USEFUL_WITH_ESCAPE>(*this, field, bCapturesOnly);
}

bool TChessboard::HasBlackFigureUsefulMoveSimple(uint8_t field, bool bCapturesOnly)
{
    return HasUsefulMove<USEFUL_SIMPLE>(*this, field, bCapturesOnly);
}

uint8_t TChessboard::CountBlackFiguresWithUsefulMove()
{
    if (!HasTrialSlot(*this))
        return 0;
    if (IsWhiteToMove())
        return PassOnCopy(*this)->CountBlackFiguresWithUsefulMove();
    // A pass out of double check is a pass out of check too, with no single checker to count.
    const int checker = CheckerBeforePass(*this, true);
    const bool bPassCase = CheckBeforePass(*this, true) != -1;
    int count = 0;
    for (uint8_t s = 0; s < 64; ++s) {
        const uint8_t code = m_cFields[s];
        if (!(code & FIGURE_BLACK))
            continue;
        bool bCounts;
        if (bPassCase) {
            bCounts = s == checker;
            if (!bCounts) {
                TMove moves[MAX_MOVES];
                uint8_t n = GenerateBlackFigureMoves(s, moves);
                if (IsPawnCode(code))
                    n = static_cast<uint8_t>(std::remove_if(moves, moves + n, [](const TMove& m) {
                                                 return FileOf(m.m_cFrom) == FileOf(m.m_cTo);
                                             }) - moves);
                bCounts = n > 0 && RemoveIllegalBlackMoves(moves, n) > 0;
            }
        } else {
            bCounts = HasBlackFigureUsefulMoveWithEscapeTest(s, IsPawnCode(code));
        }
        count += bCounts;
    }
    return static_cast<uint8_t>(count);
}

uint8_t TChessboard::CountWhiteFiguresWithHarmlessMove(TFieldSet* list)
{
    if (!HasTrialSlot(*this))
        return 0;
    if (!IsWhiteToMove()) {
        // In check Black cannot pass, and asking the same copy again would never end.
        if (m_cBlackKingCheck != -1)
            return 0;
        return PassOnCopy(*this)->CountWhiteFiguresWithHarmlessMove(list);
    }
    const int checker = CheckerBeforePass(*this, false);
    const bool bHadFlight = HasBlackKingFlightFieldFrom(m_cBlackKingFile, m_cBlackKingRank);
    int count = 0;
    for (uint8_t s = 0; s < 64; ++s) {
        const uint8_t code = m_cFields[s];
        if (!(code & FIGURE_WHITE) || IsPawnCode(code))
            continue;
        bool bCounts = s == checker;
        if (!bCounts) {
            TMove moves[MAX_MOVES];
            const uint8_t n = GenerateWhiteFigureMoves(s, moves);
            for (uint8_t i = 0; i < n && !bCounts; ++i) {
                TChessboard* next = CopyToNextSlot();
                TMove move = moves[i];
                if (!next->MakeWhiteMove(move))
                    continue;
                if (!bHadFlight && next->HasBlackKingFlightFieldFrom(next->m_cBlackKingFile, next->m_cBlackKingRank))
                    continue;
                if (next->IsLastMovedWhiteFigureEnPrise())
                    continue;
                bCounts = true;
            }
        }
        if (bCounts) {
            ++count;
            if (list)
                list->Add(s);
        }
    }
    return static_cast<uint8_t>(count);
}

// ---- Black mobility lists with the useful-move tests ----

template <bool bInclAdvances>
static uint8_t ListBlackFiguresWithUsefulMoveOf(TChessboard& board, TSmallFieldSet* list)
{
    if (!HasTrialSlot(board))
        return 0;
    if (board.IsWhiteToMove())
        return ListBlackFiguresWithUsefulMoveOf<bInclAdvances>(*PassOnCopy(board), list);
    const int checker = CheckerBeforePass(board, true);
    int count = 0;
    for (uint8_t s = 0; s < 64; ++s) {
        const uint8_t code = board.m_cFields[s];
        if (!(code & FIGURE_BLACK))
            continue;
        const bool bPawn = IsPawnCode(code);
        bool bCounts;
        if (checker >= 0) {
            // After a pass out of check the plain legality test stands in for the useful-move test.
            bCounts = s == checker;
            if (!bCounts) {
                TMove moves[MAX_MOVES];
                uint8_t n = board.GenerateBlackFigureMoves(s, moves);
                if (bPawn && !bInclAdvances)
                    n = static_cast<uint8_t>(std::remove_if(moves, moves + n, [&](const TMove& m) {
                                                 return FileOf(m.m_cFrom) == FileOf(m.m_cTo) && board.m_cFields[m.m_cTo] == 0;
                                             }) - moves);
                bCounts = n > 0 && board.RemoveIllegalBlackMoves(moves, n) > 0;
            }
        } else if constexpr (bInclAdvances) {
            bCounts = board.HasBlackFigureUsefulMoveNoHangingTest(s, false);
        } else {
            bCounts = board.HasBlackFigureUsefulMove(s, bPawn);
        }
        if (!bCounts)
            continue;
        ++count;
        if (list)
            list->Add(s);
    }
    return static_cast<uint8_t>(count);
}

uint8_t TChessboard::ListBlackFiguresWithUsefulMove(TSmallFieldSet* list)
{
    return ListBlackFiguresWithUsefulMoveOf<false>(*this, list);
}

uint8_t TChessboard::ListBlackFiguresWithUsefulMoveInclAdvances(TSmallFieldSet* list)
{
    return ListBlackFiguresWithUsefulMoveOf<true>(*this, list);
}

uint8_t TChessboard::GetFewestMovableBlackFiguresAfterWhiteMove()
{
    const uint8_t* n = m_cFigureCounts;
    int result = n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS] + 1;
    if (!HasTrialSlot(*this))
        return static_cast<uint8_t>(result);
    TMove moves[MAX_MOVES];
    const uint8_t count = GenerateAllWhiteMoves(moves);
    for (uint8_t i = 0; i < count && result > 0; ++i) {
        TChessboard* next = CopyToNextSlot();
        TMove move = moves[i];
        if (!next->MakeWhiteMove(move) || next->m_cBlackKingCheck != -1)
            continue;
        const int useful = next->CountBlackFiguresWithUsefulMove();
        if (useful > 0) {
            result = std::min(result, useful);
            continue;
        }
        // No useful move: 0 only when Black can move at all (a stalemate does not count).
        TMove replies[MAX_MOVES];
        const uint8_t r = next->GenerateAllBlackMoves(replies);
        if (r > 0 && next->RemoveIllegalBlackMoves(replies, r) > 0)
            result = 0;
    }
    return static_cast<uint8_t>(result);
}
