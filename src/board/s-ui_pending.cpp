#include "board/chessboard.h"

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
