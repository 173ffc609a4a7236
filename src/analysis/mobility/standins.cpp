// The mobility and move-list routines not built yet, each in its least sound form: it never claims
// a mate and never cuts a line until the real routine replaces it here.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/tables.h"

// STAND-IN: the real count of black figures with a safe move; 2 counts Black as mobile.
uint8_t TChessboard::CountBlackFiguresWithSafeMove() { return 2; }

// STAND-IN: the real generator gives White's forcing moves; none looks no further.
uint8_t TChessboard::GenerateForcingWhiteMoves(uint8_t, TMove*) { return 0; }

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

// STAND-IN: the real test looks for a move of the figure that White cannot punish; yes counts
// the figure as free.
bool TChessboard::HasBlackFigureSafeMove(uint8_t, bool) { return true; }
