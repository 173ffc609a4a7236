// The global-register information commands of the window: the registers in memory, what the
// register knows of the shown position, and stepping through the positions of its type. With no
// precalculated data at hand each answers with a box, never with nothing.
#include "window_test_support.h"

#include "ui/menu_commands.h"

#include <gtest/gtest.h>

#include <wx/defs.h>

TEST(RegisterInfoCommands, EachCommandAnswersWithABoxWhenNoDataIsLoaded)
{
    const std::string path = TestDirectory() + "/register_info.cp";
    WriteTextFile(path, "UTF-8\n1 #2\n{\n\tFEN: 4k3/8/4K3/8/8/8/8/7Q\n}\n");
    OpenWindow(NarrowToWide(path));
    g_vShownBoxes.clear();

    ASSERT_TRUE(ChooseMenuCommand(CMD_GLOBAL_REGISTER_STATUS));
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_NE(g_vShownBoxes[0].m_sText.find(L"MB"), std::wstring::npos) << g_vShownBoxes[0].m_sText;

    // Ctrl+I, Shift+Ctrl+N and Shift+Ctrl+P: no register of the type is loaded.
    const struct {
        int m_nKey;
        int m_nModifiers;
    } keys[] = {{'I', wxMOD_CONTROL}, {'N', wxMOD_CONTROL | wxMOD_SHIFT}, {'P', wxMOD_CONTROL | wxMOD_SHIFT}};
    for (const auto& key : keys) {
        g_vShownBoxes.clear();
        PressKey(key.m_nKey, key.m_nModifiers);
        EXPECT_TRUE(PumpUntil([] { return !g_vShownBoxes.empty(); }, 3000)) << static_cast<char>(key.m_nKey);
    }
    CloseWindow();
}
