// Black mobility without making moves: can a black figure move at all, is it walled in by its
// own men, are all black figures immobile, and the counts around the black king the candidate
// evaluation asks. Sliders are judged by their neighbour fields: one that cannot take one step
// cannot move. Nothing is allocated; a figure lifted for a test is put back on every exit.
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/pin_rule.h"
#include "board/tables.h"

#include <algorithm>

namespace {

// Neighbour steps: the two on the same rank, the two on the same file, then the four diagonals.
constexpr int ORTHOGONAL[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
constexpr int DIAGONAL[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};

// Some on-board neighbour in the steps holds no black figure.
template <int nSteps>
bool HasOpenNeighbour(const TChessboard& board, int file, int rank, const int (&steps)[nSteps][2])
{
    // A field with a white figure counts as open, because it can be captured. Pins are ignored
    // here; HasPinSafeOpenNeighbour is the variant that respects them.
    for (const auto& step : steps) {
        const int f = file + step[0], r = rank + step[1];
        if (IsOnBoard(f, r) && !(board.m_cFields[FieldOf(f, r)] & FIGURE_BLACK))
            return true;
    }
    return false;
}

bool HasOpenKnightJump(const TChessboard& board, int field)
{
    const TKnightOffsets& jumps = KNIGHT_OFFSETS[field];
    // The offsets are added without a board test, so the table must list for each field only jumps
    // that stay on the board.
    for (int i = 0; i < jumps.m_cCount; ++i)
        if (!(board.m_cFields[field + jumps.m_cOffsets[i]] & FIGURE_BLACK))
            return true;
    return false;
}

// An on-board neighbour in the steps that is open and that the figure may step to (pin-safe).
template <int nSteps>
bool HasPinSafeOpenNeighbour(const TChessboard& board, int field, const int (&steps)[nSteps][2])
{
    const int file = FileOf(field), rank = RankOf(field);
    for (const auto& step : steps) {
        const int f = file + step[0], r = rank + step[1];
        // The board test has to come first, as the field index is valid only for a file and rank
        // on the board. The pin test comes last and is asked only for fields that are open.
        if (IsOnBoard(f, r) && !(board.m_cFields[FieldOf(f, r)] & FIGURE_BLACK) &&
            !IsBlackFigureHeldByPin(board, field, FieldOf(f, r)))
            return true;
    }
    return false;
}

// A neighbour or jump target blocks a figure of the immobility test when it lies off the board
// or holds a black figure other than the king.
bool BlocksForImmobility(uint8_t code) { return (code & FIGURE_BLACK) && code != BLACK_KING; }

template <int nSteps>
bool AreNeighboursBlocking(const TChessboard& board, int file, int rank, const int (&steps)[nSteps][2])
{
    // One empty field, white figure or black king among the neighbours is enough for false. On
    // field 0 three of the four diagonal steps leave the board, so field 9 alone decides.
    for (const auto& step : steps) {
        const int f = file + step[0], r = rank + step[1];
        if (IsOnBoard(f, r) && !BlocksForImmobility(board.m_cFields[FieldOf(f, r)]))
            return false;
    }
    return true;
}

} // namespace

// Pins do not count in this test, except for whatever the king's flight test does itself.
// CanBlackFigureStep asks a similar question with pins respected.
bool TChessboard::CanBlackFigureOnFieldMove(int8_t file, int8_t rank)
{
    if (!IsOnBoard(file, rank))
        return false;
    switch (m_cFields[FieldOf(file, rank)]) {
    case BLACK_KING:
        // The king's stored coordinates are used instead of the arguments, so they must agree with
        // the board.
        return HasBlackKingFlightFieldFrom(m_cBlackKingFile, m_cBlackKingRank);
    case BLACK_PAWN: {
        if (rank == 0)
            return false;
        const int below = FieldOf(file, rank - 1);
        // A double step needs this field empty too, so it requires no test of its own.
        if (m_cFields[below] == 0)
            return true;
        // The file tests keep the index from wrapping to another rank. For a pawn on field 24
        // below is 16, and 15 would be the far end of the rank beneath.
        if ((file > 0 && (m_cFields[below - 1] & FIGURE_WHITE)) || (file < 7 && (m_cFields[below + 1] & FIGURE_WHITE)))
            return true;
        // En passant after a white double step beside the pawn.
        if (rank != 3)
            return false;
        // The target of an en passant capture is empty, so the capture test above cannot see it. A
        // pawn on 27 beside a white pawn on 28 may capture only if the last move was 12 to 28; a
        // white pawn that arrived in another way gives no such right.
        const TMove& last = m_LastMove;
        if (file > 0 && m_cFields[FieldOf(file - 1, 3)] == WHITE_PAWN && last.m_cFrom == FieldOf(file - 1, 1) &&
            last.m_cTo == FieldOf(file - 1, 3))
            return true;
        return file < 7 && m_cFields[FieldOf(file + 1, 3)] == WHITE_PAWN && last.m_cFrom == FieldOf(file + 1, 1) &&
               last.m_cTo == FieldOf(file + 1, 3);
    }
    case BLACK_BISHOP:
        return HasOpenNeighbour(*this, file, rank, DIAGONAL);
    case BLACK_ROOK:
        return HasOpenNeighbour(*this, file, rank, ORTHOGONAL);
    case BLACK_QUEEN:
        return HasNeighbourWithoutBlackFigure(file, rank);
    case BLACK_KNIGHT:
        return HasOpenKnightJump(*this, FieldOf(file, rank));
    default:
        return false;
    }
}

uint8_t TChessboard::CountBlackNonPawnsNextToBlackKing() const
{
    int count = 0;
    for (int r = m_cBlackKingRank - 1; r <= m_cBlackKingRank + 1; ++r)
        for (int f = m_cBlackKingFile - 1; f <= m_cBlackKingFile + 1; ++f) {
            if (!IsOnBoard(f, r))
                continue;
            const uint8_t code = m_cFields[FieldOf(f, r)];
            if ((code & FIGURE_BLACK) && code != BLACK_PAWN)
                ++count;
        }
    // The king itself was counted.
    return static_cast<uint8_t>(count > 0 ? count - 1 : 0);
}

bool TChessboard::HasBlackFigureNextToBlackKing() const
{
    // The neighbour list leaves out the king's own field, so nothing has to be subtracted here,
    // unlike in the count above. Pawns count as well.
    for (const uint8_t neighbour : KING_NEIGHBOURS[BlackKingField()])
        if (m_cFields[neighbour] & FIGURE_BLACK)
            return true;
    return false;
}

uint8_t TChessboard::CountBlackPawnsInBox5x5(uint8_t field) const
{
    int count = 0;
    const int file = FileOf(field), rank = RankOf(field);
    // The box is clipped at the edges and includes the field itself. Around field 0 it shrinks to
    // files 0 to 2 and ranks 0 to 2, nine fields in all.
    for (int r = std::max(0, rank - 2); r <= std::min(7, rank + 2); ++r)
        for (int f = std::max(0, file - 2); f <= std::min(7, file + 2); ++f)
            count += m_cFields[FieldOf(f, r)] == BLACK_PAWN;
    return static_cast<uint8_t>(count);
}

// The argument fieldToEmpty must be a real field, since it is read and written without a check. An
// empty range of files or ranks gives false.
bool TChessboard::IsWhiteAttackInFileRange(int8_t firstFile, int8_t lastFile, int8_t lastRank, uint8_t fieldToEmpty)
{
    const uint8_t saved = m_cFields[fieldToEmpty];
    m_cFields[fieldToEmpty] = 0;
    bool bAttacked = false;
    // The loops end through their conditions and not by a return, so the line that puts the figure
    // back is reached in every case.
    for (int f = firstFile; f <= lastFile && !bAttacked; ++f)
        for (int r = 0; r <= lastRank && !bAttacked; ++r)
            bAttacked = IsFieldAttackedByWhiteByScan(f, r);
    m_cFields[fieldToEmpty] = saved;
    return bAttacked;
}

template <bool bXRays>
uint8_t TChessboard::SumWhiteAttackersOfBlackKingNeighbours() const
{
    // An attacker counts once for each neighbour field it attacks, so a rook bearing on three of
    // them adds 3. Neighbours occupied by black figures are included. The list is overwritten for
    // each field, as only its length is used.
    int sum = 0;
    uint8_t attackers[32];
    for (const uint8_t neighbour : KING_NEIGHBOURS[BlackKingField()]) {
        const int f = FileOf(neighbour), r = RankOf(neighbour);
        if constexpr (bXRays)
            sum += ListWhiteAttackersOfFieldInclKingWithXRay(f, r, attackers);
        else
            sum += ListWhiteAttackersWithPinFlags(f, r, attackers);
    }
    return static_cast<uint8_t>(sum);
}

// The template body is visible only in this source file, so these instantiations provide the code
// for callers elsewhere.
template uint8_t TChessboard::SumWhiteAttackersOfBlackKingNeighbours<false>() const;
template uint8_t TChessboard::SumWhiteAttackersOfBlackKingNeighbours<true>() const;

uint8_t TChessboard::SumWhiteAttackersOfBlackKingNeighbours() const
{
    return SumWhiteAttackersOfBlackKingNeighbours<false>();
}

uint8_t TChessboard::SumWhiteAttackersOfBlackKingNeighboursWithXRays() const
{
    return SumWhiteAttackersOfBlackKingNeighbours<true>();
}

bool TChessboard::CanBishopStepInward(uint8_t field) const
{
    // Anything but a white bishop on the field is treated as a black one, so the caller has to
    // pass a field that holds a bishop.
    const bool bWhite = m_cFields[field] == WHITE_BISHOP;
    const uint8_t ownColour = bWhite ? FIGURE_WHITE : FIGURE_BLACK;
    const int file = FileOf(field), rank = RankOf(field);
    for (int df = -1; df <= 1; df += 2)
        for (int dr = -1; dr <= 1; dr += 2) {
            const int f = file + df, r = rank + dr;
            // Only the inner six by six fields count as inward, and a field with an enemy figure
            // is accepted as a capture. From field 0 the one candidate is 9; a bishop on the rim
            // outside the corners has at most two.
            if (f < 1 || f > 6 || r < 1 || r > 6 || (m_cFields[FieldOf(f, r)] & ownColour))
                continue;
            const bool bHeld = bWhite ? IsWhiteFigureHeldByPin(*this, field, FieldOf(f, r))
                                      : IsBlackFigureHeldByPin(*this, field, FieldOf(f, r));
            if (!bHeld)
                return true;
        }
    return false;
}

// The walk starts one step beyond the given field and runs to the edge, passing over figures on
// the way. At least one of the steps must be nonzero, or the loop would never leave the board.
uint8_t TChessboard::CountFieldsNotHeldByBlackOnRay(int8_t file, int8_t rank, int8_t fileStep, int8_t rankStep) const
{
    int count = 0;
    uint8_t attackers[32];
    for (int f = file + fileStep, r = rank + rankStep; IsOnBoard(f, r); f += fileStep, r += rankStep) {
        const uint8_t n = ListBlackAttackersOfFieldWithPinFlags(f, r, attackers);
        bool bHeld = false;
        for (int i = 0; i < n && !bHeld; ++i) {
            // The low six bits are the attacker's field; the mask removes the pin flag stored with
            // it.
            const uint8_t attacker = attackers[i] & 63;
            uint8_t protector;
            // Only a lone pawn that nothing protects leaves the field free; a blocked pawn
            // attacks like any other.
            bHeld = !IsBlackPawnFigure(m_cFields[attacker]) ||
                    FindBlackAttackerOfFieldWithPinFlag(FileOf(attacker), RankOf(attacker), &protector);
        }
        // Each attacker is judged by itself, so a field attacked only by two unprotected pawns is
        // still counted. A single attacker of another kind, or one protected pawn, takes it out of
        // the count.
        count += !bHeld;
    }
    return static_cast<uint8_t>(count);
}

bool TChessboard::HasNeighbourWithoutBlackFigure(int8_t file, int8_t rank) const
{
    return HasOpenNeighbour(*this, file, rank, ORTHOGONAL) || HasOpenNeighbour(*this, file, rank, DIAGONAL);
}

// True also comes back for a field off the board, an empty field, a white figure and the black
// king, so it does not prove that a walled-in figure stands there.
bool TChessboard::IsBlackFigureWalledIn(int8_t file, int8_t rank) const
{
    if (!IsOnBoard(file, rank))
        return true;
    const int field = FieldOf(file, rank);
    const uint8_t code = m_cFields[field];
    if (code == BLACK_KNIGHT)
        return !HasOpenKnightJump(*this, field);
    if (code == BLACK_PAWN) {
        // The rank test comes first, because on rank 0 the index field - 8 would be negative. Past
        // this line the pawn is blocked in front and only a capture can free it.
        if (rank == 0 || m_cFields[field - 8] == 0)
            return false;
        return !((file > 0 && (m_cFields[field - 9] & FIGURE_WHITE)) || (file < 7 && (m_cFields[field - 7] & FIGURE_WHITE)));
    }
    if (code == BLACK_KING || !(code & FIGURE_BLACK))
        return true;
    // The two bit tests do not exclude each other: a code with both bits is tried on straight and
    // diagonal steps, and one open neighbour of either sort is enough.
    if ((code & FIGURE_ROOK) && HasOpenNeighbour(*this, file, rank, ORTHOGONAL))
        return false;
    if ((code & FIGURE_BISHOP) && HasOpenNeighbour(*this, file, rank, DIAGONAL))
        return false;
    return true;
}

bool TChessboard::HasBlackFigureOpenNeighbour(uint8_t field) const
{
    const uint8_t code = m_cFields[field];
    if (code == BLACK_KNIGHT)
        return HasOpenKnightJump(*this, field);
    // The colour is checked before the bit tests below, because those bits alone would not tell a
    // white line figure from a black one.
    if (!(code & FIGURE_BLACK))
        return false;
    const int file = FileOf(field), rank = RankOf(field);
    if ((code & FIGURE_BISHOP) && HasOpenNeighbour(*this, file, rank, DIAGONAL))
        return true;
    return (code & FIGURE_ROOK) && HasOpenNeighbour(*this, file, rank, ORTHOGONAL);
}

bool TChessboard::IsBlackBishopDiagonallyAdjacent(int8_t file, int8_t rank) const
{
    for (const auto& step : DIAGONAL) {
        const int f = file + step[0], r = rank + step[1];
        if (IsOnBoard(f, r) && m_cFields[FieldOf(f, r)] == BLACK_BISHOP)
            return true;
    }
    return false;
}

bool TChessboard::CanBlackFigureStep(uint8_t field)
{
    const int file = FileOf(field), rank = RankOf(field);
    switch (m_cFields[field]) {
    case BLACK_KING:
        return HasBlackKingFlightFieldFrom(m_cBlackKingFile, m_cBlackKingRank);
    case BLACK_PAWN:
        if (rank == 0)
            return false;
        // Each target has its own pin test, since a pinned pawn may still move along the line of
        // the pin: one pinned on its file can step forward but not capture.
        if (m_cFields[field - 8] == 0 && !IsBlackFigureHeldByPin(*this, field, field - 8))
            return true;
        if (file > 0 && (m_cFields[field - 9] & FIGURE_WHITE) && !IsBlackFigureHeldByPin(*this, field, field - 9))
            return true;
        return file < 7 && (m_cFields[field - 7] & FIGURE_WHITE) && !IsBlackFigureHeldByPin(*this, field, field - 7);
    case BLACK_BISHOP:
        return HasPinSafeOpenNeighbour(*this, field, DIAGONAL);
    case BLACK_ROOK:
        return HasPinSafeOpenNeighbour(*this, field, ORTHOGONAL);
    case BLACK_QUEEN:
        return HasPinSafeOpenNeighbour(*this, field, ORTHOGONAL) || HasPinSafeOpenNeighbour(*this, field, DIAGONAL);
    // One target is enough for the pin test, as the answer is the same for every jump. That the
    // first listed jump may hold a black figure does not matter; the open jump was already
    // established.
    case BLACK_KNIGHT:
        // A jump never runs along a king line: a pinned knight cannot move at all.
        return HasOpenKnightJump(*this, field) && !IsBlackFigureHeldByPin(*this, field, field + KNIGHT_OFFSETS[field].m_cOffsets[0]);
    default:
        return false;
    }
}

// The answer is true when a black figure that blocks this one can itself step away, which would
// open a field for it. It covers knights, bishops, rooks and queens; any other code gives false.
bool TChessboard::CanBlackNeighbourFreeFigure(uint8_t field)
{
    const uint8_t code = m_cFields[field];
    const int file = FileOf(field), rank = RankOf(field);
    if (code == BLACK_KNIGHT) {
        const TKnightOffsets& jumps = KNIGHT_OFFSETS[field];
        for (int i = 0; i < jumps.m_cCount; ++i) {
            const int target = field + jumps.m_cOffsets[i];
            if ((m_cFields[target] & FIGURE_BLACK) && CanBlackFigureStep(static_cast<uint8_t>(target)))
                return true;
        }
        return false;
    }
    if (code != BLACK_BISHOP && code != BLACK_ROOK && code != BLACK_QUEEN)
        return false;
    auto frees = [&](const int(&step)[2]) {
        const int f = file + step[0], r = rank + step[1];
        // The field two steps out must be on the board, and this also proves that the neighbour
        // between is on it before it is read. A bishop on field 0 has neighbour 9 with 18 behind
        // it. For a rook on file 6 the neighbour on file 7 does not count, as file 8 is off the
        // board.
        return IsOnBoard(f + step[0], r + step[1]) && (m_cFields[FieldOf(f, r)] & FIGURE_BLACK) &&
               CanBlackFigureStep(FieldOf(f, r));
    };
    if (code & FIGURE_BISHOP)
        for (const auto& step : DIAGONAL)
            if (frees(step))
                return true;
    if (code & FIGURE_ROOK)
        for (const auto& step : ORTHOGONAL)
            if (frees(step))
                return true;
    return false;
}

// The first figure that could move, or that a neighbour could free, ends the scan with false.
// Pawns and the king fall to the default case and are not examined, so a Black side with nothing
// else gives true.
bool TChessboard::AreAllBlackFiguresImmobile(TSmallFieldSet& scratch)
{
    for (int field = 0; field < 64; ++field) {
        const uint8_t code = m_cFields[field];
        const int file = FileOf(field), rank = RankOf(field);
        switch (code) {
        case BLACK_BISHOP:
            // The figure must pass two tests: its neighbours block it now, and no blocking
            // neighbour can step out of the way. The second is asked only if the first holds.
            if (!AreNeighboursBlocking(*this, file, rank, DIAGONAL) || CanBlackNeighbourFreeFigure(static_cast<uint8_t>(field)))
                return false;
            break;
        case BLACK_ROOK:
            if (!AreNeighboursBlocking(*this, file, rank, ORTHOGONAL) || CanBlackNeighbourFreeFigure(static_cast<uint8_t>(field)))
                return false;
            break;
        case BLACK_QUEEN: {
            // The shallow queen test: the king is no wall, and no deeper escape search.
            TSmallFieldSet escape;
            // Each queen starts with an empty escape set, so nothing found for one queen reaches
            // the next. The caller's scratch set, however, is handed to the test of every queen.
            escape.Clear();
            if (!IsBlackQueenImmobile(static_cast<int8_t>(file), static_cast<int8_t>(rank), scratch, escape, 0, 0) ||
                CanBlackNeighbourFreeFigure(static_cast<uint8_t>(field)))
                return false;
            break;
        }
        case BLACK_KNIGHT: {
            const TKnightOffsets& jumps = KNIGHT_OFFSETS[field];
            // The black king on a jump target does not block, because he may move away, so such a
            // knight already makes the answer false. Unlike the line figures, a blocked knight is
            // not checked for neighbours that could free it.
            for (int i = 0; i < jumps.m_cCount; ++i)
                if (!BlocksForImmobility(m_cFields[field + jumps.m_cOffsets[i]]))
                    return false;
            break;
        }
        default:
            break;
        }
    }
    return true;
}
