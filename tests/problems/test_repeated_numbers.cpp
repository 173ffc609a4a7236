// A problem file that gives one number to two problems: both are kept, the later one under a
// free number, and a save writes both.
#include "problem_file_util.h"

#include <gtest/gtest.h>

using namespace problem_file_test;

namespace {

std::string FenOf(const TChessProblemCollection& collection, int32_t number)
{
    const auto found = collection.m_mapProblems.find(number);
    return found == collection.m_mapProblems.end() ? "<none>" : WideToNarrow(found->second->m_sDescription);
}

} // namespace

TEST(RepeatedProblemNumbers, BothProblemsAreKeptAndSurviveASave)
{
    TempFolder folder;
    const std::string path = folder / "problems.cp";
    // Numbers 5 and 9 each appear twice, and every description is different, so the checks can
    // tell which problem ended up where.
    WriteFile(path, "UTF-8\n\n\n"
                    "5 #2\n{\n\tDescription: first five\n\tFEN: 8/2P5/8/8/2P5/8/5K1k/5R2\n}\n\n"
                    "9 #2\n{\n\tDescription: nine\n\tFEN: 8/2P5/8/8/2P5/8/5K1k/5R2\n}\n\n"
                    "5 #3\n{\n\tDescription: second five\n\tFEN: 7k/4K3/4P3/5N2/N7/8/8/8\n}\n\n"
                    "9 #2\n{\n\tDescription: second nine\n\tFEN: 8/2P5/8/8/2P5/8/5K1k/5R2\n}\n");
    // The global collection is used because WriteProblemFile takes only a path.
    g_ProblemCollection.Clear();
    ReadProblemFile(Wide(path), g_ProblemCollection, false);
    ASSERT_EQ(g_ProblemCollection.m_mapProblems.size(), 4u);
    EXPECT_EQ(FenOf(g_ProblemCollection, 5), "first five");
    EXPECT_EQ(FenOf(g_ProblemCollection, 9), "nine");
    // The highest number in the file is 9, so the later problems get 10 and 11 in file order.
    EXPECT_EQ(FenOf(g_ProblemCollection, 10), "second five");
    EXPECT_EQ(FenOf(g_ProblemCollection, 11), "second nine");
    // The problem's own number has to change along with its key in the map.
    EXPECT_EQ(g_ProblemCollection.m_mapProblems.at(10)->m_nNumber, 10u);
    EXPECT_EQ(g_ProblemCollection.m_vReadNotes,
              (std::vector<std::string>{
                  "Problem 5 is in the file more than once: the later one is read as problem 10.",
                  "Problem 9 is in the file more than once: the later one is read as problem 11."}));

    // Two saves: nothing is lost from the file nor from its backup.
    g_ProblemCollection.SetFilePath(Wide(path));
    // After the second save the backup must hold renumbered problems too. The text written above
    // would give two read notes, and the loop below allows none.
    WriteProblemFile(Wide(path));
    WriteProblemFile(Wide(path));
    for (const std::string& file : {path, path + ".BAK"}) {
        SCOPED_TRACE(file);
        TChessProblemCollection again;
        ReadProblemFile(Wide(file), again, false);
        EXPECT_EQ(again.m_vReadNotes.size(), 0u);
        ASSERT_EQ(again.m_mapProblems.size(), 4u);
        EXPECT_EQ(FenOf(again, 10), "second five");
        // "#3" is 5 plies, and the other three problems have 3, so this is the right problem under
        // number 10.
        EXPECT_EQ(again.m_mapProblems.at(10)->m_shPlies, 5u);
    }
    // Empties the global collection and its path so that later tests do not inherit them.
    g_ProblemCollection.Clear();
    g_ProblemCollection.SetFilePath(L"");
}

TEST(RepeatedProblemNumbers, ProblemsBeforeAnErrorKeepTheirRepeatedOnes)
{
    TChessProblemCollection collection;
    // The third problem fails on the field z9, after two problems numbered 3 have been read.
    const std::string error = ErrorOf([&] {
        ReadProblemFileText("3 #2 { W: Ke1 B: Ke8 }\n3 #2 { W: Ke2 B: Ke8 }\n4 #2 { W: Kz9 }\n", collection);
    });
    EXPECT_NE(error, "");
    ASSERT_EQ(collection.m_mapProblems.size(), 2u);
    // The repeated 3 moves to 4. The failed problem's own 4 does not take that number, and the
    // single note below belongs to the repeat.
    EXPECT_EQ(collection.m_mapProblems.count(4), 1u);
    EXPECT_EQ(collection.m_vReadNotes.size(), 1u);
}
