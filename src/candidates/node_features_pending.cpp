// The node-feature routines of the candidate evaluation that are not built yet, each in its least
// sound form: it selects nothing, never claims a mate and never cuts a line.
#include "board/chessboard.h"
#include "candidates/node_features.h"

void ComputeCandidateNodeFeatures(TChessboard& board, TCandidateNodeFeatures& features, bool*)
{
    // STAND-IN: the real features also find the key figure, the indications and value bias, the
    // White king's march, the endangered queen, the dynamic blocked figures, the lone-queen mode
    // and the pawn race; here only the material is counted and no heuristic is switched on.
    const uint8_t* n = board.m_cFigureCounts;
    features = TCandidateNodeFeatures{};
    features.m_shMoveNumber = static_cast<int16_t>((board.m_shPliesAtRoot - board.m_shPliesLeft) / 2 + 1);
    features.m_cSafeWhiteQueens = n[COUNT_WHITE_QUEENS];
    features.m_cWhiteOfficers =
        static_cast<uint8_t>(n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS]);
    features.m_cBlackOfficers =
        static_cast<uint8_t>(n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS]);
}

bool TChessboard::IsBlackKingInLockedPosition()
{
    // STAND-IN: the real test finds a black king shut in behind locked pawns; no lock is seen.
    return false;
}
