// Reading a chess diagram from a picture: the board is the region crossed by alternating light
// and dark squares, cut into an 8 x 8 grid with White at the bottom, and the silhouette in each
// cell is told apart by a few row measurements. Pixels only; the window loads the picture.
#pragma once

#include <cstdint>
#include <vector>

// What one cell's silhouette measures (rows counted from the top of the cell's inner area,
// positions from its left column).
struct TSquareMeasures {
    int16_t m_shFigureRows = 0;
    int16_t m_shFigureHeight = 0;
    int16_t m_shAverageSpan = 0;
    int16_t m_shInnerWidth = 0;
    bool m_bWideTop = false;
    int16_t m_shDetailedRows = 0;
    uint8_t m_cNarrowTopRows = 0;
    uint8_t m_cNeedleTopRows = 0;
    uint8_t m_cBaseRows = 0;
    uint8_t m_cMiddleWidth = 0;
    uint32_t m_nInteriorPixels = 0;
    uint32_t m_nLightPixels = 0;
    uint32_t m_nMidPixels = 0;
    uint8_t m_cOffCentreTopRows = 0;
};

// Inclusive picture coordinates.
struct TCellRect {
    int m_nLeft, m_nTop, m_nRight, m_nBottom;
};

class TBoardRecognizer {
public:
    int16_t m_shImageWidth = 0;
    int16_t m_shImageHeight = 0;
    std::vector<uint8_t> m_pGreyImage; // top row first
    uint8_t m_cLightThreshold = 210;
    uint8_t m_cDarkLevel = 96;
    int16_t m_shBoardLeft = -1, m_shBoardTop = -1, m_shBoardRight = -1, m_shBoardBottom = -1;
    int16_t m_shBoardWidth = 0, m_shBoardHeight = 0;
    uint8_t m_cFields[64] = {}; // a1 = 0

    // 32-bit BGRX pixels, bottom row first, rows of width x 4 bytes. True when the four board
    // edges were found and m_cFields filled. Pictures beyond 32767 pixels are refused.
    bool Recognize(int width, int height, const uint8_t* pixels);
    bool IsBoardColumn(int x) const;
    bool IsBoardRow(int y) const;
    void MeasureSquare(const TCellRect& cell, TSquareMeasures& out) const;
    uint8_t ClassifySquare(const TCellRect& cell, int file, int rank) const;

private:
    void ComputeLightThreshold();
    bool IsBoardLine(int start, int step, int count, int minRun) const;
    // 0 dark, 1 mid, 2 light.
    int PixelClass(int x, int y) const;
};

// The same from 24-bit RGB pixels, top row first (as image libraries hold them).
bool RecognizeBoardFromRGB(TBoardRecognizer& recognizer, int width, int height, const uint8_t* rgb);
