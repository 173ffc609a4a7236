/*
 * Turns the run-time settings of one split-search parameter block into template arguments and runs
 * the matching FindMateFFM on the block's start board. The thread entry point hands RunSplitWorker
 * a callback, which goes down a chain of switches: kind, verify heuristics, move logging, and last
 * the register, depth-limit and quicker-mate-depth settings. Each stage fixes its values as
 * constants for the next, and the search's verdict comes back up unchanged. A kind, verify value
 * or depth with no instantiation throws std::runtime_error instead of falling back to another
 * search. The block also owns its thread handle and private board, which its destructor releases.
 */
#include "search/ffm_level.h"
#include "search_template/find_mate_ffm.h"

#include "problems/chess_problem.h"
#include "search/engine_control.h"
#include "search/results.h"
#include "search/search_internal.h"
#include "search/split_worker.h"

#include <exception>
#include <stdexcept>

namespace {

constexpr const char* NO_IMPLEMENTATION = "Error: no implementation in FindMateMultithreadingLevelThreadProcFFM for ";

template <uint8_t nKind, int8_t nVerifyHeuristics>
int8_t DispatchByLog(TMultithreadingLevelParams* block)
{
    return block->m_bLogMoves ? DispatchMultithreadingLevelFFM<nKind, nVerifyHeuristics, true>(block)
                              : DispatchMultithreadingLevelFFM<nKind, nVerifyHeuristics, false>(block);
}

template <uint8_t nKind>
int8_t DispatchByVerifyHeuristics(TMultithreadingLevelParams* block)
{
    // Only -1, 0 and 1 have instantiations. A further value needs its own case here, because the
    // setting is a template argument from this point on.
    switch (block->m_cVerifyHeuristics) {
    case -1: return DispatchByLog<nKind, -1>(block);
    case 0: return DispatchByLog<nKind, 0>(block);
    case 1: return DispatchByLog<nKind, 1>(block);
    default: throw std::runtime_error(std::string(NO_IMPLEMENTATION) + "VerifyHeuristics");
    }
}

int8_t DispatchByKind(TMultithreadingLevelParams* block)
{
    switch (block->m_cFindForcedMateKind) {
    case 0: return DispatchByVerifyHeuristics<0>(block);
    case 1: return DispatchByVerifyHeuristics<1>(block);
    case 2: return DispatchByVerifyHeuristics<2>(block);
    case 3: return DispatchByVerifyHeuristics<3>(block);
    case 4: return DispatchByVerifyHeuristics<4>(block);
    case 5: return DispatchByVerifyHeuristics<5>(block);
    case 6: return DispatchByVerifyHeuristics<6>(block);
    case 7: return DispatchByVerifyHeuristics<7>(block);
    case 8: return DispatchByVerifyHeuristics<8>(block);
    case 9: return DispatchByVerifyHeuristics<9>(block);
    default: throw std::runtime_error(std::string(NO_IMPLEMENTATION) + "bAllowExceptions");
    }
}

} // namespace

// The thread handle is closed before the private board is deleted. m_pStartBoard is only cleared,
// as it does not own the board it points to.
TMultithreadingLevelParams::~TMultithreadingLevelParams()
{
    CloseSearchThread(m_hThread);
    m_hThread = nullptr;
    delete m_pOwnBoard;
    m_pOwnBoard = nullptr;
    m_pStartBoard = nullptr;
}

// Example: kind 2, verify 0, no logging, register on, depth limit off and depth 9 end in
// FindMateFFM<2, false, 0, true, false, 9>. The budget is the same constant in all eight calls.
template <uint8_t nKind, int8_t nVerifyHeuristics, bool bLogMoves>
int8_t DispatchMultithreadingLevelFFM(TMultithreadingLevelParams* block)
{
    TChessboard* board = block->m_pStartBoard;
    const bool bRegister = block->m_bUseTemporaryRegister;
    const bool bClamp = block->m_bLimitDepthAfterQueenMove;
    const int16_t depth = block->m_shLookForQuickerMateDepth;
    // The depth is a template argument too, so it is checked before the two-way choice below,
    // which would otherwise treat every value but 9 as 11.
    if (depth != 9 && depth != 11)
        throw std::runtime_error(std::string(NO_IMPLEMENTATION) + "m_shLookForQuickerMateDepth");
    const bool bNine = depth == 9;
    if (bRegister && bClamp)
        return bNine ? FindMateFFM<nKind, bLogMoves, nVerifyHeuristics, true, true, 9>(board, FFM_UNLIMITED_BUDGET)
                     : FindMateFFM<nKind, bLogMoves, nVerifyHeuristics, true, true, 11>(board, FFM_UNLIMITED_BUDGET);
    if (bRegister)
        return bNine ? FindMateFFM<nKind, bLogMoves, nVerifyHeuristics, true, false, 9>(board, FFM_UNLIMITED_BUDGET)
                     : FindMateFFM<nKind, bLogMoves, nVerifyHeuristics, true, false, 11>(board, FFM_UNLIMITED_BUDGET);
    if (bClamp)
        return bNine ? FindMateFFM<nKind, bLogMoves, nVerifyHeuristics, false, true, 9>(board, FFM_UNLIMITED_BUDGET)
                     : FindMateFFM<nKind, bLogMoves, nVerifyHeuristics, false, true, 11>(board, FFM_UNLIMITED_BUDGET);
    return bNine ? FindMateFFM<nKind, bLogMoves, nVerifyHeuristics, false, false, 9>(board, FFM_UNLIMITED_BUDGET)
                 : FindMateFFM<nKind, bLogMoves, nVerifyHeuristics, false, false, 11>(board, FFM_UNLIMITED_BUDGET);
}

uint32_t FindMateMultithreadingLevelThreadProcFFM(void* parameter)
{
    TMultithreadingLevelParams& block = *static_cast<TMultithreadingLevelParams*>(parameter);
    // The callback ignores the board it is given: the dispatch reads m_pStartBoard from the block,
    // so that pointer must be set by the time the callback runs.
    return RunSplitWorker(block, [&block](TChessboard*) { return DispatchByKind(&block); });
}

