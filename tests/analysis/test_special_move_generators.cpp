// Special pawn and king generators: check answers with promotions, queen promotions, and the
// black moves that uncover a check.
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

std::set<std::string> Texts(const TMove* moves, int count)
{
    std::set<std::string> texts;
    for (int i = 0; i < count; ++i)
        texts.insert(std::string{char('a' + FileOf(moves[i].m_cFrom)), char('1' + RankOf(moves[i].m_cFrom)),
                                 char('a' + FileOf(moves[i].m_cTo)), char('1' + RankOf(moves[i].m_cTo))} +
                     (moves[i].m_cPromotion ? std::to_string(moves[i].m_cPromotion) : ""));
    return texts;
}

} // namespace

TEST(SpecialMoveGenerators, CheckerOnTheLastRankTakenByAPawn)
{
    // The bishop d8 checks the king on a5; the pawn e7 takes it with the four promotions.
    auto board = MakeBoard("Ka5 kh8 Pe7 bd8");
    ASSERT_EQ(board->m_cWhiteKingCheck, Field("d8"));
    TMove moves[16];
    for (const bool bCapturesOnly : {false, true}) {
        const uint8_t n = bCapturesOnly ? board->GenerateWhitePawnCapturesInCheck(4, 6, moves)
                                        : board->TestEnPassantCheckEvasion(4, 6, moves);
        ASSERT_EQ(n, 4);
        const uint8_t order[4] = {FIGURE_QUEEN, FIGURE_ROOK, FIGURE_BISHOP, FIGURE_KNIGHT};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(moves[i].m_cTo, Field("d8"));
            EXPECT_EQ(moves[i].m_cPromotion, order[i]);
        }
    }
    // Double check: nothing.
    auto doubleCheck = MakeBoard("Ke1 kh8 Pb2 rc1 nd3");
    ASSERT_EQ(doubleCheck->m_cWhiteKingCheck, 64);
    EXPECT_EQ(doubleCheck->TestEnPassantCheckEvasion(1, 1, moves), 0);
    EXPECT_EQ(doubleCheck->GenerateWhitePawnCapturesInCheck(1, 1, moves), 0);
}

TEST(SpecialMoveGenerators, QueenPromotions)
{
    TMove moves[8];
    auto free = MakeBoard("Ka1 kh8 Pe7 nd8 rf8");
    EXPECT_EQ(Texts(moves, free->GenerateWhiteQueenPromotions(moves, Field("e7"))),
              (std::set<std::string>{"e7e812", "e7d812", "e7f812"}));
    // In check from a knight only its capture answers.
    auto check = MakeBoard("Kc6 kh8 Pe7 nd8 rf8");
    ASSERT_EQ(check->m_cWhiteKingCheck, Field("d8"));
    EXPECT_EQ(Texts(moves, check->GenerateWhiteQueenPromotions(moves, Field("e7"))), (std::set<std::string>{"e7d812"}));
}

TEST(SpecialMoveGenerators, DiscoveringMoves)
{
    TMove moves[16];
    // Black king e8 between the White king b8 and the rook h8: castling short, no step on the rank.
    auto root = MakeRootBoard("Kb8 ke8 rh8", 6);
    ASSERT_NE(root, nullptr);
    const auto king = Texts(moves, root->GenerateBlackKingDiscoveringMoves(4, 7, moves));
    EXPECT_TRUE(king.count("e8g8"));
    EXPECT_FALSE(king.count("e8d8") || king.count("e8f8"));
    EXPECT_TRUE(king.count("e8e7") && king.count("e8d7") && king.count("e8f7"));
    // A pawn on the White king's file keeps its straight moves on the line.
    auto pawn = MakeBoard("Ke1 ke8 pe5 re7 Nd4");
    EXPECT_EQ(Texts(moves, pawn->GenerateBlackPawnDiscoveringMoves(4, 4, moves)), (std::set<std::string>{"e5d4"}));
}
