// The rule blocks of the cut-off test that are not built yet. Each hands the line on to the next
// block, so none of them ever cuts a line until the real block replaces it here.
#include "heuristics/cut_off_rules.h"

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::ThreeMovesToMate()
{
    // STAND-IN: cuts the line when, with three moves left, the material or the kings' distance
    // makes mate in three unlikely.
    return RULE_GO_ON;
}

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::SaveQueenOrRook()
{
    // STAND-IN: cuts the line once White's last queen or rook is taken, unless a promotion or a
    // mate by checks follows (then it may accept for good, or arm a deferred check).
    return RULE_GO_ON;
}

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::KeyLine()
{
    // STAND-IN: cuts the line when the problem's key file is given up.
    return RULE_GO_ON;
}

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::KeyDiagonal()
{
    // STAND-IN: cuts the line when the problem's key diagonal is given up.
    return RULE_GO_ON;
}

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::BlackQueenChecksTwice()
{
    // STAND-IN: cuts the line when a black queen checks the white king a second time.
    return RULE_GO_ON;
}

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::LostWhiteFigure()
{
    // STAND-IN: cuts the line when a white figure (optionally a pawn) is taken, unless an
    // immediate mate follows.
    return RULE_GO_ON;
}

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::KingsNear()
{
    // STAND-IN: cuts the line when the white king can no longer reach the black king in time.
    return RULE_GO_ON;
}

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::KingNearCorner()
{
    // STAND-IN: cuts the line when the black king gets farther from a corner than the limit.
    return RULE_GO_ON;
}

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::KingOnTheEdge()
{
    // STAND-IN: cuts the line when the black king leaves its edge (or moves at all in the strict
    // form), with its exceptions, relaxations and defer check.
    return RULE_GO_ON;
}

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::KingWithinExtendedEdge()
{
    // STAND-IN: cuts the line when the black king leaves the two outer lines of the board.
    return RULE_GO_ON;
}

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::BlackKingSurrounded()
{
    // STAND-IN: cuts the line when too many fields around the black king are unattacked.
    return RULE_GO_ON;
}

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::KnightCapture()
{
    // STAND-IN: cuts the line while the black knight whose capture the mate needs stays alive.
    return RULE_GO_ON;
}

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::KeyWhiteFigure()
{
    // STAND-IN: cuts the line when the key white figure lets its pin go or the pinned figure is
    // taken unsafely.
    return RULE_GO_ON;
}

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::ZugzwangTrianglesOrReduction()
{
    // STAND-IN: cuts the line off the queen's tempo triangle, or when the position reduced by
    // some white figures has no mate in the global register.
    return RULE_GO_ON;
}

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::MainDiagonal()
{
    // STAND-IN: cuts the line when the white bishop (or the kept black figure) leaves its main
    // diagonal.
    return RULE_GO_ON;
}

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::SeaSnake()
{
    // STAND-IN: cuts the line when play leaves the sea-snake pattern's fields.
    return RULE_GO_ON;
}

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::SweepingWhiteRook()
{
    // STAND-IN: cuts the line when the sweeping white rook leaves its line.
    return RULE_GO_ON;
}

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::ClosingMaterialTests()
{
    // STAND-IN: proves a mate impossible (2) or very unlikely (1) from the material left and the
    // moves left.
    return CUT_OFF_ALLOWED;
}

VELMORA_CUT_OFF_RULE_INSTANCES(ThreeMovesToMate)
VELMORA_CUT_OFF_RULE_INSTANCES(SaveQueenOrRook)
VELMORA_CUT_OFF_RULE_INSTANCES(KeyLine)
VELMORA_CUT_OFF_RULE_INSTANCES(KeyDiagonal)
VELMORA_CUT_OFF_RULE_INSTANCES(BlackQueenChecksTwice)
VELMORA_CUT_OFF_RULE_INSTANCES(LostWhiteFigure)
VELMORA_CUT_OFF_RULE_INSTANCES(KingsNear)
VELMORA_CUT_OFF_RULE_INSTANCES(KingNearCorner)
VELMORA_CUT_OFF_RULE_INSTANCES(KingOnTheEdge)
VELMORA_CUT_OFF_RULE_INSTANCES(KingWithinExtendedEdge)
VELMORA_CUT_OFF_RULE_INSTANCES(BlackKingSurrounded)
VELMORA_CUT_OFF_RULE_INSTANCES(KnightCapture)
VELMORA_CUT_OFF_RULE_INSTANCES(KeyWhiteFigure)
VELMORA_CUT_OFF_RULE_INSTANCES(ZugzwangTrianglesOrReduction)
VELMORA_CUT_OFF_RULE_INSTANCES(MainDiagonal)
VELMORA_CUT_OFF_RULE_INSTANCES(SeaSnake)
VELMORA_CUT_OFF_RULE_INSTANCES(SweepingWhiteRook)
VELMORA_CUT_OFF_RULE_INSTANCES(ClosingMaterialTests)
