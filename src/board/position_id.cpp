/*
 * Packs a position into a bit string and spells it as text for file names. FromChessboard writes
 * the fields in order, one 0 bit for an empty field and a 1 bit plus a four-bit short code for a
 * figure; ToChessboard reads the same sequence back. ToAlphanum6 and FromAlphanum6 convert the
 * bits to and from text, six bits a character. Since that text tells upper from lower case,
 * ToUniqueFileName adds a case code, and the file name functions at the end build on it.
 */
#include "board/position_id.h"

#include "board/chessboard.h"
#include "platform/user_folders.h"

#include <cstring>
#include <vector>

// A board with a figure on every field would take 64 x 5 = 320 bits, which is 40 bytes.
static_assert(sizeof(TChessboardId) == 42, "the id is a fixed-size value");

namespace {

// Short code of each figure code; 0xFF for codes that are no figure.
constexpr uint8_t NO_SHORT_CODE = 0xFF;

// Must stay the inverse of FIGURE_OF_SHORT_CODE below. Changing a number changes the text of ids,
// so files named by the old ones would no longer be found.
uint8_t ShortCodeOf(uint8_t code)
{
    switch (code) {
    case WHITE_KING: return 0;
    case BLACK_KING: return 1;
    case WHITE_PAWN: return 2;
    case BLACK_PAWN: return 3;
    case WHITE_QUEEN: return 4;
    case BLACK_QUEEN: return 5;
    case WHITE_ROOK: return 6;
    case BLACK_ROOK: return 7;
    case WHITE_BISHOP: return 8;
    case BLACK_BISHOP: return 9;
    case WHITE_KNIGHT: return 10;
    case BLACK_KNIGHT: return 11;
    default: return NO_SHORT_CODE;
    }
}

constexpr uint8_t FIGURE_OF_SHORT_CODE[12] = {WHITE_KING,  BLACK_KING,  WHITE_PAWN,   BLACK_PAWN,
                                              WHITE_QUEEN, BLACK_QUEEN, WHITE_ROOK,   BLACK_ROOK,
                                              WHITE_BISHOP, BLACK_BISHOP, WHITE_KNIGHT, BLACK_KNIGHT};

// Bit k of a string of count bits; bits at and past the count read as 0.
bool BitAt(const uint8_t* bits, std::size_t count, std::size_t k)
{
    // The bound is tested before the byte is read, so the last group of a text may ask past the
    // end and is filled up with zeros.
    return k < count && ((bits[k / 8] >> (k % 8)) & 1) != 0;
}

// The bits an id really holds: never more than the record has room for.
std::size_t UsableBits(const TChessboardId& id)
{
    // Keeps a negative or oversized count from leading the readers outside the bit array.
    if (id.m_shBitCount <= 0)
        return 0;
    return id.m_shBitCount > CHESSBOARD_ID_MAX_BITS ? CHESSBOARD_ID_MAX_BITS
                                                    : static_cast<std::size_t>(id.m_shBitCount);
}

// Values 10 to 35 become 'a' to 'z' and 36 to 61 'A' to 'Z'. Alphanum6Value must mirror this
// order.
char Alphanum6Char(unsigned value)
{
    if (value < 10)
        return static_cast<char>('0' + value);
    if (value < 36)
        return static_cast<char>('a' + value - 10);
    if (value < 62)
        return static_cast<char>('A' + value - 36);
    if (value == 62)
        return '(';
    if (value == 63)
        return ')';
    throw std::string("Error in ToAlphanum6");
}

int Alphanum6Value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 36;
    if (c == '(')
        return 62;
    if (c == ')')
        return 63;
    return -1;
}

std::string Alphanum5Text(const uint8_t* bits, std::size_t count)
{
    std::string text;
    for (std::size_t start = 0; start < count; start += 5) {
        unsigned value = 0;
        for (unsigned b = 0; b < 5; ++b)
            value |= static_cast<unsigned>(BitAt(bits, count, start + b)) << b;
        if (value >= 32)
            throw std::string("Error in ToAlphanum5");
        // Five bits reach 31, which is 'v', so this alphabet has no capitals and survives a file
        // system that ignores case.
        text += static_cast<char>(value < 10 ? '0' + value : 'a' + value - 10);
    }
    return text;
}

} // namespace

void TChessboardId::Clear()
{
    m_shBitCount = 0;
    std::memset(m_cBits, 0, sizeof(m_cBits));
}

void TChessboardId::AppendBit(bool bit)
{
    // Throws before anything is written, so a full id keeps its bits and count.
    if (m_shBitCount < 0 || m_shBitCount / 8 >= CHESSBOARD_ID_BYTES)
        throw std::string("Exception in TChessboardId");
    const uint8_t mask = static_cast<uint8_t>(1u << (m_shBitCount % 8));
    // A 0 bit is written out as well, so the result does not depend on what the byte held before.
    if (bit)
        m_cBits[m_shBitCount / 8] |= mask;
    else
        m_cBits[m_shBitCount / 8] &= static_cast<uint8_t>(~mask);
    ++m_shBitCount;
}

// The starting position takes 32 x 1 + 32 x 5 = 192 bits. On an exception the id keeps the fields
// packed so far.
void TChessboardId::FromChessboard(const TChessboard& board)
{
    Clear();
    for (int field = 0; field < 64; ++field) {
        const uint8_t code = board.m_cFields[field];
        if (code == 0) {
            AppendBit(false);
            continue;
        }
        const uint8_t shortCode = ShortCodeOf(code);
        if (shortCode == NO_SHORT_CODE)
            throw std::string("Unknown figure code");
        if (m_shBitCount >= CHESSBOARD_ID_MAX_BITS)
            throw std::string("Exception in TChessboardId");
        AppendBit(true);
        // The lowest bit goes first: a black rook, short code 7, is stored as 1 followed by 1, 1,
        // 1, 0.
        for (unsigned b = 0; b < 4; ++b)
            AppendBit(((shortCode >> b) & 1) != 0);
    }
}

uint8_t* TChessboardId::ToChessboard(uint8_t fields[64]) const
{
    // Built aside, so that a bad id leaves the caller's fields as they were.
    uint8_t built[64];
    const std::size_t count = UsableBits(*this);
    std::size_t k = 0;
    auto nextBit = [&]() {
        // The bits must cover all 64 fields, but surplus ones are ignored. That matters for ids
        // read from text: an empty board's 64 bits become 11 characters and return as 66 bits.
        if (k >= count)
            throw std::string("Wrong chessboard id");
        return BitAt(m_cBits, count, k++);
    };
    for (int field = 0; field < 64; ++field) {
        if (!nextBit()) {
            built[field] = 0;
            continue;
        }
        unsigned shortCode = 0;
        for (unsigned b = 0; b < 4; ++b)
            shortCode |= static_cast<unsigned>(nextBit()) << b;
        // Four bits can hold 12 to 15, which would index past the table.
        if (shortCode >= 12)
            throw std::string("Unknown figure short code");
        built[field] = FIGURE_OF_SHORT_CODE[shortCode];
    }
    std::memcpy(fields, built, sizeof(built));
    return fields;
}

std::string TChessboardId::ToUniqueFileName() const
{
    const std::string text = ToAlphanum6(*this);
    return text + "." + GetCaseCode(text);
}

std::string ToAlphanum6(const TChessboardId& id)
{
    const std::size_t count = UsableBits(id);
    std::string text;
    for (std::size_t start = 0; start < count; start += 6) {
        unsigned value = 0;
        for (unsigned b = 0; b < 6; ++b)
            value |= static_cast<unsigned>(BitAt(id.m_cBits, count, start + b)) << b;
        text += Alphanum6Char(value);
    }
    return text;
}

// The text must not be null. An empty text succeeds with an empty id; on false, out holds the bits
// read before the failure.
bool FromAlphanum6(TChessboardId& out, const char* text)
{
    out.Clear();
    try {
        for (const char* p = text; *p; ++p) {
            const int value = Alphanum6Value(*p);
            if (value < 0)
                return false;
            for (unsigned b = 0; b < 6; ++b)
                out.AppendBit(((value >> b) & 1) != 0);
        }
    } catch (const std::string&) {
        return false;
    }
    return true;
}

std::string ToAlphanum5(const uint8_t* bits, int16_t count)
{
    return count <= 0 ? std::string() : Alphanum5Text(bits, static_cast<std::size_t>(count));
}

// Records one bit for each letter, 1 for a capital, and skips digits and parentheses. "aB3C" gives
// the bits 0, 1, 1, value 6, so the code is "6"; "ab3c" gives "0", which keeps the two names apart
// where case is ignored.
std::string GetCaseCode(const std::string& text)
{
    // One bit per character is the upper bound, reached when the text is all letters.
    std::vector<uint8_t> bits((text.size() + 7) / 8, 0);
    std::size_t count = 0;
    for (const char c : text) {
        const bool upper = c >= 'A' && c <= 'Z';
        if (!upper && !(c >= 'a' && c <= 'z'))
            continue;
        if (upper)
            bits[count / 8] |= static_cast<uint8_t>(1u << (count % 8));
        ++count;
    }
    return Alphanum5Text(bits.data(), count);
}

std::string GetSolvedProblemsFileName(const TChessboardId& id)
{
    return GetUserDataFolder() + "/SolvedProblemsDB/" + id.ToUniqueFileName() + ".cspdb";
}

// Shares folder and id name with the function above, so the extension alone keeps the two files
// apart.
std::string GetSolvedProblemsResultFileName(const TChessboardId& id)
{
    return GetUserDataFolder() + "/SolvedProblemsDB/" + id.ToUniqueFileName() + ".cpdb";
}

std::string GetTemporaryRegisterFileName(const TChessboardId& id)
{
    return GetUserDataFolder() + "/SavedTmpRegisterData/" + id.ToUniqueFileName() + ".tmpReg";
}

std::string GetLiChessCacheFileName(const TChessboardId& id)
{
    return GetUserDataFolder() + "/SavedTmpSyzygyData/" + id.ToUniqueFileName() + ".lichess";
}
