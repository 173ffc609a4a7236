// The sort-indications dialog (Ctrl+W) and the heuristics dialog that a solve started with
// Ctrl+F5 opens, both worked with real key presses and mouse clicks.
#include "window_test_support.h"

#include "board/special_heuristic_bits.h"
#include "problems/chess_problem.h"
#include "solving/heuristics_prompt.h"
#include "solving/solving_bookkeeping.h"
#include "ui/heuristics_dialog.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>

#include <functional>

namespace {

// A real click in the middle of a control.
void ClickControl(wxWindow* control)
{
    wxUIActionSimulator sim;
    const wxSize size = control->GetSize();
    sim.MouseMove(control->GetScreenPosition() + wxPoint(size.x / 2, size.y / 2));
    PumpFor(100);
    sim.MouseClick();
    PumpFor(200);
}

// Runs the action once the dialog is open; the modal dialogs run their own loops, so the test
// acts from a timer of the event loop.
class TWhenOpen : public wxTimer {
public:
    TWhenOpen(wxDialog* const& dialog, std::function<void(wxDialog*)> action) : m_Dialog(dialog), m_Action(std::move(action))
    {
        Start(50);
    }
    void Notify() override
    {
        if (!m_Dialog || !m_Dialog->IsShown() || m_bDone)
            return;
        m_bDone = true;
        Stop();
        m_Action(m_Dialog);
    }
    bool m_bDone = false;

private:
    wxDialog* const& m_Dialog;
    std::function<void(wxDialog*)> m_Action;
};

std::string Text(wxDialog* dialog, int id) { return WideToNarrow(static_cast<wxTextCtrl*>(dialog->FindWindow(id))->GetValue().ToStdWstring()); }

// Opens the sort-indications dialog with Ctrl+W, types the text and presses OK; a dialog that
// stays open is left with Cancel. Returns what the edit showed at the start.
std::string EditSortIndications(const std::string& text)
{
    std::string shown;
    TWhenOpen when(g_pSortIndicationsDialog, [&](wxDialog* dialog) {
        shown = Text(dialog, 1007);
        static_cast<wxTextCtrl*>(dialog->FindWindow(1007))->SetValue(NarrowToWide(text));
        ClickControl(dialog->FindWindow(wxID_OK));
        if (dialog->IsModal() && dialog->GetReturnCode() == 0)
            dialog->EndModal(wxID_CANCEL);
    });
    PressKey('W', wxMOD_CONTROL);
    EXPECT_TRUE(when.m_bDone);
    return shown;
}

} // namespace

TEST(HeuristicsDialogs, SortIndicationsAreEditedAndChecked)
{
    OpenWindow(NarrowToWide(TestDirectory() + "/sample_problems.cp"));
    TChessProblem* problem = GetCurrentProblem();
    ASSERT_NE(problem, nullptr);
    g_vShownBoxes.clear();
    EditSortIndications("1.Kd4-e5; 2.Nf6-g8");
    ASSERT_EQ(problem->m_mapSortIndications.size(), 2u);
    EXPECT_EQ(problem->m_mapSortIndications.count(1), 1u);
    EXPECT_EQ(problem->m_mapSortIndications.count(2), 1u);
    EXPECT_TRUE(g_vShownBoxes.empty());

    // A trailing separator leaves an empty record: refused, the old map kept.
    EXPECT_EQ(EditSortIndications("e2-e4;"), "1.Kd4-e5; 2.Nf6-g8");
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"Invalid description of SortIndication");
    EXPECT_EQ(problem->m_mapSortIndications.size(), 2u);

    // Castlings and promotions are shown in their stored form.
    EditSortIndications("0-0; 0-0-0+; Pe2-e4; e7-e8q");
    EXPECT_EQ(EditSortIndications(""), "e1>g1; e1>c1+; pe2-e4; e7-e8Q");
    EXPECT_TRUE(problem->m_mapSortIndications.empty());
    // A king's castling keeps its figure letter.
    EditSortIndications("K0-0");
    EXPECT_EQ(EditSortIndications(""), "Ke1>g1");
    EXPECT_TRUE(problem->m_mapSortIndications.empty());
    CloseWindow();
}

TEST(HeuristicsDialogs, CtrlF5AsksForTheHeuristicsAndTheSolveGoesOnWithTheChoice)
{
    OpenWindow(L"");
    ChooseMenuCommand(CMD_OPEN_SAMPLE_FILE); // the sample problems
    for (int i = 0; i < 4; ++i)
        PressKey(WXK_RIGHT, wxMOD_CONTROL | wxMOD_SHIFT); // the next problem
    // Problem 5, #3 (a pass prepares its root moves only from three moves on): Qd3-d8.
    ASSERT_EQ(GetCurrentProblem()->m_nNumber, 5u);
    g_vShownBoxes.clear();

    bool bWasChecked = true;
    std::string tooltip;
    TWhenOpen when(g_pHeuristicsDialog, [&](wxDialog* dialog) {
        auto* kingsNear = static_cast<wxCheckBox*>(dialog->FindWindow(1050));
        bWasChecked = kingsNear->GetValue();
        if (wxToolTip* tip = kingsNear->GetToolTip())
            tooltip = WideToNarrow(tip->GetTip().ToStdWstring());
        ClickControl(kingsNear);
        ClickControl(dialog->FindWindow(wxID_OK));
    });
    PressKey(WXK_F5, wxMOD_CONTROL);
    ASSERT_TRUE(PumpUntil([&] { return when.m_bDone; }, 20000));
    ASSERT_TRUE(PumpUntil([] { return !IsCurrentProblemBeingSolved() && CountRunningSolvingThreads(-1) == 0; }, 60000));
    PumpFor(300);
    EXPECT_FALSE(bWasChecked);
    EXPECT_EQ(tooltip.rfind("This heuristics assumes that white king has to be adjacent", 0), 0u);
    // The selection was taken with OK and remembered for the rest of the solve.
    EXPECT_NE(g_RememberedHeuristics.m_cKind, 0);
    EXPECT_NE(g_RememberedHeuristics.m_nSpecialHeuristics & SH_AREKINGSNEAR, 0u);
    EXPECT_FALSE(g_bHeuristicsDialogOpen.load());
    const std::string log = ReadTextFile(ProgramLogPath());
    EXPECT_NE(log.find("rnb1kb1r/pp3ppp/2p5/4q3/4n3/3Q4/PPPB1PPP/2KR1BNR #3: Engine has completed: Qd3-d8"), std::string::npos) << log;
    CloseWindow();
}

TEST(HeuristicsDialogs, RefusedSelectionKeepsTheDialogShowListsThePassesCancelStopsTheSolve)
{
    OpenWindow(L"");
    ChooseMenuCommand(CMD_OPEN_SAMPLE_FILE);
    for (int i = 0; i < 4; ++i)
        PressKey(WXK_RIGHT, wxMOD_CONTROL | wxMOD_SHIFT);
    ASSERT_EQ(GetCurrentProblem()->m_nNumber, 5u);
    g_vShownBoxes.clear();

    bool bOpenAfterRefusal = false;
    std::vector<std::wstring> boxes;
    TWhenOpen when(g_pHeuristicsDialog, [&](wxDialog* dialog) {
        for (int id : {1010, 1020})
            if (!static_cast<wxCheckBox*>(dialog->FindWindow(id))->GetValue())
                ClickControl(dialog->FindWindow(id));
        ClickControl(dialog->FindWindow(wxID_OK));
        bOpenAfterRefusal = g_pHeuristicsDialog == dialog && dialog->GetReturnCode() == 0;
        ClickControl(dialog->FindWindow(1020));
        ClickControl(dialog->FindWindow(1256)); // "Show"
        for (const TShownBox& box : g_vShownBoxes)
            boxes.push_back(box.m_sText);
        ClickControl(dialog->FindWindow(wxID_CANCEL));
    });
    PressKey(WXK_F5, wxMOD_CONTROL);
    ASSERT_TRUE(PumpUntil([&] { return when.m_bDone; }, 20000));
    ASSERT_TRUE(PumpUntil([] { return !IsCurrentProblemBeingSolved() && CountRunningSolvingThreads(-1) == 0; }, 60000));
    PumpFor(300);
    EXPECT_TRUE(bOpenAfterRefusal);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].rfind(L"Conflict of heuristics (\"Don't let black king move\"", 0), 0u);
    EXPECT_EQ(boxes[1].rfind(L"Pass 1: ", 0), 0u) << WideToNarrow(boxes[1]);
    // Cancel stops the solve; nothing is remembered.
    EXPECT_EQ(GetCurrentProblem()->m_bHeuristicsPromptCancelled, 1);
    EXPECT_EQ(g_RememberedHeuristics.m_cKind, 0);
    EXPECT_FALSE(g_bHeuristicsDialogOpen.load());
    CloseWindow();
}
