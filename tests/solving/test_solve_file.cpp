// solve_file end to end: the problem files read by the problem-file reader and solved by the
// driver, one result line each.
#include "solving/solve_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

std::vector<std::vector<std::string>> SolveFileLines(const std::string& path, bool bAll, std::set<uint32_t> numbers = {})
{
    std::vector<TReadProblem> problems;
    std::string error;
    if (!ReadProblemsForSolving(path, problems, error))
        return {{"unreadable", error}};
    TSolveFileOptions options;
    options.m_bAllSolutions = bAll;
    options.m_setNumbers = std::move(numbers);
    std::ostringstream out;
    SolveProblems(problems, options, out);
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string field; std::getline(parts, field, '\t');)
            fields.push_back(field);
        fields.resize(6);
        rows.push_back(fields);
    }
    return rows;
}

// The keys of the answer clauses, as solve_file prints them.
std::map<std::string, std::string> ReadAnswers(const std::string& path)
{
    std::map<std::string, std::string> answers;
    std::ifstream in(path);
    std::string number;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])))
            number = line.substr(0, line.find(' '));
        const size_t at = line.find("Answer:");
        if (at == std::string::npos)
            continue;
        std::vector<std::string> keys;
        std::istringstream words(line.substr(at + 7));
        for (std::string word; words >> word;) {
            word.erase(std::remove(word.begin(), word.end(), ','), word.end());
            if (!word.empty())
                keys.push_back(word);
        }
        std::sort(keys.begin(), keys.end());
        std::string joined;
        for (const std::string& key : keys)
            joined += (joined.empty() ? "" : ",") + key;
        answers[number] = joined;
    }
    return answers;
}

bool ReaderAvailable(std::string& why)
{
    std::vector<TReadProblem> problems;
    return ReadProblemsForSolving(std::string(VELMORA_SOURCE_DIR) + "/data/sample_problems.cp", problems, why);
}

} // namespace

TEST(SolveFileEndToEnd, DataProblemsAreSolvedWithTheirKeys)
{
    std::string why;
    if (!ReaderAvailable(why))
        GTEST_SKIP() << why;
#ifdef NDEBUG
    const int longest = 4;
#else
    const int longest = 3; // the sanitized build keeps to the shorter problems
#endif
    for (const char* name : {"sample_problems.cp", "myChessProblems.cp"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string(VELMORA_SOURCE_DIR) + "/data/" + name;
        const std::map<std::string, std::string> answers = ReadAnswers(path);
        std::set<uint32_t> numbers;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) && line.find(" #") != std::string::npos &&
                std::stoi(line.substr(line.find(" #") + 2)) <= longest)
                numbers.insert(static_cast<uint32_t>(std::stoul(line)));
        ASSERT_FALSE(numbers.empty());
        const auto rows = SolveFileLines(path, true, numbers);
        ASSERT_EQ(rows.size(), numbers.size());
        for (const auto& row : rows) {
            SCOPED_TRACE(row[0]);
            EXPECT_EQ(row[2], "mate");
            ASSERT_TRUE(answers.count(row[0]));
            EXPECT_EQ(row[3], answers.at(row[0]));
        }
    }
}

TEST(SolveFileEndToEnd, NoMateAndABrokenProblemAmongGoodOnes)
{
    std::string why;
    if (!ReaderAvailable(why))
        GTEST_SKIP() << why;
    const std::string path = testing::TempDir() + "solve_file_broken.cp";
    {
        std::ofstream out(path);
        out << "UTF-8\n\n\n"
               "1 #2\n{\n\tFEN: 8/2P5/8/8/2P5/8/5K1k/5R2\n\tAnswer:  Kf2-f3\n}\n\n"
               "2 #2\n{\n\tFEN: 8/2P5/8/9/2P5/8/5K1k/5R2\n}\n\n"
               "3 #1\n{\n\tFEN: 8/2P5/8/8/2P5/8/5K1k/5R2\n}\n";
    }
    const auto rows = SolveFileLines(path, false);
    std::remove(path.c_str());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], "1");
    EXPECT_EQ(rows[0][2], "mate");
    EXPECT_EQ(rows[0][3], "Kf2-f3");
    EXPECT_EQ(rows[1][0], "2");
    EXPECT_EQ(rows[1][2].rfind("error: ", 0), 0u) << rows[1][2];
    EXPECT_EQ(rows[2][0], "3");
    EXPECT_EQ(rows[2][1], "#1");
    EXPECT_EQ(rows[2][2], "nomate");
    EXPECT_EQ(rows[2][3], "");
}

TEST(SolveFileEndToEnd, TooManyFiguresIsAnErrorOfThatProblemOnly)
{
    std::string why;
    if (!ReaderAvailable(why))
        GTEST_SKIP() << why;
    const std::string path = testing::TempDir() + "solve_file_queens.cp";
    {
        std::ofstream out(path);
        out << "UTF-8\n\n\n"
               "1 #2\n{\n\tFEN: 7k/8/8/3Q4/pppppppp/QQQQQQQQ/QQQQQQQQ/KQQQQQQQ\n}\n\n"
               "2 #1\n{\n\tFEN: 8/2P5/8/8/2P5/8/5K1k/5R2\n}\n";
    }
    const auto rows = SolveFileLines(path, false);
    std::remove(path.c_str());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "1");
    EXPECT_NE(rows[0][2].find("Too many white figures: White could have more than 248 moves."), std::string::npos)
        << rows[0][2];
    EXPECT_EQ(rows[1][0], "2");
    EXPECT_EQ(rows[1][2], "nomate");
}
