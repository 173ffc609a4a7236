#include "board/field_words.h"
#include "board/figures.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The step-by-step scan the word scan replaces.
int NextFieldStepByStep(const uint8_t* fields, int from, uint8_t bits)
{
    for (int s = from; s < 64; ++s)
        if (fields[s] & bits)
            return s;
    return 64;
}

} // namespace

TEST(FieldWords, NextFieldWithBitsAnswersAsTheFieldByFieldScan)
{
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
    EXPECT_EQ(NextFieldWithBits(fields, 63, FIGURE_BLACK), 63);
    EXPECT_EQ(NextFieldWithBits(fields, 63, FIGURE_WHITE), 64);
}
