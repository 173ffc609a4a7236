// Reply scores of White's pawn play and the black king's edge: taking or holding the leading
// White pawn, stopping a safe promotion, and freeing a field beside a king on the edge.
#include "board/black_attack_test.h"
#include "board/field_words.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "filters/attack_reach.h"
#include "filters/defence_scoring.h"
#include "filters/leading_pawn_holds.h"
#include "filters/line_mobility.h"
#include "filters/moved_figure_safety.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

namespace {

// The mover's type for the holds.
inline uint8_t MoverType(const TDefenceScoring& s) { return s.m_cMover & FIGURE_TYPE_MASK; }

// The field ahead of the pawn with the pawn lifted: a bit left out of the occupied fields, the
// board stays as it is.
int IsAheadAttackedWithPawnLifted(const TChessboard& board, uint64_t occupied, int pawn)
{
    return IsFieldAttackedByBlackOn(board, occupied & ~(uint64_t(1) << pawn), pawn + 8) ? 1 : 0;
}

// One answer of AttackedByBlack<true> that holds on the board with the given occupied fields, as
// the fields a reply must leave as they are for it to hold still: the attacker's field and, for
// a line figure, the empty ones before it. 0 where none holds. A reply changes the codes of the
// fields it touches alone and lowers no black figure count, so after a reply that leaves them
// alone the test answers yes again.
uint64_t BlackAttackHold(const TChessboard& board, uint64_t occupied, int field)
{
    const int file = FileOf(field), rank = RankOf(field);
    const int kingFile = board.m_cBlackKingFile, kingRank = board.m_cBlackKingRank;
    if (static_cast<unsigned>(kingFile) < 8 && static_cast<unsigned>(kingRank) < 8 && std::abs(kingFile - file) <= 1 &&
        std::abs(kingRank - rank) <= 1)
        return uint64_t(1) << (kingFile + 8 * kingRank);
    const uint8_t* fields = board.m_cFields;
    if (rank <= 5) {
        if (file > 0 && (fields[field + 7] & BLACK_PAWN) == BLACK_PAWN)
            return uint64_t(1) << (field + 7);
        if (file < 7 && (fields[field + 9] & BLACK_PAWN) == BLACK_PAWN)
            return uint64_t(1) << (field + 9);
    }
    const uint8_t* counts = board.m_cFigureCounts;
    if (counts[COUNT_BLACK_KNIGHTS] != 0)
        for (uint64_t jumps = KNIGHT_JUMP_FIELDS[field] & occupied; jumps != 0; jumps &= jumps - 1)
            if (fields[std::countr_zero(jumps)] == BLACK_KNIGHT)
                return jumps & -jumps;
    const bool bDiagonal = counts[COUNT_BLACK_QUEENS] + counts[COUNT_BLACK_BISHOPS] != 0;
    const bool bStraight = counts[COUNT_BLACK_QUEENS] + counts[COUNT_BLACK_ROOKS] != 0;
    for (int d = 0; d < 8; ++d) {
        const bool bDiagonalRay = IsDiagonalDirection(d);
        const uint64_t onRay = occupied & RAY_FIELDS[field][d];
        if (!(bDiagonalRay ? bDiagonal : bStraight) || onRay == 0)
            continue;
        const int first = NearestOnRay(onRay, d);
        const uint8_t mask = bDiagonalRay ? BLACK_BISHOP : BLACK_ROOK;
        if ((fields[first] & mask) == mask)
            return RAY_FIELDS[field][d] & ~RAY_FIELDS[first][d];
    }
    return 0;
}

// The node's reaches of the two attack tests and the lifted answer, once per pass. The node's
// field bits are the figure replies' (taken here when they have not taken them yet): the
// replies' occupied fields follow from them. Where the node's answer is yes, the fields of one
// attacker's hold serve as the reach: most replies that touch the whole reach leave them alone.
[[gnu::noinline]] void TakeLeadingWhitePawnReach(TDefenceScoring& s)
{
    TFilterDefencesFrame& frame = *s.m_pFrame;
    const int pawn = frame.m_cLeadingWhitePawn;
    if (!frame.m_bNodeFieldBits) {
        const TFieldBits bits = FieldBitsOf(s.m_pNode->m_cFields);
        frame.m_nNodeOccupied = bits.m_nOccupied;
        frame.m_nNodeBlack = bits.m_nBlack;
        frame.m_bNodeFieldBits = true;
    }
    const uint64_t occupied = frame.m_nNodeOccupied;
    const uint64_t lifted = occupied & ~(uint64_t(1) << pawn);
    const uint64_t hold = frame.m_bLeadingWhitePawnAttacked ? BlackAttackHold(*s.m_pNode, occupied, pawn) : 0;
    frame.m_nLeadingWhitePawnReach = hold != 0 ? hold : AttackReachOn(occupied, pawn);
    frame.m_bLeadingWhitePawnAheadLifted = IsAheadAttackedWithPawnLifted(*s.m_pNode, occupied, pawn) != 0;
    const uint64_t aheadHold = frame.m_bLeadingWhitePawnAheadLifted ? BlackAttackHold(*s.m_pNode, lifted, pawn + 8) : 0;
    frame.m_nLeadingWhitePawnAheadReach = aheadHold != 0 ? aheadHold : AttackReachOn(lifted, pawn + 8);
    // Castling starts from e8 and Black's en passant from a4-h4: Black's men there, with the
    // pawn's own field and both reaches, are the fields a reply must leave alone for the node's
    // answers to score it. A reply never moves onto a black man's field, nor from the pawn's.
    constexpr uint64_t CASTLING_FROM = uint64_t(1) << 60, EN_PASSANT_FROM = uint64_t(0xFF) << 24;
    frame.m_nLeadingWhitePawnAsked = frame.m_nLeadingWhitePawnReach | frame.m_nLeadingWhitePawnAheadReach |
                                     (uint64_t(1) << pawn) | (frame.m_nNodeBlack & (CASTLING_FROM | EN_PASSANT_FROM));
    frame.m_cLeadingWhitePawnKept =
        static_cast<int8_t>(8 * ((frame.m_bLeadingWhitePawnStopped ? 1 : 0) - (frame.m_bLeadingWhitePawnAheadLifted ? 1 : 0)));
    frame.m_bLeadingWhitePawnReach = true;
    // The reaches are taken only where the pass opened the group for the pawn.
    frame.m_bLeadingPawnHoldsAlone = !frame.m_bEdgeEscapeGate && !frame.m_bWhitePromotionThreat;
}

// The reply took the leading pawn: rare, out of line.
[[gnu::noinline]] void ScoreTakenLeadingPawn(TDefenceScoring& s)
{
    const int pawn = s.m_pFrame->m_cLeadingWhitePawn;
    if (s.m_pNode->m_cFigureCounts[COUNT_WHITE_PAWNS] == 1)
        s.m_nMainScore -= 10;
    else if (RankOf(pawn) == 6 && !(s.m_Reply.m_cFrom == pawn + 8 && s.m_pAfter->IsFieldAttackedByWhite(FileOf(pawn), RankOf(pawn))))
        s.m_nMainScore -= 5;
}

// The pawn's test after a reply within its reach. Where the node's answer was no, the reply's
// two fields answer; a hold the reply touched asks the board.
template <bool bOneFigure>
[[gnu::always_inline]] inline int PawnAttackedAfter(const TDefenceScoring& s, uint64_t occupied, int pawn)
{
    if constexpr (bOneFigure)
        if (!s.m_pFrame->m_bLeadingWhitePawnAttacked)
            return IsAttackedAfterMoveFromNo(*s.m_pAfter, occupied, pawn, s.m_Reply.m_cFrom, s.m_Reply.m_cTo) ? 1 : 0;
    return IsFieldAttackedByBlackOn(*s.m_pAfter, occupied, pawn) ? 1 : 0;
}

// The same for the field ahead with the pawn lifted.
template <bool bOneFigure>
[[gnu::always_inline]] inline int AheadAttackedAfter(const TDefenceScoring& s, uint64_t occupied, int pawn)
{
    if constexpr (bOneFigure)
        if (!s.m_pFrame->m_bLeadingWhitePawnAheadLifted)
            return IsAttackedAfterMoveFromNo(*s.m_pAfter, occupied & ~(uint64_t(1) << pawn), pawn + 8, s.m_Reply.m_cFrom, s.m_Reply.m_cTo) ? 1 : 0;
    return IsAheadAttackedWithPawnLifted(*s.m_pAfter, occupied, pawn);
}

// The holds of a reply that changes fields within a reach: the two tests asked on the occupied
// fields after it, out of line. bOneFigure: the reply moved one figure and changed no other field.
template <bool bOneFigure>
[[gnu::noinline]] void ScoreHoldsAsked(TDefenceScoring& s, uint64_t changed, uint64_t occupied, int delta)
{
    const TFilterDefencesFrame& frame = *s.m_pFrame;
    const int pawn = frame.m_cLeadingWhitePawn;
    const int attacked = (changed & frame.m_nLeadingWhitePawnReach) == 0 ? (frame.m_bLeadingWhitePawnAttacked ? 1 : 0)
                                                                         : PawnAttackedAfter<bOneFigure>(s, occupied, pawn);
    // A black line figure behind the pawn holds the field ahead once the pawn has moved on.
    const int stopped = (changed & frame.m_nLeadingWhitePawnAheadReach) == 0 ? (frame.m_bLeadingWhitePawnAheadLifted ? 1 : 0)
                                                                              : AheadAttackedAfter<bOneFigure>(s, occupied, pawn);
    delta += 4 * (2 * ((frame.m_bLeadingWhitePawnStopped ? 1 : 0) - stopped) + ((frame.m_bLeadingWhitePawnAttacked ? 1 : 0) - attacked));
    AddHold(s, delta, MoverType(s));
}

// Castling and en passant change more than the from- and to-field: the pawn's field (only en
// passant takes off a pawn it does not move onto) and both sets read from the boards, rare, out
// of line.
[[gnu::noinline]] void ScoreHoldsOfBoards(TDefenceScoring& s)
{
    const TChessboard& after = *s.m_pAfter;
    if ((after.m_cFields[s.m_pFrame->m_cLeadingWhitePawn] & ~FIGURE_BLOCKED) != WHITE_PAWN)
        return ScoreTakenLeadingPawn(s);
    ScoreHoldsAsked<false>(s, ChangedFields(s.m_pNode->m_cFields, after.m_cFields), OccupiedFields(after.m_cFields), AheadDistanceDelta(s, MoverType(s)));
}

} // namespace

// It took the pawn, castled or took en passant, or changed a field within a reach. Every way
// leaves by a tail call.
[[gnu::noinline]] void ScoreLeadingPawnHoldsOfReply(TDefenceScoring& s, uint64_t changed)
{
    const TFilterDefencesFrame& frame = *s.m_pFrame;
    const int from = s.m_Reply.m_cFrom, to = s.m_Reply.m_cTo;
    if (to == frame.m_cLeadingWhitePawn)
        return ScoreTakenLeadingPawn(s);
    // A reply other than castling and en passant changes its from- and to-field alone (the
    // record's mover and captured type are the node's codes there): the occupied fields after
    // it are the node's with the figure moved. The two tests share them.
    const uint8_t type = s.m_cMover & FIGURE_TYPE_MASK;
    const bool bCastling = type == FIGURE_KING && (to - from == 2 || from - to == 2);
    const bool bEnPassant = type == FIGURE_PAWN && s.m_cCapturedType == 0 && ((to - from) & 7) != 0;
    if (bCastling || bEnPassant) [[unlikely]]
        return ScoreHoldsOfBoards(s);
    const int delta = AheadDistanceDelta(s, type);
    if ((changed & (frame.m_nLeadingWhitePawnReach | frame.m_nLeadingWhitePawnAheadReach)) != 0)
        return ScoreHoldsAsked<true>(s, changed, FieldBitsAfterMove({frame.m_nNodeOccupied, 0}, from, to).m_nOccupied, delta);
    AddHold(s, delta + frame.m_cLeadingWhitePawnKept, type);
}

namespace {

// The first reply of the pass to ask takes the node's reaches.
[[gnu::noinline]] void TakeReachAndScoreHolds(TDefenceScoring& s)
{
    TakeLeadingWhitePawnReach(s);
    ScoreLeadingPawnHolds(s, MoverType(s));
}

// bPromotionThreat: the pass found White threatening to promote, which opens the gate alone.
template <bool bPromotionThreat>
[[gnu::always_inline]] inline void ScoreLeadingWhitePawn(TDefenceScoring& s)
{
    const TFilterDefencesFrame& frame = *s.m_pFrame;
    // Without the threat the pass's gate is open only for a leading pawn of a node with black
    // figures near the king: one load of the frame instead of the node's flag and the field.
    if constexpr (bPromotionThreat) {
        if (!(s.m_pNode->m_shNodeFlags & NODE_FLAG_BLACK_NEAR_KING) || frame.m_cLeadingWhitePawn >= 64)
            return;
    } else if (!frame.m_bLeadingPawnGate) {
        return;
    }
    // The pass's asked set holds the pawn's field: a reply that takes it goes the long way.
    if (!frame.m_bLeadingWhitePawnReach)
        return TakeReachAndScoreHolds(s);
    ScoreLeadingPawnHolds(s, MoverType(s));
}

// Rare beside the leading pawn: a call of its own, which the pawn's scores save no registers for.
[[gnu::noinline]] void ScoreStoppedPromotion(TDefenceScoring& s)
{
    const TFilterDefencesFrame& frame = *s.m_pFrame;
    const TChessboard& node = *s.m_pNode;
    TChessboard& after = *s.m_pAfter;
    // The node's threat rule: the pin test comes before any capture counts, and in check only the
    // capture of a single checker on the last rank does, a second pawn's cover included.
    if (after.CanSeventhRankPawnPromoteSafely())
        return;
    const uint32_t heuristics = node.m_nSpecialHeuristics;
    s.m_nMainScore -= 4;
    if ((node.m_shNodeFlags & NODE_FLAG_MATERIAL_JUDGED) || frame.m_cWhitePieces <= 1)
        s.m_nMainScore -= 2;
    if (node.m_shPliesLeft >= 19)
        s.m_nFineScore -= 2;
    if (heuristics & (SH_DONTLETPROMOTEDQUEENMOVE | SH_DONTLETPROMOTEDFIGUREMOVE)) {
        s.m_nMainScore -= 1;
        if (frame.m_cWhitePieces <= 2)
            s.m_nMainScore -= 2;
    }
    if (heuristics & SH_SAVEQUEENROOK)
        s.m_nMainScore -= 7;
    s.m_nMainScore -= 1;
    if (after.m_cFigureCounts[COUNT_WHITE_QUEENS] == 0)
        s.m_nMainScore -= 1;
}

int EdgeDistance(int field) { return std::min(EDGE_DISTANCE[FileOf(field)], EDGE_DISTANCE[RankOf(field)]); }

// A figure leaves a field beside the king on the line just inside the king's edge zone.
void ScoreEdgeEscape(TDefenceScoring& s)
{
    // The pass start noted whether either heuristic is set.
    if (!s.m_pFrame->m_bEdgeEscapeGate || !IsKingStepAway(s.m_Reply.m_cFrom, s.m_pAfter->BlackKingField()))
        return;
    const TChessboard& node = *s.m_pNode;
    const uint32_t heuristics = node.m_nSpecialHeuristics;
    const int kingEdge = (node.m_shState & STATE_EDGE_DISTANCE) >> STATE_EDGE_DISTANCE_SHIFT;
    const int fromEdge = EdgeDistance(s.m_Reply.m_cFrom);
    if (heuristics & SH_KEEPKINGONTHEEDGE) {
        if (kingEdge == 0 && fromEdge == 1)
            s.m_nMainScore -= 1;
    } else if (kingEdge == 1 && fromEdge == 2) {
        s.m_nMainScore -= 1;
    }
}

// A promotion threat, rare: its score after the pawn's, out of line.
[[gnu::noinline]] void ScoreLeadingWhitePawnAndStoppedPromotion(TDefenceScoring& s)
{
    ScoreLeadingWhitePawn<true>(s);
    ScoreStoppedPromotion(s);
}

} // namespace

[[gnu::noinline]] void AddWorseHoldIfSafe(TDefenceScoring& s, int delta)
{
    if (IsMovedBlackFigureSafe(*s.m_pAfter, s.m_Reply.m_cTo))
        s.m_nFineScore += delta;
}

void ScoreLeadingPawnReplies(TDefenceScoring& s)
{
    // The edge escape first: it reads the boards alone and calls nothing, so the pawn's ways can
    // all end in tail calls.
    ScoreEdgeEscape(s);
    if (s.m_pFrame->m_bWhitePromotionThreat) [[unlikely]]
        return ScoreLeadingWhitePawnAndStoppedPromotion(s);
    ScoreLeadingWhitePawn<false>(s);
}
