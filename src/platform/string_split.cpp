/*
 * Cuts text in two ways: one call appends all pieces to a vector, while the token reader is a
 * resumable scan whose only state is the caller's cursor, so successive calls must pass the same
 * text.
 */
#include "platform/string_split.h"

void SplitString(const std::string& text, char separator, std::vector<std::string>& pieces)
{
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        if (end == std::string::npos) {
            pieces.push_back(text.substr(start));
            return;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::string& ReadNextToken(std::string& out, const char* text, const char*& cursor)
{
    out.clear();
    const char* start;
    if (!cursor && *text != ' ') {
        start = text;
    } else {
        if (!cursor)
            cursor = text;
        // Rest on the last blank before the next character.
        while (cursor[0] == ' ' && cursor[1] == ' ')
            ++cursor;
        if (*cursor == '\0')
            return out;
        // With "a  b" the second call moves from index 1 to 2 and starts at 3.
        start = *cursor == ' ' ? cursor + 1 : cursor;
    }
    const char* end = start;
    while (*end && *end != ' ')
        ++end;
    out.assign(start, end);
    cursor = end;
    return out;
}
