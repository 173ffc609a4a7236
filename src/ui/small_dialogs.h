// Small dialogs of the main window: the save-register dialog (1006).
#pragma once

#include <cstdint>
#include <string>

class wxDialog;

// The largest file (MB) and the packing chosen last with OK; the save commands of the temporary
// register read them. Not stored in options.ini.
extern int32_t g_nSaveRegisterMaxMB;
extern bool g_bSaveRegisterCompress;
// The dialog while it is open, else null.
extern wxDialog* g_pSaveRegisterDialog;

enum : int {
    IDC_SAVE_REGISTER_SIZE = 1700,
    IDC_SAVE_REGISTER_UNIT = 1710,
    IDC_SAVE_REGISTER_SIZE_LABEL = 1711,
    IDC_SAVE_REGISTER_COMPRESS = 1715,
};

// Asks for the largest file and the packing: 1 (OK) when accepted, 2 (Cancel) otherwise.
int ShowSaveRegisterDialog();
// The size field read as the dialog reads it: the leading signed number of the trimmed text,
// 0 without leading digits (at most 1023 characters are read).
int32_t ReadRegisterSizeField(const std::wstring& text);
