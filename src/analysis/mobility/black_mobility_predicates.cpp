// The mobility questions of the heuristics and the candidate evaluation: how many black figures
// still have a move that is safe for Black, can a black figure move at all (judged from the few
// fields that decide, no moves generated), and is a white figure tied to blockading a protected
// black pawn. Trial moves go on the position stack; the board asked about stays as it was.
#include "analysis/analysis_guards.h"
#include "board/pin_rule.h"
#include "board/special_heuristic_bits.h"

#include <algorithm>
#include <iterator>

namespace {

// A black move is safe when it is made and White can no longer force mate, or White then has no
// mate in one and the moved figure is not en prise.
bool IsSafeBlackMove(TChessboard& board, const TMove& move)
{
    TChessboard* after = board.CopyToNextSlot();
    TMove made = move;
    const int8_t result = after->MakeBlackMove<false>(made);
    if (result == 0)
        return false;
    if (result < 0)
        return true;
    return !after->HasWhiteMateInOne() && !after->IsLastMovedFigureEnPrise();
}

bool HasSafeMove(TChessboard& board, uint8_t field)
{
    TMove moves[32]; // one figure: a queen has at most 27 moves, a king with castling 10
    const uint8_t count = board.GenerateBlackFigureMoves(field, moves);
    for (uint8_t i = 0; i < count; ++i)
        if (IsSafeBlackMove(board, moves[i]))
            return true;
    return false;
}

// Under SH_DONTLETFIGUREUNBLOCK a figure on a recorded blocked field counts only while it is one
// of the figures of the current record and its field is one of the marked ones.
bool IsExaminedUnderBlocking(const TChessboard& board, uint8_t field)
{
    const uint8_t* recorded = board.m_cBlockedFigures;
    const uint8_t* end = recorded + std::size(board.m_cBlockedFigures);
    const uint8_t* found = std::find(recorded, end, field);
    if (found == end)
        return true;
    const int count = board.m_pAnalysisContext ? board.m_pAnalysisContext->m_Heuristics.m_cBlockedFigureCount : 0;
    return found - recorded < count && board.IsBlockedFigureInFieldSet(field);
}

// bExceptKing: the king is left out, every figure is examined and the blocked-figure record is
// respected; otherwise the king counts and the count stops at 2.
template <bool bExceptKing>
uint8_t CountFiguresWithSafeMoves(TChessboard& board)
{
    if (!HasTrialSlot(board))
        return 2; // no room to try: Black counts as mobile, which lets no heuristic cut a line
    if (board.IsWhiteToMove()) {
        TChessboard* passed = MakeWhitePassCopy(board);
        if (!HasTrialSlot(*passed))
            return 2;
        return CountFiguresWithSafeMoves<bExceptKing>(*passed);
    }
    const int checker = GetPassCheckerField(board);
    const bool bBlocking = bExceptKing && (board.m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK) != 0;
    uint8_t count = 0;
    for (uint8_t field = 0; field < 64; ++field) {
        const uint8_t code = board.m_cFields[field];
        // Plain pawns never count; blocked pawns have no generated moves.
        if (!(code & FIGURE_BLACK) || code == BLACK_PAWN || field == checker)
            continue;
        if constexpr (bExceptKing) {
            if (code == BLACK_KING || (bBlocking && !IsExaminedUnderBlocking(board, field)))
                continue;
        }
        if (!HasSafeMove(board, field))
            continue;
        ++count;
        if constexpr (!bExceptKing) {
            if (count == 2)
                return 2;
        }
    }
    return count;
}

// The black pawn on the field may capture onto (file, rank): a white figure stands there and no
// pin holds the pawn.
bool CanBlackPawnTake(const TChessboard& board, int from, int file, int rank)
{
    return IsOnBoard(file, rank) && (board.m_cFields[FieldOf(file, rank)] & FIGURE_WHITE) &&
           !IsBlackFigureHeldByPin(board, from, FieldOf(file, rank));
}

bool CanBlackPawnMove(TChessboard& board, int file, int rank)
{
    if (rank == 0)
        return false;
    const int from = FieldOf(file, rank);
    const int ahead = FieldOf(file, rank - 1);
    // A step along the king's file never leaves the pin line, which the pin rule sees.
    if (board.m_cFields[ahead] == 0 && !IsBlackFigureHeldByPin(board, from, ahead))
        return true;
    if (CanBlackPawnTake(board, from, file - 1, rank - 1) || CanBlackPawnTake(board, from, file + 1, rank - 1))
        return true;
    if (rank != 3)
        return false;
    for (const int side : {-1, 1}) {
        const int beside = file + side;
        if (!IsOnBoard(beside, rank) || board.m_cFields[FieldOf(beside, 3)] != WHITE_PAWN ||
            board.m_LastMove.m_cFrom != FieldOf(beside, 1) || board.m_LastMove.m_cTo != FieldOf(beside, 3))
            continue;
        const TMove capture{static_cast<uint8_t>(from), static_cast<uint8_t>(FieldOf(beside, 2)), 0, 0};
        if (!IsBlackFigureHeldByPin(board, from, capture.m_cTo) && !board.DoesBlackEnPassantExposeKing(capture))
            return true;
    }
    return false;
}

} // namespace

uint8_t TChessboard::CountBlackFiguresWithSafeMoves() { return CountFiguresWithSafeMoves<false>(*this); }

uint8_t TChessboard::CountBlackFiguresWithSafeMovesExceptKing() { return CountFiguresWithSafeMoves<true>(*this); }

bool TChessboard::CanBlackFigureMove(int file, int rank)
{
    if (!IsOnBoard(file, rank))
        return false;
    switch (m_cFields[FieldOf(file, rank)]) {
    case BLACK_KING: return HasBlackKingFlightFieldFrom(m_cBlackKingFile, m_cBlackKingRank);
    case BLACK_PAWN: return CanBlackPawnMove(*this, file, rank);
    // A line figure can move at all exactly when it can take one step.
    case BLACK_ROOK: return TestFieldsBesideField(file, rank);
    case BLACK_QUEEN: return TestFieldsBesideField(file, rank) || TestFieldsDiagonalToField(file, rank);
    case BLACK_BISHOP: return TestFieldsDiagonalToField(file, rank);
    case BLACK_KNIGHT: return CanBlackKnightMove(file, rank);
    default: return false; // empty, white, or a blocked pawn
    }
}

bool TChessboard::IsWhiteFigureBlockadingProtectedBlackPawn()
{
    for (int file = 0; file < 8; ++file) {
        const int pawn = FieldOf(file, 1);
        if (m_cFields[pawn] != BLACK_PAWN)
            continue;
        bool bProtected = false;
        for (const int side : {-1, 1}) {
            const int f = file + side;
            if (!bProtected && IsOnBoard(f, 2) && m_cFields[FieldOf(f, 2)] == BLACK_PAWN)
                bProtected = !IsBlackFigureHeldByPin(*this, FieldOf(f, 2), pawn);
        }
        if (!bProtected)
            continue;
        // A bishop, rook, queen or knight in front of it; a king or pawn there is no blockader.
        const uint8_t code = m_cFields[FieldOf(file, 0)];
        if ((code & FIGURE_WHITE) && (code & FIGURE_TYPE_MASK) >= FIGURE_BISHOP)
            return true;
    }
    return false;
}
