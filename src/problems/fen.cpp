/*
 * Writes a board as FEN text and reads such text back. Writing goes through BuildFEN, which adds
 * the other five fields unless only the placement is wanted. Reading goes through ParsePlacement,
 * which fills a plain array, so ReadFEN touches the board only after the text has parsed and
 * restores it when validation throws. The words after the placement never change the board:
 * ReadFEN turns them into two flags, and FENFieldsFault judges them against a board that must
 * already hold the position. One table of castling rules serves both directions.
 */
#include "problems/fen.h"

#include "board/castling_rule.h"
#include "board/text.h"
#include "board/text_utils.h"

#include <cstring>
#include <vector>

namespace {

// One bit for each castling, so a set fits a byte and "permitted & ~granted" gives what the first
// set has and the second lacks.
constexpr uint8_t CASTLING_WHITE_KING_SIDE = 1;
constexpr uint8_t CASTLING_WHITE_QUEEN_SIDE = 2;
constexpr uint8_t CASTLING_BLACK_KING_SIDE = 4;
constexpr uint8_t CASTLING_BLACK_QUEEN_SIDE = 8;
constexpr uint8_t ALL_CASTLINGS = 15;

// Ties a castling's bit and letter to the figures it needs. Fields count from 0 for a1 to 63 for
// h8, so 4 is e1 and 60 is e8.
struct TCastlingRule {
    uint8_t m_cBit;
    char m_cLetter;
    uint8_t m_cKingField;
    uint8_t m_cKing;
    uint8_t m_cRookField;
    uint8_t m_cRook;
};

// In the order the letters are written.
constexpr TCastlingRule CASTLING_RULES[4] = {
    {CASTLING_WHITE_KING_SIDE, 'K', 4, WHITE_KING, 7, WHITE_ROOK},
    {CASTLING_WHITE_QUEEN_SIDE, 'Q', 4, WHITE_KING, 0, WHITE_ROOK},
    {CASTLING_BLACK_KING_SIDE, 'k', 60, BLACK_KING, 63, BLACK_ROOK},
    {CASTLING_BLACK_QUEEN_SIDE, 'q', 60, BLACK_KING, 56, BLACK_ROOK},
};

// The castlings the position permits: the king on its field, and the shared rule for king and
// rook at home since the root board.
uint8_t PermittedCastlings(const TChessboard& board)
{
    // StartCastlings below looks at the current fields alone, which is enough for a start position
    // but not after moves.
    uint8_t permitted = 0;
    for (const TCastlingRule& rule : CASTLING_RULES)
        if (board.m_cFields[rule.m_cKingField] == rule.m_cKing &&
            AreCastlingFiguresAtHome(board, rule.m_cKingField, rule.m_cRookField, rule.m_cRook))
            permitted |= rule.m_cBit;
    return permitted;
}

// The field passed over by the last move when it was a two-field step of a pawn of the side
// not to move; -1 otherwise. A root board has none.
int EnPassantField(const TChessboard& board)
{
    if (!board.m_pPrevious)
        return -1;
    const int from = board.m_LastMove.m_cFrom;
    const int to = board.m_LastMove.m_cTo;
    // A field number of 64 or more is no board field; leaving here keeps the reads of m_cFields
    // below in range.
    if (from >= 64 || to >= 64)
        return -1;
    // Black's e7 to e5 goes from 52 to 36, a difference of 16, and gives 44, which is e6. White's
    // e2 to e4 goes from 12 to 28 and gives 20, e3. Whether a pawn stands ready to capture is not
    // asked.
    if (board.IsWhiteToMove())
        return board.m_cFields[to] == BLACK_PAWN && from - to == 16 ? to + 8 : -1;
    return board.m_cFields[to] == WHITE_PAWN && to - from == 16 ? from + 8 : -1;
}

// The type bits choose the letter and the black bit its case. A type outside the six figures is
// written as "E" or "e".
char FigureLetter(uint8_t code)
{
    char letter;
    switch (code & FIGURE_TYPE_MASK) {
    case FIGURE_KING: letter = 'K'; break;
    case FIGURE_PAWN: letter = 'P'; break;
    case FIGURE_BISHOP: letter = 'B'; break;
    case FIGURE_ROOK: letter = 'R'; break;
    case FIGURE_QUEEN: letter = 'Q'; break;
    case FIGURE_KNIGHT: letter = 'N'; break;
    default: letter = 'E'; break;
    }
    return (code & FIGURE_BLACK) ? static_cast<char>(letter - 'A' + 'a') : letter;
}

// FEN starts with rank 8, so the ranks run downwards. Empty fields are counted and written as one
// digit before the next figure or at the end of the rank: a lone black king on e8 gives "4k3".
std::string BuildFEN(const TChessboard& board, bool bPlacementOnly, uint16_t moveNumber)
{
    std::string text;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const uint8_t code = board.m_cFields[FieldOf(file, rank)];
            if (code == 0) {
                ++empty;
                continue;
            }
            if (empty)
                text += static_cast<char>('0' + empty);
            empty = 0;
            text += FigureLetter(code);
        }
        if (empty)
            text += static_cast<char>('0' + empty);
        if (rank > 0)
            text += '/';
    }
    if (bPlacementOnly)
        return text;

    text += board.IsWhiteToMove() ? " w " : " b ";
    const uint8_t permitted = PermittedCastlings(board);
    if (!permitted)
        text += '-';
    for (const TCastlingRule& rule : CASTLING_RULES)
        if (permitted & rule.m_cBit)
            text += rule.m_cLetter;
    const int enPassant = EnPassantField(board);
    text += ' ';
    if (enPassant < 0) {
        text += '-';
    } else {
        text += static_cast<char>('a' + FileOf(enPassant));
        text += static_cast<char>('1' + RankOf(enPassant));
    }
    // A moveNumber of 0 asks for the number to be worked out from the plies played: with 6 at the
    // root and 4 left it is (6 - 4) / 2 + 1 = 2. The half-move counter is written as 0 in every
    // case.
    const int number = moveNumber ? moveNumber : (board.m_shPliesAtRoot - board.m_shPliesLeft) / 2 + 1;
    text += " 0 " + std::to_string(number);
    return text;
}

// The castlings a start position permits: the search takes the position as its root, so king
// and rook on their fields are enough.
uint8_t StartCastlings(const TChessboard& board)
{
    uint8_t permitted = 0;
    for (const TCastlingRule& rule : CASTLING_RULES)
        if (board.m_cFields[rule.m_cKingField] == rule.m_cKing && board.m_cFields[rule.m_cRookField] == rule.m_cRook)
            permitted |= rule.m_cBit;
    return permitted;
}

// Letters come in table order whatever the set: 5 (1 and 4) gives "Kk", and an empty set gives
// "-".
std::string CastlingLetters(uint8_t castlings)
{
    std::string letters;
    for (const TCastlingRule& rule : CASTLING_RULES)
        if (castlings & rule.m_cBit)
            letters += rule.m_cLetter;
    return letters.empty() ? "-" : letters;
}

std::string Quoted(const std::string& word) { return '"' + word + '"'; }

// Reads the placement into fields; false for anything but eight ranks of eight fields.
bool ParsePlacement(const std::string& placement, uint8_t fields[64])
{
    // On failure fields may be partly written, so both callers pass a local array and copy it only
    // on success.
    if (placement.find('{') != std::string::npos || placement.find('/') == std::string::npos)
        return false;
    std::size_t i = 0;
    // Has no end condition of its own: the text's end leaves it at the bottom, and a "/" after the
    // eighth rank brings rank to -1 and is refused.
    for (int rank = 7;; --rank) {
        if (rank < 0)
            return false; // a ninth rank
        int file = 0;
        for (; i < placement.size() && placement[i] != '/'; ++i) {
            const char c = placement[i];
            if (c >= '1' && c <= '8') {
                // Keeps a run of empty fields within its rank: in "45" the 5 would reach 9 fields.
                if (file + (c - '0') > 8)
                    return false;
                for (int n = c - '0'; n > 0; --n)
                    fields[FieldOf(file++, rank)] = 0;
                continue;
            }
            // Only ASCII letters go on to FigureLetterToType, and whatever it throws means a
            // refused text. Upper case makes a white figure, lower case a black one.
            const bool bUpper = c >= 'A' && c <= 'Z';
            if ((!bUpper && !(c >= 'a' && c <= 'z')) || file >= 8)
                return false;
            uint8_t type;
            try {
                type = FigureLetterToType(c);
            } catch (...) {
                return false;
            }
            fields[FieldOf(file++, rank)] = static_cast<uint8_t>(type | (bUpper ? FIGURE_WHITE : FIGURE_BLACK));
        }
        // A rank that stops short is refused rather than filled up with empty fields.
        if (file != 8)
            return false;
        // The text may end only after the eighth rank, which is rank 0.
        if (i >= placement.size())
            return rank == 0;
        ++i; // the '/'
    }
}

} // namespace

// The buffer must have room for FEN_BUFFER_SIZE characters. A longer text is cut to one less, so
// the terminator always fits.
void TChessboard::WriteFEN(char* buffer, bool bPlacementOnly, uint16_t moveNumber) const
{
    const std::string text = BuildFEN(*this, bPlacementOnly, moveNumber);
    const std::size_t length = text.size() < FEN_BUFFER_SIZE ? text.size() : FEN_BUFFER_SIZE - 1;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

void TChessboard::GetFEN(std::string& out, bool bPlacementOnly) const
{
    out = BuildFEN(*this, bPlacementOnly, 0);
}

// The castling flag is cleared first, but bEnPassantGiven is only ever set to true, so the caller
// must initialise it. A null text gives false with the board untouched.
bool TChessboard::ReadFEN(const char* text, bool& bCastlingDenied, bool& bEnPassantGiven)
{
    bCastlingDenied = false;
    if (!text)
        return false;
    const std::string trimmed = TrimSpaces(text);
    std::string placement = trimmed;
    // A placement without further words denies nothing, so all castlings count as granted.
    uint8_t granted = ALL_CASTLINGS;
    bool bEnPassantField = false;
    const std::size_t blank = trimmed.find(' ');
    if (blank != std::string::npos) {
        placement = trimmed.substr(0, blank);
        // The castling letters are taken from anywhere after the placement, so a text with a
        // side field and no castling field grants none.
        granted = 0;
        std::vector<std::string> words;
        std::string word;
        // Runs one step past the end and treats that step as a blank, which stores the last word
        // too.
        for (std::size_t i = blank + 1; i <= trimmed.size(); ++i) {
            const char c = i < trimmed.size() ? trimmed[i] : ' ';
            for (const TCastlingRule& rule : CASTLING_RULES)
                if (c == rule.m_cLetter)
                    granted |= rule.m_cBit;
            if (c != ' ') {
                word += c;
            } else if (!word.empty()) {
                words.push_back(word);
                word.clear();
            }
        }
        // The en-passant field is the third word after the placement. Stored words are never
        // empty, so reading their first character is in range.
        bEnPassantField = words.size() >= 3 && words[2][0] != '-';
    }

    // Parsing into a local array leaves the board as it was when the placement is bad.
    uint8_t fields[64];
    if (!ParsePlacement(placement, fields))
        return false;

    // A position the validation refuses must not be left behind half-recounted.
    TChessboard saved;
    saved = *this;
    std::memcpy(m_cFields, fields, sizeof(fields));
    try {
        RecountAndValidate(true);
    } catch (...) {
        *this = saved;
        return false;
    }
    // Needs the new position in the board already. With king on e1, rooks on a1 and h1 and only
    // "K" granted, 3 & ~1 leaves 2, so the flag is set. Letters granted beyond what the position
    // permits are not reported here.
    if (PermittedCastlings(*this) & ~granted)
        bCastlingDenied = true;
    if (bEnPassantField)
        bEnPassantGiven = true;
    return true;
}

// Both flags are dropped: a text that denies a castling or names an en-passant field is still
// valid.
bool IsValidFEN(const std::string& text)
{
    TChessboard scratch(true);
    bool bCastlingDenied = false;
    bool bEnPassantGiven = false;
    return scratch.ReadFEN(text.c_str(), bCastlingDenied, bEnPassantGiven);
}

bool ReadFENPlacement(const std::string& text, uint8_t fields[64])
{
    const std::string trimmed = TrimSpaces(text);
    uint8_t read[64];
    // Without a blank, find gives npos and substr takes the whole text.
    if (!ParsePlacement(trimmed.substr(0, trimmed.find(' ')), read))
        return false;
    std::memcpy(fields, read, sizeof(read));
    return true;
}

// Several blanks in a row count as one separator, so no word is empty; a text with the placement
// alone gives an empty list.
std::vector<std::string> FENFieldWords(const std::string& text)
{
    std::vector<std::string> words;
    const std::string trimmed = TrimSpaces(text);
    std::size_t i = trimmed.find(' ');
    while (i != std::string::npos) {
        const std::size_t start = trimmed.find_first_not_of(' ', i);
        if (start == std::string::npos)
            break;
        i = trimmed.find(' ', start);
        words.push_back(trimmed.substr(start, i == std::string::npos ? std::string::npos : i - start));
    }
    return words;
}

// Checks the fields in their written order and returns the first fault. Missing fields are not
// faults, so a short list passes as far as it goes.
std::string FENFieldsFault(const TChessboard& board, const std::vector<std::string>& fields)
{
    // The placement is not in the list, so fields[5] is the seventh field of the text.
    if (fields.size() > 5)
        return "FEN has more than six fields: " + fields[5];
    if (!fields.empty() && fields[0] != "w") {
        if (fields[0] == "b")
            return "FEN side to move \"b\" is not supported: a problem is solved with White to move.";
        return "FEN side to move is invalid: " + fields[0];
    }
    if (fields.size() > 1) {
        const std::string& word = fields[1];
        uint8_t granted = 0;
        bool bValid = !word.empty();
        if (word != "-") {
            for (const char c : word) {
                uint8_t bit = 0;
                for (const TCastlingRule& rule : CASTLING_RULES)
                    if (c == rule.m_cLetter)
                        bit = rule.m_cBit;
                // An unknown letter has bit 0, and a repeated one is already in granted, so "KX"
                // and "KK" both fail. The order of the letters is free.
                bValid = bValid && bit && !(granted & bit);
                granted |= bit;
            }
        }
        if (!bValid)
            return "FEN castling field is invalid: " + word;
        // The two sets must be equal, and each direction has its own message: with 3 permitted,
        // "Kk" names a castling too many, while "K" leaves out the queen side.
        const uint8_t permitted = StartCastlings(board);
        if (granted & ~permitted)
            return "FEN castling field " + Quoted(word) + " names a castling the position does not permit.";
        if (permitted & ~granted)
            return "FEN castling field " + Quoted(word) + " is not supported: a problem allows every castling its position permits (" +
                   CastlingLetters(permitted) + ").";
    }
    if (fields.size() > 2 && fields[2] != "-") {
        // White to move: a black pawn on rank 5 that has just passed over the field on rank 6.
        const std::string& word = fields[2];
        const int field = word.size() == 2 && word[0] >= 'a' && word[0] <= 'h' && word[1] >= '1' && word[1] <= '8'
                              ? FieldOf(word[0] - 'a', word[1] - '1')
                              : -1;
        // The rank test comes first and limits field to 40 to 47, so field + 8 and field - 8 stay
        // on the board. For e6 (44), e6 and e7 must be empty and a black pawn must stand on e5
        // (36).
        if (field < 0 || RankOf(field) != 5 || board.m_cFields[field] != 0 || board.m_cFields[field + 8] != 0 ||
            board.m_cFields[field - 8] != BLACK_PAWN)
            return "FEN en passant field is invalid: " + word;
        // The file tests below stop a step from running into another rank: one less than a5 (32)
        // is 31, which is h4.
        const int pawn = field - 8;
        // Without a white pawn beside the black one the field changes nothing.
        if ((FileOf(pawn) > 0 && board.m_cFields[pawn - 1] == WHITE_PAWN) ||
            (FileOf(pawn) < 7 && board.m_cFields[pawn + 1] == WHITE_PAWN))
            return "FEN en passant field " + Quoted(word) +
                   " is not supported: no en-passant capture is possible on a problem's first move.";
    }
    // The counters are checked as text and never converted, so a very long number cannot overflow.
    for (std::size_t i = 3; i < fields.size(); ++i)
        if (fields[i].empty() || fields[i].find_first_not_of("0123456789") != std::string::npos)
            return "FEN move counter is invalid: " + fields[i];
    return {};
}
