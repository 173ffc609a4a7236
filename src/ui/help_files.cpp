// The quick-start picture and the readme in the desktop's programs, and a second instance of the
// program on a one-problem file of the position a worker thread is shown at.
#include "ui/shell_commands.h"

#include "ui/main_window.h"
#include "ui/progress_area.h"
#include "ui/window_state.h"

#include "board/locks.h"
#include "board/text_utils.h"
#include "platform/program_options.h"
#include "platform/user_folders.h"
#include "problems/chess_problem.h"
#include "problems/problem_text.h"
#include "solving/shown_board.h"

#include <wx/mimetype.h>
#include <wx/utils.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

TProgramLaunchHook g_LaunchHook;

// Our own files only: the program's data files open in the desktop's default program, never
// through a shell. A file that is not there starts nothing; the note says so, as the program
// that opens it would. A desktop without a program for the file gets told where the file is.
bool LaunchOwnFile(const std::string& name)
{
    const std::string path = GetProgramDataFile(name);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        ShowWindowMessageBox(Tr(L"Nie znaleziono pliku: ", L"File not found: ", L"Файл не знайдено: ") + NarrowToWide(path),
                             InformationCaption(), MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
        return false;
    }
    const bool bStarted = g_LaunchHook ? g_LaunchHook(std::string(), path) : wxLaunchDefaultApplication(wxString::FromUTF8(path));
    if (!bStarted)
        ShowWindowMessageBox(Tr(L"Nie znaleziono programu, który otworzy ten plik. Plik jest tutaj:\n",
                                L"No program was found to open this file. The file is here:\n",
                                L"Не знайдено програми, яка відкриє цей файл. Файл знаходиться тут:\n") +
                                 NarrowToWide(path),
                             InformationCaption(), MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
    return bStarted;
}

} // namespace

void SetProgramLaunchHook(TProgramLaunchHook hook)
{
    g_LaunchHook = std::move(hook);
}

bool OpenQuickStartHelp()
{
    return LaunchOwnFile("help.png");
}

bool OpenReadme()
{
    return LaunchOwnFile("readme.txt");
}

std::string GetTemporaryProblemFolder()
{
    return WideToNarrow(g_sProgramDirectory) + "/tmp";
}

bool StartInstanceWithFile(const std::string& path)
{
    // The path the program was started by (set at start-up), else the running executable.
    const std::string program = g_sProgramPath.empty() ? GetExecutablePath() : WideToNarrow(g_sProgramPath);
    if (g_LaunchHook)
        return g_LaunchHook(program, path);
    if (program.empty())
        return false;
    // The program and the file as two arguments: no shell reads the path.
    const wxString programArgument = wxString::FromUTF8(program);
    const wxString fileArgument = wxString::FromUTF8(path);
    const wchar_t* argv[] = {programArgument.wc_str(), fileArgument.wc_str(), nullptr};
    wxExecuteEnv environment;
    environment.cwd = wxString(g_sProgramDirectory);
    wxGetEnvMap(&environment.env);
    return wxExecute(argv, wxEXEC_ASYNC, nullptr, &environment) > 0;
}

bool WriteTemporaryProblemFile(std::string& prefix, const std::wstring* text, bool bCommentTwin)
{
    const std::string folder = GetTemporaryProblemFolder();
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        std::filesystem::create_directory(folder, error);
    std::string name;
    for (uint64_t counter = 1;; ++counter) {
        name = folder + "/" + prefix + std::to_string(counter) + ".cp" + (bCommentTwin ? "x" : "");
        std::error_code statError;
        const auto status = std::filesystem::status(name, statError);
        if (!std::filesystem::exists(status) || std::filesystem::is_directory(status))
            break;
    }
    std::FILE* file = std::fopen(name.c_str(), "a");
    if (!file)
        return false;
    bool bWritten = true;
    if (text) {
        const std::string content = "UTF-8\n\n" + WideToNarrow(*text);
        bWritten = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    }
    bWritten &= std::fclose(file) == 0;
    if (!bWritten)
        return false;
    prefix = name;
    return true;
}

void ShowPositionInNewInstance()
{
    TChessProblem* problem = GetCurrentProblem();
    uint8_t fields[64];
    uint16_t pliesPlayed, pliesAtRoot = 0;
    {
        CCriticalSectionGuard display(g_csDisplay);
        if (g_nHoverEntry < 0)
            return;
        std::copy(std::begin(g_cHoverFields), std::end(g_cHoverFields), fields);
        pliesPlayed = g_nHoverPliesPlayed;
        if (problem && problem->m_pStartChessboard)
            pliesAtRoot = problem->m_pStartChessboard->m_shPliesAtRoot;
    }
    if (!problem || pliesPlayed == 0 || pliesPlayed > pliesAtRoot)
        return;
    std::wstring text;
    FormatPositionAsProblemText(text, pliesPlayed, static_cast<uint16_t>(pliesAtRoot - pliesPlayed),
                                problem->m_sDescription.c_str(), fields);
    if (text.empty())
        return;
    std::string path = std::to_string(problem->m_nNumber) + "_";
    const std::wstring content = L"1 " + text;
    if (WriteTemporaryProblemFile(path, &content, g_ProgramOptions.CommentCompatibilityMode))
        StartInstanceWithFile(path);
}
