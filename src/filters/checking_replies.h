// The reply filter's tests of a checking Black reply: can White still meet it, and can White
// take the black figure standing on a field.
#pragma once

#include "board/chessboard.h"

// White to move, a black figure on the field: White can take it. In check by another figure (or
// in double check) only the king counts.
bool CanWhiteTakeOnField(TChessboard& board, int field);
// The same for a field a Black move is still to reach: bCheckedElsewhere, the move leaves White in
// check from another field (or in double check).
bool CanWhiteTakeOnField(TChessboard& board, int field, bool bCheckedElsewhere);

// After a checking Black reply from `node` that White can answer (`after`, White in check), far
// from the leaves: White's move has failed all the same, because White has no move safe from
// Black's checks, or none that avoids a Black mate in two. bCapture: the reply took a white
// figure.
bool IsCheckingReplyTooStrong(TChessboard& node, TChessboard& after, bool bCapture);
