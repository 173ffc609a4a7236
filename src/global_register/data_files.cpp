// The register object, its data files and Load: the data are read into memory, read entry by
// entry from disk, or opened as a random-access packed image, under the memory quota.
#include "board/chessboard.h"
#include "board/locks.h"
#include "board/startup_tables.h"
#include "board/text.h"
#include "board/text_utils.h"
#include "global_register/global_register.h"
#include "global_register/unpacked_dump.h"
#include "packing/combination_index.h"
#include "packing/lz4_codec.h"
#include "packing/lz4_container.h"
#include "packing/random_access_lzw_buffer.h"
#include "platform/files.h"
#include "platform/program_options.h"
#include "platform/safe_file.h"
#include "platform/system_info.h"
#include "platform/user_folders.h"
#include "platform/window_services.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unistd.h>

using RandomAccessLZWBuffer::CRandomAccessLZWBuffer;

// Makes LoadLZ4File write the decoded data to a ".unpacked" copy; it has an effect just when the
// CustomizedVersion option is set as well.
std::atomic<bool> g_bDumpUnpackedPrecalcData{false};

namespace {

// Indexed by the DATA_FILE_ kind, so the order must match those constants. GetPackedFileName
// spells the two packed extensions out again, and the spellings must stay equal or Load would not
// find the images written here.
constexpr const char* KIND_EXTENSIONS[4] = {"", ".lz4", ".packed.lzw", ".packed.lz4"};

CCriticalSection g_csStartupDirectory;
std::string g_sStartupDirectory;
bool g_bStartupDirectorySet = false;

CCriticalSection g_csDirectoryCache;
// Answers are kept for the whole run: a folder created after the first question about it is still
// reported as absent.
std::map<std::string, bool> g_mapDirectoryCache;

// The remembered answer to "use some data from disk and decompress?": 255 not asked yet.
std::atomic<uint8_t> g_cUnpackFromDiskAnswer{255};

enum class ECaption { Error, Warning, Information, Question };

std::string Caption(ECaption caption)
{
    switch (caption) {
    case ECaption::Error: return WideToNarrow(SelectTextByLanguage(L"Błąd", L"Error", L"Помилка"));
    case ECaption::Warning: return WideToNarrow(SelectTextByLanguage(L"Ostrzeżenie", L"Warning", L"Попередження"));
    case ECaption::Information: return WideToNarrow(SelectTextByLanguage(L"Informacja", L"Information", L"Інформація"));
    default: return WideToNarrow(SelectTextByLanguage(L"Pytanie", L"Question", L"Питання"));
    }
}

bool IsPolish() { return g_ProgramOptions.LanguageId == 0; }

bool AskYesNo(const std::string& text)
{
    return ShowMessageBox(text, Caption(ECaption::Question), MESSAGE_BOX_YES_NO | MESSAGE_BOX_ICON_QUESTION) ==
           MESSAGE_BOX_ANSWER_YES;
}

void Inform(const std::string& text, ECaption caption = ECaption::Information)
{
    ShowMessageBox(text, Caption(caption), MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
}

bool FileExistsAt(const std::string& path)
{
    // GetDataFileName returns an empty path when no PrecalcPath is set, and such a path counts as
    // a missing file.
    if (path.empty())
        return false;
    const TFileAttributes attributes = GetFileAttributes(path);
    return attributes.m_bExists && !attributes.m_bDirectory;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Bytes of the file, or -1 when it cannot be opened.
int64_t FileSize(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return -1;
    int64_t size = -1;
    if (fseeko(file, 0, SEEK_END) == 0)
        size = ftello(file);
    std::fclose(file);
    return size;
}

// Works from the memory status taken at program start, not from what is free now. With 16 GB the
// limit is 12 GB in tool mode and 8 GB otherwise.
uint64_t PhysicalMemoryLimit(bool bToolMode)
{
    const uint64_t physical = g_MemoryStatusAtStart.m_nTotalPhysical;
    return bToolMode ? physical / 4 * 3 : physical / 2;
}

uint32_t ReadU32(const unsigned char* p)
{
    // Copied bytewise because p may not be aligned for a 32-bit read.
    uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

// A loading instance of the packed buffer for the element size and block size of a file.
std::unique_ptr<CRandomAccessPackedBufferBase> MakeLoadingBuffer(bool bTwoByte, uint32_t blockSize, bool bPlainDictionary)
{
    // Element and block size are template arguments, so the values from the file header have to
    // select a ready instance here. A block size other than 8192 gets the 16384 form.
    if (blockSize == 8192) {
        if (bTwoByte)
            return std::make_unique<CRandomAccessLZWBuffer<unsigned short int, 8192, 0, 8, 1, 0>>(bPlainDictionary);
        return std::make_unique<CRandomAccessLZWBuffer<unsigned char, 8192, 0, 8, 1, 0>>(bPlainDictionary);
    }
    if (bTwoByte)
        return std::make_unique<CRandomAccessLZWBuffer<unsigned short int, 16384, 0, 8, 1, 0>>(bPlainDictionary);
    return std::make_unique<CRandomAccessLZWBuffer<unsigned char, 16384, 0, 8, 1, 0>>(bPlainDictionary);
}

std::unique_ptr<CRandomAccessPackedBufferBase> MakePackingBuffer(bool bTwoByte)
{
    if (bTwoByte)
        return std::make_unique<CRandomAccessLZWBuffer<unsigned short int, 16384, 0, 1, 0, 0>>(true);
    return std::make_unique<CRandomAccessLZWBuffer<unsigned char, 16384, 0, 1, 0, 0>>(true);
}

} // namespace

// Returns a copy made under the lock, so a later SetStartupDirectory cannot change the string in
// the caller's hands. A directory set before the first call here takes the place of the default.
std::string GetStartupDirectory()
{
    CCriticalSectionGuard guard(g_csStartupDirectory);
    // The data files are the program's own: they live in the user's data folder, never in the
    // folder the program was started in.
    if (!g_bStartupDirectorySet) {
        g_sStartupDirectory = GetUserDataFolder();
        g_bStartupDirectorySet = true;
    }
    return g_sStartupDirectory;
}

void SetStartupDirectory(const std::string& directory)
{
    CCriticalSectionGuard guard(g_csStartupDirectory);
    g_sStartupDirectory = directory;
    g_bStartupDirectorySet = true;
}

// The file system is asked with the lock released, so a slow disk does not hold up other threads.
// Two threads may then ask about the same path at once; the answer stored last stays.
bool IsExistingDirectoryCached(const std::string& path)
{
    {
        CCriticalSectionGuard guard(g_csDirectoryCache);
        const auto it = g_mapDirectoryCache.find(path);
        if (it != g_mapDirectoryCache.end())
            return it->second;
    }
    const TFileAttributes attributes = GetFileAttributes(path);
    const bool bDirectory = attributes.m_bExists && attributes.m_bDirectory;
    CCriticalSectionGuard guard(g_csDirectoryCache);
    g_mapDirectoryCache[path] = bDirectory;
    return bDirectory;
}

// Appends the extension, so "a.precalc" becomes "a.precalc.packed.lzw". In a path with ".LZ4" in
// capitals the last extension is replaced instead: "a.LZ4" becomes "a.packed.lzw". The search is
// case-sensitive, so a lower-case ".lz4" stays in the name.
std::string GetPackedFileName(const std::string& path, bool bLZW)
{
    const char* extension = bLZW ? ".packed.lzw" : ".packed.lz4";
    if (path.find(".LZ4") == std::string::npos)
        return path + extension;
    return path.substr(0, path.rfind('.')) + extension;
}

TGlobalRegister::TGlobalRegister(uint64_t key) : m_nKey(key)
{
    // A key that names no standard type leaves the name empty, and Load fails.
    DecodeRegisterKey(key, m_sPosType);
    NoteNameShape();
    m_bAnyFigureLetter = m_sPosType.find_first_of("Xx") != std::string::npos;
    const size_t letters = LetterCount();
    for (size_t i = 0; i < letters && i < 8; ++i) {
        m_bIsPawnLetter[i] = m_sPosType[i] == 'P' || m_sPosType[i] == 'p';
        m_bHasPawns = m_bHasPawns || m_bIsPawnLetter[i];
    }
    // A first assumption for standard types with four or more letters. The loaders for plain files
    // and LZW images correct it from what they find, whereas LoadLZ4File relies on it for the
    // expected size.
    m_bTwoBitData = !IsCustom() && letters >= 4;
    m_vCombinationMappings.resize(letters);
    m_vRunLengths.assign(letters, 0);
    m_vCombinationCounts.assign(letters, 0);
    // These strides hold for data without combination indexing. ApplyDataFileFlags and
    // LoadPackedLZWFile compute them anew when the flags of a file ask for it.
    ComputeIndexStrides(m_nStrides);
}

// The register owns the data block, the packed buffer and both file handles. They may be present
// in different mixtures, hence the separate tests.
TGlobalRegister::~TGlobalRegister()
{
    ReleaseData();
    delete m_pPackedBuffer;
    if (m_pDataFile)
        std::fclose(m_pDataFile);
    if (m_pDetailsFile)
        std::fclose(m_pDetailsFile);
}

// The block is freed with free, so whatever is adopted as m_pData, including the results of
// UnpackAll and DecompressLZ4, must come from malloc. The packed buffer and the open files are
// left alone. Calling it with nothing loaded is harmless.
void TGlobalRegister::ReleaseData()
{
    std::free(m_pData);
    m_pData = nullptr;
    m_nDataSize = 0;
    m_nRunLengthImageSize = 0;
}

// Data read from an open file on demand count as 0 bytes. For plain data in memory the figure
// comes from the position count, not from m_nDataSize: a two-bit type of five or more men with
// 1,000,000 positions counts as 250,000 bytes.
uint64_t TGlobalRegister::GetMemoryUsed() const
{
    if (m_pDataFile)
        return 0;
    if (IsCustom() || GetMenCount() < 5)
        return GetPositionCount() * m_cEntrySize;
    switch (m_cBufferKind) {
    case BUFFER_KIND_RUN_LENGTH: return m_nRunLengthImageSize;
    case BUFFER_KIND_LZW: return m_pPackedBuffer ? m_pPackedBuffer->GetMemoryUsed() : 0;
    default: return m_bTwoBitData ? GetPositionCount() / 4 : GetPositionCount() * m_cEntrySize;
    }
}

// An explicit file name wins over the name built from the type. Otherwise the folder is
// CustomPrecalc for custom types, which ignore bPrecalcPath, and PrecalcPath or Precalc for
// standard ones.
std::string TGlobalRegister::GetDataFileName(int kind, bool bDetails, bool bPrecalcPath) const
{
    const std::string current = GetStartupDirectory();
    if (!m_wsFileName.empty()) {
        std::string path = current + "/" + WideToNarrow(m_wsFileName);
        // The suffix turns the name into one that should not exist, so Load passes over this kind.
        // With "x.lz4" set, a request for the LZW image yields "x.lz4_SKIPTHIS". A request for the
        // plain kind gets the name unchanged.
        if (kind != DATA_FILE_PLAIN && !EndsWith(path, KIND_EXTENSIONS[kind]))
            path += "_SKIPTHIS";
        return path;
    }
    std::string base;
    if (IsCustom()) {
        base = current + "/CustomPrecalc/";
    } else {
        if (bPrecalcPath) {
            if (g_ProgramOptions.PrecalcPath.empty())
                return std::string();
            base = WideToNarrow(g_ProgramOptions.PrecalcPath) + "/";
        } else {
            base = current + "/Precalc/";
        }
        // A subfolder such as "5pieces+pawns" is used when it exists; without it the files are
        // expected directly in the base folder.
        const std::string sub = base + std::to_string(GetMenCount()) + "pieces" + (m_bHasPawns ? "+pawns" : "-pawns");
        if (IsExistingDirectoryCached(sub))
            base = sub + "/";
    }
    return base + PosTypeToFileName(m_sPosType) + ".precalc" + (bDetails ? ".details" : "") + KIND_EXTENSIONS[kind];
}

// Looks for the data in one of several forms. With room in memory the unpacked forms come first;
// without it (bDeferred) a packed image is preferred if the options allow one, and a plain file is
// then read on demand. Tool mode skips the quota estimate. A type without a name fails at once.
bool TGlobalRegister::Load(bool bToolMode, bool bQuickerMate)
{
    if (m_sPosType.empty())
        return false;
    const uint64_t count = GetPositionCount();
    bool bDeferred = false;
    // Forced disk access gives way when bQuickerMate is set; the quota estimate below then decides
    // as usual.
    if (g_ProgramOptions.GlobalRegisterForceDiskAccess && !bQuickerMate) {
        bDeferred = true;
    } else if (!bToolMode) {
        const int64_t quota = static_cast<int64_t>(g_nPrecalcQuota.load());
        if (static_cast<int64_t>(count) >= quota) {
            bDeferred = true;
        } else if (TGlobalRegisterContainer* container = g_pGlobalRegisterContainer) {
            // The room as ReserveMemory sees it, without evicting anything.
            CCriticalSectionGuard guard(container->m_csRegisters);
            int64_t used;
            {
                // Taken while the container's lock is held; code that needs both locks must take
                // them in this order to avoid a deadlock. The pending entry is brought up to this
                // size before the sum, which itself leaves out this key.
                CCriticalSectionGuard pendingGuard(g_csPendingLoads);
                const auto it = g_mapPendingLoads.find(m_nKey);
                if (it != g_mapPendingLoads.end())
                    it->second = count;
                used = static_cast<int64_t>(container->GetMemoryUsedExcept(m_nKey));
            }
            const int64_t wanted = static_cast<int64_t>(count);
            // Signed arithmetic matters here, because used may exceed the quota and the difference
            // then has to be negative, not huge.
            bool bRoom = quota - used >= wanted;
            if (!bRoom) {
                const int64_t workingSet = static_cast<int64_t>(GetProcessWorkingSetSize());
                // When the process really occupies less than the registers account for, the mean
                // of both figures is used. With quota 1000, used 900, working set 500 and 250
                // wanted, 100 is too little, but 1000 - 700 = 300 is enough.
                bRoom = workingSet < used && quota - (used + workingSet) / 2 >= wanted;
            }
            bDeferred = !bRoom;
        }
    }

    // The LZ4 images (a failure defers the rest), then a plain file, whose loader decides.
    enum class EAttempt { Loaded, Failed, NotFound };
    // Captures bDeferred by reference, so a failed LZ4 image also sends a plain file found next to
    // on-demand reading. LZ4 images are looked for in the program's own folder first, plain files
    // in PrecalcPath first.
    auto tryUnpackedForms = [&]() {
        for (bool bPrecalcPath : {false, true}) {
            const std::string lz4 = GetDataFileName(DATA_FILE_LZ4, false, bPrecalcPath);
            if (FileExistsAt(lz4)) {
                if (LoadLZ4File(lz4))
                    return EAttempt::Loaded;
                bDeferred = true;
            }
        }
        for (bool bPrecalcPath : {true, false}) {
            const std::string plain = GetDataFileName(DATA_FILE_PLAIN, false, bPrecalcPath);
            // The first plain file found settles the matter: if it fails, Load fails too and does
            // not try the other folder or a packed image.
            if (FileExistsAt(plain))
                return LoadPlainFile(plain, bToolMode, bDeferred) ? EAttempt::Loaded : EAttempt::Failed;
        }
        return EAttempt::NotFound;
    };

    if (!bDeferred) {
        const EAttempt attempt = tryUnpackedForms();
        if (attempt != EAttempt::NotFound)
            return attempt == EAttempt::Loaded;
    }
    // Here too the first image found decides. A deferred load has it opened on demand, which keeps
    // its memory use down.
    if (g_ProgramOptions.UseDataPackedForRandomAccess >= 2) {
        for (bool bPrecalcPath : {true, false}) {
            const std::string packed = GetDataFileName(DATA_FILE_PACKED_LZW, false, bPrecalcPath);
            if (FileExistsAt(packed))
                return LoadPackedLZWFile(packed, bDeferred, false);
        }
    }
    if (g_ProgramOptions.UseDataPackedForRandomAccess >= 3) {
        for (bool bPrecalcPath : {true, false})
            if (FileExistsAt(GetDataFileName(DATA_FILE_PACKED_LZ4, false, bPrecalcPath)))
                return false;
    }
    // Reached with bDeferred set from the start or by a failed LZ4 image above. Without an
    // unpacked file a normal run gives up here, while tool mode goes on to the packed image unless
    // the type has two-bit data.
    if (bDeferred) {
        const EAttempt attempt = tryUnpackedForms();
        if (attempt != EAttempt::NotFound)
            return attempt == EAttempt::Loaded;
        if (!bToolMode || m_bTwoBitData)
            return false;
    }
    // From setting 2 upward the LZW images were already looked for above, so a second search would
    // find nothing new.
    if (g_ProgramOptions.UseDataPackedForRandomAccess >= 2)
        return false;

    return FindAndLoadPackedLZW(bDeferred, bToolMode) && UnpackLoadedBuffer(bToolMode);
}

// A damaged or oversized image in PrecalcPath does not end the search; the program's own folder is
// tried next. Just there does tool mode skip the quota reservation.
bool TGlobalRegister::FindAndLoadPackedLZW(bool bDeferred, bool bToolMode)
{
    const std::string inPrecalcPath = GetDataFileName(DATA_FILE_PACKED_LZW, false, true);
    if (FileExistsAt(inPrecalcPath) && LoadPackedLZWFile(inPrecalcPath, bDeferred, false))
        return true;
    const std::string inCurrent = GetDataFileName(DATA_FILE_PACKED_LZW, false, false);
    return FileExistsAt(inCurrent) && LoadPackedLZWFile(inCurrent, bDeferred, bToolMode);
}

// Needs the packed buffer that FindAndLoadPackedLZW has set. On success the register holds plain
// data and the buffer is gone. In tool mode it may also return true with the buffer still in
// place, when the user agrees to work from packed data.
bool TGlobalRegister::UnpackLoadedBuffer(bool bToolMode)
{
    // UnpackAll gives no data in two cases, and this flag tells damaged data from a lack of
    // memory.
    bool bDecodeFailed = false;
    const auto [data, elements] = m_pPackedBuffer->UnpackAll(&bDecodeFailed);
    if (!data) {
        if (bDecodeFailed)
            // Polish or English only, under the caption "Error" in every language.
            ShowMessageBox(WideToNarrow(SelectTextByLanguage(L"Błąd podczas rozpakowywania danych LZW do pamięci",
                                                             L"Error unpacking LZW data", L"Error unpacking LZW data")),
                           "Error");
        if (!bToolMode)
            return false;
        uint8_t answer = g_cUnpackFromDiskAnswer.load();
        // The question is put once per run; later registers reuse the stored answer, so a long
        // tool job is not stopped again and again. Threads that arrive together before the first
        // answer may each ask.
        if (answer == 255) {
            answer = ShowMessageBox("Not enough memory to load all the data unpacked.\n\nLet program use some data "
                                    "from disk and decompress?",
                                    Caption(ECaption::Information), MESSAGE_BOX_YES_NO | MESSAGE_BOX_ICON_QUESTION) ==
                             MESSAGE_BOX_ANSWER_YES
                         ? 1
                         : 0;
            g_cUnpackFromDiskAnswer.store(answer);
        }
        return answer == 1;
    }
    ReleaseData();
    m_pData = static_cast<uint8_t*>(data);
    // The result is counted in elements, so two-byte data need twice as many bytes. The packed
    // buffer supplies the element size and must not be deleted before this line.
    m_nDataSize = elements * m_pPackedBuffer->GetElementSize();
    if (g_ProgramOptions.AskIfSaveAfterDecompressAllToMem) {
        const std::string plain = GetDataFileName(DATA_FILE_PLAIN, false, false);
        if (AskYesNo("Save full decompressed data file " + plain + "?")) {
            CReplacingFile file(plain);
            // The chain stops at the first failure, so Commit is not reached after an incomplete
            // write. A failed save is reported, but the load still succeeds.
            const bool bWritten = file.IsOpen() && file.Write(m_pData, m_nDataSize) && file.Commit();
            if (bWritten)
                ShowMessageBox("File saved.", "Info", MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
            else
                Inform("Error saving file " + plain);
        }
    }
    delete m_pPackedBuffer;
    m_pPackedBuffer = nullptr;
    // The kind must change together with the buffer, since GetMemoryUsed and OfferRecompression
    // choose by it.
    m_cBufferKind = BUFFER_KIND_PLAIN;
    return true;
}

// On failure flags is 0xFF, which has every flag bit set. The result therefore has to travel
// along, as LoadPlainFile does by passing it to ApplyDataFileFlags.
bool TGlobalRegister::ReadFlagByte(const std::string& path, uint8_t& flags) const
{
    flags = 0xFF;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    const bool bRead = std::fread(&flags, 1, 1, file) == 1;
    std::fclose(file);
    if (!bRead)
        flags = 0xFF;
    return bRead;
}

// Sets index form and entry size from the flag byte. Combination indexing can alter the number of
// positions, so callers must ask GetPositionCount again afterwards. Two-byte entries are accepted
// just for standard types with four or more letters.
bool TGlobalRegister::ApplyDataFileFlags(uint8_t flags, bool bReadable)
{
    const bool bCustom = IsCustom();
    if (!bCustom && GetMenCount() >= 6) {
        m_bCombinationIndex = bReadable && (flags & PRECALC_FLAG_COMBINATIONS);
        if (m_bCombinationIndex) {
            if (!CreateCombinationMappings())
                return false;
            ComputeIndexStrides(m_nStrides);
        }
    }
    m_cEntrySize = (!bCustom && (flags & PRECALC_FLAG_TWO_BYTE_ENTRIES) && LetterCount() >= 4) ? 2 : 1;
    return true;
}

// The file has to be open before the offers are made, because CompressForRandomAccess reads from
// m_pDataFile. SaveRunLengthImage may move the data into memory and close the handle, so after
// this call either source can be the live one.
bool TGlobalRegister::OpenOnDemand(const std::string& path)
{
    m_pDataFile = std::fopen(path.c_str(), "rb");
    if (!m_pDataFile)
        return false;
    OfferRecompression(path, 3);
    return true;
}

// The file size tells the format. For 400 positions 100 bytes mean two-bit data, 400 bytes
// one-byte entries, and 800 bytes are accepted when the flags announce two-byte entries. Large
// one-byte or two-byte files are opened on demand outside tool mode.
bool TGlobalRegister::LoadPlainFile(const std::string& path, bool bToolMode, bool bDeferred)
{
    uint8_t flags;
    const bool bReadable = ReadFlagByte(path, flags);
    // A file that cannot be opened has no known size: it takes the size box below and fails.
    const int64_t size = FileSize(path);
    uint64_t count = GetPositionCount();

    // The second test keeps an empty file from passing as two-bit data when a type has fewer than
    // four positions.
    if (static_cast<uint64_t>(size) == count / 4 && count / 4 != 0) {
        // Two bits per position; the flag byte lives in the ".details" companion.
        if (m_pDetailsFile) {
            std::fclose(m_pDetailsFile);
            m_pDetailsFile = nullptr;
        }
        // The companion is taken from the program's own folder even if the data file lies in
        // PrecalcPath.
        const std::string details = GetDataFileName(DATA_FILE_PLAIN, true, false);
        m_pDetailsFile = std::fopen(details.c_str(), "r+b");
        if (!m_pDetailsFile)
            return false;
        m_bTwoBitData = true;
        uint8_t detailsFlags;
        // The size is compared once more because the flags just applied may have changed the
        // position count.
        if (std::fread(&detailsFlags, 1, 1, m_pDetailsFile) != 1 || !ApplyDataFileFlags(detailsFlags, true) ||
            static_cast<uint64_t>(size) != GetPositionCount() / 4) {
            std::fclose(m_pDetailsFile);
            m_pDetailsFile = nullptr;
            return false;
        }
    } else {
        m_bTwoBitData = false;
        if (!ApplyDataFileFlags(flags, bReadable))
            return false;
        count = GetPositionCount();
        const uint64_t expected = count * m_cEntrySize;
        if (static_cast<uint64_t>(size) != expected) {
            // Entries past the end of a short file would be read from outside the data.
            char numbers[96];
            std::snprintf(numbers, sizeof(numbers), "\n\nFile size=%" PRIu64 "\nExpected file size=%" PRIu64,
                          static_cast<uint64_t>(size), expected);
            ShowMessageBox("Data file size and/or its header seems improper:\n\n" + path + numbers,
                           Caption(ECaption::Warning), MESSAGE_BOX_OK | MESSAGE_BOX_ICON_WARNING);
            return false;
        }
    }

    const uint64_t quota = g_nPrecalcQuota.load();
    const uint64_t bytes = static_cast<uint64_t>(size);
    // With a quota of 1000 a file of 249 bytes is read into memory and one of 250 is opened on
    // demand. Two-bit data and tool mode are exempt; an empty file passes through and fails at its
    // first read.
    if (!(bytes < quota / 4 || bytes == 0 || m_bTwoBitData || bToolMode))
        return OpenOnDemand(path);

    std::FILE* file = std::fopen(path.c_str(), "rb");
    uint8_t first;
    if (!file)
        return false;
    // Reading one byte first shows that the file can be read before the old data are given up.
    if (std::fread(&first, 1, 1, file) != 1) {
        std::fclose(file);
        return false;
    }
    ReleaseData();
    TGlobalRegisterContainer* container = g_pGlobalRegisterContainer;
    // One-byte and two-byte data can fall back to reading from disk when memory is short. Two-bit
    // data have no such way out here, so their reservation is made without heeding its result.
    if (!m_bTwoBitData) {
        if (bytes > PhysicalMemoryLimit(bToolMode) || bDeferred || (container && !container->ReserveMemory(bytes, m_nKey))) {
            std::fclose(file);
            return OpenOnDemand(path);
        }
    } else if (container) {
        container->ReserveMemory(bytes, m_nKey);
    }
    m_pData = static_cast<uint8_t*>(std::malloc(bytes));
    if (!m_pData) {
        std::fclose(file);
        return m_bTwoBitData ? false : OpenOnDemand(path);
    }
    m_nDataSize = bytes;
    // The first byte has already been taken from the stream, so the rest goes in from offset 1.
    m_pData[0] = first;
    const bool bRead = std::fread(m_pData + 1, 1, bytes - 1, file) == bytes - 1;
    std::fclose(file);
    if (!bRead) {
        ReleaseData();
        return false;
    }
    // Byte 0 is the flag byte of the data read into memory.
    m_bPawns48 = (first & PRECALC_FLAG_PAWNS48) != 0;
    // A byte of 255 is taken as an entry not yet generated, which calls for a warning but does not
    // fail the load. Byte 0 is left out because it holds flags, and two-bit data because a byte
    // there combines four entries.
    if (!m_bTwoBitData && !bToolMode && std::memchr(m_pData + 1, 255, bytes - 1))
        ShowMessageBox("Dane dla pozycji typu " + m_sPosType + " wyglądają na nie do końca wygenerowane.",
                       Caption(ECaption::Warning), MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
    return true;
}

// Reserves one byte per position even for two-bit data, which decode to a quarter of that. On
// false no data are held if the file had been opened for reading, since the old block is released
// first; Load then turns to the other forms.
bool TGlobalRegister::LoadLZ4File(const std::string& path)
{
    const uint64_t count = GetPositionCount();
    TGlobalRegisterContainer* container = g_pGlobalRegisterContainer;
    const bool bToolMode = container && container->IsToolMode();
    if (count > PhysicalMemoryLimit(bToolMode) || (container && !container->ReserveMemory(count, m_nKey)))
        return false;
    ReleaseData();
    unsigned char* file = nullptr;
    size_t fileSize = 0;
    if (!ReadWholeFile(path, file, fileSize) || fileSize == 0) {
        std::free(file);
        return false;
    }
    // The decoded size must be the data of this type, checked before anything is allocated
    // for it: a damaged header must not ask for gigabytes.
    const uint64_t expected = m_bTwoBitData ? count / 4 : count;
    uint64_t claimed = 0;
    // The decoded size stands at offset 4, except in files starting with "LZ42", where it is at
    // 12. An unknown signature leaves claimed at 0, which cannot equal a nonzero expected size.
    if (fileSize >= LZ4_BLOCK_HEADER_SIZE) {
        if (std::memcmp(file, "lz4 ", 4) == 0 || std::memcmp(file, "lz4e", 4) == 0)
            claimed = ReadU32(file + 4);
        else if (std::memcmp(file, "LZ4", 3) == 0)
            claimed = ReadU32(file + (file[3] == '2' ? 12 : 4));
    }
    unsigned char* data = nullptr;
    size_t dataSize = 0;
    // The order of the tests matters: DecompressLZ4 is not called until the claimed size has been
    // accepted, and the size it really produced is compared afterwards.
    const bool bDecoded = claimed == expected && expected != 0 && DecompressLZ4(file, fileSize, data, dataSize) &&
                          dataSize == expected;
    std::free(file);
    if (!bDecoded) {
        std::free(data);
        return false;
    }
    m_pData = data;
    m_nDataSize = dataSize;
    m_cBufferKind = BUFFER_KIND_PLAIN;
    if (g_ProgramOptions.CustomizedVersion && g_bDumpUnpackedPrecalcData.load(std::memory_order_relaxed)) {
        // The decoded data beside the packed file, for the tools; whole or not at all, and
        // a failed copy does not fail the load.
        CReplacingFile copy(path + ".unpacked");
        // For two-bit data dataSize is the smaller figure: 400 positions give a copy of 100 bytes.
        if (copy.IsOpen() && copy.Write(m_pData, static_cast<size_t>(std::min<uint64_t>(count, dataSize))))
            copy.Commit();
    }
    return true;
}

// The flags must be applied before the element count is checked, because combination indexing can
// change the number of positions. The new buffer stays local until every test has passed, so a
// failure leaves an earlier m_pPackedBuffer untouched.
bool TGlobalRegister::LoadPackedLZWFile(const std::string& path, bool bOnDemand, bool bNoQuota)
{
    unsigned char header[RandomAccessLZWBuffer::PACKED_HEADER_SIZE];
    {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file)
            return false;
        const bool bRead = std::fread(header, 1, sizeof(header), file) == sizeof(header);
        std::fclose(file);
        if (!bRead)
            return false;
    }
    uint64_t imageSize, elements;
    uint32_t blockSize;
    uint16_t flags;
    // The header holds the image size at offset 0, the element count at 8, the block size at 16
    // and the flags at 24, in the byte order of the machine.
    std::memcpy(&imageSize, header, 8);
    std::memcpy(&elements, header + 8, 8);
    std::memcpy(&blockSize, header + 16, 4);
    std::memcpy(&flags, header + 24, 2);
    const bool bPlainDictionary = (imageSize & RandomAccessLZWBuffer::PLAIN_DICTIONARY_BIT) != 0;
    // The dictionary bit shares the field with the size and must be removed before the size is
    // compared with the quota.
    imageSize &= ~RandomAccessLZWBuffer::PLAIN_DICTIONARY_BIT;

    if (flags & PRECALC_FLAG_COMBINATIONS) {
        m_bCombinationIndex = true;
        if (!CreateCombinationMappings()) {
            m_bCombinationIndex = false;
            return false;
        }
        ComputeIndexStrides(m_nStrides);
    }
    const bool bTwoByte = (flags & PRECALC_FLAG_TWO_BYTE_ENTRIES) && LetterCount() >= 4;
    m_cEntrySize = bTwoByte ? 2 : 1;
    // An image of another element count would answer for positions it does not hold.
    if (elements != GetPositionCount())
        return false;

    std::unique_ptr<CRandomAccessPackedBufferBase> buffer;
    try {
        buffer = MakeLoadingBuffer(bTwoByte, blockSize == 8192 ? 8192 : 16384, bPlainDictionary);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // An image above a quarter of the quota is opened on demand even if the caller did not ask for
    // it.
    if (!buffer->Load(path, bOnDemand || imageSize > g_nPrecalcQuota.load() / 4))
        return false;
    TGlobalRegisterContainer* container = g_pGlobalRegisterContainer;
    // The reservation follows the load because the memory use depends on how the image was opened.
    // If it is refused, the local buffer is destroyed on return.
    if (!bNoQuota && container && !container->ReserveMemory(buffer->GetMemoryUsed(), m_nKey))
        return false;
    delete m_pPackedBuffer;
    m_pPackedBuffer = buffer.release();
    // The image holds whole-byte entries, so the constructor's two-bit assumption has to be
    // withdrawn.
    m_bTwoBitData = false;
    m_cBufferKind = BUFFER_KIND_LZW;
    return true;
}

// The LZW form can be packed from the open file or from memory, the LZ4 form just from the open
// file. The flags written along let LoadPackedLZWFile restore index form and entry size.
bool TGlobalRegister::CompressForRandomAccess(const std::string& path, bool bLZW)
{
    const uint64_t count = GetPositionCount();
    const uint16_t flags = static_cast<uint16_t>((m_bCombinationIndex ? PRECALC_FLAG_COMBINATIONS : 0) |
                                                 (m_cEntrySize == 2 ? PRECALC_FLAG_TWO_BYTE_ENTRIES : 0));
    try {
        if (!bLZW) {
            if (!m_pDataFile)
                return false;
            CCriticalSectionGuard guard(g_csDiskRead);
            return fseeko(m_pDataFile, 0, SEEK_SET) == 0 &&
                   CompressFileInBuckets(GetPackedFileName(path, false), m_pDataFile, count * m_cEntrySize, flags);
        }
        std::unique_ptr<CRandomAccessPackedBufferBase> buffer = MakePackingBuffer(m_cEntrySize == 2);
        const std::string target = GetPackedFileName(path, true);
        if (m_pDataFile) {
            // The lock spans the seek and the whole packing run, since other readers that move the
            // position of the same handle would mix foreign bytes into the image.
            CCriticalSectionGuard guard(g_csDiskRead);
            return fseeko(m_pDataFile, 0, SEEK_SET) == 0 && buffer->PackFile(target, m_pDataFile, count, flags);
        }
        if (!m_pData || m_nDataSize < count * m_cEntrySize)
            return false;
        return buffer->Pack(count, m_pData, false, 0, 0, 1) && buffer->Save(target, false, flags);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// An offer is made when both the user's setting and the caller's level reach its number: 1 for the
// run-length image, 2 for LZW, 3 for LZ4. Failures are at most reported and do not affect the
// load.
void TGlobalRegister::OfferRecompression(const std::string& path, int level)
{
    const uint8_t setting = g_ProgramOptions.AskForGlobalRegisterRecompression;
    if (setting < 1)
        return;
    const size_t letters = LetterCount();
    // The run-length form is offered for types with three letters. SaveRunLengthImage also returns
    // false when the user declines, so no error is shown here.
    if (level >= 1 && letters == 3) {
        const std::string question = IsPolish() ? "Czy przygotować spakowaną wersję (simple for random access) danych pliku "
                                                : "Should prepare a compressed version (simple for random access) of file ";
        if (AskYesNo(question + path) && SaveRunLengthImage(path))
            Inform(IsPolish() ? "Gotowe" : "Done");
    }
    if (m_cBufferKind != BUFFER_KIND_PLAIN || letters < 3)
        return;
    if (setting >= 2 && level >= 2) {
        const std::string question = IsPolish() ? "Czy przygotować spakowaną wersję (LZW for random access) danych pliku "
                                                : "Should prepare a compressed version (LZW for random access) of file";
        if (AskYesNo(question + path) && !CompressForRandomAccess(path, true))
            Inform("Wystąpił błąd.");
    }
    if (setting >= 3 && level >= 3) {
        // The handle is tested after the question because an accepted run-length offer above has
        // closed it; a yes then has no effect.
        if (AskYesNo("Czy przygotować spakowaną wersję (LZ4e for random access) danych pliku " + path) && m_pDataFile &&
            !CompressForRandomAccess(path, false))
            Inform(IsPolish() ? "Wystąpił błąd." : "An error occurred.");
    }
}

// Encodes one-byte data as runs, with an offset table so that a block can be found directly. As a
// side effect a register that was reading from disk keeps its data in memory from now on, even if
// the user then declines the image.
bool TGlobalRegister::SaveRunLengthImage(const std::string& path)
{
    const uint64_t count = GetPositionCount();
    if (m_bTwoBitData || m_cEntrySize != 1 || m_cBufferKind != BUFFER_KIND_PLAIN)
        return false;
    if (m_pDataFile && !m_pData) {
        m_pData = static_cast<uint8_t*>(std::malloc(count));
        if (!m_pData) {
            ShowMessageBox("Not enough memory", Caption(ECaption::Error), MESSAGE_BOX_OK | MESSAGE_BOX_ICON_WARNING);
            return false;
        }
        bool bRead;
        {
            CCriticalSectionGuard guard(g_csDiskRead);
            bRead = fseeko(m_pDataFile, 0, SEEK_SET) == 0 && std::fread(m_pData, 1, count, m_pDataFile) == count;
        }
        if (!bRead) {
            ReleaseData();
            Inform(IsPolish() ? "Błąd odczytu danych" : "Error reading data from disk");
            return false;
        }
        m_nDataSize = count;
        // The handle is closed after the read has succeeded; until then the register can still
        // fall back on it.
        std::fclose(m_pDataFile);
        m_pDataFile = nullptr;
    }
    if (!m_pData || m_nDataSize < count)
        return false;

    try {
        // The shift stands for blocks of 2048 positions: 4097 positions give 3 blocks.
        // RUN_LENGTH_BLOCK must have the same value, or the offset table and this count would not
        // match when the table is copied.
        const uint64_t blocks = ((count - 1) >> 11) + 1;
        std::vector<uint32_t> offsets;
        offsets.reserve(blocks);
        std::vector<uint8_t> bytes;
        for (uint64_t s = 0; s < count;) {
            if (s % RUN_LENGTH_BLOCK == 0)
                offsets.push_back(static_cast<uint32_t>(bytes.size()));
            const uint8_t v = m_pData[s];
            // These values are needed for the run bytes, so data that contain them cannot be
            // encoded. 255 remains usable as an entry.
            if (v >= 0x80 && v <= 0xFE)
                return false;
            bytes.push_back(v);
            const uint64_t blockEnd = (s / RUN_LENGTH_BLOCK + 1) * RUN_LENGTH_BLOCK;
            uint64_t run = 1;
            // A run ends at the block boundary, so a block can be decoded without its neighbours.
            // The limit of 128 keeps the run byte at 254 or less.
            while (s + run < count && s + run < blockEnd && run < 128 && m_pData[s + run] == v)
                ++run;
            // A run byte follows its value: five entries of 7 become 7 and 131, a run of 128 gives
            // 254, and a single entry has no run byte. A reader tells the two apart because run
            // bytes lie between 128 and 254.
            if (run >= 2)
                bytes.push_back(static_cast<uint8_t>(126 + run));
            s += run;
        }
        // Eight bytes of header and four per block offset come on top of the runs. The ratio shown
        // is the image size as a percentage of the plain size, so smaller is better and more than
        // 100 means growth.
        const uint64_t total = bytes.size() + 4 * blocks + 8;
        char question[96];
        std::snprintf(question, sizeof(question), "Possible mem.save ratio = %0.2f%%. Continue?",
                      static_cast<double>(total) * 100.0 / static_cast<double>(count));
        if (!AskYesNo(question))
            return false;
        std::vector<uint8_t> image(total);
        const uint32_t header[2] = {static_cast<uint32_t>(total), static_cast<uint32_t>(blocks)};
        std::memcpy(image.data(), header, 8);
        std::memcpy(image.data() + 8, offsets.data(), 4 * blocks);
        std::memcpy(image.data() + 8 + 4 * blocks, bytes.data(), bytes.size());
        return CompressToLZ4File(image.data(), image.size(), GetPackedFileName(path, false));
    } catch (const std::exception&) {
        Inform(IsPolish() ? "Wystąpił błąd" : "An error occurred");
        return false;
    }
}
