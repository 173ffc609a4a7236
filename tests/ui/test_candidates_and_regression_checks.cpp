// The candidate moves beside the board while a move of the line under analysis is pointed at;
// the tablebase clauses and the best-defence checks of the regression test; the Help item of
// the customized version and the command that has no item.
#include "move_list_points.h"
#include "window_test_support.h"

#include "board/locks.h"
#include "platform/program_options.h"
#include "platform/user_folders.h"
#include "platform/window_services.h"
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "problems/variant.h"
#include "problems/problem_file.h"
#include "problems/fen.h"
#include "search/passes/progress_report.h"
#include "solving/options_file.h"
#include "solving/shown_board.h"
#include "solving/solving_window.h"
#include "tablebase/lichess_cache.h"
#include "ui/menu_commands.h"
#include "ui/progress_area.h"

#include <gtest/gtest.h>

#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <filesystem>

namespace {

TMainWindow* Window()
{
    return dynamic_cast<TMainWindow*>(g_pMainWindow.load());
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

std::string LineWith(const std::string& text, const std::string& part)
{
    const size_t at = text.find(part);
    if (at == std::string::npos)
        return std::string();
    const size_t begin = text.rfind('\n', at);
    const size_t end = text.find('\n', at);
    return text.substr(begin == std::string::npos ? 0 : begin + 1, end == std::string::npos ? std::string::npos : end - begin);
}

} // namespace

TEST(CandidatePanel, CellTextsSkipWhatIsNoMove)
{
    struct TRow {
        TMove m_Move;
        const char* m_szText;
    };
    const TRow rows[] = {
        {{12, 28, 0, 0}, "e2-e4 "},  {{48, 56, 12, 0}, "a7-a8Q"}, {{48, 57, 16, 0}, "a7-b8N"},
        {{4, 6, 2, 0}, "e1-g1 "},    {{64, 1, 0, 0}, ""},         {{5, 5, 0, 0}, ""},
        {{48, 56, 3, 0}, ""},        {{48, 56, 12 | 0x80, 0}, "a7-a8Q"},
    };
    for (const TRow& row : rows)
        EXPECT_EQ(FormatCandidateMove(row.m_Move), row.m_szText) << int(row.m_Move.m_cFrom) << "-" << int(row.m_Move.m_cTo);
}

TEST(CandidatePanel, PointingAtTheFirstMoveShowsWhitesCandidatesOfTheRunningSolve)
{
    const std::string path = TestDirectory() + "/candidates.cp";
    WriteTextFile(path, "UTF-8\n\n\n1 #9\n{\n\tFEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n}\n");
    OpenWindow(NarrowToWide(path));
    ClickInWindow(SET_UP_TOOL);
    g_CandidatePanel = TCandidatePanel{};
    PressKey(WXK_F5);
    ASSERT_TRUE(IsCurrentProblemBeingSolved());
    // The line is drawn: its first move has its rectangle.
    wxPoint point;
    ASSERT_TRUE(PumpUntil(
        [&point] {
            CCriticalSectionGuard display(g_csDisplay);
            const std::vector<TPeekLineItem>& line = g_DisplayedProgress.m_vLine;
            if (line.empty() || line[0].m_rcItem[0] < g_rcProgressArea.m_nLeft || line[0].m_rcItem[2] < line[0].m_rcItem[0])
                return false;
            point = wxPoint((line[0].m_rcItem[0] + line[0].m_rcItem[2]) / 2, (line[0].m_rcItem[1] + line[0].m_rcItem[3]) / 2);
            return true;
        },
        30000));
    wxUIActionSimulator sim;
    sim.MouseMove(Window()->ClientToScreen(point));
    int16_t hovered = -1;
    // The panel comes with the next report after the pointer arrived; the pass reports after each
    // root move it searched, which takes long on a slow (sanitized, loaded) machine.
    ASSERT_TRUE(PumpUntil(
        [&] {
            {
                CCriticalSectionGuard display(g_csDisplay);
                hovered = g_nHoverEntry;
            }
            return g_CandidatePanel.m_bValid;
        },
        90000))
        << "hovered " << hovered << " at " << point.x << "," << point.y;
    // White's moves at the root: every one from a white man of the initial position.
    TChessboard initial;
    initial.SetStandardInitialPosition();
    ASSERT_FALSE(g_CandidatePanel.m_vMoves.empty());
    EXPECT_LE(g_CandidatePanel.m_vMoves.size(), 20u);
    for (const TMove& move : g_CandidatePanel.m_vMoves) {
        ASSERT_LT(move.m_cFrom, 64);
        EXPECT_TRUE(initial.m_cFields[move.m_cFrom] & FIGURE_WHITE) << FormatCandidateMove(move);
        EXPECT_FALSE(FormatCandidateMove(move).empty());
    }
    // The panel covers the moves list with its coloured cells.
    const wxImage image = TakeScreenshot();
    int coloured = 0;
    for (int y = 130; y < 130 + 15 * 20; ++y)
        for (int x = 435; x < 435 + 50 * 2; ++x)
            coloured += image.GetRed(x, y) != 255 || image.GetGreen(x, y) != 255 || image.GetBlue(x, y) != 255;
    EXPECT_GT(coloured, 30);
    // Away from the line, the board and the moves list come back.
    sim.MouseMove(Window()->ClientToScreen(wxPoint(200, 200)));
    EXPECT_TRUE(PumpUntil([] {
        CCriticalSectionGuard display(g_csDisplay);
        return g_nHoverEntry == -1;
    }));
    StopAllSolvingAndWait();
    CloseWindow();
}

TEST(RegressionChecks, TablebaseClausesAndTheBestDefenceAlongTheMainVariant)
{
    const std::string path = TestDirectory() + "/regression_checks.cp";
    // 1: no tablebase answer for its start position; 2: the same for the all-solutions clause,
    // solved for one solution; 3: its answer is in its answer file; 4 and 5: Morphy's mate
    // (1.Qb8+ Nxb8 2.Rd8#), the main variant of 4 with a defence Black does not play.
    const std::string morphy = "{\n\tFEN: 4kb1r/p2n1ppp/4q3/4p1B1/4P3/1Q6/PPP2PPP/2KR4\n}\n";
    WriteTextFile(path, "UTF-8\n"
                        "1 #1 REQUIRESSYZYGY\n{\n\tFEN: k7/8/1K6/8/8/8/7Q/8\n}\n"
                        "2 #1 ALLSOLUTIONS ALLSOLUTIONSREQUIRESSYZYGY\n{\n\tFEN: k7/8/1K6/8/8/8/5Q2/8\n}\n"
                        "3 #1 REQUIRESSYZYGY\n{\n\tFEN: k7/8/1K6/8/8/8/4Q3/8\n}\n"
                        "4 #2 GUICHECKBESTDEFENCE\n//!VARIANTS\n//!{Main variant} Qb3-b8 Ke8-e7 Rd1-d8\n//!ENDVARIANTS\n" +
                            morphy +
                            "5 #2 GUICHECK\n//!VARIANTS\n//!{Main variant} Qb3-b8 Nd7:b8 Rd1-d8\n//!ENDVARIANTS\n" + morphy);
    PurgeLiChessCache();
    {
        TChessProblemCollection collection;
        ReadProblemFile(NarrowToWide(path), collection, false);
        const TChessboard& start = *collection.m_mapProblems.at(3)->m_pStartChessboard;
        char fen[FEN_BUFFER_SIZE];
        start.WriteFEN(fen, false, 64);
        std::string key = fen;
        std::replace(key.begin(), key.end(), ' ', '_');
        TLiChessAnswer answer;
        answer.m_cResult = 1;
        answer.m_shDtm = 1;
        answer.m_shMoveCount = 0;
        ASSERT_TRUE(SaveLiChessCacheRecord(key.c_str(), answer, start));
        collection.Clear();
    }
    ClearLiChessCache(); // only the file knows the answer
    std::filesystem::remove(GetUserDataFolder() + "/RegressionTest.log");
    OpenWindow(NarrowToWide(path));
    g_nBoxAnswer = 7; // No: without the mirror images
    ChooseMenuCommand(CMD_REGRESSION_TEST);
    g_vShownBoxes.clear();
    ASSERT_TRUE(PumpUntil([] { return !g_bRegressionThreadActive.load(); }, 120000));
    g_nBoxAnswer = 1;
    const std::string log = ReadTextFile(GetUserDataFolder() + "/RegressionTest.log");
    // (Showing problem 4 replays its main variant, whose second move Black cannot make.)
    for (const TShownBox& box : g_vShownBoxes)
        if (box.m_sText != L"Move Ke8-e7 in the stored variant is invalid")
            ADD_FAILURE() << "box: " << WideToNarrow(box.m_sText);
    EXPECT_EQ(Count(log, "RequiresSyzygy not satisfied\n"), 2u) << log; // one of them the all-solutions line
    EXPECT_EQ(Count(log, "AllSolutionsRequiresSyzygy not satisfied\n"), 1u) << log;
    EXPECT_EQ(Count(log, "#1 M"), 0u) << log;     // not solved, neither passed nor failed
    EXPECT_EQ(Count(log, "Prob.#2 M0"), 1u) << log; // solved, for one solution
    EXPECT_NE(LineWith(log, "Prob.#2 M0").find("SnglSolution,"), std::string::npos) << log;
    EXPECT_EQ(Count(log, "Prob.#3 M0"), 1u) << log; // its answer is at hand
    EXPECT_EQ(Count(log, "Failed: Error in best defence:\n\nexpected Ke8-e7\nfound Nd7:b8\n"), 1u) << log;
    EXPECT_EQ(Count(log, "Failed: "), 1u) << log; // problem 5 follows its variant, White's mate too
    EXPECT_EQ(Count(log, "#4 M0 ok"), 1u) << log; // the key is the variant's
    EXPECT_EQ(Count(log, "#5 M0 ok"), 1u) << log;
    // The problems are as they were read, the option of problem 2 only dropped in memory.
    EXPECT_FALSE(g_ProblemCollection.m_mapProblems[2]->m_shOptions & OPTION_ALLSOLUTIONS);
    CloseWindow();
    PurgeLiChessCache();
}

// With the online tablebase off, or a start position too large for it, the tablebase clause is
// settled without the answer file, so a tablebase query that is still running is not waited for.
TEST(RegressionChecks, ATablebaseClauseSettledWithoutTheAnswerFileDoesNotWaitForARunningQuery)
{
    struct TCase {
        int16_t levels;
        const char* fen;
        const char* line;
    };
    const TCase cases[] = {
        {-1, "k7/8/1K6/8/8/8/7Q/8", "Prob.#1 M0"},                           // tablebase off: the clause holds
        {1, "k7/8/1K6/8/8/8/PPPPPPPQ/8", "RequiresSyzygy not satisfied\n"}, // 10 men: it fails
    };
    const std::string path = TestDirectory() + "/regression_query_running.cp";
    for (const TCase& c : cases) {
        WriteTextFile(path, std::string("UTF-8\n1 #1 REQUIRESSYZYGY\n{\n\tFEN: ") + c.fen + "\n}\n");
        std::filesystem::remove(GetUserDataFolder() + "/RegressionTest.log");
        OpenWindow(NarrowToWide(path));
        const int16_t savedLevels = g_ProgramOptions.LichessLevels;
        g_ProgramOptions.LichessLevels = c.levels;
        g_nLiChessQueries.fetch_add(1); // a query that has not ended
        g_nBoxAnswer = 7;               // No: without the mirror images
        ChooseMenuCommand(CMD_REGRESSION_TEST);
        const bool bEnded = PumpUntil([] { return !g_bRegressionThreadActive.load(); }, 60000);
        g_bRegressionRequested = false;
        PumpUntil([] { return !g_bRegressionThreadActive.load(); }, 60000);
        g_nLiChessQueries.fetch_sub(1);
        g_nBoxAnswer = 1;
        g_ProgramOptions.LichessLevels = savedLevels;
        EXPECT_TRUE(bEnded) << c.fen;
        const std::string log = ReadTextFile(GetUserDataFolder() + "/RegressionTest.log");
        EXPECT_EQ(Count(log, c.line), 1u) << c.fen << "\n" << log;
        CloseWindow();
    }
}

// The mirror image's description goes back to the one the problem had before it, also when it
// was edited while the mirrored solve ran.
TEST(RegressionChecks, TheMirrorRunGivesTheDescriptionBackAsItWasBefore)
{
    const std::string path = TestDirectory() + "/regression_mirror_description.cp";
    // A long solve (mate in nine from an open middle game, no castling), solved mirrored only.
    WriteTextFile(path, "UTF-8\n1 #9 MIRRORONLY\n{\n\tDescription: Long one\n"
                        "\tFEN: rnbq1bnr/ppppkppp/8/4p3/4P3/8/PPPPKPPP/RNBQ1BNR\n}\n");
    std::filesystem::remove(GetUserDataFolder() + "/RegressionTest.log");
    OpenWindow(NarrowToWide(path));
    TChessProblem* problem = GetCurrentProblem();
    ASSERT_EQ(problem->m_sDescription, L"Long one");
    g_nBoxAnswer = MESSAGE_BOX_ANSWER_YES; // with the mirror images
    ChooseMenuCommand(CMD_REGRESSION_TEST);
    g_nBoxAnswer = 1;
    ASSERT_TRUE(PumpUntil([problem] { return problem->m_bMirrorPass == 1 && IsCurrentProblemBeingSolved(); }, 60000));
    EXPECT_EQ(problem->m_sDescription, L"Mirror: Long one");
    ClickInWindow(DescriptionPoint());
    ASSERT_TRUE(IsDescriptionEditorOpen());
    auto* editor = dynamic_cast<wxTextCtrl*>(g_pMainWindow.load()->FindWindow(500));
    ASSERT_NE(editor, nullptr);
    editor->SetValue("Typed while solving");
    PressKey(WXK_RETURN);
    ASSERT_TRUE(PumpUntil([] { return !IsDescriptionEditorOpen(); }, 5000));
    ChooseMenuCommand(CMD_STOP_SOLVING);
    ASSERT_TRUE(PumpUntil([] { return !g_bRegressionThreadActive.load(); }, 60000));
    EXPECT_EQ(problem->m_bMirrorPass, 0);
    EXPECT_EQ(problem->m_sDescription, L"Long one");
    CloseWindow();
}

TEST(HelpMenu, TheCustomizedItemMakesTheInitialPositionAndTheDataGenerationIsOffered)
{
    const std::string options = GetProgramOptionsPath();
    WriteTextFile(options, "[chess]\nLanguageId=1\nCustomizedVersion=1\n");
    const std::string path = TestDirectory() + "/bonus.cp";
    WriteTextFile(path, "UTF-8\n1 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/R3K3\n}\n");
    // Ctrl and Shift held while the program starts ask for the item.
    wxUIActionSimulator sim;
    sim.KeyDown(WXK_CONTROL);
    sim.KeyDown(WXK_SHIFT);
    PumpFor(100);
    OpenWindow(NarrowToWide(path));
    sim.KeyUp(WXK_SHIFT);
    sim.KeyUp(WXK_CONTROL);
    PumpFor(100);
    wxMenuBar* bar = Window()->GetMenuBar();
    wxMenu* help = bar->GetMenu(7);
    ASSERT_GT(help->GetMenuItemCount(), 0u);
    wxMenuItem* last = help->FindItemByPosition(help->GetMenuItemCount() - 1);
    ASSERT_EQ(last->GetId(), CMD_NEW_PROBLEM_FROM_INITIAL_POSITION);
    EXPECT_EQ(last->GetItemLabelText().ToStdWstring(), L"Bonus dla trzecioklasistów :)");
    // The generation of precalculated data is offered in every language.
    for (int language : {0, 1, 2}) {
        g_ProgramOptions.LanguageId = language;
        UpdateMenusAndButtons();
        EXPECT_NE(bar->FindItem(CMD_PRECALCULATE_DATA), nullptr) << language;
        EXPECT_NE(bar->FindItem(CMD_NEW_PROBLEM_FROM_INITIAL_POSITION), nullptr) << language;
    }
    g_ProgramOptions.LanguageId = 1;
    UpdateMenusAndButtons();
    // The item chosen from the menu: the Help menu by its key, then the item by its letter.
    const size_t before = g_ProblemCollection.m_mapProblems.size();
    sim.Char('h', wxMOD_ALT);
    PumpFor(300);
    sim.Char('b');
    ASSERT_TRUE(PumpUntil([before] { return g_ProblemCollection.m_mapProblems.size() == before + 1; }, 5000));
    TChessProblem* problem = GetCurrentProblem();
    ASSERT_NE(problem, nullptr);
    EXPECT_EQ(problem->m_nNumber, 2u);
    EXPECT_EQ(problem->m_cProblemType, 4);
    TChessboard initial;
    initial.SetStandardInitialPosition();
    EXPECT_TRUE(std::equal(std::begin(initial.m_cFields), std::end(initial.m_cFields), std::begin(problem->m_pStartChessboard->m_cFields)));
    // Chosen again on that new, never saved problem, and its changes not saved: it is discarded,
    // the problem with the highest number comes in its place, and no other new one is made.
    g_vShownBoxes.clear();
    g_nBoxAnswer = 7;
    sim.Char('h', wxMOD_ALT);
    PumpFor(300);
    sim.Char('b');
    ASSERT_TRUE(PumpUntil([] { return !g_vShownBoxes.empty(); }, 5000));
    PumpFor(300);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"There are changes in the current problem.\nDo you want to save them?");
    EXPECT_EQ(g_ProblemCollection.m_mapProblems.size(), before);
    ASSERT_NE(GetCurrentProblem(), nullptr);
    EXPECT_EQ(GetCurrentProblem()->m_nNumber, 1u);
    CloseWindow();
    g_nBoxAnswer = 1;
    std::filesystem::remove(options);
    g_ProgramOptions.CustomizedVersion = false;
}

TEST(MoveCommentMenu, TheRightButtonOnAMoveOfTheMainVariantEditsItsComment)
{
    const std::string path = TestDirectory() + "/move_comment.cp";
    WriteTextFile(path, "UTF-8\n\n\n1 #3\n//!VARIANTS\n//!{Main variant} Rd1-d2 Kh8-g8 Rd2-d3 Kg8-h8 Rd3-d4 Kh8-g8 Rd4-d5\n//!ENDVARIANTS\n"
                        "{\n\tFEN: 7k/8/8/8/8/8/8/K2R4\n}\n");
    OpenWindow(NarrowToWide(path));
    ClickInWindow(SET_UP_TOOL);
    g_vShownBoxes.clear();
    ASSERT_FALSE(g_mapRedoLists[1].empty());
    wxUIActionSimulator sim;
    auto click = [&sim](const wxPoint& point, int button) {
        sim.MouseMove(Window()->ClientToScreen(point));
        PumpFor(100);
        const uint64_t before = Window()->GetHandledReleases();
        sim.MouseClick(button);
        PumpUntil([before] { return Window()->GetHandledReleases() > before; }, 5000);
        PumpFor(100);
    };
    // Two moves of the main variant again, with the redo button.
    click(wxPoint(478, 110), wxMOUSE_BTN_LEFT);
    click(wxPoint(478, 110), wxMOUSE_BTN_LEFT);
    ASSERT_EQ(GetShownBoard()->m_shPliesAtRoot - GetShownBoard()->m_shPliesLeft, 2);
    // The menu of Black's move: its one item chosen with the keys while the menu is open.
    int ticks = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (++ticks == 4) {
            wxUIActionSimulator keys;
            keys.Char(WXK_DOWN);
            keys.Char(WXK_RETURN);
        }
    });
    timer.Start(100);
    click(MoveCellPoint(1), wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(PumpUntil([] { return IsCommentEditorOpen(); }, 5000));
    timer.Stop();
    sim.Text("fine");
    PumpFor(200);
    PressKey(WXK_RETURN);
    EXPECT_FALSE(IsCommentEditorOpen());
    const TVariant& variant = GetCurrentProblem()->m_mapVariants.at(L"Main variant");
    EXPECT_EQ(variant.m_vMoves[1].m_sComment, L"fine");
    EXPECT_EQ(variant.m_vMoves[0].m_sComment, L"");
    EXPECT_TRUE(g_vShownBoxes.empty());
    g_nBoxAnswer = 7; // leave without saving
    CloseWindow();
    g_nBoxAnswer = 1;
}
