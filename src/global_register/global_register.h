// The global register of precalculated endgame data: one TGlobalRegister per position type
// (a set of men besides the two kings), loaded on demand from its data files, and the one
// container that owns them under a memory quota.
#pragma once

#include "packing/combination_index.h"
#include "platform/critical_section.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class TChessboard;
template <int N>
struct TFieldSetOf;
using TSmallFieldSet = TFieldSetOf<23>;
using TFieldSet = TFieldSetOf<64>;
namespace RandomAccessLZWBuffer {
class CRandomAccessPackedBufferBase;
}
using RandomAccessLZWBuffer::CRandomAccessPackedBufferBase;

// Answers of IsMateByIndex, in plies from a White-to-move position (mate in n = 2n - 1).
constexpr uint16_t GLOBREG_NO_MATE = 0;
constexpr uint16_t GLOBREG_UNKNOWN = 0xFFFF;

// Flag bits of a data file's first byte (and of a packed image's flags field).
constexpr uint8_t PRECALC_FLAG_PAWNS48 = 0x01;
constexpr uint8_t PRECALC_FLAG_COMBINATIONS = 0x02;
constexpr uint8_t PRECALC_FLAG_TWO_BYTE_ENTRIES = 0x04;

// Where a register's data are held.
constexpr uint8_t BUFFER_KIND_PLAIN = 0;
constexpr uint8_t BUFFER_KIND_RUN_LENGTH = 1;
constexpr uint8_t BUFFER_KIND_LZW = 2;

// Kinds of data file names (GetDataFileName).
constexpr int DATA_FILE_PLAIN = 0;
constexpr int DATA_FILE_LZ4 = 1;
constexpr int DATA_FILE_PACKED_LZW = 2;
constexpr int DATA_FILE_PACKED_LZ4 = 3;

// Indexes per block of a run-length image.
constexpr uint64_t RUN_LENGTH_BLOCK = 2048;

// ---- Position types ----
// The letters of the men by signature code - 1.
constexpr char POSITION_TYPE_LETTERS[] = "QRBNPqrbnpXx";
// The position-type name of a register key; false (and an empty name) when the key holds a
// digit that names no letter, as the odd keys of custom types do.
bool DecodeRegisterKey(uint64_t key, std::string& name);
// The ".idx" cache: the largest stored value and its indexes; false for a damaged image.
// Indexes must lie in 1 .. positionCount - 1 and the value must not be negative.
bool ParseMaxMateIndexCache(const uint8_t* data, size_t size, uint64_t positionCount, int16_t& value,
                            std::set<uint64_t>& indexes);
// The name for status lists: the decoded name, or "#" and the key in hexadecimal.
std::string RegisterKeyToText(uint64_t key);
// The type without the first occurrence of the letter; throws std::runtime_error when absent.
std::string RemoveFromPosType(const std::string& type, char letter);
// The letter position whose removal turns type into other, or -1; throws std::runtime_error
// unless type is exactly one letter longer.
int64_t GetIndexToRemoveToObtainOtherPosType(const std::string& type, const std::string& other);
// Black letters followed by "_", so that names stay apart on case-blind file systems.
std::string PosTypeToFileName(const std::string& type);
// (end of position types)

class TGlobalRegister {
public:
    std::wstring m_wsFileName; // an explicit data file relative to the current directory; empty for container registers
    std::string m_sPosType;
    uint64_t m_nKey = 0;
    bool m_bIsPawnLetter[8] = {};
    uint64_t m_nStrides[8] = {};
    bool m_bLoaded = false;
    bool m_bHasPawns = false;
    bool m_bPawns48 = true;
    bool m_bAnyFigureLetter = false;
    bool m_bCombinationIndex = false;
    // Per letter position: the combination object of the run of equal letters starting there.
    std::vector<std::unique_ptr<CMappingCombinationIndexIntoSetBase>> m_vCombinationMappings;
    std::vector<uint8_t> m_vRunLengths;
    std::vector<uint64_t> m_vCombinationCounts;
    std::FILE* m_pDataFile = nullptr; // entries read on demand
    bool m_bTwoBitData = false;
    std::FILE* m_pDetailsFile = nullptr; // open for update with two-bit data
    CCriticalSection m_csGeneration{2000};
    CCriticalSection m_csVerification;
    uint8_t m_cEntrySize = 1;
    uint8_t m_cBufferKind = BUFFER_KIND_PLAIN;
    uint32_t m_nRunLengthImageSize = 0;
    CRandomAccessPackedBufferBase* m_pPackedBuffer = nullptr;
    uint8_t* m_pData = nullptr; // malloc'd; plain array, two-bit array or run-length image
    uint64_t m_nDataSize = 0;   // bytes held at m_pData
    // Custom types: the fixed fields, and per field 255 when fixed, else its rank among the
    // fields that are not.
    std::set<uint8_t> m_setFixedFields;
    uint8_t m_cFieldMap[64] = {};

    TGlobalRegister() = default;
    // The register of a standard position type, its name decoded from the key.
    explicit TGlobalRegister(uint64_t key);
    // The register of a custom type: its name made from the board and its fixed fields.
    TGlobalRegister(uint64_t key, const TChessboard& board, const std::set<uint8_t>& fixedFields);
    TGlobalRegister(const TGlobalRegister&) = delete;
    TGlobalRegister& operator=(const TGlobalRegister&) = delete;
    virtual ~TGlobalRegister();

    bool IsLoaded() const { return m_bLoaded; }
    bool IsReadFromDisk() const { return m_pDataFile != nullptr; }
    bool IsPacked() const { return m_cBufferKind != BUFFER_KIND_PLAIN; }
    // The packed buffer, or null when the data are not held packed.
    CRandomAccessPackedBufferBase* GetPackedBuffer() const { return m_pPackedBuffer; }

    // ---- Position types and indexes ----
    // A custom type (fixed fields, a name with "+" groups).
    bool IsCustom() const;
    uint8_t GetMenCount() const;
    bool HasRepeatedFigureLetter() const;
    uint64_t GetPositionCount() const;
    uint64_t GetIndexWithoutPawns(const TChessboard& board) const;
    uint64_t GetIndexWithPawns(const TChessboard& board) const;
    void ComputeIndexStrides(uint64_t* strides) const;
    bool CreateCombinationMappings();
    // Custom types: the index of the movable men, and the field of the man of a letter
    // position of the name (255 when there is none).
    uint64_t GetCustomIndex(const TChessboard& board) const;
    uint8_t FindCustomFigureField(const TChessboard& board, size_t letterPosition) const;

    // ---- Index to position ----
    // The position of an index written into a board of the same material (fields, king
    // coordinates; the position decoders also the white figure lists); false when the index
    // is no position. The field decoders also take custom types.
    bool GetPositionByIndexWithPawns(uint64_t index, TChessboard* board) const;
    bool GetPositionByIndexWithoutPawns(uint64_t index, TChessboard* board) const;
    bool GetFieldsByIndexWithPawns(uint64_t index, TChessboard* board) const;
    bool GetFieldsByIndexWithoutPawns(uint64_t index, TChessboard* board) const;
    // The men of a custom type's fixed part; false when there is none or a field is taken.
    bool PlaceFixedMen(uint8_t* fields, TFieldSet& placed) const;
    // The stored answer of an index as IsMateByIndex gives it for a board.
    uint16_t IsMateByIndexValue(uint64_t index) const;

    // ---- Longest-mate positions ----
    // Indexes holding the type's largest stored value (at most limit of them) and that value.
    uint16_t CollectMaxMateIndexes(std::set<uint64_t>& out, uint32_t limit, bool bUseCache);
    int16_t LoadMaxMateIndexCache(std::set<uint64_t>& out) const;
    bool SaveMaxMateIndexCache(int16_t value, const std::set<uint64_t>& indexes) const;
    std::string GetMaxMateIndexCachePath() const;
    int16_t GetNextMaxMateIndex(TChessboard* board);
    int16_t GetPreviousMaxMateIndex(TChessboard* board);

    // ---- Data files and loading ----
    std::string GetDataFileName(int kind, bool bDetails, bool bPrecalcPath) const;
    bool Load(bool bToolMode, bool bQuickerMate);
    bool LoadLZ4File(const std::string& path);
    bool LoadPackedLZWFile(const std::string& path, bool bOnDemand, bool bNoQuota);
    void OfferRecompression(const std::string& path, int level);
    bool SaveRunLengthImage(const std::string& path);
    uint64_t GetMemoryUsed() const;

    // ---- Look-up ----
    // 0 no mate, 2n - 1 plies, 0xFFFF unknown (two-bit data: the raw value 0..3).
    uint16_t IsMateByIndex(const TChessboard& board) const;
    void SetMateByIndex(uint64_t index, uint16_t value);

private:
    // The fields of the men, letter by letter (255 for a man not found), and the king fields.
    void CollectFields(const TChessboard& board, uint8_t* fields) const;
    template <bool bWithPawns, bool bFigureLists>
    bool DecodeStandardIndex(uint64_t index, TChessboard* board) const;
    bool DecodeCustomIndex(uint64_t index, TChessboard* board) const;
    bool DecodeFields(uint64_t index, TChessboard* board) const;
    // Whether one position is kept under several indexes (equal men without combinations).
    bool AddsFirstIndexOfPosition(uint64_t index, std::set<std::string>& seen) const;
    uint64_t CombineFields(const uint8_t* fields, uint64_t blackKing, uint64_t whiteKingPlace, uint64_t kingPlaces) const;
    void SortRuns(uint8_t* fields) const;
    size_t LetterCount() const;
    // The letters before the first "+" and whether the name has one, taken by the constructors:
    // every index computation asks.
    void NoteNameShape();
    size_t m_nLetterCount = 0;
    bool m_bPlusInName = false;

    bool LoadPlainFile(const std::string& path, bool bToolMode, bool bDeferred);
    bool OpenOnDemand(const std::string& path);
    bool ReadFlagByte(const std::string& path, uint8_t& flags) const;
    bool ApplyDataFileFlags(uint8_t flags, bool bReadable);
    void ReleaseData();
    uint16_t ReadFromDisk(uint64_t index) const;
    uint16_t ReadRunLengthImage(uint64_t index) const;
    bool FindAndLoadPackedLZW(bool bDeferred, bool bToolMode);
    bool UnpackLoadedBuffer(bool bToolMode);
    bool CompressForRandomAccess(const std::string& path, bool bLZW);
};

// The register's use entry in the container.
struct TRegisterUse {
    int32_t m_nUseCount = 0;
    uint64_t m_nLastUseTick = 0;
};

// A row of GetRegisterStatus.
struct TRegisterStatus {
    int64_t m_nMemoryUsed = -1; // -1 for a recorded failure
    int32_t m_nUseCount = 0;
    uint64_t m_nLastUseTick = 0;
    TGlobalRegister* m_pRegister = nullptr;
};

// A row of ListRegistersByLastUse.
struct TRegisterMemoryUse {
    uint64_t m_nMemoryUsed = 0;
    int32_t m_nUseCount = 0;
};

class TGlobalRegisterContainer {
public:
    // Loaded registers by key; a null value records a failed load.
    std::map<uint64_t, TGlobalRegister*> m_mapRegisters;
    std::atomic<uint8_t> m_cHoldCount{0}; // non-zero: tool mode
    std::map<std::string, uint64_t> m_mapHeldTypes;
    std::map<TGlobalRegister*, TRegisterUse> m_mapUse;
    CCriticalSection m_csUse;
    CCriticalSection m_csRegisters;

    // Sets the quota from the settings, as at start-up.
    TGlobalRegisterContainer();
    TGlobalRegisterContainer(const TGlobalRegisterContainer&) = delete;
    TGlobalRegisterContainer& operator=(const TGlobalRegisterContainer&) = delete;
    ~TGlobalRegisterContainer();

    bool IsToolMode() const { return m_cHoldCount.load(std::memory_order_relaxed) != 0; }

    // The register of the board's position type when loading or probing it is worth it at a
    // search node; the caller holds one use and gives it back. Null when there is none.
    TGlobalRegister* GetRegisterForSearch(const TChessboard& board);
    void GetRegisterOut(const TChessboard& board, TGlobalRegister*& reg);
    // The same without the node thresholds.
    TGlobalRegister* GetRegister(const TChessboard& board);
    // Keyed by the material signature alone; the deferred form never asks for memory.
    TGlobalRegister* GetRegisterByMaterial(const TChessboard& board);
    TGlobalRegister* GetRegisterByMaterialDeferred(const TChessboard& board);
    // The registered value for the board's material, without loading or counting a use.
    TGlobalRegister* FindLoadedRegister(const TChessboard& board);
    // The material's data are loaded plain and in memory (not read from the disk on demand, not
    // packed): a look-up answers at once. Nothing is loaded or released.
    bool IsRegisterInMemory(uint64_t signature);

    bool AcquireRegister(TGlobalRegister* reg);
    void ReleaseRegister(TGlobalRegister* reg, bool bForce = false);
    void ReleaseGlobalRegister(TGlobalRegister** reg);
    void DeleteRegister(TGlobalRegister* reg, bool bForce);
    void RemoveRegisterOfBoard(const TChessboard& board);
    void Unload(bool bOnlyUnused);
    void HoldPositionType(const std::string& type, bool bHold);

    uint64_t GetMemoryUsed();
    uint64_t GetMemoryUsedExcept(uint64_t key);
    void GetRegisterStatus(std::map<std::string, TRegisterStatus>& status);
    bool ReserveMemory(uint64_t size, uint64_t key);
    void ListRegistersByLastUse(std::map<uint64_t, std::map<TGlobalRegister*, TRegisterMemoryUse>>& list);

private:
    enum class EGetter { Search, Plain, ByMaterial, ByMaterialDeferred };
    TGlobalRegister* GetRegisterOfKey(const TChessboard& board, uint64_t key, const TFieldSet* fixed, EGetter getter);
    // The registered answer for the key: bFound false when the key is not in the map.
    TGlobalRegister* LookUp(uint64_t key, bool& bFound);
};

// Built by the entry point for the whole run; null before that.
extern TGlobalRegisterContainer* g_pGlobalRegisterContainer;

// The board's value in the register of its position type (loaded on demand, given back at
// once): IsMateByIndex's answer, GLOBREG_UNKNOWN when there is no register for it.
uint16_t GetGlobalRegisterValue(const TChessboard& board);

// Loads under way: key -> expected size in bytes (0 until known).
extern std::map<uint64_t, uint64_t> g_mapPendingLoads;
extern CCriticalSection g_csPendingLoads;
// The number of loads under way.
size_t CountPendingGlobalRegisterLoads();
extern CCriticalSection g_csRegisterLoad;
extern CCriticalSection g_csHeldTypes;
// Serialises the on-demand reads of every register's data file.
extern CCriticalSection g_csDiskRead;
// Serialises the writes into two-bit data.
extern CCriticalSection g_csTwoBitWrite;
// The memory quota of precalculated data in bytes.
extern std::atomic<uint64_t> g_nPrecalcQuota;

// The quota from the settings: MaxMemRatioForPrecalculatedData percent of the physical memory.
uint64_t ComputeDefaultPrecalcQuota();

// The current directory taken at start-up, under which "Precalc" and "CustomPrecalc" lie.
std::string GetStartupDirectory();
void SetStartupDirectory(const std::string& directory);

// Whether the path is an existing directory, asked once per path and run.
bool IsExistingDirectoryCached(const std::string& path);

// "name.precalc..." -> its packed form: ".packed.lzw" (bLZW) or ".packed.lz4".
std::string GetPackedFileName(const std::string& path, bool bLZW);
