// Every text of the dialogs and of the window's small editors fits its control, in the three
// languages, and the dialogs fit a 1024 x 768 screen, also when the X server's screen is larger
// (an entry of its own runs them so). Each dialog is opened by its real keys and pictured into
// the test folder.
#include "window_test_support.h"

#include "platform/program_options.h"
#include "problems/chess_problem.h"
#include "solving/solving_bookkeeping.h"
#include "ui/heuristics_dialog.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/modalhook.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The pictures go to the test's folder, or to VELMORA_TEST_PICTURES to be kept.
std::string PictureFolder()
{
    const char* folder = std::getenv("VELMORA_TEST_PICTURES");
    return folder && *folder ? folder : TestDirectory();
}

// What the screen shows of a window, kept as a picture.
void Picture(wxWindow* window, const std::string& name)
{
    window->Update();
    PumpFor(200);
    const wxSize size = window->GetSize();
    wxBitmap bitmap(size);
    {
        wxWindowDC source(window);
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, size.x, size.y, &source, 0, 0);
    }
    bitmap.ConvertToImage().SaveFile(wxString::FromUTF8(PictureFolder() + "/" + name + ".png"), wxBITMAP_TYPE_PNG);
}

std::string Name(wxWindow* control)
{
    return std::to_string(control->GetId()) + " \"" + control->GetLabel().ToStdString(wxConvUTF8) + "\"";
}

wxString Text(wxWindow* control)
{
    return wxControl::RemoveMnemonics(control->GetLabel());
}

bool HasText(wxWindow* control)
{
    return !Text(control).IsEmpty() && !dynamic_cast<wxTextCtrl*>(control) && !dynamic_cast<wxComboBox*>(control);
}

// The faults of a dialog's layout: a text wider or higher than its control, a control out of
// the dialog or over another one, a dialog larger than the screen or than a 1024 x 768 one.
std::vector<std::string> LayoutFaults(wxDialog* dialog)
{
    std::vector<std::string> faults;
    const wxRect screen = wxDisplay(dialog).GetGeometry();
    const std::string size = std::to_string(dialog->GetSize().x) + "x" + std::to_string(dialog->GetSize().y);
    if (!screen.Contains(dialog->GetScreenRect()))
        faults.push_back("the dialog (" + size + ") does not fit the screen");
    if (dialog->GetSize().x > 1024 || dialog->GetSize().y > 768)
        faults.push_back("the dialog (" + size + ") does not fit a 1024x768 screen");
    const wxRect client(dialog->GetClientSize());
    std::vector<wxWindow*> controls;
    for (wxWindow* child : dialog->GetChildren())
        if (child->IsShown())
            controls.push_back(child);
    for (wxWindow* control : controls) {
        const wxRect r = control->GetRect();
        if (!client.Contains(r))
            faults.push_back(Name(control) + " reaches out of the dialog");
        if (HasText(control)) {
            const wxSize needed = dynamic_cast<wxStaticText*>(control) || dynamic_cast<wxStaticBox*>(control)
                                      ? control->GetTextExtent(Text(control))
                                      : control->GetBestSize();
            if (needed.x > r.width || (!dynamic_cast<wxStaticBox*>(control) && needed.y > r.height))
                faults.push_back(Name(control) + " is cut: needs " + std::to_string(needed.x) + "x" + std::to_string(needed.y) +
                                 ", has " + std::to_string(r.width) + "x" + std::to_string(r.height));
        }
    }
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j) {
            wxWindow* a = controls[i];
            wxWindow* b = controls[j];
            if (!HasText(a) && !HasText(b) && !dynamic_cast<wxTextCtrl*>(a) && !dynamic_cast<wxTextCtrl*>(b))
                continue;
            const wxRect ra = a->GetRect(), rb = b->GetRect();
            if (!ra.Intersects(rb))
                continue;
            // A group frame holds the controls inside it.
            if ((dynamic_cast<wxStaticBox*>(a) && ra.Contains(rb)) || (dynamic_cast<wxStaticBox*>(b) && rb.Contains(ra)))
                continue;
            faults.push_back(Name(a) + " and " + Name(b) + " run into each other");
        }
    return faults;
}

// OK and Cancel of the heuristics dialog at the top right, below "Sort indications...", right
// of the frame of the edge relaxation.
std::vector<std::string> HeuristicsButtonFaults(wxDialog* dialog)
{
    std::vector<std::string> faults;
    const wxRect ok = dialog->FindWindow(wxID_OK)->GetRect();
    const wxRect cancel = dialog->FindWindow(wxID_CANCEL)->GetRect();
    const wxRect sort = dialog->FindWindow(1255)->GetRect();
    const wxRect frame = dialog->FindWindow(1400)->GetRect();
    if (ok.x <= frame.GetRight() || cancel.x <= frame.GetRight())
        faults.push_back("OK or Cancel is not right of the relaxation frame");
    if (ok.y <= sort.GetBottom() || cancel.y <= ok.GetBottom())
        faults.push_back("OK is not below \"Sort indications...\" or Cancel not below OK");
    if (cancel.GetBottom() > dialog->GetClientSize().y / 3)
        faults.push_back("Cancel is not in the top third of the dialog");
    return faults;
}

// Runs the check on the next dialog that open shows, then closes it by a real Escape.
std::vector<std::string> CheckDialog(const std::function<void()>& open, const std::string& picture,
                                     std::vector<std::string> (*more)(wxDialog*) = nullptr)
{
    std::vector<std::string> faults;
    bool bSeen = false;
    struct TWatch : wxModalDialogHook {
        wxDialog* m_pDialog = nullptr;
        int Enter(wxDialog* dialog) override
        {
            if (!m_pDialog)
                m_pDialog = dialog;
            return wxID_NONE;
        }
        void Exit(wxDialog* dialog) override
        {
            if (dialog == m_pDialog)
                m_pDialog = nullptr;
        }
    } watch;
    watch.Register();
    int ticks = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!watch.m_pDialog || !watch.m_pDialog->IsShown())
            return;
        if (++ticks == 4) {
            bSeen = true;
            Picture(watch.m_pDialog, picture);
            faults = LayoutFaults(watch.m_pDialog);
            if (more)
                for (std::string& fault : more(watch.m_pDialog))
                    faults.push_back(std::move(fault));
            wxUIActionSimulator().Char(WXK_ESCAPE);
        } else if (ticks > 60) {
            watch.m_pDialog->EndModal(wxID_CANCEL);
        }
    });
    timer.Start(100);
    open();
    PumpUntil([&] { return bSeen && !watch.m_pDialog; }, 30000);
    timer.Stop();
    watch.Unregister();
    EXPECT_TRUE(bSeen) << picture;
    return faults;
}

std::string Join(const std::vector<std::string>& faults)
{
    std::string text;
    for (const std::string& fault : faults)
        text += "\n  " + fault;
    return text;
}

const int LANGUAGES[] = {CMD_LANGUAGE_POLISH, CMD_LANGUAGE_ENGLISH, CMD_LANGUAGE_UKRAINIAN};

class DialogLayouts : public testing::Test {
protected:
    void SetUp() override
    {
        g_vShownBoxes.clear();
        g_nBoxAnswer = 1;
        OpenWindow(NarrowToWide(TestDirectory() + "/sample_problems.cp"));
    }
    void TearDown() override
    {
        g_ProgramOptions.LanguageId = 1;
        StopAllSolvingAndWait();
        CloseWindow();
    }
};

} // namespace

TEST_F(DialogLayouts, SortIndicationsAndHeuristicsDialogsShowEveryTextWhole)
{
    for (int language : LANGUAGES) {
        ASSERT_TRUE(ChooseMenuCommand(language));
        const std::string suffix = std::to_string(language - CMD_LANGUAGE_POLISH);
        std::vector<std::string> faults = CheckDialog([] { PressKey('W', wxMOD_CONTROL); }, "sort_indications_" + suffix);
        EXPECT_TRUE(faults.empty()) << "sort indications, language " << suffix << Join(faults);

        // Problem 5 is a mate in three: its pass asks for the heuristics.
        PressKey(WXK_HOME, wxMOD_CONTROL);
        for (int i = 0; i < 4; ++i)
            PressKey(WXK_RIGHT, wxMOD_CONTROL | wxMOD_SHIFT);
        ASSERT_EQ(GetCurrentProblem()->m_nNumber, 5u);
        faults = CheckDialog([] { PressKey(WXK_F5, wxMOD_CONTROL); }, "heuristics_" + suffix, HeuristicsButtonFaults);
        EXPECT_TRUE(faults.empty()) << "heuristics, language " << suffix << Join(faults);
        ASSERT_TRUE(PumpUntil([] { return !IsCurrentProblemBeingSolved() && CountRunningSolvingThreads(-1) == 0; }, 60000));
        PressKey(WXK_HOME, wxMOD_CONTROL);
    }
}

TEST_F(DialogLayouts, EditorsOfTheWindowShowTheirWholeText)
{
    TMainWindow* window = dynamic_cast<TMainWindow*>(g_pMainWindow.load());
    wxImage savePicture;
    for (int language : LANGUAGES) {
        ASSERT_TRUE(ChooseMenuCommand(language));
        const std::string suffix = std::to_string(language - CMD_LANGUAGE_POLISH);

        // Ctrl+G: the number field holds the highest number of the file.
        PressKey('G', wxMOD_CONTROL);
        auto* number = dynamic_cast<wxComboBox*>(window->FindWindow(501));
        ASSERT_NE(number, nullptr);
        PumpFor(300); // the toolkit's sizes of the field are final once it is laid out
        EXPECT_GE(number->GetSize().x, number->GetSizeFromTextSize(number->GetTextExtent("12").x).x) << suffix;
        Picture(window, "number_field_" + suffix);
        PressKey(WXK_ESCAPE);
        PumpFor(200);

        // Ctrl+T: the tag field shows its whole hint and leaves the buttons above it free.
        PressKey('T', wxMOD_CONTROL);
        auto* tag = dynamic_cast<wxComboBox*>(window->FindWindow(503));
        ASSERT_NE(tag, nullptr);
        PumpFor(300);
        EXPECT_GE(tag->GetSize().x, tag->GetSizeFromTextSize(tag->GetTextExtent(tag->GetValue()).x).x)
            << suffix << " " << tag->GetValue().ToStdString(wxConvUTF8);
        EXPECT_GE(tag->GetPosition().y, 126) << "the tag field covers the buttons";
        Picture(window, "tag_field_" + suffix);
        PressKey(WXK_ESCAPE);

        // The save button reads the same in every language: no cut word of one of them.
        const wxRect save(590, 90, 33, 36);
        const wxImage button = TakeScreenshot().GetSubImage(save);
        button.SaveFile(wxString::FromUTF8(PictureFolder() + "/save_button_" + suffix + ".png"), wxBITMAP_TYPE_PNG);
        if (savePicture.IsOk())
            EXPECT_EQ(0, std::memcmp(button.GetData(), savePicture.GetData(), save.width * save.height * 3))
                << "the save button differs in language " << suffix;
        else
            savePicture = button;
    }
}
