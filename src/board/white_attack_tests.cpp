// Is a field attacked by White, the attacker lists behind the check states, and small helpers
// over attacker lists.
#include "board/attacker_scan.h"
#include "board/chessboard.h"
#include "board/field_words.h"
#include "board/geometry.h"
#include "board/ray_fields.h"
#include "board/tables.h"
#include "board/white_attack_sets.h"

#include <array>
#include <bit>
#include <cstdlib>
#include <type_traits>

namespace {

constexpr uint8_t WHITE_DIAGONAL = WHITE_BISHOP; // code & mask == mask: bishop or queen
constexpr uint8_t WHITE_STRAIGHT = WHITE_ROOK;   // rook or queen

// The sides a white pawn could take on a field from: bit 0 from the left (down-left), bit 1 from
// the right; none below the third rank.
constexpr unsigned PawnTakingSides(int file, int rank)
{
    return rank >= 2 ? (file > 0 ? 1u : 0u) | (file < 7 ? 2u : 0u) : 0u;
}

// The same for each field of the board, one load in place of the rank and file tests.
constexpr std::array<uint8_t, 64> PAWN_TAKING_SIDES = [] {
    std::array<uint8_t, 64> table{};
    for (int field = 0; field < 64; ++field)
        table[field] = static_cast<uint8_t>(PawnTakingSides(FileOf(field), RankOf(field)));
    return table;
}();

// King, pawns and knights: the part every white attack test shares, inlined into each (a black
// king move asks it for its field).
[[gnu::always_inline]] inline bool AttackedByWhiteKing(const TChessboard& board, int file, int rank)
{
    return std::abs(board.m_cWhiteKingFile - file) <= 1 && std::abs(board.m_cWhiteKingRank - rank) <= 1;
}

// A white pawn takes on the field from the sides given (PawnTakingSides).
[[gnu::always_inline]] inline bool AttackedByWhitePawnFrom(const uint8_t* fields, int field, unsigned sides)
{
    return ((sides & 1) && fields[field - 9] == WHITE_PAWN) || ((sides & 2) && fields[field - 7] == WHITE_PAWN);
}

// The knights by the fields that hold one: four compares in place of eight jumps.
[[gnu::always_inline]] inline bool AttackedByWhiteKnight(const TChessboard& board, int field)
{
    return board.m_cFigureCounts[COUNT_WHITE_KNIGHTS] &&
           (FieldsWithCode(board.m_cFields, WHITE_KNIGHT) & KNIGHT_JUMP_FIELDS[field]) != 0;
}

[[gnu::always_inline]] inline bool AttackedByWhitePawnOrKnight(const TChessboard& board, int file, int rank)
{
    const int field = file + 8 * rank;
    // No pawn count is asked: the scan must hold while a caller's emptied or filled field leaves
    // the counts behind the fields. A file or rank off the board gets its sides worked out.
    const unsigned sides = ((file | rank) & ~7) ? PawnTakingSides(file, rank) : PAWN_TAKING_SIDES[field];
    return AttackedByWhitePawnFrom(board.m_cFields, field, sides) || AttackedByWhiteKnight(board, field);
}

[[gnu::always_inline]] inline bool AttackedByWhiteKingPawnOrKnight(const TChessboard& board, int file, int rank)
{
    return AttackedByWhiteKing(board, file, rank) || AttackedByWhitePawnOrKnight(board, file, rank);
}

// The directions a slider moves along, as a range of TDirection (the diagonals come first):
// a constant range makes the test of a pair's direction one compare.
struct TSliderLines {
    int m_nFirst, m_nCount;
};
constexpr TSliderLines QUEEN_LINES{DIR_UP_RIGHT, 8}, ROOK_LINES{DIR_DOWN, 4}, BISHOP_LINES{DIR_UP_RIGHT, 4};
static_assert(IsDiagonalDirection(DIR_DOWN_LEFT) && !IsDiagonalDirection(DIR_DOWN) && DIR_RIGHT == 7);

// Walks from the target toward a listed slider that moves along 'lines', d being the direction
// between them. bThrough lets one white figure other than a pawn stand between them.
template <bool bThrough>
[[gnu::always_inline]] inline bool ListedSliderReachesAlong(const uint8_t* fields, int target, int slider, int d, TSliderLines lines)
{
    // "No direction" (-1) falls below every range.
    if (static_cast<unsigned>(d - lines.m_nFirst) >= static_cast<unsigned>(lines.m_nCount))
        return false;
    const int step = DIRECTION_OFFSET[d];
    int passed = 0;
    for (int s = target + step; s != slider; s += step) {
        const uint8_t code = fields[s];
        if (!code)
            continue;
        if constexpr (!bThrough)
            return false;
        if ((code & FIGURE_BLACK) || code == WHITE_PAWN || passed++ > 0)
            return false;
    }
    return true;
}

template <bool bThrough>
[[gnu::always_inline]] inline bool ListedSliderReaches(const uint8_t* fields, int target, int slider, TSliderLines lines)
{
    return ListedSliderReachesAlong<bThrough>(fields, target, slider, DirectionBetween(target, slider), lines);
}

// The listed sliders against the target; direction(slider) is DirectionBetween(target, slider).
template <bool bThrough, typename TDirectionOf>
[[gnu::always_inline]] inline bool ListedSlidersReach(const TChessboard& board, int target, TDirectionOf direction)
{
    const uint8_t* fields = board.m_cFields;
    const uint8_t* counts = board.m_cFigureCounts;
    auto reaches = [&](int slider, TSliderLines lines) {
        return ListedSliderReachesAlong<bThrough>(fields, target, slider, direction(slider), lines);
    };
    if (counts[COUNT_WHITE_QUEENS] && reaches(board.m_cWhiteQueen, QUEEN_LINES))
        return true;
    if (counts[COUNT_WHITE_ROOKS]) {
        if (reaches(board.m_cWhiteRooks[0], ROOK_LINES))
            return true;
        if (counts[COUNT_WHITE_ROOKS] == 2 && reaches(board.m_cWhiteRooks[1], ROOK_LINES))
            return true;
    }
    if (counts[COUNT_WHITE_BISHOPS]) {
        if (reaches(board.m_cWhiteBishops[0], BISHOP_LINES))
            return true;
        if (counts[COUNT_WHITE_BISHOPS] == 2 && reaches(board.m_cWhiteBishops[1], BISHOP_LINES))
            return true;
    }
    return false;
}

template <bool bThrough>
[[gnu::noinline]] bool ListedSliderAttacksOffBoard(const TChessboard& board, int target)
{
    return ListedSlidersReach<bThrough>(board, target, [target](int slider) { return DirectionBetween(target, slider); });
}

// Per target field, the direction toward every value a list entry can hold: off the board the
// worked-out one, as DirectionBetween gives it, so the lists' entries need no range test.
alignas(64) constexpr std::array<std::array<int8_t, 256>, 64> LISTED_DIRECTION = [] {
    std::array<std::array<int8_t, 256>, 64> table{};
    for (int target = 0; target < 64; ++target)
        for (int slider = 0; slider < 256; ++slider)
            table[target][slider] = static_cast<int8_t>(DirectionBetween(target, slider));
    return table;
}();

// In line: a black king move asks it for its new field, and the call would cost a tenth of it.
// bOnBoard: the caller found the target's file and rank on the board.
template <bool bThrough, bool bOnBoard = false>
[[gnu::always_inline]] inline bool ListedSliderAttacks(const TChessboard& board, int target)
{
    if (!bOnBoard && (target & ~63)) [[unlikely]]
        return ListedSliderAttacksOffBoard<bThrough>(board, target);
    const int8_t* row = LISTED_DIRECTION[target].data();
    return ListedSlidersReach<bThrough>(board, target, [row](uint8_t slider) { return row[slider]; });
}

// The board scan for white sliders. bThrough walks on past white figures that do not attack
// along the ray; only a black figure, a white pawn or the edge ends it.
template <bool bThrough>
bool ScannedSliderAttacks(const TChessboard& board, int target)
{
    const uint8_t* fields = board.m_cFields;
    const uint8_t* counts = board.m_cFigureCounts;
    // Each ray's direction a constant: its step folds into the walk, and the four rays of a
    // kind run one after the other with no loop over a list of directions.
    auto onRay = [&](auto direction, uint8_t mask) __attribute__((always_inline)) {
        constexpr int d = decltype(direction)::value;
        constexpr int step = DIRECTION_OFFSET[d];
        int s = target;
        for (int n = RAY_LENGTH[target][d]; n > 0; --n) {
            s += step;
            const uint8_t code = fields[s];
            if (!code)
                continue;
            if ((code & mask) == mask)
                return true;
            if constexpr (!bThrough)
                return false;
            if ((code & FIGURE_BLACK) || code == WHITE_PAWN)
                return false;
        }
        return false;
    };
    using std::integral_constant;
    if (counts[COUNT_WHITE_QUEENS] + counts[COUNT_WHITE_BISHOPS])
        if (onRay(integral_constant<int, DIR_UP_RIGHT>{}, WHITE_DIAGONAL) || onRay(integral_constant<int, DIR_UP_LEFT>{}, WHITE_DIAGONAL) ||
            onRay(integral_constant<int, DIR_DOWN_RIGHT>{}, WHITE_DIAGONAL) || onRay(integral_constant<int, DIR_DOWN_LEFT>{}, WHITE_DIAGONAL))
            return true;
    if (counts[COUNT_WHITE_QUEENS] + counts[COUNT_WHITE_ROOKS])
        if (onRay(integral_constant<int, DIR_DOWN>{}, WHITE_STRAIGHT) || onRay(integral_constant<int, DIR_UP>{}, WHITE_STRAIGHT) ||
            onRay(integral_constant<int, DIR_LEFT>{}, WHITE_STRAIGHT) || onRay(integral_constant<int, DIR_RIGHT>{}, WHITE_STRAIGHT))
            return true;
    return false;
}

// The white queens, rooks, bishops and knights counts of the first eight counts read as one word,
// and the words of the lone slider endings.
constexpr uint64_t WHITE_FIGURE_COUNT_BYTES = 0xFFull << 8 * COUNT_WHITE_QUEENS | 0xFFull << 8 * COUNT_WHITE_ROOKS |
                                              0xFFull << 8 * COUNT_WHITE_BISHOPS | 0xFFull << 8 * COUNT_WHITE_KNIGHTS;
constexpr uint64_t LONE_WHITE_ROOK = 1ull << 8 * COUNT_WHITE_ROOKS;
constexpr uint64_t LONE_WHITE_QUEEN = 1ull << 8 * COUNT_WHITE_QUEENS;
static_assert(COUNT_WHITE_KNIGHTS < 8 && COUNT_WHITE_PAWNS >= 8);

// One listed rook or queen and no pawn: most of the tests a bare ending asks. One compare of
// the counts word stands for the knight and slider counts one by one; a board with pawns pays
// one test for it. On such a board the answer is lone(slider's list entry, its lines), and the
// call returns true.
template <typename TLone>
[[gnu::always_inline]] inline bool AskLoneListedSlider(const TChessboard& board, bool& answer, TLone lone)
{
    if (!board.m_cFigureCounts[COUNT_WHITE_PAWNS]) {
        const uint64_t figures = FieldWord(board.m_cFigureCounts, 0) & WHITE_FIGURE_COUNT_BYTES;
        if (figures == LONE_WHITE_ROOK) {
            if (board.m_bWhiteFigureListsValid) {
                answer = lone(board.m_cWhiteRooks[0], ROOK_LINES);
                return true;
            }
        } else if (figures == LONE_WHITE_QUEEN) {
            if (board.m_bWhiteFigureListsValid) {
                answer = lone(board.m_cWhiteQueen, QUEEN_LINES);
                return true;
            }
        }
    }
    return false;
}

// The whole field test. bOnBoard: the caller knows file and rank on the board, so neither the
// pawns' sides nor the lists' rows ask it again. target is file + 8 * rank, as the caller has it.
// bAwayFromKing: the caller found the field out of the white king's reach.
template <bool bThrough, bool bOnBoard = false, bool bAwayFromKing = false>
[[gnu::always_inline]] inline bool FieldAttackedByWhite(const TChessboard& board, int file, int rank, int target)
{
    if (!bAwayFromKing && AttackedByWhiteKing(board, file, rank))
        return true;
    auto lone = [&](uint8_t slider, TSliderLines lines) __attribute__((always_inline)) {
        if (!bOnBoard && (target & ~63)) [[unlikely]]
            return ListedSliderAttacksOffBoard<bThrough>(board, target);
        return ListedSliderReachesAlong<bThrough>(board.m_cFields, target, slider, LISTED_DIRECTION[target][slider], lines);
    };
    if (bool bLone; AskLoneListedSlider(board, bLone, lone))
        return bLone;
    // Knights and sliders; bOnBoard: file and rank were found on the board, so the lists' rows
    // need no range test.
    auto rest = [&](auto onBoard) __attribute__((always_inline)) {
        if (AttackedByWhiteKnight(board, target))
            return true;
        if (board.m_bWhiteFigureListsValid)
            return ListedSliderAttacks<bThrough, decltype(onBoard)::value>(board, target);
        return ScannedSliderAttacks<bThrough>(board, target);
    };
    // The pawns' sides ask whether file and rank are on the board; the rest then knows it too.
    if (board.m_cFigureCounts[COUNT_WHITE_PAWNS]) {
        if (bOnBoard || !((file | rank) & ~7)) [[likely]] {
            if (AttackedByWhitePawnFrom(board.m_cFields, target, PAWN_TAKING_SIDES[target]))
                return true;
            return rest(std::true_type{});
        }
        if (AttackedByWhitePawnFrom(board.m_cFields, target, PawnTakingSides(file, rank)))
            return true;
    }
    return rest(std::bool_constant<bOnBoard>{});
}

template <bool bThrough>
[[gnu::always_inline]] inline bool FieldAttackedByWhite(const TChessboard& board, int file, int rank)
{
    return FieldAttackedByWhite<bThrough>(board, file, rank, file + 8 * rank);
}

// Which targets of a set a figure could cover, by its line kind or knight jump, before any walk.
struct TTargetReach {
    unsigned m_nStraight, m_nDiagonal, m_nKnight;
};

// Per figure field and black king field: the bits (in KING_NEIGHBOURS order) of the king's
// neighbours the figure could cover.
struct TBoxReach {
    uint8_t m_cStraight, m_cDiagonal, m_cKnight;
};
constexpr std::array<std::array<TBoxReach, 64>, 64> BuildBoxReach()
{
    std::array<std::array<TBoxReach, 64>, 64> table{};
    for (int from = 0; from < 64; ++from)
        for (int king = 0; king < 64; ++king) {
            TBoxReach& reach = table[from][king];
            const TKingNeighbours& box = KING_NEIGHBOURS[king];
            for (int i = 0; i < box.m_cCount; ++i) {
                const int to = box.m_cFields[i];
                const int d = DIRECTION_BETWEEN[to][from];
                const int df = FileOf(to) - FileOf(from), dr = RankOf(to) - RankOf(from);
                if (d >= 0 && !IsDiagonalDirection(d))
                    reach.m_cStraight = static_cast<uint8_t>(reach.m_cStraight | 1u << i);
                if (d >= 0 && IsDiagonalDirection(d))
                    reach.m_cDiagonal = static_cast<uint8_t>(reach.m_cDiagonal | 1u << i);
                if (df * dr == 2 || df * dr == -2)
                    reach.m_cKnight = static_cast<uint8_t>(reach.m_cKnight | 1u << i);
            }
        }
    return table;
}
constexpr std::array<std::array<TBoxReach, 64>, 64> BOX_REACH = BuildBoxReach();

// The king's neighbours as a target set.
struct TNeighbourTargets {
    int m_nKing;
    const uint8_t* m_pFields = KING_NEIGHBOURS[m_nKing].m_cFields;
    int Target(int i) const { return m_pFields[i]; }
    unsigned Straight(int from) const { return BOX_REACH[from][m_nKing].m_cStraight; }
    unsigned Diagonal(int from) const { return BOX_REACH[from][m_nKing].m_cDiagonal; }
    unsigned Knight(int from) const { return BOX_REACH[from][m_nKing].m_cKnight; }
};

// The second ring: the 16 fields two king steps from a centre, slot i at these file and rank
// offsets.
constexpr int8_t RING_FILE_OFFSET[16] = {-2, -1, 0, 1, 2, -2, -1, 0, 1, 2, -2, -2, -2, 2, 2, 2};
constexpr int8_t RING_RANK_OFFSET[16] = {-2, -2, -2, -2, -2, 2, 2, 2, 2, 2, -1, 0, 1, -1, 0, 1};

// Whether two fields, by file and rank offset, share a line of each kind or a knight jump apart:
// the same for every pair with those offsets, so a ring needs only a table by the figure's
// offset from the centre (-7..7 each).
constexpr std::array<TTargetReach, 225> BuildRingReach()
{
    std::array<TTargetReach, 225> table{};
    for (int dx = -7; dx <= 7; ++dx)
        for (int dy = -7; dy <= 7; ++dy) {
            TTargetReach& reach = table[(dx + 7) * 15 + dy + 7];
            for (int i = 0; i < 16; ++i) {
                const int df = dx - RING_FILE_OFFSET[i], dr = dy - RING_RANK_OFFSET[i];
                if (df == 0 && dr == 0)
                    continue;
                if (df == 0 || dr == 0)
                    reach.m_nStraight |= 1u << i;
                else if (df == dr || df == -dr)
                    reach.m_nDiagonal |= 1u << i;
                else if (df * dr == 2 || df * dr == -2)
                    reach.m_nKnight |= 1u << i;
            }
        }
    return table;
}
constexpr std::array<TTargetReach, 225> RING_REACH = BuildRingReach();

// The slots of the second ring on the board, by the centre's field.
constexpr std::array<uint16_t, 64> BuildRingOnBoard()
{
    std::array<uint16_t, 64> table{};
    for (int centre = 0; centre < 64; ++centre)
        for (int i = 0; i < 16; ++i)
            if (IsOnBoard(FileOf(centre) + RING_FILE_OFFSET[i], RankOf(centre) + RING_RANK_OFFSET[i]))
                table[centre] = static_cast<uint16_t>(table[centre] | 1u << i);
    return table;
}
constexpr std::array<uint16_t, 64> RING_ON_BOARD = BuildRingOnBoard();

struct TSecondRingTargets {
    int m_nCentre;
    int Target(int i) const { return m_nCentre + RING_FILE_OFFSET[i] + 8 * RING_RANK_OFFSET[i]; }
    const TTargetReach& Reach(int from) const
    {
        return RING_REACH[(FileOf(from) - FileOf(m_nCentre) + 7) * 15 + RankOf(from) - RankOf(m_nCentre) + 7];
    }
    unsigned Straight(int from) const { return Reach(from).m_nStraight; }
    unsigned Diagonal(int from) const { return Reach(from).m_nDiagonal; }
    unsigned Knight(int from) const { return Reach(from).m_nKnight; }
};

// The targets of a set (bits of 'open', each on the board) against one board: per figure rather
// than per field, so a figure off the targets' lines costs one table load instead of a line test
// per field.
template <bool bThrough, class TTargets>
unsigned OpenFieldsAgainstWhite(const TChessboard& board, const TTargets& targets, unsigned open)
{
    const uint8_t* fields = board.m_cFields;
    const uint8_t* counts = board.m_cFigureCounts;
    const int knights = counts[COUNT_WHITE_KNIGHTS];
    // A stale list entry (a knight written off its field) leaves the knights to the field scan.
    const bool bKnightsListed = board.m_bWhiteFigureListsValid && knights <= 2 &&
                                (knights < 1 || (board.m_cWhiteKnights[0] < 64 && fields[board.m_cWhiteKnights[0]] == WHITE_KNIGHT)) &&
                                (knights < 2 || (board.m_cWhiteKnights[1] < 64 && fields[board.m_cWhiteKnights[1]] == WHITE_KNIGHT));
    if (!bKnightsListed) {
        for (unsigned bits = open; bits; bits &= bits - 1) {
            const int i = std::countr_zero(bits);
            const int target = targets.Target(i);
            if (FieldAttackedByWhite<bThrough, true>(board, FileOf(target), RankOf(target), target))
                open &= ~(1u << i);
        }
        return open;
    }
    for (int k = 0; k < knights; ++k)
        open &= ~targets.Knight(board.m_cWhiteKnights[k]);
    const int kingFile = board.m_cWhiteKingFile, kingRank = board.m_cWhiteKingRank;
    if (IsOnBoard(kingFile, kingRank)) {
        // King and pawns as one set of fields: a bit test per target in place of the distance
        // and pawn tests. A pawn on the first rank takes nothing, as in the field test.
        const int king = FieldOf(kingFile, kingRank);
        const uint64_t pawns = FieldsWithCode(fields, WHITE_PAWN) & ~RANK_1_FIELDS;
        const uint64_t covered = KING_AREA_FIELDS[king] | (pawns & ~FILE_H_FIELDS) << 9 |
                                 (pawns & ~FILE_A_FIELDS) << 7;
        for (unsigned bits = open; bits; bits &= bits - 1) {
            const int i = std::countr_zero(bits);
            if ((covered >> targets.Target(i)) & 1)
                open &= ~(1u << i);
        }
    } else {
        for (unsigned bits = open; bits; bits &= bits - 1) {
            const int i = std::countr_zero(bits);
            const int target = targets.Target(i), file = FileOf(target), rank = RankOf(target);
            if ((std::abs(kingFile - file) <= 1 && std::abs(kingRank - rank) <= 1) ||
                (rank >= 2 && ((file > 0 && fields[target - 9] == WHITE_PAWN) || (file < 7 && fields[target - 7] == WHITE_PAWN))))
                open &= ~(1u << i);
        }
    }
    // The fields between a slider and a target on its line, read as one set against the board's
    // sets in place of a walk: the walk asks only whether they are empty, or with bThrough
    // whether one white figure other than a pawn at most stands there. Made at the first slider
    // with a target on its lines.
    uint64_t occupied = 0, stoppers = 0;
    bool bSets = false;
    auto slider = [&](int from, TSliderLines lines) __attribute__((always_inline)) {
        unsigned bits = open;
        if (from >= 64) {
            for (; bits; bits &= bits - 1) {
                const int i = std::countr_zero(bits);
                if (ListedSliderReaches<bThrough>(fields, targets.Target(i), from, lines))
                    open &= ~(1u << i);
            }
            return;
        }
        // The targets on the slider's lines of its kind: the walk's direction test passes for them.
        bits &= (lines.m_nFirst + lines.m_nCount > DIR_DOWN ? targets.Straight(from) : 0u) |
                (lines.m_nFirst < DIR_DOWN ? targets.Diagonal(from) : 0u);
        if (!bits)
            return;
        if (!bSets) {
            occupied = OccupiedFields(fields);
            if constexpr (bThrough)
                stoppers = FieldsOfColour<FIGURE_BLACK>(fields) | FieldsWithCode(fields, WHITE_PAWN);
            bSets = true;
        }
        for (; bits; bits &= bits - 1) {
            const int i = std::countr_zero(bits);
            const uint64_t between = FIELDS_BETWEEN[targets.Target(i)][from] & occupied;
            const bool bReaches = bThrough ? !(between & stoppers) && !(between & (between - 1)) : !between;
            if (bReaches)
                open &= ~(1u << i);
        }
    };
    if (open && counts[COUNT_WHITE_QUEENS])
        slider(board.m_cWhiteQueen, QUEEN_LINES);
    if (open && counts[COUNT_WHITE_ROOKS]) {
        slider(board.m_cWhiteRooks[0], ROOK_LINES);
        if (open && counts[COUNT_WHITE_ROOKS] == 2)
            slider(board.m_cWhiteRooks[1], ROOK_LINES);
    }
    if (open && counts[COUNT_WHITE_BISHOPS]) {
        slider(board.m_cWhiteBishops[0], BISHOP_LINES);
        if (open && counts[COUNT_WHITE_BISHOPS] == 2)
            slider(board.m_cWhiteBishops[1], BISHOP_LINES);
    }
    return open;
}

// The attackers of a field as check states see them: -1 none, the field of the only one, 64
// for more; the adjacent king counts without being listed.
template <bool bBlack>
int8_t ListAttackersAsPairs(const TChessboard& board, int file, int rank, uint8_t* pairs, uint64_t* pairCount)
{
    constexpr uint8_t colour = bBlack ? FIGURE_BLACK : FIGURE_WHITE;
    constexpr int side = bBlack ? 1 : 0;
    const uint8_t* fields = board.m_cFields;
    const uint8_t* counts = board.m_cFigureCounts;
    const int kingFile = bBlack ? board.m_cBlackKingFile : board.m_cWhiteKingFile;
    const int kingRank = bBlack ? board.m_cBlackKingRank : board.m_cWhiteKingRank;

    int result = -1;
    if (std::abs(kingFile - file) <= 1 && std::abs(kingRank - rank) <= 1)
        result = kingFile + 8 * kingRank;
    uint64_t index = pairCount ? *pairCount : 0;
    auto add = [&](int field) {
        if (pairs) {
            pairs[2 * index] = static_cast<uint8_t>(FileOf(field));
            pairs[2 * index + 1] = static_cast<uint8_t>(RankOf(field));
            ++index;
        }
        result = result < 0 ? field : 64;
    };

    // A blocked black pawn may not advance but still captures, and so still gives check.
    auto isPawn = [](uint8_t code) { return code == (colour | FIGURE_PAWN) || (bBlack && code == BLACK_BLOCKED_PAWN); };
    const int pawnRank = bBlack ? rank + 1 : rank - 1;
    if (pawnRank >= 0 && pawnRank <= 7) {
        if (file > 0 && isPawn(fields[file - 1 + 8 * pawnRank]))
            add(file - 1 + 8 * pawnRank);
        if (file < 7 && isPawn(fields[file + 1 + 8 * pawnRank]))
            add(file + 1 + 8 * pawnRank);
    }
    if (counts[COUNT_WHITE_KNIGHTS + side]) {
        auto jumpByJump = [&] {
            static constexpr int8_t jumps[8][2] = {{-2, -1}, {2, -1}, {-1, -2}, {1, -2}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};
            for (const auto& jump : jumps) {
                const int f = file + jump[0], r = rank + jump[1];
                if (f >= 0 && f < 8 && r >= 0 && r < 8 && fields[f + 8 * r] == (colour | FIGURE_KNIGHT))
                    add(f + 8 * r);
            }
        };
        // The knights a jump away as one set: a field has none or one mostly, and the jumps'
        // order, which the replies follow, matters only for more.
        if (IsOnBoard(file, rank)) {
            const uint64_t knights = FieldsWithCode(fields, colour | FIGURE_KNIGHT) & KNIGHT_JUMP_FIELDS[file + 8 * rank];
            if (knights & (knights - 1))
                jumpByJump();
            else if (knights)
                add(std::countr_zero(knights));
        } else {
            jumpByJump();
        }
    }
    const int target = file + 8 * rank;
    ForEachFirstSliderOnRays(fields, counts, side, colour, target, add);
    if (pairCount)
        *pairCount = index;
    return static_cast<int8_t>(result);
}

// The lone slider's set reads the slider's row of the between table for the target's column.
static_assert([] {
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b)
            if (FIELDS_BETWEEN[a][b] != FIELDS_BETWEEN[b][a])
                return false;
    return true;
}());

// The targets no white man attacks, one field test each. Out of line: the lone slider's case
// then needs no frame of its own.
[[gnu::noinline]] uint64_t WhiteUnattackedFieldByField(const TChessboard& board, uint64_t open)
{
    for (uint64_t bits = open; bits; bits &= bits - 1) {
        const int target = std::countr_zero(bits);
        if (FieldAttackedByWhite<false, true>(board, FileOf(target), RankOf(target), target))
            open &= ~(uint64_t{1} << target);
    }
    return open;
}

// Several white men with their sliders listed: each man's share of the targets as one set, and
// a slider's only on its own lines, each target there one test of the fields between against
// `occupied`, as in the lone slider's case; field by field where the lists are not trusted or a
// listed slider stands off the board. Out of line, as the field by field case: the lone
// slider's then needs no frame of its own.
[[gnu::noinline]] uint64_t WhiteUnattackedFieldsOfMen(const TChessboard& board, uint64_t targets, uint64_t occupied)
{
    if (!board.m_bWhiteFigureListsValid)
        return WhiteUnattackedFieldByField(board, targets);
    uint64_t open = targets & ~FieldsAttackedByWhitePawnsAndKnights(board);
    const bool bOnBoard = ForEachListedWhiteSlider(board, [&](uint8_t slider, bool bDiagonal, bool bStraight) __attribute__((always_inline)) {
        const uint64_t lines = (bDiagonal ? DIAGONAL_LINE_FIELDS[slider] : 0) | (bStraight ? STRAIGHT_LINE_FIELDS[slider] : 0);
        const uint64_t* between = FIELDS_BETWEEN[slider].data();
        for (uint64_t reachable = open & lines; reachable; reachable &= reachable - 1)
            if (!(between[std::countr_zero(reachable)] & occupied))
                open ^= reachable & (0 - reachable);
    });
    return bOnBoard ? open : WhiteUnattackedFieldByField(board, targets);
}

} // namespace

bool TChessboard::IsFieldAttackedByWhite(int file, int rank) const
{
    return FieldAttackedByWhite<false>(*this, file, rank);
}

bool TChessboard::IsFieldIndexAttackedByWhite(int field) const
{
    if (field & ~63)
        __builtin_unreachable();
    return FieldAttackedByWhite<false, true>(*this, FileOf(field), RankOf(field), field);
}

bool TChessboard::IsFieldIndexAttackedByWhiteButKing(int field) const
{
    if (field & ~63)
        __builtin_unreachable();
    return FieldAttackedByWhite<false, true, true>(*this, FileOf(field), RankOf(field), field);
}

uint64_t WhiteUnattackedFields(const TChessboard& board, uint64_t targets, uint64_t occupied)
{
    // A king on the board covers its block of fields, as the distance test finds.
    const int kingFile = board.m_cWhiteKingFile, kingRank = board.m_cWhiteKingRank;
    if (!IsOnBoard(kingFile, kingRank))
        return WhiteUnattackedFieldByField(board, targets);
    const int king = FieldOf(kingFile, kingRank);
    targets &= ~KING_AREA_FIELDS[king];
    // The lone slider's case read once. Only a target on one of the slider's lines can be
    // reached: the direction toward the slider is of another kind, or none, for the rest.
    auto lone = [&](uint8_t slider, TSliderLines lines) __attribute__((always_inline)) {
        uint64_t reachable = targets;
        if (slider < 64) {
            reachable &= (lines.m_nFirst < DIR_DOWN ? DIAGONAL_LINE_FIELDS[slider] : 0) |
                         (lines.m_nFirst + lines.m_nCount > DIR_DOWN ? STRAIGHT_LINE_FIELDS[slider] : 0);
            // On the slider's lines the walk asks only whether the fields between are empty: one
            // set of occupied fields answers that for every target.
            if (!reachable)
                return true;
            // The slider's row of the between table, the same as its column: no index to work
            // out per target.
            const uint64_t* between = FIELDS_BETWEEN[slider].data();
            for (; reachable; reachable &= reachable - 1)
                if (!(between[std::countr_zero(reachable)] & occupied))
                    targets ^= reachable & (0 - reachable); // the target's bit, set in targets
            return true;
        }
        for (; reachable; reachable &= reachable - 1) {
            const int target = std::countr_zero(reachable);
            if (ListedSliderReachesAlong<false>(board.m_cFields, target, slider, LISTED_DIRECTION[target][slider], lines))
                targets &= ~(reachable & (0 - reachable)); // the target's bit, no shift count to hold
        }
        return true;
    };
    if (bool bLone; AskLoneListedSlider(board, bLone, lone))
        return targets;
    return WhiteUnattackedFieldsOfMen(board, targets, occupied);
}

bool TChessboard::IsFieldAttackedByWhiteByScan(int file, int rank) const
{
    // Never trusts the white figure lists, so a caller may empty a field around the call.
    return AttackedByWhiteKingPawnOrKnight(*this, file, rank) || ScannedSliderAttacks<false>(*this, file + 8 * rank);
}

bool TChessboard::IsFieldAttackedByWhiteWithFieldEmptied(int file, int rank, uint8_t field)
{
    const uint8_t saved = m_cFields[field];
    m_cFields[field] = 0;
    const bool result = IsFieldAttackedByWhiteByScan(file, rank);
    m_cFields[field] = saved;
    return result;
}

bool TChessboard::IsFieldAttackedByWhiteThroughWhiteFigure(int file, int rank) const
{
    return FieldAttackedByWhite<true>(*this, file, rank);
}

unsigned TChessboard::BoxFieldsNotAttackedByWhiteThroughWhiteFigure(int king, unsigned open) const
{
    return OpenFieldsAgainstWhite<true>(*this, TNeighbourTargets{king}, open);
}

unsigned TChessboard::BoxFieldsNotAttackedByWhite(int king, unsigned open) const
{
    return OpenFieldsAgainstWhite<false>(*this, TNeighbourTargets{king}, open);
}

unsigned TChessboard::SecondRingFieldsNotAttackedByWhite(int centre) const
{
    const TSecondRingTargets ring{centre};
    // Sixteen fields share the attackers: White's attacks as one set cost less than the walks
    // toward each field, where the set can be had.
    uint64_t attacked = 0;
    const bool bSet = FieldsAttackedByWhite(*this, attacked);
    unsigned open = 0;
    for (unsigned bits = RING_ON_BOARD[centre]; bits; bits &= bits - 1) {
        const int i = std::countr_zero(bits);
        const int target = ring.Target(i);
        if (!(m_cFields[target] & FIGURE_BLACK) && !((attacked >> target) & 1))
            open |= 1u << i;
    }
    return bSet ? open : OpenFieldsAgainstWhite<false>(*this, ring, open);
}

int8_t TChessboard::ListWhiteAttackersOfField(int file, int rank, uint8_t* pairs, uint64_t* pairCount) const
{
    return ListAttackersAsPairs<false>(*this, file, rank, pairs, pairCount);
}

int8_t TChessboard::ListBlackAttackersOfField(int file, int rank, uint8_t* pairs, uint64_t* pairCount) const
{
    return ListAttackersAsPairs<true>(*this, file, rank, pairs, pairCount);
}

bool TChessboard::IsAnyListedFigureCheaperThan(uint8_t count, const uint8_t* fields, uint8_t value) const
{
    for (int i = 0; i < count; ++i)
        if (fields[i] < 64 && FigureValue(m_cFields[fields[i]]) < value)
            return true;
    return false;
}

uint8_t TChessboard::FindLoneUndefendedBlackPawnAttacker(uint8_t field) const
{
    uint8_t entries[32];
    if (ListBlackAttackersOfFieldInclKingWithXRay(FileOf(field), RankOf(field), entries) != 1)
        return 0;
    const uint8_t pawn = entries[0];
    if (pawn >= 64 || m_cFields[pawn] != BLACK_PAWN || IsFieldAttackedByBlack(FileOf(pawn), RankOf(pawn)))
        return 0;
    return pawn;
}
