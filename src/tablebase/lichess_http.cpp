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
    m_cDtz = LICHESS_NO_DTZ;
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

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The key's first place in [pos, limit); npos when it is not there.
size_t FindKey(const std::string& text, const char* key, size_t pos, size_t limit)
{
    const size_t at = text.find(key, pos);
    return at != std::string::npos && at + std::strlen(key) <= limit ? at : std::string::npos;
}

// The value behind a key found in [pos, limit) (blanks skipped); null when the key is missing
// or nothing follows it.
const char* ValueBehind(const std::string& text, size_t pos, const char* key, size_t limit = std::string::npos)
{
    if (pos == std::string::npos)
        return nullptr;
    const size_t at = FindKey(text, key, pos, limit);
    if (at == std::string::npos)
        return nullptr;
    const char* p = text.c_str() + at + std::strlen(key);
    while (*p && IsBlank(*p))
        ++p;
    return *p ? p : nullptr;
}

bool IsNoneValue(const char* value)
{
    return *value == ',' || std::strncmp(value, "null", 4) == 0;
}

// A decimal number with an optional sign, taken as a 16-bit signed value (the low 16 bits of
// the number, so an over-long one wraps as the service's field would); false for no digits.
bool ReadInt16(const char* value, int16_t& out)
{
    const char* p = value;
    const bool bNegative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    if (*p < '0' || *p > '9')
        return false;
    uint32_t number = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        number = number * 10 + static_cast<uint32_t>(*p - '0');
    const uint16_t bits = static_cast<uint16_t>(bNegative ? 0u - number : number);
    out = static_cast<int16_t>(bits);
    return true;
}

// The sign of a result number; a value that is no number is unknown.
int8_t ResultOfValue(const char* value)
{
    if (IsNoneValue(value))
        return LICHESS_UNKNOWN;
    const char* p = value;
    const bool bNegative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    if (*p < '0' || *p > '9')
        return LICHESS_UNKNOWN;
    bool bNonZero = false;
    for (; *p >= '0' && *p <= '9'; ++p)
        bNonZero = bNonZero || *p != '0';
    return !bNonZero ? 0 : bNegative ? -1 : 1;
}

int16_t DtmOfValue(const char* value)
{
    int16_t dtm = LICHESS_NO_DTM;
    if (!IsNoneValue(value) && !ReadInt16(value, dtm))
        dtm = LICHESS_NO_DTM;
    return dtm;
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
    int16_t v = 0;
    if (IsNoneValue(value) || !ReadInt16(value, v))
        return LICHESS_NO_DTZ;
    if (v >= 0)
        return v < 255 ? static_cast<uint8_t>(v) : 254;
    return v >= -255 ? static_cast<uint8_t>(-v) : 255;
}

TLiChessAnswer& ParseLiChessAnswer(TLiChessAnswer& out, const std::string& text)
{
    out.SetMoves(nullptr, 0);
    // The position's own keys stand before its move list, and a move's between its "uci" key and
    // the next move's: no value is ever taken from a neighbour.
    const size_t movesAt = text.find("\"moves\":");
    const size_t top = movesAt;
    if (const char* wdl = ValueBehind(text, 0, "\"wdl\":", top)) {
        out.m_cResult = ResultOfValue(wdl);
    } else {
        const size_t category = FindKey(text, "\"category\":", 0, top);
        if (category == std::string::npos) {
            out.SetNoAnswer();
            return out;
        }
        out.m_cResult = ParseLiChessCategory(text.c_str() + category + std::strlen("\"category\":"));
        out.m_shDtm = LICHESS_NO_DTM;
    }
    const char* dtm = ValueBehind(text, 0, "\"dtm\":", top);
    if (!dtm) {
        out.SetNoAnswer();
        return out;
    }
    out.m_shDtm = DtmOfValue(dtm);
    out.m_cDtz = LICHESS_NO_DTZ;
    if (const char* dtz = ValueBehind(text, 0, "\"dtz\":", top))
        out.m_cDtz = ParseLiChessDtz(dtz);

    if (movesAt == std::string::npos) {
        out.SetMoves(nullptr, -1);
        return out;
    }
    std::vector<TLiChessMove> moves;
    auto fail = [&out]() -> TLiChessAnswer& {
        out.SetMoves(nullptr, -1);
        return out;
    };
    for (size_t uci = text.find("\"uci\":", movesAt); uci != std::string::npos;) {
        const size_t next = text.find("\"uci\":", uci + 1);
        const char* p = text.c_str() + uci + std::strlen("\"uci\":");
        while (*p && IsBlank(*p))
            ++p;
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
        const size_t wdlAt = FindKey(text, "\"wdl\":", uci, next);
        if (wdlAt != std::string::npos) {
            const char* wdl = ValueBehind(text, wdlAt, "\"wdl\":", next);
            if (!wdl)
                return fail();
            move.m_cResult = ResultOfValue(wdl);
        } else {
            const size_t category = FindKey(text, "\"category\":", uci, next);
            if (category == std::string::npos)
                return fail();
            move.m_cResult = ParseLiChessCategory(text.c_str() + category + std::strlen("\"category\":"));
        }
        const char* moveDtm = ValueBehind(text, uci, "\"dtm\":", next);
        if (!moveDtm)
            return fail();
        move.m_shDtm = DtmOfValue(moveDtm);
        move.m_cDtz = LICHESS_NO_DTZ;
        if (const char* dtz = ValueBehind(text, uci, "\"dtz\":", next))
            move.m_cDtz = ParseLiChessDtz(dtz);
        if (moves.size() >= static_cast<size_t>(LICHESS_MAX_MOVES))
            return fail();
        moves.push_back(move);
        uci = next;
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
