/*
 * Scans text for chess placements and counts those that match no key. The file pass reads a piece,
 * settles its line end and hands it to the line scan, which measures a candidate at the start of a
 * word and skips the rest of that word. Matching is by exact text, so two spellings of one
 * position, such as "8" and "44" for an empty rank, differ.
 */
#include "problems/fen_search.h"

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

bool IsAsciiAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The length of the placement starting at start, 0 when there is none.
size_t PlacementLengthAt(const std::string& line, size_t start)
{
    int rank = 1, files = 0, whiteKings = 0, blackKings = 0;
    size_t i = start;
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (c == 'K' || c == 'k') {
            int& kings = c == 'K' ? whiteKings : blackKings;
            if (++kings > 1)
                return 0;
            ++files;
        } else if (c == 'Q' || c == 'R' || c == 'B' || c == 'N' || c == 'P' || c == 'q' || c == 'r' || c == 'b' ||
                   c == 'n' || c == 'p') {
            ++files;
        } else if (c >= '1' && c <= '8') {
            files += c - '0';
        } else if (c == '/') {
            // A slash must close a full rank: "7/" is refused with files at 7, and an eighth slash
            // would make rank 9. The last rank has no slash and is checked after the loop.
            if (files != 8 || ++rank > 8)
                return 0;
            files = 0;
        } else if (IsAsciiAlnum(c)) {
            return 0; // "0", "9" or another letter
        } else {
            break; // any other character ends the candidate
        }
        if (files > 8)
            return 0;
    }
    if (rank != 8 || files != 8 || whiteKings != 1 || blackKings != 1)
        return 0;
    // A placement followed directly by a comma or a minus is refused.
    if (i < line.size() && !IsBlank(line[i]))
        return 0;
    return i - start;
}

} // namespace

void FindFenPlacementsInLine(const std::string& line, std::vector<std::string>& placements)
{
    size_t i = 0;
    for (;;) {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        if (i >= line.size())
            return;
        if (const size_t length = PlacementLengthAt(line, i))
            placements.push_back(line.substr(i, length));
        // Whatever the outcome, the rest of this word is no candidate.
        ++i;
        // This also passes over text behind punctuation: in "(8/8" the bracket fails as a
        // candidate, the increment steps onto the 8, and the digits are skipped untested.
        while (i < line.size() && (IsAsciiAlnum(line[i]) || line[i] == '/'))
            ++i;
    }
}

void SearchFenCodesInFile(std::FILE* file, const std::set<std::string>& keys, TFenSearchResult& result)
{
    char buffer[2048];
    std::vector<std::string> placements;
    while (std::fgets(buffer, sizeof buffer, file)) {
        std::string line(buffer);
        // A CR LF line end reads as a line feed, also when the piece ended between the two.
        if (!line.empty() && line.back() == '\r') {
            // Looks one character ahead; anything but a line feed goes back, so that the next
            // piece starts with it.
            const int next = std::fgetc(file);
            if (next == '\n')
                line.back() = '\n';
            else if (next != EOF)
                std::ungetc(next, file);
        } else if (line.size() >= 2 && line[line.size() - 2] == '\r' && line.back() == '\n') {
            line.erase(line.size() - 2, 1);
        }
        placements.clear();
        FindFenPlacementsInLine(line, placements);
        for (const std::string& placement : placements) {
            ++result.m_nFound;
            if (!keys.count(placement))
                result.m_vMissing.push_back(line);
        }
    }
}

std::string FenSearchReportPath(const std::string& path)
{
    return path + ".FENNotFound.txt";
}
