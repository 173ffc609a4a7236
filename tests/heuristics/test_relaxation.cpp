// The relaxation between passes: its steps on sets put on a root board by hand, the time step's
// program-log line, the relaxation log, the pass count, and that an exception leaves nothing
// half-changed.
#include "context_bytes.h"
#include "probe_setup.h"

#include "board/special_heuristic_bits.h"
#include "heuristics/selection/root_heuristics_guard.h"
#include "heuristics/selection/selection.h"
#include "platform/program_log.h"
#include "platform/program_options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> BoardBytes(const TChessboard& board)
{
    std::vector<unsigned char> bytes(sizeof board);
    std::memcpy(bytes.data(), static_cast<const void*>(&board), sizeof board);
    return bytes;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The relaxation log's lines caught in memory; a line number may be made to throw.
struct TCaughtLog {
    static inline std::vector<std::string> s_vLines;
    static inline int s_nThrowAt = -1; // 0-based line that throws, -1 none
    static void Write(const std::string& line)
    {
        const int index = static_cast<int>(s_vLines.size());
        s_vLines.push_back(line);
        if (index == s_nThrowAt)
            throw std::runtime_error("log line lost");
    }
};

// The word of a log line: "BEFORE" or "AFTER " after the date and time.
std::string Word(const std::string& line) { return line.size() >= 26 ? line.substr(20, 6) : std::string(); }

struct Relaxation : ProbeTest {
    void SetUp() override
    {
        m_bSavedLogSetting = g_ProgramOptions.TryRelaxSpecialHeuristicsLog;
        g_ProgramOptions.TryRelaxSpecialHeuristicsLog = false;
        TCaughtLog::s_vLines.clear();
        TCaughtLog::s_nThrowAt = -1;
    }
    void TearDown() override
    {
        g_ProgramOptions.TryRelaxSpecialHeuristicsLog = m_bSavedLogSetting;
        SetRelaxationLogWriter(nullptr);
    }
    void CatchLog()
    {
        g_ProgramOptions.TryRelaxSpecialHeuristicsLog = true;
        SetRelaxationLogWriter(&TCaughtLog::Write);
    }
    TChessboard& RootWith(const std::string& fen, uint32_t set, uint16_t plies = 9)
    {
        TChessboard& board = Root(fen, plies);
        board.m_nSpecialHeuristics = set;
        board.m_nHeuristicParams = board.ComputeHeuristicParams();
        return board;
    }
    bool m_bSavedLogSetting = false;
};

constexpr const char* TWO_ROOKS = "4k3/8/8/8/8/8/8/R3K2R w - -";

TEST_F(Relaxation, WithoutLeaveToRelaxEverythingGoes)
{
    TChessboard& board = RootWith(TWO_ROOKS, SH_KEEPKINGONTHEEDGE | SH_DONTLETFIGUREUNBLOCK | SH_FINDFORCEDMATE);
    context.m_Control.m_bLetRelaxHeuristics = 0;
    EXPECT_EQ(board.TryRelaxSpecialHeuristics(), 0);
    EXPECT_EQ(board.m_nSpecialHeuristics, 0u);
    EXPECT_EQ(board.m_nHeuristicParams, 0u);
}

TEST_F(Relaxation, AnEmptySetEndsButCountsTheCall)
{
    TChessboard& board = RootWith(TWO_ROOKS, 0);
    const uint8_t before = context.m_Control.m_cRelaxationNumber;
    EXPECT_EQ(board.TryRelaxSpecialHeuristics(), 0);
    EXPECT_EQ(context.m_Control.m_cRelaxationNumber, before + 1);
    EXPECT_EQ(board.m_nSpecialHeuristics, 0u);
    // Blocked figures still followed from their first fields give one more pass.
    context.m_Heuristics.m_cBlockedFigureCount = 1;
    context.m_Heuristics.m_bUseBoardBlockedFigures = 0;
    EXPECT_EQ(board.TryRelaxSpecialHeuristics(), 1);
    EXPECT_EQ(context.m_Heuristics.m_bUseBoardBlockedFigures, 1);
    EXPECT_EQ(context.m_Control.m_cRelaxationNumber, before + 2);
}

TEST_F(Relaxation, StepsTakeThePriorityOrder)
{
    TChessboard& board = RootWith(TWO_ROOKS, SH_ZUGZWANG | SH_SWEEPINGWHITEROOK | SH_SEASNAKE | SH_KEYLINE | SH_DONTRECEDEBLACKKING);
    problem.m_bSafeMode = 0;
    const uint32_t expected[] = {SH_ZUGZWANG | SH_SEASNAKE | SH_KEYLINE | SH_DONTRECEDEBLACKKING, SH_SEASNAKE | SH_KEYLINE | SH_DONTRECEDEBLACKKING,
                                 SH_KEYLINE | SH_DONTRECEDEBLACKKING};
    for (uint32_t set : expected) {
        EXPECT_EQ(board.TryRelaxSpecialHeuristics(), 1);
        EXPECT_EQ(board.m_nSpecialHeuristics, set);
        EXPECT_EQ(board.m_nHeuristicParams, board.ComputeHeuristicParams());
    }
    EXPECT_EQ(problem.m_bSafeMode, 1) << "the sea snake left without its fields: safe mode";
    // The bits never dropped one by one go together, and that ends the passes.
    EXPECT_EQ(board.TryRelaxSpecialHeuristics(), 0);
    EXPECT_EQ(board.m_nSpecialHeuristics, 0u);
}

TEST_F(Relaxation, ForcedMateKindRisesByItsRelaxations)
{
    struct {
        const char* m_pFen;
        uint8_t m_cKinds[3];
    } cases[] = {
        {TWO_ROOKS, {3, 4, 5}},
        // A lone queen against a king on the edge with nothing to shut in skips kind 4.
        {"4k3/8/8/8/8/8/8/4K2Q w - -", {3, 5, 5}},
    };
    for (const auto& c : cases) {
        TChessboard& board = RootWith(c.m_pFen, SH_FINDFORCEDMATE);
        context.m_Control.m_cFindForcedMateKind = context.m_Control.m_cFindForcedMateKindSet = 2;
        context.m_Control.m_cFindForcedMateRelaxations = 3;
        for (uint8_t kind : c.m_cKinds) {
            board.TryRelaxSpecialHeuristics();
            EXPECT_EQ(context.m_Control.m_cFindForcedMateKind, kind) << c.m_pFen;
        }
    }
    // The lone queen's third call finds kind 5 without a use for kind 6: FindForcedMate ends.
    EXPECT_EQ(root.m_nSpecialHeuristics & SH_FINDFORCEDMATE, 0u);
}

TEST_F(Relaxation, PreliminaryEdgePassGivesBackTheSet)
{
    const uint32_t set = SH_FINDFORCEDMATE | SH_KEEPKINGONTHEEDGE;
    TChessboard& board = RootWith(TWO_ROOKS, set);
    context.m_Heuristics.m_bFFMPreliminaryEdgePass = 1;
    EXPECT_TRUE(board.ApplyPreliminaryPassHeuristics());
    EXPECT_EQ(board.m_nSpecialHeuristics, SH_FINDFORCEDMATE | SH_KEEPKINGWITHINEXTEDGE);
    EXPECT_EQ(board.TryRelaxSpecialHeuristics(), 1);
    EXPECT_EQ(board.m_nSpecialHeuristics, set);
    EXPECT_EQ(context.m_Heuristics.m_bFFMPreliminaryEdgePass, 0);
    // Without FindForcedMate the switch is not made.
    context.m_Heuristics.m_bFFMPreliminaryEdgePass = 1;
    board.m_nSpecialHeuristics = SH_KEEPKINGONTHEEDGE;
    EXPECT_FALSE(board.ApplyPreliminaryPassHeuristics());
    EXPECT_EQ(board.m_nSpecialHeuristics, SH_KEEPKINGONTHEEDGE);
}

TEST_F(Relaxation, TimeStepNearTheLimit)
{
    const std::string logPath = (std::filesystem::temp_directory_path() / "velmora-relaxation-time.log").string();
    const std::string savedPath = g_sGuiLogPath;
    g_sGuiLogPath = logPath;
    struct {
        uint64_t m_nCalcTime;
        const char* m_pLineEnd; // null: no line
        bool m_bAccepted;
    } cases[] = {
        {999, "calcTime=999 msec.; limit=1000 msec. (additional relaxation accepted)", true},
        {1000, "calcTime=1000 msec.; limit=1000 msec. (additional relaxation refused)", false},
        {799, nullptr, true},
        {1201, nullptr, false},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(logPath);
        // Two rooks against a king off the corner: none of the end tests ends FindForcedMate.
        TChessboard& board = RootWith(TWO_ROOKS, SH_FINDFORCEDMATE | SH_AREKINGSNEAR);
        context.m_Control.m_cFindForcedMateKind = context.m_Control.m_cFindForcedMateKindSet = 2;
        context.m_Control.m_cFindForcedMateRelaxations = 0;
        problem.m_nSolveStartTick = 1;
        problem.Solving().m_nPassDriverStartTick = 1000;
        problem.Solving().m_nRelaxationTicks[0] = 1000 + c.m_nCalcTime; // the first relaxation number
        const uint8_t result = board.TryRelaxSpecialHeuristics();
        const std::string log = ReadFile(logPath);
        if (c.m_pLineEnd) {
            EXPECT_NE(log.find(std::string("Time dependent relaxation near the limit: ") + c.m_pLineEnd + "\n"), std::string::npos)
                << log;
        } else {
            EXPECT_TRUE(log.empty()) << log;
        }
        if (c.m_bAccepted) {
            EXPECT_EQ(result, 255);
            EXPECT_EQ(context.m_Control.m_cFindForcedMateKind, 4) << "kind 2 rises to 4";
            EXPECT_NE(board.m_nSpecialHeuristics & SH_FINDFORCEDMATE, 0u);
        } else {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(board.m_nSpecialHeuristics, SH_AREKINGSNEAR) << "FindForcedMate ends";
        }
        EXPECT_EQ(problem.Solving().m_nRelaxationTicks[0], 1000 + c.m_nCalcTime) << "an entry of this solve is kept";
    }
    // An entry of an earlier solve is written anew, and a tick before the pass driver began
    // counts as far beyond the limit.
    TChessboard& board = RootWith(TWO_ROOKS, SH_FINDFORCEDMATE);
    context.m_Control.m_cFindForcedMateKind = context.m_Control.m_cFindForcedMateKindSet = 2;
    problem.m_nSolveStartTick = 5000;
    problem.Solving().m_nPassDriverStartTick = UINT64_MAX - 10;
    problem.Solving().m_nRelaxationTicks[0] = 1;
    EXPECT_EQ(board.TryRelaxSpecialHeuristics(), 0);
    EXPECT_GE(problem.Solving().m_nRelaxationTicks[0], problem.m_nSolveStartTick);
    std::filesystem::remove(logPath);
    g_sGuiLogPath = savedPath;
}

TEST_F(Relaxation, StrictEdgeAdmitsExceptionsThenLetsTheKingMoveThenGoes)
{
    // The black king on e8 with one neighbour field (f7) free of black men.
    TChessboard& board = RootWith("3nkn2/3pp3/8/8/8/8/8/4K2Q w - -", SH_KEEPKINGONTHEEDGE);
    context.m_Heuristics.m_bDontLetBlackKingMove = 1;
    context.m_Heuristics.m_bDontLetBlackKingMoveExceptions = 0;
    context.m_Control.m_bEdgeSwapToSurroundedAllowed = 0;
    EXPECT_EQ(board.TryRelaxSpecialHeuristics(), 1);
    EXPECT_EQ(context.m_Heuristics.m_bDontLetBlackKingMoveExceptions, 1);
    EXPECT_EQ(board.m_nSpecialHeuristics, SH_KEEPKINGONTHEEDGE);
    EXPECT_EQ(board.TryRelaxSpecialHeuristics(), 1);
    EXPECT_EQ(context.m_Heuristics.m_bDontLetBlackKingMove, 0);
    EXPECT_EQ(board.m_nSpecialHeuristics, SH_KEEPKINGONTHEEDGE);
    board.TryRelaxSpecialHeuristics();
    EXPECT_EQ(board.m_nSpecialHeuristics & SH_KEEPKINGONTHEEDGE, 0u);
}

TEST_F(Relaxation, BlackToMoveRelaxesTheParent)
{
    TChessboard& board = RootWith(TWO_ROOKS, SH_SWEEPINGWHITEROOK | SH_KEYLINE, 5);
    TChessboard* child = White(board, "a1a2");
    ASSERT_TRUE(child);
    const TMove last = child->m_LastMove;
    uint8_t fields[64];
    std::memcpy(fields, child->m_cFields, 64);
    CatchLog();
    EXPECT_EQ(child->TryRelaxSpecialHeuristics(), 1);
    EXPECT_EQ(board.m_nSpecialHeuristics, SH_KEYLINE);
    EXPECT_EQ(child->m_nSpecialHeuristics, SH_KEYLINE);
    EXPECT_EQ(child->m_nHeuristicParams, child->ComputeHeuristicParams());
    EXPECT_EQ(std::memcmp(fields, child->m_cFields, 64), 0);
    EXPECT_TRUE(AreMovesEqual(last, child->m_LastMove));
    EXPECT_EQ(child->m_pPrevious, &board);
    // Its own lines around the parent's.
    ASSERT_EQ(TCaughtLog::s_vLines.size(), 4u);
    const char* words[] = {"BEFORE", "BEFORE", "AFTER ", "AFTER "};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Word(TCaughtLog::s_vLines[i]), words[i]) << TCaughtLog::s_vLines[i];
        EXPECT_NE(TCaughtLog::s_vLines[i].find(" th=0 "), std::string::npos) << TCaughtLog::s_vLines[i];
    }
    EXPECT_NE(TCaughtLog::s_vLines[0].find("SH_SWEEPINGWHITEROOK"), std::string::npos);
    EXPECT_EQ(TCaughtLog::s_vLines[3].find("SH_SWEEPINGWHITEROOK"), std::string::npos);
    // A parent with nothing left empties the child's set too.
    EXPECT_EQ(child->TryRelaxSpecialHeuristics(), 0);
    EXPECT_EQ(child->m_nSpecialHeuristics, 0u);
    // Without a parent nothing is relaxed.
    child->m_pPrevious = nullptr;
    child->m_nSpecialHeuristics = SH_KEYLINE;
    EXPECT_EQ(child->TryRelaxSpecialHeuristics(), 0);
    EXPECT_EQ(child->m_nSpecialHeuristics, SH_KEYLINE);
}

TEST_F(Relaxation, LogFileOnlyWithTheSetting)
{
    const std::string path = GetRelaxationLogPath();
    std::filesystem::remove(path);
    TChessboard& board = RootWith(TWO_ROOKS, SH_SWEEPINGWHITEROOK | SH_ZUGZWANG);
    board.TryRelaxSpecialHeuristics();
    EXPECT_FALSE(std::filesystem::exists(path));
    g_ProgramOptions.TryRelaxSpecialHeuristicsLog = true;
    board.TryRelaxSpecialHeuristics();
    const std::string log = ReadFile(path);
    std::istringstream lines(log);
    std::string line;
    std::vector<std::string> all;
    while (std::getline(lines, line))
        all.push_back(line);
    ASSERT_EQ(all.size(), 2u) << log;
    EXPECT_EQ(log.back(), '\n');
    EXPECT_EQ(Word(all[0]), "BEFORE");
    EXPECT_EQ(Word(all[1]), "AFTER ");
    EXPECT_NE(all[0].find("th=0 SH_ZUGZWANG"), std::string::npos) << all[0];
    std::filesystem::remove(path);
}

TEST_F(Relaxation, CountLeavesEverythingAsItWas)
{
    struct {
        uint32_t m_nSet;
        bool m_bStop;
        uint64_t m_nSteps;
    } cases[] = {
        {0, false, 0},
        {SH_SWEEPINGWHITEROOK | SH_ZUGZWANG | SH_KEYLINE, false, 2},
        // Without edge bits from the start the count stops at the first step.
        {SH_SWEEPINGWHITEROOK | SH_ZUGZWANG | SH_KEYLINE, true, 1},
    };
    for (const auto& c : cases) {
        TChessboard& board = RootWith(TWO_ROOKS, c.m_nSet);
        problem.m_bSafeMode = 0;
        const auto boardBefore = BoardBytes(board);
        const auto contextBefore = ContextBytes(board);
        TRelaxationPassCount count;
        count.m_nSteps = count.m_nStepsApart = 99;
        board.CountRelaxationPasses(count, c.m_bStop);
        EXPECT_EQ(count.m_nSteps, c.m_nSteps) << c.m_nSet;
        EXPECT_EQ(count.m_nStepsApart, 0u);
        EXPECT_EQ(BoardBytes(board), boardBefore);
        EXPECT_EQ(ContextBytes(board), contextBefore);
    }
    // The time step counts apart, and the ticks it wrote are put back.
    TChessboard& board = RootWith(TWO_ROOKS, SH_FINDFORCEDMATE);
    context.m_Control.m_cFindForcedMateKind = context.m_Control.m_cFindForcedMateKindSet = 2;
    problem.m_nSolveStartTick = 1;
    problem.Solving().m_nPassDriverStartTick = 1000;
    problem.Solving().m_nRelaxationTicks[0] = 1500;
    TRelaxationPassCount count;
    board.CountRelaxationPasses(count, false);
    EXPECT_EQ(count.m_nSteps, 1u);
    EXPECT_EQ(count.m_nStepsApart, 1u);
    EXPECT_EQ(context.m_Control.m_cFindForcedMateKind, 2);
    EXPECT_EQ(problem.Solving().m_nRelaxationTicks[1], 0u);
}

// An exception on the way out of a step reaches the caller with the AFTER line written and
// leaves the step as taken, as a normal return would (the next solve selects afresh). A count
// relaxes copies and puts everything back. A Black-to-move board keeps its record: the trial
// moves its parent's step makes on the position stack, in this board's slot, do not stay there.
TEST_F(Relaxation, AnExceptionPassesThroughWithTheAfterLine)
{
    constexpr const char* QUEEN_AND_ROOKS = "4k3/8/8/8/8/8/8/R2QK2R w - -";
    struct {
        const char* m_pWhat;
        const char* m_pFen;
        uint32_t m_nSet;
        int m_nThrowAt;
        bool m_bBlackToMove;
        bool m_bCount;
    } cases[] = {
        {"the AFTER line of a step", TWO_ROOKS, SH_SWEEPINGWHITEROOK | SH_ZUGZWANG | SH_SEASNAKE, 1, false, false},
        {"the parent's AFTER line", TWO_ROOKS, SH_SWEEPINGWHITEROOK | SH_ZUGZWANG | SH_SEASNAKE, 2, true, false},
        // The forced-mate end tests of the parent try White moves in the next slot.
        {"the parent's AFTER line after its trial moves", QUEEN_AND_ROOKS, SH_FINDFORCEDMATE | SH_ZUGZWANG, 2, true, false},
        {"the second step of a count", TWO_ROOKS, SH_SWEEPINGWHITEROOK | SH_ZUGZWANG | SH_SEASNAKE, 2, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_pWhat);
        const bool bForcedMate = (c.m_nSet & SH_FINDFORCEDMATE) != 0;
        auto setUp = [&]() -> TChessboard* {
            TChessboard& board = RootWith(c.m_pFen, c.m_nSet, 5);
            problem.m_bSafeMode = 0;
            context.m_Control.m_cRelaxationNumber = 0;
            if (bForcedMate) {
                context.m_Control.m_cFindForcedMateKind = context.m_Control.m_cFindForcedMateKindSet = 2;
                context.m_Control.m_cFindForcedMateRelaxations = 0;
                context.m_Heuristics.m_cFFMWithOtherHeuristics = 0;
            }
            return c.m_bBlackToMove ? White(board, "a1a2") : &board;
        };
        auto relax = [&](TChessboard& target) {
            TRelaxationPassCount count;
            if (c.m_bCount)
                target.CountRelaxationPasses(count, false);
            else
                target.TryRelaxSpecialHeuristics();
        };
        // The same call without an exception.
        TChessboard* target = setUp();
        ASSERT_TRUE(target);
        relax(*target);
        const auto rootRelaxed = BoardBytes(root);
        const auto contextRelaxed = ContextBytes(root);
        const uint8_t safeModeRelaxed = problem.m_bSafeMode;

        target = setUp();
        const auto rootBefore = BoardBytes(root);
        const auto targetBefore = BoardBytes(*target);
        const auto contextBefore = ContextBytes(root);
        CatchLog();
        TCaughtLog::s_vLines.clear();
        TCaughtLog::s_nThrowAt = c.m_nThrowAt;
        EXPECT_THROW(relax(*target), std::runtime_error);
        EXPECT_EQ(Word(TCaughtLog::s_vLines.back()), "AFTER ");
        SetRelaxationLogWriter(nullptr);
        g_ProgramOptions.TryRelaxSpecialHeuristicsLog = false;
        if (c.m_bBlackToMove) {
            EXPECT_EQ(BoardBytes(*target), targetBefore);
        }
        if (c.m_bCount) {
            EXPECT_EQ(BoardBytes(root), rootBefore);
            EXPECT_EQ(ContextBytes(root), contextBefore);
            EXPECT_EQ(problem.m_bSafeMode, 0);
        } else if (!bForcedMate) { // the forced-mate steps may ask the clock
            EXPECT_NE(BoardBytes(root), rootBefore);
            EXPECT_EQ(BoardBytes(root), rootRelaxed);
            EXPECT_EQ(ContextBytes(root), contextRelaxed);
            EXPECT_EQ(problem.m_bSafeMode, safeModeRelaxed);
        }
    }
}

TEST_F(Relaxation, KeyFigureAndForcedMateClearedForTheSeaSnake)
{
    TChessboard& board = RootWith(TWO_ROOKS, SH_SEASNAKE | SH_KEYWHITEFIGURE | SH_FINDFORCEDMATE);
    board.ClearKeyWhiteFigureAndFindForcedMate();
    EXPECT_EQ(board.m_nSpecialHeuristics, SH_SEASNAKE);
    EXPECT_EQ(board.m_nHeuristicParams, board.ComputeHeuristicParams());
}

} // namespace

namespace {

// The guard of the selection and the relaxation: an exception leaving its frame puts back the
// root board, the context and the problem's pass data; a normal exit keeps the changes unless
// the guard is of the always kind.
TEST_F(Relaxation, RootGuardPutsBackOnAnException)
{
    for (const bool bThrow : {true, false})
        for (const auto when : {TRootHeuristicsGuard::EWhen::OnException, TRootHeuristicsGuard::EWhen::Always}) {
            TChessboard& board = RootWith(TWO_ROOKS, SH_SWEEPINGWHITEROOK, 5);
            problem.m_bSafeMode = 0;
            problem.Solving().m_setMoves.clear();
            context.m_vSeaSnakeRoute.clear();
            const auto boardBefore = BoardBytes(board);
            const auto contextBefore = ContextBytes(board);
            auto changeEverything = [&] {
                const TRootHeuristicsGuard guard(board, when);
                board.m_nSpecialHeuristics = SH_FINDFORCEDMATE | SH_SEASNAKE;
                board.m_nHeuristicParams = board.ComputeHeuristicParams();
                context.m_Control.m_cFindForcedMateKind = 7;
                context.m_vSeaSnakeRoute.resize(3);
                problem.m_bSafeMode = 1;
                problem.Solving().m_setMoves.insert(TMove{0, 8, 0, 0});
                if (bThrow)
                    throw std::runtime_error("half-way");
            };
            if (bThrow)
                EXPECT_THROW(changeEverything(), std::runtime_error);
            else
                changeEverything();
            const bool bPutBack = bThrow || when == TRootHeuristicsGuard::EWhen::Always;
            EXPECT_EQ(BoardBytes(board) == boardBefore, bPutBack) << bThrow;
            EXPECT_EQ(ContextBytes(board) == contextBefore, bPutBack) << bThrow;
            EXPECT_EQ(problem.m_bSafeMode, bPutBack ? 0 : 1);
            EXPECT_EQ(problem.Solving().m_setMoves.empty(), bPutBack);
            EXPECT_EQ(context.m_vSeaSnakeRoute.empty(), bPutBack);
        }
}

} // namespace
