// Board services the pass drivers and the quicker-mate probes call that are not built yet.
#include "board/chessboard.h"

// STAND-IN: the real probe proves by searches with White passing that Black is in zugzwang
// against a lone queen pinning a rook, then mates with the queen's triangle moves; it finds none.
bool TChessboard::ProbeQueenTriangleZugzwang(TMove*) { return false; }

// STAND-IN: the real test judges whether the new figure of the pawn move can be won back; no
// claims no safe promotion.
bool TChessboard::IsWhitePawnMoveSafe(uint8_t, uint8_t) { return false; }

// STAND-IN: the real generators list the captures onto the field directly; these filter the
// side's legal moves, which gives the same set.
uint8_t TChessboard::GenerateLegalWhiteCapturesOntoField(uint8_t field, TMove* out)
{
    TMove moves[MAX_MOVES + 32];
    const uint8_t count = GenerateAllWhiteMoves(moves);
    uint8_t kept = 0;
    for (int i = 0; i < count; ++i) {
        if (moves[i].m_cTo != field || !(m_cFields[field] & FIGURE_BLACK))
            continue;
        TChessboard* after = CopyToNextSlot();
        TMove move = moves[i];
        if (after->MakeWhiteMove(move))
            out[kept++] = moves[i];
    }
    return kept;
}

uint8_t TChessboard::GenerateLegalBlackCapturesOntoField(uint8_t field, TMove* out)
{
    TMove moves[MAX_MOVES + 32];
    const uint8_t count = GenerateAllBlackMoves(moves);
    uint8_t kept = 0;
    for (int i = 0; i < count; ++i) {
        if (moves[i].m_cTo != field || !(m_cFields[field] & FIGURE_WHITE))
            continue;
        TChessboard* after = CopyToNextSlot();
        TMove move = moves[i];
        if (after->MakeBlackMove<false>(move) != 0)
            out[kept++] = moves[i];
    }
    return kept;
}


// STAND-IN: the real search walks the White king field by field toward the target around the
// closed fields; no path found keeps every plan that needs one unproved.
bool FindWhiteKingPathRecursively(const TChessboard&, uint8_t, uint8_t*, uint8_t, uint8_t, uint8_t*, uint8_t*)
{
    return false;
}
