#include "common/kqk_register.h"
#include "common/repeated_board.h"
#include "problems/repetition.h"
#include "search/engine_control.h"
#include "search/node/find_mate.h"
#include "search/small/probe_mate.h"
#include "search/node/quicker_mate.h"
#include "search/node/search_internal.h"
#include "search_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <set>
#include <vector>

namespace {

#ifdef NDEBUG
constexpr bool bFullTable = true;
#else
// Unoptimised builds (the sanitizer run) search the mates in 2 and 3 only.
constexpr bool bFullTable = false;
#endif

struct FindMateTest : ::testing::Test, TSearchSetup {
    // The root takes a board's men, with the plies left (odd: White to move).
    bool SetRoot(const TChessboard& board, uint16_t plies)
    {
        std::memcpy(root.m_cFields, board.m_cFields, 64);
        const bool bValid = root.TryRecountAndValidate(true);
        root.m_shPliesLeft = root.m_shPliesAtRoot = plies;
        root.m_LastMove = TMove{0, 0, 0, 0};
        return bValid;
    }
};

} // namespace

TEST_F(FindMateTest, OnePlyIsExactlyTheMateInOne)
{
    int mates = 0, tried = 0;
    for (const auto& board : MakeRandomBoards(400, 11)) {
        if (board->m_cBlackKingCheck != -1)
            continue;
        SetRoot(*board, 1);
        const uint64_t before = problem.Solving().m_nNodeCount;
        const int8_t result = FindMate(&root, true);
        const bool bBrute = BruteWhiteMates(BruteFrom(root), 1);
        ASSERT_EQ(result, bBrute ? RESULT_MATE : RESULT_NO_MATE) << tried;
        EXPECT_EQ(problem.Solving().m_nNodeCount - before, 1u);
        mates += bBrute;
        ++tried;
    }
    EXPECT_GT(mates, 3);
}

TEST_F(FindMateTest, OnePlyCountsAsTheOutermostAndANestedSearch)
{
    // Outermost (the count handed on at once), nested (kept on the thread), nested at the
    // flush (handed on), and nested while uncounted: the same answer, the count as it says.
    struct TCase {
        uint16_t m_shNesting;
        uint64_t m_nThreadCount;
        uint8_t m_cUncounted;
        uint64_t m_nThreadAfter, m_nProblemAdded;
    };
    const TCase cases[] = {{0, 5, 0, 0, 6}, {1, 5, 0, 6, 0}, {2, NODE_COUNT_FLUSH - 1, 0, 0, NODE_COUNT_FLUSH}, {1, 5, 1, 5, 0}};
    int mates = 0, tried = 0;
    for (const auto& board : MakeRandomBoards(200, 17)) {
        if (board->m_cBlackKingCheck != -1)
            continue;
        SetRoot(*board, 1);
        const bool bBrute = BruteWhiteMates(BruteFrom(root), 1);
        for (const TCase& t : cases) {
            context.m_Control.m_shFindMateNesting = t.m_shNesting;
            context.m_Control.m_nNodeCount = t.m_nThreadCount;
            context.m_Control.m_cUncountedNesting = t.m_cUncounted;
            const uint64_t before = problem.Solving().m_nNodeCount;
            ASSERT_EQ(FindMate(&root, true), bBrute ? RESULT_MATE : RESULT_NO_MATE) << tried;
            EXPECT_EQ(context.m_Control.m_shFindMateNesting, t.m_shNesting);
            EXPECT_EQ(context.m_Control.m_nNodeCount, t.m_nThreadAfter) << t.m_shNesting;
            EXPECT_EQ(problem.Solving().m_nNodeCount - before, t.m_nProblemAdded) << t.m_shNesting;
        }
        mates += bBrute;
        ++tried;
    }
    context.m_Control.m_shFindMateNesting = 0;
    context.m_Control.m_nNodeCount = 0;
    context.m_Control.m_cUncountedNesting = 0;
    EXPECT_GT(mates, 3);
}

TEST_F(FindMateTest, MateTableFromAnOutsideOracle)
{
    const std::vector<TTableLine> table = ReadMateTable();
    ASSERT_GE(table.size(), 60u);
    int searched = 0;
    for (const TTableLine& line : table) {
        if (!bFullTable && line.m_nMoves > 3)
            continue;
        const uint16_t plies = static_cast<uint16_t>(2 * line.m_nMoves - 1);
        SetUpFen(line.m_sFen, plies);
        const uint64_t before = problem.Solving().m_nNodeCount;
        const int8_t result = FindMate(&root, true);
        EXPECT_EQ(result, line.m_bMate ? RESULT_MATE : RESULT_NO_MATE) << line.m_sFen << " in " << line.m_nMoves;
        // A mate within the bounded quicker-mate probe's reach is found by the probe, whose
        // positions are not counted; the key check below shows that search. A position without
        // a mate is always searched in full.
        if (!line.m_bMate) {
            EXPECT_GT(problem.Solving().m_nNodeCount, before) << line.m_sFen;
        }
        if (line.m_bMate) {
            // The oracle's key mates: every reply is mated in the plies left.
            TChessboard* child = White(root, line.m_sKey.c_str());
            ASSERT_NE(child, nullptr) << line.m_sFen << " " << line.m_sKey;
            EXPECT_EQ(FindMateDefence(child), RESULT_MATE) << line.m_sFen << " " << line.m_sKey;
        } else if (line.m_nMoves <= 2 || bFullTable) {
            EXPECT_FALSE(BruteWhiteMates(BruteFrom(root), plies)) << line.m_sFen;
        }
        ++searched;
    }
    EXPECT_GE(searched, 30);
}

TEST(MateTable, EveryMateIsTheShortest)
{
    // "mate|n" means the shortest mate is in n: each comes with its "nomate|n-1" line, which
    // the test above confirms by the brute-force search. (An outside engine asked for a mate
    // within n may stop at a longer one than the shortest.)
    const std::vector<TTableLine> table = ReadMateTable();
    std::set<std::pair<std::string, int>> noMates;
    for (const TTableLine& line : table)
        if (!line.m_bMate)
            noMates.insert({line.m_sFen, line.m_nMoves});
    for (const TTableLine& line : table)
        if (line.m_bMate && line.m_nMoves > 1) {
            EXPECT_TRUE(noMates.count({line.m_sFen, line.m_nMoves - 1})) << line.m_sFen << " #" << line.m_nMoves;
        }
}

TEST_F(FindMateTest, TemporaryRegisterAnswers)
{
    // A mate in 2 searched as the last two moves of a long problem: the register is asked.
    const char* fen = "k7/8/1K6/8/8/8/8/7R w - - 0 1";
    SetUpFen(fen, 11);
    root.m_shPliesLeft = 3;
    TAggregatedTemporaryChessboardRegister& reg = problem.Solving().m_TemporaryRegister;

    // No mate known under the node's heuristics: returned in the first pass, ignored later.
    reg.InsertIntoSubregister(3, root, 0, 0);
    EXPECT_EQ(FindMate(&root, true), RESULT_DOUBTFUL);
    root.m_cPass = 2;
    EXPECT_EQ(FindMate(&root, true), RESULT_MATE);
    // The mate found is stored in the main table and answers from then on without a search.
    EXPECT_EQ(reg.IsMate(3, root, 0, 0), 1);
    const uint64_t before = problem.Solving().m_nNodeCount;
    EXPECT_EQ(FindMate(&root, true), RESULT_MATE);
    EXPECT_EQ(problem.Solving().m_nNodeCount, before);
    // Without the register flag the search runs.
    EXPECT_EQ(FindMate(&root, false), RESULT_MATE);
    EXPECT_GT(problem.Solving().m_nNodeCount, before);
}

TEST_F(FindMateTest, LastPlyAsksTheRegisterOnlyInAQuickerMateWithAddedMoves)
{
    // No mate in one; a mate in three planted in the register, within one ply and two added.
    SetUpFen("k7/8/2K5/8/8/8/8/7R w - - 0 1", 11);
    root.m_shPliesLeft = 1;
    problem.Solving().m_TemporaryRegister.Insert(3, root, true);
    struct TCase {
        uint8_t m_cNesting;
        uint16_t m_shAdded;
        int8_t m_cResult;
        uint64_t m_nNodes;
    };
    for (const TCase& t : {TCase{0, 0, RESULT_NO_MATE, 1}, TCase{1, 0, RESULT_NO_MATE, 1}, TCase{0, 1, RESULT_NO_MATE, 1},
                           TCase{1, 1, RESULT_MATE, 0}}) {
        context.m_Heuristics.m_cQuickerMateNesting = t.m_cNesting;
        context.m_Heuristics.m_shQuickerMateAdditionalMoves = t.m_shAdded;
        context.m_Control.m_bQuickerMateAdditionalMovesUsed = 0;
        const uint64_t before = problem.Solving().m_nNodeCount + context.m_Control.m_nNodeCount;
        EXPECT_EQ(FindMate(&root, true), t.m_cResult) << int(t.m_cNesting) << " " << t.m_shAdded;
        EXPECT_EQ(problem.Solving().m_nNodeCount + context.m_Control.m_nNodeCount - before, t.m_nNodes);
        EXPECT_EQ(context.m_Control.m_bQuickerMateAdditionalMovesUsed, t.m_cResult == RESULT_MATE ? 1 : 0);
        // Without the register flag the node is searched in every case.
        EXPECT_EQ(FindMate(&root, false), RESULT_NO_MATE);
    }
    context.m_Heuristics.m_cQuickerMateNesting = 0;
    context.m_Heuristics.m_shQuickerMateAdditionalMoves = 0;
}

TEST_F(FindMateTest, RegisterGuardKeepsEnPassantAndCastlingPositionsOut)
{
    TAggregatedTemporaryChessboardRegister& reg = problem.Solving().m_TemporaryRegister;
    // Black's double step beside a white pawn: the fields do not show that en passant is open.
    SetUpFen("7k/3p4/8/4P3/8/8/8/K5R1 w - - 0 1", 13);
    TChessboard* waiting = White(root, "a1a2");
    ASSERT_NE(waiting, nullptr);
    TChessboard* doubleStep = Black(*waiting, "d7d5");
    ASSERT_NE(doubleStep, nullptr);
    EXPECT_FALSE(doubleStep->IsUnambiguousForRegister());
    doubleStep->m_shPliesLeft = 3;
    reg.Insert(3, *doubleStep, false); // a wrong answer the search must not use
    const TBrutePosition brute = BruteFrom(*doubleStep);
    EXPECT_EQ(FindMate(doubleStep, true), BruteWhiteMates(brute, 3) ? RESULT_MATE : RESULT_NO_MATE);

    // The same fields after a quiet move pass the guard and use the entry.
    TChessboard copy;
    copy = *doubleStep;
    copy.m_LastMove = TMove{Field("d6"), Field("d5"), 0, 0};
    EXPECT_TRUE(copy.IsUnambiguousForRegister());
    EXPECT_EQ(FindMate(&copy, true), RESULT_NO_MATE);

    // Nor is the double step's own result stored, where the quiet move would find it (at 5
    // plies: no mate in 3 plies is kept).
    reg.Clear(1, true); // the main table, keeping its buckets
    doubleStep->m_shPliesLeft = copy.m_shPliesLeft = 5;
    FindMate(doubleStep, true);
    EXPECT_EQ(reg.IsMate(5, copy, 0, 0), TEMPREG_NO_ENTRY);
    FindMate(&copy, true);
    EXPECT_NE(reg.IsMate(5, copy, 0, 0), TEMPREG_NO_ENTRY);

    // King and rook on their castling fields, but the king has moved: no castling right, which
    // the fields do not show. Nothing is stored for such a node.
    SetUpFen("k7/8/8/8/8/8/8/4K2R w - - 0 1", 11);
    TChessboard* away = White(root, "e1d1");
    ASSERT_NE(away, nullptr);
    TChessboard* reply = Black(*away, "a8b8");
    TChessboard* back = White(*reply, "d1e1");
    TChessboard* node = Black(*back, "b8a8");
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->IsUnambiguousForRegister());
    EXPECT_TRUE(root.IsUnambiguousForRegister());
    node->m_shPliesLeft = 3;
    EXPECT_NE(FindMate(node, true), RESULT_MATE);
    EXPECT_EQ(reg.IsMate(3, *node, 0, 0), TEMPREG_NO_ENTRY);
}

TEST_F(FindMateTest, StopReturnsNoMateAndStoresNothing)
{
    SetUpFen("k7/8/1K6/8/8/8/8/7R w - - 0 1", 11);
    root.m_shPliesLeft = 3;
    WriteEngineState(&problem, SCHEDULER_STOP, -1);
    EXPECT_EQ(FindMate(&root, true), RESULT_NO_MATE);
    EXPECT_EQ(problem.Solving().m_TemporaryRegister.IsMate(3, root, 0, 0), TEMPREG_NO_ENTRY);
    TChessboard* child = White(root, "h1h7");
    EXPECT_EQ(FindMateDefence(child), RESULT_NO_MATE);

    // A stop for another thread changes nothing.
    WriteEngineState(&problem, SCHEDULER_STOP, 5);
    EXPECT_EQ(FindMate(&root, true), RESULT_MATE);
}

TEST_F(FindMateTest, SkipRequests)
{
    SetUpFen("k7/8/1K6/8/8/8/8/7R w - - 0 1", 5);
    root.m_shPliesLeft = 3;
    WriteEngineState(&problem, SCHEDULER_SWITCH, -1);
    // Below the skip ply the move under analysis is given up: 1 exactly one ply below.
    problem.Solving().m_shSchedulerPly = 4;
    EXPECT_EQ(FindMate(&root, true), RESULT_MATE);
    problem.Solving().m_shSchedulerPly = 5;
    EXPECT_EQ(FindMate(&root, true), RESULT_NO_MATE);
    EXPECT_EQ(TEngineStateView::Read(problem).m_cState, SCHEDULER_SWITCH);

    // At the skip ply the request is served: the saved state comes back, and the list is
    // reordered around the abandoned move (index i - 1).
    TMove list[4] = {{1, 2, 0, 0}, {3, 4, 0, 0}, {5, 6, 0, 0}, {7, 8, 0, 0}};
    auto serve = [&](uint8_t reorder, int& i) {
        WriteEngineState(&problem, SCHEDULER_SWITCH, -1);
        problem.Solving().m_shSchedulerPly = 3;
        problem.Solving().m_cSchedulerReorder = reorder;
        problem.Solving().m_nNextSchedulerStateAndThread = PackEngineState(SCHEDULER_RUN, -1);
        return PollEngineState(&root, list, 4, i, true, true);
    };
    int i = 2;
    EXPECT_EQ(serve(1, i), POLL_GO_ON);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(list[1].m_cFrom, 5); // the next move first
    EXPECT_EQ(list[2].m_cFrom, 3); // then the abandoned one
    EXPECT_EQ(TEngineStateView::Read(problem).m_cState, SCHEDULER_RUN);
    i = 2;
    EXPECT_EQ(serve(2, i), POLL_GO_ON);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(list[1].m_cFrom, 3);
    EXPECT_EQ(list[3].m_cFrom, 5); // the abandoned move last
    i = 2;
    EXPECT_EQ(serve(0, i), POLL_GO_ON);
    EXPECT_EQ(i, 2);
    // A stop that arrives meanwhile wins over the restore.
    WriteEngineState(&problem, SCHEDULER_STOP, -1);
    EXPECT_FALSE(SetEngineState(&problem, SCHEDULER_RUN, -1));
    EXPECT_TRUE(RaiseEngineState(&problem, SCHEDULER_STOP, -1));
    EXPECT_FALSE(RaiseEngineState(&problem, SCHEDULER_WAIT, -1));
}

TEST_F(FindMateTest, DefenceAtZeroAndTwoPlies)
{
    // No plies left: only a checkmate counts.
    SetUpFen("k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", 0);
    EXPECT_EQ(FindMateDefence(&root), RESULT_MATE);
    SetUpFen("k7/1Q6/8/8/8/8/8/6K1 b - - 0 1", 0);
    EXPECT_EQ(FindMateDefence(&root), RESULT_NO_MATE); // check, but the king takes
    SetUpFen("k7/8/1K6/8/8/8/8/2Q5 b - - 0 1", 0);
    EXPECT_EQ(FindMateDefence(&root), RESULT_NO_MATE);
    // Stalemate with plies to spare is no mate; a forced mate next move is.
    SetUpFen("k7/8/1QK5/8/8/8/8/8 b - - 0 1", 2);
    EXPECT_EQ(FindMateDefence(&root), RESULT_NO_MATE);
    SetUpFen("7k/8/6K1/8/8/8/8/R7 b - - 0 1", 2);
    EXPECT_EQ(FindMateDefence(&root), RESULT_MATE);
}

TEST_F(FindMateTest, LastBlackPlyIsEveryReplyMatedInOne)
{
    // Black to move with two plies left, against the brute force: mated when every legal reply
    // allows a mate in one, or when in check without a legal reply.
    int mates = 0, tried = 0;
    for (const auto& board : MakeRandomBoards(600, 23)) {
        if (board->m_cWhiteKingCheck != -1 ||
            std::any_of(board->m_cFields, board->m_cFields + 64, [](uint8_t code) { return (code & FIGURE_BLOCKED) != 0; }))
            continue;
        ASSERT_TRUE(SetRoot(*board, 2));
        const TBrutePosition b = BruteFrom(root);
        const std::vector<TBruteMove> replies = BruteMoves(b, true);
        bool bBrute = replies.empty() && BruteBlackInCheck(b);
        if (!replies.empty())
            bBrute = std::all_of(replies.begin(), replies.end(), [&](const TBruteMove& r) { return BruteWhiteMates(BruteAfter(b, r), 1); });
        ASSERT_EQ(FindMateDefence(&root), bBrute ? RESULT_MATE : RESULT_NO_MATE) << tried;
        mates += bBrute;
        ++tried;
    }
    EXPECT_GT(tried, 300);
    EXPECT_GT(mates, 3);
}

TEST_F(FindMateTest, DefenceFilterRunsTheDoubtTestOfTheFirstPass)
{
    // Ra2-a1 mates White. The defence step's reply filter is the copy that asks the heuristics'
    // doubt test, which calls a reply that mates White doubtful in the first pass, whatever the
    // set; the last pass has no doubt test, and the reply refutes White.
    SetUpFen("7k/8/8/8/8/8/r5PP/7K b - - 0 1", 4);
    EXPECT_EQ(FindMateDefence(&root), RESULT_DOUBTFUL);
    root.m_cPass = 2;
    EXPECT_EQ(FindMateDefence(&root), RESULT_NO_MATE);
}

TEST_F(FindMateTest, RepetitionAtOrBelowTheDefenceNode)
{
    // Black can only shuffle Kg8-h8 and White cannot mate in time: the line back to this very
    // position is a repetition, which the defence node turns into doubtful in the first pass and
    // into no mate later.
    SetUpFen("7k/6p1/6P1/8/8/B7/8/5K2 b - - 0 1", 6);
    EXPECT_EQ(FindMateDefence(&root), RESULT_DOUBTFUL);
    root.m_cPass = 2;
    EXPECT_EQ(FindMateDefence(&root), RESULT_NO_MATE);
}

TEST_F(FindMateTest, QuickerMateDepths)
{
    // A mate in exactly 3 (5 plies) of the table.
    const std::vector<TTableLine> table = ReadMateTable();
    const TTableLine* mateIn3 = nullptr;
    for (const TTableLine& line : table) {
        if (!line.m_bMate || line.m_nMoves != 3)
            continue;
        SetUpFen(line.m_sFen, 3);
        if (!BruteWhiteMates(BruteFrom(root), 3)) {
            mateIn3 = &line;
            break;
        }
    }
    ASSERT_NE(mateIn3, nullptr);
    SetUpFen(mateIn3->m_sFen, 5);
    const uint64_t before = problem.Solving().m_nNodeCount;
    EXPECT_TRUE(LookForQuickerMate<19>(&root));
    EXPECT_FALSE(LookForQuickerMate<3>(&root));
    EXPECT_TRUE(LookForQuickerMateByDepth(&root, 6));
    EXPECT_FALSE(LookForQuickerMateByDepth(&root, 0));
    EXPECT_FALSE(LookForQuickerMateByDepth(&root, 19)); // no member for 19: false without searching
    // The probes leave the node, the counter and the bookkeeping as they found them.
    EXPECT_EQ(problem.Solving().m_nNodeCount, before);
    EXPECT_EQ(root.m_shPliesLeft, 5);
    EXPECT_EQ(context.m_Heuristics.m_cQuickerMateNesting, 0);
    EXPECT_EQ(context.m_Heuristics.m_shQuickerMateMovesCut, 0);
    EXPECT_EQ(context.m_Heuristics.m_shQuickerMateAdditionalMoves, 0);

    // With one ply left every member searches depth 1 only.
    SetUpFen("k7/8/1K6/8/8/8/8/7R w - - 0 1", 1);
    EXPECT_TRUE(LookForQuickerMate<1>(&root));
    EXPECT_TRUE(LookForQuickerMate<19>(&root));
    SetUpFen(mateIn3->m_sFen, 1);
    EXPECT_FALSE(LookForQuickerMate<19>(&root));
}

namespace {
struct TProbeSample {
    uint16_t m_shPlies;
    int16_t m_shSaved;
    uint16_t m_shAdditional;
};
std::vector<TProbeSample> g_vSamples;
TChessboard* g_pProbeNode = nullptr;
void RecordProbe(TChessboard* board, const char*)
{
    if (board != g_pProbeNode)
        return;
    const TAnalysisContext& c = *board->m_pAnalysisContext;
    g_vSamples.push_back({board->m_shPliesLeft, c.m_Heuristics.m_shQuickerMateMovesCut, c.m_Heuristics.m_shQuickerMateAdditionalMoves});
}
} // namespace

TEST_F(FindMateTest, QuickerMateAdditionalMoves)
{
    // White without mating material: every depth is searched, quickly.
    SetSearchProgressCallback(RecordProbe);
    g_pProbeNode = &root;
    SetUpFen("8/8/8/3k4/8/8/8/K7 w - - 0 1", 25);
    g_vSamples.clear();
    EXPECT_FALSE(LookForQuickerMate<11>(&root));
    ASSERT_EQ(g_vSamples.size(), 1u); // the progress point of depth 9
    EXPECT_EQ(g_vSamples[0].m_shPlies, 9);
    EXPECT_EQ(g_vSamples[0].m_shSaved, 8);
    EXPECT_EQ(g_vSamples[0].m_shAdditional, 8); // armed with 10 at depth 5, then 9 and 8

    SetUpFen("8/8/8/3k4/8/8/8/K7 w - - 0 1", 19);
    problem.Solving().m_TemporaryRegister.Clear(0, true); // the first run stored these fields as no mate
    g_vSamples.clear();
    EXPECT_FALSE(LookForQuickerMate<11>(&root));
    ASSERT_EQ(g_vSamples.size(), 1u);
    EXPECT_EQ(g_vSamples[0].m_shAdditional, 0); // 19 - 5 is not above 14
    SetSearchProgressCallback(nullptr);
    EXPECT_EQ(context.m_Heuristics.m_shQuickerMateAdditionalMoves, 0);
}

TEST_F(FindMateTest, NestedQuickerMateCutsByMember)
{
    // A nested probe (an outer one has cut 2 moves, with an allowance of 4) at 19 plies, seen at
    // its depth-9 step. The member of 9 cuts the outer 2 plus the step's own 5; the member of 11
    // adds up the cuts of its steps, 2 + 9 + 8 + 7 + 6 + 5. Either widens the allowance by the
    // step's own 5 only, and the entry values return when the probe ends.
    const struct {
        const char* m_sName;
        bool (*m_pProbe)(TChessboard*);
        int16_t m_shSaved;
    } cases[] = {
        {"member 9", &LookForQuickerMate<9>, 7},
        {"member 11", &LookForQuickerMate<11>, 37},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.m_sName);
        SetSearchProgressCallback(RecordProbe);
        g_pProbeNode = &root;
        SetUpFen("8/8/8/3k4/8/8/8/K7 w - - 0 1", 25);
        problem.Solving().m_TemporaryRegister.Clear(0, true);
        root.m_shPliesLeft = 19;
        context.m_Heuristics.m_cQuickerMateNesting = 1;
        context.m_Heuristics.m_shQuickerMateMovesCut = 2;
        context.m_Heuristics.m_shQuickerMateAdditionalMoves = 4;
        g_vSamples.clear();
        EXPECT_FALSE(t.m_pProbe(&root));
        SetSearchProgressCallback(nullptr);
        ASSERT_EQ(g_vSamples.size(), 1u);
        EXPECT_EQ(g_vSamples[0].m_shPlies, 9);
        EXPECT_EQ(g_vSamples[0].m_shSaved, t.m_shSaved);
        EXPECT_EQ(g_vSamples[0].m_shAdditional, 9);
        EXPECT_EQ(context.m_Heuristics.m_cQuickerMateNesting, 1);
        EXPECT_EQ(context.m_Heuristics.m_shQuickerMateMovesCut, 2);
        EXPECT_EQ(context.m_Heuristics.m_shQuickerMateAdditionalMoves, 4);
        context.m_Heuristics.m_cQuickerMateNesting = 0;
        context.m_Heuristics.m_shQuickerMateMovesCut = 0;
        context.m_Heuristics.m_shQuickerMateAdditionalMoves = 0;
    }
}

TEST_F(FindMateTest, QuickerMateSingleDepth)
{
    // One search at min(plies, 9), no allowance: its progress point shows 9 plies with the five
    // moves cut from 19.
    SetSearchProgressCallback(RecordProbe);
    g_pProbeNode = &root;
    SetUpFen("8/8/8/3k4/8/8/8/K7 w - - 0 1", 19);
    g_vSamples.clear();
    EXPECT_FALSE(LookForQuickerMateSingleDepth(&root));
    SetSearchProgressCallback(nullptr);
    ASSERT_EQ(g_vSamples.size(), 1u);
    EXPECT_EQ(g_vSamples[0].m_shPlies, 9);
    EXPECT_EQ(g_vSamples[0].m_shSaved, 5);
    EXPECT_EQ(g_vSamples[0].m_shAdditional, 0);
    EXPECT_EQ(context.m_Heuristics.m_shQuickerMateMovesCut, 0);

    // No plies: nothing searched, nothing changed.
    SetUpFen("k7/8/1K6/8/8/8/8/7R w - - 0 1", 11);
    root.m_shPliesLeft = 0;
    const uint64_t before = problem.Solving().m_nNodeCount + context.m_Control.m_nNodeCount;
    EXPECT_FALSE(LookForQuickerMateSingleDepth(&root));
    EXPECT_EQ(problem.Solving().m_nNodeCount + context.m_Control.m_nNodeCount, before);
    EXPECT_EQ(context.m_Heuristics.m_cQuickerMateNesting, 0);
    EXPECT_EQ(root.m_shPliesLeft, 0);

    // The single depth finds the shorter mates too: a mate in one at 11 plies.
    root.m_shPliesLeft = 11;
    EXPECT_TRUE(LookForQuickerMateSingleDepth(&root));
    EXPECT_EQ(root.m_shPliesLeft, 11);
}

namespace {


// The king-and-queen data in the global register, and the root set up from a state of the
// retrograde table with White to move.
struct FindMateRegisterTest : FindMateTest {
    kqk::TLoadedRegister m_Data;

    void SetUpState(int s, uint16_t pliesLeft, uint16_t pliesAtRoot, bool bRegisterFlag = true)
    {
        SetUpFen("k7/8/1K6/8/8/8/8/7Q w - - 0 1", pliesAtRoot);
        ASSERT_TRUE(kqk::SetUp(root, s));
        root.m_shPliesLeft = pliesLeft;
        root.m_shNodeFlags = bRegisterFlag ? NODE_FLAG_GLOBAL_REGISTER : 0;
    }

    // The data with the entries of the given states replaced.
    static std::vector<uint8_t> DataWith(std::initializer_list<std::pair<int, uint8_t>> entries)
    {
        std::vector<uint8_t> data = kqk::DataFile();
        TGlobalRegister reg(2);
        TChessboard board(false);
        for (const auto& [s, value] : entries) {
            kqk::SetUp(board, s);
            data[reg.GetIndexWithoutPawns(board)] = value;
        }
        return data;
    }

    // The first legal state with this many moves to mate (White to move).
    static int StateWithMateIn(int moves)
    {
        for (int s : kqk::LegalStates())
            if (kqk::Table().m_Dtm[s] == moves)
                return s;
        return -1;
    }
};

} // namespace

TEST_F(FindMateRegisterTest, GlobalRegisterDecidesByTheMateLength)
{
    m_Data.Load();
    ASSERT_FALSE(HasFatalFailure());
    const auto& states = kqk::LegalStates();
    int mates = 0, tried = 0;
    for (size_t i = 0; i < states.size(); i += 1009) {
        const int s = states[i];
        const int plies = kqk::Table().Plies(s);
        for (uint16_t p : {1, 3, 5, 7}) {
            // The data answer before the node is counted: mate exactly when it fits the plies.
            SetUpState(s, p, 11);
            const uint64_t before = problem.Solving().m_nNodeCount;
            ASSERT_EQ(FindMate(&root, true), plies <= p ? RESULT_MATE : RESULT_NO_MATE) << s << " plies " << p;
            EXPECT_EQ(problem.Solving().m_nNodeCount, before);
            mates += plies <= p;
            ++tried;
        }
        // Without the node flag the search finds the same answer itself.
        SetUpState(s, 3, 11, false);
        ASSERT_EQ(FindMate(&root, true), plies <= 3 ? RESULT_MATE : RESULT_NO_MATE) << s;
    }
    EXPECT_GT(mates, tried / 20);
    EXPECT_LT(mates, tried);
    EXPECT_EQ(m_Data.UseCount(), 0); // every look-up gave its use back
}

TEST_F(FindMateRegisterTest, ProbeAnswersFromTheGlobalRegister)
{
    // The probe takes the data's length before it makes a move: within the plies left no
    // refutation, beyond them (or none) no mate.
    m_Data.Load();
    ASSERT_FALSE(HasFatalFailure());
    const auto& states = kqk::LegalStates();
    int refuted = 0;
    for (size_t i = 0; i < states.size(); i += 1009) {
        const int s = states[i];
        const int plies = kqk::Table().Plies(s);
        for (uint16_t p : {3, 5, 7}) {
            SetUpState(s, p, 11);
            EXPECT_EQ(ProbeMate(&root, 2), plies <= p ? PROBE_NO_REFUTATION : PROBE_NO_MATE) << s << " plies " << p;
            refuted += plies > p;
        }
    }
    EXPECT_GT(refuted, 0);
    EXPECT_EQ(m_Data.UseCount(), 0);
}

TEST_F(FindMateRegisterTest, LengthZeroIsNoMateAndNoDataFallsThrough)
{
    const int mateIn1 = StateWithMateIn(1), mateIn3 = StateWithMateIn(3);
    ASSERT_GE(mateIn1, 0);
    ASSERT_GE(mateIn3, 0);
    m_Data.Load(DataWith({{mateIn1, 0}, {mateIn3, 0xFF}}));
    ASSERT_FALSE(HasFatalFailure());
    TAggregatedTemporaryChessboardRegister& reg = problem.Solving().m_TemporaryRegister;

    // Length 0: no mate, although the search and the temporary register know one.
    SetUpState(mateIn1, 3, 11, false);
    EXPECT_EQ(FindMate(&root, true), RESULT_MATE);
    EXPECT_EQ(reg.IsMate(3, root, 0, 0), 1);
    SetUpState(mateIn1, 3, 11);
    EXPECT_EQ(FindMate(&root, true), RESULT_NO_MATE);

    // No data: the temporary register answers next (a doubtful entry of the first pass) ...
    SetUpState(mateIn3, 5, 11);
    reg.InsertIntoSubregister(5, root, 0, 0);
    EXPECT_EQ(FindMate(&root, true), RESULT_DOUBTFUL);
    // ... and then the search, whose defence steps leave the positions with data to FindMate,
    // which takes their lengths from the register before it counts a node.
    reg.Clear(0, true);
    SetUpState(mateIn3, 5, 11);
    const uint64_t before = problem.Solving().m_nNodeCount;
    EXPECT_EQ(FindMate(&root, true), RESULT_MATE);
    EXPECT_EQ(problem.Solving().m_nNodeCount, before);
    SetUpState(mateIn3, 3, 11);
    EXPECT_EQ(FindMate(&root, true), RESULT_NO_MATE);
    EXPECT_EQ(m_Data.UseCount(), 0);
}

TEST_F(FindMateRegisterTest, QuickerMateProbeTakesLongerMatesWithinItsAdditionalMoves)
{
    m_Data.Load();
    ASSERT_FALSE(HasFatalFailure());
    // A probe at 3 plies with 2 additional moves: a mate in 4 (3 + 4 plies) counts and is
    // marked as using them, a mate in 5 (3 + 6 plies) does not.
    for (const auto& [moves, expected] : {std::pair{4, RESULT_MATE}, std::pair{5, RESULT_NO_MATE}}) {
        const int s = StateWithMateIn(moves);
        ASSERT_GE(s, 0);
        SetUpState(s, 3, 11);
        context.m_Heuristics.m_cQuickerMateNesting = 1;
        context.m_Control.m_shQuickerMateRootPlies = 11;
        context.m_Heuristics.m_shQuickerMateAdditionalMoves = 2;
        context.m_Control.m_bQuickerMateAdditionalMovesUsed = 0;
        EXPECT_EQ(FindMate(&root, true), expected) << moves;
        EXPECT_EQ(context.m_Control.m_bQuickerMateAdditionalMovesUsed, expected == RESULT_MATE ? 1 : 0) << moves;
        context.m_Heuristics.m_cQuickerMateNesting = 0;
        context.m_Heuristics.m_shQuickerMateAdditionalMoves = 0;
    }
}

namespace {

struct FindMateLogTest : FindMateTest {
    const uint32_t m_nNumber = LogProblemNumber(2);
    const std::string m_sLog = MovesLogName(m_nNumber);

    FindMateLogTest()
    {
        problem.m_nNumber = m_nNumber;
        std::remove(m_sLog.c_str());
    }
    ~FindMateLogTest() override { std::remove(m_sLog.c_str()); }

};

} // namespace

TEST_F(FindMateLogTest, LoggingMemberDecidesAsTheOther)
{
    // Mates in 3 bring in the reply filter's logging copy.
    int searched = 0;
    for (const TTableLine& line : ReadMateTable()) {
        if (line.m_nMoves > 3)
            continue;
        const uint16_t plies = static_cast<uint16_t>(2 * line.m_nMoves - 1);
        SetUpFen(line.m_sFen, plies);
        uint64_t before = problem.Solving().m_nNodeCount;
        const int8_t plain = FindMate(&root, true);
        const uint64_t plainNodes = problem.Solving().m_nNodeCount - before;
        EnableLog();
        before = problem.Solving().m_nNodeCount;
        EXPECT_EQ(FindMate<true>(&root, true), plain) << line.m_sFen;
        EXPECT_EQ(problem.Solving().m_nNodeCount - before, plainNodes) << line.m_sFen;
        ++searched;
    }
    EXPECT_GE(searched, 10);
    CloseLog();
    EXPECT_GT(ReadLines(m_sLog).size(), 100u);
}

TEST_F(FindMateLogTest, LinesOfAMateInTwo)
{
    // The pawn's moves come first, and they do not mate.
    SetUpFen("7R/8/8/8/8/1K6/7P/k7 w - - 0 1", 3);
    EnableLog();
    ASSERT_EQ(FindMate<true>(&root, true), RESULT_MATE);
    CloseLog();
    const std::vector<std::string> lines = ReadLines(m_sLog);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], std::string(52, '-'));
    // The tree: White's tries at the first ply, with the first pass and heuristics; Black's
    // replies below them; a reply that escapes closes its try with "no mate".
    size_t key = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l.rfind("\t1.", 0) == 0 && l != "\t1.mate") {
            EXPECT_NE(l.find(" Pass 1a Heur=0 HeurParams=0"), std::string::npos) << l;
            key = i;
        } else {
            EXPECT_TRUE(l.rfind("\t\t1 ... K", 0) == 0 || l == "\t\t1 ...no mate" || l == "\t1.mate") << l;
        }
    }
    // The search ends with the first try that mates: only mated replies follow it, then the
    // verdict of the node's move.
    ASSERT_GT(key, 0u);
    EXPECT_GE(std::count(lines.begin(), lines.end(), "\t\t1 ...no mate"), 2);
    EXPECT_EQ(lines.back(), "\t1.mate");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "\t1.mate"), 1);
    for (size_t i = key + 1; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i].rfind("\t\t1 ... K", 0), 0u) << lines[i];
    EXPECT_GT(lines.size() - key, 2u);
    // That try is a key: every reply is mated next move.
    const std::string& keyLine = lines[key];
    const size_t dash = keyLine.find('-');
    ASSERT_NE(dash, std::string::npos);
    const std::string move = keyLine.substr(dash - 2, 2) + keyLine.substr(dash + 1, 2);
    TChessboard* child = White(root, move.c_str());
    ASSERT_NE(child, nullptr) << keyLine;
    EXPECT_EQ(FindMateDefence(child), RESULT_MATE) << keyLine;
}

TEST_F(FindMateTest, SafeModeThirdOccurrenceIsFoundAsFarBackAsTheRepetitionTestLooks)
{
    // In safe mode with 15 plies left, during a quicker-mate check, a White move back to the
    // position of four plies before counts only as a third occurrence: that earlier position
    // must itself repeat one before it, found as the repetition test finds it (4, 6, 8 ...
    // plies back over moves that are neither pawn moves nor captures).
    struct TCase {
        const char* m_sWhat;
        uint16_t m_shPlies;
        std::initializer_list<const char*> m_Moves;
        bool m_bAccepted;
    };
    const TCase cases[] = {
        // Rook and king in two-move cycles: every fourth ply the same position.
        {"seen four plies before", 25, {"a1a2", "h8g8", "a2a3", "g8h8", "a3a2", "h8g8", "a2a3", "g8h8", "a3a2", "h8g8", "a2a3"}, true},
        // The king in a triangle.
        {"seen six plies before", 25, {"a1a2", "h8g8", "a2a3", "g8h7", "a3a1", "h7h8", "a1a2", "h8g8", "a2a3", "g8h8", "a3a2"}, true},
        // The rook round a1-a4 against the king's two steps, then a4 and back.
        {"seen eight plies before",
         29,
         {"a1a2", "h8g8", "a2a3", "g8h8", "a3a4", "h8g8", "a4a1", "g8h8", "a1a2", "h8g8", "a2a3", "g8h8", "a3a4", "h8g8", "a4a3"},
         true},
        // The rook walks up the file; only its last step goes back.
        {"never seen before", 25, {"a1a2", "h8g8", "a2a3", "g8h8", "a3a4", "h8h7", "a4a5", "h7h8", "a5a6", "h8h7", "a6a5"}, false},
    };
    for (const TCase& t : cases) {
        SetUpFen("7k/8/8/8/8/8/8/R6K w - - 0 1", t.m_shPlies);
        problem.m_bSafeMode = 1;
        const TChessboard* child = Line(t.m_Moves);
        ASSERT_NE(child, nullptr) << t.m_sWhat;
        const TChessboard& node = *child->m_pPrevious;
        ASSERT_EQ(node.m_shPliesLeft, 15) << t.m_sWhat;
        const TChessboard* earlier = RepeatedBoardOf(*child);
        ASSERT_EQ(earlier, node.m_pPrevious->m_pPrevious->m_pPrevious) << t.m_sWhat;
        context.m_Heuristics.m_cQuickerMateNesting = 1;
        EXPECT_EQ(IsRepetitionAccepted(node, *child, *earlier, false), t.m_bAccepted) << t.m_sWhat;
        // Outside the check the four plies decide.
        context.m_Heuristics.m_cQuickerMateNesting = 0;
        EXPECT_TRUE(IsRepetitionAccepted(node, *child, *earlier, false)) << t.m_sWhat;
        problem.m_bSafeMode = 0;
    }
}
