// The FindForcedMate root-move loops: which loop the selectors pick, the answer for one root
// move (cross-checked with a brute-force search), engine control before the move, the
// repetition tests, the queen-capture search of kinds 7-9, the register store of a root mate
// and the moves log of the logging loops.
#include "board/search_results.h"
#include "board/special_heuristic_bits.h"
#include "platform/relaxed.h"
#include "search/engine_control.h"
#include "search/moves_logger.h"
#include "search/node/search_internal.h"
#include "search/search_setup.h"
#include "search_template/find_mate_root_ffm.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// A board that no loop writes: the slot of the root's plies left keeps it unless a move is made.
constexpr uint16_t UNTOUCHED = 0xBEEF;

struct RootLoop : ::testing::Test, TSearchSetup {
    TMove preset[MAX_MOVES];
    TChessboard* start = &root; // the board the loop runs on

    void SetUp() override { WriteEngineState(&problem, SCHEDULER_RUN, -1); }

    void Start(const std::string& fen, uint16_t plies)
    {
        SetUpFen(fen, plies);
        start = &root;
        context.m_Pass.m_shThreadNumber = 0;
        context.m_Control.m_cThreadControl = 0;
        context.m_Control.m_cSchedulerStopCount = 0;
    }
    // The loop takes the list from the context instead of its builder.
    void Preset(std::initializer_list<const char*> moves)
    {
        int n = 0;
        for (const char* m : moves)
            preset[n++] = ParseMove(m);
        context.m_Control.m_cPresetMovesPending = 1;
        context.m_Control.m_cPresetMoveCount = static_cast<uint8_t>(n);
        context.m_Control.m_pPresetMoves = preset;
    }
    void MarkSlot() { context.m_pBoards[start->m_shPliesLeft].m_shPliesLeft = UNTOUCHED; }
    bool SlotUntouched() const { return context.m_pBoards[start->m_shPliesLeft].m_shPliesLeft == UNTOUCHED; }

    template <uint8_t nKind, int8_t nVerify = 0, bool bLog = false>
    uint8_t Run(const char* move)
    {
        context.m_Control.m_FFMRootMove = ParseMove(move);
        return FindMateRootFFM<nKind, nVerify, bLog>(start, ROOT_FFM_BUDGET);
    }
};

// ---- Selection ----

struct SelectionCase {
    int8_t m_cWith;      // "FFM with other heuristics": 1 Yes, 0 No, others Partially
    uint8_t m_bEdgePass; // preliminary edge pass
    uint8_t m_bCustom;
    uint8_t m_cKind;
    int m_nVerify; // the loop expected; 2: none
};

template <bool bLog>
TFindMateRootFFM Expected(uint8_t kind, int verify)
{
#define VELMORA_EXPECTED(k, vh, log)                                                                                   \
    if (kind == (k) && verify == (vh))                                                                                 \
        return &FindMateRootFFM<k, vh, log>;
    VELMORA_ROOT_FFM_COPIES(VELMORA_EXPECTED, bLog)
#undef VELMORA_EXPECTED
    return nullptr;
}

TEST_F(RootLoop, SelectorsPickTheLoopOfKindAndVerifyValueInBothFlavours)
{
    const SelectionCase cases[] = {
        {1, 0, 0, 7, 1},   {-1, 0, 1, 4, 1}, {0, 1, 0, 2, 1}, {1, 1, 1, 9, 1}, {2, 0, 0, 5, -1}, {-1, 0, 0, 8, -1},
        {-7, 0, 0, 0, -1}, {0, 0, 0, 0, 0},  {0, 0, 0, 3, 0}, {0, 0, 0, 9, 0}, {0, 0, 0, 10, 2}, {1, 1, 0, 255, 2},
    };
    for (const SelectionCase& s : cases) {
        context.m_Heuristics.m_cFFMWithOtherHeuristics = s.m_cWith;
        context.m_Heuristics.m_bFFMPreliminaryEdgePass = s.m_bEdgePass;
        context.m_Heuristics.m_bFFMCustom = s.m_bCustom;
        context.m_Control.m_cFindForcedMateKind = s.m_cKind;
        SCOPED_TRACE(::testing::Message() << "with " << int(s.m_cWith) << " edge " << int(s.m_bEdgePass) << " custom "
                                          << int(s.m_bCustom) << " kind " << int(s.m_cKind));
        EXPECT_EQ(GetFindMateRootFFM<false>(context), Expected<false>(s.m_cKind, s.m_nVerify));
        EXPECT_EQ(GetFindMateRootFFM<true>(context), Expected<true>(s.m_cKind, s.m_nVerify));
        if (s.m_nVerify == 2) {
            EXPECT_EQ(GetFindMateRootFFM<false>(context), nullptr);
        }
    }
}

TEST_F(RootLoop, KindAboveNineRunsNoLoop)
{
    Start("6k1/8/6K1/8/8/8/8/R7 w - - 0 1", 3);
    Preset({"a1a8"});
    context.m_Control.m_FFMRootMove = ParseMove("a1a8");
    MarkSlot();
    for (uint8_t kind : {10, 255}) {
        context.m_Control.m_cFindForcedMateKind = kind;
        EXPECT_EQ(SelectFindMateRootFFM<false>(&root), 0);
        EXPECT_EQ(SelectFindMateRootFFM<true>(&root), 0);
    }
    EXPECT_TRUE(SlotUntouched());
    EXPECT_NE(context.m_Control.m_cPresetMovesPending, 0); // nothing consumed the list
    context.m_Control.m_cFindForcedMateKind = 3;
    EXPECT_EQ(SelectFindMateRootFFM<false>(&root), 1);
    EXPECT_EQ(context.m_Control.m_cPresetMovesPending, 0);
    // The selector only picks and runs: it counts nothing in the problem either.
    EXPECT_EQ(problem.Solving().m_nFindMateRootFFMCalls.load(), 0u);
}

// ---- One root move ----

TEST_F(RootLoop, RootMoveOutsideTheListGivesNoMateWithoutAMove)
{
    Start("6k1/8/6K1/8/8/8/8/R7 w - - 0 1", 3);
    Preset({"a1b1", "a1a2"});
    MarkSlot();
    EXPECT_EQ(Run<3>("a1a8"), 0);
    EXPECT_TRUE(SlotUntouched());
    EXPECT_EQ(context.m_Control.m_cPresetMovesPending, 0);

    // An empty preset list, and kind 0's own list for a move that does not give check.
    Preset({});
    EXPECT_EQ(Run<3>("a1a8"), 0);
    EXPECT_TRUE(SlotUntouched());
    Preset({"a1a2"});
    EXPECT_EQ(Run<0>("a1a2"), 0);
}

TEST_F(RootLoop, SameFieldsWithOtherValueByteAreTheRootMove)
{
    Start("6k1/8/6K1/8/8/8/8/R7 w - - 0 1", 3);
    Preset({"a1a8"});
    preset[0].m_cValue = 77;
    EXPECT_EQ(Run<3>("a1a8"), 1);
}

// The loop's budget is not passed on: a budget of 0, 2 or the selector's gives the same answer
// for the key of every mate in three.
TEST_F(RootLoop, TheBudgetChangesNoAnswer)
{
    int keys = 0;
    for (const TTableLine& line : ReadMateTable()) {
        if (!line.m_bMate || line.m_nMoves != 3 || line.m_sKey.empty())
            continue;
        uint8_t results[3];
        const uint16_t budgets[3] = {0, 2, ROOT_FFM_BUDGET};
        for (int k = 0; k < 3; ++k) {
            Start(line.m_sFen, 7);
            ClearRegister();
            preset[0] = ParseMove(line.m_sKey.c_str());
            context.m_Control.m_cPresetMovesPending = 1;
            context.m_Control.m_cPresetMoveCount = 1;
            context.m_Control.m_pPresetMoves = preset;
            context.m_Control.m_FFMRootMove = preset[0];
            results[k] = FindMateRootFFM<3, 0, false>(&root, budgets[k]);
        }
        SCOPED_TRACE(line.m_sFen);
        EXPECT_EQ(results[0], results[2]);
        EXPECT_EQ(results[1], results[2]);
        keys += results[2];
    }
    EXPECT_GT(keys, 2);
}

namespace {

// What the first progress report below the root saw of the root list; it stops the search.
const TAnalysisContext* g_pPeekedContext = nullptr;
TChessProblem* g_pPeekedProblem = nullptr;
uint16_t g_shPeekedPly = 0;
int g_nPeekedValue = -1;

void PeekRootListAndStop(TChessboard* board, const char*)
{
    if (!board)
        return;
    if (g_nPeekedValue < 0) {
        const TMove* list = RelaxedLoad(g_pPeekedContext->m_Pass.m_pPlyMoveList[g_shPeekedPly]);
        g_nPeekedValue = list ? list[0].m_cValue : 1000;
    }
    WriteEngineState(g_pPeekedProblem, SCHEDULER_STOP, -1);
}

} // namespace

// A skip request at the root's ply swaps the task move forward and shows the loop's list there;
// the move made on that entry carries its en-passant mark, seen by the progress report of the
// search below it.
TEST_F(RootLoop, TheShownRootListCarriesTheEnPassantMarkOfTheMoveMade)
{
    Start("4k3/8/8/3pP3/8/8/8/QR2K3 w - d6 0 1", 13);
    const uint16_t P = root.m_shPliesLeft;
    Preset({"e1d1", "e5d6"});
    preset[0].m_cValue = preset[1].m_cValue = 77; // their ordering scores
    WriteEngineState(&problem, SCHEDULER_RUN, -1);
    WriteSkipRequest(&problem, 0, P, 1);
    g_pPeekedContext = &context;
    g_pPeekedProblem = &problem;
    g_shPeekedPly = P;
    g_nPeekedValue = -1;
    SetSearchProgressCallback(&PeekRootListAndStop);
    Run<3>("e5d6");
    SetSearchProgressCallback(nullptr);
    EXPECT_EQ(g_nPeekedValue, 1);
}

// Every White move of the position, one root move at a time, as the brute-force search sees it.
TEST_F(RootLoop, AnswersAgreeWithTheBruteForceSearchForEveryRootMove)
{
    int keys = 0, checked = 0;
    for (const TTableLine& line : ReadMateTable()) {
        if (!line.m_bMate || line.m_nMoves > 3)
            continue;
        const uint16_t plies = static_cast<uint16_t>(2 * line.m_nMoves - 1);
        Start(line.m_sFen, plies);
        TMove all[MAX_MOVES];
        const int n = root.GenerateAllWhiteMoves(all);
        const TBrutePosition brute = BruteFrom(root);
        for (int i = 0; i < n; ++i) {
            TBruteMove bm{};
            bool bFound = false;
            for (const TBruteMove& m : BruteMoves(brute, false))
                if (m.m_nFrom == all[i].m_cFrom && m.m_nTo == all[i].m_cTo &&
                    (ToMove(m).m_cPromotion & 0x1F) == (all[i].m_cPromotion & 0x1F)) {
                    bm = m;
                    bFound = true;
                }
            // The generator's list is pseudo-legal: an illegal move is refused, no mate.
            bool bMates = false;
            if (bFound) {
                const TBrutePosition after = BruteAfter(brute, bm);
                const std::vector<TBruteMove> replies = BruteMoves(after, true);
                if (replies.empty()) {
                    bMates = BruteBlackInCheck(after);
                } else {
                    bMates = plies >= 3;
                    for (const TBruteMove& r : replies)
                        if (bMates && !BruteWhiteMates(BruteAfter(after, r), plies - 2))
                            bMates = false;
                }
            }
            ClearRegister();
            context.m_Control.m_cPresetMovesPending = 1;
            context.m_Control.m_cPresetMoveCount = static_cast<uint8_t>(n);
            context.m_Control.m_FFMRootMove = all[i];
            TMove copy[MAX_MOVES];
            std::memcpy(copy, all, sizeof(TMove) * n);
            context.m_Control.m_pPresetMoves = copy;
            SCOPED_TRACE(line.m_sFen + " move " + std::to_string(all[i].m_cFrom) + "-" + std::to_string(all[i].m_cTo));
            EXPECT_EQ((FindMateRootFFM<3, 0, false>(&root, ROOT_FFM_BUDGET)), bMates ? 1 : 0);
            keys += bMates;
            ++checked;
        }
    }
    EXPECT_GT(keys, 5);
    EXPECT_GT(checked, 100);
}

TEST_F(RootLoop, KindZeroSearchesChecksOnlyAndStalemateIsNoMate)
{
    // Rb1-a1 threatens Ra8 mate but gives no check.
    Start("7k/8/6K1/8/8/8/8/1R6 w - - 0 1", 3);
    Preset({"b1a1"});
    EXPECT_EQ(Run<0>("b1a1"), 0);
    Preset({"b1a1"});
    EXPECT_EQ(Run<1>("b1a1"), 1);

    // Qg5-g6 leaves the black king on h8 no move: stalemate, not mate.
    Start("7k/5K2/8/6Q1/8/8/8/8 w - - 0 1", 3);
    Preset({"g5g6"});
    EXPECT_EQ(Run<4>("g5g6"), 0);
}

TEST_F(RootLoop, OnlyAMateAnswersAReply)
{
    // A knight cannot mate; under a special heuristic the search of the reply ends doubtful,
    // which leaves the reply unanswered.
    Start("6k1/8/6K1/8/8/8/8/N7 w - - 0 1", 7);
    root.m_nSpecialHeuristics = SH_KEEPKINGONTHEEDGE;
    root.m_nHeuristicParams = root.ComputeHeuristicParams();
    TChessboard* after = White(root, "a1b3");
    ASSERT_NE(after, nullptr);
    TChessboard* reply = Black(*after, "g8h8");
    ASSERT_NE(reply, nullptr);
    ASSERT_LT(FindMate<false>(reply, false), 0);
    Preset({"a1b3"});
    EXPECT_EQ(Run<3>("a1b3"), 0);
}

// ---- Engine control ----

TEST_F(RootLoop, StopsAndCancelsBeforeTheMoveAndIgnoresOtherThreads)
{
    Start("6k1/8/6K1/8/8/8/8/R7 w - - 0 1", 3);
    const struct {
        uint8_t m_cState;
        int32_t m_nThread;
        uint8_t m_cWorker;
        uint8_t m_cResult;
    } cases[] = {
        {SCHEDULER_STOP, -1, 0, 0}, {SCHEDULER_STOP, 0, 0, 0},   {4, -1, 0, 0},          {SCHEDULER_RUN, -1, 2, 0},
        {SCHEDULER_STOP, 5, 0, 1},  {SCHEDULER_WAIT, 5, 0, 1},   {SCHEDULER_SWITCH, 5, 0, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(::testing::Message() << "state " << int(k.m_cState) << " thread " << k.m_nThread << " worker "
                                          << int(k.m_cWorker));
        WriteEngineState(&problem, k.m_cState, k.m_nThread);
        context.m_Control.m_cThreadControl = k.m_cWorker;
        Preset({"a1a8"});
        MarkSlot();
        EXPECT_EQ(Run<3>("a1a8"), k.m_cResult);
        EXPECT_EQ(SlotUntouched(), k.m_cResult == 0);
    }
}

TEST_F(RootLoop, SkipRequestAboveTheRootEndsTheCallAndStaysPending)
{
    Start("6k1/8/6K1/8/8/8/8/R7 w - - 0 1", 5);
    for (uint16_t above : {1, 2, 5}) {
        WriteEngineState(&problem, SCHEDULER_RUN, -1);
        WriteSkipRequest(&problem, -1, static_cast<uint16_t>(5 + above), 0);
        Preset({"a1a2", "a1a8"});
        MarkSlot();
        EXPECT_EQ(Run<3>("a1a2"), above == 1 ? 1 : 0);
        EXPECT_TRUE(SlotUntouched());
        EXPECT_EQ(TEngineStateView::Read(problem).m_cState, SCHEDULER_SWITCH);
    }
}

TEST_F(RootLoop, SkipRequestAtTheRootIsServedAndTheSameMoveDecided)
{
    Start("6k1/8/6K1/8/8/8/8/R7 w - - 0 1", 3);
    TMove passList[6];
    const uint16_t P = root.m_shPliesLeft;
    for (uint8_t reorder : {0, 1, 2}) {
        SCOPED_TRACE(int(reorder));
        // A pause for another thread was in force when the skip was asked for: it comes back.
        WriteEngineState(&problem, SCHEDULER_WAIT, 7);
        WriteSkipRequest(&problem, 0, P, reorder);
        context.m_Pass.m_cPlyMoveCount[P] = 6;
        context.m_Pass.m_pPlyMoveList[P] = passList;
        Preset({"a1a2", "a1a3", "a1a4", "a1a8", "a1a5", "a1a6"});
        EXPECT_EQ(Run<3>("a1a8"), 1);
        const TEngineStateView v = TEngineStateView::Read(problem);
        EXPECT_EQ(v.m_cState, SCHEDULER_WAIT);
        EXPECT_EQ(v.m_nThread, 7);
        // The pass's own list is shown at the root's ply again.
        EXPECT_EQ(context.m_Pass.m_pPlyMoveList[P], passList);
        EXPECT_EQ(context.m_Pass.m_cPlyMoveCount[P], 6);
    }
}

TEST_F(RootLoop, ServedSkipBelowTheRootIsEndedAfterTheEntrySearch)
{
    // Ra1-a7 gives no mate; its one search runs with the request pending.
    Start("6k1/8/6K1/8/8/8/8/R7 w - - 0 1", 5);
    const struct {
        int32_t m_nThread;
        uint16_t m_shPly;
        bool m_bEnded;
    } cases[] = {{-1, 1, true}, {0, 2, true}, {-1, 5, false}, {-1, 7, false}, {9, 1, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(::testing::Message() << "thread " << k.m_nThread << " ply " << k.m_shPly);
        WriteEngineState(&problem, SCHEDULER_RUN, -1);
        WriteSkipRequest(&problem, k.m_nThread, k.m_shPly, 0);
        // The poll is passed by a request for another thread only; serve it from the entry's side.
        ServeSkipAfterCall(root);
        const bool bEnded = TEngineStateView::Read(problem).m_cState == SCHEDULER_RUN;
        EXPECT_EQ(bEnded, k.m_bEnded);
    }
}

// Thread tests: a pause or hold that another thread lifts.
struct RootLoopThreads : RootLoop {};

TEST_F(RootLoopThreads, PauseAndHoldWaitUntilLifted)
{
    Start("6k1/8/6K1/8/8/8/8/R7 w - - 0 1", 3);
    for (int variant = 0; variant < 2; ++variant) {
        if (variant == 0)
            WriteEngineState(&problem, SCHEDULER_WAIT, -1);
        else
            RelaxedStore(context.m_Control.m_cThreadControl, uint8_t{1});
        std::atomic<bool> bLifted{false};
        std::thread lifter([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            bLifted = true;
            if (variant == 0)
                WriteEngineState(&problem, SCHEDULER_RUN, -1);
            else
                RelaxedStore(context.m_Control.m_cThreadControl, uint8_t{0});
        });
        Preset({"a1a8"});
        EXPECT_EQ(Run<3>("a1a8"), 1);
        EXPECT_TRUE(bLifted.load());
        lifter.join();
    }
}

// ---- Repetition, queen capture, register ----

TEST_F(RootLoop, ReplyThatRestoresTheStartPositionGivesTheMoveUp)
{
    // From the start S (7 plies) Ra1-b1 Kg8-h8; now Rb1-a1 Kh8-g8 would bring S back, where
    // Ra8 mates.
    Start("6k1/8/6K1/8/8/8/8/R7 w - - 0 1", 7);
    TChessboard* s1 = White(root, "a1b1");
    ASSERT_NE(s1, nullptr);
    start = Black(*s1, "g8h8");
    ASSERT_NE(start, nullptr);
    Preset({"b1a1"});
    EXPECT_EQ(Run<1>("b1a1"), 0);

    // The same position as a start of its own: the root move mates.
    Start("7k/8/6K1/8/8/8/8/1R6 w - - 0 1", 5);
    Preset({"b1a1"});
    EXPECT_EQ(Run<1>("b1a1"), 1);
}

TEST_F(RootLoop, QueenJustCapturedLetsKindsSevenToNineAnswerWithoutARootList)
{
    // Ra1xa2 took the black queen, Kg8-h8; Ra8 mates from the loop's root.
    for (uint8_t fallback : {1, 0}) {
        Start("6k1/8/6K1/8/8/8/q7/R7 w - - 0 1", 9);
        context.m_Control.m_bEnableHeuristicsFallback = fallback;
        TChessboard* taken = White(root, "a1a2");
        ASSERT_NE(taken, nullptr);
        start = Black(*taken, "g8h8");
        ASSERT_NE(start, nullptr);
        SCOPED_TRACE(int(fallback));
        Preset({});
        EXPECT_EQ(Run<7>("a2a8"), fallback);
        EXPECT_EQ(context.m_Control.m_cPresetMovesPending, 0);
        Preset({});
        EXPECT_EQ((Run<9, 1, true>("a2a8")), fallback);
        // Kinds below 7 make no such search.
        Preset({});
        EXPECT_EQ(Run<6>("a2a8"), 0);
    }
}

TEST_F(RootLoop, RootMateIsRecordedOnlyWhenTheFieldsGiveThePosition)
{
    uint16_t mate = 0, noMate = 0;
    // Its own start: Rh1-h8 mates; the root goes into the register with its plies.
    Start("k7/8/1Q6/8/8/8/8/4K2R w K - 0 1", 11);
    Preset({"h1h8"});
    ASSERT_EQ(Run<0>("h1h8"), 1);
    ASSERT_TRUE(Register().FindMainTableItem(root, mate, noMate));
    EXPECT_EQ(mate, 11);

    // Reached by Rh2-h1: the fields show a castling right the line does not have.
    Start("k7/8/1Q6/8/8/7n/7R/4K3 w - - 0 1", 13);
    TChessboard* back = White(root, "h2h1");
    ASSERT_NE(back, nullptr);
    start = Black(*back, "h3g1");
    ASSERT_NE(start, nullptr);
    ClearRegister();
    Preset({"h1h8"});
    EXPECT_EQ(Run<0>("h1h8"), 1);
    EXPECT_FALSE(Register().FindMainTableItem(*start, mate, noMate));

    // Fewer than 10 plies at the root: not stored, still a mate.
    Start("k7/8/1Q6/8/8/8/8/4K2R w K - 0 1", 9);
    ClearRegister();
    Preset({"h1h8"});
    EXPECT_EQ(Run<0>("h1h8"), 1);
    EXPECT_FALSE(Register().FindMainTableItem(root, mate, noMate));
}

// ---- Moves log ----

struct RootLoopLog : RootLoop {
    const uint32_t m_nNumber = LogProblemNumber(69);
    const std::string m_sLog = MovesLogName(m_nNumber);

    RootLoopLog()
    {
        problem.m_nNumber = m_nNumber;
        std::remove(m_sLog.c_str());
    }
    ~RootLoopLog() override
    {
        CloseLog();
        std::remove(m_sLog.c_str());
    }
    std::vector<std::string> Lines()
    {
        CloseLog();
        std::vector<std::string> lines;
        std::ifstream in(m_sLog);
        for (std::string l; std::getline(in, l);)
            if (!l.empty() && l[0] == '\t')
                lines.push_back(l);
        return lines;
    }
};

TEST_F(RootLoopLog, LoggingLoopsDecideAsTheOthers)
{
    for (const TTableLine& line : ReadMateTable()) {
        if (line.m_nMoves > 2 || line.m_sKey.empty())
            continue;
        const uint16_t plies = static_cast<uint16_t>(2 * line.m_nMoves - 1);
        for (const char* move : {line.m_sKey.c_str(), "e1e2"}) {
            uint8_t answers[2];
            for (int log = 0; log < 2; ++log) {
                Start(line.m_sFen, plies);
                if (log)
                    EnableLog();
                TMove all[MAX_MOVES];
                const int n = root.GenerateAllWhiteMoves(all);
                context.m_Control.m_cPresetMovesPending = 1;
                context.m_Control.m_cPresetMoveCount = static_cast<uint8_t>(n);
                context.m_Control.m_pPresetMoves = all;
                answers[log] = log ? Run<2, -1, true>(move) : Run<2, -1, false>(move);
                CloseLog();
            }
            EXPECT_EQ(answers[0], answers[1]) << line.m_sFen << " " << move;
        }
    }
}

TEST_F(RootLoopLog, RootLinesOfAMateAndOfAFailedMove)
{
    // Rh1-h8 mates at once: the move line, then the mate line.
    Start("k7/8/1Q6/8/8/8/8/4K2R w K - 0 1", 3);
    EnableLog();
    Preset({"h1h8"});
    ASSERT_EQ((Run<0, 0, true>("h1h8")), 1);
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("\t1.", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("Pass"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "\t1.mate");

    // Ra1-a7 leaves the black king two replies: each is logged two tabs deep, and no result line
    // follows the failed move.
    std::remove(m_sLog.c_str());
    Start("6k1/8/6K1/8/8/8/8/R7 w - - 0 1", 3);
    EnableLog();
    Preset({"a1a7"});
    ASSERT_EQ((Run<3, 0, true>("a1a7")), 0);
    lines = Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("\t1.", 0), 0u);
    EXPECT_EQ(lines[1].rfind("\t\t1 ... ", 0), 0u) << lines[1];
    for (const std::string& l : lines)
        EXPECT_NE(l, "\t1.mate");

    // Kind 0, a move that gives no check: no line at all.
    std::remove(m_sLog.c_str());
    Start("6k1/8/6K1/8/8/8/8/R7 w - - 0 1", 3);
    EnableLog();
    Preset({"a1a2"});
    ASSERT_EQ((Run<0, 0, true>("a1a2")), 0);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(RootLoopLog, AnEmptyRootListIsDoubtfulForTheBuilderOnly)
{
    // White has no move at all.
    Start("8/8/8/8/8/p7/P7/K1k5 w - - 0 1", 3);
    EnableLog();
    context.m_Control.m_nDoubtfulReason = 7;
    EXPECT_EQ((Run<0, 0, true>("a1a2")), 0);
    EXPECT_EQ(context.m_Control.m_nDoubtfulReason, static_cast<int32_t>(SH_FINDFORCEDMATE));
    context.m_Control.m_nDoubtfulReason = 7;
    Preset({});
    EXPECT_EQ((Run<0, 0, true>("a1a2")), 0);
    EXPECT_EQ(context.m_Control.m_nDoubtfulReason, 7);
    // At the root of the task the doubtful result gets no line.
    EXPECT_TRUE(Lines().empty());
}


// Below the root of its task the loop's doubtful result gets its line, one level deeper, with
// the reason: the builder's empty list names SH_FINDFORCEDMATE, an exhausted list keeps the
// reason it found.
TEST_F(RootLoopLog, DoubtfulLineBelowTheTaskRoot)
{
    struct Case {
        const char* m_sFen;
        std::initializer_list<const char*> m_Line; // two plies from the task root
        const char* m_sMove;
        int32_t m_nReasonAfter;
        const char* m_sExpected;
    };
    const Case cases[] = {
        // White has no move after Kb1-a1 Kd1-c1.
        {"8/8/8/8/8/p7/P7/1K1k4 w - - 0 1", {"b1a1", "d1c1"}, "a1b1", static_cast<int32_t>(SH_FINDFORCEDMATE),
         "\t\t1 ...doubtful (SH_FINDFORCEDMATE)"},
        // Kind 0 searches checks only: Ra2-a3 is passed over and the list runs out.
        {"6k1/8/6K1/8/8/8/8/R7 w - - 0 1", {"a1a2", "g8h8"}, "a2a3", 0, "\t\t1 ...doubtful (0 (temp.reg.))"},
    };
    for (const Case& k : cases) {
        std::remove(m_sLog.c_str());
        Start(k.m_sFen, 5);
        EnableLog();
        start = Line(k.m_Line);
        ASSERT_NE(start, nullptr) << k.m_sFen;
        OpenMovesLog(context); // the lines above the loop opened it
        context.m_Control.m_nDoubtfulReason = 0;
        EXPECT_EQ((Run<0, 0, true>(k.m_sMove)), 0) << k.m_sFen;
        EXPECT_EQ(context.m_Control.m_nDoubtfulReason, k.m_nReasonAfter) << k.m_sFen;
        EXPECT_EQ(Lines(), std::vector<std::string>{k.m_sExpected}) << k.m_sFen;
    }
}

} // namespace
