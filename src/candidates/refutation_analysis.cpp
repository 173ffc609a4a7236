// After the replies of a candidate move are judged: a closer look at a single refutation, at two
// refutations, and the zugzwang test when only blocked pawn moves stayed unanswered.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/search_results.h"
#include "board/special_heuristic_bits.h"
#include "candidates/reply_analysis_internal.h"
#include "problems/chess_problem.h"
#include "search/probe_searches.h"

#include <cstring>

namespace {

bool IsOnEdgeLine(int field) { return FileOf(field) == 0 || FileOf(field) == 7 || RankOf(field) == 0 || RankOf(field) == 7; }
bool IsCorner(int field) { return (FileOf(field) == 0 || FileOf(field) == 7) && (RankOf(field) == 0 || RankOf(field) == 7); }
// The inner 36 fields, b2 (9) to g7 (54). The bounds shut out the first and last rank, the file
// test the a- and h-file.
bool IsInnerField(int field) { return field > 8 && field < 55 && FileOf(field) >= 1 && FileOf(field) <= 6; }

// The reply made on a fresh copy of A: the make-move routine's answer, the copy in *out.
int8_t MakeReplyOnCopy(TChessboard& after, const TMove& reply, TChessboard** out)
{
    // The copy takes the slot after A, the one the reply loop uses too, so a further call for the
    // same A replaces the board an earlier call handed out.
    TChessboard* copy = after.CopyToNextSlot();
    TMove move = reply;
    *out = copy;
    // Callers must tell three answers apart: the reply loop drops a reply answered with 0 and
    // takes a negative answer as a refutation without a mate.
    return copy->MakeBlackMove(move, false);
}

int CountMen(const TChessboard& b)
{
    int n = 0;
    for (uint8_t code : b.m_cFields)
        n += code != 0;
    return n;
}

} // namespace

// Runs when exactly one reply stayed unanswered. It sets the record's flags for that reply and
// returns the count it was given, or 32 when the reply leads into a known root transposition.
int16_t AnalyseSingleRefutation(TReplyLoopState& st, int16_t result)
{
    TReplyAnalysis& R = *st.m_pRecord;
    TChessboard& B = *st.m_pNode;
    TChessboard& A = *st.m_pAfter;
    const TMove F = R.m_LastUnansweredReply;
    const uint8_t captured = A.m_cFields[F.m_cTo];

    if ((captured & FIGURE_WHITE) && ReplyFigureRank(captured) >= 2 && (captured & FIGURE_TYPE_MASK) != FIGURE_KING) {
        // A recapture by a White pawn excuses the loss only if the candidate move itself was a
        // promotion.
        if (!(R.m_Move.m_cPromotion & 0x1F) ||
            !A.CanWhitePawnCaptureOnField(static_cast<int8_t>(FileOf(F.m_cTo)), static_cast<int8_t>(RankOf(F.m_cTo)))) {
            // A king that takes on an edge field which passes the neighbour test is the one
            // capture not booked as a loss.
            if (IsInnerField(F.m_cTo) || A.m_cFields[F.m_cFrom] != BLACK_KING ||
                !A.TestBlackKingEdgeNeighbourField(FileOf(F.m_cTo), RankOf(F.m_cTo)))
                R.m_bLosesMaterial = true;
        }
        // AnalyseReplies clears the loss flag afterwards only while this is still true, so
        // resetting it keeps the loss.
        st.m_bNoRecapture = false;
    }

    const TChessProblem& pr = *B.m_pProblem;
    // Only nodes two plies below the root are looked up, for instance 20 plies left at the node
    // and 22 at the root.
    if (B.m_shPliesAtRoot == B.m_shPliesLeft + 2 && !pr.Solving().m_RootTranspositions.empty()) {
        TChessboard* copy = nullptr;
        if (MakeReplyOnCopy(A, F, &copy) == 1) {
            TFields64 key;
            std::memcpy(key.m_cFields, copy->m_cFields, 64);
            if (pr.Solving().m_RootTranspositions.count(key))
                result = 32;
        }
    }

    // A pass lands on the king's own field and takes nothing.
    if (B.m_cFields[R.m_Move.m_cTo] != 0 && !IsPassMove(R.m_Move)) {
        R.m_bRefutationPassesUnblockTest = false;
    } else {
        TChessboard* copy = nullptr;
        const int8_t made = MakeReplyOnCopy(A, F, &copy);
        // A negative answer counts as passed without asking the copy; 0 counts as not passed.
        R.m_bRefutationPassesUnblockTest = made < 0 || (made > 0 && copy->TestDontLetFigureUnblockOnPawnMove());
    }
    return result;
}

// Takes the two unanswered replies in list order. Each capture of a White officer that still runs
// into a mate is taken off the count, so the result can fall from 2 to 1 or 0.
int16_t AnalyseTwoRefutations(TReplyLoopState& st, const TMove* F, int16_t result)
{
    TReplyAnalysis& R = *st.m_pRecord;
    TChessboard& B = *st.m_pNode;
    TChessboard& A = *st.m_pAfter;
    if (!(B.m_shState & STATE_NO_WHITE_MOVE_YET) || (B.m_shNodeFlags & 0x2) || CountMen(B) <= 11)
        return result;
    int near = 0;
    const int king = A.BlackKingField();
    for (int f = 0; f < 64; ++f)
        if (f != king && (A.m_cFields[f] & FIGURE_BLACK) && KingDistance(f, king) <= 1)
            ++near;
    if (near <= 1)
        return result;

    const bool bCaptures[2] = {IsWhiteOfficer(A.m_cFields[F[0].m_cTo]), IsWhiteOfficer(A.m_cFields[F[1].m_cTo])};
    if (bCaptures[0] || bCaptures[1]) {
        const uint8_t* n = B.m_cFigureCounts;
        const int officers = n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS];
        // Four officers with one imprisoned and a Black pawn about to promote give 4 - 1 - 1 = 2,
        // and the search goes on; without that pawn 3 remain and the count stands.
        if (officers - B.CountImprisonedWhiteFigures() - (B.HasBlackPawnAboutToPromote() ? 1 : 0) > 2)
            return result;
        const uint16_t budget = B.m_shPliesLeft < 30 ? 6 : 8;
        for (int k = 0; k < 2; ++k) {
            if (!bCaptures[k])
                continue;
            TChessboard* copy = nullptr;
            if (MakeReplyOnCopy(A, F[k], &copy) != 1)
                continue;
            if (FindMateFFMSequential<3>(copy, budget) != RESULT_MATE)
                continue;
            // The stored figure is 2 * budget - 1: 6 gives 11, 8 gives 15.
            if (B.m_shPliesLeft == B.m_shPliesAtRoot)
                B.m_pProblem->RecordMatePosition(copy->m_cFields, budget == 6 ? 11 : 15);
            // The remembered reply must be one that is still unanswered. If F[1] is remembered and
            // is now answered, F[0] takes its place; once the result has dropped to 1 there is
            // nothing left to swap.
            if (result == 2 && AreMovesEqual(F[k], R.m_LastUnansweredReply))
                R.m_LastUnansweredReply = F[1 - k];
            --result;
            --R.m_cFigureCaptures;
            // Read from the board after the reply, so the search above must leave the copy's
            // fields as they were. The counters below drop the reply from the record's tallies.
            const uint8_t figure = copy->m_cFields[F[k].m_cTo];
            if (IsBlackPawnFigure(figure)) {
                --R.m_cPawnReplies;
                if ((B.m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK) && B.CanBlockedFigureGuardField(F[k].m_cFrom))
                    --R.m_cGuardingPawnReplies;
            } else if (figure == BLACK_KING) {
                --R.m_cKingReplies;
                if (IsOnEdgeLine(F[k].m_cTo) && !IsCorner(F[k].m_cFrom))
                    --R.m_cKingEdgeReplies;
            }
        }
        return result;
    }

    if (F[0].m_cFrom == king && F[1].m_cFrom == king && !(B.m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK)) {
        const uint8_t g1 = A.FindBlockableBlackFiguresAfterBlackMove(F[0]);
        const uint8_t g2 = A.FindBlockableBlackFiguresAfterBlackMove(F[1]);
        if (g1 || g2) {
            // The reply with the smaller number is made, the first on a tie, and the other's
            // target goes to the probe: g1 = 1 and g2 = 3 make F[0] and pass on F[1]'s field.
            const int pick = g2 >= g1 ? 0 : 1;
            TChessboard* copy = nullptr;
            if (MakeReplyOnCopy(A, F[pick], &copy) == 1 && copy->ProbeMovesRecursivelyB(static_cast<int8_t>(F[1 - pick].m_cTo)))
                R.m_bKingFlightPairProbe = true;
        }
    }
    return result;
}

// Sets the zugzwang flag only if Black is not in check, cannot safely occupy the move's field,
// faces no mate threat, and has no pawn move near the king that avoids a mate in one.
void RunZugzwangTest(TReplyLoopState& st, TMove* replies, uint8_t count)
{
    TReplyAnalysis& R = *st.m_pRecord;
    TChessboard& A = *st.m_pAfter;
    const uint8_t to = R.m_Move.m_cTo;
    if (R.m_bLosesMaterial || A.m_cBlackKingCheck != -1)
        return;
    if (A.CanBlackOccupyFieldSafely(static_cast<int8_t>(FileOf(to)), static_cast<int8_t>(RankOf(to))) || A.HasWhiteMateThreat())
        return;
    count = A.RemoveIllegalBlackMoves(replies, count);
    if (count == 0)
        return;
    const int king = A.BlackKingField();
    bool bOtherMove = false;
    for (uint8_t i = 0; i < count; ++i) {
        const TMove& reply = replies[i];
        const uint8_t code = A.m_cFields[reply.m_cFrom];
        if (IsBlackPawnFigure(code) &&
            (KingDistance(reply.m_cFrom, king) <= 1 || KingDistance(reply.m_cTo, king) <= 1)) {
            TChessboard* copy = nullptr;
            const int8_t made = MakeReplyOnCopy(A, reply, &copy);
            // One such pawn move that holds is enough to end the test; an answer of 0 is passed
            // over.
            if (made < 0 || (made > 0 && !copy->HasWhiteMateInOne()))
                return;
        } else if (code == BLACK_KING || !A.TestBlackFigureMobility(reply.m_cFrom, 1, 1)) {
            // Pawn moves near the king never get here, so a position with nothing else to play is
            // not marked.
            bOtherMove = true;
        }
    }
    if (!bOtherMove)
        return;
    R.m_bZugzwang = true;
    TSmallFieldSet& set = st.m_ZugzwangFields;
    // The count is read anew on each round, so a field added here is examined as well and a column
    // of Black pawns is followed upwards: from 28 to 36, then to 44.
    for (int i = 0; i < set.m_cCount; ++i) {
        const int above = set.m_cFields[i] + 8;
        if (above < 64 && IsBlackPawnFigure(A.m_cFields[above]))
            set.Add(static_cast<uint8_t>(above));
    }
    R.m_BlockedPawnFields = set;
}
