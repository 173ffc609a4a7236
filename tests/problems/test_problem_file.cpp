/*
 * Feeds texts to the problem file reader and compares the records, or the exact error message,
 * with what is expected. Many cases go through TRead, which writes the text to a file in a folder
 * of its own, reads it with ReadProblemFile and keeps both the collection and the error. A failed
 * read still leaves the problems before the fault in the collection, so a test that expects
 * success checks first that the error is empty. The last test switches a global program option and
 * has to switch it back, because the tests of one process share it.
 */
#include "problem_file_util.h"

#include "board/analysis_context.h"
#include "board/special_heuristic_bits.h"
#include "platform/files.h"
#include "platform/program_options.h"
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "problems/problem_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace problem_file_test;

namespace {

const std::string FIXTURES = VELMORA_SOURCE_DIR "/tests/problems/fixtures/";

// A collection read from a text, through a file as the program reads it.
struct TRead {
    // Declared first, so the folder is there before the file is written and, as members are
    // destroyed in reverse order, goes only after the collection.
    TempFolder folder;
    TChessProblemCollection collection;
    std::string error;

    // A faulty text does not make the construction fail: its message lands in error, which stays
    // empty after a good read.
    explicit TRead(const std::string& text, const std::string& name = "problems.cp")
    {
        WriteFile(folder / name, text);
        error = ErrorOf([&] { ReadProblemFile(Wide(folder / name), collection, false); });
    }
    // at() throws for a number that was not read, which is why the tests assert an empty error
    // before they index.
    const TChessProblem& operator[](int number) const { return *collection.m_mapProblems.at(number); }
};

// Enough of a position for cases that are about the header, the clauses or the line count.
const char* const KINGS = "{ W: Ke1 B: Ke8 }";

} // namespace

TEST(ProblemFileReader, HeaderOptionsAndStipulations)
{
    TRead read(std::string("7 s#2 NoMirror threads 8^2 SH_KEEPKINGONTHEEDGE OFF\n") + KINGS +
               "\n8 # 3 GUICHECK\n" + KINGS + "\n9 #2 GUICHECKBESTDEFENCE GUICHECK 3 { W: Ke1 B: Ke8 }\n"
               "10 SH_KEYFIELD ( e4 , e5 ) sh_keyfield (f6) { W: Ke1 B: Ke8 }");
    ASSERT_EQ(read.error, "");
    const TChessProblem& selfmate = read[7];
    EXPECT_EQ(selfmate.m_cProblemType, PROBLEM_SELFMATE);
    // A selfmate in n is given 2n + 1 plies, so s#2 has 5; a direct mate in n is given 2n - 1, so
    // #3 in problem 8 has 5 as well.
    EXPECT_EQ(selfmate.m_shPlies, 5);
    EXPECT_EQ(selfmate.m_pStartChessboard->m_shPliesLeft, 5);
    // Compared as a whole, not bit by bit: the thread counts and the heuristic of the same header
    // are kept in fields of their own and must leave no bit here.
    EXPECT_EQ(selfmate.m_shOptions, OPTION_NOMIRROR);
    EXPECT_EQ(selfmate.m_cThreadsOption, 8);
    EXPECT_EQ(selfmate.m_cThreadsOption2, 2);
    EXPECT_EQ(selfmate.m_mapHeuristicOptions.at(SH_KEEPKINGONTHEEDGE), "OFF");

    // GUICHECK right before the bracket keeps depth 1 and still sees the bracket.
    EXPECT_EQ(read[8].m_shPlies, 5);
    EXPECT_EQ(read[8].m_shOptions, OPTION_GUICHECK);
    EXPECT_EQ(read[8].m_shGuiCheckDepth, 1);
    // One option name is the beginning of the other, so both must be matched as whole words, in
    // either order; the 3 belongs to the GUICHECK before it.
    EXPECT_EQ(read[9].m_shOptions, OPTION_GUICHECK | OPTION_GUICHECKBESTDEFENCE);
    EXPECT_EQ(read[9].m_shGuiCheckDepth, 3);

    const TChessProblem& free = read[10];
    EXPECT_EQ(free.m_cProblemType, PROBLEM_NO_STIPULATION);
    // Without a stipulation the count is 255, from which the moves of a moves list are later taken
    // off.
    EXPECT_EQ(free.m_shPlies, 255);
    // A heuristic named twice in one header has its parameters joined with nothing in between:
    // "e4,e5" and "f6" give "e4,e5f6". The blanks inside the parentheses are dropped, and the name
    // may be in small letters.
    EXPECT_EQ(free.m_mapHeuristicOptions.at(SH_KEYFIELD), "e4,e5f6");
}

TEST(ProblemFileReader, PositionAnswerAndMoves)
{
    TRead read("1 #2 { FEN: 8/8/8/8/8/8/8/K6k A: Ka1-a2, Ka1-b2 }\n"
               "2 #2 { W: Ke1, Qd1 B: Ke8 A: Qd1-d5 Qd1:d6 }\n"
               "3 #2 { W: Ke1 B: }\n"
               "4 #2 { W: Ke1, Ra1, b7 B: Ke8 A: 0-0-0, b7-b8n }\n"
               "5 { FEN: 8/8/8/8/8/8/8/K6k MOVES: e2-e4 e7-e5 Ng1-f3 Nb8-c6 ANSWER: e4-e5 }");
    ASSERT_EQ(read.error, "");
    // Fields are numbered from a1 = 0, eight to a rank: b2 is 1 * 8 + 1 = 9, d6 is 5 * 8 + 3 = 43.
    // A promotion of 0 means none.
    const auto move = [](const TChessProblem& problem, std::size_t i) {
        const TMove& m = problem.m_vAnswer.at(i);
        return std::make_tuple(int(m.m_cFrom), int(m.m_cTo), int(m.m_cPromotion));
    };
    EXPECT_EQ(read[1].m_pStartChessboard->m_cFields[0], WHITE_KING);
    EXPECT_EQ(read[1].m_vAnswer.size(), 2u);
    EXPECT_EQ(move(read[1], 1), std::make_tuple(0, 9, 0));
    EXPECT_TRUE(read[1].m_shOptions & OPTION_ANSWER_GIVEN);
    // These two moves are parted by a blank only and the second uses a colon; both are still taken
    // as answers. After a castling move the comma is required, as the error cases show.
    EXPECT_EQ(read[2].m_vAnswer.size(), 2u);
    EXPECT_EQ(move(read[2], 1), std::make_tuple(3, 43, 0));
    // A white king alone is taken here; the solve refuses it.
    EXPECT_EQ(read[3].m_pStartChessboard->m_cFields[4], WHITE_KING);
    // Castling is kept as the king's move alone, here from e1 (4) to c1 (2).
    EXPECT_EQ(move(read[4], 0), std::make_tuple(4, 2, 0));
    EXPECT_EQ(move(read[4], 1), std::make_tuple(49, 57, int(FIGURE_KNIGHT)));

    // The moves list starts from the initial position, whatever the position clause said.
    const TChessProblem& game = read[5];
    EXPECT_EQ(game.m_pStartChessboard->m_cFields[12], WHITE_PAWN);
    EXPECT_EQ(game.m_pStartChessboard->m_shPliesAtRoot, 255);
    const TChessboard& current = *game.m_pCurrentChessboard;
    // Four moves played from 255 leave 251.
    EXPECT_EQ(current.m_shPliesLeft, 251);
    EXPECT_EQ(current.m_cFields[21], WHITE_KNIGHT);
    EXPECT_EQ(current.m_cFields[42], BLACK_KNIGHT);
    int plies = 0;
    // Each played move has a board of its own, linked to the one before, so walking back from the
    // current board must meet the start board after exactly four steps.
    for (const TChessboard* b = &current; b != game.m_pStartChessboard; b = b->m_pPrevious)
        ++plies;
    EXPECT_EQ(plies, 4);
}

TEST(ProblemFileReader, ErrorsNameTheProblemAndTheFile)
{
    struct Case {
        const char* text;
        const char* message; // followed by "\nwhen loading file " and the path
    };
    // Figure tokens are quoted in capitals (Kz9 becomes KZ9), answer fields as they were written.
    // The selfmate sign is case-sensitive: S#2 is refused as an unknown option. The limits on
    // moves follow from the plies: #300 needs 599 and, with the root, 600 boards; #301 would need
    // 601 plies. For selfmates s#299 already needs 599, so 300 is one too many.
    const Case cases[] = {
        {"1 #2 { W: Ke1, Ke1 B: Ke8 }", "Error parsing problem 1: Field e1 already occupied."},
        {"UTF-8\n", "Unexpected end of file."},
        {"UTF-8\n1 #2 { W: Ke1 B: Ke8", "Error parsing problem 1: Unexpected end of file."},
        {"3 #2 { W: Kz9 B: Ke8 }", "Error parsing problem 3: White figure position is invalid: KZ9"},
        {"3 #2 { W: Ke1 B: Ke8, Xa1 }", "Error parsing problem 3: Unknown figure letter: X"},
        {"3 #2 { W: Ke1 B: Ke8, Pa1a }", "Error parsing problem 3: Black figure specification is invalid: PA1A"},
        {"3 #2 { W: Ke1 Ke8 }", "Error parsing problem 3: Black figures identifier expected (B, BL or BLACK)."},
        {"3 #2 { X: Ke1 }", "Error parsing problem 3: White figures identifier expected (W, WH or WHITE)."},
        {"3 #2 { FEN: 8/8/8 }", "Error parsing problem 3: Improper FEN code"},
        {"3 #2 { W: Ke1 B: Ke8 A: 0-0 e2-e4 }",
         "Error parsing problem 3: Comma should separate various solutions of the problem, but encountered: e2"},
        {"3 #2 { W: Ke1 B: Ke8 A: e2-e9 }", "Error parsing problem 3: Invalid correct answer ('to' element): e9"},
        {"3 #2 { W: Ke1 B: Ke8 A: x-e4 }", "Error parsing problem 3: Invalid correct answer ('from' element): x"},
        {"3 #2 { W: Ke1 B: Ke8 ] }", "Error parsing problem 3: Closing bracket expected."},
        {"3 S#2 { W: Ke1 B: Ke8 }",
         "Error parsing problem 3: Opening bracket expected { or unrecognized option encountered: S"},
        {"3 #2 SH_KEYFIELD e4 { W: Ke1 B: Ke8 }",
         "Error parsing problem 3: Opening bracket expected { or unrecognized option encountered: SH_KEYFIELD"},
        {"3 #2 //@sortindications: e4\n{ W: Ke1 B: Ke8 }", "Error parsing problem 3: Opening bracket expected."},
        {"//!default #3 StopOnDual\n3 s#3 { W: Ke1 B: Ke8 }", "Error parsing problem 3: Unrecognizable option: StopOnDual"},
        {"//!default  #3 AllSolutions\n3 #3 { W: Ke1 B: Ke8 }", "Incorrect 'default' clause."},
        {"//!default #0 AllSolutions\n3 #3 { W: Ke1 B: Ke8 }", "Error in 'default' clause."},
        {"/x", "Unexpected lexem (slash)."},
        {"1 #2 { W: Ke1 B: Ke8 }\n2", "Error parsing problem 2: Unexpected end of file."},
        {"1 #2 { W: Ke1 B: Ke8 }\n/ *", "Unexpected lexem (slash)."},
        // Move counts outside what the 600-board position stack holds.
        {"5 #0 { W: Ke1 B: Ke8 }", "Error parsing problem 5: Number of moves out of range (1 to 300): 0"},
        {"5 #301 { W: Ke1 B: Ke8 }", "Error parsing problem 5: Number of moves out of range (1 to 300): 301"},
        {"5 s#300 { W: Ke1 B: Ke8 }", "Error parsing problem 5: Number of moves out of range (1 to 299): 300"},
        {"5 #99999999999 { W: Ke1 B: Ke8 }",
         "Error parsing problem 5: Number of moves out of range (1 to 300): 99999999999"},
        {"5 { W: Ke1 B: Ke8 MOVES: e2-e5 }", "Error parsing problem 5: Illegal move 1 in the moves list: e2-e5"},
        {"5 { W: Ke1 B: Ke8 MOVES: e2-e4 e7-e5 e1-e3 }",
         "Error parsing problem 5: Illegal move 3 in the moves list: e1-e3"},
        {"5 { W: Ke1 B: Ke8 MOVES: e2-e4 SWM: e4-e5 }", "Error parsing problem 5: Invalid 'from' position: SWM"},
        {"UTF-8\n5 #2 { D: caf\xC3\n W: Ke1 B: Ke8 }", "Error parsing problem 5: Invalid UTF-8 text: caf\\xC3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case has its own folder, so the expected path is built from this read. If the
        // message had no ", line " part, rfind would give npos and substr would keep the whole
        // text.
        TRead read(c.text);
        // The line of the error, which follows, has a test of its own.
        EXPECT_EQ(read.error.substr(0, read.error.rfind(", line ")),
                  std::string(c.message) + "\nwhen loading file " + (read.folder / "problems.cp"));
    }
    // Problems read before the faulty one stay.
    TRead partial("1 #2 { W: Ke1 B: Ke8 }\n2 #2 { W: Ke1 B: Ke8 ");
    // Problem 2 lacks its closing bracket and leaves no half-read record behind.
    EXPECT_NE(partial.error, "");
    EXPECT_EQ(partial.collection.m_mapProblems.size(), 1u);

    TChessProblemCollection collection;
    // A file that cannot be opened has no line to name, so the message holds the path and the
    // system's reason only.
    EXPECT_EQ(ErrorOf([&] { ReadProblemFile(L"/nonexistent/problems.cp", collection, false); }),
              "Error opening file: /nonexistent/problems.cp (No such file or directory)");
}

TEST(ProblemFileReader, AnErrorAmongGoodProblemsNamesTheProblemAndItsLine)
{
    for (const std::string end : {"\n", "\r\n"}) {
        SCOPED_TRACE(end == "\n" ? "LF" : "CR LF");
        const std::string text = "UTF-8" + end + "//!default #3 AllSolutions" + end + "1 #2" + end + KINGS + end +
                                 "2 #2" + end + "{" + end + " W: Ke1" + end + " B: Ke8, Xa1" + end + "}" + end +
                                 "3 #2" + end + KINGS + end;
        TRead read(text);
        EXPECT_EQ(read.error, "Error parsing problem 2: Unknown figure letter: X\nwhen loading file " +
                                  (read.folder / "problems.cp") + ", line 8");
        // What was read before the error stays; nothing after it is read.
        EXPECT_EQ(read.collection.m_mapProblems.size(), 1u);
        EXPECT_EQ(read.collection.m_mapProblems.count(1), 1u);
    }
    TRead clause("UTF-8\n\n//!default #0 AllSolutions\n1 #2 { W: Ke1 B: Ke8 }");
    EXPECT_EQ(clause.error, "Error in 'default' clause.\nwhen loading file " + (clause.folder / "problems.cp") + ", line 3");
}

TEST(ProblemFileReader, FaultsThatHideOrChangeTextAreErrorsOfTheirLine)
{
    const std::string kings = "{ W: Ke1 B: Ke8 }\n";
    // Added to the message only when the file lacks the "UTF-8" line, to tell the user which code
    // page the bytes were read in.
    const std::string noLine = " (a file without the \"UTF-8\" line is read in the system's code page, UTF-8)";
    struct Case {
        std::string text;
        std::string message; // followed by "\nwhen loading file ", the path, ", line " and the line
        int line;
    };
    const Case cases[] = {
        // A comment left open would hide every problem after it.
        {"UTF-8\n1 #2\n" + kings + "/* a note\n2 #2\n" + kings + "3 #2\n" + kings,
         "Unexpected end of file before comment closed.", 4},
        {"UTF-8\n1 #2\n" + kings + "// a note\n\n  /* a note\n2 #2\n" + kings,
         "Unexpected end of file before comment closed.", 6},
        {"UTF-8\n1 #2 /* a note\n" + kings + "2 #2\n" + kings,
         "Error parsing problem 1: Unexpected end of file before comment closed.", 2},
        // A parenthesis left open: the fault, not a slash of the FEN read as a parameter.
        {"UTF-8\n1 #2\n" + kings + "2 #2 SH_KEYFIELD ( e4, e5\n{\n\tFEN: 4k3/8/8/8/8/8/8/4K2R\n}\n",
         "Error parsing problem 2: Closing parenthesis ')' expected after the parameters of SH_KEYFIELD", 4},
        {"2 #2 SH_KEYFIELD\n\n(e4 { W: Ke1 B: Ke8 }",
         "Error parsing problem 2: Closing parenthesis ')' expected after the parameters of SH_KEYFIELD", 3},
        // Bytes of no UTF-8 sequence are named by their values, with or without the "UTF-8" line.
        {"UTF-8\n5 #2\n{ D: caf\xC3\n W: Ke1 B: Ke8 }", "Error parsing problem 5: Invalid UTF-8 text: caf\\xC3", 3},
        {"5 #2\n{ D: \xA3\xF3" "d\x9F\n W: Ke1 B: Ke8 }", "Error parsing problem 5: Invalid UTF-8 text: \\xA3\\xF3d\\x9F" + noLine, 2},
        {"5 #2\n//#TAGS\n//#caf\xE9\n" + kings, "Error parsing problem 5: Invalid UTF-8 text: caf\\xE9" + noLine, 3},
        {"5 #2\n//!VARIANTS\n//!caf\xE9\n" + kings, "Error parsing problem 5: Invalid UTF-8 text: caf\\xE9" + noLine, 3},
        {"UTF-8\n5 #2 \xE9 " + kings,
         "Error parsing problem 5: Opening bracket expected { or unrecognized option encountered: \\xE9", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TRead read(c.text);
        // Unlike the test of the messages above, this one compares the line as well.
        EXPECT_EQ(read.error,
                  c.message + "\nwhen loading file " + (read.folder / "problems.cp") + ", line " + std::to_string(c.line));
    }
    // Without the "UTF-8" line, text in this system's code page reads as before.
    TRead plain("5 #2 { D: \xC5\x81\xC3\xB3" "d\xC5\xBA\n W: Ke1 B: Ke8 }");
    ASSERT_EQ(plain.error, "");
    // The seven bytes decode to four characters, which shows they were not widened one by one.
    EXPECT_EQ(plain[5].m_sDescription, L"\u0141\u00F3d\u017A");
}

TEST(ProblemFileReader, FilesThatCannotBeReadWholeAddNothing)
{
    TempFolder folder;
    const std::string big = folder / "big.cp";
    WriteFile(big, "");
    // Gives the file its length without writing 64 MB from here; one byte above the constant is
    // enough to be refused.
    fs::resize_file(big, MAX_READ_FILE_SIZE + 1);
    struct Case {
        std::string path;
        std::string error;
    };
    const Case cases[] = {
        {big, "File " + big + " is larger than 64 MB and is not read"},
        {folder / "", "Error opening file: " + (folder / "") + " (it is a folder, not a file)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        TChessProblemCollection collection;
        EXPECT_EQ(ErrorOf([&] { ReadProblemFile(Wide(c.path), collection, false); }), c.error);
        // The refusal comes before any record is made, so the collection stays as empty as it was
        // passed in.
        EXPECT_TRUE(collection.m_mapProblems.empty());
    }
    // An empty file is an error naming the file.
    TRead empty("");
    // Even with no text at all a line is named, and counting starts at 1.
    EXPECT_EQ(empty.error, "Unexpected end of file.\nwhen loading file " + (empty.folder / "problems.cp") + ", line 1");
}

TEST(ProblemFileReader, MovesListLongerThanTheStackIsRefused)
{
    // Knights going back and forth: 255 moves fit the start board's 255 plies, 256 do not.
    const auto game = [](int moves) {
        // After four moves the start position is back, so the list can be made as long as wanted
        // and each move stays legal. Only the count can then be the reason for a refusal.
        static const char* const cycle[4] = {"Ng1-f3", "Ng8-f6", "Nf3-g1", "Nf6-g8"};
        std::string text = "5 { W: Ke1 B: Ke8 MOVES:";
        for (int i = 0; i < moves; ++i)
            text += std::string(" ") + cycle[i % 4];
        return text + " }";
    };
    TRead fits(game(255));
    ASSERT_EQ(fits.error, "");
    // All 255 plies are used up: 255 - 255 = 0. One more move would have no ply left, and the
    // reader must say so instead of playing it.
    EXPECT_EQ(fits[5].m_pCurrentChessboard->m_shPliesLeft, 0);
    TRead tooMany(game(256));
    EXPECT_EQ(tooMany.error, "Error parsing problem 5: Too many moves: at most 255 can be played\nwhen loading file " +
                                 (tooMany.folder / "problems.cp") + ", line 1");
}

TEST(ProblemFileReader, DefaultsRedefinitionAndLineEnds)
{
    // The clause stands twice, once with a blank at its end and once in small letters; repeating
    // an option must do no harm. It goes by the number of moves, not by the kind of problem, so it
    // reaches #3 and s#3 but neither #2 nor #4.
    const std::string text = "UTF-8\n//!default #3 AllSolutions \n//!default #3 allsolutions\n"
                             "5 #3 { W: Ke1 B: Ke8 }\n6 s#3 { W: Ke1 B: Ke8 }\n7 #2 { W: Ke1 B: Ke8 }\n"
                             "5 #4 { W: Ke2 B: Ke8 }\n";
    testing::internal::CaptureStdout();
    TRead read(text);
    // Ends the capture before the ASSERT below, which may leave the test and would otherwise keep
    // stdout redirected.
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_EQ(read.error, "");
    EXPECT_NE(printed.find("Problem 5 is in the file more than once: the later one is read as problem 8.\n"),
              std::string::npos);
    EXPECT_NE(printed.find("Problem 7 read from file.\n"), std::string::npos);
    EXPECT_EQ(read.collection.m_mapProblems.size(), 4u);
    EXPECT_EQ(read[5].m_shPlies, 5) << "the first problem 5 keeps its number";
    EXPECT_TRUE(read[5].m_shOptions & OPTION_ALLSOLUTIONS);
    // The second problem 5 was a #4, so 2 * 4 - 1 = 7 plies. It got the number 8, one above the
    // highest read before it.
    EXPECT_EQ(read[8].m_shPlies, 7);
    EXPECT_EQ(read[8].m_pStartChessboard->m_cFields[12], WHITE_KING);
    EXPECT_FALSE(read[8].m_shOptions & OPTION_ALLSOLUTIONS);
    EXPECT_TRUE(read[6].m_shOptions & OPTION_ALLSOLUTIONS);
    EXPECT_FALSE(read[7].m_shOptions & OPTION_ALLSOLUTIONS);

    // The fixture with every clause reads the same with CR LF line ends.
    const std::string lf = ReadFile(FIXTURES + "features.cp");
    // Built from the LF text, so the two inputs differ in nothing but their line ends.
    std::string crlf;
    for (char c : lf)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    TRead a(lf), b(crlf);
    ASSERT_EQ(a.error, "");
    ASSERT_EQ(b.error, "");
    ExpectSameCollection(a.collection, b.collection);
}

TEST(ProblemFileReader, TheFixtureReadsWhole)
{
    TRead read(ReadFile(FIXTURES + "features.cp"));
    ASSERT_EQ(read.error, "");
    const TChessProblem& first = read[1];
    EXPECT_EQ(first.m_sDescription, L"Mat w dwóch — zadanie próbne");
    EXPECT_EQ(first.m_setTags, (std::set<std::wstring>{L"miniature", L"Zażółć gęślą jaźń"}));
    EXPECT_EQ(first.m_mapVariants.size(), 2u);
    EXPECT_EQ(first.m_mapSortIndications.size(), 2u);
    EXPECT_EQ(first.m_shGuiCheckDepth, 3);
    const TChessProblem& second = read[2];
    // The whole option word is compared, so a bit set by mistake fails the test just as a missing
    // one does.
    EXPECT_EQ(second.m_shOptions, OPTION_MIRRORONLY | OPTION_STOPON3SOL | OPTION_USEMAINVARIANTASSORTINDICATIONS |
                                      OPTION_GUICHECKBESTDEFENCE | OPTION_SAFEMODE | OPTION_REQUIRESSYZYGY | OPTION_ALLSOLUTIONS |
                                      OPTION_ALLSOLUTIONSREQUIRESSYZYGY | OPTION_NOGLOBREG | OPTION_ANSWER_GIVEN);
    EXPECT_EQ(second.m_nGlobRegMB, 500);
    EXPECT_EQ(second.m_shLichessLevelsOption, 2);
    EXPECT_EQ(second.m_shSchedulerLevelsOption, 3);
    EXPECT_EQ(second.m_bStopRelaxHeuristicsOnFirstSolution, 1);
    // A problem without stipulation keeps the tag lines after its number.
    EXPECT_EQ(read[3].m_setTags, (std::set<std::wstring>{L"game"}));
    // The fixture's list plays 11 moves from the start board's 255 plies.
    EXPECT_EQ(read[3].m_pCurrentChessboard->m_shPliesLeft, 255 - 11);
    EXPECT_EQ(read[3].m_vExpectedSortWhiteMoves.size(), 2u);
    // This record's own header need not name the option: a default clause has to carry it over to
    // the problem.
    EXPECT_TRUE(read[4].m_shOptions & OPTION_ALLSOLUTIONS) << "from the default clause";
    EXPECT_EQ(read[12].m_sDescription, L"a promotion key");
}

TEST(ProblemFileReader, BadFilesNeverCrash)
{
    // Every cut of the fixture, and the fixture with single bytes changed, either reads or
    // gives an error: nothing else.
    const std::string text = ReadFile(FIXTURES + "features.cp");
    // Characters with a meaning in the format, a NUL, and a byte that is no UTF-8 text when it
    // stands alone.
    const char replacements[] = {'\0', '{', '}', '#', '/', ':', ',', '-', '9', 'x', '\n', '\xA0'};
    std::size_t errors = 0;
    for (std::size_t cut = 0; cut <= text.size(); cut += 3) {
        // A new collection for each variant, since a failed read leaves the problems it got
        // through.
        TChessProblemCollection collection;
        std::string variant = text.substr(0, cut);
        errors += ErrorOf([&] { ReadProblemFileText(variant, collection); }) != "";
        variant = text;
        // At the end of the text there is a cut to try but no byte to replace.
        if (cut < text.size()) {
            variant[cut] = replacements[cut % sizeof(replacements)];
            TChessProblemCollection other;
            errors += ErrorOf([&] { ReadProblemFileText(variant, other); }) != "";
        }
    }
    // Each refused variant adds one; a sum of zero would mean the damage was not noticed anywhere.
    EXPECT_GT(errors, 0u);
}

TEST(ProblemFileReader, SplittingAndFieldLists)
{
    std::vector<std::string> pieces;
    SplitAtSpaces("//!default #3 AllSolutions ", pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{"//!default", "#3", "AllSolutions"}));
    // The second call replaces what the first left in the vector. Two blanks in a row give an
    // empty piece between them, while the blank at the end of the first text gives none.
    SplitAtSpaces("a  b", pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{"a", "", "b"}));

    EXPECT_EQ(FindSpecialHeuristicByName("sh_keepkingontheedge"), int32_t(SH_KEEPKINGONTHEEDGE));
    // The value is the top bit, 0x80000000, so as an int32_t it is negative. A caller must compare
    // the result with -1 and not merely ask whether it is below zero.
    EXPECT_EQ(FindSpecialHeuristicByName("SH_ZUGZWANG"), int32_t(SH_ZUGZWANG));
    // "..." is what GetSpecialHeuristicName answers for a value without a name, so it must not be
    // found as a name itself.
    EXPECT_EQ(FindSpecialHeuristicByName("..."), -1);
    EXPECT_EQ(FindSpecialHeuristicByName("SH_NONE"), -1);
    // Zero, single bits that have no name, and 3, which has two bits set and so is no single
    // heuristic.
    for (uint32_t unnamed : {0u, 0x100u, 0x10000000u, 3u})
        EXPECT_STREQ(GetSpecialHeuristicName(unnamed), "...");
    EXPECT_STREQ(GetSpecialHeuristicName(0x80000000u), "SH_ZUGZWANG");

    TSmallFieldSet set;
    // A comma, a blank, the byte 0xA0 or nothing at all may stand between fields, and capitals are
    // accepted. The repeated e4 counts once, which leaves e4 (28), e5 (36), h8 (63) and a1 (0).
    ParseSetOfFields(set, " e4,E5 e4\xA0h8a1");
    EXPECT_EQ(set.m_cCount, 4);
    EXPECT_TRUE(set.Contains(28) && set.Contains(36) && set.Contains(63) && set.Contains(0));
    std::string many;
    for (int field = 0; field < 24; ++field)
        many += std::string(1, char('a' + field % 8)) + char('1' + field / 8) + " ";
    // A blank at the end is an error of its own, as "e4 " shows. Without it, the 24 different
    // fields can be refused only for being too many.
    many.pop_back();
    for (const std::string& bad : {std::string("e4 "), std::string("e"), std::string("e4;e5"), std::string("i4"), many}) {
        TSmallFieldSet fields;
        EXPECT_EQ(ErrorOf([&] { ParseSetOfFields(fields, bad); }), "Error in ParseSetOfFields: " + bad);
    }
}

TEST(ProblemFileReader, CommentCompatibilityModeReadsTheTwin)
{
    g_ProgramOptions.CommentCompatibilityMode = true;
    TempFolder folder;
    // The two files hold different problem numbers, so the number found tells which of them was
    // read.
    WriteFile(folder / "problems.cp", std::string("1 #2 ") + KINGS);
    WriteFile(folder / "problems.cpx", std::string("2 #2 ") + KINGS);
    TChessProblemCollection collection;
    // The plain name is asked for, yet the .cpx file beside it wins as long as it exists.
    ReadProblemFile(Wide(folder / "problems.cp"), collection, true);
    EXPECT_EQ(collection.m_mapProblems.count(2), 1u);

    // Without the twin the plain file is read, and nothing is replaced by the sample.
    fs::remove(folder / "problems.cpx");
    TChessProblemCollection plain;
    ReadProblemFile(Wide(folder / "problems.cp"), plain, true);
    EXPECT_EQ(plain.m_mapProblems.count(1), 1u);
    EXPECT_EQ(ReadFile(folder / "problems.cp"), std::string("1 #2 ") + KINGS);
    EXPECT_FALSE(fs::exists(folder / "problems.cpx"));

    // Neither file: both are created with the sample problem.
    TChessProblemCollection fresh;
    // The read succeeds although there was nothing to read, because the sample is written first
    // and then taken in as problem 1.
    ReadProblemFile(Wide(folder / "new.cp"), fresh, true);
    EXPECT_EQ(fresh.m_mapProblems.count(1), 1u);
    EXPECT_TRUE(fs::exists(folder / "new.cpx"));
    EXPECT_TRUE(fs::exists(folder / "new.cp"));
    g_ProgramOptions.CommentCompatibilityMode = false;
}
