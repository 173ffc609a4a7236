// Links in problem descriptions: only web addresses are ever handed to the browser.
#include "ui/main_window.h"

#include "board/text_utils.h"

#include <wx/utils.h>

#include <algorithm>
#include <cctype>

namespace {

// Only the text is lowered, so the prefix must be given in lower case.
bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    for (size_t i = 0; prefix[i]; ++i)
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

} // namespace

bool IsOpenableLink(const std::string& address)
{
    size_t host;
    if (StartsWithNoCase(address, "https://"))
        host = 8;
    else if (StartsWithNoCase(address, "http://"))
        host = 7;
    else
        return false;
    if (address.size() <= host)
        return false;
    // Unsigned, so UTF-8 bytes from 0x80 up pass; as negative chars they would count as below the
    // blank.
    for (unsigned char ch : address)
        if (ch <= ' ' || ch == 0x7F || ch == '"' || ch == '<' || ch == '>' || ch == '\\' || ch == '`')
            return false;
    return true;
}

// False means either a refused address or a browser that failed to launch.
bool OpenLink(const std::string& address)
{
    if (!IsOpenableLink(address))
        return false;
    return wxLaunchDefaultBrowser(wxString::FromUTF8(address));
}
