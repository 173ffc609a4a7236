#include "problems/problem_file.h"

#include "board/analysis_context.h"
#include "board/chess_exception.h"
#include "board/special_heuristic_bits.h"
#include "board/text.h"
#include "board/text_utils.h"
#include "platform/files.h"
#include "platform/program_options.h"
#include "platform/string_split.h"
#include "problems/chess_problem.h"
#include "problems/fen.h"
#include "problems/move_lexems.h"
#include "problems/problem_collection.h"
#include "problems/problem_lexer.h"
#include "problems/token_text.h"
#include "problems/variant_text.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>
#include <strings.h>

namespace {

// A special comment line without the CR that a lone CR line end leaves in it.
std::string CutAtCR(const std::string& token)
{
    return token.substr(0, token.find('\r'));
}

// A number written with decimal digits only, at most max; false for anything else (a sign,
// trailing letters, an overflow).
bool ReadDecimal(const std::string& text, uint32_t max, uint32_t& value)
{
    const char* end = text.data() + text.size();
    uint32_t number = 0;
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (text.empty() || error != std::errc() || stop != end || number > max)
        return false;
    value = number;
    return true;
}

// The decimal value of a header option (the part of text from first, count characters long);
// anything the record cannot keep is refused, naming the option and its whole text.
uint32_t OptionValue(const std::string& word, const std::string& text, uint32_t max, std::size_t first = 0,
                     std::size_t count = std::string::npos)
{
    uint32_t value = 0;
    if (!ReadDecimal(text.substr(first, count), max, value))
        throw "Invalid value of option " + word + ": " + text + " (a number from 0 to " + std::to_string(max) + " expected)";
    return value;
}

} // namespace

std::wstring DecodeProblemText(const std::string& text, bool bUtf8)
{
    // The system's code page is UTF-8 as well: a byte that fits no sequence has no known meaning,
    // and read as a replacement character it would be written back so by the next save.
    if (!IsValidUtf8(text))
        throw "Invalid UTF-8 text: " + EscapeInvalidUtf8(text) +
              (bUtf8 ? "" : " (a file without the \"UTF-8\" line is read in the system's code page, UTF-8)");
    return NarrowToWide(text);
}

namespace {

// "E4" -> 28; -1 when the two characters are no field.
int FieldOfText(const std::string& text)
{
    if (text.size() < 2 || text[0] < 'A' || text[0] > 'H' || text[1] < '1' || text[1] > '8')
        return -1;
    return FieldOf(text[0] - 'A', text[1] - '1');
}

} // namespace

void PlaceListedFigure(TChessboard& board, const std::string& token, bool bWhite)
{
    const std::string spec = Upper(token);
    const char* side = bWhite ? "White" : "Black";
    uint8_t type = FIGURE_PAWN;
    std::string fieldText;
    if (spec.size() == 3) {
        type = FigureLetterToType(spec[0]);
        fieldText = spec.substr(1);
    } else if (spec.size() == 2) {
        fieldText = spec;
    } else {
        throw std::string(side) + " figure specification is invalid: " + spec;
    }
    const int field = FieldOfText(fieldText);
    if (field < 0)
        throw std::string(side) + " figure position is invalid: " + spec;
    if (board.m_cFields[field] != 0) {
        const char name[3] = {static_cast<char>('a' + FileOf(field)), static_cast<char>('1' + RankOf(field)), 0};
        throw std::string("Field ") + name + " already occupied.";
    }
    board.m_cFields[field] = static_cast<uint8_t>(type | (bWhite ? FIGURE_WHITE : FIGURE_BLACK));
}

namespace {

// The standard initial position on an emptied board.
void SetInitialPosition(TChessboard& board)
{
    for (uint8_t& field : board.m_cFields)
        field = 0;
    board.SetStandardInitialPosition();
}

// The header's options up to "{", a tag or variant block or a sort-indication line; token is
// the first of them and ends as the one that stopped the loop.
void ReadOptions(TChessProblem& problem, const char*& p, std::string& token)
{
    const auto next = [&p]() { return NextToken(p, true, true); };
    const auto argument = [&p]() { return NextTokenTrimmed(p, true, false); };
    for (;;) {
        const std::string line = CutAtCR(token);
        if (token == "{" || line == "//#TAGS" || line == "//!VARIANTS" || StartsWith(token, "//@"))
            return;
        const std::string word = Upper(token);
        if (word == "NOMIRROR") {
            problem.m_shOptions |= OPTION_NOMIRROR;
        } else if (word == "ALLSOLUTIONS") {
            problem.m_shOptions |= OPTION_ALLSOLUTIONS;
        } else if (word == "THREADS") {
            // 255 stands for "not given" in either number.
            const std::string value = argument();
            const std::size_t caret = value.find('^');
            problem.m_cThreadsOption = static_cast<uint8_t>(OptionValue(word, value, 254, 0, caret));
            if (caret != std::string::npos)
                problem.m_cThreadsOption2 = static_cast<uint8_t>(OptionValue(word, value, 254, caret + 1));
        } else if (word == "STOPONDUAL") {
            problem.m_shOptions |= OPTION_STOPONDUAL;
        } else if (word == "STOPON3SOL") {
            problem.m_shOptions |= OPTION_STOPON3SOL;
        } else if (word == "MIRRORONLY") {
            problem.m_shOptions |= OPTION_MIRRORONLY;
        } else if (word == "USEMAINVARIANTASSORTINDICATIONS") {
            problem.m_shOptions |= OPTION_USEMAINVARIANTASSORTINDICATIONS;
            problem.m_bUseMainVariantAsSortIndications = 1;
        } else if (word == "SCHEDULERLEVELS") {
            problem.m_shSchedulerLevelsOption = static_cast<int16_t>(OptionValue(word, argument(), INT16_MAX));
        } else if (word == "NOGLOBREG") {
            problem.m_shOptions |= OPTION_NOGLOBREG;
        } else if (word == "GLOBREGMB") {
            problem.m_nGlobRegMB = static_cast<int32_t>(OptionValue(word, argument(), INT32_MAX));
        } else if (IsOneOf(word, {"GUICHECK", "GUICHECKBESTDEFENCEANDAUX", "GUICHECKBESTDEFENCE"})) {
            problem.m_shOptions |= word == "GUICHECKBESTDEFENCE" ? OPTION_GUICHECKBESTDEFENCE : OPTION_GUICHECK;
            problem.m_shGuiCheckDepth = 1;
            token = next();
            // Option words begin with a letter: a token that begins with a digit is the depth,
            // when it is at least 1; a 0 is left to fail as the next option.
            if (token.empty() || !std::isdigit(static_cast<unsigned char>(token[0])))
                continue; // that token is the next option
            const uint32_t depth = OptionValue(word, token, UINT16_MAX);
            if (depth == 0)
                continue;
            problem.m_shGuiCheckDepth = static_cast<uint16_t>(depth);
        } else if (word == "SAFEMODE") {
            problem.m_shOptions |= OPTION_SAFEMODE;
        } else if (word == "REQUIRES" || word == "ONLYIFAVAIL") {
            problem.m_setRequires.insert(argument());
        } else if (word == "ALLSOLUTIONSREQUIRES") {
            problem.m_setAllSolutionsRequires.insert(argument());
        } else if (word == "REQUIRESSYZYGY") {
            problem.m_shOptions |= OPTION_REQUIRESSYZYGY;
        } else if (word == "ALLSOLUTIONSREQUIRESSYZYGY") {
            problem.m_shOptions |= OPTION_ALLSOLUTIONSREQUIRESSYZYGY;
        } else if (word == "STOPRELAXHEURISTICSONFIRSTSOLUTION") {
            problem.m_bStopRelaxHeuristicsOnFirstSolution = 1;
        } else if (word == "LICHESSLEVELS") {
            problem.m_shLichessLevelsOption = static_cast<int16_t>(OptionValue(word, argument(), INT16_MAX));
        } else {
            const int32_t bit = FindSpecialHeuristicByName(token);
            if (bit == -1)
                throw "Opening bracket expected { or unrecognized option encountered: " + word;
            const std::string value = argument();
            std::string& text = problem.m_mapHeuristicOptions[static_cast<uint32_t>(bit)];
            if (Upper(value) == "OFF") {
                text = "OFF";
            } else if (value == "(") {
                // The body's "{" before any ")": the parenthesis was left open, and its line is
                // the one named (the body would only fail later on a token of its own).
                const char* open = p - 1;
                for (std::string part = argument(); part != ")"; part = argument()) {
                    if (part == "{") {
                        p = open;
                        throw "Closing parenthesis ')' expected after the parameters of " + word;
                    }
                    text += part;
                }
            } else {
                throw "Opening bracket expected { or unrecognized option encountered: " + word;
            }
        }
        token = next();
    }
}

// The moves of an answer or expected-sort clause, up to and including the closing "}".
void ReadAnswerMoves(const char*& p, TUniqueMoveVector<TMove>& moves)
{
    const auto push = [&moves](uint8_t from, uint8_t to, uint8_t promotion) {
        moves.PushUnique(TMove{from, to, promotion, 0});
    };
    for (std::string token = NextToken(p, true, false); token != "}"; token = NextToken(p, true, false)) {
        if (token == ",")
            continue;
        const std::string from = Upper(token);
        if (from == "0") {
            if (NextToken(p, true, false) != "-")
                throw std::string("Hyphen expected to separate correct answer elements");
            const std::string second = NextToken(p, true, false);
            if (second != "0")
                throw "Invalid correct answer: " + second;
            std::string after = NextToken(p, true, false);
            if (after == "-") {
                const std::string third = NextToken(p, true, false);
                if (third != "0")
                    throw "Invalid correct answer: " + third;
                push(4, 2, 0);
                after = NextToken(p, true, false);
            } else {
                push(4, 6, 0);
            }
            if (after == "}")
                return;
            if (after != ",")
                throw "Comma should separate various solutions of the problem, but encountered: " + after;
            continue;
        }
        if (from.size() < 2)
            throw "Invalid correct answer ('from' element): " + token;
        const std::string fromField = from.size() >= 3 ? from.substr(1) : from;
        const int fromIndex = fromField.size() == 2 ? FieldOfText(fromField) : -1;
        if (fromIndex < 0)
            throw "Invalid correct answer ('from' element): " + token;
        const std::string separator = NextToken(p, true, false);
        if (separator != "-" && separator != ":")
            throw std::string("Hyphen expected to separate correct answer elements");
        const std::string toToken = NextIdentifier(p);
        const std::string to = Upper(toToken);
        const int toIndex = to.size() == 2 || to.size() == 3 ? FieldOfText(to) : -1;
        if (toIndex < 0)
            throw "Invalid correct answer ('to' element): " + toToken;
        const uint8_t promotion = to.size() == 3 ? FigureLetterToType(to[2]) : 0;
        // A pawn promotes to a queen, rook, bishop or knight; no move text has another letter.
        if (promotion == FIGURE_PAWN || promotion == FIGURE_KING)
            throw "Invalid correct answer ('to' element): " + toToken;
        push(static_cast<uint8_t>(fromIndex), static_cast<uint8_t>(toIndex), promotion);
    }
}

// Whether the figure on the move's from field has that move (promotion included); the
// make-move routines take the geometry on trust.
bool IsGeneratedMove(const TChessboard& board, const TMove& move, bool bWhite)
{
    if (move.m_cFrom >= 64 || move.m_cTo >= 64)
        return false;
    TMove moves[MAX_MOVES];
    const uint8_t count = bWhite ? board.GenerateWhiteFigureMoves(move.m_cFrom, moves)
                                 : board.GenerateBlackFigureMoves(move.m_cFrom, moves);
    for (uint8_t i = 0; i < count; ++i)
        if (AreMovesEqual(moves[i], move))
            return true;
    return false;
}

// The MOVES clause: the moves from the initial position, each made on the position stack.
// Returns the token after the last move.
std::string ReadMovesClause(TChessProblem& problem, const char*& p)
{
    if (NextToken(p, true, false) != ":")
        throw std::string("Colon expected after Moves section start.");
    TChessboard& start = *problem.m_pStartChessboard;
    problem.m_shPlies = 255;
    start.m_shPliesLeft = start.m_shPliesAtRoot = 255;
    SetInitialPosition(start);
    start.RecountAndValidate(true);

    TChessboard* board = &start;
    bool bWhite = true;
    int count = 0;
    TMove move{};
    for (const char* before = p; ParseMoveLexems(p, move, bWhite); before = p) {
        ++count;
        // Each move takes one ply of the stack the start board's plies give.
        if (board->m_shPliesLeft == 0)
            throw "Too many moves: at most " + std::to_string(start.m_shPliesAtRoot) + " can be played";
        bool bMade = false;
        TChessboard* next = nullptr;
        if (IsGeneratedMove(*board, move, bWhite)) {
            next = board->CopyToNextSlot();
            if (bWhite) {
                bMade = next->MakeWhiteMove<true>(move);
            } else {
                const int8_t result = next->MakeBlackMove<false, true>(move);
                bMade = result == 1;
                // A drawn-material verdict leaves the slot half-made: the move is legal, so it
                // is made again in full by the replay copy, which gives no verdicts.
                if (result == -1) {
                    next = board->CopyToNextSlot();
                    bMade = next->MakeBlackMoveOfVariant(move, false) == 1;
                }
            }
        }
        if (!bMade || next->m_shPliesLeft + 1 != board->m_shPliesLeft) {
            std::string text(before, p);
            throw "Illegal move " + std::to_string(count) + " in the moves list: " + TrimSpaces(text);
        }
        board = next;
        bWhite = !bWhite;
    }
    problem.m_pCurrentChessboard = board;
    return NextToken(p, true, false);
}

// The fields of a whole FEN after its placement (side to move, castling, en passant and the two
// counters): the words on the placement's line when the first is a side letter, up to the
// closing bracket or the next clause.
std::vector<std::string> ReadFenFields(const char*& p)
{
    std::vector<std::string> fields;
    const char* look = p;
    const std::string side = ReadFenText(look);
    if (side != "w" && side != "b")
        return fields;
    fields.push_back(side);
    p = look;
    for (;;) {
        look = p;
        const std::string word = ReadFenText(look);
        const char* after = look;
        while (*after == ' ' || *after == '\t')
            ++after;
        if (word.empty() || word[0] == '}' || word.find(':') != std::string::npos || *after == ':')
            return fields;
        fields.push_back(word);
        p = look;
    }
}

void ReadBody(TChessProblem& problem, const char*& p, bool bUtf8)
{
    TChessboard& start = *problem.m_pStartChessboard;
    std::string id = Upper(NextIdentifier(p));

    if (IsOneOf(id, {"D", "DESC", "DESCRIPTION"})) {
        if (NextToken(p, true, false) != ":")
            throw std::string("Colon ':' expected after description identifier.");
        const char* end = p;
        while (*end && *end != '\n')
            ++end;
        std::string line(p, end);
        // A lone CR inside the line reads as a blank, the form the writer gives it.
        std::replace(line.begin(), line.end(), '\r', ' ');
        // Decoded before the cursor leaves the line, which a fault names.
        problem.m_sDescription = DecodeProblemText(TrimSpaces(line), bUtf8);
        p = *end ? end + 1 : end;
        id = Upper(NextIdentifier(p));
    }

    std::string token;
    if (IsOneOf(id, {"W", "WH", "WHITE"})) {
        if (NextToken(p, true, false) != ":")
            throw std::string("Colon ':' expected after white figures identifier.");
        do {
            PlaceListedFigure(start, NextIdentifier(p), true);
            token = NextToken(p, true, false);
        } while (token == ",");
        if (!IsOneOf(Upper(token), {"B", "BL", "BLACK"}))
            throw std::string("Black figures identifier expected (B, BL or BLACK).");
        if (NextToken(p, true, false) != ":")
            throw std::string("Colon expected after black figures identifier.");
        if (IsClosingBracketNext(p)) {
            token = NextToken(p, true, false);
        } else {
            do {
                PlaceListedFigure(start, NextIdentifier(p), false);
                token = NextToken(p, true, false);
            } while (token == ",");
        }
    } else if (id == "FEN") {
        if (NextToken(p, true, false) != ":")
            throw std::string("Colon ':' expected after FEN identifier.");
        const std::string fen = ReadFenText(p);
        bool bCastlingDenied = false, bEnPassantGiven = false;
        if (fen.empty() || !start.ReadFEN(fen.c_str(), bCastlingDenied, bEnPassantGiven))
            throw std::string("Improper FEN code");
        const std::string fault = FENFieldsFault(start, ReadFenFields(p));
        if (!fault.empty())
            throw fault;
        token = NextToken(p, true, false);
    } else {
        throw std::string("White figures identifier expected (W, WH or WHITE).");
    }

    if (Upper(token) == "MOVES") {
        // The moves replace the position and the plies: a stipulation would lose both.
        if (problem.m_cProblemType != PROBLEM_NO_STIPULATION)
            throw std::string("A Moves clause belongs only to a problem without stipulation.");
        token = ReadMovesClause(problem, p);
    }

    problem.m_shOptions &= static_cast<uint16_t>(~OPTION_ANSWER_GIVEN);
    problem.m_vAnswer.clear();
    const std::string keyword = Upper(token);
    TUniqueMoveVector<TMove>* moves = nullptr;
    if (IsOneOf(keyword, {"SOLUTION", "ANSWER", "A"})) {
        problem.m_shOptions |= OPTION_ANSWER_GIVEN;
        moves = &problem.m_vAnswer;
    } else if (keyword == "EXPECTEDSORTWHITEMOVES" || keyword == "SWM") {
        problem.m_shOptions |= OPTION_EXPECTED_SORT_GIVEN;
        moves = &problem.m_vExpectedSortWhiteMoves;
    } else if (keyword == "EXPECTEDSORTWHITEMOVESONLY") {
        problem.m_shOptions |= OPTION_EXPECTED_SORT_GIVEN | OPTION_EXPECTEDSORTWHITEMOVESONLY;
        moves = &problem.m_vExpectedSortWhiteMoves;
    }
    if (moves) {
        if (NextToken(p, true, false) != ":")
            throw std::string("Colon expected after correct answer identifier.");
        ReadAnswerMoves(p, *moves);
    } else if (token != "}") {
        throw std::string("Closing bracket expected.");
    }
}

// Runs the reading of a special comment line just read; when it fails, the cursor goes back to
// that line, so that the error names it and not the line after.
template <class TRead>
auto OnLineOf(const std::string& token, const char*& p, const TRead& read)
{
    try {
        return read();
    } catch (...) {
        p -= token.size() + (p[-1] == '\n' ? 1 : 0);
        throw;
    }
}

// The collection keys problems by a signed 32-bit number.
constexpr uint32_t MAX_PROBLEM_NUMBER = INT32_MAX;

void ReadProblemUnchecked(TChessProblem& problem, const char*& p, bool bUtf8, const TDefaultOptions& defaults,
                          bool& bNumberRead)
{
    const std::string numberText = NextIdentifier(p);
    uint32_t number = 0;
    if (!ReadDecimal(numberText, MAX_PROBLEM_NUMBER, number))
        throw "Invalid problem number (0 to " + std::to_string(MAX_PROBLEM_NUMBER) + " expected): " + numberText;
    problem.m_nNumber = number;
    bNumberRead = true;

    // Special comment lines count from here on, also for a problem without stipulation, so
    // that the tag, variant and sort-indication lines the writer puts after its number read back.
    std::string token = NextToken(p, true, true);
    bool bSelfmate = false;
    if (token == "s") {
        const char* after = p;
        if (NextToken(after, true, true) == "#") {
            bSelfmate = true;
            token.assign(1, '#');
            p = after;
        }
    }
    TChessboard& start = *problem.m_pStartChessboard;
    if (token == "#") {
        const std::string count = NextIdentifier(p);
        // The plies must fit the 600 boards of the position stack.
        const int32_t limit = bSelfmate ? MAX_STIPULATION_MOVES - 1 : MAX_STIPULATION_MOVES;
        if (count.find_first_not_of("0123456789") != std::string::npos)
            throw "Invalid number of moves: " + count;
        uint32_t moves = 0;
        if (!ReadDecimal(count, static_cast<uint32_t>(limit), moves) || moves < 1)
            throw "Number of moves out of range (1 to " + std::to_string(limit) + "): " + count;
        const uint16_t plies = static_cast<uint16_t>(bSelfmate ? 2 * moves + 1 : 2 * moves - 1);
        problem.m_cProblemType = bSelfmate ? PROBLEM_SELFMATE : PROBLEM_MATE;
        problem.m_shPlies = plies;
        problem.m_shSolvePlies = static_cast<int16_t>(plies);
        start.m_shPliesLeft = start.m_shPliesAtRoot = plies;
        const auto found = defaults.find(static_cast<int32_t>(moves));
        if (found != defaults.end())
            for (const std::string& word : found->second) {
                if (Upper(word) != "ALLSOLUTIONS")
                    throw "Unrecognizable option: " + word;
                problem.m_shOptions |= OPTION_ALLSOLUTIONS;
            }
        token = NextToken(p, true, true);
    } else {
        problem.m_cProblemType = PROBLEM_NO_STIPULATION;
        problem.m_shPlies = 255;
        problem.m_shSolvePlies = 255;
        start.m_shPliesLeft = start.m_shPliesAtRoot = 255;
    }

    ReadOptions(problem, p, token);

    if (CutAtCR(token) == "//#TAGS") {
        for (token = NextToken(p, true, true); StartsWith(token, "//#"); token = NextToken(p, true, true)) {
            const std::wstring tag =
                OnLineOf(token, p, [&] { return DecodeProblemText(CutAtCR(token).substr(3), bUtf8); });
            problem.m_setTags.insert(tag);
            g_setAllTags.insert(tag);
        }
    }
    if (CutAtCR(token) == "//!VARIANTS") {
        for (token = NextToken(p, true, true); StartsWith(token, "//!"); token = NextToken(p, true, true)) {
            const std::string line = CutAtCR(token);
            if (line == "//!ENDVARIANTS") {
                token = NextToken(p, true, true);
                break;
            }
            TVariant variant;
            OnLineOf(token, p, [&] { ParseVariantLine(variant, DecodeProblemText(line.substr(3), bUtf8), false); });
            problem.m_mapVariants[variant.m_sName] = variant;
        }
    }
    if (StartsWith(token, "//@SortIndications: ")) {
        ParseSortIndications(problem.m_mapSortIndications, CutAtCR(token).substr(20));
        token = NextToken(p, true, true);
    }
    if (token != "{")
        throw std::string("Opening bracket expected.");

    ReadBody(problem, p, bUtf8);

    start.TryRecountAndValidate(true);
}

class TCollectionLock {
public:
    TCollectionLock() { g_csProblemCollection.Enter(); }
    ~TCollectionLock() { Release(); }
    void Release()
    {
        if (m_bHeld)
            g_csProblemCollection.Leave();
        m_bHeld = false;
    }

private:
    bool m_bHeld = true;
};

// A problem whose number could not be read is named by its place in the file.
std::string ProblemPrefix(const TChessProblem& problem, bool bNumberRead, uint32_t nOrdinal)
{
    if (!bNumberRead)
        return "Error parsing the problem at position " + std::to_string(nOrdinal) + " in the file: ";
    return "Error parsing problem " + std::to_string(problem.m_nNumber) + ": ";
}

// The first character at or after the cursor that is no blank or line end.
const char* SkipBlanks(const char* p)
{
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
        ++p;
    return p;
}

// The line (from 1) that the cursor stands in.
int LineAt(const std::string& text, const char* at)
{
    const char* begin = text.c_str();
    if (!at || at < begin || at > begin + text.size())
        return 0;
    return 1 + static_cast<int>(std::count(begin, at, '\n'));
}

} // namespace

const char* ReadProblemFilePrelude(const std::string& content, std::string& text, bool& bUtf8, TDefaultOptions& defaults,
                                   const char** errorAt)
{
    // The lexer ends at a NUL byte: one inside the file would hide everything after it.
    const std::size_t nul = content.find('\0');
    if (nul != std::string::npos)
        throw "Unexpected NUL byte in line " +
              std::to_string(1 + std::count(content.begin(), content.begin() + static_cast<std::ptrdiff_t>(nul), '\n')) +
              " (a problem file holds text only)";
    // Line ends CR LF read as LF.
    text.clear();
    text.reserve(content.size());
    for (std::size_t i = 0; i < content.size(); ++i)
        if (content[i] != '\r' || i + 1 >= content.size() || content[i + 1] != '\n')
            text += content[i];

    const char* p = text.c_str();
    // A byte-order mark (as some editors write) says UTF-8 like the encoding line.
    const bool bByteOrderMark = std::strncmp(p, "\xEF\xBB\xBF", 3) == 0;
    if (bByteOrderMark)
        p += 3;
    // The encoding line.
    const char* q = p;
    while (*q == ' ' || *q == '\t')
        ++q;
    bUtf8 = std::strncmp(q, "UTF-8", 5) == 0;
    if (bUtf8)
        p = q + 5;
    bUtf8 = bUtf8 || bByteOrderMark;

    if (errorAt)
        *errorAt = SkipBlanks(p);
    while (ReadDefaultClause(p, defaults))
        if (errorAt)
            *errorAt = SkipBlanks(p);
    return p;
}

void ReadProblemsAfterPrelude(const char* cursor, bool bUtf8, const TDefaultOptions& defaults,
                              const std::function<void(std::unique_ptr<TChessProblem>)>& onProblem,
                              const std::function<void(const std::exception_ptr&)>& onError, const char** errorAt)
{
    const char* p = cursor;
    for (uint32_t ordinal = 1;; ++ordinal) {
        // Where errors are taken the text may hold no problem at all.
        if (ordinal > 1 || onError) {
            const char* look = p;
            if (errorAt)
                *errorAt = SkipBlanks(p);
            bool bEnd = false;
            try {
                bEnd = NextToken(look, false, false).empty();
            } catch (...) {
                // An open comment leaves the cursor on its "/*": that line is named.
                if (errorAt && look != p)
                    *errorAt = look;
                if (!onError)
                    throw;
                // ReadProblem meets the lexical error again and reports it as the problem's.
            }
            if (bEnd)
                break;
        }
        auto problem = std::make_unique<TChessProblem>();
        const char* start = p;
        if (errorAt)
            *errorAt = SkipBlanks(p);
        try {
            p = ReadProblem(*problem, p, bUtf8, defaults, ordinal, errorAt);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (...) {
            if (!onError)
                throw;
            onError(std::current_exception());
            // The problem's body ends at the first "}" after its "{".
            const char* open = std::strchr(start, '{');
            const char* close = open ? std::strchr(open, '}') : nullptr;
            p = close ? close + 1 : start + std::strlen(start);
            continue;
        }
        onProblem(std::move(problem));
    }
}

std::atomic<int32_t> g_nProblemsReadSoFar{0};

void ReadProblemFileText(const std::string& content, TChessProblemCollection& collection, int* errorLine)
{
    g_nProblemsReadSoFar.store(0, std::memory_order_relaxed);
    std::string text;
    bool bUtf8 = false;
    TDefaultOptions defaults;
    // Where an error is reported: the start of what is being read, or where reading stopped.
    const char* errorAt = nullptr;
    // A number met again: the problem waits here and gets a free number once the file's
    // own numbers are all known, so that a save keeps both.
    std::vector<std::unique_ptr<TChessProblem>> repeated;
    const auto placeRepeated = [&] {
        TCollectionLock lock;
        for (std::unique_ptr<TChessProblem>& problem : repeated) {
            const int32_t number = FindFreeProblemNumber(collection.m_mapProblems);
            collection.m_vReadNotes.push_back(RepeatedProblemNumberNote(problem->m_nNumber, number));
            std::printf("%s\n", collection.m_vReadNotes.back().c_str());
            problem->m_nNumber = static_cast<uint32_t>(number);
            collection.m_mapProblems[number] = problem.release();
        }
        repeated.clear();
    };
    try {
        const char* p = ReadProblemFilePrelude(content, text, bUtf8, defaults, &errorAt);
        const auto add = [&](std::unique_ptr<TChessProblem> problem) {
            const int32_t number = static_cast<int32_t>(problem->m_nNumber);
            RenameMainVariantForLanguage(problem->m_mapVariants, g_ProgramOptions.LanguageId);
            TCollectionLock lock;
            if (collection.m_mapProblems.count(number)) {
                lock.Release();
                repeated.push_back(std::move(problem));
            } else {
                collection.m_mapProblems[number] = problem.release();
                lock.Release();
            }
            std::printf("Problem %d read from file.\n", number);
            g_nProblemsReadSoFar.fetch_add(1, std::memory_order_relaxed);
        };
        ReadProblemsAfterPrelude(p, bUtf8, defaults, add, nullptr, &errorAt);
        placeRepeated();
    } catch (...) {
        // The problems read before the error stay, those met again among them as well.
        try {
            placeRepeated();
        } catch (...) {
        }
        if (errorLine && errorAt)
            *errorLine = LineAt(text, errorAt);
        throw;
    }
}

void SplitAtSpaces(const std::string& text, std::vector<std::string>& pieces)
{
    pieces.clear();
    SplitString(text, ' ', pieces);
    if (pieces.size() > 1 && pieces.back().empty() && !text.empty() && text.back() == ' ' &&
        (text.size() < 2 || text[text.size() - 2] != ' '))
        pieces.pop_back();
}

int32_t FindSpecialHeuristicByName(const std::string& name)
{
    for (int b = 0; b < 32; ++b) {
        const uint32_t bit = uint32_t{1} << b;
        const char* known = GetSpecialHeuristicName(bit);
        if (std::strcmp(known, "...") != 0 && ::strcasecmp(known, name.c_str()) == 0)
            return static_cast<int32_t>(bit);
    }
    return -1;
}

void ParseSetOfFields(TSmallFieldSet& out, const std::string& text)
{
    const auto fail = [&text]() { throw "Error in ParseSetOfFields: " + text; };
    const auto isSeparator = [](char c) {
        return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == static_cast<char>(0xA0) || c == ',';
    };
    const auto isLetter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    const auto isDigit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    std::size_t i = 0;
    while (i < text.size() && isSeparator(text[i]))
        ++i;
    while (i < text.size()) {
        if (!isLetter(text[i]) || i + 1 >= text.size() || !isDigit(text[i + 1]))
            fail();
        int field;
        try {
            field = String2Field(text.substr(i, 2).c_str());
        } catch (...) {
            fail();
        }
        i += 2;
        if (!out.Contains(static_cast<uint8_t>(field))) {
            if (out.m_cCount >= 23)
                fail();
            out.Add(static_cast<uint8_t>(field));
        }
        if (i < text.size() && isSeparator(text[i])) {
            while (i < text.size() && isSeparator(text[i]))
                ++i;
            if (i == text.size())
                fail();
        }
    }
}

bool ReadDefaultClause(const char*& cursor, TDefaultOptions& defaults)
{
    const char* p = cursor;
    const std::string token = CutAtCR(NextToken(p, true, true));
    if (!StartsWith(token, "//!default"))
        return false;
    std::vector<std::string> pieces;
    SplitAtSpaces(token, pieces);
    if (pieces.size() != 3)
        throw std::string("Incorrect 'default' clause.");
    uint32_t moves = 0;
    if (pieces[1].empty() || pieces[1][0] != '#' || !ReadDecimal(pieces[1].substr(1), INT32_MAX, moves) || moves == 0)
        throw std::string("Error in 'default' clause.");
    defaults[static_cast<int32_t>(moves)].insert(pieces[2]);
    cursor = p;
    return true;
}

const char* ReadProblem(TChessProblem& problem, const char* cursor, bool bUtf8, const TDefaultOptions& defaults,
                        uint32_t nOrdinal, const char** errorAt)
{
    const char* p = cursor;
    bool bNumberRead = false;
    try {
        ReadProblemUnchecked(problem, p, bUtf8, defaults, bNumberRead);
    } catch (const std::string& message) {
        if (errorAt)
            *errorAt = p;
        // A message may quote a token of the file: a stray byte in it is shown as its value.
        throw ProblemPrefix(problem, bNumberRead, nOrdinal) + EscapeInvalidUtf8(message);
    } catch (const std::wstring& message) {
        if (errorAt)
            *errorAt = p;
        throw NarrowToWide(ProblemPrefix(problem, bNumberRead, nOrdinal)) + message;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        if (errorAt)
            *errorAt = p;
        throw ProblemPrefix(problem, bNumberRead, nOrdinal) + EscapeInvalidUtf8(error.what());
    }
    return p;
}

void ReadProblemFile(const std::wstring& path, TChessProblemCollection& collection, bool bCreateIfMissing)
{
    std::wstring file = path;
    if (g_ProgramOptions.CommentCompatibilityMode) {
        SetCommentTwinSuffix(file, true);
        // Without its twin the plain file is read: a sample in its place would hide it.
        std::wstring plain = path;
        SetCommentTwinSuffix(plain, false);
        if (!GetFileAttributes(WideToNarrow(file)).m_bExists && FileExists(plain))
            file = plain;
    }
    const std::string name = WideToNarrow(file);
    std::string text;
    std::string error = ReadWholeFile(name, text);
    if (!error.empty() && bCreateIfMissing) {
        const TFileAttributes attributes = GetFileAttributes(name);
        if (!attributes.m_bExists || attributes.m_bDirectory) {
            CreateSampleProblemFile(file, 2);
            error = ReadWholeFile(name, text);
        }
    }
    // These name the file already.
    if (!error.empty())
        throw NarrowToWide(error);
    int line = 0;
    const auto where = [&] {
        return "\nwhen loading file " + name + (line > 0 ? ", line " + std::to_string(line) : std::string());
    };
    try {
        ReadProblemFileText(text, collection, &line);
    } catch (const std::string& message) {
        throw message + where();
    } catch (const std::wstring& message) {
        throw message + NarrowToWide(where());
    } catch (const std::bad_alloc&) {
        // What was read goes: the message itself needs memory, and no part of the file is kept
        // as if it were the whole.
        collection.Clear();
        collection.m_vReadNotes.clear();
        throw "Cannot allocate memory\nwhen loading file " + name;
    } catch (const std::exception& e) {
        throw e.what() + where();
    }
}
