// Counts and small predicates about the black king's surroundings that the cut-off rules
// weigh: who bears on the king's zone, who crowds it, whether the White king can step into
// opposition, whether Black's pieces are walled in.
#include "board/field_words.h"
#include "board/geometry.h"
#include "board/white_attack_sets.h"
#include "heuristics/probes/probes_internal.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

using namespace probes;

namespace {

// The box includes the king's own field, so a predicate that would match him has to exclude him
// itself. Being a plain function pointer, it cannot capture anything.
uint8_t CountInBox(const TChessboard& board, int radius, bool (*wanted)(uint8_t))
{
    int n = 0;
    ForEachBoxField(board.BlackKingField(), radius, [&](int s) { n += wanted(board.m_cFields[s]); });
    return static_cast<uint8_t>(n);
}

// Every field of the list on the board holds a black figure other than the king.
bool AreFieldsHeldByBlack(const TChessboard& board, int file, int rank, const int (*steps)[2], int count)
{
    for (int i = 0; i < count; ++i) {
        const int f = file + steps[i][0], r = rank + steps[i][1];
        // Steps off the board count as blocked: a bishop on c8 needs black men only on b7 and d7.
        // A neighbouring black king does not count as a blocker.
        if (!IsOnBoard(f, r))
            continue;
        const uint8_t code = board.m_cFields[FieldOf(f, r)];
        if (!IsBlackCode(code) || code == BLACK_KING)
            return false;
    }
    return true;
}

constexpr int DIAGONAL_STEPS[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
constexpr int STRAIGHT_STEPS[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
constexpr int KNIGHT_STEPS[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};

} // namespace

uint8_t TChessboard::CountWhiteAttackersOfBlackKingZone() const
{
    TSmallFieldSet attackers;
    for (const uint8_t neighbour : KING_NEIGHBOURS[BlackKingField()]) {
        uint8_t list[16];
        const uint8_t n = ListWhiteAttackersOfFieldLegal(FileOf(neighbour), RankOf(neighbour), list);
        // Attackers are gathered in one set over all the neighbours, so the answer is the size of
        // that set and not a sum of hits. Masking to six bits leaves the bare field number.
        for (int i = 0; i < n && i < 16; ++i)
            attackers.Add(static_cast<uint8_t>(list[i] & 63));
    }
    return attackers.m_cCount;
}

uint8_t TChessboard::CountBlackKingSecondRingFields(uint8_t /*ring*/)
{
    const int king = BlackKingField();
    // One set of White's attacks answers every field, where it can be had: a ring field counts
    // where a free neighbour of the king steps onto it (the neighbours it shares with the king
    // are the fields between).
    if (static_cast<unsigned>(king) < 64) [[likely]] {
        uint64_t attacked, free = 0;
        bool bSet;
        {
            TFieldRestore lifted(*this, static_cast<uint8_t>(king), 0);
            bSet = FieldsAttackedByWhite(*this, attacked);
            if (bSet)
                free = ~FieldsOfColour<FIGURE_BLACK>(m_cFields) & ~attacked;
        }
        if (bSet) {
            uint64_t reach = 0;
            // Each turn takes the lowest free neighbour, adds the fields one king step from it,
            // and clears its bit.
            for (uint64_t neighbours = KING_STEP_FIELDS[king] & free; neighbours != 0; neighbours &= neighbours - 1)
                reach |= KING_STEP_FIELDS[std::countr_zero(neighbours)];
            // The neighbours reach each other and the king's own field, which can itself look free
            // because he was lifted. All of these are cut away so that only the second ring is
            // counted.
            const uint64_t inner = KING_STEP_FIELDS[king] | uint64_t(1) << king;
            return static_cast<uint8_t>(CountBits(reach & free & ~inner));
        }
    }
    // The earlier lift ended with its scope, so this field-by-field path lifts the king again and
    // keeps him off until it returns.
    TFieldRestore lifted(*this, static_cast<uint8_t>(king), 0);
    auto isFree = [&](int s) { return !IsBlackCode(m_cFields[s]) && !IsFieldAttackedByWhite(FileOf(s), RankOf(s)); };
    TSmallFieldSet freeNeighbours;
    for (const uint8_t neighbour : KING_NEIGHBOURS[king])
        if (isFree(neighbour))
            freeNeighbours.Add(neighbour);
    uint8_t count = 0;
    ForEachBoxField(king, 2, [&](int s) {
        if (KingDistance(s, king) != 2 || !isFree(s))
            return;
        TSmallFieldSet between;
        GetKingStepFieldsBetween(static_cast<uint8_t>(s), static_cast<uint8_t>(king), between);
        // One free field between is enough, and the break keeps a ring field from counting twice.
        // From e4, g4 can be reached over f3, f4 or f5, but g6 only over f5.
        for (int i = 0; i < between.m_cCount; ++i)
            if (freeNeighbours.Contains(between.m_cFields[i])) {
                ++count;
                break;
            }
    });
    return count;
}

bool TChessboard::CanWhiteKingApproachBlackKing()
{
    const int whiteKing = WhiteKingField(), blackKing = BlackKingField();
    // From distance 3 a single step can bring the kings to distance 2, with one field between
    // them.
    if (KingDistance(whiteKing, blackKing) != 3)
        return false;
    // True when Black's last move was made by his king; the field he left matters in the flight
    // test below.
    const bool bLastKingMove = m_LastMove.m_cTo == blackKing && m_LastMove.m_cFrom != m_LastMove.m_cTo;
    for (const uint8_t step : KING_NEIGHBOURS[whiteKing]) {
        if (KingDistance(step, blackKing) != 2 || IsWhiteCode(m_cFields[step]))
            continue;
        bool bAttacked;
        {
            TFieldRestore lifted(*this, static_cast<uint8_t>(whiteKing), 0);
            // The black king can be ignored as an attacker, since the step ends two fields away
            // from him. The white king is lifted so that he does not shield the field he steps to.
            bAttacked = IsFieldAttackedByBlackExceptKing(FileOf(step), RankOf(step));
        }
        if (bAttacked)
            continue;
        // Made anew for each step, so every trial starts from the same position and an early
        // return restores it too.
        TPositionRestore restore(*this);
        const uint16_t plies = m_shPliesLeft;
        m_cFields[whiteKing] = 0;
        // A black figure on the field is captured: it has to be lifted before the king is placed
        // there.
        if (m_cFields[step])
            LiftFigure(step);
        PlaceFigure(step, WHITE_KING);
        uint8_t flights;
        bool bCameBackAttacked = false;
        {
            TFieldRestore king(*this, static_cast<uint8_t>(blackKing), 0);
            flights = CountBlackKingFlightFields();
            if (flights == 1 && bLastKingMove)
                bCameBackAttacked = IsFieldAttackedByWhite(FileOf(m_LastMove.m_cFrom), RankOf(m_LastMove.m_cFrom));
        }
        // No flight passes at once. A single flight passes if Black's last move was not a king
        // move, or if White does not attack the field the king came from.
        if (flights == 0 || (flights == 1 && (!bLastKingMove || !bCameBackAttacked))) {
            // The step has used up a ply, so Black's checks are asked with one fewer left. The old
            // value goes back at once, as the next step starts from the same depth.
            m_shPliesLeft = static_cast<uint16_t>(plies - 1);
            const bool bBlackChecks = CanBlackGiveCheck();
            m_shPliesLeft = plies;
            if (!bBlackChecks)
                return true;
        }
    }
    return false;
}

bool TChessboard::HasBlackPawnNextToBlackKing() const
{
    return CountInBox(*this, 1, [](uint8_t c) { return IsBlackPawnFigure(c); }) > 0;
}

bool TChessboard::HasFewBlackMenAroundBlackKing() const
{
    const int men = CountInBox(*this, 1, [](uint8_t c) { return IsBlackCode(c) && c != BLACK_KING; });
    const int king = BlackKingField();
    const bool bFileEdge = FileOf(king) == 0 || FileOf(king) == 7, bRankEdge = RankOf(king) == 0 || RankOf(king) == 7;
    // The limit follows the number of neighbours: in a corner with three no man is allowed, on an
    // edge with five at most one, elsewhere with eight at most three.
    if (bFileEdge && bRankEdge)
        return men == 0;
    return men < (bFileEdge || bRankEdge ? 2 : 4);
}

uint8_t TChessboard::CountBlackPiecesNextToBlackKing() const
{
    if (BlackOfficers(*this) == 0)
        return 0;
    return CountInBox(*this, 1, [](uint8_t c) { return IsBlackPieceCode(c); });
}

uint8_t TChessboard::CountBlackPawnsInBlackKingZone() const
{
    if (m_cFigureCounts[COUNT_BLACK_PAWNS] == 0)
        return 0;
    return CountInBox(*this, 2, [](uint8_t c) { return IsBlackPawnFigure(c); });
}

uint8_t TChessboard::CountBlackFiguresBesideBlackKing() const
{
    if (BlackOfficers(*this) + m_cFigureCounts[COUNT_BLACK_PAWNS] == 0)
        return 0;
    return CountInBox(*this, 1, [](uint8_t c) { return IsBlackCode(c) && c != BLACK_KING; });
}

// Pawns and the king are passed over, so a board without black pieces gives true. One piece with a
// way out settles the answer as false. The same `visited` set is handed on for every queen.
bool TChessboard::AreBlackPiecesWalledIn(TSmallFieldSet& visited)
{
    for (int s = 0; s < 64; ++s) {
        const int f = FileOf(s), r = RankOf(s);
        bool bWalled = true;
        switch (m_cFields[s]) {
        // For bishop and rook the first step in each direction decides, as a line blocked there is
        // blocked altogether. A white figure on it could be taken, so it does not wall the piece
        // in.
        case BLACK_BISHOP: bWalled = AreFieldsHeldByBlack(*this, f, r, DIAGONAL_STEPS, 4); break;
        case BLACK_ROOK: bWalled = AreFieldsHeldByBlack(*this, f, r, STRAIGHT_STEPS, 4); break;
        case BLACK_KNIGHT: bWalled = AreFieldsHeldByBlack(*this, f, r, KNIGHT_STEPS, 8); break;
        case BLACK_QUEEN: {
            TSmallFieldSet escape;
            bWalled = IsBlackQueenImmobile(static_cast<int8_t>(f), static_cast<int8_t>(r), visited, escape, 0, 0);
            break;
        }
        default: break;
        }
        if (!bWalled)
            return false;
    }
    return true;
}

bool TChessboard::DidWhiteCaptureLeaveBlackPiecesWalledIn()
{
    if (!m_pPrevious || m_LastMove.m_cTo >= 64)
        return false;
    // The target field is read from the position before the move. A black piece standing there
    // also shows that White made the move, since Black cannot land on his own piece.
    if (!IsBlackPieceCode(m_pPrevious->m_cFields[m_LastMove.m_cTo]))
        return false;
    if (BlackOfficers(*this) == 0)
        return true;
    TSmallFieldSet visited;
    return AreBlackPiecesWalledIn(visited);
}

// Follows all eight lines from the field and fails at the first field White does not control. If
// black men or the edge close every line at once, nothing is tested and the answer is true.
bool TChessboard::AreLinesFromFieldControlledByWhite(uint8_t field)
{
    if (field >= 64)
        return false;
    for (int d = 0; d < 8; ++d) {
        int s = field;
        for (int n = RAY_LENGTH[field][d]; n > 0; --n) {
            s += DIRECTION_OFFSET[d];
            const uint8_t code = m_cFields[s];
            // A black figure ends the line untested, while a white one is tested first and ends
            // the line afterwards.
            if (IsBlackCode(code))
                break;
            const int f = FileOf(s), r = RankOf(s);
            // Cover by a white pawn is enough by itself, whatever Black has bearing on the field.
            // Any other white attack counts only if Black does not attack the field too.
            bool bCovered = CanWhitePawnCaptureOnField(static_cast<int8_t>(f), static_cast<int8_t>(r));
            if (!bCovered && IsFieldAttackedByWhite(f, r)) {
                // The figure on the starting field is lifted for this question, so it neither
                // counts as a defender of its own lines nor blocks other black figures behind it.
                TFieldRestore lifted(*this, field, 0);
                bCovered = !IsFieldAttackedByBlack(f, r);
            }
            if (!bCovered)
                return false;
            if (code)
                break;
        }
    }
    return true;
}
