// Command 188 chosen from the Advanced menu by keys over freshly generated data: the status line
// follows the run from its start, and the result comes as a box and a line of the program log.
#include "window_test_support.h"

#include "board/locks.h"
#include "platform/user_folders.h"
#include "solving/solution_texts.h"
#include "ui/menu_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Returns a copy made under the display lock, so callers can compare and print it without holding
// the lock.
std::wstring StatusText()
{
    CCriticalSectionGuard display(g_csDisplay);
    return g_sStatusText;
}

// Each box is recorded before the answer is worked out, so g_vShownBoxes already holds the current
// question while the callback runs. The callback is copied into the hook, but what it captures by
// reference must outlive the hook.
void UseBoxHook(std::function<int(const std::wstring&)> answer)
{
    SetMessageBoxHook([answer](const std::wstring& text, const std::wstring& caption, unsigned buttons) {
        g_vShownBoxes.push_back({text, caption, buttons});
        return answer(text);
    });
}

// Searching backwards from position 0 leaves index 0 as the one possible match, so a later
// occurrence does not count.
bool StartsWith(const std::wstring& text, const std::wstring& start) { return text.rfind(start, 0) == 0; }

} // namespace

TEST(PrecalcVerificationCommand, ShowsTheRunAndEndsWithABoxAndALogLine)
{
    const std::string path = TestDirectory() + "/verification.cp";
    WriteTextFile(path, "UTF-8\n1 #2\n{\n\tFEN: 4k3/8/4K3/8/8/8/8/7R\n}\n");
    const std::string data = GetUserDataFolder() + "/Precalc/R.precalc";
    const std::string failures = GetUserDataFolder() + "/PrecalcFailuresR.txt";
    std::error_code error;
    std::filesystem::remove(failures, error);
    OpenWindow(NarrowToWide(path));
    g_vShownBoxes.clear();
    g_nBoxAnswer = 6;
    ASSERT_TRUE(ChooseMenuCommand(CMD_PRECALCULATE_DATA));
    // The first box is the question, answered with 6, and the second is the report, which is
    // waited for here because it may come after the command returns.
    ASSERT_TRUE(PumpUntil([] { return g_vShownBoxes.size() >= 2; }, 60000));
    const std::wstring before = StatusText();
    ASSERT_TRUE(StartsWith(before, L"Precalculated data of type R generated in ")) << before;

    // Sound data, every question answered by its focused button (Yes).
    g_vShownBoxes.clear();
    ASSERT_TRUE(ChooseMenuCommand(CMD_VERIFY_GENERATED_DATA));
    // Checked without pumping: the command has to finish the run and show its report before it
    // returns.
    ASSERT_GE(g_vShownBoxes.size(), 2u);
    const TShownBox& report = g_vShownBoxes.back();
    EXPECT_TRUE(StartsWith(report.m_sText, L"Precalculated data of type R verified in ")) << report.m_sText;
    EXPECT_NE(report.m_sText.find(L" s: 40960 positions, 0 fault(s) found, 0 fixable, 0 fixed"), std::wstring::npos) << report.m_sText;
    EXPECT_EQ(report.m_sText.find(L"listed in file"), std::wstring::npos) << report.m_sText;
    EXPECT_EQ(report.m_sCaption, L"Information");
    EXPECT_EQ(StatusText(), L"Complete (0 fault(s) found, 0 fixable, 0 fixed)");
    std::string log = ReadTextFile(ProgramLogPath());
    EXPECT_NE(log.find("Verification of precalculated data of type R started"), std::string::npos);
    EXPECT_NE(log.find("Precalculated data of type R verified in "), std::string::npos);

    // One mate stored as no mate: the question whether to repair comes while the run goes on,
    // and by then the status line shows the run, not the result before it.
    std::string bytes = ReadTextFile(data);
    // One byte for each of the 40960 positions reported above, so a byte index also names a
    // position.
    ASSERT_EQ(bytes.size(), 40960u);
    // Finds the first entry from index 1 on that is neither 0 nor 255. The cast matters where char
    // is signed, as the byte 255 would otherwise compare as -1.
    size_t wrong = 1;
    while (wrong < bytes.size() && (bytes[wrong] == 0 || static_cast<uint8_t>(bytes[wrong]) == 255))
        ++wrong;
    ASSERT_LT(wrong, bytes.size());
    const char mate = bytes[wrong];
    bytes[wrong] = 0;
    // The temporary stream is closed at the end of this statement, so the changed bytes are
    // written out before the command reads the file.
    std::ofstream(data, std::ios::binary | std::ios::trunc) << bytes;
    g_vShownBoxes.clear();
    std::wstring statusWhenAsked;
    UseBoxHook([&statusWhenAsked](const std::wstring& text) {
        if (StartsWith(text, L"Should program try to fix data"))
            return 2; // Cancel: ask later
        // Only the first such question is kept; later ones would show a status further into the
        // run.
        if (text == L"Error encountered. Try fix?" && statusWhenAsked.empty())
            statusWhenAsked = StatusText();
        return 6;
    });
    ChooseMenuCommand(CMD_VERIFY_GENERATED_DATA);
    // Replaces the hook that refers to the local statusWhenAsked and brings back the answer taken
    // from g_nBoxAnswer.
    UseBoxHook([](const std::wstring&) { return g_nBoxAnswer; });
    EXPECT_EQ(statusWhenAsked, L"0.0% (0 fault(s) found, 0 fixable, 0 fixed)");
    ASSERT_FALSE(g_vShownBoxes.empty());
    const std::wstring& repaired = g_vShownBoxes.back().m_sText;
    EXPECT_TRUE(StartsWith(repaired, L"Precalculated data of type R verified in ")) << repaired;
    // The leading space keeps a count such as "10 fault(s) found" from matching.
    EXPECT_EQ(repaired.find(L" 0 fault(s) found"), std::wstring::npos) << repaired;
    EXPECT_NE(repaired.find(L", listed in file " + NarrowToWide(failures)), std::wstring::npos) << repaired;
    EXPECT_TRUE(StartsWith(StatusText(), L"Complete (")) << StatusText();
    EXPECT_EQ(ReadTextFile(data)[wrong], mate) << "the entry was not repaired";
    // The damaged entry must head the list; the comma ends the number, so index 12 does not match
    // a line starting with 123.
    EXPECT_EQ(ReadTextFile(failures).rfind(std::to_string(wrong) + ",", 0), 0u);
    log = ReadTextFile(ProgramLogPath());
    EXPECT_NE(log.find(", listed in file " + failures), std::string::npos);
    CloseWindow();
    std::filesystem::remove(data, error);
    std::filesystem::remove(failures, error);
}
