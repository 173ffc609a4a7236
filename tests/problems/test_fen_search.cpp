// The FEN search of a text file: which words are placements, and the pass over a file with its
// counts and the lines of the placements that match no problem.
#include "problems/fen_search.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const std::string INITIAL = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
const std::string KINGS = "4k3/8/8/8/8/8/8/4K3";

std::vector<std::string> Placements(const std::string& line)
{
    std::vector<std::string> out;
    FindFenPlacementsInLine(line, out);
    return out;
}

} // namespace

TEST(FenSearch, WhichWordsArePlacements)
{
    struct TCase {
        std::string m_sLine;
        std::vector<std::string> m_vExpected;
    };
    const TCase cases[] = {
        // A full FEN code: only the placement; the other fields are no placements.
        {INITIAL + " w KQkq - 0 1\n", {INITIAL}},
        {KINGS, {KINGS}},
        {"\t" + KINGS + "\t" + KINGS + "\n", {KINGS, KINGS}},
        // Non-standard digit runs are placements too.
        {"4k3/11111111/8/8/8/8/8/4K3 b\n", {"4k3/11111111/8/8/8/8/8/4K3"}},
        // Inside quotes (a PGN tag) or glued to another character: not found.
        {"[FEN \"" + KINGS + " w - - 0 1\"]\n", {}},
        {"x" + KINGS + "\n", {}},
        // Ended by a character other than a blank.
        {KINGS + ",\n", {}},
        // Two white kings, seven ranks, nine files, no black king, a "9" or a foreign letter.
        {"4k3/8/8/8/8/8/8/3KK3\n", {}},
        {"4k3/8/8/8/8/8/4K3\n", {}},
        {"4k3/8/8/8/8/8/8/4K4\n", {}},
        {"4k3/8/8/8/8/8/8/8/4K3\n", {}},
        {"8/8/8/8/8/8/8/4K3\n", {}},
        {"4k3/9/8/8/8/8/8/4K3\n", {}},
        {"4k3/8/8/8/8/8/8/4K2x\n", {}},
        {"\n", {}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Placements(c.m_sLine), c.m_vExpected) << c.m_sLine;
}

TEST(FenSearch, FileCountsEveryPlacementAndKeepsTheLinesOfTheMissingOnes)
{
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const std::string text = "notes about problems\n" + KINGS + " w - - 0 1\n" + INITIAL + " " + INITIAL + "\n" +
                             "4k3/11111111/8/8/8/8/8/4K3\n" + KINGS + "\n";
    std::fputs(text.c_str(), file);
    std::rewind(file);
    TFenSearchResult result;
    SearchFenCodesInFile(file, {KINGS}, result);
    std::fclose(file);
    EXPECT_EQ(result.m_nFound, 5u);
    // A line with two missing placements is listed twice, each as read.
    EXPECT_EQ(result.m_vMissing, (std::vector<std::string>{INITIAL + " " + INITIAL + "\n", INITIAL + " " + INITIAL + "\n",
                                                           "4k3/11111111/8/8/8/8/8/4K3\n"}));

    std::FILE* empty = std::tmpfile();
    TFenSearchResult none;
    SearchFenCodesInFile(empty, {KINGS}, none);
    std::fclose(empty);
    EXPECT_EQ(none.m_nFound, 0u);
    EXPECT_EQ(FenSearchReportPath("/x/notes.txt"), "/x/notes.txt.FENNotFound.txt");
}

TEST(FenSearch, LinesEndedByCrLfAreReadAsLinesEndedByLineFeeds)
{
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    // The last line is longer than one piece and its CR LF falls between two pieces.
    const std::string longLine = std::string(2045 - KINGS.size(), ' ') + " " + KINGS;
    const std::string text = KINGS + "\r\n" + INITIAL + " w KQkq - 0 1\r\n" + INITIAL + "\r\n" + longLine + "\r\n";
    std::fputs(text.c_str(), file);
    std::rewind(file);
    TFenSearchResult result;
    SearchFenCodesInFile(file, {KINGS}, result);
    std::fclose(file);
    EXPECT_EQ(result.m_nFound, 4u);
    EXPECT_EQ(result.m_vMissing, (std::vector<std::string>{INITIAL + " w KQkq - 0 1\n", INITIAL + "\n"}));
}
