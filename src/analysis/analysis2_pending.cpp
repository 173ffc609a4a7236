// Routines that other work of this session builds; the least that keeps the analysis sound
// until they land.
#include "board/chessboard.h"
#include "board/pin_rule.h"

// STAND-IN: the real test (pawn and piece capture predicates) tells whether a white pawn stands
// diagonally behind the field and may take onto it without exposing the white king along a
// line; this one makes the same two checks without further refinements.
bool TChessboard::CanWhitePawnCaptureOnField(int file, int rank) const
{
    if (rank < 1)
        return false;
    const int target = file + 8 * rank;
    for (int df : {-1, 1}) {
        const int f = file + df;
        if (f < 0 || f > 7)
            continue;
        const int from = f + 8 * (rank - 1);
        if (m_cFields[from] == WHITE_PAWN && !IsWhiteFigureHeldByPin(*this, from, target))
            return true;
    }
    return false;
}

// STAND-IN: the real tests (pin-aware move and capture tests) lift the figure on the field with
// its bookkeeping and judge the move by the pin rule; these empty the field for the test alone.
bool TChessboard::IsBlackMovePinnedWithFieldEmptied(int fromFile, int fromRank, int toFile, int toRank, uint8_t field)
{
    const uint8_t saved = m_cFields[field];
    m_cFields[field] = 0;
    const bool pinned = IsBlackFigureHeldByPin(*this, fromFile + 8 * fromRank, toFile + 8 * toRank);
    m_cFields[field] = saved;
    return pinned;
}

bool TChessboard::IsWhiteMovePinnedWithFieldEmptied(int fromFile, int fromRank, int toFile, int toRank, uint8_t field)
{
    const uint8_t saved = m_cFields[field];
    m_cFields[field] = 0;
    const bool pinned = IsWhiteFigureHeldByPin(*this, fromFile + 8 * fromRank, toFile + 8 * toRank);
    m_cFields[field] = saved;
    return pinned;
}

// STAND-IN: the real short mate search of two moves; the exhaustive one gives the same answer,
// only slower.
bool TChessboard::HasWhiteMateInTwo() { return HasWhiteMateInTwoExhaustive(); }

// STAND-IN: the real short mate search of three moves; no mate found makes a Black move count as
// a defence, never a mate.
bool TChessboard::HasWhiteMateInThree() { return false; }
