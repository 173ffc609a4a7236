// Where the main window paints its bars, buttons, palette, marks and description, read from a
// screenshot of the real window, and what real clicks and hovers on those places reach.
#include "window_test_support.h"

#include "problems/chess_problem.h"
#include "ui/board_mouse.h"
#include "ui/variant_clicks.h"

#include <wx/tooltip.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

bool IsColour(const wxImage& image, int x, int y, const unsigned char rgb[3])
{
    return std::abs(image.GetRed(x, y) - rgb[0]) <= 2 && std::abs(image.GetGreen(x, y) - rgb[1]) <= 2 &&
           std::abs(image.GetBlue(x, y) - rgb[2]) <= 2;
}

const unsigned char BUTTON_FILL[3] = {195, 227, 235};
const unsigned char BUTTON_EDGE[3] = {128, 128, 128};

// Pixels darker than the disabled text's grey inside the rectangle.
int DarkPixels(const wxImage& image, const wxRect& rect)
{
    int count = 0;
    for (int y = rect.GetTop(); y <= rect.GetBottom(); ++y)
        for (int x = rect.GetLeft(); x <= rect.GetRight(); ++x)
            count += image.GetRed(x, y) < 120 && image.GetGreen(x, y) < 120 && image.GetBlue(x, y) < 120;
    return count;
}

wxImage Painted()
{
    InvalidateMainWindow();
    PumpFor(200);
    return TakeScreenshot();
}

// The window's tool tip after a real move of the mouse to the point.
std::wstring ToolTipAfterHover(const wxPoint& client)
{
    wxWindow* window = g_pMainWindow.load();
    wxUIActionSimulator sim;
    const wxPoint screen = window->ClientToScreen(client);
    sim.MouseMove(screen);
    PumpUntil([screen] { return wxGetMousePosition() == screen; }, 2000);
    PumpFor(150);
    const wxToolTip* tip = window->GetToolTip();
    return tip ? tip->GetTip().ToStdWstring() : std::wstring();
}

const wchar_t* const START_TIP = L"Start/stop (right click: find all solutions/pause; +Ctrl: display heuristics selection dialog)";
const wchar_t* const COUNTS_TIP = L"Number of positions in temporary register (either checkmate or not, mate doubtful or not doubtful)";

constexpr int E2 = 12, E4 = 28, E5 = 36;

class WindowLayout : public testing::Test {
protected:
    void SetUp() override
    {
        // Problem 1: the initial position (no precalculated data, no tablebase answer); 2: a
        // description without links that fills the line; 3: one that ends with a link.
        const std::string path = TestDirectory() + "/window_layout.cp";
        WriteTextFile(path, "UTF-8\n\n\n1 #9\n{\n\tFEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n}\n\n"
                            "2 #2\n{\n\tDescription: " + std::string(70, 'm') + "\n\tFEN: 4k3/8/8/8/8/8/8/3QK3\n}\n\n"
                            "3 #2\n{\n\tDescription: A description that is long enough to carry its link to the end of the line in the header of the window, P1234567\n"
                            "\tFEN: 4k3/8/8/8/8/8/8/3QK3\n}\n");
        OpenWindow(NarrowToWide(path));
        ASSERT_NE(GetCurrentProblem(), nullptr);
        if (!IsPlayMode())
            ClickInWindow(SET_UP_TOOL);
        ASSERT_TRUE(IsPlayMode());
    }
    void TearDown() override
    {
        g_cVariantAnimationState = 0;
        g_nBoxAnswer = 7; // discard what the tests changed
        CloseWindow();
        g_nBoxAnswer = 1;
        ForgetShownDialogs();
    }
};

} // namespace

TEST_F(WindowLayout, TopAndBottomBarsAreFramed)
{
    const wxImage image = Painted();
    ASSERT_GE(image.GetWidth(), 640);
    // Right of the next-problem button and of the progress area the frames are not covered.
    for (const wxPoint point : {wxPoint(633, 0), wxPoint(633, 29), wxPoint(639, 15), wxPoint(633, 470), wxPoint(633, 499),
                                wxPoint(639, 485), wxPoint(52, 470), wxPoint(52, 499)})
        EXPECT_TRUE(IsColour(image, point.x, point.y, BAR_FRAME_RGB)) << point.x << "," << point.y;
    EXPECT_FALSE(IsColour(image, 633, 15, BAR_FRAME_RGB));
    EXPECT_FALSE(IsColour(image, 633, 500, BAR_FRAME_RGB));
}

// The start button's face is 39 rows high, its tool only the upper 31; the register counts'
// tool keeps two pixels of width while there is no count to show.
TEST_F(WindowLayout, StartButtonFaceAndToolAndTheCountsTool)
{
    const wxImage image = Painted();
    EXPECT_TRUE(IsColour(image, 25, START_BUTTON_TOP + 36, BUTTON_FILL));
    EXPECT_TRUE(IsColour(image, 25, START_BUTTON_TOP + 38, BUTTON_EDGE));
    EXPECT_FALSE(IsColour(image, 25, START_BUTTON_TOP + 39, BUTTON_FILL));
    ASSERT_EQ(GetCurrentProblem()->Solving().m_TemporaryRegister.GetElementsCount(), 0u);
    const struct {
        wxPoint m_Point;
        const wchar_t* m_szTip;
    } hovers[] = {
        {{25, START_BUTTON_TOP + 2}, START_TIP},
        {{48, START_BUTTON_TOP + START_BUTTON_HIT_HEIGHT - 1}, START_TIP},
        {{48, START_BUTTON_TOP + START_BUTTON_HIT_HEIGHT + 2}, L""},
        {{REGISTER_COUNTS_LEFT, REGISTER_COUNTS_TOP + 4}, COUNTS_TIP},
        {{REGISTER_COUNTS_LEFT + 1, REGISTER_COUNTS_TOP + 4}, COUNTS_TIP},
    };
    for (const auto& hover : hovers)
        EXPECT_EQ(ToolTipAfterHover(hover.m_Point), hover.m_szTip) << hover.m_Point.x << "," << hover.m_Point.y;
}

TEST_F(WindowLayout, OptionsButtonIsWiderThanHigh)
{
    const wxImage image = Painted();
    EXPECT_TRUE(IsColour(image, OPTIONS_BUTTON_LEFT + 26, 100, BUTTON_FILL));
    EXPECT_TRUE(IsColour(image, OPTIONS_BUTTON_LEFT + 27, 100, BUTTON_EDGE));
    EXPECT_TRUE(IsColour(image, 540, OPTIONS_BUTTON_TOP + 25, BUTTON_EDGE));
    EXPECT_FALSE(IsColour(image, 540, OPTIONS_BUTTON_TOP + 26, BUTTON_FILL));
    EXPECT_FALSE(IsColour(image, 540, OPTIONS_BUTTON_TOP + 26, BUTTON_EDGE));
}

// Take back and redo are not offered while a variant is played on the board.
TEST_F(WindowLayout, TakeBackAndRedoAreNotOfferedDuringAPresentation)
{
    DragInWindow(FieldCentre(E2), FieldCentre(E4));
    ASSERT_NE(GetShownBoard(), GetCurrentProblem()->m_pStartChessboard);
    const wxRect takeBack(431, 96, 27, 27);
    EXPECT_GT(DarkPixels(Painted(), takeBack), 2) << "offered";
    for (const uint8_t state : {1, 2}) {
        g_cVariantAnimationState = state;
        EXPECT_EQ(DarkPixels(Painted(), takeBack), 0) << int(state);
    }
    g_cVariantAnimationState = 0;
}

// Without data for the position the palette stands above the lists in play mode too; in set-up
// mode the figure chosen is framed in its row, Black's from y 57.
TEST_F(WindowLayout, PaletteWithoutDataAndTheChosenFigureFramed)
{
    wxImage image = Painted();
    // The grid of the palette: a column line in Black's row, the line between the rows.
    EXPECT_TRUE(IsColour(image, PALETTE_LEFT + PALETTE_COLUMN_WIDTH, 75, BUTTON_EDGE));
    EXPECT_TRUE(IsColour(image, PALETTE_LEFT + 100, PALETTE_BLACK_ROW_TOP, BUTTON_EDGE));
    EXPECT_TRUE(IsColour(image, PALETTE_LEFT + 100, PALETTE_BLACK_ROW_TOP + PALETTE_ROW_HEIGHT - 1, BUTTON_EDGE));
    // A click on it outside set-up mode chooses nothing.
    ClickInWindow(wxPoint(PALETTE_LEFT + 4 * PALETTE_COLUMN_WIDTH + 16, 70));
    EXPECT_FALSE(IsColour(Painted(), PALETTE_LEFT + 4 * PALETTE_COLUMN_WIDTH + 10, PALETTE_BLACK_ROW_TOP, PALETTE_CHOICE_RGB));

    ClickInWindow(SET_UP_TOOL);
    ASSERT_FALSE(IsPlayMode());
    ClickInWindow(wxPoint(PALETTE_LEFT + 4 * PALETTE_COLUMN_WIDTH + 16, 70)); // the black knight
    image = Painted();
    const int x = PALETTE_LEFT + 4 * PALETTE_COLUMN_WIDTH + 10;
    EXPECT_TRUE(IsColour(image, x, PALETTE_BLACK_ROW_TOP, PALETTE_CHOICE_RGB));
    EXPECT_TRUE(IsColour(image, x, PALETTE_BLACK_ROW_TOP + 1, PALETTE_CHOICE_RGB));
    EXPECT_TRUE(IsColour(image, x, PALETTE_BLACK_ROW_TOP + PALETTE_ROW_HEIGHT - 1, PALETTE_CHOICE_RGB));
    EXPECT_FALSE(IsColour(image, x, PALETTE_BLACK_ROW_TOP + PALETTE_ROW_HEIGHT, PALETTE_CHOICE_RGB));
    EXPECT_FALSE(IsColour(image, x, PALETTE_BLACK_ROW_TOP - 1, PALETTE_CHOICE_RGB));
}

// Both fields of a dragged move are framed alike: in the set-up colour while setting up, else
// in the illegal colour while the move would be illegal.
TEST_F(WindowLayout, BothFieldsOfADraggedMoveTakeTheMarkColour)
{
    const struct {
        bool m_bSetup;
        int m_nTarget;
        const unsigned char* m_pRgb;
    } cases[] = {
        {false, E5, MARK_ILLEGAL_RGB},
        {false, E4, MARK_LEGAL_RGB},
        {true, E4, MARK_SETUP_RGB},
    };
    wxWindow* window = g_pMainWindow.load();
    for (const auto& c : cases) {
        if (c.m_bSetup == IsPlayMode())
            ClickInWindow(SET_UP_TOOL);
        ASSERT_EQ(IsPlayMode(), !c.m_bSetup);
        wxUIActionSimulator sim;
        sim.MouseMove(window->ClientToScreen(FieldCentre(E2)));
        PumpFor(100);
        sim.MouseDown();
        PumpFor(100);
        const wxPoint to = FieldCentre(c.m_nTarget);
        sim.MouseMove(window->ClientToScreen(to + wxPoint(0, 20)));
        PumpFor(100);
        sim.MouseMove(window->ClientToScreen(to));
        PumpFor(150);
        const wxImage image = Painted();
        for (const int field : {E2, c.m_nTarget})
            EXPECT_TRUE(IsColour(image, FieldCentre(field).x - 24, FieldCentre(field).y, c.m_pRgb))
                << "field " << field << (c.m_bSetup ? " set-up" : "") << " target " << c.m_nTarget;
        // Back to the from field: the figure stays where it was.
        sim.MouseMove(window->ClientToScreen(FieldCentre(E2)));
        PumpFor(100);
        sim.MouseUp();
        PumpFor(200);
    }
}

// The main-variant mark stands right of the list in set-up mode too, over the help box.
TEST_F(WindowLayout, MainVariantMarkStandsInSetUpMode)
{
    const unsigned char startFace[3] = {200, 200, 200};
    EXPECT_TRUE(IsColour(Painted(), MAIN_VARIANT_MARK_LEFT + 3, 131 + 12, startFace));
    ClickInWindow(SET_UP_TOOL);
    ASSERT_FALSE(IsPlayMode());
    EXPECT_TRUE(IsColour(Painted(), MAIN_VARIANT_MARK_LEFT + 2, 131 + 12, startFace));
    EXPECT_TRUE(IsPointOnMainVariantMark(MAIN_VARIANT_MARK_LEFT + 2, 131 + 12));
}

// The description's rectangle keeps left of x 540: a click right of it edits nothing.
TEST_F(WindowLayout, DescriptionRectangleEndsBeforeX540)
{
    ClickInWindow(wxPoint(612, 14)); // the next problem
    ASSERT_EQ(GetCurrentProblem()->m_nNumber, 2u);
    const wxImage image = Painted();
    int rightmost = -1;
    for (int x = 100; x < 599; ++x)
        for (int y = 5; y < 25; ++y)
            if (image.GetRed(x, y) < 90 && image.GetGreen(x, y) < 90 && image.GetBlue(x, y) < 90)
                rightmost = x;
    ASSERT_GT(rightmost, 555) << "the text reaches past x 555";
    ClickInWindow(wxPoint(552, 15));
    EXPECT_FALSE(IsDescriptionEditorOpen());
    ClickInWindow(wxPoint(530, 15));
    EXPECT_TRUE(IsDescriptionEditorOpen());
    PressKey(WXK_ESCAPE);
}

// A link's rectangle covers the rows of the line and ends 41 pixels before the line's end (x
// 580): the right button opens the link's menu there only.
TEST_F(WindowLayout, LinkRectangleOnTheLineRowsEndsBeforeTheLinesEnd)
{
    PressKey(WXK_END, wxMOD_CONTROL);
    ASSERT_EQ(GetCurrentProblem()->m_nNumber, 3u);
    const wxImage image = Painted();
    if (const char* keep = std::getenv("VELMORA_SCREENSHOT"))
        image.SaveFile(wxString(keep), wxBITMAP_TYPE_PNG);
    int left = -1, right = -1;
    for (int x = 100; x < 599; ++x)
        for (int y = 5; y < 25; ++y)
            if (image.GetBlue(x, y) > 150 && image.GetRed(x, y) < 110 && image.GetGreen(x, y) < 110) {
                if (left < 0)
                    left = x;
                right = std::max(right, x);
            }
    ASSERT_GT(left, 0) << "no link drawn";
    ASSERT_GT(right, 545) << "the link reaches past x 545";
    ASSERT_LT(left, 530);
    EXPECT_TRUE(ChoosePopupMenuItem(wxPoint(left + 2, 14), wxID_NONE).m_bOpened);
    EXPECT_TRUE(ChoosePopupMenuItem(wxPoint(left + 2, 2), wxID_NONE).m_bOpened) << "above the text, on the line";
    EXPECT_FALSE(ChoosePopupMenuItem(wxPoint(right - 1, 14), wxID_NONE).m_bOpened) << "41 pixels before the line's end";
}
