// The word-wise field scans: a byte test must hold for every code in every byte, whatever its
// neighbours hold, since a carry between bytes would mark a wrong field.
#include "board/field_words.h"
#include "board/figures.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The step-by-step scan the word scan replaces.
int NextFieldStepByStep(const uint8_t* fields, int from, uint8_t bits)
{
    // One common bit is enough for a hit; the field need not hold all of bits. With from at 64 the
    // loop reads nothing.
    for (int s = from; s < 64; ++s)
        if (fields[s] & bits)
            return s;
    // 64 is one past the last field and means that none was found.
    return 64;
}

} // namespace

TEST(FieldWords, NextFieldWithBitsAnswersAsTheFieldByFieldScan)
{
    // The seed is fixed, so a failing board number names the same board on every run.
    std::mt19937 random(63);
    const uint8_t codes[] = {0, 0, 0, 0, WHITE_PAWN, BLACK_PAWN, WHITE_QUEEN, BLACK_KNIGHT, BLACK_PAWN | FIGURE_BLOCKED};
    for (int board = 0; board < 2000; ++board) {
        uint8_t fields[64];
        for (uint8_t& code : fields)
            code = codes[random() % std::size(codes)];
        // Sparse boards too, so that whole words are empty.
        if (board % 2)
            for (uint8_t& code : fields)
                if (random() % 4)
                    code = 0;
        // Starting at every field puts the start inside a word as well as on its edge, where hits
        // in the bytes below from must be ignored. 64 is a valid start and must answer 64 without
        // reading past the array.
        for (const uint8_t bits : {FIGURE_BLACK, FIGURE_WHITE})
            for (int from = 0; from <= 64; ++from)
                ASSERT_EQ(NextFieldWithBits(fields, from, bits), NextFieldStepByStep(fields, from, bits))
                    << "board " << board << " from " << from;
    }
}

TEST(FieldWords, TheLastFieldAndAnEmptyBoard)
{
    uint8_t fields[64] = {};
    EXPECT_EQ(NextFieldWithBits(fields, 0, FIGURE_BLACK), 64);
    fields[63] = BLACK_KING;
    EXPECT_EQ(NextFieldWithBits(fields, 0, FIGURE_BLACK), 63);
    // The start field itself counts, so a caller looking for the next figure has to go on from the
    // hit plus one.
    EXPECT_EQ(NextFieldWithBits(fields, 63, FIGURE_BLACK), 63);
    EXPECT_EQ(NextFieldWithBits(fields, 63, FIGURE_WHITE), 64);
}

TEST(FieldWords, BytesEqualMarksExactlyTheEqualBytes)
{
    // Each code in each byte against a background of every other code.
    for (int code = 0; code < 256; ++code)
        for (int other = 0; other < 256; ++other)
            for (int byte = 0; byte < 8; ++byte) {
                // A hit is reported as the top bit of its byte: for byte 2 the mark is 0x80 << 16,
                // or 0x800000.
                const uint64_t mark = 0x80ull << (8 * byte);
                // Code 0x41 in byte 1 among 0x40 gives 0x4040404040404140, with only 0x8000
                // expected. Such neighbours are the hard case: the usual zero-byte test, (x -
                // 0x01..01) & ~x & 0x80..80, borrows out of the matching byte and also marks a
                // byte above it that differs by 1.
                const uint64_t word =
                    (EachByte(static_cast<uint8_t>(other)) & ~(0xFFull << (8 * byte))) | (static_cast<uint64_t>(code) << (8 * byte));
                // When code and background are the same, all eight bytes match and all eight marks
                // are due.
                ASSERT_EQ(BytesEqual(word, static_cast<uint8_t>(code)), code == other ? EachByte(0x80) : mark)
                    << code << " in byte " << byte << " among " << other;
            }
}

TEST(FieldWords, WhitePawnBytesCountBlockedPawns)
{
    for (int code = 0; code < 256; ++code) {
        const bool bPawn = code == WHITE_PAWN || code == (WHITE_PAWN | FIGURE_BLOCKED);
        EXPECT_EQ(WhitePawnBytes(EachByte(static_cast<uint8_t>(code))), bPawn ? EachByte(0x80) : 0u) << code;
    }
    uint8_t fields[64] = {};
    fields[50] = WHITE_PAWN | FIGURE_BLOCKED;
    fields[53] = BLACK_PAWN;
    // The word starting at field 48 holds fields 48 to 55, the lowest field in the lowest byte.
    // Field 50 is therefore byte 2 and gives 0x80 << 16, while the black pawn on 53, byte 5, must
    // leave no mark.
    EXPECT_EQ(WhitePawnBytes(FieldWord(fields, 48)), 0x80ull << 16);
}

TEST(FieldWords, CountBitsAnswersAsTheBitByBitCount)
{
    // Evaluated while compiling, so CountBits has to stay constexpr. The three values are the ends
    // of its range and the top bit alone.
    static_assert(CountBits(0) == 0 && CountBits(~uint64_t{0}) == 64 && CountBits(uint64_t{1} << 63) == 1);
    std::mt19937_64 random(64);
    for (int i = 0; i < 20000; ++i) {
        // Sparse and dense words alike.
        uint64_t word = random();
        // Anding three random words leaves a bit set one time in eight, about 8 bits a word; oring
        // three leaves about 56. The untouched third has about 32.
        if (i % 3 == 1)
            word &= random() & random();
        else if (i % 3 == 2)
            word |= random() | random();
        int bits = 0;
        for (uint64_t w = word; w; w >>= 1)
            bits += static_cast<int>(w & 1);
        ASSERT_EQ(CountBits(word), bits) << std::hex << word;
    }
}

TEST(FieldWords, OccupiedFieldsAreTheNonEmptyFields)
{
    std::mt19937 random(64);
    for (int board = 0; board < 4000; ++board) {
        uint8_t fields[64];
        // Any byte at all, so that every bit of a code and every carry between bytes is tried.
        for (uint8_t& code : fields)
            code = static_cast<uint8_t>(random() % 3 ? 0 : random());
        // Every third board is refilled with random bytes throughout, so nearly all fields are
        // occupied; the others have about two thirds of their fields empty.
        if (board % 3 == 0)
            for (uint8_t& code : fields)
                code = static_cast<uint8_t>(random());
        // Bit s stands for field s. The sets in the tests below use the same numbering.
        uint64_t expected = 0;
        for (int s = 0; s < 64; ++s)
            if (fields[s])
                expected |= uint64_t(1) << s;
        // Both forms are held to the same loop's answer, so either may stand in for the other.
        ASSERT_EQ(OccupiedFieldsByWords(fields), expected) << "board " << board;
        ASSERT_EQ(OccupiedFields(fields), expected) << "board " << board;
    }
    const uint8_t empty[64] = {};
    EXPECT_EQ(OccupiedFields(empty), 0u);
}

TEST(FieldWords, FieldsWithCodeAreExactlyThoseFields)
{
    std::mt19937 random(65);
    // The blocked knight stands beside the plain one because the whole byte must match here: a
    // blocked black knight is no hit for BLACK_KNIGHT.
    const uint8_t codes[] = {0, 0, BLACK_KNIGHT, WHITE_KNIGHT, BLACK_KNIGHT | FIGURE_BLOCKED, BLACK_PAWN, 0x10, 0x90 ^ 0x80, 0xFF};
    for (int board = 0; board < 4000; ++board) {
        uint8_t fields[64];
        // Odd boards draw from the table and so repeat codes often; even boards may hold any byte
        // value.
        for (uint8_t& code : fields)
            code = board % 2 ? codes[random() % std::size(codes)] : static_cast<uint8_t>(random());
        // Code 0 asks for the empty fields. The last entry is taken from the board itself, so at
        // least one field matches even when all bytes are random.
        for (const uint8_t wanted : {BLACK_KNIGHT, WHITE_PAWN, uint8_t(0), fields[random() % 64]}) {
            uint64_t expected = 0;
            for (int s = 0; s < 64; ++s)
                if (fields[s] == wanted)
                    expected |= uint64_t(1) << s;
            ASSERT_EQ(FieldsWithCodeByWords(fields, wanted), expected) << "board " << board << " code " << int(wanted);
            ASSERT_EQ(FieldsWithCode(fields, wanted), expected) << "board " << board << " code " << int(wanted);
        }
    }
}

// The sliders' sets of the make-move routines' line lists: every bit of the mask, so that a
// queen counts as both kinds and a code of both colours as either.
TEST(FieldWords, FieldsWithAllBitsAreExactlyThoseFields)
{
    std::mt19937 random(66);
    const uint8_t codes[] = {0, 0, BLACK_BISHOP, BLACK_ROOK, BLACK_QUEEN, WHITE_BISHOP, WHITE_ROOK, WHITE_QUEEN, BLACK_KNIGHT, 0xC4, 0xFF};
    for (int board = 0; board < 4000; ++board) {
        uint8_t fields[64];
        for (uint8_t& code : fields)
            code = board % 2 ? codes[random() % std::size(codes)] : static_cast<uint8_t>(random());
        // The mask taken from the board can be 0, and then every field qualifies, since nothing is
        // asked of it: all 64 bits are expected.
        for (const uint8_t bits : {BLACK_BISHOP, BLACK_ROOK, WHITE_BISHOP, WHITE_ROOK, uint8_t(0x80), fields[random() % 64]}) {
            uint64_t expected = 0;
            // Comparing with bits, not with 0, is what asks for the whole mask. With mask 0xC0 a
            // code 0x80 shares one bit and would pass a test for non-zero, but 0x80 is not 0xC0.
            for (int s = 0; s < 64; ++s)
                if ((fields[s] & bits) == bits)
                    expected |= uint64_t(1) << s;
            ASSERT_EQ(FieldsWithAllBitsByWords(fields, bits), expected) << "board " << board << " bits " << int(bits);
            ASSERT_EQ(FieldsWithAllBits(fields, bits), expected) << "board " << board << " bits " << int(bits);
        }
    }
}

TEST(FieldWords, WhitePawnFieldsAreThePawnsBlockedOrNot)
{
    std::mt19937 random(67);
    const uint8_t codes[] = {0, 0, WHITE_PAWN, WHITE_BLOCKED_PAWN, BLACK_PAWN, BLACK_BLOCKED_PAWN, WHITE_KNIGHT, WHITE_PAWN ^ 0x80, 0xFF};
    for (int board = 0; board < 4000; ++board) {
        uint8_t fields[64];
        for (uint8_t& code : fields)
            code = board % 2 ? codes[random() % std::size(codes)] : static_cast<uint8_t>(random());
        // The expected set clears FIGURE_BLOCKED alone before comparing, so a code that differs
        // from the white pawn in any other bit is left out.
        uint64_t expected = 0;
        for (int s = 0; s < 64; ++s)
            if ((fields[s] & ~FIGURE_BLOCKED) == WHITE_PAWN)
                expected |= uint64_t(1) << s;
        ASSERT_EQ(WhitePawnFieldsByWords(fields), expected) << "board " << board;
        ASSERT_EQ(WhitePawnFields(fields), expected) << "board " << board;
    }
}

TEST(FieldWords, FieldsOfColourAreTheFieldsWithTheColourBit)
{
    std::mt19937 random(66);
    for (int board = 0; board < 4000; ++board) {
        uint8_t fields[64];
        // Any byte at all: both colour bits, the sign bit and carries between bytes.
        for (uint8_t& code : fields)
            code = static_cast<uint8_t>(random() % 3 ? 0 : random());
        if (board % 3 == 0)
            for (uint8_t& code : fields)
                code = static_cast<uint8_t>(random());
        // Two separate sets, not one and its complement: an empty field is in neither, and a byte
        // with both colour bits is in both.
        uint64_t black = 0, white = 0;
        for (int s = 0; s < 64; ++s) {
            // The comparison is widened to 64 bits before the shift, because shifting an int by 32
            // or more is undefined.
            black |= uint64_t((fields[s] & FIGURE_BLACK) != 0) << s;
            white |= uint64_t((fields[s] & FIGURE_WHITE) != 0) << s;
        }
        ASSERT_EQ(FieldsOfColourByWords<FIGURE_BLACK>(fields), black) << "board " << board;
        ASSERT_EQ(FieldsOfColourByWords<FIGURE_WHITE>(fields), white) << "board " << board;
        ASSERT_EQ(FieldsOfColour<FIGURE_BLACK>(fields), black) << "board " << board;
        ASSERT_EQ(FieldsOfColour<FIGURE_WHITE>(fields), white) << "board " << board;
        const int from = static_cast<int>(random() % 65);
        // Shifting a 64-bit value by 64 is undefined, so the start past the board gets its own
        // empty mask. From 62 the mask is 0xC000'0000'0000'0000, fields 62 and 63.
        const uint64_t fromOn = from == 64 ? 0 : ~0ull << from;
        // Fields below from are cleared but the rest keep their places, so bit s still means field
        // s and not an offset from the start.
        ASSERT_EQ(FieldsOfColourFrom<FIGURE_BLACK>(fields, from), black & fromOn) << "board " << board << " from " << from;
        ASSERT_EQ(FieldsOfColourFrom<FIGURE_WHITE>(fields, from), white & fromOn) << "board " << board << " from " << from;
    }
}
