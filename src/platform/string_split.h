// Splitting of narrow text at a separator, as the shell and the problem annotations use it.
#pragma once

#include <string>
#include <vector>

// Appends the pieces between separators in order; empty pieces are kept, also a last one
// after a trailing separator. A text without the separator is one piece.
void SplitNarrowString(const std::string& text, char separator, std::vector<std::string>& pieces);
