// velmora [FILE.cp]: the program window on the problem file (the default file in the user's
// folder of the program without one).
// Without a display it says so and solves the file in the terminal instead.
#include "ui/main_window.h"
#include "ui/program_startup.h"

#include "board/text_utils.h"
#include "platform/program_options.h"
#include "platform/system_info.h"
#include "solving/solve_file.h"

#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

class TVelmoraApp : public wxApp {
public:
    bool OnInit() override
    {
        std::wstring path;
        if (argc > 1)
            path = argv[1].ToStdWstring();
        return StartProgram(path);
    }
    int OnExit() override
    {
        EndProgram();
        return wxApp::OnExit();
    }
};

bool HasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

int SolveInTerminal(const std::string& path)
{
    g_ProgramOptions.TempRegisterLimitMB = static_cast<uint32_t>(
        (GetMemoryStatus().m_nTotalPhysical >> 20) * g_ProgramOptions.MaxMemRatioForTempReg / 100);
    std::vector<TReadProblem> problems;
    std::string error;
    if (!ReadProblemsForSolving(path, problems, error)) {
        std::fprintf(stderr, "velmora: %s\n", error.c_str());
        return 1;
    }
    SolveProblems(problems, TSolveFileOptions(), std::cout);
    return 0;
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(TVelmoraApp);

int main(int argc, char** argv)
{
    if (!HasDisplay()) {
        const std::string path = argc > 1 ? std::string(argv[1]) : WideToNarrow(GetDefaultProblemFilePath());
        std::fprintf(stderr, "The program window needs a display (an X server); solving %s in the terminal instead.\n",
                     path.c_str());
        return SolveInTerminal(path);
    }
    return wxEntry(argc, argv);
}
