// Small position predicates: a field free of Black between two fields, rook lines, black figures
// en prise, stuck figures round the black king, the wrong-coloured bishop, small White material
// and the queen-versus-rook pattern.
#include "common/move_text_setup.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::unique_ptr<TChessboard> Board(const char* text, uint16_t plies)
{
    auto board = MakeRootBoard(text, plies);
    EXPECT_NE(board, nullptr) << text;
    return board;
}

} // namespace

TEST(PositionCounters, FieldNotAttackedBetween)
{
    // a1 and b1 share the first rank: only ranks 1 and 2 are looked at.
    EXPECT_EQ(Board("Ka1 kh8", 5)->FindFieldNotAttackedByBlackBetween(Field("a1"), Field("b1")), Field("a2"));
    EXPECT_EQ(Board("Ka1 kh8 ra8", 5)->FindFieldNotAttackedByBlackBetween(Field("a1"), Field("b1")), Field("b2"));
    EXPECT_EQ(Board("Ka1 kh8 rh2", 5)->FindFieldNotAttackedByBlackBetween(Field("a1"), Field("b1")), NO_FIELD);
    EXPECT_EQ(Board("Ka1 kh8 rh2", 5)->FindFieldNotAttackedByBlackBetween(Field("a1"), Field("c3")), Field("a3"));
}

TEST(PositionCounters, RookLinesAndMobility)
{
    auto board = Board("Ka1 kh8", 5);
    EXPECT_EQ(board->RateWhiteRookLines(3, 3), 14);     // d4: fourteen open fields
    EXPECT_EQ(board->RateWhiteRookLines(6, 3), 16);     // g4: g7 and g8 lie next to the black king
    EXPECT_EQ(board->RateBlackRookLines(6, 3), 16);
    auto blocked = Board("Ka1 Pd6 pd2 kh8", 5);
    EXPECT_EQ(blocked->RateWhiteRookLines(3, 3), 3 + 4 + 2 + 1); // d6 holds a white pawn, d2 a black one
    EXPECT_EQ(blocked->RateBlackRookLines(3, 3), 3 + 4 + 1 + 2);
}

TEST(PositionCounters, BlackFigureEnPrise)
{
    EXPECT_TRUE(Board("Kd4 ne5 kh8", 5)->IsBlackFigureEnPrise(false)); // next to the white king
    EXPECT_FALSE(Board("Kd4 ne5 pf6 kh8", 5)->IsBlackFigureEnPrise(false));
    auto defended = Board("Kh1 Rb1 nb5 pa6 kh8", 5);
    EXPECT_TRUE(defended->IsBlackFigureEnPrise(false));
    EXPECT_FALSE(defended->IsBlackFigureEnPrise(true));
    EXPECT_TRUE(Board("Kh1 Rb1 nb5 kh8", 5)->IsBlackFigureEnPrise(true));
    EXPECT_FALSE(Board("Kh1 Rc1 nb5 kh8", 5)->IsBlackFigureEnPrise(true));
}

TEST(PositionCounters, WrongBishopFlag)
{
    auto dark = Board("Kc1 Bc3 Pa4 kh8", 5);
    dark->UpdateWrongBishopFlag(1);
    EXPECT_TRUE(dark->m_shState & STATE_WRONG_BISHOP);
    dark->UpdateWrongBishopFlag(2);
    EXPECT_FALSE(dark->m_shState & STATE_WRONG_BISHOP);
    auto light = Board("Kc1 Bd3 Pa4 kh8", 5);
    light->UpdateWrongBishopFlag(1);
    EXPECT_FALSE(light->m_shState & STATE_WRONG_BISHOP);
    auto hFile = Board("Kc1 Bd3 Ph4 kb8", 5);
    hFile->UpdateWrongBishopFlag(1);
    EXPECT_TRUE(hFile->m_shState & STATE_WRONG_BISHOP);
}

TEST(PositionCounters, StuckFiguresRoundTheKing)
{
    auto board = Board("ke5 pd4 pd5 pd6 pe4 pe6 Ka1", 6);
    ASSERT_NE(board, nullptr);
    TAnalysisContext& context = *board->m_pAnalysisContext;
    const char* fields[] = {"d4", "d5", "d6", "e4", "e6"};
    context.m_Analysis.m_cBlockableFigureCount = 5;
    for (int i = 0; i < 5; ++i)
        context.m_Analysis.m_cBlockableFigureFields[i] = Field(fields[i]);
    EXPECT_TRUE(board->IsStuckBlackFigure(Field("e6")));
    EXPECT_FALSE(board->IsStuckBlackFigure(Field("f6")));
    // Five stuck, the whole d-side among them: three free fields against a side of three.
    EXPECT_TRUE(board->TestBlackKingStuckNeighbours());
    context.m_Analysis.m_cBlockableFigureCount = 4; // e6 is no longer listed, but stands on the king
    EXPECT_TRUE(board->IsStuckBlackFigure(Field("e6")));
    context.m_Analysis.m_cBlockableFigureCount = 3;
    EXPECT_FALSE(board->IsStuckBlackFigure(Field("e4")));
    EXPECT_FALSE(board->TestBlackKingStuckNeighbours());
    context.m_Analysis.m_cBlockableFigureCount = 0;

    // A pawn stands stuck behind its own king; one that can take is not.
    auto pawns = Board("kd4 pd5 Ka1", 6);
    EXPECT_TRUE(pawns->IsStuckBlackFigure(Field("d5")));
    EXPECT_FALSE(Board("kd4 pd5 Nc4 Ka1", 6)->IsStuckBlackFigure(Field("d5")));
    // On the edge the neighbour test is never true.
    EXPECT_FALSE(Board("ke8 pd7 pe7 pf7 nd8 bf8 Ka1", 6)->TestBlackKingStuckNeighbours());
}

TEST(PositionCounters, WhiteMaterialSmall)
{
    EXPECT_TRUE(Board("Ka1 Qd1 kh8 pa7", 5)->IsWhiteMaterialSmall());
    EXPECT_TRUE(Board("Ka1 Bd1 Be1 kh8 pa7", 5)->IsWhiteMaterialSmall());
    EXPECT_FALSE(Board("Ka1 Bd1 Ne1 kh8 pa7", 5)->IsWhiteMaterialSmall());
    EXPECT_TRUE(Board("Ka1 Bd1 Ne1 kh8", 5)->IsWhiteMaterialSmall());
    EXPECT_TRUE(Board("Ka1 Bd1 Ne1 Nf1 kh8 rh7", 5)->IsWhiteMaterialSmall());
    EXPECT_FALSE(Board("Ka1 Bd1 Ne1 Nf1 kh8 nh7", 5)->IsWhiteMaterialSmall());
    EXPECT_TRUE(Board("Ka1 Qd1 Re1 kh8", 5)->IsWhiteMaterialSmall()); // two figures, no pawn
    EXPECT_FALSE(Board("Ka1 Qd1 Re1 kh8 pa7", 5)->IsWhiteMaterialSmall());
}

TEST(PositionCounters, QueenVersusRookPattern)
{
    auto board = Board("Kc3 Qd4 rg7 kh8 pa7", 6);
    ASSERT_NE(board, nullptr);
    TQueenRookTriangle& pattern = board->m_pAnalysisContext->m_Analysis.m_QueenRookTriangle;
    std::memcpy(pattern.m_cFields, board->m_cFields, 64);
    pattern.m_cMirrorField = Field("e5");
    pattern.m_cCheckFieldOnFile = Field("h5");
    pattern.m_cCheckFieldOnRank = Field("e8");
    pattern.m_cQueenField = Field("d4");
    pattern.m_cRookField = Field("g7");
    pattern.m_cCorner1 = Field("h7");
    pattern.m_cCorner2 = Field("g8");
    EXPECT_TRUE(board->MatchesQueenVersusRookPattern());
    // The queen on another triangle field and the rook on another of its fields still match.
    auto moved = Board("Kc3 Qe5 rh7 kh8 pa6", 6);
    ASSERT_NE(moved, nullptr);
    moved->m_pAnalysisContext->m_Analysis.m_QueenRookTriangle = pattern;
    EXPECT_TRUE(moved->MatchesQueenVersusRookPattern());
    // A white queen where the record has a black pawn does not.
    auto onPawn = Board("Kc3 Qa7 rg7 kh8", 6);
    ASSERT_NE(onPawn, nullptr);
    onPawn->m_pAnalysisContext->m_Analysis.m_QueenRookTriangle = pattern;
    EXPECT_FALSE(onPawn->MatchesQueenVersusRookPattern());
    auto elsewhere = Board("Kc3 Qb2 rg7 kh8 pa7", 6);
    elsewhere->m_pAnalysisContext->m_Analysis.m_QueenRookTriangle = pattern;
    EXPECT_FALSE(elsewhere->MatchesQueenVersusRookPattern());
}
