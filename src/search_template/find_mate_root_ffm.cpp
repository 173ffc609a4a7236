// The selectors of the FindForcedMate root-move loops, the loops' shared steps, and the loops
// without moves log.
#include "search_template/find_mate_root_ffm_loop.h"

#include <array>
#include <utility>

namespace root_ffm {

// Only records what the root ply's entry holds now and does not install the list, so it must be
// built before anything can put the list there.
TRootPlyRestore::TRootPlyRestore(TAnalysisContext& context, uint16_t plies, const TMove* list)
    : m_Context(context), m_shPlies(plies), m_pList(list)
{
    // Past the last slot nothing is saved; the destructor repeats this bound, so the null defaults
    // are never written back.
    if (m_shPlies < POSITION_STACK_SLOTS) {
        m_pSavedList = RelaxedLoad(m_Context.m_Pass.m_pPlyMoveList[m_shPlies]);
        m_cSavedCount = RelaxedLoad(m_Context.m_Pass.m_cPlyMoveCount[m_shPlies]);
    }
}

TRootPlyRestore::~TRootPlyRestore()
{
    // The list is the loop's local array, so an entry still pointing at it would dangle after the
    // return. An entry showing any other list is left alone.
    if (m_shPlies < POSITION_STACK_SLOTS && RelaxedLoad(m_Context.m_Pass.m_pPlyMoveList[m_shPlies]) == m_pList) {
        RelaxedStore(m_Context.m_Pass.m_pPlyMoveList[m_shPlies], m_pSavedList);
        RelaxedStore(m_Context.m_Pass.m_cPlyMoveCount[m_shPlies], m_cSavedCount);
    }
}

} // namespace root_ffm

namespace {

// The index sequence turns each array position into a template argument, so position k holds the
// loop of kind k.
template <bool bLogMoves, int8_t nVerifyHeuristics, size_t... nKinds>
constexpr std::array<TFindMateRootFFM, sizeof...(nKinds)> RootLoopRow(std::index_sequence<nKinds...>)
{
    return {&FindMateRootFFM<static_cast<uint8_t>(nKinds), nVerifyHeuristics, bLogMoves>...};
}

// Rows must stay in the order -1, 0, 1, because the lookup indexes them with verify + 1.
template <bool bLogMoves>
constexpr std::array<std::array<TFindMateRootFFM, 10>, 3> ROOT_LOOPS = {
    RootLoopRow<bLogMoves, -1>(std::make_index_sequence<10>()),
    RootLoopRow<bLogMoves, 0>(std::make_index_sequence<10>()),
    RootLoopRow<bLogMoves, 1>(std::make_index_sequence<10>()),
};

} // namespace

template <bool bLogMoves>
TFindMateRootFFM GetFindMateRootFFM(const TAnalysisContext& context)
{
    int verify;
    // A setting of 2 alone gives -1 and row 0; with a custom set-up it gives 1 and row 2.
    if (context.m_Heuristics.m_cFFMWithOtherHeuristics == 1 || context.m_Heuristics.m_bFFMPreliminaryEdgePass || context.m_Heuristics.m_bFFMCustom)
        verify = 1;
    else
        verify = context.m_Heuristics.m_cFFMWithOtherHeuristics != 0 ? -1 : 0;
    const uint8_t kind = context.m_Control.m_cFindForcedMateKind;
    if (kind > 9)
        return nullptr;
    return ROOT_LOOPS<bLogMoves>[verify + 1][kind];
}

template <bool bLogMoves>
uint8_t SelectFindMateRootFFM(TChessboard* root)
{
    const TFindMateRootFFM loop = GetFindMateRootFFM<bLogMoves>(*root->m_pAnalysisContext);
    // A kind without a loop gives the same 0 as a root move that does not mate.
    return loop ? loop(root, ROOT_FFM_BUDGET) : 0;
}

template TFindMateRootFFM GetFindMateRootFFM<false>(const TAnalysisContext&);
template TFindMateRootFFM GetFindMateRootFFM<true>(const TAnalysisContext&);
template uint8_t SelectFindMateRootFFM<false>(TChessboard*);
template uint8_t SelectFindMateRootFFM<true>(TChessboard*);

#define VELMORA_ROOT_FFM_COPY(kind, vh, log) template uint8_t FindMateRootFFM<kind, vh, log>(TChessboard*, uint16_t);
VELMORA_ROOT_FFM_COPIES(VELMORA_ROOT_FFM_COPY, false)
