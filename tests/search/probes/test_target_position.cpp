#include "common/search_boards.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <set>

TEST(TargetPosition, MissingPieceIsCountedAtOnce)
{
    auto board = MakeBoard("Ke1 Ra1 ke8");
    auto target = MakeBoard("Ke1 Ra1 Rh1 ke8");
    TSmallFieldSet out, pawns;
    EXPECT_EQ(board->ListWhiteFiguresOffTargetPosition(*target, pawns, out), 1);
    EXPECT_EQ(out.m_cCount, 0);
    EXPECT_EQ(board->ListBlackFiguresOffTargetPosition(*target, pawns, out), 0);
    // The other way round nothing is missing; the rook off its field is listed.
    auto moved = MakeBoard("Ke1 Ra2 Rh1 ke8");
    EXPECT_EQ(moved->ListWhiteFiguresOffTargetPosition(*target, pawns, out), 0);
    EXPECT_EQ(out.m_cCount, 1);
    EXPECT_TRUE(out.Contains(Field("a2")));
}

TEST(TargetPosition, PawnDifferencesAndTheDistanceRule)
{
    TSmallFieldSet none;
    // A pawn difference two fields from the black king is not tolerated, three fields away it is.
    auto target = MakeBoard("Ka1 ke8 pe6");
    EXPECT_FALSE(MakeBoard("Ka1 ke8")->MatchesTargetPosition(*target, none));
    auto far = MakeBoard("Ka1 ke8 pe5");
    EXPECT_TRUE(MakeBoard("Ka1 ke8")->MatchesTargetPosition(*far, none));
    // With a pawn set only its fields are tolerated, at any distance.
    TSmallFieldSet set;
    set.Add(Field("e6"));
    EXPECT_TRUE(MakeBoard("Ka1 ke8")->MatchesTargetPosition(*target, set));
    EXPECT_FALSE(MakeBoard("Ka1 ke8")->MatchesTargetPosition(*far, set));
    // Any other figure differing: no match.
    EXPECT_FALSE(MakeBoard("Ka1 ke8 Nb1")->MatchesTargetPosition(*MakeBoard("Ka1 ke8"), set));
    // A White pawn wanted on the field the last move came from is never tolerated.
    auto whitePawn = MakeBoard("Ka1 ke8 Pb4");
    auto board = MakeBoard("Ka1 ke8");
    EXPECT_TRUE(board->MatchesTargetPosition(*whitePawn, none));
    board->m_LastMove = TMove{Field("b4"), Field("b5"), 0, 0};
    EXPECT_FALSE(board->MatchesTargetPosition(*whitePawn, none));
}

TEST(TargetPosition, MoveReachingTheTargetIsOrderedFirst)
{
    // Ra1-a7 reaches the target although the black king attacks a7.
    auto board = MakeRootBoard("Kc6 Ra1 Rh1 ka8", 5);
    ASSERT_TRUE(board);
    auto target = MakeBoard("Kc6 Ra7 Rh1 ka8");
    TMove moves[MAX_MOVES];
    const uint8_t count = board->GenerateAllWhiteMoves(moves);
    TSmallFieldSet none;
    board->OrderWhiteMovesTowardTarget(moves, count, *target, none);
    EXPECT_EQ(moves[0].m_cFrom, Field("a1"));
    EXPECT_EQ(moves[0].m_cTo, Field("a7"));
    for (int i = 1; i < count; ++i)
        EXPECT_GE(static_cast<int8_t>(moves[i].m_cValue), static_cast<int8_t>(moves[i - 1].m_cValue));
}

TEST(TargetPosition, ForcedReach)
{
    TSmallFieldSet none;
    // Black's only move is Kb8; then Nf3 gives the target, Nd4 needs two moves.
    auto board = MakeRootBoard("Kb6 Ng1 ka8", 4);
    ASSERT_TRUE(board);
    EXPECT_TRUE(board->CanReachTargetPositionInPlies(2, *MakeBoard("Kb6 Nf3 kb8"), none, false, false));
    EXPECT_FALSE(board->CanReachTargetPositionInPlies(2, *MakeBoard("Kb6 Nd4 kb8"), none, false, false));
    // A mate on the last ply counts as reaching it.
    auto rook = MakeRootBoard("Kb6 Rh1 ka8", 4);
    EXPECT_TRUE(rook->CanReachTargetPositionInPlies(2, *MakeBoard("Kb6 Ra3 kb8"), none, false, false)) << "Rh8 mates";

    // White to move: the step toward a target one move away joins the set.
    auto white = MakeRootBoard("Kb6 Rh1 kb8", 5);
    std::set<TMove, MoveIdentityLess> moves;
    EXPECT_TRUE(white->FindWhiteMoveTowardTargetPosition(*MakeBoard("Kb6 Rh7 kb8"), none, moves));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves.begin()->m_cFrom, Field("h1"));
    EXPECT_EQ(moves.begin()->m_cTo, Field("h7"));

    // Two White figures off their target fields: nothing is searched.
    moves.clear();
    auto two = MakeRootBoard("Kb6 Rh1 Ng1 kb8", 5);
    EXPECT_FALSE(two->FindWhiteMoveTowardTargetPosition(*MakeBoard("Kb6 Rh7 Nf3 kb8"), none, moves));
    EXPECT_TRUE(moves.empty());
}

TEST(TargetPosition, StalemateIsNoReach)
{
    TSmallFieldSet none;
    // Nb5 and Nc6 stalemate the king on a8. The knight cannot be forced to h1, nor can the
    // stalemate pass for the target with the far black pawn tolerated: no move is taken.
    for (const char* target : {"Kc7 Nh1 ka8", "Kc7 Nb5 ka8 ph5"}) {
        TSearchSetup s;
        s.SetUpFen("k7/2K5/8/8/3N4/8/8/8 w - - 0 1", 9);
        std::set<TMove, MoveIdentityLess> moves;
        EXPECT_FALSE(s.root.FindWhiteMoveTowardTargetPosition(*MakeBoard(target), none, moves)) << target;
        EXPECT_TRUE(moves.empty()) << target;
    }
    // Black to move and stalemated is no reach; mated is.
    TSearchSetup stalemate;
    stalemate.SetUpFen("k7/2K5/8/1N6/8/8/8/8 b - - 0 1", 8);
    EXPECT_FALSE(stalemate.root.CanReachTargetPositionInPlies(2, *MakeBoard("Kc7 Nh1 ka8"), none, false, true));
    TSearchSetup mate;
    mate.SetUpFen("1k5R/8/1K6/8/8/8/8/8 b - - 0 1", 8);
    ASSERT_NE(mate.root.m_cBlackKingCheck, -1);
    EXPECT_TRUE(mate.root.CanReachTargetPositionInPlies(2, *MakeBoard("Kb6 Ra1 kb8"), none, false, true));
}

TEST(TargetPosition, ProbeStaysWithinThePliesLeft)
{
    TSmallFieldSet none;
    const auto target = MakeBoard("Kd1 Ra2 ke8");
    // The rook needs two moves to a2 while the black king walks away: never forced. With one or
    // three plies left the probe runs out of stack slots, which must not count as a reach.
    for (uint16_t plies : {1, 3, 5}) {
        TSearchSetup s;
        s.SetUpFen("4k3/8/8/8/8/8/8/3K3R w - - 0 1", plies);
        std::set<TMove, MoveIdentityLess> moves;
        EXPECT_FALSE(s.root.FindWhiteMoveTowardTargetPosition(*target, none, moves)) << plies;
        EXPECT_TRUE(moves.empty()) << plies;
        // Asked for more plies than are left, it answers within those left.
        TChessboard* after = s.White(s.root, "h1h2");
        ASSERT_TRUE(after);
        EXPECT_FALSE(after->CanReachTargetPositionInPlies(4, *target, none, false, true)) << plies;
    }
}
