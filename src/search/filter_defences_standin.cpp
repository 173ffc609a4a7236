// STAND-IN: the reply-list filter scores and orders Black's replies and may settle the node by
// its cuts and probes; this keeps every legal reply in its order and cuts nothing. It drops the
// replies the make-move routine refuses (the defence step then makes the kept ones without the
// legality test) and answers 1 for a reply after which White can no longer mate.
#include "board/chessboard.h"

#include <cstdint>

int32_t FilterDefences(TChessboard* board, uint8_t count, TMove* replies)
{
    TAnalysisContext& c = *board->m_pAnalysisContext;
    const uint8_t savedInFilter = c.m_bInReplyFilter;
    if (!savedInFilter)
        c.m_pReplyFilterNode = board;
    c.m_bInReplyFilter = 1;
    int kept = 0;
    int32_t result = -1;
    for (int i = 0; i < count && result < 0; ++i) {
        TChessboard* copy = board->CopyToNextSlot();
        TMove reply = replies[i];
        const int8_t made = copy->MakeBlackMove(reply, false);
        if (made < 0) {
            replies[0] = replies[i];
            result = 1;
        } else if (made > 0) {
            replies[kept++] = replies[i];
        }
    }
    c.m_bInReplyFilter = savedInFilter;
    return result >= 0 ? result : kept;
}
