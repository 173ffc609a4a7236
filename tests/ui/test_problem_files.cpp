// Opening and saving problem files from the window: a failed open keeps the open collection, a
// file that failed to load is never written over, a write-protected file is not replaced.
#include "window_test_support.h"

#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "ui/board_mouse.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

const char* const TWO_PROBLEMS = "UTF-8\n1 #2\n{ W: Ke1, Qd1 B: Ke8 }\n2 #3\n{ W: Ke1, Rh1 B: Ke8 }\n";

unsigned ModeOf(const std::string& path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

std::wstring LastBoxText()
{
    return g_vShownBoxes.empty() ? std::wstring() : g_vShownBoxes.back().m_sText;
}

} // namespace

TEST(WindowProblemFiles, FailedOpenKeepsTheOpenCollection)
{
    const std::string open = TestDirectory() + "/open.cp";
    WriteTextFile(open, TWO_PROBLEMS);
    OpenWindow(NarrowToWide(open));
    ASSERT_EQ(g_ProblemCollection.m_mapProblems.size(), 2u);

    const std::string broken = TestDirectory() + "/broken.cp";
    WriteTextFile(broken, "UTF-8\n7 #2\n{ W: Ke1 B: Ke8 }\n8 #2\n{ W: Ke1 B: Ke8, Xa1 }\n9 #2\n{ W: Ke1 B: Ke8 }\n");
    const std::string folder = TestDirectory() + "/folder.cp";
    std::filesystem::create_directories(folder);
    struct Case {
        std::string path;
        std::wstring message; // a part of the error shown
    };
    const Case cases[] = {
        {TestDirectory() + "/missing.cp", L"missing.cp (No such file or directory)"},
        {broken, L"Error parsing problem 8: Unknown figure letter: X\nwhen loading file " + NarrowToWide(broken) + L", line 5"},
        {folder, L"folder.cp (it is a folder, not a file)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        g_vShownBoxes.clear();
        EXPECT_FALSE(OpenProblemFile(NarrowToWide(c.path), false));
        ASSERT_EQ(g_vShownBoxes.size(), 1u);
        EXPECT_EQ(g_vShownBoxes[0].m_sCaption, L"An error occurred");
        EXPECT_NE(LastBoxText().find(c.message), std::wstring::npos) << WideToNarrow(LastBoxText());
        // The open file, its problems and the shown one are as they were.
        EXPECT_EQ(g_ProblemCollection.m_sFilePath, NarrowToWide(open));
        EXPECT_EQ(g_ProblemCollection.m_mapProblems.size(), 2u);
        ASSERT_NE(GetCurrentProblem(), nullptr);
        EXPECT_EQ(GetCurrentProblem()->m_nNumber, 1u);
        EXPECT_EQ(g_ProblemCollection.m_mapProblems.count(7), 0u);
    }
    // A file that loads replaces the collection.
    EXPECT_TRUE(OpenProblemFile(NarrowToWide(TestDirectory() + "/open.cp"), false));
    EXPECT_EQ(g_ProblemCollection.m_mapProblems.size(), 2u);
    CloseWindow();
}

TEST(WindowProblemFiles, OpeningAFileKeepsThePlayMode)
{
    const std::string open = TestDirectory() + "/modes.cp";
    WriteTextFile(open, TWO_PROBLEMS);
    OpenWindow(NarrowToWide(open));
    // After start-up the shown position is being set up; the hand tool accepts it.
    EXPECT_FALSE(IsPlayMode());
    ClickInWindow(SET_UP_TOOL);
    ASSERT_TRUE(IsPlayMode());
    // Another file with problems: the mode stays as it was.
    ASSERT_TRUE(OpenProblemFile(NarrowToWide(open), false));
    EXPECT_TRUE(IsPlayMode());
    CloseWindow();
}

TEST(WindowProblemFiles, AFileThatFailedToLoadAtStartIsNeverWrittenOver)
{
    const std::string broken = TestDirectory() + "/broken-at-start.cp";
    const std::string text = "UTF-8\n1 #2\n{ W: Ke1 B: Ke8 }\n2 #2\n{ W: Ke1 B: Ke8 \n";
    WriteTextFile(broken, text);
    g_vShownBoxes.clear();
    OpenWindow(NarrowToWide(broken));
    // The kings-only stand-in, without a file name: a save cannot reach the broken file.
    EXPECT_EQ(g_ProblemCollection.m_sFilePath, L"");
    g_vShownBoxes.clear();
    // The save asks for a name; cancelled, nothing is written.
    g_vFileDialogs.clear();
    EXPECT_FALSE(SaveProblemFile());
    ASSERT_EQ(g_vFileDialogs.size(), 1u);
    EXPECT_TRUE(g_vFileDialogs[0].m_bSave);
    EXPECT_TRUE(g_vShownBoxes.empty());
    EXPECT_EQ(ReadTextFile(broken), text);
    EXPECT_FALSE(std::filesystem::exists(broken + ".BAK"));
    CloseWindow();
}

TEST(WindowProblemFiles, TextThatWouldBeLostOrChangedKeepsTheFileAndItsBackupFromEverySave)
{
    const std::string problem = "{ W: Ke1, Qd1 B: Ke8 }\n";
    struct Case {
        const char* name;
        std::string text;
        std::wstring message; // a part of the error shown
    };
    const Case cases[] = {
        // A comment left open would hide problems 2 and 3, and a save would drop them.
        {"open-comment.cp", "UTF-8\n1 #2\n" + problem + "/* a note\n2 #2\n" + problem + "3 #3\n" + problem,
         L"Unexpected end of file before comment closed.\nwhen loading file "},
        // Bytes that are no text of this system: a save would write replacement characters.
        {"latin.cp", "1 #2\n{ D: Ca\xEFssa\n W: Ke1, Qd1 B: Ke8 }\n", L"Invalid UTF-8 text: Ca\\xEFssa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = TestDirectory() + "/" + c.name;
        WriteTextFile(path, c.text);
        WriteTextFile(path + ".BAK", "older\n");
        ForgetShownDialogs();
        OpenWindow(NarrowToWide(path));
        const std::wstring shown = g_vShownBoxes.empty() ? std::wstring() : g_vShownBoxes[0].m_sText;
        EXPECT_NE(shown.find(c.message), std::wstring::npos) << WideToNarrow(shown);
        EXPECT_NE(shown.find(L", line "), std::wstring::npos) << WideToNarrow(shown);
        // Saves ask for a new name (cancelled here) and never reach the file or its backup.
        ForgetShownDialogs();
        for (int save = 0; save < 2; ++save)
            PressKey('S', wxMOD_CONTROL);
        EXPECT_EQ(g_vFileDialogs.size(), 2u);
        EXPECT_EQ(ReadTextFile(path), c.text);
        EXPECT_EQ(ReadTextFile(path + ".BAK"), "older\n");
        CloseWindow();
    }
}

TEST(WindowProblemFiles, WriteProtectedCollectionIsNotReplaced)
{
    const std::string path = TestDirectory() + "/protected.cp";
    WriteTextFile(path, TWO_PROBLEMS);
    ::chmod(path.c_str(), 0444);
    OpenWindow(NarrowToWide(path));
    ASSERT_EQ(g_ProblemCollection.m_sFilePath, NarrowToWide(path));

    g_vShownBoxes.clear();
    EXPECT_FALSE(SaveProblemFile());
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"Error opening file: " + NarrowToWide(path) + L" (the file is write-protected)");
    EXPECT_EQ(ReadTextFile(path), TWO_PROBLEMS);
    EXPECT_EQ(ModeOf(path), 0444u);

    // Once it may be written, the rewritten file keeps its mode.
    ::chmod(path.c_str(), 0600);
    g_vShownBoxes.clear();
    EXPECT_TRUE(SaveProblemFile());
    EXPECT_TRUE(g_vShownBoxes.empty());
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(ReadTextFile(path + ".BAK"), TWO_PROBLEMS);
    EXPECT_NE(ReadTextFile(path).find("2 #3"), std::string::npos);
    CloseWindow();
}
