// The lexer of problem files and pasted problem texts: a cursor walks a NUL-terminated text
// held in memory. Errors are thrown as narrow strings; the parsers add their context.
#pragma once

#include <string>

// The next token: an identifier (letters, digits, '^', '_'; starting with a letter or a digit),
// one single character, or, with bSpecialComments, a "//!", "//#" or "//@SortIndications"
// line (the newline left out, a CR before it kept). At the end of the text an empty token,
// or the error "Unexpected end of file." with bEndIsError. A "/*" without its "*/" is always
// the error "Unexpected end of file before comment closed.", the cursor left on the "/*".
std::string NextToken(const char*& cursor, bool bEndIsError, bool bSpecialComments);

// NextToken cut before its first CR.
std::string NextTokenTrimmed(const char*& cursor, bool bEndIsError, bool bSpecialComments);

// The next token, which must be an identifier; the end of the text is an error.
std::string NextIdentifier(const char*& cursor);

// A run of letters, digits and '/' between blanks; the cursor ends on the next non-blank byte.
std::string ReadFENWord(const char*& cursor);

// Whether the next byte after spaces, tabs and line ends is '}'; the cursor stays.
bool IsClosingBracketNext(const char* cursor);

// The bytes up to the next blank or line end, after spaces and tabs; empty when a line end or
// the end of the text comes first.
std::string ReadFenText(const char*& cursor);
