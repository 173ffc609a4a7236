// Has the White figure on a field a legal checking move onto a field Black does not attack? The
// checking destinations come from the geometry of the figure and the black king; only the final
// safety test touches the board, and it puts the figure back.
#include "analysis/analysis_guards.h"
#include "board/castling_rule.h"
#include "board/geometry.h"
#include "board/move_direction.h"
#include "board/move_list_writer.h"
#include "board/tables.h"

#include <cstdlib>

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

bool SharesLine(int a, int b)
{
    const int df = FileOf(b) - FileOf(a), dr = RankOf(b) - RankOf(a);
    return (df != 0 || dr != 0) && (df == 0 || dr == 0 || std::abs(df) == std::abs(dr));
}

bool IsKnightJump(int a, int b) { return std::abs(FileOf(a) - FileOf(b)) * std::abs(RankOf(a) - RankOf(b)) == 2; }

// The first figure from the field away from `toward`, on the line through both; -1 none.
int FirstFigureBehind(const uint8_t* fields, int field, int toward)
{
    const int fs = -Sign(FileOf(toward) - FileOf(field)), rs = -Sign(RankOf(toward) - RankOf(field));
    for (int f = FileOf(field) + fs, r = RankOf(field) + rs; IsOnBoard(f, r); f += fs, r += rs)
        if (fields[FieldOf(f, r)])
            return FieldOf(f, r);
    return -1;
}

// The White slider mask of the line between two fields: bishop bits on a diagonal, rook bits else.
uint8_t LineMask(int a, int b) { return FileOf(a) != FileOf(b) && RankOf(a) != RankOf(b) ? WHITE_BISHOP : WHITE_ROOK; }

class TCheckList {
public:
    TMove m_Moves[MAX_MOVES];
    uint8_t m_cCount = 0;

    void Add(int from, int to, uint8_t promotion = 0)
    {
        const TMove m{static_cast<uint8_t>(from), static_cast<uint8_t>(to), promotion, 0};
        for (int i = 0; i < m_cCount; ++i)
            if (AreMovesEqual(m_Moves[i], m))
                return;
        if (m_cCount < MAX_MOVES)
            m_Moves[m_cCount++] = m;
    }
};

// A destination a slider of the mask may take or enter from `from`, checking the king from there.
void AddSliderChecks(const TChessboard& board, TCheckList& list, int from, uint8_t code)
{
    const uint8_t* fields = board.m_cFields;
    const int king = board.BlackKingField();
    for (int d = 0; d < 8; ++d) {
        if (!(code & (IsDiagonalDirection(d) ? FIGURE_BISHOP : FIGURE_ROOK)))
            continue;
        int s = from;
        for (int left = RAY_LENGTH[from][d]; left > 0; --left) {
            s += DIRECTION_OFFSET[d];
            if (fields[s] & FIGURE_WHITE)
                break;
            if (s == king)
                break;
            const bool bChecks = SharesLine(s, king) && (code & (LineMask(s, king) & ~FIGURE_WHITE)) && IsLineEmptyBetween(fields, s, king);
            if (bChecks)
                list.Add(from, s);
            if (fields[s])
                break;
        }
    }
}

void AddPawnChecks(const TChessboard& board, TCheckList& list, int from)
{
    const uint8_t* fields = board.m_cFields;
    const int file = FileOf(from), rank = RankOf(from);
    const int kf = board.m_cBlackKingFile, kr = board.m_cBlackKingRank, king = board.BlackKingField();
    if (rank == 6) {
        // Promotions onto the 8th rank: the new figure checks from the promotion field.
        for (const int df : {0, -1, 1}) {
            const int f = file + df;
            if (!IsOnBoard(f, 7))
                continue;
            const int to = FieldOf(f, 7);
            const uint8_t target = fields[to];
            if (df == 0 ? target != 0 : !(target & FIGURE_BLACK) || target == BLACK_KING)
                continue;
            const int emptied = df == 0 ? from : -1;
            if ((kr == 7 || kf == f) && to != king && IsLineEmptyBetween(fields, to, king, emptied)) {
                list.Add(from, to, FIGURE_QUEEN);
                list.Add(from, to, FIGURE_ROOK);
            }
            if (std::abs(kf - f) == std::abs(kr - 7) && to != king && IsLineEmptyBetween(fields, to, king, emptied)) {
                list.Add(from, to, FIGURE_QUEEN);
                list.Add(from, to, FIGURE_BISHOP);
            }
            if (IsKnightJump(to, king))
                list.Add(from, to, FIGURE_KNIGHT);
        }
        return;
    }
    if (rank >= 6)
        return;
    if (fields[from + 8] == 0) {
        if (kr == rank + 2 && std::abs(kf - file) == 1)
            list.Add(from, from + 8);
        if (rank == 1 && fields[from + 16] == 0 && kr == rank + 3 && std::abs(kf - file) == 1)
            list.Add(from, from + 16);
    }
    for (const int df : {-1, 1}) {
        const int f = file + df;
        if (!IsOnBoard(f, rank + 1))
            continue;
        const int to = FieldOf(f, rank + 1);
        const uint8_t target = fields[to];
        if ((target & FIGURE_BLACK) && target != BLACK_KING && kr == rank + 2 && (kf == file || kf == file + 2 * df))
            list.Add(from, to);
    }
    // En passant after the black pawn's double step beside the pawn.
    const TMove& last = board.m_LastMove;
    if (rank != 4 || !board.m_pPrevious || last.m_cFrom >= 64 || last.m_cTo >= 64 || fields[last.m_cTo] != BLACK_PAWN ||
        last.m_cFrom != last.m_cTo + 16 || RankOf(last.m_cTo) != 4 || std::abs(FileOf(last.m_cTo) - file) != 1)
        return;
    const int captured = last.m_cTo, to = captured + 8;
    if (fields[to] != 0)
        return;
    const int df = FileOf(captured) - file;
    bool bChecks = kr == rank + 2 && (kf == file || kf == file + 2 * df);
    if (!bChecks && SharesLine(captured, king)) {
        // The taken pawn uncovers a line: on its rank both pawns are gone.
        uint8_t scratch[64];
        std::copy(fields, fields + 64, scratch);
        scratch[captured] = 0;
        scratch[from] = 0;
        scratch[to] = WHITE_PAWN;
        const int behindNow = FirstFigureBehind(scratch, captured, king);
        const uint8_t mask = LineMask(captured, king);
        bChecks = IsLineEmptyBetween(scratch, captured, king) && behindNow >= 0 && (scratch[behindNow] & mask) == mask;
    }
    if (bChecks)
        list.Add(from, to);
}

} // namespace

bool TChessboard::CanWhiteFigureGiveSafeCheck(uint8_t field)
{
    if (field >= 64 || !(m_cFields[field] & FIGURE_WHITE))
        return false;
    if (!IsWhiteToMove()) {
        // Black passes first; in check there is no pass to make.
        if (m_cBlackKingCheck >= 0 || !HasTrialSlot(*this))
            return false;
        TChessboard* passed = CopyToNextSlot();
        if (!passed->MakeBlackPass())
            return false;
        return passed->CanWhiteFigureGiveSafeCheck(field);
    }
    const uint8_t code = m_cFields[field];
    const int file = FileOf(field), rank = RankOf(field);
    const int king = BlackKingField(), kf = m_cBlackKingFile, kr = m_cBlackKingRank;
    TCheckList list;

    switch (code) {
    case WHITE_KING:
        if (field == 4) {
            // The rook lands on f1 (d1) and checks up the file.
            if (kf == 5 && kr > 0 && IsLineEmptyBetween(m_cFields, 5, king) && CanWhiteCastle<true>(*this))
                list.Add(4, 6);
            if (kf == 3 && kr > 0 && IsLineEmptyBetween(m_cFields, 3, king) && CanWhiteCastle<false>(*this))
                list.Add(4, 2);
        }
        break;
    case WHITE_PAWN: AddPawnChecks(*this, list, field); break;
    case WHITE_BISHOP:
    case WHITE_ROOK:
    case WHITE_QUEEN: AddSliderChecks(*this, list, field, code); break;
    case WHITE_KNIGHT: {
        const TKnightOffsets& jumps = KNIGHT_OFFSETS[field];
        for (int i = 0; i < jumps.m_cCount; ++i) {
            const int to = field + jumps.m_cOffsets[i];
            if (!(m_cFields[to] & FIGURE_WHITE) && IsKnightJump(to, king))
                list.Add(field, to);
        }
        break;
    }
    default: break;
    }

    // Discovered checks: the figure in front of a White slider aimed at the king steps off the line.
    bool bOnKingLine = false;
    if (code != WHITE_QUEEN && SharesLine(field, king) && IsLineEmptyBetween(m_cFields, field, king)) {
        const bool bDiagonal = file != kf && rank != kr;
        const bool bAlreadyChecking = (bDiagonal && code == WHITE_BISHOP) || (!bDiagonal && code == WHITE_ROOK);
        const int behind = FirstFigureBehind(m_cFields, field, king);
        const uint8_t mask = LineMask(field, king);
        bOnKingLine = behind >= 0 && (m_cFields[behind] & mask) == mask;
        if (!bAlreadyChecking && bOnKingLine) {
            TMove moves[MAX_MOVES];
            uint8_t n = 0;
            switch (code) {
            case WHITE_KING: n = GenerateWhiteKingMovesOffBlackKingLine(file, rank, moves); break;
            case WHITE_PAWN: n = GenerateWhitePawnMovesForMateTest(file, rank, moves); break;
            case WHITE_ROOK:
                if (bDiagonal)
                    n = GenerateWhiteRookMoves(field, moves);
                break;
            case WHITE_BISHOP:
                if (!bDiagonal)
                    n = GenerateWhiteBishopMoves(field, moves);
                break;
            case WHITE_KNIGHT: n = GenerateWhiteKnightMoves(file, rank, moves); break;
            default: break;
            }
            for (int i = 0; i < n; ++i)
                list.Add(moves[i].m_cFrom, moves[i].m_cTo, moves[i].m_cPromotion);
        }
    }

    const uint8_t count = RemoveIllegalWhiteMoves(list.m_Moves, list.m_cCount);
    for (int i = 0; i < count; ++i) {
        const TMove& m = list.m_Moves[i];
        if (code == WHITE_KING && KingDistance(m.m_cFrom, m.m_cTo) == 1) {
            // A king step checks only by uncovering the slider behind it, off the line.
            if (!bOnKingLine || IsMoveAlongDirection(m, static_cast<int8_t>(Sign(kf - file)), static_cast<int8_t>(Sign(kr - rank))))
                continue;
        }
        TFieldRestore lifted(*this, m.m_cFrom, 0);
        if (!IsFieldAttackedByBlack(FileOf(m.m_cTo), RankOf(m.m_cTo)))
            return true;
    }
    return false;
}
