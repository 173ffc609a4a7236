// The tab "Position details" from precalculated data: with the data of the shown position's type
// in the program's folder (and no tablebase answer) the painting takes the register and lists
// every legal move with its value.
#include "window_test_support.h"

#include "common/kqk_table.h"
#include "board/locks.h"
#include "global_register/global_register.h"
#include "tablebase/lichess_cache.h"
#include "ui/position_details.h"

#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A click on the tabs, then time for the repaint it asks for.
void ClickAt(const wxPoint& client)
{
    ClickInWindow(client);
    PumpFor(50);
}

} // namespace

TEST(WindowPrecalculatedDetails, EveryLegalMoveIsListedWithItsValueFromTheRegister)
{
    const std::string precalc = GetStartupDirectory() + "/Precalc";
    std::filesystem::create_directories(precalc);
    const auto& data = kqk::DataFile();
    ASSERT_TRUE(kqk::WriteFile(precalc + "/Q.precalc", data.data(), data.size()));
    struct TRemove {
        std::string m_sPath;
        ~TRemove() { std::filesystem::remove(m_sPath); }
    } removeData{precalc + "/Q.precalc"};
    const std::string path = TestDirectory() + "/precalculated_details.cp";
    WriteTextFile(path, "UTF-8\n1 #2\n{ W: Kb6, Qd1 B: Ka8 }\n");
    PurgeLiChessCache();
    OpenWindow(NarrowToWide(path));
    ASSERT_TRUE(PumpUntil([] { return g_nLiChessQueries.load() == 0; }));
    // The file opens in the set-up mode: a figure moved there loads the data of the position's
    // type (with its note), and the set-up tool accepts the position.
    DragInWindow(FieldCentre(3), FieldCentre(4)); // Qd1 to e1
    ClickInWindow(SET_UP_TOOL);
    ASSERT_TRUE(g_bPositionAccepted);
    TakeScreenshot();
    ASSERT_TRUE(g_bPositionDetailsTabsShown);

    ClickAt(wxPoint((DETAILS_TAB_LEFT + DETAILS_TAB_RIGHT) / 2, (DETAILS_TAB_TOP + DETAILS_TAB_BOTTOM) / 2));
    ASSERT_TRUE(g_bShowPositionDetails);
    TakeScreenshot();
    std::vector<std::string> texts;
    for (const TPositionDetailsItem& item : g_PositionDetailsItems)
        texts.push_back(item.m_sText);
    // 21 queen moves and the white king's 6 steps away from the black king.
    EXPECT_EQ(texts.size(), 27u);
    // White to move: ascending values; the data know every move: the two stalemates (the queen
    // closing b8), the mate at once and the longer mates.
    const auto has = [&texts](const char* text) { return std::find(texts.begin(), texts.end(), text) != texts.end(); };
    // The data know mates only: a stalemate reads "No #".
    EXPECT_TRUE(has("Qe1-e5 No #"));
    EXPECT_TRUE(has("Qe1-g3 No #"));
    EXPECT_TRUE(has("Qe1-e8 #1"));
    for (const std::string& text : texts)
        EXPECT_EQ(text.find("n.a."), std::string::npos) << text;
    const auto moves = [](const std::string& text) {
        const size_t mark = text.rfind(" #");
        return mark == std::string::npos || mark + 2 == text.size() ? 0 : std::stoi(text.substr(mark + 2));
    };
    for (size_t k = 1; k < texts.size(); ++k)
        EXPECT_LE(moves(texts[k - 1]), moves(texts[k])) << texts[k - 1] << " / " << texts[k];
    // The register is given back when the painting ends.
    ASSERT_NE(g_pGlobalRegisterContainer, nullptr);
    {
        TGlobalRegisterContainer& container = *g_pGlobalRegisterContainer;
        CCriticalSectionGuard use(container.m_csUse);
        ASSERT_FALSE(container.m_mapUse.empty());
        for (const auto& [reg, entry] : container.m_mapUse)
            EXPECT_EQ(entry.m_nUseCount, 0);
    }
    ClickAt(wxPoint((MOVES_TAB_LEFT + MOVES_TAB_RIGHT) / 2, (DETAILS_TAB_TOP + DETAILS_TAB_BOTTOM) / 2));
    EXPECT_FALSE(g_bShowPositionDetails);
    CloseWindow();
}
