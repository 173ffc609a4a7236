// A solve resumed from a saved temporary register: a problem solved here, its register saved to
// a .tmpReg file (plain and packed), then loaded by a new process of this program that solves the
// problem again: the same keys, with fewer positions searched.
#include "register_test_util.h"

#include "problems/chess_problem.h"
#include "solving/solve_file.h"
#include "solving/solve_problem.h"
#include "solving/temp_dir.h"
#include "temporary_register/register_files.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

using namespace register_test;

namespace {

// Six moves, about 130,000 positions single-threaded.
constexpr const char* PROBLEM_FILE = VELMORA_SOURCE_DIR "/data/regression/n6.cp";
constexpr uint32_t PROBLEM_NUMBER = 6;
constexpr const char* CHILD_ENV = "VELMORA_RESUME_CHILD";

struct TSolved {
    std::string m_sKeys;
    uint64_t m_nNodes = 0;
};

std::unique_ptr<TChessProblem> ReadProblem()
{
    std::vector<TReadProblem> problems;
    std::string error;
    if (!ReadProblemsForSolving(PROBLEM_FILE, problems, error))
        return nullptr;
    for (TReadProblem& entry : problems)
        if (entry.m_pProblem && entry.m_pProblem->m_nNumber == PROBLEM_NUMBER)
            return std::move(entry.m_pProblem);
    return nullptr;
}

// Every key, single-threaded, as the window solves: the register stays filled afterwards, and
// with bKeepRegister the solve starts from what it holds.
TSolved Solve(TChessProblem& problem, bool bKeepRegister)
{
    const bool bSavedClear = g_ProgramOptions.ClearRegisterOnStartSolving;
    g_ProgramOptions.ClearRegisterOnStartSolving = !bKeepRegister;
    problem.m_cThreadsPerLevel = problem.m_cThreadsOption = 1;
    problem.m_cSolutionsRequested = SOLVE_ALL_SOLUTIONS;
    problem.m_cSolutionMode = 0;
    problem.PrepareForSolving(0);
    ::testing::internal::CaptureStdout();
    const TUniqueMoveVector<TMove> keys = SolveProblem(problem, {.m_bWindow = true}).m_vKeys;
    ::testing::internal::GetCapturedStdout();
    g_ProgramOptions.ClearRegisterOnStartSolving = bSavedClear;
    std::vector<std::string> texts;
    for (const TMove& key : keys)
        texts.push_back(std::to_string(key.m_cFrom) + "-" + std::to_string(key.m_cTo));
    std::sort(texts.begin(), texts.end());
    TSolved solved;
    for (const std::string& text : texts)
        solved.m_sKeys += text + ",";
    solved.m_nNodes = problem.Solving().m_nNodeCount.load();
    return solved;
}

// Runs the child test of this program with the register file; its keys and node count.
bool RunChild(const std::string& registerFile, const std::string& resultFile, TSolved& out)
{
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
        return false;
    self[length] = '\0';
    const std::string filter = "--gtest_filter=RegisterResumeChild.*";
    const std::string env = std::string(CHILD_ENV) + "=" + registerFile + "|" + resultFile;
    std::vector<std::string> environment{env};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind(std::string(CHILD_ENV) + "=", 0) != 0)
            environment.emplace_back(*e);
    std::vector<char*> envp, argv{self, const_cast<char*>(filter.c_str()), nullptr};
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid;
    if (::posix_spawn(&pid, self, nullptr, nullptr, argv.data(), envp.data()) != 0)
        return false;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    std::ifstream in(resultFile);
    return static_cast<bool>(std::getline(in, out.m_sKeys) && in >> out.m_nNodes);
}

} // namespace

TEST(RegisterResume, ASavedRegisterAnswersTheSameInANewProcessWithFewerNodes)
{
    TRegisterMemoryShare share(512);
    TTempDir dir;
    auto problem = ReadProblem();
    ASSERT_TRUE(problem);
    const TSolved first = Solve(*problem, false);
    ASSERT_FALSE(first.m_sKeys.empty());
    ASSERT_GT(problem->Solving().m_TemporaryRegister.m_nItemCount.load(), 0u);

    for (const bool bCompress : {false, true}) {
        const std::string file = dir.File(bCompress ? "packed.tmpReg" : "plain.tmpReg");
        const TTemporaryRegisterSaveResult saved = SaveTemporaryRegisterFile(*problem, file, 64, bCompress);
        ASSERT_TRUE(saved.m_bComplete);
        TSolved resumed;
        ASSERT_TRUE(RunChild(file, dir.File("result.txt"), resumed)) << "the child solve failed";
        EXPECT_EQ(resumed.m_sKeys, first.m_sKeys);
        EXPECT_LT(resumed.m_nNodes, first.m_nNodes / 2) << bCompress;
    }
}

// The new process of the test above; skipped when run on its own.
TEST(RegisterResumeChild, LoadsTheRegisterAndSolves)
{
    const char* request = std::getenv(CHILD_ENV);
    if (!request)
        GTEST_SKIP() << "run by RegisterResume only";
    const std::string text = request;
    const std::string registerFile = text.substr(0, text.find('|'));
    const std::string resultFile = text.substr(text.find('|') + 1);
    TRegisterMemoryShare share(512);
    auto problem = ReadProblem();
    ASSERT_TRUE(problem);
    ASSERT_TRUE(LoadTemporaryRegisterFile(*problem, registerFile, false));
    ASSERT_GT(problem->Solving().m_TemporaryRegister.m_nItemCount.load(), 0u);
    const TSolved solved = Solve(*problem, true);
    std::ofstream(resultFile) << solved.m_sKeys << '\n' << solved.m_nNodes << '\n';
}
