/*
 * The container's getters here answer null for each board and giving a register back does nothing,
 * so a caller must be ready to go on without one. The material signature packs the men into a
 * number that can serve as a register key.
 */
#include "global_register/global_register.h"

#include "board/chessboard.h"

TGlobalRegisterContainer* g_pGlobalRegisterContainer = nullptr;

TGlobalRegister* TGlobalRegisterContainer::GetRegisterForSearch(const TChessboard&)
{
    return nullptr;
}

TGlobalRegister* TGlobalRegisterContainer::GetRegister(const TChessboard&)
{
    return nullptr;
}

void TGlobalRegisterContainer::ReleaseRegister(TGlobalRegister*, bool)
{
}

uint64_t TChessboard::GetMaterialSignature() const
{
    // One hexadecimal digit per man, white queens first; the kings are implied.
    static constexpr int order[10] = {COUNT_WHITE_QUEENS, COUNT_WHITE_ROOKS, COUNT_WHITE_BISHOPS,
                                      COUNT_WHITE_KNIGHTS, COUNT_WHITE_PAWNS, COUNT_BLACK_QUEENS,
                                      COUNT_BLACK_ROOKS, COUNT_BLACK_BISHOPS, COUNT_BLACK_KNIGHTS,
                                      COUNT_BLACK_PAWNS};
    int men = 0;
    for (uint8_t count : m_cFigureCounts)
        men += count;
    // Zero stands for too many men and also results for bare kings, so it names no material.
    if (men > 5)
        return 0;
    uint64_t v = 0;
    for (int i = 0; i < 10; ++i)
        for (int n = 0; n < m_cFigureCounts[order[i]]; ++n)
            v = v * 16 + static_cast<uint64_t>(i + 1);
    // Doubling leaves the lowest bit clear: a white queen and a black rook give digits 1 and 7, so
    // 23 and then 46.
    return v * 2;
}
