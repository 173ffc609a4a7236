#include "common/board_setup.h"

#include <gtest/gtest.h>

TEST(BlackFigureMobility, Cases)
{
    struct TCase {
        const char* m_sBoard;
        const char* m_sField;
        bool m_bMobile;
    };
    const TCase cases[] = {
        {"Kh1 Re1 ke8 re7", "e7", true},           // pinned on the file: steps along it
        {"Kh1 Re6 ke8 re7 pe5", "e7", false},      // takes on e6 but cannot go on; never along the rank
        {"Kh1 Bf6 kh8 pg7", "g7", true},           // pinned on the diagonal: takes the pinner
        {"Kh1 Be5 kh8 pg7", "g7", false},          // but may not advance
        {"Kh1 kh8 ba1 pa3 pc3 nc1", "a1", false},  // one step, every onward field blocked
        {"Kh1 kh8 ba1 pa3 nc1", "a1", true},
        {"Kh1 kh8 qa1 pa2 pb2 nb1", "a1", false},  // a queen with no first step
        {"Kh1 kh8 na1 pb3 pc2", "a1", false},
        {"Kh1 Re1 ke8 ne7", "e7", false},          // a pinned knight
        {"Kh1 kh8 ne7", "e7", true},
        {"Kh1 kh8 pe5", "e5", true},
        {"Kh1 kh8 pe5 Ne4", "e5", false},
        {"Kh1 kh8 pe5 Ne4 Nd4", "e5", true},       // takes on d4
        {"Kh1 kh8", "e5", false},                  // an empty field
        {"Kh1 kh8 Ne5", "e5", false},              // a White figure
        {"Kh1 Ba2 kh8 pg7 ph7", "h8", false},      // the king without a flight
        {"Kh1 kh8 pg7 ph7", "h8", true},
    };
    for (const TCase& c : cases) {
        auto board = MakeBoard(c.m_sBoard);
        const uint8_t field = Field(c.m_sField);
        EXPECT_EQ(board->IsBlackFigureOnFieldMobile(FileOf(field), RankOf(field)), c.m_bMobile) << c.m_sBoard;
    }
}

TEST(BlackFigureMobility, EnPassantThatExposesTheKingDoesNotCount)
{
    // White has just played e2-e4; the pawn d4 can only take en passant.
    for (bool bRook : {false, true}) {
        auto board = MakeBoard(bRook ? "Kh1 Rh4 Nd3 ka4 pd4 Pe4" : "Kh1 Nd3 ka4 pd4 Pe4");
        board->m_LastMove = TMove{Field("e2"), Field("e4"), 0, 0};
        EXPECT_EQ(board->IsBlackFigureOnFieldMobile(3, 3), !bRook) << "rook " << bRook;
    }
}

// A blocked pawn keeps its captures (en passant included) but never advances.
TEST(BlackFigureMobility, BlockedPawnOnlyCaptures)
{
    struct TCase {
        const char* m_sBoard;
        const char* m_sPawn;
        bool m_bMobile;
    };
    const TCase cases[] = {
        {"Kh1 kh8 pe5 Nd4", "e5", true},     // takes on d4
        {"Kh1 kh8 pe5", "e5", false},        // the field below is empty, but it may not go there
        {"Kh1 Bf6 kh8 pg7", "g7", true},     // pinned on the diagonal: still takes the pinner
        {"Kh1 Rg1 kg8 pg7 Nf6", "g7", false} // pinned on the file: its capture would expose the king
    };
    for (const TCase& c : cases) {
        auto board = MakeBoard(c.m_sBoard);
        const uint8_t field = Field(c.m_sPawn);
        board->m_cFields[field] = BLACK_BLOCKED_PAWN;
        EXPECT_EQ(board->IsBlackFigureOnFieldMobile(FileOf(field), RankOf(field)), c.m_bMobile) << c.m_sBoard;
    }
    auto board = MakeBoard("Kh1 Nd3 ka4 pd4 Pe4");
    board->m_cFields[Field("d4")] = BLACK_BLOCKED_PAWN;
    board->m_LastMove = TMove{Field("e2"), Field("e4"), 0, 0};
    EXPECT_TRUE(board->IsBlackFigureOnFieldMobile(3, 3));
}
