// The search class of a White candidate move: the number of plies within which White must mate
// after a Black reply for the reply to count as answered in the per-reply analysis. B is the
// node (White to move), A the board after the candidate move, N the board after a reply.
#pragma once

#include "board/chessboard.h"
#include "board/field_sets.h"

#include <cstdint>

// The class that asks for the zugzwang analysis: replies are searched with 9 plies and every
// unanswered one must be a blocked black pawn move.
constexpr uint8_t SEARCH_CLASS_ZUGZWANG = 255;

// A: the White pawn on the 7th-rank field promotes next: a safe push, or a capture of a black
// figure that is safe or that another White pawn backs against at most one black attacker.
bool IsPromotionReadyPawn(TChessboard& after, uint8_t pawn);
// The captures of that test alone (no push), on any board; with White in check only a safe,
// unpinned capture of the single checker counts.
bool CanPromotionReadyPawnCapture(TChessboard& board, uint8_t pawn);
// Some White pawn of A's 7th rank is ready (a blocked one only by its captures).
bool HasPromotionReadyPawn(TChessboard& after);
// The tempo echo: 1 when A repeats a position 3, 5, 7 or 9 plies back over reversible moves
// (or nine reversible plies lead to it), else 2 when the board before B does, else 0.
uint8_t GetTempoEcho(const TChessboard& after);

// The search class of the move (B -> A) by its first applying rule and the capture and
// one-colour adjustments; also stored as the context's reply search class (9 for
// SEARCH_CLASS_ZUGZWANG). replies: Black's reply count on A.
uint8_t ChooseSearchClass(TChessboard& node, TChessboard& after, const TMove& move, bool bQuickFirst, bool bForRootPreparation,
                          bool bPawnReady, int replies);

// The class of one reply (A -> N) under the deep rule: 7 (echo 1) or 9 (echo 2) when the reply's
// figure hangs and Black has at most one figure with a safe move, else searchClass. safeMoves
// caches that count for the analysis (-1: not yet counted); counting uses the position stack
// below A, so stackUsed tells the caller to make N again.
uint8_t GetReplySearchClass(TChessboard& node, TChessboard& after, TChessboard& reply, const TMove& blackMove, uint8_t searchClass,
                            uint8_t echo, int& safeMoves, bool& stackUsed);

// An unanswered reply while the class is SEARCH_CLASS_ZUGZWANG: a blocked black pawn move joins
// the zugzwang fields; any other reply drops the class to 3 for the rest of the analysis.
void NoteUnansweredReplyForClass(TChessboard& reply, const TMove& blackMove, uint8_t& searchClass, TSmallFieldSet& zugzwangFields);
