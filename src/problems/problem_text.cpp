#include "problems/problem_text.h"

#include "board/chessboard.h"
#include "board/position_id.h"
#include "board/text.h"
#include "board/text_utils.h"
#include "problems/chess_problem.h"
#include "problems/fen.h"
#include "problems/problem_file.h"
#include "problems/problem_lexer.h"
#include "problems/sort_indication.h"
#include "problems/token_text.h"
#include "problems/variant_text.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {

const wchar_t* const MOVES_MARK = L" move(s): ";
const wchar_t* const OLD_MOVES_MARK = L" moves: ";

std::wstring OneLine(std::wstring text)
{
    for (wchar_t& c : text)
        if (c == L'\n' || c == L'\r')
            c = L' ';
    return text;
}

// The plies an earlier count "After n[*] move(s): " at the start of a copied position's
// description stands for (0: none), and where the text after it begins.
int64_t ReadEarlierCount(const std::wstring& description, std::size_t& restAt)
{
    const std::size_t after = description.find(L"After ");
    if (after == std::wstring::npos)
        return 0;
    const std::size_t moves = description.find(MOVES_MARK);
    const std::size_t oldMoves = description.find(OLD_MOVES_MARK);
    const bool bOldMark = oldMoves != std::wstring::npos && (moves == std::wstring::npos || moves > oldMoves);
    const std::size_t mark = bOldMark ? oldMoves : moves;
    const std::size_t first = after + 6;
    if (mark == std::wstring::npos || mark < first)
        return 0;
    std::size_t digitsEnd = mark;
    const bool bStar = mark > first && description[mark - 1] == L'*';
    if (bStar)
        --digitsEnd;
    // More digits than any stack of plies needs are no count.
    if (digitsEnd == first || digitsEnd - first > 9)
        return 0;
    int64_t n = 0;
    for (std::size_t i = first; i < digitsEnd; ++i) {
        if (description[i] < L'0' || description[i] > L'9')
            return 0;
        n = 10 * n + (description[i] - L'0');
    }
    const int64_t plies = bStar ? 2 * n - 1 : 2 * n;
    if (plies <= 0)
        return 0;
    restAt = mark + std::wcslen(bOldMark ? OLD_MOVES_MARK : MOVES_MARK);
    return plies;
}

// "After n[*] move(s): " for a position pliesLeft plies left of a root at pliesAtRoot, before the
// problem's own description; an earlier count in it is added instead of written twice.
std::wstring DescribeReachedPosition(const std::wstring& description, int64_t pliesAtRoot, int64_t pliesLeft)
{
    std::size_t restAt = 0;
    const int64_t earlier = ReadEarlierCount(description, restAt);
    const int64_t played = pliesAtRoot + earlier - pliesLeft;
    return L"After " + std::to_wstring((played + 1) / 2) + (played % 2 != 0 ? L"*" : L"") + MOVES_MARK +
           description.substr(earlier ? restAt : 0);
}

// The number an identifier starts with, as atoi reads it; 0 without leading digits, and any
// number too long for the stack of plies is out of range as well.
int32_t LeadingNumber(const std::string& text)
{
    int32_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        n = 10 * n + (c - '0');
        if (n > MAX_STIPULATION_MOVES)
            return MAX_STIPULATION_MOVES + 1;
    }
    return n;
}

// A W: or B: list up to the token after its last figure.
std::string ReadFigureList(TChessboard& board, const char*& p, bool bWhite)
{
    std::string token;
    do {
        PlaceListedFigure(board, NextIdentifier(p), bWhite);
        token = NextTokenTrimmed(p, true, false);
    } while (token == ",");
    return token;
}

// The text after the header: "{", the description and board clauses, "}". Fills the board's
// fields and gives the description.
void ReadProblemTextBody(TChessboard& board, const char*& p, std::wstring& description)
{
    std::string id = Upper(NextIdentifier(p));
    if (IsOneOf(id, {"D", "DESC", "DESCRIPTION"})) {
        if (NextTokenTrimmed(p, true, false) != ":")
            throw std::string("Colon ':' expected after description identifier.");
        const char* lineEnd = std::strchr(p, '\n');
        if (!lineEnd)
            throw std::string("Invalid data");
        std::string line(p, lineEnd);
        line.resize(std::min(line.size(), line.find('\r')));
        p = lineEnd + 1;
        description = DecodeProblemText(TrimSpaces(line), true);
        id = Upper(NextIdentifier(p));
    }

    std::string token;
    if (id == "FEN") {
        if (NextTokenTrimmed(p, true, false) != ":")
            throw std::string("Colon ':' expected after FEN identifier.");
        // A word that is no placement leaves the fields empty, and the validation below names
        // the fault. The reader gives back the board on a position it refuses: that position
        // goes into the fields all the same, so the validation names its own fault.
        bool bCastlingDenied = false, bEnPassantGiven = false;
        const std::string word = ReadFENWord(p);
        if (!board.ReadFEN(word.c_str(), bCastlingDenied, bEnPassantGiven))
            ReadFENPlacement(word, board.m_cFields);
        token = NextTokenTrimmed(p, true, false);
    } else if (IsOneOf(id, {"W", "WH", "WHITE"})) {
        if (NextTokenTrimmed(p, true, false) != ":")
            throw std::string("Colon ':' expected after white figures identifier.");
        token = Upper(ReadFigureList(board, p, true));
        if (!IsOneOf(token, {"B", "BL", "BLACK"}))
            throw std::string("Black figures identifier expected (B, BL or BLACK).");
        if (NextTokenTrimmed(p, true, false) != ":")
            throw std::string("Colon expected after black figures identifier.");
        token = ReadFigureList(board, p, false);
    } else {
        throw std::string("White figures identifier expected (W, WH or WHITE).");
    }
    if (token != "}")
        throw std::string("Closing bracket expected.");
}

void ImportProblemTextUnchecked(TChessboard& board, std::wstring& description, const char* text,
                                std::set<std::wstring>& newTags)
{
    TChessProblem* problem = board.m_pProblem;
    std::memset(board.m_cFields, 0, sizeof(board.m_cFields));
    const char* p = text;
    if (NextTokenTrimmed(p, false, false) != "#")
        throw std::wstring(SelectTextByLanguage(L"Niepoprawny opis szachownicy", L"Invalid chessboard definition",
                                                L"Недійсне визначення шахової дошки"));
    const std::string count = NextIdentifier(p);
    const int32_t moves = LeadingNumber(count);
    // The plies must fit the 600 boards of the position stack.
    if (moves < 1 || moves > MAX_STIPULATION_MOVES)
        throw "Number of moves out of range (1 to " + std::to_string(MAX_STIPULATION_MOVES) + "): " + count;
    board.m_shPliesAtRoot = board.m_shPliesLeft = static_cast<uint16_t>(2 * moves - 1);

    // Without a problem the tag, variant and sort-indication lines are plain comments.
    const bool bProblem = problem != nullptr;
    const auto next = [&p, bProblem]() { return NextTokenTrimmed(p, true, bProblem); };
    std::string token = next();
    if (token == "//#TAGS") {
        for (token = next(); StartsWith(token, "//#"); token = next()) {
            const std::wstring tag = DecodeProblemText(token.substr(3), true);
            problem->m_setTags.insert(tag);
            newTags.insert(tag);
        }
    }
    if (token == "//!VARIANTS") {
        for (token = next(); StartsWith(token, "//!"); token = next()) {
            if (token == "//!ENDVARIANTS") {
                token = next();
                break;
            }
            TVariant variant;
            ParseVariantLine(variant, DecodeProblemText(token.substr(3), true), true);
            problem->m_mapVariants[variant.m_sName] = variant;
        }
    }
    if (bProblem && StartsWith(token, "//@SortIndications: ")) {
        ParseSortIndications(problem->m_mapSortIndications, token.substr(20));
        token = next();
    }
    if (token != "{")
        throw std::string("Opening bracket expected.");

    ReadProblemTextBody(board, p, description);
    board.RecountAndValidate(true);
}

} // namespace

void FormatProblemText(const TChessboard& board, std::wstring& out, bool bWithVariants, uint8_t cVariantNameMode,
                       bool bWithTags)
{
    const TChessProblem* problem = board.m_pProblem;
    const bool bAtRoot = board.m_shPliesLeft == board.m_shPliesAtRoot;
    std::wstring text = L"#" + std::to_wstring(board.m_shPliesLeft / 2 + 1) + L"\n";
    if (problem && bWithTags)
        text += FormatTagsBlock(*problem);
    if (problem && bWithVariants && bAtRoot) {
        text += FormatVariantsBlock(problem->m_mapVariants, cVariantNameMode);
        if (!problem->m_mapSortIndications.empty())
            text += L"//@SortIndications: " + NarrowToWide(FormatSortIndications(problem->m_mapSortIndications)) + L"\n";
    }

    const std::wstring own = problem ? problem->m_sDescription : std::wstring();
    std::wstring description = bAtRoot ? own : DescribeReachedPosition(own, board.m_shPliesAtRoot, board.m_shPliesLeft);
    if (description.size() > PROBLEM_TEXT_DESCRIPTION_LIMIT)
        description.resize(PROBLEM_TEXT_DESCRIPTION_LIMIT);
    text += L"{  Description: " + OneLine(description) + L"\n";

    std::string placement;
    board.GetFEN(placement, true);
    text += L"  FEN: " + NarrowToWide(placement) + L"\n}";
    out = std::move(text);
}

void FormatPositionAsProblemText(std::wstring& out, uint16_t pliesPlayed, uint16_t pliesLeft,
                                 const wchar_t* description, const uint8_t fields[64])
{
    out.clear();
    try {
        TChessProblem problem;
        problem.m_sDescription = L"After " + std::to_wstring((pliesPlayed + 1) / 2) + (pliesLeft % 2 == 0 ? L"*" : L"") +
                                 MOVES_MARK + (description ? description : L"");
        // The stipulation of the odd number of plies from the position on: Black to move with an
        // even number left plays first.
        problem.m_shPlies = static_cast<uint16_t>((pliesLeft & ~1u) + 1);
        problem.m_shSolvePlies = static_cast<int16_t>(problem.m_shPlies);
        TChessboard& start = *problem.m_pStartChessboard;
        start.m_shPliesAtRoot = start.m_shPliesLeft = pliesLeft;
        std::memcpy(start.m_cFields, fields, sizeof(start.m_cFields));
        FormatProblemText(start, out, true, 0, true);
    } catch (...) {
        out.clear();
    }
}

void ImportProblemText(TChessboard& board, std::wstring& description, const char* text)
{
    TChessProblem* problem = board.m_pProblem;
    // A failure gives back the whole board record (the validation may have recounted part of
    // it) and the problem's annotations.
    TChessboard savedBoard;
    savedBoard = board;
    std::set<std::wstring> savedTags;
    TVariantMap savedVariants;
    TSortIndicationMap savedSortIndications;
    uint8_t savedType = 0;
    uint16_t savedPlies = 0;
    int16_t savedSolvePlies = 0;
    if (problem) {
        savedType = problem->m_cProblemType;
        savedPlies = problem->m_shPlies;
        savedSolvePlies = problem->m_shSolvePlies;
        savedTags.swap(problem->m_setTags);
        savedVariants.swap(problem->m_mapVariants);
        savedSortIndications.swap(problem->m_mapSortIndications);
    }
    std::wstring read;
    std::set<std::wstring> newTags;
    try {
        ImportProblemTextUnchecked(board, read, text ? text : "", newTags);
        if (problem) {
            // The number of moves only: the problem keeps its type.
            problem->SetMateMoves(board.m_shPliesAtRoot / 2 + 1);
            problem->Solving().m_SolvedProblemsRegister.LoadSolvedProblems(board);
        }
    } catch (...) {
        board = savedBoard;
        if (problem) {
            problem->m_cProblemType = savedType;
            problem->m_shPlies = savedPlies;
            problem->m_shSolvePlies = savedSolvePlies;
            problem->m_setTags.swap(savedTags);
            problem->m_mapVariants.swap(savedVariants);
            problem->m_mapSortIndications.swap(savedSortIndications);
        }
        throw;
    }
    // The list of known tags grows only by a text that was read whole.
    g_setAllTags.insert(newTags.begin(), newTags.end());
    description = std::move(read);
}

bool TChessboard::ReadPositionIdText(const char* text)
{
    if (!text)
        return false;
    TChessboardId id;
    uint8_t fields[64];
    try {
        if (!FromAlphanum6(id, text))
            return false;
        id.ToChessboard(fields);
    } catch (const std::string&) {
        return false;
    }
    std::memcpy(m_cFields, fields, sizeof(fields));
    return true;
}
