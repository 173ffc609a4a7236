// Whether a position reached by moves would mean something else read on its own, as a copied
// problem is: a pawn that just made its double step can be taken en passant only in the line,
// and a king or rook that moved and came back has lost castlings that the position suggests.
#pragma once

class TChessboard;

// board has a previous board (the line leading to it runs through m_pPrevious).
bool CanPositionBeReadOtherwise(const TChessboard& board);
