// Keeping a temporary register within its memory: clean-up when full, dropping the results of
// heuristics between passes, clearing and sizing, and the register log.
#include "temporary_register/temporary_register.h"

#include "platform/program_options.h"
#include "platform/threads.h"
#include "platform/user_folders.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

CCriticalSection g_csRegisterCleanUp(4000);

namespace {

// A clean-up that ended this recently has made room for everyone waiting.
constexpr uint64_t CLEANUP_REPEAT_MS = 16;
constexpr uint32_t SMALL_BATCH = 4096;

// Whether the system can allocate again.
bool CanAllocateSmallBlock()
{
    void* probe = std::malloc(1024);
    if (!probe)
        return false;
    std::free(probe);
    return true;
}

// Whether Empty would leave the sub-register as it is: no item, and what ClearEntries resets
// already at its start value. A count of 0 means no container either: a container is made with
// its first item and dropped with its last, and the group flags go with the containers.
bool IsEmptied(const TTemporaryChessboardRegister<1>& sub)
{
    return sub.m_nItemCount.load(std::memory_order_relaxed) == 0 &&
           sub.m_bStore3PlyItems.load(std::memory_order_relaxed) == 1 &&
           sub.m_nElementsIn.load(std::memory_order_relaxed) == 0 &&
           sub.m_nDoubtfulCount.load(std::memory_order_relaxed) == 0;
}

} // namespace

uint32_t TAggregatedTemporaryChessboardRegister::FreeRoom() const
{
    const uint32_t nCapacity = m_nCapacity.load(std::memory_order_relaxed);
    const uint32_t nCount = GetElementsCount();
    return nCount > nCapacity ? 0 : nCapacity - nCount;
}

bool TAggregatedTemporaryChessboardRegister::MakeRoomForInsert(bool bCleanUpUnsized)
{
    const uint32_t nCapacity = m_nCapacity.load(std::memory_order_relaxed);
    if (GetElementsCount() < nCapacity)
        return true;
    if (nCapacity != 0 || bCleanUpUnsized)
        EmptySomeDataWhenRegisterFull(false);
    return GetElementsCount() < m_nCapacity.load(std::memory_order_relaxed);
}

bool TAggregatedTemporaryChessboardRegister::MakeRoomInMainTable()
{
    const uint32_t nCapacity = m_nCapacity.load(std::memory_order_relaxed);
    if (m_nItemCount.load(std::memory_order_relaxed) < nCapacity)
        return true;
    if (nCapacity != 0)
        EmptySomeDataWhenRegisterFull(false);
    return m_nItemCount.load(std::memory_order_relaxed) < m_nCapacity.load(std::memory_order_relaxed);
}

void TAggregatedTemporaryChessboardRegister::EmptySomeDataWhenRegisterFull(bool bNearlyFull)
{
    LogRegisterInfo("EmptySomeDataWhenRegisterFull started", bNearlyFull ? 1 : 0, 0);
    CCriticalSectionGuard cleanUp(g_csRegisterCleanUp);
    if (GetTickCount64() <= m_nLastCleanUpTick + CLEANUP_REPEAT_MS)
        return;
    const uint32_t nCapacity = m_nCapacity.load(std::memory_order_relaxed);
    if (bNearlyFull && FreeRoom() >= nCapacity / 4)
        return;

    uint32_t nRemoved = RemoveUnusedDoubtful();
    bool bEnough = nRemoved > (bNearlyFull ? 0x40000u : SMALL_BATCH);

    if (!bEnough && m_bStore3PlyItems.load(std::memory_order_relaxed) == 1) {
        nRemoved += RemoveNMovers(3);
        bEnough = nRemoved > SMALL_BATCH;
        if (nRemoved < nCapacity / 3) {
            // The shortest results do not pay for their room: stop storing them.
            m_bStore3PlyItems.store(0, std::memory_order_relaxed);
            CSharedSpinLock::LockShared lock(m_Lock);
            for (auto& [key, sub] : m_mapSubregisters)
                sub->m_bStore3PlyItems.store(0, std::memory_order_relaxed);
        }
    }

    const uint32_t nTarget = bNearlyFull ? std::max(nCapacity / 12, 0x80000u) : std::max(nCapacity / 25, SMALL_BATCH);
    for (unsigned i = 5;; i += 2) {
        if (bEnough && CanAllocateSmallBlock())
            break;
        nRemoved += RemoveNMovers(static_cast<uint16_t>(i));
        nRemoved += RemoveNMovers(static_cast<uint16_t>(i - 1));
        if (nRemoved > nTarget || FreeRoom() >= nCapacity / 5)
            bEnough = true;
        if (i >= 255) {
            LogRegisterInfo("!!!! EmptySomeDataWhenRegisterFull failed.", 0, 0);
            break;
        }
    }
    LogRegisterInfo("EmptySomeDataWhenRegisterFull complete", 0, 0);
    m_nLastCleanUpTick = GetTickCount64();
}

uint32_t TAggregatedTemporaryChessboardRegister::RemoveNMovers(uint16_t n)
{
    LogRegisterInfo("TAggregatedTemporaryChessboardRegister::RemoveNMovers start.", n, 0);
    LogRegisterInfo("TTemporaryChessboardRegister::RemoveNMovers start.", n, 0);
    uint32_t nTotal;
    {
        CRegisterTableLock::LockExclusive tableLock(m_TableLock, &m_Table);
        nTotal = m_Table.RemoveNMovers(n, n);
        CountOut(nTotal);
        LogRegisterInfo("TTemporaryChessboardRegister::RemoveNMovers complete.", n, 0);
    }
    // Results under heuristics keep their no-mates two plies longer.
    const uint16_t noMateBound = n < 2 ? 0 : static_cast<uint16_t>(n - 2);
    CSharedSpinLock::LockExclusive lock(m_Lock);
    for (auto& [key, sub] : m_mapSubregisters) {
        LogRegisterInfo("TTemporaryChessboardRegister::RemoveNMovers start.", n, 0);
        CRegisterTableLock::LockExclusive tableLock(sub->m_TableLock, &sub->m_Table);
        const uint32_t nRemoved = sub->m_Table.RemoveNMovers(n, noMateBound);
        sub->CountOut(nRemoved);
        DoubtfulElementsIn.fetch_sub(nRemoved, std::memory_order_relaxed);
        nTotal += nRemoved;
        LogRegisterInfo("TTemporaryChessboardRegister::RemoveNMovers complete.", n, 0);
    }
    LogRegisterInfo("TAggregatedTemporaryChessboardRegister::RemoveNMovers complete.", n, 0);
    return nTotal;
}

uint32_t TAggregatedTemporaryChessboardRegister::RemoveDoubtful(uint32_t heuristics, uint32_t params)
{
    return RemoveDoubtfulKey(HeuristicsKey(heuristics, params));
}

uint32_t TAggregatedTemporaryChessboardRegister::RemoveDoubtfulKey(uint64_t key)
{
    const int32_t heuristics = static_cast<int32_t>(key & 0xFFFFFFFFu);
    const int32_t params = static_cast<int32_t>(key >> 32);
    LogRegisterInfo("RemoveDoubtful start.", heuristics, params);
    if (IsRemovalIdle(key)) {
        LogRegisterInfo("RemoveDoubtful complete.", heuristics, params);
        return 0;
    }
    // The items go over to this table under m_Lock and are destroyed with it, after the lock is
    // released: the look-ups under heuristics, which all wait for m_Lock, wait only for the
    // hand-over, not for thousands of containers to be freed. Its array is had outside the lock,
    // and only once the call is found to hand items over: the workers reaching a relaxation step
    // all remove the same key at once, and only the first finds anything to hand over; each
    // array got for nothing cost its page faults. A call that had to get one decides again. A
    // sub-register already emptied is left as it is (IsEmptied).
    TRegisterCombinedMap removed;
    uint32_t nRemoved = 0;
    for (bool bArrayTried = false;; bArrayTried = true) {
        bool bNeedsArray = false;
        {
            CSharedSpinLock::LockExclusive lock(m_Lock);
            int32_t& nSkips = m_mapSkipCounts[key];
            if (nSkips != 0) {
                --nSkips;
                m_nDoubtfulRemovalsSkipped.fetch_add(1, std::memory_order_relaxed);
            } else if (auto it = m_mapSubregisters.find(key);
                       it != m_mapSubregisters.end() && !IsEmptied(*it->second)) {
                TTemporaryChessboardRegister<1>& sub = *it->second;
                // Inserts into a sub-register hold m_Lock shared, so the count stands meanwhile.
                const uint32_t nItems = sub.m_nItemCount.load(std::memory_order_relaxed);
                bNeedsArray = nItems != 0 && !removed.IsSized() && !bArrayTried;
                if (!bNeedsArray) {
                    nRemoved = nItems;
                    if (nRemoved != 0)
                        m_nDoubtfulRemovals.fetch_add(1, std::memory_order_relaxed);
                    if (!sub.HandOverItems(removed))
                        sub.Empty(true, nullptr, false);
                    DoubtfulElementsIn.fetch_sub(nRemoved, std::memory_order_relaxed);
                }
            }
            if (!bNeedsArray)
                LogRegisterInfo("RemoveDoubtful complete.", heuristics, params);
        }
        if (!bNeedsArray)
            return nRemoved;
        try {
            removed.Resize(m_nSubregisterBucketCount.load(std::memory_order_relaxed));
        } catch (const std::bad_alloc&) {
            // Without it the sub-register is emptied in place.
        }
    }
}

bool TAggregatedTemporaryChessboardRegister::IsRemovalIdle(uint64_t key) const
{
    // Only the exclusive holder changes the maps, the skip counts and a sub-register's counts
    // (an insert running meanwhile comes after this removal), so what is seen here holds for
    // a removal at this point.
    CSharedSpinLock::LockShared lock(m_Lock);
    const auto skips = m_mapSkipCounts.find(key);
    if (skips == m_mapSkipCounts.end() || skips->second != 0)
        return false;
    const auto it = m_mapSubregisters.find(key);
    return it == m_mapSubregisters.end() || IsEmptied(*it->second);
}

void TAggregatedTemporaryChessboardRegister::SkipNextRemoveDoubtful(uint32_t heuristics, uint32_t params)
{
    CSharedSpinLock::LockExclusive lock(m_Lock);
    ++m_mapSkipCounts[HeuristicsKey(heuristics, params)];
}

uint32_t TAggregatedTemporaryChessboardRegister::RemoveUnusedDoubtful()
{
    CSharedSpinLock::LockExclusive lock(m_Lock);
    uint32_t nRemoved = 0;
    for (const auto& [key, nSkips] : m_mapSkipCounts) {
        if (nSkips == 0)
            nRemoved += RemoveDoubtfulKey(key);
    }
    return nRemoved;
}

void TAggregatedTemporaryChessboardRegister::ClearMainPart(bool bKeepArray, bool bNoRepaint)
{
    Empty(bKeepArray, nullptr, bNoRepaint);
}

void TAggregatedTemporaryChessboardRegister::Clear(uint8_t mode, bool bNoRepaint)
{
    const int8_t signedMode = static_cast<int8_t>(mode);
    CSharedSpinLock::LockExclusive lock(m_Lock);
    if (signedMode >= 0)
        ClearMainPart(signedMode > 0, bNoRepaint);
    if (signedMode <= 0) {
        for (auto& [key, sub] : m_mapSubregisters) {
            sub->Empty(false, &DoubtfulElementsIn, bNoRepaint);
            delete sub;
        }
        m_mapSubregisters.clear();
        m_nSubregisterKeyBits.store(0, std::memory_order_relaxed);
        DoubtfulElementsIn.store(0, std::memory_order_relaxed);
    }
}

void TAggregatedTemporaryChessboardRegister::SetBucketCount(uint32_t count)
{
    m_nSubregisterBucketCount.store(count, std::memory_order_relaxed);
    {
        CRegisterTableLock::LockExclusive tableLock(m_TableLock, &m_Table);
        if (m_Table.Resize(count))
            CountOut(m_nItemCount.load(std::memory_order_relaxed));
    }
    // The walk holds m_Lock against sub-registers being created meanwhile, exclusively only
    // when an array is to change: the look-ups read a sub-register's bucket words under the
    // shared m_Lock alone, and sub-searches call this with the count in use while others search.
    {
        CSharedSpinLock::LockShared lock(m_Lock);
        if (std::none_of(m_mapSubregisters.begin(), m_mapSubregisters.end(), [count](const auto& entry) {
                return !entry.second->m_Table.IsSized() || entry.second->m_Table.m_nBucketCount != count;
            }))
            return;
    }
    CSharedSpinLock::LockExclusive lock(m_Lock);
    for (auto& [key, sub] : m_mapSubregisters) {
        CRegisterTableLock::LockExclusive tableLock(sub->m_TableLock, &sub->m_Table);
        if (sub->m_Table.Resize(count)) {
            const uint32_t nItems = sub->m_nItemCount.load(std::memory_order_relaxed);
            sub->CountOut(nItems);
            DoubtfulElementsIn.fetch_sub(nItems, std::memory_order_relaxed);
        }
    }
}

void TAggregatedTemporaryChessboardRegister::LogRegisterInfo(const char* message, int32_t a, int32_t b)
{
    CCriticalSectionGuard guard(m_csLog);
    if (!g_ProgramOptions.RegisterInfoLog)
        return;
    FILE* log = std::fopen((GetUserDataFolder() + "/registerInfo.log").c_str(), "a");
    if (!log)
        return;
    std::fprintf(log, "%s, msg params: %d, %d\n", message, a, b);
    std::fprintf(log, "\t\t\tElementsIn= %d, DoubtfulElementsIn=%d\n",
                 static_cast<int32_t>(m_nElementsIn.load(std::memory_order_relaxed)),
                 static_cast<int32_t>(DoubtfulElementsIn.load(std::memory_order_relaxed)));
    std::fclose(log);
}
