// Keeping the black king on the edge and Black's winning back of material.
#include "common/search_boards.h"

#include <gtest/gtest.h>

namespace {

TEST(ShortSearches, KeepKingOnEdge)
{
    EXPECT_TRUE(MakeRootBoard("Kh1 Rb1 ka8", 5)->CanKeepBlackKingOnEdge(2, false)); // already on the edge
    EXPECT_FALSE(MakeRootBoard("Kh1 Rb1 ka8", 5)->CanKeepBlackKingOnEdge(2, true)); // kings far apart
    EXPECT_TRUE(MakeRootBoard("Kc6 Rb1 ka8", 5)->CanKeepBlackKingOnEdge(2, true));
    // Black to move with the king off the edge: it stays off, nothing keeps it.
    EXPECT_FALSE(MakeRootBoard("Kh1 Rh2 kd4", 6)->CanKeepBlackKingOnEdge(1, false));
}

TEST(ShortSearches, BlackWinsMaterial)
{
    auto board = MakeRootBoard("Kh1 Qd5 ka8 rd8", 4);
    TMove list[MAX_MOVES];
    ASSERT_EQ(board->CanBlackWinMaterial(1, 8, 0, list), 1);
    EXPECT_EQ(list[0].m_cFrom, Field("d8"));
    EXPECT_EQ(list[0].m_cTo, Field("d5"));
    EXPECT_EQ(board->CanBlackWinMaterial(1, 8, 0, nullptr), 1);
    EXPECT_EQ(MakeRootBoard("Kh1 Qd5 ka8 rc8", 4)->CanBlackWinMaterial(1, 8, 0, list), 0);
    // Stalemate counts as a success for Black, mate as a failure.
    EXPECT_EQ(MakeRootBoard("Kc3 Qb3 ka1", 4)->CanBlackWinMaterial(1, 8, 0, nullptr), 1);
    EXPECT_EQ(MakeRootBoard("Kc3 Qb2 ka1", 4)->CanBlackWinMaterial(1, 8, 0, nullptr), 0);
    // After Rxd5 White's 7th-rank pawn takes the knight and queens, whether blocked or not.
    EXPECT_EQ(MakeRootBoard("Kh1 Qd5 Pb7 ka1 rd8 nc8", 4)->CanBlackWinMaterial(1, 8, 0, nullptr), 0);
    EXPECT_EQ(MakeRootBoard("Kh1 Qd5 Xb7 ka1 rd8 nc8", 4)->CanBlackWinMaterial(1, 8, 0, nullptr), 0);
    // Three plies: White may answer Rxd5 by nothing that wins it back here.
    EXPECT_EQ(board->CanBlackWinMaterial(3, 8, 0, nullptr), 1);
    EXPECT_FALSE(MakeRootBoard("Kh1 Qd5 ka8 rd8", 4)->CanWhiteWinMaterialKeepingGrip()); // 4 plies: no search
}

} // namespace
