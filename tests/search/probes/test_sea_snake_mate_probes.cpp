// Sea-snake mate probes and the king-field safety test.
#include "board/sea_snake_records.h"
#include "common/board_setup.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(SeaSnakeMateProbes, MovesMetByQuickMate)
{
    // Black's knight moves all allow a rook mate; White's moves that keep the net are listed.
    auto board = MakeRootBoard("Kf7 Pg6 Ra2 kh8 na1", 5);
    ASSERT_TRUE(board);
    uint8_t before[64];
    std::memcpy(before, board->m_cFields, 64);
    TMove list[MAX_MOVES];
    const uint8_t count = board->ListWhiteMovesMetByQuickMate(list);
    EXPECT_GT(count, 0);
    bool bRa8 = false, bKe6 = false;
    for (int i = 0; i < count; ++i) {
        bRa8 |= list[i].m_cFrom == Field("a2") && list[i].m_cTo == Field("a8");
        bKe6 |= list[i].m_cFrom == Field("f7") && list[i].m_cTo == Field("e6");
    }
    EXPECT_TRUE(bRa8) << "mate: no reply at all";
    EXPECT_FALSE(bKe6) << "lets the king out by g8";
    EXPECT_EQ(std::memcmp(before, board->m_cFields, 64), 0);
}

TEST(SeaSnakeMateProbes, KingFieldSafety)
{
    // Black to move; e4 is attacked only by the pawn d5.
    auto board = MakeRootBoard("Ke2 kh8 pd5", 6);
    ASSERT_TRUE(board);
    TSeaSnakeRecord record;
    record.Clear();
    TSmallFieldSet scratch;
    bool bOut = true;
    EXPECT_FALSE(board->IsFieldSafeForWhiteKing(4, 3, record, scratch, &bOut));
    EXPECT_FALSE(bOut) << "the per-field probe does not admit the fields";
    EXPECT_FALSE(board->IsFieldSafeForWhiteKing(4, 3, record, scratch, nullptr)) << "no out flag";
    auto knight = MakeRootBoard("Ke2 Ne3 kh8", 6);
    ASSERT_TRUE(knight);
    EXPECT_FALSE(knight->IsFieldSafeForWhiteKing(4, 2, record, scratch, &bOut)) << "a white figure on the field";
    // White to move: the test runs after a White pass and leaves the board as it was.
    auto white = MakeRootBoard("Ke2 kh8 pd5", 7);
    ASSERT_TRUE(white);
    uint8_t before[64];
    std::memcpy(before, white->m_cFields, 64);
    EXPECT_FALSE(white->IsFieldSafeForWhiteKing(4, 3, record, scratch, &bOut));
    EXPECT_EQ(std::memcmp(before, white->m_cFields, 64), 0);
}

// A blocked black pawn is a pawn: the king may take it on its field, and it is one of the pawns
// whose removal the out flag reports on.
TEST(SeaSnakeMateProbes, KingFieldSafetyWithBlockedPawns)
{
    struct TCase {
        const char* m_sSetup;
        const char* m_sField;
        bool m_bSafe, m_bOut;
    };
    const TCase cases[] = {
        {"Kd2 ka8 pb6 Ra1", "b6", true, false}, // the pawn stands on the field
        {"Kd2 ka8 pc7 Ra1", "b6", false, true}, // the pawn is the field's only attacker
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.m_sSetup, 6);
        ASSERT_TRUE(board) << c.m_sSetup;
        for (int s = 0; s < 64; ++s)
            if (board->m_cFields[s] == BLACK_PAWN)
                board->m_cFields[s] = BLACK_BLOCKED_PAWN;
        TSeaSnakeRecord record;
        record.Clear();
        TSmallFieldSet scratch;
        bool bOut = !c.m_bOut;
        const uint8_t f = Field(c.m_sField);
        EXPECT_EQ(board->IsFieldSafeForWhiteKing(FileOf(f), RankOf(f), record, scratch, &bOut), c.m_bSafe) << c.m_sSetup;
        EXPECT_EQ(bOut, c.m_bOut) << c.m_sSetup;
    }
}
