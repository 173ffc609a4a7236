/*
 * Answers of the Lichess tablebase are kept in a map in memory and appended to files named after a
 * problem's start position. A query first takes the single query turn, puts a placeholder under
 * its key, asks the service without holding the cache lock, and then stores and saves a valid
 * answer. Loading a file merges its records into the same map. Keys are FEN texts with '_' for the
 * blanks, and lookups ignore their last field. The map is guarded by the cache mutex and the files
 * by a separate turn; where both are needed, the file turn is taken first.
 */
#include "tablebase/lichess_cache.h"

#include "board/position_id.h"
#include "platform/program_options.h"
#include "platform/safe_file.h"
#include "platform/user_folders.h"
#include "platform/window_services.h"
#include "problems/chess_problem.h"
#include "problems/fen.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

// The map and its mutex are never destroyed, so a detached query thread still running at program
// exit does not meet a dead object.
TLiChessCache& g_LiChessCache = *new TLiChessCache();
std::mutex& g_csLiChessCache = *new std::mutex();
// 0 or 1: raised by TakeLiChessQueryTurn and lowered at the end of QueryLiChessCached, or by the
// starter when no thread could be created.
std::atomic<int32_t> g_nLiChessQueries{0};
std::atomic<uint32_t> g_nLiChessSkippedQueries{0};
std::atomic<int32_t> g_nLiChessFileTurn{0};
bool g_bSecondInstance = false;
// Stops queries, loading and saving; answers already in memory can still be looked up.
std::atomic<bool> g_bLiChessDataOff{false};

namespace {

// One reader or writer of cache files at a time, process-wide.
class TLiChessFileTurn {
public:
    // Waits until the count is 0 and then adds itself. If two threads see 0 together, one gets 1
    // and owns the turn, while the other gets 2, takes its 1 back and waits again. The turn is not
    // recursive: a thread that asks for a second one waits for itself forever.
    TLiChessFileTurn()
    {
        for (;;) {
            for (uint32_t spins = 0; g_nLiChessFileTurn.load() > 0; ++spins)
                if (spins >= 4000)
                    std::this_thread::yield();
            if (g_nLiChessFileTurn.fetch_add(1) + 1 <= 1)
                return;
            g_nLiChessFileTurn.fetch_sub(1);
        }
    }
    ~TLiChessFileTurn() { g_nLiChessFileTurn.fetch_sub(1); }
    TLiChessFileTurn(const TLiChessFileTurn&) = delete;
    TLiChessFileTurn& operator=(const TLiChessFileTurn&) = delete;
};

std::string CacheFolder()
{
    return GetUserDataFolder() + "/SavedTmpSyzygyData";
}

std::string FullFEN(const TChessboard& board, uint16_t moveNumber)
{
    char buffer[FEN_BUFFER_SIZE];
    board.WriteFEN(buffer, false, moveNumber);
    return buffer;
}

std::string ToKey(std::string fen)
{
    std::replace(fen.begin(), fen.end(), ' ', '_');
    return fen;
}

// A key as the queries write it: the six FEN fields joined by '_', the side 'w' or 'b', and a
// placement that reads as a valid position.
bool IsValidKey(const std::string& key, TChessboard& scratch)
{
    // The record format stores the key's length in one byte, hence the limit of 255.
    if (key.empty() || key.size() > 255)
        return false;
    // Five separators, none doubled and none at an end, mean six fields that are all filled.
    if (std::count(key.begin(), key.end(), '_') != 5 || key.find("__") != std::string::npos || key.front() == '_' ||
        key.back() == '_')
        return false;
    for (const char c : key)
        if (c < '!' || c > '~' || c == ' ')
            return false;
    // The checks above guarantee a character after the first '_', so key[side] exists and key[side
    // + 1] is at worst the string's terminator.
    const size_t side = key.find('_') + 1;
    if (!((key[side] == 'w' || key[side] == 'b') && key[side + 1] == '_'))
        return false;
    std::string fen = key;
    std::replace(fen.begin(), fen.end(), '_', ' ');
    // ReadFEN needs both flags, but only its verdict counts here; the scratch board is
    // overwritten.
    bool bCastlingDenied = false, bEnPassantGiven = false;
    return scratch.ReadFEN(fen.c_str(), bCastlingDenied, bEnPassantGiven);
}

// Writes the low byte first whatever the machine's byte order: 300 (0x012C) becomes 2C 01, and -2
// becomes FE FF. GetInt16 is the inverse.
void PutInt16(std::vector<uint8_t>& out, int16_t value)
{
    const uint16_t bits = static_cast<uint16_t>(value);
    out.push_back(static_cast<uint8_t>(bits & 0xFF));
    out.push_back(static_cast<uint8_t>(bits >> 8));
}

int16_t GetInt16(const uint8_t* p)
{
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

// The moves are compared in their order, so the same moves listed differently count as different.
// Of the promotion only the low five bits matter, and the reserved byte is ignored.
bool AreSameAnswers(const TLiChessAnswer& a, const TLiChessAnswer& b)
{
    if (a.m_cResult != b.m_cResult || a.m_shDtm != b.m_shDtm || a.m_cDtz != b.m_cDtz || a.m_shMoveCount != b.m_shMoveCount)
        return false;
    for (int i = 0; i < a.m_shMoveCount; ++i) {
        const TLiChessMove& x = a.m_pMoves[static_cast<size_t>(i)];
        const TLiChessMove& y = b.m_pMoves[static_cast<size_t>(i)];
        if (x.m_cFrom != y.m_cFrom || x.m_cTo != y.m_cTo || (x.m_cPromotion & 0x1F) != (y.m_cPromotion & 0x1F) ||
            x.m_cResult != y.m_cResult || x.m_shDtm != y.m_shDtm || x.m_cDtz != y.m_cDtz)
            return false;
    }
    return true;
}

// Raises the count of queries in flight from 0 to 1, waiting for the query in flight first:
// a short spin, then sleeps of 50 ms up to 1.5 s. False when it gave up.
bool TakeLiChessQueryTurn()
{
    // The exchange succeeds only from 0, so the count cannot pass 1. The expected value is made
    // anew on each try because a failed exchange overwrites it.
    auto take = [] {
        int32_t idle = 0;
        return g_nLiChessQueries.compare_exchange_strong(idle, 1);
    };
    for (int i = 0; i < 4097; ++i) {
        if (take())
            return true;
        std::this_thread::yield();
    }
    for (int slept = 0;; slept += 50) {
        if (take())
            return true;
        // Checked after a last try: 30 sleeps of 50 ms make the 1,500, and the 31st try decides.
        if (slept >= 1500) {
            g_nLiChessSkippedQueries.fetch_add(1);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// The switch-off wins over both options. The program option turns the service on from 0 upwards,
// the problem's own option only from 1.
bool IsLiChessServiceOn(const TChessboard& board)
{
    if (g_bLiChessDataOff.load(std::memory_order_relaxed))
        return false;
    return g_ProgramOptions.LichessLevels >= 0 || (board.m_pProblem && board.m_pProblem->m_shLichessLevelsOption > 0);
}

// All positions of one problem share the file of its start position; a board without a problem or
// start board stands for itself.
const TChessboard& StartBoardOf(const TChessboard& board)
{
    return board.m_pProblem && board.m_pProblem->m_pStartChessboard ? *board.m_pProblem->m_pStartChessboard : board;
}

} // namespace

// Cuts the last field off, so positions that differ only in it share an entry. The map is sorted,
// so keys beginning with the cut text stand together and lower_bound lands on the first of them.
// The caller holds the cache's lock for as long as it uses the iterator.
TLiChessCache::iterator FindLiChessCacheEntry(const char* key, TLiChessCache& cache)
{
    std::string cut = key ? key : "";
    const size_t last = cut.rfind('_');
    if (last != std::string::npos)
        cut.resize(last);
    const auto it = cache.lower_bound(cut);
    if (it != cache.end() && it->first.compare(0, cut.size(), cut) == 0)
        return it;
    return cache.end();
}

// Copies the answer out while the lock is held. It is also true for the placeholder of a query in
// flight or one that failed, and out is then a default answer.
bool FindLiChessCacheAnswer(const TChessboard& board, TLiChessAnswer& out)
{
    // The 0 need not match the 64 that the queries write, because the lookup drops the key's last
    // field.
    const std::string key = ToKey(FullFEN(board, 0));
    std::lock_guard<std::mutex> lock(g_csLiChessCache);
    const auto it = FindLiChessCacheEntry(key.c_str(), g_LiChessCache);
    if (it == g_LiChessCache.end())
        return false;
    out = it->second;
    return true;
}

void ClearLiChessCache()
{
    std::lock_guard<std::mutex> lock(g_csLiChessCache);
    g_LiChessCache.clear();
}

std::string GetLiChessCacheFileName(const TChessboard& startBoard)
{
    TChessboardId id;
    id.FromChessboard(startBoard);
    return GetLiChessCacheFileName(id);
}

bool SaveLiChessCacheRecord(const char* key, const TLiChessAnswer& answer, const TChessboard& startBoard)
{
    return SaveLiChessCacheRecord(key, answer, GetLiChessCacheFileName(startBoard));
}

// Appends one record and returns whether it was written. Nothing is written in a second instance,
// with the data switched off, or for a key or move count that the format cannot hold.
bool SaveLiChessCacheRecord(const char* key, const TLiChessAnswer& answer, const std::string& fileName)
{
    if (g_bSecondInstance || !key || g_bLiChessDataOff.load(std::memory_order_relaxed))
        return false;
    const size_t length = std::strlen(key);
    if (length == 0 || length > 255 || answer.m_shMoveCount < 0 || answer.m_shMoveCount > LICHESS_MAX_MOVES ||
        (answer.m_shMoveCount > 0 && !answer.m_pMoves))
        return false;
    std::vector<uint8_t> record;
    // Eight fixed bytes are key length, low byte of the move count, result, two for DTM, DTZ and
    // two for the full count; each move takes eight more. A key of 60 characters with 20 moves
    // gives 8 + 60 + 160 = 228 bytes.
    record.reserve(8 + length + 8 * static_cast<size_t>(answer.m_shMoveCount));
    record.push_back(static_cast<uint8_t>(length));
    // The low byte of the count is written here as well as in full after the key, so that the
    // loader can notice when it has lost the record boundaries.
    record.push_back(static_cast<uint8_t>(answer.m_shMoveCount & 0xFF));
    record.insert(record.end(), key, key + length);
    record.push_back(static_cast<uint8_t>(answer.m_cResult));
    PutInt16(record, answer.m_shDtm);
    record.push_back(answer.m_cDtz);
    PutInt16(record, answer.m_shMoveCount);
    for (int i = 0; i < answer.m_shMoveCount; ++i) {
        const TLiChessMove& move = answer.m_pMoves[static_cast<size_t>(i)];
        record.push_back(move.m_cFrom);
        record.push_back(move.m_cTo);
        record.push_back(move.m_cPromotion);
        record.push_back(move.m_cReserved);
        record.push_back(static_cast<uint8_t>(move.m_cResult));
        PutInt16(record, move.m_shDtm);
        record.push_back(move.m_cDtz);
    }

    // The record is complete before the turn is taken, and it goes out in one append, so records
    // of different threads do not mix.
    TLiChessFileTurn turn;
    std::error_code ignored;
    // A failure here needs no handling of its own: without the folder the open fails and is
    // reported below.
    std::filesystem::create_directories(std::filesystem::path(fileName).parent_path(), ignored);
    bool bOpenFailed = false;
    const bool bWritten = AppendBytesToFile(fileName, record.data(), record.size(), &bOpenFailed);
    if (bOpenFailed) {
        static std::string s_sLastReported; // under the file turn
        // Repeated failures on one file show a single box; a failure on another file is reported
        // again.
        if (s_sLastReported != fileName) {
            s_sLastReported = fileName;
            std::error_code error;
            const std::string current = std::filesystem::current_path(error).string();
            ShowMessageBox("Error writing do file " + fileName + "\n\nCurrent directory = " + current, "",
                           MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
        }
    }
    return bWritten;
}

bool LoadLiChessCacheFile(const TChessboard& startBoard)
{
    return LoadLiChessCacheFile(GetLiChessCacheFileName(startBoard));
}

// False when the data is switched off, the file cannot be opened or something in it is damaged.
// Valid records read before or around the damage stay in the cache all the same.
bool LoadLiChessCacheFile(const std::string& fileName)
{
    if (g_bLiChessDataOff.load(std::memory_order_relaxed))
        return false;
    // Taken before the cache lock. Saving takes the turn without holding that lock, so the two
    // cannot wait for each other.
    TLiChessFileTurn turn;
    std::FILE* file = std::fopen(fileName.c_str(), "rb");
    if (!file)
        return false;
    constexpr size_t WINDOW = 16 * 1024;
    // Room for the longest record: 8 + 255 + 8 x 255 bytes.
    static_assert(8 + 255 + 8 * 255 < WINDOW, "a record fits the window");
    std::vector<uint8_t> window(WINDOW);
    size_t begin = 0, end = 0;
    bool bFileEnded = false;
    bool bDamaged = false;
    std::vector<std::string> duplicates;
    TChessboard scratch;

    std::unique_lock<std::mutex> lock(g_csLiChessCache);
    // At least `need` bytes ahead when the file has them; refills the window (the cache lock let
    // go meanwhile) whenever fewer than 1,024 or fewer than needed remain.
    auto ensure = [&](size_t need) -> bool {
        // The unread rest moves to the front of the window, so a pointer into the window is stale
        // after any call of ensure.
        if (end - begin < std::max<size_t>(need, 1024) && !bFileEnded) {
            std::memmove(window.data(), window.data() + begin, end - begin);
            end -= begin;
            begin = 0;
            // Lookups by other threads can go on during the disk read; no iterator into the cache
            // is held across this gap.
            lock.unlock();
            while (end < WINDOW && !bFileEnded) {
                const size_t got = std::fread(window.data() + end, 1, WINDOW - end, file);
                end += got;
                if (got == 0)
                    bFileEnded = true;
            }
            lock.lock();
        }
        return end - begin >= need;
    };

    for (;;) {
        // Running out of bytes exactly between two records is the normal end, not damage.
        if (!ensure(1))
            break; // the end of the data
        // The first check makes the length byte readable, the second everything up to the full
        // count. With a key of 60 characters that is 68 bytes, the count being bytes 66 and 67.
        if (!ensure(8) || !ensure(8 + static_cast<size_t>(window[begin]))) {
            bDamaged = true; // cut short
            break;
        }
        const uint8_t* p = window.data() + begin;
        const size_t length = p[0];
        const int16_t count = GetInt16(p + 6 + length);
        if (count < 0 || count > LICHESS_MAX_MOVES || static_cast<uint8_t>(count) != p[1]) {
            bDamaged = true; // the two counts disagree: the records cannot be told apart any more
            break;
        }
        const size_t recordLength = 8 + length + 8 * static_cast<size_t>(count);
        if (!ensure(recordLength)) {
            bDamaged = true;
            break;
        }
        // Fetched again because ensure may have moved the data. Advancing begin now lets a dropped
        // record be skipped by a plain continue, and the bytes stay in place until the next
        // ensure.
        p = window.data() + begin;
        begin += recordLength;

        const std::string key(reinterpret_cast<const char*>(p + 2), length);
        TLiChessAnswer answer;
        answer.m_cResult = static_cast<int8_t>(p[2 + length]);
        answer.m_shDtm = GetInt16(p + 3 + length);
        answer.m_cDtz = p[5 + length];
        std::vector<TLiChessMove> moves(static_cast<size_t>(count));
        const uint8_t* m = p + 8 + length;
        for (TLiChessMove& move : moves) {
            move.m_cFrom = m[0];
            move.m_cTo = m[1];
            move.m_cPromotion = m[2];
            move.m_cReserved = m[3];
            move.m_cResult = static_cast<int8_t>(m[4]);
            move.m_shDtm = GetInt16(m + 5);
            move.m_cDtz = m[7];
            m += 8;
        }
        answer.SetMoves(moves.data(), count);
        if (!IsValidKey(key, scratch) || !IsValidLiChessAnswer(answer, true)) {
            bDamaged = true; // dropped; the records around it are whole
            continue;
        }
        // Searches for the whole key, unlike the lookups, so records differing only in the last
        // field are kept as separate entries.
        auto it = g_LiChessCache.find(key);
        if (it != g_LiChessCache.end()) {
            if (g_ProgramOptions.WarningOnLichessDataRepetition)
                duplicates.push_back("Duplicate entry " + key + "\nwhile reading file " + fileName +
                                     (AreSameAnswers(it->second, answer) ? "\n\nBoth entries are the same" : "\n\nEntries differ"));
            // The later record wins: files are only appended to, so within one file it is the
            // newer answer.
            it->second = std::move(answer);
        } else {
            g_LiChessCache.emplace(key, std::move(answer));
        }
    }
    lock.unlock();
    std::fclose(file);
    // The boxes come after the cache lock is let go: a window painting during a box reads the
    // cache.
    for (const std::string& text : duplicates)
        ShowMessageBox(text, "Warning", MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
    if (bDamaged) {
        ShowMessageBox("Error reading file " + fileName, "Error", MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
        return false;
    }
    return true;
}

// Empties the memory first, then deletes the cache files, and returns how many were deleted. The
// cache lock is released before the file turn is taken.
size_t PurgeLiChessCache()
{
    ClearLiChessCache();
    TLiChessFileTurn turn;
    size_t removed = 0;
    std::error_code error;
    // A missing folder sets the error and gives an empty iteration, so the result is 0.
    for (const auto& entry : std::filesystem::directory_iterator(CacheFolder(), error)) {
        std::error_code ignored;
        if (entry.is_regular_file(ignored) && entry.path().extension() == ".lichess" && std::filesystem::remove(entry.path(), ignored))
            ++removed;
    }
    return removed;
}

// The caller must already hold the query turn; it is given back here on every path. Returns 2 when
// the key was known, 1 when a valid new answer was stored, and 0 when the service was off, the
// answer was invalid or an exception came.
uint8_t QueryLiChessCached(TChessboard::CLiChess& session, std::string fen, bool bServiceOn, const std::string& fileName,
                           std::mutex& lock, TLiChessCache& cache, TLiChessQueryCallback callback)
{
    uint8_t result = 0;
    std::string key;
    // This also runs as a thread body, where an escaping exception would end the program; it would
    // also skip the callback and the return of the turn.
    try {
        key = ToKey(std::move(fen));
        bool bKnown = false;
        if (bServiceOn) {
            std::lock_guard<std::mutex> guard(lock);
            // The look and the placeholder share one hold of the lock, so another thread cannot
            // find the key unknown in between.
            bKnown = FindLiChessCacheEntry(key.c_str(), cache) != cache.end();
            if (!bKnown)
                cache[key] = TLiChessAnswer(); // the query in flight: not asked again in this run
        }
        if (bKnown) {
            result = 2;
        } else if (bServiceOn) {
            TLiChessAnswer answer;
            // No lock is held while the service is asked, so lookups do not wait for the network.
            session.Query(answer, key.c_str());
            if (!IsValidLiChessAnswer(answer, false)) {
                std::this_thread::yield(); // the placeholder stays
            } else {
                {
                    std::lock_guard<std::mutex> guard(lock);
                    cache[key] = answer;
                }
                // The cache lock is already released here, which keeps the order of file turn and
                // cache lock.
                if (!g_bSecondInstance)
                    SaveLiChessCacheRecord(key.c_str(), answer, fileName);
                result = 1;
            }
        }
    } catch (...) {
        result = 0;
    }
    // Every caller that waits hears of the end, whatever it was.
    if (callback)
        callback(key.c_str(), result);
    // Comes after the callback, so a query started from inside the callback would find the turn
    // still taken.
    g_nLiChessQueries.fetch_sub(1);
    return result;
}

int CountLiChessMen(const TChessboard& board)
{
    int men = 0;
    for (const uint8_t figure : board.m_cFields)
        men += figure != 0;
    return men;
}

// Returns 0 when the position is not asked about, 255 when the turn did not come free in time, and
// 1 when a thread was started. The callback is called only in the last case. Taking the turn can
// hold the caller for about 1.5 seconds.
uint8_t StartLiChessQueryThread(const TChessboard& board, TLiChessQueryCallback callback)
{
    const bool bServiceOn = IsLiChessServiceOn(board);
    // The men include both kings; the Lichess tablebase covers positions of up to seven.
    if (!bServiceOn || CountLiChessMen(board) > 7)
        return 0;
    if (!TakeLiChessQueryTurn())
        return 255;
    try {
        // The texts are made on the calling thread and moved into the new one, so the board may
        // change or go away once this function returns.
        std::string fen = FullFEN(board, 64);
        std::string fileName = GetLiChessCacheFileName(StartBoardOf(board));
        std::thread(QueryLiChessCached, std::ref(g_LiChess), std::move(fen), bServiceOn, std::move(fileName),
                    std::ref(g_csLiChessCache), std::ref(g_LiChessCache), callback)
            .detach();
    } catch (...) {
        // Without a running thread nobody else would give the turn back, and later queries would
        // all be skipped.
        g_nLiChessQueries.fetch_sub(1);
        throw;
    }
    return 1;
}

// Asks on the calling thread and returns when the query is over. The result 0 does not tell
// whether an answer came: that is read from the cache afterwards.
uint8_t QueryLiChessNow(const TChessboard& board)
{
    const bool bServiceOn = IsLiChessServiceOn(board);
    if (!bServiceOn || CountLiChessMen(board) > 7)
        return 0;
    if (!TakeLiChessQueryTurn())
        return 255;
    QueryLiChessCached(g_LiChess, FullFEN(board, 64), bServiceOn, GetLiChessCacheFileName(StartBoardOf(board)),
                       g_csLiChessCache, g_LiChessCache, nullptr);
    return 0;
}

// Orders by from, to and the low five bits of the promotion. DTZ takes no part, so a set holds a
// move once, with the DTZ it was first inserted with.
bool TLiChessScoredMove::operator<(const TLiChessScoredMove& other) const
{
    if (m_Move.m_cFrom != other.m_Move.m_cFrom)
        return m_Move.m_cFrom < other.m_Move.m_cFrom;
    if (m_Move.m_cTo != other.m_Move.m_cTo)
        return m_Move.m_cTo < other.m_Move.m_cTo;
    return (m_Move.m_cPromotion & 0x1F) < (other.m_Move.m_cPromotion & 0x1F);
}

// Brings the values to one side's view whoever moves: with White to move the sign is turned, with
// Black to move it stays. Negative scores are stored as their 16-bit pattern, so with White to
// move a DTM of 5 gives -5, which is 0xFFFB.
uint16_t LiChessMoveScore(const TLiChessMove& move, bool bWhiteToMove)
{
    const int dtm = move.m_shDtm;
    if (dtm != LICHESS_NO_DTM && dtm != 0) {
        if (!bWhiteToMove)
            return static_cast<uint16_t>(dtm);
        int score = -dtm;
        // A positive even score is raised to the next odd number: with White to move a DTM of -6
        // becomes 6 and then 7, while -5 becomes 5 and stays.
        if (score > 0 && score % 2 == 0)
            ++score;
        return static_cast<uint16_t>(score);
    }
    // Without a usable DTM only the result decides: 0x7FFF and 0x8001 are the far ends, 32767 and
    // -32767 when read as signed, beyond ordinary mate distances. An unknown result without DTM
    // gets 0x8000, which neither of the other cases returns.
    const int8_t result = bWhiteToMove ? static_cast<int8_t>(-move.m_cResult) : move.m_cResult;
    switch (move.m_cResult) {
    case 0: return 0;
    case LICHESS_UNKNOWN: return dtm == LICHESS_NO_DTM ? 0x8000 : 0;
    default: return result > 0 ? 0x7FFF : 0x8001;
    }
}

// Adds the moves to out, one set per score, without clearing what is there. No answer or a
// negative count gives false; an answer with no moves gives true and adds nothing.
bool GroupLiChessMovesByScore(const TLiChessAnswer* answer, TLiChessScoredMoves& out, const TChessboard& board)
{
    if (!answer || answer->m_shMoveCount < 0)
        return false;
    const bool bWhiteToMove = board.IsWhiteToMove();
    for (int i = 0; i < answer->m_shMoveCount; ++i) {
        const TLiChessMove& move = answer->m_pMoves[static_cast<size_t>(i)];
        TLiChessScoredMove entry{TMove{move.m_cFrom, move.m_cTo, move.m_cPromotion, move.m_cReserved}, move.m_cDtz};
        out[LiChessMoveScore(move, bWhiteToMove)].insert(entry);
    }
    return true;
}
