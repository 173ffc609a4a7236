// The container of loaded registers: creation on first demand, use counts, the memory quota
// with eviction of the least recently used registers.
#include "board/chessboard.h"
#include "board/locks.h"
#include "board/startup_tables.h"
#include "global_register/global_register.h"
#include "platform/program_options.h"
#include "platform/system_info.h"
#include "platform/threads.h"
#include "platform/window_services.h"
#include "problems/chess_problem.h"

#include <chrono>
#include <set>
#include <thread>

TGlobalRegisterContainer* g_pGlobalRegisterContainer = nullptr;

// Key of a register being loaded, and the bytes reserved for it. An entry lives from the moment a
// load is decided until its result stands in the container's map. The size is 0 until
// ReserveMemory fills it in.
std::map<uint64_t, uint64_t> g_mapPendingLoads;
CCriticalSection g_csPendingLoads;

// Makes the decision to load a key exclusive: checking for a pending load, looking up again and
// entering the key form one step under it. It is left before the data are read, so different keys
// can load at the same time.
CCriticalSection g_csRegisterLoad;
CCriticalSection g_csHeldTypes;
CCriticalSection g_csDiskRead;
CCriticalSection g_csTwoBitWrite;
// Bytes that loaded and pending registers may take together. While it is 0, ReserveMemory refuses
// every request, because no size is below the quota.
std::atomic<uint64_t> g_nPrecalcQuota{0};

size_t CountPendingGlobalRegisterLoads()
{
    CCriticalSectionGuard guard(g_csPendingLoads);
    return g_mapPendingLoads.size();
}

namespace {

// Special heuristics that keep the black king in a region: with one of them a node needs
// more plies left before its data are worth loading.
constexpr uint32_t KING_REGION_HEURISTICS = 0x800C4;

int CountMen(const TChessboard& board)
{
    int men = 0;
    for (uint8_t count : board.m_cFigureCounts)
        men += count;
    return men;
}

// Whether a search node with this many plies left may load the data of its material.
bool IsNodeWorthLoading(const TChessboard& board)
{
    const int p = board.m_shPliesLeft;
    const int m = CountMen(board);
    const bool bQuick = board.m_pProblem && (board.m_pProblem->m_cAnalysisMode & 0x2);
    const bool bQueen = board.m_cFigureCounts[COUNT_WHITE_QUEENS] > 0;
    // With a White queen and none of the heuristic bits the limits are lower. In quick mode 13
    // plies suffice for any material and 9 for at most two counted men: 9 plies with two men load,
    // 12 plies with three do not.
    if (!(board.m_nSpecialHeuristics & KING_REGION_HEURISTICS) && bQueen) {
        const int always = bQuick ? 13 : 19, fewMen = bQuick ? 9 : 15;
        return p >= always || (p >= fewMen && m <= 2);
    }
    const int always = bQuick ? 15 : 21, fewMen = bQuick ? 13 : 19, fewMenWithQueen = bQuick ? 11 : 17;
    // The last test can only hold with a heuristic bit set, since a queen without one was answered
    // above. Outside quick mode, a queen position with two counted men then needs 17 plies instead
    // of 15.
    return p >= always || (p >= fewMen && m <= 2) || (p >= fewMenWithQueen && bQueen && m <= 2);
}

void SleepOneMillisecond()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void ErasePending(uint64_t key)
{
    CCriticalSectionGuard guard(g_csPendingLoads);
    g_mapPendingLoads.erase(key);
}

} // namespace

// MaxMemRatioForPrecalculatedData is a percentage: 25 on a machine with 8 GiB gives 2 GiB. The
// division rounds down.
uint64_t ComputeDefaultPrecalcQuota()
{
    // Multiplied first: the share of the exact total (no machine has memory near 2^64 / 100).
    return g_MemoryStatusAtStart.m_nTotalPhysical * g_ProgramOptions.MaxMemRatioForPrecalculatedData / 100;
}

TGlobalRegisterContainer::TGlobalRegisterContainer()
{
    g_nPrecalcQuota = ComputeDefaultPrecalcQuota();
}

// Use counts are not consulted here, so every user must be done with its register before the
// container goes. Null entries, which stand for failed loads, pass through delete without effect.
TGlobalRegisterContainer::~TGlobalRegisterContainer()
{
    for (auto& [key, reg] : m_mapRegisters)
        delete reg;
}

// bFound and the result say different things. Found with a null result means that an earlier load
// failed or that the register is just being deleted, and the caller should not start a load. Not
// found means that nothing is known about the key. A register that is returned carries one use,
// which the caller has to release.
TGlobalRegister* TGlobalRegisterContainer::LookUp(uint64_t key, bool& bFound)
{
    CCriticalSectionGuard guard(m_csRegisters);
    const auto it = m_mapRegisters.find(key);
    bFound = it != m_mapRegisters.end();
    if (!bFound || !it->second)
        return nullptr;
    // Counted while the map lock is held, so that no eviction can slip in between.
    return AcquireRegister(it->second) ? it->second : nullptr;
}

// Common path of all getters. It returns a register with one use counted for the caller, or null
// when the key is 0, a limit forbids the load or the load failed. A failure is stored as a null
// entry, so later calls return at once instead of trying again.
TGlobalRegister* TGlobalRegisterContainer::GetRegisterOfKey(const TChessboard& board, uint64_t key, const TFieldSet* fixed,
                                                             EGetter getter)
{
    if (key == 0)
        return nullptr;
    bool bFound;
    // Looked up before the depth test: a register already in memory is given to a node of any
    // depth, and the limit only holds back new loads.
    TGlobalRegister* reg = LookUp(key, bFound);
    if (bFound)
        return reg;
    if (getter == EGetter::Search && !IsNodeWorthLoading(board))
        return nullptr;

    const TAnalysisContext* context = board.m_pAnalysisContext;
    const int men = CountMen(board) + 2;
    // Goes round again only while another thread is loading the same key. When that load ends, the
    // look-up at the top finds its register or its null entry.
    for (;;) {
        reg = LookUp(key, bFound);
        if (bFound)
            return reg;
        const bool bCustom = fixed && fixed->m_cCount != 0;
        if (getter == EGetter::Search) {
            // Inside a nested evaluation or the defence filter only small material is loaded: up
            // to four men, or five when the packing option is at least 2. Fixed fields do not lift
            // this limit, whereas elsewhere they lift the limit of seven men.
            if (context && (context->m_Evaluation.m_cEvaluationNesting != 0 || context->m_Evaluation.m_bInFilterDefences != 0)) {
                if (men > 5 || (men == 5 && g_ProgramOptions.UseDataPackedForRandomAccess <= 1))
                    return nullptr;
            } else if (men >= 8 && !bCustom) {
                return nullptr;
            }
        } else if (men > 7 && !bCustom) {
            return nullptr;
        }

        CCriticalSectionGuard loadGuard(g_csRegisterLoad);
        bool bPending;
        {
            CCriticalSectionGuard pendingGuard(g_csPendingLoads);
            bPending = g_mapPendingLoads.count(key) != 0;
        }
        if (bPending) {
            // Given up before the sleep, so that loads of other keys can start in the meantime.
            loadGuard.Leave();
            SleepOneMillisecond();
            continue;
        }
        // A load that ended since the look-up above has entered its register before it left
        // the pending map; no other load of the key can start while the load lock is held.
        reg = LookUp(key, bFound);
        if (bFound)
            return reg;
        {
            CCriticalSectionGuard pendingGuard(g_csPendingLoads);
            // Must happen before the load lock is left; from then on this entry alone keeps a
            // second thread from loading the key. The 0 is a placeholder for the size.
            g_mapPendingLoads[key] = 0;
        }
        reg = nullptr;
        try {
            if (bCustom) {
                std::set<uint8_t> fixedFields(fixed->m_cFields, fixed->m_cFields + fixed->m_cCount);
                reg = new TGlobalRegister(key, board, fixedFields);
            } else {
                reg = new TGlobalRegister(key);
            }
            CCriticalSectionGuard useGuard(m_csUse);
            // The use count starts at 1 for the caller, so the register cannot be evicted between
            // its entry into the map and the return. No further acquire follows on this path.
            m_mapUse[reg] = TRegisterUse{1, 0};
        } catch (...) {
            // reg is still null if the constructor threw. If adding the use row threw, the
            // finished object is freed here. Either way the code runs on and records the key as
            // failed, so threads waiting for it are let go.
            delete reg;
            reg = nullptr;
        }
        loadGuard.Leave();

        bool bLoaded = false;
        if (reg) {
            // The quicker-mate request reaches Load only when the search is nested in that
            // heuristic with additional moves granted. The deferred getter suppresses it.
            const bool bQuickerMate = getter != EGetter::ByMaterialDeferred && context &&
                                      context->m_Heuristics.m_cQuickerMateNesting != 0 && context->m_Heuristics.m_shQuickerMateAdditionalMoves != 0;
            try {
                bLoaded = reg->Load(IsToolMode(), bQuickerMate);
            } catch (...) {
                // An exception counts as an ordinary failure. Were it to leave the function, the
                // pending entry would stay and others asking for this key would wait without end.
                bLoaded = false;
            }
        }
        if (bLoaded) {
            // Set before the register enters the map, because other threads can reach it from that
            // moment on.
            reg->m_bLoaded = true;
            CCriticalSectionGuard guard(m_csRegisters);
            m_mapRegisters[key] = reg;
        } else {
            if (reg) {
                {
                    CCriticalSectionGuard useGuard(m_csUse);
                    // Takes back the use counted at creation. DeleteRegister waits for the count
                    // to fall to zero and would otherwise wait for this very thread.
                    m_mapUse[reg].m_nUseCount = 0;
                }
                DeleteRegister(reg, false);
                reg = nullptr;
            }
            CCriticalSectionGuard guard(m_csRegisters);
            m_mapRegisters[key] = nullptr;
        }
        ErasePending(key);
        return reg;
    }
}

// Search variant: besides the limits on men, a register not yet known must pass the depth test of
// IsNodeWorthLoading. The key comes with the fixed fields, which choose the constructor for a
// custom register.
TGlobalRegister* TGlobalRegisterContainer::GetRegisterForSearch(const TChessboard& board)
{
    TFieldSet fixed, second;
    const uint64_t key = board.GetRegisterKey(fixed, second);
    return GetRegisterOfKey(board, key, &fixed, EGetter::Search);
}

void TGlobalRegisterContainer::GetRegisterOut(const TChessboard& board, TGlobalRegister*& reg)
{
    reg = GetRegisterForSearch(board);
}

TGlobalRegister* TGlobalRegisterContainer::GetRegister(const TChessboard& board)
{
    TFieldSet fixed, second;
    const uint64_t key = board.GetRegisterKey(fixed, second);
    return GetRegisterOfKey(board, key, &fixed, EGetter::Plain);
}

// The key is the material alone and no fixed fields are passed, so more than seven men are refused
// here without exception.
TGlobalRegister* TGlobalRegisterContainer::GetRegisterByMaterial(const TChessboard& board)
{
    return GetRegisterOfKey(board, board.GetMaterialSignature(), nullptr, EGetter::ByMaterial);
}

// Differs from GetRegisterByMaterial only in that Load is not asked for the quicker mate.
TGlobalRegister* TGlobalRegisterContainer::GetRegisterByMaterialDeferred(const TChessboard& board)
{
    return GetRegisterOfKey(board, board.GetMaterialSignature(), nullptr, EGetter::ByMaterialDeferred);
}

// Neither loads nor counts a use. The caller must not release the result, and only a use held by
// somebody keeps it from eviction after the map lock is gone. Null stands for an unknown key as
// well as for a failed load.
TGlobalRegister* TGlobalRegisterContainer::FindLoadedRegister(const TChessboard& board)
{
    const uint64_t key = board.GetMaterialSignature();
    CCriticalSectionGuard guard(m_csRegisters);
    const auto it = m_mapRegisters.find(key);
    return it == m_mapRegisters.end() ? nullptr : it->second;
}

bool TGlobalRegisterContainer::IsRegisterInMemory(uint64_t signature)
{
    CCriticalSectionGuard guard(m_csRegisters);
    const auto it = m_mapRegisters.find(signature);
    if (it == m_mapRegisters.end() || !it->second)
        return false;
    const TGlobalRegister& reg = *it->second;
    return reg.IsLoaded() && !reg.IsReadFromDisk() && !reg.IsPacked();
}

// Fails when the register has no row in the use table. DeleteRegister removes the row before the
// map entry, so a look-up between those two steps gets null and not a register about to be freed.
// In tool mode nothing is counted.
bool TGlobalRegisterContainer::AcquireRegister(TGlobalRegister* reg)
{
    if (IsToolMode())
        return true;
    CCriticalSectionGuard guard(m_csUse);
    const auto it = m_mapUse.find(reg);
    if (it == m_mapUse.end())
        return false;
    ++it->second.m_nUseCount;
    return true;
}

// Must match one successful acquire, since the count has no lower bound here. The tick is written
// on release, so eviction orders registers by the end of their last use. bForce counts down even
// in tool mode.
void TGlobalRegisterContainer::ReleaseRegister(TGlobalRegister* reg, bool bForce)
{
    if (IsToolMode() && !bForce)
        return;
    CCriticalSectionGuard guard(m_csUse);
    const auto it = m_mapUse.find(reg);
    if (it == m_mapUse.end())
        return;
    --it->second.m_nUseCount;
    it->second.m_nLastUseTick = GetTickCount64();
}

void TGlobalRegisterContainer::ReleaseGlobalRegister(TGlobalRegister** reg)
{
    if (!reg || !*reg || IsToolMode())
        return;
    ReleaseRegister(*reg, false);
}

// Waits until nobody uses the register, then frees it. The calling thread must hold no use of its
// own, or the wait does not end. It may hold the map lock: users release under the use lock alone,
// and the lock taken further down is then entered a second time by the same thread.
void TGlobalRegisterContainer::DeleteRegister(TGlobalRegister* reg, bool bForce)
{
    // A tool holding its types neither waits for users nor touches the use table.
    const bool bWait = !IsToolMode() || bForce;
    while (bWait) {
        {
            CCriticalSectionGuard guard(m_csUse);
            const auto it = m_mapUse.find(reg);
            if (it == m_mapUse.end())
                break;
            if (it->second.m_nUseCount <= 0) {
                // Erased under the same lock that showed the count at zero, so no acquire can
                // succeed from here on.
                m_mapUse.erase(it);
                break;
            }
        }
        YieldThread();
    }
    // Out of the map before it goes: a caller without the map lock (the survey tool) would
    // otherwise leave a freed register in the map for another thread's memory sum.
    {
        CCriticalSectionGuard guard(m_csRegisters);
        // Searched by pointer, because the caller hands over no key.
        for (auto it = m_mapRegisters.begin(); it != m_mapRegisters.end();) {
            if (it->second == reg)
                it = m_mapRegisters.erase(it);
            else
                ++it;
        }
    }
    delete reg;
}

void TGlobalRegisterContainer::RemoveRegisterOfBoard(const TChessboard& board)
{
    TFieldSet fixed, second;
    const uint64_t key = board.GetRegisterKey(fixed, second);
    CCriticalSectionGuard guard(m_csRegisters);
    const auto it = m_mapRegisters.find(key);
    if (it == m_mapRegisters.end())
        return;
    // DeleteRegister erases the map entry itself, so the iterator is not used again afterwards. A
    // null entry is simply dropped, after which the next getter tries to load the key again.
    if (it->second)
        DeleteRegister(it->second, false);
    else
        m_mapRegisters.erase(it);
}

// Lets running loads finish, then empties the map while holding the load lock to the end, so no
// new load can start in between. With bOnlyUnused, registers in use and the null entries of failed
// loads stay.
void TGlobalRegisterContainer::Unload(bool bOnlyUnused)
{
    CCriticalSectionGuard loadGuard(g_csRegisterLoad, false);
    for (;;) {
        for (;;) {
            {
                CCriticalSectionGuard guard(g_csPendingLoads);
                if (g_mapPendingLoads.empty())
                    break;
            }
            YieldThread();
        }
        // The pending map was seen empty without this lock, and a load may have begun since. It is
        // therefore checked again under the lock, and the wait starts over if there is one.
        loadGuard.Enter();
        {
            CCriticalSectionGuard guard(g_csPendingLoads);
            if (g_mapPendingLoads.empty())
                break;
        }
        loadGuard.Leave();
    }

    CCriticalSectionGuard guard(m_csRegisters);
    if (bOnlyUnused) {
        for (auto it = m_mapRegisters.begin(); it != m_mapRegisters.end();) {
            TGlobalRegister* reg = it->second;
            bool bUnused = false;
            if (reg) {
                CCriticalSectionGuard useGuard(m_csUse);
                const auto use = m_mapUse.find(reg);
                bUnused = use == m_mapUse.end() || use->second.m_nUseCount == 0;
            }
            if (bUnused) {
                it = m_mapRegisters.erase(it);
                delete reg;
            } else {
                ++it;
            }
        }
        return;
    }
    // The full unload ignores use counts, so no caller may still hold a register. Failed keys are
    // forgotten too and can be tried again.
    for (auto& [key, reg] : m_mapRegisters)
        delete reg;
    m_mapRegisters.clear();
    CCriticalSectionGuard useGuard(m_csUse);
    m_mapUse.clear();
}

// Holds nest for each type: two holds of one type need two releases before its row goes.
// m_cHoldCount is the total over all types, so a release has to name a type that was held.
void TGlobalRegisterContainer::HoldPositionType(const std::string& type, bool bHold)
{
    CCriticalSectionGuard guard(g_csHeldTypes);
    if (bHold) {
        m_cHoldCount.fetch_add(1);
        ++m_mapHeldTypes[type];
        return;
    }
    if (m_cHoldCount.load() > 0)
        m_cHoldCount.fetch_sub(1);
    const auto it = m_mapHeldTypes.find(type);
    if (it != m_mapHeldTypes.end() && --it->second == 0)
        m_mapHeldTypes.erase(it);
}

// Adds the sizes reserved by running loads to those of the registers in the map. The two sums are
// taken under separate locks, so the result is a momentary estimate: a load ending between them
// can be missing.
uint64_t TGlobalRegisterContainer::GetMemoryUsed()
{
    uint64_t used = 0;
    {
        CCriticalSectionGuard guard(m_csRegisters);
        for (const auto& [key, reg] : m_mapRegisters)
            if (reg)
                used += reg->GetMemoryUsed();
    }
    CCriticalSectionGuard guard(g_csPendingLoads);
    for (const auto& [key, size] : g_mapPendingLoads)
        if (key != 0)
            used += size;
    return used;
}

// Takes no locks; the caller must hold both the map lock and the pending lock, as ReserveMemory
// does. The pending size of the given key is left out so that a request is not counted against
// itself.
uint64_t TGlobalRegisterContainer::GetMemoryUsedExcept(uint64_t key)
{
    uint64_t used = 0;
    for (const auto& [registerKey, reg] : m_mapRegisters)
        if (reg)
            used += reg->GetMemoryUsed();
    for (const auto& [pendingKey, size] : g_mapPendingLoads)
        if (pendingKey != 0 && pendingKey != key)
            used += size;
    return used;
}

void TGlobalRegisterContainer::GetRegisterStatus(std::map<std::string, TRegisterStatus>& status)
{
    CCriticalSectionGuard guard(m_csRegisters);
    CCriticalSectionGuard useGuard(m_csUse);
    status.clear();
    for (const auto& [key, reg] : m_mapRegisters) {
        // Named by the key: two registers may carry one type name, their keys never coincide.
        TRegisterStatus& row = status[RegisterKeyToText(key)];
        row.m_pRegister = reg;
        // A size of -1 marks a key whose load failed, as opposed to a register that takes 0 bytes.
        row.m_nMemoryUsed = reg ? static_cast<int64_t>(reg->GetMemoryUsed()) : -1;
        if (reg) {
            const auto use = m_mapUse.find(reg);
            if (use != m_mapUse.end()) {
                row.m_nUseCount = use->second.m_nUseCount;
                row.m_nLastUseTick = use->second.m_nLastUseTick;
            }
        }
    }
}

// Sorted by ascending tick, so the longest unused come first. A register not yet released has tick
// 0 and stands at the front, protected only by its use count. Null entries and registers without a
// use row go to the end, and all nulls share one row.
void TGlobalRegisterContainer::ListRegistersByLastUse(std::map<uint64_t, std::map<TGlobalRegister*, TRegisterMemoryUse>>& list)
{
    CCriticalSectionGuard guard(m_csRegisters);
    CCriticalSectionGuard useGuard(m_csUse);
    list.clear();
    for (const auto& [key, reg] : m_mapRegisters) {
        uint64_t tick = UINT64_MAX;
        TRegisterMemoryUse row;
        if (reg) {
            row.m_nMemoryUsed = reg->GetMemoryUsed();
            const auto use = m_mapUse.find(reg);
            if (use != m_mapUse.end()) {
                tick = use->second.m_nLastUseTick;
                row.m_nUseCount = use->second.m_nUseCount;
            }
        }
        list[tick][reg] = row;
    }
}

// Decides whether size bytes fit into the quota and evicts unused registers if they do not. The
// size is noted in the pending entry of the key, so that parallel loads reckon with it. After a
// refusal, registers already evicted stay gone.
bool TGlobalRegisterContainer::ReserveMemory(uint64_t size, uint64_t key)
{
    auto refuse = [this]() {
        if (IsToolMode())
            ShowMessageBox("Cannot load subregister: memory quota for data generation exceeded", "Warning",
                           MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
        return false;
    };
    // Signed, because the room left can become negative when more is in use than the quota allows.
    const int64_t quota = static_cast<int64_t>(g_nPrecalcQuota.load());
    if (static_cast<int64_t>(size) >= quota)
        return refuse();

    // Held to the end: no look-up can count a new use of a register while it is being chosen for
    // eviction.
    CCriticalSectionGuard guard(m_csRegisters);
    int64_t used;
    {
        CCriticalSectionGuard pendingGuard(g_csPendingLoads);
        const auto it = g_mapPendingLoads.find(key);
        if (it != g_mapPendingLoads.end())
            it->second = size;
        used = static_cast<int64_t>(GetMemoryUsedExcept(key));
    }
    const int64_t wanted = static_cast<int64_t>(size);
    int64_t room = quota - used;
    if (room >= wanted)
        return true;
    // With the working set below the counted use, the mean of the two is taken as the real use.
    const int64_t workingSet = static_cast<int64_t>(GetProcessWorkingSetSize());
    if (workingSet < used) {
        // With a quota of 1000, a counted use of 900 and a working set of 500, the mean is 700 and
        // the room grows from 100 to 300.
        room = quota - (used + workingSet) / 2;
        if (room >= wanted)
            return true;
    }

    int64_t need = wanted - room;
    std::map<uint64_t, std::map<TGlobalRegister*, TRegisterMemoryUse>> byLastUse;
    ListRegistersByLastUse(byLastUse);
    std::set<TGlobalRegister*> evicted;
    // Later passes go over the same snapshot, to catch registers whose users have released them
    // since. The set of evicted pointers is checked before anything else, because the snapshot
    // still holds pointers to freed registers.
    for (int pass = 0; pass < 3; ++pass) {
        for (const auto& [tick, registers] : byLastUse) {
            for (const auto& [reg, memory] : registers) {
                if (!reg || evicted.count(reg))
                    continue;
                {
                    CCriticalSectionGuard useGuard(m_csUse);
                    const auto use = m_mapUse.find(reg);
                    // A missing row means that another thread is already deleting this register.
                    if (use == m_mapUse.end() || use->second.m_nUseCount != 0)
                        continue;
                }
                {
                    CCriticalSectionGuard pendingGuard(g_csPendingLoads);
                    // A register can be in the map while its key is still pending, in the moment
                    // before its loader erases the entry. It is left alone.
                    if (g_mapPendingLoads.count(reg->m_nKey))
                        continue;
                }
                // Read before the deletion, since the register is gone afterwards.
                const int64_t freed = static_cast<int64_t>(reg->GetMemoryUsed());
                evicted.insert(reg);
                DeleteRegister(reg, false);
                need -= freed;
                if (need <= 0)
                    return true;
            }
        }
    }
    return refuse();
}
