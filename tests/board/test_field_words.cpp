// The word-wise field scans: a byte test must hold for every code in every byte, whatever its
// neighbours hold, since a carry between bytes would mark a wrong field.
#include "board/field_words.h"

#include <gtest/gtest.h>

TEST(FieldWords, BytesEqualMarksExactlyTheEqualBytes)
{
    // Each code in each byte against a background of every other code.
    for (int code = 0; code < 256; ++code)
        for (int other = 0; other < 256; ++other)
            for (int byte = 0; byte < 8; ++byte) {
                const uint64_t mark = 0x80ull << (8 * byte);
                const uint64_t word =
                    (EachByte(static_cast<uint8_t>(other)) & ~(0xFFull << (8 * byte))) | (static_cast<uint64_t>(code) << (8 * byte));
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
    EXPECT_EQ(WhitePawnBytes(FieldWord(fields, 48)), 0x80ull << 16);
}
