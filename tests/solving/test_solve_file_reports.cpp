// What solve_file reports besides the verdicts: a problem number met again, and a result that
// could not be stored.
#include "common/address_space_limit.h"
#include "board/text_utils.h"
#include "problems/problem_collection.h"
#include "problems/problem_file.h"
#include "solving/solve_file.h"
#include "solving/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Feeds small problem files written to a temporary folder through ReadProblemsForSolving and, in
// the first two tests, on to SolveProblems, then compares the exact text that comes out. Result
// lines go to one stream and notes about storage to another, so a failed store can be told apart
// from a failed solve. The last test stops at reading: it forks a child, lowers the memory limit
// there and gets two verdicts back through the exit status.
TEST(SolveFileReports, ALaterProblemWithTheSameNumberIsAnErrorLineUnderANewNumber)
{
    TTempDir dir;
    const std::string path = dir.File("twice.cp");
    std::ofstream(path) << "UTF-8\n\n\n"
                           "4 #2\n{\n\tFEN: 8/2P5/8/8/2P5/8/5K1k/5R2\n}\n\n"
                           "4 #1\n{\n\tFEN: 8/2P5/8/8/2P5/8/5K1k/5R2\n}\n\n"
                           "6 #1\n{\n\tFEN: 8/2P5/8/8/2P5/8/5K1k/5R2\n}\n";
    std::vector<TReadProblem> problems;
    std::string error;
    ASSERT_TRUE(ReadProblemsForSolving(path, problems, error)) << error;
    std::ostringstream out;
    SolveProblems(problems, TSolveFileOptions{}, out);
    EXPECT_EQ(out.str().substr(0, out.str().find('\n')).substr(0, 12), "4\t#2\tmate\tKf");
    // The numbers in the file are 4, 4 and 6, and the second 4 becomes 7, one above the highest,
    // although 5 is free. Its error line keeps its place in the file, ahead of problem 6.
    EXPECT_NE(out.str().find("\n7\t\terror: Problem 4 is in the file more than once: the later one is read as "
                             "problem 7.\t\t0\t0\n6\t#1\tnomate"),
              std::string::npos)
        << out.str();
}

TEST(SolveFileReports, AResultThatCannotBeStoredIsReported)
{
    TTempDir dir;
    TUserDataScope userData(dir.Path());
    // The folder of the solved-problem files cannot be made: a file has its name.
    std::filesystem::create_directories(dir.File("velmora"));
    std::ofstream(dir.File("velmora/SolvedProblemsDB")) << "in the way";
    const std::string path = dir.File("seven.cp");
    std::ofstream(path) << "1 #7\n{\n\tFEN: k7/8/1K6/8/8/8/8/6QR\n}\n";
    std::vector<TReadProblem> problems;
    std::string error;
    ASSERT_TRUE(ReadProblemsForSolving(path, problems, error)) << error;
    std::ostringstream out;
    std::ostringstream notes;
    SolveProblems(problems, TSolveFileOptions{}, out, notes);
    EXPECT_EQ(out.str().substr(0, 10), "1\t#7\tmate\t") << out.str();
    // Only the start of the note is compared, up to the folder, so the name of the file inside it
    // is left open.
    EXPECT_EQ(notes.str().rfind("solve_file: the result of problem 1 was not stored: Error opening file: " +
                                    dir.File("velmora/SolvedProblemsDB/"),
                                0),
              0u)
        << notes.str();
}

TEST(SolveFileReports, AFileTooLargeForTheMemoryIsAClearError)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's allocator reserves more address space than the limit leaves";
#endif
    TTempDir dir;
    const std::string path = dir.File("many.cp");
    {
        // The inner block closes the stream, so the whole file is on disk before the fork. At
        // about 44 bytes a line it is only some 13 MB: the problems built from it fill the memory,
        // not the text.
        std::ofstream out(path);
        for (int n = 1; n <= 300000; ++n)
            out << n << " #2 { FEN: 8/2P5/8/8/2P5/8/5K1k/5R2 }\n";
    }
    // In a child under a memory limit that the file's problems exceed: it must answer with the
    // error, not die.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
        (void)quiet;
        // Set after the fork, so the limit binds the child alone and the test program keeps its
        // memory.
        LimitAddressSpaceGrowth(size_t{160} << 20);
        std::vector<TReadProblem> problems;
        std::string error;
        const bool bRead = ReadProblemsForSolving(path, problems, error);
        const bool bSolveFileOk = !bRead && error == "Cannot allocate memory\nwhen loading file " + path;
        TChessProblemCollection collection;
        std::string message;
        try {
            ReadProblemFile(NarrowToWide(path), collection, false);
        } catch (const std::string& text) {
            message = text;
        }
        // Besides the message, the collection must be empty: a failed load may leave no part of
        // the file's problems behind.
        const bool bWindowOk = message == "Cannot allocate memory\nwhen loading file " + path &&
                               collection.m_mapProblems.empty();
        // Each reader has its own bit: 0 means both answered rightly, 2 that only the second
        // failed, 3 that both did. _Exit runs no destructors, so the child leaves the parent's
        // temporary folder alone.
        std::_Exit((bSolveFileOk ? 0 : 1) | (bWindowOk ? 0 : 2));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the reader died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "solve_file's reader gave no clear error";
    EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "the window's reader gave no clear error";
}
