// The global-register information commands of the window: the registers in memory, what the
// register knows of the shown position, and stepping through the positions of its type. With no
// precalculated data at hand each answers with a box, never with nothing.
#include "window_test_support.h"

#include "platform/program_options.h"
#include "platform/user_folders.h"
#include "ui/menu_commands.h"
#include "ui/progress_area.h"
#include "ui/window_state.h"

#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/defs.h>

#include <filesystem>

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

namespace {

void PutOnClipboard(const std::string& text)
{
    wxClipboardLocker locker;
    ASSERT_FALSE(!locker);
    wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
}

// Boxes recorded and answered by g_nBoxAnswer (other tests leave hooks of their own).
void RecordBoxes()
{
    SetMessageBoxHook([](const std::wstring& text, const std::wstring& caption, unsigned buttons) {
        g_vShownBoxes.push_back({text, caption, buttons});
        return g_nBoxAnswer;
    });
}

} // namespace

// A pasted position whose data are loaded on the window's thread: the note that they load is on
// the screen before the load starts (the load's own box sees it painted).
TEST(RegisterInfoCommands, TheLoadingNoteIsPaintedBeforeTheDataLoad)
{
    const std::string folder = GetUserDataFolder() + "/Precalc";
    std::filesystem::create_directories(folder);
    const std::string data = folder + "/QR.precalc";
    WriteTextFile(data, "x"); // far too short: the loader shows its size box
    const std::string path = TestDirectory() + "/loading_note.cp";
    WriteTextFile(path, "UTF-8\n1 #2\n{\n\tFEN: 4k3/8/4K3/8/8/8/8/7Q\n}\n");
    OpenWindow(NarrowToWide(path));
    ChooseMenuCommand(CMD_TOGGLE_SETUP_MODE); // accept the start position
    g_vShownBoxes.clear();
    static std::wstring painted;
    painted = L"none";
    SetMessageBoxHook([](const std::wstring& text, const std::wstring& caption, unsigned buttons) {
        g_vShownBoxes.push_back({text, caption, buttons});
        if (text.rfind(L"Data file size and/or its header seems improper", 0) == 0)
            painted = StatusTextAsPaintedLast();
        return g_nBoxAnswer;
    });
    PutOnClipboard("4k3/8/8/8/8/8/8/QR2K3 w - - 0 1");
    PressKey('V', wxMOD_CONTROL);
    EXPECT_EQ(painted, L"Odczyt danych prekalkulowanych dla tego typu pozycji...");
    RecordBoxes();
    std::filesystem::remove(data);
    g_nBoxAnswer = 7; // discard the pasted position
    CloseWindow();
    g_nBoxAnswer = 1;
}

// The survey's question speaks the language of the window.
TEST(RegisterInfoCommands, TheSurveyAsksInTheLanguageOfTheWindow)
{
    const std::string path = TestDirectory() + "/survey_language.cp";
    WriteTextFile(path, "UTF-8\n1 #2\n{\n\tFEN: 4k3/8/4K3/8/8/8/8/7Q\n}\n");
    RecordBoxes();
    OpenWindow(NarrowToWide(path));
    const struct {
        int32_t m_nLanguage;
        const wchar_t* m_pQuestion;
    } cases[] = {
        {0, L"Sprawdzić poprawność danych?\n\n(znacznie spowolni operację - w przypadku wykrycia błędów jako rezultat utworzone "
            L"zostaną logi błędów)"},
        {1, L"Should correctness of data be verified?\n\n(it would slow down significantly - in case of error detection, error "
            L"logs will be created)"},
        {2, L"Перевірити, чи правильні дані?\n\n(це значно уповільнить роботу - якщо будуть виявлені помилки, в результаті "
            L"будуть створені журнали помилок)"},
    };
    g_nBoxAnswer = 7; // No: no verification, and the first list of missing data ends the survey
    for (const auto& c : cases) {
        g_ProgramOptions.LanguageId = c.m_nLanguage;
        UpdateMenusAndButtons();
        g_vShownBoxes.clear();
        ASSERT_TRUE(ChooseMenuCommand(CMD_VERIFY_DATA_FILES)) << c.m_nLanguage;
        ASSERT_FALSE(g_vShownBoxes.empty()) << c.m_nLanguage;
        EXPECT_EQ(g_vShownBoxes[0].m_sText, c.m_pQuestion) << c.m_nLanguage;
    }
    g_ProgramOptions.LanguageId = 1;
    UpdateMenusAndButtons();
    g_nBoxAnswer = 1;
    CloseWindow();
}
