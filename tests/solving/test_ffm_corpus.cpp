// The FindForcedMate part of the regression corpus (data/regression/ffm.cp) exists to keep the
// template under test: its quickest problem must still be decided by a FindForcedMate root loop,
// with the keys of the table, or a change of the selection has silently taken the part off it.
#include "solving/solve_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string CORPUS = std::string(VELMORA_SOURCE_DIR) + "/data/regression/";

std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string field; std::getline(parts, field, '\t');)
        fields.push_back(field);
    return fields;
}

// The row of the part with the fewest nodes: file number stipulation verdict keys nodes ...
std::vector<std::string> QuickestFFMRow()
{
    std::vector<std::string> best;
    std::ifstream in(CORPUS + "expected.tsv");
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> c = SplitTabs(line);
        if (line.empty() || line[0] == '#' || c.size() < 8 || c[0] == "file" || c[7] != "ffm")
            continue;
        if (best.empty() || std::stoull(c[5]) < std::stoull(best[5]))
            best = c;
    }
    return best;
}

TEST(FFMCorpus, QuickestProblemRunsTheRootLoopAndFindsTheKeys)
{
    const std::vector<std::string> row = QuickestFFMRow();
    ASSERT_FALSE(row.empty()) << "no ffm rows in expected.tsv";
    std::vector<TReadProblem> problems;
    std::string error;
    ASSERT_TRUE(ReadProblemsForSolving(CORPUS + row[0], problems, error)) << error;
    TSolveFileOptions options;
    options.m_bAllSolutions = true;
    options.m_nThreads = 1;
    options.m_bFFMCount = true;
    options.m_setNumbers = {static_cast<uint32_t>(std::stoul(row[1]))};
    std::ostringstream out;
    ASSERT_EQ(SolveProblems(problems, options, out), 0) << out.str();
    const std::vector<std::string> fields = SplitTabs(out.str().substr(0, out.str().find('\n')));
    ASSERT_EQ(fields.size(), 7u) << out.str();
    EXPECT_EQ(fields[2], row[3]);
    EXPECT_EQ(fields[3].empty() ? "-" : fields[3], row[4]);
    EXPECT_GT(std::stoull(fields[6]), 0u) << "no root move of " << row[0] << " " << row[1]
                                          << " went through a FindForcedMate root loop";
}

// Without the option the line keeps its six columns, which every reader of solve_file expects.
TEST(FFMCorpus, CountColumnOnlyWhenAsked)
{
    std::vector<TReadProblem> problems;
    std::string error;
    ASSERT_TRUE(ReadProblemsForSolving(CORPUS + "n2.cp", problems, error)) << error;
    TSolveFileOptions options;
    options.m_setNumbers = {1};
    std::ostringstream out;
    SolveProblems(problems, options, out);
    EXPECT_EQ(SplitTabs(out.str().substr(0, out.str().find('\n'))).size(), 6u) << out.str();
    std::ostringstream counted;
    options.m_bFFMCount = true;
    SolveProblems(problems, options, counted);
    const std::vector<std::string> fields = SplitTabs(counted.str().substr(0, counted.str().find('\n')));
    ASSERT_EQ(fields.size(), 7u) << counted.str();
    EXPECT_EQ(fields[6], "0"); // a mate in 2 is far too short for the template
}

} // namespace
