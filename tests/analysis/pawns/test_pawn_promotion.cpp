// Promotion tests, unstoppable pawns, promotion threats and the blocked-figure list.
#include "analysis/analysis_guards.h"
#include "board/special_heuristic_bits.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

namespace {

TEST(PawnPromotion, SafePromotion)
{
    EXPECT_TRUE(MakeRootBoard("Ka1 Pb7 kh8", 3)->CanWhitePawnPromoteSafely());
    EXPECT_FALSE(MakeRootBoard("Ka1 Pg7 kh8", 3)->CanWhitePawnPromoteSafely());
    EXPECT_FALSE(MakeRootBoard("Ka1 Pb7 kh8 rb1", 3)->CanWhitePawnPromoteSafely());
    // The rook on f8 can be taken: f8 is not next to h8 and nothing else guards it.
    EXPECT_TRUE(MakeRootBoard("Ka1 Pg7 kh8 rf8", 3)->CanWhitePawnPromoteSafely());
    // A pawn pinned on the 7th rank by a rook may not advance.
    EXPECT_FALSE(MakeRootBoard("Ka7 Pc7 kh1 rh7", 3)->CanWhitePawnPromoteSafely());
    // A blocked pawn does not step to b8 but still promotes by taking on a8.
    EXPECT_FALSE(MakeRootBoard("Ka1 Xb7 kh8", 3)->CanWhitePawnPromoteSafely());
    EXPECT_TRUE(MakeRootBoard("Ka1 Xb7 kh8 ra8", 3)->CanWhitePawnPromoteSafely());
    EXPECT_TRUE(MakeRootBoard("Ka1 Xb7 kh8 ra8", 3)->CanWhitePawnOnFieldPromoteSafely(Field("b7")));
    EXPECT_FALSE(MakeRootBoard("Ka1 Xb7 kh8", 3)->CanWhitePromoteSafely());
    EXPECT_TRUE(MakeRootBoard("Ka1 Xb7 kh8 ra8", 3)->CanWhitePromoteSafely());
    // In check from a8: the blocked pawn takes the checker.
    EXPECT_TRUE(MakeRootBoard("Kh1 Xb7 kh8 qa8", 3)->CanWhitePromoteSafely());
    // bxc8 with the d7 pawn to retake: counted with d7 lifted, the bishop behind it is a second
    // attacker, also when d7 is blocked.
    EXPECT_FALSE(MakeRootBoard("Ka1 Pb7 Pd7 kh4 nb8 nc8 be6 rh8", 3)->CanWhitePawnOnFieldPromoteSafely(Field("b7")));
    EXPECT_FALSE(MakeRootBoard("Ka1 Pb7 Xd7 kh4 nb8 nc8 be6 rh8", 3)->CanWhitePawnOnFieldPromoteSafely(Field("b7")));
    // A 6th-rank pawn runs through by taking on d7; a blocked one may take but never push to d8.
    EXPECT_TRUE(MakeRootBoard("Ka1 Pc6 kh1 nc7 nd7", 3)->CanWhitePromoteSafely());
    EXPECT_FALSE(MakeRootBoard("Ka1 Xc6 kh1 nc7 nd7", 3)->CanWhitePromoteSafely());

    EXPECT_TRUE(MakeRootBoard("Ka1 Pc7 kh8", 3)->HasPromotableWhitePawn());
    EXPECT_FALSE(MakeRootBoard("Ka1 Pc7 kd8", 3)->HasPromotableWhitePawn());      // the king is in front
    EXPECT_FALSE(MakeRootBoard("Ka1 Pc7 kh8 rh7", 3)->HasPromotableWhitePawn());  // the rook covers c7
    EXPECT_TRUE(MakeRootBoard("Ka1 Xc7 kh8", 3)->HasPromotableWhitePawn());       // a blocked pawn is a pawn
    EXPECT_FALSE(MakeRootBoard("Ka1 Xc7 kh8 rh7", 3)->HasPromotableWhitePawn());
    EXPECT_EQ(MakeRootBoard("Ka8 kh8 pc3 pd3", 4)->FindPromotableBlackPawn(), 0xFF);
    EXPECT_EQ(MakeRootBoard("Ka8 kh8 pc2", 4)->FindPromotableBlackPawn(), Field("c2"));
    EXPECT_EQ(MakeRootBoard("Ka8 Rc8 kh8 pc2", 4)->FindPromotableBlackPawn(), 0xFF);
}

TEST(PawnPromotion, UnstoppablePawns)
{
    // White to move: g7 with g8 free and not attacked promotes at once.
    EXPECT_EQ(MakeRootBoard("Ka1 Pg7 kc3", 5)->GetUnstoppableWhitePawnDistance(true), 1);
    // A pawn on a4 is never counted.
    EXPECT_EQ(MakeRootBoard("Ka1 Pa4 kh1", 5)->GetUnstoppableWhitePawnDistance(true), 0xFF);
    // The 5th and 6th rank pawns: the smaller distance.
    EXPECT_EQ(MakeRootBoard("Ka1 Pb5 Pd6 kh1", 5)->GetUnstoppableWhitePawnDistance(true), 2);
    // A free black rook stops the counting of the path (only captures could count).
    EXPECT_EQ(MakeRootBoard("Ka1 Pd5 kh1 rh8", 5)->GetUnstoppableWhitePawnDistance(true), 0xFF);
    // Black to move and not in check passes first.
    EXPECT_EQ(MakeRootBoard("Ka1 Pb5 kh1", 6)->GetUnstoppableWhitePawnDistance(true), 3);
    // Black in check with no reply: 1.
    EXPECT_EQ(MakeRootBoard("Kf6 Qg7 Pb5 kh8", 6)->GetUnstoppableWhitePawnDistance(true), 1);
    // The king's capture of a lone knight: Black keeps a figure elsewhere: 255.
    EXPECT_EQ(MakeRootBoard("Ke4 Pb6 kh1 nd5 nh8", 5)->GetPawnDistanceAfterWhiteKingCapture(Field("d5")), 0xFF);
    EXPECT_EQ(MakeRootBoard("Ke4 Pb6 kh1 nd5", 5)->GetPawnDistanceAfterWhiteKingCapture(Field("d5")), 2);
}

// Blocked white pawns ('X') are pawns: they take, promote by a capture and guard, but neither
// push nor run along their file.
TEST(PawnPromotion, UnstoppablePawnsBlockedAndKingGuarded)
{
    struct TCase {
        const char* position;
        int expected;
    };
    const TCase distances[] = {
        // g8 is held by the king, which White covers, and by the rook: the push still counts.
        {"Kh1 Pg7 Bh7 kf7 ra8", 1},
        {"Kh1 Pg7 kf7 ra8", 0xFF},
        // The blocked pawn promotes by taking the knight; it does not push to g8 or run from d6.
        {"Ka1 Xg7 kb6 nh8", 1},
        {"Ka1 Xg7 kb6", 0xFF},
        {"Ka1 Xd6 kh1", 0xFF},
    };
    for (const TCase& c : distances)
        EXPECT_EQ(MakeRootBoard(c.position, 5)->GetUnstoppableWhitePawnDistance(true), c.expected) << c.position;

    struct TStopCase {
        const char* position;
        bool expected;
    };
    // Black to move, the pawn has just come to d5.
    const TStopCase stops[] = {
        // Pawns on both sides, one of them blocked: Black cannot stop it.
        {"Ka1 Xc5 Pd5 Pe5 kh8 nb7 bf8", false},
        // The blocked c5 pawn alone guards d6, and the king takes it.
        {"Ka1 Xc5 Pd5 kb4", true},
    };
    for (const TStopCase& c : stops)
        EXPECT_EQ(MakeRootBoard(c.position, 6)->CanBlackStopWhitePawn(Field("d5")), c.expected) << c.position;

    // The king's capture counts only when Black keeps no figure: a blocked pawn on the field is
    // no figure, and the knight elsewhere remains.
    EXPECT_EQ(MakeRootBoard("Ke4 Pb6 kh1 xd5 nh8", 5)->GetPawnDistanceAfterWhiteKingCapture(Field("d5")), 0xFF);
    EXPECT_EQ(MakeRootBoard("Ke4 Pb6 kh1 xd5", 5)->GetPawnDistanceAfterWhiteKingCapture(Field("d5")), 2);
}

TEST(PawnPromotion, PromotionThreats)
{
    // White in check from a8: b7xa8 answers it when Black cannot retake.
    auto check = MakeRootBoard("Kh8 Pb7 ra8 kd4", 3);
    ASSERT_EQ(check->m_cWhiteKingCheck, Field("a8"));
    EXPECT_TRUE(check->CanSeventhRankPawnPromote(Field("b7")));
    // Blocked on c8, a knight on d8 defended by a rook: no threat; a second pawn on e7 makes one.
    EXPECT_FALSE(MakeRootBoard("Ka1 Pc7 bc8 nd8 rh8 kh1", 3)->CanSeventhRankPawnPromote(Field("c7")));
    EXPECT_TRUE(MakeRootBoard("Ka1 Pc7 Pe7 bc8 nd8 rh8 kh1", 3)->CanSeventhRankPawnPromote(Field("c7")));
    // h7 with h8 taken: only g8 is tried.
    EXPECT_FALSE(MakeRootBoard("Ka1 Ph7 bh8 kd4", 3)->CanSeventhRankPawnPromote(Field("h7")));
    EXPECT_TRUE(MakeRootBoard("Ka1 Ph7 bh8 ng8 kd4", 3)->CanSeventhRankPawnPromote(Field("h7")));

    EXPECT_TRUE(MakeRootBoard("Ka1 Pb7 kh1", 3)->HasWhitePawnPromotionThreat());
    // One ply left: the 6th-rank pawns are not looked at; the square rule still runs.
    auto sixth = MakeRootBoard("Ka1 Pb6 kb8", 1);
    EXPECT_FALSE(sixth->HasWhitePawnPromotionThreat());
    auto sixthThree = MakeRootBoard("Ka1 Pc6 kb8", 3); // c7 then c8 checks: the king covers c7
    EXPECT_FALSE(sixthThree->HasWhitePawnPromotionThreat());
    // The square rule: the king outside the pawn's square, a white figure in front is no matter.
    EXPECT_TRUE(MakeRootBoard("Ka1 Pb4 Bb6 kh6", 1)->HasWhitePawnPromotionThreat());
    EXPECT_FALSE(MakeRootBoard("Ka1 Pb4 kd6", 1)->HasWhitePawnPromotionThreat());

    // Black to move, stalemated and not in check: false.
    EXPECT_FALSE(MakeRootBoard("Kc3 Qb3 Pg7 ka1", 4)->CanWhitePromoteAfterEveryBlackMove());
    EXPECT_TRUE(MakeRootBoard("Ka1 Pg7 kc3", 4)->CanWhitePromoteAfterEveryBlackMove());
    EXPECT_FALSE(MakeRootBoard("Ka1 Pg7 kf6", 4)->CanWhitePromoteAfterEveryBlackMove()); // Kf7 or Kg6 hold g8
}

// A tracked root pawn's free path: a black pawn beside it from the second field on closes it,
// a blocked one too (it still takes).
TEST(PawnPromotion, TrackedPawnFreePath)
{
    for (const auto& [setup, bFree] : std::vector<std::pair<const char*, bool>>{
             {"Ka1 Pd4 kh8", true}, {"Ka1 Pd4 kh8 pe6", false}, {"Ka1 Pd4 kh8 xe6", false},
             {"Ka1 Pd4 kh8 pe5", true}, {"Ka1 Pd4 kh8 pd6", false}}) {
        auto board = MakeRootBoard(setup, 5);
        TAnalysisContext& context = *board->m_pAnalysisContext;
        context.m_Analysis.m_cTrackedPawnRootFields[0] = Field("d4");
        context.m_Analysis.m_cTrackedPawnCount = 1;
        EXPECT_EQ(board->HasTrackedPawnFreePathNearFile(Field("c4")), bFree) << setup;
    }
}

TEST(BlockedFigures, SetUpAndCounts)
{
    auto board = MakeRootBoard("Ka1 kh8 ra8 bc8 nb8 pa7", 5);
    const uint8_t fields[3] = {Field("a8"), Field("c8"), Field("b8")};
    board->m_cPass = 2;
    board->SetBlockedFigures(3, fields);
    EXPECT_EQ(board->m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK, 0u);
    EXPECT_EQ(board->m_pAnalysisContext->m_Heuristics.m_cBlockedFigureCount, 0);
    EXPECT_EQ(board->FindBlockedFigureIndex(Field("a8")), 0xFF);

    board->m_cPass = 1;
    board->m_pAnalysisContext->m_Analysis.m_BlockedFigureCandidates.Add(Field("c8")); // already listed
    board->m_pAnalysisContext->m_Analysis.m_BlockedFigureCandidates.Add(Field("a7"));
    board->SetBlockedFigures(3, fields);
    EXPECT_NE(board->m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK, 0u);
    EXPECT_EQ(board->m_pAnalysisContext->m_Heuristics.m_cBlockedFigureCount, 4);
    EXPECT_EQ(board->FindBlockedFigureIndex(Field("b8")), 2);
    EXPECT_EQ(board->FindBlockedFigureIndex(Field("a7")), 3);
    EXPECT_EQ(board->m_pAnalysisContext->m_Control.m_cBlockedMinorFigureCount, 2);
    EXPECT_TRUE(board->m_pAnalysisContext->m_Analysis.m_bBlockedPawnAtRoot);
    EXPECT_TRUE(board->m_pAnalysisContext->m_Heuristics.m_bBlockedFiguresSetAtRoot);
    EXPECT_EQ(board->m_nHeuristicParams, board->ComputeHeuristicParams());
    EXPECT_EQ(board->CountBlockedBlackHeavyFigures(), 1);

    // Root counts are answered at the root; a zero root count stays zero.
    board->m_pAnalysisContext->m_Analysis.m_cRootBlockedRooks = 1;
    EXPECT_EQ(board->CountBlockedBlackRooks(), 1);
    EXPECT_EQ(board->CountBlockedBlackQueens(), 0);

    // Two blocked bishops and a rook next to the black king: the only unblocked figure.
    auto rook = MakeRootBoard("Ka1 kh8 bc8 bf8 rg7", 5);
    const uint8_t bishops[2] = {Field("c8"), Field("f8")};
    rook->SetBlockedFigures(2, bishops);
    EXPECT_TRUE(rook->IsOnlyUnblockedBlackFigureRookNextToKing());
    auto far = MakeRootBoard("Ka1 kh8 bc8 bf8 rg6", 5);
    far->SetBlockedFigures(2, bishops);
    EXPECT_FALSE(far->IsOnlyUnblockedBlackFigureRookNextToKing());
}

TEST(BlockedFigures, PawnMoveUnblocks)
{
    for (const auto& [pieces, bExpected] : {std::pair{"Ka1 kh8 ra8 pb7", false}, std::pair{"Ka1 kh8 ra8 pa7", true}}) {
        auto board = MakeRootBoard(pieces, 4);
        const uint8_t fields[1] = {Field("a8")};
        board->SetBlockedFigures(1, fields);
        board->m_pAnalysisContext->m_Analysis.m_cBlockableFigureCount = 1;
        board->m_pAnalysisContext->m_Analysis.m_cBlockableFigureFields[0] = Field("a8");
        EXPECT_EQ(board->CanBlackPawnMoveUnblockFigure(), bExpected) << pieces;
    }
}

} // namespace

// Can the White king stop the promotion of the black pawn (on the 2nd or 3rd rank)? Not from
// more than two steps, not next to a covered promotion field, not when Black covers every field
// by which the king would get there.
TEST(PawnPromotion, BlackPromotionCheckUnblockable)
{
    struct TCase {
        const char* m_sPieces;
        const char* m_sPawn;
        bool m_bUnblockable;
    };
    const TCase cases[] = {
        {"Kh1 kh8 pc2", "c2", true},          // five steps away
        {"Kh1 kh8 pc3", "c3", true},          // the 3rd-rank pawn: the same promotion field
        {"Kd1 kh8 pc2", "c2", false},         // next to c1, which nothing covers
        {"Kd1 kh8 ra1 pc2", "c2", true},      // the rook covers c1
        {"Ke2 kh8 pc2", "c2", false},         // d2 is free for the king
        {"Ke2 kh8 nb3 pc2", "c2", true},      // the pawn covers d1, the knight d2
        {"Ka1 kh8 pc2", "c2", false},         // b2 is free
    };
    for (const TCase& c : cases)
        EXPECT_EQ(MakeRootBoard(c.m_sPieces, 3)->IsBlackPromotionCheckUnblockable(Field(c.m_sPawn)), c.m_bUnblockable)
            << c.m_sPieces;
}
