/*
 * Checks how problem text is cut into tokens by calling the lexer functions on short strings and
 * comparing tokens, cursor positions and error messages. The lexer functions move a caller-held
 * cursor along a zero-terminated string, so consecutive calls on one cursor continue where the
 * last one stopped. Errors arrive as thrown std::string values, which two helpers turn into plain
 * results that tables of cases can compare. Two flags shape the results: one makes the end of the
 * text an error instead of an empty token, the other turns certain comment lines into tokens. A
 * closing test feeds in random bytes and checks only progress and bounds.
 */
#include "problems/problem_lexer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Every token up to the end of the text, or "error: " and the message that stopped it.
std::vector<std::string> Tokens(const std::string& text, bool bSpecialComments, bool bTrimmed = false)
{
    std::vector<std::string> tokens;
    const char* cursor = text.c_str();
    try {
        for (;;) {
            // With the end not an error, an empty token is the only normal way out of the loop.
            std::string token = bTrimmed ? NextTokenTrimmed(cursor, false, bSpecialComments)
                                         : NextToken(cursor, false, bSpecialComments);
            if (token.empty())
                break;
            tokens.push_back(token);
        }
    } catch (const std::string& message) {
        // Tokens read before the throw stay in the list, so "a /" gives "a" and then the error
        // entry.
        tokens.push_back("error: " + message);
    }
    return tokens;
}

// With bEndIsError set, the loop can end normally only on an empty token, so a text without faults
// still returns the end-of-file message: "a" gives one token, then "Unexpected end of file."
std::string FirstError(const std::string& text, bool bEndIsError, bool bSpecialComments)
{
    const char* cursor = text.c_str();
    try {
        while (!NextToken(cursor, bEndIsError, bSpecialComments).empty()) {
        }
    } catch (const std::string& message) {
        return message;
    }
    return {};
}

using V = std::vector<std::string>;

} // namespace

TEST(ProblemLexer, Tokens)
{
    struct Case {
        const char* text;
        bool bSpecial;
        V tokens;
    };
    // The literal is split after \xA0 because the following c would otherwise be read as another
    // hex digit. A line comment that meets the end of the text just ends the tokens here, while an
    // open block comment is an error.
    const Case cases[] = {
        {"12 s#3", true, {"12", "s", "#", "3"}},
        {"12 # 3 {", true, {"12", "#", "3", "{"}},
        {"THREADS 8^2 SH_KEEPKINGONTHEEDGE OFF", false, {"THREADS", "8^2", "SH_KEEPKINGONTHEEDGE", "OFF"}},
        {"^a _b", false, {"^", "a", "_", "b"}},
        {"a1-h8", false, {"a1", "-", "h8"}},
        {"Ke1,Qd1", false, {"Ke1", ",", "Qd1"}},
        {"{ FEN: 8/8 }", false, {"{", "FEN", ":", "8", "error: Unexpected lexem (slash)."}},
        {"\ta\r\n b\xA0" "c ", false, {"a", "b", "c"}},
        {"\xC3\xA9", false, {"\xC3", "\xA9"}},
        {"a /* x\n // y */ b /**/c", true, {"a", "b", "c"}},
        {"a // note\nb", true, {"a", "b"}},
        {"//#endgame study\nx", true, {"//#endgame study", "x"}},
        {"//#endgame study\nx", false, {"x"}},
        {"//!VARIANTS\n//!ENDVARIANTS", true, {"//!VARIANTS", "//!ENDVARIANTS"}},
        {"//@sortindications: e2-e4\nx", true, {"//@sortindications: e2-e4", "x"}},
        {"//@SortIndications: e2-e4\n", false, {}},
        {"//@note\nx //@Sort\ny", true, {"x", "y"}},
        {"//@note", true, {}},
        {"x // unclosed at the end", false, {"x"}},
        {"x /* unclosed", false, {"x", "error: Unexpected end of file before comment closed."}},
        {"x /* a note\n2 #2 { }", false, {"x", "error: Unexpected end of file before comment closed."}},
        {"/x", false, {"error: Unexpected lexem (slash)."}},
        {"a /", false, {"a", "error: Unexpected lexem (slash)."}},
        {"", true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tokens(c.text, c.bSpecial), c.tokens) << c.text;
}

TEST(ProblemLexer, EndOfText)
{
    // A special line on the last line is a token; the next call then meets the end.
    const std::string text = "x\n//#tag";
    const char* cursor = text.c_str();
    EXPECT_EQ(NextToken(cursor, true, true), "x");
    EXPECT_EQ(NextToken(cursor, true, true), "//#tag");
    EXPECT_EQ(*cursor, '\0');
    EXPECT_THROW(NextToken(cursor, true, true), std::string);

    // An empty token leaves the cursor where it was.
    const std::string tail = "  // open";
    cursor = tail.c_str();
    EXPECT_EQ(NextToken(cursor, false, false), "");
    EXPECT_EQ(cursor, tail.c_str());
    // A comment left open hides the rest of the text: an error even where the end is none, with
    // the cursor on its "/*".
    const std::string open = "a\n  /* open\n1 #2 { }";
    for (const bool bSpecial : {false, true}) {
        // Starts behind the "a", at offset 1. The call skips the line break and two blanks before
        // it throws, so the cursor ends at offset 4.
        cursor = open.c_str() + 1;
        EXPECT_THROW(NextToken(cursor, false, bSpecial), std::string);
        EXPECT_EQ(cursor, open.c_str() + open.find("/*"));
    }

    struct Case {
        const char* text;
        bool bSpecial;
        const char* error;
    };
    // Here the end is an error, and its message depends on the flag: an unfinished line comment
    // counts as not closed, but "//@note" with special comments on gives the plain end-of-file
    // message.
    const Case cases[] = {
        {"   \r\n", false, "Unexpected end of file."},
        {"a", false, "Unexpected end of file."},
        {"a /* open", false, "Unexpected end of file before comment closed."},
        {"a // no line end", false, "Unexpected end of file before comment closed."},
        {"a //# no line end", false, "Unexpected end of file before comment closed."},
        {"a //@note", true, "Unexpected end of file."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirstError(c.text, true, c.bSpecial), c.error) << c.text;
}

TEST(ProblemLexer, CrLfAndLfGiveTheSameTokens)
{
    const std::string lf = "UTF-8\n\n\n12 #3 NoMirror\n//#TAGS\n//#miniature\n//!VARIANTS\n//!main\n"
                           "//!ENDVARIANTS\n//@SortIndications: e2-e4\n{\n\tDescription: a test\n"
                           "\tFEN: 8/8/8/8/8/8/8/K6k\n\tAnswer:  Ka1-a2,  Ka1-b2\n}\n";
    std::string crlf;
    for (const char c : lf)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);

    // Special lines run up to the line feed and so include the CR; only the trimmed call makes
    // both texts equal. With special comments off those lines yield no token, and the next check
    // needs no trimming.
    EXPECT_EQ(Tokens(crlf, true, true), Tokens(lf, true, true));
    EXPECT_EQ(Tokens(crlf, false), Tokens(lf, false));
    // Untrimmed, a special line keeps its CR; an identifier never holds one.
    const V raw = Tokens(crlf, true);
    EXPECT_EQ(raw.size(), Tokens(lf, true).size());
    // Index 7 because "UTF-8" gives three tokens and "12 #3 NoMirror" four.
    EXPECT_EQ(raw[7], "//#TAGS\r");
    EXPECT_EQ(raw[0], "UTF");
}

TEST(ProblemLexer, NextIdentifier)
{
    const std::string text = "Ke1\r\n, }";
    const char* cursor = text.c_str();
    EXPECT_EQ(NextIdentifier(cursor), "Ke1");
    try {
        NextIdentifier(cursor);
        FAIL();
    } catch (const std::string& message) {
        EXPECT_EQ(message, "Alphanumeric identifier expected. Found: ,");
    }
    EXPECT_EQ(FirstError("", true, false), "Unexpected end of file.");
    // Puts the cursor on the terminating zero. NextIdentifier takes no end flag: running out of
    // text throws.
    cursor = text.c_str() + text.size();
    EXPECT_THROW(NextIdentifier(cursor), std::string);
}

TEST(ProblemLexer, FenWordsAndClosingBracket)
{
    std::string text = " \n 8/8/8/8/8/8/8/K6k \r\n w -";
    const char* cursor = text.c_str();
    EXPECT_EQ(ReadFENWord(cursor), "8/8/8/8/8/8/8/K6k");
    EXPECT_EQ(*cursor, 'w');
    // ReadFENWord needs more text after the word, so a word followed by nothing or only blanks
    // throws, and the cursor stays at the start.
    for (const char* bad : {"", "  ", "8/8/K6k", "8/8/K6k \n"}) {
        cursor = bad;
        EXPECT_THROW(ReadFENWord(cursor), std::string) << bad;
        EXPECT_EQ(cursor, bad);
    }

    struct Case {
        const char* text;
        const char* word;
        std::size_t consumed;
    };
    // ReadFenText stays on its line and accepts a word at the end of the text. It skips leading
    // blanks but none behind the word: two blanks plus seven characters make 9. Before a line
    // break it returns an empty word with the cursor on the break, at 2.
    const Case fenTexts[] = {
        {" \t8/8/K6k rest", "8/8/K6k", 9},
        {"8/8/K6k\r\n}", "8/8/K6k", 7},
        {"8/8/K6k", "8/8/K6k", 7},
        {"  \n8/8/K6k", "", 2},
        {"  ", "", 2},
    };
    for (const Case& c : fenTexts) {
        cursor = c.text;
        EXPECT_EQ(ReadFenText(cursor), c.word) << c.text;
        EXPECT_EQ(static_cast<std::size_t>(cursor - c.text), c.consumed) << c.text;
    }

    for (const char* yes : {"}", " \t\n }", "\r\n}"})
        EXPECT_TRUE(IsClosingBracketNext(yes)) << yes;
    // Blanks and line breaks before the bracket are skipped, a comment is not.
    for (const char* no : {"", "x}", " /* */}"})
        EXPECT_FALSE(IsClosingBracketNext(no)) << no;
}

// Random bytes: every call ends in a token, the end or a message, never outside the text.
TEST(ProblemLexer, RandomTextNeverRunsOffTheEnd)
{
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(12345);
    const char alphabet[] = "ab12^_/*!#@{}:,-\r\n \t\xA0\xC3";
    for (int round = 0; round < 3000; ++round) {
        std::string text(random() % 24, ' ');
        // The modulus leaves out the array's terminating zero, which would otherwise end a text
        // before its computed end.
        for (char& c : text)
            c = alphabet[random() % (sizeof(alphabet) - 1)];
        const bool bSpecial = round % 2 != 0;
        const char* cursor = text.c_str();
        const char* const end = cursor + text.size();
        // Texts have at most 23 characters and each token must advance the cursor, so 64 steps are
        // more than enough to reach the end.
        for (int step = 0; step < 64; ++step) {
            const char* before = cursor;
            try {
                if (NextToken(cursor, false, bSpecial).empty())
                    break;
            } catch (const std::string&) {
                break;
            }
            // A token that consumed nothing would repeat forever in a reading loop. Reaching the
            // end exactly is allowed, since the last token may finish there.
            ASSERT_GT(cursor, before);
            ASSERT_LE(cursor, end);
        }
    }
}
