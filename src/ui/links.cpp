// Links in problem descriptions: only web addresses are ever handed to the browser.
#include "ui/main_window.h"

#include "board/text_utils.h"

#include <wx/utils.h>

#include <algorithm>
#include <cctype>

namespace {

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
    for (unsigned char ch : address)
        if (ch <= ' ' || ch == 0x7F || ch == '"' || ch == '<' || ch == '>' || ch == '\\' || ch == '`')
            return false;
    return true;
}

bool OpenLink(const std::string& address)
{
    if (!IsOpenableLink(address))
        return false;
    return wxLaunchDefaultBrowser(wxString::FromUTF8(address));
}

std::vector<std::string> FindDescriptionLinks(const std::wstring& description)
{
    std::vector<std::string> links;
    const std::string text = WideToNarrow(description);
    size_t at = 0;
    while (links.size() < 5 && at < text.size()) {
        size_t start = std::string::npos;
        for (const char* scheme : {"http://", "https://"}) {
            std::string lower = text.substr(at);
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
            const size_t found = lower.find(scheme);
            if (found != std::string::npos)
                start = std::min(start, at + found);
        }
        if (start == std::string::npos)
            break;
        size_t end = start;
        while (end < text.size() && static_cast<unsigned char>(text[end]) > ' ')
            ++end;
        std::string link = text.substr(start, end - start);
        while (!link.empty() && (link.back() == '.' || link.back() == ',' || link.back() == ')'))
            link.pop_back();
        if (IsOpenableLink(link))
            links.push_back(link);
        at = end;
    }
    return links;
}
