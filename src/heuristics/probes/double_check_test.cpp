// The surrounded-king rule forgives a roomy black king when White has a double check that
// leaves him almost no flight: a front figure of a White battery steps away and checks itself.
#include "heuristics/probes/probes_internal.h"

using namespace probes;

namespace {

// The white pawn on `pawn`, off the seventh rank, two ranks below the black king, can take
// diagonally onto a field from which it attacks the king, free of pins; en passant only the
// plain pawn takes, as the move generators give it.
bool CanPawnCaptureOntoCheckingField(TChessboard& board, int pawn)
{
    const int pf = FileOf(pawn), pr = RankOf(pawn);
    const int kf = board.m_cBlackKingFile;
    if (board.m_cBlackKingRank != pr + 2)
        return false;
    for (const int tf : {pf - 1, pf + 1}) {
        if (tf < 0 || tf > 7 || (tf != kf - 1 && tf != kf + 1))
            continue;
        const int target = FieldOf(tf, pr + 1);
        const uint8_t code = board.m_cFields[target];
        if (IsBlackCode(code) && code != BLACK_KING) {
            if (!IsWhiteFigureHeldByPin(board, pawn, target))
                return true;
            continue;
        }
        // En passant: Black's last move was a double step onto the field beside the pawn.
        const int beside = FieldOf(tf, pr);
        const TMove& last = board.m_LastMove;
        if (code == 0 && pr == 4 && board.m_cFields[pawn] == WHITE_PAWN && last.m_cTo == beside && last.m_cFrom == beside + 16 &&
            board.m_cFields[beside] == BLACK_PAWN &&
            !board.IsWhiteMovePinnedWithFieldEmptied(static_cast<int8_t>(pf), static_cast<int8_t>(pr), static_cast<int8_t>(tf),
                                                     static_cast<int8_t>(pr + 1), static_cast<uint8_t>(beside)))
            return true;
    }
    return false;
}

bool IsFrontFigureAdmitted(TChessboard& board, int front)
{
    switch (board.m_cFields[front]) {
    case WHITE_ROOK:
    case WHITE_KNIGHT:
    case WHITE_QUEEN: return true;
    case WHITE_BISHOP: return FieldColour(front) == FieldColour(board.BlackKingField());
    case WHITE_PAWN:
    case WHITE_BLOCKED_PAWN: return RankOf(front) == 6 || CanPawnCaptureOntoCheckingField(board, front);
    default: return false;
    }
}

} // namespace

bool TChessboard::HasWhiteDoubleCheckLeavingFewFlights()
{
    if (m_cWhiteKingCheck == 64 || !HasTrialSlot(*this) || !IsWhiteToMove())
        return false;
    const uint8_t* counts = m_cFigureCounts;
    if (counts[COUNT_WHITE_QUEENS] + counts[COUNT_WHITE_ROOKS] + counts[COUNT_WHITE_BISHOPS] == 0)
        return false;
    const int king = BlackKingField();
    TSmallFieldSet fronts;
    TMove candidates[LIST_SIZE];
    int count = 0;
    for (int d = 0; d < 8; ++d) {
        // Outward from the king: the first figure, then the first figure behind it.
        int front = -1, back = -1;
        int s = king;
        for (int n = RAY_LENGTH[king][d]; n > 0; --n) {
            s += DIRECTION_OFFSET[d];
            if (!m_cFields[s])
                continue;
            if (front < 0) {
                front = s;
                continue;
            }
            back = s;
            break;
        }
        if (back < 0 || !IsWhiteCode(m_cFields[front]))
            continue;
        const bool bDiagonal = IsDiagonalDirection(d);
        const uint8_t kind = bDiagonal ? FIGURE_BISHOP : FIGURE_ROOK;
        if (!IsWhiteCode(m_cFields[back]) || !(m_cFields[back] & kind) || (m_cFields[back] & FIGURE_TYPE_MASK) == FIGURE_KING)
            continue;
        if (fronts.Contains(static_cast<uint8_t>(front)) || !IsFrontFigureAdmitted(*this, front))
            continue;
        fronts.Add(static_cast<uint8_t>(front));
        // A figure moving along its own battery line uncovers nothing.
        const uint8_t code = m_cFields[front];
        TMove moves[LIST_SIZE];
        uint8_t made = 0;
        if (code == WHITE_KNIGHT)
            made = GenerateWhiteKnightMoves(FileOf(front), RankOf(front), moves);
        else if (IsWhitePawnFigure(code)) {
            made = GenerateWhitePawnMoves(FileOf(front), RankOf(front), moves);
            // A blocked pawn only takes: no straight step, and no en passant (see above).
            if (code != WHITE_PAWN) {
                uint8_t captures = 0;
                for (uint8_t i = 0; i < made; ++i)
                    if (m_cFields[moves[i].m_cTo])
                        moves[captures++] = moves[i];
                made = captures;
            }
        }
        else if (code == WHITE_ROOK && bDiagonal)
            made = GenerateWhiteRookMoves(static_cast<uint8_t>(front), moves);
        else if (code == WHITE_BISHOP && !bDiagonal)
            made = GenerateWhiteBishopMoves(static_cast<uint8_t>(front), moves);
        for (uint8_t i = 0; i < made && count < MAX_MOVES; ++i) {
            bool bKnown = false;
            for (int j = 0; j < count && !bKnown; ++j)
                bKnown = AreMovesEqual(candidates[j], moves[i]);
            if (!bKnown)
                candidates[count++] = moves[i];
        }
    }
    for (int i = 0; i < count; ++i) {
        TChessboard* after = CopyToNextSlot();
        TMove move = candidates[i];
        if (!after->MakeWhiteMove(move) || after->m_cBlackKingCheck != 64)
            continue;
        TFieldRestore lifted(*after, static_cast<uint8_t>(after->BlackKingField()), 0);
        if (after->CountBlackKingFlightFields() < 3)
            return true;
    }
    return false;
}
