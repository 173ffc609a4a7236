#include "board/board_guards.h"
#include "board/chessboard.h"
#include "global_register/global_register.h"
#include "board/special_heuristic_bits.h"
#include "packing/random_access_lzw_buffer.h"
#include "platform/program_options.h"

namespace {


bool IsWhollyInMemory(const TGlobalRegister& reg)
{
    const CRandomAccessPackedBufferBase* buffer = reg.GetPackedBuffer();
    return !reg.IsReadFromDisk() && !(buffer && buffer->IsReadFromFile());
}

} // namespace

// The one rule behind node flag 0x800: the search form, or (bQuickerMate) the form of a running
// quicker-mate look-up, which needs no plies for a probe and may load the data. bQueenLiftTest:
// the quicker-mate form's own test for many men, with the queen lifted. True when the flag ends set.
template <bool bQuickerMate, bool bQueenLiftTest>
bool TChessboard::ApplyGlobalRegisterRule()
{
    TGlobalRegisterContainer* container = g_pGlobalRegisterContainer;
    const int pliesLeft = m_shPliesLeft;
    const uint8_t* n = m_cFigureCounts;

    auto setFlag = [this](bool bHit) {
        if (bHit)
            m_shNodeFlags |= NODE_FLAG_GLOBAL_REGISTER;
        else
            m_shNodeFlags &= ~NODE_FLAG_GLOBAL_REGISTER;
        return bHit;
    };
    // Only data already loaded, plain and in memory count; nothing is loaded or released.
    auto lookUpLoaded = [&]() {
        if (IsShortOfPliesForGlobalRegister() || !container)
            return setFlag(false);
        return setFlag(container->IsRegisterInMemory(GetMaterialSignature()));
    };

    if ((!bQuickerMate && pliesLeft < 11) || g_ProgramOptions.MaxMemRatioForPrecalculatedData == 0)
        return lookUpLoaded();
    // Counted only here: most calls of the search form end above, short of plies.
    int men = 0;
    for (int i = 0; i < 10; ++i)
        men += n[i];
    const bool bToWasOccupied = m_pPrevious && m_LastMove.m_cTo < 64 && m_pPrevious->m_cFields[m_LastMove.m_cTo] != 0;
    const bool bPromoted = (m_LastMove.m_cPromotion & FIGURE_TYPE_MASK) != 0;
    if (men == 0)
        return setFlag(false);
    if (men > 5) {
        bool bPositionFits = false;
        if (m_shPliesLeft == m_shPliesAtRoot || bToWasOccupied || bPromoted) {
            if constexpr (bQueenLiftTest) {
                const int blackFigures = n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS];
                if (pliesLeft > 7 && blackFigures > 1 && n[COUNT_WHITE_QUEENS] == 1) {
                    for (int f = 0; f < 64; ++f)
                        if (m_cFields[f] == WHITE_QUEEN) {
                            // Lifted with its count: without a queen White's pawns need not be blocked.
                            TTemporaryFigureRemoval lifted(*this, static_cast<uint8_t>(f));
                            TSmallFieldSet queenFields;
                            queenFields.Clear();
                            bPositionFits = AreBlackFiguresBlocked(queenFields) && AreWhiteFiguresBlockedByBlackPawns();
                            break;
                        }
                }
                bPositionFits = bPositionFits || IsSingleQueenMatePosition(true);
            } else {
                bPositionFits = IsSingleQueenMatePosition(false) || IsSingleQueenMatePosition(true);
            }
        }
        if (!(m_nSpecialHeuristics & SH_SINGLEQUEENMATE) && !bPositionFits)
            return lookUpLoaded();
        if (m_shPliesLeft != m_shPliesAtRoot) {
            if (n[COUNT_WHITE_QUEENS] == 0)
                return setFlag(false);
            const TAnalysisContext& context = *m_pAnalysisContext;
            if (bToWasOccupied && context.m_Heuristics.m_SingleQueenMateWhiteFields.Contains(m_LastMove.m_cTo) &&
                !context.m_Heuristics.m_SingleQueenMateBlackPawnFields.Contains(m_LastMove.m_cTo))
                return setFlag(false);
        }
    }

    TGlobalRegister* reg = nullptr;
    if (container)
        reg = bQuickerMate ? container->GetRegister(*this) : container->GetRegisterForSearch(*this);
    if (!reg)
        return lookUpLoaded();
    const bool bHit = setFlag(bQuickerMate || IsWhollyInMemory(*reg) || pliesLeft >= 13);
    container->ReleaseRegister(reg);
    return bHit;
}

template bool TChessboard::ApplyGlobalRegisterRule<true, true>();
template bool TChessboard::ApplyGlobalRegisterRule<true, false>();
template bool TChessboard::ApplyGlobalRegisterRule<false, false>();

bool TChessboard::UpdateGlobalRegisterFlag(bool bQuickerMateVariant)
{
    return bQuickerMateVariant ? ApplyGlobalRegisterRule<true, true>() : ApplyGlobalRegisterRule<false, false>();
}
