// The blocked-figure rule of the cut-off test: the listed black figures are shut in, and a line
// in which one of them gets loose (more than one field from its initial field) is doubtful,
// unless the move is harmless, White keeps enough in hand, or a short mate probe excuses it.
#include "heuristics/cut_off_rules.h"

#include "board/search_results.h"
#include "board/special_heuristic_bits.h"
#include "heuristics/probes/probes_internal.h"

using namespace probes;

namespace {

// The value lies above the last field, 63, so every "< 64" test rejects it. It marks an entry
// without a field in the blocked-figure list and in the pin result.
constexpr uint8_t NO_SLOT = 255;

// What a figure test decided: the figure is tolerated (next slot), or the whole test ends.
enum class TFigureVerdict { Tolerated, Accept, Doubtful };

bool IsCornerField(int field) { return (FileOf(field) == 0 || FileOf(field) == 7) && (RankOf(field) == 0 || RankOf(field) == 7); }

// The mask drops the blocked mark before the comparison, so a blocked white pawn is still no
// piece.
bool IsWhitePieceCode(uint8_t code) { return IsWhiteCode(code) && code != WHITE_KING && (code & ~FIGURE_BLOCKED) != WHITE_PAWN; }

bool IsAtMostPawn(uint8_t code) { return code == 0 || IsWhitePawnFigure(code); }

// White's last move (the one before the reply) captured what: 0 nothing or unknown.
uint8_t CapturedByWhitesLastMove(const TChessboard& b)
{
    // b.m_pPrevious is the position before Black's reply, and its last move is White's. What that
    // move took stands one position further back, on the target field. An en passant capture reads
    // as 0, because that field was empty.
    const TChessboard* p = b.m_pPrevious;
    if (!p || !p->m_pPrevious || p->m_LastMove.m_cTo >= 64)
        return 0;
    return p->m_pPrevious->m_cFields[p->m_LastMove.m_cTo];
}

// The balance of lost figures, one more while it is below 2 and a white pawn queens soon.
int FigureBalance(TChessboard& b)
{
    // A balance of 1 with a pawn about to queen becomes 2. From 2 upwards the short circuit leaves
    // the promotion probe out.
    const int balance = CapturedFigureBalance(b);
    return balance < 2 && probes::CanWhitePromoteSoon(b) ? balance + 1 : balance;
}

// The corner pattern: the black king in a corner, a white rook on the diagonal field next to
// it bearing on its field, and a white bishop or queen first further along that diagonal.
bool IsCornerRookPattern(const TChessboard& b)
{
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    if (!IsCornerField(FieldOf(kf, kr)))
        return false;
    // The rook's field must have a rook or queen bearing on it, so a single heavy figure can never
    // fulfil the pattern and the cheap count ends the test early.
    const uint8_t* n = b.m_cFigureCounts;
    if (n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] < 2)
        return false;
    // The steps point from the corner into the board. With the king on file 7, rank 0 they are -1
    // and +1: the rook must stand on file 6, rank 1, and the scan below starts on file 5, rank 2.
    const int df = kf == 0 ? 1 : -1, dr = kr == 0 ? 1 : -1;
    const int rf = kf + df, rr = kr + dr;
    if (b.m_cFields[FieldOf(rf, rr)] != WHITE_ROOK || !b.DoesWhiteRookOrQueenBearOnField(rf, rr))
        return false;
    for (int f = rf + df, r = rr + dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
        const uint8_t code = b.m_cFields[FieldOf(f, r)];
        // The first figure met decides, because whatever stands behind it is screened off.
        if (code)
            return code == WHITE_BISHOP || code == WHITE_QUEEN;
    }
    return false;
}

// MateInThree is given 5 plies and the other two 3; RunBlockedFigureProbe sets these depths.
enum class TProbe { MateInTwo, SingleReplyCheck, MateInThree };

// A copy of the node in the position stack with the plies given.
TChessboard* PlyCopy(TChessboard& b, uint16_t plies)
{
    // The copy is linked to the node's own predecessor, so looking back from it shows the same
    // line as from the node. The shortened ply count stays in the copy. The caller must have asked
    // HasTrialSlot first.
    TChessboard* copy = b.CopyToNextSlot();
    copy->m_pPrevious = b.m_pPrevious;
    copy->m_shPliesLeft = plies;
    return copy;
}

bool PlainProbe(TChessboard& b, TProbe probe)
{
    switch (probe) {
    case TProbe::MateInTwo: return b.HasWhiteMateInTwo();
    case TProbe::SingleReplyCheck: return b.HasWhiteMateInTwoBySingleReplyCheck();
    case TProbe::MateInThree: return b.HasWhiteMateInThree();
    }
    return false;
}

} // namespace

// The probes of the exception chains: 0 nothing found, 1 a mate, 2 a mate but for quiet
// replies that keep the listed figure in place.
static uint8_t RunBlockedFigureProbe(TChessboard& b, TProbe probe, uint8_t slot)
{
    const TAnalysisContext& context = *b.m_pAnalysisContext;
    const uint16_t plies = b.m_shPliesLeft;
    // With one ply or none left only a mate in one can still be found. It is asked on the node
    // itself and needs no free slot, hence its place before the slot test.
    if (plies <= 1)
        return b.HasWhiteMateInOne() ? 1 : 0;
    // Without room for a copy the answer is 0, which callers treat like a probe that found no
    // mate.
    if (!HasTrialSlot(b))
        return 0;
    const uint16_t depth = probe == TProbe::MateInThree ? 5 : 3;
    const uint8_t count = std::min<uint8_t>(context.m_Heuristics.m_cBlockedFigureCount, 8);
    bool bOtherLoose = false;
    // Looks for a second listed figure that is already loose, at a distance above 1 from its
    // initial field. Entries without a valid field are passed over, and the figure being judged is
    // left out through slot.
    for (uint8_t j = 0; j < count && !bOtherLoose; ++j) {
        const uint8_t now = b.m_cBlockedFigures[j], initial = context.m_Heuristics.m_cBlockedFigureFields[j];
        bOtherLoose = j != slot && now < 64 && initial < 64 && KingDistance(now, initial) > 1;
    }
    // The plain probes answer only yes or no, so 2 cannot come from here. A node with no more
    // plies than the depth is probed directly; with depth 3, one with 4 plies or more is probed
    // through a copy cut to 3.
    if (bOtherLoose || plies <= 7) {
        TChessboard& board = plies <= depth ? b : *PlyCopy(b, depth);
        return PlainProbe(board, probe) ? 1 : 0;
    }
    TChessboard* copy = PlyCopy(b, depth);
    if (probe == TProbe::MateInTwo) {
        // Negative results become 0 here; a positive one is passed on unchanged, so 2 can reach
        // the caller.
        const int8_t r = copy->FindShortMateForHeuristicTest();
        return r > 0 ? static_cast<uint8_t>(r) : 0;
    }
    if (probe == TProbe::SingleReplyCheck)
        return copy->FindSingleReplyCheckMateForHeuristicTest() ? 1 : 0;
    return copy->FindMateInThreeForHeuristicTest();
}

// onNothing is asked only when the probe found nothing: the root test it may run is a search.
template <bool bLogMoves, class TOnNothing>
static TFigureVerdict StandardOutcome(TCutOffTest<bLogMoves>& test, uint8_t answer, TOnNothing&& onNothing)
{
    // The mark stays on the test object for the slots that follow and turns a later answer 1 from
    // Accept into Tolerated. Accept ends the whole rule with RULE_ACCEPT, while Tolerated only
    // moves on to the next slot.
    if (answer == 2) {
        test.m_bTolerated = true;
        return TFigureVerdict::Tolerated;
    }
    if (answer == 1)
        return test.m_bTolerated ? TFigureVerdict::Tolerated : TFigureVerdict::Accept;
    return onNothing();
}

// The last chance of a loose figure whose unblocking no probe excused.
static TFigureVerdict RootTest(TChessboard& b, uint8_t flights)
{
    // All conditions must hold before the search at the end is paid for. The predecessor is used
    // without a null test: BlockedFigures has already returned for nodes without one.
    const TAnalysisContext& context = *b.m_pAnalysisContext;
    if (b.m_shPliesLeft < 7)
        return TFigureVerdict::Doubtful;
    const uint8_t to = b.m_LastMove.m_cTo, from = b.m_LastMove.m_cFrom;
    const uint8_t root = b.GetRootFieldOfFigure(to);
    if (context.m_Analysis.m_BlockedFigureCandidates.m_cCount == 0 || !context.m_Analysis.m_BlockedFigureCandidates.Contains(root))
        return TFigureVerdict::Doubtful;
    // The approach question must be answered yes for the old field before the move and no for the
    // new field after it. Two flight fields, or fewer than two white figures controlling the
    // king's zone, also end in Doubtful.
    if (!b.m_pPrevious->CanWhiteFigureApproachBlackKing(from) || b.CanWhiteFigureApproachBlackKing(to) || flights > 1 ||
        b.CountWhiteFiguresControllingBlackKingZone() < 2 || !b.HasWhiteMoveToFieldNotAttackedByBlack())
        return TFigureVerdict::Doubtful;
    return FindMateFFM<3, false, 0, true, false, 3>(&b, 4) == RESULT_NO_MATE ? TFigureVerdict::Doubtful : TFigureVerdict::Tolerated;
}

template <bool bLogMoves>
static TFigureVerdict LightFigureChain(TCutOffTest<bLogMoves>& test, uint8_t slot, bool bCaptured, uint8_t flights)
{
    TChessboard& b = test.m_Node;
    const TAnalysisContext& context = test.m_Context;
    const uint8_t to = b.m_LastMove.m_cTo;
    const uint8_t* n = b.m_cFigureCounts;
    const int balance = FigureBalance(b);
    // With a balance below 1 the pieces are not counted and c is -1. The comparison below then
    // passes for balance 0 only when the king has no flight field: 0 - 0 + 1 = 1.
    const int c = balance < 1 ? -1 : b.CountBlackPiecesInBlackKingBox(static_cast<int8_t>(to));
    if (balance > 1 && (b.m_nSpecialHeuristics & SH_SEASNAKE))
        return TFigureVerdict::Tolerated;
    const bool bOnEdge = BlackKingEdgeDistance(b) == 0;
    // Two moves or three, by how close White's attack is and how much Black has besides.
    auto pickTwoOrThree = [&]() {
        const int d = KingDistance(b.WhiteKingField(), b.BlackKingField());
        const int z = b.CountWhiteAttackersOfBlackKingZone();
        const int extra = n[COUNT_BLACK_KNIGHTS] - context.m_Heuristics.m_cBlockedFigureCount + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_ROOKS] +
                          n[COUNT_BLACK_QUEENS];
        // Kings 3 apart with 3 attackers give 1 + 3 = 4, so the longer probe is chosen if extra is
        // at most 1. With the kings 5 apart the sum is 3 and the shorter probe runs.
        return (d < 4 ? 1 : 0) + z < 4 || extra > 1 ? TProbe::MateInTwo : TProbe::MateInThree;
    };
    // White's surplus must outweigh the flight fields and the black pieces in the box. Balance 2,
    // one flight field and c = 0 leave 1, which passes; a second flight field leaves 0 and the
    // later branches decide.
    if (balance > c && balance - flights - c >= 1) {
        if (c == 0 && b.CountWhiteFiguresNearBlackKing(1) > 1 && b.CountWhiteFiguresNearBlackKing(2) > 2)
            return TFigureVerdict::Tolerated;
        bool bMate = b.ProbeForcedMateUpTo7Plies();
        if (!bMate) {
            const uint8_t answer = RunBlockedFigureProbe(b, pickTwoOrThree(), slot);
            if (answer == 2)
                test.m_bTolerated = true;
            bMate = answer != 0;
        }
        // A mate found in this branch can end the whole rule with Accept, while the same
        // forced-mate probe in the branches below only tolerates the figure. Answer 2 has set the
        // mark just before and therefore gives Tolerated.
        if (bMate)
            return test.m_bTolerated ? TFigureVerdict::Tolerated : TFigureVerdict::Accept;
        return RootTest(b, flights);
    }
    if (n[COUNT_WHITE_QUEENS] == 0) {
        if (b.ProbeForcedMateUpTo7Plies())
            return TFigureVerdict::Tolerated;
        const TProbe probe = bOnEdge && CapturedByWhitesLastMove(b) ? TProbe::MateInTwo : TProbe::SingleReplyCheck;
        return StandardOutcome(test, RunBlockedFigureProbe(b, probe, slot), [&] { return RootTest(b, flights); });
    }
    if (balance >= 1 && WhiteOfficers(b) >= 2) {
        int open = 0;
        {
            // The king is lifted during the count so that white lines running through his field
            // also reach the fields behind him. Rim fields are not counted: for a king in a corner
            // only the one diagonal neighbour can raise open, so the limit of 1 is always met.
            TLiftedFigure king(b, static_cast<uint8_t>(b.BlackKingField()));
            ForEachBoxField(FieldOf(b.m_cBlackKingFile, b.m_cBlackKingRank), 1, [&](int f) {
                const int ff = FileOf(f), fr = RankOf(f);
                if (ff >= 1 && ff <= 6 && fr >= 1 && fr <= 6 && !IsBlackCode(b.m_cFields[f]) && !b.IsFieldAttackedByWhite(ff, fr))
                    ++open;
            });
        }
        if (open <= 1 && (b.m_shPliesLeft <= 1 || b.HasWhiteMoveToFieldNotAttackedByBlack()))
            return TFigureVerdict::Tolerated;
    }
    if (bOnEdge && !bCaptured) {
        if (b.ProbeForcedMateUpTo7Plies())
            return TFigureVerdict::Tolerated;
        const uint8_t answer = RunBlockedFigureProbe(b, pickTwoOrThree(), slot);
        if (answer == 2)
            test.m_bTolerated = true;
        // Here any mate answer tolerates the figure, even 1, so this branch never accepts the line
        // outright.
        return answer != 0 ? TFigureVerdict::Tolerated : RootTest(b, flights);
    }
    if (b.ProbeForcedMateUpTo7Plies())
        return TFigureVerdict::Tolerated;
    return StandardOutcome(test, RunBlockedFigureProbe(b, TProbe::SingleReplyCheck, slot), [&] { return RootTest(b, flights); });
}

template <bool bLogMoves>
static TFigureVerdict HeavyFigureChain(TCutOffTest<bLogMoves>& test, uint8_t slot, uint8_t flights)
{
    TChessboard& b = test.m_Node;
    const uint8_t to = b.m_LastMove.m_cTo;
    const int balance = FigureBalance(b);
    // Without a clear surplus only lines with single replies or checks can excuse the figure.
    // Unlike the light chain, this one never falls back on RootTest.
    if (balance < 1 || (balance == 1 && flights > 1)) {
        if (b.HasMateWithSingleRepliesUpTo7Plies())
            return TFigureVerdict::Tolerated;
        return StandardOutcome(test, RunBlockedFigureProbe(b, TProbe::SingleReplyCheck, slot), [] { return TFigureVerdict::Doubtful; });
    }
    if (balance >= 2 && (b.m_nSpecialHeuristics & SH_SEASNAKE)) {
        // The move is optional, hence the null test. The flag is OR-ed in, which keeps the other
        // bits of the promotion byte.
        if (test.m_pMove)
            test.m_pMove->m_cPromotion |= MOVE_FLAG_EXCEPTION;
        return TFigureVerdict::Tolerated;
    }
    if (b.CountBlackPiecesInBlackKingBox(static_cast<int8_t>(to)) == 0 && b.CountWhiteFiguresNearBlackKing(1) > 1 &&
        b.CountWhiteFiguresNearBlackKing(2) > 2)
        return TFigureVerdict::Tolerated;
    if (b.ProbeForcedMateUpTo7Plies())
        return TFigureVerdict::Tolerated;
    const uint8_t answer = RunBlockedFigureProbe(b, TProbe::MateInTwo, slot);
    if (answer != 0)
        return StandardOutcome(test, answer, [] { return TFigureVerdict::Doubtful; });
    // The near-king call is compared with 2, so it serves as a number and not as yes or no. The
    // last search needs two queens, both near the king, and at least 5 plies.
    if (b.m_shPliesLeft < 5 || b.m_cFigureCounts[COUNT_WHITE_QUEENS] < 2 || b.IsWhiteQueenNearBlackKing() < 2)
        return TFigureVerdict::Doubtful;
    return FindMateNearLeaves(&b) ? TFigureVerdict::Tolerated : TFigureVerdict::Doubtful;
}

// The key-figure exception: the moved figure was the only defender of the pinned figure and
// now stands in the pin line between the key figure and the black king.
static bool IsKeyFigurePinKept(TChessboard& b, const TAnalysisContext& context)
{
    // The preset makes the k >= 64 test below reject the case in which the call writes no pin.
    uint8_t pin[2] = {NO_SLOT, 0};
    b.FindKeyWhiteFigurePin(pin);
    const uint8_t k = pin[0], q = context.m_Control.m_cKeyPinnedFigureField;
    if (k >= 64 || q >= 64 || !IsBlackCode(b.m_cFields[q]))
        return false;
    TChessboard& prev = *b.m_pPrevious;
    const uint8_t from = b.m_LastMove.m_cFrom, to = b.m_LastMove.m_cTo;
    uint8_t defenders[64];
    // Defenders are counted in the position before the reply, since the moved figure has already
    // left its field in b. The low six bits of an entry are its field.
    const uint8_t listed = prev.ListBlackAttackersOfFieldWithXRay(FileOf(q), RankOf(q), defenders);
    int count = 0;
    bool bFromDefends = false;
    for (uint8_t i = 0; i < listed && i < 64; ++i) {
        ++count;
        bFromDefends |= (defenders[i] & 63) == from;
    }
    const uint8_t prevKing = static_cast<uint8_t>(prev.BlackKingField());
    // The king is counted as a further defender only if he stands next to the pinned figure and
    // White does not attack that field. Any second defender makes count 2 and ends the exception.
    if (KingDistance(prevKing, q) == 1 && !prev.IsFieldAttackedByWhiteWithFieldEmptied(FileOf(q), RankOf(q), prevKing))
        ++count;
    if (count != 1 || !bFromDefends)
        return false;
    const uint8_t king = static_cast<uint8_t>(b.BlackKingField());
    if (!IsFieldBetween(to, k, king))
        return false;
    // The moved figure must be the only one between the pinned figure and the king. With the key
    // figure on e1, the pinned one on e5 and the king on e8, a move to e7 fits, but another figure
    // on e6 breaks it.
    for (uint8_t f = 0; f < 64; ++f)
        if (f != to && b.m_cFields[f] && IsFieldBetween(f, q, king))
            return false;
    // The moved figure must not attack the key figure either, as it could then capture it.
    return IsFieldBetween(to, q, king) && !b.DoesFigureAttackField(to, k);
}

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::BlockedFigures()
{
    TChessboard& b = m_Node;
    TAnalysisContext& context = m_Context;
    const uint8_t* n = b.m_cFigureCounts;
    const uint8_t flights = b.CountBlackKingFlightFields();
    const bool bSaveBishop = context.m_Heuristics.m_bSaveBishopToo != 0;
    if (bSaveBishop && BlackOfficers(b) < 2 && flights <= 1)
        return RULE_GO_ON;
    const bool bPawnTolerance = bSaveBishop && n[COUNT_BLACK_PAWNS] <= 4 && flights <= 1;
    if (WhiteOfficers(b) == 0) {
        // Without officers White needs a far advanced pawn. Fields 40 and up pass; field 36 passes
        // only while Black has no move with a figure other than a pawn. The signed cast turns
        // values above 127 negative, and these fail both tests.
        const int f = static_cast<int8_t>(b.GetMostAdvancedWhitePawnField());
        if (!(f >= 40 || (f >= 32 && f <= 39 && !b.CanBlackNonPawnFigureMove())))
            return RULE_DOUBTFUL;
    }
    const uint8_t from = b.m_LastMove.m_cFrom, to = b.m_LastMove.m_cTo;
    // The code below, including both chains, relies on a predecessor and on valid move fields.
    if (!b.m_pPrevious || from >= 64 || to >= 64)
        return RULE_GO_ON;
    TChessboard& prev = *b.m_pPrevious;
    const uint8_t count = std::min<uint8_t>(context.m_Heuristics.m_cBlockedFigureCount, 8);
    const uint8_t captured = prev.m_cFields[to];
    const bool bCapturedPiece = IsWhitePieceCode(captured);

    // In this mode the current fields of the listed figures are not consulted. A figure is
    // recognised by leaving its initial field, so its later moves are not judged again.
    if (!context.m_Heuristics.m_bUseBoardBlockedFigures) {
        for (uint8_t i = 0; i < count; ++i) {
            if (context.m_Heuristics.m_cBlockedFigureFields[i] != from)
                continue;
            // A figure that came onto the initial field during the line is not the listed one.
            bool bCameDuringLine = false;
            // The walk stops at the first position without a predecessor, whose own last move is
            // not looked at.
            for (const TChessboard* p = &prev; p->m_pPrevious && !bCameDuringLine; p = p->m_pPrevious)
                bCameDuringLine = p->m_LastMove.m_cTo == from;
            if (bCameDuringLine)
                continue;
            if (b.HasMateWithSingleRepliesStrict(7))
                return RULE_ACCEPT;
            // Only a move to a field that White attacks and Black does not defend is tolerated,
            // and only if it took no piece; taking a pawn does not count against it.
            if (bCapturedPiece || b.IsFieldAttackedByBlack(FileOf(to), RankOf(to)) || !b.IsFieldAttackedByWhite(FileOf(to), RankOf(to)))
                return RULE_DOUBTFUL;
            // The figure went en prise: tolerated.
        }
        return RULE_GO_ON;
    }

    for (uint8_t i = 0; i < count; ++i) {
        const uint8_t initial = context.m_Heuristics.m_cBlockedFigureFields[i];
        // Only the slot of the figure that has just moved is judged; the others are passed over.
        if (b.m_cBlockedFigures[i] != to || initial >= 64)
            continue;
        // The probes below read the slot; the last one written stays for the context.
        context.m_Heuristics.m_cBlockedFigureSlot = i;
        const uint8_t figure = b.m_cFields[to];
        const bool bAttackedByWhite = b.IsFieldAttackedByWhite(FileOf(to), RankOf(to));
        const bool bDefended = b.IsFieldAttackedByBlack(FileOf(to), RankOf(to));
        TFigureVerdict verdict = TFigureVerdict::Tolerated;
        // Figures without the rook bit take the light tests. The cheap tolerances come first and
        // the mate probes last, in the chain.
        if (!(figure & FIGURE_ROOK)) {
            if (IsBlackPawnFigure(figure) && bPawnTolerance)
                continue;
            if ((b.m_nSpecialHeuristics & SH_KEEPKINGONTHEEDGE) && context.m_Heuristics.m_bDontLetBlackKingMove) {
                const uint8_t taken = CapturedByWhitesLastMove(b);
                // A black heavy figure outside the blockade can still move: two rooks and a queen
                // with two of them blocked give 3 > 2, and the figure is tolerated.
                if (n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_QUEENS] > b.CountBlockedBlackHeavyFigures() || taken == BLACK_ROOK ||
                    taken == BLACK_QUEEN)
                    continue;
            }
            bool bCaptured = bCapturedPiece;
            // A capture that left the figure hanging while a pawn runs, or that was forced, is no gain.
            if (bCaptured && (b.HasUnstoppablePawnAfterHangingMove(to) || prev.IsBlackMoveForced(b.m_LastMove)))
                bCaptured = false;
            // This must follow the reset of bCaptured, so that a forced capture on the edge is
            // treated like a quiet move.
            if (!bCaptured && IsEdgeField(to) && !(b.m_nSpecialHeuristics & SH_SWEEPINGWHITEROOK))
                continue;
            // A pawn's single step from its initial field is distance 1 and ends here. A knight's
            // jump is distance 2 and goes on to the tests below.
            if (KingDistance(to, initial) <= 1)
                continue;
            if ((b.m_nSpecialHeuristics & SH_KEYWHITEFIGURE) && b.m_cWhiteKingCheck == -1 && IsKeyFigurePinKept(b, context))
                continue;
            // The equation holds when no black queen or rook is free: one queen, blocked, and two
            // blocked rooks give 1 - 1 + 2 = 2. The entry is cleared in the predecessor's list,
            // only if White's last move took nothing; b's own entry stays.
            if (n[COUNT_WHITE_QUEENS] && WhiteOfficers(b) >= 2 && BlackKingEdgeDistance(b) == 0 &&
                n[COUNT_BLACK_QUEENS] - b.CountBlockedBlackQueens() + n[COUNT_BLACK_ROOKS] == b.CountBlockedBlackRooks() &&
                CapturedFigureBalance(b) > 0) {
                // The queen keeps the blockade: the figure leaves the list from here on.
                if (CapturedByWhitesLastMove(b) == 0)
                    prev.m_cBlockedFigures[i] = NO_SLOT;
                continue;
            }
            // A pawn's capture counts even if the field is defended; for other attackers the field
            // must be undefended.
            const bool bEnPrise = b.CanWhitePawnCaptureOnField(static_cast<int8_t>(FileOf(to)), static_cast<int8_t>(RankOf(to))) ||
                                  (bAttackedByWhite && !bDefended);
            if (bEnPrise && !bCaptured) {
                if (m_pMove)
                    m_pMove->m_cPromotion |= MOVE_FLAG_EXCEPTION;
                continue;
            }
            // The figure took something but can be taken back: it is tolerated only if a white
            // move to that very field mates in two.
            if (bEnPrise && b.m_shPliesLeft > 1 && b.CanWhiteMateInTwoByMoveToField(to))
                continue;
            if (IsCornerRookPattern(b))
                continue;
            verdict = LightFigureChain(*this, i, bCaptured, flights);
        } else {
            if (IsCornerField(to) && IsAtMostPawn(captured))
                continue;
            if (KingDistance(to, initial) <= 1)
                continue;
            if (context.m_Analysis.m_bFurtherBlockedPawnMove && context.m_Analysis.m_BlockedFigureCandidates.Contains(initial) && prev.m_pPrevious) {
                // This is the figure's field before White's last move. If it was still within one
                // step of home then, this excursion is tolerated; a further move from farther out
                // is not.
                const uint8_t before = prev.m_pPrevious->m_cBlockedFigures[i];
                if (before < 64 && KingDistance(before, initial) <= 1)
                    continue;
            }
            if (IsCornerRookPattern(b))
                continue;
            // Taking a piece shuts out this tolerance. A defended figure still passes if the pawn
            // promotion probe for its field succeeds.
            if (IsAtMostPawn(captured) &&
                (b.CanWhitePawnCaptureOnField(static_cast<int8_t>(FileOf(to)), static_cast<int8_t>(RankOf(to))) ||
                 (bAttackedByWhite && (!bDefended || b.ProbeWhitePawnPromotion(to))))) {
                if (m_pMove)
                    m_pMove->m_cPromotion |= MOVE_FLAG_EXCEPTION;
                continue;
            }
            verdict = HeavyFigureChain(*this, i, flights);
        }
        // Tolerated falls through to the next slot; the other two verdicts end the rule at once.
        if (verdict == TFigureVerdict::Accept)
            return RULE_ACCEPT;
        if (verdict == TFigureVerdict::Doubtful)
            return RULE_DOUBTFUL;
    }
    return RULE_GO_ON;
}

VELMORA_CUT_OFF_RULE_INSTANCES(BlockedFigures)
