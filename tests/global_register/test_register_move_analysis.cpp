// The moves of a position judged by the precalculated data: White's mates by the move that
// gives them, Black's moves against a material that cannot mate, and the look-up of one value.
#include "common/kqk_register.h"
#include "common/search_boards.h"
#include "global_register/global_register.h"

#include <gtest/gtest.h>

namespace {

bool Lists(const TRegisterMoveAnalysis& analysis, int16_t key, const char* from, const char* to)
{
    const auto entry = analysis.find(key);
    return entry != analysis.end() && entry->second.count(TMove{Field(from), Field(to), 0, 0}) == 1;
}

} // namespace

TEST(RegisterMoveAnalysis, WhiteMatesStalematesAndDataValues)
{
    kqk::TLoadedRegister loaded;
    loaded.Load();
    auto board = MakeRootBoard("Kb6 Qc6 ka8", 3);
    ASSERT_NE(board, nullptr);
    EXPECT_NE(GetGlobalRegisterValue(*board), GLOBREG_UNKNOWN);

    TRegisterMoveAnalysis analysis;
    const uint8_t exact = board->AnalyseMovesWithGlobalRegister(nullptr, analysis);
    EXPECT_EQ(exact, 1);
    EXPECT_TRUE(Lists(analysis, 1, "c6", "c8")) << "Qc8 mates at once";
    EXPECT_TRUE(Lists(analysis, 1, "c6", "e8"));
    EXPECT_TRUE(Lists(analysis, REGISTER_KEY_NO_MATE, "c6", "c7")) << "Qc7 stalemates";
    EXPECT_EQ(analysis.count(REGISTER_KEY_UNDECIDED), 0u);
    // Every legal move is listed once, with its text.
    size_t listed = 0;
    for (const auto& [key, moves] : analysis) {
        EXPECT_NE(key, 0);
        listed += moves.size();
    }
    EXPECT_GT(listed, 20u);
    const TMove mate{Field("c6"), Field("c8"), 0, 0};
    EXPECT_EQ(analysis[1][mate], "Qc6-c8");
    EXPECT_EQ(loaded.UseCount(), 0) << "every register taken is given back";
}

TEST(RegisterMoveAnalysis, NoMateWithTwoKnightsAndTooFewPlies)
{
    // Black to move, two knights against the lone king in the middle: no move lets White mate.
    auto board = MakeRootBoard("Kb1 Nc3 Nf3 ke5", 8);
    ASSERT_NE(board, nullptr);
    TRegisterMoveAnalysis analysis;
    EXPECT_EQ(board->AnalyseMovesWithGlobalRegister(nullptr, analysis), 0);
    ASSERT_EQ(analysis.size(), 1u);
    EXPECT_TRUE(analysis.count(REGISTER_KEY_NO_MATE));
    EXPECT_FALSE(analysis[REGISTER_KEY_NO_MATE].empty());

    auto last = MakeRootBoard("Kb6 Qc6 ka8", 1);
    TRegisterMoveAnalysis untouched;
    EXPECT_EQ(last->AnalyseMovesWithGlobalRegister(nullptr, untouched), 0);
    EXPECT_TRUE(untouched.empty());
}

TEST(RegisterMoveAnalysis, BlackMatesFromTheSwappedData)
{
    kqk::TLoadedRegister loaded;
    loaded.Load();
    // Black to move with king and queen: Qb2 mates at once, the data of the colour-swapped
    // position tell how soon Black mates after every other move.
    auto board = MakeRootBoard("Ka1 kc3 qd2", 4);
    ASSERT_NE(board, nullptr);
    TRegisterMoveAnalysis analysis;
    board->AnalyseMovesWithGlobalRegister(nullptr, analysis);
    EXPECT_TRUE(Lists(analysis, -1, "d2", "b2"));
    EXPECT_LT(analysis.begin()->first, -1) << "a slower mate of Black";
    for (const auto& [key, moves] : analysis)
        EXPECT_TRUE(key < 0 || key == REGISTER_KEY_NO_MATE) << key << " " << moves.begin()->second;
    EXPECT_EQ(loaded.UseCount(), 0);
}

TEST(RegisterMoveAnalysis, TheSwappedPositionsHaveNoCastlingOfTheirOwn)
{
    kqk::TLoadedRegister loaded;
    loaded.Load(kqk::RookDataFile(), "R", "Kc3 Rd4 ka8");
    // 1. Ra6 Rxa6 2. Ke2 Ra8 3. Ke3: nobody can castle. After Kd8-e8 the colour-swapped image
    // has its white king on e1 and rook on a1, where the line's root had White's own: they
    // came there by the swap, not from the start, and the data decide the image. Black mates
    // with king and rook; the analysis rests on exact data alone.
    auto root = MakeRootBoard("Ke1 Ra1 kd8 ra7", 9);
    ASSERT_NE(root, nullptr);
    ASSERT_FALSE(root->HasNoCastlingOrEnPassantRights()) << "White may castle at the start";
    TChessboard* board = root.get();
    const char* const line[][2] = {{"a1", "a6"}, {"a7", "a6"}, {"e1", "e2"}, {"a6", "a8"}, {"e2", "e3"}};
    for (const auto& move : line) {
        TChessboard* next = board->CopyToNextSlot();
        TMove made{Field(move[0]), Field(move[1]), 0, 0};
        const bool bMade = board->IsWhiteToMove() ? next->MakeWhiteMove<true>(made) : next->MakeBlackMove<false, true>(made) > 0;
        ASSERT_TRUE(bMade) << move[0] << "-" << move[1];
        board = next;
    }
    ASSERT_FALSE(board->IsWhiteToMove());
    ASSERT_TRUE(board->HasNoCastlingOrEnPassantRights());

    TRegisterMoveAnalysis analysis;
    EXPECT_EQ(board->AnalyseMovesWithGlobalRegister(nullptr, analysis), 1);
    EXPECT_FALSE(Lists(analysis, REGISTER_KEY_NO_MATE, "d8", "e8"));
    for (const auto& [key, moves] : analysis)
        for (const auto& [move, text] : moves)
            EXPECT_LT(key, 0) << text << ": king and rook mate the lone king";
    EXPECT_EQ(loaded.UseCount(), 0);
}
