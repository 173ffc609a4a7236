// The FindMateFFM node: the short-plies branch, soundness against the exhaustive search and an
// independent move generator, the check rule of kind 0, the repetition tests, engine control,
// the moves log, and the fan-out of real instances.
#include "board/special_heuristic_bits.h"
#include "platform/relaxed.h"
#include "search/engine_control.h"
#include "search/moves_logger.h"
#include "search/node/search_internal.h"
#include "search/search_setup.h"
#include "search_template/ffm_node_setup.h"
#include "search_template/find_mate_ffm.h"
#include "search_template/multithreading_level_ffm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr uint16_t ROOT_BUDGET = 0x7FFE;

template <uint8_t nKind, bool bLog = false>
int8_t Search(TChessboard* node, uint16_t budget = ROOT_BUDGET)
{
    return FindMateFFM<nKind, bLog, -1, true, false, nKind <= 6 ? 9 : 11>(node, budget);
}

// White to move: does a kind-0 node of plies left and a budget of (plies + 1) / 2 moves mate?
// Its pre-check finds every mate two plies shorter; beyond that White's moves are checks
// wherever more than three plies are left (with three or fewer the node searches every move).
bool BruteMatesByChecks(const TBrutePosition& b, int plies)
{
    if (plies <= 3)
        return BruteWhiteMates(b, plies);
    if (BruteWhiteMates(b, plies - 2))
        return true;
    for (const TBruteMove& m : BruteMoves(b, false)) {
        const TBrutePosition a = BruteAfter(b, m);
        if (!BruteBlackInCheck(a))
            continue;
        bool bAllMated = true;
        for (const TBruteMove& r : BruteMoves(a, true))
            if (!BruteMatesByChecks(BruteAfter(a, r), plies - 2)) {
                bAllMated = false;
                break;
            }
        if (bAllMated)
            return true;
    }
    return false;
}

// Mate in three, Kb3-c4 (the table's), with no shorter mate; Black's king shuffles b6-a6.
constexpr const char* KING_WALK = "8/6Q1/1k6/8/8/1K3R2/8/8 w - - 0 1";
// The same after Kb3-c4 Kb6-a6.
constexpr const char* KING_WALK_AFTER_KEY = "8/6Q1/k7/8/2K5/5R2/8/8 w - - 0 1";

struct FindMateFFMTest : ::testing::Test, TFFMNodeSetup {
};

} // namespace

TEST_F(FindMateFFMTest, ShortPliesAnswerTheMateInOneOrTwoOfTheirReach)
{
    // Rh8 mates at once; with the king on c6 only a quiet move mates in two.
    const struct {
        const char* m_sFen;
        uint16_t m_shPlies;
        uint16_t m_shBudget;
    } cases[] = {
        {"k7/8/1K6/8/8/8/8/7R w - - 0 1", 1, ROOT_BUDGET}, {"k7/8/1K6/8/8/8/8/7R w - - 0 1", 5, 1},
        {"k7/8/2K5/8/8/8/8/7R w - - 0 1", 1, ROOT_BUDGET}, {"k7/8/2K5/8/8/8/8/7R w - - 0 1", 3, ROOT_BUDGET},
        {"k7/8/2K5/8/8/8/8/7R w - - 0 1", 9, 1},           {"k7/8/2K5/8/8/8/8/7R w - - 0 1", 9, 2},
        {"k7/8/3K4/8/8/8/8/7R w - - 0 1", 9, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.m_sFen) + " plies " + std::to_string(c.m_shPlies) + " budget " + std::to_string(c.m_shBudget));
        SetUpSearch(c.m_sFen, c.m_shPlies, 3);
        const int reach = std::min<int>(2 * c.m_shBudget - 1, c.m_shPlies);
        const bool bMate = BruteWhiteMates(BruteFrom(root), reach);
        EXPECT_EQ(Search<3>(&root, c.m_shBudget), bMate ? RESULT_MATE : RESULT_NO_MATE);
        EXPECT_EQ(Search<0>(&root, c.m_shBudget), bMate ? RESULT_MATE : RESULT_NO_MATE);
    }
}

TEST_F(FindMateFFMTest, BudgetTwoSearchesACopyHeldToThreePlies)
{
    // A node with 9 plies left in the stack, its previous board the root.
    SetUpSearch("k7/8/2K5/8/8/8/8/7R w - - 0 1", 11, 3);
    TChessboard* node = &context.m_pBoards[10];
    *node = root;
    node->m_shPliesLeft = 9;
    node->m_pPrevious = &root;
    const TChessboard before = *node;
    ASSERT_FALSE(node->HasWhiteMateInOne());
    EXPECT_EQ(Search<3>(node, 2), RESULT_MATE);
    const TChessboard& copy = context.m_pBoards[9];
    EXPECT_EQ(copy.m_shPliesLeft, 3);
    EXPECT_EQ(copy.m_pPrevious, &root);
    EXPECT_FALSE(copy.OwnsAnalysisContext());
    EXPECT_EQ(std::memcmp(node->m_cFields, before.m_cFields, 64), 0);
    EXPECT_EQ(node->m_shPliesLeft, 9);
    EXPECT_EQ(node->m_pPrevious, &root);
    // Nothing is left for the display to follow into the finished frame.
    EXPECT_EQ(context.m_Pass.m_pPlyMoveList[9], nullptr);
}

TEST_F(FindMateFFMTest, MatesAreRealAndKindZeroPlaysOnlyChecks)
{
    // With budgets that leave the full-length mates to the White loop: every mate of a kind is
    // a mate of the exhaustive search and of the independent move generator; a kind-0 mate is
    // one by checks alone past its pre-check; the short tables' mates are found.
    int mates = 0, quietOnly = 0, byTheLoop = 0;
    for (const TTableLine& line : ReadMateTable()) {
        if (line.m_nMoves > 3)
            continue;
        const uint16_t plies = static_cast<uint16_t>(2 * line.m_nMoves - 1);
        const uint16_t budget = LoopBudget(plies);
        SCOPED_TRACE(line.m_sFen + " #" + std::to_string(line.m_nMoves));
        SetUpSearch(line.m_sFen, plies, 0);
        const bool bExhaustive = FindMate(&root, false) == RESULT_MATE;
        ASSERT_EQ(bExhaustive, line.m_bMate);
        const bool bByChecks = BruteMatesByChecks(BruteFrom(root), plies);
        const bool bShorter = plies > 3 && BruteWhiteMates(BruteFrom(root), plies - 2);
        SetUpSearch(line.m_sFen, plies, 0);
        const int8_t kind0 = Search<0>(&root, budget);
        EXPECT_TRUE(kind0 == RESULT_NO_MATE || bByChecks);
        if (line.m_bMate && !bByChecks)
            ++quietOnly;
        if (kind0 == RESULT_MATE && plies > 3 && !bShorter)
            ++byTheLoop;
        SetUpSearch(line.m_sFen, plies, 3);
        const int8_t kind3 = Search<3>(&root, budget);
        SetUpSearch(line.m_sFen, plies, 9);
        const int8_t kind9 = Search<9>(&root, budget);
        for (const int8_t r : {kind0, kind3, kind9})
            EXPECT_TRUE(r == RESULT_NO_MATE || (r == RESULT_MATE && line.m_bMate));
        if (line.m_bMate && line.m_nMoves <= 2) {
            EXPECT_EQ(kind3, RESULT_MATE);
            EXPECT_EQ(kind9, RESULT_MATE);
        }
        mates += kind9 == RESULT_MATE;
    }
    EXPECT_GT(mates, 10);
    EXPECT_GT(quietOnly, 0); // some mates kind 0 must not see
    EXPECT_GT(byTheLoop, 0); // some kind-0 mates its checks found, not its pre-check
}

TEST_F(FindMateFFMTest, ARepetitionAfterWhitesMoveDropsIt)
{
    // Kb3-c4 Kb6-a6 Kc4-b3 Ka6-b6: the node is the root again, and the key Kb3-c4 would repeat
    // the position after the first move. Without the earlier occurrence in the solve it mates
    // in three, beyond the pre-check's two moves.
    for (const bool bInSolve : {true, false}) {
        SCOPED_TRACE(bInSolve);
        SetUpSearch(KING_WALK, 9, 3);
        TChessboard* node = Line({"b3c4", "b6a6", "c4b3", "a6b6"});
        ASSERT_NE(node, nullptr);
        ASSERT_FALSE(BruteWhiteMates(BruteFrom(*node), 3));
        if (!bInSolve)
            problem.m_shSolvePlies = 5;
        PresetOnly("b3c4");
        EXPECT_EQ(Search<3>(node, LoopBudget(5)), bInSolve ? RESULT_NO_MATE : RESULT_MATE);
    }
}

TEST_F(FindMateFFMTest, ARepetitionAfterBlacksReplyRefutesTheWhiteMove)
{
    // Kc4-b3 Kb6-a6... from the position after the key: the node is the key's position, and
    // the key Kb3-c4 meets Kb6-a6, the root again. Counted, that reply refutes the key outright.
    int8_t results[2];
    for (const bool bInSolve : {true, false}) {
        SetUpSearch(KING_WALK_AFTER_KEY, 7, 3);
        TChessboard* node = Line({"c4b3", "a6b6"});
        ASSERT_NE(node, nullptr);
        if (!bInSolve)
            problem.m_shSolvePlies = 5;
        PresetOnly("b3c4");
        results[bInSolve] = Search<3>(node, LoopBudget(5));
    }
    EXPECT_EQ(results[1], RESULT_NO_MATE);
    EXPECT_EQ(results[0], RESULT_MATE);
}

TEST_F(FindMateFFMTest, EngineControlEndsOrLetsThroughTheNode)
{
    const char* fen = "k7/8/2K5/8/8/8/8/7R w - - 0 1"; // mate in two, searched with 5 plies
    const auto run = [&](auto&& setUp) {
        SetUpSearch(fen, 5, 3);
        setUp();
        return Search<3>(&root);
    };
    // A skip one ply above the node brings the abandoned move back as refuted, deeper as open.
    EXPECT_EQ(run([&] { WriteSkipRequest(&problem, -1, 6, 0); }), RESULT_MATE);
    EXPECT_EQ(run([&] { WriteSkipRequest(&problem, -1, 8, 0); }), RESULT_NO_MATE);
    EXPECT_EQ(run([&] { WriteEngineState(&problem, SCHEDULER_STOP, -1); }), RESULT_NO_MATE);
    EXPECT_EQ(run([&] { context.m_Control.m_cThreadControl = 2; }), RESULT_NO_MATE);
    // Addressed to another thread: nothing happens here.
    EXPECT_EQ(run([&] { WriteEngineState(&problem, SCHEDULER_STOP, 7); }), RESULT_MATE);
    EXPECT_EQ(run([&] { WriteEngineState(&problem, SCHEDULER_WAIT, 7); }), RESULT_MATE);
    // A skip at the node's own ply is served at its first poll: the saved state comes back and
    // the node searches as it would have.
    for (const uint8_t reorder : {0, 1, 2}) {
        SCOPED_TRACE(int(reorder));
        EXPECT_EQ(run([&] { WriteSkipRequest(&problem, -1, 5, reorder); }), RESULT_MATE);
        EXPECT_EQ(TEngineStateView::Read(problem).m_cState, SCHEDULER_RUN);
    }
}

TEST_F(FindMateFFMTest, ThePeekedListCarriesTheEnPassantMarkOfTheMoveMade)
{
    // No mate at all, so the node leaves its loop only through a poll. The skip at the node's
    // own ply is served at its first poll (the budget keeps the pre-check within three plies,
    // where nothing polls) and puts back the pause it saved: the first move is made, and the
    // search is held at the next poll, its list still in place for the peek.
    SetUpSearch("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", 5, 5);
    TMove dealt[2] = {ParseMove("e5d6"), ParseMove("e1d1")};
    dealt[0].m_cValue = dealt[1].m_cValue = 77; // their ordering scores
    context.m_Control.m_cPresetMovesPending = 2;
    context.m_Control.m_cPresetMoveCount = 2;
    context.m_Control.m_pPresetMoves = dealt;
    const uint16_t p = root.m_shPliesLeft;
    context.m_Pass.m_cPlyMoveIndex[p] = NO_MOVE_UNDER_ANALYSIS;
    WriteEngineState(&problem, SCHEDULER_WAIT, -1);
    WriteSkipRequest(&problem, -1, p, 0);
    std::thread search([&] { Search<5>(&root, LoopBudget(p)); });
    bool bMade = false;
    // Only a rescue: a search that never makes the move must not hang the test.
    for (int k = 0; k < 5000 && !bMade; ++k) {
        bMade = RelaxedLoad(context.m_Pass.m_cPlyMoveIndex[p]) == 0;
        if (!bMade)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    TMove peeked{};
    if (bMade)
        peeked = RelaxedLoad(context.m_Pass.m_pPlyMoveList[p])[0];
    WriteEngineState(&problem, SCHEDULER_STOP, -1);
    search.join();
    ASSERT_TRUE(bMade);
    EXPECT_EQ(peeked.m_cFrom, Field("e5"));
    EXPECT_EQ(peeked.m_cTo, Field("d6"));
    EXPECT_EQ(peeked.m_cValue, 1);
}

TEST_F(FindMateFFMTest, SkipServiceRestoresTheSavedStateButNeverAStop)
{
    SetUpSearch("k7/8/2K5/8/8/8/8/7R w - - 0 1", 5, 3);
    WriteEngineState(&problem, SCHEDULER_WAIT, 4);
    WriteSkipRequest(&problem, -1, 2, 1);
    ServeSkipAfterCall(root);
    EXPECT_EQ(TEngineStateView::Read(problem).m_cState, SCHEDULER_WAIT);
    EXPECT_EQ(TEngineStateView::Read(problem).m_nThread, 4);
    // Not below the node: left alone.
    WriteSkipRequest(&problem, -1, 5, 1);
    ServeSkipAfterCall(root);
    EXPECT_EQ(TEngineStateView::Read(problem).m_cState, SCHEDULER_SWITCH);
    WriteEngineState(&problem, SCHEDULER_STOP, -1);
    ServeSkipAfterCall(root);
    EXPECT_EQ(TEngineStateView::Read(problem).m_cState, SCHEDULER_STOP);
}

namespace {

struct FindMateFFMLogTest : FindMateFFMTest {
    const uint32_t m_nNumber = LogProblemNumber(67);
    const std::string m_sLog = MovesLogName(m_nNumber);
    FindMateFFMLogTest()
    {
        problem.m_nNumber = m_nNumber;
        std::remove(m_sLog.c_str());
    }
    ~FindMateFFMLogTest() override { std::remove(m_sLog.c_str()); }
    std::vector<std::string> Lines() const { return ReadLines(m_sLog); }
};

} // namespace

TEST_F(FindMateFFMLogTest, TheLoggingMemberDecidesAsTheOther)
{
    int searched = 0;
    for (const TTableLine& line : ReadMateTable()) {
        if (line.m_nMoves > 3)
            continue;
        const uint16_t plies = static_cast<uint16_t>(2 * line.m_nMoves - 1);
        SCOPED_TRACE(line.m_sFen);
        SetUpSearch(line.m_sFen, plies, 3);
        const int8_t plain = Search<3>(&root);
        SetUpSearch(line.m_sFen, plies, 3);
        EnableLog();
        EXPECT_EQ((Search<3, true>(&root)), plain);
        CloseLog();
        ++searched;
    }
    EXPECT_GE(searched, 10);
    EXPECT_GT(Lines().size(), 20u);
}

TEST_F(FindMateFFMLogTest, ShortPliesTellWhichLimitEndedTheLine)
{
    // Below the root's first reply: the node's result line carries the reply's number.
    SetUpSearch("k7/8/2K5/8/8/8/1R6/8 w - - 0 1", 7, 3);
    TChessboard* node = Line({"b2b3", "a8a7"});
    ASSERT_NE(node, nullptr);
    ASSERT_FALSE(node->HasWhiteMateInOne());
    EnableLog();
    OpenMovesLog(context); // a result line goes only into a file the thread holds
    EXPECT_EQ((Search<3, true>(node, 1)), RESULT_NO_MATE); // the budget ended it
    CloseLog();
    const std::vector<std::string> lines = Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("1 ...end of FindForcedMate depth"), std::string::npos) << lines.back();
}

TEST_F(FindMateFFMLogTest, AMatingMoveIsFollowedByItsMateLine)
{
    // One full move below the pass root (its lines numbered 2), the key of the mate in three
    // is searched by the White loop: its move line comes first, its mate line last.
    SetUpSearch(KING_WALK, 5, 3);
    TChessboard* node = &context.m_pBoards[6];
    *node = root;
    node->m_shPliesAtRoot = 7;
    node->m_pPrevious = nullptr;
    PresetOnly("b3c4");
    EnableLog();
    EXPECT_EQ((Search<3, true>(node, LoopBudget(5))), RESULT_MATE);
    CloseLog();
    const std::vector<std::string> lines = Lines();
    ASSERT_GE(lines.size(), 3u);
    const auto key = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("2.Kb3-c4") != std::string::npos; });
    ASSERT_NE(key, lines.end());
    EXPECT_NE(lines.back().find("2.mate"), std::string::npos) << lines.back();
    // Between them the replies' lines, each mated.
    EXPECT_EQ(std::count_if(key, lines.end(), [](const std::string& l) { return l.find("2 ...mate") != std::string::npos; }), 3);
    for (auto k = key + 1; k + 1 < lines.end(); ++k)
        EXPECT_EQ(k->find("2.mate"), std::string::npos) << *k;
}

namespace {

// A node in the stack slot a split expects, with t threads per level.
struct FindMateFFMThreads : FindMateFFMTest {
    TChessboard* node = nullptr;
    TMove list[255];
    int count = 0;
    void SetUpNode(const std::string& fen, uint16_t plies, uint8_t kind, int threadsPerLevel)
    {
        SetUpSearch(fen, plies, kind);
        root.m_shPliesAtRoot = static_cast<uint16_t>(plies + 10);
        node = &context.m_pBoards[plies + 1];
        *node = root;
        node->m_pPrevious = nullptr;
        context.m_Pass.m_pRootBoard = node;
        context.m_Pass.m_pOwnerBoard = &root;
        context.m_Control.m_cThreadsPerLevel = static_cast<uint8_t>(threadsPerLevel);
        count = node->GenerateAllWhiteMoves(list);
    }
};

} // namespace

TEST_F(FindMateFFMThreads, WorkersOfRealInstancesAnswerTheMateInThree)
{
    for (const TTableLine& line : ReadMateTable()) {
        if (line.m_nMoves != 3)
            continue;
        SCOPED_TRACE(line.m_sFen);
        // Dealt every White move, the workers' top nodes try them all, and the nodes below them
        // (three plies) search exhaustively: the split answers the mate in three.
        SetUpNode(line.m_sFen, 5, 3, 4);
        EXPECT_EQ((StartMultithreadingLevelFFM<3, false, -1, true, false, 9>(node, static_cast<uint8_t>(count), list, 0x7FFF)),
                  line.m_bMate ? RESULT_MATE : RESULT_NO_MATE);
    }
}

TEST_F(FindMateFFMThreads, ASplitOfTheKindTwoRootIsSearchedByTheNode)
{
    // No dispatcher serves its workers' depth: the split answers "not split", never an
    // unsearched "no mate", and the node itself gives the answer.
    SetUpNode("k7/8/1K6/8/8/8/8/7R w - - 0 1", 5, 2, 3);
    EXPECT_EQ((StartMultithreadingLevelFFM<2, false, -1, true, false, -11>(node, static_cast<uint8_t>(count), list, 0x7FFF)),
              RESULT_NOT_SPLIT);
    SetUpNode("k7/8/1K6/8/8/8/8/7R w - - 0 1", 5, 2, 3);
    EXPECT_EQ((FindMateFFM<2, false, -1, true, false, -11>(node, 0x7FFF)), RESULT_MATE);
}

// The nodes with 11 plies left that report progress, by the analysis context they run in; a
// worker runs in a context of its own. Once more contexts than one level's workers have
// reported, the search is stopped.
std::mutex g_NestedLock;
std::set<const TAnalysisContext*> g_NestedContexts;
const TAnalysisContext* g_pNestedTop = nullptr;
size_t g_nNestedStopAt = 0;
std::atomic<int> g_NestedReports{0};
void NoteNestedWorker(TChessboard* board, const char*)
{
    if (!board)
        return;
    std::lock_guard<std::mutex> lock(g_NestedLock);
    if (board->m_pAnalysisContext != g_pNestedTop)
        g_NestedContexts.insert(board->m_pAnalysisContext);
    if (g_NestedContexts.size() >= g_nNestedStopAt || ++g_NestedReports > 5000)
        WriteEngineState(board->m_pProblem, SCHEDULER_STOP, -1);
}

TEST_F(FindMateFFMThreads, ANestedFanOutOfRealNodesSplitsAgainAndEnds)
{
    // Three levels, two threads a level: the node (15 plies, one full move below the line's
    // root) splits, and the nodes two plies below its workers' top nodes split again. Queen
    // against rook, no mate: the search is stopped once the nested workers' nodes report.
    SetUpNode("3r3k/8/8/8/8/8/8/KQ6 w - - 0 1", 15, 0, 2);
    node->m_shPliesAtRoot = 17;
    problem.m_cMultithreadingLevels = 3;
    g_NestedContexts.clear();
    g_pNestedTop = &context;
    g_nNestedStopAt = 3;
    g_NestedReports = 0;
    const TSearchProgressCallback previous = g_pProgressCallback.load();
    SetSearchProgressCallback(NoteNestedWorker);
    const int8_t result = FindMateFFM<0, false, -1, true, false, 9>(node, 0x7FFF);
    SetSearchProgressCallback(previous);
    EXPECT_EQ(result, RESULT_NO_MATE);
    EXPECT_GE(g_NestedContexts.size(), 3u) << g_NestedReports.load() << " reports";
}

TEST_F(FindMateFFMTest, AfterTheQueenIsTakenTheExhaustiveSearchMayStillMate)
{
    // Kind 0, nine plies, a budget of three moves: Rxh8+ Ka7 leaves a mate in four, beyond the
    // reply's budget. With the queen taken the fallback's exhaustive search of the reply's
    // plies finds it; the same check without a capture does not bring the fallback in.
    const char* withQueen = "k6q/8/3K4/8/8/8/8/5B1R w - - 0 1";
    const char* withoutQueen = "k7/8/3K4/8/8/8/8/5B1R w - - 0 1";
    SetUpSearch(withQueen, 9, 0);
    ASSERT_FALSE(BruteWhiteMates(BruteFrom(root), 3));
    for (const char* escape : {"a8a7", "a8b7"}) {
        SCOPED_TRACE(escape);
        TChessboard* reply = Line({"h1h8", escape});
        ASSERT_NE(reply, nullptr);
        const TBrutePosition escaped = BruteFrom(*reply);
        ASSERT_FALSE(BruteWhiteMates(escaped, 3));
        ASSERT_TRUE(BruteWhiteMates(escaped, 7));
    }
    SetUpSearch(withQueen, 9, 0);
    context.m_Heuristics.m_cBlockedFigureCount = 0;
    EXPECT_EQ(Search<0>(&root, 3), RESULT_MATE);
    EXPECT_EQ(context.m_Heuristics.m_cBlockedFigureCount, 0);
    SetUpSearch(withoutQueen, 9, 0);
    ASSERT_FALSE(BruteMatesByChecks(BruteFrom(root), 5));
    EXPECT_EQ(Search<0>(&root, 3), RESULT_NO_MATE);
}

TEST_F(FindMateFFMTest, TheKindTwoSiblingSearchFollowsACapturedBlackQueen)
{
    const struct {
        const char* m_sFen;
        const char* m_sWhite;
        const char* m_sBlack;
        bool m_bFallback;
        bool m_bDue;
    } cases[] = {
        {"k6q/8/2K5/8/8/8/8/5B1R w - - 0 1", "h1h8", "a8a7", true, true},  // the queen taken
        {"k6q/8/2K5/8/8/8/8/5B1R w - - 0 1", "h1h8", "a8a7", false, false}, // fallback off
        {"k6r/8/2K5/8/8/8/8/5B1R w - - 0 1", "h1h8", "a8a7", true, false},  // a rook taken
        {"k7/8/2K5/8/8/8/8/5B1R w - - 0 1", "h1h8", "a8a7", true, false},   // nothing taken
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.m_sFen) + (c.m_bFallback ? " fallback" : ""));
        SetUpSearch(c.m_sFen, 9, 7);
        context.m_Control.m_bEnableHeuristicsFallback = c.m_bFallback;
        TChessboard* node = Line({c.m_sWhite, c.m_sBlack});
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(IsKindTwoSiblingSearchDue(*node), c.m_bDue);
        EXPECT_FALSE(IsKindTwoSiblingSearchDue(root)); // no board before the root
    }
}

TEST_F(FindMateFFMLogTest, AReplyLeftOpenAfterKnightChecksIsRetriedAsKindThree)
{
    // Three moves and no mate in two for the pre-check: the replies' nodes search exhaustively,
    // so kind 0 answers as the independent generator, with the retry or without. The retry runs
    // only where the line repeats after eight pairs of White checks with a knight: a line of
    // copies of the node stands for them (every White move a knight check on a1, every Black
    // move to h5). The retried replies' second subtrees
    // show in the moves log, and the pass's kind is back afterwards.
    const char* fen = "k7/8/3K4/8/8/8/8/N4B1R w - - 0 1";
    size_t lines[2];
    for (const bool bRepeats : {false, true}) {
        SCOPED_TRACE(bRepeats);
        SetUpSearch(fen, 7, 0);
        std::vector<TChessboard> line;
        LayKnightCheckLine(line, bRepeats);
        ASSERT_EQ(root.IsRepetitionAfterWhiteKnightChecks(8), bRepeats);
        ASSERT_FALSE(BruteWhiteMates(BruteFrom(root), 3));
        const int8_t expected = BruteMatesByChecks(BruteFrom(root), 5) ? RESULT_MATE : RESULT_NO_MATE;
        std::remove(m_sLog.c_str());
        EnableLog();
        EXPECT_EQ((Search<0, true>(&root, LoopBudget(5))), expected);
        CloseLog();
        EXPECT_EQ(context.m_Control.m_cFindForcedMateKind, 0);
        lines[bRepeats] = Lines().size();
        root.m_pPrevious = nullptr;
    }
    EXPECT_GT(lines[1], lines[0]);
}

// An empty candidate list records its reason in every member, with or without the log.
TEST_F(FindMateFFMLogTest, AnEmptyCandidateListRecordsItsReasonWhenLogging)
{
    // White is stalemated: kind 3 builds from every move and finds none. The reason is the log's:
    // the member without the log leaves the one already there.
    constexpr int32_t UNTOUCHED = 7;
    for (const bool bLog : {false, true}) {
        SCOPED_TRACE(bLog ? "logging" : "plain");
        SetUpSearch("k7/8/8/8/8/1q6/8/K7 w - - 0 1", 7, 3);
        context.m_Control.m_nDoubtfulReason = UNTOUCHED;
        if (bLog)
            EnableLog();
        EXPECT_EQ(bLog ? (Search<3, true>(&root)) : Search<3>(&root), RESULT_NO_MATE);
        if (bLog)
            CloseLog();
        EXPECT_EQ(context.m_Control.m_nDoubtfulReason, bLog ? static_cast<int32_t>(SH_FINDFORCEDMATE) : UNTOUCHED);
    }
}
