/*
 * Converts fields, moves and figure types to and from short ASCII text, and picks user-visible
 * wording by language. A board's last move is first compared with the previous position to find
 * the moving figure and whether it captured, and Move2String then writes the text. String2Move
 * goes the other way and hands over its result only when the whole text has been accepted. Parsing
 * faults are reported by two kinds of exception, ChessException and a plain std::string, so a
 * caller has to be ready for both.
 */
#include "board/text.h"

#include "board/chess_exception.h"
#include "board/chessboard.h"
#include "board/text_utils.h"
#include "platform/program_options.h"
#include "platform/relaxed.h"

#include <cstring>

namespace {

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
char ToUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char ToLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// A file letter and a rank digit as a field; -1 when they name no field of the board.
int ReadField(char file, char rank)
{
    // Both cases of the letter are accepted. Letters past H fall out by range: 'i' gives 8 and is
    // refused.
    const int f = ToUpperAscii(file) - 'A';
    const int r = rank - '1';
    if (f < 0 || f > 7 || r < 0 || r > 7)
        return -1;
    return f + 8 * r;
}

} // namespace

std::string Field2String(unsigned field, const char* fallback)
{
    // The parameter is unsigned, so a field of -1 arrives as a huge number and also gets the
    // fallback.
    if (field >= 64)
        return fallback ? std::string(fallback) : std::string();
    return {static_cast<char>('A' + FileOf(static_cast<int>(field))), static_cast<char>('1' + RankOf(static_cast<int>(field)))};
}

int String2Field(const char* text)
{
    // An empty text stands in for null so that the error message below can still be built from it.
    if (text == nullptr)
        text = "";
    const char file = ToLowerAscii(text[0]);
    // The second character is read only when the first is not the terminator. Anything after the
    // second is ignored.
    const char rank = file ? text[1] : '\0';
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8')
        throw std::string("Error in String2Field() ") + text;
    return (file - 'a') + 8 * (rank - '1');
}

void Move2String(const TMove& move, char* buffer, uint8_t figure, bool bCapture)
{
    // Tested before the range check, so two equal fields give "-" even when they lie off the
    // board.
    if (move.m_cFrom == move.m_cTo) {
        std::strcpy(buffer, "-");
        return;
    }
    if (move.m_cFrom >= 64 || move.m_cTo >= 64) {
        buffer[0] = '\0';
        return;
    }
    const uint8_t promotion = move.m_cPromotion & FIGURE_TYPE_MASK;
    const uint8_t type = figure & FIGURE_TYPE_MASK;
    // Castling is recognised from the king's step alone; no rook is looked at, since only the move
    // and the figure code are known here.
    if (promotion == 0 && type == FIGURE_KING && IsCastlingKingStep(move.m_cFrom, move.m_cTo)) {
        std::strcpy(buffer, FileOf(move.m_cTo) == 6 ? "0-0" : "0-0-0");
        return;
    }
    char* out = buffer;
    // A promotion gets no leading letter, whatever figure was passed. The text therefore has a
    // letter in front or behind but not both, which keeps it to six characters plus the
    // terminator.
    if (promotion == 0 && type != FIGURE_PAWN)
        *out++ = TypeLetter(type);
    *out++ = static_cast<char>('a' + FileOf(move.m_cFrom));
    *out++ = static_cast<char>('1' + RankOf(move.m_cFrom));
    *out++ = bCapture ? ':' : '-';
    *out++ = static_cast<char>('a' + FileOf(move.m_cTo));
    *out++ = static_cast<char>('1' + RankOf(move.m_cTo));
    if (promotion != 0)
        *out++ = PromotionLetter(promotion);
    *out = '\0';
}

void String2Move(TMove& move, const char* text, bool bWhite)
{
    if (text == nullptr || text[0] == '\0')
        throw ChessException("Empty string");
    std::string s(text);
    if (s.front() == ' ' || s.back() == ' ')
        s = TrimSpaces(s);

    // Filled in aside and assigned at the end, so an exception on the way leaves the caller's move
    // as it was.
    TMove result{};
    if (s == "0-0" || s == "0-0-0") {
        const int rank = bWhite ? 0 : 7;
        result.m_cFrom = FieldOf(4, rank);
        result.m_cTo = FieldOf(s.size() == 3 ? 6 : 2, rank);
        move = result;
        return;
    }

    // The trailing letter must go before the length is judged. "e7-e8Q" and "Ng1-f3" both have six
    // characters: the first shrinks to five and starts at 0, the second ends in a digit, stays at
    // six and starts at 1. A text of blanks only is empty by now, hence the test for zero.
    std::size_t length = s.size();
    if (length > 0 && IsAsciiLetter(s[length - 1])) {
        result.m_cPromotion = FigureLetterToType(s[length - 1]);
        --length;
    }
    std::size_t start = 0;
    if (length == 6)
        start = 1; // the figure letter in front
    else if (length != 5)
        throw ChessException("Improper string length");

    // Exactly five characters remain from here. The middle one is not examined, so "d5:e6" and
    // "d5-e6" read alike, and neither is a leading figure letter.
    const char* p = s.c_str() + start;
    if (!IsAsciiLetter(p[0]) || !IsAsciiLetter(p[3]) || !IsAsciiDigit(p[1]) || !IsAsciiDigit(p[4]))
        throw ChessException("Improper full description of move");
    const int from = ReadField(p[0], p[1]);
    const int to = ReadField(p[3], p[4]);
    // A letter beyond h or a rank 0 or 9 would make a field off the board.
    if (from < 0 || to < 0)
        throw ChessException("Improper full description of move");
    result.m_cFrom = static_cast<uint8_t>(from);
    result.m_cTo = static_cast<uint8_t>(to);
    move = result;
}

uint8_t FigureLetterToType(char letter)
{
    switch (ToUpperAscii(letter)) {
    case 'B':
    case 'G': return FIGURE_BISHOP;
    case 'H':
    case 'Q': return FIGURE_QUEEN;
    case 'K': return FIGURE_KING;
    case 'N':
    case 'S': return FIGURE_KNIGHT;
    case 'P': return FIGURE_PAWN;
    case 'R':
    case 'W': return FIGURE_ROOK;
    default: throw std::string("Unknown figure letter: ") + letter;
    }
}

std::wstring GetModelMateSuffix(int kind)
{
    if (kind == 0 || kind == 1)
        return {};
    // Kinds other than 0, 1 and 3 all get the model mate text.
    if (kind == 3)
        return SelectTextByLanguage(L" mat idealny", L" ideal mate", L" ідеальний мат");
    return SelectTextByLanguage(L" mat wzorowy", L" model mate", L" зразковий мат");
}

const wchar_t* SelectTextByLanguage(const wchar_t* polish, const wchar_t* english, const wchar_t* ukrainian)
{
    // The language is read on each call, so a changed setting shows in the next text. The result
    // is one of the pointers passed in, not a copy.
    switch (RelaxedLoad(g_ProgramOptions.LanguageId)) {
    case 0: return polish;
    case 2: return ukrainian;
    default: return english;
    }
}

const wchar_t* ErrorOccurredCaption()
{
    return SelectTextByLanguage(L"Wystąpił błąd", L"An error occurred", L"Сталася помилка");
}

void TChessboard::FormatLastMove(char* buffer) const
{
    const TMove& move = m_LastMove;
    // Such fields must not index the board; Move2String turns them into "-" or an empty text.
    if (move.m_cFrom >= 64 || move.m_cTo >= 64) {
        Move2String(move, buffer, 0, false);
        return;
    }
    uint8_t figure = m_cFields[move.m_cTo];
    bool bCapture = false;
    if (m_pPrevious) {
        // The figure comes from the position before the move, because after a promotion the target
        // field no longer holds the pawn.
        figure = m_pPrevious->m_cFields[move.m_cFrom];
        const uint8_t now = m_cFields[move.m_cTo];
        // The second test catches en passant: in d5:e6 the field e6 was empty, but the pawn
        // changed its file. A capturing promotion is found by the first test.
        bCapture = m_pPrevious->m_cFields[move.m_cTo] != 0 ||
                   ((now & FIGURE_PAWN) && FileOf(move.m_cFrom) != FileOf(move.m_cTo));
    }
    Move2String(move, buffer, figure, bCapture);
}

std::pair<TMove, std::string> TChessboard::GetLastMoveWithText() const
{
    char buffer[MOVE_TEXT_SIZE];
    FormatLastMove(buffer);
    return {m_LastMove, std::string(buffer)};
}

char TypeLetter(uint8_t type)
{
    switch (type) {
    case FIGURE_KING: return 'K';
    case FIGURE_BISHOP: return 'B';
    case FIGURE_ROOK: return 'R';
    case FIGURE_QUEEN: return 'Q';
    case FIGURE_KNIGHT: return 'N';
    default: return 'E';
    }
}

char PromotionLetter(uint8_t type)
{
    return type == FIGURE_PAWN ? ' ' : TypeLetter(type);
}
