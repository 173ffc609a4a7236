// Rule blocks of the cut-off test that judge the material left, the lines Black gives up and the
// kings' places: three moves to mate, the key file and diagonal, the black queen's repeated
// checks, the loss of a white figure, the kings' distance and the black king's corner.
#include "heuristics/cut_off_rules.h"

#include "board/board_guards.h"
#include "board/field_words.h"
#include "board/field_geometry.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "board/white_attack_sets.h"
#include "heuristics/probes/probes_internal.h"
#include "problems/chess_problem.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

using probes::BlackKingEdgeDistance;
using probes::BlackNeighbourMarksOfBlackKing;
using probes::TProbeTraceKeep;
using probes::IsBlackCode;
using probes::IsBlackPieceCode;

int CountMenBesidesKings(const TChessboard& b)
{
    // The first eight counts in one word: their sum fits a byte, so one multiply adds them.
    static_assert(sizeof b.m_cFigureCounts == 10);
    const uint8_t* n = b.m_cFigureCounts;
    return static_cast<int>((FieldWord(n, 0) * EachByte(1)) >> 56) + n[8] + n[9];
}

bool IsBorderField(int field) { return probes::IsEdgeField(field); }

// The reply that led to the node, when there is one on the board.
bool HasReply(const TChessboard& b)
{
    const TMove& m = b.m_LastMove;
    return m.m_cFrom < 64 && m.m_cTo < 64 && !IsPassMove(m);
}

// The distance of a file or rank from the nearer board edge.
constexpr int CORNER_TABLE[8] = {0, 1, 2, 3, 3, 2, 1, 0};

// The parts of the three-moves-to-mate rule past their cheap first tests, out of line: most
// nodes end before them, and the rule's frame then saves no registers.

// b's fields that neither White attacks nor a black man holds with its king lifted, where the
// flight count takes them from White's attack set (no pawns, at most two lines; the set given):
// false where the count walks the fields instead.
bool GetLiftedOpenFields(TChessboard& b, uint64_t& open)
{
    const uint8_t* n = b.m_cFigureCounts;
    if (n[COUNT_WHITE_PAWNS] != 0 || 2 * n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] > 2)
        return false;
    TFieldRestore lifted(b, static_cast<uint8_t>(b.BlackKingField()), 0);
    uint64_t attacked;
    if (!FieldsAttackedByWhite(b, attacked))
        return false;
    open = ~FieldsOfColour<FIGURE_BLACK>(b.m_cFields) & ~attacked;
    return true;
}

// Do the two boards, each with its black king lifted, agree in every byte White's attack set and
// the black men's fields read? After a plain king step they do: one set serves both.
bool AreLiftedBoardsAlike(TChessboard& b, TChessboard& p)
{
    const int king = b.BlackKingField(), before = p.BlackKingField();
    if (static_cast<unsigned>(king) >= 64 || static_cast<unsigned>(before) >= 64 ||
        b.m_cWhiteKingFile != p.m_cWhiteKingFile || b.m_cWhiteKingRank != p.m_cWhiteKingRank ||
        std::memcmp(b.m_cFigureCounts, p.m_cFigureCounts, sizeof b.m_cFigureCounts) != 0 ||
        b.m_bWhiteFigureListsValid != p.m_bWhiteFigureListsValid || b.m_cWhiteQueen != p.m_cWhiteQueen ||
        b.m_cWhiteRooks[0] != p.m_cWhiteRooks[0] || b.m_cWhiteRooks[1] != p.m_cWhiteRooks[1] ||
        b.m_cWhiteBishops[0] != p.m_cWhiteBishops[0] || b.m_cWhiteBishops[1] != p.m_cWhiteBishops[1])
        return false;
    TFieldRestore liftedAfter(b, static_cast<uint8_t>(king), 0);
    TFieldRestore liftedBefore(p, static_cast<uint8_t>(before), 0);
    uint64_t differ = 0;
    for (int first = 0; first < 64; first += 8)
        differ |= FieldWord(b.m_cFields, first) ^ FieldWord(p.m_cFields, first);
    return differ == 0;
}

// Rule A's answer, with b's lifted open fields where the flight count took them from the attack
// set (bOpen), for rule B's ring count: two words, handed back in registers.
struct TOpenKingAnswer {
    uint64_t m_nOpen = 0;
    bool m_bOpen = false;
    bool m_bDoubtful = false;
};

// Rule A past the material and the edge distance: no pawn close to promotion, and enough flights
// before and after the reply.
[[gnu::noinline]] TOpenKingAnswer HasOpenKingWithThreeMovesLeft(TChessboard& b, int m, int qr, int e)
{
    TOpenKingAnswer a;
    // No white pawn counted: none on those ranks either.
    if (b.m_cFigureCounts[COUNT_WHITE_PAWNS] != 0)
        for (int first = 56 - 8 * m; first < 56; first += 8)
            if (WhitePawnBytes(FieldWord(b.m_cFields, first)) != 0)
                return a;
    const uint8_t prevLeast = qr == 0 ? 5 : 6;
    const uint8_t least = static_cast<uint8_t>(prevLeast + (e == 1));
    a.m_bOpen = GetLiftedOpenFields(b, a.m_nOpen);
    if (!(a.m_bOpen ? CountBits(KING_STEP_FIELDS[b.BlackKingField()] & a.m_nOpen) > least - 1
                    : b.HasBlackKingMoreFlightFieldsThan(least - 1)))
        return a;
    TChessboard& p = *b.m_pPrevious;
    a.m_bDoubtful = a.m_bOpen && AreLiftedBoardsAlike(b, p) ? CountBits(KING_STEP_FIELDS[p.BlackKingField()] & a.m_nOpen) > prevLeast - 1
                                                             : p.HasBlackKingMoreFlightFieldsThan(prevLeast - 1);
    return a;
}

} // namespace

// Weak material against a king off the edge with its whole second ring on the board: the
// distances, then the king's neighbours and the pawns' promotion distance, which walks every
// pawn, then the pawns in the king's box (fewer than two on the board: no walk), then the
// flight counts.
bool three_moves_to_mate::IsOpenKingOutOfReachBelowRoot(TChessboard& b, const TAnalysisContext& c, int m, int e, bool bOpen,
                                                        uint64_t open)
{
    // Within five plies below the root's board P (as for the edge king) with few men left.
    const TChessboard* p = c.m_Control.m_pQuickerMateRoot ? c.m_Control.m_pQuickerMateRoot->m_pPrevious : nullptr;
    if (p && p->m_shPliesLeft + 5 >= p->m_shPliesAtRoot && CountMenBesidesKings(b) < 6)
        return false;
    // Fewer than two neighbours: the marks with their lowest bit cleared are none, no count.
    const auto hasAtMostOneNeighbour = [&] {
        const uint64_t marks = BlackNeighbourMarksOfBlackKing(b);
        return (marks & (marks - 1)) == 0;
    };
    return m <= KingsDistanceByLines(b) + e - 2 && hasAtMostOneNeighbour() &&
           (b.m_cFigureCounts[COUNT_WHITE_PAWNS] == 0 || m < b.GetWhitePawnPromotionDistance() + 3) &&
           (b.m_cFigureCounts[COUNT_WHITE_PAWNS] < 2 || b.CountWhitePawnsInBlackKingBox() < 2) &&
           (bOpen ? probes::AreOpenKingRingsFree(b.BlackKingField(), open) : b.HasOpenBlackKingFreeRings());
}

// At most one figure against a king on the edge far from the white king, with nothing round it.
bool three_moves_to_mate::IsEdgeKingOutOfReach(const TChessboard& b, int m)
{
    if (KingsDistanceByLines(b) < m + 2 || b.CountBlackFiguresInBlackKingBox() != 0)
        return false;
    for (int rank = b.m_cBlackKingRank + 1; rank <= 6; ++rank)
        if (IsBlackPawnFigure(b.m_cFields[FieldOf(b.m_cBlackKingFile, rank)]))
            return false;
    return b.CountWhitePawnsInWideBlackKingBox() == 0 &&
           (b.m_cFigureCounts[COUNT_WHITE_PAWNS] == 0 || m + 1 < b.GetWhitePawnPromotionDistance());
}

// One major and one minor figure with the king far from the edge: the kings far apart, nothing
// round the black king, no pawn about to promote.
bool three_moves_to_mate::IsKingOutOfReachOfMajorAndMinor(const TChessboard& b, int m)
{
    return m <= KingsDistanceByLines(b) - 2 && BlackNeighbourMarksOfBlackKing(b) == 0 && m <= b.GetWhitePawnPromotionDistance() &&
           b.CountBlackFiguresInBlackKingBox() < 2;
}

// Rule A comes first in the copy for three moves left; the tests of both end in the helpers'
// answers.
template <bool bThreeMovesLeft>
int8_t ThreeMovesToMateRule(TChessboard& b, const TAnalysisContext& c, int qr)
{
    // Rule A: three moves left, at most one major figure and no pawn close to promotion. The
    // king's edge distance picks the flight counts (none on the edge, nor for a queen with the
    // king next to the edge).
    TOpenKingAnswer a;
    if constexpr (bThreeMovesLeft) {
        const uint8_t* n = b.m_cFigureCounts;
        const int e = BlackKingEdgeDistance(b);
        if (b.m_bWhiteFigureListsValid && b.m_pPrevious && e >= 1 && !(qr == 1 && e == 1 && n[COUNT_WHITE_QUEENS] != 0)) {
            a = HasOpenKingWithThreeMovesLeft(b, 3, qr, e);
            if (a.m_bDoubtful)
                return RULE_DOUBTFUL;
        }
    }
    // Rule B, on the open fields rule A had where it has them.
    return ThreeMovesToMateRuleB(b, c, qr, a.m_bOpen, a.m_nOpen);
}

template int8_t ThreeMovesToMateRule<true>(TChessboard&, const TAnalysisContext&, int);
template int8_t ThreeMovesToMateRule<false>(TChessboard&, const TAnalysisContext&, int);

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::KeyLine()
{
    const TChessboard& b = m_Node;
    if (!(b.m_nSpecialHeuristics & SH_KEYLINE) || !b.m_pProblem || b.m_pProblem->m_cKeyLine > 7 || !HasReply(b))
        return RULE_GO_ON;
    const TMove& reply = b.m_LastMove;
    const int file = b.m_pProblem->m_cKeyLine;
    const uint8_t code = b.m_cFields[reply.m_cTo];
    if (FileOf(reply.m_cFrom) == file && FileOf(reply.m_cTo) == file && IsBlackCode(code) && (code & FIGURE_ROOK))
        return RULE_DOUBTFUL;
    return RULE_GO_ON;
}

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::KeyDiagonal()
{
    const TChessboard& b = m_Node;
    if (!(b.m_nSpecialHeuristics & SH_KEYDIAGONAL) || !b.m_pProblem || b.m_pProblem->m_shKeyDiagonal < 0 || !HasReply(b))
        return RULE_GO_ON;
    const uint16_t pair = static_cast<uint16_t>(b.m_pProblem->m_shKeyDiagonal);
    if ((pair & 0xFF) >= 64 || (pair >> 8) >= 64)
        return RULE_GO_ON;
    const TMove& reply = b.m_LastMove;
    const uint8_t code = b.m_cFields[reply.m_cTo];
    if (AreFieldsOnOneDiagonal(reply.m_cFrom, pair) && AreFieldsOnOneDiagonal(reply.m_cTo, pair) && IsBlackCode(code) &&
        (code & FIGURE_BISHOP))
        return RULE_DOUBTFUL;
    return RULE_GO_ON;
}

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::BlackQueenChecksTwice()
{
    TChessboard& b = m_Node;
    if (!(b.m_nSpecialHeuristics & SH_DONTLETBLACKQUEENCHECKTWICE) || b.m_cWhiteKingCheck < 0 || !HasReply(b))
        return RULE_GO_ON;
    const TMove& reply = b.m_LastMove;
    if (b.m_cFields[reply.m_cTo] != BLACK_QUEEN)
        return RULE_GO_ON;
    const TChessboard* b1 = b.m_pPrevious;
    const TChessboard* b2 = b1 ? b1->m_pPrevious : nullptr;
    const TChessboard* b3 = b2 ? b2->m_pPrevious : nullptr;
    // The queen checked from the field it has just left (or gave double check) before White's
    // last move.
    if (!b3 || b2->m_cWhiteKingCheck < 0 || (b2->m_cWhiteKingCheck != reply.m_cFrom && b2->m_cWhiteKingCheck != 64))
        return RULE_GO_ON;
    if (IsBorderField(reply.m_cTo) && KingDistance(reply.m_cFrom, reply.m_cTo) < 2)
        return RULE_GO_ON;
    const int queens = b.m_cFigureCounts[COUNT_WHITE_QUEENS];
    if (queens >= 2 || KingsDistanceByLines(b) < 3) {
        const TChessboard* b4 = b3->m_pPrevious;
        if (!b4 || !b4->m_pPrevious || b4->m_cWhiteKingCheck < 0)
            return RULE_GO_ON;
    }
    if (b.IsQueenAndPawnCornerMatePattern() && !b.IsBlackQueenCheckingRepeatedly())
        return RULE_GO_ON;
    if (b.CanWhiteRecaptureOnLastMoveField())
        return RULE_GO_ON;
    uint8_t attacker = 0;
    if (queens >= 2 && b.FindWhiteAttackerOfField(FileOf(reply.m_cTo), RankOf(reply.m_cTo), &attacker))
        return RULE_GO_ON;
    return RULE_DOUBTFUL;
}

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::LostWhiteFigure()
{
    TChessboard& b = m_Node;
    const TProbeTraceKeep keep(m_Context);
    if (!(b.m_nSpecialHeuristics & SH_DONTLOSEANYFIGURES))
        return RULE_GO_ON;
    // The search went on below an earlier loss: only a king with room is doubtful.
    if (b.m_shState & STATE_FIGURE_LOST)
        return b.HasBlackKingFlightFieldFrom(b.m_cBlackKingFile, b.m_cBlackKingRank) ? RULE_DOUBTFUL : RULE_GO_ON;
    const TChessboard* b1 = b.m_pPrevious;
    if (!b1 || !HasReply(b))
        return RULE_GO_ON;
    const uint8_t to = b.m_LastMove.m_cTo;
    const uint8_t captured = b1->m_cFields[to];
    if (!(captured & FIGURE_WHITE))
        return RULE_GO_ON;
    // Only a pawn free to step counts as the pawn the options let go: a blocked one is lost
    // like a piece.
    const bool bPawn = captured == WHITE_PAWN;
    const uint8_t* n = b.m_cFigureCounts;
    const uint8_t pawnsOption = m_Context.m_Heuristics.m_cDontLoseAnyFiguresPawns;
    const int startFigures = b.m_pProblem ? b.m_pProblem->m_cStartWhiteFigures : 0;
    // Within the allowance, a pawn the options let go, or an exchange: White took a black figure
    // on this field with its last move.
    if (pawnsOption == 0 && WhiteOfficers(b) >= startFigures - m_Context.m_Control.m_cDontLoseAnyFiguresSlack - 1)
        return RULE_GO_ON;
    if (bPawn && !(pawnsOption == 1 || (pawnsOption == 2 && RankOf(to) >= 5)))
        return RULE_GO_ON;
    const TChessboard* b2 = b1->m_pPrevious;
    if (b2 && IsBlackPieceCode(b2->m_cFields[to]))
        return RULE_GO_ON;
    if (b.HasWhiteMateInOne())
        return RULE_ACCEPT;

    // A quick mate under the edge rule settles the line; enough black material keeps the test on.
    bool bProbe = false;
    int depth = 9;
    const int blackPieces = BlackOfficers(b);
    if (bPawn) {
        if (n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_QUEENS] != 0) {
            if (blackPieces == 0)
                return RULE_GO_ON;
            bProbe = true;
            depth = 11;
        }
    } else if (blackPieces == 0) {
        bProbe = true;
    } else if (blackPieces == 1) {
        const int8_t field = b.FindNextBlackPieceField(-1);
        if (field >= 0) {
            const int file = FileOf(field), rank = RankOf(field);
            const uint8_t whiteKing = static_cast<uint8_t>(b.WhiteKingField());
            const bool bByKing = KingDistance(whiteKing, field) == 1 && !b.IsFieldAttackedByBlackWithFieldEmptied(file, rank, whiteKing);
            // In check by another figure, only the king's capture answers the check.
            const bool bOtherCheck = b.m_cWhiteKingCheck >= 0 && b.m_cWhiteKingCheck != field;
            uint8_t attacker = 0;
            bProbe = bByKing || (!bOtherCheck && b.FindWhiteAttackerOfField(file, rank, &attacker));
        }
    }
    if (bProbe) {
        // A search that could not tell judges nothing here.
        const int8_t q = depth == 11 ? b.LookForQuickerMateUnderEdgeRule<11>() : b.LookForQuickerMateUnderEdgeRule<9>();
        if (q > 0)
            return RULE_ACCEPT;
        if (q < 0)
            return RULE_GO_ON;
    }

    // A hemmed-in king keeps the line as an exception while White has material to mate with.
    const int whitePieces = WhiteOfficers(b);
    const bool bBareMaterial = n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_QUEENS] == 0 &&
                               n[COUNT_WHITE_KNIGHTS] + n[COUNT_WHITE_BISHOPS] <= 1 && n[COUNT_WHITE_PAWNS] <= 1;
    bool bException = false;
    if (!b.HasBlackKingFlightFieldFrom(b.m_cBlackKingFile, b.m_cBlackKingRank) && whitePieces > 0 && !bBareMaterial)
        bException = true;
    else if (!b.HasBlackKingMoreFlightFieldsThan(1) && whitePieces >= 2 && b.HasWhiteSafeMove())
        bException = true;
    if (!bException)
        return RULE_DOUBTFUL;
    if (m_pMove)
        m_pMove->m_cPromotion |= MOVE_FLAG_EXCEPTION;
    return RULE_GO_ON;
}

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::KingsNear()
{
    // The distance, which needs no probe and so no guard of the context words, ends most calls.
    if (AreKingsNearQuiet(m_Node, m_Context))
        return RULE_GO_ON;
    return KingsNearInFull();
}

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::KingsNearInFull()
{
    TChessboard& b = m_Node;
    const uint8_t* n = b.m_cFigureCounts;
    const int queens = n[COUNT_WHITE_QUEENS];
    const TProbeTraceKeep keep(m_Context);
    if (queens == 1 && b.CanWhitePromoteAtOnce())
        return RULE_GO_ON;
    if (b.CanWhitePromoteInTime())
        return RULE_GO_ON;
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    const bool bEdge = BlackKingEdgeDistance(b) == 0;
    if (bEdge && kr > 1 &&
        b.HasWhitePawnInRange(std::max(0, kf - 1), kr <= 5 ? 1 : kr - 3, std::min(7, kf + 1), kr - 1) &&
        b.CountWhitePiecesControllingBlackKingZone() >= 3)
        return RULE_GO_ON;
    const bool bCorner = (kf == 0 || kf == 7) && (kr == 0 || kr == 7);
    // Queen against a lone rook.
    if (queens > 0 && n[COUNT_BLACK_ROOKS] == 1 && n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS] == 0) {
        int rook = -1;
        for (int field = 0; field < 64 && rook < 0; ++field)
            if (b.m_cFields[field] == BLACK_ROOK)
                rook = field;
        const bool bRookNextToKing = rook >= 0 && KingDistance(rook, b.BlackKingField()) <= 1;
        if (bCorner) {
            if (bRookNextToKing)
                return RULE_GO_ON;
        } else if (bEdge) {
            if (!b.HasWhiteMateInOne())
                return RULE_DOUBTFUL;
            if (bRookNextToKing)
                return RULE_ACCEPT;
        }
    }
    if (!bCorner && b.HasBlackKingFlightFieldFrom(kf, kr))
        return RULE_DOUBTFUL;
    return b.HasWhiteMateInOne() ? RULE_ACCEPT : RULE_DOUBTFUL;
}

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::KingNearCorner()
{
    TChessboard& b = m_Node;
    const TProbeTraceKeep keep(m_Context);
    if (!(b.m_nSpecialHeuristics & SH_KEEPKINGNEARCORNER))
        return RULE_GO_ON;
    const int limit = m_Context.m_Heuristics.m_cKeepKingNearCornerMax;
    const int tf = CORNER_TABLE[b.m_cBlackKingFile & 7], tr = CORNER_TABLE[b.m_cBlackKingRank & 7];
    // A positive limit counts fields, the others king moves.
    const int distance = limit > 0 ? tf + tr : std::max(tf, tr);
    if (distance > (limit > 0 ? limit : -limit) && !b.HasWhiteMateInOne())
        return RULE_DOUBTFUL;
    return RULE_GO_ON;
}

VELMORA_CUT_OFF_RULE_INSTANCES(KeyLine)
VELMORA_CUT_OFF_RULE_INSTANCES(KeyDiagonal)
VELMORA_CUT_OFF_RULE_INSTANCES(BlackQueenChecksTwice)
VELMORA_CUT_OFF_RULE_INSTANCES(LostWhiteFigure)
VELMORA_CUT_OFF_RULE_INSTANCES(KingsNear)
VELMORA_CUT_OFF_RULE_INSTANCES(KingsNearInFull)
VELMORA_CUT_OFF_RULE_INSTANCES(KingNearCorner)
