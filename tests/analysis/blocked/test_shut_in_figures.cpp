// Shut-in black line figures.
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ShutInFigures, Dispatch)
{
    // A bishop on a8 behind its own pawn b7: its only neighbour is a wall.
    auto corner = MakeRootBoard("Kh1 kh8 ba8 pb7", 5);
    ASSERT_NE(corner, nullptr);
    EXPECT_TRUE(corner->TestBlackFigureMobility(Field("a8"), 0, 1));
    // Pawns, the king and empty fields are never shut in.
    EXPECT_FALSE(corner->TestBlackFigureMobility(Field("b7"), 0, 1));
    EXPECT_FALSE(corner->TestBlackFigureMobility(Field("h8"), 0, 1));
    EXPECT_FALSE(corner->TestBlackFigureMobility(Field("d4"), 0, 1));
    // The king as a wall only with bAllowKing.
    auto king = MakeRootBoard("Kh1 kb8 ra8 pa7", 5);
    EXPECT_FALSE(king->TestBlackFigureMobility(Field("a8"), 0, 0));
    EXPECT_TRUE(king->TestBlackFigureMobility(Field("a8"), 1, 0));
}

TEST(ShutInFigures, ShallowTestAnswersAtOnce)
{
    auto board = MakeRootBoard("Kh1 kh8 rd4", 5);
    uint8_t counter = 0;
    TSmallFieldSet escape;
    escape.Clear();
    EXPECT_FALSE(board->IsBlackRookImmobile(3, 3, counter, escape, 0, 0));
    EXPECT_EQ(escape.m_cCount, 0);
}

TEST(ShutInFigures, QueenTakingARookIsFree)
{
    // The queen takes the rook d8 on a free line: never shut in.
    auto board = MakeRootBoard("Kh1 kh8 qd4 pc3 pe3 pc5 pe5 pc4 pe4 pd3 Rd8", 5);
    ASSERT_NE(board, nullptr);
    alignas(TChessboard) unsigned char before[sizeof(TChessboard)];
    std::memcpy(before, static_cast<const void*>(board.get()), sizeof(TChessboard));
    EXPECT_FALSE(board->TestBlackFigureMobility(Field("d4"), 0, 1));
    EXPECT_EQ(std::memcmp(before, static_cast<const void*>(board.get()), sizeof(TChessboard)), 0);
    // Walled in on all eight sides: shut in.
    auto walled = MakeRootBoard("Kh1 kh8 qd4 pc3 pe3 pc5 pe5 pc4 pe4 pd3 pd5", 5);
    EXPECT_TRUE(walled->TestBlackFigureMobility(Field("d4"), 0, 1));
}

TEST(ShutInFigures, BlackFiguresBlocked)
{
    struct TCase {
        const char* position;
        bool bExpected;
    };
    const TCase cases[] = {
        {"Kh1 kh8 pd5 Pd4", true},
        {"Kh1 kd4 pd5", false},        // the pawn's front field holds its own king
        {"Kh1 kh8 pd5 Pd4 Pe4", false}, // it can take
        {"Kh1 kh8 pd5", false},
        {"Kh1 kh8 ra8 pa7 nb8 pb7 Pa6 Pb6", false}, // the knight jumps to c6
        {"Kh1 kh8 ra8 pa7 bb8 pc7 Pa6 Pc6", true},
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.position, 5);
        ASSERT_NE(board, nullptr) << c.position;
        TSmallFieldSet queens;
        queens.Clear();
        EXPECT_EQ(board->AreBlackFiguresBlocked(queens), c.bExpected) << c.position;
    }
}

TEST(ShutInFigures, WhitePawnNextToBishopAsWall)
{
    // The bishop a5 with its own pawn b4 and the White pawn b6, covered by c5: the pawn is a wall
    // only while no black pawn above it can take it. Blocked pawns still take and guard.
    struct TCase {
        const char* position;
        const char* blocked;
        bool bWalled;
    };
    const TCase cases[] = {
        {"Kh1 kh8 ba5 pb4 Pb6 Pc5", nullptr, true},
        {"Kh1 kh8 ba5 pb4 Pb6 Pc5 pc7", nullptr, false},
        {"Kh1 kh8 ba5 pb4 Pb6 Pc5 pc7", "c7", false},
        {"Kh1 kh8 ba5 pb4 Pb6 Pc5", "b6", true},       // the White pawn itself blocked
        {"Kh1 kh8 ba5 pb4 Pb6 Pc5 nd7", "c5", true},   // c5, hit by the knight, still guards b6
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.position, 5);
        ASSERT_NE(board, nullptr) << c.position;
        if (c.blocked)
            board->m_cFields[Field(c.blocked)] |= FIGURE_BLOCKED;
        uint8_t counter = 0;
        TSmallFieldSet escape;
        escape.Clear();
        EXPECT_EQ(board->IsBlackBishopImmobile(0, 4, counter, escape, 0, 0, 0, 1), c.bWalled) << c.position << " " << (c.blocked ? c.blocked : "-");
    }
}
