// A blocked pawn may not step straight ahead, but it is a pawn of its colour for every other
// test: it captures, guards and counts.
#include "common/move_text_setup.h"

#include <gtest/gtest.h>

namespace {

void Block(TChessboard& board, const char* field) { board.m_cFields[Field(field)] |= FIGURE_BLOCKED; }

} // namespace

TEST(BlockedPawnsAsPawns, BlockedBlackPawnOnTheListIsAPawn)
{
    auto board = MakeRootBoard("Ka1 kh8 pa7 na6", 5);
    ASSERT_TRUE(board);
    Block(*board, "a7");
    const uint8_t fields[1] = {Field("a7")};
    board->m_cPass = 1;
    board->SetBlockedFigures(1, fields);
    EXPECT_TRUE(board->m_pAnalysisContext->m_Analysis.m_bBlockedPawnAtRoot);
}

TEST(BlockedPawnsAsPawns, BlockedWhitePawnTakesTheTrappedRook)
{
    // Rb8-b6: the blocked pawn on a5 attacks b6, so the rook is not loose there.
    auto rook = MakeRootBoard("Kh1 ke8 rb8 pa7 pc6 pb5 Pa5 pa6", 10);
    ASSERT_TRUE(rook);
    TChessboard* out = Play(*rook, "Rb8-b6");
    ASSERT_NE(out, nullptr);
    Block(*out, "a5");
    EXPECT_FALSE(out->TestBlackFigureTrap(static_cast<uint16_t>(Field("b8") | Field("b6") << 8)));
}
