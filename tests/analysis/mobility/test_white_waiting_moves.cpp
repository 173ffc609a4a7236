// White's waiting moves, single White moves toward the black king and two threat tests.
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(WhiteWaitingMoves, FiguresWithATempoMove)
{
    // Every knight move uncovers h7 and gives the boxed king a flight; Kf8 keeps the box.
    TFieldSet list;
    EXPECT_EQ(MakeRootBoard("Kf7 Nf6 kh8", 7)->ListWhiteFiguresWithTempoMove(&list), 1);
    EXPECT_EQ(list.m_cCount, 1);
    EXPECT_EQ(list.m_cFields[0], Field("f7"));
    // With a flight already the knight counts too.
    EXPECT_EQ(MakeRootBoard("Ke6 Nf6 kh8", 7)->ListWhiteFiguresWithTempoMove(nullptr), 2);
    // Black to move: answered after a Black pass.
    EXPECT_EQ(MakeRootBoard("Kf7 Nf6 kh8", 8)->ListWhiteFiguresWithTempoMove(nullptr), 1);
    // Pawns count for the tempo list only.
    EXPECT_EQ(MakeRootBoard("Ka1 Pb3 kh8", 7)->ListWhiteFiguresWithTempoMove(nullptr), 2);
    EXPECT_EQ(MakeRootBoard("Ka1 Pb3 kh8", 7)->ListWhiteFiguresWithHarmlessMove(nullptr), 1);
    EXPECT_EQ(MakeRootBoard("Ka1 Pb3 kh8", 7)->CountWhiteFiguresWithLegalMove(), 2);
    // In check without a legal king move.
    EXPECT_EQ(MakeRootBoard("Ka1 Nh1 qb2 kc3", 7)->ListWhiteFiguresWithHarmlessMove(nullptr), 0);
    EXPECT_EQ(MakeRootBoard("Ka1 Nh1 qb2 kc3", 7)->CountWhiteFiguresWithLegalMove(), 0);
}

TEST(WhiteWaitingMoves, BlockedBlackPawnsKeepThePawnRule)
{
    // e3-e4 walks into the blockade of e5; nothing supports the pawn or stands beside it, so
    // Black keeps the blockade and the step is no tempo. d6 supports e5 in the second position,
    // which sends the step to the beside test even though the knight attacks e5. A blocked black
    // pawn blockades and supports like a free one.
    struct Case {
        const char* position;
        const char* blocked;
        uint8_t tempo;
    };
    const Case cases[] = {
        {"Ka1 Pe3 kh8 pe5", nullptr, 1},
        {"Ka1 Pe3 kh8 pe5", "e5", 1},
        {"Ka1 Pe3 Nf3 kh8 pe5 pd6", nullptr, 2},
        {"Ka1 Pe3 Nf3 kh8 pe5 pd6", "d6", 2},
    };
    for (const Case& c : cases) {
        auto board = MakeRootBoard(c.position, 7);
        if (c.blocked)
            board->m_cFields[Field(c.blocked)] |= FIGURE_BLOCKED;
        EXPECT_EQ(board->ListWhiteFiguresWithTempoMove(nullptr), c.tempo) << c.position << " " << (c.blocked ? c.blocked : "");
    }
}

TEST(WhiteWaitingMoves, MoveSafetyClasses)
{
    auto castle = MakeRootBoard("Ke1 Rh1 kh8", 7);
    EXPECT_EQ(castle->ClassifyWhiteMoveSafety(TMove{Field("e1"), Field("g1"), 0, 0}), 255);
    EXPECT_EQ(castle->ClassifyWhiteMoveSafety(TMove{Field("e1"), Field("f1"), 0, 0}), 0);
    auto pinned = MakeRootBoard("Ke1 Nd2 kh8 bb4 rf8", 7);
    EXPECT_EQ(pinned->ClassifyWhiteMoveSafety(TMove{Field("d2"), Field("f3"), 0, 0}), 0); // off the pin line
    EXPECT_EQ(pinned->ClassifyWhiteMoveSafety(TMove{Field("e1"), Field("f1"), 0, 0}), 1); // a step onto the rook's file
    auto along = MakeRootBoard("Ke1 Bd2 kh8 bb4", 7);
    EXPECT_EQ(along->ClassifyWhiteMoveSafety(TMove{Field("d2"), Field("c3"), 0, 0}), 1);
    auto passant = MakeRootBoard("Ka1 Pe5 kh8 pd5", 7);
    EXPECT_EQ(passant->ClassifyWhiteMoveSafety(TMove{Field("e5"), Field("d6"), 0, 0}), 255);
}

TEST(WhiteWaitingMoves, CoverAndApproach)
{
    auto board = MakeRootBoard("Ka1 Nf3 Rb4 Pe2 kh8", 7);
    EXPECT_TRUE(board->DoesWhiteMoveCoverField(TMove{Field("f3"), Field("g5"), 0, 0}, Field("f3")));  // leaving the field
    EXPECT_FALSE(board->DoesWhiteMoveCoverField(TMove{Field("e2"), Field("e3"), 0, 0}, Field("e2"))); // not a pawn
    EXPECT_TRUE(board->DoesWhiteMoveCoverField(TMove{Field("e2"), Field("e3"), 0, 0}, Field("d4")));
    EXPECT_TRUE(board->DoesWhiteMoveCoverField(TMove{Field("b4"), Field("h4"), 0, 0}, Field("h1")));
    EXPECT_FALSE(board->DoesWhiteMoveCoverField(TMove{Field("b4"), Field("c4"), 0, 0}, Field("h1")));

    EXPECT_TRUE(MakeRootBoard("Ka1 Rg1 kh8", 7)->TestWhiteMoveSafetyNearBlackKing(TMove{Field("g1"), Field("g7"), 0, 0}));
    EXPECT_FALSE(MakeRootBoard("Kf6 Rg1 kh8", 7)->TestWhiteMoveSafetyNearBlackKing(TMove{Field("g1"), Field("g7"), 0, 0}));

    // In check from e8: the king steps to d1; d2 is left out, Black disrupts it with Rd8+.
    auto check = MakeRootBoard("Ke1 kh8 re8", 7);
    TMove out[32];
    uint8_t before[sizeof(TChessboard)];
    std::memcpy(before, static_cast<const void*>(check.get()), sizeof before);
    ASSERT_EQ(check->CollectWhiteCheckRepliesTowardFields(3, 0, 3, 1, out), 1);
    EXPECT_EQ(out[0].m_cTo, Field("d1"));
    EXPECT_EQ(std::memcmp(before, static_cast<const void*>(check.get()), sizeof before), 0);
}

TEST(WhiteWaitingMoves, ThreatTests)
{
    EXPECT_EQ(MakeRootBoard("Ka1 Re1 Bd5 ke8 ne7", 6)->TestBlackCaptureAgainstMateInOne(Field("d5"), Field("e7")), 2); // pinned
    EXPECT_EQ(MakeRootBoard("Ka1 Nb3 Rg2 kh8 rb8", 6)->TestBlackCaptureAgainstMateInOne(Field("b3"), Field("b8")), 0);
    EXPECT_FALSE(MakeRootBoard("Kh1 Pd2 kh8 pe5", 6)->TestBandBelowBlackPawn(4, 4)); // a White pawn in the band
    EXPECT_TRUE(MakeRootBoard("Kh1 Pa2 kh8 pe5", 6)->TestBandBelowBlackPawn(4, 4));
    EXPECT_FALSE(MakeRootBoard("Kd1 kh8 pe2", 6)->TestBandBelowBlackPawn(4, 0));   // the White king next to e1
}

} // namespace
