// The capture routines not built yet, each in its least sound form: it never claims a mate and
// never cuts a line until the real routine replaces it here.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"

#include <algorithm>
#include <cstdlib>

