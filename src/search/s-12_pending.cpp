// Board services the pass drivers and the quicker-mate probes call that are not built yet.
#include "board/chessboard.h"

// STAND-IN: the real probe proves by searches with White passing that Black is in zugzwang
// against a lone queen pinning a rook, then mates with the queen's triangle moves; it finds none.
bool TChessboard::ProbeQueenTriangleZugzwang(TMove*) { return false; }
