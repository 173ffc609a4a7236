// The searches that the position analysis, the heuristics, the candidate evaluation and the
// filters start from inside their probes: the one way in from below the searches.
#pragma once

#include "board/chessboard.h"
#include "board/search_results.h"

#include <cstdint>

// White to move on a node of the context's position stack: does White force mate within the
// node's plies left? RESULT_MATE, RESULT_NO_MATE, RESULT_DOUBTFUL or RESULT_REPETITION.
// bRecordMatingMove: the form that reports its move (FindMateWithMatingMove): no register or
// one-colour look-ups on entry, FindMatingMove at the last ply, and a mate of its own move loop
// leaves the mating move in the context's m_MatingMove.
template <bool bLogMoves = false, int nVariant = 0, bool bRecordMatingMove = false>
int8_t FindMate(TChessboard* node, bool bUseTemporaryRegister);

// FindMate on the node with its plies left cut to 1, 3, 5 ... min(N, plies left), stopping at
// the first depth that mates. The node comes back unchanged; the positions searched are not
// counted in the problem's node counter. N is odd, 1 to 19.
template <int N>
bool LookForQuickerMate(TChessboard* board);

extern template bool LookForQuickerMate<1>(TChessboard*);
extern template bool LookForQuickerMate<3>(TChessboard*);
extern template bool LookForQuickerMate<5>(TChessboard*);
extern template bool LookForQuickerMate<7>(TChessboard*);
extern template bool LookForQuickerMate<9>(TChessboard*);
extern template bool LookForQuickerMate<11>(TChessboard*);
extern template bool LookForQuickerMate<13>(TChessboard*);
extern template bool LookForQuickerMate<15>(TChessboard*);
extern template bool LookForQuickerMate<17>(TChessboard*);
extern template bool LookForQuickerMate<19>(TChessboard*);

// LookForQuickerMate that also says when it could not tell: 1 for a mate, a negative value when
// the deepest search ended doubtful (a heuristic kept moves out or a depth limit stopped it),
// 0 when there is no mate within the bound. N is 9, 11 or 13.
template <int N>
int8_t LookForQuickerMateOrDoubt(TChessboard* board);

extern template int8_t LookForQuickerMateOrDoubt<9>(TChessboard*);
extern template int8_t LookForQuickerMateOrDoubt<11>(TChessboard*);
extern template int8_t LookForQuickerMateOrDoubt<13>(TChessboard*);

// The FindForcedMate search of kind 2 or 3 without worker threads, White to move, with a budget
// of `budget` full moves: RESULT_MATE when White mates within min(2 x budget - 1, plies left)
// plies against every defence the reply filter leaves; RESULT_NO_MATE when the search found
// none; RESULT_DOUBTFUL when it was stopped, paused out or skipped before it could tell. Only
// mates are stored in the temporary register.
template <uint8_t nKind>
int8_t FindMateFFMSequential(TChessboard* node, uint16_t budget);

extern template int8_t FindMateFFMSequential<2>(TChessboard*, uint16_t);
extern template int8_t FindMateFFMSequential<3>(TChessboard*, uint16_t);
