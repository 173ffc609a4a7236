// The online Syzygy tablebase service: the one HTTPS session of the process, the request of one
// position and the reading of the answer into TLiChessAnswer. The answer's JSON is not parsed as
// a whole: its keys are found by text search (a quoted name, JSON white space, a colon), the first
// occurrence of each counting; white space is allowed wherever JSON allows it.
#pragma once

#include "board/chessboard.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

// One move of an answer; the same 8 bytes in memory and in the cache files.
#pragma pack(push, 1)
struct TLiChessMove {
    uint8_t m_cFrom;      // 0..63, a1 = 0
    uint8_t m_cTo;
    uint8_t m_cPromotion; // 0 none, 12 queen, 8 rook, 4 bishop, 16 knight
    uint8_t m_cReserved;  // 0
    int8_t m_cResult;     // after the move, as the service gives it: 1, 0, -1, -2 unknown
    int16_t m_shDtm;      // after the move; LICHESS_NO_DTM for none
    uint8_t m_cDtz;       // after the move; LICHESS_NO_DTZ for none
};
#pragma pack(pop)
static_assert(sizeof(TLiChessMove) == 8, "the cache files hold 8 bytes per move");

constexpr int16_t LICHESS_NO_DTM = static_cast<int16_t>(0x8000);
constexpr uint8_t LICHESS_NO_DTZ = 255;
constexpr int8_t LICHESS_UNKNOWN = -2;
// At most this many moves are taken from an answer.
constexpr int LICHESS_MAX_MOVES = 255;

// The answer for one position.
struct TLiChessAnswer {
    int8_t m_cResult = LICHESS_UNKNOWN; // 1 win, 0 draw, -1 loss for the side to move, -2 unknown
    int16_t m_shDtm = LICHESS_NO_DTM;   // depth to mate as the service gives it
    uint8_t m_cDtz = LICHESS_NO_DTZ;    // depth to zeroing 0..254
    // The number of moves; -1: the answer could not be read completely (also the cache's mark
    // of a query in flight or failed).
    int16_t m_shMoveCount = -1;
    // Owned; m_shMoveCount entries (none below 1).
    std::unique_ptr<TLiChessMove[]> m_pMoves;

    TLiChessAnswer() = default;
    TLiChessAnswer(const TLiChessAnswer& other) { *this = other; }
    TLiChessAnswer& operator=(const TLiChessAnswer& other);
    TLiChessAnswer(TLiChessAnswer&&) noexcept = default;
    TLiChessAnswer& operator=(TLiChessAnswer&&) noexcept = default;

    // Takes the moves (count 0 or more), or none with count -1.
    void SetMoves(const TLiChessMove* moves, int16_t count);
    // The answer as "no answer": unknown result, no dtm, no moves (count -1).
    void SetNoAnswer();
};

// The range checks of an answer before it is kept: result -2..1 (with -2 only together with a
// dtm unless bUnknownAllowed), a count of 0..255 with its moves present, and moves with a result
// of -2..1, two different fields below 64 and a promotion of none, queen, rook, bishop or knight.
bool IsValidLiChessAnswer(const TLiChessAnswer& answer, bool bUnknownAllowed);

// The service's address in the settings: a host name or IPv4 address with an optional ":port"
// (letters, digits, '.', '-'; at most 253 characters). Anything else (a scheme, a path, a user
// name) is refused, so that the setting names only the server asked.
bool IsValidLiChessHost(const std::string& host);
// The public service.
constexpr const char* DEFAULT_LICHESS_HOST = "tablebase.lichess.ovh";

// While set, the client asks only servers on the loopback address (127.0.0.1 or localhost) and
// refuses every other host before any traffic; the test programs set it at their start, so no
// test ever reaches the outside service. Constant-initialised: it may be set from any static
// initialiser.
extern constinit std::atomic<bool> g_bLiChessLoopbackOnly;

// The HTTPS session. One request at a time runs on its one connection (kept alive between
// requests and made again when the server closed it); the certificate of the server and its
// host name are verified. A failed request (no network, time-out, refused certificate, an
// answer cut short, an HTTP status other than 200, more than LICHESS_MAX_ANSWER_BYTES) gives an
// empty text.
class CLiChessHTTP {
public:
    CLiChessHTTP() = default;
    virtual ~CLiChessHTTP();
    CLiChessHTTP(const CLiChessHTTP&) = delete;
    CLiChessHTTP& operator=(const CLiChessHTTP&) = delete;

    // The server asked (an empty or invalid host: no connection, every query gives no answer).
    // The open connection is closed. caFile: a file of certificates trusted instead of the
    // system's (the tests' own authority); empty for the system's.
    void Configure(const std::string& host, const std::string& caFile = std::string());
    bool HasConnection() const;
    // Time-outs of a request: connecting, and the whole request.
    void SetTimeouts(uint32_t connectMs, uint32_t requestMs);

    // One GET of "https://" + host + "/" + objectPath; out is the body or empty on failure.
    std::string& GetHTMLPage(std::string& out, const char* objectPath);

    // Requests made so far (also those that failed).
    uint64_t GetRequestCount() const { return m_nRequests.load(std::memory_order_relaxed); }
    // Connections the session opened so far (a kept-alive connection counts once).
    uint64_t GetConnectionCount() const;

private:
    void CloseConnection();

    // Guards every member below: one request at a time, and no reconfiguring under a request.
    mutable std::mutex m_cs;
    void* m_hConnection = nullptr; // the libcurl handle that keeps the connection
    std::string m_sHost;
    std::string m_sCaFile;
    uint32_t m_nConnectMs = 5000;
    uint32_t m_nRequestMs = 10000;
    uint64_t m_nConnections = 0;
    std::atomic<uint64_t> m_nRequests{0};
};

constexpr size_t LICHESS_MAX_ANSWER_BYTES = 1 << 20;

class TChessboard::CLiChess : public CLiChessHTTP {
public:
    // Asks for one position: fen is the full FEN with every blank replaced by '_'. Throws only
    // the text of String2Field for a move with an invalid field name.
    TLiChessAnswer& Query(TLiChessAnswer& out, const char* fen);
};

// Reads an answer's text (the scan of Query). A number that is no integer, does not fit its
// field (wdl -2..2; dtm and dtz -32767..32767) or is cut off makes the whole text no answer.
TLiChessAnswer& ParseLiChessAnswer(TLiChessAnswer& out, const std::string& text);
// A category value (its blanks skipped by the caller): win 1, loss -1, draw 0, else -2.
int8_t ParseLiChessCategory(const char* value);
// A dtz value: none 255, else its size, 254 for 255 or more, 255 below -255; 255 for a value
// that cannot be read.
uint8_t ParseLiChessDtz(const char* value);

// The session of the process, configured at start-up for the public service; it lives
// until the process ends (detached query threads may still use it then).
extern TChessboard::CLiChess& g_LiChess;
void InitLiChessSession(const std::string& host);
