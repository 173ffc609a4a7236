// The short problems of the regression corpus (data/regression/expected.tsv, set "short"):
// each is solved as solve_file --all solves it, and its verdict and keys must be those of the
// table. Node counts may change with the search; answers never.
#include "solving/solve_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string CORPUS = std::string(VELMORA_SOURCE_DIR) + "/data/regression/";

struct TExpectedAnswer {
    std::string m_sFile;
    uint32_t m_nNumber = 0;
    std::string m_sVerdict;
    std::string m_sKeys;   // sorted, joined by commas; "-" for none
};

std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string field; std::getline(parts, field, '\t');)
        fields.push_back(field);
    return fields;
}

std::vector<TExpectedAnswer> ReadShortSet()
{
    std::vector<TExpectedAnswer> rows;
    std::ifstream in(CORPUS + "expected.tsv");
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> c = SplitTabs(line);
        if (line.empty() || line[0] == '#' || c.size() < 8 || c[0] == "file" || c[7] != "short")
            continue;
        rows.push_back({c[0], static_cast<uint32_t>(std::stoul(c[1])), c[3], c[4]});
    }
    return rows;
}

class RegressionCorpus : public ::testing::TestWithParam<TExpectedAnswer> {};

TEST_P(RegressionCorpus, SolvesWithTheKeysOfTheTable)
{
    const TExpectedAnswer& expected = GetParam();
    std::vector<TReadProblem> problems;
    std::string error;
    ASSERT_TRUE(ReadProblemsForSolving(CORPUS + expected.m_sFile, problems, error)) << error;
    TSolveFileOptions options;
    options.m_bAllSolutions = true;
    options.m_setNumbers = {expected.m_nNumber};
    std::ostringstream out;
    SolveProblems(problems, options, out);
    const std::vector<std::string> fields = SplitTabs(out.str().substr(0, out.str().find('\n')));
    ASSERT_EQ(fields.size(), 6u) << out.str();
    EXPECT_EQ(fields[2], expected.m_sVerdict);
    EXPECT_EQ(fields[3].empty() ? "-" : fields[3], expected.m_sKeys);
}

std::string RowName(const ::testing::TestParamInfo<TExpectedAnswer>& info)
{
    std::string stem = info.param.m_sFile.substr(0, info.param.m_sFile.find('.'));
    return stem + "_" + std::to_string(info.param.m_nNumber);
}

INSTANTIATE_TEST_SUITE_P(Short, RegressionCorpus, ::testing::ValuesIn(ReadShortSet()), RowName);

// An empty or missing table would make the suite above pass by solving nothing.
TEST(RegressionCorpusTable, HoldsShortProblems)
{
    EXPECT_GE(ReadShortSet().size(), 50u);
}

} // namespace
