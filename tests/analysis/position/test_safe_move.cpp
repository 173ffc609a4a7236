// Whether a white figure keeps a safe move, and the custom FindForcedMate choice.
#include "board/special_heuristic_bits.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(SafeMove, WhiteFigures)
{
    // Every answer leaves the board as it was.
    for (const char* pieces : {"Ka1 Qd4 kh8 pc5 pe5 pd6", "Ka1 Bd4 kh8 pc6 pe6", "Ka1 Rd4 kh8 pd6", "Ka1 Nb1 kh8 pb4 pd4"}) {
        auto board = MakeRootBoard(pieces, 3);
        ASSERT_TRUE(board) << pieces;
        uint8_t before[sizeof(TChessboard)];
        std::memcpy(before, static_cast<const void*>(board.get()), sizeof before);
        for (int s = 0; s < 64; ++s)
            if (board->m_cFields[s] & FIGURE_WHITE)
                board->HasWhiteFigureSafeMove(static_cast<uint8_t>(s));
        EXPECT_EQ(std::memcmp(before, static_cast<const void*>(board.get()), sizeof before), 0) << pieces;
    }
    EXPECT_TRUE(MakeRootBoard("Ka1 Pd4 pe5 kh8", 3)->HasWhiteFigureSafeMove(Field("d4")));
    EXPECT_FALSE(MakeRootBoard("Ka1 Pd4 pd5 kh8", 3)->HasWhiteFigureSafeMove(Field("d4")));
    EXPECT_TRUE(MakeRootBoard("Ka1 Pd4 kh8", 3)->HasWhiteFigureSafeMove(Field("d4")));
    // A queen whose every field is guarded by a black pawn that may take there.
    EXPECT_FALSE(MakeRootBoard("Kh1 Qa1 Nb1 ka8 pa3 pb3", 3)->HasWhiteFigureSafeMove(Field("a1")));
    EXPECT_TRUE(MakeRootBoard("Kh1 Qa1 Nb1 ka8 pa3", 3)->HasWhiteFigureSafeMove(Field("a1"))); // a2 is free
    // En passant after the black double step.
    auto ep = MakeRootBoard("Ka1 Pe5 pd5 pe6 kh8", 3);
    ep->m_LastMove = TMove{Field("d7"), Field("d5"), 0, 0};
    EXPECT_TRUE(ep->HasWhiteFigureSafeMove(Field("e5")));
    ep->m_LastMove = TMove{Field("d6"), Field("d5"), 0, 0};
    EXPECT_FALSE(ep->HasWhiteFigureSafeMove(Field("e5")));
}

TEST(SafeMove, CustomFindForcedMateChoice)
{
    auto edge = MakeRootBoard("Ke6 Qa1 Rb2 ke8 pa7", 3);
    edge->m_nSpecialHeuristics = SH_KEEPKINGONTHEEDGE;
    edge->m_pAnalysisContext->m_Control.m_cFindForcedMateRelaxations = 2;
    edge->SelectFindForcedMateCustomMode();
    EXPECT_EQ(edge->m_pAnalysisContext->m_Heuristics.m_bFFMCustom, 1);
    EXPECT_EQ(edge->m_pAnalysisContext->m_Analysis.m_cFFMCustomRelaxations, 2);

    // No queen, no promotion, the black king with at most one flight: on.
    auto queenless = MakeRootBoard("Kf7 Re1 kh8 pa2 pb2 pc2 pg7", 3);
    queenless->m_nSpecialHeuristics = SH_DONTLETBLACKQUEENCHECKTWICE | SH_DONTLETPROMOTEDQUEENMOVE;
    queenless->SelectFindForcedMateCustomMode();
    EXPECT_EQ(queenless->m_pAnalysisContext->m_Heuristics.m_bFFMCustom, 1);

    // A safe promotion leaves the mode alone.
    auto promotion = MakeRootBoard("Kf7 Re1 Pb7 kh8 pa2 pc2 pd2 pg7", 3);
    promotion->m_nSpecialHeuristics = SH_DONTLETBLACKQUEENCHECKTWICE | SH_DONTLETPROMOTEDQUEENMOVE;
    promotion->SelectFindForcedMateCustomMode();
    EXPECT_EQ(promotion->m_pAnalysisContext->m_Heuristics.m_bFFMCustom, 0);
}

} // namespace
