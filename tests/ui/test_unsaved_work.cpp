// Commands that must lose no work: a new problem asked for after No at the save question, the
// way back at the duplicate-position question of a close, a close or an open that No there keeps
// on the changes, a new file that stores no hint as its description; and the menus' keys, each
// naming one command. Driven by real keys and clicks.
#include "window_test_support.h"

#include "board/figures.h"
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "solving/shown_board.h"
#include "ui/menu_commands.h"

#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/menu.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <map>
#include <set>

namespace {

const wchar_t* const SAVE_QUESTION = L"There are changes in the current problem.\nDo you want to save them?";

uint32_t Shown()
{
    return GetCurrentProblem() ? GetCurrentProblem()->m_nNumber : 0;
}

uint8_t StartField(uint32_t number, int field)
{
    return g_ProblemCollection.m_mapProblems.at(static_cast<int32_t>(number))->m_pStartChessboard->m_cFields[field];
}

void SetClipboardText(const std::string& text)
{
    if (wxTheClipboard->Open()) {
        wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
        wxTheClipboard->Close();
    }
}

// Answers the boxes in turn (then g_nBoxAnswer), recording them as the usual hook does.
class TBoxAnswers {
public:
    explicit TBoxAnswers(std::deque<int> answers) : m_Answers(std::move(answers))
    {
        SetMessageBoxHook([this](const std::wstring& text, const std::wstring& caption, unsigned buttons) {
            g_vShownBoxes.push_back({text, caption, buttons});
            if (m_Answers.empty())
                return g_nBoxAnswer;
            const int answer = m_Answers.front();
            m_Answers.pop_front();
            return answer;
        });
    }
    ~TBoxAnswers()
    {
        SetMessageBoxHook([](const std::wstring& text, const std::wstring& caption, unsigned buttons) {
            g_vShownBoxes.push_back({text, caption, buttons});
            return g_nBoxAnswer;
        });
    }

private:
    std::deque<int> m_Answers;
};

class UnsavedWork : public testing::Test {
protected:
    void SetUp() override { ForgetShownDialogs(); }
    void TearDown() override
    {
        g_nBoxAnswer = 7; // the save question of the close, if any: the changes go
        if (g_pMainWindow.load())
            CloseWindow();
        else
            EndProgram();
        g_nBoxAnswer = 1;
        g_sFileDialogAnswer.clear();
    }
};

constexpr int H1 = 7;

} // namespace

TEST_F(UnsavedWork, NoAtTheSaveQuestionOfANewProblemStillMakesTheNewProblem)
{
    const std::string path = TestDirectory() + "/new_after_no.cp";
    WriteTextFile(path, "UTF-8\n1 #2\n{ W: Ke1, Qd1 B: Ke8 }\n7 #2\n{ W: Ke1, Rh1 B: Ke8 }\n");
    OpenWindow(NarrowToWide(path));
    PressKey('N', wxMOD_CONTROL);
    ASSERT_EQ(Shown(), 8u);
    ClickInWindow(StipulationUpArrow()); // a change of the new problem
    ASSERT_TRUE(IsCurrentProblemModified());

    // No: the changed new problem goes, and the new problem asked for comes in its place.
    g_nBoxAnswer = 7;
    PressKey('N', wxMOD_CONTROL);
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, SAVE_QUESTION);
    EXPECT_EQ(Shown(), 8u);
    EXPECT_EQ(GetCurrentProblem()->m_shPlies, 3);
    EXPECT_EQ(g_ProblemCollection.m_mapProblems.size(), 3u);

    // The paste lands on the new problem; saved problem 7 keeps its rook.
    SetClipboardText("8/8/2k5/8/3Q4/8/2K5/8");
    PressKey('V', wxMOD_CONTROL);
    EXPECT_EQ(Shown(), 8u);
    EXPECT_EQ(StartField(7, H1), WHITE_ROOK);

    // A paste over a saved problem is a change like any other: leaving it asks, No puts it back.
    g_vShownBoxes.clear();
    PressKey(WXK_LEFT, wxMOD_CONTROL | wxMOD_SHIFT); // No again: new problem 8 goes, 7 is shown
    ASSERT_EQ(Shown(), 7u);
    g_vShownBoxes.clear();
    PressKey('V', wxMOD_CONTROL);
    EXPECT_NE(StartField(7, H1), WHITE_ROOK);
    EXPECT_TRUE(IsCurrentProblemModified());
    PressKey(WXK_LEFT, wxMOD_CONTROL | wxMOD_SHIFT);
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, SAVE_QUESTION);
    EXPECT_EQ(StartField(7, H1), WHITE_ROOK);
}

TEST_F(UnsavedWork, CancelAtTheDuplicatePositionQuestionOfACloseKeepsTheNewProblem)
{
    // Problem 1 has the kings of a new problem.
    const std::string path = TestDirectory() + "/close_duplicate.cp";
    const std::string text = "UTF-8\n1 #2\n{ W: Ke1 B: Ke8 }\n";
    WriteTextFile(path, text);
    OpenWindow(NarrowToWide(path));
    PressKey('N', wxMOD_CONTROL);
    ASSERT_EQ(Shown(), 2u);
    ClickInWindow(StipulationUpArrow());
    ASSERT_TRUE(IsCurrentProblemModified());
    {
        // Yes to save, then Cancel at the duplicate question: the window stays on the problem.
        TBoxAnswers answers({6, 2});
        ChooseMenuCommand(CMD_EXIT);
        PumpFor(300);
        ASSERT_NE(g_pMainWindow.load(), nullptr);
        ASSERT_EQ(g_vShownBoxes.size(), 2u);
        EXPECT_NE(g_vShownBoxes[1].m_sText.find(L"1. #2"), std::wstring::npos);
        EXPECT_EQ(g_vShownBoxes[1].m_nButtons & MESSAGE_BOX_YES_NO_CANCEL, unsigned(MESSAGE_BOX_YES_NO_CANCEL));
        EXPECT_EQ(Shown(), 2u);
        EXPECT_EQ(GetCurrentProblem()->m_shPlies, 5);
        EXPECT_TRUE(IsCurrentProblemModified());
        EXPECT_EQ(ReadTextFile(path), text);
    }
    {
        // Yes and Yes: saved, then closed.
        TBoxAnswers answers({6, 6});
        ChooseMenuCommand(CMD_EXIT);
        EXPECT_TRUE(PumpUntil([] { return g_pMainWindow.load() == nullptr; }));
    }
    EXPECT_NE(ReadTextFile(path).find("2 #3"), std::string::npos);
}

TEST_F(UnsavedWork, NoAtTheDuplicatePositionQuestionKeepsAClosingOrOpeningWindowOnTheChanges)
{
    const std::string path = TestDirectory() + "/kept_duplicate.cp";
    const std::string text = "UTF-8\n1 #2\n{ W: Ke1, Qd1 B: Ke8 }\n2 #2\n{ W: Ke1, Rh1 B: Ke8 }\n";
    WriteTextFile(path, text);
    const std::string other = TestDirectory() + "/kept_duplicate_other.cp";
    WriteTextFile(other, "UTF-8\n5 #2\n{ W: Ka1, Qd1 B: Kh8 }\n");
    OpenWindow(NarrowToWide(path));
    PressKey(WXK_RIGHT, wxMOD_CONTROL | wxMOD_SHIFT);
    ASSERT_EQ(Shown(), 2u);
    SetClipboardText("4k3/8/8/8/8/8/8/3QK3"); // problem 1's position
    PressKey('V', wxMOD_CONTROL);
    ASSERT_TRUE(IsCurrentProblemModified());
    ASSERT_EQ(StartField(2, H1), 0);

    // Yes to save, then No at the duplicate question: nothing is written, and the command that
    // would drop the problems (open another file, close) stays on the changes.
    for (const int command : {CMD_OPEN_FILE, CMD_EXIT}) {
        ForgetShownDialogs();
        g_sFileDialogAnswer = NarrowToWide(other);
        TBoxAnswers answers({6, 7});
        ChooseMenuCommand(command);
        PumpFor(300);
        ASSERT_NE(g_pMainWindow.load(), nullptr) << command;
        ASSERT_EQ(g_vShownBoxes.size(), 2u) << command;
        EXPECT_EQ(g_vShownBoxes[0].m_sText, SAVE_QUESTION);
        EXPECT_EQ(g_vShownBoxes[1].m_sText.rfind(L"The same position already exists in this file as the following problem:\n1. #2", 0),
                  0u);
        EXPECT_TRUE(g_vFileDialogs.empty()) << command;
        EXPECT_EQ(g_ProblemCollection.m_sFilePath, NarrowToWide(path)) << command;
        ASSERT_EQ(Shown(), 2u) << command;
        EXPECT_EQ(StartField(2, H1), 0) << command;
        EXPECT_TRUE(IsCurrentProblemModified()) << command;
        EXPECT_EQ(ReadTextFile(path), text) << command;
    }
    g_sFileDialogAnswer.clear();
    {
        // Yes and Yes: saved, then closed.
        TBoxAnswers answers({6, 6});
        ChooseMenuCommand(CMD_EXIT);
        EXPECT_TRUE(PumpUntil([] { return g_pMainWindow.load() == nullptr; }));
    }
    const std::string written = ReadTextFile(path);
    EXPECT_EQ(written.find("Rh1"), std::string::npos) << written;
}

TEST_F(UnsavedWork, ANewFileStoresNoDescriptionAndTheWindowShowsTheHint)
{
    OpenWindow(NarrowToWide(TestDirectory() + "/sample_problems.cp"));
    const std::string path = TestDirectory() + "/brand_new.cp";
    std::filesystem::remove(path);
    g_sFileDialogAnswer = NarrowToWide(path);
    ChooseMenuCommand(CMD_NEW_FILE);
    ASSERT_NE(GetCurrentProblem(), nullptr);
    EXPECT_EQ(GetCurrentProblem()->m_sDescription, L"");
    const std::string written = ReadTextFile(path);
    EXPECT_NE(written.find("Ke1"), std::string::npos);
    EXPECT_EQ(written.find("Desc"), std::string::npos) << written;

    // The hint is drawn in grey where the description would be (right of the header's title).
    const wxImage image = TakeScreenshot();
    int drawn = 0, darkest = 255;
    for (int x = 200; x < 540; ++x) {
        for (int y = 2; y < 28; ++y) {
            const int value = std::min({image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)});
            drawn += value < 250;
            darkest = std::min(darkest, value);
        }
    }
    EXPECT_GT(drawn, 100);
    EXPECT_GE(darkest, 140);
}

TEST_F(UnsavedWork, EveryKeyTheMenusNameRunsOneCommand)
{
    OpenWindow(NarrowToWide(TestDirectory() + "/sample_problems.cp"));
    // The keys after the gap of each item's label, as "Alt|Ctrl|Shift|key".
    std::map<std::string, std::set<int>> items;
    const auto collect = [&items](wxMenu* menu, const auto& self) -> void {
        for (wxMenuItem* item : menu->GetMenuItems()) {
            if (item->IsSubMenu()) {
                self(item->GetSubMenu(), self);
                continue;
            }
            const std::string label = item->GetItemLabelText().utf8_str().data();
            const size_t gap = label.find("    ");
            if (gap == std::string::npos)
                continue;
            std::string keys = label.substr(gap + 4);
            keys = keys.substr(0, keys.find(" or "));
            std::set<std::string> parts;
            std::string part;
            for (char c : keys + "+") {
                if (c == '+') {
                    parts.insert(part);
                    part.clear();
                } else if (c != ' ') {
                    part += c;
                }
            }
            if (parts.count("") || parts.size() > 4)
                continue;
            std::string name;
            for (const std::string& p : parts)
                name += p + "|";
            // Texts such as "Click arrow up" name a mouse action, no key.
            if (name.find("Click") == std::string::npos && name.find("click") == std::string::npos)
                items[name].insert(item->GetId());
        }
    };
    wxMenuBar* bar = g_pMainWindow.load()->GetMenuBar();
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        collect(bar->GetMenu(i), collect);
    ASSERT_TRUE(items.count("Ctrl|M|"));
    // F5 solves for the side to move: "Solve problem" for White, "Find best defence" for Black,
    // never both enabled at once.
    const std::set<int> SOLVE_OF_SIDE_TO_MOVE{CMD_SOLVE, CMD_BLACK_DEFENCE};
    for (const auto& [keys, ids] : items) {
        if (ids.size() > 1) {
            EXPECT_EQ(ids, SOLVE_OF_SIDE_TO_MOVE) << keys << " is named by " << ids.size() << " items";
        }
    }

    // F5 with Black to move after Qb8+ finds Black's best defence; with White to move it solves.
    if (!g_bPositionAccepted)
        ClickInWindow(SET_UP_TOOL);
    DragInWindow(FieldCentre(17), FieldCentre(57));
    PumpFor(100);
    ASSERT_EQ(GetShownBoard()->m_shPliesLeft, 2);
    ASSERT_TRUE(IsMenuItemEnabled(CMD_BLACK_DEFENCE));
    PressKey(WXK_F5);
    EXPECT_TRUE(PumpUntil([] { return !GetStatusText().empty() && !IsCurrentProblemBeingSolved(); }, 20000));
    EXPECT_EQ(WideToNarrow(GetStatusText()), "The only reply: Nd7:b8");
    StopAllSolvingAndWait();
    TakeBackAllMoves(true, true);
    SetStatusText(std::wstring());
    PumpFor(50);
    ASSERT_TRUE(IsMenuItemEnabled(CMD_SOLVE));
    PressKey(WXK_F5);
    EXPECT_TRUE(PumpUntil([] { return !GetStatusText().empty() && !IsCurrentProblemBeingSolved(); }, 20000));
    EXPECT_EQ(WideToNarrow(GetStatusText()).rfind("Qb3-b8+ (", 0), 0u); // Morphy's key
    StopAllSolvingAndWait();
}
