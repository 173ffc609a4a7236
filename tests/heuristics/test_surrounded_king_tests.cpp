// The surrounded-king evaluators and the double-check test of the surrounded-king rule.
#include "probe_setup.h"

struct TFreeFieldCase {
    const char* m_pFigures;
    uint8_t m_cLimit;
    int8_t m_cMode;
    int m_nExpected;
    const char* m_pWhy;
};

TEST_F(ProbeTest, EvaluateBlackKingFreeFields)
{
    const TFreeFieldCase cases[] = {
        {"Ka1 kh8", 3, 0, 3, "three free fields within the limit"},
        {"Ka1 kh8", 3, 1, 3, "... whatever the mode"},
        {"Ka1 kh8", 3, -1, 3, "... whatever the mode"},
        {"Kb8 Ra1 kh5 ph6", 3, 0, 3, "g4-g6 free: the rook slides to g1 and seals the file"},
        {"Kb8 Ra1 kh5 ph6 ne2", 3, 0, 4, "a black knight holds the landing field g1: no seal"},
        {"Ka1 Re1 Bb4 ke8 pe7", 3, 0, 3, "the pawn e7 falls to two attackers: f8 is the bishop's behind it"},
        {"Ka1 Re1 Nc8 ke8 pe7", 3, 0, 4, "the pawn falls, but nothing stands behind it"},
        {"Ka1 Qa2 Qa3 Qb2 kh5 pg4", 3, 0, 4, "four free fields and no line of three"},
    };
    for (const TFreeFieldCase& c : cases) {
        auto board = MakeRootBoard(c.m_pFigures, 5);
        ASSERT_NE(board, nullptr) << c.m_pFigures;
        EXPECT_EQ(board->EvaluateBlackKingFreeFields(c.m_cLimit, c.m_cMode), c.m_nExpected) << c.m_pWhy;
    }
    // Edge fields count half: g5, g6, h4, h6 are four free fields, two on the edge: 3.
    EXPECT_EQ(MakeRootBoard("Ka1 Qa2 Qa3 Qb2 kh5 pg4", 5)->EvaluateBlackKingFreeFieldsEdgeHalf(3), 3);
    // g8 and h7 on the edge, g7 not: 2, above the limit 1, and nothing in the line tests helps.
    EXPECT_EQ(MakeRootBoard("Ka1 kh8", 5)->EvaluateBlackKingFreeFieldsEdgeHalf(1), 2);
}

struct TDoubleCheckCase {
    const char* m_pFigures;
    bool m_bExpected;
    const char* m_pWhy;
};

TEST_F(ProbeTest, HasWhiteDoubleCheckLeavingFewFlights)
{
    const TDoubleCheckCase cases[] = {
        {"Kh1 Re1 Ne4 ke8 pd7", true, "Nd6 double check leaves d8 and f8"},
        {"Kh1 Re1 Ne4 ke8", false, "Nd6 or Nf6: three flights stay"},
        {"Kh1 Rh5 Be5 ka5 pa4", true, "Bc7 double check leaves a6 and b4"},
        {"Kh1 Rh5 Bd5 ka5 pa4", false, "a bishop of the other colour never checks the king"},
        {"Ke1 Ra8 Nb8 kh8 rh1 nd3", false, "White in double check"},
        // A blocked pawn is a front figure too, and it checks by taking; it makes no straight step.
        {"Kh1 Bb2 Xg7 kh8 nf8", true, "gxf8=Q double check leaves h7"},
        {"Kh1 Bb2 Pg7 kh8", true, "g8=Q double check leaves g8"},
        {"Kh1 Bb2 Xg7 kh8", false, "the blocked pawn may not step to g8"},
        {"Kh1 Re1 Pe6 ke8 rd8 bf8 nf7", true, "exf7 double check leaves d7 and f7"},
        {"Kh1 Re1 Xe6 ke8 rd8 bf8 nf7", true, "exf7 by the blocked pawn as well"},
    };
    for (const TDoubleCheckCase& c : cases) {
        auto board = MakeRootBoard(c.m_pFigures, 5);
        ASSERT_NE(board, nullptr) << c.m_pFigures;
        EXPECT_EQ(board->HasWhiteDoubleCheckLeavingFewFlights(), c.m_bExpected) << c.m_pWhy;
    }
}
