/*
 * Turns the six run-time settings in a worker's parameter block into the matching compile-time
 * FindMateFFM instance and runs it on the block's start board. The thread procedure hands
 * RunSplitWorker a callable that first fixes kind, VerifyHeuristics and moves log, then register,
 * clamp and depth. SelectFindMateFFMInstance walks the same visitors but returns the six values
 * instead of searching, so both agree on the choice. A value without an instance throws.
 */
#include "search_template/ffm_level.h"
#include "search_template/find_mate_ffm.h"

#include "board/search_results.h"
#include "problems/chess_problem.h"
#include "search/engine_control.h"
#include "search/node/search_internal.h"
#include "search/threads/split_worker.h"

#include <exception>
#include <stdexcept>

namespace {

constexpr const char* NO_IMPLEMENTATION = "Error: no implementation in FindMateMultithreadingLevelThreadProcFFM for ";

// Being noreturn, it can end a visitor whose return type is deduced without a dummy result there.
[[noreturn]] void ThrowNoImplementation(const char* what)
{
    throw std::runtime_error(std::string(NO_IMPLEMENTATION) + what);
}

// The thread procedure's choice of dispatcher, in its order of tests (kind, VerifyHeuristics,
// moves log): calls visit.template operator()<kind, VerifyHeuristics, log>().
template <uint8_t nKind, int8_t nVerifyHeuristics, class TVisit>
auto VisitByLog(const TMultithreadingLevelParams& block, TVisit& visit)
{
    // Both arms are compiled and must yield one type, so a visitor has to return the same type for
    // every combination.
    return block.m_bLogMoves ? visit.template operator()<nKind, nVerifyHeuristics, true>()
                             : visit.template operator()<nKind, nVerifyHeuristics, false>();
}

template <uint8_t nKind, class TVisit>
auto VisitByVerifyHeuristics(const TMultithreadingLevelParams& block, TVisit& visit)
{
    switch (block.m_cVerifyHeuristics) {
    case -1: return VisitByLog<nKind, -1>(block, visit);
    case 0: return VisitByLog<nKind, 0>(block, visit);
    case 1: return VisitByLog<nKind, 1>(block, visit);
    default: ThrowNoImplementation("VerifyHeuristics");
    }
}

template <class TVisit>
auto VisitDispatcher(const TMultithreadingLevelParams& block, TVisit visit)
{
    // Ten kinds, three VerifyHeuristics values and two log flags make 60 visitor calls to compile;
    // register, clamp and depth multiply each by 8, giving 480 instances.
    switch (block.m_cFindForcedMateKind) {
    case 0: return VisitByVerifyHeuristics<0>(block, visit);
    case 1: return VisitByVerifyHeuristics<1>(block, visit);
    case 2: return VisitByVerifyHeuristics<2>(block, visit);
    case 3: return VisitByVerifyHeuristics<3>(block, visit);
    case 4: return VisitByVerifyHeuristics<4>(block, visit);
    case 5: return VisitByVerifyHeuristics<5>(block, visit);
    case 6: return VisitByVerifyHeuristics<6>(block, visit);
    case 7: return VisitByVerifyHeuristics<7>(block, visit);
    case 8: return VisitByVerifyHeuristics<8>(block, visit);
    case 9: return VisitByVerifyHeuristics<9>(block, visit);
    default: ThrowNoImplementation("bAllowExceptions");
    }
}

// The dispatcher's last test: the quicker-mate depth, exactly 9 or 11. Calls
// visit.template operator()<the instance's six parameters>().
template <uint8_t nKind, bool bLogMoves, int8_t nVerifyHeuristics, bool bRegister, bool bClamp, class TVisit>
auto VisitByDepth(int16_t depth, TVisit& visit)
{
    // The instance takes the log flag before VerifyHeuristics, the reverse of the outer visitors'
    // order. A block still at its default depth of -9 throws below, so the depth must be set
    // before the worker runs.
    if (depth == 9)
        return visit.template operator()<nKind, bLogMoves, nVerifyHeuristics, bRegister, bClamp, 9>();
    if (depth == 11)
        return visit.template operator()<nKind, bLogMoves, nVerifyHeuristics, bRegister, bClamp, 11>();
    ThrowNoImplementation("m_shLookForQuickerMateDepth");
}

// The dispatcher's choice among its instances: register, then clamp, then depth.
template <uint8_t nKind, int8_t nVerifyHeuristics, bool bLogMoves, class TVisit>
auto VisitDispatchedInstance(const TMultithreadingLevelParams& block, TVisit visit)
{
    const int16_t depth = block.m_shLookForQuickerMateDepth;
    // With the register on, the clamp off and depth 11, for example, the instance ends in true,
    // false, 11.
    if (block.m_bUseTemporaryRegister)
        return block.m_bLimitDepthAfterQueenMove ? VisitByDepth<nKind, bLogMoves, nVerifyHeuristics, true, true>(depth, visit)
                                                 : VisitByDepth<nKind, bLogMoves, nVerifyHeuristics, true, false>(depth, visit);
    return block.m_bLimitDepthAfterQueenMove ? VisitByDepth<nKind, bLogMoves, nVerifyHeuristics, false, true>(depth, visit)
                                             : VisitByDepth<nKind, bLogMoves, nVerifyHeuristics, false, false>(depth, visit);
}

} // namespace

TMultithreadingLevelParams::~TMultithreadingLevelParams()
{
    // The thread goes first because the worker still uses this block and the cloned board.
    CloseSearchThread(m_hThread);
    m_hThread = nullptr;
    delete m_pOwnBoard;
    m_pOwnBoard = nullptr;
    // Only cleared, not deleted: it points into the clone that the own board owned.
    m_pStartBoard = nullptr;
}

// Each dispatcher calls its instances by name: no pointer to an instance is taken.
template <uint8_t nKind, int8_t nVerifyHeuristics, bool bLogMoves>
int8_t DispatchMultithreadingLevelFFM(TMultithreadingLevelParams* block)
{
    TChessboard* start = block->m_pStartBoard;
    return VisitDispatchedInstance<nKind, nVerifyHeuristics, bLogMoves>(
        *block, [start]<uint8_t K, bool L, int8_t V, bool R, bool C, int16_t D>() {
            // The budget 0x7FFF lies above the 0x3FFF limit at which MaySplitNodeFFM refuses to
            // split, and as plies it is 2 x 0x7FFF - 1 = 0xFFFD, which still fits 16 bits.
            return FindMateFFM<K, L, V, R, C, D>(start, FFM_UNLIMITED_BUDGET);
        });
}

TFindMateFFMTuple SelectFindMateFFMInstance(const TMultithreadingLevelParams& block)
{
    return VisitDispatcher(block, [&block]<uint8_t nKind, int8_t nVerifyHeuristics, bool bLogMoves>() {
        // Reads just the six settings, so the block needs no boards or thread yet. The braces fill
        // the tuple in its member order.
        return VisitDispatchedInstance<nKind, nVerifyHeuristics, bLogMoves>(
            block, []<uint8_t K, bool L, int8_t V, bool R, bool C, int16_t D>() { return TFindMateFFMTuple{K, L, V, R, C, D}; });
    });
}

uint32_t FindMateMultithreadingLevelThreadProcFFM(void* parameter)
{
    TMultithreadingLevelParams& block = *static_cast<TMultithreadingLevelParams*>(parameter);
    // The worker tells its own id: a launcher that waited for every new thread to be scheduled
    // before it made the next one took turns with all the threads runnable at the time.
    block.m_nThreadId = GetCurrentThreadId();
    // The choice is made inside the callable so that a throw for an unserved block passes through
    // RunSplitWorker like a failing search. The board argument is ignored, as the dispatcher takes
    // the start board from the block.
    return RunSplitWorker(block, [&block](TChessboard*) {
        return VisitDispatcher(block, [&block]<uint8_t nKind, int8_t nVerifyHeuristics, bool bLogMoves>() {
            return DispatchMultithreadingLevelFFM<nKind, nVerifyHeuristics, bLogMoves>(&block);
        });
    });
}
