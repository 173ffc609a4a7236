// Command 172 chosen from the Advanced menu by keys: asked first, then the data of the shown
// position's type are generated into the program's data folder and reported with the time.
#include "window_test_support.h"

#include "global_register/global_register.h"
#include "platform/user_folders.h"
#include "problems/chess_problem.h"
#include "ui/menu_commands.h"
#include "ui/progress_area.h"

#include <gtest/gtest.h>

#include <chrono>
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

// The clock times the generation only: the question before it and the report after it are the
// user's time. The question is held open for more than a second, so that a clock counting it
// shows a second more than the generation took; the report stays open and the clock stands.
TEST(PrecalcGenerationCommand, ClockLeavesOutTheQuestionAndTheReport)
{
    const std::string path = TestDirectory() + "/generation_clock.cp";
    WriteTextFile(path, "UTF-8\n1 #2\n{\n\tFEN: 4k3/8/4K3/8/8/8/8/7R\n}\n");
    OpenWindow(NarrowToWide(path));
    const uint32_t number = GetCurrentProblem()->m_nNumber;
    using TClock = std::chrono::steady_clock;
    TClock::time_point answered{}, reported{};
    int32_t shownAtReport = -1, shownLater = -1;
    bool bRunningAtReport = true;
    SetMessageBoxHook([&](const std::wstring& text, const std::wstring& caption, unsigned buttons) {
        g_vShownBoxes.push_back({text, caption, buttons});
        if (text.rfind(L"Generate the precalculated data", 0) == 0) {
            const TClock::time_point asked = TClock::now();
            PumpUntil([asked] { return TClock::now() - asked >= std::chrono::milliseconds(1200); }, 5000);
            answered = TClock::now();
            return 6;
        }
        reported = TClock::now();
        shownAtReport = GetProblemSeconds(number);
        bRunningAtReport = g_bProblemClockRunning.load();
        const TClock::time_point open = TClock::now();
        PumpUntil([open] { return TClock::now() - open >= std::chrono::milliseconds(1200); }, 5000);
        shownLater = GetProblemSeconds(number);
        return 1;
    });
    ASSERT_TRUE(ChooseMenuCommand(CMD_PRECALCULATE_DATA));
    ASSERT_TRUE(PumpUntil([] { return g_vShownBoxes.size() >= 2; }, 60000));
    SetMessageBoxHook([](const std::wstring& text, const std::wstring& caption, unsigned buttons) {
        g_vShownBoxes.push_back({text, caption, buttons});
        return g_nBoxAnswer;
    });
    ASSERT_EQ(g_vShownBoxes[1].m_sText.rfind(L"Precalculated data of type R generated in ", 0), 0u) << g_vShownBoxes[1].m_sText;
    const auto generation = std::chrono::duration_cast<std::chrono::milliseconds>(reported - answered).count();
    EXPECT_LE(shownAtReport, generation / 1000) << "the clock counted the question";
    EXPECT_FALSE(bRunningAtReport);
    EXPECT_EQ(shownLater, shownAtReport) << "the clock counted the open report";
    CloseWindow();
    std::error_code error;
    std::filesystem::remove(GetUserDataFolder() + "/Precalc/R.precalc", error);
}
