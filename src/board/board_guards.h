// Scope guards that change a position for a quick test and put it back. TTemporaryFigureRemoval
// and TTemporaryMove keep the figure counts, the white figure lists and the king fields right,
// but not the check states, castling or en passant; TFieldRestore and TBoardRestore put bytes
// back as they were.
#pragma once

#include "board/chessboard.h"

#include <cstdint>
#include <cstring>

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

// Puts one field byte back; no bookkeeping, for tests that only empty a field.
class TFieldRestore {
public:
    TFieldRestore(TChessboard& board, uint8_t field)
        : m_pFields(board.m_cFields), m_cField(field), m_cCode(board.m_cFields[field]) {}
    TFieldRestore(TChessboard& board, uint8_t field, uint8_t code) : TFieldRestore(board, field)
    {
        m_pFields[field] = code;
    }
    ~TFieldRestore() { m_pFields[m_cField] = m_cCode; }
    TFieldRestore(const TFieldRestore&) = delete;
    TFieldRestore& operator=(const TFieldRestore&) = delete;

private:
    uint8_t* m_pFields;
    uint8_t m_cField;
    uint8_t m_cCode;
};

// Keeps the bytes of nBoards adjacent boards (one board, or neighbouring slots of the position
// stack) and writes them back on every way out, pointers and bookkeeping included.
template <int nBoards = 1>
class TBoardRestore {
public:
    explicit TBoardRestore(TChessboard* first) : m_pFirst(first)
    {
        std::memcpy(m_cSaved, static_cast<const void*>(first), sizeof m_cSaved);
    }
    ~TBoardRestore() { std::memcpy(static_cast<void*>(m_pFirst), m_cSaved, sizeof m_cSaved); }
    TBoardRestore(const TBoardRestore&) = delete;
    TBoardRestore& operator=(const TBoardRestore&) = delete;

private:
    TChessboard* m_pFirst;
    alignas(TChessboard) unsigned char m_cSaved[nBoards * sizeof(TChessboard)];
};
