// The options dialog: the program-wide settings with their checks.
#pragma once

#include <cstdint>
#include <string>

class wxDialog;

// Runs the dialog modally over the main window.
void ShowOptionsDialog();
// The dialog while it is open (null otherwise), so that its controls can be reached.
extern wxDialog* g_pOptionsDialog;

// The size of a percentage of the physical memory: " MB" below 1000 MB, else "%0.1f GB";
// -1 gives the size in force.
std::string FormatPrecalculatedDataSize(int32_t percent);
std::string FormatTemporaryDataSize(int32_t percent);

// Control ids of the dialog.
enum : int {
    IDC_THREADS_PER_LEVEL = 861,
    IDC_MULTITHREADING_LEVELS = 866,
    IDC_QUICK_MODE_YES = 921,
    IDC_QUICK_MODE_NO = 922,
    IDC_SCHEDULER_LEVELS = 925,
    IDC_OBSERVER_LEVELS = 926,
    IDC_PROMPT_HEURISTICS = 940,
    IDC_TEMP_REG_RATIO = 951,
    IDC_TEMP_REG_SIZE = 952,
    IDC_SAVE_SETTINGS = 955,
    IDC_CLEAR_REGISTER = 966,
    IDC_PRECALC_RATIO = 969,
    IDC_PRECALC_SIZE = 970,
    IDC_CUSTOM_SCHEDULER = 972,
    IDC_SHOW_MAIN_VARIANT = 973,
    IDC_MAIN_VARIANT_SORT = 976,
    IDC_MINIMIZE_NO = 982,
    IDC_MINIMIZE_YES = 983,
    IDC_MINIMIZE_CTRL = 984,
    IDC_LOG_MOVES = 986,
    IDC_LICHESS_LEVELS = 987,
    IDC_WARN_NO = 989,
    IDC_WARN_YES = 990,
    IDC_WARN_STATUS = 991,
    IDC_MANUAL_CONTROL_YES = 994,
    IDC_MANUAL_CONTROL_NO = 995,
};
