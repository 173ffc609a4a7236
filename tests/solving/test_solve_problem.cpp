// End to end: problems solved from their start position by the driver the program uses.
#include "solving/solve_file.h"
#include "solving/solve_problem.h"
#include "solving/solving_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

// Turns the found moves into UCI text, the form in which the mate table gives its expected key.
std::vector<std::string> KeysOf(const TSolveResult& outcome)
{
    std::vector<std::string> keys;
    for (const TMove& key : outcome.m_vKeys)
        keys.push_back(UciOf(key));
    return keys;
}

} // namespace

TEST(SolveProblem, MateTableKeysAndNoMates)
{
    // Counts the rows really solved, because rows are skipped below and an empty or fully skipped
    // table would otherwise pass without checking anything.
    int solved = 0;
    for (const TMateRow& row : ReadMateTable()) {
#ifndef NDEBUG
        if (row.m_nMoves > 3)
            continue; // the sanitized build keeps to the shorter problems
#endif
        // A start board has no previous position, so an en-passant key cannot be made there.
        std::istringstream fen(row.m_sFen);
        std::string placement, side, castling, ep;
        fen >> placement >> side >> castling >> ep;
        // The fourth FEN field names the en-passant square, so a row with "e6" there is skipped
        // and one with "-" is solved.
        if (ep != "-")
            continue;
        auto problem = MakeMateProblem(row.m_sFen, row.m_nMoves);
        TSolveRequest request;
        // The table names a single key per row. A search that stopped at its first key could
        // return a different valid one, so every key is collected and the expected one is looked
        // up among them.
        request.m_bAllSolutions = true;
        const TSolveResult outcome = SolveProblemOfFile(*problem, request);
        SCOPED_TRACE(row.m_sFen + " #" + std::to_string(row.m_nMoves));
        if (row.m_bMate) {
            ASSERT_EQ(outcome.m_Verdict, TSolveVerdict::Mate);
            const std::vector<std::string> keys = KeysOf(outcome);
            std::string all;
            for (const std::string& key : keys)
                all += key + " ";
            EXPECT_NE(std::find(keys.begin(), keys.end(), row.m_sKey), keys.end()) << all;
        } else {
            EXPECT_EQ(outcome.m_Verdict, TSolveVerdict::NoMate);
            EXPECT_TRUE(outcome.m_vKeys.empty());
        }
        ++solved;
    }
    EXPECT_GT(solved, 10);
}

TEST(SolveProblem, SingleSolutionModeStopsAtTheFirstKey)
{
    // Mate in one with two keys (Qg8#, Rh8#): only one is asked for.
    auto problem = MakeMateProblem("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 1);
    const TSolveResult single = SolveProblemOfFile(*problem, TSolveRequest{});
    ASSERT_EQ(single.m_Verdict, TSolveVerdict::Mate) << single.m_sError;
    EXPECT_EQ(single.m_vKeys.size(), 1u);
    TSolveRequest all;
    all.m_bAllSolutions = true;
    // The same problem object is solved a second time, so the one-key result of the first run must
    // not limit this one.
    const TSolveResult every = SolveProblemOfFile(*problem, all);
    std::string keys;
    for (const std::string& key : every.m_vKeyTexts)
        keys += key + " ";
    EXPECT_GT(every.m_vKeys.size(), 1u) << keys;
}

TEST(SolveProblem, BadPositionsAreErrorsNeverNoMate)
{
    // In the first position the rook on a1 already gives check along the open a-file with White to
    // move; the second has no white king. Both must come back as an error in the result, with the
    // exact text and no keys.
    struct {
        const char* fen;
        const char* text;
    } cases[] = {
        {"k7/8/8/8/8/8/8/R6K w - - 0 1", "Black king cannot be checked in the mate task starting postition."},
        {"k7/8/8/8/8/8/8/7R w - - 0 1", "Illegal number of kings."},
    };
    for (const auto& c : cases) {
        auto problem = MakeMateProblem(c.fen, 2);
        const TSolveResult outcome = SolveProblemOfFile(*problem, TSolveRequest{});
        EXPECT_EQ(outcome.m_Verdict, TSolveVerdict::Error) << c.fen;
        EXPECT_EQ(outcome.m_sError, c.text);
        EXPECT_TRUE(outcome.m_vKeys.empty());
    }
}

TEST(SolveFile, LinesOfSolvedUnsolvedAndBrokenProblems)
{
    std::vector<TReadProblem> problems(3);
    problems[0].m_pProblem = MakeMateProblem("3K4/8/p2k4/5P1R/8/8/3P4/7B w - - 0 1", 2, 7);
    problems[1].m_pProblem = MakeMateProblem("8/2P5/8/k3K3/8/2P5/8/3Q4 w - - 0 1", 2, 8);
    // The third entry has no problem object, only a number and an error text, like a problem that
    // could not be read. It must still get its own line, in its place.
    problems[2].m_nNumber = 9;
    problems[2].m_sError = "Illegal number of kings.";
    std::ostringstream out;
    TSolveFileOptions options;
    options.m_bAllSolutions = true;
    EXPECT_EQ(SolveProblems(problems, options, out), 1);

    std::istringstream lines(out.str());
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::string field;
        std::istringstream parts(line);
        while (std::getline(parts, field, '\t'))
            fields.push_back(field);
        // Reading up to each tab yields no field after a trailing tab, so short rows are padded to
        // six to keep the indexing below within range.
        while (fields.size() < 6)
            fields.emplace_back();
        rows.push_back(fields);
    }
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], "7");
    EXPECT_EQ(rows[0][1], "#2");
    EXPECT_EQ(rows[0][2], "mate");
    EXPECT_EQ(rows[0][3], "d2-d4");
    EXPECT_EQ(rows[1][2], "nomate");
    EXPECT_EQ(rows[1][3], "");
    EXPECT_EQ(rows[2][0], "9");
    EXPECT_EQ(rows[2][2], "error: Illegal number of kings.");

    // Only the numbers asked for.
    std::ostringstream selected;
    options.m_setNumbers = {8};
    SolveProblems(problems, options, selected);
    const std::string text = selected.str();
    // The starting number and the single newline together show that 7 and also the broken problem
    // 9 print no line when only 8 is selected.
    EXPECT_EQ(text.substr(0, 2), "8\t");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
}

TEST(SolveFile, KeysAreSortedAndJoinedByCommas)
{
    TSolveResult outcome;
    outcome.m_Verdict = TSolveVerdict::Mate;
    // The keys are given out of order on purpose: sorted as text, a1 comes before a8 and a8 before
    // b7, so the line does not depend on the order in which the search found them.
    outcome.m_vKeyTexts = {"Qh1-a8", "Qh1-b7", "Qh1-a1"};
    outcome.m_nMilliseconds = 12;
    outcome.m_nNodes = 345;
    EXPECT_EQ(FormatSolveLine(3, "#1", outcome), "3\t#1\tmate\tQh1-a1,Qh1-a8,Qh1-b7\t12\t345");
}
