// White moves that end on one field, found from the field outwards.
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/tables.h"

#include <cstdlib>

namespace {

// Writes from, to and promotion at out[count] and moves the count on; m_cValue keeps whatever the
// entry held. No bound is checked, so the caller's array must have room for every move found.
void Put(TMove* out, uint8_t& count, int from, int to, uint8_t promotion = 0)
{
    out[count].m_cFrom = static_cast<uint8_t>(from);
    out[count].m_cTo = static_cast<uint8_t>(to);
    out[count].m_cPromotion = promotion;
    ++count;
}

bool IsNextTo(int a, int b)
{
    // The same field is not next to itself, so a king already on the target yields no step.
    return a != b && std::abs(FileOf(a) - FileOf(b)) <= 1 && std::abs(RankOf(a) - RankOf(b)) <= 1;
}

// Every field strictly between two fields of a common line is empty; false off a common line.
bool IsClearLine(const uint8_t* fields, int from, int to, bool straight, bool diagonal)
{
    const int d = DirectionBetween(from, to);
    // The two flags say which kinds of line the figure may use: a rook passes only `straight`, so
    // a target on its diagonal is refused even if the way is empty.
    if (d < 0 || !(IsDiagonalDirection(d) ? diagonal : straight))
        return false;
    return IsLineEmptyBetween(fields, from, to);
}

// The first figure from the target along the direction, or -1 at the edge.
int FirstOnRay(const uint8_t* fields, int target, TDirection d)
{
    int x = target;
    // The table gives the number of steps to the edge, which keeps the walk from wrapping onto
    // another rank or leaving the array.
    for (int k = RAY_LENGTH[target][d]; k > 0; --k) {
        x += DIRECTION_OFFSET[d];
        if (fields[x])
            return x;
    }
    return -1;
}

// Pawn captures onto the target, then en passant when the black pawn on it just made its
// double step.
void PutPawnCaptures(const TChessboard& board, TMove* out, uint8_t& count, int target)
{
    const uint8_t* fields = board.m_cFields;
    const int rank = RankOf(target), file = FileOf(target);
    // White pawns start on rank index 1, so their captures land on index 2 or higher. The guard
    // also keeps target - 9 from going below 0.
    if (rank < 2 || !board.m_cFigureCounts[COUNT_WHITE_PAWNS])
        return;
    // What stands on the target is not tested here, so the caller must pass a field that holds
    // something to take.
    for (int from : {target - 9, target - 7}) {
        // On the edge files one origin would wrap: from target 24, 24 - 9 = 15 lies on the
        // opposite edge and is no capture.
        if ((from == target - 9 && file == 0) || (from == target - 7 && file == 7) || fields[from] != WHITE_PAWN)
            continue;
        if (rank == 7)
            for (uint8_t type : {FIGURE_QUEEN, FIGURE_KNIGHT, FIGURE_ROOK, FIGURE_BISHOP})
                Put(out, count, from, target, type);
        else
            Put(out, count, from, target);
    }
    // Here the target is the field of the pawn to be taken, not the landing field. After a black
    // step from 51 to 35, a white pawn on 36 goes to 43, so the move's m_cTo differs from the
    // target. Without a previous board the last move is not consulted.
    if (rank == 4 && fields[target] == BLACK_PAWN && board.m_pPrevious && board.m_LastMove.m_cFrom == target + 16 &&
        board.m_LastMove.m_cTo == target)
        for (int from : {target - 1, target + 1}) {
            if ((from == target - 1 && file == 0) || (from == target + 1 && file == 7) || fields[from] != WHITE_PAWN)
                continue;
            Put(out, count, from, target + 8);
        }
}

void PutKingStep(const TChessboard& board, TMove* out, uint8_t& count, int target)
{
    // Adjacency alone decides; attacks on the target are not looked at.
    const int king = board.WhiteKingField();
    if (IsNextTo(king, target))
        Put(out, count, king, target);
}

} // namespace

// Looks outwards from the target and reads only the board and the figure counts, so it does not
// depend on the figure lists. The counts merely skip searches that cannot find anything. Moves
// come out as pawns, knights, diagonal movers, straight movers, then the king.
uint8_t TChessboard::GenerateWhiteCapturesOnField(TMove* out, uint8_t target) const
{
    uint8_t count = 0;
    const uint8_t* counts = m_cFigureCounts;
    PutPawnCaptures(*this, out, count, target);
    if (counts[COUNT_WHITE_KNIGHTS]) {
        const TKnightOffsets& row = KNIGHT_OFFSETS[target];
        for (int i = 0; i < row.m_cCount; ++i)
            if (m_cFields[target + row.m_cOffsets[i]] == WHITE_KNIGHT)
                Put(out, count, target + row.m_cOffsets[i], target);
    }
    if (counts[COUNT_WHITE_BISHOPS] + counts[COUNT_WHITE_QUEENS])
        for (TDirection d : {DIR_UP_RIGHT, DIR_DOWN_RIGHT, DIR_DOWN_LEFT, DIR_UP_LEFT}) {
            const int x = FirstOnRay(m_cFields, target, d);
            // The mask test accepts a queen as well as a bishop, and the rook test below does the
            // same. A queen lies on only one ray of the target, so she is written once.
            if (x >= 0 && (m_cFields[x] & WHITE_BISHOP) == WHITE_BISHOP)
                Put(out, count, x, target);
        }
    if (counts[COUNT_WHITE_ROOKS] + counts[COUNT_WHITE_QUEENS])
        for (TDirection d : {DIR_RIGHT, DIR_LEFT, DIR_UP, DIR_DOWN}) {
            const int x = FirstOnRay(m_cFields, target, d);
            if (x >= 0 && (m_cFields[x] & WHITE_ROOK) == WHITE_ROOK)
                Put(out, count, x, target);
        }
    PutKingStep(*this, out, count, target);
    return count;
}

// Works from the figures towards the target, taking their fields from the lists without testing
// m_bWhiteFigureListsValid, so the lists must match the board when this is called.
uint8_t TChessboard::GenerateWhiteCapturesOnFieldByFigureLists(TMove* out, uint8_t target) const
{
    uint8_t count = 0;
    const uint8_t* counts = m_cFigureCounts;
    PutPawnCaptures(*this, out, count, target);
    for (int i = 0; i < counts[COUNT_WHITE_KNIGHTS] && i < 2; ++i) {
        const int from = m_cWhiteKnights[i];
        // A knight's jump is one step by two, so the product is 2: from 1 to 18 it is 1 * 2. No
        // other pair of distances gives 2.
        if (std::abs(FileOf(from) - FileOf(target)) * std::abs(RankOf(from) - RankOf(target)) == 2)
            Put(out, count, from, target);
    }
    if (counts[COUNT_WHITE_QUEENS] && IsClearLine(m_cFields, m_cWhiteQueen, target, true, true))
        Put(out, count, m_cWhiteQueen, target);
    for (int i = 0; i < counts[COUNT_WHITE_ROOKS] && i < 2; ++i)
        if (IsClearLine(m_cFields, m_cWhiteRooks[i], target, true, false))
            Put(out, count, m_cWhiteRooks[i], target);
    for (int i = 0; i < counts[COUNT_WHITE_BISHOPS] && i < 2; ++i)
        if (IsClearLine(m_cFields, m_cWhiteBishops[i], target, false, true))
            Put(out, count, m_cWhiteBishops[i], target);
    PutKingStep(*this, out, count, target);
    return count;
}

uint8_t TChessboard::GenerateLegalWhiteMovesToField(uint8_t target, TMove* out) const
{
    uint8_t count = 0;
    const int check = m_cWhiteKingCheck;
    const int king = WhiteKingField();
    // With no check, or when the target is the checker's own field, all figures are considered.
    // Otherwise the target must lie between king and checker: with the king on 4 and the checker
    // on 60, field 28 blocks, while 27 leaves only a king step.
    if (check >= 0 && check != target) {
        // 64 is tested first, so it never reaches IsFieldBetween as a field.
        if (check == 64 || !IsFieldBetween(target, static_cast<uint8_t>(king), static_cast<uint8_t>(check))) {
            PutKingStep(*this, out, count, target);
            return count;
        }
    }
    const uint8_t* counts = m_cFigureCounts;
    if (counts[COUNT_WHITE_KNIGHTS]) {
        const TKnightOffsets& row = KNIGHT_OFFSETS[target];
        for (int i = 0; i < row.m_cCount; ++i)
            if (m_cFields[target + row.m_cOffsets[i]] == WHITE_KNIGHT)
                Put(out, count, target + row.m_cOffsets[i], target);
    }
    // Both branches look for the same line movers, by the lists when they are valid and otherwise
    // by rays from the target. The order of the moves differs between them.
    if (m_bWhiteFigureListsValid) {
        if (counts[COUNT_WHITE_QUEENS] && IsClearLine(m_cFields, m_cWhiteQueen, target, true, true))
            Put(out, count, m_cWhiteQueen, target);
        for (int i = 0; i < counts[COUNT_WHITE_BISHOPS] && i < 2; ++i)
            if (IsClearLine(m_cFields, m_cWhiteBishops[i], target, false, true))
                Put(out, count, m_cWhiteBishops[i], target);
        for (int i = 0; i < counts[COUNT_WHITE_ROOKS] && i < 2; ++i)
            if (IsClearLine(m_cFields, m_cWhiteRooks[i], target, true, false))
                Put(out, count, m_cWhiteRooks[i], target);
    } else {
        if (counts[COUNT_WHITE_BISHOPS] + counts[COUNT_WHITE_QUEENS])
            for (TDirection d : {DIR_DOWN_LEFT, DIR_UP_LEFT, DIR_DOWN_RIGHT, DIR_UP_RIGHT}) {
                const int x = FirstOnRay(m_cFields, target, d);
                if (x >= 0 && (m_cFields[x] & WHITE_BISHOP) == WHITE_BISHOP)
                    Put(out, count, x, target);
            }
        if (counts[COUNT_WHITE_ROOKS] + counts[COUNT_WHITE_QUEENS])
            for (TDirection d : {DIR_LEFT, DIR_RIGHT, DIR_DOWN, DIR_UP}) {
                const int x = FirstOnRay(m_cFields, target, d);
                if (x >= 0 && (m_cFields[x] & WHITE_ROOK) == WHITE_ROOK)
                    Put(out, count, x, target);
            }
    }
    const int rank = RankOf(target), file = FileOf(target);
    const uint8_t code = m_cFields[target];
    if (rank >= 2 && counts[COUNT_WHITE_PAWNS]) {
        // Serves steps and captures alike: four moves on the last rank, one plain move elsewhere.
        auto promote = [&](int from) {
            if (rank == 7)
                for (uint8_t type : {FIGURE_QUEEN, FIGURE_ROOK, FIGURE_BISHOP, FIGURE_KNIGHT})
                    Put(out, count, from, target, type);
            else
                Put(out, count, from, target);
        };
        // An empty target can be reached by a single step, a double step or en passant. The three
        // exclude each other through what stands on target - 8: a white pawn, nothing, or the
        // black pawn to be taken.
        if (!code) {
            if (m_cFields[target - 8] == WHITE_PAWN)
                promote(target - 8);
            else if (rank == 3 && !m_cFields[target - 8] && m_cFields[target - 16] == WHITE_PAWN)
                Put(out, count, target - 16, target);
            else if (rank == 5 && m_pPrevious && m_LastMove.m_cFrom == target + 8 && m_LastMove.m_cTo == target - 8 &&
                     m_cFields[target - 8] == BLACK_PAWN)
                for (int from : {target - 9, target - 7}) {
                    if ((from == target - 9 && file == 0) || (from == target - 7 && file == 7) || m_cFields[from] != WHITE_PAWN)
                        continue;
                    Put(out, count, from, target);
                }
        } else if (code & FIGURE_BLACK) {
            for (int from : {target - 9, target - 7}) {
                if ((from == target - 9 && file == 0) || (from == target - 7 && file == 7) || m_cFields[from] != WHITE_PAWN)
                    continue;
                promote(from);
            }
        }
    }
    PutKingStep(*this, out, count, target);
    return count;
}
