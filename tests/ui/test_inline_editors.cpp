// The inline editors of the main window: the problem-number combo box and the description edit
// box, opened by a click, committed by Enter and cancelled by Escape.
#include "window_test_support.h"

#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "solving/shown_board.h"

#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

namespace {

TMainWindow* Window()
{
    return dynamic_cast<TMainWindow*>(g_pMainWindow.load());
}

void ClickAt(const wxPoint& client)
{
    wxUIActionSimulator sim;
    sim.MouseMove(g_pMainWindow.load()->ClientToScreen(client));
    PumpFor(100);
    const uint64_t before = Window()->GetHandledReleases();
    sim.MouseClick();
    PumpUntil([before] { return Window()->GetHandledReleases() > before; }, 5000);
    PumpFor(50);
}

// A key as it reaches the window from the focused editor (the hook travels up to the frame).
void KeyInto(wxWindow* control, int keyCode)
{
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = keyCode;
    key.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(key);
    PumpFor(50);
}

wxComboBox* NumberEditor()
{
    return dynamic_cast<wxComboBox*>(g_pMainWindow.load()->FindWindow(501));
}

wxTextCtrl* DescriptionEditor()
{
    return dynamic_cast<wxTextCtrl*>(g_pMainWindow.load()->FindWindow(500));
}

uint32_t ShownNumber()
{
    return GetCurrentProblem()->m_nNumber;
}

class InlineEditors : public testing::Test {
protected:
    void SetUp() override { OpenWindow(NarrowToWide(TestDirectory() + "/sample_problems.cp")); }
    void TearDown() override { CloseWindow(); }
};

class DescriptionEditorView : public testing::Test {
protected:
    void TearDown() override { CloseWindow(); }
};

} // namespace

TEST_F(InlineEditors, ProblemNumberEditorGoesToTheTypedNumber)
{
    ClickAt(wxPoint(34, 15)); // the problem number in the top strip
    ASSERT_TRUE(IsProblemNumberEditorOpen());
    wxComboBox* editor = NumberEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetCount(), 12u);
    EXPECT_EQ(editor->GetStringSelection(), "1");
    EXPECT_GE(editor->GetSize().GetWidth(), 40); // two digits: (2 + 2) x 10 pixels
    // No problem 99: the editor stays open and nothing changes.
    editor->SetValue("99");
    KeyInto(editor, WXK_RETURN);
    EXPECT_TRUE(IsProblemNumberEditorOpen());
    EXPECT_EQ(ShownNumber(), 1u);
    // Blanks, then digits up to the first other character.
    editor->SetValue("  7abc");
    KeyInto(editor, WXK_RETURN);
    EXPECT_FALSE(IsProblemNumberEditorOpen());
    EXPECT_EQ(ShownNumber(), 7u);
    PumpFor(100);
    EXPECT_EQ(NumberEditor(), nullptr);
    // Ctrl+G opens it again; Escape closes it and stays.
    PressKey('G', wxMOD_CONTROL);
    ASSERT_TRUE(IsProblemNumberEditorOpen());
    KeyInto(NumberEditor(), WXK_ESCAPE);
    EXPECT_FALSE(IsProblemNumberEditorOpen());
    EXPECT_EQ(ShownNumber(), 7u);
}

TEST_F(InlineEditors, TheListShowsStipulationAndDescriptionAndAPickGoesThere)
{
    PressKey('G', wxMOD_CONTROL | wxMOD_SHIFT); // Ctrl+Shift+G
    ASSERT_TRUE(IsProblemNumberEditorOpen());
    wxComboBox* editor = NumberEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetString(2), "3. #2 Anastasia's mate");
    // Down in the closed list browses: each problem is shown and the editor stays.
    wxUIActionSimulator sim;
    for (uint32_t number : {2u, 3u}) {
        sim.Char(WXK_DOWN);
        PumpUntil([number] { return ShownNumber() == number; }, 3000);
        EXPECT_EQ(ShownNumber(), number);
        EXPECT_TRUE(IsProblemNumberEditorOpen());
    }
    // A choice in the open list goes there and closes the editor.
    sim.Char(WXK_DOWN, wxMOD_ALT);
    PumpFor(400);
    sim.Char(WXK_UP);
    PumpFor(200);
    sim.Char(WXK_RETURN);
    PumpUntil([] { return !IsProblemNumberEditorOpen(); }, 3000);
    EXPECT_EQ(ShownNumber(), 2u);
    EXPECT_FALSE(IsProblemNumberEditorOpen());
}

TEST_F(InlineEditors, DescriptionEditsAreLiveEscapeRestoresEnterKeepsOneUndoStep)
{
    TChessProblem* problem = GetCurrentProblem();
    const std::wstring original = problem->m_sDescription;
    ASSERT_FALSE(original.empty());
    ClickAt(DescriptionPoint()); // the description in the header
    ASSERT_TRUE(IsDescriptionEditorOpen());
    wxTextCtrl* editor = DescriptionEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetValue().ToStdWstring(), original);
    EXPECT_GE(editor->GetSize().GetHeight(), 20);
    // Every change reaches the problem at once...
    editor->SetValue("Typed text");
    EXPECT_EQ(problem->m_sDescription, L"Typed text");
    EXPECT_TRUE(IsCurrentProblemModified());
    // ...and Escape gives the old one back.
    KeyInto(editor, WXK_ESCAPE);
    EXPECT_FALSE(IsDescriptionEditorOpen());
    EXPECT_EQ(problem->m_sDescription, original);
    EXPECT_FALSE(IsCurrentProblemModified());

    // Changed and changed back: Enter leaves no undo step.
    const size_t undoSteps = g_EditUndoStack.size();
    ClickInWindow(DescriptionPoint());
    ASSERT_TRUE(IsDescriptionEditorOpen());
    DescriptionEditor()->SetValue("Other");
    DescriptionEditor()->SetValue(wxString(original));
    KeyInto(DescriptionEditor(), WXK_RETURN);
    EXPECT_FALSE(IsDescriptionEditorOpen());
    EXPECT_EQ(g_EditUndoStack.size(), undoSteps);

    // A real change: kept, one undo brings the old text back, and the moves taken back on the
    // board can no longer be redone.
    g_mapRedoLists[problem->m_nNumber].push_back(TMoveWithText{});
    ClickInWindow(DescriptionPoint());
    DescriptionEditor()->SetValue("A new description");
    KeyInto(DescriptionEditor(), WXK_NUMPAD_ENTER);
    EXPECT_EQ(problem->m_sDescription, L"A new description");
    EXPECT_TRUE(g_mapRedoLists[problem->m_nNumber].empty());
    EXPECT_EQ(g_EditUndoStack.size(), undoSteps + 1);
    ASSERT_TRUE(!g_EditUndoStack.empty());
    PressKey('Z', wxMOD_CONTROL);
    EXPECT_EQ(problem->m_sDescription, original);
}

// A click on the description, also just past its last letter, opens an editor that shows a
// short text whole from its start, and a long one from its start.
TEST_F(DescriptionEditorView, OpensOnTheTextAndShowsItFromTheStart)
{
    const std::string path = TestDirectory() + "/descriptions.cp";
    const std::wstring longText = L"P. Morphy - Duke Karl of Brunswick and Count Isouard, Paris 1858, after 15...Nxd7, the Opera game";
    WriteTextFile(path, "UTF-8\n\n\n1 #2\n{\n\tDescription: Two keys\n\tFEN: 4k3/8/4K3/8/8/8/8/7R\n}\n\n"
                        "2 #2\n{\n\tDescription: KQ v K\n\tFEN: 4k3/8/4K3/8/8/8/8/7Q\n}\n\n"
                        "3 #2\n{\n\tDescription: " + WideToNarrow(longText) + "\n\tFEN: 4k3/8/4K3/8/8/8/8/6QR\n}\n");
    OpenWindow(NarrowToWide(path));
    for (const std::wstring& text : {std::wstring(L"Two keys"), std::wstring(L"KQ v K"), longText}) {
        ASSERT_EQ(GetCurrentProblem()->m_sDescription, text);
        // The painted text's last column: the rightmost dark pixel of the header left of x 580.
        const wxImage header = TakeScreenshot();
        int textEnd = 0;
        for (int x = 579; x > 40 && !textEnd; --x)
            for (int y = 4; y < 27 && !textEnd; ++y)
                if (header.GetRed(x, y) + header.GetGreen(x, y) + header.GetBlue(x, y) < 300)
                    textEnd = x;
        ASSERT_GT(textEnd, 0);
        ClickInWindow(wxPoint(textEnd + 3, 15));
        ASSERT_TRUE(IsDescriptionEditorOpen()) << "a click just past the end of \"" << WideToNarrow(text) << "\"";
        wxTextCtrl* editor = DescriptionEditor();
        ASSERT_NE(editor, nullptr);
        PumpFor(300); // laid out and drawn
        long from = 0, to = 0;
        editor->GetSelection(&from, &to);
        EXPECT_EQ(editor->GetInsertionPoint(), 0) << WideToNarrow(text);
        EXPECT_EQ(from, to) << "nothing selected";
        const int textWidth = editor->GetTextExtent(editor->GetValue()).x;
        EXPECT_LE(editor->GetSize().x, 490);
        EXPECT_LT(editor->GetRect().GetRight(), 599) << "the next-problem button stays free";
        // What the box shows: its dark pixels from the first letter on.
        const wxImage shown = TakeScreenshot().GetSubImage(editor->GetRect().Deflate(3));
        int first = -1, last = -1;
        for (int x = 0; x < shown.GetWidth(); ++x)
            for (int y = 0; y < shown.GetHeight(); ++y)
                if (shown.GetRed(x, y) + shown.GetGreen(x, y) + shown.GetBlue(x, y) < 300) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
        ASSERT_GE(first, 0) << "the box shows no text";
        EXPECT_LE(first, 12) << "the start of \"" << WideToNarrow(text) << "\" is out of view";
        if (text != longText) {
            EXPECT_GE(editor->GetSize().x, editor->GetSizeFromTextSize(textWidth).x) << WideToNarrow(text);
            // The ink of the letters, less their side bearings (the caret may add to it).
            EXPECT_GE(last - first + 1, textWidth - 5) << "\"" << WideToNarrow(text) << "\" shows cut";
        }
        PressKey(WXK_ESCAPE);
        ASSERT_TRUE(PumpUntil([] { return !IsDescriptionEditorOpen(); }, 3000));
        PressKey(WXK_RIGHT, wxMOD_CONTROL | wxMOD_SHIFT); // the next problem
    }
}

TEST_F(InlineEditors, FieldSquaresFollowTheTurnedBoard)
{
    // a1 at the bottom left, or at the top right of the turned board.
    g_bBoardFlipped = false;
    EXPECT_EQ(BoardFieldScreenRect(0, 0), wxRect(0, 381, 50, 50));
    EXPECT_EQ(BoardFieldScreenRect(7, 7), wxRect(350, 31, 50, 50));
    g_bBoardFlipped = true;
    EXPECT_EQ(ToScreenLine(0), 7);
    EXPECT_EQ(BoardFieldScreenRect(0, 0), wxRect(350, 31, 50, 50));
    InvalidateBoardField(0, 0);
    InvalidateBoardField(8, 0); // off the board: nothing
    g_bBoardFlipped = false;
}

TEST_F(InlineEditors, ClipboardTextOrTheNoteThatThereIsNone)
{
    {
        wxClipboardLocker locker;
        ASSERT_TRUE(!!locker);
        wxTheClipboard->SetData(new wxTextDataObject("Kc1 Qd8 ka8"));
    }
    EXPECT_EQ(GetClipboardText(), "Kc1 Qd8 ka8");
    {
        wxClipboardLocker locker;
        ASSERT_TRUE(!!locker);
        wxTheClipboard->SetData(new wxBitmapDataObject(wxBitmap(8, 8)));
    }
    g_vShownBoxes.clear();
    EXPECT_EQ(GetClipboardText(), "");
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"No text data in clipboard");
    // The clipboard was closed again: it opens for the next reader.
    wxClipboardLocker again;
    EXPECT_TRUE(!!again);
}
