// The main solving thread without a window: the result text, the program log line, the stored
// result, the stopped solve and the error boundary.
#include "board/chessboard.h"
#include "board/text_utils.h"
#include "platform/program_options.h"
#include "platform/window_services.h"
#include "problems/chess_problem.h"
#include "search/engine_control.h"
#include "solving/program_log.h"
#include "solving/shown_board.h"
#include "solving/solution_texts.h"
#include "solving/solve_file.h"
#include "solving/solving_bookkeeping.h"
#include "solving/solving_setup.h"
#include "solving/solving_thread.h"
#include "solving/solving_window.h"
#include "solving/temp_dir.h"
#include "solving/test_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <thread>

namespace {

std::vector<std::pair<std::string, std::string>> g_vBoxes; // caption, text
TChessProblem* g_pProblemToStop = nullptr;
TChessboard* g_pSwitchTo = nullptr;

// The user goes on to another problem as soon as the solve has started.
void SwitchShownBoard(int, int)
{
    if (g_pSwitchTo)
        g_pDisplayedChessboard = g_pSwitchTo;
}

int RecordBox(const std::string& text, const std::string& caption, unsigned)
{
    g_vBoxes.emplace_back(caption, text);
    if (g_pProblemToStop) {
        // The user stops the solve while the question is open.
        g_pProblemToStop->m_bStoppedByUser.store(1);
        SetEngineState(g_pProblemToStop, SCHEDULER_STOP, -1);
    }
    return MESSAGE_BOX_ANSWER_YES;
}

class ProblemSolvingThreads : public ::testing::Test {
protected:
    ProblemSolvingThreads() : m_Cwd(m_Dir.Path()), m_UserData(m_Dir.Path()) {}
    void SetUp() override
    {
        g_vBoxes.clear();
        g_pProblemToStop = nullptr;
        m_pPrevious = SetMessageBoxHandler(RecordBox);
    }
    void TearDown() override
    {
        SetMessageBoxHandler(m_pPrevious);
        g_pDisplayedChessboard = nullptr;
        g_pSolvedProblem = nullptr;
    }
    // As the solve command does: the problem shown, marked and solved on a thread of its own.
    void RunSolve(TChessProblem& problem)
    {
        g_pDisplayedChessboard = problem.m_pStartChessboard;
        g_pSolvedProblem = &problem;
        SetCurrentProblemSolving(true);
        std::thread thread(SolveProblemThreadProc);
        thread.join();
    }
    // The same, while the user goes on to problem 9 as soon as the solve has started; the
    // problem shown then.
    std::unique_ptr<TChessProblem> RunSolveWithUserElsewhere(TChessProblem& problem)
    {
        auto other = MakeMateProblem("k7/8/1K6/8/8/8/8/6Q1 w - - 0 1", 1, 9);
        g_pSwitchTo = other->m_pStartChessboard;
        SetWindowIconHandler(SwitchShownBoard);
        RunSolve(problem);
        SetWindowIconHandler(nullptr);
        g_pSwitchTo = nullptr;
        return other;
    }
    std::string Log() const { return ReadTextFile(m_Dir.File("velmora/dorazEZU.log")); }

    TTempDir m_Dir;
    TCurrentDirScope m_Cwd;
    TUserDataScope m_UserData;
    TMessageBoxHandler m_pPrevious = nullptr;
};

} // namespace

TEST(SolvingTexts, SolvingTimeFormats)
{
    const std::pair<uint64_t, const char*> cases[] = {
        {345, "0.345"}, {12340, "12.34"}, {123400, "123.4"}, {12003, "12"}, {700500, "700"},
        {5, "0.005"},   {0, "0"},         {59990, "59.99"},  {60050, "60"}, {599999, "599.9"},
    };
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(FormatSolvingTime(ms), text) << ms;
}

TEST_F(ProblemSolvingThreads, TheLogLineOfASolveResult)
{
    auto problem = MakeMateProblem("k7/8/1K6/8/8/8/8/6Q1 w - - 0 1", 3);
    problem->m_pStartChessboard->m_shPliesLeft = 5;
    problem->m_pStartChessboard->LogSolveResult("Engine has completed: %s", "Qg1-g8x (1 sec.) 100%", false);
    problem->m_pStartChessboard->LogSolveResult("Engine stopped: %s", "-", true);
    WriteGUILog("Program opened (%s)", "/opt/velmora");
    const std::string log = Log();
    const std::regex lines(
        "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d, \\d+: k7/8/1K6/8/8/8/8/6Q1 #3: Engine has completed: Qg1-g8x \\(1 sec\\.\\) 100%\n"
        "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d, \\d+: k7/8/1K6/8/8/8/8/6Q1 #3 \\(AllSolutions\\) : Engine stopped: -\n"
        "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d, \\d+: Program opened \\(/opt/velmora\\)\n");
    EXPECT_TRUE(std::regex_match(log, lines)) << log;
}

TEST_F(ProblemSolvingThreads, AProblemIsSolvedLoggedAndStored)
{
    // A mate in 7 (13 plies, so the result is stored) that mates at once.
    auto problem = MakeMateProblem("k7/8/1K6/8/8/8/8/6Q1 w - - 0 1", 7, 12);
    problem->m_cThreadsPerLevel = 1;
    RunSolve(*problem);

    ASSERT_EQ(g_vLastSolutions.size(), 1u);
    const TMove key = g_vLastSolutions[0];
    const std::string log = Log();
    EXPECT_NE(log.find(": k7/8/1K6/8/8/8/8/6Q1 #7: Engine has completed: Q"), std::string::npos) << log;
    EXPECT_NE(log.find(" sec.)\n"), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);

    const std::string stored = ReadTextFile(problem->Solving().m_SolvedProblemsRegister.m_sResultFile);
    ASSERT_EQ(stored.size(), 48u);
    EXPECT_EQ(stored[2], 1);
    EXPECT_EQ(static_cast<unsigned char>(stored[24]), key.m_cFrom);
    EXPECT_EQ(static_cast<unsigned char>(stored[25]), key.m_cTo);

    EXPECT_NE(GetStatusText().find(L" sec.)"), std::wstring::npos);
    EXPECT_TRUE(IsNoProblemBeingSolved());
    EXPECT_FALSE(g_bMainSolveRunning.load());
    EXPECT_TRUE(g_vBoxes.empty());
    // The key is played on the shown board.
    ASSERT_NE(g_pDisplayedChessboard, nullptr);
    EXPECT_TRUE(AreMovesEqual(g_pDisplayedChessboard->m_LastMove, key));
}

TEST_F(ProblemSolvingThreads, TheResultTextNamesTheThreatOfAQuietKey)
{
    // Mate in two with the quiet key Nh2-f3, threatening Rg4-g1 mate.
    const TTestWindow window;
    auto problem = MakeMateProblem("8/K1B5/8/8/6R1/2p5/7N/7k w - - 0 1", 2, 3);
    problem->m_cThreadsPerLevel = 1;
    RunSolve(*problem);
    const std::string status = WideToNarrow(GetStatusText());
    EXPECT_TRUE(std::regex_match(status, std::regex("Nh2-f3 \\([0-9.]+ sec\\.\\); threat: Rg4-g1 \\(#1\\)"))) << status;
    EXPECT_NE(Log().find("Engine has completed: Nh2-f3 ("), std::string::npos);
    EXPECT_NE(Log().find("; threat: Rg4-g1 (#1)\n"), std::string::npos) << Log();
    // The key was shown (from field, then to field) and its marks are gone again.
    EXPECT_EQ(TTestWindow::s_vMarkedFields, (std::vector<uint8_t>{FieldOf(7, 1), FieldOf(5, 2)}));
    EXPECT_FALSE(TTestWindow::s_bBoardMoveInProgress.load());
    EXPECT_EQ(TTestWindow::s_cMarkedField.load(), 255);
}

TEST_F(ProblemSolvingThreads, TheShownResultSpeaksTheLanguage)
{
    const int32_t language = g_ProgramOptions.LanguageId;
    g_ProgramOptions.LanguageId = 0;
    auto problem = MakeMateProblem("8/K1B5/8/8/6R1/2p5/7N/7k w - - 0 1", 2, 3);
    problem->m_cThreadsPerLevel = 1;
    RunSolve(*problem);
    std::string status = WideToNarrow(GetStatusText());
    EXPECT_TRUE(std::regex_match(status, std::regex("Nh2-f3 \\([0-9.]+ sek\\.\\); grozi Rg4-g1 \\(#1\\)"))) << status;
    // The log keeps the form its readers look for.
    EXPECT_NE(Log().find(" sec.); grozi Rg4-g1 (#1)\n"), std::string::npos) << Log();
    g_ProgramOptions.LanguageId = language;
}

std::vector<bool> g_vStartRequests;

TEST_F(ProblemSolvingThreads, TheMainLineGoesOnAfterTheKeyWhilePliesAreLeft)
{
    TSolvingWindowHandlers handlers = TTestWindow::Handlers();
    handlers.m_pfnRequestStartSolving = [](bool bAllSolutions) { g_vStartRequests.push_back(bAllSolutions); };
    std::optional<TTestWindow> window(handlers);
    g_vStartRequests.clear();
    // A mate in two: after the key Black has a move to make, the next solve is asked for.
    auto two = MakeMateProblem("8/K1B5/8/8/6R1/2p5/7N/7k w - - 0 1", 2, 3);
    two->m_cThreadsPerLevel = 1;
    TTestWindow::s_cMainLineReplayState = 1;
    RunSolve(*two);
    EXPECT_EQ(g_vStartRequests, std::vector<bool>{false});
    EXPECT_EQ(TTestWindow::s_cMainLineReplayState.load(), 1);
    // A mate in one: nothing is left after the key, the replay ends.
    auto one = MakeMateProblem("k7/8/1K6/8/8/8/8/6Q1 w - - 0 1", 1, 4);
    one->m_cThreadsPerLevel = 1;
    RunSolve(*one);
    EXPECT_EQ(g_vStartRequests.size(), 1u);
    EXPECT_EQ(TTestWindow::s_cMainLineReplayState.load(), 0);
    // A window that cannot start the next solve: the replay ends at once.
    window.emplace(TTestWindow::Handlers());
    TTestWindow::s_cMainLineReplayState = 1;
    RunSolve(*two);
    EXPECT_EQ(g_vStartRequests.size(), 1u);
    EXPECT_EQ(TTestWindow::s_cMainLineReplayState.load(), 0);
    // Without a window there is no replay: the solve asks for no next one.
    window.reset();
    RunSolve(*two);
    EXPECT_EQ(g_vStartRequests.size(), 1u);
}

TEST_F(ProblemSolvingThreads, TwoKeysAndNoKeyAreReportedInBoxes)
{
    auto two = MakeMateProblem("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 1, 3);
    two->m_cThreadsPerLevel = 1;
    two->m_cSolutionsRequested = 2;
    RunSolve(*two);
    ASSERT_EQ(g_vBoxes.size(), 1u);
    EXPECT_EQ(g_vBoxes[0].first, "Mate search result");
    EXPECT_EQ(g_vBoxes[0].second, "More than one solution found: 2");
    const std::wstring status = GetStatusText();
    EXPECT_EQ(status.rfind(L"Qg1-g8x", 0), 0u) << WideToNarrow(status);
    EXPECT_NE(status.find(L", Rh1-h8x"), std::wstring::npos) << WideToNarrow(status);

    g_vBoxes.clear();
    auto none = MakeMateProblem("k7/8/8/8/8/8/8/K6R w - - 0 1", 1, 4);
    none->m_cThreadsPerLevel = 1;
    RunSolve(*none);
    ASSERT_EQ(g_vBoxes.size(), 1u);
    EXPECT_EQ(g_vBoxes[0].second.rfind("Not found any solutions for #1", 0), 0u) << g_vBoxes[0].second;
    // The log line carries the verdict.
    EXPECT_NE(Log().find("#1: Engine has completed: Not found any solutions for #1 ("), std::string::npos) << Log();
}

TEST_F(ProblemSolvingThreads, AStoppedSolveWithoutKeysSaysSoWithoutAVerdict)
{
    // Many queens and pawns: the question of the unusual material comes, and the user stops.
    auto problem = MakeMateProblem("7k/8/8/8/PPPPPPPP/8/QQQ5/K7 w - - 0 1", 3, 5);
    problem->m_cThreadsPerLevel = 1;
    g_pProblemToStop = problem.get();
    RunSolve(*problem);
    ASSERT_EQ(g_vBoxes.size(), 1u);
    EXPECT_EQ(g_vBoxes[0].first, "Question");
    EXPECT_TRUE(g_vLastSolutions.empty());
    // A stop is no result: no "not found" box, and the status and the log say that it stopped.
    const std::string log = Log();
    EXPECT_NE(log.find(" #3: Engine stopped: Analysis stopped by user ("), std::string::npos) << log;
    EXPECT_EQ(log.find("Engine has completed"), std::string::npos) << log;
    EXPECT_EQ(WideToNarrow(GetStatusText()).rfind("Analysis stopped by user (", 0), 0u) << WideToNarrow(GetStatusText());
    EXPECT_TRUE(IsNoProblemBeingSolved());
}

TEST_F(ProblemSolvingThreads, AnErrorEndsInTheErrorBox)
{
    auto problem = MakeMateProblem("k7/8/8/8/8/8/8/R6K w - - 0 1", 2, 6);
    problem->m_cThreadsPerLevel = 1;
    RunSolve(*problem);
    ASSERT_EQ(g_vBoxes.size(), 1u);
    EXPECT_EQ(g_vBoxes[0].first, "An error occurred");
    EXPECT_EQ(g_vBoxes[0].second, "Black king cannot be checked in the mate task starting postition.");
    EXPECT_TRUE(IsNoProblemBeingSolved());
    EXPECT_EQ(GetStatusText(), L"");
    EXPECT_FALSE(g_bMainSolveRunning.load());
}

TEST_F(ProblemSolvingThreads, ErrorBoxesSpeakTheChosenLanguage)
{
    const int32_t language = g_ProgramOptions.LanguageId;
    g_ProgramOptions.LanguageId = 2;
    auto problem = MakeMateProblem("k7/8/8/8/8/8/8/R6K w - - 0 1", 2, 6);
    problem->m_cThreadsPerLevel = 1;
    RunSolve(*problem);
    ASSERT_EQ(g_vBoxes.size(), 1u);
    EXPECT_EQ(g_vBoxes[0].first, "Сталася помилка");

    // The same error of a problem the user has left: the background box.
    g_vBoxes.clear();
    g_ProgramOptions.LanguageId = 0;
    auto other = RunSolveWithUserElsewhere(*problem);
    g_ProgramOptions.LanguageId = language;
    ASSERT_EQ(g_vBoxes.size(), 1u);
    EXPECT_EQ(g_vBoxes[0].first, "Wątek rozwiązujący problem 6 zakończył się błędem.");
    EXPECT_EQ(g_vBoxes[0].second.rfind("Wątek rozwiązujący problem 6. \"\" zakończył się błędem:\n\nBlack king", 0), 0u)
        << g_vBoxes[0].second;
}

TEST_F(ProblemSolvingThreads, AProblemNoLongerShownGetsTheBackgroundBoxNamingItsSearch)
{
    // The box names the search the solve ran, first solution or all of them; the log line says so
    // as the line of a shown problem does.
    const struct {
        uint8_t m_cRequested;
        const char* m_pszBox;
        const char* m_pszLog;
    } cases[] = {
        {SOLVE_FIRST_SOLUTION, "1 solution(s) found of the problem 8 (search for the first solution). Study: Qg1-g8",
         "#1: Engine has completed: Qg1-g8x ideal mate ("},
        {SOLVE_ALL_SOLUTIONS, "1 solution(s) found of the problem 8 (search for all solutions). Study: Qg1-g8",
         "#1 (AllSolutions) : Engine has completed: Qg1-g8x ideal mate ("},
    };
    for (const auto& c : cases) {
        g_vBoxes.clear();
        auto problem = MakeMateProblem("k7/8/1K6/8/8/8/8/6Q1 w - - 0 1", 1, 8);
        problem->m_sDescription = L"Study";
        problem->m_cThreadsPerLevel = 1;
        problem->m_cSolutionsRequested = c.m_cRequested;
        auto other = RunSolveWithUserElsewhere(*problem);
        ASSERT_EQ(g_vBoxes.size(), 1u);
        EXPECT_EQ(g_vBoxes[0].first, "Thread solving problem 8 completed successfully.");
        EXPECT_EQ(g_vBoxes[0].second, c.m_pszBox);
        EXPECT_EQ(g_pDisplayedChessboard, other->m_pStartChessboard);
        EXPECT_NE(problem->m_pCurrentChessboard, problem->m_pStartChessboard);
        EXPECT_NE(Log().find(c.m_pszLog), std::string::npos) << Log();
        EXPECT_TRUE(IsNoProblemBeingSolved());
    }
}

TEST_F(ProblemSolvingThreads, TheBackgroundBoxCaptionSpeaksTheChosenLanguage)
{
    const int32_t language = g_ProgramOptions.LanguageId;
    const std::pair<int32_t, const char*> cases[] = {
        {0, "Wątek rozwiązujący problem 8 zakończył się pomyślnie."},
        {1, "Thread solving problem 8 completed successfully."},
        {2, "Потік, що розв'язує задачу 8 завершився успішно."},
        {7, "Thread solving problem 8 completed successfully."},
    };
    for (const auto& [id, caption] : cases) {
        g_vBoxes.clear();
        g_ProgramOptions.LanguageId = id;
        auto problem = MakeMateProblem("k7/8/1K6/8/8/8/8/6Q1 w - - 0 1", 1, 8);
        problem->m_cThreadsPerLevel = 1;
        auto other = RunSolveWithUserElsewhere(*problem);
        EXPECT_EQ(g_vBoxes.size(), 1u) << id;
        if (!g_vBoxes.empty()) {
            EXPECT_EQ(g_vBoxes[0].first, caption) << id;
        }
    }
    g_ProgramOptions.LanguageId = language;
}

TEST_F(ProblemSolvingThreads, ASolveLogsOneLineWhetherItsProblemIsShownOrNot)
{
    // The line of a problem left is the line it logs when shown: keys with their marks (or the
    // verdict), the time and the threats, and nothing after it.
    const struct {
        const char* m_pszFen;
        int m_nMoves;
        uint8_t m_cRequested;
        const char* m_pszLine;
    } cases[] = {
        {"8/K1B5/8/8/6R1/2p5/7N/7k w - - 0 1", 2, SOLVE_FIRST_SOLUTION,
         "8/K1B5/8/8/6R1/2p5/7N/7k #2: Engine has completed: Nh2-f3 \\(T sec\\.\\); threat: Rg4-g1 \\(#1\\)"},
        {"k7/8/1K6/8/8/8/8/6QR w - - 0 1", 1, SOLVE_ALL_SOLUTIONS,
         "k7/8/1K6/8/8/8/8/6QR #1 \\(AllSolutions\\) : Engine has completed: Qg1-g8x model mate, Rh1-h8x model mate \\(T sec\\.\\)"},
        {"k7/8/8/8/8/8/8/K6R w - - 0 1", 1, SOLVE_FIRST_SOLUTION,
         "k7/8/8/8/8/8/8/K6R #1: Engine has completed: Not found any solutions for #1 \\(T sec\\.\\)"},
    };
    const std::regex time("\\([0-9.]+ sec\\.\\)");
    const std::regex stamp("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d, ");
    for (const auto& c : cases) {
        std::string lines[2];
        for (const bool bShown : {true, false}) {
            std::filesystem::remove(m_Dir.File("velmora/dorazEZU.log"));
            auto problem = MakeMateProblem(c.m_pszFen, c.m_nMoves, 8);
            problem->m_cThreadsPerLevel = 1;
            problem->m_cSolutionsRequested = c.m_cRequested;
            std::unique_ptr<TChessProblem> other;
            if (bShown)
                RunSolve(*problem);
            else
                other = RunSolveWithUserElsewhere(*problem);
            lines[bShown] = std::regex_replace(Log(), time, "(T sec.)");
        }
        // The two solves may fall on two sides of a second: the stamps are left out.
        EXPECT_EQ(std::regex_replace(lines[0], stamp, "S, "), std::regex_replace(lines[1], stamp, "S, ")) << c.m_pszFen;
        EXPECT_TRUE(std::regex_match(lines[0], std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d, \\d+: " +
                                                          std::string(c.m_pszLine) + "\n")))
            << lines[0];
    }
}

TEST_F(ProblemSolvingThreads, ASampleProblemEndToEnd)
{
    std::vector<TReadProblem> problems;
    std::string error;
    ASSERT_TRUE(ReadProblemsForSolving(std::string(VELMORA_SOURCE_DIR) + "/data/sample_problems.cp", problems, error)) << error;
    ASSERT_TRUE(problems[0].m_pProblem);
    TChessProblem& morphy = *problems[0].m_pProblem; // Morphy's Qb3-b8+, a mate in 2
    morphy.m_cThreadsPerLevel = 1;
    RunSolve(morphy);
    ASSERT_EQ(g_vLastSolutions.size(), 1u);
    EXPECT_EQ(UciOf(g_vLastSolutions[0]), "b3b8");
    const std::string log = Log();
    EXPECT_NE(log.find(": 4kb1r/p2n1ppp/4q3/4p1B1/4P3/1Q6/PPP2PPP/2KR4 #2: Engine has completed: Qb3-b8+ ("), std::string::npos)
        << log;
    // Results shorter than 13 plies are not kept in the solved-result file.
    EXPECT_FALSE(std::filesystem::exists(morphy.Solving().m_SolvedProblemsRegister.m_sResultFile));
    EXPECT_TRUE(g_vBoxes.empty());
}

TEST_F(ProblemSolvingThreads, StoredResultTextAndTheStoppedLogLine)
{
    auto problem = MakeMateProblem("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 1, 14);
    TChessboard& start = *problem->m_pStartChessboard;
    start.PrepareTask(problem->m_shPlies, true, nullptr);
    g_pDisplayedChessboard = &start;
    const std::vector<TMove> keys{TMove{FieldOf(6, 0), FieldOf(6, 7), 0, 0}};
    TStoredResultStats stats;
    stats.m_nDate = 20240305;
    stats.m_nTime = 90703;
    stats.m_nVersion = 971;
    ShowStoredResult(keys, stats, L"", true, start, false);
    EXPECT_EQ(WideToNarrow(GetStatusText()).rfind("Qg1-g8x", 0), 0u);
    EXPECT_NE(GetStatusText().find(L" (2024-03-05, 09:07, version: 971)"), std::wstring::npos)
        << WideToNarrow(GetStatusText());
    EXPECT_NE(Log().find("#1: Engine stopped: Qg1-g8x"), std::string::npos) << Log();
    EXPECT_NE(GetStatusText().find(L") (stopped by user)"), std::wstring::npos) << WideToNarrow(GetStatusText());
    // Stopped and nothing found: the line says so.
    ShowStoredResult({}, stats, L"", true, start, false);
    EXPECT_NE(Log().find("#1: Engine stopped: Analysis stopped by user (2024-03-05"), std::string::npos) << Log();
}

// The window's find-all-solutions runs in safe mode: every key (quick mode leaves out 1.Qa7+,
// 1.Qg7 and 1.Qh7 here), at one thread and at sixteen. A search for all that finds none has no
// quick-mode note; the first-solution search, still quick, keeps it.
TEST_F(ProblemSolvingThreads, FindAllSolutionsGivesEveryKeyAndTheQuickNoteOnlyWhereItApplies)
{
    for (const uint8_t threads : {1, 16}) {
        SCOPED_TRACE(static_cast<int>(threads));
        g_vBoxes.clear();
        auto problem = MakeMateProblem("1k6/4Q3/K7/8/1p6/8/P7/8 w - - 0 1", 4);
        problem->m_cThreadsPerLevel = threads;
        problem->m_cSolutionsRequested = SOLVE_ALL_SOLUTIONS;
        RunSolve(*problem);
        EXPECT_EQ(g_vLastSolutions.size(), 15u);
        ASSERT_EQ(g_vBoxes.size(), 1u);
        EXPECT_EQ(g_vBoxes[0].second, "More than one solution found: 15");
        for (const wchar_t* key : {L"Qe7-a7", L"Qe7-g7", L"Qe7-h7"})
            EXPECT_NE(GetStatusText().find(key), std::wstring::npos) << WideToNarrow(GetStatusText());
    }
    const std::string note = "in Quick Mode (see menu Advanced->Options) there exists a small probability";
    for (const uint8_t request : {SOLVE_ALL_SOLUTIONS, SOLVE_FIRST_SOLUTION}) {
        SCOPED_TRACE(static_cast<int>(request));
        g_vBoxes.clear();
        auto none = MakeMateProblem("8/2P5/8/k3K3/8/2P5/8/3Q4 w - - 0 1", 2);
        none->m_cThreadsPerLevel = 1;
        none->m_cSolutionsRequested = request;
        RunSolve(*none);
        ASSERT_EQ(g_vBoxes.size(), 1u);
        EXPECT_EQ(g_vBoxes[0].second.rfind("Not found any solutions for #2", 0), 0u) << g_vBoxes[0].second;
        EXPECT_EQ(g_vBoxes[0].second.find(note) != std::string::npos, request == SOLVE_FIRST_SOLUTION) << g_vBoxes[0].second;
    }
}
