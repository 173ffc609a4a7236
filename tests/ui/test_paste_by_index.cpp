// Pasting a position by its index: a clipboard text that gives no number is reported, never
// passed over in silence, and the shown position stays as it was.
#include "window_test_support.h"

#include "problems/chess_problem.h"
#include "ui/main_window.h"
#include "ui/menu_commands.h"
#include "ui/window_state.h"

#include <wx/clipbrd.h>

#include <gtest/gtest.h>

#include <cstring>

TEST(PasteByIndex, AnEmptyOrTooLargeNumberShowsTheErrorBox)
{
    g_vShownBoxes.clear();
    g_nBoxAnswer = 1;
    const std::string path = TestDirectory() + "/paste_index.cp";
    WriteTextFile(path, "UTF-8\n1 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/Q3K3\n}\n");
    OpenWindow(NarrowToWide(path));
    uint8_t fields[64];
    std::memcpy(fields, GetShownBoard()->m_cFields, sizeof fields);
    for (const char* text : {"", "   ", "18446744073709551616"}) {
        SCOPED_TRACE(std::string("\"") + text + "\"");
        {
            wxClipboardLocker locker;
            ASSERT_FALSE(!locker);
            wxTheClipboard->SetData(new wxTextDataObject(text));
        }
        g_vShownBoxes.clear();
        ASSERT_TRUE(ChooseMenuCommand(CMD_PASTE_POSITION_BY_INDEX));
        ASSERT_EQ(g_vShownBoxes.size(), 1u);
        EXPECT_EQ(WideToNarrow(g_vShownBoxes[0].m_sText), "Error pasting data from clipboard");
        EXPECT_EQ(WideToNarrow(g_vShownBoxes[0].m_sCaption), "Error");
        EXPECT_EQ(std::memcmp(GetShownBoard()->m_cFields, fields, sizeof fields), 0);
    }

    g_nBoxAnswer = 7; // discard what the test changed
    CloseWindow();
    g_nBoxAnswer = 1;
}
