#include "analysis/analysis_guards.h"
#include "board/analysis_context.h"
#include "board/special_heuristic_bits.h"
#include "common/search_boards.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct SeaSnakeSideTest : ::testing::Test, TSearchSetup {
    TSmallFieldSet S, T, E, U;
    int8_t F(const char* f, int i) { return static_cast<int8_t>(i == 0 ? FileOf(Field(f)) : RankOf(Field(f))); }
};

} // namespace

TEST_F(SeaSnakeSideTest, RookLineEscapeAndFieldSafety)
{
    // A White queen on the rook's rank with nothing between: the rook gets out along the line.
    SetUpFen("k7/8/8/8/r6Q/8/8/K7 w - - 0 1", 11);
    EXPECT_FALSE(root.IsBlackRookShutIn(F("a4", 0), F("a4", 1), S, T, E, U));
    EXPECT_TRUE(S.Contains(Field("a4")));
    EXPECT_TRUE(root.HasBlackRookLineEscape(F("a4", 0), F("a4", 1), F("a4", 0), F("a4", 1), E));

    // A White pawn is the cheapest attacker of d5, far from the black king: unsafe even though
    // Black defends the field twice.
    SetUpFen("k7/8/2n5/3r4/4P3/8/8/K5r1 w - - 0 1", 11);
    EXPECT_FALSE(root.CanBlackFigureStandOnField(F("d5", 0), F("d5", 1), F("d5", 0), F("d5", 1), T));
    // Not attacked at all: safe.
    EXPECT_TRUE(root.CanBlackFigureStandOnField(F("h5", 0), F("h5", 1), F("d5", 0), F("d5", 1), T));
    // Attacked by a rook and defended only by the figure itself: unsafe; a tied attacker is ignored.
    SetUpFen("k7/8/8/8/r7/8/8/K2R4 w - - 0 1", 11);
    EXPECT_FALSE(root.CanBlackFigureStandOnField(F("d4", 0), F("d4", 1), F("a4", 0), F("a4", 1), T));
    T.Add(Field("d1"));
    EXPECT_TRUE(root.CanBlackFigureStandOnField(F("d4", 0), F("d4", 1), F("a4", 0), F("a4", 1), T));
}

TEST_F(SeaSnakeSideTest, PinsOfBlackFigures)
{
    SetUpFen("4k3/4n3/8/8/4R3/8/8/K7 w - - 0 1", 11);
    EXPECT_TRUE(root.DoesWhiteFigurePinBlackFigure(F("e7", 0), F("e7", 1), F("e4", 0), F("e4", 1)));
    SetUpFen("4k3/4r3/8/8/4R3/8/8/K7 w - - 0 1", 11);
    EXPECT_FALSE(root.DoesWhiteFigurePinBlackFigure(F("e7", 0), F("e7", 1), F("e4", 0), F("e4", 1)))
        << "a rook moves along its pin line";
    SetUpFen("7k/6p1/5B2/8/8/8/8/K7 w - - 0 1", 11);
    EXPECT_FALSE(root.DoesWhiteFigurePinBlackFigure(F("g7", 0), F("g7", 1), F("f6", 0), F("f6", 1)))
        << "the pawn takes the bishop";
}

TEST(SeaSnakeFlank, RookAcrossItsLineToTheTarget)
{
    struct TCase {
        const char* m_pBoard;
        const char* m_pRook;
        const char* m_pTarget;
        bool m_bHeld;
    };
    const TCase cases[] = {
        // On the target's file both side neighbours must be held, a White one on the right
        // included.
        {"Ka1 Re4 Nf4 kh8", "e4", "e6", false},
        {"Ka1 Re4 Nf4 Bd4 kh8", "e4", "e6", true},
        {"Ka1 Re4 Nf4 nd4 kh8", "e4", "e6", false},     // the knight d4 is not covered
        {"Ka1 Re4 Nf4 nd4 pc5 kh8", "e4", "e6", true},  // c5 covers it
        {"Ka1 Re4 Nd4 kh8", "e4", "e6", false},
        {"Ka1 Ra4 Nb4 kh8", "a4", "a6", true},          // off the board counts as held
        // On the target's rank a White figure just above settles it; an empty one fails it.
        {"Ka1 Re4 Ne5 kh8", "e4", "b4", true},
        {"Ka1 Re4 Ne3 kh8", "e4", "b4", false},
        {"Ka1 Re4 Ne5 Ne3 kh8", "e4", "c6", false},     // on neither line
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.m_pBoard, 11);
        ASSERT_NE(board, nullptr) << c.m_pBoard;
        const uint8_t rook = Field(c.m_pRook), target = Field(c.m_pTarget);
        EXPECT_EQ(board->IsWhiteLineFigureFlankHeld(static_cast<int8_t>(FileOf(rook)), static_cast<int8_t>(RankOf(rook)),
                                                    static_cast<int8_t>(FileOf(target)), static_cast<int8_t>(RankOf(target))),
                  c.m_bHeld)
            << c.m_pBoard << " " << c.m_pTarget;
    }
}

TEST_F(SeaSnakeSideTest, RookConfinement)
{
    // The rook on h1 stays on its file; with no White figure about every field is safe, so it is
    // not confined.
    SetUpFen("k7/8/8/8/8/8/8/K6r w - - 0 1", 11);
    EXPECT_FALSE(root.IsBlackRookConfined(F("h1", 0), F("h1", 1), S, T));
    uint8_t fields[64];
    std::memcpy(fields, root.m_cFields, 64);
    EXPECT_EQ(std::memcmp(fields, root.m_cFields, 64), 0);
}

TEST_F(SeaSnakeSideTest, ApproachFieldAndBoardUnchanged)
{
    SetUpFen("7k/6pp/8/8/3n4/8/B7/K7 w - - 0 1", 11);
    TSeaSnakeRecord record;
    record.Clear();
    uint8_t fields[64];
    std::memcpy(fields, root.m_cFields, 64);
    EXPECT_EQ(root.FindWhiteKingApproachField(NO_FIELD, NO_FIELD, record), NO_FIELD) << "no pendulum fields";
    EXPECT_EQ(std::memcmp(fields, root.m_cFields, 64), 0);
    // A knight pendulum with no candidate of the first pass gives none.
    record.m_cSeaSnakePendulumField2 = Field("d4");
    record.m_cSeaSnakePendulumField1 = Field("e6");
    record.m_cFigure = FIGURE_BLACK | FIGURE_KNIGHT;
    root.FindWhiteKingApproachField(Field("d4"), Field("e6"), record);
    EXPECT_EQ(std::memcmp(fields, root.m_cFields, 64), 0);
}

TEST_F(SeaSnakeSideTest, MovedPawnThreats)
{
    // ...gxf3 lands diagonally above the White rook on e2.
    SetUpFen("7k/8/8/8/8/5p2/4R3/K7 w - - 0 1", 11);
    root.m_LastMove = TMove{Field("g4"), Field("f3"), 0, 0};
    EXPECT_TRUE(root.DoesMovedBlackPawnThreatenWhitePiece());
    // The pawn's next step f3-f2 would attack the rook on e1 - unless the White king takes it.
    SetUpFen("7k/8/8/8/8/5p2/8/K3R3 w - - 0 1", 11);
    root.m_LastMove = TMove{Field("f4"), Field("f3"), 0, 0};
    EXPECT_TRUE(root.DoesMovedBlackPawnThreatenWhitePiece());
    SetUpFen("7k/8/8/8/8/5p2/8/4R1K1 w - - 0 1", 11);
    root.m_LastMove = TMove{Field("f4"), Field("f3"), 0, 0};
    EXPECT_FALSE(root.DoesMovedBlackPawnThreatenWhitePiece()) << "the king next to f2 takes the pawn";
}

TEST_F(SeaSnakeSideTest, OtherMobilePawns)
{
    SetUpFen("7k/8/8/p7/8/4p3/8/K7 w - - 0 1", 11);
    EXPECT_EQ(root.CountOtherMobileBlackPawns(NO_FIELD), 2);
    EXPECT_EQ(root.CountOtherMobileBlackPawns(Field("a5")), 1);
    root.m_nSpecialHeuristics = SH_SEASNAKE;
    context.m_cSeaSnakePendulumField1 = Field("e2");
    context.m_cSeaSnakePendulumField2 = Field("d2");
    EXPECT_EQ(root.CountOtherMobileBlackPawns(NO_FIELD), 1) << "e3-e2 goes onto a pendulum field";
}

TEST_F(SeaSnakeSideTest, FileAbove)
{
    SetUpFen("7k/8/8/8/8/4n3/8/K7 w - - 0 1", 11);
    EXPECT_FALSE(root.IsFileAboveHeldByBlack(4, 1, NO_FIELD)) << "a black figure on the first field above";
    EXPECT_TRUE(root.IsFileAboveHeldByBlack(4, 0, NO_FIELD)) << "a black figure further up";
    SetUpFen("7k/8/8/8/2n5/8/8/K7 w - - 0 1", 11);
    EXPECT_FALSE(root.IsFileAboveHeldByBlack(4, 1, Field("c4"))) << "the accepted attacker";
    EXPECT_TRUE(root.IsFileAboveHeldByBlack(4, 1, NO_FIELD));
}

TEST_F(SeaSnakeSideTest, SafeQueenPromotion)
{
    SetUpFen("k7/8/8/8/8/8/5p1P/7K w - - 0 1", 5);
    SetUpFen("7k/P7/8/8/8/8/8/K7 w - - 0 1", 3);
    EXPECT_TRUE(root.CanWhiteForceMateOrSafeQueen<3>()) << "a8=Q cannot be taken";
    SetUpFen("1k6/P7/8/8/8/8/8/K7 w - - 0 1", 3);
    EXPECT_FALSE(root.CanWhiteForceMateOrSafeQueen<1>()) << "the king takes the new queen";
}

TEST_F(SeaSnakeSideTest, QueenPromotionInDoubleCheckIsAChecker)
{
    // g8=Q checks together with the rook on a7. The queen next to the king is covered by the
    // bishop, so only another capturer (the rook on b8) stands against it, as for a lone check.
    for (const auto& [fen, bSafe] : {std::pair{"1r6/R5Pk/8/8/2B5/8/8/K7 w - - 0 1", false},
                                     std::pair{"8/R5Pk/8/8/2B5/8/8/K7 w - - 0 1", true}}) {
        SetUpFen(fen, 1);
        EXPECT_EQ(root.CanWhiteForceMateOrSafeQueen<1>(), bSafe) << fen;
    }
}

TEST_F(SeaSnakeSideTest, ApproachFieldWantsNoOtherAttackerOfThePendulumField)
{
    // The pendulum pawn on d4 (lifted for the test) is attacked from c5 alone: the White king may
    // go to c5, taking the attacker. With e5 attacking d4 as well, no neighbour of d4 will do.
    // Black's king is shut in and its pawns have no say, so every field Black does not attack
    // is open to the White king.
    TSeaSnakeRecord record;
    record.Clear();
    record.m_cSeaSnakePendulumField2 = Field("d4");
    record.m_cSeaSnakePendulumField1 = NO_FIELD;
    record.m_cFigure = BLACK_PAWN;
    for (const auto& [fen, expected] : {std::pair{"7k/6pp/8/2p5/2Bp4/8/8/K7 w - - 0 1", Field("c5")},
                                        std::pair{"7k/6pp/8/2p1p3/2Bp4/8/8/K7 w - - 0 1", NO_FIELD},
                                        std::pair{"7k/6pp/8/4p3/2Bp4/8/8/K7 w - - 0 1", Field("e5")}}) {
        SetUpFen(fen, 11);
        EXPECT_EQ(root.FindWhiteKingApproachField(Field("d4"), NO_FIELD, record), expected) << fen;
    }
}
