// The parts of the black king replies' scores that live in files of their own.
#pragma once

#include "filters/defence_scoring.h"

// What the king's move changes around it: white figures it now touches, black pawns beside its
// new field, black figures it leaves without cover, and how near it stays to the black pawns
// when White is weak.
void ScoreBlackKingNeighbourhood(TDefenceScoring& s);
// The same in parts, for a caller that keeps the gate in line: the node's ring men, taken at
// the first king reply that asks; the gate; the walk.
void TakeBlackKingRingMen(TFilterDefencesFrame& frame, const TChessboard& node);
// With the ring men taken: reduced (no pawn sums), a step with nothing around its new field and
// no piece left behind finds nothing to score, as most reduced king steps do.
inline bool IsBlackKingNeighbourhoodBare(const TDefenceScoring& s)
{
    const TFilterDefencesFrame& frame = *s.m_pFrame;
    return frame.m_bReduced && !(frame.m_nRingWhiteOrPawn & KING_STEP_FIELDS[s.m_Reply.m_cTo]) &&
           (s.m_nCapturedWeight >= 2 || !(frame.m_nRingBlack & KING_STEP_FIELDS[s.m_Reply.m_cFrom]));
}
void ScoreBlackKingNeighbourhoodMen(TDefenceScoring& s);

// The black king's flights in the node with the king lifted off (0 near the leaves), counted at
// the first score of the pass that asks: many passes ask none.
uint8_t CountNodeBlackKingFlights(TChessboard& node, TFilterDefencesFrame& frame);
inline uint8_t NodeBlackKingFlights(TChessboard& node, TFilterDefencesFrame& frame)
{
    return frame.m_bBlackKingFlights ? frame.m_cBlackKingFlights : CountNodeBlackKingFlights(node, frame);
}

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

// The black king's place in the node as the edge weights read it: the mode of the node's flags
// (0 none, 1 material judged, 2 black figures near the king, which wins for the weights; 3 both
// in the reduced filter, whose steps also take the judged material's terms) and the place's
// class, 2 x its edge distance plus 1 in a corner.
constexpr int KING_PLACE_MODES = 4;
constexpr uint8_t KING_PLACE_MODE_BASIC_NEAR_KING_JUDGED = 3;
struct TKingPlace {
    uint8_t m_cMode;
    uint8_t m_cClass;
};
inline TKingPlace KingPlaceOf(const TChessboard& node, bool bBasic)
{
    const uint16_t flags = node.m_shNodeFlags;
    const unsigned d2 = static_cast<unsigned>((node.m_shState & STATE_EDGE_DISTANCE) >> (STATE_EDGE_DISTANCE_SHIFT - 1));
    const bool bCorner = d2 == 0 && IsCorner(node.BlackKingField());
    const bool bJudged = (flags & NODE_FLAG_MATERIAL_JUDGED) != 0;
    uint8_t mode = bJudged ? 1 : 0;
    if (flags & NODE_FLAG_BLACK_NEAR_KING)
        mode = bBasic && bJudged ? KING_PLACE_MODE_BASIC_NEAR_KING_JUDGED : 2;
    return {mode, static_cast<uint8_t>(d2 | (bCorner ? 1u : 0u))};
}

// By mode and class: the king-edge weight of the place (high on the edge and in a corner,
// falling toward the centre), and the row of a plain step's shares of the value byte
// (4 x main + fine) by whether White has few heavy pieces and the new place's class; a share
// stays inside the value bytes' range, so it is its own byte.
struct TKingPlaceTables {
    int8_t m_cEdgeWeights[KING_PLACE_MODES][8];
    int8_t m_cStepValues[KING_PLACE_MODES][8][2][8];
};
extern const TKingPlaceTables KING_PLACE_TABLES;

inline int8_t KingEdgeWeightAt(TKingPlace place) { return KING_PLACE_TABLES.m_cEdgeWeights[place.m_cMode][place.m_cClass]; }

// Near the leaves, with the way above empty, a plain king step (IsPlainKingReply) scores only the
// change of the king-edge weight, which the node and the new place's class decide: the pass's
// start takes the node's row of shares, and the filter reads a step's share without running the
// groups.
inline bool DoKingStepsScoreEdgeOnly(const TFilterDefencesFrame& frame)
{
    return frame.m_bPlainKingReplies && frame.m_bShallow && frame.m_cKingReplyWay == 0;
}
// The node's row, by its king place and White's heavy pieces.
inline const int8_t* KingStepValuesAt(TKingPlace place, const TChessboard& node)
{
    const uint8_t* n = node.m_cFigureCounts;
    return KING_PLACE_TABLES.m_cStepValues[place.m_cMode][place.m_cClass][n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_QUEENS] < 2 ? 1 : 0];
}
inline int KingStepValue(const int8_t* row, const TChessboard& after, uint8_t to)
{
    // The class of the new place.
    constexpr uint64_t CORNERS = 1ull << 0 | 1ull << 7 | 1ull << 56 | 1ull << 63;
    const unsigned place = static_cast<unsigned>((after.m_shState & STATE_EDGE_DISTANCE) >> (STATE_EDGE_DISTANCE_SHIFT - 1)) |
                           static_cast<unsigned>((CORNERS >> to) & 1);
    return row[place];
}
