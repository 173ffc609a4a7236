// How tightly the black king is boxed in: the flight counts behind SH_ASSERTBLACKKINGSURROUNDED
// and the promoted-figure test of the promoted-figure heuristics. Every routine leaves the
// position as it found it: a lifted king or a figure taken off for a count is put back.
#include "analysis/king/king_box.h"

#include "board/board_guards.h"
#include "board/chessboard.h"
#include "board/field_words.h"
#include "board/geometry.h"
#include "board/ray_fields.h"
#include "board/tables.h"
#include "board/white_attack_sets.h"
#include "problems/chess_problem.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

namespace {

bool IsEdgeField(int field)
{
    return FileOf(field) == 0 || FileOf(field) == 7 || RankOf(field) == 0 || RankOf(field) == 7;
}

bool IsBlackFigure(uint8_t code) { return (code & FIGURE_BLACK) != 0; }

int WhitePieces(const TChessboard& b)
{
    const uint8_t* n = b.m_cFigureCounts;
    return static_cast<int8_t>(n[COUNT_WHITE_QUEENS]) + static_cast<int8_t>(n[COUNT_WHITE_ROOKS]) +
           static_cast<int8_t>(n[COUNT_WHITE_BISHOPS]) + static_cast<int8_t>(n[COUNT_WHITE_KNIGHTS]);
}

int BlackPieces(const TChessboard& b)
{
    const uint8_t* n = b.m_cFigureCounts;
    return static_cast<int8_t>(n[COUNT_BLACK_QUEENS]) + static_cast<int8_t>(n[COUNT_BLACK_ROOKS]) +
           static_cast<int8_t>(n[COUNT_BLACK_BISHOPS]) + static_cast<int8_t>(n[COUNT_BLACK_KNIGHTS]);
}

// The neighbours of the field (bits in KING_NEIGHBOURS order) without a black figure that White
// does not attack, batteries included with bThrough. The box is asked as a whole: its fields
// share the attackers.
template <bool bThrough>
unsigned OpenUnattackedNeighbours(const TChessboard& board, int field)
{
    const TKingNeighbours& box = KING_NEIGHBOURS[field];
    // The colour bit of each neighbour in place of a branch per field: a box holds black and
    // free fields mixed as the search goes.
    unsigned open = 0;
    for (int i = 0; i < box.m_cCount; ++i)
        open |= static_cast<unsigned>(!IsBlackFigure(board.m_cFields[box.m_cFields[i]])) << i;
    if (!open)
        return 0;
    if constexpr (bThrough)
        return board.BoxFieldsNotAttackedByWhiteThroughWhiteFigure(field, open);
    return board.BoxFieldsNotAttackedByWhite(field, open);
}

// The box's flights as a set of fields, the king lifted: OpenUnattackedNeighbours<true> on
// 64-bit sets, so the king's and pawns' cover and each knight's jumps take their fields off in
// one operation and no neighbour order is kept up. Where a list cannot be trusted the neighbour
// walk answers.
uint64_t BoxFlightFields(const TChessboard& board, int king)
{
    const uint8_t* fields = board.m_cFields;
    const uint8_t* counts = board.m_cFigureCounts;
    const uint64_t black = FieldsOfColour<FIGURE_BLACK>(fields);
    uint64_t open = KING_STEP_FIELDS[king] & ~black;
    if (!open)
        return 0;
    const int knights = counts[COUNT_WHITE_KNIGHTS];
    auto byWalk = [&] {
        const TKingNeighbours& box = KING_NEIGHBOURS[king];
        uint64_t set = 0;
        for (unsigned bits = OpenUnattackedNeighbours<true>(board, king); bits; bits &= bits - 1)
            set |= uint64_t(1) << box.m_cFields[std::countr_zero(bits)];
        return set;
    };
    const bool bListed =
        board.m_bWhiteFigureListsValid && knights <= 2 &&
        (knights < 1 || (board.m_cWhiteKnights[0] < 64 && fields[board.m_cWhiteKnights[0]] == WHITE_KNIGHT)) &&
        (knights < 2 || (board.m_cWhiteKnights[1] < 64 && fields[board.m_cWhiteKnights[1]] == WHITE_KNIGHT)) &&
        IsOnBoard(board.m_cWhiteKingFile, board.m_cWhiteKingRank);
    if (!bListed) [[unlikely]]
        return byWalk();
    for (int k = 0; k < knights; ++k)
        open &= ~KNIGHT_JUMP_FIELDS[board.m_cWhiteKnights[k]];
    // A pawn on the first rank takes nothing, as in the field test.
    const uint64_t pawns = FieldsWithCode(fields, WHITE_PAWN);
    const uint64_t takers = pawns & ~RANK_1_FIELDS;
    open &= ~(KING_AREA_FIELDS[FieldOf(board.m_cWhiteKingFile, board.m_cWhiteKingRank)] | (takers & ~FILE_H_FIELDS) << 9 |
              (takers & ~FILE_A_FIELDS) << 7);
    if (!open)
        return 0;
    // A slider reaches a target on its line through at most one white figure other than a pawn.
    const uint64_t occupied = OccupiedFields(fields), stoppers = black | pawns;
    const bool bOnBoard = ForEachListedWhiteSlider(board, [&](uint8_t from, bool bDiagonal, bool bStraight) __attribute__((always_inline)) {
        const uint64_t lines = (bDiagonal ? DIAGONAL_LINE_FIELDS[from] : 0) | (bStraight ? STRAIGHT_LINE_FIELDS[from] : 0);
        for (uint64_t reach = open & lines; reach; reach &= reach - 1) {
            const uint64_t between = FIELDS_BETWEEN[std::countr_zero(reach)][from] & occupied;
            if (!(between & stoppers) && !(between & (between - 1)))
                open ^= reach & (0 - reach);
        }
    });
    return bOnBoard ? open : byWalk();
}

constexpr uint64_t EDGE_FIELDS = 0xFF818181818181FFull;

// The box count of a flight set: all of them, or with bEdgeWeighted the edge flights at half.
template <bool bEdgeWeighted>
uint8_t FlightSetCount(uint64_t flights)
{
    const int n = CountBits(flights);
    return static_cast<uint8_t>(bEdgeWeighted ? n - CountBits(flights & EDGE_FIELDS) / 2 : n);
}

uint8_t ListFlightSet(uint64_t flights, uint8_t* list)
{
    uint8_t n = 0;
    for (; flights; flights &= flights - 1)
        list[n++] = static_cast<uint8_t>(std::countr_zero(flights));
    return n;
}

// The free, unattacked neighbours of (file, rank), the black king already lifted.
template <bool bEdgeWeighted>
uint8_t CountOpenNeighbours(const TChessboard& board, int file, int rank)
{
    const int field = FieldOf(file, rank);
    const uint8_t* neighbours = KING_NEIGHBOURS[field].m_cFields;
    int n = 0, e = 0;
    for (unsigned open = OpenUnattackedNeighbours<false>(board, field); open; open &= open - 1) {
        ++n;
        e += IsEdgeField(neighbours[std::countr_zero(open)]);
    }
    return static_cast<uint8_t>(bEdgeWeighted ? n - e / 2 : n);
}

// Whether more than n neighbours of (file, rank) are free and unattacked, the black king already
// lifted: the walk stops once the rest of the ring cannot change the answer.
bool HasMoreOpenNeighboursThan(const TChessboard& board, int file, int rank, int n)
{
    const TKingNeighbours& ring = KING_NEIGHBOURS[FieldOf(file, rank)];
    int open = 0;
    for (int i = 0; i < ring.m_cCount; ++i) {
        const uint8_t neighbour = ring.m_cFields[i];
        if (!IsBlackFigure(board.m_cFields[neighbour]) && !board.IsFieldAttackedByWhite(FileOf(neighbour), RankOf(neighbour))) {
            if (++open > n)
                return true;
        } else if (open + ring.m_cCount - 1 - i <= n) {
            return false;
        }
    }
    return false;
}

} // namespace

// The flight list of the box count: neighbours of the (lifted) king that hold no black figure
// and that White does not attack, batteries included.
uint8_t ListBoxFlights(const TChessboard& board, uint8_t* list)
{
    const int king = FieldOf(board.m_cBlackKingFile, board.m_cBlackKingRank);
    const TKingNeighbours& box = KING_NEIGHBOURS[king];
    const unsigned open = OpenUnattackedNeighbours<true>(board, king);
    uint8_t n = 0;
    for (unsigned bits = open; bits; bits &= bits - 1)
        list[n++] = box.m_cFields[std::countr_zero(bits)];
    return n;
}

template <bool bEdgeWeighted>
uint8_t FlightCount(const uint8_t* list, uint8_t n)
{
    if constexpr (!bEdgeWeighted)
        return n;
    int e = 0;
    for (int i = 0; i < n; ++i)
        e += IsEdgeField(list[i]);
    return static_cast<uint8_t>(n - e / 2);
}

template uint8_t FlightCount<false>(const uint8_t*, uint8_t);
template uint8_t FlightCount<true>(const uint8_t*, uint8_t);

TFlightCountsAroundKing::TFlightCountsAroundKing(TChessboard& board) : m_Board(board)
{
    TFieldRestore lifted(board, static_cast<uint8_t>(board.BlackKingField()), 0);
    uint64_t attacked;
    m_bSet = FieldsAttackedByWhite(board, attacked);
    if (m_bSet)
        m_nOpen = ~attacked & ~FieldsOfColour<FIGURE_BLACK>(board.m_cFields);
}

template <bool bEdgeWeighted>
uint8_t TFlightCountsAroundKing::From(int file, int rank) const
{
    if (!m_bSet)
        return bEdgeWeighted ? m_Board.CountFreeFieldsAroundWithEdgeHalf(file, rank) : m_Board.CountBlackKingFlightFieldsFrom(file, rank);
    return FlightSetCount<bEdgeWeighted>(KING_STEP_FIELDS[FieldOf(file, rank)] & m_nOpen);
}

template uint8_t TFlightCountsAroundKing::From<false>(int, int) const;
template uint8_t TFlightCountsAroundKing::From<true>(int, int) const;

bool TChessboard::CanFigureEnterBlackKingZone() const
{
    const TChessboard& board = *this;
    const int kf = board.m_cBlackKingFile, kr = board.m_cBlackKingRank;
    for (const uint8_t neighbour : KING_NEIGHBOURS[FieldOf(kf, kr)]) {
        const int f = FileOf(neighbour), r = RankOf(neighbour);
        if (IsBlackFigure(board.m_cFields[neighbour]))
            continue;
        uint8_t figures[16];
        const uint8_t n = board.ListBlackAttackersOfFieldLegal(f, r, figures);
        for (int i = 0; i < n; ++i)
            if (!IsBlackPawnFigure(board.m_cFields[figures[i] & 63]))
                return true;
    }
    return false;
}

uint8_t TChessboard::CountFreeFieldsTwoFromBlackKingUpTo3() const
{
    // The ring's sixteen fields asked as a whole: they share the attackers.
    return static_cast<uint8_t>(std::min(CountBits(SecondRingFieldsNotAttackedByWhite(BlackKingField())), 3));
}

namespace {

bool IsWhiteRookOrQueen(uint8_t code)
{
    return code == WHITE_ROOK || code == WHITE_QUEEN;
}

// The line through (file, rank0..7) or (file0..7, rank): the field on the black king's line,
// then the first figure each way.
template <bool bFile>
bool IsLineCoveredByWhiteRook(const TChessboard& board, int line)
{
    if (line < 0 || line > 7)
        return false;
    const int along = bFile ? board.m_cBlackKingRank : board.m_cBlackKingFile;
    auto at = [&](int i) { return board.m_cFields[bFile ? FieldOf(line, i) : FieldOf(i, line)]; };
    if (IsWhiteRookOrQueen(at(along)))
        return true;
    for (int i = along + 1; i < 8; ++i)
        if (at(i)) {
            if (IsWhiteRookOrQueen(at(i)))
                return true;
            break;
        }
    for (int i = along - 1; i >= 0; --i)
        if (at(i))
            return IsWhiteRookOrQueen(at(i));
    return false;
}

template <bool bEdgeWeighted>
uint8_t CountBoxFlights(TChessboard& board, uint8_t a, int8_t mode)
{
    const uint8_t* n = board.m_cFigureCounts;
    const int wQ = n[COUNT_WHITE_QUEENS], wR = n[COUNT_WHITE_ROOKS];
    const int kf = board.m_cBlackKingFile, kr = board.m_cBlackKingRank;
    uint8_t list[8];
    uint8_t count;
    uint8_t r;
    {
        TFieldRestore lifted(board, static_cast<uint8_t>(board.BlackKingField()), 0);
        uint64_t flights = BoxFlightFields(board, FieldOf(kf, kr));
        r = FlightSetCount<bEdgeWeighted>(flights);
        // The list (in field order: what reads it does not depend on the order) only past the
        // allowance.
        count = 0;
        if (r > a) {
            count = ListFlightSet(flights, list);
            bool bRecount = true;
            if (r == 4 && a == 3 && wQ + wR >= 1) {
                bRecount = false;
                if (wQ > 0 && IsCornerPocketInFieldList(list, count))
                    return 3;
                int perFile[8] = {}, perRank[8] = {};
                for (int i = 0; i < count; ++i) {
                    ++perFile[FileOf(list[i])];
                    ++perRank[RankOf(list[i])];
                }
                int lineFile = -1, lineRank = -1;
                for (int i = 0; i < 8 && lineFile < 0; ++i)
                    if (perFile[i] == 3)
                        lineFile = i;
                if (lineFile < 0)
                    for (int i = 0; i < 8 && lineRank < 0; ++i)
                        if (perRank[i] == 3)
                            lineRank = i;
                if ((lineFile < 0 && lineRank < 0) || lineFile == kf || lineRank == kr) {
                    bRecount = true;
                } else {
                    const bool bFileCase = lineFile >= 0;
                    const int s = bFileCase ? (lineFile > kf ? 1 : -1) : (lineRank > kr ? 1 : -1);
                    const int next = bFileCase ? FieldOf(kf + s, kr) : FieldOf(kf, kr + s);
                    bool bAllEdge = true;
                    for (int i = 0; i < count; ++i)
                        bAllEdge = bAllEdge && IsEdgeField(list[i]);
                    if (IsEdgeField(next) && bAllEdge)
                        return 3;
                    if (bFileCase ? board.IsFileCoveredByWhiteRook(kf + 2 * s) : board.IsRankCoveredByWhiteRook(kr + 2 * s))
                        return 3;
                    if (wQ >= 1 && wQ + wR >= 2 && !board.CanFigureEnterBlackKingZone())
                        return 3;
                    bRecount = true;
                }
            }
            if (bRecount) {
                // Black figures next to the king that only the king defends and White attacks
                // twice are as good as gone. Each is taken off as it is found, so a figure that
                // only such a neighbour defended is tested without it.
                uint8_t removedField[8], removedCode[8], removed = 0;
                board.m_cBlackKingFile = 15;
                for (const uint8_t field : KING_NEIGHBOURS[FieldOf(kf, kr)]) {
                    const int f = FileOf(field), rr = RankOf(field);
                    if (!IsBlackFigure(board.m_cFields[field]) || board.IsFieldAttackedByBlack(f, rr))
                        continue;
                    uint8_t attackers[16];
                    if (board.ListWhiteAttackersWithPinFlags(f, rr, attackers) >= 2) {
                        removedField[removed] = field;
                        removedCode[removed++] = board.m_cFields[field];
                        board.m_cFields[field] = 0;
                    }
                }
                board.m_cBlackKingFile = static_cast<int8_t>(kf);
                // With nothing taken off the board is the one just counted: the list stands.
                if (removed) {
                    flights = BoxFlightFields(board, FieldOf(kf, kr));
                    r = FlightSetCount<bEdgeWeighted>(flights);
                    count = ListFlightSet(flights, list);
                    for (int i = 0; i < removed; ++i)
                        board.m_cFields[removedField[i]] = removedCode[i];
                }
            }
        }
    }
    if (r <= a || mode == 0)
        return r;
    if (mode == -2) {
        const int d = r - a;
        const bool bLightMaterial = WhitePieces(board) < 3 && wQ + wR < 2;
        if (d >= 3)
            return r;
        if (d == 1 && bLightMaterial)
            return r;
        if (d == 2) {
            if (bLightMaterial)
                return r;
            TSmallFieldSet defenders;
            if (board.ListBlackFiguresDefendingBlackKingZone(defenders) > 0)
                return r;
            bool bQueenNear = false;
            auto tryQueen = [&](int q) {
                const int qf = FileOf(q), qr = RankOf(q);
                const int df = std::abs(qf - kf), dr = std::abs(qr - kr);
                if (std::max(df, dr) <= 2)
                    return true;
                if (df <= 1) {
                    // The queen's file up to the rank next to the king on the queen's side.
                    const int s = qr > kr ? 1 : -1;
                    bool bFree = true;
                    for (int i = qr - s; i != kr + s && i != kr; i -= s)
                        bFree = bFree && board.m_cFields[FieldOf(qf, i)] == 0;
                    if (bFree)
                        return true;
                }
                if (dr <= 1) {
                    const int s = qf > kf ? 1 : -1;
                    bool bFree = true;
                    for (int i = qf - s; i != kf + s && i != kf; i -= s)
                        bFree = bFree && board.m_cFields[FieldOf(i, qr)] == 0;
                    if (bFree)
                        return true;
                }
                if (std::abs(df - dr) <= 2) {
                    const int sf = (kf > qf) - (kf < qf), sr = (kr > qr) - (kr < qr);
                    for (int f = qf + sf, rr = qr + sr; IsOnBoard(f, rr); f += sf, rr += sr) {
                        if (std::max(std::abs(f - kf), std::abs(rr - kr)) <= 1)
                            return true;
                        if (board.m_cFields[FieldOf(f, rr)])
                            break;
                        if (sf == 0 && sr == 0)
                            break;
                    }
                }
                return false;
            };
            if (board.m_bWhiteFigureListsValid) {
                if (wQ > 0 && board.m_cWhiteQueen < 64)
                    bQueenNear = tryQueen(board.m_cWhiteQueen);
            } else {
                for (int q = 0; q < 64 && !bQueenNear; ++q)
                    if (board.m_cFields[q] == WHITE_QUEEN)
                        bQueenNear = tryQueen(q);
            }
            if (!bQueenNear)
                return r;
        }
    }
    // Dead ends: every flight leads to a field with as few flights again.
    const TFlightCountsAroundKing around(board);
    for (int i = 0; i < count; ++i) {
        const int f = FileOf(list[i]), rr = RankOf(list[i]);
        const uint8_t k = around.From<bEdgeWeighted>(f, rr);
        const bool bPasses =
            k <= a || (k == a + 1 && ((wQ > 0 && board.CanWhiteQueenLandSupportedNextTo(f, rr)) ||
                                      (IsEdgeField(list[i]) && wQ + wR >= 1 && WhitePieces(board) >= 3 &&
                                       BlackPieces(board) == 0)));
        if (!bPasses) {
            if (wQ + wR < 3)
                return r;
            if (n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] > 2 && board.CountFreeFieldsTwoFromBlackKingUpTo3() < 3)
                return 0;
            return r;
        }
    }
    return 0;
}

} // namespace

bool IsCornerPocketInFieldList(const uint8_t* fields, uint8_t count)
{
    static const int edgeDistance[8] = {0, 1, 2, 3, 3, 2, 1, 0};
    bool bCorner = false;
    int nextToCorner = 0;
    int remembered = -1;
    for (int i = 0; i < count; ++i) {
        const int f = FileOf(fields[i]), r = RankOf(fields[i]);
        const int df = edgeDistance[f], dr = edgeDistance[r];
        if (df == 0 && dr == 0) {
            bCorner = true;
        } else if (std::min(df, dr) == 0 && std::max(df, dr) == 1) {
            ++nextToCorner;
            remembered = fields[i];
        }
    }
    if (!bCorner || nextToCorner == 0)
        return false;
    if (nextToCorner >= 2)
        return true;
    for (int i = 0; i < count; ++i) {
        const int field = fields[i];
        const int f = FileOf(field), r = RankOf(field);
        const bool bEdgeNotCorner = IsEdgeField(field) && !((f == 0 || f == 7) && (r == 0 || r == 7));
        if (field != remembered && bEdgeNotCorner && KingDistance(field, remembered) == 1)
            return true;
    }
    return false;
}

bool TChessboard::IsFileCoveredByWhiteRook(int file) const
{
    return IsLineCoveredByWhiteRook<true>(*this, file);
}

bool TChessboard::IsRankCoveredByWhiteRook(int rank) const
{
    return IsLineCoveredByWhiteRook<false>(*this, rank);
}

uint8_t TChessboard::CountBlackKingFlightFields() const
{
    return CountOpenNeighbours<false>(*this, m_cBlackKingFile, m_cBlackKingRank);
}

uint8_t TChessboard::CountBlackKingFlightFieldsFrom(int file, int rank) const
{
    TChessboard& board = const_cast<TChessboard&>(*this);
    TFieldRestore lifted(board, static_cast<uint8_t>(board.BlackKingField()), 0);
    return CountOpenNeighbours<false>(board, file, rank);
}

uint8_t TChessboard::CountFreeFieldsAroundWithEdgeHalf(int file, int rank) const
{
    TChessboard& board = const_cast<TChessboard&>(*this);
    TFieldRestore lifted(board, static_cast<uint8_t>(board.BlackKingField()), 0);
    return CountOpenNeighbours<true>(board, file, rank);
}

bool TChessboard::HasBlackKingMoreFlightFieldsThan(uint8_t n) const
{
    TChessboard& board = const_cast<TChessboard&>(*this);
    const int king = board.BlackKingField();
    TFieldRestore lifted(board, static_cast<uint8_t>(king), 0);
    // Against a few figures without pawns (the bare endings) White's attacks as one set cost
    // less than the field tests the walk would make; against more men the walk, which stops
    // early, costs less.
    const uint8_t* counts = m_cFigureCounts;
    const int lines = 2 * counts[COUNT_WHITE_QUEENS] + counts[COUNT_WHITE_ROOKS] + counts[COUNT_WHITE_BISHOPS];
    if (uint64_t attacked; counts[COUNT_WHITE_PAWNS] == 0 && lines <= 2 && FieldsAttackedByWhite(board, attacked))
        return CountBits(KING_STEP_FIELDS[king] & ~FieldsOfColour<FIGURE_BLACK>(board.m_cFields) & ~attacked) > n;
    return HasMoreOpenNeighboursThan(board, m_cBlackKingFile, m_cBlackKingRank, n);
}

bool TChessboard::HasMoreBlackKingFlightsThan(uint8_t n)
{
    TFieldRestore lifted(*this, static_cast<uint8_t>(BlackKingField()), 0);
    const uint8_t* neighbours = KING_NEIGHBOURS[BlackKingField()].m_cFields;
    int count = 0;
    bool bEdgeCounted = false;
    for (unsigned open = OpenUnattackedNeighbours<false>(*this, BlackKingField()); open; open &= open - 1) {
        if (IsEdgeField(neighbours[std::countr_zero(open)])) {
            // All edge flights together count as one.
            if (bEdgeCounted)
                continue;
            bEdgeCounted = true;
        }
        if (++count > n)
            return true;
    }
    return false;
}

uint8_t TChessboard::HasBlackKingCentralFlight()
{
    for (const uint8_t neighbour : KING_NEIGHBOURS[BlackKingField()]) {
        const int f = FileOf(neighbour), r = RankOf(neighbour);
        if (f < 2 || f > 5 || r < 2 || r > 5)
            continue;
        bool bAttacked;
        {
            TFieldRestore lifted(*this, static_cast<uint8_t>(BlackKingField()), 0);
            bAttacked = IsFieldAttackedByWhiteByScan(f, r);
        }
        if (!bAttacked)
            return 1;
    }
    return 0;
}

bool TChessboard::HasUndefendedBlackFigureNextToKing() const
{
    const int whiteKing = WhiteKingField();
    for (const uint8_t neighbour : KING_NEIGHBOURS[BlackKingField()]) {
        const int f = FileOf(neighbour), r = RankOf(neighbour);
        const uint8_t field = neighbour;
        if (m_cFields[field] < 0x82 || IsFieldAttackedByBlackExceptKing(f, r))
            continue;
        if (KingDistance(field, whiteKing) == 1) {
            uint8_t capturer;
            if (FindWhiteAttackerOfField(f, r, &capturer))
                return true;
            continue;
        }
        uint8_t capturers[16];
        const uint8_t n = ListWhiteAttackersOfFieldWithXRays(f, r, capturers);
        if (n > 1)
            for (int i = 0; i < n; ++i)
                if (capturers[i] < 64)
                    return true;
    }
    return false;
}

uint8_t TChessboard::CountBlackKingBoxFlights(uint8_t allowance, int8_t mode)
{
    return CountBoxFlights<false>(*this, allowance, mode);
}

uint8_t TChessboard::CountBlackKingBoxFlightsEdgeWeighted(uint8_t allowance, int8_t mode)
{
    return CountBoxFlights<true>(*this, allowance, mode);
}

bool TChessboard::IsPromotedBlackFigureNotReplacingQueen(int8_t field) const
{
    if (m_shPliesLeft == m_shPliesAtRoot && (!m_pPrevious || !m_pProblem || !m_pProblem->m_bSolvingFromPosition))
        return false;
    int t = static_cast<uint8_t>(field);
    const TChessboard* promotionFrom = nullptr; // the board Black promoted from
    if (m_LastMove.m_cTo == t) {
        t = m_LastMove.m_cFrom;
        // Only a free pawn on that field can have made this move as a promotion.
        if (m_pPrevious && m_pPrevious->m_cFields[t] == BLACK_PAWN)
            promotionFrom = m_pPrevious;
    }
    for (const TChessboard* x = this; !promotionFrom;) {
        const TChessboard* g = x->m_pPrevious;
        const TChessboard* p = g ? g->m_pPrevious : nullptr;
        if (!p)
            return false;
        if (p->m_LastMove.m_cTo == t) {
            t = p->m_LastMove.m_cFrom;
            if (!p->m_pPrevious)
                return false;
            if (IsBlackPawnFigure(p->m_pPrevious->m_cFields[t])) {
                promotionFrom = p->m_pPrevious;
                break;
            }
        }
        x = p;
    }
    // White's move before the promotion: it did not take a queen there, or it took one that
    // had itself just captured.
    const TChessboard* z = promotionFrom->m_pPrevious;
    if (!z)
        return false; // the line starts with the promotion: no board to tell, so no cut
    const uint8_t taken = z->m_cFields[promotionFrom->m_LastMove.m_cTo];
    if ((taken & FIGURE_QUEEN) != FIGURE_QUEEN)
        return true;
    const TChessboard* v = z->m_pPrevious;
    return !v || v->m_cFields[z->m_LastMove.m_cTo] != 0;
}
