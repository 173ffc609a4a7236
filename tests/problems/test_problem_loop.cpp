// The reader's loop over the problems after a file's prelude: the first error ends it, unless the
// caller takes the errors of single problems, and then it goes on after the broken problem.
#include "problems/chess_problem.h"
#include "problems/problem_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::string ErrorOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::string& text) {
        return text;
    } catch (...) {
        return "?";
    }
}

struct TLoopRun {
    std::vector<uint32_t> m_vNumbers; // read problems and errors in file order; an error as 0
    std::vector<std::string> m_vErrors;
    std::string m_sThrown;
};

TLoopRun RunLoop(const std::string& content, bool bTakeErrors)
{
    TLoopRun run;
    std::string text;
    bool bUtf8 = false;
    TDefaultOptions defaults;
    const char* p = ReadProblemFilePrelude(content, text, bUtf8, defaults);
    const auto onProblem = [&run](std::unique_ptr<TChessProblem> problem) { run.m_vNumbers.push_back(problem->m_nNumber); };
    const auto onError = [&run](const std::exception_ptr& error) {
        run.m_vNumbers.push_back(0);
        run.m_vErrors.push_back(ErrorOf(error));
    };
    try {
        if (bTakeErrors)
            ReadProblemsAfterPrelude(p, bUtf8, defaults, onProblem, onError);
        else
            ReadProblemsAfterPrelude(p, bUtf8, defaults, onProblem);
    } catch (...) {
        run.m_sThrown = ErrorOf(std::current_exception());
    }
    return run;
}

const std::string THREE_PROBLEMS = "UTF-8\n\n"
                                   "4 #2\n{\n\tFEN: 8/2P5/8/8/2P5/8/5K1k/5R2\n}\n\n"
                                   "7 #2\n{\n\tFEN: 8/8/8\n}\n\n"
                                   "9 #3\n{\n\tFEN: 7k/4K3/4P3/5N2/N7/8/8/8\n}\n";

} // namespace

TEST(ProblemLoop, FirstErrorEndsTheReadingUnlessErrorsAreTaken)
{
    const TLoopRun strict = RunLoop(THREE_PROBLEMS, false);
    EXPECT_EQ(strict.m_vNumbers, (std::vector<uint32_t>{4}));
    EXPECT_EQ(strict.m_sThrown.rfind("Error parsing problem 7: ", 0), 0u) << strict.m_sThrown;

    const TLoopRun tolerant = RunLoop(THREE_PROBLEMS, true);
    EXPECT_EQ(tolerant.m_vNumbers, (std::vector<uint32_t>{4, 0, 9}));
    ASSERT_EQ(tolerant.m_vErrors.size(), 1u);
    EXPECT_EQ(tolerant.m_vErrors[0], strict.m_sThrown);
    EXPECT_TRUE(tolerant.m_sThrown.empty());
}

TEST(ProblemLoop, NothingLeftAfterThePrelude)
{
    // Read into a collection, nothing left is the first problem's error; solved, it gives no line.
    const auto none = [](std::unique_ptr<TChessProblem>) { ADD_FAILURE() << "a problem read from nothing"; };
    EXPECT_ANY_THROW(ReadProblemsAfterPrelude("\n", false, TDefaultOptions{}, none));
    int errors = 0;
    EXPECT_NO_THROW(ReadProblemsAfterPrelude("\n", false, TDefaultOptions{}, none,
                                             [&errors](const std::exception_ptr&) { ++errors; }));
    EXPECT_EQ(errors, 0);
}

TEST(ProblemLoop, ACommentLeftOpenIsAnErrorEitherWay)
{
    const std::string text = "UTF-8\n1 #2 { W: Ke1 B: Ke8 }\n/* a note\n2 #2 { W: Ke1 B: Ke8 }\n3 #2 { W: Ke1 B: Ke8 }\n";
    const TLoopRun strict = RunLoop(text, false);
    EXPECT_EQ(strict.m_vNumbers, (std::vector<uint32_t>{1}));
    EXPECT_EQ(strict.m_sThrown, "Unexpected end of file before comment closed.");

    // Taking errors, the open comment is the next problem's: it is named, and the one after read.
    const TLoopRun tolerant = RunLoop(text, true);
    EXPECT_EQ(tolerant.m_vNumbers, (std::vector<uint32_t>{1, 0, 3}));
    EXPECT_EQ(tolerant.m_vErrors, (std::vector<std::string>{"Error parsing the problem at position 2 in the file: "
                                                            "Unexpected end of file before comment closed."}));
}
