// Dialog 1005: the problem's sort indications as one line of text.
#include "ui/heuristics_dialog.h"
#include "ui/dialog_layout.h"
#include "ui/window_state.h"

#include "board/chess_exception.h"
#include "board/chessboard.h"
#include "board/text_utils.h"
#include "platform/window_services.h"
#include "problems/chess_problem.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// Edits the sort indications of a board's problem as one line of text in a modal dialog.
// ShowSortIndicationsDialog stores the board in a global before it builds the dialog, because the
// constructor and the OK handler both reach the problem through that global. The constructor
// formats the problem's map into the text field, and OK parses the text back into the same map. A
// parse error is shown in a box and leaves the dialog open for correction.
wxDialog* g_pSortIndicationsDialog = nullptr;
// Set before the dialog is built and not cleared afterwards, so a non-null value does not mean
// that the dialog is open.
TChessboard* g_pSortIndicationsBoard = nullptr;

namespace {

constexpr int IDC_SORT_INDICATIONS_TEXT = 1007;

class TSortIndicationsDialog : public wxDialog {
public:
    explicit TSortIndicationsDialog(wxWindow* owner)
        : wxDialog(owner, wxID_ANY, "Sort indications", wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
    {
        TChessProblem* problem = g_pSortIndicationsBoard->m_pProblem;
        m_pText = new wxTextCtrl(this, IDC_SORT_INDICATIONS_TEXT, NarrowToWide(FormatSortIndications(problem->m_mapSortIndications)),
                                 wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
        // The same limit as the cut in OnOk, so typed text is not shortened there.
        m_pText->SetMaxLength(1023);
        auto* syntax = new wxStaticText(this, 1800, "Syntax: [ ~ ] [n.] [F] f1 [| - | : | > ] f2 [ + ]");
        auto* ok = new wxButton(this, wxID_OK, "&OK", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        auto* cancel = new wxButton(this, wxID_CANCEL, "&Cancel", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        // The template's places; the syntax line and the buttons as wide as their texts.
        LayOutDialog(*this, {{m_pText, wxRect(15, 10, 100, 12)},
                             {syntax, wxRect(5, 30, 122, 12)},
                             {ok, wxRect(30, 50, 25, 15)},
                             {cancel, wxRect(60, 50, 30, 15)}});
        ok->SetDefault();
        Bind(wxEVT_BUTTON, &TSortIndicationsDialog::OnOk, this, wxID_OK);
        // With wxTE_PROCESS_ENTER the field receives Enter itself, so the key is bound here to the
        // same handler as the OK button.
        m_pText->Bind(wxEVT_TEXT_ENTER, &TSortIndicationsDialog::OnOk, this);
    }

private:
    wxTextCtrl* m_pText;

    void OnOk(wxCommandEvent&)
    {
        TChessProblem* problem = g_pSortIndicationsBoard->m_pProblem;
        const std::string text = TrimSpaces(WideToNarrow(m_pText->GetValue().ToStdWstring().substr(0, 1023)));
        std::wstring error;
        try {
            ParseSortIndications(problem->m_mapSortIndications, text);
        } catch (const ChessException& e) {
            error = NarrowToWide(e.what());
        } catch (const std::string& e) {
            error = NarrowToWide(e);
        } catch (const std::wstring& e) {
            error = e;
        } catch (const std::exception& e) {
            error = NarrowToWide(e.what());
        }
        if (!error.empty()) {
            ShowWindowMessageBox(error, InformationCaption(), MESSAGE_BOX_ICON_INFORMATION);
            return;
        }
        EndModal(wxID_OK);
    }
};

} // namespace

void ShowSortIndicationsDialog(TChessboard* board)
{
    if (!board || !board->m_pProblem)
        return;
    g_pSortIndicationsBoard = board;
    // The heuristics dialog, while open, becomes the owner, so this dialog stays above it rather
    // than above the main window only.
    wxWindow* owner = g_pHeuristicsDialog ? static_cast<wxWindow*>(g_pHeuristicsDialog) : g_pMainWindow.load();
    TSortIndicationsDialog dialog(owner);
    // The dialog lives on the stack: the pointer is valid only during ShowModal and is reset
    // before the object is destroyed.
    g_pSortIndicationsDialog = &dialog;
    dialog.ShowModal();
    g_pSortIndicationsDialog = nullptr;
}
