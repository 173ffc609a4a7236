// The tablebase answers of the run: an in-memory cache under g_csLiChessCache, a ".lichess" file
// per problem start position to which every answer is appended and from which later runs read
// them back, and the queries, one at a time process-wide, made on a detached thread (the window
// and the solving front end) or in the calling search thread.
//
// Cache file record (no header; all numbers little-endian):
//   u8 L (key length), u8 low byte of the move count n, L bytes of key (the FEN with '_' for
//   blanks), i8 result, i16 dtm, u8 dtz, i16 n (0..255), n x 8 bytes TLiChessMove.
#pragma once

#include "tablebase/lichess_http.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>

using TLiChessCache = std::map<std::string, TLiChessAnswer>;
// Both live until the process ends: a detached query thread may still use them at exit. Lock
// order: the window's display lock before g_csLiChessCache; the cache-file turn before it.
extern TLiChessCache& g_LiChessCache;
extern std::mutex& g_csLiChessCache;
// Queries in flight (at most one: a query starts only by raising it from 0 to 1).
extern std::atomic<int32_t> g_nLiChessQueries;
// Queries given up because another was in flight for more than 1.5 s.
extern std::atomic<uint32_t> g_nLiChessSkippedQueries;
// Through it the readers and writers of cache files take turns, one at a time process-wide.
extern std::atomic<int32_t> g_nLiChessFileTurn;
// Another instance of the program runs: cache files are read but never written.
extern bool g_bSecondInstance;
// Set by a program that uses no tablebase data at all (solve_file, whose answers must not
// depend on what earlier runs cached): no cache file is read or written and no query is made.
extern std::atomic<bool> g_bLiChessDataOff;

// The key rule: the key is cut at its last '_' (the FEN's move number goes), and the first
// cached key not below the cut text matches when it begins with it. Call under the cache lock.
TLiChessCache::iterator FindLiChessCacheEntry(const char* key, TLiChessCache& cache);
// The board's full FEN (its own move number) looked up by the key rule; a match is copied into
// out under the lock. False when the position is not cached (a query in flight or failed is
// cached as an answer with move count -1).
bool FindLiChessCacheAnswer(const TChessboard& board, TLiChessAnswer& out);
void ClearLiChessCache();

// The cache file of the problem start position.
std::string GetLiChessCacheFileName(const TChessboard& startBoard);
// Appends one record to the cache file of startBoard (never in a second instance). The record
// goes on in one write, and a short write is cut off again, so the file never ends in half a
// record. A file that cannot be opened is reported once per file name.
bool SaveLiChessCacheRecord(const char* key, const TLiChessAnswer& answer, const TChessboard& startBoard);
bool SaveLiChessCacheRecord(const char* key, const TLiChessAnswer& answer, const std::string& fileName);
// Reads the cache file of startBoard into the cache (a later record of a key wins). False when
// the file is missing (nothing reported) or damaged: every size and count is checked before it
// is used; a record whose key is no valid FEN or whose answer fails the range checks is dropped
// and the reading goes on; a record cut short or with a count that disagrees with itself ends
// the reading. Either way the records read stay, and "Error reading file " + the name is shown.
bool LoadLiChessCacheFile(const TChessboard& startBoard);
bool LoadLiChessCacheFile(const std::string& fileName);
// Empties the cache and removes every cache file; the number of files removed.
size_t PurgeLiChessCache();

using TLiChessQueryCallback = void (*)(const char* key, uint8_t status);
// The query procedure: 0 failed or the service off, 1 answer stored, 2 already cached or in
// flight. The caller has raised g_nLiChessQueries; it is lowered here. The callback, when given,
// gets the key and the result in every case.
uint8_t QueryLiChessCached(TChessboard::CLiChess& session, std::string fen, bool bServiceOn, const std::string& fileName,
                           std::mutex& lock, TLiChessCache& cache, TLiChessQueryCallback callback);
// The board is eligible (the setting LichessLevels >= 0 or the problem's LICHESSLEVELS above 0,
// and at most 7 men): 1 a detached query thread started, 0 not eligible, 255 gave up waiting for
// the query in flight. The thread works on copies (the FEN, the cache file name); it never
// touches the boards.
uint8_t StartLiChessQueryThread(const TChessboard& board, TLiChessQueryCallback callback);
// The same conditions and waits, the query made in the calling thread: 0 (also after the
// query), 255 gave up waiting.
uint8_t QueryLiChessNow(const TChessboard& board);
// The men on the board, the kings included.
int CountLiChessMen(const TChessboard& board);

// A move's 4 bytes (from, to, promotion, reserved) with its dtz; ordered by from, to and the
// promotion type, a move equal in these kept once.
struct TLiChessScoredMove {
    TMove m_Move;
    uint8_t m_cDtz;
    bool operator<(const TLiChessScoredMove& other) const;
};
// Score (compared as unsigned 16-bit numbers) -> the moves with that score. Positive scores
// favour White; 0x7FFF win, 0x8001 loss without a distance, 0x8000 nothing known.
using TLiChessScoredMoves = std::map<uint16_t, std::set<TLiChessScoredMove>>;
uint16_t LiChessMoveScore(const TLiChessMove& move, bool bWhiteToMove);
// False for no answer or a move count below 0.
bool GroupLiChessMovesByScore(const TLiChessAnswer* answer, TLiChessScoredMoves& out, const TChessboard& board);
