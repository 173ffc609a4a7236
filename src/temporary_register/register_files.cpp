// The .tmpReg files of a temporary register: the level-by-level writer (to a file or a memory
// buffer), the loader of plain and LZ4-packed files with its load log, and the save and load of a
// problem's register as the window's commands ask for them.
#include "temporary_register/register_files.h"

#include "board/analysis_context.h"
#include "board/position_id.h"
#include "packing/lz4_codec.h"
#include "packing/lz4_container.h"
#include "platform/program_options.h"
#include "platform/safe_file.h"
#include "platform/user_folders.h"
#include "problems/chess_problem.h"
#include "temporary_register/temporary_register.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

namespace {

// Four bytes of 0xFF and an 8-byte sub-register key. A marker is shorter than a record, so the
// loader has to realign whenever it meets one.
constexpr size_t MARKER_SIZE = 12;
// Two 16-bit lengths, mate then no mate, followed by the 64 fields of the board.
constexpr size_t RECORD_SIZE = 68;
// No search reaches further than its position stack: a longer length is no result of ours.
constexpr uint16_t MAX_RECORD_PLIES = POSITION_STACK_SLOTS - 1;
// A save packs at most this much (its buffer's size), so a packed file never unpacks to more.
constexpr uint64_t MAX_PACKED_IMAGE = 1ull << 30;
constexpr uint64_t MAX_PACKED_FILE = LZ4BlockBound(MAX_PACKED_IMAGE) + 0x10000;

std::string LoadLogPath() { return GetUserDataFolder() + "/TmpRegLoad.log"; }
std::string UnpackedImagePath() { return GetUserDataFolder() + "/UncompressedTmpRegLoadData.tmpReg"; }

struct TFreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using TMallocBuffer = std::unique_ptr<uint8_t, TFreeDeleter>;

// The four 0xFF bytes lie where a record keeps its two lengths, so both read 0xFFFF there;
// LoadRecords knows a marker by that. The key applies to the records that follow, up to the next
// marker.
void MakeMarker(uint8_t marker[MARKER_SIZE], uint64_t key)
{
    std::memset(marker, 0xFF, 4);
    std::memcpy(marker + 4, &key, 8);
}

// Lengths go out in the machine's own byte order, and LoadRecords reads them back the same way.
// The offsets 0, 2 and 4 must stay the same in both.
void MakeRecord(uint8_t record[RECORD_SIZE], const TChessboardRegisterItem& key, const TRegisterValue& value)
{
    std::memcpy(record, &value.MovesMate, 2);
    std::memcpy(record + 2, &value.MovesNoMate, 2);
    std::memcpy(record + 4, key.m_cFields, 64);
}

// The level of an item is the larger of its two lengths, so an item belongs to exactly one level
// and is written once. With mate 7 and no mate 5 it is of level 7 and is passed over at level 5.
bool IsOfLevel(const TRegisterValue& value, uint16_t level)
{
    return (value.MovesNoMate == level && value.MovesMate <= level) ||
           (value.MovesMate == level && value.MovesNoMate <= level);
}

// Writes into an open file; a short write throws the caller's text.
class TFileSink {
public:
    // The stream is borrowed: closing it stays with the caller.
    explicit TFileSink(std::FILE* file) : m_pFile(file) {}
    // The offset goes unused because the stream keeps its own position. This sink never answers
    // false: a failure leaves by the exception.
    bool Put(const uint8_t* data, size_t size, uint64_t, const char* failure)
    {
        if (std::fwrite(data, 1, size, m_pFile) != size)
            throw std::string(failure);
        return true;
    }

private:
    std::FILE* m_pFile;
};

// Copies into a buffer of byteLimit bytes; false when the bytes would not fit.
class TBufferSink {
public:
    TBufferSink(uint8_t* buffer, uint64_t byteLimit) : m_pBuffer(buffer), m_nLimit(byteLimit) {}
    bool Put(const uint8_t* data, size_t size, uint64_t offset, const char*)
    {
        // The offset is compared first so that the subtraction cannot wrap. With a limit of 100
        // and an offset of 68, 32 bytes are left, and a record of 68 is refused without a partial
        // copy.
        if (offset > m_nLimit || m_nLimit - offset < size)
            return false;
        std::memcpy(m_pBuffer + offset, data, size);
        return true;
    }

private:
    uint8_t* m_pBuffer;
    uint64_t m_nLimit;
};

// Writes the table's items of one level, without a marker. False means that no further record
// fits, which can also be the answer when the last record written was the last one of the level.
template <class TSink>
bool WriteTableLevel(const TRegisterCombinedMap& table, TSink& sink, uint64_t byteLimit, uint64_t& written,
                     uint16_t level)
{
    bool bRoom = true;
    // The callback has no way to end the walk, so once the room is used up bRoom turns the
    // remaining calls into no-ops.
    table.ForEachItem([&](const TChessboardRegisterItem& key, const TRegisterValue& value) {
        if (!bRoom || !IsOfLevel(value, level))
            return;
        uint8_t record[RECORD_SIZE];
        MakeRecord(record, key, value);
        if (!sink.Put(record, RECORD_SIZE, written, "Cannot write to file in TRegisterCombinedMap::SaveExact")) {
            bRoom = false;
            return;
        }
        // Advanced only after the sink took the record: the count is also the offset of the next
        // one. With a limit of 1000 and a 12-byte marker before them, 14 records give 964, which
        // reaches 933, and the writing stops because a 15th would end at 1032.
        written += RECORD_SIZE;
        // In unsigned arithmetic a limit below 67 sets no limit.
        if (written >= byteLimit - (RECORD_SIZE - 1))
            bRoom = false;
    });
    return bRoom;
}

// A plain save begins with a marker, whose first byte is 0xFF, so it cannot be taken for one of
// these four texts.
bool IsPackedMagic(const uint8_t magic[4])
{
    return std::memcmp(magic, "LZ4 ", 4) == 0 || std::memcmp(magic, "lz4 ", 4) == 0 ||
           std::memcmp(magic, "LZ4e", 4) == 0 || std::memcmp(magic, "lz4e", 4) == 0;
}

// The size of a regular file behind the stream; false when the stream has none.
bool StreamFileSize(std::FILE* file, uint64_t& size)
{
    const int descriptor = fileno(file);
    struct stat status {};
    // On false the size is left untouched, so the caller's own starting value stands.
    if (descriptor < 0 || fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    size = static_cast<uint64_t>(status.st_size);
    return true;
}

// TmpRegLoad.log: opened on its first line and kept open, closed after every 65,536th line.
std::mutex g_LoadLogMutex;
// This and the line count are touched only under g_LoadLogMutex.
std::FILE* g_pLoadLog = nullptr;
uint64_t g_nLoadLogLines = 0;

void LogLoadedTemporaryRegisterItem(uint16_t movesMate, uint16_t movesNoMate, uint64_t key, const std::string& fen)
{
    std::lock_guard<std::mutex> lock(g_LoadLogMutex);
    // Append mode keeps the lines of earlier loads and lets the log go on after it was closed. If
    // the opening fails, the line is dropped uncounted and the next call tries again.
    if (!g_pLoadLog)
        g_pLoadLog = std::fopen(LoadLogPath().c_str(), "a");
    if (!g_pLoadLog)
        return;
    // The count is not reset when the log is reopened, so the heading is written once in a run of
    // the program, not after each closing.
    if (g_nLoadLogLines == 0)
        std::fputs("nMovesMate/Doubtful,nMovesNoMate/NotDoubtful,Heuristics,HeurParams,FEN\n", g_pLoadLog);
    // The key is split as StoreLoadedResult splits it, low half first. Both halves are printed
    // signed, so a half of 0xFFFFFFFF shows as -1.
    std::fprintf(g_pLoadLog, "%d,%d,%d,%d,%s\n", movesMate, movesNoMate, static_cast<int32_t>(key & 0xFFFFFFFFu),
                 static_cast<int32_t>(key >> 32), fen.c_str());
    std::fflush(g_pLoadLog);
    // The mask is zero at each multiple of 65,536. Clearing the pointer is what makes the next
    // call open the log again.
    if ((++g_nLoadLogLines & 0xFFFF) == 0) {
        std::fclose(g_pLoadLog);
        g_pLoadLog = nullptr;
    }
}

} // namespace

// Records come from the file itself or from the unpacked image of a packed one.
class TTmpRegRecordSource {
public:
    explicit TTmpRegRecordSource(std::FILE* file) : m_pFile(file) {}
    // The bytes are borrowed, so the image has to outlive the source.
    TTmpRegRecordSource(const uint8_t* data, size_t size) : m_pData(data), m_nSize(size) {}

    // Both kinds of source report their end by a short count, as fread does, so LoadRecords needs
    // no case of its own for either.
    size_t Read(uint8_t* out, size_t size)
    {
        if (m_pFile)
            return std::fread(out, 1, size, m_pFile);
        const size_t n = std::min(size, m_nSize - m_nPos);
        std::memcpy(out, m_pData + m_nPos, n);
        m_nPos += n;
        return n;
    }
    // Tells a read error from a plain end of file after a short count; an image in memory cannot
    // fail.
    bool Failed() const { return m_pFile && std::ferror(m_pFile); }

private:
    std::FILE* m_pFile = nullptr;
    const uint8_t* m_pData = nullptr;
    size_t m_nSize = 0;
    size_t m_nPos = 0;
};

bool TRegisterCombinedMap::SaveExact(std::FILE* file, uint64_t byteLimit, uint64_t& bytesWritten, uint16_t level) const
{
    TFileSink sink(file);
    return WriteTableLevel(*this, sink, byteLimit, bytesWritten, level);
}

bool TRegisterCombinedMap::CopyLevel(uint8_t* buffer, uint64_t byteLimit, uint64_t& bytesWritten, uint16_t level) const
{
    TBufferSink sink(buffer, byteLimit);
    return WriteTableLevel(*this, sink, byteLimit, bytesWritten, level);
}

// One level is a marker with key 0 and the main table's records, then a marker and the records of
// each sub-register. The key 0 has to be repeated at every level, since the level before may have
// ended under a sub-register's key.
template <class TSink>
bool TAggregatedTemporaryChessboardRegister::WriteLevel(TSink& sink, uint64_t byteLimit, uint64_t& bytesWritten,
                                                        uint16_t level)
{
    constexpr const char* MARKER_FAILURE = "Cannot write in TAggregatedTemporaryChessboardRegister::SaveExact";
    uint8_t marker[MARKER_SIZE];
    MakeMarker(marker, 0);
    if (!sink.Put(marker, MARKER_SIZE, bytesWritten, MARKER_FAILURE))
        return false;
    bytesWritten += MARKER_SIZE;
    {
        // The block gives the main table's lock back before the sub-register map is locked, so the
        // two are never held together here.
        CRegisterTableLock::LockShared tableLock(m_TableLock);
        if (!WriteTableLevel(m_Table, sink, byteLimit, bytesWritten, level))
            return false;
    }
    // Held over the whole loop so that the map stays unchanged while it is walked. Each
    // sub-register's table lock is taken inside it, in that order.
    CSharedSpinLock::LockShared lock(m_Lock);
    for (const auto& [key, sub] : m_mapSubregisters) {
        MakeMarker(marker, key);
        // The marker is written even when the sub-register has no item of this level, so markers
        // may follow one another directly; LoadRecords allows for that.
        if (!sink.Put(marker, MARKER_SIZE, bytesWritten, MARKER_FAILURE))
            return false;
        bytesWritten += MARKER_SIZE;
        CRegisterTableLock::LockShared tableLock(sub->m_TableLock);
        if (!WriteTableLevel(sub->m_Table, sink, byteLimit, bytesWritten, level))
            return false;
    }
    return true;
}

bool TAggregatedTemporaryChessboardRegister::SaveExact(std::FILE* file, uint64_t byteLimit, uint64_t& bytesWritten,
                                                       uint16_t level)
{
    TFileSink sink(file);
    return WriteLevel(sink, byteLimit, bytesWritten, level);
}

bool TAggregatedTemporaryChessboardRegister::SaveLevels(std::FILE* file, uint64_t byteLimit, uint64_t& bytesWritten,
                                                        uint16_t topLevel, uint16_t& levelReached)
{
    // The counter is an int because a 16-bit one would wrap from 1 to 65535 instead of ending. A
    // top of 7 gives 7, 5, 3 and 1; a top of 0 writes nothing and counts as complete.
    for (int level = topLevel; level >= 1; level -= 2) {
        if (!SaveExact(file, byteLimit, bytesWritten, static_cast<uint16_t>(level))) {
            levelReached = static_cast<uint16_t>(level);
            return false;
        }
    }
    return true;
}

bool TAggregatedTemporaryChessboardRegister::SaveLevelsToBuffer(uint8_t* buffer, uint64_t byteLimit,
                                                                uint64_t& bytesWritten, uint16_t topLevel,
                                                                uint16_t& levelReached)
{
    // One sink serves all levels: bytesWritten carries the place in the buffer from level to
    // level, so the caller has to start it at 0.
    TBufferSink sink(buffer, byteLimit);
    for (int level = topLevel; level >= 1; level -= 2) {
        if (!WriteLevel(sink, byteLimit, bytesWritten, static_cast<uint16_t>(level))) {
            levelReached = static_cast<uint16_t>(level);
            return false;
        }
    }
    return true;
}

bool TAggregatedTemporaryChessboardRegister::Load(std::FILE* file, uint32_t bucketCount, uint64_t fileLength)
{
    return LoadFile(file, bucketCount, fileLength, false);
}

bool TAggregatedTemporaryChessboardRegister::LoadAndLog(std::FILE* file, uint32_t bucketCount, uint64_t fileLength)
{
    return LoadFile(file, bucketCount, fileLength, true);
}

bool TAggregatedTemporaryChessboardRegister::LoadFile(std::FILE* file, uint32_t bucketCount, uint64_t fileLength,
                                                      bool bLog)
{
    // The sizing comes before the first read, so it stays in force even when the file is then
    // refused.
    SetBucketCount(bucketCount);
    uint8_t magic[4];
    if (std::fread(magic, 1, 4, file) < 4)
        throw std::string("Error - data file is empty.");
    if (!IsPackedMagic(magic)) {
        // The four bytes tested belong to the first marker or record, so a plain file is read
        // again from its start. Its length is not looked at.
        if (std::fseek(file, 0, SEEK_SET) != 0)
            throw std::string("Error reading file in TAggregatedTemporaryChessboardRegister::Load");
        TTmpRegRecordSource source(file);
        return LoadRecords(source, bLog);
    }

    // The length given must be the file's own: nothing is allocated for bytes that are not there.
    uint64_t actual = 0;
    // A stream that is no regular file has no size to compare with, and then only the fixed bounds
    // apply.
    if (fileLength < 4 || fileLength > LZ4_MAX_INPUT || (StreamFileSize(file, actual) && fileLength > actual))
        throw std::string("Error reading file");
    // No save packs more than its largest image, which never packs into more than this.
    if (fileLength > MAX_PACKED_FILE)
        throw std::string("An error occurred during LZ4 decompression.");
    TMallocBuffer packed(static_cast<uint8_t*>(std::malloc(fileLength + LZ4_INPUT_SPARE)));
    if (!packed)
        throw std::string("Error allocating memory");
    // These bytes were already taken from the stream, so they are put back in front and only
    // fileLength - 4 more are read. The spare bytes behind the data are zeroed, as malloc leaves
    // them undefined.
    std::memcpy(packed.get(), magic, 4);
    std::memset(packed.get() + fileLength, 0, LZ4_INPUT_SPARE);
    if (std::fread(packed.get() + 4, 1, fileLength - 4, file) != fileLength - 4)
        throw std::string("Error reading file");

    constexpr const char* DECOMPRESSION_FAILURE = "An error occurred during LZ4 decompression.";
    // Tested before the size field in bytes 4 to 7 is read, because up to here only four bytes are
    // certain.
    if (fileLength < LZ4_BLOCK_HEADER_SIZE)
        throw std::string(DECOMPRESSION_FAILURE);
    uint32_t decodedSize;
    std::memcpy(&decodedSize, packed.get() + 4, 4);
    if (decodedSize > MAX_PACKED_IMAGE)
        throw std::string(DECOMPRESSION_FAILURE);
    unsigned char* out = nullptr;
    size_t imageSize = 0;
    if (!DecompressLZ4(packed.get(), fileLength, out, imageSize)) {
        // The output may have been allocated before the failure, and no owner holds it yet;
        // freeing a null pointer does nothing.
        std::free(out);
        throw std::string(DECOMPRESSION_FAILURE);
    }
    TMallocBuffer image(out);
    // The packed bytes are given back before the inserts begin, so that they do not take memory
    // beside the image and the growing register.
    packed.reset();
    if (bLog) {
        // A copy of the unpacked image for inspection; not written when it cannot be.
        CReplacingFile copy(UnpackedImagePath());
        if (copy.IsOpen() && copy.Write(image.get(), imageSize))
            copy.Commit();
    }
    TTmpRegRecordSource source(image.get(), imageSize);
    return LoadRecords(source, bLog);
}

// Key 0 is the main table, any other key a sub-register. A result that finds no room is dropped
// without an error, and the load goes on.
void TAggregatedTemporaryChessboardRegister::StoreLoadedResult(uint16_t plies, const TChessboard& board, uint64_t key,
                                                               bool bMate)
{
    if (key != 0) {
        // A file names its sub-registers, each with a bucket array of its own: no more are made
        // than the register's memory holds, however many keys a file names.
        bool bKnown;
        size_t nSubregisters;
        {
            // Both values are read under one lock so that they fit together; it is released again
            // before the insert.
            CSharedSpinLock::LockShared lock(m_Lock);
            bKnown = m_mapSubregisters.count(key) != 0;
            nSubregisters = m_mapSubregisters.size();
        }
        // Eight bytes are counted per bucket. With 65,536 buckets a sub-register takes 512 KiB, so
        // 1 GiB admits 2,048 of them, and a result under a further new key is dropped while known
        // keys still take theirs.
        const uint64_t bucketBytes = static_cast<uint64_t>(m_nSubregisterBucketCount.load(std::memory_order_relaxed)) * 8;
        if (!bKnown && (nSubregisters + 1) * bucketBytes > m_nUsableMemory.load(std::memory_order_relaxed))
            return;
        // The last argument says no mate, the reverse of bMate, while InsertLoaded below takes
        // bMate as it is.
        InsertResultIntoSubregister(plies, board, static_cast<uint32_t>(key & 0xFFFFFFFFu),
                                    static_cast<uint32_t>(key >> 32), !bMate);
        return;
    }
    // Room has to be made before the insert, not after it.
    if (!MakeRoomForInsert(false))
        return;
    InsertLoaded(plies, board, bMate);
}

// Reads to the end even when a record is invalid, and reports that by false at the end. The key
// stays in force from record to record, and records ahead of the first marker go to the main
// table.
bool TAggregatedTemporaryChessboardRegister::LoadRecords(TTmpRegRecordSource& source, bool bLog)
{
    // One board serves all records: only its 64 fields are replaced each time.
    auto board = std::make_unique<TChessboard>();
    uint64_t key = 0;
    bool bValid = true;
    bool bFirst = true;
    uint8_t record[RECORD_SIZE];
    std::string fen;
    auto u16At = [&](size_t offset) {
        uint16_t value;
        std::memcpy(&value, record + offset, 2);
        return value;
    };
    // A remainder shorter than a record ends the loop and is not stored.
    while (source.Read(record, RECORD_SIZE) == RECORD_SIZE) {
        // A leading record of zeros is no result.
        if (bFirst) {
            bFirst = false;
            if (std::all_of(record, record + 66, [](uint8_t b) { return b == 0; }))
                continue;
        }
        bool bComplete = true;
        // The 68 bytes read hold a 12-byte marker and the first 56 bytes of what follows. Those
        // move to the front and 12 more are read behind them, which gives a whole record or the
        // next marker, hence a loop.
        while (u16At(0) == 0xFFFF && u16At(2) == 0xFFFF) {
            std::memcpy(&key, record + 4, 8);
            // Source and target overlap by 44 bytes, so memcpy would not do.
            std::memmove(record, record + MARKER_SIZE, RECORD_SIZE - MARKER_SIZE);
            if (source.Read(record + RECORD_SIZE - MARKER_SIZE, MARKER_SIZE) < MARKER_SIZE) {
                if (source.Failed())
                    throw std::string("Error reading file in TAggregatedTemporaryChessboardRegister::Load");
                // The break leaves only the inner loop; the flag carries the end of the file out
                // to the outer one.
                bComplete = false;
                break;
            }
        }
        if (!bComplete)
            break;
        const uint16_t movesMate = u16At(0), movesNoMate = u16At(2);
        std::memcpy(board->m_cFields, record + 4, 64);
        board->GetFEN(fen, true);
        // "e" is a black figure of no known type. Stored all the same: such a key never meets a
        // real position.
        if (fen.find('e') != std::string::npos)
            bValid = false;
        if (bLog)
            LogLoadedTemporaryRegisterItem(movesMate, movesNoMate, key, fen);
        // A length beyond any search is an unknown mark, never a mate.
        if (movesMate > MAX_RECORD_PLIES || movesNoMate > MAX_RECORD_PLIES) {
            // The whole record is dropped, even when just one of its two lengths is too long.
            bValid = false;
            continue;
        }
        // A length of 0 means that nothing is known on that side. A record with mate 5 and no mate
        // 3 leads to two stores, one for each result.
        if (movesMate != 0)
            StoreLoadedResult(movesMate, *board, key, true);
        if (movesNoMate != 0)
            StoreLoadedResult(movesNoMate, *board, key, false);
    }
    if (source.Failed())
        throw std::string("Error reading file in TAggregatedTemporaryChessboardRegister::Load");
    return bValid;
}

// ---- the save and load of a problem's register ----

std::string GetTemporaryRegisterFileName(const TChessboard& start)
{
    TChessboardId id;
    id.FromChessboard(start);
    return GetTemporaryRegisterFileName(id);
}

uint16_t TemporaryRegisterTopLevel(uint16_t plies)
{
    // An even number loses one, so 8 gives 7 and 7 stays 7. Zero is kept apart, as 0 - 1 would
    // become 65535 in 16 bits.
    return (plies & 1) ? plies : static_cast<uint16_t>(plies == 0 ? 0 : plies - 1);
}

TTemporaryRegisterSaveResult SaveTemporaryRegisterFile(TChessProblem& problem, const std::string& path,
                                                       uint32_t maxMegabytes, bool bCompress, bool* pOpened)
{
    TTemporaryRegisterSaveResult result;
    const uint16_t top = TemporaryRegisterTopLevel(problem.m_shPlies);
    // Cleared before the opening is tried, so that it reads false when the error is thrown.
    if (pOpened)
        *pOpened = false;
    CReplacingFile file(path);
    if (!file.IsOpen())
        throw file.Error();
    if (pOpened)
        *pOpened = true;
    TAggregatedTemporaryChessboardRegister& reg = problem.Solving().m_TemporaryRegister;
    bool bPacked = false;
    if (bCompress) {
        // Without the memory for the image or its packing the register is written as it is.
        const uint64_t wanted = static_cast<uint64_t>(maxMegabytes) * 5;
        // The cap of 1024 MiB equals MAX_PACKED_IMAGE, the most the loader accepts, so the two
        // must change together. A limit of 100 gives 500 MiB, and 205 would give 1025 and is cut
        // to 1024.
        const uint64_t bufferSize = (wanted >= 1025 ? 1024 : wanted) * 0x100000;
        // malloc may answer a request for 0 bytes with null, which would look like a lack of
        // memory here.
        TMallocBuffer buffer(static_cast<uint8_t*>(std::malloc(bufferSize ? bufferSize : 1)));
        if (buffer) {
            // Kept apart from the result so that a failed packing leaves no counts behind: the
            // plain writer needs m_nBytesWritten to start at 0.
            TTemporaryRegisterSaveResult image;
            image.m_bComplete = reg.SaveLevelsToBuffer(buffer.get(), bufferSize, image.m_nBytesWritten, top,
                                                       image.m_shLevelReached);
            unsigned char* packed = nullptr;
            size_t packedSize = 0;
            // Nothing gathered, nothing packed: the plain writer below takes over.
            const bool bPackedWell = image.m_nBytesWritten > 0 &&
                                     CompressLZ4Auto(buffer.get(), image.m_nBytesWritten, packed, packedSize);
            // Owned from here on, so the packed bytes are freed even when the write below throws.
            TMallocBuffer packedOwner(packed);
            buffer.reset();
            if (bPackedWell && packed) {
                if (!file.Write(packed, packedSize))
                    throw std::string("Error writing");
                result = image;
                bPacked = true;
            }
        }
    }
    // The plain file is held to maxMegabytes itself, not to five times that.
    if (!bPacked)
        result.m_bComplete = reg.SaveLevels(file.Get(), static_cast<uint64_t>(maxMegabytes) * 0x100000,
                                            result.m_nBytesWritten, top, result.m_shLevelReached);
    // Only the commit puts the new file in the place of the old one; the throws above leave before
    // it.
    if (!file.Commit())
        throw file.Error();
    return result;
}

bool LoadTemporaryRegisterFile(TChessProblem& problem, const std::string& path, bool bLog)
{
    // The stream is closed on every way out, including the exceptions thrown by the loader.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file)
        throw std::string("Cannot open file: " + path);
    uint64_t length = 0;
    // The answer is not needed: without a regular file the length stays 0, which a plain file
    // ignores and a packed one is refused for.
    StreamFileSize(file.get(), length);
    const uint32_t buckets = RegisterBucketCountForPlies(problem.m_pStartChessboard->m_shPliesAtRoot);
    TAggregatedTemporaryChessboardRegister& reg = problem.Solving().m_TemporaryRegister;
    return bLog ? reg.LoadAndLog(file.get(), buckets, length) : reg.Load(file.get(), buckets, length);
}
