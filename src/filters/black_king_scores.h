// The parts of the black king replies' scores that live in files of their own.
#pragma once

#include "filters/defence_scoring.h"

// What the king's move changes around it: white figures it now touches, black pawns beside its
// new field, black figures it leaves without cover, and how near it stays to the black pawns
// when White is weak.
void ScoreBlackKingNeighbourhood(TDefenceScoring& s);

// The black king reply the whole way, as the group takes it for the nodes of the heuristics, the
// wrong bishop, the lone pawn and the escorting pawns; the group's short way for the other
// nodes must give the same (the tests hold the two against each other).
void ScoreBlackKingReplyInFull(TDefenceScoring& s);

// The way the king replies of a pass take, which the node decides: the whole way, and on the
// short way the new neighbourhood and White's answers. Planned in the pass's start; the king's
// flights are counted only when the neighbourhood hangs on them.
constexpr uint8_t KING_WAY_FULL = 1;
constexpr uint8_t KING_WAY_NEIGHBOURHOOD = 2;
constexpr uint8_t KING_WAY_ANSWERS = 4;
uint8_t PlanBlackKingReplies(TChessboard& node, TFilterDefencesFrame& frame);
