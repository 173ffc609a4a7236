// Members of TChessboard that the selection's position tests call and that the check, reply
// and register tests provide; read inside the class body of board/chessboard.h. Each is
// defined in pending_selection_toolkit.cpp in its least sound form until those tests land:
// then this file, its .cpp and the include in the class go.
// (No include guard: the file is part of one class body.)

// On a node after a White move: Black has a reply that spoils the move (with SH_FINDFORCEDMATE
// switched off for the test).
bool CanBlackSpoilWhiteMoveWithoutFFM();
