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

// Near the leaves, with the way above empty, a plain king step (IsPlainKingReply) scores only the
// change of the king-edge weight, which the node and the new place's class decide: the pass's
// start takes the node's row of shares of the value byte (4 x main + fine), and the filter reads
// a step's share without running the groups.
inline bool DoKingStepsScoreEdgeOnly(const TFilterDefencesFrame& frame)
{
    return frame.m_bPlainKingReplies && frame.m_bShallow && frame.m_cKingReplyWay == 0;
}
// The node's row, by its flags, the king's place and White's heavy pieces.
const int8_t* KingStepValuesOf(const TChessboard& node);
inline int KingStepValue(const int8_t* row, const TChessboard& after, uint8_t to)
{
    // The class of the new place: 2 x its edge distance, plus 1 in a corner.
    constexpr uint64_t CORNERS = 1ull << 0 | 1ull << 7 | 1ull << 56 | 1ull << 63;
    const unsigned place = static_cast<unsigned>((after.m_shState & STATE_EDGE_DISTANCE) >> (STATE_EDGE_DISTANCE_SHIFT - 1)) |
                           static_cast<unsigned>((CORNERS >> to) & 1);
    return row[place];
}
