// The shell at start and its menu states: the second-instance note (read before the settings)
// and the data folder whose instance it is, the main-variant items, the items of a variant presentation and the file check that waits
// for it.
#include "real_message_boxes.h"
#include "window_test_support.h"

#include "platform/user_folders.h"
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "solving/options_file.h"
#include "solving/shown_board.h"

#include <gtest/gtest.h>

#include <wx/combobox.h>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A child process holding the instance lock of the program, as a running first instance would,
// on the given data folder (empty: the tests' own).
class TFirstInstance {
public:
    explicit TFirstInstance(const std::string& dataHome = std::string())
    {
        int toParent[2];
        if (pipe(toParent) != 0 || pipe(m_nToChild) != 0)
            return;
        m_nChild = fork();
        if (m_nChild == 0) {
            close(toParent[0]);
            close(m_nToChild[1]);
            if (!dataHome.empty())
                setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
            CheckSingleInstance(g_sSingleInstanceName);
            const char byte = 1;
            (void)!write(toParent[1], &byte, 1);
            char wait;
            (void)!read(m_nToChild[0], &wait, 1); // until the parent closes its end
            _exit(0);
        }
        close(toParent[1]);
        close(m_nToChild[0]);
        char byte;
        m_bHeld = read(toParent[0], &byte, 1) == 1;
        close(toParent[0]);
    }
    ~TFirstInstance()
    {
        close(m_nToChild[1]);
        int status = 0;
        if (m_nChild > 0)
            waitpid(m_nChild, &status, 0);
    }
    bool Held() const { return m_bHeld; }

private:
    int m_nToChild[2] = {-1, -1};
    pid_t m_nChild = -1;
    bool m_bHeld = false;
};

std::wstring StatusText()
{
    CCriticalSectionGuard display(g_csDisplay);
    return g_sStatusText;
}

} // namespace

TEST(ShellStart, TheSecondInstanceNoteReadsItsKeysBeforeTheSettingsAndSpeaksPolishWithoutALanguage)
{
    const struct {
        const char* options;      // options.ini, empty: none
        const wchar_t* text;      // the start of the note, empty: no note
        const wchar_t* caption;
        bool bStatusLine;         // the warning line in the status text instead
    } cases[] = {
        {"", L"Uwaga:\nProgram zostanie otwarty", L"Informacja", false},
        {"[chess]\nLanguageId=1\n", L"Note:\nProgram will be opened in read-only mode for .lichess files.\n\nAlso particular "
                                    L"care should be taken while saving problem files (.cp) - although program instances "
                                    L"warn and suggest sychronization/reload",
         L"Information", false},
        {"[chess]\nLanguageId=2\nWarnAboutSecondInstanceOfProgram=7\n", L"Увага:\nПрограму", L"Інформація", false},
        {"[chess]\nWarnAboutSecondInstanceOfProgram=1\n", L"", L"", true},
        {"[chess]\nWarnAboutSecondInstanceOfProgram=0\n", L"", L"", false},
    };
    const std::string options = GetProgramOptionsPath();
    const std::string path = TestDirectory() + "/second_instance.cp";
    WriteTextFile(path, "UTF-8\n\n\n1 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/3QK3\n}\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        if (*c.options)
            WriteTextFile(options, c.options);
        else
            std::filesystem::remove(options);
        TFirstInstance first;
        ASSERT_TRUE(first.Held());
        ForgetShownDialogs();
        OpenWindow(NarrowToWide(path));
        EXPECT_TRUE(g_bSecondInstance);
        const std::wstring text = c.text;
        if (text.empty()) {
            EXPECT_TRUE(g_vShownBoxes.empty());
        } else {
            ASSERT_EQ(g_vShownBoxes.size(), 1u);
            EXPECT_EQ(g_vShownBoxes[0].m_sText.substr(0, text.size()), text);
            EXPECT_EQ(g_vShownBoxes[0].m_sCaption, c.caption);
        }
        EXPECT_EQ(StatusText().find(L"WARNING: This is not the first instance of the program running.\n") == 0, c.bStatusLine)
            << WideToNarrow(StatusText());
        CloseWindow();
    }
    std::filesystem::remove(options);
}

TEST(ShellStart, OnlyAProgramOnTheSameDataFolderMakesThisASecondInstance)
{
    const std::string options = GetProgramOptionsPath();
    WriteTextFile(options, "[chess]\nLanguageId=1\n");
    const std::string other = TestDirectory() + "/other data";
    const std::string path = TestDirectory() + "/instances.cp";
    WriteTextFile(path, "UTF-8\n\n\n1 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/3QK3\n}\n");
    const struct {
        const char* name;
        std::string firstDataHome; // where the running program keeps its files (empty: here too)
        bool bSecond;
    } cases[] = {
        {"same folder", "", true},
        {"another folder", other, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFirstInstance first(c.firstDataHome);
        ASSERT_TRUE(first.Held());
        {
            // The note is a real box before the window, answered by a real Return.
            TRealBoxes boxes({WXK_RETURN});
            OpenWindow(NarrowToWide(path));
            EXPECT_EQ(g_bSecondInstance, c.bSecond);
            ASSERT_EQ(boxes.Shown(), c.bSecond ? 1u : 0u);
            if (c.bSecond) {
                EXPECT_EQ(boxes.Texts()[0].rfind(L"Note:\nProgram will be opened in read-only mode for .lichess files.", 0), 0u);
            }
        }
        CloseWindow();
    }
    std::filesystem::remove(options);
    std::filesystem::remove_all(other);
}

TEST(ShellMenuState, TheMainVariantItemsNeedAVariantOfTheMainName)
{
    const std::string path = TestDirectory() + "/other_variant.cp";
    WriteTextFile(path, "UTF-8\n\n\n1 #2\n//!VARIANTS\n//!{Try} Rd1-d2 Kh8-g8\n//!ENDVARIANTS\n{\n\tFEN: 7k/8/8/8/8/8/8/K2R4\n}\n\n"
                        "2 #2\n//!VARIANTS\n//!{Main variant} Rd1-d2 Kh8-g8\n//!ENDVARIANTS\n{\n\tFEN: 7k/8/8/8/8/8/8/K2R4\n}\n");
    OpenWindow(NarrowToWide(path));
    // Only another variant: it can be shown by name, but there is no main variant.
    for (int id : {CMD_SHOW_VARIANT, CMD_ANIMATE_VARIANT, CMD_REMOVE_VARIANT})
        EXPECT_TRUE(IsMenuItemEnabled(id)) << id;
    EXPECT_FALSE(IsMenuItemEnabled(CMD_SHOW_MAIN_VARIANT));
    EXPECT_FALSE(IsMenuItemEnabled(CMD_ANIMATE_MAIN_VARIANT));
    ASSERT_TRUE(ChooseMenuCommand(CMD_NEXT_PROBLEM));
    ASSERT_EQ(GetCurrentProblem()->m_nNumber, 2u);
    EXPECT_TRUE(IsMenuItemEnabled(CMD_SHOW_MAIN_VARIANT));
    EXPECT_TRUE(IsMenuItemEnabled(CMD_ANIMATE_MAIN_VARIANT));
    CloseWindow();
}

TEST(ShellMenuState, AVariantPresentationHoldsTheBoardCommandsAndTheFileCheckUntilItEnds)
{
    const std::string path = TestDirectory() + "/presented.cp";
    const std::string problem =
        "1 #3\n//!VARIANTS\n//!{Main variant} Rd1-d2 Kh8-g8 Rd2-d3 Kg8-h8\n//!ENDVARIANTS\n{\n\tFEN: 7k/8/8/8/8/8/8/K2R4\n}\n";
    WriteTextFile(path, "UTF-8\n\n\n" + problem);
    OpenWindow(NarrowToWide(path));
    ForgetShownDialogs();
    g_nBoxAnswer = 7; // No: keep the file open as it is
    PumpFor(1100);    // a later modification time than the one read
    ASSERT_TRUE(ChooseMenuCommand(CMD_ANIMATE_MAIN_VARIANT));
    ASSERT_NE(g_cVariantAnimationState.load(), 0);
    // The board is the presentation's: no solve, no move taken back, no register saved.
    for (int id : {CMD_SOLVE, CMD_SELECT_HEURISTICS_AND_SOLVE, CMD_TOGGLE_SETUP_MODE, CMD_SAVE_TEMP_REGISTER,
                   CMD_SAVE_TEMP_REGISTER_AS, CMD_CLEAR_TEMP_REGISTER})
        EXPECT_FALSE(IsMenuItemEnabled(id)) << id;
    EXPECT_TRUE(IsMenuItemEnabled(CMD_STOP_VARIANT_ANIMATION));
    // A change of the file from outside is said only after the presentation.
    WriteTextFile(path, "UTF-8\n\n\n" + problem + "\n2 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/3QK3\n}\n");
    PumpFor(1500);
    EXPECT_NE(g_cVariantAnimationState.load(), 0);
    EXPECT_TRUE(g_vShownBoxes.empty());
    ASSERT_TRUE(PumpUntil([] { return g_cVariantAnimationState.load() == 0; }, 10000));
    ASSERT_TRUE(PumpUntil([] { return !g_vShownBoxes.empty(); }, 5000));
    EXPECT_NE(g_vShownBoxes[0].m_sText.find(L"Do you want to reload the file?"), std::wstring::npos);
    EXPECT_TRUE(IsMenuItemEnabled(CMD_SOLVE));
    EXPECT_TRUE(IsMenuItemEnabled(CMD_SAVE_TEMP_REGISTER));
    g_nBoxAnswer = 1;
    CloseWindow();
}

TEST(ShellEditorKeys, AnEditorOpenedBesideTheNumberEditorTakesTheKeysAndTheJumpClosesTheOthers)
{
    OpenWindow(NarrowToWide(TestDirectory() + "/sample_problems.cp"));
    ASSERT_EQ(GetCurrentProblem()->m_nNumber, 1u);
    ClickInWindow(wxPoint(34, 15)); // the problem number in the top strip
    ASSERT_TRUE(IsProblemNumberEditorOpen());
    auto* number = dynamic_cast<wxComboBox*>(g_pMainWindow.load()->FindWindow(501));
    ASSERT_NE(number, nullptr);
    number->SetValue("7");
    // Ctrl+T opens the tag editor: the number editor, left by the focus, closes without its
    // jump, and the tag editor keeps the focus.
    PressKey('T', wxMOD_CONTROL);
    EXPECT_TRUE(IsTagEditorOpen());
    EXPECT_FALSE(IsProblemNumberEditorOpen());
    EXPECT_EQ(GetCurrentProblem()->m_nNumber, 1u);
    PressKey(WXK_ESCAPE);
    EXPECT_FALSE(IsTagEditorOpen());
    // A typed number and Enter jump there.
    ClickInWindow(wxPoint(34, 15));
    number = dynamic_cast<wxComboBox*>(g_pMainWindow.load()->FindWindow(501));
    if (number) {
        number->SetValue("7");
        PressKey(WXK_RETURN);
    }
    EXPECT_EQ(GetCurrentProblem()->m_nNumber, 7u);
    EXPECT_FALSE(IsProblemNumberEditorOpen());
    CloseWindow();
}
