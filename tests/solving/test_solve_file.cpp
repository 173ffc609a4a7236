// solve_file end to end: the problem files read by the problem-file reader and solved by the
// driver, one result line each.
#include "platform/processor_count.h"
#include "platform/program_options.h"
#include "solving/console_texts.h"
#include "solving/solve_file.h"
#include "solving/temp_dir.h"
#include "solving/time_limit_watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {

// The solved lines of a file, split into their six fields.
std::vector<std::vector<std::string>> SolveFileLines(const std::string& path, const TSolveFileOptions& options)
{
    // A file the reader refuses comes back as one row of two fields, "unreadable" and the reader's
    // message, and skips the padding to six done below. A caller's check of the row count or of
    // column 0 then shows the message.
    std::vector<TReadProblem> problems;
    std::string error;
    if (!ReadProblemsForSolving(path, problems, error))
        return {{"unreadable", error}};
    std::ostringstream out;
    SolveProblems(problems, options, out);
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        // Two tabs in a row give an empty field, so a line without keys keeps its columns in
        // place: "3", "#1", "nomate", "" and then the time.
        for (std::string field; std::getline(parts, field, '\t');)
            fields.push_back(field);
        // getline gives no field after a tab that ends the line, and a short line has fewer
        // fields. Padding with empty strings lets the tests index columns 0 to 5: number, length,
        // verdict, keys and two figures, the first of them the milliseconds.
        fields.resize(6);
        rows.push_back(fields);
    }
    return rows;
}

std::vector<std::vector<std::string>> SolveFileLines(const std::string& path, bool bAll, std::set<uint32_t> numbers = {})
{
    // Threads and search mode stay at the defaults of the options. An empty number set leaves
    // nothing out: each problem of the file gets its row.
    TSolveFileOptions options;
    options.m_bAllSolutions = bAll;
    options.m_setNumbers = std::move(numbers);
    return SolveFileLines(path, options);
}

// The keys of the answer clauses, as solve_file prints them.
std::map<std::string, std::string> ReadAnswers(const std::string& path)
{
    std::map<std::string, std::string> answers;
    std::ifstream in(path);
    std::string number;
    for (std::string line; std::getline(in, line);) {
        // A header is known by a digit in its first column; an indented FEN line starts with a tab
        // and so is not taken for one. The cast is needed because isdigit is undefined for a
        // negative char.
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])))
            number = line.substr(0, line.find(' '));
        const size_t at = line.find("Answer:");
        if (at == std::string::npos)
            continue;
        std::vector<std::string> keys;
        // "Answer:" has 7 characters, so the keys start at at + 7. Only the rest of this one line
        // is read; keys carried over to a next line would not be seen.
        std::istringstream words(line.substr(at + 7));
        for (std::string word; words >> word;) {
            // The comma sticks to the word before it, as blanks alone split the words: "Kf2-f3,
            // Qd1-d5" gives "Kf2-f3," and "Qd1-d5". A comma standing alone becomes empty and is
            // dropped.
            word.erase(std::remove(word.begin(), word.end(), ','), word.end());
            if (!word.empty())
                keys.push_back(word);
        }
        // The result line has its keys sorted and joined by a bare comma, so the answers must take
        // the same form for a plain string comparison, whatever order the file lists them in.
        std::sort(keys.begin(), keys.end());
        std::string joined;
        for (const std::string& key : keys)
            joined += (joined.empty() ? "" : ",") + key;
        // The number is the one of the last header passed. A second answer line under the same
        // header would replace the first.
        answers[number] = joined;
    }
    return answers;
}

bool ReaderAvailable(std::string& why)
{
    std::vector<TReadProblem> problems;
    // Loads a data file as a probe and throws the problems away. On failure the reader's message
    // is left in why, which the tests give as their reason for skipping.
    return ReadProblemsForSolving(std::string(VELMORA_SOURCE_DIR) + "/data/sample_problems.cp", problems, why);
}

} // namespace

TEST(SolveFileEndToEnd, DataProblemsAreSolvedWithTheirKeys)
{
    std::string why;
    if (!ReaderAvailable(why))
        GTEST_SKIP() << why;
#ifdef NDEBUG
    const int longest = 4;
#else
    const int longest = 3; // the sanitized build keeps to the shorter problems
#endif
    for (const char* name : {"sample_problems.cp", "myChessProblems.cp"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string(VELMORA_SOURCE_DIR) + "/data/" + name;
        const std::map<std::string, std::string> answers = ReadAnswers(path);
        std::set<uint32_t> numbers;
        std::ifstream in(path);
        // The headers are picked from the raw text: "12 #3 SAFEMODE" gives length 3 and number 12,
        // since stoi and stoul stop at the first character that is no digit. The search for " #"
        // has to come before the substr, because npos + 2 wraps round to 1 and would cut at the
        // wrong place.
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) && line.find(" #") != std::string::npos &&
                std::stoi(line.substr(line.find(" #") + 2)) <= longest)
                numbers.insert(static_cast<uint32_t>(std::stoul(line)));
        // An empty set would mean the whole file to the solver, long problems included, so the
        // test must end here rather than go on.
        ASSERT_FALSE(numbers.empty());
        // All solutions are asked for because the answer clause is compared with the full key
        // list, not with the first key found.
        const auto rows = SolveFileLines(path, true, numbers);
        ASSERT_EQ(rows.size(), numbers.size());
        for (const auto& row : rows) {
            SCOPED_TRACE(row[0]);
            EXPECT_EQ(row[2], "mate");
            // This has to be an ASSERT: at() below throws for a number that has no answer clause.
            ASSERT_TRUE(answers.count(row[0]));
            EXPECT_EQ(row[3], answers.at(row[0]));
        }
    }
}

TEST(SolveFileEndToEnd, NoMateAndABrokenProblemAmongGoodOnes)
{
    std::string why;
    if (!ReaderAvailable(why))
        GTEST_SKIP() << why;
    const std::string path = testing::TempDir() + "solve_file_broken.cp";
    {
        std::ofstream out(path);
        // Problem 2 has a rank written as 9, more than the eight squares of a rank. Problem 3 is
        // the position of problem 1 with one move instead of two, so its mate comes too late and
        // the verdict is "nomate".
        out << "UTF-8\n\n\n"
               "1 #2\n{\n\tFEN: 8/2P5/8/8/2P5/8/5K1k/5R2\n\tAnswer:  Kf2-f3\n}\n\n"
               "2 #2\n{\n\tFEN: 8/2P5/8/9/2P5/8/5K1k/5R2\n}\n\n"
               "3 #1\n{\n\tFEN: 8/2P5/8/8/2P5/8/5K1k/5R2\n}\n";
    }
    const auto rows = SolveFileLines(path, false);
    std::remove(path.c_str());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], "1");
    EXPECT_EQ(rows[0][2], "mate");
    EXPECT_EQ(rows[0][3], "Kf2-f3");
    EXPECT_EQ(rows[1][0], "2");
    // The reader's message stands in the verdict column after "error: ". Only the prefix is
    // compared, so the wording may change without breaking this test.
    EXPECT_EQ(rows[1][2].rfind("error: ", 0), 0u) << rows[1][2];
    EXPECT_EQ(rows[2][0], "3");
    EXPECT_EQ(rows[2][1], "#1");
    EXPECT_EQ(rows[2][2], "nomate");
    EXPECT_EQ(rows[2][3], "");
}

TEST(SolveFileEndToEnd, FilesThatCannotBeReadNameThePath)
{
    TTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string empty = dir.File("empty.cp");
    // Opening and closing the stream is enough to create a file of zero bytes.
    std::ofstream(empty).close();
    // Sparse: refused by its size without being read.
    const std::string big = dir.File("big.cp");
    std::ofstream(big).close();
    // 64u << 20 is 67108864 bytes, or 64 MB; the one byte more puts the file just past the limit.
    // resize_file extends it without any data being written.
    std::filesystem::resize_file(big, (64u << 20) + 1);
    struct Case {
        std::string path;
        std::string error;
    };
    // The device case differs from the big file: /dev/zero has no file size to go by and never
    // ends, so its refusal cannot rest on a stated size.
    const Case cases[] = {
        {dir.Path(), "Error opening file: " + dir.Path() + " (it is a folder, not a file)"},
        {empty, "File " + empty + " is empty"},
        {big, "File " + big + " is larger than 64 MB and is not read"},
        {"/dev/zero", "File /dev/zero is larger than 64 MB and is not read"},
        {dir.File("only-comments.cp"), "Unexpected end of file.\nwhen loading file " + dir.File("only-comments.cp")},
    };
    // The table above needs just the path, so the file may be written after it, but it must be
    // there before the loop reads it.
    std::ofstream(dir.File("only-comments.cp")) << "UTF-8\n// nothing here\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<TReadProblem> problems;
        std::string error;
        EXPECT_FALSE(ReadProblemsForSolving(c.path, problems, error));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(problems.empty());
    }
}

TEST(SolveFileEndToEnd, AnAllSolutionsRunCutByTheTimeLimitIsStopped)
{
    // A mate in 10 from a game, 20 men: its search for all keys takes minutes, so that the
    // one-second limit cuts it on any machine, however fast.
    const std::string path = std::string(VELMORA_SOURCE_DIR) + "/data/regression/full10.cp";
    std::vector<TReadProblem> problems;
    std::string error;
    ASSERT_TRUE(ReadProblemsForSolving(path, problems, error)) << error;
    ASSERT_EQ(problems.size(), 1u);
    ASSERT_TRUE(problems[0].m_pProblem) << problems[0].m_sError;
    // A mate in n moves is 2n - 1 plies, as Black's reply to the last move is not played: 2 x 10 -
    // 1 = 19.
    ASSERT_EQ(problems[0].m_pProblem->m_shPlies, 19);
    const uint32_t number = problems[0].m_pProblem->m_nNumber;
    // The limit is shared by the whole process. exchange sets one second and hands back the old
    // value in a single step.
    const int32_t savedLimit = g_nSolvingTimeLimit.exchange(1);
    testing::internal::CaptureStdout();
    const auto rows = SolveFileLines(path, true, {number});
    const std::string console = testing::internal::GetCapturedStdout();
    // The old limit goes back before the first check on the rows, since a failing ASSERT leaves
    // the test at once and would pass the one-second limit on to later tests.
    g_nSolvingTimeLimit.store(savedLimit);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][2], "stopped") << "keys so far: " << rows[0][3];
    EXPECT_NE(console.find(" stopped ("), std::string::npos) << console;
    // A run cut by the limit must be reported as stopped on the console and not as a failure.
    EXPECT_EQ(console.find("failed"), std::string::npos) << console;

    // The keys found so far keep their own column.
    TSolveResult outcome;
    // This part needs no search: a result filled in by hand goes straight to the formatter. Its
    // keys are given as Qd1-d5, Ne4:f6 and come out sorted, with N before Q.
    outcome.m_Verdict = TSolveVerdict::Stopped;
    outcome.m_vKeyTexts = {"Qd1-d5", "Ne4:f6"};
    outcome.m_nMilliseconds = 5000;
    EXPECT_EQ(FormatSolveLine(7, "#5", outcome), "7\t#5\tstopped\tNe4:f6,Qd1-d5\t5000\t0");
}

namespace {

// The problems of a file written with the text.
std::vector<TReadProblem> ReadText(const std::string& name, const std::string& text)
{
    const std::string path = testing::TempDir() + name;
    std::ofstream(path) << text;
    std::vector<TReadProblem> problems;
    std::string error;
    // EXPECT and not ASSERT, because a fatal check may only stand in a function that returns void.
    // After a failure the list is returned as it is, and the callers check its size.
    EXPECT_TRUE(ReadProblemsForSolving(path, problems, error)) << error;
    // The file can go now: the callers work on the problems in memory.
    std::remove(path.c_str());
    return problems;
}

} // namespace

TEST(SolveFile, NumbersTheFileLacksAreNamedAndTheProgramFails)
{
    const auto problems = ReadText("solve_file_numbers.cp", "1 #1 { FEN: 7k/8/6K1/8/8/8/8/R7 }\n"
                                                            "3 #1 { FEN: 7k/8/6K1/8/8/8/8/Z7 }\n");
    ASSERT_EQ(problems.size(), 2u);
    // Problem 3 failed to read, but it is there: its error is its result line.
    EXPECT_EQ(FindMissingNumbers(problems, {1, 3, 7, 2147483647}), (std::vector<uint32_t>{7, 2147483647}));
    // Without a choice of numbers there is nothing that could be missing.
    EXPECT_TRUE(FindMissingNumbers(problems, {}).empty());

    const std::string path = testing::TempDir() + "solve_file_numbers_program.cp";
    std::ofstream(path) << "1 #1 { FEN: 7k/8/6K1/8/8/8/8/R7 }\n";
    // The complaint goes to the error stream, so 2>&1 is needed to get it through the pipe. Number
    // 1 exists and 7 does not; the comparison of the whole output below also shows that no result
    // is printed for problem 1.
    const std::string command = std::string(SOLVE_FILE_PROGRAM) + " " + path + " --numbers 1,7 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    for (char buffer[256]; std::fgets(buffer, sizeof(buffer), pipe);)
        output += buffer;
    // pclose gives a wait status, not the exit code, hence the two macros: a program ended by a
    // signal must not pass for one that returned 1.
    const int status = ::pclose(pipe);
    std::remove(path.c_str());
    EXPECT_EQ(output, "solve_file: there is no problem 7 in " + path + "\n");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
}

// Without --threads the program solves with the machine's layout (the console tag names the
// root threads); a problem's THREADS clause and --threads still win.
TEST(SolveFile, WithoutThreadsTheProgramTakesTheMachinesLayout)
{
    TTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string path = dir.File("layout.cp");
    std::ofstream(path) << "1 #2 { FEN: 8/8/8/5KQ1/8/7k/8/8 }\n2 #1 THREADS 3 { FEN: 7k/8/6K1/8/8/8/8/R7 }\n";
    // The expected count is worked out on the machine that runs the test, so the test holds for
    // any number of processors.
    const TThreadLayout layout = DefaultThreadLayout(static_cast<unsigned>(GetProcessorCount(false, true)),
                                                     static_cast<unsigned>(GetProcessorCount(true, true)), 1, true);
    const unsigned threads = layout.m_nThreadsPerLevel;
    const auto tag = [](unsigned n) {
        char text[32];
        // %2u pads to two places: 3 threads give "[AllSolutions, 3thrd(s)] Prob.#", with a blank
        // after the comma, and 16 threads give none.
        std::snprintf(text, sizeof(text), "[AllSolutions,%2uthrd(s)] Prob.#", n);
        return std::string(text);
    };
    struct Case {
        const char* arguments;
        unsigned nFirst, nSecond; // the root threads of problems 1 and 2
    };
    // Problem 2 has THREADS 3, so it keeps 3 against the machine's layout and against --levels 1,
    // which sets no thread count. --threads 2 overrides both the layout and the clause, so both
    // problems show 2.
    for (const Case& c : {Case{"", threads, 3}, Case{" --levels 1", threads, 3}, Case{" --threads 2", 2, 2}}) {
        // The data folder is set inside the temporary one, so that the run keeps apart from the
        // user's own data. --all is needed for the tag searched for below, which names the mode.
        const std::string command = "XDG_DATA_HOME=" + dir.File("data") + " " + SOLVE_FILE_PROGRAM + " " + path +
                                    " --all --no-progress" + c.arguments + " 2>/dev/null";
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        for (char buffer[256]; std::fgets(buffer, sizeof(buffer), pipe);)
            output += buffer;
        EXPECT_EQ(::pclose(pipe), 0) << output;
        EXPECT_NE(output.find(tag(c.nFirst) + "1 M0 Qg5-g1"), std::string::npos) << c.arguments << "\n" << output;
        EXPECT_NE(output.find(tag(c.nSecond) + "2 M0 Ra1-a8"), std::string::npos) << c.arguments << "\n" << output;
    }
    // The levels of the layout, which the tag does not show, reach the solve.
    const TProgramOptions saved = g_ProgramOptions;
    std::vector<TReadProblem> problems;
    std::string error;
    ASSERT_TRUE(ReadProblemsForSolving(path, problems, error)) << error;
    TSolveFileOptions options;
    options.m_bAllSolutions = true;
    options.m_pfnProgress = ReportNoProgress;
    UseMachineThreadLayout(options);
    std::ostringstream out;
    testing::internal::CaptureStdout();
    EXPECT_EQ(SolveProblems(problems, options, out), 0);
    testing::internal::GetCapturedStdout();
    // The settings are put back before the checks; the thread count and the levels are read from
    // the problem itself, which keeps what the solve gave it.
    g_ProgramOptions = saved;
    // Problem 1 is the one to look at, as it has no THREADS clause that would hide the layout.
    EXPECT_EQ(problems[0].m_pProblem->GetThreadCount(), static_cast<int>(layout.m_nThreadsPerLevel)) << out.str();
    EXPECT_EQ(problems[0].m_pProblem->m_cMultithreadingLevels, layout.m_nLevels) << out.str();
}

TEST(SolveFile, TheCommandLineThreadCountWinsOverTheProblems)
{
    const TProgramOptions saved = g_ProgramOptions; // the levels are a setting of the process
    struct Case {
        const char* threads; // the header's THREADS clause
        int nThreads;        // --threads, 0 when not given
        int nLevels;         // --levels, 0 when not given
        int nExpectedThreads;
        int nExpectedLevels; // multithreading levels of the solve, 0: not checked
        int nDefaultThreads = 0; // the machine's layout, below the problem's clause
        int nDefaultLevels = 0;
    };
    // Threads and levels are settled separately, each by the command line, then the clause, then
    // the machine's layout. "THREADS 6" names no levels, so with a 5x3 layout it gives 6 threads
    // and 3 levels; --levels 1 alone keeps the 5 threads and replaces the 3 by 1.
    const Case cases[] = {
        {"THREADS 3^2", 0, 0, 3, 2},
        {"THREADS 3^2", 1, 0, 1, 0},
        {"THREADS 3^2", 2, 1, 2, 1},
        {"", 2, 0, 2, 0},
        {"", 0, 0, 5, 3, 5, 3},
        {"THREADS 6", 0, 0, 6, 3, 5, 3},
        {"THREADS 3^2", 0, 0, 3, 2, 5, 3},
        {"", 0, 1, 5, 1, 5, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.threads) + " --threads " + std::to_string(c.nThreads) + " --levels " +
                     std::to_string(c.nLevels) + " default " + std::to_string(c.nDefaultThreads) + "x" +
                     std::to_string(c.nDefaultLevels));
        auto problems = ReadText("solve_file_threads.cp", std::string("1 #1 ") + c.threads + " { FEN: 7k/8/6K1/8/8/8/8/R7 }\n");
        ASSERT_EQ(problems.size(), 1u);
        ASSERT_TRUE(problems[0].m_pProblem);
        TSolveFileOptions options;
        options.m_nThreads = c.nThreads;
        options.m_nLevels = c.nLevels;
        options.m_nDefaultThreads = c.nDefaultThreads;
        options.m_nDefaultLevels = c.nDefaultLevels;
        std::ostringstream out;
        EXPECT_EQ(SolveProblems(problems, options, out), 0);
        // The position is a mate in one, so the verdict and the key must be the same for each
        // layout, and the cases differ in the counts alone.
        EXPECT_NE(out.str().find("\tmate\tRa1-a8"), std::string::npos) << out.str();
        const TChessProblem& problem = *problems[0].m_pProblem;
        EXPECT_EQ(problem.GetThreadCount(), c.nExpectedThreads);
        if (c.nExpectedLevels) {
            EXPECT_EQ(problem.m_cMultithreadingLevels, c.nExpectedLevels);
        }
    }
    g_ProgramOptions = saved;
}

TEST(SolveFile, AMirrorOnlyProblemGetsTheSearchsVerdict)
{
    // Qg5-g1 mates in two; there is no mate in one.
    auto problems = ReadText("solve_file_mirror_only.cp", "1 #2 MirrorOnly { FEN: 8/8/8/5KQ1/8/7k/8/8 }\n"
                                                          "2 #1 MirrorOnly { FEN: 8/8/8/5KQ1/8/7k/8/8 }\n");
    ASSERT_EQ(problems.size(), 2u);
    TSolveFileOptions options;
    options.m_bAllSolutions = true;
    options.m_nThreads = 1;
    std::ostringstream out;
    testing::internal::CaptureStdout();
    EXPECT_EQ(SolveProblems(problems, options, out), 0);
    testing::internal::GetCapturedStdout();
    std::istringstream lines(out.str());
    // Each expected text ends at the tab before the time, which changes from run to run. The two
    // tabs after "nomate" enclose the empty key column.
    for (const char* expected : {"1\t#2\tmate\tQg5-g1\t", "2\t#1\tnomate\t\t"}) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << out.str();
        EXPECT_EQ(line.rfind(expected, 0), 0u) << line;
    }
}

TEST(SolveFile, ALexicalErrorAfterAProblemIsAnErrorLineNotACrash)
{
    // A comment needs two slashes, so the single one is a lexeme the reader does not accept
    // between problems. The error becomes an entry of its own at position 2, and the problem read
    // before it stays usable.
    const auto problems = ReadText("solve_file_slash.cp", "1 #1 { FEN: 7k/8/6K1/8/8/8/8/R7 }\n/x\n");
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_TRUE(problems[0].m_pProblem);
    EXPECT_FALSE(problems[1].m_pProblem);
    EXPECT_EQ(problems[1].m_sError, "Error parsing the problem at position 2 in the file: Unexpected lexem (slash).");
}

TEST(SolveFileEndToEnd, TooManyFiguresIsAnErrorOfThatProblemOnly)
{
    std::string why;
    if (!ReaderAvailable(why))
        GTEST_SKIP() << why;
    const std::string path = testing::TempDir() + "solve_file_queens.cp";
    {
        std::ofstream out(path);
        // White has 24 queens and a king: one queen on the fifth rank, 8 + 8 on the third and
        // second, and 7 on the first. The second problem is an ordinary one, there to show that
        // the run goes on after the refusal.
        out << "UTF-8\n\n\n"
               "1 #2\n{\n\tFEN: 7k/8/8/3Q4/pppppppp/QQQQQQQQ/QQQQQQQQ/KQQQQQQQ\n}\n\n"
               "2 #1\n{\n\tFEN: 8/2P5/8/8/2P5/8/5K1k/5R2\n}\n";
    }
    const auto rows = SolveFileLines(path, false);
    std::remove(path.c_str());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "1");
    EXPECT_NE(rows[0][2].find("Too many white figures: White could have more than 248 moves."), std::string::npos)
        << rows[0][2];
    EXPECT_EQ(rows[1][0], "2");
    EXPECT_EQ(rows[1][2], "nomate");
}

namespace {

std::vector<std::vector<std::string>> SolveLines(const std::string& text, const TSolveFileOptions& options)
{
    TTempDir dir;
    const std::string path = dir.File("modes.cp");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read.
    std::ofstream(path) << text;
    return SolveFileLines(path, options);
}

// Quick mode leaves 1.Qa7+, 1.Qg7 and 1.Qh7 out (1.Qa7+ Kc8 2.Qe7 b3 3.axb3 Kb8 4.Qb7#, where
// 2...Kb8 goes back to the start position).
const char* const FIFTEEN_KEYS = "Ka6-a5,Ka6-b5,Ka6-b6,Qe7-a7,Qe7-b7,Qe7-c5,Qe7-d6,Qe7-d7,Qe7-d8,Qe7-e5,Qe7-f7,Qe7-g7,"
                                 "Qe7-h7,a2-a3,a2-a4";
// Problems 1 and 2 are the same position and differ by SAFEMODE alone, so a difference between
// their rows comes from the mode. Problems 3 and 4 have no mate in the given length, one of three
// plies and one of a single ply.
const char* const MODE_PROBLEMS = "UTF-8\n\n\n"
                                  "1 #4\n{\n\tFEN: 1k6/4Q3/K7/8/1p6/8/P7/8\n}\n\n"
                                  "2 #4 SAFEMODE\n{\n\tFEN: 1k6/4Q3/K7/8/1p6/8/P7/8\n}\n\n"
                                  "3 #2\n{\n\tFEN: 8/2P5/8/k3K3/8/2P5/8/3Q4\n}\n\n"
                                  "4 #1\n{\n\tFEN: 8/2P5/8/8/2P5/8/5K1k/5R2\n}\n";

} // namespace

TEST(SolveFileModes, AllSolutionsGiveEveryKeyByDefaultAtOneAndSixteenThreads)
{
    for (const int threads : {1, 16}) {
        SCOPED_TRACE(threads);
        TSolveFileOptions options;
        options.m_bAllSolutions = true;
        options.m_nThreads = threads;
        const auto rows = SolveLines(MODE_PROBLEMS, options);
        ASSERT_EQ(rows.size(), 4u);
        // Both rows must give the full list: problem 1 by the default of an all-solutions run,
        // problem 2 by its SAFEMODE clause. The keys are sorted in the row, so the order in which
        // sixteen threads find them does not matter.
        for (int i : {0, 1}) {
            EXPECT_EQ(rows[i][2], "mate");
            EXPECT_EQ(rows[i][3], FIFTEEN_KEYS);
        }
        EXPECT_EQ(rows[2][2], "nomate");
        EXPECT_EQ(rows[3][2], "nomate");
    }
}

// Quick mode is there when asked for, and an answer it may have got wrong says so: a key list of
// all solutions, and a "nomate" of more than one ply (the first-solution run's default). A
// problem's SAFEMODE still wins, and a mate in one has nothing quick mode could miss.
TEST(SolveFileModes, QuickModeWhenAskedAndItsResultsSaySo)
{
    struct Case {
        bool bAll;
        bool bQuick;
        const char* results[4];
    };
    // The last two cases expect the same results, as a first-solution run is in quick mode with or
    // without the flag. There "mate" carries no mark, since one key found is enough; with --all
    // the same mate is marked, because its list may lack keys.
    const Case cases[] = {
        {true, true, {"mate (quick mode)", "mate", "nomate (quick mode)", "nomate"}},
        {false, false, {"mate", "mate", "nomate (quick mode)", "nomate"}},
        {false, true, {"mate", "mate", "nomate (quick mode)", "nomate"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bAll ? "--all" : "first") + (c.bQuick ? " --quick" : ""));
        TSolveFileOptions options;
        options.m_bAllSolutions = c.bAll;
        options.m_bQuickMode = c.bQuick;
        options.m_nThreads = 1;
        const auto rows = SolveLines(MODE_PROBLEMS, options);
        ASSERT_EQ(rows.size(), 4u);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(rows[i][2], c.results[i]) << "problem " << i + 1;
        // A first-solution run need not list every key, so the full list can be asked of the --all
        // case alone.
        if (c.bAll) {
            EXPECT_EQ(rows[1][3], FIFTEEN_KEYS); // SAFEMODE
        }
    }
}

TEST(SolveFileModes, TheQuickFlagOfTheProgram)
{
    TTempDir dir;
    const std::string path = dir.File("modes.cp");
    std::ofstream(path) << MODE_PROBLEMS;
    const auto run = [&](const std::string& flags) {
        // The program starts inside the temporary folder, with its data folder there too. The
        // quotes keep paths with blanks whole for the shell, and SOLVE_FILE_PROGRAM must be a
        // string literal to join with its neighbours.
        const std::string command = "cd '" + dir.Path() + "' && XDG_DATA_HOME='" + dir.Path() + "' '" SOLVE_FILE_PROGRAM "' '" +
                                    path + "' --numbers 1 --threads 1 " + flags + " 2>/dev/null";
        std::string out;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[4096];
            for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
                out.append(buffer, n);
            pclose(pipe);
        }
        // The result line, after the progress and the summary written on the same stream.
        const size_t at = out.find("\n1\t#4\t");
        // at is the newline before the result line, so the text starts at at + 1 and its length is
        // end - at - 1: with newlines at 1 and 11 it is 9, the length of "1\t#4\tmate". If the
        // line is not found, the whole output is returned, so that a failing check prints it.
        return at == std::string::npos ? out : out.substr(at + 1, out.find('\n', at + 1) - at - 1);
    };
    // The run after << takes place only when the check fails; it solves the problem a second time
    // for the message.
    EXPECT_EQ(run("--all").rfind(std::string("1\t#4\tmate\t") + FIFTEEN_KEYS + "\t", 0), 0u) << run("--all");
    // The keys are not compared here, as quick mode may leave some out; the mark in the verdict is
    // what counts.
    EXPECT_EQ(run("--all --quick").rfind("1\t#4\tmate (quick mode)\t", 0), 0u) << run("--all --quick");
}
