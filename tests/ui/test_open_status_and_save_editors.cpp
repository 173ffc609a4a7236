// What the File commands leave behind: an open names the number of problems read in the status
// line, and a save closes the editors of what it has written.
#include "window_test_support.h"

#include "board/locks.h"
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "solving/solution_texts.h"

#include <gtest/gtest.h>

#include <wx/textctrl.h>

namespace {

const wxPoint REDO_BUTTON(478, 110);

std::wstring StatusText()
{
    CCriticalSectionGuard display(g_csDisplay);
    return g_sStatusText;
}

} // namespace

TEST(WindowFileCommandSteps, OpenShowsHowManyProblemsTheFileHolds)
{
    const std::string start = TestDirectory() + "/status_start.cp";
    WriteTextFile(start, "UTF-8\n1 #2\n{ W: Ke1, Qd1 B: Ke8 }\n2 #3\n{ W: Ke1, Rh1 B: Ke8 }\n");
    const std::string three = TestDirectory() + "/status_three.cp";
    WriteTextFile(three, "UTF-8\n1 #2\n{ W: Ke1, Qd1 B: Ke8 }\n2 #3\n{ W: Ke1, Rh1 B: Ke8 }\n5 #2\n{ W: Ke1, Ra1 B: Ke8 }\n");
    OpenWindow(NarrowToWide(start));
    struct Case {
        std::string path;
        std::wstring status; // the start of the status line
        size_t problems;     // in the window afterwards
        int last;            // the highest problem number
    };
    // Fewer than ten problems: the hint names the sample file and how to open it.
    const std::wstring hint = L"\nYou can find sample compositions in file sample_problems.cp (Ctrl+O or from menu: File->Open file...)";
    const Case cases[] = {
        {three, L"The opened file contains 3 chess problem(s)" + hint, 3, 5},
        {start, L"The opened file contains 2 chess problem(s)" + hint, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ForgetShownDialogs();
        g_sFileDialogAnswer = NarrowToWide(c.path);
        ASSERT_TRUE(ChooseMenuCommand(CMD_OPEN_FILE));
        EXPECT_EQ(g_ProblemCollection.m_mapProblems.size(), c.problems);
        EXPECT_EQ(GetLastProblemNumber(), c.last);
        EXPECT_EQ(StatusText().rfind(c.status, 0), 0u) << WideToNarrow(StatusText());
    }
    ForgetShownDialogs(); // later file dialogs are cancelled again
    CloseWindow();
}

TEST(WindowFileCommandSteps, SavingClosesTheMoveCommentEditor)
{
    const std::string path = TestDirectory() + "/save_comment.cp";
    WriteTextFile(path, "UTF-8\n\n\n1 #3\n//!VARIANTS\n"
                        "//!{Main variant} Rd1-d2 Kh8-g8 Rd2-d3 Kg8-h8 Rd3-d4 Kh8-g8 Rd4-d5\n//!ENDVARIANTS\n"
                        "{\n\tFEN: 7k/8/8/8/8/8/8/K2R4\n}\n");
    OpenWindow(NarrowToWide(path));
    ChooseMenuCommand(CMD_SHOW_MAIN_VARIANT);
    ClickInWindow(REDO_BUTTON);
    ChooseMenuCommand(CMD_EDIT_MOVE_COMMENT);
    ASSERT_TRUE(IsCommentEditorOpen());
    auto* editor = dynamic_cast<wxTextCtrl*>(g_pMainWindow.load()->FindWindow(505));
    ASSERT_NE(editor, nullptr);
    editor->SetFocus();
    PumpFor(50);
    PressKey('Q');
    ASSERT_TRUE(IsCurrentProblemModified());
    // The save asked for while the editor is open (as closing the window asks it).
    EXPECT_TRUE(SaveProblemFile());
    PumpFor(100);
    EXPECT_FALSE(IsCommentEditorOpen());
    EXPECT_FALSE(IsCurrentProblemModified());
    EXPECT_NE(ReadTextFile(path).find("Rd1-d2[q]"), std::string::npos) << ReadTextFile(path);
    CloseWindow();
}
