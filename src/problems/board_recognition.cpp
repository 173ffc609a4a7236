/*
 * Turns a picture into 64 figure codes by fixed thresholds on grey values. Recognize builds a grey
 * copy, derives the light threshold from its histogram, looks for the four board edges and then
 * passes each of the 64 cells to ClassifySquare, which has MeasureSquare reduce the silhouette to
 * counts and widths and then walks a list of tests. The steps share the member fields, so their
 * order matters: the edge search needs the grey image and the threshold, and the measuring also
 * needs the board size. MeasureSquare and ClassifySquare change no member.
 */
#include "problems/board_recognition.h"

#include "board/figures.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int DARK = 0, MID = 1, LIGHT = 2;

// One row's outline as the left and right scans find it.
struct TRowScan {
    bool m_bLeftStopped = false;
    int m_nOuterLeft = 0, m_nInnerLeft = 0;
    bool m_bRightStopped = false;
    // Starting at -1 gives a row in which neither scan stopped an inner width of -1 - 0 + 1 = 0.
    int m_nOuterRight = -1, m_nInnerRight = -1;
};

} // namespace

bool TBoardRecognizer::Recognize(int width, int height, const uint8_t* pixels)
{
    // The upper limit keeps both casts to int16_t below from overflowing.
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767 || !pixels)
        return false;
    m_shImageWidth = static_cast<int16_t>(width);
    m_shImageHeight = static_cast<int16_t>(height);
    m_pGreyImage.assign(static_cast<std::size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y) {
        // Picture row 0 is read from the last input row, because the input starts at the bottom.
        // The fourth byte of a pixel is not read.
        const uint8_t* row = pixels + static_cast<std::size_t>(height - 1 - y) * width * 4;
        uint8_t* grey = &m_pGreyImage[static_cast<std::size_t>(y) * width];
        for (int x = 0; x < width; ++x)
            grey[x] = static_cast<uint8_t>((row[4 * x] + row[4 * x + 1] + row[4 * x + 2]) / 3);
    }
    ComputeLightThreshold();

    m_shBoardLeft = m_shBoardTop = m_shBoardRight = m_shBoardBottom = -1;
    // Each of the four searches walks inward from its own side and ends at the first hit, because
    // the member is then no longer negative. The reset to -1 above is therefore needed on every
    // call: an edge left from an earlier picture would stop the search before it began.
    for (int x = 0; x < width && m_shBoardLeft < 0; ++x)
        if (IsBoardColumn(x))
            m_shBoardLeft = static_cast<int16_t>(x);
    for (int x = width - 1; x >= 0 && m_shBoardRight < 0; --x)
        if (IsBoardColumn(x))
            m_shBoardRight = static_cast<int16_t>(x);
    for (int y = 0; y < height && m_shBoardTop < 0; ++y)
        if (IsBoardRow(y))
            m_shBoardTop = static_cast<int16_t>(y);
    for (int y = height - 1; y >= 0 && m_shBoardBottom < 0; --y)
        if (IsBoardRow(y))
            m_shBoardBottom = static_cast<int16_t>(y);
    // On this return m_cFields still holds what it held before the call, so the result must be
    // tested before the fields are read.
    if (m_shBoardLeft < 0 || m_shBoardRight < 0 || m_shBoardTop < 0 || m_shBoardBottom < 0)
        return false;
    m_shBoardWidth = static_cast<int16_t>(m_shBoardRight - m_shBoardLeft + 1);
    m_shBoardHeight = static_cast<int16_t>(m_shBoardBottom - m_shBoardTop + 1);

    const int W = m_shBoardWidth, H = m_shBoardHeight;
    for (int l = 0; l < 8; ++l)
        for (int k = 0; k < 8; ++k) {
            // Multiplying before dividing spreads the remainder, so neighbouring cells meet
            // without gap or overlap: with W = 100, k = 0 covers offsets 0 to 11 and k = 1 covers
            // 12 to 24. Picture rows count downwards, hence l = 0 takes the lowest strip.
            const TCellRect cell{m_shBoardLeft + W * k / 8, m_shBoardTop + H * (7 - l) / 8,
                                 m_shBoardLeft + W * (k + 1) / 8 - 1, m_shBoardTop + H * (8 - l) / 8 - 1};
            m_cFields[k + 8 * l] = ClassifySquare(cell, k, l);
        }
    return true;
}

// Sorts every fourth grey value into 16 bins of 16 levels and walks from the brightest bin down to
// where the next peak begins. If no bin qualifies, the threshold keeps its previous value.
void TBoardRecognizer::ComputeLightThreshold()
{
    uint32_t bins[16] = {};
    uint32_t N = 0;
    for (std::size_t i = 0; i < m_pGreyImage.size(); i += 4) {
        ++bins[m_pGreyImage[i] / 16];
        ++N;
    }
    const uint32_t Q = N / 4;
    // With more than a quarter of the samples at 240 or above, that brightest bin alone counts as
    // light.
    if (bins[15] > Q) {
        m_cLightThreshold = 240;
        return;
    }
    uint32_t S = 0; // the samples above the current bin
    for (int b = 15; b >= 0; --b) {
        // More than a quarter of the samples must be brighter than this bin, and the bin must
        // exceed its brighter neighbour by over one percent of all samples. Testing bins[b] >
        // bins[b + 1] first keeps the unsigned subtraction from wrapping.
        if (S > Q && b < 15 && bins[b] > bins[b + 1] && bins[b] - bins[b + 1] > N / 100) {
            // The threshold is the upper end of bin b: b = 12 gives 208. A low but heavily filled
            // bin moves it one bin higher, so b = 9 gives 176 instead of 160.
            int threshold = 16 * (b + 1);
            if (threshold < 180 && bins[b] > Q)
                threshold = 16 * (b + 2);
            m_cLightThreshold = static_cast<uint8_t>(std::min(threshold, 255));
            return;
        }
        S += bins[b];
    }
}

// Splits a line of pixels into light and dark runs and counts those of at least minRun pixels. The
// line is given by a start index and a step, so that one loop serves rows (step 1) and columns
// (step = image width).
bool TBoardRecognizer::IsBoardLine(int start, int step, int count, int minRun) const
{
    int runs = 0, lightRuns = 0, darkRuns = 0;
    int length = 0;
    bool bLight = false;
    auto endRun = [&] {
        if (length >= minRun) {
            ++runs;
            (bLight ? lightRuns : darkRuns) += 1;
        }
    };
    for (int i = 0; i < count; ++i) {
        const bool light = m_pGreyImage[static_cast<std::size_t>(start) + static_cast<std::size_t>(i) * step] > m_cLightThreshold;
        // Any change of shade ends the run. A run that is too short is not counted, yet it still
        // cuts its neighbours apart.
        if (i > 0 && light != bLight) {
            endRun();
            length = 0;
        }
        bLight = light;
        ++length;
    }
    // The last run has no change after it and would be missed without this call.
    endRun();
    return runs >= 8 && lightRuns >= 4 && darkRuns >= 4;
}

bool TBoardRecognizer::IsBoardColumn(int x) const
{
    const int h = m_shImageHeight;
    // The required run length adapts to the picture: h = 80 gives 10, h = 160 gives 12 and h = 400
    // gives 25.
    const int c = std::max(std::min(h / 8, 12), h / 16);
    return IsBoardLine(x, m_shImageWidth, h, c);
}

bool TBoardRecognizer::IsBoardRow(int y) const
{
    const int w = m_shImageWidth;
    const int c = std::max(std::min(w / 8, 12), w / 16);
    return IsBoardLine(y * w, 1, w, c);
}

int TBoardRecognizer::PixelClass(int x, int y) const
{
    const uint8_t grey = m_pGreyImage[static_cast<std::size_t>(y) * m_shImageWidth + x];
    if (grey < m_cDarkLevel)
        return DARK;
    return grey >= m_cLightThreshold ? LIGHT : MID;
}

// Scans each row of the cell from both sides for the silhouette's edges, then derives the measures
// from these row outlines. A cell that is too small, or in which no row stops the left scan,
// leaves the counts at zero, which ClassifySquare reads as an empty square.
void TBoardRecognizer::MeasureSquare(const TCellRect& cell, TSquareMeasures& out) const
{
    out = TSquareMeasures{};
    // One pixel is left off on every side, so a cell spanning 0 to 11 has w = 10 and starts at x0
    // = 1.
    const int w = cell.m_nRight - cell.m_nLeft - 1;
    const int n = cell.m_nBottom - cell.m_nTop - 1;
    out.m_shInnerWidth = static_cast<int16_t>(w);
    if (w <= 0 || n <= 0)
        return;
    const int x0 = cell.m_nLeft + 1, y0 = cell.m_nTop + 1;
    // Rows of the middle band may lie outside the cell: they are kept inside the picture.
    auto cls = [&](int x, int row) {
        const int y = std::clamp(y0 + row, 0, m_shImageHeight - 1);
        return PixelClass(x0 + x, y);
    };
    auto scan = [&](int row) {
        TRowScan s;
        for (int x = 0; x < w; ++x) {
            const int c = cls(x, row);
            // The outline is the first dark pixel, or the first light pixel that follows one that
            // is not light. Light pixels reaching in from the cell's edge do not stop the scan.
            if (c == DARK || (c == LIGHT && x > 0 && cls(x - 1, row) != LIGHT)) {
                s.m_bLeftStopped = true;
                s.m_nOuterLeft = x;
                // A light stop has no outline to skip, so inner and outer edge coincide. After a
                // dark stop the inner edge lies one pixel further in, or two when the outline is
                // two pixels thick.
                if (c == LIGHT)
                    s.m_nInnerLeft = x;
                else
                    s.m_nInnerLeft = x < w - 2 && cls(x + 1, row) != LIGHT && cls(x + 2, row) == LIGHT ? x + 2 : x + 1;
                break;
            }
        }
        for (int x = w - 1; x >= 0; --x) {
            const int c = cls(x, row);
            if (c == DARK || (c == LIGHT && x < w - 1 && cls(x + 1, row) != LIGHT)) {
                s.m_bRightStopped = true;
                s.m_nOuterRight = x;
                if (c == LIGHT)
                    s.m_nInnerRight = x;
                else
                    s.m_nInnerRight = x >= 2 && cls(x - 1, row) != LIGHT && cls(x - 2, row) == LIGHT ? x - 2 : x - 1;
                break;
            }
        }
        return s;
    };

    std::vector<TRowScan> rows(static_cast<std::size_t>(n));
    int first = -1, last = -1;
    for (int r = 0; r < n; ++r) {
        rows[r] = scan(r);
        if (rows[r].m_bLeftStopped) {
            if (first < 0)
                first = r;
            last = r;
        }
    }
    if (first < 0)
        return;

    // Counts the wide rows upwards from the lowest one: with w = 30 a row needs an inner width of
    // 20. R keeps the outer right edge of the last row looked at, including the one that ends the
    // count, and the widths below are measured from it.
    int R = 0;
    for (int r = last; r >= first; --r) {
        if (!rows[r].m_bLeftStopped)
            break;
        R = rows[r].m_bRightStopped ? rows[r].m_nOuterRight : 0;
        if (rows[r].m_nInnerRight - rows[r].m_nInnerLeft + 1 >= 2 * w / 3)
            ++out.m_cBaseRows;
        else
            break;
    }

    if (first < last) {
        const int mid = (first + last) / 2;
        int widest = 0;
        for (int r = mid - n / 12; r <= mid + n / 12; ++r) {
            // The band around the middle may reach beyond the cell; such rows have no stored
            // outline and are scanned afresh.
            const TRowScan s = r >= 0 && r < n ? rows[r] : scan(r);
            if (s.m_bLeftStopped)
                widest = std::max(widest, R - s.m_nOuterLeft + 1);
        }
        out.m_cMiddleWidth = static_cast<uint8_t>(widest);
        // The top zone is 16 percent of a square's height: a board 400 pixels high has squares of
        // 50, so it ends 8 rows below the first. A row there counts as wide from three quarters of
        // a square, here 37 pixels.
        const int topEnd = std::min(last, first + (m_shBoardHeight / 8 * 16) / 100);
        for (int r = first; r <= topEnd && !out.m_bWideTop; ++r)
            if (rows[r].m_bLeftStopped && R - rows[r].m_nOuterLeft + 1 >= (m_shBoardWidth / 8 * 3) / 4)
                out.m_bWideTop = true;
    }

    for (int r = first; r <= last; ++r) {
        const TRowScan& s = rows[r];
        if (!s.m_bLeftStopped)
            continue;
        // For a centred row the two inner edges add up to about w. With w = 40, edges at 5 and 25
        // give 30, which is 10 off and counts as off centre. The first centred row with a real
        // extent ends the count.
        if (std::abs(s.m_nInnerLeft + s.m_nInnerRight - w) > 5)
            ++out.m_cOffCentreTopRows;
        else if (s.m_nInnerLeft <= s.m_nInnerRight && s.m_nOuterLeft < s.m_nOuterRight)
            break;
    }

    // Both flags stay set only while every figure row so far has been thin, so the counts cover
    // the unbroken tip from the top down. Needle rows are counted only in cells at least 35 pixels
    // wide inside.
    bool bNarrowRun = true, bNeedleRun = w >= 35;
    int sum = 0;
    for (int r = first; r <= last; ++r) {
        const TRowScan& s = rows[r];
        if (!s.m_bLeftStopped)
            continue;
        bool bNarrow = true, bNeedle = true;
        if (s.m_nInnerRight > s.m_nInnerLeft) {
            const int span = s.m_nOuterRight - s.m_nOuterLeft + 1;
            bNarrow = span <= w / 4;
            bNeedle = span <= 4;
            sum += span;
        } else {
            sum += 1;
        }
        bNarrowRun = bNarrowRun && bNarrow;
        bNeedleRun = bNeedleRun && bNeedle;
        if (bNarrowRun)
            ++out.m_cNarrowTopRows;
        if (bNeedleRun)
            ++out.m_cNeedleTopRows;
        ++out.m_shFigureRows;

        // The two rows at the top and at the bottom are left out of the colour counts, as they are
        // mostly outline.
        if (r > first + 1 && r < last - 1 && s.m_nInnerRight > s.m_nInnerLeft) {
            out.m_nInteriorPixels += static_cast<uint32_t>(s.m_nInnerRight - s.m_nInnerLeft + 1);
            int changes = 0;
            for (int x = s.m_nInnerLeft; x <= s.m_nInnerRight; ++x) {
                const int c = cls(x, r);
                if (c == LIGHT)
                    ++out.m_nLightPixels;
                else if (c == MID)
                    ++out.m_nMidPixels;
                if (x > s.m_nInnerLeft && x < s.m_nInnerRight) {
                    const int before = cls(x - 1, r);
                    // Only direct steps between dark and light count; a mid pixel between them
                    // hides the change.
                    if ((c == DARK && before == LIGHT) || (c == LIGHT && before == DARK))
                        ++changes;
                }
            }
            if (changes >= 2)
                ++out.m_shDetailedRows;
        }
    }
    // The divisor is at least 1, because row first was counted.
    out.m_shAverageSpan = static_cast<int16_t>(sum / out.m_shFigureRows);
    out.m_shFigureHeight = static_cast<int16_t>(last - first + 1);
}

// Runs the tests from the most distinctive shape to the least; each relies on the earlier ones
// having failed, so reordering them changes results.
uint8_t TBoardRecognizer::ClassifySquare(const TCellRect& cell, int k, int l) const
{
    TSquareMeasures m;
    MeasureSquare(cell, m);
    if (m.m_shFigureRows <= 2)
        return 0;
    const uint16_t dark = static_cast<uint16_t>(m.m_nInteriorPixels - m.m_nMidPixels - m.m_nLightPixels);
    const int w = m.m_shInnerWidth;
    const int M = m.m_cMiddleWidth;
    // T is half the average number of interior pixels per row, and P counts the pixels outside the
    // prevailing shade. With 600 interior pixels over 30 rows T is 10; 500 light, 20 mid and 80
    // dark pixels give P = 100, so the figure counts as detailed.
    const uint32_t T = m.m_nInteriorPixels / (2u * static_cast<uint32_t>(m.m_shFigureHeight));
    const uint32_t P = std::min<uint32_t>(m.m_nLightPixels, dark) + m.m_nMidPixels;
    const uint8_t colour = m.m_nLightPixels < dark ? FIGURE_BLACK : FIGURE_WHITE;
    const bool bDetailed = m.m_shDetailedRows > 2 || P > T;

    if (m.m_cOffCentreTopRows >= 2 && M > w / 2)
        return colour | FIGURE_KNIGHT;
    if (m.m_cNarrowTopRows >= 3 && m.m_cBaseRows >= 2 && bDetailed)
        return colour | FIGURE_BISHOP;
    // Pawns cannot stand on the first or last rank, so there the square goes on to the later
    // tests.
    if (l != 0 && l != 7 && m.m_cNarrowTopRows >= 3 && !bDetailed)
        return colour | FIGURE_PAWN;
    if (bDetailed && M > w / 2 && (m.m_cNeedleTopRows >= 3 || (m.m_cNarrowTopRows >= 3 && M >= 3 * w / 4)))
        return colour | FIGURE_KING;
    if (M > w / 2 && (m.m_bWideTop || m.m_shAverageSpan >= 6 * w / 10)) {
        // When k + l is even the square is a dark one, and black needs a clearer majority. With
        // 120 light, 50 mid and 190 dark pixels, dark misses 10 * 120 / 6 = 200 and the queen is
        // taken as white.
        if ((k + l) % 2 == 1)
            return colour | FIGURE_QUEEN;
        const bool bBlack = dark >= 10 * m.m_nLightPixels / 6 && dark >= m.m_nLightPixels + m.m_nMidPixels;
        return (bBlack ? FIGURE_BLACK : FIGURE_WHITE) | FIGURE_QUEEN;
    }
    if (m.m_cNarrowTopRows < 3 && M <= w / 2)
        return colour | FIGURE_ROOK;
    return colour | (l == 0 || l == 7 ? FIGURE_BISHOP : FIGURE_PAWN);
}

bool RecognizeBoardFromRGB(TBoardRecognizer& recognizer, int width, int height, const uint8_t* rgb)
{
    // Repeats the checks of Recognize because the buffer is sized and filled before that call.
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767 || !rgb)
        return false;
    std::vector<uint8_t> bgrx(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = rgb + (static_cast<std::size_t>(y) * width + x) * 3;
            // Rows are flipped and red and blue exchanged to give the layout Recognize expects:
            // row 0 of 3 goes to row 2.
            uint8_t* q = &bgrx[(static_cast<std::size_t>(height - 1 - y) * width + x) * 4];
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
            q[3] = 0;
        }
    return recognizer.Recognize(width, height, bgrx.data());
}
