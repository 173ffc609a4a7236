// SH_KEYWHITEFIGURE: the pin lookup at the nodes and the choice of the key figure.
#include "board/special_heuristic_bits.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

namespace {

struct TPinCase {
    const char* position;
    const char* key;
    bool bRook;
    const char* expected; // "" for none
};

} // namespace

TEST(KeyWhiteFigure, PinLookup)
{
    const TPinCase cases[] = {
        {"Ka1 kg8 ng6 Rg1", "g1", true, "g1"},
        {"Ka1 kg8 pg7 ng6 Rg1", "g1", true, ""}, // a pawn first: no pin
        {"Ka1 kg8 ng6 Rg1", "g1", false, ""},    // the file needs the rook flag
        {"Ka1 kg8 ng6 Rg1", "g4", true, "g1"},   // the walk goes on to the edge
        {"Ka1 kg8 bg6 Ng4 Rg1", "g1", true, "g1"}, // White figures before the rook are passed
        {"Ka1 kg8 rg6 Rg1", "g1", true, ""},
        // A diagonal: a bishop behind a black rook or knight.
        {"Ka1 kg8 re6 Bc4", "c4", false, "c4"},
        {"Ka1 kg8 re6 Bc4", "c4", true, ""},
        {"Ka1 kg8 be6 Bc4", "c4", false, ""},
    };
    for (const TPinCase& c : cases) {
        auto board = MakeRootBoard(c.position, 5);
        ASSERT_NE(board, nullptr) << c.position;
        board->m_pAnalysisContext->m_Heuristics.m_cKeyWhiteFigureField = Field(c.key);
        board->m_pAnalysisContext->m_BlackMoves.m_bKeyWhiteFigureIsRook = c.bRook ? 1 : 0;
        uint8_t out[2];
        board->FindKeyWhiteFigurePin(out);
        EXPECT_EQ(out[0], *c.expected ? Field(c.expected) : 255) << c.position << " key " << c.key;
        EXPECT_EQ(out[1], 0) << c.position;
    }
}

TEST(KeyWhiteFigure, Selection)
{
    // A bishop pinning a black rook is chosen.
    auto board = MakeRootBoard("Kh1 kg8 re6 Bc4 pa7", 9);
    ASSERT_NE(board, nullptr);
    board->m_pAnalysisContext->m_Heuristics.m_cKeyWhiteFigureField = 255;
    EXPECT_TRUE(board->SelectKeyWhiteFigure());
    EXPECT_TRUE(board->m_nSpecialHeuristics & SH_KEYWHITEFIGURE);
    EXPECT_EQ(board->m_pAnalysisContext->m_Heuristics.m_cKeyWhiteFigureField, Field("c4"));
    EXPECT_EQ(board->m_pAnalysisContext->m_Control.m_cKeyPinnedFigureField, Field("e6"));
    EXPECT_EQ(board->m_pAnalysisContext->m_BlackMoves.m_bKeyWhiteFigureIsRook, 0);

    // A bishop pinning a knight while Black has a free rook: not chosen.
    auto knight = MakeRootBoard("Kh1 kg8 ne6 Bc4 ra7", 9);
    EXPECT_FALSE(knight->SelectKeyWhiteFigure());
    // Two black figures between: no pin.
    EXPECT_FALSE(MakeRootBoard("Kh1 kg8 ne6 rf7 Bc4", 9)->SelectKeyWhiteFigure());
    // A rook behind two White knights and a black bishop on the file: not chosen.
    EXPECT_FALSE(MakeRootBoard("Kh1 kg8 bg6 Ng4 Ng3 Rg1", 9)->SelectKeyWhiteFigure());
    EXPECT_TRUE(MakeRootBoard("Kh1 kg8 bg6 Ng3 Rg1", 9)->SelectKeyWhiteFigure());
    // White has a queen (and the king has no pawn near it): no key figure.
    EXPECT_FALSE(MakeRootBoard("Kh1 kg8 re6 Bc4 Qa1", 9)->SelectKeyWhiteFigure());
}

TEST(KeyWhiteFigure, BlackOccupiesAField)
{
    // Black to move: the rook takes on d1, and White has no mate in one after it.
    auto black = MakeRootBoard("Kh1 kh8 rd8 Nd1 pg7 ph7", 6);
    ASSERT_NE(black, nullptr);
    EXPECT_TRUE(black->CanBlackOccupyFieldSafely(3, 0));
    // White to move: a pass first, then the same question.
    auto white = MakeRootBoard("Kh1 kh8 rd8 Nd1 pg7 ph7", 7);
    EXPECT_TRUE(white->CanBlackOccupyFieldSafely(3, 0));
    EXPECT_FALSE(white->CanBlackOccupyFieldSafely(4, 2)); // no black capturer of e3
    // Rxa1 leaves the back rank to Re8 mate.
    auto mated = MakeRootBoard("Kh3 kh8 ra8 Na1 Re2 pg7 ph7", 6);
    EXPECT_FALSE(mated->CanBlackOccupyFieldSafely(0, 0));
}

TEST(KeyWhiteFigure, TwoHeavyFiguresReachAField)
{
    struct TCase {
        const char* m_pBoard;
        bool m_bExpected;
    } const cases[] = {
        {"Ka1 kh8 Ra5 Re5", true},  // one rook on e5 itself, one along the rank
        {"Ka1 kh8 Ra5 Rb1", true},  // along the rank, and over the corner b5
        {"Ka1 kh8 Ra5 Rh2 Ph4 Pf2", false}, // both corners of h2, h5 and e2, are cut off by pawns
        {"Ka1 kh8 Ra5 Qd1", true},  // a queen counts whatever stands where
    };
    for (const TCase& c : cases) {
        const auto board = MakeRootBoard(c.m_pBoard, 7);
        EXPECT_EQ(board->CanTwoHeavyWhiteFiguresReachField(4, 4), c.m_bExpected) << c.m_pBoard;
    }
}
