/*
 * Feeds database texts to ParseProblemDatabaseText, checks what it made of the lines, and lets
 * ApplyProblemDatabaseInfo put the result into a problem. Parsing only fills a
 * TProblemDatabaseInfo, whose m_bRecognised tells whether anything was found; the problem changes
 * with the apply. The apply is given the start board, but its effects show on the owning problem
 * too, in description, tags and plies. The helpers that judge single lines are also tested
 * directly. Many texts begin with a filler line "x", because the first line has a rule of its own:
 * it can give an id, and a Pdb id there changes how later lines are read.
 */
#include "board/chessboard.h"
#include "board/text_utils.h"
#include "problems/chess_problem.h"
#include "problems/database_text.h"
#include "problems/problem_collection.h"
#include "problems/problem_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>
#include <string>

TEST(DatabaseTextImport, JournalExample)
{
    // The first line gives no author: outside the Pdb mode a name has to be written "Surname,
    // Given". The text also has "\r\n" line ends and a blank before the FEN, and neither may reach
    // the results.
    const std::wstring text =
        L"Given Surname\r\nProblem Journal 1998\r\n1st Prize\r\n#3\r\n 4k3/8/8/8/8/8/8/4K2R w K - 0 1\r\n";
    const TProblemDatabaseInfo info = ParseProblemDatabaseText(text);
    EXPECT_TRUE(info.m_bRecognised);
    EXPECT_EQ(info.m_sAuthors, L"");
    EXPECT_EQ(info.m_nYear, 1998);
    EXPECT_EQ(info.m_nAward, 1);
    EXPECT_EQ(info.m_nMoves, 3);
    EXPECT_EQ(info.m_sIds, L"");
    EXPECT_EQ(info.m_sFEN, "4k3/8/8/8/8/8/8/4K2R w K - 0 1");

    TChessProblem problem;
    // The tag set beforehand shows that the award is added to the tags and does not replace them.
    problem.m_setTags = {L"old"};
    TChessboard& board = *problem.m_pStartChessboard;
    ApplyProblemDatabaseInfo(board, info);
    // The description joins authors, year and ids with ", " and leaves out empty parts, so here
    // the year stands alone.
    EXPECT_EQ(problem.m_sDescription, L"1998");
    EXPECT_EQ(problem.m_setTags, (std::set<std::wstring>{L"1st prize", L"old"}));
    // A mate in n moves is n White and n - 1 Black moves, 2n - 1 plies: #3 gives 5. Problem and
    // board hold the number separately, so both are checked.
    EXPECT_EQ(problem.m_shPlies, 5);
    EXPECT_EQ(problem.m_shSolvePlies, 5);
    EXPECT_EQ(board.m_shPliesAtRoot, 5);
    EXPECT_EQ(board.m_shPliesLeft, 5);
    std::string placement;
    board.GetFEN(placement, true);
    EXPECT_EQ(placement, "4k3/8/8/8/8/8/8/4K2R");
}

TEST(DatabaseTextImport, AuthorsIdsAndAwards)
{
    // The Pdb id of the first line switches to the Pdb author lines.
    TProblemDatabaseInfo info = ParseProblemDatabaseText(L"Some problem P1234567\nGiven Surname\nSurname 2\n"
                                                         L"PDB: P0001234\nAlbrecht: 77\n>Meson: 5>\n2. Preis\n");
    // The ids stand in the order of their lines, the one from the first line in front. The ">"
    // signs around the Meson label do no harm, and "Surname 2" is no author because of its digit.
    EXPECT_EQ(info.m_sIds, L"P1234567, P0001234, A77, M5");
    EXPECT_EQ(info.m_sAuthors, L"Given Surname");
    EXPECT_EQ(info.m_nAward, 2);

    info = ParseProblemDatabaseText(L"Surname, Given\nOther, Name, Jr.\nThird, 3rd\nPDB: P0001234\n3rd-5th Prize\n");
    // Only the first line is a reversed name. The line with two commas and the one with a digit
    // add no author.
    EXPECT_EQ(info.m_sAuthors, L"Given Surname");
    EXPECT_EQ(info.m_sIds, L""); // the first line gave no id
    // A range of places counts as its first number: "3rd-5th Prize" gives 3.
    EXPECT_EQ(info.m_nAward, 3);

    // A first line that holds a FEN in parentheses gives its id from the word after the colon.
    info = ParseProblemDatabaseText(L"Meson: 123 (4k3/8/8/8/8/8/8/4K3 w - - 0 1)\nA, B\n");
    EXPECT_EQ(info.m_sIds, L"M123");
    EXPECT_EQ(info.m_sAuthors, L"B A"); // outside the Pdb mode

    info = ParseProblemDatabaseText(L"Yacpdb 98765\n");
    EXPECT_EQ(info.m_sIds, L"Y98765");

    TChessProblem problem;
    info = ParseProblemDatabaseText(L"Surname, Given\nJournal 12. 1987 1988\nPDB: P1\n");
    ApplyProblemDatabaseInfo(*problem.m_pStartChessboard, info);
    // The year is 1988, not 1987, because a volume number "12." stands before the two. P1 is
    // missing, as the first line gave no id.
    EXPECT_EQ(problem.m_sDescription, L"Given Surname, 1988");
    // The same problem is used again, so this also shows that an apply replaces the description
    // and does not append to it.
    info = ParseProblemDatabaseText(L"Problem P42\n");
    ApplyProblemDatabaseInfo(*problem.m_pStartChessboard, info);
    EXPECT_EQ(problem.m_sDescription, L"P42");
}

TEST(DatabaseTextImport, Years)
{
    // The first candidate normally wins, so "1987 1988" gives 1987. After a number with a dot the
    // next candidate is preferred if it is a year: "12. 1987 1988" gives 1988, but "12. 1987 3988"
    // stays at 1987 because 3988 is no year. Digits glued to a word, as in "Journal19871", are no
    // candidate, while a letter behind the year does not matter.
    const std::pair<const wchar_t*, int32_t> cases[] = {
        {L"Journal 1987 1988", 1987},
        {L"Journal 12. 1987 1988", 1988},
        {L"Journal 12 .\t1987 (1988)", 1988},
        {L"Journal 12.1987 1988", 1988},
        {L"Journal 12. 1987 3988", 1987},
        {L"Journal (2001)", 2001},
        {L"Journal/1999", 1999},
        {L"Journal 3999 x|1234", 1234},
        {L"Journal 3999 |1234", 0}, // " |123" is the first candidate, and no year
        {L"1998", 1998},
        {L"3000", 0},
        {L"2", 0},
        {L"Journal 1987a", 1987},
        {L"Journal19871", 0},
    };
    for (const auto& [line, year] : cases) {
        SCOPED_TRACE(std::string(line, line + std::wcslen(line)));
        // A second line keeps the first from being read as an id line.
        const TProblemDatabaseInfo info = ParseProblemDatabaseText(std::wstring(L"x\n") + line);
        EXPECT_EQ(info.m_nYear, year);
        // Neither "x" nor the rest of a row gives any other result, so recognition depends on the
        // year alone here.
        EXPECT_EQ(info.m_bRecognised, year != 0);
    }
    // The result is the index of the character before the digits, not of the first digit. The
    // blanks before 1987 and 1988 are at 11 and 16; a search from 12 has passed the first one, and
    // a search from 17 has passed both. The "12." at index 8 is no candidate.
    EXPECT_EQ(FindYearCandidate(L"Journal 12. 1987 1988", 0), 11);
    EXPECT_EQ(FindYearCandidate(L"Journal 12. 1987 1988", 12), 16);
    EXPECT_EQ(FindYearCandidate(L"Journal 12. 1987 1988", 17), -1);
    EXPECT_EQ(FindYearCandidate(L"", 5), -1);
}

TEST(DatabaseTextImport, LinePredicates)
{
    // A marker without digits, digits followed by a letter, a word without a marker and an empty
    // line all give no id.
    for (const wchar_t* id : {L"Some problem P", L"Some problem P12a", L"Some problem abc", L""})
        EXPECT_EQ(ExtractDatabaseId(id), L"") << WideToNarrow(id);
    EXPECT_EQ(ExtractDatabaseId(L"Some problem P1234567"), L"P1234567");

    std::wstring id;
    // The label becomes the one-letter marker of the id. The second call replaces the id left by
    // the first, a label without a number is refused, and "pdb" in lower case is not a label.
    EXPECT_TRUE(ParseDatabaseSourceLabel(L"Albrecht: 12", id));
    EXPECT_EQ(id, L"A12");
    EXPECT_TRUE(ParseDatabaseSourceLabel(L"PDB: P0001234", id));
    EXPECT_EQ(id, L"P0001234");
    EXPECT_FALSE(ParseDatabaseSourceLabel(L"PDB: ", id));
    EXPECT_FALSE(ParseDatabaseSourceLabel(L"pdb: P1", id));

    EXPECT_TRUE(HasFENInParentheses(L"x (4k3/8/8/8/8/8/8/4K3 w - - 0 1)"));
    // This line has a ")" only before the "(", so the pair does not enclose a FEN. The next one
    // has a proper pair, but only three ranks in it.
    EXPECT_FALSE(HasFENInParentheses(L"x ) (4k3/8/8/8/8/8/8/4K3"));
    EXPECT_FALSE(HasFENInParentheses(L"x (4k3/8/8)"));
    EXPECT_EQ(GetWordAfterColon(L"Meson:   123 rest"), L"123");
    // Without a colon the word is looked for from the start of the line.
    EXPECT_EQ(GetWordAfterColon(L"  word rest"), L"word");

    // Only the placement is judged; what follows the first blank does not matter. It needs eight
    // ranks of eight fields and both kings.
    EXPECT_TRUE(IsFENPlacementText(L"4k3/8/8/8/8/8/8/4K2R w K - 0 1"));
    EXPECT_TRUE(IsFENPlacementText(L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR"));
    // The refused texts have in turn nine ranks, a last rank of seven fields, no white king, and a
    // digit 0. In "0K7" the fields still add up to eight, so only the 0 itself can be the reason.
    EXPECT_FALSE(IsFENPlacementText(L"4k3/8/8/8/8/8/8/4K3/8"));
    EXPECT_FALSE(IsFENPlacementText(L"4k3/8/8/8/8/8/8/4K2"));
    EXPECT_FALSE(IsFENPlacementText(L"4k3/8/8/8/8/8/8/8"));
    EXPECT_FALSE(IsFENPlacementText(L"4k3/8/8/8/8/8/8/0K7"));
}

TEST(DatabaseTextImport, NothingRecognised)
{
    EXPECT_FALSE(ParseProblemDatabaseText(L"").m_bRecognised);
    // "#0" and "#abc" both give zero moves, which counts as no stipulation.
    EXPECT_FALSE(ParseProblemDatabaseText(L"hello world\nno pattern here\n#0\n#abc").m_bRecognised);
}

TEST(DatabaseTextImport, StipulationIsTakenAsWrittenAndOnlyAHoldableOneIsPutIn)
{
    struct TCase {
        const wchar_t* m_sLine;
        int32_t m_nMoves;   // as read
        uint16_t m_shPlies; // put in by the apply; 0 = none, the problem keeps its stipulation
    };
    // The apply puts in 2n - 1 plies for 1 to 300 moves: #4 gives 7 and #300 gives 599. The parser
    // still reports -3 and 301 as written and holds a number too large for the field at INT32_MAX;
    // the apply then leaves the plies alone.
    const TCase cases[] = {
        {L"#4", 4, 7},         {L"#300", 300, 599}, {L"#-3", -3, 0}, {L"#301", 301, 0},
        {L"#99999999999", INT32_MAX, 0},            {L"#0", 0, 0},   {L"#abc", 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(WideToNarrow(c.m_sLine));
        // The stipulation line ends there: the year behind it is not read.
        const TProblemDatabaseInfo info = ParseProblemDatabaseText(std::wstring(L"x\n") + c.m_sLine + L" 1998");
        EXPECT_EQ(info.m_nMoves, c.m_nMoves);
        // With zero moves the line is not taken as a stipulation and goes on to the year rule, so
        // "#0 1998" gives the year. Either way one value is found, which is why each row is
        // recognised.
        EXPECT_EQ(info.m_nYear, c.m_nMoves != 0 ? 0 : 1998);
        EXPECT_TRUE(info.m_bRecognised);

        TChessProblem problem;
        TChessboard& board = *problem.m_pStartChessboard;
        ApplyProblemDatabaseInfo(board, info);
        // A new record: the board has 5 plies, the problem 3.
        EXPECT_EQ(board.m_shPliesAtRoot, c.m_shPlies ? c.m_shPlies : 5);
        EXPECT_EQ(board.m_shPliesLeft, c.m_shPlies ? c.m_shPlies : 5);
        EXPECT_EQ(problem.m_shPlies, c.m_shPlies ? c.m_shPlies : 3);
        EXPECT_EQ(problem.m_shSolvePlies, c.m_shPlies ? c.m_shPlies : 3);
    }
}

TEST(DatabaseTextImport, LongTextsAreKeptWhole)
{
    // The P1 in the first line turns on the Pdb mode. Without it, names with no comma would not be
    // authors and the PDB lines would add no ids.
    std::wstring text = L"Problem P1\n";
    std::wstring authors, ids = L"P1";
    // The same author and id come 5000 times and are expected 5000 times: repeats are not merged.
    for (int i = 0; i < 5000; ++i) {
        text += L"Given Surname\nPDB: P0001234\n";
        authors += (i ? L", " : L"") + std::wstring(L"Given Surname");
        ids += L", P0001234";
    }
    text += L"4k3/8/8/8/8/8/8/4K2R\n";
    const TProblemDatabaseInfo info = ParseProblemDatabaseText(text);
    // Compared whole, told by size: a failure would print some 100 KB.
    EXPECT_EQ(info.m_sAuthors.size(), authors.size());
    EXPECT_TRUE(info.m_sAuthors == authors);
    EXPECT_EQ(info.m_sIds.size(), ids.size());
    EXPECT_TRUE(info.m_sIds == ids);

    TChessProblem problem;
    ApplyProblemDatabaseInfo(*problem.m_pStartChessboard, info);
    EXPECT_TRUE(problem.m_sDescription == authors + L", " + ids);
    // The problem file keeps it whole too.
    problem.m_nNumber = 1;
    TChessProblemCollection again;
    // Written and read back through the file format, which shows that no length limit cuts the
    // description on that way either.
    ReadProblemFileText(FormatProblemFileText({{1, &problem}}, true), again);
    ASSERT_EQ(again.m_mapProblems.size(), 1u);
    EXPECT_TRUE(again.m_mapProblems.begin()->second->m_sDescription == problem.m_sDescription);

    // The FEN line is kept as written, its tail too.
    const std::wstring line = L"4k3/8/8/8/8/8/8/4K2R w K - 0 1 " + std::wstring(200, L'-');
    EXPECT_EQ(ParseProblemDatabaseText(L"x\n" + line).m_sFEN, WideToNarrow(line));
}

TEST(DatabaseTextImport, EdgesOfTheLineRules)
{
    // A reversed name with an empty part still is one: the second part, a blank and the first.
    const std::pair<const wchar_t*, const wchar_t*> names[] = {
        {L", Given", L"Given "},
        {L"Surname, \t", L" Surname"}, // the tab is trimmed before the blank, the blank stays
        {L"Surname, Given", L"Given Surname"},
        {L"Surname, 2nd", L""},
    };
    for (const auto& [line, author] : names)
        EXPECT_EQ(ParseProblemDatabaseText(std::wstring(L"x\n") + line).m_sAuthors, author) << WideToNarrow(line);

    // Without a ")" there is no "(" before it.
    EXPECT_FALSE(HasFENInParentheses(L"x (4k3/8/8/8/8/8/8/4K3 w - - 0 1"));
    // This line and the next differ only in the closing ")", and that decides whether the first
    // line gives an id.
    EXPECT_EQ(ExtractDatabaseId(L"Meson: 123 (4k3/8/8/8/8/8/8/4K3 w - -"), L"");
    EXPECT_EQ(ExtractDatabaseId(L"Meson: 123 (4k3/8/8/8/8/8/8/4K3 w - -)"), L"M123");

    // Only blanks are skipped and end the word.
    EXPECT_EQ(GetWordAfterColon(L"Meson:\t123 (4k3/8/8/8/8/8/8/4K3 w - - 0 1)"), L"\t123");
    EXPECT_EQ(GetWordAfterColon(L"Meson: 12\t3 rest"), L"12\t3");
}
