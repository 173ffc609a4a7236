// The About box: the program, its build and its copyright.
#include "ui/shell_commands.h"

#include "ui/window_state.h"

#include "board/text_utils.h"

#include <string>

std::wstring GetAboutText()
{
    // The build's date and time as the compiler gives them: "Mmm dd yyyy" and "hh:mm:ss".
    const std::string head = std::string("Velmora - Zerur Areduzidud\n") +
                             "Copyright (C) 2009-2026 the Velmora authors\n" + std::to_string(64) +
                             "bit for (at least) " + "Vista" + " (" + __DATE__ + " " + __TIME__ + ")";
    return NarrowToWide(head) + L"\n\nEngine robustness validated with Drevo";
}

void ShowAboutBox()
{
    ShowWindowMessageBox(GetAboutText(), Tr(L"O programie", L"About", L"Про програму"),
                         MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
}
