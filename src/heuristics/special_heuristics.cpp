#include "heuristics/special_heuristics.h"

#include "board/chessboard.h"

#include <algorithm>
#include <bit>

uint8_t TChessboard::CountBlackPawnsNearBlackKing() const
{
    if (m_cBlackKingFile < 0 || m_cBlackKingRank < 0)
        return 0;
    uint8_t count = 0;
    for (int r = std::max(0, m_cBlackKingRank - 2); r <= std::min(7, m_cBlackKingRank + 2); ++r)
        for (int f = std::max(0, m_cBlackKingFile - 2); f <= std::min(7, m_cBlackKingFile + 2); ++f)
            if ((m_cFields[f + 8 * r] & (FIGURE_BLACK | FIGURE_PAWN)) == (FIGURE_BLACK | FIGURE_PAWN))
                ++count;
    return count;
}

const char* GetSpecialHeuristicName(uint32_t bit)
{
    static const char* const names[32] = {
        "SH_AREKINGSNEAR", "SH_SWEEPINGWHITEROOK", "SH_KEEPKINGONTHEEDGE", "SH_ONECOLORPLAYPOSSIBLE",
        "SH_ZUGZWANGTRIANGLES", "SH_DONTLEAVEMAINDIAGONAL", "SH_KEEPKINGWITHINEXTEDGE", "SH_DONTLETFIGUREUNBLOCK",
        "...", "SH_FINDFORCEDMATE", "SH_DONTRECEDEBLACKKING", "SH_DONTLETPROMOTEDQUEENMOVE",
        "SH_KEYLINE", "SH_KEYDIAGONAL", "SH_SAVEQUEEN/ROOK", "SH_DONTLOSEANYFIGURES",
        "SH_DONTLETBLACKQUEENCHECKTWICE", "SH_USEBLOCKBLACKPAWNSLEVEL", "SH_KEYFIELD", "SH_ASSERTBLACKKINGSURROUNDED",
        "SH_SINGLEQUEENMATE", "SH_3MOVESTOMATE", "SH_KEYWHITEFIGURE", "SH_CAPTUREKNIGHT",
        "SH_SKIPWORSTWHITEMOVES", "SH_DONTLETPROMOTEDFIGUREMOVE", "SH_KEEPKINGNEARCORNER", "SH_SEASNAKE",
        "...", "...", "SH_REDUCTIONTOGLOBREGPOS", "SH_ZUGZWANG",
    };
    if (bit == 0 || (bit & (bit - 1)) != 0)
        return "...";
    return names[std::countr_zero(bit)];
}
