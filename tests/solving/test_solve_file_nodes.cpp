// The nodes column of solve_file: the positions searched by every search of the solve, the
// FindForcedMate template's among them, so that nodes per second compare between solves.
#include "solving/solve_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The result line of one sample problem solved on one thread, with the root-loop count column.
std::vector<std::string> SolveSample(uint32_t number)
{
    std::vector<TReadProblem> problems;
    std::string error;
    if (!ReadProblemsForSolving(std::string(VELMORA_SOURCE_DIR) + "/data/sample_problems.cp", problems, error))
        return {"unreadable", error};
    TSolveFileOptions options;
    options.m_nThreads = 1;
    options.m_bFFMCount = true;
    options.m_setNumbers = {number};
    std::ostringstream out;
    SolveProblems(problems, options, out);
    std::vector<std::string> fields;
    std::istringstream parts(out.str().substr(0, out.str().find('\n')));
    for (std::string field; std::getline(parts, field, '\t');)
        fields.push_back(field);
    fields.resize(7);
    return fields;
}

} // namespace

// Problem 12 (#6, 27 men, key Ne4:f6) is decided by a FindForcedMate root loop: its nodes were
// never added to the count, which read 0.
TEST(SolveFileNodes, TheTemplateSolveCountsItsNodes)
{
    const std::vector<std::string> line = SolveSample(12);
    ASSERT_EQ(line[2], "mate") << line[0] << " " << line[1];
    EXPECT_EQ(line[3], "Ne4:f6");
    ASSERT_GT(std::stoull(line[6]), 0u) << "problem 12 no longer runs the template";
    EXPECT_GT(std::stoull(line[5]), 0u);
}

// A solve that never enters the template counts node for node as it did.
TEST(SolveFileNodes, SolvesWithoutTheTemplateKeepTheirCount)
{
    struct TCase {
        uint32_t m_nNumber;
        const char* m_szKey;
        const char* m_szNodes;
    };
    for (const TCase c : {TCase{5, "Qd3-d8", "19"}, TCase{8, "Ng5-f7", "694"}, TCase{10, "Ne5-g4", "4392"},
                          TCase{11, "d7-d8Q", "15046"}}) {
        const std::vector<std::string> line = SolveSample(c.m_nNumber);
        EXPECT_EQ(line[3], c.m_szKey) << "problem " << c.m_nNumber;
        EXPECT_EQ(line[6], "0") << "problem " << c.m_nNumber << " now runs the template";
        EXPECT_EQ(line[5], c.m_szNodes) << "problem " << c.m_nNumber;
    }
}
