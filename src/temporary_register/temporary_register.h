// The registers of solved subproblems: the base record shared with the solved-problem
// register, the temporary register with its hash table, and the aggregated register a problem
// owns (a main part for proved results plus one sub-register per heuristics key for results
// that hold only under particular special heuristics).
#pragma once

#include "board/chessboard.h"
#include "board/locks.h"
#include "board/position_id.h"
#include "platform/critical_section.h"
#include "temporary_register/register_combined_map.h"
#include "temporary_register/register_item.h"
#include "temporary_register/register_table_lock.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class TChessProblem;
class TAggregatedTemporaryChessboardRegister;
class TTmpRegRecordSource;

// The program's version number, written into register entries and result-file headers.
constexpr uint16_t VERSION_NUMBER = 972;

// Answers of the look-ups, all for White to move and counted in plies.
constexpr uint8_t TEMPREG_NO_MATE = 0;      // no mate within the plies asked
constexpr uint8_t TEMPREG_MATE = 1;         // mate within the plies asked
constexpr uint8_t TEMPREG_MATE_IN_RANGE = 2; // mate longer than the plies asked, within the upper bound
constexpr uint8_t TEMPREG_NO_MATE_UNDER_HEURISTICS = 0xFF; // none found under the node's special heuristics
constexpr uint8_t TEMPREG_NO_ENTRY = 0xFE;  // unknown: search on
constexpr uint8_t TEMPREG_MATE_UNDER_HEURISTICS = 0xFD; // a mate found under a sub-register's heuristics

// Bucket counts of the registers' tables.
constexpr uint32_t REGISTER_BUCKETS_SMALL = 0x4000;
constexpr uint32_t REGISTER_BUCKETS_LARGE = 0x80000;

// The bucket count a register gets for a problem or sub-search of that many plies.
constexpr uint32_t RegisterBucketCountForPlies(uint16_t plies)
{
    return plies < 15 ? REGISTER_BUCKETS_SMALL : REGISTER_BUCKETS_LARGE;
}

// The weights of TChessboard::CalculateHash: the code on field i counts (i + 1)^2 times.
inline constexpr std::array<uint32_t, 64> FIELD_HASH_WEIGHTS = [] {
    std::array<uint32_t, 64> weights{};
    for (uint32_t i = 0; i < 64; ++i)
        weights[i] = (i + 1) * (i + 1);
    return weights;
}();

// The hash of the board after a plain move from one field to another, from the board's own
// hash: castling, en passant and promotions change further fields. The fields come as words:
// as bytes, each use widened them once more.
inline uint32_t HashAfterPlainMove(const TChessboard& board, uint32_t hash, uint32_t from, uint32_t to)
{
    const uint32_t fromWeight = FIELD_HASH_WEIGHTS[from], toWeight = FIELD_HASH_WEIGHTS[to];
    return hash + board.m_cFields[from] * (toWeight - fromWeight) - board.m_cFields[to] * toWeight;
}

// The move, made on the board, changes no field but its own two (no promotion, castling or en
// passant), so that HashAfterPlainMove gives the hash of the board after it. Of the moves the
// generators make, a king's step of two fields is a castling and a pawn's step off its file a
// capture, en passant where the target is empty: no files are taken apart. The move is read as
// one word, its fields and promotion tested by one mask.
inline bool IsPlainMove(const TChessboard& board, const TMove& move)
{
    static_assert(offsetof(TMove, m_cFrom) == 0 && offsetof(TMove, m_cTo) == 1 && offsetof(TMove, m_cPromotion) == 2,
                  "the fields and the promotion in the word's low bytes");
    uint32_t word;
    std::memcpy(&word, &move, sizeof(word));
    if ((word & (0xC0C0u | static_cast<uint32_t>(FIGURE_TYPE_MASK) << 16)) != 0)
        return false;
    const uint32_t from = word & 0xFF, to = (word >> 8) & 0xFF;
    const uint8_t type = board.m_cFields[from] & FIGURE_TYPE_MASK;
    const uint32_t step = to - from;
    if (type == FIGURE_KING)
        return step != 2 && step != 0u - 2;
    return type != FIGURE_PAWN || (step & 7) == 0 || board.m_cFields[to] != 0;
}

// The heuristics key: the special-heuristic bits low, the heuristic parameters high.
constexpr uint64_t HeuristicsKey(uint32_t specialHeuristics, uint32_t heuristicParams)
{
    return specialHeuristics | (static_cast<uint64_t>(heuristicParams) << 32);
}

// An entry of the solved-problem register (also its file form).
template <class TValue>
struct TSubproblemRegisterInfo {
    uint16_t m_shPlies;
    uint16_t m_shVersion;
    TMove m_Move;
    uint8_t m_bResult;
    uint8_t m_cReserved[3];
};
static_assert(sizeof(TSubproblemRegisterInfo<bool>) == 12);

// The header of a result file.
struct TSolvedProblemHeader {
    int16_t m_shPlies;
    uint8_t m_bResultStored;
    uint8_t m_bSolutionsStored;
    uint32_t m_nResultDate;
    uint32_t m_nResultTime;
    uint32_t m_nResultMilliseconds; // solving time
    uint32_t m_nResultVersion;
    uint32_t m_nKeyMoveStored;
    uint8_t m_cKeyMove[3];
    uint8_t m_cReserved;
    uint32_t m_nSolutionsDate;
    uint32_t m_nSolutionsTime;
    uint32_t m_nSolutionsMilliseconds;
    uint32_t m_nSolutionsVersion;
    int32_t m_nSolutionCount;
};
static_assert(sizeof(TSolvedProblemHeader) == 48);

// Serialises the clean-up runs of every register of the process.
extern CCriticalSection g_csRegisterCleanUp;

template <class TValue>
class TChessboardRegister {
public:
    using TEntryMap = std::map<TChessboardRegisterItem, TSubproblemRegisterInfo<TValue>>;

    std::map<uint16_t, TEntryMap> m_mapByPlies; // used by the solved-problem register only
    uint8_t m_RootFields[64] = {};
    TChessboardId m_RootId = {}; // of the root whose files are loaded (names them)
    uint8_t m_bEraseSuperseded = 1;
    std::atomic<uint8_t> m_bNoFiles{0}; // the window may set it while a solve runs
    std::atomic<uint8_t> m_bStore3PlyItems{1}; // results of 3 plies or fewer are stored
    TSolvedProblemHeader m_Header = {};
    std::vector<uint32_t> m_vSolutionMoves;
    std::string m_sSolvedProblemsFile;
    std::string m_sResultFile;
    std::atomic<uint32_t> m_nElementsIn{0};
    std::atomic<uint32_t> m_nDoubtfulCount{0};
    mutable CSharedSpinLock m_Lock;
    // Read without a lock by the searches' capacity checks.
    std::atomic<uint64_t> m_nMemoryLimit{0};   // bytes
    std::atomic<uint64_t> m_nUsableMemory{0};  // bytes
    std::atomic<uint32_t> m_nCapacity{0};      // items
    TAggregatedTemporaryChessboardRegister* m_pOwner = nullptr; // the aggregated owner of a sub-register

    TChessboardRegister();
    TChessboardRegister(const TChessboardRegister&) = delete;
    TChessboardRegister& operator=(const TChessboardRegister&) = delete;

    virtual uint32_t GetElementsCount() const { return m_nElementsIn.load(std::memory_order_relaxed); }
    virtual uint32_t GetDoubtfulElementsCount() const { return m_nDoubtfulCount.load(std::memory_order_relaxed); }
    virtual uint32_t RemoveUnusedDoubtful() { return 0; }
    virtual ~TChessboardRegister() = default;

    // Limit, usable memory and capacity from the register's share of the physical memory.
    void SetMemoryLimit();
    void ClearEntries();
    // A register-log message, written by the aggregated register this one belongs to.
    void LogRegisterInfo(const char* message, int32_t a);
    // Loads the solved-problem files of the root board's position, unless its fields are the
    // ones loaded last.
    void LoadSolvedProblems(const TChessboard& rootBoard);
    // LoadSolvedProblems ran for this position.
    bool IsLoadedFor(const TChessboard& rootBoard) const
    {
        return !m_sResultFile.empty() && std::memcmp(m_RootFields, rootBoard.m_cFields, sizeof(m_RootFields)) == 0;
    }

    // Mate-task entries (White to move, odd plies): whether White mates within the plies.
    // An entry already known changes nothing; one that contradicts what is known throws the
    // incoherence text. A shorter mate erases the longer ones of the item, a longer no-mate the
    // shorter ones. With bSave the solved-problem file is written anew.
    void Insert(uint16_t plies, const TChessboardRegisterItem& item, bool bResult, const TMove* move, bool bSave);
    // Defence entries (Black to move, even plies): whether Black's defence holds for the plies.
    void InsertDefence(uint16_t plies, const TChessboardRegisterItem& item, bool bResult, const TMove* move,
                       bool bSave);
    // 1, 0 or REGISTER_UNKNOWN; FindDefence also gives the move of a deciding entry.
    uint8_t Find(uint16_t plies, const TChessboardRegisterItem& item) const;
    uint8_t FindDefence(uint16_t plies, const TChessboardRegisterItem& item, TMove* outMove) const;
    // Writes every entry to the solved-problem file (the old file becomes its ".BAK"); false
    // when the register uses no files or the file could not be written.
    bool SaveSolvedProblems();
    // Reads the result file into the header and the solution moves; false when there is none or
    // it is cut short.
    bool LoadResultFile();
    TSolvedProblemHeader* GetStoredResultHeader() { return &m_Header; }

    // The solved-result file: its stored first-solution and all-solutions results. A stored key
    // answers for its plies and more, a stored "no solution" for its plies and fewer; results
    // whose moves are not moves on the board were dropped on loading. Negative plies: whether
    // anything is stored.
    bool HasStoredResult(int16_t plies) const;
    bool HasStoredSolutions(int16_t plies) const;
    // Stores a first-solution result (key move or null for "no solution") and writes the file;
    // a key move equal to the stored one leaves everything as it is. Returns what
    // WriteResultFile returns (empty when nothing was to be written).
    std::string SaveSingleSolutionResult(const TMove* keyMove, int16_t plies, uint32_t milliseconds);
    // Stores an all-solutions result and writes the file; the first-solution part stays.
    std::string SaveAllSolutionsResult(const std::vector<TMove>& keyMoves, int16_t plies, uint32_t milliseconds);
    // Writes the header and the key moves to the result file: the new file is written beside
    // the old one and takes its name, the old one kept as its ".BAK". Empty when written (or
    // when no result file was named yet); else why nothing was written: the register uses no
    // files, or the write failed, naming the file (the old file then stays).
    std::string WriteResultFile();

protected:
    // The aggregated register that logs and cleans up for this one; null when none.
    virtual TAggregatedTemporaryChessboardRegister* AggregatedRegister() { return m_pOwner; }
    void SwapBasePart(TChessboardRegister& other);

private:
    // Insert and InsertDefence: odd or even depths.
    void InsertEntry(uint16_t plies, const TChessboardRegisterItem& item, bool bResult, const TMove* move, bool bSave,
                     bool bDefence);
    uint8_t FindEntry(uint16_t plies, const TChessboardRegisterItem& item, TMove* outMove, bool bDefence) const;
    void ReadSolvedProblemsFile();
};

// The solved-problem register's answer for a position it knows nothing of.
constexpr uint8_t REGISTER_UNKNOWN = 254;

// nKind 0: the main part of an aggregated register (a mate keeps the shortest length, and a
// contradiction is corrected or reported); 1: a sub-register (both values keep the largest).
template <int nKind>
class TTemporaryChessboardRegister : public TChessboardRegister<bool> {
public:
    TRegisterCombinedMap m_Table;
    // Its own line: written by every new item, while every look-up reads the table's fields.
    alignas(64) std::atomic<uint32_t> m_nItemCount{0};
    // The whole count of the aggregated register these items belong to (null for none), changed
    // with m_nItemCount under the same lock: the parts' counts summed, each read at another
    // moment, were off by whole parts when a clean-up emptied one and the other filled between
    // the reads.
    std::atomic<uint32_t>* m_pOwnerCount = nullptr;
    mutable CRegisterTableLock m_TableLock;

    TTemporaryChessboardRegister();
    ~TTemporaryChessboardRegister() override;

    uint32_t GetElementsCount() const override { return m_nItemCount.load(std::memory_order_relaxed); }
    // Takes n removed items off m_nItemCount and the owner's count.
    void CountOut(uint32_t n)
    {
        m_nItemCount.fetch_sub(n, std::memory_order_relaxed);
        if (m_pOwnerCount)
            m_pOwnerCount->fetch_sub(n, std::memory_order_relaxed);
    }

    // Stores a result for White to move with plies left. The searches call it only after the
    // capacity check (see EmptySomeDataWhenRegisterFull). An allocation failure is logged and
    // starts a clean-up in the main part; a sub-register passes it on to its caller. True when
    // a new item was stored.
    bool Insert(uint16_t plies, const TChessboard& board, bool bThereIsMate);
    // Insert for a result read from a file: a contradiction is always corrected as in quick
    // mode and never reported.
    void InsertLoaded(uint16_t plies, const TChessboard& board, bool bThereIsMate);

    // Look-ups of the table, hash = TChessboard::CalculateHash(board); 254 = unknown.
    uint8_t Lookup(uint16_t plies, const TChessboard& board, uint32_t hash) const;
    uint8_t LookupNoMate(uint16_t plies, const TChessboard& board, uint32_t hash) const;
    // Lookup with the stored mate read before the stored no-mate: the near-leaf searches take
    // an item that holds both (a contradiction kept in safe mode) as a mate.
    uint8_t LookupMateFirst(uint16_t plies, const TChessboard& board, uint32_t hash) const;
    uint8_t LookupInRange(uint16_t plies, uint16_t upper, const TChessboard& board, uint32_t hash) const;
    uint8_t LookupDepth(uint16_t noMatePlies, uint16_t matePlies, const TChessboard& board, uint32_t hash) const;
    // The board's item of the main table as stored (0 = nothing stored); false without an item.
    bool FindMainTableItem(const TChessboard& board, uint16_t& movesMate, uint16_t& movesNoMate) const;

    // Removes every item; ownerCounter (when given) shrinks along during long runs.
    void Empty(bool bKeepArray, std::atomic<uint32_t>* ownerCounter, bool bNoRepaint);
    // Empty(true, ...) without destroying anything: the items go over to spare, an empty table
    // of the same bucket count, whose zeroed array the register takes on. False, with nothing
    // changed, when the bucket counts differ. The caller destroys the items with spare, once the
    // locks its look-ups wait for are free.
    bool HandOverItems(TRegisterCombinedMap& spare);

private:
    // What an insert in safe mode has to report, noted under the table lock.
    struct TContradiction {
        bool m_bFound = false;
        TRegisterValue m_Value{};
    };
    bool InsertLocked(uint16_t plies, const TChessboard& board, uint32_t hash, bool bThereIsMate,
                      TContradiction& contradiction, bool bAlwaysCorrect);
    bool InsertChecked(uint16_t plies, const TChessboard& board, bool bThereIsMate, bool bLoaded);
};

extern template class TChessboardRegister<bool>;
extern template class TTemporaryChessboardRegister<0>;
extern template class TTemporaryChessboardRegister<1>;

// The sub-registers of an aggregated register by heuristics key, in key order: a sorted flat
// array, so that a look-up reads the few keys of a solve from one or two lines where a tree
// walked its nodes. The interface is the part of std::map's that its users need.
class TSubregisterTable {
public:
    using TEntry = std::pair<uint64_t, TTemporaryChessboardRegister<1>*>;
    using iterator = std::vector<TEntry>::iterator;
    using const_iterator = std::vector<TEntry>::const_iterator;

    iterator begin() { return m_vEntries.begin(); }
    iterator end() { return m_vEntries.end(); }
    const_iterator begin() const { return m_vEntries.begin(); }
    const_iterator end() const { return m_vEntries.end(); }
    size_t size() const { return m_vEntries.size(); }
    bool empty() const { return m_vEntries.empty(); }

    iterator find(uint64_t key) { return m_vEntries.begin() + (std::as_const(*this).find(key) - m_vEntries.cbegin()); }
    const_iterator find(uint64_t key) const
    {
        const const_iterator it = LowerBound(key);
        return it != m_vEntries.end() && it->first == key ? it : m_vEntries.end();
    }
    size_t count(uint64_t key) const { return find(key) != m_vEntries.end() ? 1 : 0; }
    // The key's sub-register; throws std::out_of_range when there is none.
    TTemporaryChessboardRegister<1>* at(uint64_t key) const
    {
        const const_iterator it = find(key);
        if (it == m_vEntries.end())
            throw std::out_of_range("TSubregisterTable::at");
        return it->second;
    }
    // Adds a key that is not in the table yet.
    void emplace(uint64_t key, TTemporaryChessboardRegister<1>* sub) { m_vEntries.insert(LowerBound(key), {key, sub}); }
    void clear() { m_vEntries.clear(); }
    void swap(TSubregisterTable& other) { m_vEntries.swap(other.m_vEntries); }

private:
    // A scan, not a halving search: a solve has a handful of keys, mostly one or two.
    const_iterator LowerBound(uint64_t key) const
    {
        const_iterator it = m_vEntries.begin();
        while (it != m_vEntries.end() && it->first < key)
            ++it;
        return it;
    }

    std::vector<TEntry> m_vEntries;
};

class TAggregatedTemporaryChessboardRegister : public TTemporaryChessboardRegister<0> {
public:
    TSubregisterTable m_mapSubregisters; // owned
    // A sub-register's bucket array is set, swapped or freed only under m_Lock held exclusively,
    // so the look-ups read its bucket words under the shared m_Lock without taking a stripe.
    // SubregisterKeyBit of every key in m_mapSubregisters (and maybe of keys gone since): set
    // before a sub-register is added and cleared with the map, under m_Lock held exclusively.
    // Read without the lock: a look-up whose key has no bit here has no sub-register to ask,
    // and most look-ups under heuristics that stored nothing end there.
    std::atomic<uint64_t> m_nSubregisterKeyBits{0};
    // The items of all sub-registers. Its own line: written by every new sub-register item,
    // while every look-up reads the map beside it.
    alignas(64) std::atomic<uint32_t> DoubtfulElementsIn{0};
    // The items of the main table and of all sub-registers, one value (see m_pOwnerCount): what
    // GetElementsCount and so every capacity check reads. Its own line: every new item of
    // either part writes it.
    alignas(64) std::atomic<uint32_t> m_nStoredCount{0};
    std::map<uint64_t, int32_t> m_mapSkipCounts;
    // Calls of RemoveDoubtful (and of its use by the clean-up) that emptied results, and those
    // that a pending skip turned into nothing: a pass whose workers share a key must never
    // empty it while one of them still searches under it.
    std::atomic<uint64_t> m_nDoubtfulRemovals{0};
    std::atomic<uint64_t> m_nDoubtfulRemovalsSkipped{0};
    CCriticalSection m_csLog;
    uint64_t m_nLastCleanUpTick;
    TChessProblem* m_pProblem = nullptr;
    std::atomic<uint32_t> m_nSubregisterBucketCount{0};

    TAggregatedTemporaryChessboardRegister();
    ~TAggregatedTemporaryChessboardRegister() override;

    uint32_t GetElementsCount() const override;
    uint32_t GetDoubtfulElementsCount() const override { return DoubtfulElementsIn.load(std::memory_order_relaxed); }
    uint32_t RemoveUnusedDoubtful() override;

    // A heuristics key's bit in m_nSubregisterKeyBits: six bits of the key, well mixed.
    static uint64_t SubregisterKeyBit(uint64_t key) { return 1ull << ((key * 0x9E3779B97F4A7C15ull) >> 58); }

    // A no-mate found under the given special heuristics. Both store nothing while the register
    // is still full after the clean-up.
    void InsertIntoSubregister(uint16_t plies, const TChessboard& board, uint32_t heuristics, uint32_t params);
    void InsertResultIntoSubregister(uint16_t plies, const TChessboard& board, uint32_t heuristics, uint32_t params,
                                     bool bNoMate);

    // 1 mate within plies, 0 no mate within plies, 0xFF no mate found for plies under these
    // heuristics, 0xFE unknown.
    uint8_t IsMate(uint16_t plies, const TChessboard& board, uint32_t heuristics, uint32_t params) const;
    // IsMate with the board's hash (TChessboard::CalculateHash) already known, and its bucket
    // hinted already (PrefetchReplies): no hint of its own.
    uint8_t IsMateWithHash(uint16_t plies, const TChessboard& board, uint32_t hash, uint32_t heuristics,
                           uint32_t params) const;
    // Hints for the look-ups of Black's replies to the board that are to come: the lines of the
    // positions after them in the main table and in the sub-register of the board's heuristics
    // (a reply the main table does not answer is asked there next). Castling, en passant and
    // promotions are taken as plain moves, so their hints miss. hashes[i] gets the hash hinted
    // for replies[i]: the hash after it where IsPlainMove(board, replies[i]), for IsMateWithHash.
    void PrefetchReplies(const TChessboard& board, const TMove* replies, uint8_t count, uint32_t* hashes) const;
    // The same for replies[first, end) only, boardHash the board's TChessboard::CalculateHash:
    // a walk that mostly ends at its first replies asks for the others once it gets to them.
    void PrefetchReplies(const TChessboard& board, uint32_t boardHash, const TMove* replies, uint8_t first, uint8_t end,
                         uint32_t* hashes) const;
    // The hints of PrefetchReplies for the positions of the given hashes (n > 0), reached from
    // the board by Black's replies: the sub-register asked is that of the board's heuristics.
    void PrefetchHashes(const TChessboard& board, const uint32_t* hashes, uint32_t n) const;
    // As IsMate, and 2 for a known mate longer than plies but within upper.
    uint8_t IsMateInRange(uint16_t plies, uint16_t upper, const TChessboard& board, uint32_t heuristics,
                          uint32_t params) const;
    // The shortest of plies, plies - 2, ... for which a mate is known; else IsMate's answer
    // as a signed number (0, -1, -2).
    int16_t GetShortestMate(uint16_t plies, const TChessboard& board, uint32_t heuristics, uint32_t params) const;

    void Swap(TAggregatedTemporaryChessboardRegister& other);
    void SwapTemporaryParts(TAggregatedTemporaryChessboardRegister& other);

    // Clean-up when full: bNearlyFull asks for room because worker threads could not start.
    void EmptySomeDataWhenRegisterFull(bool bNearlyFull);
    // The capacity check before a store: when the element count has reached the capacity, the
    // clean-up (not nearly full) runs first; true when there is room then. An unsized register
    // (capacity 0) has none and is cleaned up only with bCleanUpUnsized.
    bool MakeRoomForInsert(bool bCleanUpUnsized);
    // The same check on the main table's own items, for a mate stored there.
    bool MakeRoomInMainTable();
    uint32_t RemoveNMovers(uint16_t n);
    uint32_t RemoveDoubtful(uint32_t heuristics, uint32_t params);
    void SkipNextRemoveDoubtful(uint32_t heuristics, uint32_t params);
    // mode 0: empty the main part and delete the sub-registers; 255: the sub-registers only.
    void Clear(uint8_t mode, bool bNoRepaint);
    void ClearMainPart(bool bKeepArray, bool bNoRepaint);
    void SetBucketCount(uint32_t count);

    void LogRegisterInfo(const char* message, int32_t a, int32_t b);
    using TChessboardRegister<bool>::LogRegisterInfo;

    // The .tmpReg image: for the levels topLevel, topLevel - 2, ... >= 1 a section of the main
    // table (key 0) and one of each sub-register, each a 12-byte marker and the 68-byte records
    // of that level. True when everything was written; false when the byte limit stopped it,
    // with the level being written. Write failures throw a text.
    bool SaveLevels(std::FILE* file, uint64_t byteLimit, uint64_t& bytesWritten, uint16_t topLevel,
                    uint16_t& levelReached);
    // The same image in a buffer of byteLimit bytes, which is never written past.
    bool SaveLevelsToBuffer(uint8_t* buffer, uint64_t byteLimit, uint64_t& bytesWritten, uint16_t topLevel,
                            uint16_t& levelReached);
    bool SaveExact(std::FILE* file, uint64_t byteLimit, uint64_t& bytesWritten, uint16_t level);
    // Adds the records of a .tmpReg file (plain or LZ4-packed) opened for binary reading; false
    // when invalid records were met (they are skipped or stored as the file has them). Read
    // failures throw a text. LoadAndLog also writes TmpRegLoad.log and the unpacked image.
    bool Load(std::FILE* file, uint32_t bucketCount, uint64_t fileLength);
    bool LoadAndLog(std::FILE* file, uint32_t bucketCount, uint64_t fileLength);

protected:
    TAggregatedTemporaryChessboardRegister* AggregatedRegister() override { return this; }

private:
    template <class TSink>
    bool WriteLevel(TSink& sink, uint64_t byteLimit, uint64_t& bytesWritten, uint16_t level);
    bool LoadFile(std::FILE* file, uint32_t bucketCount, uint64_t fileLength, bool bLog);
    bool LoadRecords(TTmpRegRecordSource& source, bool bLog);
    void StoreLoadedResult(uint16_t plies, const TChessboard& board, uint64_t key, bool bMate);
    uint32_t RemoveDoubtfulKey(uint64_t key);
    // RemoveDoubtfulKey would change nothing: the key's skip count is there and 0, and its
    // sub-register is missing or empty. Asked under the shared m_Lock, so that the workers
    // catching up to a relaxation step do not wait for every look-up to leave.
    bool IsRemovalIdle(uint64_t key) const;
    uint32_t FreeRoom() const;
    void RepointSubregisters();
    // The sub-register part of IsMate and IsMateInRange. Only it holds m_Lock: the main table
    // has its stripes, and a look-up answered there is not held up by a removal of doubtful
    // results, which empties a sub-register under the exclusive m_Lock.
    uint8_t LookupSubregister(uint16_t plies, const TChessboard& board, uint32_t hash, uint32_t heuristics,
                              uint32_t params) const;
    // PrefetchHashes' work, in line in temporary_register.cpp for it and PrefetchReplies.
    void HintHashes(const TChessboard& board, const uint32_t* hashes, uint32_t n) const;
    // LookupSubregister once the key's bit is seen: the sub-register's answer under m_Lock.
    uint8_t AskSubregister(uint16_t plies, const TChessboard& board, uint32_t hash, uint64_t key) const;
    // IsMateWithHash's work, written once for it and IsMate, and in line in temporary_register.cpp
    // only: the board's own look-up, defined there, does it without the call of IsMate.
    // heuristics() gives the special heuristics and their parameters, asked for only after the
    // main table. Its own path calls nothing but in its last step, so it keeps no value over
    // a call and saves few registers: a stripe held by a writer sends it to AnswerWaiting.
    // bHint: the bucket word is asked for first, unless the caller did so earlier.
    template <bool bHint, class THeuristics>
    uint8_t AnswerWithHash(uint16_t plies, const TChessboard& board, uint32_t hash, THeuristics&& heuristics) const;
    // AnswerWithHash with a wait for the stripe.
    uint8_t AnswerWaiting(uint16_t plies, const TChessboard& board, uint32_t hash, uint32_t heuristics,
                          uint32_t params) const;
    friend uint8_t TChessboard::LookUpTemporaryRegisterUnguarded(uint16_t plies, bool bNodeHeuristics) const;
};
