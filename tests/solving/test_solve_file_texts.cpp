/*
 * Writes small problem texts to a temporary file, reads them back, solves them and checks the
 * result column of the printed lines. A second test passes a hand-made result straight to the line
 * formatter, so the escaping is checked without a solve.
 */
#include "solving/solve_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The result column of each line solve_file prints for the file.
std::vector<std::string> ResultsOf(const std::string& name, const std::string& content)
{
    const std::string path = testing::TempDir() + name;
    // The temporary stream is closed at the end of this statement, so the whole text is on disk
    // before it is read.
    std::ofstream(path, std::ios::binary) << content;
    std::vector<TReadProblem> problems;
    std::string error;
    EXPECT_TRUE(ReadProblemsForSolving(path, problems, error)) << error;
    std::remove(path.c_str());
    std::ostringstream out;
    SolveProblems(problems, TSolveFileOptions{}, out);
    std::vector<std::string> results;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        // The result lies between the second and third tab: in "1\t#1\tmate\t" the tabs are at 1,
        // 4 and 9, so four characters are taken from position 5.
        const std::size_t a = line.find('\t'), b = line.find('\t', a + 1), c = line.find('\t', b + 1);
        results.push_back(line.substr(b + 1, c - b - 1));
    }
    return results;
}

} // namespace

// A raw byte a message copies from the file is written escaped: the line stays UTF-8 text.
TEST(SolveFileTexts, ErrorTextsKeepTheLineText)
{
    const auto results = ResultsOf("solve_file_texts.cp", "UTF-8\n"
                                                          "1 #1 { FEN: 7k/8/6K1/8/8/8/8/R7 }\n"
                                                          "2 #1 { \xEF\xBB }\n"
                                                          "3 #1 { Description: Caf\xC3\xA9\n FEN: 7k/8/6K1/8/8/8/8/R7 w - - 0 1 }\n"
                                                          "4 #1 { FEN: k7/8/PPPPPPPP/8/8/8/P7/K7 }\n");
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0], "mate");
    EXPECT_EQ(results[1], "error: Error parsing problem 2: Alphanumeric identifier expected. Found: \\xEF");
    EXPECT_EQ(results[2], "mate");
    EXPECT_EQ(results[3], "error: White has 9 pawns: at most 8 are possible.");
}

TEST(SolveFileTexts, AnErrorTextIsOneField)
{
    TSolveResult outcome;
    outcome.m_Verdict = TSolveVerdict::Error;
    // Tab, newline and carriage return become spaces; the control byte, the lone lead byte C3 and
    // the surrogate bytes ED A0 80 are escaped.
    outcome.m_sError = "a\tb\nc\r\x01 Caf\xC3\xA9 \xC3 \xED\xA0\x80";
    EXPECT_EQ(FormatSolveLine(1, "#1", outcome), "1\t#1\terror: a b c \\x01 Caf\xC3\xA9 \\xC3 \\xED\\xA0\\x80\t\t0\t0");
}
