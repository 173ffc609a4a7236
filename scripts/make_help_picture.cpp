// Draws the quick-start picture that Help > Open manual shows (data/help.png): a sketch of the
// main window with what each part does, and the keys. Built and run by make_help_picture.sh.
#include <wx/wx.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <cstdio>

namespace {

// Draw places almost everything by fixed coordinates. A new HEIGHT moves only the footer, which
// hangs 40 pixels above the bottom edge; the rest has to be shifted by hand.
constexpr int WIDTH = 1240, HEIGHT = 640;
const wxColour INK(30, 30, 30), NOTE(20, 70, 140), FRAME(128, 128, 128), BUTTON(195, 227, 235);
const wxColour LIGHT(240, 217, 181), DARK(181, 136, 99);

// The notes and the key table are laid out without measuring their text, so a wider face or a
// larger size can run into the next column or past the right edge.
wxFont Font(int points, bool bBold = false)
{
    return wxFont(wxFontInfo(points).FaceName("DejaVu Sans").Bold(bBold));
}

// Leaves its pen, brush, small font and text colour set on the DC; Draw selects its own again
// where the next shape or text needs others.
void Button(wxDC& dc, const wxRect& r, const wxString& text)
{
    dc.SetPen(wxPen(FRAME));
    dc.SetBrush(wxBrush(BUTTON));
    dc.DrawRectangle(r);
    dc.SetFont(Font(7));
    dc.SetTextForeground(INK);
    // The extent is measured in the font selected now, so SetFont has to come first. A text wider
    // than the box gets a negative offset and sticks out equally on both sides.
    const wxSize size = dc.GetTextExtent(text);
    dc.DrawText(text, r.x + (r.width - size.x) / 2, r.y + (r.height - size.y) / 2);
}

// A numbered mark on the sketch and the same number before its note.
void Mark(wxDC& dc, int x, int y, int number)
{
    dc.SetPen(wxPen(NOTE));
    dc.SetBrush(wxBrush(NOTE));
    dc.DrawCircle(x, y, 10);
    dc.SetFont(Font(9, true));
    dc.SetTextForeground(*wxWHITE);
    const wxString text = wxString::Format("%d", number);
    const wxSize size = dc.GetTextExtent(text);
    dc.DrawText(text, x - size.x / 2, y - size.y / 2);
}

void Draw(wxDC& dc)
{
    // Clear paints with the background brush, and a new bitmap has no defined content, so both
    // calls come before any drawing.
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetTextForeground(INK);
    dc.SetFont(Font(18, true));
    dc.DrawText("Velmora - quick start", 20, 12);
    dc.SetFont(Font(10));
    dc.DrawText("A solver of direct mates in n moves. Open a .cp problem file, pick a problem, press F5.", 20, 44);

    // The window, at half its size.
    const int left = 20, top = 80;
    dc.SetPen(wxPen(FRAME));
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(left, top, 320, 260);
    Button(dc, wxRect(left, top, 16, 16), "<");
    Button(dc, wxRect(left + 304, top, 16, 16), ">");
    dc.SetFont(Font(8));
    dc.DrawText("12  #3  description ...", left + 22, top + 2);
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column) {
            // Without an outline the squares meet edge to edge. Row 0 is the top rank: row 0,
            // column 0 is light, and row 7, column 0 gives 7 % 2 = 1, dark, as a1 is.
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush((row + column) % 2 ? DARK : LIGHT));
            dc.DrawRectangle(left + column * 25, top + 20 + row * 25, 25, 25);
        }
    Button(dc, wxRect(left + 212, top + 46, 20, 18), "<<");
    Button(dc, wxRect(left + 234, top + 46, 20, 18), ">>");
    Button(dc, wxRect(left + 286, top + 44, 30, 20), "Save");
    dc.SetPen(wxPen(FRAME));
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(left + 215, top + 70, 98, 140);
    dc.SetFont(Font(7));
    dc.DrawText("Moves made so far", left + 218, top + 73);
    Button(dc, wxRect(left + 200, top + 212, 24, 20), "Set");
    Button(dc, wxRect(left + 1, top + 233, 30, 25), "Start");
    dc.SetPen(wxPen(FRAME));
    // Only the pen was set anew, so the bar is filled with the brush that Button left.
    dc.DrawRectangle(left + 34, top + 235, 272, 20);
    dc.SetFont(Font(8));
    dc.DrawText("progress: moves under analysis, % done", left + 32, top + 239);

    // The marks come after the sketch so that they lie over it. Each number has to agree with the
    // one typed at the start of its note below. At top - 12 a circle of radius 10 ends 2 pixels
    // above the window frame.
    Mark(dc, left + 8, top - 12, 1);
    Mark(dc, left + 60, top - 12, 2);
    Mark(dc, left + 100, top + 120, 3);
    Mark(dc, left + 233, top + 33, 4);
    Mark(dc, left + 301, top + 31, 5);
    Mark(dc, left + 264, top + 150, 6);
    Mark(dc, left + 209, top + 205, 7);
    Mark(dc, left + 13, top + 272, 8);
    Mark(dc, left + 170, top + 272, 9);

    const char* notes[] = {
        "1  < and >: the previous and the next problem of the file (Ctrl+Shift+arrows).",
        "2  The problem number: click it (or Ctrl+G) to type a number; the description beside it is edited by a click.",
        "3  The board: drag a figure to play a move; with the stipulation arrows (top strip) change #n.",
        "4  << and >>: take a move back, play it again.",
        "5  Save: writes the changes of the problem to its file (Ctrl+S).",
        "6  The moves played; the tab Position details lists tablebase moves for up to seven men.",
        "7  Set / OK: the set-up mode. Pick a figure from the palette and click fields; OK accepts the position.",
        "8  Start: left click solves (F5), right click finds all solutions (Shift+F5), middle click plays the main line.",
        "9  While solving: the line under analysis; point at a move to see its position, click to enlarge the area.",
    };
    dc.SetFont(Font(10));
    // Mark left white as the text colour, which would not show on the white background.
    dc.SetTextForeground(INK);
    int y = top;
    for (const char* note : notes) {
        dc.DrawText(note, 360, y);
        // Nine notes from y = 80 end at 80 + 8 * 28 = 304, clear of the key table that starts at
        // 430.
        y += 28;
    }

    dc.SetFont(Font(12, true));
    dc.DrawText("Keys", 20, 400);
    const char* keys[][2] = {
        {"F5", "solve the shown problem"},
        {"Shift+F5", "find all solutions"},
        {"Ctrl+F5", "choose the heuristics, then solve"},
        {"Alt+F5", "solve and show the whole main line"},
        {"Ctrl+O / Ctrl+S", "open a problem file / save the changes"},
        {"Ctrl+N", "a new problem"},
        {"Ctrl+C / Ctrl+V", "copy the problem / paste a position, FEN or moves"},
        {"Ctrl+Shift+C", "copy the FEN code of the position"},
        {"Ctrl+Z / Ctrl+Y", "undo / redo the last change"},
        {"Ctrl+F, F3", "find a problem, find the next one"},
        {"Ctrl+T", "add a tag to the problem"},
        {"Ctrl+Home / Ctrl+End", "the first / the last problem"},
    };
    y = 430;
    int column = 0;
    for (const auto& key : keys) {
        const int x = 20 + column * 610;
        dc.SetFont(Font(10, true));
        dc.DrawText(key[0], x, y);
        dc.SetFont(Font(10));
        dc.DrawText(key[1], x + 200, y);
        // Pairs fill a row from left to right: F5 at (20, 430), Shift+F5 at (630, 430), Ctrl+F5 at
        // (20, 456). Twelve pairs make six rows, the last at 560; a seventh at 586 would crowd the
        // footer at 600.
        if (++column == 2) {
            column = 0;
            y += 26;
        }
    }
    dc.SetFont(Font(10));
    dc.SetTextForeground(NOTE);
    dc.DrawText("Menus in Polish, English and Ukrainian: Language/Język/Мова. More in Help > Open readme.txt.", 20, HEIGHT - 40);
}

} // namespace

class THelpPictureApp : public wxApp {
public:
    bool OnInit() override
    {
        if (argc < 2) {
            std::fprintf(stderr, "usage: make_help_picture OUTPUT.png\n");
            return false;
        }
        // SaveFile can write a PNG only once its handler is registered.
        wxInitAllImageHandlers();
        wxBitmap bitmap(WIDTH, HEIGHT, 24);
        {
            // The inner scope ends the DC before the conversion, since a bitmap should not be read
            // while it is still selected into a DC.
            wxMemoryDC dc(bitmap);
            Draw(dc);
        }
        m_bWritten = bitmap.ConvertToImage().SaveFile(argv[1], wxBITMAP_TYPE_PNG);
        // False also after the drawing: the work is done, and wxWidgets then does not enter the
        // event loop.
        return false;
    }
    int OnExit() override { return m_bWritten ? 0 : 1; }

private:
    bool m_bWritten = false;
};

wxIMPLEMENT_APP(THelpPictureApp);
