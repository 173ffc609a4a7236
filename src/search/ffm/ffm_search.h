// What the FindForcedMate searches share at their White nodes, and the sequential search that
// runs in the calling thread alone.
#pragma once

#include "board/chessboard.h"
#include "search/probe_searches.h"

#include <cstdint>

// Kind widening: the kind of the candidate list a node of kind `kind` builds for itself: two
// kinds wider when the position is the line's root (or the position after one of its first
// three full moves) but for one taken black pawn, one wider when that holds two plies earlier;
// never below 13 plies left.
uint8_t GetWidenedCandidateKind(const TChessboard& node, uint8_t kind);

// The budget (full moves) of the reply positions after White's move from node to afterMove: one
// move less, but 4 after a move that left a white queen on its field while fewer than three
// unblocked black officers stand inside the board.
uint16_t GetReplyBudgetAfterWhiteMove(const TChessboard& node, const TChessboard& afterMove, uint16_t budget);

// After a White move (node -> afterMove) and a Black reply that the FindForcedMate search did
// not mate: when the move took the black queen, or a black officer leaving Black nothing that
// moves, and White has the material to mate, the unrestricted FindMate is asked on the reply
// position (once more with the edge heuristics exchanged for figure safety). True: it mates, and
// the node is settled as a mate. The reply board's heuristics are changed; the blocked-figure
// list is as before.
template <bool bLogMoves>
bool TryCaptureFallback(const TChessboard& node, TChessboard& afterMove, TChessboard& reply);

// The plies at which a FindForcedMate node reports progress: every node with 11 plies left, and
// those with 43, 75 ... once 11 plies lie above them.
bool IsProgressReportDueFFM(const TChessboard& node);

// The progress report of a FindForcedMate node: at the plies above, calls the progress callback
// when one is set; true when it was called.
bool ReportProgressFFM(TChessboard& node);

// A store-and-return block of a FindForcedMate node or root loop: enters the node as a mate
// within min(plies left, bound) plies (widened by the quicker-mate allowance in use) where it
// may, and always answers RESULT_MATE.
int8_t RecordMateInTemporaryRegister(TChessboard& node, uint16_t bound);

// A FindForcedMate reply list holds Black's replies to one White move: 254 entries, so that its
// count stays a byte.
constexpr int FFM_REPLY_ROOM = 254;

// The sequential FindForcedMate keeps its lists at the board's move room.
constexpr int FFM_SEQUENTIAL_REPLY_ROOM = MAX_MOVES;

// Black's pseudo-legal moves after a White move that gives no check, figure by figure, fields
// a1 to h8 (MakeBlackMove refuses the illegal ones), never more than room entries written.
// False when they would not fit: the White move is then no proven mate.
bool GenerateBlackFigureReplies(const TChessboard& after, TMove* list, int& count, int room = FFM_REPLY_ROOM);

// Black's replies to a White move (its answers to check, else GenerateBlackFigureReplies),
// never more than room entries written. False when they might not fit: no mate.
bool GenerateBlackRepliesFFM(const TChessboard& after, TMove* list, int& count, int room = FFM_REPLY_ROOM);
