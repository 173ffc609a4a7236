// The last items of the progress area: the share of the root moves done (green) and the node
// count, left out while a Black-to-move analysis runs (it has no root moves of the problem); the
// colours of the heuristics listed under the pass line.
#include "window_test_support.h"

#include "board/locks.h"
#include "board/special_heuristic_bits.h"
#include "problems/chess_problem.h"
#include "solving/solution_texts.h"
#include "solving/solving_window.h"
#include "ui/progress_area.h"
#include "ui/window_state.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <cstdlib>
#include <functional>
#include <iterator>
#include <set>

namespace {

// Draws the area into a white bitmap and counts the pixels whose colour passes the test.
int PixelsOfTheArea(const std::function<bool(int, int, int)>& bColour, const TRect& area = {0, 0, 555, 32})
{
    wxBitmap bitmap(area.m_nRight + 1, area.m_nBottom + 1, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetFont(*wxNORMAL_FONT);
        DrawProgressArea(dc, area);
    }
    const wxImage image = bitmap.ConvertToImage();
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            count += bColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    return count;
}

// The green text pixels.
int GreenPixelsOfTheArea()
{
    return PixelsOfTheArea([](int r, int g, int b) { return g > r + 40 && g > b + 40; });
}

} // namespace

TEST(ProgressAreaCounts, NoShareOfRootMovesDuringABlackToMoveAnalysis)
{
    OpenWindow(NarrowToWide(TestDirectory() + "/sample_problems.cp"));
    {
        CCriticalSectionGuard display(g_csDisplay);
        g_bStatusTextShown = false;
        g_sDisplayedSolutionsText.clear();
        g_DisplayedProgress = TProgressReport();
        g_DisplayedProgress.m_cPass = 2;
        g_DisplayedProgress.m_fProgress = 37.5f;
        g_DisplayedProgress.m_nNodeCount = 123456;
    }
    EXPECT_GT(GreenPixelsOfTheArea(), 10);
    g_nBlackDefenceSolves.fetch_add(1);
    const int green = GreenPixelsOfTheArea();
    g_nBlackDefenceSolves.fetch_sub(1);
    EXPECT_EQ(green, 0);
    SetStatusText(std::wstring());
    CloseWindow();
}

TEST(ProgressAreaCounts, HeuristicsOfTheHoverListAreColouredByTheFindForcedMateMode)
{
    const wxColour blue(0, 0, 255), orangeRed(255, 69, 0), paleGrey(200, 200, 200), paleBlue(200, 200, 255);
    const uint32_t ffm = SH_FINDFORCEDMATE | SH_KEEPKINGWITHINEXTEDGE | SH_AREKINGSNEAR;
    const struct {
        uint32_t m_nBit, m_nSet;
        bool m_bPreliminary;
        int8_t m_cWithOthers;
        bool m_bCustom;
        wxColour m_Colour;
    } cases[] = {
        {SH_AREKINGSNEAR, SH_AREKINGSNEAR, false, 0, false, blue},          // no FindForcedMate
        {SH_FINDFORCEDMATE, ffm, true, 1, false, orangeRed},               // the preliminary edge pass
        {SH_KEEPKINGWITHINEXTEDGE, ffm, true, 1, false, orangeRed},
        {SH_AREKINGSNEAR, ffm, true, 1, false, blue},
        {SH_AREKINGSNEAR, ffm, false, 0, false, paleGrey},                 // "No"
        {SH_FINDFORCEDMATE, ffm, false, 0, false, blue},
        {SH_AREKINGSNEAR, ffm, false, -1, false, paleBlue},                // "Partially"
        {SH_AREKINGSNEAR, ffm, false, -1, true, blue},                     // chosen by hand
        {SH_AREKINGSNEAR, ffm, false, 1, false, blue},                     // "Yes"
    };
    for (const auto& c : cases)
        EXPECT_EQ(PassLineHeuristicColour(c.m_nBit, c.m_nSet, c.m_bPreliminary, c.m_cWithOthers, c.m_bCustom), c.m_Colour)
            << std::hex << c.m_nBit << " of " << c.m_nSet << ", with others " << int(c.m_cWithOthers);
}

namespace {

// The area drawn into a white bitmap of its size; the number of pixels that are not white.
int DrawnPixels(const TRect& area)
{
    return PixelsOfTheArea([](int r, int g, int b) { return r < 200 || g < 200 || b < 200; }, area);
}

void ShowLine(const std::vector<std::string>& moves)
{
    CCriticalSectionGuard display(g_csDisplay);
    g_bStatusTextShown = false;
    g_sDisplayedSolutionsText.clear();
    g_DisplayedProgress = TProgressReport();
    g_DisplayedProgress.m_cPass = 2;
    g_nHoverEntry = -1;
    for (size_t i = 0; i < moves.size(); ++i) {
        TPeekLineItem item{};
        item.m_sText = moves[i];
        item.m_shPliesPlayed = static_cast<uint16_t>(i + 1);
        item.m_shSkipPly = static_cast<uint16_t>(20 - i);
        g_DisplayedProgress.m_vLine.push_back(item);
    }
}

} // namespace

TEST(ProgressAreaLine, ItemsTakeTheirGapAndRowsTheirOwnHeight)
{
    OpenWindow(NarrowToWide(TestDirectory() + "/sample_problems.cp"));
    std::vector<std::string> moves;
    for (int i = 0; i < 24; ++i)
        moves.push_back(i % 2 ? "Kh8-g8" : "Qd1-d7");
    ShowLine(moves);
    const TRect area{0, 0, 300, 150};
    ASSERT_GT(DrawnPixels(area), 0);
    wxBitmap bitmap(10, 10, 24);
    wxMemoryDC measure(bitmap);
    measure.SetFont(*wxNORMAL_FONT);
    const wxSize move = measure.GetTextExtent("Qd1-d7");
    std::vector<TPeekLineItem> line;
    {
        CCriticalSectionGuard display(g_csDisplay);
        line = g_DisplayedProgress.m_vLine;
    }
    std::set<int> rowTops;
    int drawn = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const int32_t* r = line[i].m_rcItem;
        if (r[2] < r[0])
            continue;
        ++drawn;
        rowTops.insert(r[1]);
        const int width = r[2] - r[0] + 1, height = r[3] - r[1] + 1;
        // The move's gap belongs to it; an odd entry has no label, so only its gap is added.
        if (i % 2 == 1 && r[0] > 5) {
            EXPECT_EQ(width, measure.GetTextExtent(moves[i]).GetWidth() + 5) << "entry " << i;
        }
        // Below the first row an item's rectangle has the pixel under it.
        EXPECT_EQ(height, r[1] > 0 ? move.GetHeight() + 1 : move.GetHeight()) << "entry " << i;
    }
    EXPECT_GT(drawn, 6);
    ASSERT_GE(rowTops.size(), 2u);
    // Rows of the line follow at the height of its items plus one.
    const int second = *std::next(rowTops.begin());
    if (rowTops.size() >= 3) {
        EXPECT_EQ(*std::next(rowTops.begin(), 2) - second, move.GetHeight() + 1);
    }
    SetStatusText(std::wstring());
    CloseWindow();
}

TEST(ProgressAreaLine, AnAreaLowerThanOneLineShowsNothingWithoutSolutions)
{
    OpenWindow(NarrowToWide(TestDirectory() + "/sample_problems.cp"));
    ShowLine({"Qd1-d7"});
    wxBitmap bitmap(10, 10, 24);
    wxMemoryDC measure(bitmap);
    measure.SetFont(*wxNORMAL_FONT);
    const int lh = measure.GetTextExtent("|ILE|").GetHeight() + 1;
    EXPECT_EQ(DrawnPixels(TRect{0, 0, 400, lh - 2}), 0);
    EXPECT_GT(DrawnPixels(TRect{0, 0, 400, lh - 1}), 0);
    SetStatusText(std::wstring());
    CloseWindow();
}

TEST(CandidatePanel, PlainColouringComparesTheFirstUnfinishedWithTheCurrentMoveAsItStands)
{
    // Three moves, the first unfinished one 0 and the current index past the list (mapped to 0
    // for the columns): several moves are in work, so the first is orange.
    TCandidatePanel panel;
    panel.m_bValid = true;
    panel.m_cMoveCount = 3;
    panel.m_shFirstUnfinished = 0;
    panel.m_shCurrent = 7;
    panel.m_vMoves = {TMove{12, 28, 0, 0}, TMove{11, 27, 0, 0}, TMove{6, 21, 0, 0}};
    g_CandidatePanel = panel;
    wxBitmap bitmap(200, 60, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetFont(*wxNORMAL_FONT);
        DrawCandidateMovePanel(dc, 15, 0);
    }
    const wxImage image = bitmap.ConvertToImage();
    int orange = 0, green = 0;
    for (int y = 0; y < 15; ++y)
        for (int x = 15; x < 65; ++x) {
            const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
            orange += r > 200 && g > 80 && g < 180 && b < 80;
            green += r < 80 && g > 90 && b < 80;
        }
    EXPECT_GT(orange, 5);
    EXPECT_EQ(green, 0);
    g_CandidatePanel = TCandidatePanel();
}

namespace {

int GreyPixelsOfTheArea()
{
    return PixelsOfTheArea([](int r, int g, int b) { return r < 230 && std::abs(r - g) < 12 && std::abs(g - b) < 12 && r > 60; });
}

} // namespace

TEST(ProgressAreaCounts, TheThreadsOfTheShownProblemHideOnlyForItsOwnPositionOrBlackSolve)
{
    OpenWindow(NarrowToWide(TestDirectory() + "/sample_problems.cp"));
    TChessProblem* problem = GetCurrentProblem();
    const uint8_t levels = problem->m_cSchedulerLevels;
    problem->m_cSchedulerLevels = 6;
    ShowLine({});
    const int withThreads = GreyPixelsOfTheArea();
    // Another problem's position solve leaves the count shown.
    g_nPositionSolves.fetch_add(1);
    EXPECT_EQ(GreyPixelsOfTheArea(), withThreads);
    g_nPositionSolves.fetch_sub(1);
    for (std::atomic<uint8_t>* flag : {&problem->m_bSolvingFromPosition, &problem->m_bBlackToMoveAnalysis}) {
        *flag = 1;
        EXPECT_LT(GreyPixelsOfTheArea(), withThreads);
        *flag = 0;
    }
    problem->m_cSchedulerLevels = levels;
    SetStatusText(std::wstring());
    CloseWindow();
}

TEST(ProgressAreaLine, ThePassLineHoverReachesThePixelAfterItsText)
{
    OpenWindow(NarrowToWide(TestDirectory() + "/sample_problems.cp"));
    wxBitmap bitmap(10, 10, 24);
    wxMemoryDC measure(bitmap);
    measure.SetFont(*wxNORMAL_FONT);
    const uint32_t bits = SH_AREKINGSNEAR;
    const int passWidth = measure.GetTextExtent(FormatPassLine(2, 0, bits, false)).GetWidth();
    const TRect area{0, 0, 555, 32};
    const auto yellowPixels = [&area] {
        return PixelsOfTheArea([](int r, int g, int b) { return r > 200 && g > 200 && b < 100; }, area);
    };
    ShowLine({});
    {
        CCriticalSectionGuard display(g_csDisplay);
        g_DisplayedProgress.m_nPassLineHeuristics = bits;
    }
    ASSERT_EQ(yellowPixels(), 0); // also records the pass line's rectangle
    // The pass line starts the area: x 0 to its width, both ends included.
    struct Case {
        int x;
        bool bHovered;
    };
    for (const Case& c : {Case{0, true}, Case{passWidth - 1, true}, Case{passWidth, true}, Case{passWidth + 1, false}}) {
        HitTestProgressArea(g_rcProgressArea.m_nLeft + c.x, g_rcProgressArea.m_nTop + 2);
        EXPECT_EQ(yellowPixels() > 0, c.bHovered) << "x " << c.x << " of a pass line " << passWidth << " wide";
    }
    SetStatusText(std::wstring());
    CloseWindow();
}
