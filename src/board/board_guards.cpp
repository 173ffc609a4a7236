/*
 * Changes a board in place and undoes it from a few saved figure codes instead of a copy of the
 * whole board. The constructors empty fields and lower the counts; Restore, which the destructors
 * also run, puts the figures back through PlaceFigure. Guards that overlap on one board must end
 * in reverse order, as each writes back what it found.
 */
#include "board/board_guards.h"

#include <cstddef>
#include <cstring>

namespace {

// Takes the figure code that stood on field off the counts and white figure lists, the way
// PlaceFigure puts it on, so that placing it back restores them. A blocked pawn counts as a
// pawn; kings are not counted.
void TakeOffCounts(TChessboard& board, uint8_t field, uint8_t code)
{
    auto takeListed = [&](uint8_t* list, int countIndex) {
        uint8_t& count = board.m_cFigureCounts[countIndex];
        // With rooks listed on a1 and h1, taking a1 moves h1 to the front before the count drops
        // to 1; taking h1 needs no shift, as the count alone cuts it off.
        if (count == 2 && board.m_bWhiteFigureListsValid && list[0] == field)
            list[0] = list[1];
        --count;
    };
    switch (code) {
    case WHITE_ROOK: takeListed(board.m_cWhiteRooks, COUNT_WHITE_ROOKS); break;
    case WHITE_BISHOP: takeListed(board.m_cWhiteBishops, COUNT_WHITE_BISHOPS); break;
    case WHITE_KNIGHT: takeListed(board.m_cWhiteKnights, COUNT_WHITE_KNIGHTS); break;
    case WHITE_PAWN:
    case WHITE_BLOCKED_PAWN:
    case WHITE_QUEEN:
    case BLACK_PAWN:
    case BLACK_BLOCKED_PAWN:
    case BLACK_BISHOP:
    case BLACK_ROOK:
    case BLACK_QUEEN:
    case BLACK_KNIGHT: --board.m_cFigureCounts[FigureCountIndex(code)]; break;
    // Kings and an empty field's 0 end here, so a move without a capture needs no test of its own.
    default: break;
    }
}

bool IsKing(uint8_t code) { return (code & FIGURE_TYPE_MASK) == FIGURE_KING; }

void WriteKing(TChessboard& board, uint8_t field, uint8_t code)
{
    board.m_cFields[field] = code;
    if (code & FIGURE_WHITE) {
        board.m_cWhiteKingFile = static_cast<int8_t>(FileOf(field));
        board.m_cWhiteKingRank = static_cast<int8_t>(RankOf(field));
    } else {
        board.m_cBlackKingFile = static_cast<int8_t>(FileOf(field));
        board.m_cBlackKingRank = static_cast<int8_t>(RankOf(field));
    }
}

} // namespace

TTemporaryFigureRemoval::TTemporaryFigureRemoval(TChessboard& board, uint8_t field)
    : m_pBoard(&board), m_cFigure(board.m_cFields[field]), m_cField(field)
{
    board.m_cFields[field] = 0;
    TakeOffCounts(board, field, m_cFigure);
}

void TTemporaryFigureRemoval::Restore()
{
    if (!m_pBoard)
        return;
    m_pBoard->PlaceFigure(m_cField, m_cFigure);
    m_pBoard = nullptr;
}

TTemporaryMove::TTemporaryMove(TChessboard& board, uint8_t from, uint8_t to, uint8_t promotionType)
    : m_pBoard(&board), m_cMover(board.m_cFields[from]), m_cPlaced(m_cMover), m_cCaptured(board.m_cFields[to]),
      m_cFrom(from), m_cTo(to)
{
    std::memcpy(m_cLists, board.m_cWhiteRooks, sizeof m_cLists);
    board.m_cFields[from] = 0;
    // Only the king itself moves: a castling passed in leaves the rook on its field.
    if (IsKing(m_cMover)) {
        TakeOffCounts(board, to, m_cCaptured);
        WriteKing(board, to, m_cMover);
        return;
    }
    TakeOffCounts(board, from, m_cMover);
    TakeOffCounts(board, to, m_cCaptured);
    uint8_t type = promotionType & FIGURE_TYPE_MASK;
    if (type == 0)
        type = FIGURE_QUEEN;
    // The mover's colour and the masked type make the new code, so a white pawn reaching field 60
    // (rank 7) with type 0 becomes a white queen.
    if ((m_cMover & WHITE_PAWN) == WHITE_PAWN && RankOf(to) == 7)
        m_cPlaced = FIGURE_WHITE | type;
    else if ((m_cMover & BLACK_PAWN) == BLACK_PAWN && RankOf(to) == 0)
        m_cPlaced = FIGURE_BLACK | type;
    board.PlaceFigure(to, m_cPlaced);
}

void TTemporaryMove::Restore()
{
    if (!m_pBoard)
        return;
    TChessboard& board = *m_pBoard;
    if (!IsKing(m_cMover))
        TakeOffCounts(board, m_cTo, m_cPlaced);
    board.PlaceFigure(m_cTo, m_cCaptured);
    if (IsKing(m_cMover))
        WriteKing(board, m_cFrom, m_cMover);
    else
        board.PlaceFigure(m_cFrom, m_cMover);
    // This comes after the PlaceFigure calls, so that their list changes cannot outlast the saved
    // order.
    std::memcpy(board.m_cWhiteRooks, m_cLists, sizeof m_cLists);
    m_pBoard = nullptr;
}
