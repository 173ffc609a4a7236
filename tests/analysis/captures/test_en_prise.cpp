// Figures en prise: the White figure Black takes without loss, the black figures White wins.
#include "common/board_setup.h"

#include <gtest/gtest.h>

TEST(EnPrise, WhiteFigureBlackCanTake)
{
    struct TCase {
        const char* position;
        const char* expected; // "" for none
    };
    const TCase cases[] = {
        // A queen attacked by a rook is en prise even when defended.
        {"Ka1 kh8 Qd4 rd8 Rd1", "d4"},
        // Attacked by the black queen only: en prise when undefended ...
        {"Ka1 kh8 Qd4 qd8", "d4"},
        {"Ka1 kh8 Qd4 qd8 Rd1", ""},
        // ... or defended by the White king alone against two attackers.
        {"Kc3 kh8 Qd4 qd8 rh4", "d4"},
        {"Kc3 kh8 Qd4 qd8", ""},
        // A knight attacked only by the black king: en prise when White does not cover it.
        {"Ka1 ke5 Nd4", "d4"},
        {"Ka1 ke5 Nd4 Pc3", ""},
        // A bishop attacked by a knight and defended by a pawn is not.
        {"Ka1 kh8 Bd4 nf5 Pc3", ""},
        {"Ka1 kh8 Bd4 pe5", "d4"},
        {"Ka1 kh8 Pd4 pe5", ""}, // pawns do not count
        // Queens come first.
        {"Ka1 kh8 Bd4 pe5 Qg4 ph5", "g4"},
        // A blocked pawn still takes. Against a bishop or knight it ranks as an equal, so only
        // an undefended one (here after a7-a8=Q, the queen covers d5); below a rook or queen it
        // takes whatever guards the figure.
        {"Kc1 kh6 Qa8 Nd5 xe6 bh2", ""},
        {"Kc1 kh6 Qa8 Nd5 pe6 bh2", "d5"},
        {"Kc1 kh6 Nd5 xe6 bh2", "d5"},
        {"Kc1 kh6 Rd5 xe6 Qa8", "d5"},
        {"Kc1 kh6 Qd5 xe6 Rd1", "d5"},
    };
    for (const TCase& c : cases) {
        auto board = MakeBoard(c.position);
        const uint8_t expected = *c.expected ? Field(c.expected) : 255;
        EXPECT_EQ(board->FindWhiteFigureEnPrise(), expected) << c.position;
    }
}

TEST(EnPrise, BlackFiguresWhiteCanWin)
{
    uint8_t fields[16], flags[16];
    // A defended rook attacked by a pawn: flag 1.
    auto rook = MakeBoard("Ka1 kh8 re5 pf6 Pd4");
    ASSERT_EQ(rook->ListBlackFiguresEnPrise(fields, flags), 1);
    EXPECT_EQ(fields[0], Field("e5"));
    EXPECT_EQ(flags[0], 1);
    EXPECT_TRUE(rook->HasBlackFigureEnPrise());
    // An undefended knight attacked only by the queen: flag 0.
    auto knight = MakeBoard("Ka1 kh8 ne5 Qe1");
    ASSERT_EQ(knight->ListBlackFiguresEnPrise(fields, flags), 1);
    EXPECT_EQ(flags[0], 0);
    // A defended queen attacked by a rook is listed; attacked only by the queen it is not.
    auto queenByRook = MakeBoard("Ka1 kh8 qe5 pf6 Re1");
    ASSERT_EQ(queenByRook->ListBlackFiguresEnPrise(fields, flags), 1);
    EXPECT_EQ(flags[0], 1);
    auto queenByQueen = MakeBoard("Ka1 kh8 qe5 pf6 Qe1");
    EXPECT_EQ(queenByQueen->ListBlackFiguresEnPrise(fields, flags), 0);
    EXPECT_FALSE(queenByQueen->HasBlackFigureEnPrise());
    // Pawns are never listed; a blocked pawn is.
    EXPECT_EQ(MakeBoard("Ka1 kh8 pe5 Qe1")->ListBlackFiguresEnPrise(fields, flags), 0);
    EXPECT_EQ(MakeBoard("Ka1 kh8 xe5 Qe1")->ListBlackFiguresEnPrise(fields, flags), 1);
}

TEST(EnPrise, AttackedByAnotherWhiteFigure)
{
    auto board = MakeBoard("Ka1 kh8 Rd1 Nc3");
    EXPECT_FALSE(board->IsFieldAttackedByWhiteOtherThan(Field("d3"), Field("d1")));
    EXPECT_TRUE(board->IsFieldAttackedByWhiteOtherThan(Field("d5"), Field("d1")));   // the knight
    EXPECT_TRUE(board->IsFieldAttackedByWhiteOtherThan(Field("d3"), Field("c3")));
    EXPECT_FALSE(board->IsFieldAttackedByWhiteOtherThan(Field("h3"), Field("c3")));
}

TEST(EnPrise, LastMoveHitsTheBlackQueen)
{
    // The knight steps off the line between Rd1 and qd8: a discovered attack.
    auto board = MakeBoard("Ka1 kh8 Rd1 Nb5 qd8");
    board->m_LastMove = TMove{Field("d4"), Field("b5"), 0, 0};
    EXPECT_TRUE(board->IsBlackQueenHitByLastMove());
    board->m_LastMove = TMove{Field("a3"), Field("b5"), 0, 0};
    EXPECT_FALSE(board->IsBlackQueenHitByLastMove());
    // The moved figure attacks the queen itself.
    auto direct = MakeBoard("Ka1 kh8 Nc6 qd8");
    direct->m_LastMove = TMove{Field("b4"), Field("c6"), 0, 0};
    EXPECT_TRUE(direct->IsBlackQueenHitByLastMove());
}
