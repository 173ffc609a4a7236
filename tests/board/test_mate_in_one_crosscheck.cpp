// The mate-in-one test against brute force over thousands of random positions: every legal White
// move made with the engine's make-move, then Black's replies tried one by one on plain fields.
// The tested board must come back byte for byte, and the test must not allocate.
#include "board/geometry.h"
#include "board/ray_fields.h"
#include "board/mate_in_one_walk.h"
#include "board/tables.h"
#include "board/white_move_reference.h"
#include "common/allocation_count.h"
#include "common/board_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace white_reference;

bool HasBlockedPawn(const uint8_t* fields)
{
    for (int s = 0; s < 64; ++s)
        if (fields[s] & FIGURE_BLOCKED)
            return true;
    return false;
}

// Does Black, to move on these fields, have a legal move? whiteDoubleStep: the field of a white
// pawn that has just made its double step, or -1.
bool BlackHasLegalMove(const uint8_t* fields, int whiteDoubleStep)
{
    auto legal = [&](int from, int to, int taken) {
        uint8_t copy[64];
        std::copy(fields, fields + 64, copy);
        if (taken >= 0)
            copy[taken] = 0;
        copy[to] = copy[from];
        copy[from] = 0;
        return !RefAttacked(copy, FindCode(copy, BLACK_KING), FIGURE_WHITE, true);
    };
    auto free = [&](int s) { return !(fields[s] & FIGURE_BLACK); };
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = fields[s];
        if (!(code & FIGURE_BLACK))
            continue;
        const int f = FileOf(s), r = RankOf(s);
        const int type = code & FIGURE_TYPE_MASK;
        if (type == FIGURE_PAWN) {
            if (r > 0 && !fields[s - 8] && legal(s, s - 8, -1))
                return true;
            if (r == 6 && !fields[s - 8] && !fields[s - 16] && legal(s, s - 16, -1))
                return true;
            for (int df : {-1, 1}) {
                if (f + df < 0 || f + df > 7 || r == 0)
                    continue;
                const int to = s - 8 + df;
                if ((fields[to] & FIGURE_WHITE) && legal(s, to, -1))
                    return true;
                if (whiteDoubleStep == s + df && r == 3 && legal(s, to, s + df))
                    return true;
            }
            continue;
        }
        for (int to = 0; to < 64; ++to) {
            if (to == s || !free(to))
                continue;
            const int df = FileOf(to) - f, dr = RankOf(to) - r;
            bool reach = false;
            if (type == FIGURE_KING)
                reach = std::abs(df) <= 1 && std::abs(dr) <= 1;
            else if (type == FIGURE_KNIGHT)
                reach = std::abs(df * dr) == 2;
            else
                reach = BruteAttacks(fields, s, to, false);
            if (reach && legal(s, to, -1))
                return true;
        }
    }
    return false;
}

struct TBruteMove {
    TMove m_Move;
    bool m_bMate;
};

// Every legal White move (reference generator, engine make-move) and whether it mates.
std::vector<TBruteMove> BruteWhiteMoves(TChessboard& board, const TRefState& state)
{
    std::vector<TBruteMove> result;
    for (int s = 0; s < 64; ++s) {
        if (!(board.m_cFields[s] & FIGURE_WHITE))
            continue;
        for (const TMoveKey& key : RefFigureMoves(board.m_cFields, state, s)) {
            const auto [from, to, promotion] = key;
            TMove move{static_cast<uint8_t>(from), static_cast<uint8_t>(to), static_cast<uint8_t>(promotion), 0};
            TChessboard* slot = board.CopyToNextSlot();
            TMove made = move;
            if (!slot->MakeWhiteMove(made))
                continue;
            const uint8_t* after = slot->m_cFields;
            const bool bCheck = RefAttacked(after, FindCode(after, BLACK_KING), FIGURE_WHITE, true);
            const int doubleStep = board.m_cFields[from] == WHITE_PAWN && to - from == 16 ? to : -1;
            result.push_back({move, bCheck && !BlackHasLegalMove(after, doubleStep)});
        }
    }
    return result;
}

constexpr uint8_t MIXED_WHITE[] = {WHITE_QUEEN, WHITE_QUEEN, WHITE_ROOK, WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT, WHITE_KNIGHT, WHITE_PAWN, WHITE_PAWN};

// Random positions rich in mates: the black king mostly on the edge, black figures crowding it,
// a few white figures drawn from `white`.
template <std::size_t N = std::size(MIXED_WHITE)>
bool MakeMateRichPosition(std::mt19937& random, TRandomPosition& position, const uint8_t (&white)[N] = MIXED_WHITE)
{
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    position.m_pRoot = std::make_unique<TChessboard>(true);
    position.m_State = TRefState{};
    TChessboard& root = *position.m_pRoot;
    uint8_t* fields = root.m_cFields;
    int blackKing = below(64);
    if (below(5) < 3) {
        const int edge = below(8);
        blackKing = below(2) ? FieldOf(below(2) * 7, edge) : FieldOf(edge, below(2) * 7);
    }
    const int whiteKing = below(64);
    if (IsNextTo(blackKing, whiteKing))
        return false;
    fields[blackKing] = BLACK_KING;
    fields[whiteKing] = WHITE_KING;
    static constexpr uint8_t black[] = {BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT, BLACK_PAWN, BLACK_PAWN, BLACK_PAWN};
    auto place = [&](uint8_t code, bool bNearKing) {
        for (int tries = 0; tries < 20; ++tries) {
            const int s = bNearKing ? FieldOf(FileOf(blackKing) + below(5) - 2, RankOf(blackKing) + below(5) - 2) : below(64);
            if (bNearKing && (std::abs(FileOf(s) - FileOf(blackKing)) > 2 || std::abs(RankOf(s) - RankOf(blackKing)) > 2))
                continue;
            if (s < 0 || s > 63 || fields[s] || ((code & FIGURE_PAWN) && (s < 8 || s > 55)))
                continue;
            fields[s] = code;
            return;
        }
    };
    for (int n = 2 + below(4); n > 0; --n)
        place(white[below(N)], below(4) == 0);
    for (int n = below(6); n > 0; --n)
        place(black[below(sizeof(black))], below(5) < 3);
    position.m_State.m_bShortRight = fields[4] == WHITE_KING && fields[7] == WHITE_ROOK;
    position.m_State.m_bLongRight = fields[4] == WHITE_KING && fields[0] == WHITE_ROOK;
    if (!root.TryRecountAndValidate(false) || RefAttacked(fields, blackKing, FIGURE_WHITE, true))
        return false;
    position.m_pBoard = &root;
    return true;
}

void CrossCheck(TChessboard& board, const TRefState& state, int& mates)
{
    board.m_shPliesLeft = 1;
    // The walk that probes every candidate finds the same mate first.
    TMove found{}, reference{};
    const bool bFound = board.SearchWhiteMateInOne<false>(&found);
    const bool bReference = SearchWhiteMateInOneByEveryProbe(board, &reference);
    EXPECT_EQ(bFound, bReference) << BoardText(board);
    if (bFound && bReference) {
        EXPECT_TRUE(found.m_cFrom == reference.m_cFrom && found.m_cTo == reference.m_cTo &&
                    found.m_cPromotion == reference.m_cPromotion)
            << BoardText(board);
    }

    const std::vector<TBruteMove> moves = BruteWhiteMoves(board, state);
    bool bBrute = false;
    for (const TBruteMove& m : moves)
        bBrute = bBrute || m.m_bMate;
    mates += bBrute;

    // The record itself, byte for byte, and no allocation.
    alignas(TChessboard) unsigned char before[sizeof(TChessboard)];
    std::memcpy(before, static_cast<const void*>(&board), sizeof(TChessboard));
    const long allocationsBefore = AllocationsOfThisThread();
    const bool bHas = board.HasWhiteMateInOne();
    const bool bSameAfterHas = std::memcmp(before, static_cast<const void*>(&board), sizeof(TChessboard)) == 0;
    const bool bFind = board.FindWhiteMateInOne();
    const bool bSameAfterFind = std::memcmp(before, static_cast<const void*>(&board), sizeof(TChessboard)) == 0;
    board.m_shPliesLeft = 7;
    const bool bHasWithMorePlies = board.HasWhiteMateInOne();
    board.m_shPliesLeft = 1;
    const long allocations = AllocationsOfThisThread() - allocationsBefore;

    const std::string where = BoardText(board) + (state.m_nDoubleStepped >= 0 ? " after a double step" : "");
    EXPECT_EQ(bHas, bBrute) << where;
    EXPECT_EQ(bFind, bHas) << where;
    EXPECT_EQ(bHasWithMorePlies, bHas) << where;
    EXPECT_TRUE(bSameAfterHas && bSameAfterFind) << where;
    EXPECT_EQ(allocations, 0) << where;

    // The one-move test agrees move by move.
    for (const TBruteMove& m : moves)
        EXPECT_EQ(board.IsWhiteMoveMate(m.m_Move.m_cFrom, m.m_Move.m_cTo, m.m_Move.m_cPromotion), m.m_bMate)
            << where << MoveText(m.m_Move);
}

} // namespace

TEST(MateInOneCrossCheck, RandomPositions)
{
    std::mt19937 random(20240917);
    int positions = 0, mates = 0;
    while (positions < 3000) {
        TRandomPosition position;
        if (!MakeRandomPosition(random, position) || HasBlockedPawn(position.m_pBoard->m_cFields))
            continue;
        ++positions;
        CrossCheck(*position.m_pBoard, position.m_State, mates);
        if (HasFailure())
            break;
    }
    EXPECT_GT(mates, 30) << mates;
}

// White in check: the replies' flight test skips probes, never a mate.
TEST(MateInOneCrossCheck, MateRichPositionsInCheck)
{
    std::mt19937 random(5309);
    int positions = 0, mates = 0;
    for (int tries = 0; positions < 6000 && tries < 6000000; ++tries) {
        TRandomPosition position;
        if (!MakeMateRichPosition(random, position) || position.m_pBoard->m_cWhiteKingCheck == -1)
            continue;
        ++positions;
        CrossCheck(*position.m_pBoard, position.m_State, mates);
        if (HasFailure())
            break;
    }
    EXPECT_EQ(positions, 6000);
    EXPECT_GT(mates, 25) << mates;
}

TEST(MateInOneCrossCheck, MateRichPositions)
{
    std::mt19937 random(77031);
    int positions = 0, mates = 0;
    while (positions < 6000) {
        TRandomPosition position;
        if (!MakeMateRichPosition(random, position))
            continue;
        ++positions;
        CrossCheck(*position.m_pBoard, position.m_State, mates);
        if (HasFailure())
            break;
    }
    EXPECT_GT(mates, 300) << mates;
}

namespace {

// Mate-rich positions with the white men drawn from `white`: against the walk that probes every
// candidate and against every move.
template <std::size_t N>
void CrossCheckMateRichPositions(const uint8_t (&white)[N], unsigned seed, int minMates)
{
    std::mt19937 random(seed);
    int positions = 0, mates = 0;
    while (positions < 6000) {
        TRandomPosition position;
        if (!MakeMateRichPosition(random, position, white))
            continue;
        ++positions;
        CrossCheck(*position.m_pBoard, position.m_State, mates);
        if (::testing::Test::HasFailure())
            break;
    }
    EXPECT_GT(mates, minMates) << mates;
}

} // namespace

// The queens, the knights and the pawns, whose cover of the flights the walk takes from step
// and jump sets, in numbers around the king.
TEST(MateInOneCrossCheck, QueenKnightPawnPositions)
{
    static constexpr uint8_t white[] = {WHITE_QUEEN, WHITE_QUEEN, WHITE_QUEEN, WHITE_KNIGHT, WHITE_KNIGHT, WHITE_PAWN, WHITE_PAWN, WHITE_BISHOP};
    CrossCheckMateRichPositions(white, 60211, 600);
}

// Queens with white line figures behind the black men: the walk refuses a queen's check that a
// black figure answers by taking the queen or stepping between, unless a line holds it.
TEST(MateInOneCrossCheck, QueenChecksAnsweredByFigures)
{
    static constexpr uint8_t white[] = {WHITE_QUEEN, WHITE_QUEEN, WHITE_QUEEN, WHITE_ROOK, WHITE_ROOK, WHITE_BISHOP, WHITE_BISHOP};
    CrossCheckMateRichPositions(white, 90125, 500);
}

// Queens with little else around the king: a queen that leaves a field from which it guarded a
// flight often checks from one that does not, and the walk refuses those checks before the probe.
TEST(MateInOneCrossCheck, QueenChecksThatGiveUpAFlight)
{
    static constexpr uint8_t white[] = {WHITE_QUEEN, WHITE_QUEEN, WHITE_QUEEN, WHITE_KNIGHT, WHITE_BISHOP};
    CrossCheckMateRichPositions(white, 70431, 400);
}

// Rooks among blockers of both colours, whose checks by one turn the walk takes from the table
// of crossing paths.
TEST(MateInOneCrossCheck, RookPositions)
{
    static constexpr uint8_t white[] = {WHITE_ROOK, WHITE_ROOK, WHITE_ROOK, WHITE_PAWN, WHITE_PAWN, WHITE_KNIGHT};
    CrossCheckMateRichPositions(white, 31337, 200);
}

// White in check with its king alone between the black king and a white line figure of the line's
// kind: a king's reply that leaves the line checks, and the walk refuses every other king's reply
// before its flight test. Black men around the white king give the check, more of both colours
// stand around the black king.
TEST(MateInOneCrossCheck, KingRepliesThatUncoverALine)
{
    static constexpr uint8_t checkers[] = {BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT, BLACK_PAWN};
    static constexpr uint8_t others[] = {WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT, BLACK_PAWN,
                                         BLACK_PAWN, BLACK_PAWN,   BLACK_KNIGHT, BLACK_BISHOP};
    std::mt19937 random(24681);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    int positions = 0, mates = 0, kingMates = 0, screened = 0;
    for (int tries = 0; positions < 40000 && tries < 8000000; ++tries) {
        TRandomPosition position;
        position.m_pRoot = std::make_unique<TChessboard>(true);
        TChessboard& root = *position.m_pRoot;
        uint8_t* fields = root.m_cFields;
        const int edge = below(8);
        const int blackKing = below(4) ? (below(2) ? FieldOf(7 * below(2), edge) : FieldOf(edge, 7 * below(2))) : below(64);
        // The line from the black king: the white king on it, a line figure of the line's kind
        // further out.
        const int d = below(8);
        const int fileStep = DIRECTION_FILE_STEP[d], rankStep = DIRECTION_RANK_STEP[d];
        std::vector<int> ray;
        for (int f = FileOf(blackKing) + fileStep, r = RankOf(blackKing) + rankStep; f >= 0 && f < 8 && r >= 0 && r < 8;
             f += fileStep, r += rankStep)
            ray.push_back(FieldOf(f, r));
        if (ray.size() < 3)
            continue;
        const int at = 1 + below(static_cast<int>(ray.size()) - 2);
        const int whiteKing = ray[at];
        const int slider = ray[at + 1 + below(static_cast<int>(ray.size()) - at - 1)];
        fields[blackKing] = BLACK_KING;
        fields[whiteKing] = WHITE_KING;
        fields[slider] = below(3) ? (fileStep != 0 && rankStep != 0 ? WHITE_BISHOP : WHITE_ROOK) : WHITE_QUEEN;
        auto place = [&](uint8_t code, int centre) {
            for (int tries = 0; tries < 20; ++tries) {
                const int f = FileOf(centre) + below(5) - 2, r = RankOf(centre) + below(5) - 2;
                const int s = FieldOf(f, r);
                if (f < 0 || f > 7 || r < 0 || r > 7 || fields[s] || ((code & FIGURE_PAWN) && (s < 8 || s > 55)))
                    continue;
                fields[s] = code;
                return;
            }
        };
        for (int n = 1 + below(2); n > 0; --n)
            place(checkers[below(std::size(checkers))], whiteKing);
        for (int n = 2 + below(5); n > 0; --n)
            place(others[below(std::size(others))], blackKing);
        if (!root.TryRecountAndValidate(false) || root.m_cWhiteKingCheck == -1 ||
            RefAttacked(fields, blackKing, FIGURE_WHITE, true))
            continue;
        ++positions;
        bool bScreen = true;
        for (int i = 0; i < at; ++i)
            bScreen = bScreen && !fields[ray[i]];
        for (int i = at + 1; ray[i] != slider; ++i)
            bScreen = bScreen && !fields[ray[i]];
        screened += bScreen;
        CrossCheck(root, position.m_State, mates);
        TMove reference{};
        kingMates += SearchWhiteMateInOneByEveryProbe(root, &reference) && reference.m_cFrom == whiteKing;
        if (HasFailure())
            break;
    }
    EXPECT_EQ(positions, 40000);
    EXPECT_GT(screened, 8000) << screened;
    EXPECT_GT(kingMates, 100) << kingMates;
}

namespace {

// The code on an empty field at most spread files and ranks from centre (a pawn off the first and
// last rank), in at most 20 draws of the random source; nothing where none is found.
void PlaceNear(uint8_t* fields, std::mt19937& random, uint8_t code, int centre, int spread)
{
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int tries = 0; tries < 20; ++tries) {
        const int f = FileOf(centre) + below(2 * spread + 1) - spread, r = RankOf(centre) + below(2 * spread + 1) - spread;
        const int s = FieldOf(f, r);
        if (f < 0 || f > 7 || r < 0 || r > 7 || fields[s] || ((code & FIGURE_PAWN) && (s < 8 || s > 55)))
            continue;
        fields[s] = code;
        return;
    }
}

// Up to three men of whites, each near the black king or anywhere, and up to three of blacks next
// to it; then whether the position is legal, White out of check and Black not in check.
template <size_t W, size_t B>
bool DressAroundBlackKing(TChessboard& root, std::mt19937& random, const uint8_t (&whites)[W], const uint8_t (&blacks)[B],
                          int blackKing)
{
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    uint8_t* fields = root.m_cFields;
    for (int n = below(4); n > 0; --n)
        PlaceNear(fields, random, whites[below(W)], below(2) ? blackKing : below(64), 3);
    for (int n = below(4); n > 0; --n)
        PlaceNear(fields, random, blacks[below(B)], blackKing, 2);
    return root.TryRecountAndValidate(false) && root.m_cWhiteKingCheck == -1 && !RefAttacked(fields, blackKing, FIGURE_WHITE, true);
}

} // namespace

// White in check with white figures to take the checker or step between, some of them screens of
// a white line figure towards the black king: the replies that land off every line and jump of
// the black king check only by uncovering a line, and the mate test asks that before the list.
TEST(MateInOneCrossCheck, CheckRepliesOffTheBlackKingsLines)
{
    static constexpr uint8_t checkers[] = {BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT, BLACK_PAWN};
    static constexpr uint8_t whites[] = {WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT, WHITE_QUEEN, WHITE_PAWN, WHITE_KNIGHT};
    static constexpr uint8_t blacks[] = {BLACK_PAWN, BLACK_PAWN, BLACK_KNIGHT, BLACK_BISHOP};
    std::mt19937 random(51807);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    int positions = 0, mates = 0, otherMates = 0, uncovered = 0;
    for (int tries = 0; positions < 40000 && tries < 8000000; ++tries) {
        TRandomPosition position;
        position.m_pRoot = std::make_unique<TChessboard>(true);
        TChessboard& root = *position.m_pRoot;
        uint8_t* fields = root.m_cFields;
        const int blackKing = below(64), whiteKing = below(64);
        if (blackKing == whiteKing)
            continue;
        fields[blackKing] = BLACK_KING;
        fields[whiteKing] = WHITE_KING;
        auto place = [&](uint8_t code, int centre, int spread) { PlaceNear(fields, random, code, centre, spread); };
        place(checkers[below(std::size(checkers))], whiteKing, 3);
        // A white line figure on a line from the black king with a white figure between.
        if (below(4)) {
            const int d = below(8);
            std::vector<int> ray;
            for (int f = FileOf(blackKing) + DIRECTION_FILE_STEP[d], r = RankOf(blackKing) + DIRECTION_RANK_STEP[d];
                 f >= 0 && f < 8 && r >= 0 && r < 8; f += DIRECTION_FILE_STEP[d], r += DIRECTION_RANK_STEP[d])
                ray.push_back(FieldOf(f, r));
            if (ray.size() >= 3) {
                const int at = below(static_cast<int>(ray.size()) - 1);
                const int slider = ray[at + 1 + below(static_cast<int>(ray.size()) - at - 1)];
                if (!fields[ray[at]] && !fields[slider]) {
                    fields[ray[at]] = whites[below(std::size(whites))];
                    fields[slider] = below(2) ? (IsDiagonalDirection(d) ? WHITE_BISHOP : WHITE_ROOK) : WHITE_QUEEN;
                    if ((fields[ray[at]] & FIGURE_PAWN) && (ray[at] < 8 || ray[at] > 55))
                        fields[ray[at]] = WHITE_KNIGHT;
                }
            }
        }
        for (int n = 1 + below(4); n > 0; --n)
            place(whites[below(std::size(whites))], below(2) ? whiteKing : below(64), 3);
        for (int n = below(4); n > 0; --n)
            place(blacks[below(std::size(blacks))], blackKing, 2);
        if (!root.TryRecountAndValidate(false) || root.m_cWhiteKingCheck == -1 ||
            RefAttacked(fields, blackKing, FIGURE_WHITE, true))
            continue;
        ++positions;
        CrossCheck(root, position.m_State, mates);
        TMove reference{};
        if (SearchWhiteMateInOneByEveryProbe(root, &reference) && reference.m_cFrom != whiteKing) {
            ++otherMates;
            uncovered += !(QUEEN_LINE_FIELDS[blackKing] >> reference.m_cTo & 1) && !(KNIGHT_JUMP_FIELDS[blackKing] >> reference.m_cTo & 1);
        }
        if (HasFailure())
            break;
    }
    EXPECT_EQ(positions, 40000);
    EXPECT_GT(otherMates, 60) << otherMates;
    EXPECT_GE(uncovered, 2) << uncovered;
}

// A white queen two fields from the black king, so that many of its checks land next to it,
// white and black men around: the flight test leaves out the flights the queen's steps cover
// before it looks at the rest, and the queen's mates next to the king must all be found.
TEST(MateInOneCrossCheck, QueenChecksBesideTheKing)
{
    static constexpr uint8_t whites[] = {WHITE_KNIGHT, WHITE_BISHOP, WHITE_ROOK, WHITE_PAWN, WHITE_QUEEN};
    static constexpr uint8_t blacks[] = {BLACK_PAWN, BLACK_PAWN, BLACK_KNIGHT, BLACK_BISHOP, BLACK_ROOK};
    std::mt19937 random(61223);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    int positions = 0, mates = 0, besideMates = 0;
    for (int tries = 0; positions < 20000 && tries < 4000000; ++tries) {
        TRandomPosition position;
        position.m_pRoot = std::make_unique<TChessboard>(true);
        TChessboard& root = *position.m_pRoot;
        uint8_t* fields = root.m_cFields;
        const int blackKing = below(64), whiteKing = below(64);
        const int queenFile = FileOf(blackKing) + below(5) - 2, queenRank = RankOf(blackKing) + below(5) - 2;
        if (queenFile < 0 || queenFile > 7 || queenRank < 0 || queenRank > 7)
            continue;
        const int queen = FieldOf(queenFile, queenRank);
        if (IsNextTo(blackKing, queen) || queen == blackKing || IsNextTo(blackKing, whiteKing) || whiteKing == blackKing ||
            whiteKing == queen)
            continue;
        fields[blackKing] = BLACK_KING;
        fields[whiteKing] = WHITE_KING;
        fields[queen] = WHITE_QUEEN;
        if (!DressAroundBlackKing(root, random, whites, blacks, blackKing))
            continue;
        ++positions;
        CrossCheck(root, position.m_State, mates);
        TMove reference{};
        besideMates += SearchWhiteMateInOneByEveryProbe(root, &reference) && fields[reference.m_cFrom] == WHITE_QUEEN &&
                       IsNextTo(blackKing, reference.m_cTo);
        if (HasFailure())
            break;
    }
    EXPECT_EQ(positions, 20000);
    EXPECT_GT(besideMates, 1500) << besideMates;
}

// White pawns on the seventh rank under a black king on the two top ranks, black men to take
// on the eighth: the walk's flight pre-test asks a promotion with the new figure's cover.
TEST(MateInOneCrossCheck, PromotionPositions)
{
    static constexpr uint8_t others[] = {WHITE_QUEEN, WHITE_ROOK,   WHITE_BISHOP, WHITE_KNIGHT, BLACK_QUEEN,
                                         BLACK_ROOK,  BLACK_BISHOP, BLACK_KNIGHT, BLACK_PAWN};
    std::mt19937 random(90917);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    int positions = 0, mates = 0, promotionMates = 0;
    while (positions < 6000) {
        TRandomPosition position;
        position.m_pRoot = std::make_unique<TChessboard>(true);
        TChessboard& root = *position.m_pRoot;
        uint8_t* fields = root.m_cFields;
        const int blackKing = FieldOf(below(8), 6 + below(2)), whiteKing = below(48);
        if (IsNextTo(blackKing, whiteKing))
            continue;
        fields[blackKing] = BLACK_KING;
        fields[whiteKing] = WHITE_KING;
        for (int n = 1 + below(3); n > 0; --n)
            if (const int s = FieldOf(below(8), 6); !fields[s])
                fields[s] = WHITE_PAWN;
        for (int n = below(6); n > 0; --n) {
            const uint8_t code = others[below(std::size(others))];
            const int s = code == BLACK_PAWN ? 8 + below(48) : below(3) ? FieldOf(below(8), 5 + below(3)) : below(64);
            if (!fields[s])
                fields[s] = code;
        }
        if (!root.TryRecountAndValidate(false) || RefAttacked(fields, blackKing, FIGURE_WHITE, true))
            continue;
        ++positions;
        CrossCheck(root, position.m_State, mates);
        TMove reference{};
        promotionMates += SearchWhiteMateInOneByEveryProbe(root, &reference) && reference.m_cPromotion != 0;
        if (HasFailure())
            break;
    }
    EXPECT_GT(promotionMates, 100) << promotionMates;
}

// Every pawn that can check the king by a move of its own stands on a field the walk visits: on
// an otherwise empty board, with black men on the fields it may take, and with its one or two
// fields ahead held.
TEST(MateInOneCrossCheck, PawnFieldsCoverEveryDirectCheck)
{
    int checks = 0;
    for (int king = 0; king < 64; ++king)
        for (int pawn = 8; pawn < 56; ++pawn)
            for (const bool bTakes : {false, true})
                for (const int held : {0, 8, 16}) {
                    if (pawn == king)
                        continue;
                    uint8_t fields[64] = {};
                    fields[king] = BLACK_KING;
                    fields[pawn] = WHITE_PAWN;
                    if (BruteAttacks(fields, pawn, king, true))
                        continue;
                    for (int to : {pawn + 7, pawn + 9})
                        if (bTakes && std::abs(FileOf(to) - FileOf(pawn)) == 1 && to != king)
                            fields[to] = BLACK_KNIGHT;
                    if (held != 0 && pawn + held < 64 && pawn + held != king)
                        fields[pawn + held] = BLACK_KNIGHT;
                    bool bChecks = false;
                    for (const TMoveKey& move : RefFigureMoves(fields, TRefState{}, pawn))
                        bChecks = bChecks || RefGivesCheck(fields, move);
                    checks += bChecks;
                    EXPECT_TRUE(!bChecks || ((PawnFieldsThatMayCheckDirectly(fields, king) >> pawn) & 1))
                        << FieldName(pawn) << " " << FieldName(king) << " " << bTakes << " " << held;
                }
    EXPECT_GT(checks, 1500) << checks;
}

// The knight's checking jumps and the bishop's crossings, from every field against the king on
// every field, in the order of the checking-move generator. The white king stands in a corner off
// the diagonals of both, where it cannot shut a bishop's line; a knight's jump onto it is left out.
TEST(MateInOneCrossCheck, CheckTablesAsTheCheckingMoves)
{
    auto onDiagonal = [](int a, int b) { return std::abs(FileOf(a) - FileOf(b)) == std::abs(RankOf(a) - RankOf(b)); };
    int checks = 0;
    for (const char figure : {'N', 'B'})
        for (int king = 0; king < 64; ++king)
            for (int s = 0; s < 64; ++s) {
                int whiteKing = -1;
                for (const int corner : {0, 7, 56, 63})
                    if (whiteKing < 0 && KingDistance(corner, king) > 1 && corner != s && !onDiagonal(corner, s) &&
                        !onDiagonal(corner, king))
                        whiteKing = corner;
                if (s == king || whiteKing < 0)
                    continue;
                const auto board = std::make_unique<TChessboard>(true);
                std::string placement(1, figure);
                placement += FieldName(s);
                placement += " k";
                placement += FieldName(king);
                placement += " K";
                placement += FieldName(whiteKing);
                SetFields(*board, placement);
                if (!board->TryRecountAndValidate(false) || board->m_cBlackKingCheck != -1)
                    continue;
                std::string listed, table;
                for (const TMove& move : Collect([&](TMove* out) { return board->GenerateWhiteCheckingMoves(out); }))
                    listed += FieldName(move.m_cTo);
                const std::array<uint8_t, 2> fields = figure == 'N' ? KnightCheckTargets(king, s) : BishopCheckCrossings(king, s);
                for (const uint8_t t : fields)
                    if (t < 64 && t != whiteKing)
                        table += FieldName(t);
                EXPECT_TRUE(fields[0] != 0xFE || (figure == 'B' && onDiagonal(s, king))) << placement;
                checks += !listed.empty();
                EXPECT_EQ(table, listed) << placement;
            }
    EXPECT_GT(checks, 2000) << checks;
}

namespace {

// Hands `count` positions, random and mate-rich in turn, to visit; stops at the first failure.
template <class TVisit>
void ForMixedPositions(std::mt19937& random, int count, TVisit visit)
{
    for (int positions = 0; positions < count && !::testing::Test::HasFailure();) {
        TRandomPosition position;
        if (!(positions % 2 ? MakeMateRichPosition(random, position) : MakeRandomPosition(random, position)))
            continue;
        ++positions;
        visit(position);
    }
}

} // namespace

// The walk's flight attack test on field bits against the board's own, field by field; a
// blocked pawn, which the board's test leaves out, may only add attacks.
TEST(MateInOneCrossCheck, FlightAttackTestOnFieldBits)
{
    std::mt19937 random(4111);
    int attacked = 0, blocked = 0;
    ForMixedPositions(random, 4000, [&](const TRandomPosition& position) {
        const TChessboard& board = *position.m_pBoard;
        const bool bBlocked = HasBlockedPawn(board.m_cFields);
        blocked += bBlocked;
        for (int field = 0; field < 64; ++field) {
            const bool bBoard = board.IsFieldAttackedByWhite(FileOf(field), RankOf(field));
            const bool bBits = IsFieldAttackedByWhiteOnFieldBits(board, field);
            attacked += bBoard;
            if (bBlocked)
                EXPECT_TRUE(bBits || !bBoard) << BoardText(board) << " field " << field;
            else
                EXPECT_EQ(bBits, bBoard) << BoardText(board) << " field " << field;
        }
    });
    EXPECT_GT(attacked, 40000) << attacked;
    EXPECT_GT(blocked, 0) << blocked;
}

// A white queen on a line from its own king with a black line figure further out, of the line's
// kind or not, at times with a man between: the walk takes the queen's pin from its field bits
// once, and a pinned queen still checks along the pin line, taking the pinner among its moves.
// The black king stands near the pinner, black and white men around it.
TEST(MateInOneCrossCheck, QueenOnItsKingsLine)
{
    static constexpr uint8_t pinners[] = {BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP};
    static constexpr uint8_t whites[] = {WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT, WHITE_PAWN, WHITE_QUEEN};
    static constexpr uint8_t blacks[] = {BLACK_PAWN, BLACK_PAWN, BLACK_KNIGHT, BLACK_BISHOP, BLACK_ROOK};
    std::mt19937 random(80513);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    int positions = 0, mates = 0, pinned = 0, pinLineMates = 0, queenMates = 0;
    for (int tries = 0; positions < 30000 && tries < 6000000; ++tries) {
        TRandomPosition position;
        position.m_pRoot = std::make_unique<TChessboard>(true);
        TChessboard& root = *position.m_pRoot;
        uint8_t* fields = root.m_cFields;
        const int whiteKing = below(64), d = below(8);
        std::vector<int> ray;
        for (int f = FileOf(whiteKing) + DIRECTION_FILE_STEP[d], r = RankOf(whiteKing) + DIRECTION_RANK_STEP[d];
             f >= 0 && f < 8 && r >= 0 && r < 8; f += DIRECTION_FILE_STEP[d], r += DIRECTION_RANK_STEP[d])
            ray.push_back(FieldOf(f, r));
        if (ray.size() < 3)
            continue;
        const int at = below(static_cast<int>(ray.size()) - 1);
        const int pinner = at + 1 + below(static_cast<int>(ray.size()) - at - 1);
        fields[whiteKing] = WHITE_KING;
        fields[ray[at]] = WHITE_QUEEN;
        fields[ray[pinner]] = pinners[below(std::size(pinners))];
        const int blackKing = FieldOf(std::clamp(FileOf(ray[pinner]) + below(5) - 2, 0, 7), std::clamp(RankOf(ray[pinner]) + below(5) - 2, 0, 7));
        if (fields[blackKing] || IsNextTo(blackKing, whiteKing))
            continue;
        fields[blackKing] = BLACK_KING;
        // Now and then a man between the queen and the pinner, or between the queen and its king.
        if (below(6) == 0 && pinner - at > 1)
            fields[ray[at + 1 + below(pinner - at - 1)]] = below(2) ? BLACK_KNIGHT : WHITE_KNIGHT;
        if (below(8) == 0 && at > 0)
            fields[ray[below(at)]] = below(2) ? BLACK_KNIGHT : WHITE_KNIGHT;
        if (!DressAroundBlackKing(root, random, whites, blacks, blackKing))
            continue;
        ++positions;
        const bool bPinned = root.IsFieldPinnedToWhiteKing(FileOf(ray[at]), RankOf(ray[at]));
        pinned += bPinned;
        CrossCheck(root, position.m_State, mates);
        TMove reference{};
        if (SearchWhiteMateInOneByEveryProbe(root, &reference) && reference.m_cFrom == ray[at]) {
            ++queenMates;
            pinLineMates += bPinned;
        }
        if (HasFailure())
            break;
    }
    EXPECT_EQ(positions, 30000);
    EXPECT_GT(pinned, 10000) << pinned;
    EXPECT_GT(queenMates, 1500) << queenMates;
    EXPECT_GT(pinLineMates, 300) << pinLineMates;
}

// A white queen on a line from a neighbour of the black king with a white line figure of the
// line's kind behind it: the queen guards that field itself, and its checks from fields off the
// field's lines leave the guard to the figure behind. The walk leaves every queen's check out of
// reach of a free flight out before its rays are looked at, finding the first free flight at once;
// a queen never screens a free flight, so none of those checks opens a line onto one.
TEST(MateInOneCrossCheck, QueenScreensAFlight)
{
    static constexpr uint8_t whites[] = {WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT, WHITE_PAWN, WHITE_QUEEN};
    static constexpr uint8_t blacks[] = {BLACK_PAWN, BLACK_PAWN, BLACK_KNIGHT, BLACK_BISHOP, BLACK_ROOK};
    std::mt19937 random(40919);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    int positions = 0, mates = 0, screenMates = 0;
    for (int tries = 0; positions < 30000 && tries < 6000000; ++tries) {
        TRandomPosition position;
        position.m_pRoot = std::make_unique<TChessboard>(true);
        TChessboard& root = *position.m_pRoot;
        uint8_t* fields = root.m_cFields;
        int blackKing = below(64);
        if (below(3) < 2) {
            const int edge = below(8);
            blackKing = below(2) ? FieldOf(below(2) * 7, edge) : FieldOf(edge, below(2) * 7);
        }
        const int flightFile = FileOf(blackKing) + below(3) - 1, flightRank = RankOf(blackKing) + below(3) - 1;
        if (flightFile < 0 || flightFile > 7 || flightRank < 0 || flightRank > 7)
            continue;
        const int flight = FieldOf(flightFile, flightRank), d = below(8);
        std::vector<int> ray;
        for (int f = flightFile + DIRECTION_FILE_STEP[d], r = flightRank + DIRECTION_RANK_STEP[d]; f >= 0 && f < 8 && r >= 0 && r < 8;
             f += DIRECTION_FILE_STEP[d], r += DIRECTION_RANK_STEP[d])
            ray.push_back(FieldOf(f, r));
        if (flight == blackKing || ray.size() < 3)
            continue;
        const int at = below(std::min(3, static_cast<int>(ray.size()) - 1));
        const int slider = ray[at + 1 + below(static_cast<int>(ray.size()) - at - 1)];
        const int queen = ray[at], whiteKing = below(64);
        if (queen == blackKing || slider == blackKing || IsNextTo(blackKing, queen) || whiteKing == blackKing ||
            IsNextTo(blackKing, whiteKing) || whiteKing == queen || whiteKing == slider)
            continue;
        bool bOpen = true;
        for (int i = 0; i < at; ++i)
            bOpen = bOpen && ray[i] != blackKing;
        for (const int f : ray)
            if (f == slider)
                break;
            else if (f != queen && f == blackKing)
                bOpen = false;
        if (!bOpen)
            continue;
        fields[blackKing] = BLACK_KING;
        fields[whiteKing] = WHITE_KING;
        fields[queen] = WHITE_QUEEN;
        fields[slider] = below(3) ? (IsDiagonalDirection(d) ? WHITE_BISHOP : WHITE_ROOK) : WHITE_QUEEN;
        if (!DressAroundBlackKing(root, random, whites, blacks, blackKing))
            continue;
        ++positions;
        CrossCheck(root, position.m_State, mates);
        TMove reference{};
        screenMates += SearchWhiteMateInOneByEveryProbe(root, &reference) && reference.m_cFrom == queen &&
                       !(QUEEN_LINE_FIELDS[flight] >> reference.m_cTo & 1) && !fields[flight];
        if (HasFailure())
            break;
    }
    EXPECT_EQ(positions, 30000);
    EXPECT_GT(screenMates, 2000) << screenMates;
}

namespace {

// The fields from `from` in direction d to the board's edge, nearest first.
std::vector<int> RayFrom(int from, int d)
{
    std::vector<int> ray;
    for (int f = FileOf(from) + DIRECTION_FILE_STEP[d], r = RankOf(from) + DIRECTION_RANK_STEP[d]; f >= 0 && f < 8 && r >= 0 && r < 8;
         f += DIRECTION_FILE_STEP[d], r += DIRECTION_RANK_STEP[d])
        ray.push_back(FieldOf(f, r));
    return ray;
}

} // namespace

// A white queen on a line through a neighbour of the black king with a white line figure behind
// it, so that the queen checking on that neighbour is guarded only through its own old field; or
// a queen on one of the king's lines with a lone black man between, which it can only take. The
// walk asks the king's capture of a checker next to it before the cover loop and leaves the
// common line's two rays out of its ray walk.
TEST(MateInOneCrossCheck, QueenBackedUpOrAlignedWithTheKing)
{
    static constexpr uint8_t whites[] = {WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT, WHITE_PAWN, WHITE_QUEEN};
    static constexpr uint8_t blacks[] = {BLACK_PAWN, BLACK_PAWN, BLACK_KNIGHT, BLACK_BISHOP, BLACK_ROOK, BLACK_QUEEN};
    std::mt19937 random(31207);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    int positions = 0, mates = 0, backedMates = 0, alignedMates = 0, blockerMates = 0;
    for (int tries = 0; positions < 30000 && tries < 6000000; ++tries) {
        TRandomPosition position;
        position.m_pRoot = std::make_unique<TChessboard>(true);
        TChessboard& root = *position.m_pRoot;
        uint8_t* fields = root.m_cFields;
        int blackKing = below(64);
        if (below(3) < 2) {
            const int edge = below(8);
            blackKing = below(2) ? FieldOf(below(2) * 7, edge) : FieldOf(edge, below(2) * 7);
        }
        const bool bAligned = below(2) == 0;
        const int nearFile = FileOf(blackKing) + below(3) - 1, nearRank = RankOf(blackKing) + below(3) - 1;
        if (nearFile < 0 || nearFile > 7 || nearRank < 0 || nearRank > 7)
            continue;
        const int near = bAligned ? blackKing : FieldOf(nearFile, nearRank);
        if (near == blackKing && !bAligned)
            continue;
        const int d = below(8);
        const std::vector<int> ray = RayFrom(near, d);
        if (ray.size() < 3 || std::find(ray.begin(), ray.end(), blackKing) != ray.end())
            continue;
        // Backed up: the queen one to three fields out, the line figure behind it. Aligned: a
        // black man next to the king or further out, the queen behind it.
        const int at = bAligned ? 1 + below(static_cast<int>(ray.size()) - 1) : below(std::min(3, static_cast<int>(ray.size()) - 1));
        const int queen = ray[at], whiteKing = below(64);
        if (IsNextTo(blackKing, queen) || whiteKing == blackKing || IsNextTo(blackKing, whiteKing) || whiteKing == queen ||
            whiteKing == near)
            continue;
        fields[blackKing] = BLACK_KING;
        fields[whiteKing] = WHITE_KING;
        fields[queen] = WHITE_QUEEN;
        int alignedBlocker = -1;
        if (bAligned) {
            alignedBlocker = ray[below(at)];
            if (fields[alignedBlocker])
                continue;
            fields[alignedBlocker] = blacks[1 + below(static_cast<int>(std::size(blacks)) - 1)];
        } else {
            const int slider = ray[at + 1 + below(static_cast<int>(ray.size()) - at - 1)];
            if (fields[slider])
                continue;
            fields[slider] = below(3) ? (IsDiagonalDirection(d) ? WHITE_BISHOP : WHITE_ROOK) : WHITE_QUEEN;
        }
        if (!DressAroundBlackKing(root, random, whites, blacks, blackKing))
            continue;
        ++positions;
        CrossCheck(root, position.m_State, mates);
        TMove reference{};
        if (SearchWhiteMateInOneByEveryProbe(root, &reference) && reference.m_cFrom == queen) {
            backedMates += !bAligned && reference.m_cTo == near;
            alignedMates += bAligned;
            blockerMates += bAligned && reference.m_cTo == alignedBlocker;
        }
        if (HasFailure())
            break;
    }
    EXPECT_EQ(positions, 30000);
    EXPECT_GT(backedMates, 1000) << backedMates;
    EXPECT_GT(alignedMates, 800) << alignedMates;
    EXPECT_GT(blockerMates, 500) << blockerMates;
}

// A white pawn on the seventh rank alone between a white rook or queen and a neighbour of the
// black king on that rank, the king on the eighth: the pawn's promotion opens the line onto the
// neighbour, so a promoted queen's checks are asked with the pawn as a lone screen, which the
// queen's own walk never is.
TEST(MateInOneCrossCheck, PromotionThatOpensALineOntoAFlight)
{
    static constexpr uint8_t whites[] = {WHITE_BISHOP, WHITE_KNIGHT, WHITE_PAWN, WHITE_QUEEN};
    static constexpr uint8_t blacks[] = {BLACK_PAWN, BLACK_KNIGHT, BLACK_BISHOP, BLACK_ROOK};
    std::mt19937 random(57131);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    int positions = 0, mates = 0, openingMates = 0;
    for (int tries = 0; positions < 20000 && tries < 6000000; ++tries) {
        TRandomPosition position;
        position.m_pRoot = std::make_unique<TChessboard>(true);
        TChessboard& root = *position.m_pRoot;
        uint8_t* fields = root.m_cFields;
        const int blackKing = FieldOf(below(8), 7), whiteKing = below(40);
        const int flight = FieldOf(std::clamp(FileOf(blackKing) + below(3) - 1, 0, 7), 6);
        const int pawnFile = below(8);
        if (pawnFile == FileOf(flight))
            continue;
        const int pawn = FieldOf(pawnFile, 6), rookFile = pawnFile < FileOf(flight) ? below(pawnFile + 1) - 1 : pawnFile + 1 + below(8 - pawnFile);
        if (rookFile < 0 || rookFile > 7)
            continue;
        const int rook = FieldOf(rookFile, 6);
        fields[blackKing] = BLACK_KING;
        fields[whiteKing] = WHITE_KING;
        fields[pawn] = WHITE_PAWN;
        fields[rook] = below(3) ? WHITE_ROOK : WHITE_QUEEN;
        if (!DressAroundBlackKing(root, random, whites, blacks, blackKing))
            continue;
        ++positions;
        CrossCheck(root, position.m_State, mates);
        TMove reference{};
        openingMates += SearchWhiteMateInOneByEveryProbe(root, &reference) && reference.m_cFrom == pawn && reference.m_cPromotion != 0;
        if (HasFailure())
            break;
    }
    EXPECT_EQ(positions, 20000);
    EXPECT_GT(openingMates, 4000) << openingMates;
}

// The knights and bishops the walk leaves out unless they screen a line, read from the codes and
// a table row at once, against the check tables field by field; and as a chess truth, none of
// their moves checks by the figure itself.
TEST(MateInOneCrossCheck, MinorFiguresWithoutChecksAsTheTables)
{
    std::mt19937 random(27733);
    int leftOut = 0, kept = 0;
    ForMixedPositions(random, 4000, [&](const TRandomPosition& position) {
        const TChessboard& board = *position.m_pBoard;
        const uint8_t* fields = board.m_cFields;
        const int king = board.BlackKingField();
        const uint64_t set = MinorFiguresWithoutChecks(board);
        for (int s = 0; s < 64; ++s) {
            const bool bKnight = fields[s] == WHITE_KNIGHT, bBishop = fields[s] == WHITE_BISHOP;
            const bool bExpected = (bKnight && KnightCheckTargets(king, s)[0] == 0xFF) || (bBishop && BishopCheckCrossings(king, s)[0] == 0xFF);
            EXPECT_EQ((set >> s) & 1, uint64_t{bExpected}) << BoardText(board) << " field " << FieldName(s);
            if (!bKnight && !bBishop)
                continue;
            (bExpected ? leftOut : kept) += 1;
            if (!bExpected)
                continue;
            for (const TMoveKey& move : RefFigureMoves(fields, position.m_State, s)) {
                uint8_t after[64];
                std::copy(fields, fields + 64, after);
                RefApply(after, move);
                EXPECT_FALSE(BruteAttacks(after, std::get<1>(move), king, true)) << BoardText(board) << " " << FieldName(s);
            }
        }
    });
    EXPECT_GT(leftOut, 2000) << leftOut;
    EXPECT_GT(kept, 2000) << kept;
}

// A white knight or bishop alone between the black king and a white line figure of the line's
// kind, mostly on a field from which it has no check of its own: the walk leaves such a figure
// out only when it screens nothing, so its moves that uncover the line must all be found.
TEST(MateInOneCrossCheck, MinorFiguresThatScreenALine)
{
    static constexpr uint8_t screens[] = {WHITE_KNIGHT, WHITE_BISHOP};
    static constexpr uint8_t whites[] = {WHITE_KNIGHT, WHITE_BISHOP, WHITE_ROOK, WHITE_PAWN, WHITE_QUEEN};
    static constexpr uint8_t blacks[] = {BLACK_PAWN, BLACK_PAWN, BLACK_KNIGHT, BLACK_BISHOP, BLACK_ROOK};
    std::mt19937 random(40961);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    int positions = 0, mates = 0, screenMates = 0, leftOutScreens = 0;
    for (int tries = 0; positions < 30000 && tries < 6000000; ++tries) {
        TRandomPosition position;
        position.m_pRoot = std::make_unique<TChessboard>(true);
        TChessboard& root = *position.m_pRoot;
        uint8_t* fields = root.m_cFields;
        int blackKing = below(64);
        if (below(2))
            blackKing = below(2) ? FieldOf(below(2) * 7, below(8)) : FieldOf(below(8), below(2) * 7);
        const int whiteKing = below(64);
        if (KingDistance(blackKing, whiteKing) <= 1)
            continue;
        fields[blackKing] = BLACK_KING;
        fields[whiteKing] = WHITE_KING;
        const int d = below(8);
        const std::vector<int> ray = RayFrom(blackKing, d);
        if (ray.size() < 3)
            continue;
        const int at = below(static_cast<int>(ray.size()) - 1);
        const int screen = ray[at], slider = ray[at + 1 + below(static_cast<int>(ray.size()) - at - 1)];
        if (fields[screen] || fields[slider])
            continue;
        fields[screen] = screens[below(2)];
        fields[slider] = below(2) ? (IsDiagonalDirection(d) ? WHITE_BISHOP : WHITE_ROOK) : WHITE_QUEEN;
        if (!DressAroundBlackKing(root, random, whites, blacks, blackKing))
            continue;
        const bool bLeftOut = (MinorFiguresWithoutChecks(root) >> screen) & 1;
        // Mostly figures the walk would leave out but for the screen.
        if (!bLeftOut && below(4))
            continue;
        ++positions;
        leftOutScreens += bLeftOut;
        CrossCheck(root, position.m_State, mates);
        TMove reference{};
        if (SearchWhiteMateInOneByEveryProbe(root, &reference) && reference.m_cFrom == screen)
            screenMates += bLeftOut;
        if (HasFailure())
            break;
    }
    EXPECT_EQ(positions, 30000);
    EXPECT_GT(leftOutScreens, 15000) << leftOutScreens;
    EXPECT_GT(screenMates, 200) << screenMates;
}
