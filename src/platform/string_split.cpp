#include "platform/string_split.h"

void SplitNarrowString(const std::string& text, char separator, std::vector<std::string>& pieces)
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
