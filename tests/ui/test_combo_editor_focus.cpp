// The problem-number and tag editors close when the focus leaves them, as the description and
// comment editors do, and when their list closes without a choice; the problem and its tags stay
// as they were.
#include "window_test_support.h"

#include "problems/chess_problem.h"
#include "problems/problem_collection.h"

#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/uiaction.h>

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

TEST(WindowComboEditorFocus, AListClosedWithoutAChoiceClosesItsEditor)
{
    const std::string path = TestDirectory() + "/combo_list.cp";
    WriteTextFile(path, "UTF-8\n1 #2\n//#TAGS\n//#endgame\n{ W: Ke1, Qd1 B: Ke8 }\n"
                        "2 #3\n//#TAGS\n//#other\n{ W: Ke1, Rh1 B: Ke8 }\n");
    OpenWindow(NarrowToWide(path));
    TChessProblem* shown = GetCurrentProblem();
    ASSERT_NE(shown, nullptr);
    // The list takes the keys while it is open: they go by the simulator, not to the window.
    wxUIActionSimulator sim;
    const auto openList = [&sim] {
        sim.Char(WXK_DOWN, wxMOD_ALT);
        PumpFor(400);
    };

    // A tag chosen from the list is only entered: the editor stays for Enter.
    PressKey('T', wxMOD_CONTROL);
    ASSERT_TRUE(IsTagEditorOpen());
    openList();
    sim.Char(WXK_DOWN);
    PumpFor(200);
    sim.Char(WXK_RETURN);
    PumpFor(400);
    ASSERT_TRUE(IsTagEditorOpen());
    auto* tags = dynamic_cast<wxComboBox*>(g_pMainWindow.load()->FindWindow(503));
    ASSERT_NE(tags, nullptr);
    EXPECT_EQ(tags->GetValue(), "other");

    struct Case {
        const char* name;
        int key;
        int modifiers;
        bool (*isOpen)();
    };
    const Case cases[] = {
        {"tag", 0, 0, IsTagEditorOpen},
        {"list", 'G', wxMOD_CONTROL | wxMOD_SHIFT, IsProblemNumberEditorOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.key)
            PressKey(c.key, c.modifiers);
        ASSERT_TRUE(c.isOpen());
        openList();
        ASSERT_TRUE(c.isOpen());
        sim.Char(WXK_ESCAPE);
        PumpUntil([&c] { return !c.isOpen(); }, 3000);
        EXPECT_FALSE(c.isOpen());
        EXPECT_EQ(GetCurrentProblem(), shown);
        EXPECT_EQ(shown->m_setTags, std::set<std::wstring>({L"endgame"}));
        PumpFor(100);
    }
    CloseWindow();
}
