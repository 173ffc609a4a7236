// Searching the open collection: the criteria of one search, the record of its results, and the
// tests of one problem against the criteria. The run over the collection with its logs and the
// heuristics stage is solving/problem_search.h.
#pragma once

#include <cstdint>
#include <regex>
#include <set>
#include <string>
#include <vector>

class TChessProblem;

struct TProblemSearchCriteria {
    std::wstring m_sText; // a FEN, a position id, a regular expression or a plain text
    bool m_bCaseSensitive = false;
    bool m_bRegularExpression = false;
    int16_t m_shMovesFrom = 1, m_shMovesTo = 300;
    uint8_t m_cPiecesFrom = 3, m_cPiecesTo = 64;
    uint8_t m_cFiguresFrom = 2, m_cFiguresTo = 64;
    uint8_t m_cWhitePiecesFrom = 2, m_cWhitePiecesTo = 63;
    uint8_t m_cBlackPiecesFrom = 1, m_cBlackPiecesTo = 63;
    uint8_t m_cWhiteFiguresFrom = 1, m_cWhiteFiguresTo = 63;
    uint8_t m_cBlackFiguresFrom = 1, m_cBlackFiguresTo = 63;
    uint8_t m_cMajorFiguresFrom = 0, m_cMajorFiguresTo = 62;
    uint8_t m_cWhiteMajorFiguresFrom = 0, m_cWhiteMajorFiguresTo = 62;
    uint8_t m_cBlackMajorFiguresFrom = 0, m_cBlackMajorFiguresTo = 62;
    uint8_t m_cPawnsFrom = 0, m_cPawnsTo = 62;
    uint8_t m_cWhitePawnsFrom = 0, m_cWhitePawnsTo = 62;
    uint8_t m_cBlackPawnsFrom = 0, m_cBlackPawnsTo = 62;
    bool m_bBlackKingOnTheEdge = false;
    bool m_bOnlyUnsolved = false;
    std::string m_sFEN; // a placement the start board must have
    std::wstring m_sTag;
    uint32_t m_nSpecialHeuristic = 0; // one SH_* bit the engine must choose
    int8_t m_cFFMWithOtherHeuristics = 0;
    uint8_t m_cDontLetKingMove = 0;
    bool m_bInclRelaxedHeuristics = false;
    bool m_bOnlyForcedSafeMode = false;
    bool m_bSimilarPositions = false;
};

struct TProblemSearchResults {
    std::set<uint32_t> m_setFoundNumbers;
    std::vector<std::wstring> m_vCriteriaTexts; // the criteria of the last search, one per line
    uint64_t m_nCurrentIndex = 0;               // of the shown result among the results
    // 0 exact (or none); 1 similar only, the note not shown yet; 2 the note was shown.
    uint8_t m_cSimilarOnly = 0;
    std::wstring m_sErrorText; // why the last search failed

    // Leaves the criteria texts and the index.
    void Clear();
};

extern TProblemSearchResults g_ProblemSearchResults;
// Set by the callers while a search may test problems; cleared early, the rest of the search
// tests nothing (the find dialog's Stop). GUI thread only.
extern bool g_bProblemSearchRunning;

// The characters of a placement that are neither digits nor '/': its men.
uint8_t CountMenInPlacement(const char* text);

// The text criterion read once for the whole search.
struct TPreparedSearchText {
    bool m_bFEN = false;
    std::string m_sPlacement; // of a FEN text
    uint8_t m_cMen = 0;       // of that placement
    bool m_bPositionId = false;
    uint8_t m_cIdFields[64] = {};
    std::wstring m_sUpperText; // without case sensitivity
    std::wregex m_Regex;
};

// Reads the text of the criteria; throws std::regex_error for an illegal pattern.
void PrepareSearchText(const TProblemSearchCriteria& criteria, TPreparedSearchText& out);
// The lines that describe the criteria in use, in the user-interface language.
std::vector<std::wstring> BuildSearchCriteriaTexts(const TProblemSearchCriteria& criteria);
// Wide upper case as the C runtime's default locale makes it: a to z only.
std::wstring ToUpperAsciiWide(const std::wstring& text);
// Every count range at its default: nothing is counted.
bool AreCountRangesDefault(const TProblemSearchCriteria& criteria);
// The text, tag, position and count tests of one problem (tolerance 0: exact positions; above
// 0: the similarity scan).
bool MatchesSearchCriteria(const TChessProblem& problem, const TProblemSearchCriteria& criteria,
                           const TPreparedSearchText& text, uint8_t tolerance);
