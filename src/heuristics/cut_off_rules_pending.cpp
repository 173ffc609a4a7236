// The rule blocks of the cut-off test that are not built yet. Each hands the line on to the next
// block, so none of them ever cuts a line until the real block replaces it here.
#include "heuristics/cut_off_rules.h"

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::SaveQueenOrRook()
{
    // STAND-IN: cuts the line once White's last queen or rook is taken, unless a promotion or a
    // mate by checks follows (then it may accept for good, or arm a deferred check).
    return RULE_GO_ON;
}

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::BlockedFigures()
{
    // STAND-IN: cuts the line when a listed black figure moves more than one field from its
    // initial field, with its exception chains (en prise, immediate mate, tolerated figures).
    return RULE_GO_ON;
}

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::PromotedQueenMoves()
{
    // STAND-IN: cuts the line as soon as a promoted black queen can move, exceptions aside.
    return RULE_GO_ON;
}

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::PromotedFigureMoves()
{
    // STAND-IN: cuts the line as soon as any promoted black figure can move, exceptions aside.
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
int8_t TCutOffTest<bLogMoves>::ClosingMaterialTests()
{
    // STAND-IN: proves a mate impossible (2) or very unlikely (1) from the material left and the
    // moves left.
    return CUT_OFF_ALLOWED;
}

VELMORA_CUT_OFF_RULE_INSTANCES(SaveQueenOrRook)
VELMORA_CUT_OFF_RULE_INSTANCES(BlockedFigures)
VELMORA_CUT_OFF_RULE_INSTANCES(PromotedQueenMoves)
VELMORA_CUT_OFF_RULE_INSTANCES(PromotedFigureMoves)
VELMORA_CUT_OFF_RULE_INSTANCES(KingOnTheEdge)
VELMORA_CUT_OFF_RULE_INSTANCES(KingWithinExtendedEdge)
VELMORA_CUT_OFF_RULE_INSTANCES(BlackKingSurrounded)
VELMORA_CUT_OFF_RULE_INSTANCES(ClosingMaterialTests)
