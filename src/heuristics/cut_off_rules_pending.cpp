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

VELMORA_CUT_OFF_RULE_INSTANCES(SaveQueenOrRook)
