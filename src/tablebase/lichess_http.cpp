#include "tablebase/lichess_http.h"

#include "board/text.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>

constinit std::atomic<bool> g_bLiChessLoopbackOnly{false};

TLiChessAnswer& TLiChessAnswer::operator=(const TLiChessAnswer& other)
{
    if (this == &other)
        return *this;
    m_cResult = other.m_cResult;
    m_shDtm = other.m_shDtm;
    m_cDtz = other.m_cDtz;
    SetMoves(other.m_pMoves.get(), other.m_shMoveCount);
    return *this;
}

void TLiChessAnswer::SetMoves(const TLiChessMove* moves, int16_t count)
{
    m_shMoveCount = count;
    m_pMoves.reset();
    if (count > 0 && moves) {
        m_pMoves = std::make_unique<TLiChessMove[]>(static_cast<size_t>(count));
        std::memcpy(m_pMoves.get(), moves, sizeof(TLiChessMove) * static_cast<size_t>(count));
    } else if (count > 0) {
        m_shMoveCount = -1; // a count without its moves is no move list
    }
}

void TLiChessAnswer::SetNoAnswer()
{
    m_cResult = LICHESS_UNKNOWN;
    m_shDtm = LICHESS_NO_DTM;
    // The depth to zeroing stays: without a move list no one reads it as an answer.
    SetMoves(nullptr, -1);
}

bool IsValidLiChessAnswer(const TLiChessAnswer& answer, bool bUnknownAllowed)
{
    if (answer.m_cResult < -2 || answer.m_cResult > 1)
        return false;
    if (!bUnknownAllowed && answer.m_cResult == LICHESS_UNKNOWN && answer.m_shDtm == LICHESS_NO_DTM)
        return false;
    if (answer.m_shMoveCount < 0 || answer.m_shMoveCount > LICHESS_MAX_MOVES)
        return false;
    if (answer.m_shMoveCount > 0 && !answer.m_pMoves)
        return false;
    for (int i = 0; i < answer.m_shMoveCount; ++i) {
        const TLiChessMove& move = answer.m_pMoves[static_cast<size_t>(i)];
        const uint8_t promotion = move.m_cPromotion;
        if (move.m_cResult < -2 || move.m_cResult > 1 || move.m_cFrom == move.m_cTo || move.m_cFrom >= 64 ||
            move.m_cTo >= 64 || !(promotion == 0 || promotion == 4 || promotion == 8 || promotion == 12 || promotion == 16))
            return false;
    }
    return true;
}

bool IsValidLiChessHost(const std::string& host)
{
    if (host.empty() || host.size() > 253)
        return false;
    const size_t colon = host.find(':');
    const std::string name = host.substr(0, colon);
    if (name.empty() || name.front() == '.' || name.front() == '-')
        return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'))
            return false;
    if (colon == std::string::npos)
        return true;
    const std::string port = host.substr(colon + 1);
    if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const long value = std::stol(port);
    return value >= 1 && value <= 65535;
}

namespace {

bool IsLoopbackHost(const std::string& host)
{
    const std::string name = host.substr(0, host.find(':'));
    return name == "127.0.0.1" || name == "localhost";
}

void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The body so far; the transfer is given up (a write error) once it would exceed the bound.
size_t AppendBody(char* data, size_t size, size_t count, void* user)
{
    std::string& body = *static_cast<std::string*>(user);
    const size_t bytes = size * count;
    if (body.size() + bytes > LICHESS_MAX_ANSWER_BYTES)
        return 0;
    try {
        body.append(data, bytes);
    } catch (...) {
        return 0; // no exception may cross the library; the failed request gives no text
    }
    return bytes;
}

} // namespace

CLiChessHTTP::~CLiChessHTTP()
{
    std::lock_guard<std::mutex> lock(m_cs);
    CloseConnection();
}

void CLiChessHTTP::CloseConnection()
{
    if (m_hConnection) {
        curl_easy_cleanup(static_cast<CURL*>(m_hConnection));
        m_hConnection = nullptr;
    }
}

void CLiChessHTTP::Configure(const std::string& host, const std::string& caFile)
{
    std::lock_guard<std::mutex> lock(m_cs);
    CloseConnection();
    m_sHost = IsValidLiChessHost(host) ? host : std::string();
    m_sCaFile = caFile;
}

bool CLiChessHTTP::HasConnection() const
{
    std::lock_guard<std::mutex> lock(m_cs);
    return !m_sHost.empty();
}

void CLiChessHTTP::SetTimeouts(uint32_t connectMs, uint32_t requestMs)
{
    std::lock_guard<std::mutex> lock(m_cs);
    m_nConnectMs = std::max<uint32_t>(connectMs, 1);
    m_nRequestMs = std::max<uint32_t>(requestMs, 1);
}

uint64_t CLiChessHTTP::GetConnectionCount() const
{
    std::lock_guard<std::mutex> lock(m_cs);
    return m_nConnections;
}

std::string& CLiChessHTTP::GetHTMLPage(std::string& out, const char* objectPath)
{
    out.clear();
    m_nRequests.fetch_add(1, std::memory_order_relaxed);
    // The connection is never shared: a second request waits for the first to end.
    std::lock_guard<std::mutex> lock(m_cs);
    if (m_sHost.empty() || !objectPath)
        return out;
    if (g_bLiChessLoopbackOnly.load(std::memory_order_relaxed) && !IsLoopbackHost(m_sHost))
        return out;
    InitCurlOnce();
    if (!m_hConnection)
        m_hConnection = curl_easy_init();
    CURL* curl = static_cast<CURL*>(m_hConnection);
    if (!curl)
        return out;
    const std::string url = "https://" + m_sHost + "/" + objectPath;
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_sCaFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, m_sCaFile.c_str()); // else the system's store
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "InetURL:/1.0");
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L); // the query threads must not get signals
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_nConnectMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(m_nRequestMs));
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    const CURLcode code = curl_easy_perform(curl);
    long connects = 0;
    if (curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &connects) == CURLE_OK && connects > 0)
        m_nConnections += static_cast<uint64_t>(connects);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
    if (code == CURLE_OK && status == 200)
        out = std::move(body);
    return out;
}

namespace {

// JSON's white space: it may stand around every colon, comma and bracket.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

const char* SkipBlanks(const char* p)
{
    while (*p && IsBlank(*p))
        ++p;
    return p;
}

// A key: its quoted name, blanks, a colon. Its first place at or behind pos whose colon lies
// before limit; npos when there is none. valueAt gets the place behind the colon.
size_t FindKey(const std::string& text, const char* name, size_t pos, size_t limit, size_t* valueAt = nullptr)
{
    const size_t length = std::strlen(name);
    for (size_t at = text.find(name, pos); at != std::string::npos; at = text.find(name, at + 1)) {
        size_t colon = at + length;
        while (colon < text.size() && IsBlank(text[colon]))
            ++colon;
        if (colon >= text.size() || colon >= limit)
            return std::string::npos;
        if (text[colon] != ':')
            continue; // the name as a value, not as a key
        if (valueAt)
            *valueAt = colon + 1;
        return at;
    }
    return std::string::npos;
}

// The value behind a key found in [pos, limit) (blanks skipped); null when the key is missing
// or nothing follows it.
const char* ValueBehind(const std::string& text, size_t pos, const char* name, size_t limit = std::string::npos)
{
    if (pos == std::string::npos)
        return nullptr;
    size_t valueAt = 0;
    if (FindKey(text, name, pos, limit, &valueAt) == std::string::npos)
        return nullptr;
    const char* p = SkipBlanks(text.c_str() + valueAt);
    return *p ? p : nullptr;
}

enum class ENumber { NONE, VALUE, BAD };

// A value: null or nothing before the comma is none; else an integer as JSON writes it that
// fits a 16-bit field (-32767..32767, the lowest value marks none), followed by the end of the
// value (or of the text, when bAlone: a value handed in by itself). Anything else (a fraction, a number out of range, a text cut inside the number) is bad:
// a value that cannot be read as given never reads as another one.
ENumber ReadNumber(const char* value, int& out, bool bAlone = false)
{
    if (*value == ',' || std::strncmp(value, "null", 4) == 0)
        return ENumber::NONE;
    const char* p = value;
    const bool bNegative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    if (*p < '0' || *p > '9')
        return ENumber::BAD;
    int number = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        number = number * 10 + (*p - '0');
        if (number > 32767)
            return ENumber::BAD;
    }
    p = SkipBlanks(p);
    if (*p != ',' && *p != '}' && *p != ']' && !(bAlone && *p == '\0'))
        return ENumber::BAD;
    out = bNegative ? -number : number;
    return ENumber::VALUE;
}

// The result of a "wdl" value (-2..2, its sign counts); none is unknown. False when bad.
bool ReadResult(const char* value, int8_t& out)
{
    int wdl = 0;
    switch (ReadNumber(value, wdl)) {
    case ENumber::NONE: out = LICHESS_UNKNOWN; return true;
    case ENumber::VALUE:
        if (wdl < -2 || wdl > 2)
            return false;
        out = static_cast<int8_t>(wdl > 0 ? 1 : wdl < 0 ? -1 : 0);
        return true;
    default: return false;
    }
}

bool ReadDtm(const char* value, int16_t& out)
{
    int dtm = 0;
    switch (ReadNumber(value, dtm)) {
    case ENumber::NONE: out = LICHESS_NO_DTM; return true;
    case ENumber::VALUE: out = static_cast<int16_t>(dtm); return true;
    default: return false;
    }
}

bool ReadDtz(const char* value, uint8_t& out, bool bAlone = false)
{
    int v = 0;
    switch (ReadNumber(value, v, bAlone)) {
    case ENumber::NONE: out = LICHESS_NO_DTZ; return true;
    case ENumber::VALUE:
        if (v >= 0)
            out = v < 255 ? static_cast<uint8_t>(v) : 254;
        else
            out = v >= -255 ? static_cast<uint8_t>(-v) : 255;
        return true;
    default: return false;
    }
}

} // namespace

int8_t ParseLiChessCategory(const char* value)
{
    static const std::pair<const char*, int8_t> CATEGORIES[] = {
        {"\"win\"", 1}, {"\"cursed-win\"", 1}, {"\"loss\"", -1}, {"\"blessed-loss\"", -1}, {"\"draw\"", 0}};
    for (const auto& [name, result] : CATEGORIES)
        if (std::strncmp(value, name, std::strlen(name)) == 0)
            return result;
    return LICHESS_UNKNOWN;
}

uint8_t ParseLiChessDtz(const char* value)
{
    uint8_t dtz = LICHESS_NO_DTZ;
    return ReadDtz(value, dtz, true) ? dtz : LICHESS_NO_DTZ;
}

TLiChessAnswer& ParseLiChessAnswer(TLiChessAnswer& out, const std::string& text)
{
    out.SetMoves(nullptr, 0);
    auto noAnswer = [&out]() -> TLiChessAnswer& {
        out.SetNoAnswer();
        return out;
    };
    // The position's own keys stand before its move list, and a move's between its "uci" key and
    // the next move's: no value is ever taken from a neighbour.
    size_t movesValue = 0;
    const size_t movesAt = FindKey(text, "\"moves\"", 0, std::string::npos, &movesValue);
    const size_t top = movesAt;
    if (const char* wdl = ValueBehind(text, 0, "\"wdl\"", top)) {
        if (!ReadResult(wdl, out.m_cResult))
            return noAnswer();
    } else {
        const char* category = ValueBehind(text, 0, "\"category\"", top);
        if (!category)
            return noAnswer();
        out.m_cResult = ParseLiChessCategory(category);
        out.m_shDtm = LICHESS_NO_DTM;
    }
    const char* dtm = ValueBehind(text, 0, "\"dtm\"", top);
    if (!dtm || !ReadDtm(dtm, out.m_shDtm))
        return noAnswer();
    out.m_cDtz = LICHESS_NO_DTZ;
    if (const char* dtz = ValueBehind(text, 0, "\"dtz\"", top))
        if (!ReadDtz(dtz, out.m_cDtz))
            return noAnswer();

    if (movesAt == std::string::npos) {
        out.SetMoves(nullptr, -1);
        return out;
    }
    std::vector<TLiChessMove> moves;
    auto fail = [&out]() -> TLiChessAnswer& {
        out.SetMoves(nullptr, -1);
        return out;
    };
    size_t uciValue = 0;
    for (size_t uci = FindKey(text, "\"uci\"", movesValue, std::string::npos, &uciValue); uci != std::string::npos;) {
        size_t nextValue = 0;
        const size_t next = FindKey(text, "\"uci\"", uci + 1, std::string::npos, &nextValue);
        const char* p = SkipBlanks(text.c_str() + uciValue);
        if (*p == '"')
            ++p;
        if (!p[0] || !p[1] || !p[2] || !p[3] || !p[4])
            return fail();
        TLiChessMove move{};
        const std::string from(p, 2), to(p + 2, 2);
        move.m_cFrom = static_cast<uint8_t>(String2Field(from.c_str()));
        move.m_cTo = static_cast<uint8_t>(String2Field(to.c_str()));
        switch (p[4]) {
        case '"': move.m_cPromotion = 0; break;
        case 'q': move.m_cPromotion = 12; break;
        case 'r': move.m_cPromotion = 8; break;
        case 'b': move.m_cPromotion = 4; break;
        case 'n': move.m_cPromotion = 16; break;
        default: return fail();
        }
        if (FindKey(text, "\"wdl\"", uci, next) != std::string::npos) {
            const char* wdl = ValueBehind(text, uci, "\"wdl\"", next);
            if (!wdl)
                return fail();
            if (!ReadResult(wdl, move.m_cResult))
                return noAnswer();
        } else {
            const char* category = ValueBehind(text, uci, "\"category\"", next);
            if (!category)
                return fail();
            move.m_cResult = ParseLiChessCategory(category);
        }
        const char* moveDtm = ValueBehind(text, uci, "\"dtm\"", next);
        if (!moveDtm)
            return fail();
        // The move record is packed: its distance is read into an aligned value first.
        int16_t dtm = 0;
        if (!ReadDtm(moveDtm, dtm))
            return noAnswer();
        move.m_shDtm = dtm;
        move.m_cDtz = LICHESS_NO_DTZ;
        if (const char* dtz = ValueBehind(text, uci, "\"dtz\"", next))
            if (!ReadDtz(dtz, move.m_cDtz))
                return noAnswer();
        if (moves.size() >= static_cast<size_t>(LICHESS_MAX_MOVES))
            return fail();
        moves.push_back(move);
        uci = next;
        uciValue = nextValue;
    }
    out.SetMoves(moves.data(), static_cast<int16_t>(moves.size()));
    return out;
}

TLiChessAnswer& TChessboard::CLiChess::Query(TLiChessAnswer& out, const char* fen)
{
    std::string text;
    if (HasConnection())
        GetHTMLPage(text, ("standard?fen=" + std::string(fen ? fen : "")).c_str());
    else
        text = "No internet connection";
    return ParseLiChessAnswer(out, text);
}

namespace {

// Made once and never destroyed: a detached query thread may still be using it at exit.
TChessboard::CLiChess& MakeSession()
{
    static TChessboard::CLiChess* session = new TChessboard::CLiChess();
    return *session;
}

} // namespace

TChessboard::CLiChess& g_LiChess = MakeSession();

void InitLiChessSession(const std::string& host)
{
    g_LiChess.Configure(host);
}
