#include "board/special_heuristic_bits.h"
#include "common/kqk_register.h"
#include "common/search_boards.h"
#include "problems/chess_problem.h"
#include "search/engine_control.h"
#include "temporary_register/register_test_util.h"

#include <gtest/gtest.h>

#include <thread>

namespace {


// The king-and-queen data loaded into memory, published for the probe.
class ProbeTest : public ::testing::Test {
protected:
    kqk::TLoadedRegister m_Data;

    void SetUp() override { m_Data.Load(); }
};

// White to move mates within `plies` by the probe's rule: some White move leaves Black mated,
// or leaves Black replies only into positions the data call mates within the plies left.
bool ExpectedProbe(int s, int pliesLeft)
{
    const kqk::TTable& table = kqk::Table();
    const int wk = kqk::WhiteKingOf(s), bk = kqk::BlackKingOf(s), q = kqk::QueenOf(s);
    auto blackLoses = [&](int wk2, int q2) {
        bool bAnyMove = false, bEscape = false;
        kqk::ForEachKingStep(bk, [&](int to) {
            if (to == wk2 || kqk::Adjacent(to, wk2))
                return;
            if (to == q2) {
                bAnyMove = bEscape = true;
                return;
            }
            if (kqk::QueenAttacks(q2, to, wk2, -1))
                return;
            bAnyMove = true;
            const int dtm = table.m_Dtm[kqk::StateOf(wk2, to, q2)];
            bEscape = bEscape || dtm == 0 || 2 * dtm - 1 > pliesLeft - 2;
        });
        return bAnyMove ? !bEscape : kqk::QueenAttacks(q2, bk, wk2, -1);
    };
    bool bFound = false;
    kqk::ForEachKingStep(wk, [&](int to) {
        if (to != q && !kqk::Adjacent(to, bk))
            bFound = bFound || blackLoses(to, q);
    });
    for (const auto& step : kqk::STEPS) {
        for (int f = q % 8 + step[0], r = q / 8 + step[1]; f >= 0 && f < 8 && r >= 0 && r < 8; f += step[0], r += step[1]) {
            const int to = f + 8 * r;
            if (to == wk || to == bk)
                break;
            bFound = bFound || blackLoses(wk, to);
        }
    }
    return bFound;
}

} // namespace

TEST_F(ProbeTest, RegisterAnswersAtTheNodesBelowTheRoot)
{
    // Cross-checked against the retrograde table: the probe asks the data at every white node
    // but the root, and a mate counts when it fits the plies left there.
    auto root = MakeRootBoard("Kc3 Qd4 ka8", 11);
    ASSERT_NE(root, nullptr);
    const auto& states = kqk::LegalStates();
    int found = 0, checked = 0;
    for (size_t i = 0; i < states.size(); i += 41) {
        for (uint16_t pliesLeft : {7, 11}) {
            ASSERT_TRUE(kqk::SetUp(*root, states[i]));
            root->m_shPliesLeft = root->m_shPliesAtRoot = pliesLeft;
            root->m_shNodeFlags = NODE_FLAG_GLOBAL_REGISTER;
            root->m_nSpecialHeuristics = SH_CAPTUREKNIGHT;
            TMove move{0xFF, 0xFF, 0, 0};
            const int8_t result = root->ProbeMateWhiteNode(3, move);
            const bool bExpected = ExpectedProbe(states[i], pliesLeft);
            ASSERT_EQ(result == 1, bExpected) << "state " << states[i] << " plies " << pliesLeft;
            if (bExpected) {
                ++found;
                // The move written out is one that wins; none is written for a mate in one
                // seen from the kings' opposition.
                if (move.m_cFrom == 0xFF) {
                    EXPECT_TRUE(root->HasWhiteMateInOne());
                } else {
                    TChessboard* next = root->CopyToNextSlot();
                    ASSERT_TRUE(next->MakeWhiteMove(move));
                    EXPECT_TRUE(next->ProbeMateBlackNode(2));
                }
            }
            ++checked;
            EXPECT_EQ(root->m_nSpecialHeuristics, SH_CAPTUREKNIGHT);
        }
    }
    EXPECT_GT(found, checked / 10);
    EXPECT_LT(found, checked);

    // Without the node flag the data are not asked: a 3-ply probe is a plain search, which
    // finds exactly the mates in two.
    for (size_t i = 0; i < states.size(); i += 41) {
        ASSERT_TRUE(kqk::SetUp(*root, states[i]));
        root->m_shPliesLeft = root->m_shPliesAtRoot = 11;
        root->m_shNodeFlags = 0;
        TMove move{};
        ASSERT_EQ(root->ProbeMateWhiteNode(3, move) == 1, kqk::Table().m_Dtm[states[i]] <= 2) << states[i];
    }
}

TEST_F(ProbeTest, BlackNodesMateAndStalemate)
{
    auto mated = MakeRootBoard("Kb6 Qb7 ka8", 4);
    EXPECT_TRUE(mated->ProbeMateBlackNode(4));
    auto stalemated = MakeRootBoard("Kb6 Qc7 ka8", 4);
    EXPECT_FALSE(stalemated->ProbeMateBlackNode(4));
}

TEST_F(ProbeTest, ResultsAreStoredOnlyWhereThePositionAllows)
{
    register_test::TRegisterMemoryShare share(16);
    TChessProblem problem;
    TAggregatedTemporaryChessboardRegister& reg = problem.Solving().m_TemporaryRegister;
    reg.SetMemoryLimit();
    reg.SetBucketCount(REGISTER_BUCKETS_SMALL);

    // A node below the root (7 plies left of 11) finds a mate in a 3-ply probe: stored for
    // its own plies left.
    auto board = MakeRootBoard("Kc7 Qb5 ka8 nb8", 11);
    board->m_pProblem = &problem;
    board->m_shPliesLeft = 7;
    board->m_pAnalysisContext->m_Control.m_shProbeHorizon = 4;
    TMove move{};
    ASSERT_EQ(board->ProbeMateWhiteNode(3, move), 1);
    TChessboard* next = board->CopyToNextSlot();
    ASSERT_TRUE(next->MakeWhiteMove(move));
    EXPECT_TRUE(next->ProbeMateBlackNode(2));
    EXPECT_EQ(reg.IsMate(7, *board, 0, 0), TEMPREG_MATE);
    // Asked again, the temporary register answers before any move is tried.
    WriteEngineState(&problem, SCHEDULER_STOP, -1);
    EXPECT_EQ(board->ProbeMateWhiteNode(3, move), 1);
    WriteEngineState(&problem, SCHEDULER_RUN, -1);

    // "No mate" goes to the sub-register of the heuristics: with the plies left on the
    // probe's own line, with the probe's plies elsewhere.
    auto other = MakeRootBoard("Kh1 Qh2 ka8", 11);
    other->m_pProblem = &problem;
    other->m_shPliesLeft = 7;
    other->m_nSpecialHeuristics = SH_CAPTUREKNIGHT;
    other->m_pAnalysisContext->m_Control.m_shProbeHorizon = 4;
    other->StoreProbeResultInRegister(3, -1);
    EXPECT_EQ(reg.IsMate(7, *other, SH_CAPTUREKNIGHT, 0), TEMPREG_NO_MATE_UNDER_HEURISTICS);
    EXPECT_EQ(reg.IsMate(7, *other, 0, 0), TEMPREG_NO_ENTRY);
    auto third = MakeRootBoard("Kh1 Qg2 ka8", 11);
    third->m_pProblem = &problem;
    third->m_shPliesLeft = 9;
    third->m_pAnalysisContext->m_Control.m_shProbeHorizon = 4;
    third->StoreProbeResultInRegister(3, -1);
    EXPECT_EQ(reg.IsMate(3, *third, 0, 0), TEMPREG_NO_MATE_UNDER_HEURISTICS);
    EXPECT_EQ(reg.IsMate(9, *third, 0, 0), TEMPREG_NO_ENTRY);

    // Never with fewer than 10 plies at the root or 3 left, in one-colour play, while the
    // engine is asked to stop or switch, or when the search is being abandoned.
    auto fresh = [&](const char* men) {
        auto b = MakeRootBoard(men, 11);
        b->m_pProblem = &problem;
        b->m_shPliesLeft = 7;
        return b;
    };
    const char* men = "Kh1 Qf2 ka8";
    auto atRoot9 = fresh(men);
    atRoot9->m_shPliesAtRoot = 9;
    atRoot9->StoreProbeResultInRegister(3, 1);
    auto oneColour = fresh(men);
    oneColour->m_cCaptures = 1;
    oneColour->StoreProbeResultInRegister(3, 1);
    auto abandoned = fresh(men);
    abandoned->m_pAnalysisContext->m_Control.m_cThreadControl = 2;
    abandoned->StoreProbeResultInRegister(3, 1);
    auto stopped = fresh(men);
    stopped->m_pAnalysisContext->m_Control.m_cSchedulerStopCount = 1;
    stopped->StoreProbeResultInRegister(3, 1);
    WriteEngineState(&problem, SCHEDULER_SWITCH, -1);
    fresh(men)->StoreProbeResultInRegister(3, 1);
    WriteEngineState(&problem, SCHEDULER_RUN, -1);
    EXPECT_EQ(reg.IsMate(7, *fresh(men), 0, 0), TEMPREG_NO_ENTRY);
    fresh(men)->StoreProbeResultInRegister(3, 1);
    EXPECT_EQ(reg.IsMate(7, *fresh(men), 0, 0), TEMPREG_MATE);
}

TEST_F(ProbeTest, PositionsWhoseFieldsHideTheirRightsAreNotStored)
{
    register_test::TRegisterMemoryShare share(16);
    TChessProblem problem;
    TAggregatedTemporaryChessboardRegister& reg = problem.Solving().m_TemporaryRegister;
    reg.SetMemoryLimit();
    reg.SetBucketCount(REGISTER_BUCKETS_SMALL);

    // A black double step beside a white pawn: en passant is open, which the fields do not show.
    auto root = MakeRootBoard("Ke1 Pe5 ke8 pd7", 12);
    root->m_pProblem = &problem;
    TChessboard* after = root->CopyToNextSlot();
    after->m_cFields[51] = 0;
    after->m_cFields[35] = BLACK_PAWN;
    after->m_LastMove = TMove{51, 35, 0, 0};
    after->m_shPliesLeft = 11;
    after->StoreProbeResultInRegister(3, 1);
    EXPECT_EQ(reg.IsMate(11, *after, 0, 0), TEMPREG_NO_ENTRY);
    // The white pawn not beside it: stored.
    after->m_cFields[36] = 0;
    after->m_cFields[38] = WHITE_PAWN;
    after->StoreProbeResultInRegister(3, 1);
    EXPECT_EQ(reg.IsMate(11, *after, 0, 0), TEMPREG_MATE);

    // The rook back on h1 after a move of the line: the castling right it suggests is gone.
    auto castling = MakeRootBoard("Ke1 Rh1 ke8", 11);
    castling->m_pProblem = &problem;
    TChessboard* away = castling->CopyToNextSlot();
    away->m_cFields[7] = 0;
    away->m_cFields[15] = WHITE_ROOK;
    away->m_LastMove = TMove{7, 15, 0, 0};
    away->m_shPliesLeft = 10;
    TChessboard* back = away->CopyToNextSlot();
    back->m_cFields[15] = 0;
    back->m_cFields[7] = WHITE_ROOK;
    back->m_LastMove = TMove{15, 7, 0, 0};
    back->m_shPliesLeft = 9;
    back->StoreProbeResultInRegister(3, 1);
    EXPECT_EQ(reg.IsMate(9, *back, 0, 0), TEMPREG_NO_ENTRY);
}

TEST_F(ProbeTest, EngineStateIsPolled)
{
    TChessProblem problem;
    auto root = MakeRootBoard("Kc6 Qd4 ka7", 11);
    root->m_pProblem = &problem;
    root->m_shNodeFlags = NODE_FLAG_GLOBAL_REGISTER;
    TMove move{};
    ASSERT_EQ(root->ProbeMateWhiteNode(3, move), 1);
    // A stop for every thread, or for this one, ends the probe with "no mate".
    for (int16_t thread : {int16_t{-1}, int16_t{0}}) {
        WriteEngineState(&problem, SCHEDULER_STOP, thread);
        EXPECT_EQ(root->ProbeMateWhiteNode(3, move), 0);
    }
    // A stop for another thread does not concern this one.
    WriteEngineState(&problem, SCHEDULER_STOP, 5);
    EXPECT_EQ(root->ProbeMateWhiteNode(3, move), 1);
    // A skip request above the node's plies is served: the next state is taken over.
    WriteEngineState(&problem, SCHEDULER_SWITCH, -1);
    problem.Solving().m_shSchedulerPly = 5;
    problem.Solving().m_nNextSchedulerStateAndThread = PackEngineState(SCHEDULER_RUN, 0);
    EXPECT_EQ(root->ProbeMateWhiteNode(3, move), 1);
    EXPECT_EQ(TEngineStateView::Read(problem).m_cState, SCHEDULER_RUN);
    // Below the switch ply it ends the node.
    WriteEngineState(&problem, SCHEDULER_SWITCH, 0);
    problem.Solving().m_shSchedulerPly = 20;
    EXPECT_EQ(root->ProbeMateWhiteNode(3, move), 0);
    WriteEngineState(&problem, SCHEDULER_RUN, 0);
}

TEST_F(ProbeTest, ListsTakeEveryFigureOfACrowdedSide)
{
    // The probe's lists are the side's moves of every figure, however many a made-up position
    // gives: here Black has more than 220, and the figures on the last fields count too.
    auto board = MakeRootBoard("Ka1 Bb1 Pa2 Pb2 kd7 ba5 ba8 na3 na4 qb3 qb8 qc1 qd4 qe2 qe7 qf5 qg3 qg8 qh1 qh6 ra6 rc8", 4);
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(board->m_cBlackKingCheck, -1);
    int expected = 0;
    for (uint8_t field = 0; field < 64; ++field) {
        TMove moves[MAX_MOVES];
        if (board->m_cFields[field] & FIGURE_BLACK)
            expected += board->GenerateBlackFigureMoves(field, moves);
    }
    ASSERT_GT(expected, 220);
    ASSERT_LE(expected, MAX_MOVES);
    TMove list[MAX_MOVES];
    EXPECT_EQ(board->GenerateAllBlackMoves(list), expected);
    // The last figure's moves close the list.
    TMove last[MAX_MOVES];
    const int n = board->GenerateBlackFigureMoves(62, last);
    ASSERT_GT(n, 0);
    for (int i = 0; i < n; ++i)
        EXPECT_TRUE(list[expected - n + i].m_cFrom == last[i].m_cFrom && list[expected - n + i].m_cTo == last[i].m_cTo);
}

TEST_F(ProbeTest, StopArrivingWhileASkipIsServedIsReadUnderTheLock)
{
    // The skip request is for every thread; while the probe waits for the scheduler lock a
    // stop comes in. It ends the node only when it names this thread (or all), or when the
    // search is being abandoned; a stop for another thread lets the probe go on.
    const struct {
        int32_t stopThread;
        uint8_t abort;
        int8_t expected;
    } cases[] = {{5, 0, 1}, {-1, 0, 0}, {0, 0, 0}, {5, 2, 0}};
    for (const auto& c : cases) {
        TChessProblem problem;
        auto root = MakeRootBoard("Kc6 Qd4 ka7", 11);
        root->m_pProblem = &problem;
        root->m_shNodeFlags = NODE_FLAG_GLOBAL_REGISTER;
        root->m_pAnalysisContext->m_Control.m_cThreadControl = c.abort;
        TProblemSolvingState& solving = problem.Solving();
        solving.m_shSchedulerPly = 0;
        solving.m_nNextSchedulerStateAndThread = PackEngineState(SCHEDULER_RUN, -1);
        solving.m_nSchedulerStateAndThread = PackEngineState(SCHEDULER_SWITCH, -1);
        // Held with a mark of its own: the probe's first try to take it writes 1.
        solving.m_cSchedulerLock = 2;
        int8_t result = -5;
        std::thread probe([&] {
            TMove move{};
            result = root->ProbeMateWhiteNode(3, move);
        });
        while (solving.m_cSchedulerLock.load() != 1)
            std::this_thread::yield();
        solving.m_nSchedulerStateAndThread = PackEngineState(SCHEDULER_STOP, c.stopThread);
        solving.m_cSchedulerLock = 0;
        probe.join();
        EXPECT_EQ(result, c.expected) << c.stopThread << " " << int{c.abort};
    }
}

TEST_F(ProbeTest, ProgressIsReportedOnItsPlies)
{
    static int s_nCalls = 0;
    s_nCalls = 0;
    register_test::TRegisterMemoryShare share(16);
    TChessProblem problem;
    problem.Solving().m_TemporaryRegister.SetMemoryLimit();
    problem.Solving().m_TemporaryRegister.SetBucketCount(REGISTER_BUCKETS_SMALL);
    SetSearchProgressCallback([](TChessboard*, const char* text) {
        EXPECT_EQ(text, nullptr);
        ++s_nCalls;
    });
    auto root = MakeRootBoard("Kc6 Qd4 ka7", 11);
    root->m_pProblem = &problem;
    root->m_shNodeFlags = NODE_FLAG_GLOBAL_REGISTER;
    TMove move{};
    root->ProbeMateWhiteNode(7, move); // 11 - 5 is a multiple of 6
    EXPECT_EQ(s_nCalls, 1);
    EXPECT_NE(root->m_pAnalysisContext->m_Control.m_nLastProgressTick, 0u);
    root->m_shPliesLeft = root->m_shPliesAtRoot = 13;
    root->ProbeMateWhiteNode(5, move); // plies not above 5
    EXPECT_EQ(s_nCalls, 1);
    SetSearchProgressCallback(nullptr);
}
