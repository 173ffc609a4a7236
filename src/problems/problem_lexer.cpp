#include "problems/problem_lexer.h"

#include "board/text.h"

#include <cstring>

namespace {

bool IsBlank(char c)
{
    switch (static_cast<unsigned char>(c)) {
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case 0xA0: return true;
    default: return false;
    }
}

bool IsAsciiAlnum(char c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9'); }
bool IsIdentifierChar(char c) { return IsAsciiAlnum(c) || c == '^' || c == '_'; }
bool IsSpecialCommentMark(char c) { return c == '!' || c == '#' || c == '@'; }

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    const std::size_t length = std::strlen(prefix);
    if (text.size() < length)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        char a = text[i];
        char b = prefix[i];
        if (a >= 'a' && a <= 'z')
            a = static_cast<char>(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z')
            b = static_cast<char>(b - 'a' + 'A');
        if (a != b)
            return false;
    }
    return true;
}

std::string CutBeforeCR(std::string token)
{
    const std::size_t cr = token.find('\r');
    if (cr != std::string::npos)
        token.resize(cr);
    return token;
}

const char* SkipBlanks(const char* p)
{
    while (IsBlank(*p))
        ++p;
    return p;
}

} // namespace

// An empty token (the end of the text, or a line comment running to it) leaves the cursor where
// it was, so a caller peeking at the end can call again and get the same answer.
std::string NextToken(const char*& cursor, bool bEndIsError, bool bSpecialComments)
{
    const char* p = cursor;
    for (;;) {
        p = SkipBlanks(p);
        if (*p == '\0') {
            if (bEndIsError)
                throw std::string("Unexpected end of file.");
            return {};
        }
        if (IsAsciiAlnum(*p)) {
            const char* start = p;
            while (IsIdentifierChar(*p))
                ++p;
            cursor = p;
            return std::string(start, p);
        }
        if (*p != '/') {
            cursor = p + 1;
            return std::string(1, *p);
        }
        if (p[1] == '*') {
            const char* close = std::strstr(p + 2, "*/");
            if (!close) {
                // Never the plain end of the text: what follows an open comment would be lost
                // without a word. The cursor rests on the "/*", so the caller can name its line.
                cursor = p;
                throw std::string("Unexpected end of file before comment closed.");
            }
            p = close + 2;
            continue;
        }
        if (p[1] != '/')
            throw std::string("Unexpected lexem (slash).");

        const char* newline = std::strchr(p, '\n');
        const char* lineEnd = newline ? newline : p + std::strlen(p);
        if (bSpecialComments && IsSpecialCommentMark(p[2])) {
            std::string token(p, lineEnd);
            p = newline ? newline + 1 : lineEnd;
            if (token[2] == '@' && !StartsWithNoCase(token, "//@SortIndications"))
                continue;
            cursor = p;
            return token;
        }
        if (!newline) {
            if (bEndIsError)
                throw std::string("Unexpected end of file before comment closed.");
            return {};
        }
        p = newline + 1;
    }
}

std::string NextTokenTrimmed(const char*& cursor, bool bEndIsError, bool bSpecialComments)
{
    return CutBeforeCR(NextToken(cursor, bEndIsError, bSpecialComments));
}

std::string NextIdentifier(const char*& cursor)
{
    std::string token = CutBeforeCR(NextToken(cursor, true, false));
    if (token.empty() || !IsAsciiAlnum(token[0]))
        throw "Alphanumeric identifier expected. Found: " + token;
    return token;
}

std::string ReadFENWord(const char*& cursor)
{
    const char* p = SkipBlanks(cursor);
    if (*p == '\0')
        throw std::string("Unexpected end of file.");
    const char* start = p;
    while (IsAsciiAlnum(*p) || *p == '/')
        ++p;
    std::string word(start, p);
    p = SkipBlanks(p);
    if (*p == '\0')
        throw std::string("Unexpected end of file.");
    cursor = p;
    return word;
}

bool IsClosingBracketNext(const char* cursor)
{
    // CR is skipped too, so that texts with CR LF line ends read like those with LF.
    while (*cursor == '\t' || *cursor == '\n' || *cursor == '\r' || *cursor == ' ')
        ++cursor;
    return *cursor == '}';
}

std::string ReadFenText(const char*& cursor)
{
    const char* p = cursor;
    while (*p == ' ' || *p == '\t')
        ++p;
    const char* start = p;
    // A CR ends the word like the LF after it.
    while (*p != '\0' && *p != '\t' && *p != '\n' && *p != '\r' && *p != ' ')
        ++p;
    cursor = p;
    return std::string(start, p);
}
