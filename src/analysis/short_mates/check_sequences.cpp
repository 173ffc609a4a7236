// Two recursive probes of the candidate evaluation: a chain of safe checks that leaves Black one
// acceptable reply each time until none is left, and White holding on with safe moves for a
// given number of moves against every reply.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "problems/chess_problem.h"
#include "problems/engine_state.h"
#include "problems/repetition.h"

namespace {

constexpr int LIST_SIZE = MAX_MOVES + 32;

bool IsStopRequested(const TChessboard& board)
{
    return board.m_pProblem && board.m_pAnalysisContext &&
           TEngineStateView::Read(*board.m_pProblem).StopsThread(board.m_pAnalysisContext->m_Pass.m_shThreadNumber);
}

// The single checker cannot be taken by a black figure other than the king, nor by the king
// when White covers its field.
bool IsCheckerSafe(const TChessboard& board, int checker)
{
    const int file = FileOf(checker), rank = RankOf(checker);
    if (KingDistance(checker, board.BlackKingField()) <= 1 && !board.IsFieldAttackedByWhite(file, rank))
        return false;
    uint8_t capturer;
    return !board.FindBlackAttackerOfField(file, rank, &capturer);
}

// Black's candidate replies: the check replies, or the moves of every black figure from a1.
int GenerateBlackReplies(const TChessboard& board, TMove* out)
{
    if (board.m_cBlackKingCheck >= 0)
        return board.GenerateBlackCheckReplies(out);
    int count = 0;
    for (int s = 0; s < 64 && count <= MAX_MOVES - 32; ++s)
        if (board.m_cFields[s] & FIGURE_BLACK)
            count += board.GenerateBlackFigureMoves(static_cast<uint8_t>(s), out + count);
    return count;
}

} // namespace

bool TChessboard::ProbeMovesRecursivelyB(int8_t field)
{
    // Each level takes two plies of the stack.
    if (m_shPliesLeft <= 1 || !HasTrialSlot(*this) || IsStopRequested(*this))
        return false;
    TMove moves[LIST_SIZE];
    const uint8_t count = GenerateAllWhiteMoves(moves);
    for (int i = 0; i < count; ++i) {
        TChessboard* afterWhite = CopyToNextSlot();
        TMove move = moves[i];
        if (!afterWhite->MakeWhiteMove(move))
            continue;
        const int check = afterWhite->m_cBlackKingCheck;
        // A move without check leaves Black free: the chain is made of checks only.
        if (check < 0 || (check < 64 && !IsCheckerSafe(*afterWhite, check)))
            continue;
        TMove reply{};
        const uint8_t replies = afterWhite->TestBlackRepliesExceptToField(&reply, field);
        if (replies > 1)
            return true;
        if (replies == 0)
            continue;
        TChessboard* afterBlack = afterWhite->CopyToNextSlot();
        if (afterBlack->MakeBlackMove<false>(reply) <= 0 || RepeatsPositionOfSearch(*afterBlack))
            continue;
        if (afterBlack->ProbeMovesRecursivelyB(field))
            return true;
    }
    return false;
}

bool TChessboard::ProbeMovesRecursivelyB2(int16_t moves)
{
    if (moves <= 0 || !HasTrialSlot(*this) || IsStopRequested(*this))
        return false;
    if (moves < 3 && HasWhiteMateInOne())
        return true;
    if (moves == 1)
        return HasWhiteSafeMove();
    // White to move has an odd number of plies left. With one, Black's replies would be made
    // past the end of the line: the make-move routine refuses them all, and any check would
    // read as mate.
    if (m_shPliesLeft < 3)
        return false;
    TMove candidates[LIST_SIZE];
    const uint8_t count = CollectSafeWhiteMoves(candidates);
    for (int i = 0; i < count; ++i) {
        TChessboard* afterWhite = CopyToNextSlot();
        TMove move = candidates[i];
        if (!afterWhite->MakeWhiteMove(move))
            continue;
        const bool bCheck = afterWhite->m_cBlackKingCheck >= 0;
        TMove replies[LIST_SIZE];
        const int replyCount = GenerateBlackReplies(*afterWhite, replies);
        if (replyCount == 0) {
            if (bCheck)
                return true; // mate
            continue;
        }
        const int made = TestBlackReplies(*afterWhite, replies, static_cast<uint8_t>(replyCount), [moves](TChessboard& afterBlack, const TMove&) {
            return !RepeatsPositionOfSearch(afterBlack) && afterBlack.ProbeMovesRecursivelyB2(static_cast<int16_t>(moves - 1));
        });
        // A stalemate does not hold.
        if (made > 0 || (made == 0 && bCheck))
            return true;
    }
    return false;
}
