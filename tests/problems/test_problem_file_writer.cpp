/*
 * Writes problem collections and checks the text: it has one canonical form, it reads back as the
 * same problems, and a write that fails leaves the old file and its backup alone.
 * FormatProblemFileText is given its problems and returns the text, while WriteProblemFile takes
 * them from the global collection. TGlobalCollection therefore fills that global for a test and
 * empties it afterwards. The program options are global too, and the tests that change them set
 * them again at their end.
 */
#include "problem_file_util.h"

#include "board/special_heuristic_bits.h"
#include "platform/program_options.h"
#include "platform/window_services.h"
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "problems/problem_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace problem_file_test;

namespace {

const std::string FIXTURES = VELMORA_SOURCE_DIR "/tests/problems/fixtures/";

// The global collection, emptied and given a path in a folder of its own.
struct TGlobalCollection {
    // Must stay before path, which is built from it in the constructor.
    TempFolder folder;
    std::string path;

    explicit TGlobalCollection(const std::string& name = "problems.cp") : path(folder / name)
    {
        g_ProblemCollection.Clear();
    }
    ~TGlobalCollection()
    {
        g_ProblemCollection.Clear();
        // Runs before the folder member is destroyed, so the global collection does not go on
        // naming a file in a folder that is gone.
        g_ProblemCollection.SetFilePath(L"");
    }
    void Read(const std::string& text)
    {
        g_ProblemCollection.Clear();
        // Parsed from memory, with the path set only afterwards, so the file at that path need not
        // exist yet.
        const std::string error = ErrorOf([&] { ReadProblemFileText(text, g_ProblemCollection); });
        EXPECT_EQ(error, "");
        g_ProblemCollection.SetFilePath(Wide(path));
    }
};

std::string FileText(const std::string& problems)
{
    TChessProblemCollection collection;
    const std::string error = ErrorOf([&] { ReadProblemFileText(problems, collection); });
    // On a failed read the error takes the place of the text, so the comparison in the caller
    // shows the reason for the mismatch.
    return error.empty() ? FormatProblemFileText(collection.m_mapProblems, true) : error;
}

std::vector<std::string> DataFiles()
{
    // The fixture is put in first, so there is something to test even where the data folder does
    // not exist.
    std::vector<std::string> files{FIXTURES + "features.cp"};
    const fs::path data = VELMORA_SOURCE_DIR "/data";
    if (fs::is_directory(data))
        for (const auto& entry : fs::directory_iterator(data))
            if (entry.path().extension() == ".cp")
                files.push_back(entry.path().string());
    return files;
}

} // namespace

TEST(ProblemFileWriter, CanonicalHeadersAndClauses)
{
    struct Case {
        const char* problem;
        const char* written; // from the header line to the closing bracket
    };
    // The guicheck depth is given once but written after both options. An empty answer clause is
    // kept, so that the problem still counts as having one. Answers are normalised: the promotion
    // letter becomes a capital and a capture is written with a dash, Ra1:a8 as Ra1-a8. With no
    // stipulation the blank after the number remains, hence the two blanks before StopOnDual.
    const Case cases[] = {
        {"12 #3 { W: Ke1 B: Ke8 }", "12 #3\n{\n\tFEN: 4k3/8/8/8/8/8/8/4K3\n}\n"},
        {"12 s#2 { W: Ke1 B: Ke8 }", "12 s#2\n{\n\tFEN: 4k3/8/8/8/8/8/8/4K3\n}\n"},
        {"12 { W: Ke1 B: Ke8 }", "12 \n{\n\tFEN: 4k3/8/8/8/8/8/8/4K3\n}\n"},
        {"12 StopOnDual { W: Ke1 B: Ke8 }", "12  StopOnDual\n{\n\tFEN: 4k3/8/8/8/8/8/8/4K3\n}\n"},
        {"12 #2 threads 200 guicheck { W: Ke1 B: Ke8 }", "12 #2 GUICHECK THREADS 200\n{\n\tFEN: 4k3/8/8/8/8/8/8/4K3\n}\n"},
        {"12 #2 GUICHECKBESTDEFENCE GUICHECK 3 { W: Ke1 B: Ke8 }",
         "12 #2 GUICHECK 3 GUICHECKBESTDEFENCE 3\n{\n\tFEN: 4k3/8/8/8/8/8/8/4K3\n}\n"},
        {"12 #2 { W: Ke1 B: Ke8 A: }", "12 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/4K3\n\tAnswer: \n}\n"},
        {"12 #2 { W: Ke1, Ra1, b7 B: Ke8 A: 0-0-0, b7-b8n Ra1:a8 }",
         "12 #2\n{\n\tFEN: 4k3/1P6/8/8/8/8/8/R3K3\n\tAnswer:  0-0-0,  b7-b8N,  Ra1-a8\n}\n"},
        {"12 #2 { D:  two  blanks  \n W: Ke1 B: Ke8 }",
         "12 #2\n{\n\tDescription: two  blanks\n\tFEN: 4k3/8/8/8/8/8/8/4K3\n}\n"},
        // A position the FEN reader refuses is kept as figure lists.
        {"12 #2 { W: Ke1, Pe7 B: }", "12 #2\n{\n\tWhite: Ke1, e7\n\tBlack: \n}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        // Each text starts with the "UTF-8" line, so that the reader does not fall back to the
        // system's code page.
        EXPECT_EQ(FileText(c.problem), std::string("UTF-8\n\n\n") + c.written);
    }
}

TEST(ProblemFileWriter, WhatIsWrittenReadsBack)
{
    for (const std::string& file : DataFiles()) {
        SCOPED_TRACE(file);
        TGlobalCollection global;
        TChessProblemCollection original;
        // Read by a second route, straight from the file, so that the written text is compared
        // with something other than the global collection it came from.
        ReadProblemFile(Wide(file), original, false);
        ASSERT_FALSE(original.m_mapProblems.empty());
        global.Read(ReadFile(file));
        WriteProblemFile(Wide(global.path));

        TChessProblemCollection again;
        ReadProblemFile(Wide(global.path), again, false);
        ExpectSameCollection(original, again);
        // The canonical form is a fixed point.
        EXPECT_EQ(FormatProblemFileText(again.m_mapProblems, true), ReadFile(global.path));
    }
}

TEST(ProblemFileWriter, MovesOfAProblemWithoutStipulationReadBack)
{
    TGlobalCollection global;
    // The list has an en passant capture, c4:b3 right after b2-b4, and a capture that promotes,
    // e7:f8R. The position clause shows only kings, but the moves are played from the initial
    // position.
    global.Read("3 { W: Ke1 B: Ke8 MOVES: e2-e4 d7-d5 e4:d5 c7-c5 d5-d6 c5-c4 b2-b4 c4:b3 d6:e7 Ng8-f6 e7:f8R "
                "ANSWER: a2-a4 }");
    const std::string text = FormatProblemFileText(g_ProblemCollection.m_mapProblems, true);
    // In a moves list captures keep their colon, unlike in an answer, where they are written with
    // a dash.
    EXPECT_NE(text.find("   Moves:     e2-e4 d7-d5 e4:d5 c7-c5 d5-d6 c5-c4 b2-b4 c4:b3 d6:e7 Ng8-f6 e7:f8R\n"
                        "\tAnswer:  a2-a4\n"),
              std::string::npos)
        << text;
    WriteProblemFile(Wide(global.path));
    TChessProblemCollection again;
    ReadProblemFile(Wide(global.path), again, false);
    ExpectSameCollection(g_ProblemCollection, again);
}

TEST(ProblemFileWriter, FailedWritesLeaveTheOldFile)
{
    TGlobalCollection global;
    global.Read(ReadFile(FIXTURES + "features.cp"));
    WriteFile(global.path, "old content");
    WriteFile(global.path + ".BAK", "old backup");

    // Writes beyond a file-size limit fail part way.
    std::signal(SIGXFSZ, SIG_IGN);
    // The signal is ignored because its default action ends the process; with it ignored, the
    // write fails with an error that the program can report.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again. It is put back right
    // after the failed write, before the test writes anything else.
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string error = ErrorOf([&] { WriteProblemFile(Wide(global.path)); });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(error, "Error writing to file: " + global.path + " (File too large)");
    EXPECT_EQ(ReadFile(global.path), "old content");
    EXPECT_EQ(ReadFile(global.path + ".BAK"), "old backup");
    // Exactly the file and its backup are left. A temporary file from the broken write would make
    // it three.
    EXPECT_EQ(std::distance(fs::directory_iterator(global.folder.Path()), fs::directory_iterator()), 2)
        << "no temporary file stays";

    // A folder in the way of the file.
    const std::string blocked = global.folder / "blocked.cp";
    // The inner folder makes it visible whether the writer removed or replaced what was in its
    // way.
    fs::create_directories(blocked + "/inside");
    EXPECT_EQ(ErrorOf([&] { WriteProblemFile(Wide(blocked)); }), "Error opening file: " + blocked + " (it is a folder)");
    EXPECT_TRUE(fs::is_directory(blocked + "/inside"));
    EXPECT_EQ(ErrorOf([&] { WriteProblemFile(Wide(global.folder / "missing/p.cp")); }),
              "Error opening file: " + (global.folder / "missing/p.cp") + " (the folder " + (global.folder / "missing") +
                  " cannot be written: No such file or directory)");

    // Success: the old file becomes the backup, and the own save is no outside change.
    WriteProblemFile(Wide(global.path));
    // There is one level of backup: "old content" has taken the place of "old backup".
    EXPECT_EQ(ReadFile(global.path + ".BAK"), "old content");
    EXPECT_EQ(ReadFile(global.path), FormatProblemFileText(g_ProblemCollection.m_mapProblems, true));
    // The save stops the watch while it writes, so it must be running again here and have nothing
    // to report.
    EXPECT_NE(g_ProblemCollection.m_hChangeNotification, INVALID_CHANGE_NOTIFICATION);
    EXPECT_FALSE(g_ProblemCollection.PollFileChange());
}

TEST(ProblemFileWriter, CommentCompatibilityModeWritesTwoFiles)
{
    g_ProgramOptions.CommentCompatibilityMode = true;
    TGlobalCollection global;
    global.Read(ReadFile(FIXTURES + "features.cp"));
    WriteFile(global.path, "old plain");
    WriteFile(global.path + "x", "old twin");
    // Either name has to lead to the same pair of files, whichever of the two the user has open.
    for (const std::string& name : {global.path, global.path + "x"}) {
        WriteProblemFile(Wide(name));
        const std::string twin = ReadFile(global.path + "x");
        const std::string plain = ReadFile(global.path);
        // The bracketed comment tells the texts apart: formatting with true keeps it, with false
        // drops it, and only the .cpx file is written with true.
        EXPECT_NE(twin.find("[the key]"), std::string::npos);
        EXPECT_EQ(plain.find("[the key]"), std::string::npos);
        EXPECT_EQ(twin, FormatProblemFileText(g_ProblemCollection.m_mapProblems, true));
        EXPECT_EQ(plain, FormatProblemFileText(g_ProblemCollection.m_mapProblems, false));
        // Checked in the first pass only, since the second save moves the files of the first into
        // the backups.
        if (name == global.path) {
            EXPECT_EQ(ReadFile(global.path + "x.BAK"), "old twin");
            EXPECT_EQ(ReadFile(global.path + ".BAK"), "old plain");
        }
    }
    g_ProgramOptions.CommentCompatibilityMode = false;
}

TEST(ProblemFileWriter, SampleFile)
{
    g_ProgramOptions.CommentCompatibilityMode = false;
    std::string english;
    // Language 1 comes first because its file is the one the others are compared with.
    for (int language : {1, 0, 2}) {
        g_ProgramOptions.LanguageId = language;
        TempFolder folder;
        const std::string path = folder / "sample.cp";
        // With no file at the path, mode 0 creates one; the same mode further down meets an
        // existing file and must leave it.
        EXPECT_TRUE(CreateSampleProblemFile(Wide(path), 0));
        // The same file in every language: the description hint is the window's, not the file's.
        if (language == 1)
            english = ReadFile(path);
        EXPECT_EQ(ReadFile(path), english);
        TChessProblemCollection collection;
        ReadProblemFile(Wide(path), collection, false);
        ASSERT_EQ(collection.m_mapProblems.size(), 1u);
        const TChessProblem& sample = *collection.m_mapProblems.at(1);
        // The sample is a mate in two: 2 * 2 - 1 = 3 plies.
        EXPECT_EQ(sample.m_shPlies, 3);
        EXPECT_TRUE(sample.m_sDescription.empty());
        EXPECT_EQ(sample.m_pStartChessboard->m_cFields[4], WHITE_KING);
        EXPECT_EQ(sample.m_pStartChessboard->m_cFields[60], BLACK_KING);

        // An existing file: mode 0 keeps it, mode 1 asks, any other mode replaces it and keeps
        // the old one as its backup.
        WriteFile(path, "mine");
        EXPECT_FALSE(CreateSampleProblemFile(Wide(path), 0));
        // Static, because the handler's lambda captures nothing and could not reach a local
        // variable.
        static std::string s_sQuestion;
        const TMessageBoxHandler previous = SetMessageBoxHandler([](const std::string& text, const std::string&, unsigned) {
            s_sQuestion = text;
            return MESSAGE_BOX_ANSWER_NO;
        });
        EXPECT_FALSE(CreateSampleProblemFile(Wide(path), 1));
        // Put back before the checks, so that later code does not get this test's fixed answer of
        // no.
        SetMessageBoxHandler(previous);
        EXPECT_NE(s_sQuestion.find(path), std::string::npos);
        EXPECT_EQ(ReadFile(path), "mine");
        EXPECT_TRUE(CreateSampleProblemFile(Wide(path), 2));
        EXPECT_EQ(ReadFile(path + ".BAK"), "mine");
    }
    g_ProgramOptions.LanguageId = 1;
}

TEST(ProblemFileWriter, CommentTwinSuffix)
{
    struct Case {
        const wchar_t* path;
        bool bTwin;
        const wchar_t* result;
    };
    // The suffix is a single x at the end. A path that already has the wanted form is left as it
    // is, so calling twice does no harm, and an empty path simply becomes "x".
    for (const Case& c : {Case{L"a.cp", true, L"a.cpx"}, Case{L"a.cpx", true, L"a.cpx"}, Case{L"a.cpx", false, L"a.cp"},
                          Case{L"a.cp", false, L"a.cp"}, Case{L"", true, L"x"}, Case{L"", false, L""}}) {
        std::wstring path = c.path;
        SetCommentTwinSuffix(path, c.bTwin);
        EXPECT_EQ(path, c.result);
    }
}

// Hostile and unusual inputs: each either reads, is written and reads back the same, or is
// refused with an error that names the problem (or, for a NUL byte, the line).
TEST(ProblemFileWriter, UnusualInputsReadBackOrAreRefused)
{
    struct Case {
        std::string text;
        const char* error; // "" when the problem reads back equal
    };
    const std::string kings = " { W: Ke1 B: Ke8 }\n";
    // The numeric limits are tried on both sides where it matters: 32767 is read and 32768
    // refused, not cut down to fit. A GUICHECK depth of 00 is not taken as a depth and is then
    // refused as an unknown option. When the problem's number itself is unreadable, the message
    // gives its position in the file instead. The NUL is added as a std::string of one character,
    // since a plain literal would end at it.
    const Case cases[] = {
        {"1 #2 SchedulerLevels 32767 LichessLevels 0" + kings, ""},
        {"1 #2 SchedulerLevels 32768" + kings,
         "Error parsing problem 1: Invalid value of option SCHEDULERLEVELS: 32768 (a number from 0 to 32767 expected)"},
        {"1 #2 LichessLevels 40000" + kings,
         "Error parsing problem 1: Invalid value of option LICHESSLEVELS: 40000 (a number from 0 to 32767 expected)"},
        {"1 #2 LichessLevels 3x" + kings,
         "Error parsing problem 1: Invalid value of option LICHESSLEVELS: 3x (a number from 0 to 32767 expected)"},
        {"1 #2 GlobRegMB 2147483648" + kings,
         "Error parsing problem 1: Invalid value of option GLOBREGMB: 2147483648 (a number from 0 to 2147483647 expected)"},
        {"1 #2 GUICHECK 70000" + kings,
         "Error parsing problem 1: Invalid value of option GUICHECK: 70000 (a number from 0 to 65535 expected)"},
        {"1 #2 THREADS 0^254" + kings, ""},
        {"1 #2 GUICHECK 00" + kings, "Error parsing problem 1: Opening bracket expected { or unrecognized option encountered: 00"},
        {"1 #2 THREADS 256" + kings,
         "Error parsing problem 1: Invalid value of option THREADS: 256 (a number from 0 to 254 expected)"},
        {"1 #2 THREADS 100000" + kings,
         "Error parsing problem 1: Invalid value of option THREADS: 100000 (a number from 0 to 254 expected)"},
        {"1 #2 THREADS 8^" + kings,
         "Error parsing problem 1: Invalid value of option THREADS: 8^ (a number from 0 to 254 expected)"},
        // A pawn promotion in a sort indication, at the end of the list and inside it.
        {"1 #2\n//@SortIndications: e2-e4; b7-b8p\n{ W: Ke1 B: Ke8 }\n", ""},
        {"1 #2\n//@SortIndications: b7-b8p+, 2.Qd1-d5+, e2-e4\n{ W: Ke1 B: Ke8 }\n", ""},
        {"1 #2 { W: Ke1 B: Ke8 MOVES: e2-e4 }\n",
         "Error parsing problem 1: A Moves clause belongs only to a problem without stipulation."},
        {"1 s#2 { W: Ke1 B: Ke8 MOVES: e2-e4 }\n",
         "Error parsing problem 1: A Moves clause belongs only to a problem without stipulation."},
        {"1 #2" + kings + std::string(1, '\0') + "\n2 #2" + kings,
         "Unexpected NUL byte in line 2 (a problem file holds text only)"},
        {"1s#2" + kings,
         "Error parsing the problem at position 1 in the file: Invalid problem number (0 to 2147483647 expected): 1s"},
        {"1 #2" + kings + "2147483648 #2" + kings,
         "Error parsing the problem at position 2 in the file: Invalid problem number (0 to 2147483647 expected): "
         "2147483648"},
        {"1 #2" + kings + "#2" + kings,
         "Error parsing the problem at position 2 in the file: Alphanumeric identifier expected. Found: #"},
        {"1 #2x" + kings, "Error parsing problem 1: Invalid number of moves: 2x"},
        {"1 #2s" + kings, "Error parsing problem 1: Invalid number of moves: 2s"},
        {"2147483647 s#2" + kings, ""},
        // A description with line ends at its ends, and one of line ends only.
        {"1 #2 { D: \rMate in two\r\r\n W: Ke1 B: Ke8 }\n2 #2 { D: \r\n W: Ke1 B: Ke8 }\n", ""},
        {"1 #2 { W: Ke1, Qd1 B: Ke8 A: Qd1-d5p }\n", "Error parsing problem 1: Invalid correct answer ('to' element): d5p"},
        {"1 #2 { W: Ke1, b7 B: Ke8 A: b7-b8K }\n", "Error parsing problem 1: Invalid correct answer ('to' element): b8K"},
        {"1 #2 { W: Ke1, b7 B: Ke8 A: b7-b8r }\n", ""},
        // A whole FEN: the placement makes the position, the other fields agree with it.
        {"1 #2 { FEN: 4k3/8/8/8/8/8/8/4K3 w - - 0 1 }\n", ""},
        {"1 #2 { FEN: 4k3/8/8/8/8/8/8/R3K3 w Q - 12 40\n A: Ra1-a8 }\n", ""},
        {"1 #2 { FEN: 4k3/8/8/8/8/8/8/4K3 x }\n", "Error parsing problem 1: Closing bracket expected."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TChessProblemCollection read;
        // Reads from memory, so the messages end without the file name and line that
        // ReadProblemFile adds.
        const std::string error = ErrorOf([&] { ReadProblemFileText(c.text, read); });
        EXPECT_EQ(error, c.error);
        // A non-empty expected error ends the case here; the rest must survive being written.
        if (*c.error)
            continue;
        const std::string written = FormatProblemFileText(read.m_mapProblems, true);
        TChessProblemCollection again;
        // The written text is printed on failure, as it is the input that was refused.
        ASSERT_EQ(ErrorOf([&] { ReadProblemFileText(written, again); }), "") << written;
        ExpectSameCollection(read, again);
        // Writing the second reading must give the same text again, which catches a value that
        // drifts a little with each save.
        EXPECT_EQ(FormatProblemFileText(again.m_mapProblems, true), written);
    }
}
