// What a read collection costs: positions and texts, no solving machinery per problem.
#include "problem_file_util.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <thread>
#include <vector>
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer runtime's own count (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

using namespace problem_file_test;

namespace {

// Bytes the program holds in its heap now.
size_t AllocatedBytes()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

} // namespace

// A read problem is its position and texts: the registers and solving bookkeeping come with the
// first solve, so a file of small problems costs well under 1.5 KB a problem.
TEST(CollectionMemory, TwentyThousandProblemsStayUnder30MB)
{
    TempFolder folder;
    const std::string path = folder / "many.cp";
    {
        std::string text = "UTF-8\n\n\n";
        for (int number = 1; number <= 20000; ++number)
            text += std::to_string(number) + " #3\n{\n\tFEN: 7k/4K3/4P3/5N2/N7/8/8/8\n}\n\n";
        WriteFile(path, text);
    }
    const size_t before = AllocatedBytes();
    TChessProblemCollection collection;
    ReadProblemFile(Wide(path), collection, false);
    ASSERT_EQ(collection.m_mapProblems.size(), 20000u);
    const size_t held = AllocatedBytes() - before;
    EXPECT_LT(held, size_t{30} << 20) << held / 20000 << " bytes per problem";
    for (const auto& [key, problem] : collection.m_mapProblems)
        ASSERT_EQ(problem->FindSolvingState(), nullptr) << problem->m_nNumber;
}

// Threads that meet a problem's first use of its solving block together all get one block, which
// knows its problem.
TEST(CollectionMemoryThreads, TheSolvingBlockIsMadeOnceForAllThreads)
{
    for (int round = 0; round < 20; ++round) {
        TChessProblem problem;
        std::vector<TProblemSolvingState*> seen(8, nullptr);
        std::vector<std::thread> threads;
        for (size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back([&problem, &seen, i] { seen[i] = &problem.Solving(); });
        for (std::thread& thread : threads)
            thread.join();
        for (TProblemSolvingState* state : seen)
            ASSERT_EQ(state, problem.FindSolvingState());
        EXPECT_EQ(problem.Solving().m_TemporaryRegister.m_pProblem, &problem);
    }
}
