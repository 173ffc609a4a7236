// The two-colour dashed frame: blue dashes with pale ones in their gaps, two pixels wide.
#include "ui/board_recognition.h"

#include <wx/dc.h>

// Walks clockwise round a rectangle from its top-left corner, cutting the outline into equal
// dashes and passing on the odd-numbered ones as pairs of lines. Drawing makes two such walks with
// one dash length, blue first, then pale started one dash later so that it fills the gaps. The
// path leaves out the stretch before its start offset, so the pale half dash at the corner is
// drawn separately.
wxPen g_hFramePenBlue;
wxPen g_hFramePenPale;

namespace {

void MakeFramePens()
{
    // Made on first use, because global pens are constructed before wxWidgets is initialised.
    if (!g_hFramePenBlue.IsOk())
        g_hFramePenBlue = wxPen(wxColour(0, 0, 242), 1, wxPENSTYLE_SOLID);
    if (!g_hFramePenPale.IsOk())
        g_hFramePenPale = wxPen(wxColour(195, 227, 235), 1, wxPENSTYLE_SOLID);
}

} // namespace

int DashedFrameDashLength(const TFrameRect& r)
{
    // Tries 16, then 15, then 17, so that the pattern nearly closes on itself. A 101 by 61
    // rectangle gives 324: remainders 4 and 9, then 1, so 17.
    const int P = 2 * ((r.m_nRight - r.m_nLeft) + (r.m_nBottom - r.m_nTop));
    if (P % 16 <= 1)
        return 16;
    if (P % 15 <= 1)
        return 15;
    if (P % 17 <= 1)
        return 17;
    return 16;
}

void ForEachDashedPathLine(const TFrameRect& r, int L, int s, const std::function<void(int, int, int, int)>& line)
{
    const int left = r.m_nLeft, top = r.m_nTop, right = r.m_nRight, bottom = r.m_nBottom;
    int c = 1;
    // A piece of an edge: two lines, one per row or column of the frame's width; drawn when the
    // dash counter is odd.
    auto horizontal = [&](int x1, int x2, int y, int dy) {
        if (c % 2 == 1) {
            line(x1, y, x2, y);
            line(x1, y + dy, x2, y + dy);
        }
    };
    auto vertical = [&](int y1, int y2, int x, int dx) {
        if (c % 2 == 1) {
            line(x, y1, x, y2);
            line(x + dx, y1, x + dx, y2);
        }
    };
    // Top edge, rightwards.
    int x = left + s;
    while (x + L <= right - 1) {
        horizontal(x, x + L, top, 1);
        x += L;
        ++c;
    }
    // The dash cut by the corner keeps its number, so its rest round the corner is drawn or
    // skipped alike.
    horizontal(x, right - 1, top, 1);
    // With left 0, right 100, L 16 and s 8, x stops at 88: 11 pixels fit before 99 and 5 carry
    // down the right edge.
    int carry = x + L - right + 1;
    if (carry == 0)
        ++c;
    // Right edge, downwards.
    int y = top;
    if (carry != 0) {
        vertical(top, top + carry, right - 1, -1);
        y = top + carry;
        ++c;
    }
    while (y + L <= bottom - 1) {
        vertical(y, y + L, right - 1, -1);
        y += L;
        ++c;
    }
    vertical(y, bottom - 1, right - 1, -1);
    carry = y + L - bottom + 1;
    if (carry == 0)
        ++c;
    // Bottom edge, leftwards.
    x = right - 1;
    if (carry != 0) {
        horizontal(x, x - carry, bottom - 1, -1);
        x -= carry;
        ++c;
    }
    while (x - L >= left) {
        horizontal(x, x - L, bottom - 1, -1);
        x -= L;
        ++c;
    }
    horizontal(x, left, bottom - 1, -1);
    carry = left + L - x;
    if (carry == 0)
        ++c;
    // Left edge, upwards.
    y = bottom - 1;
    if (carry != 0) {
        vertical(y, y - carry, left, 1);
        y -= carry;
        ++c;
    }
    while (y - L >= top) {
        vertical(y, y - L, left, 1);
        y -= L;
        ++c;
    }
    vertical(y, top, left, 1);
}

void DrawDashedPath(wxDC& dc, const TFrameRect& rect, int L, int s)
{
    ForEachDashedPathLine(rect, L, s, [&dc](int x1, int y1, int x2, int y2) { dc.DrawLine(x1, y1, x2, y2); });
}

void DrawDashedFrame(wxDC& dc, const TFrameRect& rect)
{
    MakeFramePens();
    const int L = DashedFrameDashLength(rect);
    const wxPen kept = dc.GetPen();
    dc.SetPen(g_hFramePenBlue);
    DrawDashedPath(dc, rect, L, L / 2);
    dc.SetPen(g_hFramePenPale);
    for (int j = 0; j < 2; ++j)
        dc.DrawLine(rect.m_nLeft, rect.m_nTop + j, rect.m_nLeft + L / 2, rect.m_nTop + j);
    DrawDashedPath(dc, rect, L, L + L / 2);
    // Gives the caller its own pen back.
    dc.SetPen(kept);
}
