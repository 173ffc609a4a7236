// Recursive win probes of the candidate evaluation: White looks for a move that wins at once
// (a decisive check, every Black answer allowing a quick mate, or mate) or after which every
// Black reply is met within fewer White moves. Strong Black replies end a White move's chances.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "problems/chess_problem.h"
#include "problems/repetition.h"
#include "problems/engine_state.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int PROBE_LIST_SIZE = MAX_MOVES + 32;

int EdgeDistance(const TChessboard& board) { return (board.m_shState & STATE_EDGE_DISTANCE) >> STATE_EDGE_DISTANCE_SHIFT; }

// A pause, skip or stop for all threads or for this one ends the probes.
bool IsEngineHeld(const TChessboard& board)
{
    if (!board.m_pProblem)
        return false;
    const TEngineStateView v = TEngineStateView::Read(*board.m_pProblem);
    // The context is read without a test; both probes have already used it when they ask.
    return v.m_cState != SCHEDULER_RUN && v.IsForThread(board.m_pAnalysisContext->m_Pass.m_shThreadNumber);
}

// The black figure on the field after a check to the White king: strong when nothing of White
// but the king can take it, unless it stands next to the White king undefended. Gives 0 no,
// 1 strong, 2 the rule does not apply.
int JudgeCheckingBlackFigure(TChessboard& board, uint8_t field)
{
    const int king = board.WhiteKingField();
    if (KingDistance(king, field) <= 1) {
        // With the king lifted, a black line figure behind him counts as a defender. The king is
        // back on his field at the end of this block, before White's attackers are looked for.
        TFieldRestore lifted(board, static_cast<uint8_t>(king), 0);
        if (!board.IsFieldAttackedByBlack(FileOf(field), RankOf(field)))
            return 2;
    }
    uint8_t attacker;
    return board.FindWhiteAttackerOfField(FileOf(field), RankOf(field), &attacker) ? 0 : 1;
}

// A black figure that does not check, while another does: strong when it is not next to the
// White king, or next to it and defended with the king lifted.
bool IsBlackFigureSafeBesideCheck(TChessboard& board, uint8_t field)
{
    const int king = board.WhiteKingField();
    if (KingDistance(king, field) > 1)
        return true;
    TFieldRestore lifted(board, static_cast<uint8_t>(king), 0);
    return board.IsFieldAttackedByBlack(FileOf(field), RankOf(field));
}

uint8_t GenerateBlackRepliesOf(const TChessboard& board, TMove* out) { return board.GenerateAllBlackMoves(out); }

} // namespace

// Called on the board after Black's reply and needs an analysis context. The numbered tests run in
// order and the first hit decides. Unlike IsStrongBlackReply, an arrival field outside the board
// skips only the tests tied to that field; the missing queen, the heavy figures and the repetition
// are still looked at.
bool TChessboard::IsStrongBlackReplyTracked()
{
    const TAnalysisContext& c = *m_pAnalysisContext;
    const TChessboard* before = m_pPrevious;
    const TMove& reply = m_LastMove;
    const uint8_t to = reply.m_cTo;
    // 1. The king left its edge while the edge heuristic holds it.
    if ((m_nSpecialHeuristics & SH_KEEPKINGONTHEEDGE) && c.m_Heuristics.m_bDontLetBlackKingMove && to < 64 &&
        m_cFields[to] == BLACK_KING && !HasWhiteMateInOne())
        return true;
    // 2. A queen promotion White cannot take safely.
    if ((reply.m_cPromotion & FIGURE_TYPE_MASK) == FIGURE_QUEEN && to < 64) {
        uint8_t capturers[64];
        if (!FindWhiteSafeCapturerOfField(FileOf(to), RankOf(to), capturers) && !HasWhiteMateInOne())
            return true;
    }
    // 3. Checks.
    if (m_cWhiteKingCheck != -1) {
        if (m_cWhiteKingCheck >= 64)
            return true;
        if (to < 64 && m_cFields[to] == BLACK_ROOK) {
            if (m_cWhiteKingCheck == to) {
                // The results 0 and 2 do not clear the reply; the later tests can still find it
                // strong.
                if (JudgeCheckingBlackFigure(*this, to) == 1)
                    return true;
            } else if (IsBlackFigureSafeBesideCheck(*this, to)) {
                return true;
            }
        }
    }
    // 4. Without a White queen every reply counts as strong.
    if (m_cFigureCounts[COUNT_WHITE_QUEENS] == 0)
        return true;
    // 5. Black's heavy figures far from a close king fight.
    if (KingDistance(WhiteKingField(), BlackKingField()) > 3) {
        const int heavy = m_cFigureCounts[COUNT_BLACK_QUEENS] + m_cFigureCounts[COUNT_BLACK_ROOKS];
        if (heavy >= 2)
            return true;
        // Unlike test 3, this also judges a heavy figure that did not just move, and it applies
        // when White is not in check.
        if (heavy == 1) {
            int h = -1;
            for (int f = 0; f < 64 && h < 0; ++f)
                if (m_cFields[f] == BLACK_ROOK)
                    h = f;
            // Runs only when no rook was found, because h is then still negative.
            for (int f = 0; f < 64 && h < 0; ++f)
                if (m_cFields[f] == BLACK_QUEEN)
                    h = f;
            const uint8_t field = static_cast<uint8_t>(h);
            // Not in check, White is free to take the figure, so it is judged like a checker; with
            // the check coming from elsewhere, only its safety from the king counts.
            if (m_cWhiteKingCheck == -1 || m_cWhiteKingCheck == field) {
                if (JudgeCheckingBlackFigure(*this, field) == 1)
                    return true;
            } else if (IsBlackFigureSafeBesideCheck(*this, field)) {
                return true;
            }
        }
    }
    // 6. The tracked figure moved.
    if (before && c.m_Control.m_cProbeTrackedField >= 0 && reply.m_cFrom == static_cast<uint8_t>(c.m_Control.m_cProbeTrackedField) &&
        !HasWhiteMateInOne())
        return true;
    // 7. A repetition within the task.
    return RepeatsNearestEqualPosition(*this);
}

// Returns the number of playable replies, or 255 once one is strong. The caller must treat 255 as
// a refutation and not as a count: the list is then unsorted and only partly scored.
uint8_t TChessboard::ScoreBlackRepliesTracked(uint8_t count, TMove* replies)
{
    uint8_t made = 0;
    const int edgeBefore = EdgeDistance(*this);
    for (int i = 0; i < count; ++i) {
        TChessboard* after = CopyToNextSlot();
        TMove reply = replies[i];
        const int8_t result = after->MakeBlackMove<false>(reply);
        if (result == 0) {
            // 127 is kept for moves that cannot be made; the clamp below stops at 126, so no
            // playable reply shares it.
            replies[i].m_cValue = 127;
            continue;
        }
        if (result < 0 || after->IsStrongBlackReplyTracked())
            return 255;
        ++made;
        const bool bCheck = after->m_cWhiteKingCheck != -1;
        if (bCheck && !after->CanWhiteParryCheck()) {
            // This is -128 as a signed byte, below the clamp's floor of -127, so an unparried
            // check stays apart from every ordinary score.
            replies[i].m_cValue = 0x80;
            continue;
        }
        const uint8_t from = replies[i].m_cFrom, to = replies[i].m_cTo;
        int score = -(bCheck ? 1 : 0) - FigureValue(WhiteFigureTakenByBlackMove(*this, replies[i]));
        const uint8_t promotion = replies[i].m_cPromotion & FIGURE_TYPE_MASK;
        if (promotion != 0)
            score -= promotion == FIGURE_QUEEN ? 2 : 1;
        // A king going from edge distance 2 to 1 scores 8 * (2 - 1) = 8, or 7 if the step also
        // uncovers a check.
        if (m_cFields[from] == BLACK_KING)
            score += 8 * (edgeBefore - EdgeDistance(*after));
        // Read after the move, so a promoted pawn is judged as its new figure. ScoreBlackReplies
        // looks at the mover before the move and gives a pawn no such point.
        const uint8_t moved = after->m_cFields[to];
        if (moved > BLACK_PAWN && moved != BLACK_KING) {
            uint8_t capturers[64];
            if (after->CanWhitePawnCaptureOnFieldInclEnPassant(to) || after->FindWhiteSafeCapturerOfField(FileOf(to), RankOf(to), capturers))
                score += 1;
        }
        replies[i].m_cValue = static_cast<uint8_t>(static_cast<int8_t>(std::clamp(score, -127, 126)));
    }
    SortMovesByValue(replies, count);
    return made;
}

// True when some White move wins within depth White moves. At depth 3 the replies are scored and
// each goes to depth 2; there strong replies are tested one by one and the others go to depth 1,
// where only an immediate win counts. bTracked selects the reply scoring and the strong-reply test
// for the whole line.
template <bool bTracked>
bool TChessboard::ProbeMovesRecursivelyStep(uint16_t depth)
{
    const TAnalysisContext& c = *m_pAnalysisContext;
    // Tested anew at each level, so a hold also ends a search already deep in the line. The false
    // then means only that no win was found.
    if (c.m_Control.m_cZugzwangQueenField < 0 || IsEngineHeld(*this) || m_shPliesLeft == 0 || m_shPliesLeft >= POSITION_STACK_SLOTS)
        return false;
    TMove moves[PROBE_LIST_SIZE];
    uint8_t count = GenerateAllWhiteMoves(moves);
    // Shallower levels keep the generator's order.
    if (depth > 3)
        count = ScoreWhiteMovesForMateProbe(moves, count);
    for (int i = 0; i < count; ++i) {
        TChessboard* afterWhite = CopyToNextSlot();
        TMove move = moves[i];
        if (!afterWhite->MakeWhiteMove(move))
            continue;
        // Asked at every depth, so the last level can still succeed without looking at replies one
        // by one.
        if (afterWhite->IsWhiteCheckDecisive() || afterWhite->DoAllBlackAnswersAllowQuickMate())
            return true;
        if (depth < 2)
            continue;
        TMove replies[PROBE_LIST_SIZE];
        uint8_t replyCount = GenerateBlackRepliesOf(*afterWhite, replies);
        // Scoring finds a strong reply before any recursion is spent on the others. At depth 2 it
        // is left out, and the test below asks for strong replies instead.
        if (depth > 2 && replyCount > 0) {
            const uint8_t scored = bTracked ? afterWhite->ScoreBlackRepliesTracked(replyCount, replies)
                                            : afterWhite->ScoreBlackReplies(replyCount, replies);
            if (scored == 255)
                continue;
        }
        // No reply at all is mate if Black is in check; otherwise it is stalemate, and the next
        // White move is tried.
        if (replyCount == 0) {
            if (afterWhite->m_cBlackKingCheck != -1)
                return true;
            continue;
        }
        const int made = TestBlackReplies(*afterWhite, replies, replyCount, [depth](TChessboard& afterBlack, const TMove&) {
            // Above depth 2 the scoring has already ruled out strong replies, so they are not
            // tested twice. At depth 2 the test comes first and saves the recursion.
            return !(depth <= 2 && (bTracked ? afterBlack.IsStrongBlackReplyTracked() : afterBlack.IsStrongBlackReply())) &&
                   afterBlack.ProbeMovesRecursivelyStep<bTracked>(static_cast<uint16_t>(depth - 1));
        });
        // A negative result means that at least one reply holds.
        if (made < 0)
            continue;
        // Zero means that the list had moves but none could be made, which wins only if Black is
        // in check.
        if (made > 0 || afterWhite->m_cBlackKingCheck != -1)
            return true;
    }
    return false;
}

// The template bodies stand in this source file, so both forms are instantiated here for callers
// elsewhere.
template bool TChessboard::ProbeMovesRecursivelyStep<false>(uint16_t);
template bool TChessboard::ProbeMovesRecursivelyStep<true>(uint16_t);

// Entry level of the recursive probe. It follows the same steps as ProbeMovesRecursivelyStep but
// also records the winning move in m_ProbeFoundMove. The deeper levels run through the step
// function, which does not write that field, so the move belongs to this board. Without a success
// the field keeps its old value, so it is to be read only after true.
template <int nMember>
bool TChessboard::ProbeMovesRecursivelyAMember(uint16_t n)
{
    // The extension member uses the untracked scoring and strong-reply test, like the plain one.
    constexpr bool bTracked = nMember == PROBE_A_TRACKED;
    constexpr bool bExtension = nMember == PROBE_A_EXTENSION;
    TAnalysisContext& c = *m_pAnalysisContext;
    if (c.m_Control.m_cZugzwangQueenField < 0 || IsEngineHeld(*this) || m_shPliesLeft == 0 || m_shPliesLeft >= POSITION_STACK_SLOTS)
        return false;
    TMove moves[PROBE_LIST_SIZE];
    uint8_t count = GenerateAllWhiteMoves(moves);
    if (n >= 4)
        count = ScoreWhiteMovesForMateProbe(moves, count);
    bool bFoundInCase = false;
    for (int i = 0; i < count; ++i) {
        TChessboard* afterWhite = CopyToNextSlot();
        TMove move = moves[i];
        if (!afterWhite->MakeWhiteMove(move))
            continue;
        if (afterWhite->IsWhiteCheckDecisive() || afterWhite->DoAllBlackAnswersAllowQuickMate()) {
            // The generated move is stored, not the copy handed to MakeWhiteMove.
            c.m_Control.m_ProbeFoundMove = moves[i];
            return true;
        }
        if (n < 2)
            continue;
        bool bCase = false;
        // Asked on the board after White's move, so each White move is judged separately; the
        // other members never deepen.
        if constexpr (bExtension)
            bCase = afterWhite->IsQueenVersusRookDeepeningCase();
        TMove replies[PROBE_LIST_SIZE];
        const uint8_t replyCount = GenerateBlackRepliesOf(*afterWhite, replies);
        if (n > 2 && replyCount > 0) {
            const uint8_t scored = bTracked ? afterWhite->ScoreBlackRepliesTracked(replyCount, replies)
                                            : afterWhite->ScoreBlackReplies(replyCount, replies);
            if (scored == 255)
                continue;
        }
        if (replyCount == 0) {
            if (afterWhite->m_cBlackKingCheck != -1) {
                c.m_Control.m_ProbeFoundMove = moves[i];
                return true;
            }
            continue;
        }
        // With n = 3 an ordinary move goes on at depth 2, the special case at depth 5. The step
        // function knows no such case and counts down by one, so a line is deepened at most once.
        const uint16_t next = static_cast<uint16_t>(bCase ? n + 2 : n - 1);
        const int made = TestBlackReplies(*afterWhite, replies, replyCount, [n, next](TChessboard& afterBlack, const TMove&) {
            // The strong-reply test depends on n and not on next: at n = 2 the replies were not
            // scored, even if the special case continues at depth 4.
            return !(n <= 2 && (bTracked ? afterBlack.IsStrongBlackReplyTracked() : afterBlack.IsStrongBlackReply())) &&
                   afterBlack.ProbeMovesRecursivelyStep<bTracked>(next);
        });
        // Either a reply holds, or Black has no playable move and is not in check, which is
        // stalemate.
        if (made < 0 || (made == 0 && afterWhite->m_cBlackKingCheck == -1))
            continue;
        c.m_Control.m_ProbeFoundMove = moves[i];
        if (!bCase)
            return true;
        // The queen-against-rook case goes on: the last success in move order is kept.
        bFoundInCase = true;
    }
    // Reached when no move ended the loop early. True then rests on special-case successes alone;
    // an ordinary win found later in the list would have returned at once with its own move.
    return bFoundInCase;
}

template bool TChessboard::ProbeMovesRecursivelyAMember<PROBE_A_PLAIN>(uint16_t);
template bool TChessboard::ProbeMovesRecursivelyAMember<PROBE_A_TRACKED>(uint16_t);
template bool TChessboard::ProbeMovesRecursivelyAMember<PROBE_A_EXTENSION>(uint16_t);
