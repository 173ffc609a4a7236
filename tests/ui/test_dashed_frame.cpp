// The dashed frame: its dash length by the perimeter, and blue and pale dashes that together
// cover the whole two-pixel band once around.
#include "ui/board_recognition.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The pixels each colour draws (a line's end point is not drawn).
struct TCoverage {
    int m_nWidth, m_nHeight;
    std::vector<int> m_vBlue, m_vPale;
    explicit TCoverage(const TFrameRect& r)
        : m_nWidth(r.m_nRight), m_nHeight(r.m_nBottom), m_vBlue(r.m_nRight * r.m_nBottom), m_vPale(r.m_nRight * r.m_nBottom)
    {
    }
    void Line(std::vector<int>& pixels, int x1, int y1, int x2, int y2)
    {
        const int dx = (x2 > x1) - (x2 < x1), dy = (y2 > y1) - (y2 < y1);
        for (int x = x1, y = y1; x != x2 || y != y2; x += dx, y += dy)
            ++pixels[y * m_nWidth + x];
    }
};

TCoverage Draw(const TFrameRect& r)
{
    TCoverage c(r);
    const int L = DashedFrameDashLength(r);
    ForEachDashedPathLine(r, L, L / 2, [&](int x1, int y1, int x2, int y2) { c.Line(c.m_vBlue, x1, y1, x2, y2); });
    for (int j = 0; j < 2; ++j)
        c.Line(c.m_vPale, r.m_nLeft, r.m_nTop + j, r.m_nLeft + L / 2, r.m_nTop + j);
    ForEachDashedPathLine(r, L, L + L / 2, [&](int x1, int y1, int x2, int y2) { c.Line(c.m_vPale, x1, y1, x2, y2); });
    return c;
}

} // namespace

TEST(DashedFrame, DashLengthByPerimeter)
{
    EXPECT_EQ(DashedFrameDashLength({0, 30, 400, 430}), 16);   // P = 1600
    EXPECT_EQ(DashedFrameDashLength({435, 130, 610, 447}), 16); // P = 984: no length fits, 16 stays
    EXPECT_EQ(DashedFrameDashLength({0, 0, 45, 45}), 15);      // P = 180 = 12 x 15, 180 mod 16 = 4
    EXPECT_EQ(DashedFrameDashLength({0, 0, 51, 34}), 17);      // P = 170 = 10 x 17
}

TEST(DashedFrame, TheTwoColoursCoverTheBandAlternately)
{
    for (const TFrameRect r : {TFrameRect{0, 30, 400, 430}, TFrameRect{435, 130, 610, 447}}) {
        const TCoverage c = Draw(r);
        int blue = 0, pale = 0;
        for (int y = r.m_nTop; y < r.m_nBottom; ++y)
            for (int x = r.m_nLeft; x < r.m_nRight; ++x) {
                const bool bBand = x < r.m_nLeft + 2 || x >= r.m_nRight - 2 || y < r.m_nTop + 2 || y >= r.m_nBottom - 2;
                const int b = c.m_vBlue[y * c.m_nWidth + x], p = c.m_vPale[y * c.m_nWidth + x];
                if (!bBand) {
                    EXPECT_EQ(b + p, 0) << x << "," << y;
                    continue;
                }
                EXPECT_GE(b + p, 1) << x << "," << y;
                blue += b > 0;
                pale += p > 0;
            }
        EXPECT_GT(blue, 0);
        EXPECT_GT(pale, 0);
    }
    // The board's frame: the first blue dash starts 8 pixels right of the corner.
    const TCoverage board = Draw({0, 30, 400, 430});
    EXPECT_EQ(board.m_vBlue[30 * board.m_nWidth + 7], 0);
    EXPECT_EQ(board.m_vBlue[30 * board.m_nWidth + 8], 1);
    EXPECT_EQ(board.m_vBlue[30 * board.m_nWidth + 23], 1);
    EXPECT_EQ(board.m_vBlue[30 * board.m_nWidth + 24], 0);
    EXPECT_EQ(board.m_vPale[30 * board.m_nWidth + 24], 1);
}
