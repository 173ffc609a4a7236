// Each window test starts as it would in a run of its own, whatever the test before it left:
// here one that ends as a failed ASSERT ends it, with a changed problem in an open window, a
// box recorded, other answers set and a hook of its own that cancels every box (a close it
// answered would stay refused).
#include "window_test_support.h"

#include "problems/chess_problem.h"

#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include <filesystem>

namespace {

const char* const FILE_TEXT = "UTF-8\n1 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/R3K3\n}\n";

std::string FilePath()
{
    return TestDirectory() + "/clean_start.cp";
}

} // namespace

TEST(CleanTestStart, LeftBehindByATestThatEndsEarly)
{
    WriteTextFile(FilePath(), FILE_TEXT);
    OpenWindow(NarrowToWide(FilePath()));
    {
        wxClipboardLocker locker;
        ASSERT_TRUE(!!locker);
        wxTheClipboard->SetData(new wxTextDataObject("4k3/8/8/8/8/8/8/Q3K3 w - - 0 1"));
    }
    PressKey('V', wxMOD_CONTROL); // another position
    ASSERT_TRUE(IsCurrentProblemModified());
    g_vShownBoxes.push_back({L"a box of this test", L"", 0});
    g_nBoxAnswer = 7;
    g_sFileDialogAnswer = L"/nowhere.cp";
    SetMessageBoxHook([](const std::wstring&, const std::wstring&, unsigned) { return MESSAGE_BOX_ANSWER_CANCEL; });
}

TEST(CleanTestStart, TheNextTestSeesNoneOfIt)
{
    EXPECT_TRUE(g_vShownBoxes.empty());
    EXPECT_EQ(g_nBoxAnswer, 1);
    EXPECT_TRUE(g_sFileDialogAnswer.empty());
    ASSERT_EQ(g_pMainWindow.load(), nullptr) << "the window of the test before is still open";
    // Run after the test above (in a shard another test may come first): the window it left
    // open was closed unasked, its change is in no file.
    if (std::filesystem::exists(FilePath())) {
        EXPECT_EQ(ReadTextFile(FilePath()), FILE_TEXT);
    }

    WriteTextFile(FilePath(), FILE_TEXT);
    OpenWindow(NarrowToWide(FilePath()));
    EXPECT_FALSE(IsCurrentProblemModified());
    PressKey('I', wxMOD_CONTROL); // the position's information, in a box
    ASSERT_EQ(g_vShownBoxes.size(), 1u) << "the box went past the usual hook";
    CloseWindow();
    EXPECT_EQ(g_pMainWindow.load(), nullptr);
    EXPECT_EQ(g_vShownBoxes.size(), 1u); // nothing changed: the close asks nothing
}
