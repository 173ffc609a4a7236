// Helpers the attacker's and the defender's steps share.
#pragma once

#include "board/chessboard.h"

#include <cstdint>

// What an engine poll tells the node to do.
constexpr int POLL_GO_ON = 0;
constexpr int POLL_NO_MATE = 1; // stopped, or below a skip request's ply
constexpr int POLL_MATE = 2;    // the attacker's node one ply below a skip request's ply

// Polls the engine-control fields before move i of the list: waits while paused, serves a skip
// request (with bReorder, moving the abandoned move i - 1 behind the next one or to the end and
// stepping i back).
int PollEngineState(TChessboard* node, TMove* list, int count, int& i, bool bAttacker, bool bReorder);

enum class TStoreKind { Mate, NoMate, Doubtful };
// The store guards of a node: at least 10 plies at the root and 3 left, no skip or stop for the
// thread, no scheduler stop, one-colour mode 0 or 3, and the register guard.
bool MayStoreSearchResult(const TChessboard& node);
// Stores the node's result for the given plies, freeing room first when the register is full.
void StoreSearchResult(TChessboard& node, uint16_t plies, TStoreKind kind);

// STAND-IN: the real test tells whether every white knight is close enough to the black
// king's surroundings for one-colour play; true keeps the added-bishop probe from running.
inline bool AreWhiteKnightsCloseToBlackKingStandIn(const TChessboard&) { return true; }
