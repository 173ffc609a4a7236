// Opening a file that gives one number to two problems: the window keeps both and says so.
#include "window_test_support.h"

#include "problems/chess_problem.h"
#include "problems/problem_collection.h"

#include <gtest/gtest.h>

TEST(WindowRepeatedNumbers, BothProblemsAreOpenedAndTheMessageSaysSo)
{
    const std::string path = TestDirectory() + "/repeated.cp";
    WriteTextFile(path, "UTF-8\n3 #2\n{ W: Ke1, Qd1 B: Ke8 }\n3 #3\n{ W: Ke1, Rh1 B: Ke8 }\n");
    OpenWindow(NarrowToWide(path));
    g_vShownBoxes.clear();
    EXPECT_TRUE(OpenProblemFile(NarrowToWide(path), false));
    ASSERT_EQ(g_ProblemCollection.m_mapProblems.size(), 2u);
    ASSERT_EQ(g_ProblemCollection.m_mapProblems.count(4), 1u);
    EXPECT_EQ(g_ProblemCollection.m_mapProblems.at(4)->m_shPlies, 5u);
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"Problem 3 is in the file more than once: the later one is read as problem 4.");
    CloseWindow();
}
