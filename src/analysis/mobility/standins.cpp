// The mobility and move-list routines not built yet, each in its least sound form: it never claims
// a mate and never cuts a line until the real routine replaces it here.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/tables.h"

// STAND-IN: the move-ordering helper; the same rule: the black king's moves to fields next to
// the field are dropped.
uint8_t RemoveMovesToFieldsNextTo(const TChessboard& board, uint8_t count, TMove* moves, uint8_t field)
{
    uint8_t kept = 0;
    for (int i = 0; i < count; ++i)
        if (!(board.m_cFields[moves[i].m_cFrom] == BLACK_KING && KingDistance(moves[i].m_cTo, field) <= 1))
            moves[kept++] = moves[i];
    return kept;
}
