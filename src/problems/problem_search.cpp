/*
 * Tests chess problems one at a time against a set of search criteria and words those criteria as
 * lines of text. PrepareSearchText must run first: it decides once whether the text is a FEN, a
 * position id, a pattern or plain words, and MatchesSearchCriteria then reads that prepared record
 * for each problem. The tests are joined by "and", and the first that fails ends the work on a
 * problem. The tests only read the problem; the global results and the running flag are defined
 * here but not touched by them.
 */
#include "problems/problem_search.h"

#include "board/chessboard.h"
#include "board/position_id.h"
#include "board/special_heuristic_bits.h"
#include "board/text.h"
#include "board/text_utils.h"
#include "problems/chess_problem.h"
#include "problems/fen.h"

#include <cstring>

TProblemSearchResults g_ProblemSearchResults;
bool g_bProblemSearchRunning = false;

void TProblemSearchResults::Clear()
{
    m_setFoundNumbers.clear();
    m_cSimilarOnly = 0;
    m_sErrorText.clear();
}

// Expects a placement already cut at its first blank, since whatever is no digit or slash is
// counted, blanks included. "8/8/8/8/8/8/4K3/4k2R" gives 3: K, k and R. The text must not be null.
uint8_t CountMenInPlacement(const char* text)
{
    uint8_t men = 0;
    for (const char* p = text; *p; ++p)
        if (!(*p >= '0' && *p <= '9') && *p != '/')
            ++men;
    return men;
}

// Letters outside a to z pass unchanged, so a search without case sensitivity still tells "Ó" from
// "ó". The length stays the same.
std::wstring ToUpperAsciiWide(const std::wstring& text)
{
    std::wstring upper = text;
    for (wchar_t& c : upper)
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    return upper;
}

void PrepareSearchText(const TProblemSearchCriteria& criteria, TPreparedSearchText& out)
{
    const std::string narrow = WideToNarrow(criteria.m_sText);
    // The FEN check comes first and wins later too: MatchesText never looks for a valid FEN in the
    // descriptions.
    out.m_bFEN = IsValidFEN(narrow);
    if (out.m_bFEN) {
        std::string placement = TrimSpaces(narrow);
        const std::size_t blank = placement.find(' ');
        // Side to move and the fields after it are dropped, so "8/8/8/8/8/8/4K3/4k2R w - - 0 1" is
        // compared by "8/8/8/8/8/8/4K3/4k2R" alone. A placement without a blank is kept whole.
        if (blank != std::string::npos)
            placement.resize(blank);
        out.m_sPlacement = placement;
        out.m_cMen = CountMenInPlacement(placement.c_str());
    }
    // An id is a whole board: a text that decodes into fewer fields is no id.
    out.m_bPositionId = false;
    TChessboardId id;
    id.Clear();
    if (FromAlphanum6(id, narrow.c_str())) {
        try {
            id.ToChessboard(out.m_cIdFields);
            // Set only after the conversion has succeeded, so a text that throws halfway stays
            // marked as no id and is searched for as a description.
            out.m_bPositionId = true;
        } catch (const std::string&) {
        }
    }
    if (!criteria.m_bCaseSensitive)
        out.m_sUpperText = ToUpperAsciiWide(criteria.m_sText);
    auto flags = std::regex_constants::ECMAScript;
    if (!criteria.m_bCaseSensitive)
        flags |= std::regex_constants::icase;
    // Without the regular-expression option a fixed legal pattern is compiled, so plain text such
    // as "(" cannot raise std::regex_error. The pattern comes last: when a user's pattern throws,
    // the fields above are already filled.
    out.m_Regex = std::wregex(criteria.m_bRegularExpression ? criteria.m_sText : std::wstring(L".*"), flags);
}

bool AreCountRangesDefault(const TProblemSearchCriteria& c)
{
    // A range wider than the default counts as default too, as it excludes nothing more: 0 to 64
    // pieces passes for 3 to 64, while 4 to 64 does not.
    auto isDefault = [](int from, int to, int defaultFrom, int defaultTo) { return from <= defaultFrom && to >= defaultTo; };
    return isDefault(c.m_cPiecesFrom, c.m_cPiecesTo, 3, 64) && isDefault(c.m_cFiguresFrom, c.m_cFiguresTo, 2, 64) &&
           isDefault(c.m_cWhitePiecesFrom, c.m_cWhitePiecesTo, 2, 63) &&
           isDefault(c.m_cBlackPiecesFrom, c.m_cBlackPiecesTo, 1, 63) &&
           isDefault(c.m_cWhiteFiguresFrom, c.m_cWhiteFiguresTo, 1, 63) &&
           isDefault(c.m_cBlackFiguresFrom, c.m_cBlackFiguresTo, 1, 63) &&
           isDefault(c.m_cMajorFiguresFrom, c.m_cMajorFiguresTo, 0, 62) &&
           isDefault(c.m_cWhiteMajorFiguresFrom, c.m_cWhiteMajorFiguresTo, 0, 62) &&
           isDefault(c.m_cBlackMajorFiguresFrom, c.m_cBlackMajorFiguresTo, 0, 62) &&
           isDefault(c.m_cPawnsFrom, c.m_cPawnsTo, 0, 62) && isDefault(c.m_cWhitePawnsFrom, c.m_cWhitePawnsTo, 0, 62) &&
           isDefault(c.m_cBlackPawnsFrom, c.m_cBlackPawnsTo, 0, 62);
}

// A criterion left at its default adds no line, so untouched criteria give an empty list. The
// lines follow the order of the tests below, not the order in which the user set them.
std::vector<std::wstring> BuildSearchCriteriaTexts(const TProblemSearchCriteria& c)
{
    std::vector<std::wstring> lines;
    auto n = [](int value) { return NumberToWideString(value); };
    if (c.m_bSimilarPositions)
        lines.push_back(SelectTextByLanguage(L"Tylko podobne pozycje", L"Similar positions only", L"Лише подібні позиції"));
    if (!c.m_sText.empty())
        lines.push_back(SelectTextByLanguage(L"Szukaj problemów wg FEN lub z opisem zawierającym: ",
                                             L"Search for problems by FEN or with description containing: ",
                                             L"Шукати проблеми за FEN або з описом, що містить: ") +
                        c.m_sText);
    if (!c.m_sTag.empty())
        lines.push_back(SelectTextByLanguage(L"Szukaj problemów oznaczonych etykietą: ",
                                             L"Search for problems tagged/labelled with: ",
                                             L"Шукати проблеми з позначкою: ") +
                        c.m_sTag);
    if (!c.m_sFEN.empty())
        lines.push_back(SelectTextByLanguage(L"Szukaj wg kodu FEN: ", L"Search by FEN code: ", L"Шукати за кодом FEN: ") +
                        NarrowToWide(c.m_sFEN));
    if (c.m_shMovesFrom != 1 || c.m_shMovesTo != 300)
        lines.push_back(SelectTextByLanguage(L"Szukaj wg warunku (liczba ruchów) : od #",
                                             L"Search by stipulation (num.of moves) : from #",
                                             L"Шукати за умовою (кількість ходів) : від #") +
                        n(c.m_shMovesFrom) + L" to #" + n(c.m_shMovesTo));
    if (c.m_bBlackKingOnTheEdge)
        lines.push_back(SelectTextByLanguage(L"Szukaj pozycji z czarnym królem na brzegu",
                                             L"Search positions when black king on band only",
                                             L"Шукати позиції лише з чорним королем на краю"));
    if (c.m_bOnlyUnsolved)
        lines.push_back(L"Search for unsolved problems only (solved problems are marked with book(s) sign in the left "
                        L"bottom corner)");
    // The default bounds repeat the initial values in TProblemSearchCriteria and the numbers in
    // AreCountRangesDefault; a default changed in one place must be changed in all three, or an
    // untouched range would be reported as a criterion.
    const struct {
        int m_nFrom, m_nTo, m_nDefaultFrom, m_nDefaultTo;
        const wchar_t* m_pWhat;
    } ranges[] = {
        {c.m_cPiecesFrom, c.m_cPiecesTo, 3, 64, L"pieces on board"},
        {c.m_cFiguresFrom, c.m_cFiguresTo, 2, 64, L"figures on board"},
        {c.m_cWhitePiecesFrom, c.m_cWhitePiecesTo, 2, 63, L"white pieces on board"},
        {c.m_cBlackPiecesFrom, c.m_cBlackPiecesTo, 1, 63, L"black pieces on board"},
        {c.m_cWhiteFiguresFrom, c.m_cWhiteFiguresTo, 1, 63, L"white figures on board"},
        {c.m_cBlackFiguresFrom, c.m_cBlackFiguresTo, 1, 63, L"black figures on board"},
        {c.m_cMajorFiguresFrom, c.m_cMajorFiguresTo, 0, 62, L"major figures on board"},
        {c.m_cWhiteMajorFiguresFrom, c.m_cWhiteMajorFiguresTo, 0, 62, L"white major figures on board"},
        {c.m_cBlackMajorFiguresFrom, c.m_cBlackMajorFiguresTo, 0, 62, L"black major figures on board"},
        {c.m_cPawnsFrom, c.m_cPawnsTo, 0, 62, L"pawns on board"},
        {c.m_cWhitePawnsFrom, c.m_cWhitePawnsTo, 0, 62, L"white pawns on board"},
        {c.m_cBlackPawnsFrom, c.m_cBlackPawnsTo, 0, 62, L"black pawns on board"},
    };
    for (const auto& r : ranges)
        if (r.m_nFrom != r.m_nDefaultFrom || r.m_nTo != r.m_nDefaultTo)
            lines.push_back(std::wstring(L"Search by num.of ") + r.m_pWhat + L": from " + n(r.m_nFrom) + L" to " + n(r.m_nTo));
    if (c.m_nSpecialHeuristic != 0) {
        std::wstring line = L"Search by the following heuristics:";
        // The unsigned 1u keeps the shift to bit 31 well defined. A value of 5 has bits 0 and 2
        // set and adds two names to the line.
        for (int bit = 0; bit < 32; ++bit)
            if (c.m_nSpecialHeuristic & (1u << bit))
                line += L" " + NarrowToWide(GetSpecialHeuristicName(1u << bit));
        lines.push_back(line);
    }
    if (c.m_bOnlyForcedSafeMode)
        lines.push_back(L"Search positions with forced SafeMode only");
    return lines;
}

namespace {

// Cuts the board's FEN at the first blank in the same way as PrepareSearchText does, so both sides
// of a comparison hold the placement only.
std::string PlacementOf(const TChessboard& board)
{
    std::string fen;
    board.GetFEN(fen, true);
    const std::size_t blank = fen.find(' ');
    if (blank != std::string::npos)
        fen.resize(blank);
    return fen;
}

bool InRange(int value, int from, int to) { return value >= from && value <= to; }

// The first kind that fits decides: FEN, then position id, then regular expression, then plain
// text. The caller skips this test for an empty text and has made sure that the start board
// exists.
bool MatchesText(const TChessProblem& problem, const TProblemSearchCriteria& c, const TPreparedSearchText& t,
                 uint8_t tolerance)
{
    const TChessboard& start = *problem.m_pStartChessboard;
    if (t.m_bFEN) {
        const bool bEqual = PlacementOf(start) == t.m_sPlacement;
        // At tolerance 0 only equal placements match, and none at all when similar positions alone
        // are wanted. Above 0 an equal placement is refused under that option and otherwise goes
        // through the distance test like the rest.
        if (tolerance == 0)
            return !c.m_bSimilarPositions && bEqual;
        if (c.m_bSimilarPositions && bEqual)
            return false;
        return start.GetPositionDistance(t.m_sPlacement.c_str(), true) <= tolerance;
    }
    // All 64 fields must agree byte for byte. From here on the tolerance plays no part, so ids and
    // descriptions match alike in both scans.
    if (t.m_bPositionId)
        return std::memcmp(start.m_cFields, t.m_cIdFields, 64) == 0;
    // The pattern may match anywhere in the description; it needs ^ and $ to cover the whole. Case
    // was settled by the flags given when it was compiled.
    if (c.m_bRegularExpression)
        return std::regex_search(problem.m_sDescription, t.m_Regex);
    if (c.m_bCaseSensitive)
        return problem.m_sDescription.find(c.m_sText) != std::wstring::npos;
    return ToUpperAsciiWide(problem.m_sDescription).find(t.m_sUpperText) != std::wstring::npos;
}

// A problem whose solved-problem files were not read yet is asked through a register of its
// own: the search changes nothing of the record, nor makes its solving block.
bool IsStoredAsSolved(const TChessProblem& problem)
{
    const auto solved = [](const TChessboardRegister<bool>& stored) {
        return stored.HasStoredResult(-1) || stored.HasStoredSolutions(-1);
    };
    const TProblemSolvingState* state = problem.FindSolvingState();
    // A loaded register answers only if it was loaded for this very start board; otherwise its
    // results could belong to another position.
    if (state && state->m_SolvedProblemsRegister.IsLoadedFor(*problem.m_pStartChessboard))
        return solved(state->m_SolvedProblemsRegister);
    TChessboardRegister<bool> stored;
    stored.LoadSolvedProblems(*problem.m_pStartChessboard);
    return solved(stored);
}

} // namespace

bool MatchesSearchCriteria(const TChessProblem& problem, const TProblemSearchCriteria& c, const TPreparedSearchText& t,
                           uint8_t tolerance)
{
    if (!problem.m_pStartChessboard)
        return false;
    const TChessboard& start = *problem.m_pStartChessboard;
    if (!c.m_sText.empty() && !MatchesText(problem, c, t, tolerance))
        return false;
    // The whole tag must be equal, case included, whatever the case option of the text says.
    if (!c.m_sTag.empty() && problem.m_setTags.count(c.m_sTag) == 0)
        return false;
    if (!c.m_sFEN.empty()) {
        const std::size_t blank = c.m_sFEN.find(' ');
        // Without a blank, find gives npos and substr keeps the whole string. This test is exact
        // at any tolerance.
        if (PlacementOf(start) != c.m_sFEN.substr(0, blank))
            return false;
    }
    // Plies become moves rounded up: 5 plies are 3 moves, as White plays the first and the last.
    const int moves = (problem.m_shPlies + 1) / 2;
    if (!InRange(moves, c.m_shMovesFrom, c.m_shMovesTo))
        return false;
    if (c.m_bBlackKingOnTheEdge && (start.m_shState & STATE_EDGE_DISTANCE) != 0)
        return false;
    // Placed after the tests on data in memory, because it may have to load the solved-problem
    // record for each problem that gets this far.
    if (c.m_bOnlyUnsolved && IsStoredAsSolved(problem))
        return false;
    // Skips the counting below when no range can exclude anything.
    if (AreCountRangesDefault(c))
        return true;
    uint8_t figures = 0, pawns = 0, whiteFigures = 0, whitePawns = 0;
    start.CountFiguresAndPawns(figures, pawns, whiteFigures, whitePawns);
    const uint8_t* n = start.m_cFigureCounts;
    // Black's share is what remains of the totals: 5 figures with 3 white and 4 pawns with 1 white
    // leave 2 black figures and 3 black pawns, so 5 black pieces.
    const int blackFigures = figures - whiteFigures, blackPawns = pawns - whitePawns;
    // Major figures are queens and rooks only; bishops and knights enter just the figure and piece
    // counts.
    const int whiteMajor = n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS];
    const int blackMajor = n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS];
    return InRange(figures + pawns, c.m_cPiecesFrom, c.m_cPiecesTo) && InRange(figures, c.m_cFiguresFrom, c.m_cFiguresTo) &&
           InRange(whiteFigures + whitePawns, c.m_cWhitePiecesFrom, c.m_cWhitePiecesTo) &&
           InRange(blackFigures + blackPawns, c.m_cBlackPiecesFrom, c.m_cBlackPiecesTo) &&
           InRange(whiteFigures, c.m_cWhiteFiguresFrom, c.m_cWhiteFiguresTo) &&
           InRange(blackFigures, c.m_cBlackFiguresFrom, c.m_cBlackFiguresTo) &&
           InRange(whiteMajor + blackMajor, c.m_cMajorFiguresFrom, c.m_cMajorFiguresTo) &&
           InRange(whiteMajor, c.m_cWhiteMajorFiguresFrom, c.m_cWhiteMajorFiguresTo) &&
           InRange(blackMajor, c.m_cBlackMajorFiguresFrom, c.m_cBlackMajorFiguresTo) &&
           InRange(pawns, c.m_cPawnsFrom, c.m_cPawnsTo) && InRange(whitePawns, c.m_cWhitePawnsFrom, c.m_cWhitePawnsTo) &&
           InRange(blackPawns, c.m_cBlackPawnsFrom, c.m_cBlackPawnsTo);
}
