// Line unmasking and the recent queen promotion of the promoted-figure rules.
#include "probe_setup.h"

struct TUnmaskCase {
    const char* m_pFigures;
    const char* m_pTarget;
    bool m_bExpected;
    const char* m_pWhy;
};

TEST_F(ProbeTest, CanWhiteUnmaskLineToField)
{
    const TUnmaskCase cases[] = {
        {"Ke1 Ra1 Na4 kh8", "a8", true, "a rook behind a knight that can jump away (White has only rooks)"},
        {"Ke1 Ra1 na4 kh8", "a8", false, "the figure in between is black"},
        {"Ke1 Ra1 Na4 Na6 kh8", "a8", false, "two figures in between"},
        {"Ke1 Bb7 kh1", "a8", false, "a bishop next to the target masks nothing"},
        {"Ke1 Bh1 Pd5 pd6 kh8", "a8", false, "the masking pawn cannot move"},
        {"Ke1 Qh1 Pd5 kh8", "a8", true, "the queen behind a pawn that can advance"},
        {"Ke1 Ra1 Na4 kh8", "h8", false, "no line to the target"},
    };
    for (const TUnmaskCase& c : cases) {
        auto board = MakeRootBoard(c.m_pFigures, 5);
        ASSERT_NE(board, nullptr) << c.m_pFigures;
        ASSERT_TRUE(board->m_bWhiteFigureListsValid);
        EXPECT_EQ(board->CanWhiteUnmaskLineToField(static_cast<int8_t>(Field(c.m_pTarget))), c.m_bExpected) << c.m_pWhy;
        // The same by the board scan.
        board->m_bWhiteFigureListsValid = 0;
        EXPECT_EQ(board->CanWhiteUnmaskLineToField(static_cast<int8_t>(Field(c.m_pTarget))), c.m_bExpected) << c.m_pWhy << " (scan)";
    }
    auto board = MakeRootBoard("Ke1 Ra1 Na4 kh8", 5);
    EXPECT_FALSE(board->CanWhiteUnmaskLineToField(-1));
    EXPECT_FALSE(board->CanWhiteUnmaskLineToField(64));
}

// The line a7-a8=piece, then quiet moves: White's promotion is "recent" for the next three of
// White's moves, and only a queen counts.
TEST_F(ProbeTest, WasWhiteQueenPromotedRecently)
{
    const char* whiteMoves[] = {"a7a8", "a8b8", "b8c8", "c8d8"};
    const char* blackMoves[] = {"h6h5", "h5h4", "h4h3", "h3h2"};
    for (const char* promotion : {"q", "r", "n"}) {
        Root("8/P7/7p/8/8/Q7/8/K5k1 w - - 0 1", 11);
        TChessboard* board = &root;
        for (int i = 0; i < 4; ++i) {
            const std::string move = std::string(whiteMoves[i]) + (i == 0 ? promotion : "");
            TMove white = ParseMove(move);
            if (i > 0) // the new figure moves on as a queen, rook or knight would not
                white = ParseMove(std::string(promotion) == "n" ? (i == 1 ? "a8b6" : i == 2 ? "b6a8" : "a8b6") : move);
            TChessboard* afterWhite = board->CopyToNextSlot();
            ASSERT_TRUE(afterWhite->MakeWhiteMove(white)) << move;
            TChessboard* afterBlack = Black(*afterWhite, blackMoves[i]);
            ASSERT_NE(afterBlack, nullptr) << blackMoves[i];
            const bool bExpected = std::string(promotion) == "q" && i < 3;
            EXPECT_EQ(afterBlack->WasWhiteQueenPromotedRecently(), bExpected) << promotion << " after " << i + 1 << " White moves";
            board = afterBlack;
        }
        // A pass that started with a promotion threat never counts the new queen.
        context.m_Heuristics.m_bRootPromotionThreat = 1;
        EXPECT_FALSE(root.WasWhiteQueenPromotedRecently());
        context.m_Heuristics.m_bRootPromotionThreat = 0;
    }
}
