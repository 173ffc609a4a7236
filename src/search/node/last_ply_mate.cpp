// The last-ply mate search: the mate-in-one scan over White's checking moves, keeping the move.
#include "board/analysis_context.h"
#include "board/chessboard.h"

bool FindMatingMove(TChessboard* board)
{
    TMove mate{};
    if (!board->SearchWhiteMateInOne<false>(&mate))
        return false;
    board->m_pAnalysisContext->m_Analysis.m_MatingMove = mate;
    return true;
}
