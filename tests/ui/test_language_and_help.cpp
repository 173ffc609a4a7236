// The window's texts after a language switch (every menu label, the result box of a solve) and
// the help commands, which open the files that come with the program.
#include "window_test_support.h"

#include "platform/program_options.h"
#include "platform/threads.h"
#include "problems/chess_problem.h"
#include "solving/solution_texts.h"
#include "solving/solving_bookkeeping.h"
#include "ui/shell_commands.h"

#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/menu.h>

#include <filesystem>
#include <map>
#include <memory>

namespace {

// Every item label of the bar by id; a submenu's title (its id is the toolkit's own) by where it is.
void CollectLabels(wxMenu* menu, int menuIndex, std::map<int, wxString>& labels)
{
    int position = 0;
    for (wxMenuItem* item : menu->GetMenuItems()) {
        ++position;
        if (item->IsSeparator())
            continue;
        labels[item->GetSubMenu() ? 100000 + 100 * menuIndex + position : item->GetId()] = item->GetItemLabel();
        if (item->GetSubMenu())
            CollectLabels(item->GetSubMenu(), menuIndex, labels);
    }
}

struct TBarTexts {
    std::vector<wxString> m_vTitles;
    std::map<int, wxString> m_mapLabels;
};

TBarTexts ReadBar(wxMenuBar* bar)
{
    TBarTexts texts;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
        texts.m_vTitles.push_back(bar->GetMenuLabel(i));
        CollectLabels(bar->GetMenu(i), static_cast<int>(i), texts.m_mapLabels);
    }
    return texts;
}

class LanguageTexts : public testing::Test {
protected:
    void TearDown() override
    {
        g_ProgramOptions.LanguageId = 1;
        g_nBoxAnswer = 1;
        StopAllSolvingAndWait();
        CloseWindow();
    }
};

} // namespace

TEST_F(LanguageTexts, EveryMenuLabelAndTheResultBoxFollowTheSwitch)
{
    // Kings alone: no mate in two, and the quick mode adds its note to the box.
    const std::string path = TestDirectory() + "/kings.cp";
    WriteTextFile(path, "UTF-8\n\n\n1 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/4K3\n}\n");
    g_ProgramOptions.LanguageId = 1;
    OpenWindow(NarrowToWide(path));
    struct TRow {
        int m_nCommand;
        const wchar_t* m_szCaption;
        const wchar_t* m_szBox;
    };
    const TRow rows[] = {
        {CMD_LANGUAGE_POLISH, L"Wynik szukania mata",
         L"Nie znaleziono rozwiązań dla #2\n\nUwaga:\n\t* w trybie szybkim (zob. menu Zaawansowane->Opcje) istnieje małe "
         L"prawdopodobieństwo (~0,3%) fałszywie ujemnego wyniku\n"},
        {CMD_LANGUAGE_UKRAINIAN, L"Результат пошуку мату",
         L"Не знайдено жодного рішення для #2\n\nПримітка:\n\t* у швидкому режимі (див. меню Додатково->Параметри) існує мала "
         L"ймовірність (~0,3%) хибно негативного результату\n"},
        {CMD_LANGUAGE_ENGLISH, L"Mate search result",
         L"Not found any solutions for #2\n\nNote:\n\t* in Quick Mode (see menu Advanced->Options) there exists a small "
         L"probability (~0.3%) of false negatives\n"},
    };
    for (const TRow& row : rows) {
        ASSERT_TRUE(ChooseMenuCommand(row.m_nCommand));
        const int language = row.m_nCommand - CMD_LANGUAGE_POLISH;
        ASSERT_EQ(g_ProgramOptions.LanguageId, language);
        // The bar as the switch left it, against a bar made afresh in the new language.
        const TBarTexts shown = ReadBar(g_pMainWindow.load()->GetMenuBar());
        std::unique_ptr<wxMenuBar> fresh(CreateMainMenuBar());
        const TBarTexts expected = ReadBar(fresh.get());
        EXPECT_EQ(shown.m_vTitles, expected.m_vTitles) << language;
        for (const auto& [id, label] : expected.m_mapLabels) {
            ASSERT_EQ(shown.m_mapLabels.count(id), 1u) << id;
            EXPECT_EQ(shown.m_mapLabels.at(id), label) << "item " << id << " in language " << language;
        }

        g_vShownBoxes.clear();
        PressKey(WXK_F5);
        ASSERT_TRUE(PumpUntil([] { return !g_vShownBoxes.empty(); }, 60000)) << language;
        ASSERT_TRUE(PumpUntil([] { return !IsCurrentProblemBeingSolved() && CountRunningSolvingThreads(-1) == 0; }, 60000));
        EXPECT_EQ(g_vShownBoxes.back().m_sCaption, row.m_szCaption);
        EXPECT_EQ(g_vShownBoxes.back().m_sText, row.m_szBox);
    }
}

// The menu bar's titles are longer in Polish and Ukrainian: the window keeps the width it paints
// all the same, with no strip beside its picture.
TEST_F(LanguageTexts, TheWindowKeepsItsWidthInEveryLanguage)
{
    g_ProgramOptions.LanguageId = 1;
    OpenWindow(NarrowToWide(TestDirectory() + "/sample_problems.cp"));
    wxWindow* window = g_pMainWindow.load();
    const int english = window->GetSize().x;
    for (int command : {CMD_LANGUAGE_POLISH, CMD_LANGUAGE_UKRAINIAN, CMD_LANGUAGE_ENGLISH}) {
        ASSERT_TRUE(ChooseMenuCommand(command));
        PumpFor(500); // the toolkit lays the new titles out
        EXPECT_EQ(window->GetSize().x, english) << "language " << command - CMD_LANGUAGE_POLISH;
        EXPECT_EQ(window->GetClientSize().x, MAIN_WINDOW_WIDTH) << "language " << command - CMD_LANGUAGE_POLISH;
    }
}

TEST(HelpFiles, BothHelpCommandsOpenAFileThatComesWithTheProgram)
{
    std::vector<std::string> opened;
    SetProgramLaunchHook([&opened](const std::string& program, const std::string& file) {
        EXPECT_TRUE(program.empty()); // the desktop's own program for the file
        opened.push_back(file);
        return true;
    });
    OpenWindow(NarrowToWide(TestDirectory() + "/sample_problems.cp"));
    g_vShownBoxes.clear();
    EXPECT_TRUE(ChooseMenuCommand(CMD_OPEN_MANUAL));
    EXPECT_TRUE(ChooseMenuCommand(CMD_OPEN_README));
    CloseWindow();
    SetProgramLaunchHook(nullptr);
    EXPECT_TRUE(g_vShownBoxes.empty()) << WideToNarrow(g_vShownBoxes.front().m_sText);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(std::filesystem::path(opened[0]).filename(), "help.png");
    EXPECT_EQ(std::filesystem::path(opened[1]).filename(), "readme.txt");
    // A picture that reads as one, and a readme that names the program and its keys.
    wxImage picture;
    ASSERT_TRUE(picture.LoadFile(wxString::FromUTF8(opened[0]), wxBITMAP_TYPE_PNG));
    EXPECT_GE(picture.GetWidth(), 400);
    EXPECT_GE(picture.GetHeight(), 300);
    const std::string readme = ReadTextFile(opened[1]);
    EXPECT_NE(readme.find("Velmora"), std::string::npos);
    EXPECT_NE(readme.find("F5"), std::string::npos);
}

TEST(HelpFiles, WithoutAProgramForTheFileTheBoxSaysWhereItIs)
{
    std::vector<std::string> tried;
    // The desktop has no program for either file.
    SetProgramLaunchHook([&tried](const std::string&, const std::string& file) {
        tried.push_back(file);
        return false;
    });
    OpenWindow(NarrowToWide(TestDirectory() + "/sample_problems.cp"));
    g_vShownBoxes.clear();
    EXPECT_TRUE(ChooseMenuCommand(CMD_OPEN_MANUAL));
    EXPECT_TRUE(ChooseMenuCommand(CMD_OPEN_README));
    CloseWindow();
    SetProgramLaunchHook(nullptr);
    ASSERT_EQ(tried.size(), 2u);
    ASSERT_EQ(g_vShownBoxes.size(), 2u);
    for (size_t i = 0; i < tried.size(); ++i) {
        SCOPED_TRACE(tried[i]);
        EXPECT_TRUE(std::filesystem::path(tried[i]).is_absolute());
        EXPECT_EQ(g_vShownBoxes[i].m_sText, L"No program was found to open this file. The file is here:\n" + NarrowToWide(tried[i]));
        EXPECT_EQ(g_vShownBoxes[i].m_sCaption, L"Information");
    }
}

// Texts shown before a switch stay as they were written: the status line and the line of keys
// found so far keep their language; only what is written afterwards follows the new one.
TEST_F(LanguageTexts, TextsShownBeforeASwitchStay)
{
    const std::string path = TestDirectory() + "/switch_texts.cp";
    WriteTextFile(path, "UTF-8\n\n\n1 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/4K3\n}\n");
    g_ProgramOptions.LanguageId = 1;
    OpenWindow(NarrowToWide(path));
    const uint32_t number = GetCurrentProblem()->m_nNumber;
    const std::wstring status = GetStatusText();
    ASSERT_NE(status.find(L"Number of chess problems in this file: 1"), std::wstring::npos);
    ReportSolutionFound(0, nullptr, number, nullptr);
    ReportSolutionFound(TMove{4, 12, 0, 0}, "Ke1-e2", number, nullptr);
    ASSERT_EQ(GetSolutionsFoundText(number), L"Solutions found so far: Ke1-e2");
    ASSERT_TRUE(ChooseMenuCommand(CMD_LANGUAGE_POLISH));
    ASSERT_EQ(g_ProgramOptions.LanguageId, 0);
    EXPECT_EQ(GetStatusText(), status);
    EXPECT_EQ(GetSolutionsFoundText(number), L"Solutions found so far: Ke1-e2");
    ReportSolutionFound(TMove{4, 3, 0, 0}, "Ke1-d1", number, nullptr);
    EXPECT_EQ(GetSolutionsFoundText(number), L"Solutions found so far: Ke1-e2, Ke1-d1");
    ReportSolutionFound(0, nullptr, number, nullptr);
    ReportSolutionFound(TMove{4, 3, 0, 0}, "Ke1-d1", number, nullptr);
    EXPECT_EQ(GetSolutionsFoundText(number), L"Znalezione dotychczas rozwiązania: Ke1-d1");
    ReportSolutionFound(0, nullptr, number, nullptr);
}
