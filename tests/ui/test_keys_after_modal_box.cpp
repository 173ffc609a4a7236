// The shortcut keys work after real message boxes that took the focus from an open editor, as a
// window manager gives it to each new box: the editor closes meanwhile, and the window holds the
// keys when it is back in front.
#include "real_message_boxes.h"
#include "window_test_support.h"

#include "platform/user_folders.h"
#include "problems/chess_problem.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(WindowKeysAfterModalBox, ShortcutsWorkAfterBoxesThatClosedTheNumberEditor)
{
    const std::string path = TestDirectory() + "/keys_after_box.cp";
    WriteTextFile(path, "UTF-8\n1 #2\n{\n\tFEN: 4k3/8/4K3/8/8/8/8/7R\n}\n"
                        "2 #3\n{\n\tFEN: 4k3/8/8/8/8/8/8/4K2R\n}\n3 #3\n{\n\tFEN: 3k4/8/8/8/8/8/8/4K2R\n}\n");
    const std::string data = GetUserDataFolder() + "/Precalc/R.precalc";
    std::error_code error;
    std::filesystem::remove(data, error);
    TMainWindow* window = OpenWindow(NarrowToWide(path));
    const struct {
        const char* name;
        int command;
        std::vector<int> keys; // the answers to its boxes in turn
    } commands[] = {
        // The verification of data that are not there: its questions are cancelled, the last
        // box ("No information about positions of this type") is answered OK.
        {"verification", CMD_VERIFY_GENERATED_DATA, {WXK_ESCAPE, WXK_ESCAPE, WXK_ESCAPE, WXK_RETURN}},
        // The generation: Yes to its question, OK to its report.
        {"generation", CMD_PRECALCULATE_DATA, {WXK_RETURN}},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        PressKey(WXK_HOME, wxMOD_CONTROL);
        ASSERT_EQ(GetCurrentProblem()->m_nNumber, 1u);
        PressKey('G', wxMOD_CONTROL);
        ASSERT_TRUE(IsProblemNumberEditorOpen());
        {
            TRealBoxes boxes(c.keys);
            ASSERT_TRUE(ChooseMenuCommand(c.command));
            ASSERT_TRUE(PumpUntil([&boxes] { return boxes.Shown() >= 2 && !boxes.Open() && !IsCurrentProblemBeingSolved(); }, 60000));
            PumpUntil([window] { return window->IsActive(); }, 3000);
            PumpFor(300);
        }
        // The editor closed when the first box took the focus.
        EXPECT_FALSE(IsProblemNumberEditorOpen());
        const struct {
            int key;
            int modifiers;
            uint32_t shown; // the problem shown afterwards
        } keys[] = {
            {WXK_END, wxMOD_CONTROL, 3},
            {WXK_LEFT, wxMOD_CONTROL | wxMOD_SHIFT, 2},
        };
        for (const auto& k : keys) {
            SCOPED_TRACE(k.shown);
            const uint64_t before = window->GetHandledKeys();
            PressKey(k.key, k.modifiers);
            EXPECT_GT(window->GetHandledKeys(), before);
            ASSERT_NE(GetCurrentProblem(), nullptr);
            EXPECT_EQ(GetCurrentProblem()->m_nNumber, k.shown);
        }
        PressKey('G', wxMOD_CONTROL);
        EXPECT_TRUE(IsProblemNumberEditorOpen());
        PressKey(WXK_ESCAPE);
    }
    EXPECT_TRUE(std::filesystem::exists(data));
    std::filesystem::remove(data, error);
    CloseWindow();
}
