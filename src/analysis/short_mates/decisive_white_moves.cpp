// After a White move in the small win probes: does the move settle the game at once, and is it
// the queen-against-rook case whose replies the probe follows deeper.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/geometry.h"

bool TChessboard::IsWhiteCheckDecisive()
{
    // A check Black cannot answer is a mate: nothing less is counted as decided here.
    if (IsWhiteToMove() || m_cBlackKingCheck == -1)
        return false;
    return !CanBlackAnswerCheck();
}

bool TChessboard::IsQueenVersusRookDeepeningCase()
{
    const uint8_t* n = m_cFigureCounts;
    if (IsWhiteToMove() || m_cBlackKingCheck != -1 || !m_pAnalysisContext || m_pAnalysisContext->m_Control.m_cZugzwangQueenField < 0 ||
        !m_bWhiteFigureListsValid || n[COUNT_WHITE_QUEENS] != 1 || n[COUNT_BLACK_ROOKS] != 1 ||
        KingDistance(WhiteKingField(), BlackKingField()) != 2)
        return false;
    // The pattern: the rook is Black's only figure, and it is not simply lost at once.
    if (n[COUNT_BLACK_QUEENS] || n[COUNT_BLACK_BISHOPS] || n[COUNT_BLACK_KNIGHTS])
        return false;
    const uint8_t queen = m_cWhiteQueen;
    if (queen >= 64 || m_cFields[queen] != WHITE_QUEEN)
        return false;
    const int qf = FileOf(queen), qr = RankOf(queen);
    if (IsFieldAttackedByBlackExceptKing(qf, qr) ||
        (KingDistance(queen, BlackKingField()) == 1 && !IsFieldAttackedByWhite(qf, qr)))
        return false;
    int rook = -1;
    for (int s = 0; s < 64 && rook < 0; ++s)
        if (m_cFields[s] == BLACK_ROOK)
            rook = s;
    if (rook < 0 || IsFieldAttackedByWhite(FileOf(rook), RankOf(rook)))
        return false;
    return HasBlackDisruptingReply(false) == 0;
}
