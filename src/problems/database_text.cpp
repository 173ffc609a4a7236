/*
 * Turns pasted problem database text into board and problem data in two steps.
 * ParseProblemDatabaseText walks the text line by line and collects ids, award, stipulation, FEN,
 * year and authors in a TProblemDatabaseInfo, with small helpers that each test one line for one
 * kind of content. ApplyProblemDatabaseInfo then writes the found values to a board and its
 * problem, if it has one. The order of the tests matters, because most matches end the work on a
 * line and so hide it from the later tests.
 */
#include "problems/database_text.h"

#include "board/chessboard.h"
#include "board/text_utils.h"
#include "problems/chess_problem.h"
#include "problems/fen.h"
#include "problems/problem_file.h"
#include "problems/token_text.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <regex>
#include <vector>

namespace {

bool Contains(const std::wstring& text, const wchar_t* part)
{
    return text.find(part) != std::wstring::npos;
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsAsciiLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// The number at index as atoi reads it (blanks skipped, a sign, digits), held within the
// 32-bit range.
int32_t WideAtoi(const std::wstring& text, std::size_t index)
{
    std::size_t i = index;
    while (i < text.size() && (text[i] == L' ' || (text[i] >= L'\t' && text[i] <= L'\r')))
        ++i;
    bool bNegative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        bNegative = text[i++] == L'-';
    // The 64-bit sum leaves room for 10 * n plus a digit before the cut to INT32_MAX, so a long
    // run of digits stays at the limit. With no digits, or an index past the end, the result is 0.
    int64_t n = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        n = std::min<int64_t>(10 * n + (text[i] - L'0'), INT32_MAX);
    return static_cast<int32_t>(bNegative ? -n : n);
}

// Also rejects longer numbers: FindYearCandidate checks only four digits, but WideAtoi reads all
// of " 19870", which fails here.
bool IsYear(int32_t number) { return number >= 1000 && number < 3000; }

// 1, 2 or 3 for a line that names a first, second or third prize or place; 0 otherwise.
int32_t AwardOfLine(const std::wstring& line)
{
    // m_vStarts must stand at the start of the line, while m_vAnywhere may stand at any position
    // in it.
    struct TAward {
        int32_t m_nAward;
        std::vector<const wchar_t*> m_vStarts;
        std::vector<const wchar_t*> m_vAnywhere;
    };
    static const TAward awards[] = {
        {1, {L"1st Prize", L"1st Place", L"1st-2nd Prize", L"1st-3rd Prize"}, {L"1. Preis", L"1. Platz"}},
        {2, {L"2nd Prize", L"2nd Place", L"2nd-3rd Prize", L"2nd-4th Prize"}, {L"2. Preis", L"2. Platz"}},
        {3, {L"3rd Prize", L"3rd Place", L"3rd-4th Prize", L"3rd-5th Prize"}, {L"3. Preis", L"3. Platz"}},
    };
    // The first match wins, so a line naming several awards gives the one listed earliest. A
    // shared "1st-2nd Prize" counts as 1.
    for (const TAward& award : awards) {
        for (const wchar_t* start : award.m_vStarts)
            if (StartsWith(line, start))
                return award.m_nAward;
        for (const wchar_t* part : award.m_vAnywhere)
            if (Contains(line, part))
                return award.m_nAward;
    }
    return 0;
}

// The character before the delimiter, blanks and tabs skipped backwards, is a dot: the number
// before it was a volume or issue ("Journal 12. 1987 1988").
bool IsDotBefore(const std::wstring& line, std::ptrdiff_t delimiter)
{
    std::ptrdiff_t i = delimiter - 1;
    while (i >= 0 && (line[i] == L' ' || line[i] == L'\t'))
        --i;
    return i >= 0 && line[i] == L'.';
}

// The year a line gives; 0 for none.
int32_t FindYear(const std::wstring& line)
{
    // candidate and second are indexes of a year's first digit, delimiter that of the character
    // before candidate; -1 means there is none.
    std::ptrdiff_t candidate, delimiter = -1, second = -1;
    // The second candidate is looked for from the digit of the first one on.
    const auto startAt = [&](std::ptrdiff_t found) {
        if (found < 0)
            return false;
        delimiter = found;
        candidate = found + 1;
        const std::ptrdiff_t next = FindYearCandidate(line, static_cast<std::size_t>(candidate));
        second = next < 0 ? -1 : next + 1;
        return true;
    };
    // A line that is just a year has no delimiter for the pattern to match, so it is read from
    // index 0, with delimiter and second left at -1.
    if (line.size() == 4 && (line[0] == L'1' || line[0] == L'2'))
        candidate = 0;
    else if (!startAt(FindYearCandidate(line, 0)))
        return 0;
    for (;;) {
        const int32_t year = WideAtoi(line, static_cast<std::size_t>(candidate));
        if (IsYear(year)) {
            // In "Journal 12. 1987 1988" the delimiter is the blank at 11 and the dot stands at
            // 10, so 1987 is passed over and 1988 returned. Without the dot the first year is
            // taken.
            if (second >= 0 && IsYear(WideAtoi(line, static_cast<std::size_t>(second))) && delimiter >= 0 &&
                IsDotBefore(line, delimiter))
                return WideAtoi(line, static_cast<std::size_t>(second));
            return year;
        }
        // The search resumes after the first digit of the rejected number, so it moves forward
        // each time and the loop ends.
        if (!startAt(FindYearCandidate(line, static_cast<std::size_t>(candidate) + 1)))
            return 0;
    }
}

// Appends part after ", " (none in front of the first part).
void AppendPart(std::wstring& text, const std::wstring& part)
{
    if (!text.empty())
        text += L", ";
    text += part;
}

// "Surname, Given" as "Given Surname"; empty when the line is no such name.
std::wstring NameOfReversedLine(const std::wstring& line)
{
    if (!Contains(line, L", "))
        return {};
    std::vector<std::wstring> pieces;
    SplitWideString(line, pieces, L',');
    // Exactly one comma is allowed, so longer lists are not taken for a name.
    if (pieces.size() != 2)
        return {};
    for (std::wstring& piece : pieces) {
        piece = TrimWideChar(piece, L' ');
        // A piece that starts with a digit points to something like a volume or page, not a name.
        if (!piece.empty() && IsDigit(piece[0]))
            return {};
    }
    return pieces[1] + L" " + pieces[0];
}

} // namespace

// Gives the text after a known label, with the letter that marks its source in front: "Meson: 123"
// becomes "M123". The "PDB: " label adds no letter. id is cleared first, so it is empty whenever
// the result is false.
bool ParseDatabaseSourceLabel(const std::wstring& line, std::wstring& id)
{
    static const struct {
        const wchar_t* m_sLabel;
        const wchar_t* m_sLetter;
    } labels[] = {{L"Albrecht: ", L"A"}, {L"PDB: ", L""}, {L"Meson: ", L"M"}};
    id.clear();
    for (const auto& label : labels)
        if (StartsWith(line, label.m_sLabel)) {
            id = label.m_sLetter + line.substr(std::wcslen(label.m_sLabel));
            break;
        }
    return !id.empty();
}

// Looks at the last word first: "P123" is kept as it is and "123" becomes "Y123". Otherwise a line
// with a FEN in parentheses gives "M" and the word after the colon. An empty result means no id.
std::wstring ExtractDatabaseId(const std::wstring& line)
{
    std::vector<std::wstring> words;
    SplitWideString(line, words, L' ');
    if (words.empty())
        return {};
    const std::wstring& word = words.back();
    const bool bPdb = !word.empty() && word[0] == L'P';
    const std::wstring number = bPdb ? word.substr(1) : word;
    if (!number.empty() && number.find_first_not_of(L"0123456789") == std::wstring::npos)
        return bPdb ? word : L"Y" + word;
    if (HasFENInParentheses(line))
        return L"M" + GetWordAfterColon(line);
    return {};
}

bool HasFENInParentheses(const std::wstring& line)
{
    const std::size_t open = line.find(L'(');
    const std::size_t close = line.find(L')');
    if (open == std::wstring::npos || close == std::wstring::npos || open > close)
        return false;
    // The text runs on to the end of the line, closing parenthesis included, so IsValidFEN is
    // given more than the FEN itself.
    return IsValidFEN(WideToNarrow(line.substr(open + 1)));
}

// Without a colon this is the first word of the line; with nothing after the colon it is empty.
std::wstring GetWordAfterColon(const std::wstring& line)
{
    const std::size_t colon = line.find(L':');
    std::size_t start = colon == std::wstring::npos ? 0 : colon + 1;
    while (start < line.size() && line[start] == L' ')
        ++start;
    const std::size_t end = line.find(L' ', start);
    return line.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
}

// Returns the index of the delimiter before the digits, not of the first digit, so callers add 1.
// The result counts from the start of the line, whatever start is; -1 means no match.
std::ptrdiff_t FindYearCandidate(const std::wstring& line, std::size_t start)
{
    static const std::wregex pattern(L"[\\s|\\t|\\(\\/][1|2][0-9][0-9][0-9]", std::regex_constants::ECMAScript);
    // Keeps the iterator below within the string; FindYear may pass a start past the end.
    if (start >= line.size())
        return -1;
    std::wsmatch match;
    if (!std::regex_search(line.begin() + static_cast<std::ptrdiff_t>(start), line.end(), match, pattern))
        return -1;
    return static_cast<std::ptrdiff_t>(start) + match.position(0);
}

// Each letter fills one field and a digit that many. The usual starting position gives 8 + 8 + 32
// + 8 + 8 = 64 with seven slashes and one king a side.
bool IsFENPlacementText(const std::wstring& line)
{
    int slashes = 0, whiteKings = 0, blackKings = 0, fields = 0;
    for (wchar_t c : line) {
        if (c == L'/') {
            ++slashes;
        } else if (IsAsciiLetter(c)) {
            ++fields;
            whiteKings += c == L'K';
            blackKings += c == L'k';
        } else if (c >= L'1' && c <= L'9') {
            fields += c - L'0';
        } else {
            // Reading stops at the first other character, such as the blank before the side to
            // move, so a full FEN passes too.
            break;
        }
        // Longer than any placement: no need to read on.
        if (fields > 64 || slashes > 7)
            return false;
    }
    return slashes == 7 && whiteKings == 1 && blackKings == 1 && fields == 64;
}

// Later lines overwrite an earlier award, move count, FEN or year, while authors and ids are
// appended. m_bRecognised stays as initialised if no line matched.
TProblemDatabaseInfo ParseProblemDatabaseText(const std::wstring& text)
{
    TProblemDatabaseInfo info;
    bool bPdbMode = false; // the first line gave a Pdb id: author lines look different
    std::vector<std::wstring> lines;
    SplitWideString(text, lines, L'\n');
    for (std::size_t index = 0; index < lines.size(); ++index) {
        std::wstring line = lines[index];
        for (wchar_t c : {L'\r', L' ', L'\t', L'>'})
            line = TrimWideChar(line, c);

        // No continue here: the same line may also hold the year, as in "1st Prize, Journal 1987".
        if (const int32_t award = AwardOfLine(line)) {
            info.m_nAward = award;
            info.m_bRecognised = true;
        }
        if (index == 0) {
            const std::wstring id = ExtractDatabaseId(line);
            if (!id.empty()) {
                info.m_sIds = id;
                info.m_bRecognised = true;
                bPdbMode = id[0] == L'P';
                // Skips the remaining tests, so digits in the id line are not read as a year.
                continue;
            }
        }
        if (!line.empty() && line[0] == L'#') {
            // Kept as written: the paste command refuses a stipulation the position stack cannot hold.
            const int32_t moves = WideAtoi(line, 1);
            // "#3" gives 3. A zero, or no number after the sign, lets the line go on to the other
            // tests.
            if (moves != 0) {
                info.m_nMoves = moves;
                info.m_bRecognised = true;
                continue;
            }
        }
        std::wstring sourceId;
        // Labels count only once an id is known, so they add further ids to the first one. The
        // line still goes through the tests below.
        if (!info.m_sIds.empty() && ParseDatabaseSourceLabel(line, sourceId))
            AppendPart(info.m_sIds, sourceId);
        if (IsFENPlacementText(line)) {
            info.m_sFEN = WideToNarrow(line);
            info.m_bRecognised = true;
            continue;
        }
        if (const int32_t year = FindYear(line)) {
            info.m_nYear = year;
            info.m_bRecognised = true;
            continue;
        }
        // With a Pdb id, an author line is taken as written if it has a blank and no digit;
        // otherwise it must have the form "Surname, Given", which is turned round.
        if (bPdbMode) {
            const bool bHasDigit = line.find_first_of(L"0123456789") != std::wstring::npos;
            if (Contains(line, L" ") && !bHasDigit) {
                AppendPart(info.m_sAuthors, line);
                info.m_bRecognised = true;
            }
        } else {
            const std::wstring name = NameOfReversedLine(line);
            if (!name.empty()) {
                AppendPart(info.m_sAuthors, name);
                info.m_bRecognised = true;
            }
        }
    }
    return info;
}

// Values that were not found leave the board and problem as they are. Without a problem only the
// plies and the position are set.
void ApplyProblemDatabaseInfo(TChessboard& board, const TProblemDatabaseInfo& info)
{
    TChessProblem* problem = board.m_pProblem;
    // Plies the position stack cannot hold are never written (the paste command refuses them).
    if (info.m_nMoves >= 1 && info.m_nMoves <= MAX_STIPULATION_MOVES) {
        // The side to move makes the last move as well, so 3 moves are 2 * 3 - 1 = 5 plies. The
        // lower bound of 1 keeps the result from going negative.
        const uint16_t plies = static_cast<uint16_t>(2 * info.m_nMoves - 1);
        board.m_shPliesAtRoot = board.m_shPliesLeft = plies;
        if (problem) {
            problem->m_shPlies = plies;
            problem->m_shSolvePlies = static_cast<int16_t>(plies);
        }
    }
    if (problem && (!info.m_sAuthors.empty() || !info.m_sIds.empty() || info.m_nYear != 0)) {
        // Replaces the old description with authors, year and ids in that order; AppendPart leaves
        // no stray comma when the authors are missing.
        std::wstring description = info.m_sAuthors;
        if (info.m_nYear != 0)
            AppendPart(description, std::to_wstring(info.m_nYear));
        if (!info.m_sIds.empty())
            AppendPart(description, info.m_sIds);
        problem->m_sDescription = description;
    }
    static const wchar_t* const awardTags[] = {L"1st prize", L"2nd prize", L"3rd prize"};
    // The range check protects the array index, since 0 stands for no award. The tag joins those
    // already there.
    if (problem && info.m_nAward >= 1 && info.m_nAward <= 3)
        problem->m_setTags.insert(awardTags[info.m_nAward - 1]);
    if (!info.m_sFEN.empty()) {
        // ReadFEN needs both flags as arguments, but their values are not used here.
        bool bCastlingDenied = false, bEnPassantGiven = false;
        board.ReadFEN(info.m_sFEN.c_str(), bCastlingDenied, bEnPassantGiven);
    }
}
