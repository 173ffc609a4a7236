// The measures and the early stage of the FindForcedMate estimate.
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(ForcedMateEstimate, CrowdingAndAttackUnits)
{
    EXPECT_EQ(MakeRootBoard("Kh8 ka1", 5)->CountFiguresNearBlackKing(1), 0);
    EXPECT_EQ(MakeRootBoard("Kh8 ka1 pa2 Nb2 Bc3", 5)->CountFiguresNearBlackKing(1), 2);
    EXPECT_EQ(MakeRootBoard("Ka1 Nh1 ka8", 5)->CountWhiteAttackUnits(), 0); // knight and king too far
    EXPECT_EQ(MakeRootBoard("Ka1 Nh1 Bb1 ka8", 5)->CountWhiteAttackUnits(), 1);
    EXPECT_EQ(MakeRootBoard("Kd5 Nf3 ka8", 5)->CountWhiteAttackUnits(), 2);
}

TEST(ForcedMateEstimate, RookReach)
{
    EXPECT_TRUE(MakeRootBoard("Kg1 Rh1 Pg2 Ph2 ka8", 5)->IsWhiteRookFarFromBlackKingZone(Field("h1"))); // shut in
    EXPECT_FALSE(MakeRootBoard("Kg1 Rh1 ka8", 5)->IsWhiteRookFarFromBlackKingZone(Field("h1")));        // Rb1 bears on the zone
    EXPECT_FALSE(MakeRootBoard("Kh1 Ra5 ka8", 5)->IsRookMateUnlikely(Field("a5")));                     // on the king's file
    EXPECT_TRUE(MakeRootBoard("Kg1 Rh1 Pg2 Ph2 ka8", 5)->IsRookMateUnlikely(Field("h1")));

    // A black rook cutting the black king off.
    EXPECT_TRUE(MakeRootBoard("Ka1 ke8 rb3", 5)->CanFigureCutBlackKing(Field("b3")));
    EXPECT_TRUE(MakeRootBoard("Ka1 ke8 rb3 Pb5", 5)->CanFigureCutBlackKing(Field("b3")));      // along the rank
    EXPECT_FALSE(MakeRootBoard("Ka1 ke8 rb3 Pb5 Pd3", 5)->CanFigureCutBlackKing(Field("b3")));
    EXPECT_FALSE(MakeRootBoard("Ka1 ke8 re3", 5)->CanFigureCutBlackKing(Field("e3")));         // the king's file
    EXPECT_TRUE(MakeRootBoard("Ka1 ke8 rd7", 5)->CanFigureCutBlackKing(Field("d7")));          // next to the king
    EXPECT_FALSE(MakeRootBoard("Kh1 ka4 ra8 rb8 Bh8", 5)->IsBlackKingOnBackRankWithRookDefence());
}

TEST(ForcedMateEstimate, ApproachFields)
{
    auto board = MakeRootBoard("Ka1 Pc2 Nf3 Rh6 ke5 pd7", 5);
    EXPECT_EQ(board->GetApproachFieldTowards(Field("a1"), Field("e5")), Field("b2"));
    EXPECT_EQ(board->GetApproachFieldTowards(Field("c2"), Field("d4")), Field("d3"));
    EXPECT_EQ(board->GetApproachFieldTowards(Field("c2"), Field("c3")), Field("b3")); // same file: the left diagonal
    EXPECT_EQ(board->GetApproachFieldTowards(Field("c2"), Field("c6")), NO_FIELD);
    EXPECT_EQ(board->GetApproachFieldTowards(Field("d7"), Field("c5")), Field("c6"));
    EXPECT_EQ(board->GetApproachFieldTowards(Field("h6"), Field("a5")), Field("b6"));
    EXPECT_EQ(board->GetApproachFieldTowards(Field("h6"), Field("a1")), NO_FIELD);
    // The knight jumps to a field from which it reaches e6.
    const uint8_t jump = board->GetApproachFieldTowards(Field("f3"), Field("e6"));
    ASSERT_LT(jump, 64);
    EXPECT_TRUE((std::abs(FileOf(jump) - 4) == 1 && std::abs(RankOf(jump) - 5) == 2) ||
                (std::abs(FileOf(jump) - 4) == 2 && std::abs(RankOf(jump) - 5) == 1));
    EXPECT_EQ(board->GetApproachFieldTowards(Field("f3"), Field("b7")), NO_FIELD); // too far
}

// A line figure lands on the field next to the target unless a man of its own colour stands
// there (a man of the other colour it takes); on an equal diagonal the field ahead is the answer
// whatever stands on it.
TEST(ForcedMateEstimate, ApproachLandingFollowsTheMoversColour)
{
    const struct {
        const char* men;
        const char* from;
        const char* target;
        const char* expected; // "" for none
    } cases[] = {
        {"Ka1 Pc2 kh8 rh2", "h2", "b3", "c2"}, // a black rook takes on its landing field
        {"Ka1 kh8 pc2 rh2", "h2", "b3", ""},   // its own pawn stands there
        {"Ka1 kh8 rh2", "h2", "b3", "c2"},
        {"Kh8 Rh2 Nc2 ka8", "h2", "b3", ""},   // a white rook and a white knight
        {"Kh8 Rh2 nc2 ka8", "h2", "b3", "c2"},
        {"Kh8 Bc1 Pd2 ka8", "c1", "f4", "d2"}, // equal diagonal: the field ahead, occupied or not
        {"Kh8 Bc1 pd2 ka8", "c1", "f4", "d2"},
        {"Kh8 ka8 bc1 Pd2", "c1", "f4", "d2"},
        {"Kh8 Bc1 ka8", "c1", "f4", "d2"},
    };
    for (const auto& c : cases) {
        auto board = MakeRootBoard(c.men, 5);
        ASSERT_NE(board, nullptr) << c.men;
        const uint8_t expected = *c.expected ? Field(c.expected) : NO_FIELD;
        EXPECT_EQ(board->GetApproachFieldTowards(Field(c.from), Field(c.target)), expected) << c.men;
    }
}

TEST(ForcedMateEstimate, MinorFigureClasses)
{
    struct TCase {
        const char* m_pPieces;
        uint16_t m_shWhite;
        uint16_t m_shBlack;
        uint8_t m_cClass;
    };
    const TCase cases[] = {
        {"Kh1 Qd1 ka8", 9, 20, 2},  // far behind with few figures, a queen
        {"Kh1 Qd1 ka8", 9, 16, 1},  // 2W - 2 reaches Black's material
        {"Kh1 Qd1 ka8", 9, 12, 0},
        {"Kh1 Rd1 ka8", 5, 11, 2},      // no pawns, a lone rook
        {"Kh1 Rd1 ka8", 5, 13, 4},
        {"Kh1 Rd1 Pa2 ka8", 5, 11, 3},  // far behind with few figures, no queen
    };
    for (const TCase& c : cases)
        EXPECT_EQ(MakeRootBoard(c.m_pPieces, 5)->ClassifyMinorFigureAttack(c.m_shWhite, c.m_shBlack, false), c.m_cClass)
            << c.m_pPieces << " " << c.m_shWhite << " " << c.m_shBlack;
}

TEST(ForcedMateEstimate, PromotionBonusAndRegion)
{
    EXPECT_EQ(MakeRootBoard("Kh8 ka8 pb2", 5)->AddBlackPromotingPawnsBonus(10), 12);
    EXPECT_EQ(MakeRootBoard("Kh8 ka8 pb2 Nb1", 5)->AddBlackPromotingPawnsBonus(10), 10);
    EXPECT_EQ(MakeRootBoard("Kh8 ka8 pb2 Nb1 Ra1", 5)->AddBlackPromotingPawnsBonus(10), 12); // the capture on a1
    EXPECT_EQ(MakeRootBoard("Kh8 ka8 pb3", 5)->AddBlackPromotingPawnsBonus(10), 10);
    EXPECT_EQ(MakeRootBoard("Ka1 Nb1 kh8 pb2", 5)->AddBlackPromotingPawnsBonus(10), 10); // the king cannot be taken

    auto board = MakeRootBoard("Ka1 kh8", 5);
    uint8_t region[65] = {};
    board->CollectBlackKingRegion(Field("h8"), region);
    EXPECT_EQ(region[64], 60); // all but the White king's field and a2, b1, b2
    EXPECT_EQ(std::find(region, region + region[64], Field("b2")), region + region[64]);
    EXPECT_EQ(board->m_cFields[Field("h8")], BLACK_KING);
}

// White to move, a pawn on the sixth rank: it may take a black figure on the seventh with the
// eighth-rank field above it free and out of Black's reach; taking a pawn there does not count.
TEST(ForcedMateEstimate, WhitePromotionProspectByCapture)
{
    const struct {
        const char* m_pPieces;
        bool m_bProspect;
    } cases[] = {
        {"Ka1 Pe6 kh5 nd7 pe7", true},  // exd7 and d8 is free
        {"Ka1 Pe6 kh5 pd7 pe7", false}, // the pawn d7 is no figure, e7 blocks the advance
        {"Ka1 Pe6 kh5 pe7 bf7", true},  // exf7
        {"Ka1 Pe6 kh5 pe7 pf7", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeRootBoard(c.m_pPieces, 5)->HasWhitePromotionProspect(), c.m_bProspect) << c.m_pPieces;
}

TEST(ForcedMateEstimate, EarlyAnswers)
{
    // Black's queen and rook against a White king in check.
    EXPECT_EQ(MakeRootBoard("Ka1 Rh1 ke8 ra8 qh7", 5)->EstimateFindForcedMateKindEarly(10, 20, 0), 2);
    // White much stronger.
    EXPECT_EQ(MakeRootBoard("Ka1 Qd1 Rh1 ke8", 5)->EstimateFindForcedMateKindEarly(14, 0, 3), 0);
    // The black king alone in its corner against a queen and three more figures.
    EXPECT_EQ(MakeRootBoard("Kc1 Qd1 Rh1 Bf1 Ng1 ka8 qh4 rh5 rg5", 5)->EstimateFindForcedMateKindEarly(20, 30, 1), 1);
}

} // namespace
