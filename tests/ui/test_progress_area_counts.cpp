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

namespace {

// Draws the area into a white bitmap and counts its green text pixels.
int GreenPixelsOfTheArea()
{
    const TRect area{0, 0, 555, 32};
    wxBitmap bitmap(600, 40, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetFont(*wxNORMAL_FONT);
        DrawProgressArea(dc, area);
    }
    const wxImage image = bitmap.ConvertToImage();
    int green = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetGreen(x, y) > image.GetRed(x, y) + 40 && image.GetGreen(x, y) > image.GetBlue(x, y) + 40)
                ++green;
    return green;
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
