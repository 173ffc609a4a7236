/*
 * Converts moves between text and TMove in both directions, checking on the way in that the move
 * can be played on the current board. Reading trims and parses the text, matches it against the
 * board, tests reach, en passant, promotion and castling, then tries the move on a copied board;
 * failures in these checks are thrown as ChessException. Writing comes in a short form, which
 * compares the board with its predecessor to see which other figures could have made the same
 * move, and a long form, which needs only the move and optionally the fields. Text output goes
 * through one helper that appends to a moving buffer pointer or, when that is null, prints to
 * stdout.
 */
#include "board/move_text.h"

#include "board/analysis_context.h"
#include "board/chess_exception.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/interface_moves.h"
#include "board/pin_rule.h"
#include "board/text.h"
#include "board/text_utils.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* EMPTY_STRING = "Empty string";
constexpr const char* IMPROPER_MOVE = "Improper move description";
constexpr const char* SHORT_NOTATION = "Short notation not supported.";
constexpr const char* ILLEGAL_MOVE = "Illegal move";

bool IsPawnCode(uint8_t code) { return (code & FIGURE_TYPE_MASK) == FIGURE_PAWN; }

// Castling of the side to move from its king's home field to kingTarget: king and rook at
// home since the root board, the fields between them empty, and the king's field, the field
// it passes and the field it reaches not attacked.
bool IsCastlingPossible(const TChessboard& board, bool bWhite, int kingFrom, int kingTarget)
{
    const uint8_t colour = bWhite ? FIGURE_WHITE : FIGURE_BLACK;
    // With the king on field 4, target 6 gives the rook on 7 and target 2 the rook on 0.
    const int rookField = kingTarget > kingFrom ? kingFrom + 3 : kingFrom - 4;
    if (board.m_cFields[kingFrom] != (colour | FIGURE_KING) || board.m_cFields[rookField] != (colour | FIGURE_ROOK))
        return false;
    // The analysis context names the root when there is one; otherwise the chain of predecessors
    // is followed to its oldest board.
    const TChessboard* root = board.m_pAnalysisContext ? board.m_pAnalysisContext->m_Pass.m_pRootBoard : nullptr;
    if (!root) {
        root = &board;
        while (root->m_pPrevious)
            root = root->m_pPrevious;
    }
    if (root->m_cFields[kingFrom] != board.m_cFields[kingFrom] || root->m_cFields[rookField] != board.m_cFields[rookField])
        return false;
    // Equal fields at both ends do not prove that nothing moved, since a king or rook may have
    // left and come back. Such a return ends on its home field, so a last move arriving there
    // anywhere on the way to the root rules castling out.
    for (const TChessboard* b = &board; b != root && b->m_pPrevious; b = b->m_pPrevious)
        if (b->m_LastMove.m_cTo == kingFrom || b->m_LastMove.m_cTo == rookField)
            return false;
    // The line runs to the rook, not just to the king's target: on the long side the field next to
    // the rook must be empty too, though it may be attacked.
    if (!IsLineEmptyBetween(board.m_cFields, kingFrom, rookField))
        return false;
    const int rank = RankOf(kingFrom);
    const int passed = (kingFrom + kingTarget) / 2;
    for (int field : {kingFrom, passed, kingTarget}) {
        const bool attacked = bWhite ? board.IsFieldAttackedByBlack(FileOf(field), rank)
                                     : board.IsFieldAttackedByWhite(FileOf(field), rank);
        if (attacked)
            return false;
    }
    return true;
}

// Takes the pointer by reference and leaves it on the terminating null, so the next call
// overwrites that null and the texts join up. The buffer's size is not known here; the caller must
// provide enough room.
void Emit(char*& out, const char* text)
{
    if (out) {
        const std::size_t length = std::strlen(text);
        std::memcpy(out, text, length + 1);
        out += length;
    } else {
        std::fputs(text, stdout);
    }
}

} // namespace

// Writes `out` and returns its address only after all checks have passed; on an exception `out`
// keeps its old content. A null text is treated as an empty one.
TMove* TChessboard::String2LegalMove(TMove& out, const char* text, int)
{
    const std::string raw = text ? text : "";
    const std::string s = TrimSpaces(raw);
    if (s.empty())
        throw ChessException(EMPTY_STRING);

    std::size_t capture = s.find(':');
    if (capture == std::string::npos)
        capture = s.find('x');
    if (capture == 0)
        throw ChessException(IMPROPER_MOVE);
    // A letter right before the capture sign means the from field is incomplete, as in e:d5, while
    // Nf3:e5 has a digit there. The length is taken before trimming, and a leading 0 exempts
    // castling from both tests.
    if (s[0] != '0' && ((capture != std::string::npos && IsAsciiLetter(s[capture - 1])) || raw.size() < 5))
        throw ChessException(SHORT_NOTATION);

    const bool bWhite = IsWhiteToMove();
    TMove move{};
    String2Move(move, s.c_str(), bWhite);
    const int from = move.m_cFrom, to = move.m_cTo;
    const uint8_t colour = bWhite ? FIGURE_WHITE : FIGURE_BLACK;
    const uint8_t code = m_cFields[from];
    const bool bCastling = s == "0-0" || s == "0-0-0";

    // The figure named by the text stands on the from field.
    if (s.size() > 3 && IsAsciiLetter(s[0]) && IsAsciiLetter(s[1])) {
        if (code != (colour | FigureLetterToType(s[0])))
            throw ChessException(IMPROPER_MOVE);
    } else if (bCastling) {
        if (code != (colour | FIGURE_KING))
            throw ChessException(IMPROPER_MOVE);
    } else if ((code & ~FIGURE_BLOCKED) != (colour | FIGURE_PAWN)) {
        throw ChessException(IMPROPER_MOVE);
    }
    if (m_cFields[to] & colour)
        throw ChessException(IMPROPER_MOVE);

    const bool bPawn = IsPawnCode(code);
    const int forward = bWhite ? 8 : -8;
    if (!bCastling) {
        // Reach: the figure attacks the to field unpinned, or it is a pawn's step forward.
        uint8_t entries[64];
        const uint8_t count = bWhite ? ListWhiteAttackersWithPinFlags(FileOf(to), RankOf(to), entries)
                                     : ListBlackAttackersOfFieldInclKingWithPinFlags(FileOf(to), RankOf(to), entries);
        bool bReach = false;
        // An entry carrying a pin flag differs from the bare field number, so this plain compare
        // passes over pinned figures.
        for (int i = 0; i < count && !bReach; ++i)
            bReach = entries[i] == from;
        // Here the whole code is compared, so a pawn with the blocked mark gets no straight step.
        // For a double step such as 12 to 28, the pawn must be on its start rank and field 20
        // empty.
        if (!bReach && code == (colour | FIGURE_PAWN) && m_cFields[to] == 0) {
            const int startRank = bWhite ? 1 : 6;
            bReach = to == from + forward ||
                     (to == from + 2 * forward && RankOf(from) == startRank && m_cFields[from + forward] == 0);
        }
        if (!bReach)
            throw ChessException(ILLEGAL_MOVE);
    }

    if (bPawn && FileOf(from) != FileOf(to) && !(m_cFields[to] & (colour ^ (FIGURE_WHITE | FIGURE_BLACK)))) {
        // The pawn to take is a pawn by its type: a blocked mark does not stop the capture.
        const uint8_t enemyPawn = static_cast<uint8_t>((colour ^ (FIGURE_WHITE | FIGURE_BLACK)) | FIGURE_PAWN);
        const TMove& last = m_LastMove;
        // For a white pawn going from 36 to 43, the last move must have brought a black pawn from
        // 51 to 35: one step behind the target and 16 fields from its start.
        const bool bEnPassant = m_pPrevious && last.m_cTo < 64 && last.m_cFrom < 64 &&
                                (m_cFields[last.m_cTo] & ~FIGURE_BLOCKED) == enemyPawn &&
                                last.m_cTo == to - forward && std::abs(last.m_cFrom - last.m_cTo) == 16;
        if (!bEnPassant)
            throw ChessException(ILLEGAL_MOVE);
    }

    // A pawn reaching the last rank promotes to a queen, rook, bishop or knight; nothing else
    // promotes.
    const uint8_t promotion = move.m_cPromotion & FIGURE_TYPE_MASK;
    const bool bLastRank = RankOf(to) == (bWhite ? 7 : 0);
    if (bPawn && bLastRank) {
        if (promotion != FIGURE_QUEEN && promotion != FIGURE_ROOK && promotion != FIGURE_BISHOP && promotion != FIGURE_KNIGHT)
            throw ChessException(ILLEGAL_MOVE);
    } else if (promotion != 0) {
        throw ChessException(ILLEGAL_MOVE);
    }

    if (bCastling && !IsCastlingPossible(*this, bWhite, from, to))
        throw ChessException(ILLEGAL_MOVE);

    if (m_shPliesLeft > 0) {
        TChessboard* slot = CopyToStackSlot(*this);
        // The trial gets its own copy of the move, so `out` receives the move as parsed, whatever
        // making it does to its argument.
        TMove trial = move;
        if (!slot || MakeMoveOnSlot(*slot, trial) == 0)
            throw ChessException(ILLEGAL_MOVE);
    }
    out = move;
    return &out;
}

// Lists the other figures of the same code that could also have gone to the last move's target.
// Candidates are taken from the current board, where the mover has already left its from field,
// while lines and pins are judged on the previous one.
uint8_t TChessboard::ListAlternativeMovers(TSmallFieldSet& out) const
{
    out.Clear();
    const TChessboard* previous = m_pPrevious;
    const int from = m_LastMove.m_cFrom, to = m_LastMove.m_cTo;
    if (!previous || from >= 64 || to >= 64 || from == to)
        return 0;
    // Read before the move, so a promotion still counts as a pawn move. Kings are left out, which
    // covers castling as well.
    const uint8_t code = previous->m_cFields[from];
    const uint8_t type = code & FIGURE_TYPE_MASK;
    if (!code || type == FIGURE_KING)
        return 0;
    const bool bBlack = (code & FIGURE_BLACK) != 0;
    const bool bCapture = previous->m_cFields[to] != 0;

    for (int field = 0; field < 64; ++field) {
        if (field == to || m_cFields[field] != code)
            continue;
        const int df = std::abs(FileOf(field) - FileOf(to)), dr = std::abs(RankOf(field) - RankOf(to));
        bool bCould = false;
        switch (type) {
        case FIGURE_PAWN:
            // Only captures can be ambiguous for pawns, because a straight step already names its
            // file.
            bCould = bCapture && df == 1 && RankOf(field) == RankOf(to) + (bBlack ? 1 : -1);
            break;
        case FIGURE_KNIGHT:
            bCould = df * dr == 2;
            break;
        case FIGURE_BISHOP:
        case FIGURE_ROOK:
        case FIGURE_QUEEN: {
            const bool bDiagonal = df == dr;
            const bool bStraight = df == 0 || dr == 0;
            // With rooks on a1 and b1 and the move b1-c1, the rook on a1 is not listed: b1 was
            // still occupied before the move.
            bCould = ((bDiagonal && (type & FIGURE_BISHOP)) || (bStraight && (type & FIGURE_ROOK))) &&
                     field != to && IsLineEmptyBetween(previous->m_cFields, field, to);
            break;
        }
        default:
            break;
        }
        if (!bCould)
            continue;
        const bool bPinned = bBlack ? IsFigureHeldByPin<true>(*previous, field, to) : IsFigureHeldByPin<false>(*previous, field, to);
        if (!bPinned)
            out.Add(static_cast<uint8_t>(field));
    }
    return out.m_cCount;
}

// Needs room for seven bytes, the longest case being a text like Na1-b3 with its null. Without a
// predecessor or with a field above 63 the text stays empty.
void TChessboard::FormatLastMoveShort(char* out) const
{
    out[0] = '\0';
    const TChessboard* previous = m_pPrevious;
    const int from = m_LastMove.m_cFrom, to = m_LastMove.m_cTo;
    if (!previous || from >= 64 || to >= 64)
        return;
    if (from == to) {
        std::strcpy(out, "-"); // Black's pass
        return;
    }
    const uint8_t now = m_cFields[to];
    if ((now & FIGURE_TYPE_MASK) == FIGURE_KING && std::abs(FileOf(to) - FileOf(from)) == 2) {
        std::strcpy(out, FileOf(to) > FileOf(from) ? "0-0" : "0-0-0");
        return;
    }
    const uint8_t promotion = m_LastMove.m_cPromotion & FIGURE_TYPE_MASK;
    // After a promotion the target holds the new figure, so the type is set back to pawn and no
    // figure letter is written.
    const uint8_t type = promotion ? FIGURE_PAWN : static_cast<uint8_t>(now & FIGURE_TYPE_MASK);

    TSmallFieldSet others;
    const uint8_t count = ListAlternativeMovers(others);
    char disambiguation[3] = {};
    // One rival is told apart by file where possible, as in Nbd2, and by rank when both share the
    // file, as in R1a3.
    if (count == 1)
        disambiguation[0] = FileOf(others.m_cFields[0]) == FileOf(from) ? static_cast<char>('1' + RankOf(from))
                                                                         : static_cast<char>('a' + FileOf(from));
    else if (count >= 2) {
        disambiguation[0] = static_cast<char>('a' + FileOf(from));
        disambiguation[1] = static_cast<char>('1' + RankOf(from));
    }

    char* p = out;
    if (type != FIGURE_PAWN)
        *p++ = TypeLetter(type);
    for (const char* d = disambiguation; *d; ++d)
        *p++ = *d;
    // En passant leaves the target empty on the previous board, so a pawn's change of file counts
    // as a capture too.
    const bool bCapture = previous->m_cFields[to] != 0 || (type == FIGURE_PAWN && FileOf(from) != FileOf(to));
    if (bCapture) {
        // A pawn capture without a rival is written as ed5; with one, the file is already in the
        // disambiguation and the sign follows, giving e:d5.
        if (type == FIGURE_PAWN && count == 0)
            *p++ = static_cast<char>('a' + FileOf(from));
        else
            *p++ = ':';
    } else if (disambiguation[1]) {
        *p++ = '-';
    }
    *p++ = static_cast<char>('a' + FileOf(to));
    *p++ = static_cast<char>('1' + RankOf(to));
    if (promotion)
        *p++ = PromotionLetter(promotion);
    *p = '\0';
}

// Without `fields` the figure and any capture are unknown, so the text has no figure letter, uses
// a dash, and shows castling as a plain king step.
void WriteMoveText(const TMove& move, char* out, const uint8_t* fields)
{
    char text[16];
    char* p = text;
    const int from = move.m_cFrom & 63, to = move.m_cTo & 63;
    char separator = '-';
    if (fields) {
        const uint8_t code = fields[from];
        const uint8_t type = code & FIGURE_TYPE_MASK;
        if (type == FIGURE_KING && IsCastlingKingStep(from, to)) {
            Emit(out, FileOf(to) < FileOf(from) ? "0-0-0" : "0-0");
            return;
        }
        if (fields[to] || (type == FIGURE_PAWN && FileOf(from) != FileOf(to)))
            separator = ':';
        if (type != FIGURE_PAWN)
            *p++ = TypeLetter(type);
    }
    p += std::snprintf(p, 8, "%c%d%c%c%d", 'a' + FileOf(from), RankOf(from) + 1, separator, 'a' + FileOf(to), RankOf(to) + 1);
    if (const uint8_t promotion = move.m_cPromotion & FIGURE_TYPE_MASK)
        *p++ = PromotionLetter(promotion);
    *p = '\0';
    Emit(out, text);
}

// Indexes the root board with both fields unmasked, so they must lie within 0 to 63.
void FormatRootMove(const TChessboard& root, const TMove& move, char* out)
{
    const uint8_t figure = root.m_cFields[move.m_cFrom];
    const bool bPawn = (figure & FIGURE_TYPE_MASK & ~FIGURE_BLOCKED) == FIGURE_PAWN;
    const bool bCapture = root.m_cFields[move.m_cTo] != 0 || (bPawn && FileOf(move.m_cFrom) != FileOf(move.m_cTo));
    Move2String(move, out, figure, bCapture);
}

void WriteMoveList(const std::vector<TMove>& moves, char* out, bool bNewLines, const uint8_t* fields)
{
    // Keeps the buffer a valid empty string when there are no moves and no line breaks.
    if (out)
        out[0] = '\0';
    if (bNewLines)
        Emit(out, "\n");
    for (std::size_t i = 0; i < moves.size(); ++i) {
        char number[32];
        std::snprintf(number, sizeof(number), "%zu. ", i + 1);
        Emit(out, number);
        char move[16];
        // WriteMoveText advances only its own copy of the pointer, so the move goes to a local
        // buffer first and Emit then moves `out` along.
        WriteMoveText(moves[i], move, fields);
        Emit(out, move);
        if (bNewLines)
            Emit(out, "\n");
    }
}
