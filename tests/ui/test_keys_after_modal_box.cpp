// The shortcut keys work after real message boxes that took the focus from an open editor, as a
// window manager gives it to each new box: the editor closes meanwhile, and the window holds the
// keys when it is back in front.
#include "real_message_boxes.h"
#include "window_test_support.h"

#include "problems/chess_problem.h"

#include <gtest/gtest.h>

TEST(WindowKeysAfterModalBox, ShortcutsWorkAfterBoxesThatClosedTheNumberEditor)
{
    const std::string path = TestDirectory() + "/keys_after_box.cp";
    WriteTextFile(path, "UTF-8\n1 #2\n{\n\tFEN: 4k3/8/4K3/8/8/8/8/7R\n}\n"
                        "2 #3\n{\n\tFEN: 4k3/8/8/8/8/8/8/4K2R\n}\n3 #3\n{\n\tFEN: 3k4/8/8/8/8/8/8/4K2R\n}\n");
    TMainWindow* window = OpenWindow(NarrowToWide(path));
    PressKey('G', wxMOD_CONTROL);
    ASSERT_TRUE(IsProblemNumberEditorOpen());
    {
        // The verification of data that are not there: its questions are cancelled, the last
        // box ("No information about positions of this type") is answered OK.
        TRealBoxes boxes({WXK_ESCAPE, WXK_ESCAPE, WXK_ESCAPE, WXK_RETURN});
        ASSERT_TRUE(ChooseMenuCommand(CMD_VERIFY_GENERATED_DATA));
        ASSERT_TRUE(PumpUntil([&boxes] { return boxes.Shown() >= 1 && !boxes.Open() && !IsCurrentProblemBeingSolved(); }, 30000));
        EXPECT_GE(boxes.Shown(), 2u);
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
    CloseWindow();
}
