// The queen manoeuvre searches of the candidate evaluation: can White, moving only its queen,
// bring about a target position (or lose a tempo) against Black's replies within a few plies?
// Both searches share the White step; the first answers with the black king's moves only, the
// second with all of Black's moves.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/white_pass.h"
#include "problems/repetition.h"
#include "search/node/find_mate.h"
#include "candidates/candidate_evaluation.h"

#include <cstdlib>
#include <cstring>

namespace {

bool SameFields(const TChessboard& a, const TChessboard& b)
{
    return std::memcmp(a.m_cFields, b.m_cFields, 64) == 0;
}

int FindWhiteQueen(const TChessboard& board)
{
    for (int f = 0; f < 64; ++f)
        if ((board.m_cFields[f] & (FIGURE_WHITE | FIGURE_BLACK | FIGURE_TYPE_MASK)) == WHITE_QUEEN)
            return f;
    return -1;
}

bool IsNextToBlackKing(const TChessboard& board, int field)
{
    return std::abs(FileOf(field) - board.m_cBlackKingFile) <= 1 && std::abs(RankOf(field) - board.m_cBlackKingRank) <= 1;
}

// Can the queen on the field stay there? Not when the black king reaches it undefended, or (Black
// not in check, or in check from the queen) when a black figure can take it.
bool IsQueenSafe(const TChessboard& board, int field)
{
    const int file = FileOf(field), rank = RankOf(field);
    if (board.m_cBlackKingCheck == -1 || board.m_cBlackKingCheck == field) {
        uint8_t attacker = 0;
        if (IsNextToBlackKing(board, field) && !board.IsFieldAttackedByWhite(file, rank))
            return false;
        return !board.FindBlackAttackerOfField(file, rank, &attacker);
    }
    if (!IsNextToBlackKing(board, field))
        return true;
    // Another figure gives check: only the king can take, and it sees through its own field.
    TChessboard lifted;
    lifted = board;
    lifted.m_cFields[lifted.BlackKingField()] = 0;
    return lifted.IsFieldAttackedByWhiteByScan(file, rank);
}

// The White step of both searches; the continuation after a queen move is the all-replies search.
bool WhiteQueenStep(TChessboard& board, uint8_t budget, std::vector<TMoveEntry>& tree, const TChessboard& target,
                    bool bAllowPass)
{
    if (SameFields(board, target))
        return true;
    const int queen = FindWhiteQueen(board);
    if (queen < 0 || board.m_shPliesLeft == 0 || board.m_shPliesLeft >= POSITION_STACK_SLOTS)
        return false;
    // Losing a tempo: White passes, and the position after the pass is the new target.
    if (bAllowPass && board.m_cWhiteKingCheck == -1 && IsQueenSafe(board, queen)) {
        TChessboard* pass = MakeWhitePassCopy(board);
        const TMove none{0, 0, 0, 0};
        std::vector<TMoveEntry>& children = AddMoveEntry(tree, none);
        if (pass->CanReachTargetPosition(static_cast<uint8_t>(budget - 1), children, *pass, 0))
            return true;
        EraseMoveEntry(tree, none);
    }
    TMove moves[MAX_MOVES];
    int count = board.GenerateWhiteFigureMoves(static_cast<uint8_t>(queen), moves);
    if (budget > 10) {
        int settled = 0;
        uint8_t marked = 0;
        count = EvaluateCandidateMoves(&board, count, moves, &settled, &marked, 0, nullptr);
        if (settled)
            return true;
    }
    for (int i = 0; i < count; ++i) {
        TChessboard* after = board.CopyToNextSlot();
        TMove move = moves[i];
        const bool bTakesQueen = (board.m_cFields[move.m_cTo] & (FIGURE_WHITE | FIGURE_BLACK | FIGURE_TYPE_MASK)) == BLACK_QUEEN;
        if (!after->MakeWhiteMove(move))
            continue;
        if (bTakesQueen && IsQueenSafe(*after, move.m_cTo))
            return true;
        if (budget == 1 && after->m_cBlackKingCheck != -1) {
            TMove replies[MAX_MOVES];
            uint8_t replyCount = after->GenerateBlackCheckReplies(replies);
            replyCount = after->RemoveIllegalBlackMoves(replies, replyCount);
            if (replyCount == 1) {
                TChessboard* answered = after->CopyToNextSlot();
                if (answered->MakeBlackMove(replies[0], false) > 0 && SameFields(*answered, target))
                    return true;
            }
        }
        std::vector<TMoveEntry>& children = AddMoveEntry(tree, moves[i]);
        if (after->CanReachTargetPositionWithQueen(static_cast<uint8_t>(budget - 1), children, target, bAllowPass))
            return true;
        EraseMoveEntry(tree, moves[i]);
    }
    return false;
}

// The black king stands on the 8th rank in front of a White pawn: moving it away is not
// looked at (the pawn would promote; that line is not the manoeuvre's business).
bool IsBlockadingMove(const TChessboard& board, const TMove& move)
{
    return RankOf(move.m_cFrom) == 7 &&
           (board.m_cFields[move.m_cFrom - 8] & (FIGURE_WHITE | FIGURE_BLACK | FIGURE_TYPE_MASK)) == (FIGURE_WHITE | FIGURE_PAWN);
}

// The made Black move lets the search go on: no repetition and no heuristic cut. The king's
// replies after the tempo pass look back over the whole line, the pass included, and any earlier
// occurrence within the task counts; all of Black's replies take the probes' common rule.
bool IsBlackMoveAcceptable(TChessboard& answered, const TMove& move, bool bKingReplies)
{
    if (bKingReplies ? RepeatsPositionWithinTaskPlies(answered) : RepeatsPositionOfSearch(answered))
        return false;
    TMove reply = move; // the test may mark the reply; the caller's list stays as it is
    return IsMateDoubtfulByHeuristics(&answered, &reply) == 0;
}

// White mates in two on the position, capped at three plies (the same previous board).
bool HasCappedMateInTwo(TChessboard& answered)
{
    if (answered.m_shPliesLeft <= 3)
        return answered.HasWhiteMateInTwo();
    TChessboard* capped = answered.CopyToNextSlot();
    capped->m_shPliesLeft = 3;
    capped->m_pPrevious = answered.m_pPrevious;
    return capped->HasWhiteMateInTwo();
}

} // namespace

bool TChessboard::CanReachTargetPosition(uint8_t budget, std::vector<TMoveEntry>& tree, const TChessboard& target,
                                         uint8_t bAllowPass)
{
    if (budget & 1)
        return WhiteQueenStep(*this, budget, tree, target, bAllowPass != 0);
    if (budget == 0 || !m_pAnalysisContext || m_shPliesLeft == 0 || m_shPliesLeft >= POSITION_STACK_SLOTS)
        return false;
    // After White's pass Black is taken to have king moves only.
    TMove moves[MAX_MOVES];
    uint8_t count = GenerateBlackKingMoves(m_cBlackKingFile, m_cBlackKingRank, moves);
    count = RemoveIllegalBlackMoves(moves, count);
    if (count == 0)
        return true;
    const bool bPassOn = bAllowPass && count == 1;
    for (uint8_t i = 0; i < count; ++i) {
        if (IsBlockadingMove(*this, moves[i]))
            continue;
        TChessboard* answered = CopyToNextSlot();
        TMove move = moves[i];
        const int8_t result = answered->MakeBlackMove(move, false);
        if (result == 0)
            continue;
        if (result < 0 || !IsBlackMoveAcceptable(*answered, move, true))
            return false;
        if (answered->HasWhiteMateInOne())
            continue;
        if (budget > 3 && answered->m_shPliesLeft > 1 && HasCappedMateInTwo(*answered))
            continue;
        std::vector<TMoveEntry>& children = AddMoveEntry(tree, moves[i]);
        if (!answered->CanReachTargetPositionWithQueen(static_cast<uint8_t>(budget - 1), children, target, bPassOn)) {
            EraseMoveEntry(tree, moves[i]);
            return false;
        }
    }
    return true;
}

bool TChessboard::CanReachTargetPositionWithQueen(uint8_t plies, std::vector<TMoveEntry>& tree, const TChessboard& target,
                                                  bool bTryPass)
{
    if (plies & 1)
        return WhiteQueenStep(*this, plies, tree, target, bTryPass);
    if (plies == 0 || !m_pAnalysisContext || m_shPliesLeft == 0 || m_shPliesLeft >= POSITION_STACK_SLOTS)
        return false;
    TMove moves[MAX_MOVES];
    uint8_t count = GenerateAllBlackMoves(moves);
    count = RemoveIllegalBlackMoves(moves, count);
    if (count == 0)
        return true; // mate or stalemate: the manoeuvre has reached its end
    const bool bPassOn = bTryPass && count == 1;
    const int king = BlackKingField();
    for (uint8_t i = 0; i < count; ++i) {
        const TMove& b = moves[i];
        if (IsBlockadingMove(*this, b))
            continue;
        // Pawn moves far from the king do not change the manoeuvre.
        if (m_cBlackKingCheck == -1 && (m_cFields[b.m_cFrom] & FIGURE_TYPE_MASK) == FIGURE_PAWN) {
            auto near = [king](int f) { return std::abs(FileOf(f) - FileOf(king)) <= 2 && std::abs(RankOf(f) - RankOf(king)) <= 2; };
            if (!near(b.m_cFrom) && !near(b.m_cTo))
                continue;
        }
        TChessboard* answered = CopyToNextSlot();
        TMove move = b;
        const int8_t result = answered->MakeBlackMove(move, false);
        if (result == 0)
            continue;
        if (result < 0 || !IsBlackMoveAcceptable(*answered, move, false))
            return false;
        if (answered->HasWhiteMateInOne())
            continue;
        if (plies >= 4) {
            const bool bQuickMate = answered->m_shPliesLeft <= 1 ? answered->HasWhiteMateInOne() : HasCappedMateInTwo(*answered);
            if (bQuickMate)
                continue;
        }
        std::vector<TMoveEntry>& children = AddMoveEntry(tree, moves[i]);
        if (!answered->CanReachTargetPositionWithQueen(static_cast<uint8_t>(plies - 1), children, target, bPassOn)) {
            EraseMoveEntry(tree, moves[i]);
            return false;
        }
    }
    return true;
}
