// Pawn races: does a black pawn run through to its promotion field, is its path free of lasting
// White guards, is a white pawn passed or fast enough? Nothing is moved; a lifted figure is put
// back before the answer.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"

#include <cstdlib>

namespace {

int WhitePieces(const TChessboard& board)
{
    const uint8_t* n = board.m_cFigureCounts;
    return n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS];
}

// The white blocker on the promotion field in front of a 2nd-rank pawn: Black takes it and
// White cannot bring another figure there.
int8_t TestBlockerOnPromotionField(TChessboard& board, uint8_t pawn, uint8_t blocker)
{
    // The answer is -1 when the way is open only through this capture, otherwise 0. Black must be
    // able to take the blocker, the pawn must not be lost where it stands, and no White figure may
    // cover the blocker's field.
    const int qf = FileOf(blocker), qr = RankOf(blocker), pf = FileOf(pawn), pr = RankOf(pawn);
    const int bk = board.BlackKingField();
    const bool bTaken = (KingDistance(bk, blocker) == 1 && !board.IsFieldAttackedByWhite(qf, qr)) ||
                        board.IsFieldAttackedByBlackExceptKing(qf, qr);
    const bool bPawnHolds = KingDistance(bk, pawn) == 1 || board.IsFieldAttackedByBlackExceptKing(pf, pr) ||
                            !board.IsFieldAttackedByWhite(pf, pr);
    if (!bTaken || !bPawnHolds || board.IsFieldAttackedByWhite(qf, qr))
        return 0;
    // The attack test does not see quiet moves, so the generated moves are searched as well: one
    // by another figure towards the field is enough to refuse.
    TMove moves[MAX_MOVES];
    const uint8_t n = board.GenerateWhiteMovesTowardField(FileOf(blocker), RankOf(blocker), moves);
    for (int i = 0; i < n; ++i)
        if (moves[i].m_cFrom != blocker)
            return 0;
    return -1;
}

} // namespace

int8_t TChessboard::TestPawnPathToPromotion(int file, int rank)
{
    if (file < 0 || file > 7 || rank < 0 || rank > 7)
        return 0;
    const uint8_t pawn = FieldOf(file, rank);
    // Three answers are possible: 1 for a clear run, -1 for a run that depends on a contested
    // capture, 0 for none. Callers that only compare with 0 treat 1 and -1 alike.
    int8_t result = 1;
    if (IsWhiteToMove()) {
        if (KingDistance(WhiteKingField(), pawn) <= 1) {
            bool bDefended;
            {
                // The king is lifted so that a black line figure behind it counts as defending the
                // pawn; after a capture the king would stand on that line.
                TFieldRestore lifted(*this, static_cast<uint8_t>(WhiteKingField()), 0);
                bDefended = IsFieldAttackedByBlack(file, rank);
            }
            if (!bDefended)
                return 0;
        }
        if (CanWhitePawnCaptureOnField(static_cast<int8_t>(file), static_cast<int8_t>(rank)))
            return 0;
        uint8_t capturer = 0;
        if (FindWhiteAttackerOfFieldWithPinFlag(file, rank, &capturer) && capturer < 64) {
            // A figure that can take the pawn ends the run, except when it is White's one
            // remaining piece and the runner really is a black pawn. Then it matters what Black
            // gets for the pawn.
            if (!(IsBlackPawnFigure(m_cFields[pawn]) && WhitePieces(*this) == 1))
                return 0;
            bool bRecapture = false;
            // A recapturing black pawn stands one rank higher. On rank 6 that would be rank 7,
            // where no black pawn can stand, hence the limit of 5.
            if (rank <= 5 && m_cFigureCounts[COUNT_BLACK_PAWNS]) {
                for (int side : {-1, 1}) {
                    const int f = file + side;
                    if (f < 0 || f > 7)
                        continue;
                    const uint8_t from = FieldOf(f, rank + 1);
                    if (IsBlackPawnFigure(m_cFields[from]) && IsBlackMoveAllowedByPin(from, pawn)) {
                        bRecapture = true;
                        break;
                    }
                }
            }
            if (bRecapture || KingDistance(BlackKingField(), pawn) <= 1)
                result = -1;
            else if (IsCaptureClearOfPromotionGuard(capturer, pawn))
                return 0;
            else
                result = -1;
        }
    } else {
        // With Black to move, a capture to a lower rank may open another run. From rank 1 the
        // capture itself promotes; from higher up the recursion must find a run from the capture
        // field. It descends one rank per call, so it ends.
        for (int side : {-1, 1}) {
            const int f = file + side;
            if (f < 0 || f > 7 || rank == 0)
                continue;
            const uint8_t target = FieldOf(f, rank - 1);
            if (!(m_cFields[target] & FIGURE_WHITE) || (rank != 1 && TestPawnPathToPromotion(f, rank - 1) == 0))
                continue;
            bool bAttacked;
            {
                // The pawn leaves its field when it captures, so White lines through that field
                // must count against the target.
                TFieldRestore lifted(*this, pawn, 0);
                bAttacked = IsFieldAttackedByWhiteByScan(f, rank - 1);
            }
            if (!bAttacked)
                return 1;
        }
    }
    // The path walk down the pawn's file; with White weak a single White guard may be contested.
    const bool bLone = IsWhiteWeakForPawnStops<true>();
    const int bk = BlackKingField(), wk = WhiteKingField();
    for (int i = rank - 1; i >= 0; --i) {
        const uint8_t q = FieldOf(file, i);
        const uint8_t code = m_cFields[q];
        if (code & FIGURE_WHITE) {
            // One White blocker is tolerated: on the promotion field, straight in front of a pawn
            // on rank 1, and only while White is weak. Black figures other than pawns do not end
            // the walk, as they can move off the file.
            if (i != 0 || rank != 1 || !bLone)
                return 0;
            return TestBlockerOnPromotionField(*this, pawn, q);
        }
        if (IsBlackPawnFigure(code))
            return 0;
        // The exact number is needed only in the weak case, where the king may contest a single
        // guard. Otherwise one attacker already decides, so 0 or 1 is enough.
        int capturers = 0;
        if (bLone) {
            uint8_t list[32];
            capturers = ListWhiteAttackersOfFieldLegal(file, i, list);
        } else {
            uint8_t white;
            capturers = FindWhiteAttackerOfField(file, i, &white) ? 1 : 0;
        }
        if (capturers) {
            if (!bLone)
                return 0;
            // A contested field lowers the result to -1 and the walk continues, so a later field
            // can still turn it into 0. The king alone contests only against one capturer and with
            // the White king at least two steps away.
            if (IsFieldAttackedByBlackExceptKing(file, i))
                result = -1;
            else if (KingDistance(bk, q) <= 1 && capturers == 1 && KingDistance(wk, q) >= 2)
                result = -1;
            else
                return 0;
        }
        // This also applies to fields without a White figure attacking them: the White king beside
        // an uncovered field can take the pawn there.
        if (KingDistance(wk, q) == 1 && !IsFieldAttackedByBlack(file, i))
            return 0;
    }
    return result;
}

bool TChessboard::IsBlackPawnPathFree(int file, int rank)
{
    // On the last rank no path is left, and only the White king's distance to that field counts.
    if (rank <= 0)
        return KingDistance(WhiteKingField(), FieldOf(file, 0)) >= 2;
    for (int r = rank - 1; r >= 0; --r)
        for (int f = file > 0 ? file - 1 : 0; f <= (file < 7 ? file + 1 : 7); ++f) {
            const uint8_t field = FieldOf(f, r);
            const uint8_t code = m_cFields[field];
            if (code == WHITE_KING || code == WHITE_PAWN)
                return false;
            const uint8_t type = code & FIGURE_TYPE_MASK;
            if (!(code & FIGURE_WHITE) || type == FIGURE_KING || type == FIGURE_PAWN)
                continue;
            // A White piece matters if it stands on the pawn's file or attacks a field of the
            // path. Pieces on the neighbouring files that do neither are passed over.
            bool bCounts = f == file;
            for (int i = rank - 1; i >= 0 && !bCounts; --i)
                bCounts = DoesFigureAttackField(FieldOf(file, i), field);
            if (!bCounts)
                continue;
            bool bTrapped;
            switch (code) {
            case WHITE_BISHOP: bTrapped = IsWhiteBishopTrapped(field); break;
            case WHITE_ROOK: bTrapped = IsWhiteRookTrapped(field); break;
            case WHITE_QUEEN: bTrapped = AreAllLinesFromFieldClosed(field); break;
            default: bTrapped = IsWhiteKnightTrapped(field); break;
            }
            // A trapped piece cannot be driven or lured away, so its guard lasts and the path is
            // refused. One that can still move does not spoil the path.
            if (bTrapped)
                return false;
        }
    return true;
}

bool TChessboard::IsPawnOrWhiteKingAheadOnAdjacentFiles(int file, int rank) const
{
    // The pawn's own file is included and the edge files are clamped, so file 0 looks at files 0
    // and 1. Rank 7 is left out; from rank 6 the loop is empty and the answer is false.
    for (int f = file > 0 ? file - 1 : 0; f <= (file < 7 ? file + 1 : 7); ++f)
        for (int r = rank + 1; r <= 6; ++r) {
            const uint8_t code = m_cFields[FieldOf(f, r)];
            if (code == WHITE_KING || code == WHITE_PAWN || code == BLACK_PAWN)
                return true;
        }
    return false;
}

bool TChessboard::IsWhitePawnPassedWithFieldEmptied(uint8_t pawn, uint8_t field)
{
    // The whole position comes back as it was: PlaceFigure would list a lifted rook, bishop or
    // knight after its twin.
    TPositionRestore restore(*this);
    LiftFigure(field);
    const int file = FileOf(pawn);
    // On the pawn's own file a pawn of either colour stops it, on the neighbouring files only a
    // black one. Black pawns level with it or behind do not count, since they can no longer
    // capture it.
    for (int r = RankOf(pawn) + 1; r <= 6; ++r) {
        if ((m_cFields[FieldOf(file, r)] & FIGURE_TYPE_MASK) == FIGURE_PAWN)
            return false;
        for (int side : {-1, 1})
            if (file + side >= 0 && file + side <= 7 && m_cFields[FieldOf(file + side, r)] == BLACK_PAWN)
                return false;
    }
    return true;
}

bool TChessboard::CanWhitePawnPromoteWithinPlies()
{
    if (!m_cFigureCounts[COUNT_WHITE_PAWNS])
        return false;
    // The plies left give m_shPliesLeft / 2 + 1 White moves. With 5 plies that is 3, so a runner
    // on rank 4 passes (7 - 4 = 3) and one on rank 3 does not.
    for (int s = 0; s < 64; ++s)
        if (IsWhitePawnFigure(m_cFields[s]) && IsWhitePawnRunner(*this, FileOf(s), RankOf(s)) &&
            m_shPliesLeft / 2 + 1 >= 7 - RankOf(s))
            return true;
    return false;
}

bool TChessboard::HasWhitePassedPawn(bool* bBlackKingNear)
{
    if (!m_cFigureCounts[COUNT_WHITE_PAWNS])
        return false;
    // The flag starts as true and falls with the first pawn out of the king's reach. Without White
    // pawns the function has already returned and the caller's value is untouched.
    if (bBlackKingNear)
        *bBlackKingNear = true;
    bool bAny = false;
    for (uint8_t s = 0; s < 64; ++s) {
        if (!IsWhitePawnFigure(m_cFields[s]) || !CanWhitePawnPromoteInTime(s))
            continue;
        if (!bBlackKingNear)
            return true;
        bAny = true;
        const int pf = FileOf(s), pr = RankOf(s);
        const int df = std::abs(m_cBlackKingFile - pf);
        // The king is far if it is more than two files away or already behind the pawn. Level with
        // it and two files off, the field between them one rank up decides: king on file 6, pawn
        // on file 4, field on file 5.
        bool bFar = df > 2 || m_cBlackKingRank < pr;
        if (!bFar && m_cBlackKingRank == pr && df == 2) {
            uint8_t attackers[32];
            bFar = pr == 6 || ListWhiteAttackersWithPinFlags((m_cBlackKingFile + pf) / 2, pr + 1, attackers) > 1;
        }
        if (bFar) {
            *bBlackKingNear = false;
            return true;
        }
    }
    return bAny;
}

uint8_t TChessboard::GetMostAdvancedWhitePawnField() const
{
    if (!m_cFigureCounts[COUNT_WHITE_PAWNS])
        return NO_FIELD;
    // Counting down finds the highest rank first and, within it, the highest file: of pawns on 50
    // and 53 the answer is 53.
    for (int s = 63; s >= 0; --s)
        if (IsWhitePawnFigure(m_cFields[s]))
            return static_cast<uint8_t>(s);
    return NO_FIELD;
}
