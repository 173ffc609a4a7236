// Dialog 1006: the size limit and the packing of a temporary-register file before it is saved.
#include "ui/small_dialogs.h"

#include "board/text_utils.h"
#include "ui/window_state.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

// Asks in a modal dialog for a size in MB and a compress flag, and hands both to the caller
// through globals rather than a result object. The OK handler parses the size, refuses anything
// below 1 and writes the globals just before it ends the dialog, so a cancelled dialog leaves them
// as they were.
int32_t g_nSaveRegisterMaxMB = 32;
bool g_bSaveRegisterCompress = false;
wxDialog* g_pSaveRegisterDialog = nullptr;

// Parsing stops at the first character that is no digit, so "12abc" gives 12, while empty or
// non-numeric text gives 0, which OnOk refuses.
int32_t ReadRegisterSizeField(const std::wstring& text)
{
    const std::string narrow = TrimSpaces(WideToNarrow(text.substr(0, 1023)));
    const long long value = std::strtoll(narrow.c_str(), nullptr, 10);
    // Clamped before the cast so that a huge entry cannot wrap to a small one: 4294967297 becomes
    // 2147483647, not 1.
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

namespace {

class TSaveRegisterDialog : public wxDialog {
public:
    explicit TSaveRegisterDialog(wxWindow* owner)
        : wxDialog(owner, wxID_ANY,
                   Tr(L"Zapisz dane rejestru tymczasowego na dysk", L"Save temporary register data to disk",
                      L"Зберегти дані тимчасового реєстру на диск"),
                   wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
    {
        SetClientSize(ConvertDialogToPixels(wxSize(130, 80)));
        // (50, 50) dialog units from the owner's client corner, where Windows puts a dialog
        // without centring.
        if (owner)
            Move(owner->ClientToScreen(ConvertDialogToPixels(wxPoint(50, 50))));
        // Positions and sizes are in dialog units, so the layout scales with the dialog's font.
        auto at = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
        auto size = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };
        // The controls are created with this dialog as parent, which deletes them; OnOk finds them
        // again by id.
        new wxStaticText(this, IDC_SAVE_REGISTER_SIZE_LABEL,
                         Tr(L"Spodziewany maks. rozmiar pliku:", L"Excpected max.file size:", L"Очікуваний макс. розмір файлу:"),
                         at(15, 5), size(100, 12));
        new wxTextCtrl(this, IDC_SAVE_REGISTER_SIZE, NarrowToWide("32"), at(35, 20), wxSize(size(30, 12).x, -1));
        new wxStaticText(this, IDC_SAVE_REGISTER_UNIT, "MB", at(70, 21), size(40, 12));
        new wxCheckBox(this, IDC_SAVE_REGISTER_COMPRESS, Tr(L"Kompresuj dane", L"Compress data", L"Стискати дані"), at(30, 40),
                       size(90, 12));
        auto* ok = new wxButton(this, wxID_OK, "&OK", at(20, 60), wxSize(size(35, 15).x, -1));
        new wxButton(this, wxID_CANCEL, Tr(L"&Anuluj", L"&Cancel", L"&Скасувати"), at(60, 60), wxSize(size(50, 15).x, -1));
        ok->SetDefault();
        // OnOk does not skip the event, so wxDialog's own OK handling does not close the dialog
        // behind a refused value. Cancel keeps the default handling.
        Bind(wxEVT_BUTTON, &TSaveRegisterDialog::OnOk, this, wxID_OK);
    }

private:
    void OnOk(wxCommandEvent&)
    {
        const bool bCompress = static_cast<wxCheckBox*>(FindWindow(IDC_SAVE_REGISTER_COMPRESS))->GetValue();
        const int32_t value =
            ReadRegisterSizeField(static_cast<wxTextCtrl*>(FindWindow(IDC_SAVE_REGISTER_SIZE))->GetValue().ToStdWstring());
        if (value <= 0) {
            ShowWindowMessageBox(Tr(L"Nieprawidłowa wartość", L"Invalid value", L"Неправильне значення"), InformationCaption(),
                                 MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
            // Returning without EndModal keeps the dialog open for another try.
            return;
        }
        g_nSaveRegisterMaxMB = value;
        g_bSaveRegisterCompress = bCompress;
        EndModal(wxID_OK);
    }
};

} // namespace

int ShowSaveRegisterDialog()
{
    TSaveRegisterDialog dialog(g_pMainWindow.load(std::memory_order_relaxed));
    // The dialog lives on the stack, so the pointer is valid only while ShowModal runs and is
    // cleared before the return.
    g_pSaveRegisterDialog = &dialog;
    const int code = dialog.ShowModal();
    g_pSaveRegisterDialog = nullptr;
    return code == wxID_OK ? 1 : 2;
}
