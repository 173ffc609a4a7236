// The pendulum figure's check test and the attack test of pendulum field 1.
#include "common/board_setup.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(SeaSnakePendulumTests, LineFigureCheck)
{
    struct {
        const char* board;
        const char* q;
        bool bCheck;
    } cases[] = {
        {"Kh8 ka1 rb1", "b1", true},            // by b8 (open file and rank)
        {"Kh8 ka1 rb1 Nd8", "b1", true},        // b8 blocked toward h8: by h1 instead
        {"Kh8 ka1 rb1 Nd8 Nb4 Ne1", "b1", false}, // both corner lines closed
        {"Kh8 ka1 rb2 Bc3", "b2", false},       // pinned on the diagonal: no corner on the pin line
        {"Kh8 ka8 rb8 Nd8", "b8", true},        // one white figure between on the rank
        {"Kh8 ka8 rb8 Nd8 Ne8", "b8", false},   // two figures between
        {"Kh8 ka1 bb1", "b1", false},           // bishop on the other colour
        {"Kh8 ka1 bc1", "c1", true},            // bishop meets a diagonal of h8
        {"Kh8 ka1 nc1", "c1", false},           // no line figure
    };
    for (const auto& c : cases) {
        auto board = MakeRootBoard(c.board, 10);
        ASSERT_TRUE(board) << c.board;
        EXPECT_EQ(board->CanBlackLineFigureCheckWhiteKing(static_cast<int8_t>(Field(c.q))), c.bCheck) << c.board;
    }
    auto board = MakeRootBoard("Kh8 ka1 rb1", 10);
    EXPECT_FALSE(board->CanBlackLineFigureCheckWhiteKing(-1));
}

TEST(SeaSnakePendulumTests, PendulumField1WithoutTheFigure)
{
    // The rook on f5 (field 2) covers f6 (field 1); without it f6 is free.
    auto board = MakeRootBoard("Ka1 kh8 rf5", 10);
    ASSERT_TRUE(board);
    TAnalysisContext& c = *board->m_pAnalysisContext;
    c.m_cSeaSnakePendulumField2 = Field("f5");
    c.m_cSeaSnakePendulumField1 = Field("f6");
    c.m_SeaSnake.m_cSeaSnakePendulumFigure = BLACK_ROOK;
    uint8_t before[64], counts[10];
    std::memcpy(before, board->m_cFields, 64);
    std::memcpy(counts, board->m_cFigureCounts, 10);
    EXPECT_TRUE(board->IsPendulumField1Unattacked());
    EXPECT_EQ(std::memcmp(before, board->m_cFields, 64), 0);
    EXPECT_EQ(std::memcmp(counts, board->m_cFigureCounts, 10), 0);
    auto guarded = MakeRootBoard("Ka1 kg7 rf5", 10);
    ASSERT_TRUE(guarded);
    TAnalysisContext& g = *guarded->m_pAnalysisContext;
    g.m_cSeaSnakePendulumField2 = Field("f5");
    g.m_cSeaSnakePendulumField1 = Field("f6");
    g.m_SeaSnake.m_cSeaSnakePendulumFigure = BLACK_ROOK;
    EXPECT_FALSE(guarded->IsPendulumField1Unattacked()) << "the black king covers f6";
}
