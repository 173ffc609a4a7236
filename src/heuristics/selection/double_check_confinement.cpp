// The double-check confinement test of the selection: a white man standing alone between a
// white line piece and the black king steps away with check; the double check and every king
// reply to it must leave the king at most two flights.
#include "analysis/analysis_guards.h"
#include "board/analysis_context.h"
#include "board/geometry.h"
#include "heuristics/selection/selection.h"

#include <cstdlib>

namespace {

// The line piece of a battery on a line of this kind (diagonal or not).
bool IsBatteryPiece(uint8_t code, bool bDiagonal)
{
    return bDiagonal ? code == WHITE_BISHOP || code == WHITE_QUEEN : code == WHITE_ROOK || code == WHITE_QUEEN;
}

struct TFrontMan {
    uint8_t m_cField;
    bool m_bDiagonal; // the battery runs along a diagonal
};

// The single man between the line piece and the king, or NO_FIELD.
uint8_t SingleManBetween(const uint8_t* fields, int piece, int king)
{
    const int d = DirectionBetween(king, piece);
    if (d < 0)
        return NO_FIELD;
    uint8_t found = NO_FIELD;
    for (int s = king + DIRECTION_OFFSET[d]; s != piece; s += DIRECTION_OFFSET[d])
        if (fields[s]) {
            if (found != NO_FIELD)
                return NO_FIELD;
            found = static_cast<uint8_t>(s);
        }
    return found;
}

class TDoubleCheckTest {
public:
    explicit TDoubleCheckTest(TChessboard& board) : m_Board(board), m_cKing(static_cast<uint8_t>(board.BlackKingField())) {}

    void AddFrontMan(uint8_t field, uint8_t lineCode, bool bDiagonal)
    {
        const uint8_t code = m_Board.m_cFields[field];
        if (!(code & FIGURE_WHITE) || !Admits(field, code, lineCode, bDiagonal))
            return;
        for (int i = 0; i < m_cFrontCount; ++i)
            if (m_FrontMen[i].m_cField == field)
                return;
        if (m_cFrontCount < 16)
            m_FrontMen[m_cFrontCount++] = TFrontMan{field, bDiagonal};
    }

    void CollectFromLists()
    {
        const uint8_t* n = m_Board.m_cFigureCounts;
        const uint8_t* f = m_Board.m_cFields;
        const int kf = FileOf(m_cKing), kr = RankOf(m_cKing);
        auto fromPiece = [&](uint8_t piece, bool bDiagonal) {
            if (piece >= 64)
                return;
            const uint8_t man = SingleManBetween(f, piece, m_cKing);
            if (man != NO_FIELD)
                AddFrontMan(man, f[piece], bDiagonal);
        };
        for (int i = 0; i < n[COUNT_WHITE_ROOKS] && i < 2; ++i) {
            const uint8_t r = m_Board.m_cWhiteRooks[i];
            if (r < 64 && (FileOf(r) == kf || RankOf(r) == kr))
                fromPiece(r, false);
        }
        for (int i = 0; i < n[COUNT_WHITE_BISHOPS] && i < 2; ++i) {
            const uint8_t b = m_Board.m_cWhiteBishops[i];
            if (b < 64 && std::abs(FileOf(b) - kf) == std::abs(RankOf(b) - kr))
                fromPiece(b, true);
        }
        const uint8_t q = m_Board.m_cWhiteQueen;
        if (n[COUNT_WHITE_QUEENS] && q < 64 && std::abs(FileOf(q) - kf) == std::abs(RankOf(q) - kr))
            fromPiece(q, true);
    }

    void CollectByScan()
    {
        const uint8_t* f = m_Board.m_cFields;
        for (int d = 0; d < 8; ++d) {
            int first = -1;
            int file = FileOf(m_cKing) + DIRECTION_FILE_STEP[d], rank = RankOf(m_cKing) + DIRECTION_RANK_STEP[d];
            for (; IsOnBoard(file, rank); file += DIRECTION_FILE_STEP[d], rank += DIRECTION_RANK_STEP[d]) {
                const uint8_t code = f[FieldOf(file, rank)];
                if (!code)
                    continue;
                if (first < 0) {
                    first = FieldOf(file, rank);
                    continue;
                }
                if (IsBatteryPiece(code, IsDiagonalDirection(d)))
                    AddFrontMan(static_cast<uint8_t>(first), code, IsDiagonalDirection(d));
                break;
            }
        }
    }

    bool Run()
    {
        if (m_Board.m_bWhiteFigureListsValid)
            CollectFromLists();
        else
            CollectByScan();
        for (int i = 0; i < m_cFrontCount; ++i)
            CollectMoves(m_FrontMen[i]);
        for (int i = 0; i < m_cMoveCount; ++i)
            if (IsConfiningDoubleCheck(m_Moves[i]))
                return true;
        return false;
    }

private:
    TChessboard& m_Board;
    const uint8_t m_cKing;
    TFrontMan m_FrontMen[16];
    int m_cFrontCount = 0;
    TMove m_Moves[MAX_MOVES];
    int m_cMoveCount = 0;

    bool Admits(uint8_t field, uint8_t code, uint8_t lineCode, bool bDiagonal) const
    {
        // A blocked pawn still captures: it is a pawn here like any other.
        switch (IsWhitePawnFigure(code) ? WHITE_PAWN : code) {
        case WHITE_KNIGHT:
        case WHITE_ROOK:
        case WHITE_QUEEN: return true;
        case WHITE_BISHOP:
            if (!bDiagonal)
                return FieldColour(field) == FieldColour(m_cKing);
            return lineCode == WHITE_QUEEN || (lineCode == WHITE_BISHOP && !m_Board.m_bWhiteFigureListsValid);
        case WHITE_PAWN: return RankOf(field) == 6 || (RankOf(field) != RankOf(m_cKing) && CanPawnCaptureToCheck(field));
        default: return false;
        }
    }

    // A pawn below its 7th rank, the king two ranks above it: it can capture onto a field from
    // which it attacks the king.
    bool CanPawnCaptureToCheck(uint8_t pawn) const
    {
        const int pf = FileOf(pawn), pr = RankOf(pawn);
        if (RankOf(m_cKing) != pr + 2)
            return false;
        for (int df : {-1, 1}) {
            const int tf = pf + df;
            if (!IsOnBoard(tf, pr + 1) || std::abs(FileOf(m_cKing) - tf) != 1)
                continue;
            const uint8_t target = FieldOf(tf, pr + 1);
            if (m_Board.m_cFields[target] & FIGURE_BLACK) {
                if (!m_Board.IsFieldPinnedToWhiteKing(pf, pr, tf))
                    return true;
                continue;
            }
            const uint8_t beside = FieldOf(tf, pr);
            const TMove& last = m_Board.m_LastMove;
            if (pr == 4 && !m_Board.m_cFields[target] && (m_Board.m_cFields[beside] & ~FIGURE_BLOCKED) == BLACK_PAWN && m_Board.m_pPrevious &&
                last.m_cTo == beside && last.m_cFrom == beside + 16 &&
                !m_Board.IsWhiteMovePinnedWithFieldEmptied(static_cast<int8_t>(pf), static_cast<int8_t>(pr), static_cast<int8_t>(tf),
                                                           static_cast<int8_t>(pr + 1), beside))
                return true;
        }
        return false;
    }

    void AddMove(const TMove& move)
    {
        for (int i = 0; i < m_cMoveCount; ++i)
            if (AreMovesEqual(m_Moves[i], move))
                return;
        if (m_cMoveCount < MAX_MOVES)
            m_Moves[m_cMoveCount++] = move;
    }

    // The figure of this code, arrived on `to` (its own field `from` emptied), attacks the king.
    bool AttacksKingFrom(uint8_t code, uint8_t from, uint8_t to) const
    {
        const int df = std::abs(FileOf(to) - FileOf(m_cKing)), dr = std::abs(RankOf(to) - RankOf(m_cKing));
        if (to == m_cKing)
            return false;
        switch (code & FIGURE_TYPE_MASK) {
        case FIGURE_KNIGHT: return (df == 1 && dr == 2) || (df == 2 && dr == 1);
        case FIGURE_PAWN: return df == 1 && RankOf(m_cKing) == RankOf(to) + 1;
        default: break;
        }
        const bool bStraight = df == 0 || dr == 0, bDiagonal = df == dr;
        if (!((bStraight && (code & FIGURE_ROOK)) || (bDiagonal && (code & FIGURE_BISHOP))))
            return false;
        return IsLineEmptyBetween(m_Board.m_cFields, to, m_cKing, from);
    }

    // With the front man lifted, the line from the king over its field to the battery piece
    // behind it is still there.
    bool StillHasBatteryBehind(const TFrontMan& man) const
    {
        const int d = DirectionBetween(m_cKing, man.m_cField);
        if (d < 0 || !IsLineEmptyBetween(m_Board.m_cFields, m_cKing, man.m_cField))
            return false;
        for (int s = man.m_cField + DIRECTION_OFFSET[d], file = FileOf(man.m_cField) + DIRECTION_FILE_STEP[d],
                 rank = RankOf(man.m_cField) + DIRECTION_RANK_STEP[d];
             IsOnBoard(file, rank); s += DIRECTION_OFFSET[d], file += DIRECTION_FILE_STEP[d], rank += DIRECTION_RANK_STEP[d])
            if (m_Board.m_cFields[s])
                return IsBatteryPiece(m_Board.m_cFields[s], IsDiagonalDirection(d));
        return false;
    }

    void CollectMoves(const TFrontMan& man)
    {
        const uint8_t field = man.m_cField, code = m_Board.m_cFields[field];
        TMove list[MAX_MOVES];
        uint8_t count = 0;
        // 1. Moves after which the man checks itself.
        const bool bPawn = IsWhitePawnFigure(code);
        if (bPawn)
            count = m_Board.GenerateWhitePawnMoves(FileOf(field), RankOf(field), list);
        else if (code != WHITE_BISHOP || FieldColour(field) == FieldColour(m_cKing))
            count = m_Board.GenerateWhiteFigureMoves(field, list);
        for (uint8_t i = 0; i < count; ++i)
            if ((bPawn && RankOf(field) == 6) || AttacksKingFrom(code, field, list[i].m_cTo))
                AddMove(list[i]);
        // 2. Every other move that opens the battery.
        if (code == WHITE_QUEEN || !StillHasBatteryBehind(man))
            return;
        count = 0;
        if (code == WHITE_KNIGHT)
            count = m_Board.GenerateWhiteKnightMoves(FileOf(field), RankOf(field), list);
        else if (bPawn)
            count = m_Board.GenerateWhitePawnMoves(FileOf(field), RankOf(field), list);
        else if (code == WHITE_ROOK && man.m_bDiagonal)
            count = m_Board.GenerateWhiteRookMoves(field, list);
        else if (code == WHITE_BISHOP && !man.m_bDiagonal)
            count = m_Board.GenerateWhiteBishopMoves(field, list);
        for (uint8_t i = 0; i < count; ++i)
            AddMove(list[i]);
    }

    bool IsConfiningDoubleCheck(const TMove& listed)
    {
        TChessboard* after = m_Board.CopyToNextSlot();
        TMove move = listed;
        if (!after->MakeWhiteMove(move) || after->m_cBlackKingCheck != 64)
            return false;
        if (BlackKingFlightsKingLifted(*after) >= 3)
            return false;
        // Only the fields the king could go to before the double check are looked at.
        for (uint8_t s : KING_NEIGHBOURS[m_cKing]) {
            if (m_Board.m_cFields[s] || m_Board.IsFieldAttackedByWhite(FileOf(s), RankOf(s)))
                continue;
            if (!HasTrialSlot(*after))
                return false;
            TChessboard* reply = after->CopyToNextSlot();
            TMove step{m_cKing, s, 0, 0};
            // The test is of the king's room, not of the game: a legal step fails the check by
            // the flights it leaves, also one after which White can no longer force mate (that
            // board has its fields and king made, all the count reads).
            if (reply->MakeBlackMove<false>(step) != 0 && BlackKingFlightsKingLifted(*reply) >= 3)
                return false;
        }
        return true;
    }
};

} // namespace

bool TChessboard::HasWhiteDoubleCheckConfiningBlackKing(int)
{
    const uint8_t* n = m_cFigureCounts;
    if (m_cWhiteKingCheck == 64 || n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] == 0 || !HasTrialSlot(*this) ||
        m_cBlackKingFile < 0)
        return false;
    TDoubleCheckTest test(*this);
    return test.Run();
}
