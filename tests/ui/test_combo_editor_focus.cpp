// The problem-number and tag editors close when the focus leaves them, as the description and
// comment editors do; the problem and its tags stay as they were.
#include "window_test_support.h"

#include "problems/chess_problem.h"
#include "problems/problem_collection.h"

#include <gtest/gtest.h>

#include <wx/combobox.h>

TEST(WindowComboEditorFocus, NumberAndTagEditorsCloseWhenTheFocusLeaves)
{
    const std::string path = TestDirectory() + "/combo_focus.cp";
    WriteTextFile(path, "UTF-8\n1 #2\n//#TAGS\n//#endgame\n{ W: Ke1, Qd1 B: Ke8 }\n2 #3\n{ W: Ke1, Rh1 B: Ke8 }\n");
    OpenWindow(NarrowToWide(path));
    TChessProblem* shown = GetCurrentProblem();
    ASSERT_NE(shown, nullptr);
    struct Case {
        const char* name;
        int key;
        int modifiers;
        bool (*isOpen)();
        int id;
    };
    const Case cases[] = {
        {"number", 'G', wxMOD_CONTROL, IsProblemNumberEditorOpen, 501},
        {"list", 'G', wxMOD_CONTROL | wxMOD_SHIFT, IsProblemNumberEditorOpen, 501},
        {"tag", 'T', wxMOD_CONTROL, IsTagEditorOpen, 503},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PressKey(c.key, c.modifiers);
        ASSERT_TRUE(c.isOpen());
        // Opened, it keeps the focus it was given.
        PumpFor(300);
        ASSERT_TRUE(c.isOpen());
        auto* editor = dynamic_cast<wxComboBox*>(g_pMainWindow.load()->FindWindow(c.id));
        ASSERT_NE(editor, nullptr);
        // A real Tab takes the focus on to the next control of the window.
        PressKey(WXK_TAB);
        PumpUntil([&c] { return !c.isOpen(); }, 3000);
        EXPECT_FALSE(c.isOpen());
        EXPECT_EQ(GetCurrentProblem(), shown);
        EXPECT_EQ(shown->m_setTags, std::set<std::wstring>({L"endgame"}));
        PumpFor(100);
    }
    CloseWindow();
}
