// Static tests of single figures near the black king for the candidate evaluation: a black figure
// that can come back next to its king, a White line figure that can hit a black piece beside the
// king, the open rank and file of a White rook, and the White king escorting a pawn home.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/pin_rule.h"
#include "board/tables.h"

#include <cstdlib>

namespace {

// Judges single figures near the black king from geometry, occupancy and attack tests on the
// current board. Small helpers walk one line step by step and stop at the first occupied field;
// the member functions below pick the helper by figure type or chain such walks with attack
// queries. They share the board's fields and the stored king position, which have to agree. The
// rook rating also empties a field for a moment while it scans, and the escort test depends on the
// last move as well.
int Sign(int v) { return (v > 0) - (v < 0); }
bool IsWithinOne(int a, int b) { return std::abs(a - b) <= 1; }
bool HoldsNoBlackFigure(const TChessboard& board, int file, int rank)
{
    return !(board.m_cFields[FieldOf(file, rank)] & FIGURE_BLACK);
}
bool IsWhiteStraightMover(uint8_t code) { return (code & (FIGURE_WHITE | FIGURE_ROOK)) == (FIGURE_WHITE | FIGURE_ROOK); }

// A rook move along one coordinate toward the king's line: true at the first field within one
// of the king's line that holds no black figure; the walk ends at the first occupied field.
bool CanStepBesideKing(const TChessboard& board, int file, int rank, bool bAlongFile)
{
    const int kf = board.m_cBlackKingFile, kr = board.m_cBlackKingRank;
    const int sf = bAlongFile ? 0 : Sign(kf - file), sr = bAlongFile ? Sign(kr - rank) : 0;
    // The figure already stands on the king's line in this direction. With both steps zero the
    // loop below would never end.
    if (sf == 0 && sr == 0)
        return false;
    for (int f = file + sf, r = rank + sr; IsOnBoard(f, r); f += sf, r += sr) {
        // Nearness is tested before the stop at an occupied field, so a White figure there may be
        // captured. With the king on file 4 and the figure on file 0, files 1 and 2 must be empty,
        // file 3 only free of black figures.
        if ((bAlongFile ? IsWithinOne(r, kr) : IsWithinOne(f, kf)) && HoldsNoBlackFigure(board, f, r))
            return true;
        if (board.m_cFields[FieldOf(f, r)])
            return false;
    }
    return false;
}

bool CanRookFigureGetNextToKing(const TChessboard& board, int file, int rank)
{
    const int kf = board.m_cBlackKingFile, kr = board.m_cBlackKingRank;
    if (IsWithinOne(file, kf)) {
        // Already touching the king: on its file or rank that is enough, diagonally one of the two
        // fields between them must be free of black figures. King (4,4) and figure (3,3) look at
        // (3,4) and (4,3).
        if (IsWithinOne(rank, kr) &&
            (file == kf || rank == kr || HoldsNoBlackFigure(board, file, kr) || HoldsNoBlackFigure(board, kf, rank)))
            return true;
        if (CanStepBesideKing(board, file, rank, true))
            return true;
    }
    return IsWithinOne(rank, kr) && CanStepBesideKing(board, file, rank, false);
}

bool CanBishopFigureGetNextToKing(const TChessboard& board, int file, int rank)
{
    const int kf = board.m_cBlackKingFile, kr = board.m_cBlackKingRank;
    if (file == kf) {
        // From more than two ranks away on the king's file no diagonal passes next to the king.
        // King (4,4) and figure (4,2) give rank 3, so (3,3) and (5,3) are tried.
        if (std::abs(rank - kr) > 2)
            return false;
        const int r = rank + Sign(kr - rank);
        if (file > 0 && HoldsNoBlackFigure(board, file - 1, r))
            return true;
        return file < 7 && HoldsNoBlackFigure(board, file + 1, r);
    }
    if (rank == kr) {
        if (std::abs(file - kf) > 2)
            return false;
        const int f = file + Sign(kf - file);
        if (rank > 0 && HoldsNoBlackFigure(board, f, rank - 1))
            return true;
        return rank < 7 && HoldsNoBlackFigure(board, f, rank + 1);
    }
    const int sf = Sign(kf - file), sr = Sign(kr - rank);
    const int king = board.BlackKingField();
    for (int f = file + sf, r = rank + sr; IsOnBoard(f, r); f += sf, r += sr) {
        if (KingDistance(FieldOf(f, r), king) <= 1 && HoldsNoBlackFigure(board, f, r))
            return true;
        if (board.m_cFields[FieldOf(f, r)])
            return false;
    }
    return false;
}

// A black rook or queen on the line may leave it: no pin holds it for a step along the line.
bool IsBlackFigureFreeAlong(const TChessboard& board, int field, bool bAlongRank)
{
    const int f = FileOf(field), r = RankOf(field);
    const int to = bAlongRank ? FieldOf(f > 0 ? f - 1 : f + 1, r) : FieldOf(f, r > 0 ? r - 1 : r + 1);
    return !IsBlackFigureHeldByPin(board, field, to);
}

// The partner reaches a field next to the black king: it stands next to it, or walks there over
// empty fields along its file (within one file of the king) or its rank (within one rank).
bool DoesPartnerReachKing(const TChessboard& board, int partner)
{
    const int king = board.BlackKingField();
    if (KingDistance(partner, king) == 1)
        return true;
    const int pf = FileOf(partner), pr = RankOf(partner);
    const int kf = board.m_cBlackKingFile, kr = board.m_cBlackKingRank;
    auto walk = [&](int sf, int sr) {
        if (sf == 0 && sr == 0)
            return false;
        for (int f = pf + sf, r = pr + sr; IsOnBoard(f, r); f += sf, r += sr) {
            const uint8_t code = board.m_cFields[FieldOf(f, r)];
            // The first field touching the king settles the walk before the general stop: a black
            // figure there can be captured, a White one is in the way.
            if (KingDistance(FieldOf(f, r), king) == 1)
                return !(code & FIGURE_WHITE);
            if (code)
                return false;
        }
        return false;
    };
    return (IsWithinOne(pf, kf) && walk(0, Sign(kr - pr))) || (IsWithinOne(pr, kr) && walk(Sign(kf - pf), 0));
}

} // namespace

bool TChessboard::CanBlackFigureGetNextToBlackKing(int file, int rank)
{
    if (!IsOnBoard(file, rank))
        return false;
    const int field = FieldOf(file, rank);
    const uint8_t code = m_cFields[field];
    if (code == BLACK_KNIGHT) {
        const int king = BlackKingField();
        // A jump shortens one distance by two and the other by one. From three files and three
        // ranks away it leaves one and two at best, so that case is ruled out too.
        if (KingDistance(field, king) > 3 || (std::abs(file - m_cBlackKingFile) > 2 && std::abs(rank - m_cBlackKingRank) > 2))
            return false;
        const TKnightOffsets& jumps = KNIGHT_OFFSETS[field];
        for (int i = 0; i < jumps.m_cCount; ++i) {
            const int t = field + jumps.m_cOffsets[i];
            if (!(m_cFields[t] & FIGURE_BLACK) && KingDistance(t, king) == 1)
                return true;
        }
        return false;
    }
    if ((code & FIGURE_ROOK) && CanRookFigureGetNextToKing(*this, file, rank))
        return true;
    return (code & FIGURE_BISHOP) && CanBishopFigureGetNextToKing(*this, file, rank);
}

// Looks for a path of two legs: along the file to a field on or beside the king's rank, then along
// that rank toward the king. What stands on the given field is not checked.
bool TChessboard::CanLineFigureHitPieceNextToBlackKing(uint8_t field)
{
    if (field >= 64)
        return false;
    const int file = FileOf(field), rank = RankOf(field);
    const int kf = m_cBlackKingFile, kr = m_cBlackKingRank;
    // On the king's rank already the figure has no file walk toward it.
    if (IsWithinOne(file, kf) || rank == kr)
        return false;
    const int sr = Sign(kr - rank), sf = Sign(kf - file);
    // The walk goes at most one rank past the king. From rank 0 with the king on rank 4 it visits
    // ranks 1 to 5 and tries the turn on 3, 4 and 5.
    for (int r = rank + sr; r >= 0 && r <= 7 && (r - kr) * sr <= 1; r += sr) {
        const uint8_t code = m_cFields[FieldOf(file, r)];
        uint8_t capturer;
        if (IsWithinOne(r, kr) && !(code & FIGURE_WHITE) && !FindBlackAttackerOfField(file, r, &capturer)) {
            for (int f = file + sf; f >= 0 && f <= 7; f += sf) {
                const uint8_t target = m_cFields[FieldOf(f, r)];
                if (!target)
                    continue;
                if (IsWithinOne(f, kf) && target > (FIGURE_BLACK | 3))
                    return true;
                break;
            }
        }
        // Tested after the turn, so a black figure can be captured on the turning field but not
        // passed.
        if (code)
            break;
    }
    return false;
}

// A closed rank returns 0 before the file is looked at. The rank sets 1, then 4 for a partner, 16
// if Black attacks that partner and 64 if it reaches the king; the file uses 2, 8, 32 and 128 in
// the same way. All together make 21 + 64 + 10 + 32 + 128 = 255, which just fits the byte.
uint8_t TChessboard::RateRookLines(int file, int rank)
{
    if (!IsOnBoard(file, rank))
        return 0;
    const uint8_t rookField = FieldOf(file, rank);
    const int king = BlackKingField();
    int code = 0;
    // White's attack on a black figure is judged with the rook's field empty.
    auto isAttackedWithRookLifted = [&](int f, int r) {
        // The guard object lives until the lambda returns, so the scan in the return statement
        // still sees the field empty and cannot count the rook itself.
        TFieldRestore lifted(*this, rookField, 0);
        return IsFieldAttackedByWhiteByScan(f, r);
    };

    // The rank.
    int partner = -1;
    bool bBlackSeen = false;
    for (int f = 1; f <= 6; ++f) {
        if (f == file)
            continue;
        const int s = FieldOf(f, rank);
        const uint8_t c = m_cFields[s];
        if (!c)
            continue;
        if (c & FIGURE_WHITE) {
            if (!IsWhiteStraightMover(c))
                return static_cast<uint8_t>(code);
            partner = s;
            continue;
        }
        if (bBlackSeen)
            return static_cast<uint8_t>(code);
        bBlackSeen = true;
        if (!(c & FIGURE_ROOK)) {
            // A lone figure without the rook bit closes the rank when a black figure other than
            // the king defends it, or when it touches its king and White has no attack on it
            // without the rook.
            if (IsFieldAttackedByBlackExceptKing(f, rank) || (KingDistance(s, king) == 1 && !isAttackedWithRookLifted(f, rank)))
                return static_cast<uint8_t>(code);
        } else if (m_cBlackKingCheck == -1 && IsBlackFigureFreeAlong(*this, s, true) && !isAttackedWithRookLifted(f, rank)) {
            return static_cast<uint8_t>(code);
        }
    }
    // The edge fields are only a fallback, file 0 before file 7. The comparisons with file keep
    // the rook from becoming its own partner.
    if (partner < 0) {
        if (file != 0 && IsWhiteStraightMover(m_cFields[FieldOf(0, rank)]))
            partner = FieldOf(0, rank);
        else if (file != 7 && IsWhiteStraightMover(m_cFields[FieldOf(7, rank)]))
            partner = FieldOf(7, rank);
    }
    code = partner < 0 ? 1 : 5;
    if (partner >= 0 && IsRookLineBetweenSound(file, rank, FileOf(partner), RankOf(partner))) {
        code = IsFieldAttackedByBlack(FileOf(partner), RankOf(partner)) ? 21 : 5;
        if (DoesPartnerReachKing(*this, partner))
            code += 64;
    }

    // The file: it may only add to the code of the rank.
    partner = -1;
    bool bGuarded = false;
    for (int r = 1; r <= 6; ++r) {
        if (r == rank)
            continue;
        const int s = FieldOf(file, r);
        const uint8_t c = m_cFields[s];
        if (!c)
            continue;
        if (c & FIGURE_WHITE) {
            if (!IsWhiteStraightMover(c))
                return static_cast<uint8_t>(code);
            partner = s;
            continue;
        }
        // One figure with a single defender is tolerated, but any further black figure closes the
        // file. An undefended one leaves the flag unset.
        if (bGuarded)
            return static_cast<uint8_t>(code);
        if ((c & FIGURE_ROOK) && m_cBlackKingCheck == -1 && IsBlackFigureFreeAlong(*this, s, false) &&
            !isAttackedWithRookLifted(file, r))
            return static_cast<uint8_t>(code);
        uint8_t defenders[32];
        const uint8_t n = ListBlackAttackersOfFieldInclKingWithXRay(file, r, defenders);
        if (n >= 2)
            return static_cast<uint8_t>(code);
        bGuarded = n == 1;
    }
    if (partner < 0) {
        if (rank != 0 && IsWhiteStraightMover(m_cFields[FieldOf(file, 0)]))
            partner = FieldOf(file, 0);
        else if (rank != 7 && IsWhiteStraightMover(m_cFields[FieldOf(file, 7)]))
            partner = FieldOf(file, 7);
    }
    // A figure defended once needs a partner behind the rook's attack: with one the file adds 10,
    // without one it adds nothing.
    if (!bGuarded || partner >= 0) {
        code += partner >= 0 ? 10 : 2;
        if (partner >= 0 && IsRookLineBetweenSound(file, rank, FileOf(partner), RankOf(partner))) {
            if (IsFieldAttackedByBlack(FileOf(partner), RankOf(partner)))
                code += 32;
            if (DoesPartnerReachKing(*this, partner))
                code += 128;
        }
    }
    return static_cast<uint8_t>(code);
}

bool TChessboard::DoesWhiteKingEscortPawnToPromotion()
{
    const int kf = m_cWhiteKingFile, kr = m_cWhiteKingRank;
    if (kr < 6 || !HoldsNoBlackFigure(*this, kf, 7))
        return false;
    // The White king's field before White's last move.
    int before = WhiteKingField();
    // The king now touches the promotion field on either side. If the last move was not its own,
    // the distance below is therefore 1 and neither side counts, so only a king that has just
    // arrived can succeed.
    if (m_LastMove.m_cTo == before && m_LastMove.m_cFrom < 64 && m_LastMove.m_cFrom != m_LastMove.m_cTo)
        before = m_LastMove.m_cFrom;
    for (int side : {-1, 1}) {
        const int pf = kf + side;
        if (pf < 0 || pf > 7 || !IsWhitePawnFigure(m_cFields[FieldOf(pf, 6)]) || (m_cFields[FieldOf(pf, 7)] & FIGURE_WHITE))
            continue;
        if (IsOnBoard(kf + 2 * side, 7) && !HoldsNoBlackFigure(*this, kf + 2 * side, 7))
            continue;
        const int promotion = FieldOf(pf, 7);
        if (KingDistance(before, promotion) < 2)
            continue;
        if (m_cFields[promotion] & FIGURE_BLACK) {
            if (!IsFieldAttackedByBlack(pf, 7) && !CanAnyBlackFigureReachFieldInTwoMoves(pf, 7))
                return true;
        } else {
            // An empty promotion field must have exactly one black attacker, king and X-rays
            // included, and that one must have no generated move toward it. The mask cuts the
            // entry down to a field number.
            uint8_t attackers[32];
            if (ListBlackAttackersOfFieldInclKingWithXRay(pf, 7, attackers) == 1) {
                TMove moves[MAX_MOVES];
                if (GenerateAllBlackMovesTowardField(pf, 7, moves, static_cast<uint8_t>(attackers[0] & 63)) == 0)
                    return true;
            }
        }
    }
    return false;
}
