// Command 172 chosen from the Advanced menu by keys: asked first, then the data of the shown
// position's type are generated into the program's data folder and reported with the time.
#include "window_test_support.h"

#include "global_register/global_register.h"
#include "platform/user_folders.h"
#include "ui/menu_commands.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(PrecalcGenerationCommand, GeneratesTheShownTypeAfterTheQuestion)
{
    const std::string path = TestDirectory() + "/generation.cp";
    WriteTextFile(path, "UTF-8\n1 #2\n{\n\tFEN: 4k3/8/4K3/8/8/8/8/7R\n}\n");
    // The program's data folder, never the folder it was started in.
    const std::string data = GetUserDataFolder() + "/Precalc/R.precalc";
    const std::string here = std::filesystem::current_path().string() + "/Precalc/R.precalc";
    std::error_code error;
    std::filesystem::remove(data, error);
    OpenWindow(NarrowToWide(path));

    // No: nothing is written.
    g_vShownBoxes.clear();
    g_nBoxAnswer = 7;
    ASSERT_TRUE(ChooseMenuCommand(CMD_PRECALCULATE_DATA));
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText.rfind(L"Generate the precalculated data of type R", 0), 0u) << g_vShownBoxes[0].m_sText;
    EXPECT_FALSE(std::filesystem::exists(data));

    g_vShownBoxes.clear();
    g_nBoxAnswer = 6;
    ASSERT_TRUE(ChooseMenuCommand(CMD_PRECALCULATE_DATA));
    ASSERT_TRUE(PumpUntil([] { return g_vShownBoxes.size() >= 2; }, 60000));
    const std::wstring& report = g_vShownBoxes[1].m_sText;
    EXPECT_EQ(report.rfind(L"Precalculated data of type R generated in ", 0), 0u) << report;
    EXPECT_NE(report.find(L"longest mate in 16 moves"), std::wstring::npos) << report;
    EXPECT_TRUE(std::filesystem::exists(data));
    EXPECT_FALSE(std::filesystem::exists(here));
    EXPECT_NE(ReadTextFile(ProgramLogPath()).find("Precalculated data of type R generated in "), std::string::npos);
    CloseWindow();
    std::filesystem::remove(data, error);
}
