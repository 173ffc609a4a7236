// The short problems of the regression corpus (data/regression/expected.tsv, set "short") and
// its missed part (set "missed": mates in 4 whose keys quick mode missed): each is solved as
// solve_file --all solves it, and its verdict and keys must be those of the table. Node counts
// may change with the search; answers never.
#include "board/special_heuristic_bits.h"
#include "problems/chess_problem.h"
#include "solving/solve_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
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
    std::string m_sStipulation;
};

std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string field; std::getline(parts, field, '\t');)
        fields.push_back(field);
    return fields;
}

std::vector<TExpectedAnswer> ReadSet(const std::string& set)
{
    std::vector<TExpectedAnswer> rows;
    std::ifstream in(CORPUS + "expected.tsv");
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> c = SplitTabs(line);
        if (line.empty() || line[0] == '#' || c.size() < 8 || c[0] == "file" || c[7] != set)
            continue;
        rows.push_back({c[0], static_cast<uint32_t>(std::stoul(c[1])), c[3], c[4], c[2]});
    }
    return rows;
}

std::vector<TExpectedAnswer> ReadShortSet() { return ReadSet("short"); }

class RegressionCorpus : public ::testing::TestWithParam<TExpectedAnswer> {};

// Solves the problem of the row with every solution asked for; the header's heuristic switches
// (bit -> "ON"/"OFF") are added to the problem's own. Returns {verdict, keys}.
std::pair<std::string, std::string> Solve(const TExpectedAnswer& expected, const std::map<uint32_t, std::string>& switches = {})
{
    std::vector<TReadProblem> problems;
    std::string error;
    EXPECT_TRUE(ReadProblemsForSolving(CORPUS + expected.m_sFile, problems, error)) << error;
    for (TReadProblem& read : problems)
        if (read.m_pProblem && read.m_nNumber == expected.m_nNumber)
            for (const auto& [bit, text] : switches)
                read.m_pProblem->m_mapHeuristicOptions[bit] = text;
    TSolveFileOptions options;
    options.m_bAllSolutions = true;
    options.m_setNumbers = {expected.m_nNumber};
    std::ostringstream out;
    SolveProblems(problems, options, out);
    const std::vector<std::string> fields = SplitTabs(out.str().substr(0, out.str().find('\n')));
    EXPECT_EQ(fields.size(), 6u) << out.str();
    if (fields.size() != 6u)
        return {"", ""};
    return {fields[2], fields[3].empty() ? "-" : fields[3]};
}

TEST_P(RegressionCorpus, SolvesWithTheKeysOfTheTable)
{
    const TExpectedAnswer& expected = GetParam();
    const auto [verdict, keys] = Solve(expected);
    EXPECT_EQ(verdict, expected.m_sVerdict);
    EXPECT_EQ(keys, expected.m_sKeys);
}

// A heuristic forced on by the problem's header may cut lines in the passes with heuristics,
// but the pass without them searches every doubtful line again: the keys and the verdict of
// every problem stay those of the table, whatever the header asks for. (The selection applies
// the header where its few-men branch and its selection by material end; the late rules of a
// position with many men keep their own choice.)
TEST(RegressionCorpusForcedHeuristics, EveryKeyIsStillFound)
{
    const std::vector<std::map<uint32_t, std::string>> sets = {
        {{SH_KEEPKINGONTHEEDGE, "ON"}},
        {{SH_ASSERTBLACKKINGSURROUNDED, "ON"}, {SH_DONTLETBLACKQUEENCHECKTWICE, "ON"}},
        {{SH_DONTLOSEANYFIGURES, "ON"}, {SH_SAVEQUEENROOK, "ON"}, {SH_3MOVESTOMATE, "OFF"}},
    };
    int solved = 0;
    for (const TExpectedAnswer& expected : ReadShortSet()) {
        // Three and four moves: long enough for the selection to run, short enough for every build.
        if (expected.m_sStipulation != "#3" && expected.m_sStipulation != "#4")
            continue;
        for (const auto& set : sets) {
            const auto [verdict, keys] = Solve(expected, set);
            EXPECT_EQ(verdict, expected.m_sVerdict) << expected.m_sFile << " " << expected.m_nNumber;
            EXPECT_EQ(keys, expected.m_sKeys) << expected.m_sFile << " " << expected.m_nNumber;
            ++solved;
        }
    }
    EXPECT_GE(solved, 30);
}

std::string RowName(const ::testing::TestParamInfo<TExpectedAnswer>& info)
{
    std::string stem = info.param.m_sFile.substr(0, info.param.m_sFile.find('.'));
    return stem + "_" + std::to_string(info.param.m_nNumber);
}

INSTANTIATE_TEST_SUITE_P(Short, RegressionCorpus, ::testing::ValuesIn(ReadShortSet()), RowName);
INSTANTIATE_TEST_SUITE_P(Missed, RegressionCorpus, ::testing::ValuesIn(ReadSet("missed")), RowName);

// An empty or missing table would make the suite above pass by solving nothing.
TEST(RegressionCorpusTable, HoldsShortProblems)
{
    EXPECT_GE(ReadShortSet().size(), 50u);
    EXPECT_GE(ReadSet("missed").size(), 30u);
}

} // namespace
