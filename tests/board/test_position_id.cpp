/*
 * Packs boards into bit records, writes these as text and file names, and reads them back.
 * FromChessboard fills the bits, ToAlphanum6 writes six of them per character, and FromAlphanum6
 * with ToChessboard goes the other way. FromAlphanum6 reports a bad text by returning false, while
 * the other steps throw a std::string. The expected texts are exact because they are parts of file
 * names: with another encoding the program would look for its stored files under other names.
 */
#include "board/chessboard.h"
#include "board/position_id.h"
#include "platform/user_folders.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <random>

namespace {

// Returns "" when nothing is thrown. Exceptions of other types pass through and fail the test.
std::string ThrownText(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::string& s) {
        return s;
    }
    return {};
}

// The fields are copied in raw, without any check of the position, so boards no game could give
// can be tried too.
TChessboardId IdOf(const uint8_t fields[64])
{
    TChessboard board(false);
    std::memcpy(board.m_cFields, fields, 64);
    TChessboardId id;
    id.FromChessboard(board);
    return id;
}

std::array<uint8_t, 64> InitialPosition()
{
    std::array<uint8_t, 64> f{};
    const uint8_t back[8] = {FIGURE_ROOK, FIGURE_KNIGHT, FIGURE_BISHOP, FIGURE_QUEEN,
                             FIGURE_KING, FIGURE_BISHOP, FIGURE_KNIGHT, FIGURE_ROOK};
    for (int file = 0; file < 8; ++file) {
        f[FieldOf(file, 0)] = FIGURE_WHITE | back[file];
        f[FieldOf(file, 1)] = WHITE_PAWN;
        f[FieldOf(file, 6)] = BLACK_PAWN;
        f[FieldOf(file, 7)] = FIGURE_BLACK | back[file];
    }
    return f;
}

} // namespace

TEST(PositionId, KnownIdsAndFileNames)
{
    struct Case {
        std::array<uint8_t, 64> fields;
        int bits;
        const char* text;
        const char* caseCode;
    };
    std::array<uint8_t, 64> kings{};
    kings[FieldOf(4, 0)] = WHITE_KING;
    kings[FieldOf(4, 7)] = BLACK_KING;
    const std::string user = GetUserDataFolder();
    // An empty field takes one bit and a man five: the occupied bit and a four-bit code. Two kings
    // give 62 + 10 = 72 bits, so 12 characters; the initial position gives 32 + 160 = 192 bits, so
    // 32 characters.
    const Case cases[] = {
        {{}, 64, "00000000000", ""},
        {kings, 72, "g000000000M0", "2"},
        {InitialPosition(), 192, "Jqc5yRmFkaBiF00000MVseDPVYKPRouv", "hieu70"},
    };
    for (const Case& c : cases) {
        const TChessboardId id = IdOf(c.fields.data());
        EXPECT_EQ(id.m_shBitCount, c.bits);
        EXPECT_EQ(ToAlphanum6(id), c.text);
        EXPECT_EQ(GetCaseCode(c.text), c.caseCode);
        const std::string unique = std::string(c.text) + "." + c.caseCode;
        EXPECT_EQ(id.ToUniqueFileName(), unique);
        // In the user's folder of the program, never in the current folder.
        EXPECT_EQ(GetSolvedProblemsFileName(id), user + "/SolvedProblemsDB/" + unique + ".cspdb");
        EXPECT_EQ(GetSolvedProblemsResultFileName(id), user + "/SolvedProblemsDB/" + unique + ".cpdb");
        EXPECT_EQ(GetLiChessCacheFileName(id), user + "/SavedTmpSyzygyData/" + unique + ".lichess");
    }
    // A text without letters has an empty case code, which leaves two dots in a row in the name.
    EXPECT_EQ(GetSolvedProblemsFileName(IdOf(cases[0].fields.data())), user + "/SolvedProblemsDB/00000000000..cspdb");
}

TEST(PositionId, RoundTripOfRandomPositions)
{
    const uint8_t codes[12] = {WHITE_KING,  BLACK_KING,  WHITE_PAWN,   BLACK_PAWN,   WHITE_QUEEN,  BLACK_QUEEN,
                               WHITE_ROOK,  BLACK_ROOK,  WHITE_BISHOP, BLACK_BISHOP, WHITE_KNIGHT, BLACK_KNIGHT};
    std::mt19937 random(2024);
    for (int round = 0; round < 2000; ++round) {
        uint8_t fields[64] = {};
        const int figures = static_cast<int>(random() % 33);
        // A later man may land on an earlier one, so the board can hold fewer than the number
        // drawn.
        for (int n = 0; n < figures; ++n)
            fields[random() % 64] = codes[random() % 12];
        const TChessboardId id = IdOf(fields);
        const std::string text = ToAlphanum6(id);
        // Rounded up to whole characters: 64 bits need 11 of them, 72 bits exactly 12.
        ASSERT_EQ(text.size(), static_cast<std::size_t>((id.m_shBitCount + 5) / 6));

        TChessboardId read;
        ASSERT_TRUE(FromAlphanum6(read, text.c_str())) << text;
        uint8_t back[64];
        // The filler shows up any field that ToChessboard leaves unwritten; empty fields must be
        // set to 0 as well.
        std::memset(back, 0x55, sizeof(back));
        // The id read from text counts whole characters, for example 66 bits where 64 were
        // written, so the padding bits after the last field must be ignored.
        EXPECT_EQ(read.ToChessboard(back), back);
        ASSERT_EQ(std::memcmp(back, fields, 64), 0) << text;
        EXPECT_EQ(ToAlphanum6(read).substr(0, text.size()), text);
    }
}

TEST(PositionId, AlphabetRoundTrip)
{
    const std::string alphabet = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ()";
    TChessboardId id;
    // The two 53-character pieces overlap and together use all 64 characters of the alphabet. 53 *
    // 6 = 318 bits still fit.
    ASSERT_TRUE(FromAlphanum6(id, alphabet.substr(0, 53).c_str()));
    EXPECT_EQ(id.m_shBitCount, 318);
    EXPECT_EQ(ToAlphanum6(id), alphabet.substr(0, 53));
    ASSERT_TRUE(FromAlphanum6(id, alphabet.substr(11).c_str()));
    EXPECT_EQ(ToAlphanum6(id), alphabet.substr(11));

    EXPECT_FALSE(FromAlphanum6(id, "g000-00000M0"));
    // 54 characters would be 324 bits, which is too many to read back, although a full id writes a
    // text of that length.
    EXPECT_FALSE(FromAlphanum6(id, std::string(54, '0').c_str()));
    EXPECT_TRUE(FromAlphanum6(id, ""));
    EXPECT_EQ(id.m_shBitCount, 0);
}

TEST(PositionId, Failures)
{
    uint8_t fields[64];
    std::memset(fields, 0x55, sizeof(fields));
    TChessboardId id;
    // Too short for 64 fields: ten characters hold 60 bits, and "g" ends inside the code of a man
    // on the fifth field.
    for (const char* text : {"g000000000", "", "g"}) {
        ASSERT_TRUE(FromAlphanum6(id, text));
        EXPECT_EQ(ThrownText([&] { id.ToChessboard(fields); }), "Wrong chessboard id") << text;
    }
    // A figure whose code bits run past the end of the id is cut too.
    id.Clear();
    for (int n = 0; n < 3; ++n)
        id.AppendBit(true);
    EXPECT_EQ(ThrownText([&] { id.ToChessboard(fields); }), "Wrong chessboard id");

    // Occupied bit and short code 12.
    ASSERT_TRUE(FromAlphanum6(id, "p00000000000"));
    EXPECT_EQ(ThrownText([&] { id.ToChessboard(fields); }), "Unknown figure short code");
    for (const uint8_t f : fields)
        ASSERT_EQ(f, 0x55); // a bad id leaves the buffer alone

    uint8_t board[64] = {};
    // The blocked pawn has no short code, so the failure comes while the id is built.
    board[FieldOf(3, 4)] = BLACK_BLOCKED_PAWN;
    EXPECT_EQ(ThrownText([&] { IdOf(board); }), "Unknown figure code");

    id.Clear();
    for (int n = 0; n < CHESSBOARD_ID_MAX_BITS; ++n)
        id.AppendBit(n % 3 == 0);
    // The refused bit must leave the count as it was.
    EXPECT_EQ(ThrownText([&] { id.AppendBit(false); }), "Exception in TChessboardId");
    EXPECT_EQ(id.m_shBitCount, CHESSBOARD_ID_MAX_BITS);
    EXPECT_EQ(ToAlphanum6(id).size(), 54u); // a full record still has its text
}

TEST(PositionId, Alphanum5AndCaseCodes)
{
    // Ten set bits, taken from the lowest up in groups of five: 31 is "v", so ten bits give "vv",
    // and an eleventh opens a third group worth 0.
    const uint8_t bits[2] = {0xFF, 0x03};
    EXPECT_EQ(ToAlphanum5(bits, 10), "vv");
    EXPECT_EQ(ToAlphanum5(bits, 11), "vv0");
    EXPECT_EQ(ToAlphanum5(bits, 3), "7");
    EXPECT_EQ(ToAlphanum5(bits, 0), "");

    // Each letter gives one bit, lowest first, set for a capital; digits and brackets are skipped.
    // "AbC" is 1, 0, 1 and so 5; six capitals give 31 and then 1, written "v1".
    EXPECT_EQ(GetCaseCode("AbC"), "5");
    EXPECT_EQ(GetCaseCode("A1B2C3D4E5F"), "v1");
    EXPECT_EQ(GetCaseCode("a(b)c"), "0");
    EXPECT_EQ(GetCaseCode("123()"), "");
    // Texts that differ only in case get different names.
    EXPECT_NE(GetCaseCode("g000000000M0"), GetCaseCode("G000000000m0"));
}
