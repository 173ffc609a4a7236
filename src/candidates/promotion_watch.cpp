// Once a capture has thinned the material, a node may find that no White promotion can matter
// any more in its subtree; node flag 0x2 then spares the nodes below the question.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "candidates/candidate_evaluation.h"

namespace {

// The figure the move onto the board's last to field took there (0 when none).
uint8_t CapturedBy(const TChessboard& board)
{
    const TChessboard* before = board.m_pPrevious;
    const uint8_t to = board.m_LastMove.m_cTo;
    return before && to < 64 ? before->m_cFields[to] : 0;
}

// White to move: some pawn promotes now, or a 6th-rank pawn runs through.
bool IsWhitePromotionNear(TChessboard& board)
{
    for (uint8_t pawn = 48; pawn < 56; ++pawn)
        if (board.CanWhitePawnOnFieldPromoteSafely(pawn)) // a blocked pawn only by a capture
            return true;
    if (board.m_cWhiteKingCheck != -1)
        return board.HasPromotableWhitePawn();
    if (board.m_shPliesLeft == 1)
        return false;
    for (uint8_t pawn = 40; pawn < 48; ++pawn)
        if (IsWhitePawnFigure(board.m_cFields[pawn]) && board.DoesWhiteSixthRankPawnRunThrough(pawn))
            return true;
    return false;
}

} // namespace

void WatchPromotionAfterCapture(TChessboard& board)
{
    if ((board.m_shNodeFlags & NODE_FLAG_MATERIAL_JUDGED) || board.m_shPliesLeft >= board.m_shPliesAtRoot)
        return;
    const uint8_t blackTook = CapturedBy(board);
    const uint8_t whiteTook = board.m_pPrevious ? CapturedBy(*board.m_pPrevious) : 0;
    if (!blackTook && !whiteTook)
        return;

    const uint8_t* n = board.m_cFigureCounts;
    int men = 2;
    for (int i = 0; i < 10; ++i)
        men += n[i];
    if (men > 7) {
        const int whiteOfficers = n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS];
        const int blackOfficers = n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS];
        const bool bOfficerTaken = IsOfficerType(blackTook) || IsOfficerType(whiteTook);
        if (!bOfficerTaken || men > 12 || whiteOfficers > 2 || blackOfficers > 2 || n[COUNT_WHITE_QUEENS] ||
            n[COUNT_BLACK_QUEENS] || n[COUNT_WHITE_ROOKS] || n[COUNT_BLACK_ROOKS])
            return;
    }
    if (!board.HasBlackKingFlightFieldFrom(board.m_cBlackKingFile, board.m_cBlackKingRank))
        return;

    // Without a stack slot for the trial moves nothing is judged.
    bool bNear = true;
    if (!board.IsWhiteToMove() && board.m_cFigureCounts[COUNT_WHITE_PAWNS] == 0)
        bNear = false;
    else if (HasTrialSlot(board))
        bNear = board.IsWhiteToMove() ? IsWhitePromotionNear(board) : board.CanWhitePromoteSafely();
    if (!bNear)
        board.m_shNodeFlags |= NODE_FLAG_MATERIAL_JUDGED;
}
