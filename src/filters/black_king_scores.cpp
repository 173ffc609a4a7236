// Black king replies: the king's place before and after the move under the edge heuristics,
// relative to the last White pawn and to a lone White pawn, then its new neighbourhood, White's
// safe moves under the save-queen heuristic and, under the forced-mate heuristic, White's
// forcing answers.
#include "filters/black_king_scores.h"

#include "board/analysis_context.h"
#include "board/board_guards.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "board/tables.h"

#include <algorithm>
#include <cstdlib>

namespace {

int EdgeDistanceOfState(const TChessboard& board) { return (board.m_shState & STATE_EDGE_DISTANCE) >> STATE_EDGE_DISTANCE_SHIFT; }

// The black king's flights on the board with the king lifted off its field.
uint8_t FlightsWithKingLifted(TChessboard& board)
{
    const TFieldRestore lifted(board, static_cast<uint8_t>(board.BlackKingField()), 0);
    return board.CountBlackKingFlightFields();
}

// Under the forced-mate heuristic White plays checks and mate threats only: the more forcing
// answers a king move leaves White, the later it is tried.
void ScoreForcingWhiteAnswers(TDefenceScoring& s)
{
    TChessboard& node = *s.m_pNode;
    TChessboard& after = *s.m_pAfter;
    TFilterDefencesFrame& frame = *s.m_pFrame;
    TAnalysisContext& context = *after.m_pAnalysisContext;

    // Two or more loose White figures beside the king.
    const int m = s.m_nMainScore - (after.CountWhiteFiguresNextToBlackKing() >= 0x202 ? 1 : 0);
    if (after.m_cWhiteKingCheck == -1) {
        // The legal White moves go to the probes through the context's preset list.
        TMove* moves = frame.m_PresetMoves;
        uint8_t count = after.GenerateAllWhiteMoves(moves);
        context.m_Control.m_cPresetMoveCount = count;
        count = after.RemoveIllegalWhiteMoves(moves, count);
        context.m_Control.m_cPresetMoveCount = count;
        context.m_Control.m_pPresetMoves = moves;
        const uint8_t r = after.ProbePresetWhiteMoves(moves);
        if (r == 0 || (r == 1 && node.m_cFigureCounts[COUNT_WHITE_QUEENS] == 0 && after.CountBlackKingFlightsAfterMove(moves[0]) >= 4)) {
            s.m_nMainScore = m - (after.IsPawnBarrierBeforeBlackKing() ? 1 : 3);
        } else {
            // Against minor pieces a king with more room than before counts half the checks.
            int a = r;
            if (!HasWhiteRookOrQueen(after) && FlightsWithKingLifted(after) > NodeBlackKingFlights(node, frame))
                a = r / 2;
            s.m_nMainScore = m + a;
            context.m_Control.m_cPresetMoveCount = r;
            s.m_nMainScore += after.ScorePresetMovesAgainstBlack(frame.m_bPromotionCandidate ? 1 : 0);
        }
    } else {
        s.m_nMainScore = m + after.CountSafeWhiteMoves();
    }
    if (after.AppendWhitePawnAdvancesFromSixthRank(0, frame.m_PawnAdvances) >= 1)
        s.m_nMainScore += 1;
}

// White has no queen, and at most one rook that stands alone.
bool HasFewWhiteHeavyPieces(const TChessboard& board)
{
    const uint8_t* n = board.m_cFigureCounts;
    return n[COUNT_WHITE_QUEENS] == 0 &&
           (n[COUNT_WHITE_ROOKS] == 0 || (n[COUNT_WHITE_ROOKS] == 1 && n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] == 0));
}

// The king-edge weight of a king place: its edge distance d, on the edge (d = 0) a corner or not.
constexpr int8_t EdgeWeightOfPlace(uint16_t nodeFlags, int d, bool bCorner)
{
    if (d > 0)
        return static_cast<int8_t>(1 - d);
    if (nodeFlags & NODE_FLAG_BLACK_NEAR_KING)
        return bCorner ? 3 : 1;
    if (nodeFlags & NODE_FLAG_MATERIAL_JUDGED)
        return bCorner ? 20 : 12;
    return bCorner ? 8 : 4;
}

// 5. for a king step from a place of weight `before` to one of edge distance d: the edge delta
// and the main score's change. bFewHeavy: White has fewer than two rooks and queens. Where the
// material was judged the delta grows and a step along the edge costs; the full filter leaves
// that out beside black figures around the king, the reduced filter (bBasic) keeps it there.
struct TKingStepEdge {
    int m_nDelta;
    int m_nMain;
};
constexpr TKingStepEdge EdgeScoresOfKingStep(uint16_t flags, bool bBasic, int before, int d, bool bCorner, bool bFewHeavy,
                                             int capturedWeight, bool bRoomOutweighsEdge)
{
    TKingStepEdge e{EdgeWeightOfPlace(flags, d, bCorner) - before, 0};
    const bool bNearKing = (flags & NODE_FLAG_BLACK_NEAR_KING) != 0;
    if (!bNearKing && bRoomOutweighsEdge)
        e.m_nDelta = 0;
    if ((flags & NODE_FLAG_MATERIAL_JUDGED) && (bBasic || !bNearKing)) {
        if (e.m_nDelta == 0) {
            if (d == 0 && bFewHeavy)
                e.m_nMain = -2;
        } else {
            e.m_nDelta += e.m_nDelta >= 4 ? 8 : e.m_nDelta <= -4 ? -8 : 0; // 8 x the sign of delta / 4
            if (e.m_nDelta > 0 && capturedWeight >= 2)
                e.m_nDelta = 0;
        }
    }
    return e;
}

// The plain king steps' shares of the value byte, 4 x main + edge delta, by the node's king place
// (mode and class as KingPlaceOf gives them), whether White has few heavy pieces, and the new
// place's class; beside them the edge weight of each place. A quiet step captures nothing:
// weight 0. The last mode is the reduced filter's with both flags.
constexpr uint16_t KING_STEP_FLAGS[KING_PLACE_MODES] = {0, NODE_FLAG_MATERIAL_JUDGED, NODE_FLAG_BLACK_NEAR_KING,
                                                        NODE_FLAG_BLACK_NEAR_KING | NODE_FLAG_MATERIAL_JUDGED};
constexpr TKingPlaceTables MakeKingPlaceTables()
{
    TKingPlaceTables tables{};
    for (int mode = 0; mode < KING_PLACE_MODES; ++mode)
        for (int from = 0; from < 8; ++from) {
            const uint16_t flags = KING_STEP_FLAGS[mode];
            const bool bBasic = mode == KING_PLACE_MODE_BASIC_NEAR_KING_JUDGED;
            const int before = EdgeWeightOfPlace(flags, from / 2, from % 2 != 0);
            tables.m_cEdgeWeights[mode][from] = static_cast<int8_t>(before);
            for (int few = 0; few < 2; ++few)
                for (int to = 0; to < 8; ++to) {
                    const TKingStepEdge e = EdgeScoresOfKingStep(flags, bBasic, before, to / 2, to % 2 != 0, few != 0, 0, false);
                    tables.m_cStepValues[mode][from][few][to] = static_cast<int8_t>(4 * e.m_nMain + e.m_nDelta);
                }
        }
    return tables;
}

// 1. to 3.: the king's way to the last White pawn and the edge heuristics, which only some
// nodes ask for; out of line, so that the common path keeps few registers.
[[gnu::noinline]] void ScoreKingPlaceUnderHeuristics(TDefenceScoring& s)
{
    const TChessboard& node = *s.m_pNode;
    TChessboard& after = *s.m_pAfter;
    const TFilterDefencesFrame& frame = *s.m_pFrame;
    const uint32_t heuristics = node.m_nSpecialHeuristics;
    const int from = s.m_Reply.m_cFrom, to = s.m_Reply.m_cTo;

    // 1. The king's way to the last White pawn (wrong-bishop endings).
    if (node.m_shState & STATE_WRONG_BISHOP)
        s.m_nMainScore += static_cast<int8_t>(after.GetBlackKingDistanceScore(frame.m_cLastWhitePawnFile, frame.m_cLastWhitePawnRank)) -
                          frame.m_cLastWhitePawnScore;

    // 2. The edge heuristics.
    auto fromEdge = [from] { return EDGE_DISTANCE[FileOf(from)] + EDGE_DISTANCE[RankOf(from)]; };
    if ((heuristics & SH_KEEPKINGONTHEEDGE) && EdgeDistanceOfState(after) != 0)
        s.m_nFineScore -= 4 + fromEdge();
    else if ((heuristics & SH_KEEPKINGWITHINEXTEDGE) &&
             std::min(EDGE_DISTANCE[FileOf(from)], EDGE_DISTANCE[RankOf(from)]) < std::min(EDGE_DISTANCE[FileOf(to)], EDGE_DISTANCE[RankOf(to)]))
        s.m_nFineScore -= 2 + fromEdge();

    // 3. A surrounded king should not gain flights; losing some is only good without a capture
    // or a check.
    if ((heuristics & SH_ASSERTBLACKKINGSURROUNDED) && !frame.m_bShallow) {
        const int c = FlightsWithKingLifted(after);
        const int before = NodeBlackKingFlights(*s.m_pNode, *s.m_pFrame);
        if (c >= before || (s.m_cCapturedType == 0 && after.m_cWhiteKingCheck == -1))
            s.m_nFineScore += 2 * (before - c);
    }
}

// 4. Against a lone White pawn the king heads for the field in front of it.
[[gnu::noinline]] void ScoreKingAgainstLonePawn(TDefenceScoring& s)
{
    const TChessboard& node = *s.m_pNode;
    const uint8_t* n = node.m_cFigureCounts;
    const int from = s.m_Reply.m_cFrom, to = s.m_Reply.m_cTo;
    if (s.m_cCapturedType == FIGURE_PAWN) {
        s.m_nMainScore -= n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] <= 1 ? 3 : 1;
    } else {
        int pawn = 0;
        while (pawn < 64 && (node.m_cFields[pawn] & ~FIGURE_BLOCKED) != WHITE_PAWN)
            ++pawn;
        if (pawn < 56) {
            const int front = pawn + 8;
            auto d = [front](int x) {
                const int df = std::abs(FileOf(x) - FileOf(front)), dr = std::abs(RankOf(x) - RankOf(front));
                return std::max(df, dr) + df + dr;
            };
            s.m_nFineScore += d(to) - d(from);
        }
    }
}

// With the black pawns to escort the king's room counts, not the edge: the edge delta is
// dropped.
[[gnu::noinline]] bool DoesRoomOutweighEdge(const TDefenceScoring& s)
{
    if (s.m_pFrame->m_bShallow)
        return true;
    TChessboard& after = *s.m_pAfter;
    const int limit = KingDistance(after.BlackKingField(), after.WhiteKingField()) <= 3 && PieceCount(after, 0) >= 2 ? 2 : 1;
    return FlightsWithKingLifted(after) > limit;
}

// 7. and 8.: White's answers under the save-queen and forced-mate heuristics.
[[gnu::noinline]] void ScoreWhiteAnswersToKingMove(TDefenceScoring& s, uint32_t heuristics)
{
    TChessboard& after = *s.m_pAfter;
    // 7. The moved White figure has no safe place when Black passes.
    if ((heuristics & SH_SAVEQUEENROOK) && !after.SearchWhiteMateWithBlackPassing()) {
        if (after.m_cFigureCounts[COUNT_BLACK_QUEENS] == 0)
            s.m_nFineScore -= 3;
        else
            s.m_nMainScore -= 2;
    }
    // 8. White's forcing answers.
    if (heuristics & SH_FINDFORCEDMATE)
        ScoreForcingWhiteAnswers(s);
}

} // namespace

namespace {

// 6. to 8.: the new neighbourhood, then White's answers as the reply's end asks them. The
// neighbourhood's gate is kept here, so that a bare step without answers leaves after a few
// loads and makes no further call; the plain reply asks it before the call once the ring men
// are taken.
template <bool bAnswers>
[[gnu::noinline]] void ScoreNeighbourhoodAndAnswers(TDefenceScoring& s)
{
    TFilterDefencesFrame& frame = *s.m_pFrame;
    if (!frame.m_bRingMen)
        TakeBlackKingRingMen(frame, *s.m_pNode);
    if (!IsBlackKingNeighbourhoodBare(s))
        ScoreBlackKingNeighbourhoodMen(s);
    if constexpr (bAnswers)
        ScoreWhiteAnswersToKingMove(s, s.m_pNode->m_nSpecialHeuristics);
}

// 5.: the change of the king-edge weight, without the case of the escorting pawns; the edge
// delta the reply keeps.
inline int EdgeDeltaOfKingMove(TDefenceScoring& s, uint16_t flags, bool bRoomOutweighsEdge)
{
    const TChessboard& after = *s.m_pAfter;
    const uint8_t* n = s.m_pNode->m_cFigureCounts;
    const int d = EdgeDistanceOfState(after);
    const TKingStepEdge e = EdgeScoresOfKingStep(flags, s.m_bBasic, s.m_pFrame->m_cKingEdgeWeight, d,
                                                 d == 0 && IsCorner(after.BlackKingField()),
                                                 n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_QUEENS] < 2, s.m_nCapturedWeight,
                                                 bRoomOutweighsEdge);
    s.m_nMainScore += e.m_nMain;
    return e.m_nDelta;
}

// The plain reply's end: the edge delta kept, then the calls the way asks. The way is read
// again from the frame: with nothing kept in hand, the steps off the edge save no register.
inline void EndPlainKingReply(TDefenceScoring& s, int delta)
{
    s.m_nFineScore += delta;
    s.m_nEdgeDelta = delta;
    const TFilterDefencesFrame& frame = *s.m_pFrame;
    const uint8_t way = frame.m_cKingReplyWay;
    if (way & KING_WAY_NEIGHBOURHOOD) {
        if (way & KING_WAY_ANSWERS)
            ScoreNeighbourhoodAndAnswers<true>(s);
        else if (!frame.m_bRingMen || !IsBlackKingNeighbourhoodBare(s)) // with the men taken, the gate here: no call
            ScoreNeighbourhoodAndAnswers<false>(s);
    } else if (way & KING_WAY_ANSWERS)
        ScoreWhiteAnswersToKingMove(s, s.m_pNode->m_nSpecialHeuristics);
}

// A plain step onto the edge, where the corner and White's heavy pieces count and the main
// score may change. Out of line, so that the steps off the edge make no call of their own
// and save no register.
[[gnu::noinline]] void ScorePlainKingStepOntoEdge(TDefenceScoring& s)
{
    EndPlainKingReply(s, EdgeDeltaOfKingMove(s, s.m_pNode->m_shNodeFlags, false));
}

} // namespace

// Out of line, so that the plain replies keep few registers.
[[gnu::noinline]] void ScoreBlackKingReplyInFull(TDefenceScoring& s)
{
    const TFilterDefencesFrame& frame = *s.m_pFrame;
    const TChessboard& node = *s.m_pNode;
    const uint32_t heuristics = node.m_nSpecialHeuristics;
    const uint16_t flags = node.m_shNodeFlags;
    const uint8_t* n = node.m_cFigureCounts;

    if ((node.m_shState & STATE_WRONG_BISHOP) ||
        (heuristics & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED)))
        ScoreKingPlaceUnderHeuristics(s);

    const bool bLonePawn = (flags & NODE_FLAG_BARE_BLACK_KING) && n[COUNT_WHITE_PAWNS] == 1 && n[COUNT_WHITE_ROOKS] == 0 &&
                           n[COUNT_WHITE_QUEENS] == 0;
    if (bLonePawn) {
        ScoreKingAgainstLonePawn(s);
    } else {
        // 5. The change of the king-edge weight.
        const bool bRoom = !(flags & NODE_FLAG_BLACK_NEAR_KING) && frame.m_bBlackPawnsAgainstWeakWhite && DoesRoomOutweighEdge(s);
        const int delta = EdgeDeltaOfKingMove(s, flags, bRoom);
        if (!((heuristics & SH_ASSERTBLACKKINGSURROUNDED) && delta >= 0 && !IsOnEdge(s.m_Reply.m_cTo))) {
            s.m_nFineScore += delta;
            s.m_nEdgeDelta = delta;
        }

        // 6. The new neighbourhood, where the king has room or White little to close it.
        if (!(heuristics & SH_FINDFORCEDMATE) && !frame.m_bShallow && (HasFewWhiteHeavyPieces(node) || NodeBlackKingFlights(*s.m_pNode, *s.m_pFrame) > 1))
            ScoreBlackKingNeighbourhood(s);
    }

    if (frame.m_bReduced)
        return;
    if (heuristics & (SH_SAVEQUEENROOK | SH_FINDFORCEDMATE))
        ScoreWhiteAnswersToKingMove(s, heuristics);
}

[[gnu::noinline]] uint8_t CountNodeBlackKingFlights(TChessboard& node, TFilterDefencesFrame& frame)
{
    const uint8_t king = static_cast<uint8_t>(node.BlackKingField());
    node.m_cFields[king] = 0;
    frame.m_cBlackKingFlights = node.CountBlackKingFlightFields();
    node.m_cFields[king] = BLACK_KING;
    frame.m_bBlackKingFlights = true;
    return frame.m_cBlackKingFlights;
}

uint8_t PlanBlackKingReplies(TChessboard& node, TFilterDefencesFrame& frame)
{
    const uint32_t heuristics = node.m_nSpecialHeuristics;
    const uint16_t flags = node.m_shNodeFlags;
    const uint8_t* n = node.m_cFigureCounts;
    const bool bLonePawn = (flags & NODE_FLAG_BARE_BLACK_KING) && n[COUNT_WHITE_PAWNS] == 1 && n[COUNT_WHITE_ROOKS] == 0 &&
                           n[COUNT_WHITE_QUEENS] == 0;
    if ((node.m_shState & STATE_WRONG_BISHOP) ||
        (heuristics & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED)) || bLonePawn ||
        (!(flags & NODE_FLAG_BLACK_NEAR_KING) && frame.m_bBlackPawnsAgainstWeakWhite))
        return KING_WAY_FULL;
    uint8_t way = 0;
    if (!(heuristics & SH_FINDFORCEDMATE) && !frame.m_bShallow && (HasFewWhiteHeavyPieces(node) || NodeBlackKingFlights(node, frame) > 1))
        way |= KING_WAY_NEIGHBOURHOOD;
    if (!frame.m_bReduced && (heuristics & (SH_SAVEQUEENROOK | SH_FINDFORCEDMATE)))
        way |= KING_WAY_ANSWERS;
    return way;
}

// The filter writes a step's share as its value byte without the clamp.
static_assert([] {
    const TKingPlaceTables tables = MakeKingPlaceTables();
    for (const auto& mode : tables.m_cStepValues)
        for (const auto& from : mode)
            for (const auto& few : from)
                for (const int8_t share : few)
                    if (share > VALUE_HIGHEST)
                        return false;
    return true;
}());
constinit const TKingPlaceTables KING_PLACE_TABLES = MakeKingPlaceTables();

void ScoreBlackKingReplies(TDefenceScoring& s)
{
    if (!MayScoreBlackKingReplies(s))
        return;
    TFilterDefencesFrame& frame = *s.m_pFrame;
    ++frame.m_cBlackKingMoves;
    // The centre-access scores have judged this king move already.
    if (s.m_bCentreAccess)
        return;

    const uint8_t way = frame.m_cKingReplyWay;
    if (way & KING_WAY_FULL) {
        ScoreBlackKingReplyInFull(s);
        return;
    }

    // The plain reply: the edge delta, then the calls at the end only. Off the edge, where most
    // steps go, neither a corner nor White's heavy pieces count and the main score stays: they
    // are left unread.
    const int d = EdgeDistanceOfState(*s.m_pAfter);
    if (d == 0) {
        ScorePlainKingStepOntoEdge(s);
        return;
    }
    EndPlainKingReply(s, EdgeScoresOfKingStep(s.m_pNode->m_shNodeFlags, s.m_bBasic, frame.m_cKingEdgeWeight, d, false, false,
                                              s.m_nCapturedWeight, false).m_nDelta);
}
