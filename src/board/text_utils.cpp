/*
 * Converts between UTF-8 and wide text and supplies small helpers for numbers, trimming, splitting
 * and backup files. Both directions of the conversion replace what they cannot represent with
 * U+FFFD instead of failing. The validity check and the escaping of bad bytes rest on the same
 * decoder, so they agree on what is malformed. Wide file paths are turned into UTF-8 before they
 * reach the platform calls.
 */
#include "board/text_utils.h"

#include "board/chess_exception.h"
#include "platform/files.h"

#include <algorithm>
#include <cstdio>

// AppendUtf8 receives each wide character as a full code point. With 16-bit units, a surrogate
// pair would come out as two replacement characters.
static_assert(sizeof(wchar_t) == 4, "wide text is taken to hold whole code points");

std::atomic<uint32_t> g_nShownSpecialHeuristics{0};

namespace {

constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

// Writes well-formed UTF-8 for any input value. For example U+0105 takes the two-byte branch:
// 0x105 >> 6 is 4, giving C4, and the low six bits are 5, giving 85.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c >= 0xD800 && c <= 0xDFFF)
        c = REPLACEMENT_CHARACTER;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x110000) {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Recurses once at most, since U+FFFD itself falls in the three-byte branch.
        AppendUtf8(out, REPLACEMENT_CHARACTER);
    }
}

// Decodes one character at text[i], advancing i. A malformed sequence (stray continuation
// byte, overlong form, surrogate, beyond U+10FFFF, cut short) gives U+FFFD for its first byte.
char32_t DecodeUtf8(std::string_view text, std::size_t& i)
{
    // Needs i < text.size(). The bytes are read as unsigned so that those from 0x80 up compare and
    // shift correctly.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    std::size_t length;
    char32_t c;
    char32_t minimum;
    // The high bits of the lead byte give the length; minimum is the smallest value that needs
    // that length and exposes overlong forms later.
    if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, minimum = 0x10000;
    } else {
        ++i;
        return REPLACEMENT_CHARACTER;
    }
    if (i + length > text.size()) {
        ++i;
        return REPLACEMENT_CHARACTER;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = byte(i + k);
        if ((next & 0xC0) != 0x80) {
            // Only the lead byte is consumed, so the offending byte is decoded afresh: C3 41 gives
            // U+FFFD and then 'A'.
            ++i;
            return REPLACEMENT_CHARACTER;
        }
        c = (c << 6) | (next & 0x3F);
    }
    // C0 80 decodes to 0, below the minimum of 0x80, and so counts as malformed. The 80 left over
    // then gives a second U+FFFD as a stray byte.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return REPLACEMENT_CHARACTER;
    }
    i += length;
    return c;
}

std::wstring DecodeUtf8(std::string_view text)
{
    std::wstring out;
    // Enough for any input, as each wide character uses up at least one byte.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
        out += static_cast<wchar_t>(DecodeUtf8(text, i));
    return out;
}

} // namespace

// The length of the well-formed UTF-8 sequence at text[i], 0 when there is none.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i)
{
    // Works on a copy of the position; faults advance it by exactly one byte, which sets them
    // apart from a genuine three-byte U+FFFD.
    std::size_t next = i;
    const char32_t c = DecodeUtf8(text, next);
    // A decoded U+FFFD is a fault unless the text spells it out (EF BF BD).
    if (c == REPLACEMENT_CHARACTER && next - i != 3)
        return 0;
    return next - i;
}

bool IsValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// Valid sequences are copied as they are, backslashes included, so an escape already spelled out
// in the text looks the same as one made here.
std::string EscapeInvalidUtf8(std::string_view text)
{
    static const char* const HEX = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, i);
        if (length > 0) {
            out.append(text, i, length);
            i += length;
            continue;
        }
        // Unsigned, so that both halves index HEX within 0 to 15.
        const unsigned char c = static_cast<unsigned char>(text[i++]);
        out += "\\x";
        out += HEX[c >> 4];
        out += HEX[c & 0xF];
    }
    return out;
}

std::string WideToNarrow(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text)
        AppendUtf8(out, static_cast<char32_t>(c));
    return out;
}

std::wstring NarrowToWide(const char* text)
{
    // Null gives an empty text. This overload stops at the first zero byte, while the std::string
    // one converts embedded zeros as well.
    return text ? DecodeUtf8(std::string_view(text)) : std::wstring();
}

std::wstring NarrowToWide(const std::string& text)
{
    return DecodeUtf8(std::string_view(text));
}

std::string UIntToString(uint64_t number)
{
    return std::to_string(number);
}

std::wstring NumberToWideString(int64_t number)
{
    return std::to_wstring(number);
}

std::string FormatPaddedNumber(int64_t number, unsigned width)
{
    std::string text = std::to_string(number);
    // The comparison guards the unsigned subtraction. 7 at width 3 becomes "007", and 12345 at
    // width 3 stays whole.
    if (text.size() < width)
        text.insert(0, width - text.size(), '0');
    return text;
}

std::string PadToTwoDigits(const std::string& text)
{
    return text.size() >= 2 ? text : std::string(2 - text.size(), '0') + text;
}

std::string FormatHeuristicsHex()
{
    // Eight hex digits, the 'h' and the terminator need ten characters. Bits 0x1000 and 0x200
    // together show as "1200h".
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%xh",
                  static_cast<unsigned>(g_nShownSpecialHeuristics.load(std::memory_order_relaxed)));
    return buffer;
}

std::string TrimSpaces(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    // A text of blanks only must leave here, because substr throws when its start is npos. Tabs
    // and line ends are not trimmed.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::wstring TrimWideChar(const std::wstring& text, wchar_t c)
{
    const std::size_t first = text.find_first_not_of(c);
    if (first == std::wstring::npos)
        return {};
    return text.substr(first, text.find_last_not_of(c) - first + 1);
}

void SplitWideString(std::wstring_view text, std::vector<std::wstring>& pieces, wchar_t separator)
{
    // Destroys the old pieces first, so text must not be a view into one of them.
    pieces.clear();
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::wstring_view::npos; start = at + 1)
        pieces.emplace_back(text.substr(start, at - start));
    // Empty pieces between separators are kept, but one after the last separator is dropped:
    // "a,,b," gives "a", "" and "b", and an empty text gives none.
    if (start < text.size())
        pieces.emplace_back(text.substr(start));
}

bool FileExists(const std::wstring& path)
{
    const TFileAttributes attributes = GetFileAttributes(WideToNarrow(path));
    // A directory of that name does not count as a file.
    return attributes.m_bExists && !attributes.m_bDirectory;
}

void MakeBackupCopy(const std::string& path, bool bDeleteOldBackup)
{
    // Receives the name of the backup, which is not passed on; the caller learns only of failure,
    // by exception.
    std::string backup;
    if (!MoveFileToBackup(path, bDeleteOldBackup, backup))
        throw ChessException("Cannot make a backup copy of " + path);
}

void MakeBackupCopy(const std::wstring& path)
{
    MakeBackupCopy(WideToNarrow(path), true);
}

void RemoveCharFromWideString(std::wstring& text, wchar_t c)
{
    // std::remove only moves the kept characters forward and returns their new end; erase then
    // cuts off the leftover tail.
    text.erase(std::remove(text.begin(), text.end(), c), text.end());
}
