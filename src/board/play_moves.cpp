/*
 * Turns move text into a played move on the position stack. MakeMove first offers the text to
 * ExpandShortMove, which finds the target and asks FindPosFrom for the one figure that reaches it;
 * an empty answer means the text is read as long notation as it stands. The parsed move then
 * passes cheap checks on figure, colour and line before IsMoveLegal tries it on a copy of its own.
 * Only then is the board copied again for the caller. FindPosFrom reports failure by throwing a
 * string, which ExpandShortMove lets through and MakeMove turns into null.
 */
#include "board/play_moves.h"

#include "board/analysis_context.h"
#include "board/geometry.h"
#include "board/interface_moves.h"
#include "board/locks.h"
#include "board/tables.h"
#include "board/text.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const FIND_POS_FROM_ERROR = "Error in FindPosFrom()";

bool IsFileLetter(char c) { return c >= 'a' && c <= 'h'; }
bool IsRankDigit(char c) { return c >= '1' && c <= '8'; }

// Fields count from a1 along the rank, so 12 has file 4 and rank 1 and gives "e2".
std::string FieldText(int field) { return {static_cast<char>('a' + FileOf(field)), static_cast<char>('1' + RankOf(field))}; }

// The first figure on each ray from `to`, when it holds exactly `code`.
void AddSlidersOnRays(const uint8_t* fields, int to, uint8_t code, bool bDiagonal, TSmallFieldSet& candidates)
{
    // Relies on the numbering of the directions: the four straight ones and the four diagonal ones
    // must each be consecutive. RAY_LENGTH ends each walk at the board's edge, so a step cannot
    // wrap to another file.
    for (int d = bDiagonal ? DIR_UP_RIGHT : DIR_DOWN; d <= (bDiagonal ? DIR_DOWN_LEFT : DIR_RIGHT); ++d) {
        int s = to;
        for (int n = RAY_LENGTH[to][d]; n > 0; --n) {
            s += DIRECTION_OFFSET[d];
            if (fields[s]) {
                if (fields[s] == code)
                    candidates.Add(static_cast<uint8_t>(s));
                // The nearest figure ends the ray whether it matched or not, as nothing behind it
                // can reach the field.
                break;
            }
        }
    }
}

bool IsPawnOfColour(uint8_t field, bool bBlack) { return bBlack ? IsBlackPawnFigure(field) : IsWhitePawnFigure(field); }

// The pawns of the colour that could take on `to` (diagonally from behind it); a blocked pawn
// still takes.
void AddPawnCapturers(const uint8_t* fields, int to, bool bBlack, TSmallFieldSet& candidates)
{
    // Black pawns move toward lower ranks, so their capturers stand one rank above the target. For
    // White taking on e6 (44), behind is 36 and the capturers stand on 35 (d5) or 37 (f5).
    const int behind = bBlack ? to + 8 : to - 8;
    if (behind < 0 || behind >= 64)
        return;
    // Without the file tests here and below, a target on the a- or h-file would pick up a pawn
    // from the opposite edge of the board.
    if (FileOf(to) > 0 && IsPawnOfColour(fields[behind - 1], bBlack))
        candidates.Add(static_cast<uint8_t>(behind - 1));
    if (FileOf(to) < 7 && IsPawnOfColour(fields[behind + 1], bBlack))
        candidates.Add(static_cast<uint8_t>(behind + 1));
}

// Adds the pawns that fit the target by case: capture on an occupied field, single step, double
// step, en passant. When no case fits, the set stays empty and FindPosFrom throws.
void AddPawnCandidates(const TChessboard& board, int to, uint8_t code, TSmallFieldSet& candidates)
{
    const uint8_t* fields = board.m_cFields;
    const bool bBlack = (code & FIGURE_BLACK) != 0;
    // An occupied target can only be a capture. The colour of the figure there is not looked at;
    // MakeMove refuses a target of the mover's own colour later.
    if (fields[to]) {
        AddPawnCapturers(fields, to, bBlack, candidates);
        return;
    }
    const int back = bBlack ? 8 : -8;
    const int behind = to + back;
    if (behind < 0 || behind >= 64)
        return;
    if (fields[behind] == code) {
        candidates.Add(static_cast<uint8_t>(behind));
        return;
    }
    const int doubleStepRank = bBlack ? 4 : 3;
    const int enPassantRank = bBlack ? 2 : 5;
    // For White's e2-e4 the target is 28, the field behind it is 20 and must be empty, and the
    // pawn must stand on 12. The rank test also keeps the second step back on the board.
    if (RankOf(to) == doubleStepRank) {
        if (fields[behind] != 0 || fields[behind + back] != code)
            throw std::string(FIND_POS_FROM_ERROR);
        candidates.Add(static_cast<uint8_t>(behind + back));
        return;
    }
    // En passant: the pawn behind the field, blocked or not, made its double step with the last move.
    const TMove& last = board.m_LastMove;
    // Example: White takes on d6 (43) after d7-d5. The Black pawn stands on 35, which is behind,
    // and came from 51, which is to - back with back = -8.
    if (RankOf(to) == enPassantRank && IsPawnOfColour(fields[behind], !bBlack) && last.m_cTo == behind && last.m_cFrom == to - back)
        AddPawnCapturers(fields, to, bBlack, candidates);
}

// The long form of a move: [letter] from '-' to [promotion].
std::string LongMoveText(char letter, int from, int to, char promotion)
{
    std::string text;
    if (letter)
        text += letter;
    // Captures get '-' as well, since MakeMove does not look at the character between the two
    // fields.
    text += FieldText(from) + "-" + FieldText(to);
    if (promotion)
        text += promotion;
    return text;
}

} // namespace

uint8_t FindPosFrom(const TChessboard& board, uint8_t figure, uint8_t to, char disambiguation)
{
    if (to >= 64)
        throw std::string(FIND_POS_FROM_ERROR);
    uint8_t code = figure;
    // A bare type gets the colour of the side to move, because the searches below compare whole
    // figure codes.
    if (!(code & (FIGURE_WHITE | FIGURE_BLACK)))
        code |= board.IsWhiteToMove() ? FIGURE_WHITE : FIGURE_BLACK;
    const bool bBlack = (code & FIGURE_BLACK) != 0;
    const uint8_t* fields = board.m_cFields;

    TSmallFieldSet candidates;
    switch (code & FIGURE_TYPE_MASK) {
    case FIGURE_KING: {
        // There is one king: its field, whatever the text gives to pick a figure.
        const int file = bBlack ? board.m_cBlackKingFile : board.m_cWhiteKingFile;
        const int rank = bBlack ? board.m_cBlackKingRank : board.m_cWhiteKingRank;
        if (file < 0 || file > 7 || rank < 0 || rank > 7)
            throw std::string(FIND_POS_FROM_ERROR);
        // Whether the king can reach the target is not checked here; IsMoveLegal settles that when
        // the move is played.
        return FieldOf(file, rank);
    }
    case FIGURE_BISHOP: AddSlidersOnRays(fields, to, code, true, candidates); break;
    case FIGURE_ROOK: AddSlidersOnRays(fields, to, code, false, candidates); break;
    case FIGURE_QUEEN:
        AddSlidersOnRays(fields, to, code, true, candidates);
        AddSlidersOnRays(fields, to, code, false, candidates);
        break;
    case FIGURE_KNIGHT: {
        const TKnightOffsets& row = KNIGHT_OFFSETS[to];
        for (int i = 0; i < row.m_cCount; ++i)
            if (fields[to + row.m_cOffsets[i]] == code)
                candidates.Add(static_cast<uint8_t>(to + row.m_cOffsets[i]));
        break;
    }
    case FIGURE_PAWN: AddPawnCandidates(board, to, code, candidates); break;
    default: throw std::string(FIND_POS_FROM_ERROR);
    }

    // A given file or rank picks one of several candidates; a single one needs no picking.
    if (candidates.m_cCount > 1 && disambiguation != ' ') {
        TSmallFieldSet fitting;
        for (int i = 0; i < candidates.m_cCount; ++i) {
            const int field = candidates.m_cFields[i];
            if ((IsFileLetter(disambiguation) && FileOf(field) == disambiguation - 'a') ||
                (IsRankDigit(disambiguation) && RankOf(field) == disambiguation - '1'))
                fitting.Add(static_cast<uint8_t>(field));
        }
        candidates = fitting;
    }
    if (candidates.m_cCount != 1)
        throw std::string(FIND_POS_FROM_ERROR);
    return candidates.m_cFields[0];
}

// An empty result means "not short notation", not "illegal": castling and long moves contain '-'
// and come back empty so that MakeMove parses them itself. A short move whose figure is missing or
// ambiguous throws instead.
std::string TChessboard::ExpandShortMove(const char* text) const
{
    if (!text)
        return {};
    const std::string original(text);
    if (original.find('-') != std::string::npos)
        return {};
    // A colon counts as short notation only as the second character, as in "N:d5"; in "e5:d6" it
    // sits at index 2 and marks the long form.
    for (std::size_t colon = original.find(':'); colon != std::string::npos; colon = original.find(':', colon + 1))
        if (colon != 1)
            return {};

    // For text of spaces alone the search yields npos, which min turns into the size, so substr
    // gives an empty string instead of throwing.
    std::string s = original.substr(std::min(original.find_first_not_of(' '), original.size()));
    if (s.empty())
        return {};
    // Case tells pawn from bishop: 'b' is a file, 'B' a figure letter. These values are read
    // before the trimming below shortens the string.
    const bool bPawn = s.size() == 2 || IsFileLetter(s[0]);
    const bool bTwoFiles = s.size() == 2 && IsFileLetter(s[0]) && IsFileLetter(s[1]);
    const uint8_t type = bPawn ? FIGURE_PAWN : FigureLetterToType(s[0]);
    const char letter = s[0];

    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    // Check marks must go before the promotion letter is sought: "e8Q+" first becomes "e8Q", then
    // "e8" with 'Q' kept aside.
    while (!s.empty() && (s.back() == '+' || s.back() == 'x' || s.back() == '#'))
        s.pop_back();
    char promotion = 0;
    while (s.size() > 1 && (s.back() == 'B' || s.back() == 'N' || s.back() == 'Q' || s.back() == 'R')) {
        promotion = s.back();
        s.pop_back();
    }

    int target = -1;
    char disambiguation = ' ';
    if (bTwoFiles) {
        // Only White's pawn taking a Black pawn is resolved; the first file only finds the rank.
        const int file1 = s[0] - 'a', file2 = s[1] - 'a';
        if (!IsWhiteToMove())
            return {};
        // For "ed" with a White pawn on e4 (rank 3) and a Black pawn on d5, the target is d5.
        // Ending at rank 5 keeps the target off the last rank, so this form never promotes.
        for (int rank = 1; rank <= 5 && target < 0; ++rank) {
            if (!IsWhitePawnFigure(m_cFields[FieldOf(file1, rank)]))
                continue;
            const int ahead = FieldOf(file2, rank + 1), beside = FieldOf(file2, rank);
            // Besides a plain capture ahead, a pawn on its fifth rank (index 4) may take en
            // passant, provided the last move brought the neighbour from index 6 to its side.
            if (IsBlackPawnFigure(m_cFields[ahead]))
                target = ahead;
            else if (rank == 4 && IsBlackPawnFigure(m_cFields[beside]) && m_LastMove.m_cFrom == FieldOf(file2, 6) &&
                     m_LastMove.m_cTo == beside)
                target = ahead;
        }
        if (target < 0)
            return {};
    } else {
        if (s.size() < 2)
            return {};
        const std::size_t digit = s.size() - 1;
        if (!IsFileLetter(s[digit - 1]) || !IsRankDigit(s[digit]))
            return {};
        target = FieldOf(s[digit - 1] - 'a', s[digit] - '1');
        // In "Nbd2" the target digit is at index 3 and 'b' at index 1 picks the knight; in "N:d5"
        // that place holds ':' and nothing is picked.
        if (digit >= 3 && (IsFileLetter(s[digit - 2]) || IsRankDigit(s[digit - 2])))
            disambiguation = s[digit - 2];
    }

    const int from = FindPosFrom(*this, type, static_cast<uint8_t>(target), disambiguation);
    return LongMoveText(bPawn ? 0 : letter, from, target, promotion);
}

// Judges in two stages: the figure's generated moves must list the move, then making it on a copy
// must not be refused. The board itself is left alone, and having no free slot counts as illegal.
bool TChessboard::IsMoveLegal(const TMove& move) const
{
    if (move.m_cFrom >= 64 || move.m_cTo >= 64)
        return false;
    const bool bWhite = IsWhiteToMove();
    if (!(m_cFields[move.m_cFrom] & (bWhite ? FIGURE_WHITE : FIGURE_BLACK)))
        return false;
    TMove moves[MAX_MOVES];
    const uint8_t count = bWhite ? GenerateWhiteFigureMoves(move.m_cFrom, moves) : GenerateBlackFigureMoves(move.m_cFrom, moves);
    bool bListed = false;
    for (int i = 0; i < count && !bListed; ++i)
        bListed = AreMovesEqual(moves[i], move);
    if (!bListed)
        return false;
    TChessboard* slot = CopyToStackSlot(*this);
    TMove trial = move;
    return slot && MakeMoveOnSlot(*slot, trial) != 0;
}

TChessboard* MakeMove(TChessboard& board, const char* text, TMadeMoveCallback callback)
{
    try {
        if (!text || board.m_shPliesLeft == 0)
            return nullptr;
        const std::string expanded = board.ExpandShortMove(text);
        // t may point into expanded, so that string has to live as long as the parsing does.
        const char* t = expanded.empty() ? text : expanded.c_str();
        while (*t == ' ')
            ++t;

        const bool bWhite = board.IsWhiteToMove();
        const uint8_t colour = bWhite ? FIGURE_WHITE : FIGURE_BLACK;
        const int homeRank = bWhite ? 0 : 7;
        TMove move{};
        uint8_t type;
        const char* rest;
        if (t[0] == '0') {
            // Both castlings need an exact match, so anything after them, even a check mark, gives
            // null.
            if (std::strcmp(t, "0-0-0") == 0)
                move = TMove{FieldOf(4, homeRank), FieldOf(2, homeRank), 0, 0};
            else if (std::strcmp(t, "0-0") == 0)
                move = TMove{FieldOf(4, homeRank), FieldOf(6, homeRank), 0, 0};
            else
                return nullptr;
            type = FIGURE_KING;
            rest = t + std::strlen(t);
        } else {
            if (std::strlen(t) < 5)
                return nullptr;
            const char* p = t;
            type = FIGURE_PAWN;
            // In "Ng1-f3" the second character is a letter, so the first names the figure; in
            // "e2-e4" it is a digit and the mover is a pawn.
            if (IsAsciiLetter(t[1])) {
                type = FigureLetterToType(t[0]);
                ++p;
                if (std::strlen(p) < 5)
                    return nullptr;
            }
            if (!IsFileLetter(p[0]) || !IsRankDigit(p[1]) || !IsFileLetter(p[3]) || !IsRankDigit(p[4]))
                return nullptr;
            move.m_cFrom = FieldOf(p[0] - 'a', p[1] - '1');
            move.m_cTo = FieldOf(p[3] - 'a', p[4] - '1');
            rest = p + 5;
        }

        const uint8_t code = board.m_cFields[move.m_cFrom];
        if ((code & FIGURE_TYPE_MASK) != type || !(code & colour) || (board.m_cFields[move.m_cTo] & colour))
            return nullptr;
        const int direction = DirectionBetween(move.m_cFrom, move.m_cTo);
        // The line is tested only when the two fields share one, which a knight's jump does not.
        // For castling this covers just the fields between the king's start and target.
        if (direction >= 0 && !IsLineEmptyBetween(board.m_cFields, move.m_cFrom, move.m_cTo))
            return nullptr;

        const bool bPromotes = type == FIGURE_PAWN && RankOf(move.m_cTo) == 7 - homeRank;
        // A pawn reaching the last rank must name its figure, so "e7-e8" gives null. Elsewhere a
        // trailing letter is refused, while other trailing characters such as '+' are ignored.
        if (bPromotes) {
            if (!IsAsciiLetter(*rest))
                return nullptr;
            move.m_cPromotion = FigureLetterToType(*rest++);
        } else if (IsAsciiLetter(*rest)) {
            return nullptr;
        }

        if (!board.IsMoveLegal(move))
            return nullptr;
        // IsMoveLegal used its own copy for the trial, so the move is made afresh on the one
        // handed back.
        TChessboard* slot = CopyToStackSlot(board);
        if (!slot || MakeMoveOnSlot(*slot, move) <= 0)
            return nullptr;
        if (callback) {
            uint32_t value;
            static_assert(sizeof(value) == sizeof(move));
            std::memcpy(&value, &move, sizeof(value));
            callback(value, -1);
        }
        return slot;
    } catch (...) {
        // Also catches what the callback throws, so the caller gets null then although the move
        // had been made.
        return nullptr;
    }
}
