// Scope guards that change a position for a quick test and put it back. They keep the figure
// counts, the white figure lists and the king fields right, but not the check states, castling
// or en passant.
#pragma once

#include "board/chessboard.h"

#include <cstdint>

// Lifts the figure off a field; its end puts the figure back.
class TTemporaryFigureRemoval {
public:
    TTemporaryFigureRemoval(TChessboard& board, uint8_t field);
    TTemporaryFigureRemoval(const TTemporaryFigureRemoval&) = delete;
    TTemporaryFigureRemoval& operator=(const TTemporaryFigureRemoval&) = delete;
    ~TTemporaryFigureRemoval() { Restore(); }

    // Puts the figure back now; the guard's end then does nothing.
    void Restore();
    uint8_t Figure() const { return m_cFigure; }

private:
    TChessboard* m_pBoard;
    uint8_t m_cFigure;
    uint8_t m_cField;
};

// Moves the figure on from to to (taking what stands there, promoting a pawn that reaches the
// last rank: type 0 means a queen); its end takes the move back.
class TTemporaryMove {
public:
    TTemporaryMove(TChessboard& board, uint8_t from, uint8_t to, uint8_t promotionType);
    TTemporaryMove(const TTemporaryMove&) = delete;
    TTemporaryMove& operator=(const TTemporaryMove&) = delete;
    ~TTemporaryMove() { Restore(); }

    // Takes the move back now; the guard's end then does nothing.
    void Restore();

private:
    TChessboard* m_pBoard;
    uint8_t m_cMover;
    uint8_t m_cPlaced; // differs from the mover after a promotion
    uint8_t m_cCaptured;
    uint8_t m_cFrom;
    uint8_t m_cTo;
    // The white figure lists as they were: a taken figure put back keeps its place in them.
    uint8_t m_cLists[8];
};
