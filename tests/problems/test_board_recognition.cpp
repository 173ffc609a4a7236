// Reading a board from pixels: the board found by its alternating squares, empty cells, a
// silhouette classified, the light threshold from the histogram, and pictures without a board.
#include "board/figures.h"
#include "problems/board_recognition.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A top-down grey picture with a board of 8 x 8 cells of `cell` pixels at (margin, margin).
struct TPicture {
    int m_nWidth, m_nHeight;
    std::vector<uint8_t> m_vGrey;
    TPicture(int width, int height, uint8_t background)
        : m_nWidth(width), m_nHeight(height), m_vGrey(static_cast<std::size_t>(width) * height, background)
    {
    }
    void Fill(int left, int top, int width, int height, uint8_t grey)
    {
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x)
                m_vGrey[static_cast<std::size_t>(y) * m_nWidth + x] = grey;
    }
    void Board(int margin, int cell, uint8_t light, uint8_t dark)
    {
        for (int rank = 0; rank < 8; ++rank)
            for (int file = 0; file < 8; ++file)
                Fill(margin + file * cell, margin + (7 - rank) * cell, cell, cell, (file + rank) % 2 == 1 ? light : dark);
    }
    bool Recognize(TBoardRecognizer& recognizer) const
    {
        std::vector<uint8_t> rgb;
        for (uint8_t grey : m_vGrey)
            rgb.insert(rgb.end(), {grey, grey, grey});
        return RecognizeBoardFromRGB(recognizer, m_nWidth, m_nHeight, rgb.data());
    }
};

} // namespace

TEST(BoardRecognition, AnEmptyBoardIsFoundWhole)
{
    TPicture picture(440, 440, 255);
    picture.Board(20, 50, 230, 150);
    TBoardRecognizer recognizer;
    ASSERT_TRUE(picture.Recognize(recognizer));
    EXPECT_EQ(recognizer.m_shBoardLeft, 20);
    EXPECT_EQ(recognizer.m_shBoardRight, 419);
    EXPECT_EQ(recognizer.m_shBoardTop, 20);
    EXPECT_EQ(recognizer.m_shBoardBottom, 419);
    for (int field = 0; field < 64; ++field)
        EXPECT_EQ(recognizer.m_cFields[field], 0) << field;
}

TEST(BoardRecognition, ASolidNarrowBlockIsABlackRook)
{
    TPicture picture(400, 400, 255);
    picture.Board(0, 50, 230, 150);
    // On d4 (file 3, rank 3; a dark square): a black block 16 wide and 30 high.
    picture.Fill(3 * 50 + 17, 4 * 50 + 10, 16, 30, 0);
    TBoardRecognizer recognizer;
    ASSERT_TRUE(picture.Recognize(recognizer));
    EXPECT_EQ(recognizer.m_cFields[3 + 8 * 3], FIGURE_BLACK | FIGURE_ROOK);
    int occupied = 0;
    for (uint8_t code : recognizer.m_cFields)
        occupied += code != 0;
    EXPECT_EQ(occupied, 1);
}

TEST(BoardRecognition, ThresholdAndPicturesWithoutABoard)
{
    // Mostly white: the brightest bin holds more than a quarter of the samples.
    TPicture white(400, 400, 250);
    TBoardRecognizer recognizer;
    EXPECT_FALSE(white.Recognize(recognizer));
    EXPECT_EQ(recognizer.m_cLightThreshold, 240);
    // One grey everywhere: no step qualifies and the preset stays; no board either.
    TPicture grey(300, 200, 128);
    TBoardRecognizer second;
    EXPECT_FALSE(grey.Recognize(second));
    EXPECT_EQ(second.m_cLightThreshold, 210);
    // Too few squares across: six light and dark runs are no board.
    TPicture stripes(400, 400, 255);
    for (int i = 0; i < 6; ++i)
        stripes.Fill(i * 60, 0, 30, 400, 100);
    TBoardRecognizer third;
    EXPECT_FALSE(stripes.Recognize(third));
}
