// Thread numbers of the multithreading levels: the solving threads of a pass are 0 .. t - 1;
// the workers of level L get numbers from c(L - 1) = t (w + 1)^(L - 1) on, w consecutive
// numbers per thread of the level above, so the ranges of the levels never overlap. A thread's
// level is read from its number, so its workers are numbered alike at whatever depth it splits.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "problems/chess_problem.h"
#include "problems/multithreaded_chessboard.h"
#include "search/threads/thread_numbering.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Beyond this no 32-bit thread number is left; the computation stops growing there.
constexpr int64_t NUMBERS_EXHAUSTED = int64_t{1} << 40;

int FullMovesFromRoot(const TChessboard& board)
{
    return (static_cast<int>(board.m_shPliesAtRoot) - static_cast<int>(board.m_shPliesLeft)) / 2;
}

} // namespace

uint32_t TChessboard::GetFanOutWidth() const
{
    const uint32_t t = m_pAnalysisContext->m_Control.m_cThreadsPerLevel;
    // After the engine forced more root threads than were chosen, the deeper levels keep the
    // width that was chosen.
    const uint32_t previous = m_pProblem ? m_pProblem->GetThreadCountOverride() : 0;
    return previous > 1 && previous < t ? previous : t;
}

TThreadPlace LocateThreadNumber(int64_t number, int64_t threadsPerLevel, int64_t width)
{
    TThreadPlace place;
    if (number < 0)
        return place;
    const int64_t w = std::max<int64_t>(width, 1);
    int64_t first = std::max<int64_t>(threadsPerLevel, 1);
    int64_t before = 0;
    int level = 0;
    while (number >= first) {
        before = first;
        first *= w + 1;
        ++level;
        if (first >= NUMBERS_EXHAUSTED)
            return place;
    }
    place.m_nLevel = level;
    place.m_nIndex = number - before;
    place.m_nNextFirst = first;
    return place;
}

int64_t TChessboard::GetFirstThreadOfNextLevel() const
{
    const TAnalysisContext& c = *m_pAnalysisContext;
    // A scheduler worker answers to its node thread's number, and so do its siblings: workers
    // numbered from it would share their numbers with the siblings' workers, and a stop meant
    // for one would end the other's search as if it had found no mate. It has no numbers to
    // give, so it never splits.
    if (c.m_Pass.m_shSchedulerNodePlies != 0)
        return NUMBERS_EXHAUSTED;
    // The level comes from the thread's own number, not from the node's depth: a thread that
    // did not split at the level above (too few moves, a nested search) would otherwise number
    // its workers inside the range of another thread's workers, and a stop meant for one would
    // cut the other's search short.
    const int64_t w = std::max<uint32_t>(GetFanOutWidth(), 1);
    const TThreadPlace place = LocateThreadNumber(c.m_Pass.m_shThreadNumber, c.m_Control.m_cThreadsPerLevel, w);
    if (place.m_nLevel < 0)
        return NUMBERS_EXHAUSTED;
    return place.m_nNextFirst + place.m_nIndex * w;
}

bool TChessboard::IsThreadOfNextLevel(int32_t thread) const
{
    // A node at or below the last multithreading level starts no workers.
    if (!m_pProblem || FullMovesFromRoot(*this) >= m_pProblem->m_cMultithreadingLevels)
        return false;
    const int64_t first = GetFirstThreadOfNextLevel();
    // Every worker a fan-out here may start: a skip request addressed to any of them is served
    // by the nodes above it once the fan-out has returned. Left to the first worker alone, a
    // request to another one would outlive its search and end that number's next search at
    // once. After a forced thread count the range reaches as far as the previous count (its
    // upper end included).
    const int64_t width = std::max<uint32_t>(GetFanOutWidth(), 1);
    const int64_t override = m_pProblem->GetThreadCountOverride();
    return first <= thread && thread <= first + std::max(width - 1, override);
}
