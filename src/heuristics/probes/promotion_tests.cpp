// Lines the cut-off rules must not condemn: White is about to promote, a black pawn's advance
// is harmless, the White queen takes command of a key field with check; and the quicker-mate
// search run under the edge heuristic.
#include "heuristics/probes/probes_internal.h"

#include "board/special_heuristic_bits.h"
#include "search/probe_searches.h"

using namespace probes;

namespace {

// With the promoting pawn lifted: Black cannot take on the promotion field.
bool IsPromotionTargetSafe(TChessboard& board, int target)
{
    const int f = FileOf(target), r = RankOf(target);
    const bool bNextToKing = KingDistance(target, board.BlackKingField()) <= 1;
    const int8_t check = board.m_cBlackKingCheck;
    // The black king is already in check from another field, so Black's other figures are not
    // asked about the target. The king can still take there if it is adjacent and White does not
    // guard the target; its own field is emptied for that test so that a line running through the
    // king counts as a guard.
    if (check != -1 && check != target)
        return !(bNextToKing && !board.IsFieldAttackedByWhiteWithFieldEmptied(f, r, static_cast<uint8_t>(board.BlackKingField())));
    uint8_t attacker;
    if (board.FindBlackAttackerOfField(f, r, &attacker))
        return false;
    // The attacker search above leaves the king out, so a king next to the target is judged here:
    // it may not take if White covers the field.
    return !bNextToKing || board.IsFieldAttackedByWhite(f, r);
}

// The pawn on `pawn` (7th rank, lifted) may promote: straight ahead, or by one of its captures.
bool IsSeventhRankPawnAdmitted(TChessboard& board, int pawn)
{
    const int pf = FileOf(pawn);
    const int ahead = pawn + 8;
    // In check, a promotion helps only by taking the checker, which must stand on the last rank
    // one file to the side. The test for values below 64 comes first because RankOf and FileOf
    // need a real field.
    if (board.m_cWhiteKingCheck != -1) {
        const int checker = board.m_cWhiteKingCheck;
        return checker < 64 && RankOf(checker) == 7 && (FileOf(checker) == pf - 1 || FileOf(checker) == pf + 1) &&
               IsPromotionTargetSafe(board, checker) && !IsWhiteFigureHeldByPin(board, pawn, checker);
    }
    if (board.m_cFields[ahead] == 0 && IsPromotionTargetSafe(board, ahead) && !IsWhiteFigureHeldByPin(board, pawn, ahead))
        return true;
    for (const int side : {-1, 1}) {
        const int tf = pf + side;
        if (tf < 0 || tf > 7)
            continue;
        const int target = FieldOf(tf, 7);
        const uint8_t code = board.m_cFields[target];
        if (!IsBlackCode(code) || code == BLACK_KING)
            continue;
        // If the target is safe, the pin alone decides for this side; the second pawn is
        // considered only for an unsafe target.
        if (IsPromotionTargetSafe(board, target)) {
            if (!IsWhiteFigureHeldByPin(board, pawn, target))
                return true;
            continue;
        }
        // A second pawn two files further on the same rank takes there too.
        const int second = pf + 2 * side;
        // Example: pawn on file 3 and side 1 give target file 4 and second pawn file 5, both pawns
        // on rank index 6. The capture test runs while the second pawn still stands.
        if (second < 0 || second > 7 || !IsWhitePawnFigure(board.m_cFields[FieldOf(second, 6)]) ||
            !board.CanWhitePawnCaptureOnField(static_cast<int8_t>(tf), 7))
            continue;
        TLiftedFigure lifted(board, FieldOf(second, 6));
        uint8_t attackers[32];
        // With both pawns lifted, at most one Black figure may bear on the target, lines through
        // the pawns' fields included: it can retake once, and the second pawn then takes in turn.
        // The lifted pawn returns at the end of each pass.
        if (board.ListBlackAttackersOfFieldInclKingWithXRay(tf, 7, attackers) < 2)
            return true;
    }
    return false;
}

} // namespace

bool TChessboard::CanWhitePromoteInTime()
{
    if (m_cFigureCounts[COUNT_WHITE_PAWNS] == 0 || WhiteOfficers(*this) < 2)
        return false;
    const int blackFigures = BlackOfficers(*this) + m_cFigureCounts[COUNT_BLACK_PAWNS];
    if (blackFigures == 0) {
        // White has the first of the remaining plies, so 5 plies give 3 moves. A pawn on rank
        // index 4 needs 7 - 4 = 3 and passes; one on index 3 needs 4 and fails. Figures in the
        // pawn's way are not looked at.
        const int moves = (m_shPliesLeft + 1) / 2;
        for (int s = 8; s < 56; ++s)
            if (IsWhitePawnFigure(m_cFields[s]) && moves >= 7 - RankOf(s))
                return true;
        return false;
    }
    // With one black man left besides the king, a capture may bare the king; each White capture is
    // tried on a copy and the test for the bare king is asked there.
    if (blackFigures != 1 || !HasTrialSlot(*this))
        return false;
    for (int s = 0; s < 64; ++s) {
        if (!IsWhiteCode(m_cFields[s]))
            continue;
        TMove captures[LIST_SIZE];
        const uint8_t n = GenerateWhiteFigureCaptures(static_cast<uint8_t>(s), captures);
        for (uint8_t i = 0; i < n; ++i) {
            TChessboard* after = CopyToNextSlot();
            TMove capture = captures[i];
            if (after->MakeWhiteMove(capture) && after->CanWhitePromoteInTimeAgainstBareKing())
                return true;
        }
    }
    return false;
}

bool TChessboard::CanWhitePromoteWithCheckOrThreat()
{
    if (!HasTrialSlot(*this) || !IsWhiteToMove())
        return false;
    for (int pawn = 48; pawn < 56; ++pawn) {
        // A blocked pawn is still admitted by a capture.
        if (!IsWhitePawnFigure(m_cFields[pawn]))
            continue;
        bool bAdmitted;
        {
            // The inner block ends the lift before any copy is made: the trial boards below need
            // the pawn on its field to move it.
            TLiftedFigure lifted(*this, static_cast<uint8_t>(pawn));
            bAdmitted = IsSeventhRankPawnAdmitted(*this, pawn);
        }
        if (!bAdmitted)
            continue;
        const int pf = FileOf(pawn);
        // Admission says that some promotion works, not which one, so straight ahead and both
        // captures are examined again one by one.
        for (const int tf : {pf, pf - 1, pf + 1}) {
            if (tf < 0 || tf > 7)
                continue;
            const int target = FieldOf(tf, 7);
            const uint8_t code = m_cFields[target];
            if (tf == pf ? code != 0 : (!IsBlackCode(code) || code == BLACK_KING))
                continue;
            // The pawn is lifted for this test too, since leaving its field may open a line for a
            // Black figure to the target.
            if (CanBlackCaptureOnFieldWithFigureLifted(tf, 7, static_cast<uint8_t>(pawn)))
                continue;
            TChessboard* after = CopyToNextSlot();
            TMove promotion{static_cast<uint8_t>(pawn), static_cast<uint8_t>(target), FIGURE_QUEEN, 0};
            if (!after->MakeWhiteMove(promotion))
                continue;
            // A queen that stands is not enough: it must give check or threaten mate.
            if (after->m_cBlackKingCheck != -1 || after->HasWhiteMateThreat())
                return true;
        }
    }
    return false;
}

bool TChessboard::IsPromotionFieldSafeForWhiteWithFieldEmptied(uint8_t file, uint8_t /*rank*/, uint8_t field)
{
    if (file > 7 || field >= 64)
        return false;
    // The figure stays off until the function returns, so the answer is worked out with the field
    // empty and the board is then put back.
    TLiftedFigure emptied(*this, field);
    return IsPromotionFieldSafeForWhite(file);
}

bool TChessboard::IsBlackPawnAdvanceHarmless()
{
    // Only a straight push qualifies; a capture changes the file. The index tests come first
    // because both fields are used to read the board or compute a file.
    const int to = m_LastMove.m_cTo, from = m_LastMove.m_cFrom;
    if (to >= 64 || from >= 64 || !IsBlackPawnFigure(m_cFields[to]) || FileOf(from) != FileOf(to))
        return false;
    const int x = FileOf(to), r = RankOf(to);
    // A black pawn on (x - 1, d + 1), failing that on (x + 1, d + 1), takes on (x, d) free of pins.
    auto canBlackPawnTake = [&](int d) {
        // The capturing pawn would have to stand on rank d + 1, and no pawn can stand on rank
        // index 7.
        if (d >= 6)
            return false;
        for (const int pf : {x - 1, x + 1}) {
            if (pf < 0 || pf > 7)
                continue;
            const int pawn = FieldOf(pf, d + 1);
            if (IsBlackPawnFigure(m_cFields[pawn]) && !IsBlackFigureHeldByPin(*this, pawn, FieldOf(x, d)))
                return true;
        }
        return false;
    };
    bool bStopped = false;
    // The walk goes from the pawn's own field down to the queening field. It starts at d = r so
    // that a White pawn able to take the advanced pawn at once is found as well.
    for (int d = r; d >= 0 && !bStopped; --d) {
        // A blocked White pawn attacks the path as well.
        if (d > 0 && ((x > 0 && IsWhitePawnFigure(m_cFields[FieldOf(x - 1, d - 1)])) ||
                      (x < 7 && IsWhitePawnFigure(m_cFields[FieldOf(x + 1, d - 1)])))) {
            if (!canBlackPawnTake(d))
                return true;
            bStopped = true; // the way is contested: see whether White mates meanwhile
            break;
        }
        const uint8_t code = m_cFields[FieldOf(x, d)];
        // One of Black's own pawns further down blocks the way; d < r keeps the advanced pawn from
        // counting as its own blocker.
        if (d < r && IsBlackPawnFigure(code))
            return true;
        // A White figure on the path stops the pawn unless another black pawn can take it, in
        // which case the walk goes on.
        if (IsWhiteCode(code) && !canBlackPawnTake(d))
            return true;
    }
    // White moves first, so the king has one step more than the pawn: from rank index 3 the pawn
    // queens on its third move and the king may take it on its fourth. The plain distance is a
    // cheap bound, tested before the field map is built.
    if (!bStopped && KingDistance(WhiteKingField(), FieldOf(x, 0)) <= r + 1) {
        // The White king walks to the queening field over fields Black's figures do not hold.
        uint8_t usable[64];
        const int blackKing = BlackKingField();
        for (int s = 0; s < 64; ++s) {
            const uint8_t code = m_cFields[s];
            // The king's own field stays usable as the start of the route, while other White
            // figures block it. Attacks by the black king are not counted.
            usable[s] = (!IsWhiteCode(code) || code == WHITE_KING) &&
                        (s == blackKing || !IsFieldAttackedByBlackExceptKing(FileOf(s), RankOf(s)));
        }
        // The value 255 means that no route exists.
        const uint8_t steps = GetWhiteKingRouteLength(m_cWhiteKingFile, m_cWhiteKingRank, x, 0, usable);
        if (steps != 255 && steps <= r + 1)
            return true;
    }
    // The mate tests below are tried only if a White piece can get to a field beside the pawn.
    if (!((x > 0 && CanWhitePieceTakeOrReachField(x - 1, r)) || (x < 7 && CanWhitePieceTakeOrReachField(x + 1, r))))
        return false;
    if (!HasTrialSlot(*this) || !IsWhiteToMove())
        return false;
    if (HasWhiteMateInOne())
        return true;
    // With more than one flight field for the black king the search stops here; otherwise a
    // checking move must lead to mate against each reply.
    if (m_shPliesLeft <= 1 || CountBlackKingFlightFieldsFrom(m_cBlackKingFile, m_cBlackKingRank) > 1)
        return false;
    TMove checks[LIST_SIZE];
    const uint8_t n = GenerateWhiteCheckingMoves(checks);
    for (uint8_t i = 0; i < n; ++i) {
        TChessboard* after = CopyToNextSlot();
        TMove check = checks[i];
        if (after->MakeWhiteMove(check) && after->CanWhiteMateAfterEveryBlackReply())
            return true;
    }
    return false;
}

// Runs the quicker-mate search with the edge rule's settings forced on when the black king is near
// the edge. These settings live on this board and in the shared context, so they are saved first
// and put back after the search; a new exit between the two steps would leak them into later
// searches.
template <int nMaxDepth>
int8_t TChessboard::LookForQuickerMateUnderEdgeRule()
{
    // The search needs its problem and context; without them there is nothing to search.
    TAnalysisContext* context = m_pAnalysisContext;
    if (!context || !m_pProblem || !HasTrialSlot(*this) || !IsWhiteToMove())
        return 0;
    const uint32_t heuristics = m_nSpecialHeuristics, params = m_nHeuristicParams;
    const uint16_t kingLeftEdge = m_shState & STATE_KING_LEFT_EDGE;
    const uint8_t inclCorner = context->m_Heuristics.m_bEdgeInclCorner, dontMove = context->m_Heuristics.m_bDontLetBlackKingMove,
                  dontMoveExceptions = context->m_Heuristics.m_bDontLetBlackKingMoveExceptions,
                  relaxCaptured = context->m_Heuristics.m_cRelaxEdgeOnCapturedFigures, relaxPawn = context->m_Heuristics.m_bRelaxEdgeOnAdvancedPawn;
    // Near means on the edge, or at most one step from it in both directions: file 1 with rank 1
    // qualifies, file 1 with rank 3 does not.
    const bool bNearEdge = BlackKingEdgeDistance(*this) == 0 ||
                           (EDGE_DISTANCE[m_cBlackKingFile & 7] <= 1 && EDGE_DISTANCE[m_cBlackKingRank & 7] <= 1);
    if (bNearEdge) {
        m_nSpecialHeuristics |= SH_KEEPKINGONTHEEDGE;
        context->m_Heuristics.m_bEdgeInclCorner = 1;
        context->m_Heuristics.m_bDontLetBlackKingMove = 0;
        context->m_Heuristics.m_bDontLetBlackKingMoveExceptions = 0;
        context->m_Heuristics.m_cRelaxEdgeOnCapturedFigures = 0;
        context->m_Heuristics.m_bRelaxEdgeOnAdvancedPawn = 0;
        m_shState &= static_cast<uint16_t>(~STATE_KING_LEFT_EDGE);
        // Computed last, after the switches above have their new values.
        m_nHeuristicParams = ComputeHeuristicParams();
    }
    const int8_t result = LookForQuickerMateOrDoubt<nMaxDepth>(this);
    // Restoring without asking bNearEdge is right in both cases, as the saved values equal the
    // current settings if nothing was switched.
    m_nSpecialHeuristics = heuristics;
    m_nHeuristicParams = params;
    // The bit was masked out when saved, so this sets it again only if it was set before and
    // leaves the other state bits alone.
    m_shState |= kingLeftEdge;
    context->m_Heuristics.m_bEdgeInclCorner = inclCorner;
    context->m_Heuristics.m_bDontLetBlackKingMove = dontMove;
    context->m_Heuristics.m_bDontLetBlackKingMoveExceptions = dontMoveExceptions;
    context->m_Heuristics.m_cRelaxEdgeOnCapturedFigures = relaxCaptured;
    context->m_Heuristics.m_bRelaxEdgeOnAdvancedPawn = relaxPawn;
    return result;
}

// The template body is in a source file, so a depth used elsewhere needs its own line here to
// link.
template int8_t TChessboard::LookForQuickerMateUnderEdgeRule<11>();
template int8_t TChessboard::LookForQuickerMateUnderEdgeRule<9>();

bool TChessboard::CanWhiteQueenCheckCommandingField(uint8_t file, uint8_t rank)
{
    if (file > 7 || rank > 7 || m_cFigureCounts[COUNT_WHITE_QUEENS] != 1 || !HasTrialSlot(*this) || !IsWhiteToMove())
        return false;
    int queen = -1;
    // The list entry is used only if the board confirms it; otherwise the scan below finds the
    // queen.
    if (m_bWhiteFigureListsValid && m_cWhiteQueen < 64 && m_cFields[m_cWhiteQueen] == WHITE_QUEEN)
        queen = m_cWhiteQueen;
    for (int s = 0; s < 64 && queen < 0; ++s)
        if (m_cFields[s] == WHITE_QUEEN)
            queen = s;
    if (queen < 0)
        return false;
    // The list entry keeps up with the board, so the next test needs no scan for it.
    m_cWhiteQueen = static_cast<uint8_t>(queen);
    const int target = FieldOf(file, rank), king = BlackKingField();
    TMove checks[LIST_SIZE];
    const uint8_t n = RemoveIllegalWhiteMoves(checks, GenerateWhiteCheckingMoves(checks));
    for (uint8_t i = 0; i < n; ++i) {
        if (checks[i].m_cFrom != queen)
            continue;
        const int m = checks[i].m_cTo;
        uint8_t found;
        // A check on the key field itself settles the question either way: Black's figures must
        // not be able to take the queen, and next to the king she needs a White guard.
        if (m == target) {
            TChessboard* after = CopyToNextSlot();
            TMove move = checks[i];
            if (!after->MakeWhiteMove(move) || after->FindBlackAttackerOfField(file, rank, &found))
                return false;
            return KingDistance(target, king) > 1 || after->FindWhiteAttackerOfFieldInclKingWithPinFlag(file, rank, &found);
        }
        // Both lines as they stand before the move: a queen between m and the field blocks it.
        if (DirectionBetween(m, king) < 0 || !IsLineEmptyBetween(m_cFields, m, king) || DirectionBetween(m, target) < 0 ||
            !IsLineEmptyBetween(m_cFields, m, target) || IsWhiteFigureHeldByPin(*this, queen, m))
            continue;
        TChessboard* after = CopyToNextSlot();
        TMove move = checks[i];
        // The checking queen must survive on m: no Black figure may take her, and the next test
        // asks for a guard if the king is adjacent.
        if (!after->MakeWhiteMove(move) || after->FindBlackAttackerOfField(FileOf(m), RankOf(m), &found))
            continue;
        if (KingDistance(m, king) <= 1 && !after->FindWhiteAttackerOfFieldInclKingWithPinFlag(FileOf(m), RankOf(m), &found))
            continue;
        // The king is included here, so a key field that Black holds in any way is not commanded.
        if (after->FindBlackAttackerOfFieldInclKing(file, rank, &found))
            continue;
        // From a distance of 2 the king could step next to the field, so the fields between must
        // be covered: king on (4, 7) and target (4, 5) leave steps on rank index 6. Further away
        // no such test is needed.
        const int distance = KingDistance(king, target);
        if (distance > 2 || (distance == 2 && after->AreKingStepFieldsBetweenCovered(FileOf(king), RankOf(king), file, rank)))
            return true;
    }
    return false;
}
