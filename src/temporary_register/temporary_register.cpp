#include "temporary_register/temporary_register.h"

#include "platform/program_options.h"
#include "platform/system_info.h"
#include "platform/threads.h"
#include "platform/window_services.h"
#include "problems/chess_problem.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

#if defined(__SSE2__)
// The weights (i + 1)^2 of the fields, as 16-bit numbers, for each 16 fields those of the even
// fields first, then those of the odd ones: the order in which FieldsHash splits a load.
struct alignas(16) TFieldWeights {
    int16_t m_nWeight[64];
    constexpr TFieldWeights() : m_nWeight()
    {
        for (int i = 0; i < 64; ++i)
            m_nWeight[(i & ~15) + (i & 1) * 8 + (i & 15) / 2] = static_cast<int16_t>((i + 1) * (i + 1));
    }
};
constexpr TFieldWeights FIELD_WEIGHTS;
#endif

// TChessboard::CalculateHash, in line for the look-ups that hash the board themselves.
[[gnu::always_inline]] inline uint32_t FieldsHash(const uint8_t* fields)
{
#if defined(__SSE2__)
    // A code times its weight (at most 255 * 4096), summed in pairs and then over the board, stays
    // far below 2^31: the 16-bit multiply-adds give the plain sum exactly, in a fifth of the
    // instructions the compiler makes of the loop.
    const __m128i* weights = reinterpret_cast<const __m128i*>(FIELD_WEIGHTS.m_nWeight);
    // The address hidden from the compiler: seen as a constant, each weight block was loaded
    // into a register of its own before its multiply, where now the multiply reads it.
    asm("" : "+r"(weights));
    const __m128i lowBytes = _mm_set1_epi16(0xFF);
    __m128i sum = _mm_setzero_si128();
    // Unrolled at every optimisation level: the loop's own count and pointer steps were a third
    // of the instructions. A mask and a shift split the codes into even and odd fields in place,
    // where an unpack with zero needed a copy of them as well.
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        const __m128i codes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fields + 16 * i));
        __m128i even = _mm_madd_epi16(_mm_and_si128(codes, lowBytes), _mm_load_si128(weights + 2 * i));
        __m128i odd = _mm_madd_epi16(_mm_srli_epi16(codes, 8), _mm_load_si128(weights + 2 * i + 1));
        // Both products made before they are added: added one by one into the sum, each went
        // through a register of its own by a copy (five of them on the look-up's path).
        asm("" : "+x"(even), "+x"(odd));
        sum = _mm_add_epi32(sum, _mm_add_epi32(even, odd));
    }
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(sum));
#else
    uint32_t hash = 0;
    for (uint32_t i = 0; i < 64; ++i)
        hash += static_cast<uint32_t>(fields[i]) * (i + 1) * (i + 1);
    return hash;
#endif
}

} // namespace

uint32_t TChessboard::CalculateHash(const TChessboard& board)
{
    return FieldsHash(board.m_cFields);
}

namespace {

// Safe mode reports contradicting items instead of correcting them.
bool IsSafeMode(const TChessboard& board)
{
    return board.m_pProblem && board.m_pProblem->m_bSafeMode != 0;
}

// answer(the board's stored value, or null), given under the stripe of the board's bucket. In
// line, so that a look-up is one call: the calls of the steps and their saved registers cost
// as much as the table's work.
template <class TAnswer>
[[gnu::always_inline]] inline uint8_t AnswerFromTable(const TRegisterCombinedMap& table, const CRegisterTableLock& lock,
                                                      const TChessboard& board, uint32_t hash, TAnswer&& answer)
{
    table.PrefetchBucket(hash);
    CRegisterTableLock::LockBucket<false> hold(lock, hash);
    return answer(table.Find(board.m_cFields, hash));
}

// Lookup's answer from the stored value.
template <bool bMateFirst = false>
[[gnu::always_inline]] inline uint8_t MateAnswer(const TRegisterValue* value, uint16_t plies)
{
    if (!value)
        return TEMPREG_NO_ENTRY;
    const bool bMate = value->MovesMate != 0 && value->MovesMate <= plies;
    // An item can hold both where safe mode keeps it: the near-leaf searches read the mate first.
    if constexpr (bMateFirst)
        if (bMate)
            return TEMPREG_MATE;
    if (value->MovesNoMate != 0 && value->MovesNoMate >= plies)
        return TEMPREG_NO_MATE;
    return bMate ? TEMPREG_MATE : TEMPREG_NO_ENTRY;
}

// LookupNoMate's answer from the stored value: a no-mate known for the plies.
[[gnu::always_inline]] inline bool IsNoMateKnown(const TRegisterValue* value, uint16_t plies)
{
    return value && value->MovesNoMate != 0 && value->MovesNoMate >= plies;
}

} // namespace

// ---- TChessboardRegister ----

template <class TValue>
TChessboardRegister<TValue>::TChessboardRegister()
{
    m_Header.m_nResultVersion = VERSION_NUMBER;
    m_Header.m_nSolutionsVersion = VERSION_NUMBER;
    SetMemoryLimit();
}

template <class TValue>
void TChessboardRegister<TValue>::SetMemoryLimit()
{
    const uint64_t nShare = static_cast<uint64_t>(g_ProgramOptions.TempRegisterLimitMB) * 0x100000;
    // Every problem record has registers: the system is not asked for each.
    const uint64_t nLimit = std::min(GetTotalPhysicalMemory(), nShare);
    const uint64_t nUsable = static_cast<uint64_t>(static_cast<double>(nLimit) * 0.73);
    m_nMemoryLimit.store(nLimit, std::memory_order_relaxed);
    m_nUsableMemory.store(nUsable, std::memory_order_relaxed);
    m_nCapacity.store(static_cast<uint32_t>(nUsable / TRegisterCombinedMap::MAX_ITEM_BYTES), std::memory_order_relaxed);
}

template <class TValue>
void TChessboardRegister<TValue>::ClearEntries()
{
    m_mapByPlies.clear();
    m_Header.m_bResultStored = 0;
    m_Header.m_bSolutionsStored = 0;
    m_vSolutionMoves.clear();
    m_nElementsIn.store(0, std::memory_order_relaxed);
    m_nDoubtfulCount.store(0, std::memory_order_relaxed);
    m_bStore3PlyItems.store(1, std::memory_order_relaxed);
}

template <class TValue>
void TChessboardRegister<TValue>::LogRegisterInfo(const char* message, int32_t a)
{
    if (TAggregatedTemporaryChessboardRegister* aggregated = AggregatedRegister())
        aggregated->LogRegisterInfo(message, a, 0);
}

template <class TValue>
void TChessboardRegister<TValue>::SwapBasePart(TChessboardRegister& other)
{
    auto swapAtomic = [](auto& a, auto& b) {
        b.store(a.exchange(b.load(std::memory_order_relaxed), std::memory_order_relaxed), std::memory_order_relaxed);
    };
    m_mapByPlies.swap(other.m_mapByPlies);
    std::swap(m_RootFields, other.m_RootFields);
    std::swap(m_RootId, other.m_RootId);
    std::swap(m_bEraseSuperseded, other.m_bEraseSuperseded);
    swapAtomic(m_bNoFiles, other.m_bNoFiles);
    swapAtomic(m_bStore3PlyItems, other.m_bStore3PlyItems);
    std::swap(m_Header, other.m_Header);
    m_vSolutionMoves.swap(other.m_vSolutionMoves);
    m_sSolvedProblemsFile.swap(other.m_sSolvedProblemsFile);
    m_sResultFile.swap(other.m_sResultFile);
    swapAtomic(m_nElementsIn, other.m_nElementsIn);
    swapAtomic(m_nDoubtfulCount, other.m_nDoubtfulCount);
    swapAtomic(m_nMemoryLimit, other.m_nMemoryLimit);
    swapAtomic(m_nUsableMemory, other.m_nUsableMemory);
    swapAtomic(m_nCapacity, other.m_nCapacity);
    std::swap(m_pOwner, other.m_pOwner);
}

template class TChessboardRegister<bool>;

// ---- TTemporaryChessboardRegister ----

template <int nKind>
TTemporaryChessboardRegister<nKind>::TTemporaryChessboardRegister()
{
    m_bNoFiles = 1;
}

template <int nKind>
TTemporaryChessboardRegister<nKind>::~TTemporaryChessboardRegister()
{
    m_Table.FreeBuckets();
}

template <int nKind>
bool TTemporaryChessboardRegister<nKind>::InsertLocked(uint16_t plies, const TChessboard& board, uint32_t hash,
                                                      bool bThereIsMate, TContradiction& contradiction,
                                                      bool bAlwaysCorrect)
{
    TRegisterValue* value = m_Table.Find(board.m_cFields, hash);
    if (!value) {
        TRegisterValue fresh{};
        (bThereIsMate ? fresh.MovesMate : fresh.MovesNoMate) = plies;
        m_Table.Add(board.m_cFields, hash, fresh);
        m_nItemCount.fetch_add(1, std::memory_order_relaxed);
        if (m_pOwnerCount)
            m_pOwnerCount->fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    if constexpr (nKind == 0) {
        // The shortest mate and the longest no-mate count.
        if (bThereIsMate) {
            if (value->MovesMate == 0 || value->MovesMate > plies)
                value->MovesMate = plies;
        } else if (value->MovesNoMate < plies) {
            value->MovesNoMate = plies;
        }
        if (value->MovesMate != 0 && value->MovesNoMate >= value->MovesMate) {
            // The item claims a mate and no mate for as many plies.
            if (bAlwaysCorrect || !IsSafeMode(board)) {
                // Quick mode: the mate wins.
                value->MovesNoMate = value->MovesMate >= 2 ? static_cast<uint16_t>(value->MovesMate - 2) : 0;
            } else if (g_ProgramOptions.CheckTempRegCoherency) {
                contradiction.m_bFound = true;
                contradiction.m_Value = *value;
            }
        }
    } else {
        // A sub-register keeps the largest value of each.
        if (bThereIsMate) {
            if (value->MovesMate < plies)
                value->MovesMate = plies;
        } else if (value->MovesNoMate < plies) {
            value->MovesNoMate = plies;
        }
    }
    return false;
}

template <int nKind>
bool TTemporaryChessboardRegister<nKind>::Insert(uint16_t plies, const TChessboard& board, bool bThereIsMate)
{
    return InsertChecked(plies, board, bThereIsMate, false);
}

template <int nKind>
void TTemporaryChessboardRegister<nKind>::InsertLoaded(uint16_t plies, const TChessboard& board, bool bThereIsMate)
{
    InsertChecked(plies, board, bThereIsMate, true);
}

template <int nKind>
bool TTemporaryChessboardRegister<nKind>::InsertChecked(uint16_t plies, const TChessboard& board, bool bThereIsMate,
                                                       bool bLoaded)
{
    if (plies <= 3 && m_bStore3PlyItems.load(std::memory_order_relaxed) == 0)
        return false;
    const uint32_t hash = TChessboard::CalculateHash(board);
    TContradiction contradiction;
    bool bAdded = false;
    m_Table.PrefetchBucket(hash);
    if constexpr (nKind == 0) {
        try {
            CRegisterTableLock::LockBucket<true> lock(m_TableLock, hash);
            if (!m_Table.IsSized())
                return false;
            bAdded = InsertLocked(plies, board, hash, bThereIsMate, contradiction, bLoaded);
        } catch (const std::bad_alloc&) {
            LogRegisterInfo("Exception caught in method TChessboardRegister::Insert", 0);
            if (TAggregatedTemporaryChessboardRegister* aggregated = AggregatedRegister())
                aggregated->EmptySomeDataWhenRegisterFull(false);
            return false;
        }
    } else {
        CRegisterTableLock::LockBucket<true> lock(m_TableLock, hash);
        if (!m_Table.IsSized())
            return false;
        bAdded = InsertLocked(plies, board, hash, bThereIsMate, contradiction, bLoaded);
    }
    // Reported once the lock is free, so the other threads are not held up by the box.
    if (contradiction.m_bFound) {
        std::string placement;
        board.GetFEN(placement, true);
        const std::string text = placement + "\n\nnMoves=" + std::to_string(plies) +
                                 ", bThereIsMate=" + (bThereIsMate ? "1" : "0") +
                                 "\nMovesMate=" + std::to_string(contradiction.m_Value.MovesMate) +
                                 ", MovesNoMate=" + std::to_string(contradiction.m_Value.MovesNoMate);
        // The same box in every user-interface language.
        ShowMessageBox(text, "Error", MESSAGE_BOX_OK);
    }
    return bAdded;
}

template <int nKind>
uint8_t TTemporaryChessboardRegister<nKind>::Lookup(uint16_t plies, const TChessboard& board, uint32_t hash) const
{
    return AnswerFromTable(m_Table, m_TableLock, board, hash,
                           [plies](const TRegisterValue* value) { return MateAnswer(value, plies); });
}

template <int nKind>
uint8_t TTemporaryChessboardRegister<nKind>::LookupMateFirst(uint16_t plies, const TChessboard& board, uint32_t hash) const
{
    return AnswerFromTable(m_Table, m_TableLock, board, hash,
                           [plies](const TRegisterValue* value) { return MateAnswer<true>(value, plies); });
}

template <int nKind>
uint8_t TTemporaryChessboardRegister<nKind>::LookupNoMate(uint16_t plies, const TChessboard& board, uint32_t hash) const
{
    return AnswerFromTable(m_Table, m_TableLock, board, hash, [plies](const TRegisterValue* value) {
        return IsNoMateKnown(value, plies) ? TEMPREG_NO_MATE : TEMPREG_NO_ENTRY;
    });
}

template <int nKind>
uint8_t TTemporaryChessboardRegister<nKind>::LookupInRange(uint16_t plies, uint16_t upper, const TChessboard& board,
                                                          uint32_t hash) const
{
    return AnswerFromTable(m_Table, m_TableLock, board, hash, [plies, upper](const TRegisterValue* value) {
        if (!value)
            return TEMPREG_NO_ENTRY;
        if (value->MovesNoMate != 0 && value->MovesNoMate >= plies)
            return TEMPREG_NO_MATE;
        if (value->MovesMate == 0)
            return TEMPREG_NO_ENTRY;
        if (value->MovesMate <= plies)
            return TEMPREG_MATE;
        if (value->MovesMate <= upper)
            return TEMPREG_MATE_IN_RANGE;
        return TEMPREG_NO_ENTRY;
    });
}

template <int nKind>
uint8_t TTemporaryChessboardRegister<nKind>::LookupDepth(uint16_t noMatePlies, uint16_t matePlies,
                                                        const TChessboard& board, uint32_t hash) const
{
    return AnswerFromTable(m_Table, m_TableLock, board, hash, [noMatePlies, matePlies](const TRegisterValue* value) {
        if (!value)
            return TEMPREG_NO_ENTRY;
        if (value->MovesNoMate != 0 && value->MovesNoMate >= noMatePlies)
            return TEMPREG_NO_MATE;
        if (value->MovesMate != 0 && value->MovesMate >= matePlies)
            return TEMPREG_MATE;
        return TEMPREG_NO_MATE;
    });
}

template <int nKind>
bool TTemporaryChessboardRegister<nKind>::FindMainTableItem(const TChessboard& board, uint16_t& movesMate,
                                                             uint16_t& movesNoMate) const
{
    const uint32_t hash = TChessboard::CalculateHash(board);
    m_Table.PrefetchBucket(hash);
    CRegisterTableLock::LockBucket<false> lock(m_TableLock, hash);
    const TRegisterValue* value = m_Table.Find(board.m_cFields, hash);
    if (!value)
        return false;
    movesMate = value->MovesMate;
    movesNoMate = value->MovesNoMate;
    return true;
}

template <int nKind>
void TTemporaryChessboardRegister<nKind>::Empty(bool bKeepArray, std::atomic<uint32_t>* ownerCounter, bool bNoRepaint)
{
    CRegisterTableLock::LockExclusive lock(m_TableLock, &m_Table);
    // The register's whole count is the one shown shrinking; m_nItemCount is set at the end.
    const uint32_t nItems = m_nItemCount.load(std::memory_order_relaxed);
    const uint32_t nTakenOff =
        m_Table.Empty(bKeepArray, m_pOwnerCount ? m_pOwnerCount : &m_nItemCount, ownerCounter, bNoRepaint);
    ClearEntries();
    m_nItemCount.store(0, std::memory_order_relaxed);
    // The rest is taken off once the items are gone.
    if (m_pOwnerCount)
        m_pOwnerCount->fetch_sub(nItems - nTakenOff, std::memory_order_relaxed);
}

template <int nKind>
bool TTemporaryChessboardRegister<nKind>::HandOverItems(TRegisterCombinedMap& spare)
{
    CRegisterTableLock::LockExclusive lock(m_TableLock, &m_Table);
    // An equal count keeps the stripes' bucket mask valid for the array taken on.
    if (!m_Table.IsSized() || spare.m_nBucketCount != m_Table.m_nBucketCount)
        return false;
    m_Table.Swap(spare);
    ClearEntries();
    CountOut(m_nItemCount.load(std::memory_order_relaxed));
    return true;
}

template class TTemporaryChessboardRegister<0>;
template class TTemporaryChessboardRegister<1>;

// ---- TAggregatedTemporaryChessboardRegister: life, inserts and look-ups ----

TAggregatedTemporaryChessboardRegister::TAggregatedTemporaryChessboardRegister()
    : m_nLastCleanUpTick(GetTickCount64() - 100) // the first clean-up is never skipped
{
    m_pOwnerCount = &m_nStoredCount;
}

TAggregatedTemporaryChessboardRegister::~TAggregatedTemporaryChessboardRegister()
{
    Clear(0, true);
}

uint32_t TAggregatedTemporaryChessboardRegister::GetElementsCount() const
{
    return m_nStoredCount.load(std::memory_order_relaxed) + m_nElementsIn.load(std::memory_order_relaxed);
}

void TAggregatedTemporaryChessboardRegister::InsertIntoSubregister(uint16_t plies, const TChessboard& board,
                                                                   uint32_t heuristics, uint32_t params)
{
    InsertResultIntoSubregister(plies, board, heuristics, params, true);
}

void TAggregatedTemporaryChessboardRegister::InsertResultIntoSubregister(uint16_t plies, const TChessboard& board,
                                                                         uint32_t heuristics, uint32_t params,
                                                                         bool bNoMate)
{
    // Full after the clean-up (it is skipped for a while after the last one): nothing is stored,
    // or every thread that reaches the full register meanwhile would store past its memory.
    if (!MakeRoomForInsert(false))
        return;
    if (bNoMate && plies == 3 && m_bStore3PlyItems.load(std::memory_order_relaxed) == 0)
        return;

    // Inserts into one sub-register run side by side: its table's stripes keep them apart, and
    // each counts the item it added (removals wait for m_Lock).
    const uint64_t key = HeuristicsKey(heuristics, params);
    try {
        {
            CSharedSpinLock::LockShared lock(m_Lock);
            auto it = m_mapSubregisters.find(key);
            if (it != m_mapSubregisters.end()) {
                if (it->second->Insert(plies, board, !bNoMate))
                    DoubtfulElementsIn.fetch_add(1, std::memory_order_relaxed);
                return;
            }
        }
        // The new register and its zeroed bucket array are made before m_Lock is taken: while it
        // is held exclusively, every look-up under heuristics waits.
        auto sub = std::make_unique<TTemporaryChessboardRegister<1>>();
        sub->m_pOwner = this;
        sub->m_pOwnerCount = &m_nStoredCount;
        sub->m_Table.Resize(m_nSubregisterBucketCount.load(std::memory_order_relaxed));
        CSharedSpinLock::LockExclusive lock(m_Lock);
        // Another thread may have made it meanwhile (this one goes after the lock).
        if (auto it = m_mapSubregisters.find(key); it != m_mapSubregisters.end()) {
            if (it->second->Insert(plies, board, !bNoMate))
                DoubtfulElementsIn.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        // The bucket count may have changed meanwhile; the walk that resized the others has
        // not seen this one.
        sub->m_Table.Resize(m_nSubregisterBucketCount.load(std::memory_order_relaxed));
        sub->m_TableLock.FollowBucketCount(sub->m_Table.m_nBucketCount);
        sub->Insert(plies, board, !bNoMate);
        TTemporaryChessboardRegister<1>* created = sub.get();
        m_nSubregisterKeyBits.fetch_or(SubregisterKeyBit(key), std::memory_order_relaxed);
        m_mapSubregisters.emplace(key, created);
        sub.release();
        DoubtfulElementsIn.fetch_add(created->m_nItemCount.load(std::memory_order_relaxed), std::memory_order_relaxed);
    } catch (const std::bad_alloc&) {
        if (m_nCapacity.load(std::memory_order_relaxed) != 0)
            EmptySomeDataWhenRegisterFull(false);
    }
}

[[gnu::always_inline]] inline uint8_t TAggregatedTemporaryChessboardRegister::LookupSubregister(
    uint16_t plies, const TChessboard& board, uint32_t hash, uint32_t heuristics, uint32_t params) const
{
    const uint64_t key = HeuristicsKey(heuristics, params);
    // Seen without its bit, the key had no sub-register when this look-up began.
    if ((m_nSubregisterKeyBits.load(std::memory_order_relaxed) & SubregisterKeyBit(key)) == 0)
        return TEMPREG_NO_ENTRY;
    return AskSubregister(plies, board, hash, key);
}

uint8_t TAggregatedTemporaryChessboardRegister::AskSubregister(uint16_t plies, const TChessboard& board, uint32_t hash,
                                                               uint64_t key) const
{
    CSharedSpinLock::LockShared lock(m_Lock);
    auto it = m_mapSubregisters.find(key);
    if (it == m_mapSubregisters.end())
        return TEMPREG_NO_ENTRY;
    const TTemporaryChessboardRegister<1>& sub = *it->second;
    // An empty bucket is seen without taking its stripe (a locked count in and out, and a read
    // of a line the writers write): many boards asked here have nothing stored under the key.
    if (sub.m_Table.IsBucketEmpty(hash))
        return TEMPREG_NO_ENTRY;
    // LookupNoMate in line: its call saved as many registers again as this one.
    return AnswerFromTable(sub.m_Table, sub.m_TableLock, board, hash, [plies](const TRegisterValue* value) {
        return IsNoMateKnown(value, plies) ? TEMPREG_NO_MATE_UNDER_HEURISTICS : TEMPREG_NO_ENTRY;
    });
}

template <bool bHint, class THeuristics>
[[gnu::always_inline]] inline uint8_t TAggregatedTemporaryChessboardRegister::AnswerWithHash(
    uint16_t plies, const TChessboard& board, uint32_t hash, THeuristics&& heuristics) const
{
    if constexpr (bHint)
        m_Table.PrefetchBucket(hash);
    uint8_t answer = TEMPREG_NO_ENTRY;
    bool bHeld;
    {
        CRegisterTableLock::TryLockBucketShared hold(m_TableLock, hash);
        bHeld = hold.IsHeld();
        if (bHeld)
            answer = MateAnswer(m_Table.Find(board.m_cFields, hash), plies);
    }
    const auto [nHeuristics, nParams] = heuristics();
    if (!bHeld)
        return AnswerWaiting(plies, board, hash, nHeuristics, nParams);
    if (answer != TEMPREG_NO_ENTRY)
        return answer;
    return LookupSubregister(plies, board, hash, nHeuristics, nParams);
}

uint8_t TAggregatedTemporaryChessboardRegister::AnswerWaiting(uint16_t plies, const TChessboard& board, uint32_t hash,
                                                              uint32_t heuristics, uint32_t params) const
{
    const uint8_t answer = AnswerFromTable(m_Table, m_TableLock, board, hash,
                                           [plies](const TRegisterValue* value) { return MateAnswer(value, plies); });
    if (answer != TEMPREG_NO_ENTRY)
        return answer;
    return LookupSubregister(plies, board, hash, heuristics, params);
}

uint8_t TAggregatedTemporaryChessboardRegister::IsMate(uint16_t plies, const TChessboard& board, uint32_t heuristics,
                                                       uint32_t params) const
{
    return AnswerWithHash<true>(plies, board, FieldsHash(board.m_cFields),
                                [heuristics, params] { return std::pair(heuristics, params); });
}

uint8_t TAggregatedTemporaryChessboardRegister::IsMateWithHash(uint16_t plies, const TChessboard& board, uint32_t hash,
                                                               uint32_t heuristics, uint32_t params) const
{
    return AnswerWithHash<false>(plies, board, hash, [heuristics, params] { return std::pair(heuristics, params); });
}

namespace {

// The board's look-up before its problem has a solving state: the one call there is to make it.
[[gnu::noinline, gnu::cold]] uint8_t LookUpMakingSolvingState(const TChessboard& board, uint16_t plies,
                                                               bool bNodeHeuristics)
{
    return board.m_pProblem->Solving().m_TemporaryRegister.IsMate(plies, board,
                                                                  bNodeHeuristics ? board.m_nSpecialHeuristics : 0,
                                                                  bNodeHeuristics ? board.m_nHeuristicParams : 0);
}

} // namespace

// Here, beside IsMate, so that the searches' most frequent look-up is one call: passed on to
// IsMate, it paid a second entry and the saved registers of the solving state's creation.
uint8_t TChessboard::LookUpTemporaryRegisterUnguarded(uint16_t plies, bool bNodeHeuristics) const
{
    const TProblemSolvingState* state = m_pProblem->FindSolvingState();
    if (!state)
        return LookUpMakingSolvingState(*this, plies, bNodeHeuristics);
    // The heuristics are read after the main table's look-up, so that they are not kept in
    // registers over it.
    return state->m_TemporaryRegister.AnswerWithHash<true>(plies, *this, FieldsHash(m_cFields), [this, bNodeHeuristics] {
        return std::pair(bNodeHeuristics ? m_nSpecialHeuristics : 0u, bNodeHeuristics ? m_nHeuristicParams : 0u);
    });
}

[[gnu::always_inline]] inline void TAggregatedTemporaryChessboardRegister::HintHashes(const TChessboard& board,
                                                                                     const uint32_t* hashes,
                                                                                     uint32_t n) const
{
    const uint64_t key = HeuristicsKey(board.m_nSpecialHeuristics, board.m_nHeuristicParams);
    if ((m_nSubregisterKeyBits.load(std::memory_order_relaxed) & SubregisterKeyBit(key)) == 0) {
        CRegisterTableLock::LockBucket<false> lock(m_TableLock, hashes[0]);
        m_Table.Prefetch(hashes, n);
        return;
    }
    // Both tables' bucket words first, then the blocks: the waits for the words of the two
    // overlap. One stripe of the main table keeps its array; the sub-register's array changes
    // only under the exclusive m_Lock, so it needs none of its own (a stripe taken is a locked
    // count in and out).
    CSharedSpinLock::LockShared outer(m_Lock);
    const auto it = m_mapSubregisters.find(key);
    const TTemporaryChessboardRegister<1>* sub = it == m_mapSubregisters.end() ? nullptr : it->second;
    CRegisterTableLock::LockBucket<false> lock(m_TableLock, hashes[0]);
    m_Table.PrefetchBuckets(hashes, n);
    if (sub)
        sub->m_Table.PrefetchBuckets(hashes, n);
    m_Table.PrefetchBlocks(hashes, n);
    if (sub)
        sub->m_Table.PrefetchBlocks(hashes, n);
}

void TAggregatedTemporaryChessboardRegister::PrefetchReplies(const TChessboard& board, const TMove* replies,
                                                             uint8_t count, uint32_t* hashes) const
{
    if (count != 0)
        PrefetchReplies(board, FieldsHash(board.m_cFields), replies, 0, count, hashes);
}

void TAggregatedTemporaryChessboardRegister::PrefetchReplies(const TChessboard& board, uint32_t boardHash,
                                                             const TMove* replies, uint8_t first, uint8_t end,
                                                             uint32_t* hashes) const
{
    if (first >= end)
        return;
    // A move off the board hints the board's own line: a wasted hint, like a castling's. A move
    // is read as one word and tested by one mask: its two fields read apart, or-ed and compared
    // were each widened twice over.
    static_assert(offsetof(TMove, m_cFrom) == 0 && offsetof(TMove, m_cTo) == 1, "the fields in the word's low bytes");
    for (uint32_t i = first; i < end; ++i) {
        uint32_t word;
        std::memcpy(&word, &replies[i], sizeof(word));
        const uint32_t from = word & 0xFF, to = (word >> 8) & 0xFF;
        hashes[i] = (word & 0xC0C0) == 0 ? HashAfterPlainMove(board, boardHash, from, to) : boardHash;
    }
    HintHashes(board, hashes + first, end - first);
}

void TAggregatedTemporaryChessboardRegister::PrefetchHashes(const TChessboard& board, const uint32_t* hashes,
                                                            uint32_t n) const
{
    HintHashes(board, hashes, n);
}

uint8_t TAggregatedTemporaryChessboardRegister::IsMateInRange(uint16_t plies, uint16_t upper, const TChessboard& board,
                                                              uint32_t heuristics, uint32_t params) const
{
    const uint32_t hash = FieldsHash(board.m_cFields);
    const uint8_t answer = LookupInRange(plies, upper, board, hash);
    if (answer != TEMPREG_NO_ENTRY)
        return answer;
    return LookupSubregister(plies, board, hash, heuristics, params);
}

int16_t TAggregatedTemporaryChessboardRegister::GetShortestMate(uint16_t plies, const TChessboard& board,
                                                                uint32_t heuristics, uint32_t params) const
{
    const int8_t answer = static_cast<int8_t>(IsMate(plies, board, heuristics, params));
    if (answer <= 0)
        return answer;
    if (plies <= 1)
        return static_cast<int16_t>(plies);
    const int16_t shorter = GetShortestMate(static_cast<uint16_t>(plies - 2), board, heuristics, params);
    return shorter > 0 ? shorter : static_cast<int16_t>(plies);
}

void TAggregatedTemporaryChessboardRegister::RepointSubregisters()
{
    for (auto& [key, sub] : m_mapSubregisters) {
        sub->m_pOwner = this;
        sub->m_pOwnerCount = &m_nStoredCount;
    }
}

void TAggregatedTemporaryChessboardRegister::SwapTemporaryParts(TAggregatedTemporaryChessboardRegister& other)
{
    m_mapSkipCounts.swap(other.m_mapSkipCounts);
    m_mapSubregisters.swap(other.m_mapSubregisters);
    m_nSubregisterKeyBits.store(other.m_nSubregisterKeyBits.exchange(m_nSubregisterKeyBits.load()));
    m_Table.Swap(other.m_Table);
    m_TableLock.SwapBucketMask(other.m_TableLock);
    DoubtfulElementsIn.store(other.DoubtfulElementsIn.exchange(DoubtfulElementsIn.load()));
    m_nItemCount.store(other.m_nItemCount.exchange(m_nItemCount.load()));
    m_nStoredCount.store(other.m_nStoredCount.exchange(m_nStoredCount.load()));
    // A sub-register logs through the register that holds it now.
    RepointSubregisters();
    other.RepointSubregisters();
}

void TAggregatedTemporaryChessboardRegister::Swap(TAggregatedTemporaryChessboardRegister& other)
{
    SwapBasePart(other);
    SwapTemporaryParts(other);
    std::swap(m_nLastCleanUpTick, other.m_nLastCleanUpTick);
    std::swap(m_pProblem, other.m_pProblem);
    m_nSubregisterBucketCount.store(other.m_nSubregisterBucketCount.exchange(m_nSubregisterBucketCount.load()));
}
