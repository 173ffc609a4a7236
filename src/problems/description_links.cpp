// Description codes of outside problem databases and web addresses as link pieces.
#include "problems/description_links.h"

#include "board/text_utils.h"

#include <algorithm>
#include <cwctype>

// BuildLink appends a path or a query straight to these bases, so a base without its closing "/"
// would give a broken address.
const char* const YACPDB_BASE_ADDRESS = "http://www.yacpdb.org/";
const char* const PDB_BASE_ADDRESS = "https://pdb.dieschwalbe.de/";
const char* const ALBRECHT_BASE_ADDRESS = "http://www.problemdatenbank.de/";
const char* const MESON_BASE_ADDRESS = "http://www.bstephen.me.uk/";
const char* const GAMEKNOT_BASE_ADDRESS = "https://gameknot.com/";
const char* const CHESSSTAR_BASE_ADDRESS = "https://www.chessstar.com/";

namespace {

// ASCII digits only: ParseDescriptionCode narrows each accepted digit to char and subtracts L'0',
// which other scripts' digits would spoil.
bool IsAsciiDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsAsciiLetterW(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

// Markers compare in any letter case, so the search runs on an upper-case copy of the text.
std::wstring UpperCopy(const std::wstring& text)
{
    // Each character stays one character, so an index found in the copy also holds in the original
    // text; the callers mix both freely.
    std::wstring upper = text;
    for (wchar_t& c : upper)
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    return upper;
}

// The length is tested before each character is read, so a position at or past the end gives
// false.
bool StartsWithAt(const std::wstring& text, std::size_t at, const wchar_t* prefix)
{
    for (std::size_t i = 0; prefix[i]; ++i)
        if (at + i >= text.size() || text[at + i] != prefix[i])
            return false;
    return true;
}

// The characters a written web address may go on with.
bool IsAddressCharacter(wchar_t c)
{
    // A blank, comma, colon or semicolon ends the address, while a full stop or a parenthesis
    // stays part of it.
    return IsAsciiLetterW(c) || IsAsciiDigit(c) || std::wstring_view(L"!#$%&'()*+-./=?_").find(c) != std::wstring_view::npos;
}

// Markers arrive in upper case. The web prefix is checked on the upper-case copy, the one-letter
// rule on the text as written, so both are needed.
bool IsAcceptableCode(const std::wstring& text, const std::wstring& upper, std::size_t at, const std::wstring& marker)
{
    // A code glued to a word or a number is part of it.
    if (at > 0 && std::iswalnum(static_cast<wint_t>(text[at - 1])))
        return false;
    const std::size_t after = at + marker.size();
    if (marker == L"HTTP") {
        std::size_t p = after;
        if (p < upper.size() && upper[p] == L'S')
            ++p;
        return StartsWithAt(upper, p, L"://");
    }
    // A digit must follow the marker at once, which keeps initials out: the "A" of "A. Smith" is
    // refused.
    if (after >= text.size() || !IsAsciiDigit(text[after]))
        return false;
    // One-letter markers count only in upper case: "p123" is a word, not a PDB id.
    return marker.size() != 1 || text[at] == marker[0];
}

// The first character as written picks the database. A lower-case y can only come from "yacpdb=",
// since lone lower-case letters are refused earlier, so "Y123" and "yacpdb=123" open the same
// address. Only the digits go into a database address, with leading zeros kept.
std::string BuildLink(const std::wstring& text, std::size_t at, const TDescriptionCode& code)
{
    switch (text[at]) {
    case L'Y': case L'y':
        return std::string(YACPDB_BASE_ADDRESS) + "?id=" + code.m_sDigits;
    case L'P':
        return std::string(PDB_BASE_ADDRESS) + "search.jsp?expression=PROBID='P" + code.m_sDigits + "'";
    case L'A':
        return std::string(ALBRECHT_BASE_ADDRESS) + "search5.php?spalten=ProblemNr&search=" + code.m_sDigits;
    case L'M':
        return std::string(MESON_BASE_ADDRESS) + "meson/pidsearch.pl?pid=" + code.m_sDigits + "&type=search";
    case L'G':
        return std::string(GAMEKNOT_BASE_ADDRESS) + "comment.pl?t=2&k=" + code.m_sDigits;
    case L'S':
        return std::string(CHESSSTAR_BASE_ADDRESS) + "en/competitions/standard/annual/annual.php?ELEMENT_ID=" + code.m_sDigits;
    default:
        // A web address as written: only the address characters above, from its http(s) prefix on.
        return WideToNarrow(text.substr(at, code.m_nEnd - at));
    }
}

} // namespace

// Each marker is searched on its own and the smallest accepted position wins. In "A. Smith,
// P1234567" the "A" at 0 and the "S" at 3 have no digit behind them, so the result is 10.
std::size_t FindNextDescriptionCode(const std::wstring& text, std::size_t from)
{
    static const std::wstring markers[] = {L"YACPDB=", L"P", L"A", L"M", L"Y", L"HTTP", L"G", L"S"};
    const std::wstring upper = UpperCopy(text);
    std::size_t best = std::wstring::npos;
    for (const std::wstring& marker : markers) {
        // Refused hits move the search on by one; the bound at < best ends it once this marker can
        // no longer beat an earlier one.
        for (std::size_t at = upper.find(marker, from); at != std::wstring::npos && at < best; at = upper.find(marker, at + 1))
            if (IsAcceptableCode(text, upper, at, marker)) {
                best = at;
                break;
            }
    }
    return best;
}

// Expects a position that FindNextDescriptionCode returned; the marker is not checked again here.
TDescriptionCode ParseDescriptionCode(const std::wstring& text, std::size_t position)
{
    const std::wstring upper = UpperCopy(text);
    TDescriptionCode code;
    std::size_t p = position;
    // "YA" is enough to tell the long form, because the one-letter Y is followed by a digit; 7 is
    // the length of "YACPDB=".
    if (StartsWithAt(upper, p, L"YA")) {
        p += 7;
    } else if (StartsWithAt(upper, p, L"HTTP")) {
        if (StartsWithAt(upper, p, L"HTTP://") || StartsWithAt(upper, p, L"HTTPS://")) {
            p += StartsWithAt(upper, p, L"HTTPS://") ? 8 : 7;
            while (p < text.size() && IsAddressCharacter(text[p]))
                ++p;
            code.m_nEnd = p;
            return code;
        }
        // A prefix without "://" counts as one character, so the end still lies behind the
        // position and a caller's loop moves on.
        code.m_nEnd = position + 1;
        return code;
    } else {
        ++p;
    }
    // The jump of 7 may pass the end of a short text; the clamp keeps m_nEnd usable for substr.
    p = std::min(p, text.size());
    while (p < text.size() && IsAsciiDigit(text[p])) {
        code.m_sDigits += static_cast<char>(text[p]);
        // Below this limit, ten times the value plus 9 still fits 64 bits. Once the limit is
        // reached the value stays as it is, while m_sDigits goes on taking every digit.
        if (code.m_nValue < UINT64_MAX / 10 - 9)
            code.m_nValue = code.m_nValue * 10 + static_cast<uint64_t>(text[p] - L'0');
        ++p;
    }
    code.m_nEnd = p;
    return code;
}

// "A. Smith, P1234567" gives the plain piece "A. Smith, " and the link piece "P1234567". New
// pieces go behind those already in the vector.
bool SplitDescriptionIntoLinks(const std::wstring& description, TDescriptionPieces& pieces)
{
    bool bAppended = false;
    std::wstring rest = description;
    for (;;) {
        const std::size_t at = FindNextDescriptionCode(rest, 0);
        if (at == std::wstring::npos)
            return bAppended;
        const TDescriptionCode code = ParseDescriptionCode(rest, at);
        // A code at the very start has no text before it, and no empty plain piece is made for it.
        if (at > 0)
            pieces.push_back({rest.substr(0, at), std::string()});
        pieces.push_back({rest.substr(at, code.m_nEnd - at), BuildLink(rest, at, code)});
        bAppended = true;
        if (code.m_nEnd >= rest.size())
            return true;
        // The text after the last code gives no piece: the pieces only place the links.
        rest = rest.substr(code.m_nEnd);
    }
}

bool SplitDescriptionAtWebAddress(const std::wstring& description, TDescriptionPieces& pieces)
{
    const std::wstring upper = UpperCopy(description);
    std::size_t at = upper.find(L"HTTP://");
    if (at == std::wstring::npos)
        at = upper.find(L"HTTPS://");
    if (at == std::wstring::npos)
        return false;
    // Only a blank ends the address here, so it may hold characters that IsAddressCharacter
    // refuses.
    std::size_t end = description.find(L' ', at);
    if (end == std::wstring::npos)
        end = description.size();
    const std::wstring address = description.substr(at, end - at);
    if (at > 0)
        pieces.push_back({description.substr(0, at), std::string()});
    pieces.push_back({address, WideToNarrow(address)});
    if (end < description.size())
        pieces.push_back({description.substr(end), std::string()});
    return true;
}

// Joins the pieces until they are no longer a beginning of text; the piece where that happens is
// the one to cut. With "ab " and "P123" against "ab P..." the second piece differs, cutStart is 3,
// and its text becomes "P...".
bool TruncatePiecesToText(TDescriptionPieces& pieces, const std::wstring& text, bool bAllowLinkLoss)
{
    std::wstring joined;
    std::size_t cut = pieces.size();
    std::size_t cutStart = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        cutStart = joined.size();
        joined += pieces[i].m_sText;
        if (joined.size() > text.size() || text.compare(0, joined.size(), joined) != 0) {
            cut = i;
            break;
        }
    }
    // All pieces lie before the shortened part, so none has to change.
    if (cut == pieces.size())
        return true;
    // The cut piece keeps its link, so only links in the pieces behind it count as lost. This test
    // comes before any change, which leaves the pieces whole on false.
    if (!bAllowLinkLoss)
        for (std::size_t j = cut + 1; j < pieces.size(); ++j)
            if (!pieces[j].m_sLink.empty())
                return false;
    pieces[cut].m_sText = text.substr(std::min(cutStart, text.size()));
    pieces.resize(cut + 1);
    return true;
}

// "P1234567" becomes "P...", its link unchanged. The text is rebuilt from the pieces alone, so
// anything that followed the last piece is gone from it.
void ShortenLinkPieces(TDescriptionPieces& pieces, std::wstring& text)
{
    text.clear();
    for (TDescriptionPiece& piece : pieces) {
        if (!piece.m_sLink.empty() && !piece.m_sText.empty())
            piece.m_sText = piece.m_sText.substr(0, 1) + L"...";
        text += piece.m_sText;
    }
}

// Runs at most twice: first on the full text, then, if the cut would drop a link, on the text with
// shortened links, where losing links is allowed.
void FitDescriptionToWidth(std::wstring& out, const std::wstring& text, const TTextWidthMeasure& measure, int width,
                           TDescriptionPieces* pieces)
{
    std::wstring current = text;
    bool bAllowLinkLoss = false;
    for (;;) {
        const int measured = measure(current);
        if (measured <= width) {
            out = current;
            return;
        }
        int excess = measured - width;
        std::size_t s = current.size();
        bool bCut = false;
        while (s > 6) {
            // Estimates 7 pixels a character, rounded up: an excess of 20 takes off 3 characters.
            // The excess is at least 1 here, so s shrinks in every turn and the loop ends.
            const std::size_t step = static_cast<std::size_t>((excess + 6) / 7);
            s = s > step + 6 ? s - step : 6;
            bCut = true;
            // Measured with the dots, since they take up width as well.
            const int shortened = measure(current.substr(0, s) + L"...");
            if (shortened <= width)
                break;
            excess = shortened - width;
        }
        // Nothing could be cut because the text has at most 6 characters; it is given out too wide
        // rather than reduced to dots.
        if (!bCut) {
            out = current;
            return;
        }
        // With s down at 6 this text is taken even if it is still wider than asked.
        out = current.substr(0, s) + L"...";
        if (!pieces || TruncatePiecesToText(*pieces, out, bAllowLinkLoss))
            return;
        // The links would go: shorten them to their first letters and fit that text instead.
        ShortenLinkPieces(*pieces, current);
        bAllowLinkLoss = true;
    }
}
