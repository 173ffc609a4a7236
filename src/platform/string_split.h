// Splitting of narrow text at a separator, as the shell and the problem annotations use it.
#pragma once

#include <string>
#include <vector>

// Appends the pieces between separators in order; empty pieces are kept, also a last one
// after a trailing separator. A text without the separator is one piece.
void SplitString(const std::string& text, char separator, std::vector<std::string>& pieces);

// The next blank-separated token of text into out (also the result); empty once the text is
// used up. cursor starts as null and is left on the blank that ended the token, or on the end.
// Runs of blanks are one separator; leading blanks are skipped.
std::string& ReadNextToken(std::string& out, const char* text, const char*& cursor);
