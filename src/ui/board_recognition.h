// A board picture from the clipboard as the start position of the shown problem, and the
// two-colour dashed frame of the main window's painting.
#pragma once

#include <wx/pen.h>

#include <cstdint>
#include <functional>

class TChessProblem;
class wxBitmap;
class wxDC;
class wxImage;

// Recognises the picture into the problem's start position: true when a position was read and
// written there. An unreadable picture ("Image was not recognized properly"), a format it cannot
// read ("Program is unable handle this format") or an illegal position (its reason) is told to
// the user and changes nothing.
bool RecognizeBoardFromBitmap(const wxBitmap& bitmap, TChessProblem* problem);
bool RecognizeBoardFromImage(const wxImage& image, TChessProblem* problem);
// The paste of a picture: -1 when the clipboard holds no bitmap (nothing was done); else the
// shown problem's start position is shown and recognised from the picture, 1 when it was read,
// 0 when it stays as it was.
int PasteBoardPictureFromClipboard();

// The pens of the dashed frame (made with the window's other drawing objects).
extern wxPen g_hFramePenBlue;
extern wxPen g_hFramePenPale;

// A rectangle of the frame: the frame uses the columns left, left + 1, right - 2, right - 1 and
// the rows top, top + 1, bottom - 2, bottom - 1.
struct TFrameRect {
    int m_nLeft, m_nTop, m_nRight, m_nBottom;
};
// The dash length of a rectangle's frame: 16, 15 or 17 by its perimeter.
int DashedFrameDashLength(const TFrameRect& rect);
// Every line of every second dash of length L once around, clockwise from s pixels right of the
// top left corner; each line runs from (x1, y1) to (x2, y2), the end point not drawn.
void ForEachDashedPathLine(const TFrameRect& rect, int L, int s, const std::function<void(int, int, int, int)>& line);
void DrawDashedPath(wxDC& dc, const TFrameRect& rect, int L, int s);
// The whole frame; the device context keeps its pen.
void DrawDashedFrame(wxDC& dc, const TFrameRect& rect);
