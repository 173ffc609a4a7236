// The search of a text file (a list of codes, a game file, notes) for FEN placements missing
// from the open problem file: the scan of a line and the whole pass over a file.
#pragma once

#include <cstdio>
#include <set>
#include <string>
#include <vector>

// The placements of a line (as read, its line feed included): each starts at the beginning of
// the line or after a blank, tab or line feed, has 8 ranks of 8 files with one king of each
// colour, and ends at the end of the line or at a blank, tab or line feed.
void FindFenPlacementsInLine(const std::string& line, std::vector<std::string>& placements);

struct TFenSearchResult {
    size_t m_nFound = 0;                  // placements found, duplicates each time
    std::vector<std::string> m_vMissing;  // the line of each placement matching no key
};

// Reads the open file piece by piece (lines of up to 2047 characters, CR LF read as LF) and compares every
// placement with the keys (the placements of the problems' start boards). A read error ends
// the scan with what was found until then.
void SearchFenCodesInFile(std::FILE* file, const std::set<std::string>& keys, TFenSearchResult& result);

// The report file of a searched file: its path + ".FENNotFound.txt".
std::string FenSearchReportPath(const std::string& path);
