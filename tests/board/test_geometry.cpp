/*
 * Checks the field arithmetic and line tests, mostly against slower code written out here, and
 * then the guards that put board bytes back. WalkIsEmpty steps along a line field by field and is
 * the reference for IsLineEmptyBetween, which in turn is the reference for IsOpenLineOnBoard. The
 * walk ends only at a man or at its target, so Aligned filters the pairs given to it; pairs
 * without a common line have fixed cases instead. Random boards use fixed seeds, so a failure
 * repeats.
 */
#include "board/board_guards.h"
#include "board/geometry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

// The walk the private copies used: step by the signs of the file and rank differences.
bool WalkIsEmpty(const uint8_t* fields, int from, int to, int emptied)
{
    const int sf = (FileOf(to) > FileOf(from)) - (FileOf(to) < FileOf(from));
    const int sr = (RankOf(to) > RankOf(from)) - (RankOf(to) < RankOf(from));
    // Starts one step past from and stops at to, so the end fields are not read. With from equal
    // to to both steps are 0 and the loop ends at once; without a common line it would miss to and
    // could run off the board.
    for (int f = FileOf(from) + sf, r = RankOf(from) + sr; FieldOf(f, r) != to; f += sf, r += sr)
        if (fields[FieldOf(f, r)] && FieldOf(f, r) != emptied)
            return false;
    return true;
}

bool Aligned(int a, int b)
{
    const int df = FileOf(a) - FileOf(b), dr = RankOf(a) - RankOf(b);
    return df == 0 || dr == 0 || df == dr || df == -dr;
}

} // namespace

TEST(Geometry, NamedFields)
{
    EXPECT_EQ(A1, 0);
    EXPECT_EQ(H1, 7);
    EXPECT_EQ(E1, FieldOf(4, 0));
    EXPECT_EQ(D8, FieldOf(3, 7));
    EXPECT_EQ(H8, 63);
}

TEST(Geometry, KingDistance)
{
    // The distance is the larger of the file and rank differences: h1 and a2 are neighbours by
    // number, 7 and 8, but seven files apart; g1 to b2 is five files and one rank, so 5.
    struct TCase { uint8_t a, b; int distance; };
    for (const TCase& c : {TCase{A1, H8, 7}, TCase{H1, A2, 7}, TCase{A1, B3, 2}, TCase{E4, E4, 0}, TCase{E4, F5, 1},
                           TCase{C7, C2, 5}, TCase{G1, B2, 5}}) {
        EXPECT_EQ(KingDistance(c.a, c.b), c.distance) << int(c.a) << "-" << int(c.b);
        EXPECT_EQ(KingDistance(c.b, c.a), c.distance);
    }
}

// Walks that stop at the first hit depend on the order: file step outside, rank step inside.
TEST(Geometry, KingNeighboursKeepTheOrderOfTheDoubleLoop)
{
    int total = 0;
    for (int field = 0; field < 64; ++field) {
        // For a1 the loops give a2, b1, b2, that is 8, 1, 9, so the order is not ascending.
        std::vector<uint8_t> expected;
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr)
                if ((df || dr) && IsOnBoard(FileOf(field) + df, RankOf(field) + dr))
                    expected.push_back(FieldOf(FileOf(field) + df, RankOf(field) + dr));
        const std::vector<uint8_t> listed(KING_NEIGHBOURS[field].begin(), KING_NEIGHBOURS[field].end());
        EXPECT_EQ(listed, expected) << "field " << field;
        for (uint8_t n : listed)
            EXPECT_EQ(KingDistance(field, n), 1);
        total += static_cast<int>(listed.size());
    }
    // Four corners with 3 neighbours, 24 other edge fields with 5 and 36 inner fields with 8 make
    // 420.
    EXPECT_EQ(total, 4 * 3 + 24 * 5 + 36 * 8);
}

TEST(Geometry, LineEmptyBetweenCases)
{
    uint8_t fields[64] = {};
    fields[D4] = WHITE_ROOK;
    // emptied names a field read as empty even if a man stands there; -1 names none.
    struct TCase { uint8_t from, to; int emptied; bool empty; };
    for (const TCase& c : {
             TCase{A4, H4, -1, false},  // d4 stands between
             TCase{A4, H4, D4, true},   // unless the mover leaves it
             TCase{A4, D4, -1, true},   // the end fields do not count
             TCase{D4, D8, -1, true},
             TCase{A1, H8, -1, false},  // d4 on the diagonal
             TCase{B2, C3, -1, true},   // neighbours have nothing between
             TCase{E4, E4, -1, true},   // a field and itself: nothing between
             TCase{A1, B3, -1, false},  // no common line
             TCase{H1, A2, -1, false},  // no common line, and no wrap round the edge
         }) {
        EXPECT_EQ(IsLineEmptyBetween(fields, c.from, c.to, c.emptied), c.empty) << int(c.from) << "-" << int(c.to);
        EXPECT_EQ(IsLineEmptyBetween(fields, c.to, c.from, c.emptied), c.empty) << int(c.to) << "-" << int(c.from);
    }
}

TEST(Geometry, LineEmptyBetweenAgreesWithWalkingOnCrowdedBoards)
{
    std::mt19937 random(25);
    int blocked = 0, open = 0;
    for (int round = 0; round < 20; ++round) {
        uint8_t fields[64] = {};
        for (int i = 0; i < 12; ++i)
            fields[random() % 64] = BLACK_PAWN;
        const int emptied = static_cast<int>(random() % 64);
        for (int a = 0; a < 64; ++a)
            for (int b = 0; b < 64; ++b)
                if (Aligned(a, b)) {
                    const bool empty = IsLineEmptyBetween(fields, a, b, emptied);
                    ASSERT_EQ(empty, WalkIsEmpty(fields, a, b, emptied)) << a << "-" << b << " round " << round;
                    ASSERT_EQ(IsLineEmptyBetween(fields, a, b), WalkIsEmpty(fields, a, b, -1)) << a << "-" << b << " round " << round;
                    ++(empty ? open : blocked);
                }
    }
    // Both answers must turn up often, or the agreement would prove little.
    EXPECT_GT(blocked, 1000);
    EXPECT_GT(open, 1000);
}

// The mate walk's line test: the same answer for two distinct fields, none for a field and itself.
TEST(Geometry, OpenLineOnBoardIsTheLineTestWithoutEqualFields)
{
    std::mt19937 random(7);
    for (int round = 0; round < 10; ++round) {
        uint8_t fields[64] = {};
        for (int i = 0; i < 16; ++i)
            fields[random() % 64] = WHITE_KNIGHT;
        // Odd rounds lift a random field, even rounds none. All 64 by 64 pairs are compared, so
        // those without a common line must agree too.
        const int emptied = round % 2 ? static_cast<int>(random() % 64) : -1;
        for (int a = 0; a < 64; ++a)
            for (int b = 0; b < 64; ++b)
                ASSERT_EQ(IsOpenLineOnBoard(fields, a, b, emptied), a != b && IsLineEmptyBetween(fields, a, b, emptied))
                    << a << "-" << b << " round " << round;
    }
}

// Reports and stored node counts take the move's four bytes as they lie in memory.
TEST(Geometry, MoveKeyIsTheMoveBytes)
{
    // A key that ignored byte positions would confuse the first two moves, whose fields are
    // swapped; the next two differ in the promotion byte alone.
    const TMove moves[] = {{E2, E4, 0, 0}, {E4, E2, 0, 0}, {A7, A8, FIGURE_QUEEN, 0}, {A7, A8, FIGURE_KNIGHT, 0},
                           {H1, H1, 0, MOVE_DROPPED}};
    for (const TMove& move : moves) {
        uint32_t bytes;
        std::memcpy(&bytes, &move, sizeof bytes);
        EXPECT_EQ(MoveKey(move), bytes);
        for (const TMove& other : moves)
            EXPECT_EQ(MoveKey(move) == MoveKey(other), std::memcmp(&move, &other, sizeof move) == 0);
    }
}

TEST(BoardRestore, PutsBoardBytesBackOnAThrow)
{
    TChessboard boards[3] = {TChessboard(false), TChessboard(false), TChessboard(false)};
    boards[0].PlaceFigure(E1, WHITE_KING);
    boards[1].PlaceFigure(E8, BLACK_KING);
    boards[2].PlaceFigure(A1, WHITE_ROOK);
    std::vector<unsigned char> before(sizeof boards);
    std::memcpy(before.data(), static_cast<const void*>(boards), sizeof boards);
    try {
        // Declared inside the try block, so that unwinding destroys the guard and restores boards
        // 0 and 1 before the bytes are compared.
        TBoardRestore<2> guard(&boards[0]);
        boards[0].PlaceFigure(D4, WHITE_QUEEN);
        boards[1].m_cFields[E8] = 0;
        boards[1].m_shPliesLeft = 7;
        throw std::runtime_error("probe failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(std::memcmp(before.data(), static_cast<const void*>(boards), sizeof boards), 0);

    // The guard covers only its boards: the third keeps what was done to it.
    {
        // Without a template argument the guard covers one board, and it restores at a plain scope
        // end as well as on a throw.
        TBoardRestore<> guard(&boards[1]);
        boards[1].m_cFields[A2] = WHITE_PAWN;
        boards[2].m_cFields[A2] = WHITE_PAWN;
    }
    EXPECT_EQ(boards[1].m_cFields[A2], 0);
    EXPECT_EQ(boards[2].m_cFields[A2], WHITE_PAWN);
}

TEST(FieldRestore, PutsTheByteBackOnAThrow)
{
    TChessboard board(false);
    board.PlaceFigure(E4, BLACK_KNIGHT);
    try {
        // The guard itself writes the 0 and remembers the knight it replaced.
        TFieldRestore emptied(board, E4, 0);
        EXPECT_EQ(board.m_cFields[E4], 0);
        throw std::runtime_error("test failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(board.m_cFields[E4], BLACK_KNIGHT);
}
