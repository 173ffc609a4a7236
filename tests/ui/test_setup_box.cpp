// Set-up mode as the window paints it: the board and the help box beside it framed with the
// blue and pale dashes, the help text in the box; none of it once the position is accepted.
#include "window_test_support.h"

#include "ui/board_mouse.h"
#include "ui/board_recognition.h"
#include "ui/variant_clicks.h"
#include "platform/program_options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>

namespace {

const unsigned char BLUE[3] = {0, 0, 242}, PALE[3] = {195, 227, 235};
const TFrameRect BOARD_RECT{0, 30, 400, 430};
const TFrameRect BOX_RECT{435, 130, 610, 447};

bool Is(const wxImage& image, int x, int y, const unsigned char rgb[3])
{
    return std::abs(image.GetRed(x, y) - rgb[0]) <= 3 && std::abs(image.GetGreen(x, y) - rgb[1]) <= 3 &&
           std::abs(image.GetBlue(x, y) - rgb[2]) <= 3;
}

// The colour the frame's dashes give each pixel of the band (the pale ones are drawn last).
std::map<std::pair<int, int>, const unsigned char*> FrameColours(const TFrameRect& r)
{
    std::map<std::pair<int, int>, const unsigned char*> colours;
    const auto put = [&colours](const unsigned char* rgb) {
        return [&colours, rgb](int x1, int y1, int x2, int y2) {
            const int dx = (x2 > x1) - (x2 < x1), dy = (y2 > y1) - (y2 < y1);
            for (int x = x1, y = y1; x != x2 || y != y2; x += dx, y += dy)
                colours[{x, y}] = rgb;
        };
    };
    const int L = DashedFrameDashLength(r);
    ForEachDashedPathLine(r, L, L / 2, put(BLUE));
    for (int j = 0; j < 2; ++j)
        put(PALE)(r.m_nLeft, r.m_nTop + j, r.m_nLeft + L / 2, r.m_nTop + j);
    ForEachDashedPathLine(r, L, L + L / 2, put(PALE));
    return colours;
}

// Checks the band of the frame on the screenshot. Framed: every pixel inside a dash (its two
// neighbours on either side along the band of the same colour) shows that colour, and both
// colours show. Not framed: neither colour shows anywhere in the band.
void ExpectFrame(const wxImage& image, const TFrameRect& r, bool bFramed)
{
    const auto colours = FrameColours(r);
    int checked = 0, frameColoured = 0;
    for (const auto& [point, rgb] : colours) {
        const auto [x, y] = point;
        const bool bFrameColour = Is(image, x, y, BLUE) || Is(image, x, y, PALE);
        frameColoured += bFrameColour;
        // The main-variant mark is drawn after the box, over its right edge.
        if (!bFramed || IsPointOnMainVariantMark(x, y))
            continue;
        bool bInside = true;
        const bool bRow = y < r.m_nTop + 2 || y >= r.m_nBottom - 2;
        for (int d = -2; d <= 2 && bInside; ++d) {
            const auto near = colours.find(bRow ? std::pair{x + d, y} : std::pair{x, y + d});
            bInside = near != colours.end() && near->second == rgb;
        }
        if (!bInside)
            continue;
        ++checked;
        EXPECT_TRUE(Is(image, x, y, rgb)) << "(" << x << ", " << y << ") should be " << (rgb == BLUE ? "blue" : "pale") << ", is "
                                          << int(image.GetRed(x, y)) << "," << int(image.GetGreen(x, y)) << "," << int(image.GetBlue(x, y));
    }
    if (bFramed) {
        EXPECT_GT(checked, static_cast<int>(colours.size()) / 2);
    } else {
        EXPECT_EQ(frameColoured, 0);
    }
}

// Dark (text) pixels inside the box, away from its frame.
int DarkPixelsInBox(const wxImage& image)
{
    int dark = 0;
    for (int y = BOX_RECT.m_nTop + 3; y < BOX_RECT.m_nBottom - 3; ++y)
        for (int x = BOX_RECT.m_nLeft + 3; x < BOX_RECT.m_nRight - 3; ++x)
            dark += image.GetRed(x, y) < 100 && image.GetGreen(x, y) < 100 && image.GetBlue(x, y) < 100;
    return dark;
}

// The words of a text, whatever the line breaks.
std::vector<std::wstring> Words(const std::wstring& text)
{
    std::wistringstream in(text);
    std::vector<std::wstring> words;
    for (std::wstring word; in >> word;)
        words.push_back(word);
    return words;
}

std::wstring Joined(const std::vector<std::wstring>& lines)
{
    std::wstring text;
    for (const std::wstring& line : lines)
        text += line + L"\n";
    return text;
}

bool AnyDescriptionLink()
{
    for (int x = 40; x < 640; ++x)
        if (!DescriptionLinkAt(x, 14).empty())
            return true;
    return false;
}

const wchar_t* const ENGLISH_HELP =
    L"Position setting mode\n(use the \"hand\" tool - at the bottom right corner of the board - to exit the position setting mode)\n\n"
    L"Here drag'n'drop pieces you want to remove from chessboard (alternatively, you can use the right mouse button to do this)\n\n"
    L"To place a piece on the board, drag it onto the board from the rectangle above (alternatively, you can click on the piece above "
    L"and then on the square on the board where you want to place it). Also note that you can paste the FEN code of the position into "
    L"the program window.\n\nEvery change can be undone (Cltr+Z) or redone (Ctrl+Y)";

} // namespace

TEST(WindowSetupBox, BoardAndHelpBoxFramedOnlyInSetUpMode)
{
    const std::string path = TestDirectory() + "/setup_box.cp";
    WriteTextFile(path, "UTF-8\n1 #2\n{\n\tDescription: Test, P1234567\n\tFEN: 6k1/5ppp/8/8/8/8/8/R5K1\n}\n");
    OpenWindow(NarrowToWide(path));
    if (IsPlayMode())
        ClickInWindow(SET_UP_TOOL);
    ASSERT_FALSE(IsPlayMode());
    const int language = g_ProgramOptions.LanguageId;
    g_ProgramOptions.LanguageId = 1;

    wxImage image = TakeScreenshot();
    if (const char* keep = std::getenv("VELMORA_SCREENSHOT"))
        image.SaveFile(wxString(keep), wxBITMAP_TYPE_PNG);
    ExpectFrame(image, BOARD_RECT, true);
    ExpectFrame(image, BOX_RECT, true);
    // The board's first blue dash starts 8 pixels right of its corner, after a pale piece.
    EXPECT_TRUE(Is(image, 4, 30, PALE));
    EXPECT_TRUE(Is(image, 12, 31, BLUE));
    EXPECT_TRUE(Is(image, 28, 30, PALE));
    // The whole help text is in the box, the title first; the description stays in the header.
    const std::vector<std::wstring> lines = SetupHelpLinesDrawn();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], L"Position setting mode");
    EXPECT_EQ(Words(Joined(lines)), Words(ENGLISH_HELP));
    EXPECT_GT(DarkPixelsInBox(image), 1000);
    EXPECT_TRUE(AnyDescriptionLink());
    for (int x = BOX_RECT.m_nLeft + 3; x < BOX_RECT.m_nRight - 3; ++x)
        for (int y : {BOX_RECT.m_nBottom - 4, BOX_RECT.m_nBottom - 3})
            EXPECT_FALSE(image.GetRed(x, y) < 100 && image.GetBlue(x, y) < 100) << "text reaches the frame at " << x;

    // In the other languages the same help in their words.
    for (const auto& [id, title] : {std::pair{0, L"Tryb ustawiania pozycji"}, std::pair{2, L"Режим розстановки позиції"}}) {
        g_ProgramOptions.LanguageId = id;
        image = TakeScreenshot();
        ASSERT_FALSE(SetupHelpLinesDrawn().empty());
        EXPECT_EQ(SetupHelpLinesDrawn()[0], title);
        EXPECT_GT(Words(Joined(SetupHelpLinesDrawn())).size(), 50u);
        EXPECT_GT(DarkPixelsInBox(image), 1000);
    }
    g_ProgramOptions.LanguageId = 1;

    // The position accepted: no frames, no help.
    ClickInWindow(SET_UP_TOOL);
    ASSERT_TRUE(IsPlayMode());
    image = TakeScreenshot();
    ExpectFrame(image, BOARD_RECT, false);
    ExpectFrame(image, BOX_RECT, false);
    EXPECT_TRUE(SetupHelpLinesDrawn().empty());
    EXPECT_TRUE(AnyDescriptionLink());

    g_ProgramOptions.LanguageId = language;
    CloseWindow();
}
