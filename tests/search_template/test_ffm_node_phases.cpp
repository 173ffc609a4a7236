// The phases of a FindMateFFM node before its White loop: the temporary register at entry and
// in the store blocks (with the root-state guard), the builder flags and the quicker-mate
// pre-check with its heuristic bracket, the candidate list by kind, its evaluation and the
// fan-out test.
#include "board/search_results.h"
#include "board/special_heuristic_bits.h"
#include "candidates/candidate_evaluation.h"
#include "platform/threads.h"
#include "search/engine_control.h"
#include "search/ffm/ffm_search.h"
#include "search/search_setup.h"
#include "search_template/ffm_node_phase_rules.h"
#include "search_template/ffm_node_phases.h"
#include "search_template/find_mate_ffm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Common ground of the node-phase tests: gtest's fixture joined with the shared search setup,
// which supplies the root, context, problem and register used below. The two helpers let a test
// ask whether a store took place without looking into the register's entries.
struct FFMPhasesTest : ::testing::Test, TSearchSetup {
    // The count is of the register's main table. Items put into a sub-register show up in
    // GetElementsCount instead, a difference the test of the full register relies on further down.
    uint32_t Items() { return Register().m_nItemCount.load(); }
    // Does the node's store block enter it (and does the look-up then find it)?
    bool Stores(TChessboard& node, uint16_t bound = 0xFFFD)
    {
        // The count has to be read before the store block runs, since a strict increase is the
        // sign of a new entry. A position already held could leave the count level and look like a
        // refusal, which is why the looped cases clear the register before they ask.
        const uint32_t before = Items();
        // The store block answers RESULT_MATE whether it entered the position or withheld it, so
        // its return value says nothing about the store. It is checked here because a withheld
        // store must still report the mate to the node.
        EXPECT_EQ(RecordMateInTemporaryRegister(node, bound), RESULT_MATE);
        return Items() > before;
    }
};

} // namespace

// ---- The temporary register ----

TEST(FFMRegisterAnswer, EveryAnswerByHeuristicAndPass)
{
    // One row per raw register answer, with the two things that decide how it is read: whether the
    // node searches under SH_FINDFORCEDMATE, and its pass. The expected value is what the node
    // acts on, where REGISTER_OPEN means search on.
    struct Case {
        uint8_t answer;
        bool bFFM;
        uint8_t pass;
        int8_t expected;
    };
    // Only 255 changes its meaning with the node: with the forced-mate heuristic it is no mate in
    // passes 0 and 1 and open in pass 2, and without the heuristic it stays open. Answers 1 and 0
    // are verdicts in either pass tried.
    const Case cases[] = {
        {1, true, 1, RESULT_MATE},         {0, true, 1, RESULT_NO_MATE},    {1, false, 2, RESULT_MATE},
        {0, false, 2, RESULT_NO_MATE},     {254, true, 1, REGISTER_OPEN},   {254, false, 2, REGISTER_OPEN},
        {255, true, 1, RESULT_NO_MATE},    {255, true, 0, RESULT_NO_MATE},  {255, true, 2, REGISTER_OPEN},
        {255, false, 1, REGISTER_OPEN},    {255, false, 3, REGISTER_OPEN},
        // A sub-register's mate is no verdict at all, neither mate nor no mate.
        {253, true, 1, REGISTER_OPEN},     {253, true, 2, REGISTER_OPEN},   {253, false, 1, REGISTER_OPEN},
        // A mate longer than the plies asked is no mate within them, nor a proof of none.
        {2, true, 1, REGISTER_OPEN},       {2, false, 1, REGISTER_OPEN},    {2, true, 2, REGISTER_OPEN},
    };
    // The answer and the pass are cast to int for the failure message, as a uint8_t sent to a
    // stream is printed as a character.
    for (const Case& c : cases)
        EXPECT_EQ(MapTemporaryRegisterAnswerFFM(c.answer, c.bFFM, c.pass), c.expected)
            << int(c.answer) << " ffm " << c.bFFM << " pass " << int(c.pass);
}

TEST_F(FFMPhasesTest, TasksOfNinePliesOrFewerNeitherAskNorStore)
{
    // The line takes two of the nine plies, so the node has 7 left. That is why the mate is then
    // inserted by hand for 7 plies: the look-up would have a matching entry, and its open answer
    // shows that the register is not asked.
    SetUpFen("7k/8/8/8/8/8/8/K5R1 w - - 0 1", 9);
    TChessboard* node = Line({"g1g2", "h8h7"});
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(Stores(*node));
    Register().Insert(7, *node, true);
    EXPECT_EQ(LookUpTemporaryRegisterFFM(*node, 0xFFFD), REGISTER_OPEN);

    // Ten plies at the root: both happen.
    ClearRegister();
    // Only the root's length changes; the node keeps its 7 plies left. The limit is thus shown to
    // hang on the length of the whole task and not on the node's own depth, with 10 as the first
    // length that passes.
    node->m_shPliesAtRoot = 10;
    EXPECT_TRUE(Stores(*node));
    EXPECT_EQ(LookUpTemporaryRegisterFFM(*node, 0xFFFD), RESULT_MATE);
}

TEST_F(FFMPhasesTest, StoredMateCoversThePliesWithinReach)
{
    // Thirteen plies at the root less the two played leave the node 11. With the bound at 0xFFFD
    // the stored length is min(11, 65533) = 11, so asking for 9 plies stays open while an
    // unlimited question is answered with mate.
    SetUpFen("7k/8/8/8/8/8/8/K5R1 w - - 0 1", 13);
    TChessboard* node = Line({"g1g2", "h8h7"});
    ASSERT_NE(node, nullptr);
    // A move that mates at once still stands for min(plies left, plies budget): 11 here.
    EXPECT_TRUE(Stores(*node, 0xFFFD));
    EXPECT_EQ(LookUpTemporaryRegisterFFM(*node, 9), REGISTER_OPEN);
    EXPECT_EQ(LookUpTemporaryRegisterFFM(*node, 0xFFFD), RESULT_MATE);

    // The pre-check's bound, widened by the quicker-mate extra moves in use.
    ClearRegister();
    // Both fields are needed: the flag says the extra moves are in use, the number says how many.
    // One extra move is two plies, so a bound of 5 is stored as 5 + 2 * 1 = 7. Asking for 5 plies
    // must then stay open, which also shows that the look-up does not widen its own question.
    context.m_Control.m_bQuickerMateAdditionalMovesUsed = 1;
    context.m_Heuristics.m_shQuickerMateAdditionalMoves = 1;
    EXPECT_TRUE(Stores(*node, 5));
    EXPECT_EQ(LookUpTemporaryRegisterFFM(*node, 5), REGISTER_OPEN);
    EXPECT_EQ(LookUpTemporaryRegisterFFM(*node, 7), RESULT_MATE);
}

TEST_F(FFMPhasesTest, StoreIsWithheldForThisThreadsStopAndCancelOnly)
{
    SetUpFen("7k/8/8/8/8/8/8/K5R1 w - - 0 1", 13);
    TChessboard* node = Line({"g1g2", "h8h7"});
    ASSERT_NE(node, nullptr);
    // The node's thread gets number 3, so that in the table below a target of 3 means this thread,
    // 4 some other thread and -1 all of them.
    context.m_Pass.m_shThreadNumber = 3;
    struct Case {
        const char* what;
        uint8_t state;
        int32_t thread;
        uint8_t pause;
        uint8_t stopCount;
        uint8_t oneColour;
        bool bStores;
    };
    // A stop or a skip withholds the store when it is aimed at all threads or at this one, since a
    // search cut short may have returned a result it did not prove. A pause does not cut anything
    // short, so the waiting state and a thread control of 1 still store, while a thread control of
    // 2 or a stop count of 1 does not.
    const Case cases[] = {
        {"running", SCHEDULER_RUN, -1, 0, 0, 0, true},
        {"stop of all", SCHEDULER_STOP, -1, 0, 0, 0, false},
        {"stop of this thread", SCHEDULER_STOP, 3, 0, 0, 0, false},
        {"skip for this thread", SCHEDULER_SWITCH, 3, 0, 0, 0, false},
        {"stop of another thread", SCHEDULER_STOP, 4, 0, 0, 0, true},
        {"pause of all", SCHEDULER_WAIT, -1, 0, 0, 0, true},
        {"thread paused by its level", SCHEDULER_RUN, -1, 1, 0, 0, true},
        {"thread stopped by its level", SCHEDULER_RUN, -1, 2, 0, 0, false},
        {"thread cancelled by its level", SCHEDULER_RUN, -1, 0, 1, 0, false},
        {"one-colour mode 1", SCHEDULER_RUN, -1, 0, 0, 1, false},
        {"one-colour mode 2", SCHEDULER_RUN, -1, 0, 0, 2, false},
        {"one-colour mode 3", SCHEDULER_RUN, -1, 0, 0, 3, true},
    };
    for (const Case& c : cases) {
        ClearRegister();
        WriteEngineState(&problem, c.state, c.thread);
        context.m_Control.m_cThreadControl = c.pause;
        context.m_Control.m_cSchedulerStopCount = c.stopCount;
        // The one-colour mode sits in the two lowest bits of m_cCaptures. They are cleared before
        // the new mode is set, so that the mode of the previous row does not mix in and the
        // remaining bits of the byte survive.
        node->m_cCaptures = static_cast<uint8_t>((node->m_cCaptures & ~3) | c.oneColour);
        EXPECT_EQ(Stores(*node), c.bStores) << c.what;
    }
    // The engine state goes back to running for all threads, so that no stop request from the
    // table outlasts the loop.
    WriteEngineState(&problem, SCHEDULER_RUN, -1);
}

TEST_F(FFMPhasesTest, FullRegisterThatFreesNothingStoresNothing)
{
    SetUpFen("7k/8/8/8/8/8/8/K5R1 w - - 0 1", 13);
    TChessboard* node = Line({"g1g2", "h8h7"});
    ASSERT_NE(node, nullptr);
    // One item in the main table, entered for the root and not for the node, fills the capacity of
    // 1 set next. The node itself is still unknown to the register, so a later increase of the
    // count can only come from its own store.
    Register().Insert(13, root, true);
    ASSERT_EQ(Items(), 1u);
    // Full, and its clean-up ran just now, so the next one frees nothing.
    Register().m_nCapacity = 1;
    // The time of the last clean-up is set a minute ahead (the tick counts milliseconds). However
    // slowly the test runs, the next clean-up is not yet due and cannot make room for the node.
    Register().m_nLastCleanUpTick = GetTickCount64() + 60'000;
    EXPECT_FALSE(Stores(*node));
    EXPECT_EQ(LookUpTemporaryRegisterFFM(*node, 0xFFFD), REGISTER_OPEN);
    // An unsized register holds nothing.
    Register().m_nCapacity = 0;
    EXPECT_FALSE(Stores(*node));
    // With room for 1,048,576 items the same node is stored at once. This shows that the two
    // refusals before came from the capacity and not from the node's position or its plies.
    Register().m_nCapacity = 1u << 20;
    EXPECT_TRUE(Stores(*node));
}

TEST_F(FFMPhasesTest, FullTestCountsTheMainTableOnly)
{
    SetUpFen("7k/8/8/8/8/8/8/K5R1 w - - 0 1", 13);
    TChessboard* node = Line({"g1g2", "h8h7"});
    ASSERT_NE(node, nullptr);
    // Two items under heuristics fill a capacity of two, the main table holds none.
    Register().InsertIntoSubregister(11, root, SH_KEEPKINGONTHEEDGE, 1);
    // Two items under heuristics bring GetElementsCount to 2, equal to the capacity set below. A
    // full test that counted them would refuse the node's store, so the successful store proves
    // that they are left out.
    Register().InsertIntoSubregister(11, *node, SH_KEEPKINGONTHEEDGE, 1);
    ASSERT_EQ(Register().GetElementsCount(), 2u);
    Register().m_nCapacity = 2;
    Register().m_nLastCleanUpTick = GetTickCount64() + 60'000;
    EXPECT_TRUE(Stores(*node));
    // With the main table itself full, nothing more goes in.
    Register().m_nCapacity = 1;
    // A second position is needed here because the first node is already in the main table. Were
    // it stored again, a level count could mean a known entry as well as a full table.
    TChessboard* other = Line({"g1g3", "h8h7"});
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(Stores(*other));
}

TEST_F(FFMPhasesTest, StoredLengthStopsAtTheTopOfItsRange)
{
    // The node again has 11 plies left and the bound is left unlimited, so the length before
    // widening is 11. The extra moves are chosen to land on the last value a 16-bit count can hold
    // and just beyond it.
    SetUpFen("7k/8/8/8/8/8/8/K5R1 w - - 0 1", 13);
    TChessboard* node = Line({"g1g2", "h8h7"});
    ASSERT_NE(node, nullptr);
    context.m_Control.m_bQuickerMateAdditionalMovesUsed = 1;
    // 11 plies plus twice the extra moves: 65535 exactly, 65537 and 65545 past the top.
    for (const uint16_t extra : {uint16_t{32762}, uint16_t{32763}, uint16_t{32767}}) {
        // In 16 bits, 65537 would wrap to 1 and 65545 to 9, and a look-up for 9 plies would then
        // take either for a short mate. Holding the length at the top keeps the answer open for
        // all three values.
        ClearRegister();
        context.m_Heuristics.m_shQuickerMateAdditionalMoves = extra;
        EXPECT_TRUE(Stores(*node)) << extra;
        // Never a short mate.
        EXPECT_EQ(LookUpTemporaryRegisterFFM(*node, 9), REGISTER_OPEN) << extra;
    }
}

TEST_F(FFMPhasesTest, NoMateUnderHeuristicsEndsOnlyFirstPassForcedMateNodes)
{
    SetUpFen("7k/8/8/8/8/8/8/K5R1 w - - 0 1", 13);
    TChessboard* node = Line({"g1g2", "h8h7"});
    ASSERT_NE(node, nullptr);
    node->m_nSpecialHeuristics = SH_FINDFORCEDMATE;
    // Sub-register entries are kept under the heuristics together with their parameters. The
    // parameters therefore have to be computed anew after the set changes and before the
    // insertion, or the entry and the later look-up would not share a key.
    node->m_nHeuristicParams = node->ComputeHeuristicParams();
    Register().InsertIntoSubregister(11, *node, node->m_nSpecialHeuristics, node->m_nHeuristicParams);
    // The entry stays the same and only the pass changes. In the first pass the mate found under
    // heuristics ends the node as no mate, and in the second it leaves the node to be searched,
    // matching the two rows for answer 255 in the mapping table.
    node->m_cPass = 1;
    EXPECT_EQ(LookUpTemporaryRegisterFFM(*node, 0xFFFD), RESULT_NO_MATE);
    node->m_cPass = 2;
    EXPECT_EQ(LookUpTemporaryRegisterFFM(*node, 0xFFFD), REGISTER_OPEN);
    // The same heuristics without SH_FINDFORCEDMATE search on.
    node->m_cPass = 1;
    node->m_nSpecialHeuristics = SH_KEEPKINGONTHEEDGE;
    node->m_nHeuristicParams = node->ComputeHeuristicParams();
    Register().InsertIntoSubregister(11, *node, node->m_nSpecialHeuristics, node->m_nHeuristicParams);
    EXPECT_EQ(LookUpTemporaryRegisterFFM(*node, 0xFFFD), REGISTER_OPEN);
}

TEST_F(FFMPhasesTest, RootStateGuardKeepsAmbiguousPositionsOut)
{
    // A board is ambiguous when its fields alone do not fix what may be played on it: an
    // en-passant capture that is possible only right now, or castling rights that may have been
    // lost on the way. Such a board must stay out of the register, where the same fields reached
    // by another line would get its answer.
    struct Case {
        const char* what;
        const char* fen;
        std::vector<const char*> moves;
        bool bAmbiguous;
    };
    // The pawn on h4 beside a5 and the pawn on a6 beside h5 are neighbours only if the board is
    // counted row by row from a1, so those rows catch a test that runs over the board's edge.
    // After c7-c5 uncovers the rook on a7, b5xc6 would not stop the check on h7, so no capture is
    // possible and the board is stored.
    const Case cases[] = {
        {"first board of the line", "4k3/2p5/8/1P6/8/8/8/4K3 w - - 0 1", {}, false},
        {"c7-c5 beside b5", "4k3/2p5/8/1P6/8/8/8/4K3 w - - 0 1", {"e1d1", "c7c5"}, true},
        {"c7-c5 beside d5", "4k3/2p5/8/3P4/8/8/8/4K3 w - - 0 1", {"e1d1", "c7c5"}, true},
        {"c7-c5 with no pawn beside", "4k3/2p5/8/4P3/8/8/8/4K3 w - - 0 1", {"e1d1", "c7c5"}, false},
        {"c7-c6-c5, no double step", "4k3/2p5/8/1P6/8/8/8/4K3 w - - 0 1", {"e1d1", "c7c6", "d1e1", "c6c5"}, false},
        {"c7-c5 uncovering a rook check", "8/r1p4K/8/1P6/8/8/7P/k7 w - - 0 1", {"h2h3", "c7c5"}, false},
        {"a7-a5 beside b5", "4k3/p7/8/1P6/8/8/8/4K3 w - - 0 1", {"e1d1", "a7a5"}, true},
        {"a7-a5, pawn on h4 only", "4k3/p7/8/8/7P/8/8/4K3 w - - 0 1", {"e1d1", "a7a5"}, false},
        {"h7-h5 beside g5", "4k3/7p/8/6P1/8/8/8/4K3 w - - 0 1", {"e1d1", "h7h5"}, true},
        {"h7-h5, pawn on a6 only", "4k3/7p/P7/8/8/8/8/4K3 w - - 0 1", {"e1d1", "h7h5"}, false},
        {"king e1 and rook h1 untouched", "3k4/8/8/8/8/8/P7/4K2R w - - 0 1", {"a2a3", "d8c8"}, false},
        {"rook h1 away and back", "3k4/8/8/8/8/8/8/4K2R w - - 0 1", {"h1h2", "d8c8", "h2h1", "c8d8"}, true},
        {"rook a1 away and back beside h1", "3k4/8/8/8/8/8/8/R3K2R w - - 0 1", {"a1a2", "d8c8", "a2a1", "c8d8"}, true},
        {"rook on a1 not there at the root", "3k4/8/8/8/8/8/R7/4K3 w - - 0 1", {"a2a1", "d8c8"}, true},
        {"king on e1 not there at the root", "3k4/8/8/8/8/8/8/3K3R w - - 0 1", {"d1e1", "d8c8"}, true},
        {"king away and back, no corner rook", "7k/8/8/8/8/8/8/4K3 w - - 0 1", {"e1d1", "h8g8", "d1e1", "g8h8"}, false},
        {"black rook h8 away and back", "4k2r/8/8/8/8/8/8/K7 w - - 0 1", {"a1a2", "h8h7", "a2a1", "h7h8"}, true},
        {"black rook a8 away and back", "r3k3/8/8/8/8/8/8/7K w - - 0 1", {"h1h2", "a8b8", "h2h1", "b8a8"}, true},
        {"black king e8 and rook a8 untouched", "r3k3/7p/8/8/8/8/8/7K w - - 0 1", {"h1g1", "h7h6"}, false},
    };
    for (const Case& c : cases) {
        // Fifteen plies keep the task above the nine-ply limit, and the longest lines of four
        // plies still leave 11. A store that fails in this loop is therefore the work of the
        // guard.
        SetUpFen(c.fen, 15);
        TChessboard* node = &root;
        // White plays the even entries and Black the odd ones. A null result ends the loop at
        // once, so the assertion after it reports a move that could not be made instead of the
        // next call using a null board. An empty list leaves the node at the root itself.
        for (size_t i = 0; i < c.moves.size() && node; ++i)
            node = i % 2 == 0 ? White(*node, c.moves[i]) : Black(*node, c.moves[i]);
        ASSERT_NE(node, nullptr) << c.what;
        ClearRegister();
        EXPECT_EQ(!Stores(*node), c.bAmbiguous) << c.what;
        // The predicate is asked directly as well, so that the rule and the store block that
        // applies it cannot drift apart unnoticed.
        EXPECT_EQ(node->IsUnambiguousForRegister(), !c.bAmbiguous) << c.what;
    }

    // The pawn's own check: the en-passant capture answers it.
    SetUpFen("4k3/2p5/8/1P6/8/3K4/8/8 w - - 0 1", 15);
    TChessboard* node = Line({"d3d4", "c7c5"});
    ASSERT_NE(node, nullptr);
    // The check has to come from the pawn on c5 itself for this case to mean anything. Unlike the
    // uncovered rook check in the table, b5xc6 removes the piece that gives check, so the capture
    // is legal and the board ambiguous.
    ASSERT_EQ(node->m_cWhiteKingCheck, Field("c5"));
    EXPECT_FALSE(Stores(*node));
}

// ---- Builder flags and the quicker-mate pre-check ----

TEST_F(FFMPhasesTest, BuilderFlagsFromThePositionOrTheOneAMoveAgo)
{
    // Rxg2 Kh7 Rg1 Kh8: the root again but for the pawn taken on g2.
    SetUpFen("7k/8/8/8/8/8/6p1/K5R1 w - - 0 1", 17);
    // Four of the 17 plies are played, which leaves exactly the 13 from which the flags are asked.
    // The rook is back on g1 and the black king on h8, so only the missing g2 pawn sets the board
    // apart from the root.
    TChessboard* back = Line({"g1g2", "h8h7", "g2g1", "h7h8"});
    ASSERT_NE(back, nullptr);
    TFFMBuilderFlags f = ComputeBuilderFlagsFFM(*back);
    EXPECT_TRUE(f.m_bRepeatsLessPawn);
    EXPECT_FALSE(f.m_bRepeatsLessPawnMoveAgo);
    // Four plies played: the board a move ago cannot count.
    TChessboard* next = Line({"g1g2", "h8h7", "g2g1", "h7h8", "a1b1", "h8h7"});
    ASSERT_NE(next, nullptr);
    f = ComputeBuilderFlagsFFM(*next);
    EXPECT_FALSE(f.m_bRepeatsLessPawn || f.m_bRepeatsLessPawnMoveAgo);

    // Six plies played: it does.
    SetUpFen("7k/8/8/8/8/8/6p1/K5R1 w - - 0 1", 19);
    // Nineteen plies less the six played leave 13. The board before a1b1 and h8h7 is the root
    // without its pawn, so the flag for a move ago is set, while the present board, with both
    // kings elsewhere, does not set the other one.
    next = Line({"g1g2", "h8h7", "g2g1", "h7h8", "a1b1", "h8h7"});
    ASSERT_NE(next, nullptr);
    f = ComputeBuilderFlagsFFM(*next);
    EXPECT_FALSE(f.m_bRepeatsLessPawn);
    EXPECT_TRUE(f.m_bRepeatsLessPawnMoveAgo);
    // Below 13 plies left neither is asked.
    back = Line({"g1g2", "h8h7", "g2g1", "h7h8", "a1b1", "h8h7", "b1a1", "h7h8"});
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->m_shPliesLeft, 11);
    f = ComputeBuilderFlagsFFM(*back);
    EXPECT_FALSE(f.m_bRepeatsLessPawn || f.m_bRepeatsLessPawnMoveAgo);
}

namespace {

// A row gives the line that leads to the node and the look expected there. The budget is in plies,
// twice the moves less one: four moves are 7, eight are 15, and the unlimited 0x7FFF moves become
// 0xFFFD. The depth is how far the look is set, the bound how many plies its mate may stand for.
struct TChoiceCase {
    const char* what;
    const char* fen;
    uint16_t rootPlies;
    std::vector<const char*> moves;
    uint16_t budgetPlies;
    uint32_t heuristics;
    bool bByDepth;
    uint16_t depth;
    uint16_t bound;
    bool bProbe;
};

} // namespace

TEST_F(FFMPhasesTest, DepthNineChoosesTheLookAndItsBound)
{
    // With nothing special on the board the look is 9 plies, and the bound falls to the plies left
    // when these are fewer: 7 left gives depth 9, bound 7. A cut budget takes over with its plies
    // less two, so 7 gives 5 and 15 gives 11. The other rows lengthen the look to 11 or 13, for
    // example when White has just taken Black's only queen: 15 plies less two leave 13, and the
    // look covers them all.
    const TChoiceCase cases[] = {
        {"nine plies left", "7k/8/8/8/8/8/8/K5R1 w - - 0 1", 9, {}, 0xFFFD, 0, false, 9, 9, false},
        {"seven plies left", "7k/8/8/8/8/8/8/K5R1 w - - 0 1", 7, {}, 0xFFFD, 0, false, 9, 7, false},
        {"eleven plies left", "7k/8/8/8/8/8/8/K5R1 w - - 0 1", 11, {}, 0xFFFD, 0, false, 11, 11, false},
        {"a budget of four moves", "7k/8/8/8/8/8/8/K5R1 w - - 0 1", 13, {}, 7, 0, true, 5, 5, false},
        {"a budget of eight moves", "7k/8/8/8/8/8/8/K5R1 w - - 0 1", 13, {}, 15, 0, true, 11, 11, false},
        {"a quiet node", "7k/8/8/8/8/8/8/K5R1 w - - 0 1", 13, {}, 0xFFFD, 0, false, 9, 9, false},
        {"a quiet node far from the end", "7k/8/8/8/8/8/8/K5R1 w - - 0 1", 17, {}, 0xFFFD, 0, false, 9, 9, true},
        {"fifteen plies left", "7k/8/8/8/8/8/8/K5R1 w - - 0 1", 15, {}, 0xFFFD, 0, false, 9, 9, false},
        {"queen check, a knight takes", "7k/8/8/8/4q3/2N5/8/4K3 w - - 0 1", 13, {}, 0xFFFD, 0, false, 13, 13, false},
        {"queen check, a bishop takes", "7k/8/8/8/4q3/8/8/1B2K3 w - - 0 1", 13, {}, 0xFFFD, 0, false, 13, 13, false},
        {"queen check, a bishop under the sweeping rook", "7k/8/8/8/4q3/8/8/1B2K3 w - - 0 1", 13, {}, 0xFFFD,
         SH_SWEEPINGWHITEROOK, false, 11, 11, false},
        {"queen check, only the king takes, king beside her", "8/8/8/8/8/4k3/4q3/4K3 w - - 0 1", 13, {}, 0xFFFD, 0,
         false, 11, 11, false},
        {"queen check, queen and king take, rook defends", "4r2k/8/8/8/8/8/Q3q3/4K3 w - - 0 1", 13, {}, 0xFFFD, 0,
         false, 11, 11, false},
        {"queen check, queen alone takes, king two away", "8/8/8/4k3/8/Q3q3/8/4K3 w - - 0 1", 13, {}, 0xFFFD, 0,
         false, 13, 13, false},
        {"queen check, queen alone takes, king beside her", "8/8/8/8/4k3/Q3q3/8/4K3 w - - 0 1", 13, {}, 0xFFFD, 0,
         false, 11, 11, false},
        {"rook check", "4r2k/8/8/8/8/8/8/4K3 w - - 0 1", 13, {}, 0xFFFD, 0, false, 11, 11, false},
        {"double check", "4r2k/8/8/8/8/3n4/8/4K3 w - - 0 1", 13, {}, 0xFFFD, 0, false, 11, 11, false},
        {"black king h8-g7 in the first move", "7k/8/8/8/8/8/8/KR6 w - - 0 1", 15, {"b1b2", "h8g7"}, 0xFFFD, 0,
         false, 11, 11, false},
        {"black king h8-g8 in the first move", "7k/8/8/8/8/8/8/KR6 w - - 0 1", 15, {"b1b2", "h8g8"}, 0xFFFD, 0,
         false, 9, 9, false},
        {"black king h8-h7 in the first move", "7k/8/8/8/8/8/8/KR6 w - - 0 1", 15, {"b1b2", "h8h7"}, 0xFFFD, 0,
         false, 9, 9, false},
        {"black king h8-g7 in the second move", "8/7k/8/8/8/8/8/KR6 w - - 0 1", 17, {"b1b3", "h7h8", "b3b2", "h8g7"},
         0xFFFD, 0, false, 9, 9, false},
        {"White took Black's only queen", "7k/8/8/1q6/8/8/8/KR6 w - - 0 1", 15, {"b1b5", "h8h7"}, 0xFFFD, 0, false,
         13, 13, false},
        {"White took a rook", "7k/8/8/1r6/8/8/8/KR6 w - - 0 1", 15, {"b1b5", "h8h7"}, 0xFFFD, 0, false, 9, 9, false},
        {"a pawn taken and the root back", "7k/8/8/8/8/8/6p1/K5R1 w - - 0 1", 17, {"g1g2", "h8h7", "g2g1", "h7h8"},
         0xFFFD, 0, false, 13, 13, false},
    };
    for (const TChoiceCase& c : cases) {
        SetUpFen(c.fen, c.rootPlies);
        TChessboard* node = &root;
        for (size_t i = 0; i < c.moves.size() && node; ++i)
            node = i % 2 == 0 ? White(*node, c.moves[i]) : Black(*node, c.moves[i]);
        ASSERT_NE(node, nullptr) << c.what;
        node->m_nSpecialHeuristics = c.heuristics;
        // The flags are computed from the line actually played and not set by hand. The last row
        // depends on it: its look of 13 plies comes from the flag for the root without its g2
        // pawn, on a node that would otherwise get 9.
        const TFFMQuickerMateChoice choice =
            ChooseQuickerMateSearchFFM<9>(*node, c.budgetPlies, ComputeBuilderFlagsFFM(*node));
        EXPECT_EQ(choice.m_bByDepth, c.bByDepth) << c.what;
        EXPECT_EQ(choice.m_shDepth, c.depth) << c.what;
        EXPECT_EQ(choice.m_shBound, c.bound) << c.what;
        EXPECT_EQ(choice.m_bRookOrQueenProbe, c.bProbe) << c.what;
    }
}

TEST_F(FFMPhasesTest, DepthElevenAndThreeLookAsFarAsTheirBound)
{
    // The same plies and budget are put to both depths. Depth 11 keeps its 11 and only lowers the
    // bound to the plies left, as with 7 plies. Depth 3 stays at 3 except with 11 plies left,
    // where it looks the full 11. A cut budget overrides both: 9 plies give 7.
    struct Case {
        uint16_t plies;
        uint16_t budgetPlies;
        bool bByDepth11;
        uint16_t depth11, bound11;
        bool bByDepth3;
        uint16_t depth3, bound3;
    };
    const Case cases[] = {
        {7, 0xFFFD, false, 11, 7, false, 3, 3},   {9, 0xFFFD, false, 11, 9, false, 3, 3},
        {11, 0xFFFD, false, 11, 11, false, 11, 11}, {13, 0xFFFD, false, 11, 11, false, 3, 3},
        {13, 7, true, 5, 5, true, 5, 5},          {13, 9, true, 7, 7, true, 7, 7},
        {5, 7, true, 5, 5, true, 5, 5},           {21, 0xFFFD, false, 11, 11, false, 3, 3},
    };
    // A queen check and a queen taken change nothing at these depths.
    SetUpFen("7k/8/8/8/4q3/2N5/8/4K3 w - - 0 1", 13);
    // The first flag is set by hand although the root has no line behind it. At depth 9 it
    // stretches the look to 13 plies, so leaving it on shows that depths 11 and 3 pay no heed to
    // it.
    const TFFMBuilderFlags flags{true, false};
    for (const Case& c : cases) {
        root.m_shPliesLeft = root.m_shPliesAtRoot = c.plies;
        const TFFMQuickerMateChoice d11 = ChooseQuickerMateSearchFFM<11>(root, c.budgetPlies, flags);
        EXPECT_EQ(d11.m_bByDepth, c.bByDepth11) << c.plies << " " << c.budgetPlies;
        EXPECT_EQ(d11.m_shDepth, c.depth11) << c.plies << " " << c.budgetPlies;
        EXPECT_EQ(d11.m_shBound, c.bound11) << c.plies << " " << c.budgetPlies;
        EXPECT_FALSE(d11.m_bRookOrQueenProbe);
        const TFFMQuickerMateChoice d3 = ChooseQuickerMateSearchFFM<3>(root, c.budgetPlies, flags);
        EXPECT_EQ(d3.m_bByDepth, c.bByDepth3) << c.plies << " " << c.budgetPlies;
        EXPECT_EQ(d3.m_shDepth, c.depth3) << c.plies << " " << c.budgetPlies;
        EXPECT_EQ(d3.m_shBound, c.bound3) << c.plies << " " << c.budgetPlies;
        EXPECT_FALSE(d3.m_bRookOrQueenProbe);
    }
}

namespace {

// A copy of the three values that the bracket may change: the heuristics, the key computed from
// them and the strict edge flag. It is taken by value, so it outlives the bracket.
struct TSeen {
    uint32_t heuristics, params;
    uint8_t strictEdge;
};

template <int8_t VH>
TSeen InsideBracket(TChessboard& node)
{
    // The bracket changes the node when it is built and puts it back when it is destroyed. The
    // returned copy is made before local objects are destroyed, so it holds the values in force
    // inside the bracket. The object needs its name, as an unnamed one would be gone at the end of
    // its own statement.
    const TFFMPreCheckHeuristics<VH> bracket(node);
    return {node.m_nSpecialHeuristics, node.m_nHeuristicParams, node.m_pAnalysisContext->m_Heuristics.m_bDontLetBlackKingMove};
}

} // namespace

TEST_F(FFMPhasesTest, PreCheckHeuristicsByFlavour)
{
    const uint32_t set = SH_FINDFORCEDMATE | SH_KEEPKINGONTHEEDGE | SH_3MOVESTOMATE | SH_ASSERTBLACKKINGSURROUNDED;
    struct Case {
        const char* what;
        const char* fen;
        int8_t vh;
        uint32_t heuristics;
        bool bStrictEdge;
        bool bCustom;
        uint32_t seen;
        bool bSeenStrictEdge;
    };
    const uint32_t other = set & ~SH_FINDFORCEDMATE;
    // Starting from the full set, taking out the forced-mate bit leaves edge, three moves and
    // surrounded. The swap then drops the edge bit and makes sure of the surrounded bit, so three
    // moves and surrounded remain.
    const uint32_t swapped = (other & ~SH_KEEPKINGONTHEEDGE) | SH_ASSERTBLACKKINGSURROUNDED;
    const char* queenBishop = "7k/8/8/8/8/8/PP6/KQB5 w - - 0 1";
    const char* queenBishopRook = "7k/8/8/8/8/8/PP6/KQBR4 w - - 0 1";
    const char* fourMinor = "7k/8/8/8/8/8/8/KRBBN3 w - - 0 1";       // kings 7 apart
    const char* fourMinorClose = "8/8/8/8/8/2k5/8/KRBBN3 w - - 0 1"; // kings 2 apart
    const char* twoRooks = "7k/8/8/8/8/8/8/KRRBN3 w - - 0 1";
    const char* threeFigures = "7k/8/8/8/8/8/8/KRBN4 w - - 0 1";
    // Flavour 0 empties the set and flavour 1 only takes bits out. Flavour -1 also acts on the
    // edge heuristic when it is on: it clears the strict flag and may trade the edge bit for the
    // surrounded one. Queen and bishop get the trade, a rook more does not. With four figures it
    // depends on the kings: 7 fields apart it is made, 2 apart it is not.
    const Case cases[] = {
        {"flavour 0: nothing", queenBishop, 0, set, true, false, 0, true},
        {"flavour 1: without forced mate", queenBishop, 1, set, true, false, other, true},
        {"flavour 1 custom: without surrounded too", queenBishop, 1, set, true, true,
         other & ~SH_ASSERTBLACKKINGSURROUNDED, true},
        {"flavour -1, strict edge, queen and bishop", queenBishop, -1, set & ~SH_ASSERTBLACKKINGSURROUNDED, true,
         false, swapped, false},
        {"flavour -1, strict edge, a rook more", queenBishopRook, -1, set & ~SH_ASSERTBLACKKINGSURROUNDED, true, false,
         other & ~SH_ASSERTBLACKKINGSURROUNDED, false},
        {"flavour -1, four minor figures, kings far", fourMinor, -1, SH_FINDFORCEDMATE | SH_KEEPKINGONTHEEDGE, false,
         false, SH_ASSERTBLACKKINGSURROUNDED, false},
        {"flavour -1, four minor figures, kings close", fourMinorClose, -1, SH_FINDFORCEDMATE | SH_KEEPKINGONTHEEDGE,
         false, false, SH_KEEPKINGONTHEEDGE, false},
        {"flavour -1, two rooks", twoRooks, -1, SH_FINDFORCEDMATE | SH_KEEPKINGONTHEEDGE, false, false,
         SH_KEEPKINGONTHEEDGE, false},
        {"flavour -1, three figures", threeFigures, -1, SH_FINDFORCEDMATE | SH_KEEPKINGONTHEEDGE, false, false,
         SH_KEEPKINGONTHEEDGE, false},
        {"flavour -1 without the edge heuristic", queenBishop, -1, SH_FINDFORCEDMATE | SH_3MOVESTOMATE, true, false,
         SH_3MOVESTOMATE, true},
        {"flavour 1 never relaxes the edge", queenBishop, 1, SH_FINDFORCEDMATE | SH_KEEPKINGONTHEEDGE, true, false,
         SH_KEEPKINGONTHEEDGE, true},
    };
    for (const Case& c : cases) {
        SetUpFen(c.fen, 13);
        root.m_nSpecialHeuristics = c.heuristics;
        context.m_Heuristics.m_bDontLetBlackKingMove = c.bStrictEdge;
        context.m_Heuristics.m_bFFMCustom = c.bCustom;
        // The key is computed after the strict edge and custom flags are set, because it takes in
        // the strict edge flag as well as the heuristics. Computed earlier, it would belong to the
        // flags of the previous row.
        root.m_nHeuristicParams = root.ComputeHeuristicParams();
        const uint32_t params = root.m_nHeuristicParams;
        // The flavour is a template argument and the table holds it as a number, so the three
        // instances are picked here. A value other than 0 and 1 runs as flavour -1.
        const TSeen seen = c.vh == 0 ? InsideBracket<0>(root) : c.vh == 1 ? InsideBracket<1>(root) : InsideBracket<-1>(root);
        EXPECT_EQ(seen.heuristics, c.seen) << c.what;
        EXPECT_EQ(seen.strictEdge, c.bSeenStrictEdge) << c.what;
        // The key follows the set in force (with the strict edge flag as it stands then).
        root.m_nSpecialHeuristics = c.seen;
        context.m_Heuristics.m_bDontLetBlackKingMove = seen.strictEdge;
        EXPECT_EQ(seen.params, root.ComputeHeuristicParams()) << c.what;
        root.m_nSpecialHeuristics = c.heuristics;
        context.m_Heuristics.m_bDontLetBlackKingMove = c.bStrictEdge;
        // Afterwards everything is as before.
        const TSeen after{root.m_nSpecialHeuristics, root.m_nHeuristicParams, context.m_Heuristics.m_bDontLetBlackKingMove};
        EXPECT_EQ(after.heuristics, c.heuristics) << c.what;
        EXPECT_EQ(after.params, params) << c.what;
        EXPECT_EQ(after.strictEdge, c.bStrictEdge) << c.what;
    }
    context.m_Heuristics.m_bFFMCustom = 0;
    context.m_Heuristics.m_bDontLetBlackKingMove = 0;
}

TEST_F(FFMPhasesTest, PreCheckHitsAndMissesRestoreTheNode)
{
    // Rh8 mates at once; a lone knight never mates.
    const char* mate = "k7/8/1K6/8/8/8/8/7R w - - 0 1";
    const char* noMate = "7k/8/8/8/8/8/8/K6N w - - 0 1";
    const uint32_t set = SH_FINDFORCEDMATE | SH_KEEPKINGONTHEEDGE | SH_3MOVESTOMATE;
    for (const char* fen : {mate, noMate}) {
        // This compares pointers, not text. It works because the loop copies the very pointers
        // held in the two variables.
        const bool bMate = fen == mate;
        SetUpFen(fen, 13);
        root.m_nSpecialHeuristics = set;
        root.m_nHeuristicParams = root.ComputeHeuristicParams();
        const uint32_t params = root.m_nHeuristicParams;
        context.m_Heuristics.m_bDontLetBlackKingMove = 1;
        // Both flags start as true and the bound as 77, values the pre-check must not leave
        // behind. The root has no line before it, so the flags have to come back false, and the
        // bound must be 0 after a miss.
        TFFMBuilderFlags flags{true, true};
        uint16_t bound = 77;

        // The extra parentheses keep the comma between the template arguments from splitting the
        // macro's argument in two.
        EXPECT_EQ((RunQuickerMatePreCheckFFM<0, 9>(root, 0xFFFD, flags, bound)), bMate) << fen;
        // Rh8 mates in a single ply, yet the bound is 9. It states how far the look reached and
        // not how long the mate is, and the store block later enters the mate for that many plies.
        // The calls below give 11, 5 for a budget of 7, and 3 in the same way.
        EXPECT_EQ(bound, bMate ? 9 : 0) << fen;
        EXPECT_FALSE(flags.m_bRepeatsLessPawn || flags.m_bRepeatsLessPawnMoveAgo);
        EXPECT_EQ((RunQuickerMatePreCheckFFM<-1, 11>(root, 0xFFFD, flags, bound)), bMate) << fen;
        EXPECT_EQ(bound, bMate ? 11 : 0) << fen;
        EXPECT_EQ((RunQuickerMatePreCheckFFM<1, 9>(root, 7, flags, bound)), bMate) << fen;
        EXPECT_EQ(bound, bMate ? 5 : 0) << fen;
        EXPECT_EQ((RunQuickerMatePreCheckFFM<0, 3>(root, 0xFFFD, flags, bound)), bMate) << fen;
        EXPECT_EQ(bound, bMate ? 3 : 0) << fen;
        // Depths -11 and 0 look for nothing.
        EXPECT_FALSE((RunQuickerMatePreCheckFFM<0, -11>(root, 0xFFFD, flags, bound)));
        EXPECT_FALSE((RunQuickerMatePreCheckFFM<0, 0>(root, 0xFFFD, flags, bound)));

        EXPECT_EQ(root.m_nSpecialHeuristics, set) << fen;
        EXPECT_EQ(root.m_nHeuristicParams, params) << fen;
        EXPECT_EQ(context.m_Heuristics.m_bDontLetBlackKingMove, 1) << fen;
    }
    context.m_Heuristics.m_bDontLetBlackKingMove = 0;
}

TEST_F(FFMPhasesTest, PreCheckMatesWithinItsBoundAndStoresThem)
{
    // Mate in three (five plies), none in two: a look of three plies misses it.
    SetUpFen("8/8/7B/pPR5/1P4K1/8/7k/8 w - - 0 1", 13);
    // The exhaustive search fixes the length of the mate first: five plies suffice and three do
    // not. Without both facts the miss at depth 3 and the hit with the cut budget would prove
    // nothing about how far the looks go.
    ASSERT_TRUE(BruteWhiteMates(BruteFrom(root), 5));
    ASSERT_FALSE(BruteWhiteMates(BruteFrom(root), 3));
    root.m_nSpecialHeuristics = SH_FINDFORCEDMATE;
    root.m_nHeuristicParams = root.ComputeHeuristicParams();
    TFFMBuilderFlags flags;
    uint16_t bound = 0;
    EXPECT_FALSE((RunQuickerMatePreCheckFFM<0, 3>(root, 0xFFFD, flags, bound)));
    // Four moves of budget: five plies.
    EXPECT_TRUE((RunQuickerMatePreCheckFFM<0, 3>(root, 7, flags, bound)));
    // It is the same depth-3 instance that missed just before. The budget of 7 plies sets the look
    // to 7 - 2 = 5, which is deeper than its usual 3 and just enough for this mate.
    EXPECT_EQ(bound, 5);
    EXPECT_TRUE((RunQuickerMatePreCheckFFM<0, 9>(root, 0xFFFD, flags, bound)));
    EXPECT_EQ(bound, 9);
    // The store block enters it for the plies the look covered.
    ClearRegister();
    // The looks before may have left entries of their own, hence the cleared register. The store
    // then takes min(13, 9) = 9 plies, the length the following look-up asks for.
    EXPECT_EQ(RecordMateInTemporaryRegister(root, bound), RESULT_MATE);
    EXPECT_EQ(LookUpTemporaryRegisterFFM(root, 9), RESULT_MATE);
}

namespace {

// The node's own reports: FindMate inside the look reports its nodes with 9, 25, 41 ... plies.
std::vector<uint16_t> g_Reports;
// The callback is a plain function with no place for state of its own, so it collects into a
// variable at namespace scope. A test has to clear that vector before a run whose reports it wants
// to count.
void RecordReport(TChessboard* board, const char* text)
{
    // Plies 11 and 43 pass, as both leave 11 when divided by 32. The reports of the inner FindMate
    // do not: 9 and 41 leave 9, and 25 leaves 25. Reports that carry a text are dropped too.
    if (board && !text && board->m_shPliesLeft % 32 == 11)
        g_Reports.push_back(board->m_shPliesLeft);
}

} // namespace

TEST_F(FFMPhasesTest, ProgressReportOnlyAtDepthsNineAndThree)
{
    // The callback is shared by the whole engine, so the former one is kept and put back at the
    // end. The checks in between are of the EXPECT kind, which carry on after a failure and so do
    // not skip that last step.
    const TSearchProgressCallback previous = g_pProgressCallback.load();
    SetSearchProgressCallback(RecordReport);
    SetUpFen("7k/8/8/8/8/8/8/K6N w - - 0 1", 11);
    TFFMBuilderFlags flags;
    uint16_t bound;
    g_Reports.clear();
    RunQuickerMatePreCheckFFM<0, 9>(root, 0xFFFD, flags, bound);
    RunQuickerMatePreCheckFFM<0, 3>(root, 0xFFFD, flags, bound);
    RunQuickerMatePreCheckFFM<0, 11>(root, 0xFFFD, flags, bound);
    RunQuickerMatePreCheckFFM<0, -11>(root, 0xFFFD, flags, bound);
    RunQuickerMatePreCheckFFM<0, 0>(root, 0xFFFD, flags, bound);
    // Five looks at the same node give two reports, those of depths 9 and 3. Depth 11 looks
    // without reporting, and depths -11 and 0 have no look at all.
    EXPECT_EQ(g_Reports, (std::vector<uint16_t>{11, 11}));

    // 43 plies left: only once 11 plies lie above the node. The budget keeps the look short.
    g_Reports.clear();
    root.m_shPliesLeft = 43;
    // Here 53 - 43 = 10 plies lie above the node, one too few for a report. With 55 at the root
    // there are 12, and that run gives the single 43 expected below. The budget of 7 holds both
    // looks to five plies.
    root.m_shPliesAtRoot = 53;
    RunQuickerMatePreCheckFFM<0, 9>(root, 7, flags, bound);
    root.m_shPliesAtRoot = 55;
    RunQuickerMatePreCheckFFM<0, 9>(root, 7, flags, bound);
    root.m_shPliesLeft = 45;
    root.m_shPliesAtRoot = 77;
    RunQuickerMatePreCheckFFM<0, 9>(root, 7, flags, bound);
    EXPECT_EQ(g_Reports, (std::vector<uint16_t>{43}));

    // The member's own report only calls the sink: no tick is stamped for it.
    g_Reports.clear();
    root.m_shPliesLeft = 11;
    root.m_shPliesAtRoot = 11;
    root.m_pAnalysisContext->m_Control.m_nLastProgressTick = 0;
    ReportProgressFFM(root);
    EXPECT_EQ(g_Reports, (std::vector<uint16_t>{11}));
    EXPECT_EQ(root.m_pAnalysisContext->m_Control.m_nLastProgressTick, 0u);
    // The pre-check stamps it as the instance asks: after a report, or wherever one is due.
    struct TickCase {
        TProgressTick eTick;
        bool bCallback;
        bool bStamped;
    };
    // The three settings differ in what they need. Never stamps nothing even after a report,
    // WhenReported needs a callback that was called, and WhenDue stamps at a report ply with or
    // without a callback.
    const TickCase ticks[] = {
        {TProgressTick::Never, true, false},        {TProgressTick::Never, false, false},
        {TProgressTick::WhenReported, true, true},  {TProgressTick::WhenReported, false, false},
        {TProgressTick::WhenDue, true, true},       {TProgressTick::WhenDue, false, true},
    };
    for (const TickCase& t : ticks) {
        g_Reports.clear();
        SetSearchProgressCallback(t.bCallback ? RecordReport : nullptr);
        // The tick is set to zero before the run, so any other value afterwards shows that it was
        // stamped. What time was stamped does not matter to the check.
        root.m_pAnalysisContext->m_Control.m_nLastProgressTick = 0;
        RunQuickerMatePreCheckFFM<0, 9>(root, 0xFFFD, flags, bound, t.eTick);
        const std::string what = std::to_string(static_cast<int>(t.eTick)) + (t.bCallback ? " callback" : " none");
        EXPECT_EQ(g_Reports, t.bCallback ? std::vector<uint16_t>{11} : std::vector<uint16_t>{}) << what;
        EXPECT_EQ(root.m_pAnalysisContext->m_Control.m_nLastProgressTick != 0, t.bStamped) << what;
    }
    // Between the report plies nothing is stamped, whatever the instance asks.
    root.m_shPliesLeft = 13;
    root.m_shPliesAtRoot = 13;
    root.m_pAnalysisContext->m_Control.m_nLastProgressTick = 0;
    RunQuickerMatePreCheckFFM<0, 9>(root, 7, flags, bound, TProgressTick::WhenDue);
    EXPECT_EQ(root.m_pAnalysisContext->m_Control.m_nLastProgressTick, 0u);
    SetSearchProgressCallback(previous);
}

// The progress callback is the engine's one: a board with no problem reports through it as well.
TEST_F(FFMPhasesTest, ABoardWithoutAProblemReportsThroughTheCallback)
{
    const TSearchProgressCallback previous = g_pProgressCallback.load();
    SetSearchProgressCallback(RecordReport);
    SetUpFen("7k/8/8/8/8/8/8/K6N w - - 0 1", 11);
    TChessProblem* const owner = root.m_pProblem;
    // The problem is detached for this one call only. Its pointer and the former callback are put
    // back before anything is checked, so a failed check cannot leave the root without its owner.
    root.m_pProblem = nullptr;
    g_Reports.clear();
    const bool bReported = ReportProgressFFM(root);
    root.m_pProblem = owner;
    SetSearchProgressCallback(previous);
    EXPECT_TRUE(bReported);
    EXPECT_EQ(g_Reports, (std::vector<uint16_t>{11}));
}

// A node with 11 plies left: the logging entry searches of kinds 0-6 stamp the tick with no
// callback set; the other instances only when they called one.
TEST_F(FFMPhasesTest, LoggingEntrySearchesStampTheTickWithoutCallback)
{
    using TSearch = int8_t (*)(TChessboard*, uint16_t);
    struct Case {
        const char* what;
        TSearch search;
        bool bCallback;
        bool bStamped;
    };
    // Neighbouring rows differ in one thing. Logging kind 0 stamps without a callback while its
    // register is on, but needs one when the register is off. Without logging, kind 0 does not
    // stamp even after a report, whereas kind 1 does. Kinds 7 and 9 do not stamp in the rows given
    // here, logging or not.
    const Case cases[] = {
        {"logging entry kind 0", FindMateFFM<0, true, 0, true, false, 9>, false, true},
        {"logging entry kind 4", FindMateFFM<4, true, 1, true, false, 9>, false, true},
        {"logging entry kind 6", FindMateFFM<6, true, -1, true, false, 9>, true, true},
        {"logging kind 0 without register", FindMateFFM<0, true, 0, false, false, 9>, false, false},
        {"logging kind 0 without register", FindMateFFM<0, true, 0, false, false, 9>, true, true},
        {"kind 0", FindMateFFM<0, false, 0, true, false, 9>, false, false},
        {"kind 0", FindMateFFM<0, false, 0, true, false, 9>, true, false},
        {"kind 1", FindMateFFM<1, false, 0, true, false, 9>, false, false},
        {"kind 1", FindMateFFM<1, false, 0, true, false, 9>, true, true},
        {"logging entry kind 7", FindMateFFM<7, true, 0, true, false, 11>, false, false},
        {"logging kind 4 without register", FindMateFFM<4, true, 0, false, false, 9>, true, false},
        {"logging kind 4 with the clamp", FindMateFFM<4, true, 1, true, true, 9>, true, false},
        {"logging kind 9", FindMateFFM<9, true, 0, true, false, 9>, true, false},
        {"kind 9", FindMateFFM<9, false, 0, true, false, 9>, true, false},
    };
    const TSearchProgressCallback previous = g_pProgressCallback.load();
    for (const Case& c : cases) {
        const std::string what = std::string(c.what) + (c.bCallback ? ", callback" : ", none");
        // Eleven plies make the root itself a report ply, and the mate in one keeps all the
        // searches short and their result the same.
        SetUpFen("k7/8/1K6/8/8/8/8/7R w - - 0 1", 11);
        // The root's 11 plies are enough for the register to be in use. A mate stored by one row
        // could otherwise answer the next one at its entry look-up, before the pre-check that
        // reports and stamps.
        ClearRegister();
        SetSearchProgressCallback(c.bCallback ? RecordReport : nullptr);
        g_Reports.clear();
        root.m_pAnalysisContext->m_Control.m_nLastProgressTick = 0;
        EXPECT_EQ(c.search(&root, 0x7FFF), RESULT_MATE) << what;
        EXPECT_EQ(root.m_pAnalysisContext->m_Control.m_nLastProgressTick != 0, c.bStamped) << what;
    }
    SetSearchProgressCallback(previous);
}

// ---- Candidate list, evaluation and fan-out ----

namespace {

// The builders leave the value bytes as they find them.
bool SameMoves(const TMove* a, const TMove* b, int n)
{
    // Only the start, the target and the promotion count. With n at 0 the lists are equal, so
    // callers have to compare the two lengths themselves.
    for (int i = 0; i < n; ++i)
        if (a[i].m_cFrom != b[i].m_cFrom || a[i].m_cTo != b[i].m_cTo || a[i].m_cPromotion != b[i].m_cPromotion)
            return false;
    return true;
}

// Every builder's list of the node, by kind (0-9) and flavour, with and without the flag.
struct TBuilderLists {
    // Both arrays are indexed by kind, then flavour, then the knight-check flag. The lists are
    // built once and serve as the reference for the whole table of expectations.
    uint8_t m_cCount[10][2][2];
    TMove m_Moves[10][2][2][MAX_MOVES];
};

template <uint8_t nKind>
void FillBuilderLists(TChessboard& node, TBuilderLists& lists)
{
    for (int flag = 0; flag < 2; ++flag) {
        // One kind-0 list serves both flavours.
        lists.m_cCount[nKind][0][flag] =
            BuildCandidateMoveListFFM<nKind, nKind == 0 ? 1 : 0>(node, lists.m_Moves[nKind][0][flag], flag != 0);
        lists.m_cCount[nKind][1][flag] = BuildCandidateMoveListFFM<nKind, 1>(node, lists.m_Moves[nKind][1][flag], flag != 0);
    }
    // The recursion walks the kinds from 0 to 9 at compile time. It has to be if constexpr: with a
    // plain if the call would still be compiled for kind 9 and demand a list of kind 10.
    if constexpr (nKind < 9)
        FillBuilderLists<nKind + 1>(node, lists);
}

// The node's list for each pair of flags is the list of the builder the table names.
template <uint8_t nKind, int8_t VH>
void ExpectBuilderTable(TChessboard& node, const TBuilderLists& lists, bool bKnightChecks)
{
    constexpr int flavour = FFMFlavour(VH);
    // The widened kind is held at 9, the last one with a list of its own: kind 7 widens by two to
    // 9, and so does kind 8, which would otherwise ask for 10.
    constexpr int plus2 = nKind + 2 > 9 ? 9 : nKind + 2, plus1 = nKind + 1 > 9 ? 9 : nKind + 1;
    // Only kinds 0-2 hand the knight-check flag on.
    const int flag = nKind <= 2 && bKnightChecks ? 1 : 0;
    const TFFMPreset none;
    TMove got[MAX_MOVES];
    auto expect = [&](const TFFMBuilderFlags& f, int kind, const char* what) {
        const uint8_t n = BuildCandidateListFFM<nKind, VH>(node, f, bKnightChecks, none, got);
        const uint8_t m = lists.m_cCount[kind][flavour][flag];
        // The lengths are compared first, and the moves are looked at only when these agree, so
        // entries beyond the shorter list are not read.
        EXPECT_TRUE(n == m && SameMoves(got, lists.m_Moves[kind][flavour][flag], n))
            << "kind " << int(nKind) << " " << what << " vh " << int(VH) << " flag " << bKnightChecks;
    };
    expect({}, nKind, "own list");
    // For kind 4 the three calls expect the lists of kinds 4, 6 and 5: its own, two kinds up when
    // the board repeats less a pawn, and one up when that was so a move ago.
    expect({true, false}, plus2, "repeats less a pawn");
    expect({false, true}, plus1, "repeated a move ago");
    if constexpr (nKind < 9)
        ExpectBuilderTable<nKind + 1, VH>(node, lists, bKnightChecks);
}

} // namespace

TEST_F(FFMPhasesTest, BuilderByKindFlagsAndFlavour)
{
    // Kinds 3 to 7 build lists of 3, 8, 14, 18 and 20 moves here.
    SetUpFen("k7/p1p5/1p6/8/8/8/1Q3PPP/3RN1K1 w - - 0 1", 7);
    // The structure holds 40 lists of MAX_MOVES moves, so it is static and does not take up the
    // stack.
    static TBuilderLists lists;
    FillBuilderLists<0>(root, lists);
    // The two fixed lengths tie the reference lists to known numbers. As the lists of kinds 3 to 7
    // all differ in length on this board, a builder of the wrong kind among them shows up in the
    // count alone.
    EXPECT_EQ(lists.m_cCount[3][0][0], 3);
    EXPECT_EQ(lists.m_cCount[7][0][0], 20);
    for (bool bFlag : {false, true}) {
        ExpectBuilderTable<0, 0>(root, lists, bFlag);
        ExpectBuilderTable<0, -1>(root, lists, bFlag);
        ExpectBuilderTable<0, 1>(root, lists, bFlag);
    }
    // The dispatcher's kinds 10 and 11 are the kind-9 list.
    TMove list[MAX_MOVES];
    // Kind 11 is what kind 9 becomes when it is widened by two, so the dispatcher has to accept
    // kinds beyond the last builder and hand them the kind-9 list.
    EXPECT_EQ(DispatchCandidateMoveListFFM<1>(root, 11, list, false), lists.m_cCount[9][1][0]);
    EXPECT_TRUE(SameMoves(list, lists.m_Moves[9][1][0], lists.m_cCount[9][1][0]));

    // A worker's top node takes its slice as dealt, whatever the flags say.
    const TMove slice[3] = {{Field("b2"), Field("g7"), 0, 0}, {Field("d1"), Field("d8"), 0, 0},
                            {Field("h2"), Field("h3"), 0, 0}};
    const TFFMPreset preset{true, 3, slice};
    // The flag would turn kind 4 into kind 6, but the dealt slice comes first and its three moves
    // return in their order. The comparison after it covers whole moves, value bytes included, so
    // nothing may be rewritten on the way.
    EXPECT_EQ((BuildCandidateListFFM<4, 0>(root, {true, false}, false, preset, list)), 3);
    EXPECT_EQ(std::memcmp(list, slice, sizeof(slice)), 0);
}

TEST_F(FFMPhasesTest, EvaluationOnlyWithThirteenPliesInReach)
{
    SetUpFen("k7/p1p5/1p6/8/8/8/1Q3PPP/3RN1K1 w - - 0 1", 13);
    TMove built[MAX_MOVES], list[MAX_MOVES], direct[MAX_MOVES];
    const uint8_t n = BuildCandidateMoveListFFM<5, 0>(root, built);
    ASSERT_GT(n, 2);
    // The queen clamp's budget (7 plies) and 11 plies in reach leave the list as built.
    for (uint16_t budgetPlies : {uint16_t{7}, uint16_t{11}}) {
        std::memcpy(list, built, sizeof(built));
        uint8_t count = n;
        EXPECT_FALSE(EvaluateCandidateListFFM(root, budgetPlies, list, count));
        EXPECT_EQ(count, n);
        EXPECT_EQ(std::memcmp(list, built, sizeof(TMove) * n), 0);
    }
    // 13 plies: the evaluation's own answer.
    std::memcpy(direct, built, sizeof(built));
    int settled = 0;
    uint8_t marked = 0;
    // The evaluation is called directly on a copy of the same list to get the expected answer. It
    // may return fewer moves than it was given, so the comparison below covers only the m moves
    // that remain.
    const int m = EvaluateCandidateMoves(&root, n, direct, &settled, &marked, 0, nullptr);
    std::memcpy(list, built, sizeof(built));
    uint8_t count = n;
    // The unlimited budget leaves min(13, 65533) = 13 plies in reach, just enough. The count is
    // passed by reference and changed by this call, so it can be compared with m only afterwards.
    EXPECT_EQ(EvaluateCandidateListFFM(root, 0xFFFD, list, count), settled != 0);
    EXPECT_EQ(count, m);
    EXPECT_EQ(std::memcmp(list, direct, sizeof(TMove) * m), 0);
}

TEST_F(FFMPhasesTest, SplitConditions)
{
    SetUpFen("r3k2r/pp3ppp/2n1bq2/3p4/3P1B2/2NQ1N2/PP3PPP/R4RK1 w - - 0 1", 15);
    TChessboard* node = Line({"a2a3", "a7a6"});
    ASSERT_NE(node, nullptr);
    // A row starts from a node that is allowed to split or not by its numbers, and the marker then
    // applies one further condition. The markers capture nothing, which lets the lambdas convert
    // to the plain function pointer held here.
    struct Case {
        const char* what;
        int levels;
        uint16_t plies, rootPlies;
        uint16_t budget;
        bool bTop;
        uint8_t count;
        void (*marker)(TAnalysisContext&, TChessboard&);
        bool bSplits;
    };
    auto none = [](TAnalysisContext&, TChessboard&) {};
    // The moves below the root must be at least one and fewer than the levels: 17 - 13 is two
    // moves, too many for 2 levels and allowed with 3. A budget of 0x4000 moves still counts as
    // uncut, 0x3FFF does not. Eleven plies split only with many figures, nine not even then. The
    // rows from the quicker-mate look on repeat the first row's numbers, so the marker alone
    // prevents the split.
    const Case cases[] = {
        {"one move below the root, 2 levels", 2, 13, 15, 0x7FFF, false, 5, none, true},
        {"two moves below the root, 2 levels", 2, 13, 17, 0x7FFF, false, 5, none, false},
        {"two moves below the root, 3 levels", 3, 13, 17, 0x7FFF, false, 5, none, true},
        {"1 level", 1, 13, 15, 0x7FFF, false, 5, none, false},
        {"0 levels", 0, 13, 15, 0x7FFF, false, 5, none, false},
        {"the root of the line", 2, 15, 15, 0x7FFF, false, 5, none, false},
        {"a worker's top node", 2, 13, 15, 0x7FFF, true, 5, none, false},
        {"one move", 2, 13, 15, 0x7FFF, false, 1, none, false},
        {"two moves", 2, 13, 15, 0x7FFF, false, 2, none, true},
        {"a cut budget", 2, 13, 15, 0x3FFF, false, 5, none, false},
        {"the least uncut budget", 2, 13, 15, 0x4000, false, 5, none, true},
        {"eleven plies", 3, 11, 15, 0x7FFF, false, 5, none, false},
        {"eleven plies, many figures", 3, 11, 15, 0x7FFF, false, 5,
         [](TAnalysisContext&, TChessboard& b) { b.m_shNodeFlags |= NODE_FLAG_MANY_FIGURES; }, true},
        {"nine plies, many figures", 3, 9, 15, 0x7FFF, false, 5,
         [](TAnalysisContext&, TChessboard& b) { b.m_shNodeFlags |= NODE_FLAG_MANY_FIGURES; }, false},
        {"inside a quicker-mate look", 2, 13, 15, 0x7FFF, false, 5,
         [](TAnalysisContext& c, TChessboard&) { c.m_Heuristics.m_cQuickerMateNesting = 1; }, false},
        {"inside a deepening search", 2, 13, 15, 0x7FFF, false, 5,
         [](TAnalysisContext& c, TChessboard&) { c.m_Evaluation.m_cDeepeningNesting = 1; }, false},
        {"inside a probe search", 2, 13, 15, 0x7FFF, false, 5,
         [](TAnalysisContext& c, TChessboard&) { c.m_BlackMoves.m_shBlockBlackPawnsLevel = 9; }, false},
        {"inside an evaluation", 2, 13, 15, 0x7FFF, false, 5,
         [](TAnalysisContext& c, TChessboard&) { c.m_Evaluation.m_cEvaluationNesting = 1; }, false},
        {"inside a reply filter", 2, 13, 15, 0x7FFF, false, 5,
         [](TAnalysisContext& c, TChessboard&) { c.m_Evaluation.m_bInFilterDefences = 1; }, false},
        {"under the zugzwang triangles", 2, 13, 15, 0x7FFF, false, 5,
         [](TAnalysisContext&, TChessboard& b) { b.m_nSpecialHeuristics |= SH_ZUGZWANGTRIANGLES; }, false},
    };
    for (const Case& c : cases) {
        problem.m_cMultithreadingLevels = static_cast<uint8_t>(c.levels);
        node->m_shPliesLeft = c.plies;
        node->m_shPliesAtRoot = c.rootPlies;
        // Whatever an earlier marker may have set is cleared here, before this row's marker runs.
        // In the other order the marker would be wiped out, and without the reset one row's
        // condition would block all the rows after it.
        node->m_shNodeFlags &= static_cast<uint16_t>(~NODE_FLAG_MANY_FIGURES);
        node->m_nSpecialHeuristics = 0;
        context.m_Heuristics.m_cQuickerMateNesting = 0;
        context.m_Evaluation.m_cDeepeningNesting = 0;
        context.m_BlackMoves.m_shBlockBlackPawnsLevel = BLACK_PAWN_BLOCK_OFF;
        context.m_Evaluation.m_cEvaluationNesting = 0;
        context.m_Evaluation.m_bInFilterDefences = 0;
        c.marker(context, *node);
        EXPECT_EQ(MaySplitNodeFFM(*node, c.budget, c.bTop, c.count), c.bSplits) << c.what;
    }
    context.m_Heuristics.m_cQuickerMateNesting = 0;
    context.m_Evaluation.m_cDeepeningNesting = 0;
    context.m_BlackMoves.m_shBlockBlackPawnsLevel = BLACK_PAWN_BLOCK_OFF;
    context.m_Evaluation.m_cEvaluationNesting = 0;
    context.m_Evaluation.m_bInFilterDefences = 0;
    // The counters and flags above and the number of levels go back to their resting values, so
    // the last row's marker and its levels do not outlast the test.
    problem.m_cMultithreadingLevels = 1;
}

