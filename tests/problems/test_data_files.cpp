// The problem files shipped in data/: they lex cleanly, every position reads as FEN, and every
// key is a White move written in the canonical move form of the position.
#include "board/text.h"
#include "problems/fen.h"
#include "problems/problem_lexer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

// Binary mode keeps the line ends as they are stored, which the "\n" checks below rely on. A file
// that cannot be opened gives an empty string, and the header check then fails.
std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(DataFiles, ProblemsAreWellFormed)
{
    for (const char* name : {"sample_problems.cp", "myChessProblems.cp"}) {
        SCOPED_TRACE(name);
        const std::string text = ReadWhole(std::string(VELMORA_SOURCE_DIR) + "/data/" + name);
        // With 0 as the start position, rfind only tests whether the text begins with the header.
        ASSERT_EQ(text.rfind("UTF-8\n\n\n", 0), 0u);

        // Lexed the way the reader does: the FEN word and the description line whole.
        const char* cursor = text.c_str();
        int tokens = 0;
        try {
            std::string previous;
            // The step part runs after a continue too, so previous is the token just before the
            // current one. An empty token ends the loop.
            for (std::string token; !(token = NextToken(cursor, false, true)).empty(); previous = token, ++tokens) {
                if (token != ":")
                    continue;
                if (previous == "FEN")
                    EXPECT_FALSE(ReadFenText(cursor).empty());
                else if (previous == "Description")
                    cursor += std::strcspn(cursor, "\n");
            }
        } catch (const std::string& message) {
            // The lexer throws its message as a std::string. FAIL leaves the test, so a later file
            // is not looked at.
            FAIL() << message;
        }
        EXPECT_GT(tokens, 0);

        std::istringstream lines(text);
        std::string line;
        int problems = 0;
        // One board serves all lines of a file: an Answer line is checked against the position of
        // the last FEN line before it.
        TChessboard board(true);
        const std::regex header(R"(^\d+ #[2-6]( \w+)*$)");
        while (std::getline(lines, line)) {
            if (std::regex_match(line, header))
                ++problems;
            if (line.rfind("\tFEN: ", 0) == 0) {
                // 6 is the length of the tab, "FEN:" and the blank; the 9 of the Answer line is
                // counted the same way.
                const std::string fen = line.substr(6);
                bool bCastlingDenied = false;
                bool bEnPassantGiven = false;
                EXPECT_TRUE(board.ReadFEN(fen.c_str(), bCastlingDenied, bEnPassantGiven)) << fen;
                std::string written;
                board.GetFEN(written, true);
                EXPECT_EQ(written, fen);
            }
            if (line.rfind("\tAnswer: ", 0) == 0) {
                std::istringstream moves(line.substr(9));
                std::string word;
                while (moves >> word) {
                    if (word.back() == ',')
                        word.pop_back();
                    // The keys are not played: each word is read and written back in the same
                    // start position, so the mover and the state of the target field come from
                    // that board.
                    TMove move{};
                    String2Move(move, word.c_str(), true);
                    const uint8_t figure = board.m_cFields[move.m_cFrom];
                    EXPECT_TRUE(figure & FIGURE_WHITE) << word;
                    char canonical[MOVE_TEXT_SIZE];
                    Move2String(move, canonical, figure, board.m_cFields[move.m_cTo] != 0);
                    EXPECT_EQ(word, canonical);
                }
            }
        }
        EXPECT_GE(problems, 3);
    }
}
