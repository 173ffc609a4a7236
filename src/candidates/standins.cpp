// The candidate-evaluation routines not built yet, each in its least sound form: it never claims a
// mate and never cuts a line until the real routine replaces it here.
#include "board/chessboard.h"

bool TChessboard::TestRookPairCornerPattern()
{
    // STAND-IN: the real test recognises the rook pair's corner pattern; without it no node is
    // treated as that ending.
    return false;
}

uint8_t TChessboard::ProbeWhiteKingLineMoves(uint8_t, uint8_t)
{
    // STAND-IN: the real probe looks for White king moves of the evaluated list beside free lines
    // toward the black king; none found here.
    return 0;
}

uint16_t TChessboard::DeepenProbe0(TMove&, uint16_t)
{
    // STAND-IN: the real probe deepens a recursive probe around the first queen field; it never
    // succeeds here.
    return 0;
}

uint16_t TChessboard::DeepenProbeShort(TMove&, uint16_t)
{
    // STAND-IN: as DeepenProbe0, the short form.
    return 0;
}

uint16_t TChessboard::DeepenProbeA(TMove&, uint16_t)
{
    // STAND-IN: as DeepenProbe0, family A.
    return 0;
}

uint16_t TChessboard::DeepenProbeB(TMove&, uint16_t)
{
    // STAND-IN: as DeepenProbe0, family B.
    return 0;
}

bool TChessboard::TestBlackMovesAgainstField(uint8_t, uint8_t)
{
    // STAND-IN: the real veto tests Black's moves against the field; vetoing every trial keeps
    // the sweeping rook off pawns Black may still defend.
    return true;
}

uint8_t TChessboard::TestRookMaterialBalance()
{
    // STAND-IN: the real predicate weighs White's rooks against Black's queens and rooks; 0 never
    // raises a root move's search class by it.
    return 0;
}
