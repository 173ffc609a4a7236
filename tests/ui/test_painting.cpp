// Painting of the board and the progress area, probed on a screenshot of the real window.
#include "window_test_support.h"

#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "solving/shown_board.h"
#include "board/locks.h"
#include "search/passes/progress_report.h"
#include "ui/board_mouse.h"
#include "ui/progress_area.h"
#include "solving/solving_bookkeeping.h"

#include <wx/dcmemory.h>

#include <wx/uiaction.h>

#include <cstring>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

bool IsColour(const wxImage& image, int x, int y, const unsigned char rgb[3])
{
    return std::abs(image.GetRed(x, y) - rgb[0]) <= 2 && std::abs(image.GetGreen(x, y) - rgb[1]) <= 2 &&
           std::abs(image.GetBlue(x, y) - rgb[2]) <= 2;
}

// The field's own colour at its left edge, and whether dark (figure) pixels stand inside it.
struct TFieldProbe {
    bool m_bLight;
    bool m_bDark;
    int m_nBlackPixels;
};

TFieldProbe ProbeField(const wxImage& image, int field)
{
    const wxPoint centre = FieldCentre(field);
    // The field's colour beside the figure: in set-up mode the dashed frame covers the board's
    // two outer pixel rows and columns.
    TFieldProbe probe{IsColour(image, centre.x - 23, centre.y, LIGHT_FIELD_RGB), IsColour(image, centre.x - 23, centre.y, DARK_FIELD_RGB), 0};
    for (int y = centre.y - 20; y <= centre.y + 20; ++y)
        for (int x = centre.x - 20; x <= centre.x + 20; ++x)
            if (image.GetRed(x, y) < 60 && image.GetGreen(x, y) < 60 && image.GetBlue(x, y) < 60)
                ++probe.m_nBlackPixels;
    return probe;
}

void ExpectBoardAsShown(const wxImage& image)
{
    const TChessboard* board = g_pDisplayedChessboard;
    ASSERT_NE(board, nullptr);
    for (int field = 0; field < 64; ++field) {
        const TFieldProbe probe = ProbeField(image, field);
        const bool bLight = (field % 8 + field / 8) % 2 == 1;
        EXPECT_EQ(probe.m_bLight, bLight) << "field " << field;
        EXPECT_EQ(probe.m_bDark, !bLight) << "field " << field;
        if (board->m_cFields[field])
            EXPECT_GT(probe.m_nBlackPixels, 20) << "figure missing on field " << field;
        else
            EXPECT_EQ(probe.m_nBlackPixels, 0) << "figure drawn on empty field " << field;
    }
}

} // namespace

TEST(WindowPainting, BoardFieldsAndFiguresInBothViews)
{
    OpenWindow(NarrowToWide(TestDirectory() + "/sample_problems.cp"));
    wxImage image = TakeScreenshot();
    // VELMORA_SCREENSHOT=file.png keeps the picture for a look.
    if (const char* keep = std::getenv("VELMORA_SCREENSHOT"))
        image.SaveFile(wxString(keep), wxBITMAP_TYPE_PNG);
    ExpectBoardAsShown(image);
    // Problem 1 has the black king on e8 and the white king on c1.
    EXPECT_GT(ProbeField(image, 60).m_nBlackPixels, 20);

    ChooseMenuCommand(CMD_ROTATE_BOARD_VIEW);
    EXPECT_TRUE(g_bBoardFlipped);
    image = TakeScreenshot();
    ExpectBoardAsShown(image);
    // Seen from Black's side, e8 lies in the bottom row.
    EXPECT_GT(FieldCentre(60).y, FieldCentre(4).y);
    ChooseMenuCommand(CMD_ROTATE_BOARD_VIEW);
    CloseWindow();
}

TEST(WindowPainting, PointingAtAMoveOfTheLineShowsItsPosition)
{
    const std::string path = TestDirectory() + "/hover.cp";
    WriteTextFile(path, "UTF-8\n\n\n1 #3\n{\n\tFEN: 4k3/8/8/8/8/8/8/R3K3\n}\n");
    OpenWindow(NarrowToWide(path));
    constexpr int A1 = 0, A8 = 56;
    ASSERT_TRUE(HoverPeekedRookMove());
    wxImage image = TakeScreenshot();
    EXPECT_EQ(ProbeField(image, A1).m_nBlackPixels, 0);
    EXPECT_GT(ProbeField(image, A8).m_nBlackPixels, 20);
    wxUIActionSimulator sim;
    sim.MouseMove(g_pMainWindow.load()->ClientToScreen(wxPoint(200, 200)));
    ASSERT_TRUE(PumpUntil([] { return g_nHoverEntry == -1; }, 3000));
    image = TakeScreenshot();
    EXPECT_GT(ProbeField(image, A1).m_nBlackPixels, 20);
    EXPECT_EQ(ProbeField(image, A8).m_nBlackPixels, 0);
    SetStatusText(std::wstring());
    CloseWindow();
}

TEST(WindowPainting, TheMarkedFieldOfAShownMoveIsFramed)
{
    OpenWindow(NarrowToWide(TestDirectory() + "/sample_problems.cp"));
    if (!IsPlayMode())
        ClickInWindow(SET_UP_TOOL); // accept the start position: the colour of a shown move
    const unsigned char* blue = MARK_LEGAL_RGB;
    const int e2 = 12;
    const wxRect cell(FieldCentre(e2).x - 25, FieldCentre(e2).y - 24, 50, 50);
    wxImage image = TakeScreenshot();
    EXPECT_FALSE(IsColour(image, cell.x + 1, cell.y + 25, blue));
    g_cMarkedField = e2;
    InvalidateMainWindow();
    PumpFor(100);
    image = TakeScreenshot();
    EXPECT_TRUE(IsColour(image, cell.x + 1, cell.y + 25, blue));
    g_cMarkedField = 255;
    CloseWindow();
}

namespace {

// The top left corner of the dark (text) pixels within the area; (-1, -1) when there are none.
wxPoint InkTopLeft(const wxImage& image, const wxRect& area)
{
    wxPoint ink(-1, -1);
    for (int y = area.GetTop(); y <= area.GetBottom(); ++y)
        for (int x = area.GetLeft(); x <= area.GetRight(); ++x)
            if (image.GetRed(x, y) < 128 && image.GetGreen(x, y) < 128 && image.GetBlue(x, y) < 128) {
                if (ink.y == -1)
                    ink.y = y;
                if (ink.x == -1 || x < ink.x)
                    ink.x = x;
            }
    return ink;
}

} // namespace

// While the shown problem is solved the clock covers the take-back and redo buttons; its text is
// centred in the rectangle (432, 103)-(495, 120), not in the box (430, 95)-(493, 123).
TEST(WindowPainting, TheClockTextIsCentredInItsOwnRectangle)
{
    const std::string path = TestDirectory() + "/clock.cp";
    WriteTextFile(path, "UTF-8\n\n\n1 #9\n{\n\tFEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n}\n");
    OpenWindow(NarrowToWide(path));
    ClickInWindow(SET_UP_TOOL); // accept the start position
    PressKey(WXK_F5);
    ASSERT_TRUE(IsCurrentProblemBeingSolved());
    // Paused, the clock stands still while the window is read.
    ChooseMenuCommand(CMD_PAUSE_SOLVING);
    const wxImage image = TakeScreenshot();
    const wxString text = FormatClockText(GetProblemSeconds(GetCurrentProblem()->m_nNumber));
    ChooseMenuCommand(CMD_STOP_SOLVING);
    ASSERT_TRUE(PumpUntil([] { return !IsAnyProblemBeingSolved() && CountRunningSolvingThreads(-1) == 0; }, 60000));

    // The same text in the window's font drawn at a known place: where its ink starts from there.
    const wxFont font(wxFontInfo(wxSize(0, 12)).FaceName("Liberation Sans").Family(wxFONTFAMILY_SWISS));
    wxBitmap bitmap(100, 40);
    wxSize extent;
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetFont(font);
        dc.SetTextForeground(*wxBLACK);
        dc.DrawText(text, 10, 10);
        extent = dc.GetTextExtent(text);
    }
    const wxPoint reference = InkTopLeft(bitmap.ConvertToImage(), wxRect(0, 0, 100, 40));
    ASSERT_NE(reference.x, -1);
    const wxPoint offset = reference - wxPoint(10, 10);

    const TRect rect = ClockTextRect(CLOCK_BOX_RECT);
    EXPECT_EQ(rect.m_nLeft, 432);
    EXPECT_EQ(rect.m_nTop, 103);
    EXPECT_EQ(rect.m_nRight, 495);
    EXPECT_EQ(rect.m_nBottom, 120);
    const wxPoint expected(432 + (63 - extent.GetWidth()) / 2 + offset.x, 103 + (17 - extent.GetHeight()) / 2 + offset.y);
    // The memory and the window device contexts may round the glyphs a pixel apart; the box's own
    // centre lies two pixels higher.
    const wxPoint drawn = InkTopLeft(image, wxRect(430, 95, 64, 29));
    const std::string what = WideToNarrow(text.ToStdWstring()) + ": drawn at " + std::to_string(drawn.x) + "," +
                             std::to_string(drawn.y) + ", expected " + std::to_string(expected.x) + "," + std::to_string(expected.y);
    EXPECT_NEAR(drawn.x, expected.x, 1) << what;
    EXPECT_NEAR(drawn.y, expected.y, 1) << what;
    CloseWindow();
}
