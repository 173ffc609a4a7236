// The mate-search routines not built yet, each in its least sound form: it never claims a mate and
// never cuts a line until the real routine replaces it here.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "search/results.h"

// STAND-IN: FindMateNearLeaves is still a stand-in, so its "no mate" is not taken as proven
// and no probe built on it stores a "no mate" in the temporary register; with the real search
// (whose "no mate" is proven) this answers true.
bool IsNearLeavesNoMateProven() { return false; }

// STAND-IN: the real last-ply search visits only the checking moves of each White figure; this
// one tries every White move and keeps the first that mates.
bool FindMatingMove(TChessboard* board)
{
    if (!HasTrialSlot(*board))
        return false;
    TMove moves[MAX_MOVES];
    const uint8_t n = GenerateWhiteTrialMoves(*board, moves);
    for (int i = 0; i < n; ++i) {
        TChessboard* after = board->CopyToNextSlot();
        TMove move = moves[i];
        if (after->TryMakeWhiteMove(move) && after->m_cBlackKingCheck >= 0 && !after->CanBlackAnswerCheck()) {
            board->m_pAnalysisContext->m_MatingMove = moves[i];
            return true;
        }
    }
    return false;
}

// STAND-IN: the real near-leaf search step searches the position fully; this one answers from the
// short mate tests, whose mates are real.
int8_t FindMateNearLeavesDefence(TChessboard* board)
{
    if (!HasTrialSlot(*board))
        return 0;
    if (!board->IsWhiteToMove())
        return board->DoesEveryBlackMoveAllowMateInOne() ? 1 : 0;
    return (board->m_shPliesLeft >= 3 ? board->HasWhiteMateInTwo() : board->HasWhiteMateInOne()) ? 1 : 0;
}

// STAND-IN: the near-leaf mate search also asks and fills the problem's temporary register and
// searches deeper lines with the search's own move order; this one tries every White move
// against every legal reply, which answers the same but slower.
bool FindMateNearLeaves(TChessboard* board)
{
    if (!board || !board->m_pAnalysisContext || board->m_shPliesLeft == 0 ||
        board->m_shPliesLeft >= POSITION_STACK_SLOTS || !board->IsWhiteToMove())
        return false;
    if (board->m_shPliesLeft == 1)
        return board->HasWhiteMateInOne();
    if (board->m_shPliesLeft <= 4) {
        TChessboard* capped = board;
        if (board->m_shPliesLeft > 3) {
            capped = board->CopyToNextSlot();
            capped->m_shPliesLeft = 3;
        }
        return capped->HasWhiteMateInTwo();
    }
    TMove moves[MAX_MOVES];
    const uint8_t count = board->GenerateAllWhiteMoves(moves);
    for (uint8_t i = 0; i < count; ++i) {
        TChessboard* after = board->CopyToNextSlot();
        TMove move = moves[i];
        if (!after->MakeWhiteMove<true>(move))
            continue;
        if (after->m_cBlackKingCheck != -1 && !after->CanBlackAnswerCheck())
            return true;
        TMove replies[MAX_MOVES];
        uint8_t replyCount = after->GenerateAllBlackMoves(replies);
        replyCount = after->RemoveIllegalBlackMoves(replies, replyCount);
        bool bReplyMade = false;
        bool bRefuted = false;
        for (uint8_t j = 0; j < replyCount && !bRefuted; ++j) {
            TChessboard* answered = after->CopyToNextSlot();
            TMove reply = replies[j];
            if (answered->MakeBlackMove<true, true>(reply) <= 0)
                continue;
            bReplyMade = true;
            bRefuted = !FindMateNearLeaves(answered);
        }
        if (bReplyMade && !bRefuted)
            return true;
    }
    return false;
}

// STAND-IN: the real sequential search runs FindMate's steps on one thread with the node
// counters and leaves the mating move in m_MatingMove; this one finds no mate.
int8_t FindMateSequentialWithCounters(TChessboard*, bool) { return RESULT_NO_MATE; }

// STAND-IN: the real defence step answers every Black reply with the global register's
// precalculated results and the search within the budget; this one proves no mate.
int8_t TChessboard::SearchDefenceWithGlobalRegister(uint16_t) { return RESULT_NO_MATE; }
