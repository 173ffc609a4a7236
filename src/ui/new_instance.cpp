// A second instance of the program that shows the position of a solving thread's line, as a
// one-problem file in the program's temporary folder.
#include "ui/clipboard.h"
#include "ui/main_window.h"
#include "ui/progress_area.h"
#include "ui/window_state.h"

#include "board/locks.h"
#include "board/text_utils.h"
#include "problems/chess_problem.h"
#include "problems/problem_text.h"

#include <wx/utils.h>

#include <cstring>
#include <filesystem>
#include <fstream>

// On entry prefix is the start of the file name; on success it is replaced by the full path, and
// on failure it is left as it was. A null text creates an empty file.
bool WriteTemporaryProblemFile(std::string& prefix, const std::wstring* text, bool bCommentTwin)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(WideToNarrow(g_sProgramDirectory)) / "tmp";
    std::error_code error;
    // The error_code overloads report failure without throwing. If the folder cannot be made,
    // opening the file below fails and the function returns false.
    if (!fs::is_directory(folder, error))
        fs::create_directory(folder, error);
    // Takes the first unused number: prefix "12_" gives 12_1.cp, or 12_2.cp when the first exists.
    for (unsigned counter = 1; counter < 100000; ++counter) {
        const fs::path name = folder / (prefix + std::to_string(counter) + (bCommentTwin ? ".cpx" : ".cp"));
        if (fs::exists(name, error) && !fs::is_directory(name, error))
            continue;
        std::ofstream file(name, std::ios::app);
        if (!file)
            return false;
        if (text)
            file << "UTF-8\n\n" << WideToNarrow(*text);
        // Closing flushes the buffered text, so the test after it also catches a write that fails
        // only at that point.
        file.close();
        if (!file)
            return false;
        prefix = name.string();
        return true;
    }
    return false;
}

bool StartInstanceWithFile(const std::string& path)
{
    // An argument vector and no shell: the path is one argument whatever it holds.
    const std::wstring program = g_sProgramPath;
    // argv holds pointers into these two strings, so both must outlive the wxExecute call.
    const std::wstring argument = NarrowToWide(path);
    const wchar_t* argv[] = {program.c_str(), argument.c_str(), nullptr};
    wxExecuteEnv env;
    env.cwd = g_sProgramDirectory;
    // An asynchronous start returns the process id, or 0 when it fails.
    return wxExecute(argv, wxEXEC_ASYNC, nullptr, &env) > 0;
}

void ShowPositionInNewInstance()
{
    TChessProblem* problem = GetCurrentProblem();
    uint8_t fields[64];
    uint16_t pliesPlayed;
    {
        // Copies the hover data under the lock, so that the formatting and file work below run
        // without holding it.
        CCriticalSectionGuard display(g_csDisplay);
        if (g_nHoverEntry < 0)
            return;
        std::memcpy(fields, g_cHoverFields, 64);
        pliesPlayed = g_nHoverPliesPlayed;
    }
    std::wstring text;
    std::string prefix;
    if (problem) {
        const uint16_t root = problem->m_pStartChessboard->m_shPliesAtRoot;
        // Clamped at zero because the unsigned result would wrap: root 6 with 2 plies played
        // leaves 4, with 8 played it leaves 0.
        const uint16_t pliesLeft = root > pliesPlayed ? static_cast<uint16_t>(root - pliesPlayed) : 0;
        FormatPositionAsProblemText(text, pliesPlayed, pliesLeft, problem->m_sDescription.c_str(), fields);
        prefix = std::to_string(problem->m_nNumber) + "_";
    }
    // Also covers the case of no current problem, where text was never filled.
    if (text.empty())
        return;
    const std::wstring content = L"1 " + text;
    if (WriteTemporaryProblemFile(prefix, &content, g_ProgramOptions.CommentCompatibilityMode))
        StartInstanceWithFile(prefix);
}
