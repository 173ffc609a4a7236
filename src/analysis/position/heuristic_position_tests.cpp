// Board tests behind the choice of the special heuristics and two verdicts on a White move.
#include "analysis/analysis_guards.h"
#include "board/field_geometry.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/tables.h"

#include <cstdlib>

namespace {

// The fields strictly between two fields of one line hold exactly one figure; its field, else -1.
int SoleFigureBetween(const uint8_t* fields, int from, int to)
{
    // A negative direction means the two fields share no line, and callers get the same -1 as for
    // an empty or crowded one.
    const int d = DirectionBetween(from, to);
    if (d < 0)
        return -1;
    int found = -1;
    // The walk starts one step past from and stops before to, so neither end counts. With from 0
    // and to 3, a figure on 1 alone gives 1, while figures on 1 and 2 give -1.
    for (int s = from + DIRECTION_OFFSET[d]; s != to; s += DIRECTION_OFFSET[d])
        if (fields[s]) {
            if (found >= 0)
                return -1;
            found = s;
        }
    return found;
}

// Bits 3 and 4 of the state hold the value, so it runs from 0 to 3; a state of 0x08 gives 1.
uint8_t EdgeDistance(const TChessboard& board) { return static_cast<uint8_t>((board.m_shState >> 3) & 3); }

int WhiteFigureCount(const uint8_t* n)
{
    return n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS];
}

int BlackFigureCount(const uint8_t* n)
{
    return n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS];
}

} // namespace

// Every White bishop must stand on one field colour and every black pawn on one edge file. Without
// a black pawn pawnFile stays -1 and the answer is false, whereas a missing bishop does not fail
// the test.
bool TChessboard::IsBishopsVersusRookPawnEnding() const
{
    const uint8_t* n = m_cFigureCounts;
    if (BlackFigureCount(n) || n[COUNT_WHITE_QUEENS] || n[COUNT_WHITE_ROOKS] || n[COUNT_WHITE_KNIGHTS] || n[COUNT_WHITE_PAWNS])
        return false;
    int colour = -1, pawnFile = -1;
    for (int s = 0; s < 64; ++s) {
        if (m_cFields[s] == WHITE_BISHOP) {
            if (colour < 0)
                colour = FieldColour(s);
            else if (FieldColour(s) != colour)
                return false;
        } else if (m_cFields[s] == BLACK_PAWN) {
            if (pawnFile < 0)
                pawnFile = FileOf(s);
            else if (FileOf(s) != pawnFile)
                return false;
        }
    }
    return pawnFile == 0 || pawnFile == 7;
}

// Zero is kept for "not this ending", which is why the sum is raised by one. The sum 3 is the
// exception: 2 and 3 both give 3, while 4 gives 5.
uint8_t TChessboard::GetBishopsEndingCornerLimit() const
{
    if (!IsBishopsVersusRookPawnEnding())
        return 0;
    const int a = EDGE_DISTANCE[m_cBlackKingRank & 7] + EDGE_DISTANCE[m_cBlackKingFile & 7];
    return static_cast<uint8_t>(a == 3 ? 3 : a + 1);
}

bool TChessboard::ShouldKeepKingWithinExtEdgeStrictly()
{
    if (!m_cFigureCounts[COUNT_WHITE_QUEENS] || WhiteFigureCount(m_cFigureCounts) < 4 || EdgeDistance(*this) != 1)
        return false;
    // The king is taken off his field for the count, so that a White line which would end at him
    // can also reach the fields behind him. This is why the method cannot be const.
    TFieldRestore lifted(*this, static_cast<uint8_t>(BlackKingField()), 0);
    return CountBlackKingFlightFields() <= 2;
}

// Pure geometry: figures standing in between are not looked at. A king on file 4, rank 7 and a
// queen on file 1, rank 4 differ by 3 both ways and match.
bool TChessboard::IsWhiteDiagonalFigureOnBlackKingDiagonal() const
{
    const int king = BlackKingField();
    auto onDiagonal = [&](int s) {
        return s < 64 && s != king && std::abs(FileOf(s) - FileOf(king)) == std::abs(RankOf(s) - RankOf(king));
    };
    // The figure lists may be read only while their flag is set; otherwise the board itself is
    // scanned. The bound in onDiagonal drops list entries that name no field.
    if (m_bWhiteFigureListsValid) {
        if (m_cFigureCounts[COUNT_WHITE_QUEENS] && onDiagonal(m_cWhiteQueen))
            return true;
        for (int i = 0; i < m_cFigureCounts[COUNT_WHITE_BISHOPS] && i < 2; ++i)
            if (onDiagonal(m_cWhiteBishops[i]))
                return true;
        return false;
    }
    for (int s = 0; s < 64; ++s)
        if ((m_cFields[s] == WHITE_QUEEN || m_cFields[s] == WHITE_BISHOP) && onDiagonal(s))
            return true;
    return false;
}

// Returns the vacated field, or 0xFF when there is no queen. Only the board and the queen count
// change; m_cWhiteQueen keeps the old field, so a caller that wants the queen back must restore
// both the field and the count.
uint8_t TChessboard::TakeOffWhiteQueen()
{
    int field = -1;
    // The stored field is used only if there is exactly one queen and the board confirms it. In
    // other cases the scan takes the queen on the lowest field.
    if (m_cFigureCounts[COUNT_WHITE_QUEENS] == 1 && m_cWhiteQueen < 64 && m_cFields[m_cWhiteQueen] == WHITE_QUEEN) {
        field = m_cWhiteQueen;
    } else {
        for (int s = 0; s < 64 && field < 0; ++s)
            if (m_cFields[s] == WHITE_QUEEN)
                field = s;
    }
    if (field < 0)
        return 0xFF;
    m_cFields[field] = 0;
    --m_cFigureCounts[COUNT_WHITE_QUEENS];
    return static_cast<uint8_t>(field);
}

// Occupied neighbours count as well as empty ones, so the result is not a count of flight fields
// taken away.
uint8_t TChessboard::CountWhiteAttackedNeighbourFields(int file, int rank) const
{
    uint8_t n = 0;
    for (const uint8_t neighbour : KING_NEIGHBOURS[FieldOf(file, rank)])
        n += IsFieldAttackedByWhite(FileOf(neighbour), RankOf(neighbour));
    return n;
}

// Only the rook on the lowest field is judged. False stands both for "key rook" and for "no White
// rook", so the caller cannot tell these apart.
bool TChessboard::PrefersSweepingWhiteRookToKeyRook()
{
    int rook = -1;
    for (int s = 0; s < 64 && rook < 0; ++s)
        if (m_cFields[s] == WHITE_ROOK)
            rook = s;
    if (rook < 0)
        return false;
    // The key rook comes into question only with the rook and the black king both on rank 0, and
    // then only if the king has no flight field.
    if (RankOf(rook) != 0 || m_cBlackKingRank != 0)
        return true;
    if (HasBlackKingFlightFieldFrom(m_cBlackKingFile, m_cBlackKingRank))
        return true;
    // Without black pawns, or with all of them on the rook's or the king's file: the key rook.
    for (int s = 0; s < 64; ++s)
        if (m_cFields[s] == BLACK_PAWN && FileOf(s) != FileOf(rook) && FileOf(s) != m_cBlackKingFile)
            return true;
    return false;
}

// The caller must pass the field of a White slider, since neither its colour nor its type is
// tested in full here. Exactly one figure may stand between it and the king.
bool TChessboard::DoesWhiteSliderPinImmobileBlackFigure(uint8_t field) const
{
    const uint8_t code = m_cFields[field];
    const int king = BlackKingField();
    const int d = DirectionBetween(field, king);
    if (d < 0)
        return false;
    const int between = SoleFigureBetween(m_cFields, field, king);
    if (between < 0)
        return false;
    const uint8_t pinned = m_cFields[between];
    // A black bishop or queen could slide along a diagonal pin and is not immobile, so both are
    // left out. The comparisons rely on the numeric order of the figure codes.
    if (IsDiagonalDirection(d))
        return (code & FIGURE_BISHOP) && pinned > BLACK_BISHOP && pinned != BLACK_QUEEN;
    return (code & FIGURE_ROOK) && pinned >= BLACK_BISHOP && !(pinned & FIGURE_ROOK);
}

int8_t TChessboard::IsReductionToGlobRegPosCandidate() const
{
    const uint8_t* n = m_cFigureCounts;
    if (!n[COUNT_BLACK_PAWNS] || n[COUNT_WHITE_PAWNS] || n[COUNT_WHITE_QUEENS] != 1 || n[COUNT_WHITE_ROOKS] ||
        n[COUNT_WHITE_BISHOPS] || n[COUNT_WHITE_KNIGHTS] || !n[COUNT_BLACK_ROOKS] || EdgeDistance(*this) != 0)
        return 0;
    // A bishop is enough at any number of plies. Without one, two knights are needed and more than
    // 50 plies: 51 passes, 50 does not.
    return (n[COUNT_BLACK_BISHOPS] || (n[COUNT_BLACK_KNIGHTS] >= 2 && m_shPliesLeft > 50)) ? 1 : 0;
}

// The rook must have exactly one open neighbour field and at least one neighbour whose code is
// BLACK_BISHOP or higher. With fewer than three black rooks and queens together that already
// decides.
bool TChessboard::TestBlackRookForForcedMate(uint8_t field)
{
    int neighbours = 0;
    for (const uint8_t neighbour : KING_NEIGHBOURS[field])
        if (m_cFields[neighbour] >= BLACK_BISHOP)
            ++neighbours;
    if (!neighbours || CountOpenNeighbourFieldsRookRule(field) != 1)
        return false;
    if (m_cFigureCounts[COUNT_BLACK_ROOKS] + m_cFigureCounts[COUNT_BLACK_QUEENS] < 3)
        return true;
    for (const uint8_t neighbour : KING_NEIGHBOURS[field])
        if ((m_cFields[neighbour] & 0x88) == 0x88)
            return true;
    // With three or more heavy figures, those with more than one open field are counted. The rook
    // under test has just one and never adds to the count; two others with 4 and 5 open fields
    // make it 2, and the answer is false.
    int free = 0;
    for (int s = 0; s < 64; ++s) {
        if (m_cFields[s] == BLACK_ROOK && CountOpenNeighbourFieldsRookRule(static_cast<uint8_t>(s)) > 1)
            ++free;
        else if (m_cFields[s] == BLACK_QUEEN && CountOpenNeighbourFieldsQueenRule(static_cast<uint8_t>(s)) > 1)
            ++free;
    }
    return free <= 1;
}

// Queens are tried before rooks, and a queen that does not decide leaves the rooks still to be
// tested.
bool TChessboard::TestBlackHeavyFiguresForForcedMate()
{
    if (!m_cFigureCounts[COUNT_BLACK_QUEENS] && !m_cFigureCounts[COUNT_BLACK_ROOKS])
        return false;
    for (int s = 0; s < 64; ++s) {
        if (m_cFields[s] != BLACK_QUEEN || CountOpenNeighbourFieldsQueenRule(static_cast<uint8_t>(s)) != 1)
            continue;
        // A White queen beside the black one weakens the case only if Black has at least two legal
        // captures of her. With none or one the answer stays true. The search keeps the first such
        // queen, by file and then by rank.
        int queen = -1;
        for (int df = -1; df <= 1 && queen < 0; ++df)
            for (int dr = -1; dr <= 1 && queen < 0; ++dr) {
                const int f = FileOf(s) + df, r = RankOf(s) + dr;
                if ((df || dr) && f >= 0 && f <= 7 && r >= 0 && r <= 7 && m_cFields[FieldOf(f, r)] == WHITE_QUEEN)
                    queen = FieldOf(f, r);
            }
        if (queen < 0)
            return true;
        uint8_t takers[32];
        if (ListBlackAttackersOfFieldLegal(FileOf(queen), RankOf(queen), takers) <= 1)
            return true;
    }
    for (int s = 0; s < 64; ++s)
        if (m_cFields[s] == BLACK_ROOK && TestBlackRookForForcedMate(static_cast<uint8_t>(s)))
            return true;
    return false;
}

bool TChessboard::PrefersFFMWithOtherHeuristics(int16_t whiteMaterial, int16_t blackMaterial, uint8_t flights)
{
    if (EdgeDistance(*this) == 0 || flights > 3 || whiteMaterial > blackMaterial)
        return false;
    const int white = WhiteFigureCount(m_cFigureCounts);
    // Imprisoned figures are deducted first: four figures with two imprisoned leave 2 and pass,
    // with one imprisoned they leave 3 and fail.
    if (white - CountImprisonedWhiteFigures() > 2)
        return false;
    if (flights <= 1)
        return true;
    int trapped = 0;
    for (int s = 0; s < 64; ++s) {
        const uint8_t field = static_cast<uint8_t>(s);
        if ((m_cFields[s] == WHITE_BISHOP && IsWhiteBishopTrapped(field)) || (m_cFields[s] == WHITE_ROOK && IsWhiteRookTrapped(field)) ||
            (m_cFields[s] == WHITE_KNIGHT && IsWhiteKnightTrapped(field)))
            ++trapped;
    }
    const int kingsNear = KingDistance(WhiteKingField(), BlackKingField()) <= 2 ? 1 : 0;
    // Reached only with two or three flights. Two figures, one of them trapped, give 1 with
    // distant kings, which is too few; kings at most two fields apart lift it to 2. A queen is
    // never counted as trapped.
    return kingsNear + white - trapped > 1;
}

uint8_t TChessboard::CountMobileWhitePawns() const
{
    uint8_t n = 0;
    for (int s = 8; s < 56; ++s) {
        if (m_cFields[s] != WHITE_PAWN)
            continue;
        const int f = FileOf(s);
        // Only a code with the pawn bit blocks the way ahead; any other figure there leaves the
        // pawn counted as mobile. The file tests stop a wrap: from field 8, s + 7 would be 15, at
        // the far end of the same rank.
        n += !(m_cFields[s + 8] & FIGURE_PAWN) || (f > 0 && (m_cFields[s + 7] & FIGURE_BLACK)) || (f < 7 && (m_cFields[s + 9] & FIGURE_BLACK));
    }
    return n;
}

uint8_t TChessboard::CountImprisonedWhiteFigures()
{
    uint8_t n = 0;
    for (int s = 0; s < 64; ++s) {
        const uint8_t field = static_cast<uint8_t>(s);
        switch (m_cFields[s]) {
        case WHITE_BISHOP: n += IsWhiteBishopImprisoned(field); break;
        case WHITE_ROOK: n += IsWhiteRookImprisoned(field); break;
        // A knight is imprisoned when each of its jumps ends on a stuck White pawn, so the first
        // other target frees it.
        case WHITE_KNIGHT: {
            bool bFree = false;
            const TKnightOffsets& jumps = KNIGHT_OFFSETS[s];
            for (int i = 0; i < jumps.m_cCount && !bFree; ++i) {
                const int t = s + jumps.m_cOffsets[i];
                bFree = !IsStuckWhitePawn(m_cFields, FileOf(t), RankOf(t));
            }
            n += !bFree;
            break;
        }
        default: break;
        }
    }
    return n;
}

// The capture is not played out: the pawns are judged on the board as it stands, with the figure
// still on field.
bool TChessboard::HasUnstoppableWhitePawnAfterSafeCapture(uint8_t field)
{
    if (BlackFigureCount(m_cFigureCounts) > 1 || !WhiteFigureCount(m_cFigureCounts))
        return false;
    if (!IsFieldAttackedByWhite(FileOf(field), RankOf(field)) || IsFieldAttackedByBlack(FileOf(field), RankOf(field)))
        return false;
    if (!m_cFigureCounts[COUNT_WHITE_PAWNS])
        return false;
    for (int s = 8; s < 56; ++s)
        if (m_cFields[s] == WHITE_PAWN && IsWhitePawnUnstoppable(static_cast<uint8_t>(s)))
            return true;
    return false;
}

bool TChessboard::CanBlackCaptureLastMovedWhiteFigure()
{
    const uint8_t t = m_LastMove.m_cTo;
    if (t >= 64)
        return false;
    const uint8_t code = m_cFields[t];
    if (code == WHITE_KING || code == WHITE_PAWN)
        return false;
    const uint8_t* n = m_cFigureCounts;
    if (n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_QUEENS] > 1 && WhiteFigureCount(n) > 3)
        return false;
    const int king = BlackKingField();
    // The board already shows the moved figure on t, so what it captured can be read only from the
    // previous position. Without one, the move is treated as no capture.
    const uint8_t taken = m_pPrevious ? m_pPrevious->m_cFields[t] : 0;
    if ((taken & FIGURE_TYPE_MASK) >= FIGURE_BISHOP)
        return false;
    if (taken && KingDistance(king, t) == 1)
        return false;
    // Without a check, or with the moved figure giving it, any black capture on t will do. The
    // king himself suffices if he is adjacent and White does not cover t.
    if (m_cBlackKingCheck < 0 || m_cBlackKingCheck == t) {
        if (KingDistance(king, t) != 1 || IsFieldAttackedByWhite(FileOf(t), RankOf(t))) {
            uint8_t attacker;
            return FindBlackAttackerOfField(FileOf(t), RankOf(t), &attacker);
        }
        return true;
    }
    // Another figure gives check, so a capture on t by anything but the king would leave that
    // check standing.
    if (KingDistance(king, t) != 1)
        return false;
    // With the king still on his field he would hide t from a checking line. A White rook on 4
    // checking a king on 28 also covers 36 once he is lifted.
    TFieldRestore lifted(*this, static_cast<uint8_t>(king), 0);
    return !IsFieldAttackedByWhiteByScan(FileOf(t), RankOf(t));
}
