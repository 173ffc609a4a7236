// Real message boxes in the window tests, answered by real keys.
#pragma once

#include "window_test_support.h"

#include "platform/window_services.h"

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <vector>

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
        const auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        m_vTexts.push_back((box ? box->GetMessage() : dialog->GetTitle()).ToStdWstring());
        return wxID_NONE;
    }
    void Exit(wxDialog*) override
    {
        m_pDialog = nullptr;
        if (wxFrame* window = g_pMainWindow.load())
            window->CallAfter([window] { window->Raise(); });
    }
    size_t Shown() const { return m_nShown; }
    // The text of each box shown (the title of another dialog).
    const std::vector<std::wstring>& Texts() const { return m_vTexts; }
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
    std::vector<std::wstring> m_vTexts;
    wxTimer m_Timer;
    wxDialog* m_pDialog = nullptr;
    int m_nTicks = 0;
    size_t m_nShown = 0;
};

