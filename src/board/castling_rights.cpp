// Whether a board's 64 fields describe its position fully (the registers' key holds nothing
// else), and two pawn tests of the make-move routines.
#include "board/chessboard.h"
#include "board/field_words.h"
#include "board/geometry.h"

namespace {

// Some board of the line, walking back from this one, was reached by a move onto the field.
// The root's own last move does not count: it was made before the search.
bool WasFieldMovedTo(const TChessboard& board, uint8_t field)
{
    for (const TChessboard* b = &board; b->m_pPrevious; b = b->m_pPrevious) {
        if (b->m_LastMove.m_cTo == field)
            return true;
    }
    return false;
}

const TChessboard& RootOf(const TChessboard& board)
{
    if (board.m_pAnalysisContext && board.m_pAnalysisContext->m_Pass.m_pRootBoard)
        return *board.m_pAnalysisContext->m_Pass.m_pRootBoard;
    const TChessboard* b = &board;
    while (b->m_pPrevious)
        b = b->m_pPrevious;
    return *b;
}

bool KeepsCastlingRight(const TChessboard& board, const TChessboard& root, uint8_t king, uint8_t kingField,
                        uint8_t rook, uint8_t queenRookField, uint8_t kingRookField)
{
    const uint8_t* fields = board.m_cFields;
    if (fields[kingField] != king || (fields[queenRookField] != rook && fields[kingRookField] != rook))
        return false;
    if (root.m_cFields[kingField] != king || WasFieldMovedTo(board, kingField))
        return false;
    for (uint8_t rookField : {queenRookField, kingRookField}) {
        if (fields[rookField] == rook && root.m_cFields[rookField] == rook && !WasFieldMovedTo(board, rookField))
            return true;
    }
    return false;
}


bool AreAligned(int a, int b)
{
    const int df = FileOf(b) - FileOf(a);
    const int dr = RankOf(b) - RankOf(a);
    return df == 0 || dr == 0 || df == dr || df == -dr;
}

} // namespace

bool TChessboard::HasNoCastlingOrEnPassantRights() const
{
    const TChessboard& root = RootOf(*this);
    if (KeepsCastlingRight(*this, root, WHITE_KING, E1, WHITE_ROOK, A1, H1))
        return false;
    if (KeepsCastlingRight(*this, root, BLACK_KING, E8, BLACK_ROOK, A8, H8))
        return false;
    if (!m_pPrevious)
        return true;

    const uint8_t from = m_LastMove.m_cFrom;
    const uint8_t to = m_LastMove.m_cTo;
    uint8_t capturer;
    if (IsWhiteToMove()) {
        // A black pawn's double step that a white pawn beside it may take en passant.
        if (to < 32 || to > 39 || from != to + 16 || m_cFields[to] != BLACK_PAWN)
            return true;
        if (m_cWhiteKingCheck != -1 && m_cWhiteKingCheck != to)
            return true;
        capturer = WHITE_PAWN;
    } else {
        if (to < 24 || to > 31 || from != to - 16 || m_cFields[to] != WHITE_PAWN)
            return true;
        if (m_cBlackKingCheck != -1 && m_cBlackKingCheck != to)
            return true;
        capturer = BLACK_PAWN;
    }
    const int file = FileOf(to);
    if (file > 0 && m_cFields[to - 1] == capturer)
        return false;
    if (file < 7 && m_cFields[to + 1] == capturer)
        return false;
    return true;
}

bool TChessboard::CanWhitePawnCapture() const
{
    const uint8_t lastFrom = m_LastMove.m_cFrom;
    const uint8_t lastTo = m_LastMove.m_cTo;
    for (int field = 0; field < 64; ++field) {
        if (m_cFields[field] != WHITE_PAWN)
            continue;
        const int file = FileOf(field);
        const int rank = RankOf(field);
        if (rank < 7) {
            if (file > 0 && (m_cFields[FieldOf(file - 1, rank + 1)] & FIGURE_BLACK))
                return true;
            if (file < 7 && (m_cFields[FieldOf(file + 1, rank + 1)] & FIGURE_BLACK))
                return true;
        }
        if (rank == 4) {
            for (int side : {file - 1, file + 1}) {
                if (side < 0 || side > 7)
                    continue;
                if (lastFrom == FieldOf(side, 6) && lastTo == FieldOf(side, 4) && m_cFields[lastTo] == BLACK_PAWN)
                    return true;
            }
        }
    }
    return false;
}

bool TChessboard::AreWhitePawnsOnOneRookFile() const
{
    // The white pawns' files gathered as byte markers over the eight ranks: the answer is yes for
    // no marker, or for the a-file's byte or the h-file's byte alone.
    uint64_t pawnFiles = 0;
    for (int first = 0; first < 64; first += 8)
        pawnFiles |= BytesEqual(FieldWord(m_cFields, first), WHITE_PAWN);
    return pawnFiles == 0 || pawnFiles == 0x80ull || pawnFiles == 0x80ull << 56;
}

bool TChessboard::IsFigureOnOpenLineToItsKing(uint8_t field, uint8_t target) const
{
    if (field > 63 || target > 63 || !AreAligned(field, target))
        return false;
    const uint8_t code = m_cFields[field];
    int kingFile, kingRank;
    if (code & FIGURE_WHITE) {
        kingFile = m_cWhiteKingFile;
        kingRank = m_cWhiteKingRank;
    } else if (code & FIGURE_BLACK) {
        kingFile = m_cBlackKingFile;
        kingRank = m_cBlackKingRank;
    } else {
        return false;
    }
    if (kingFile < 0 || kingRank < 0)
        return false;
    const int king = FieldOf(kingFile, kingRank);
    if (!AreAligned(field, king) || !IsLineEmptyBetween(m_cFields, field, king))
        return false;
    return IsLineEmptyBetween(m_cFields, field, target);
}
