// The bounded quicker-mate probe: before a White-to-move node is searched in full, does White
// mate there in fewer plies than the node has? The depth bound depends on the material and the
// special heuristics; the deepening itself is LookForQuickerMate's.
#include "heuristics/special_heuristics.h"
#include "search/quicker_mate.h"

#include <algorithm>
#include <cstdlib>

namespace {


constexpr uint32_t SH_EDGE_OR_BLOCK =
    SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_DONTLETFIGUREUNBLOCK | SH_ASSERTBLACKKINGSURROUNDED;

} // namespace

uint16_t QuickerMateBound(const TChessboard& board)
{
    const TAnalysisContext& c = *board.m_pAnalysisContext;
    const int p = board.m_shPliesLeft;
    const uint32_t sh = board.m_nSpecialHeuristics;
    const uint8_t* n = board.m_cFigureCounts;
    const int whiteQueens = n[COUNT_WHITE_QUEENS];
    const int whiteFigures = whiteQueens + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS];

    // 1. The base bound: always below the node's own plies.
    int b;
    if ((sh & SH_SWEEPINGWHITEROOK) && board.m_cBlackKingRank != 0 && c.m_cQuickerMateNesting <= 1)
        b = std::min(p, 13);
    else
        b = (p >= 1 && p <= 13) ? p - 1 : 13;

    // 2. Deeper than 11 only where the heuristics and the material promise a quick mate.
    const int kingDistance = std::max(std::abs(board.m_cWhiteKingFile - board.m_cBlackKingFile),
                                      std::abs(board.m_cWhiteKingRank - board.m_cBlackKingRank));
    const bool bPromising = (sh & SH_EDGE_OR_BLOCK) || p >= board.m_shPliesAtRoot - 4 || (whiteQueens > 0 && whiteFigures > 1) ||
                            (whiteQueens == 1 && whiteFigures == 1 && (kingDistance <= 3 || board.IsWhitePawnNextToBlackKing()));
    const bool bWide = !(board.m_shNodeFlags & NODE_FLAG_MANY_FIGURES) && sh != 0 && (whiteQueens <= 1 || whiteFigures < 3) &&
                       bPromising;
    if (!bWide)
        b = std::min(b, 11);

    // 3. Zugzwang and one-colour play halve it.
    if (sh & (SH_ZUGZWANG | SH_ONECOLORPLAYPOSSIBLE | SH_SWEEPINGWHITEROOK)) {
        if ((sh & SH_ONECOLORPLAYPOSSIBLE) || (board.m_shNodeFlags & NODE_FLAG_LONE_WHITE_BISHOP))
            b = (b / 2 + 3 < p && b <= 9) ? b / 2 + 3 : b / 2 + 1;
        if ((sh & (SH_ZUGZWANG | SH_ASSERTBLACKKINGSURROUNDED | SH_KEEPKINGWITHINEXTEDGE | SH_KEEPKINGONTHEEDGE)) == SH_ZUGZWANG)
            b = std::min(b, 11);
    }
    // 4.
    if (board.m_shState & STATE_CAPPED_QUICKER_MATE_DEPTH)
        b = std::min(b, 11);
    // 6. Many queens on a thin board mate soon or not at all.
    int men = 0;
    for (const uint8_t code : board.m_cFields)
        men += code != 0;
    if (whiteQueens > 2 && men < 16)
        b = std::min(b, 9);
    return static_cast<uint16_t>(std::max(b, 0));
}

bool LookForQuickerMateBounded(TChessboard* board)
{
    TAnalysisContext& c = *board->m_pAnalysisContext;
    if (c.m_cDeepeningNesting != 0)
        return false;
    const uint16_t bound = std::min<uint16_t>(board->m_shPliesLeft, QuickerMateBound(*board));
    // LookForQuickerMate keeps the nesting and the move words and restores them on its way out.
    return LookForQuickerMateByDepth(board, bound);
}
