// The shortcut keys work after real message boxes that took the focus from an open editor, as a
// window manager gives it to each new box: the editor closes meanwhile, and the window holds the
// keys when it is back in front.
#include "window_test_support.h"

#include "platform/window_services.h"
#include "problems/chess_problem.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <vector>

namespace {

// The real boxes of the program for the time of a test, each answered by a real key once it
// has the focus: the first box by the first key, and so on (the last key for any further box).
// As a window manager does, each new box gets the focus and the main window gets it back when
// the box is gone.
class TRealBoxes : public wxModalDialogHook {
public:
    explicit TRealBoxes(std::vector<int> keys) : m_vKeys(std::move(keys))
    {
        SetMessageBoxHook(nullptr);
        Register();
        m_Timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTick(); });
        m_Timer.Start(100);
    }
    ~TRealBoxes() override
    {
        m_Timer.Stop();
        Unregister();
        SetMessageBoxHook([](const std::wstring& text, const std::wstring& caption, unsigned buttons) {
            g_vShownBoxes.push_back({text, caption, buttons});
            return g_nBoxAnswer;
        });
    }
    int Enter(wxDialog* dialog) override
    {
        m_pDialog = dialog;
        m_nTicks = 0;
        ++m_nShown;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override
    {
        m_pDialog = nullptr;
        if (wxFrame* window = g_pMainWindow.load())
            window->CallAfter([window] { window->Raise(); });
    }
    size_t Shown() const { return m_nShown; }
    bool Open() const { return m_pDialog != nullptr; }

private:
    void OnTick()
    {
        if (!m_pDialog)
            return;
        if (m_nTicks++ == 0)
            m_pDialog->Raise();
        // Again every second while the box stays: a busy machine may show it late.
        if (m_nTicks % 10 == 3)
            wxUIActionSimulator().Char(m_vKeys[std::min(m_nShown, m_vKeys.size()) - 1]);
    }

    std::vector<int> m_vKeys;
    wxTimer m_Timer;
    wxDialog* m_pDialog = nullptr;
    int m_nTicks = 0;
    size_t m_nShown = 0;
};

} // namespace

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
