// A blocked pawn may not step straight ahead, but it is a pawn of its colour for every other
// test: it captures, guards and counts.
#include "common/move_text_setup.h"

#include <gtest/gtest.h>

#include <vector>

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

TEST(BlockedPawnsAsPawns, RookProbeReadsBlockedPawnsAsPawns)
{
    const struct {
        const char* position; // White to move
        const char* blocked;
        uint8_t expected;
    } cases[] = {
        // The pawn above h2 is taken with mate: blocked or not, it is the pawn the rook takes.
        {"Kf7 kh8 Ra1 ph5 pb2", "h5", Field("h5")},
        // The defended pawn on g3 beside the file makes the probe look ahead: Rxh5+ Kg8.
        {"Kf6 kh8 Ra1 ph5 pg3 pf4", "g3", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        auto plain = MakeRootBoard(c.position, 7);
        ASSERT_TRUE(plain);
        EXPECT_EQ(plain->TestBlackPawnOnFileAbove(Field("h2")), c.expected);
        auto blocked = MakeRootBoard(c.position, 7);
        Block(*blocked, c.blocked);
        EXPECT_EQ(blocked->TestBlackPawnOnFileAbove(Field("h2")), c.expected);
    }
}

TEST(BlockedPawnsAsPawns, BlockedPawnsAreClassifiedLikeTheOthers)
{
    auto classify = [](const char* blocked) {
        auto board = MakeRootBoard("Kd4 ka8 pe5 ph6", 7);
        if (blocked)
            Block(*board, blocked);
        TSmallFieldSet passing, other;
        passing.Clear();
        other.Clear();
        uint8_t flags[23] = {};
        board->ClassifyBlackPawnsWithCaptureFlags(passing, flags, other);
        std::vector<int> out;
        for (int i = 0; i < passing.m_cCount; ++i)
            out.insert(out.end(), {passing.m_cFields[i], flags[i]});
        out.push_back(-1);
        for (int i = 0; i < other.m_cCount; ++i)
            out.push_back(other.m_cFields[i]);
        return out;
    };
    const std::vector<int> plain = classify(nullptr);
    ASSERT_GT(plain.size(), 1u) << "the fixture must classify a pawn";
    EXPECT_EQ(classify("h6"), plain);
}
