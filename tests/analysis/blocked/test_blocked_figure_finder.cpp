// The blocked-figure finder's tests on single figures and fields, its forcing search, and the
// further black figures chosen at the root.
#include "board/special_heuristic_bits.h"
#include "common/move_text_setup.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TChessboard> Board(const char* text, uint16_t plies)
{
    auto board = MakeRootBoard(text, plies);
    EXPECT_NE(board, nullptr) << text;
    return board;
}

} // namespace

TEST(BlockedFigureFinder, FieldTests)
{
    // A corner field needs only its two neighbours closed.
    EXPECT_TRUE(Board("ka8 rh8 ng8 ph7 Ka1", 6)->IsRookFieldWalledIn(7, 7));
    EXPECT_FALSE(Board("ka8 rh8 Ng8 ph7 Ka1", 6)->IsRookFieldWalledIn(7, 7)); // a white neighbour
    EXPECT_TRUE(Board("ka8 rh8 ph7 bf8 Ka1", 6)->IsRookFieldWalledIn(7, 7)); // g8 empty, f8 black behind it
    EXPECT_FALSE(Board("ka8 rh8 ph7 Ka1", 6)->IsRookFieldWalledIn(7, 7));

    uint8_t marked[64] = {};
    auto board = Board("ka8 qd4 nf3 Ka1", 6);
    ASSERT_NE(board, nullptr);
    marked[Field("d4")] = 1;
    // The queen two fields away does not count; next to the field it does.
    EXPECT_FALSE(board->HasMarkedNeighbourOfEqualValue(Field("f3"), marked));
    EXPECT_TRUE(board->HasMarkedNeighbourOfEqualValue(Field("e4"), marked));
    marked[Field("f3")] = 1;
    EXPECT_TRUE(board->IsFieldReachableFromMarkedFigure(4, 3, marked));  // e4: the queen beside it
    EXPECT_TRUE(board->IsFieldReachableFromMarkedFigure(6, 0, marked));  // g1: the knight's jump
    EXPECT_FALSE(board->IsFieldReachableFromMarkedFigure(7, 7, marked));

    // A jump field holding the black king frees the knight unless the king is allowed.
    auto knight = Board("kb3 na1 pc3 Ne1 Kh8", 6);
    EXPECT_FALSE(knight->IsBlackKnightShutIn(0, 0, false));
    EXPECT_TRUE(knight->IsBlackKnightShutIn(0, 0, true));

    EXPECT_TRUE(Board("Ka1 pa2 pa4 kh8", 6)->IsPawnBetween(0, 0, 0, 4));
    EXPECT_FALSE(Board("Ka1 pa2 pa4 kh8", 6)->IsPawnBetween(0, 0, 0, 1));
}

TEST(BlockedFigureFinder, KeyFigureAndCoveredMoves)
{
    auto board = Board("Ka1 Re1 ne4 ke8", 6);
    ASSERT_NE(board, nullptr);
    EXPECT_FALSE(board->IsBlackFigureFrozenByKeyWhiteFigure(4, 3)); // SH_KEYWHITEFIGURE off
    board->m_nSpecialHeuristics |= SH_KEYWHITEFIGURE;
    board->m_pAnalysisContext->m_Heuristics.m_cKeyWhiteFigureField = Field("e1");
    board->m_pAnalysisContext->m_BlackMoves.m_bKeyWhiteFigureIsRook = 1;
    EXPECT_TRUE(board->IsBlackFigureFrozenByKeyWhiteFigure(4, 3));
    board->m_pAnalysisContext->m_BlackMoves.m_bKeyWhiteFigureIsRook = 0;
    EXPECT_FALSE(board->IsBlackFigureFrozenByKeyWhiteFigure(4, 3));

    EXPECT_FALSE(Board("Ka1 pd5 ke8", 6)->HasBlackFigureCoveredMove(Field("d5")));
    EXPECT_TRUE(Board("Ka1 rd5 pe5 ke8", 6)->HasBlackFigureCoveredMove(Field("d5"))); // d4, covered by the pawn
    EXPECT_FALSE(Board("Ka1 nh1 kh8", 6)->HasBlackFigureCoveredMove(Field("h1")));
}

TEST(BlockedFigureFinder, DestinationsAndForcingLine)
{
    TFieldSet out;
    auto board = Board("Ka1 Rb7 kh8 nf6", 6);
    ASSERT_NE(board, nullptr);
    board->ListBlackFigureDestinations(out, Field("h8"));
    EXPECT_EQ(out.m_cCount, 1); // g8 only: g7 and h7 are on the rook's rank
    EXPECT_TRUE(out.Contains(Field("g8")));
    board->ListBlackFigureDestinations(out, Field("f6"));
    EXPECT_EQ(out.m_cCount, 8);
    // With White to move the answer is the one after a White pass.
    auto white = Board("Ka1 Rb7 kh8 nf6", 7);
    white->ListBlackFigureDestinations(out, Field("h8"));
    EXPECT_EQ(out.m_cCount, 1);

    TMove move{};
    EXPECT_FALSE(Board("Kg6 Ra1 kh8", 1)->FindWhiteForcingLine(move));
    // Ra8+ leaves Black no reply at all.
    auto mate = Board("Kg6 Ra1 kh8", 7);
    ASSERT_TRUE(mate->FindWhiteForcingLine(move));
}

TEST(BlockedFigureFinder, FurtherBlockedFigures)
{
    // Nothing of White's but the king and two pawns: the gate stops before collecting.
    auto pawns = Board("Ka1 Pa2 Pb2 kh8 qd8 rc8", 6);
    ASSERT_NE(pawns, nullptr);
    const uint8_t none[1] = {0xFF};
    pawns->CollectFurtherBlockedFigures(none, 0);
    EXPECT_EQ(pawns->m_pAnalysisContext->m_Analysis.m_BlockedFigureCandidates.m_cCount, 0);
    // Two white queens and nothing else: White must have exactly one queen.
    auto queens = Board("Ka1 Qa2 Qb2 kh8 qd8 rc8", 6);
    ASSERT_NE(queens, nullptr);
    queens->CollectFurtherBlockedFigures(none, 0);
    EXPECT_EQ(queens->m_pAnalysisContext->m_Analysis.m_BlockedFigureCandidates.m_cCount, 0);
}

TEST(BlockedFigureFinder, PawnClusterUnderTheLoneQueen)
{
    // Pawns g7 and h7 round the king h8 against a lone queen: the far knight a8, with no move
    // to a field Black covers, is blocked, however many black figures escaped the finder.
    const uint8_t none[1] = {0xFF};
    for (const uint8_t unblockable : {0, 1, 2}) {
        auto board = Board("Kc1 Qd1 kh8 pg7 ph7 na8", 6);
        ASSERT_NE(board, nullptr);
        board->m_pAnalysisContext->m_Heuristics.m_cUnblockableBlackFigures = unblockable;
        board->CollectFurtherBlockedFigures(none, 0);
        EXPECT_TRUE(board->m_pAnalysisContext->m_Analysis.m_BlockedFigureCandidates.Contains(Field("a8"))) << int(unblockable);
    }
    // A knight with a covered move (c7, by the bishop) stays free.
    auto covered = Board("Kc1 Qd1 kh8 pg7 ph7 na8 bd8", 6);
    covered->CollectFurtherBlockedFigures(none, 0);
    EXPECT_FALSE(covered->m_pAnalysisContext->m_Analysis.m_BlockedFigureCandidates.Contains(Field("a8")));
}
