// The list of the moves made so far, driven with real input: its rows grow short from 25 listed
// plies, a long list shows its last moves and its clicks still reach the right move, the redo
// moves follow the moves made and can be clicked, and the cells carry their suffixes, colours,
// comments and tips.
#include "move_list_points.h"
#include "window_test_support.h"

#include "board/locks.h"
#include "problems/chess_problem.h"
#include "solving/shown_board.h"
#include "ui/board_mouse.h"
#include "ui/menu_commands.h"

#include <gtest/gtest.h>

#include <wx/uiaction.h>

namespace {

uint64_t HandledReleases()
{
    return dynamic_cast<TMainWindow*>(g_pMainWindow.load())->GetHandledReleases();
}

// A real left click; returns when the window has handled the release and painted again.
void Click(const wxPoint& client)
{
    wxUIActionSimulator sim;
    sim.MouseMove(g_pMainWindow.load()->ClientToScreen(client));
    PumpFor(100);
    const uint64_t before = HandledReleases();
    sim.MouseClick();
    PumpUntil([before] { return HandledReleases() > before; }, 5000);
    g_pMainWindow.load()->Update();
    PumpFor(100);
}

void Drag(int from, int to)
{
    DragInWindow(FieldCentre(from), FieldCentre(to));
    g_pMainWindow.load()->Update();
    PumpFor(100);
}

int PliesPlayed()
{
    CCriticalSectionGuard display(g_csDisplay);
    const TChessboard* shown = g_pDisplayedChessboard;
    return shown ? shown->m_shPliesAtRoot - shown->m_shPliesLeft : -1;
}

size_t RedoMoves()
{
    CCriticalSectionGuard display(g_csDisplay);
    return g_mapRedoLists[GetCurrentProblem()->m_nNumber].size();
}

// Rook and king against king: the rook steps d1-d2 and back, the black king h8-g8 and back, for
// the given number of plies, as the problem's main variant; the stipulation leaves room for it.
std::string ShuffleFile(int plies, const std::string& firstComment = std::string())
{
    std::string line;
    for (int ply = 0; ply < plies; ++ply) {
        const bool bOut = ply / 2 % 2 == 0;
        line += ply % 2 == 0 ? (bOut ? " Rd1-d2" : " Rd2-d1") : (bOut ? " Kh8-g8" : " Kg8-h8");
        if (ply == 0 && !firstComment.empty())
            line += "[" + firstComment + "]";
    }
    return "UTF-8\n\n\n1 #" + std::to_string(plies / 2 + 2) + "\n//!VARIANTS\n//!{Main variant}" + line +
           "\n//!ENDVARIANTS\n{\n\tFEN: 7k/8/8/8/8/8/8/K2R4\n}\n";
}

// Opens the file with its main variant waiting in the redo list, the position accepted.
void OpenShuffle(int plies, const std::string& firstComment = std::string())
{
    const std::string path = TestDirectory() + "/move_list.cp";
    WriteTextFile(path, ShuffleFile(plies, firstComment));
    OpenWindow(NarrowToWide(path));
    if (!IsPlayMode())
        ClickInWindow(SET_UP_TOOL);
    g_pMainWindow.load()->Refresh();
    g_pMainWindow.load()->Update();
    PumpFor(100);
}

} // namespace

TEST(WindowMoveList, RowsAre25PixelsHighUpTo24PliesAnd16From25)
{
    struct TCase {
        int m_nPlies;
        int m_nRowHeight;
    };
    for (const TCase c : {TCase{24, 25}, TCase{25, 16}}) {
        OpenShuffle(c.m_nPlies);
        ASSERT_TRUE(IsPlayMode());
        ASSERT_EQ(RedoMoves(), static_cast<size_t>(c.m_nPlies));
        const TMoveListLayout layout = GetMoveListLayout();
        EXPECT_EQ(layout.m_nPlies, c.m_nPlies);
        EXPECT_EQ(layout.m_nRowHeight, c.m_nRowHeight);
        // The last ply's cell, in the row the row height puts it: a click there makes every redo
        // move again; a click on the second row's White move takes all but three back.
        const int last = c.m_nPlies - 1;
        EXPECT_EQ(layout.ClickRect(last).m_nTop, 130 + c.m_nRowHeight * (last / 2)) << c.m_nPlies;
        Click(MoveCellPoint(last));
        EXPECT_EQ(PliesPlayed(), c.m_nPlies);
        EXPECT_EQ(RedoMoves(), 0u);
        Click(wxPoint(450, 130 + c.m_nRowHeight + c.m_nRowHeight / 2));
        EXPECT_EQ(PliesPlayed(), 3) << c.m_nPlies;
        EXPECT_EQ(RedoMoves(), static_cast<size_t>(c.m_nPlies - 3));
        EXPECT_EQ(GetMoveListLayout().m_nRowHeight, c.m_nRowHeight);
        g_nBoxAnswer = 7;
        CloseWindow();
        g_nBoxAnswer = 1;
    }
}

TEST(WindowMoveList, FiftyPliesShowTheLast42AndTheFirstVisibleCellIsTheRightMove)
{
    OpenShuffle(50);
    TMoveListLayout layout = GetMoveListLayout();
    ASSERT_EQ(layout.m_nPlies, 50);
    EXPECT_EQ(layout.m_nMade, 0);
    EXPECT_EQ(layout.m_nFirstVisibleRow, 4);
    ASSERT_EQ(layout.FirstVisiblePly(), 8);
    EXPECT_EQ(layout.ClickRect(8).m_nTop, 130);
    EXPECT_FALSE(layout.IsPlyShown(7));
    // All listed moves are redo moves of the main variant: pale green.
    std::vector<TMoveListCell> cells = GetMoveListCells();
    ASSERT_EQ(cells.size(), 50u);
    EXPECT_TRUE(cells[8].m_bRedo);
    EXPECT_EQ(cells[8].m_nColour, MOVE_LIST_REDO_MAIN_VARIANT_COLOUR);
    EXPECT_EQ(cells[8].m_sText, "Rd1-d2");
    // The top-left cell is White's fifth move: the redo moves up to it are made.
    Click(wxPoint(450, 135));
    EXPECT_EQ(PliesPlayed(), 9);
    {
        CCriticalSectionGuard display(g_csDisplay);
        EXPECT_EQ(g_pDisplayedChessboard->m_LastMove.m_cFrom, 3); // Rd1-d2
        EXPECT_EQ(g_pDisplayedChessboard->m_LastMove.m_cTo, 11);
    }
    cells = GetMoveListCells();
    EXPECT_EQ(cells[8].m_nColour, MOVE_LIST_MAIN_VARIANT_COLOUR);
    EXPECT_FALSE(cells[8].m_bRedo);
    EXPECT_EQ(cells[8].m_sText, "Rd2");
    EXPECT_EQ(cells[9].m_nColour, MOVE_LIST_REDO_MAIN_VARIANT_COLOUR);
    // On to the last move, then back to Black's eleventh: the list and its scrolling stay.
    Click(MoveCellPoint(49));
    EXPECT_EQ(PliesPlayed(), 50);
    Click(MoveCellPoint(21));
    EXPECT_EQ(PliesPlayed(), 22);
    EXPECT_EQ(RedoMoves(), 28u);
    layout = GetMoveListLayout();
    EXPECT_EQ(layout.m_nMade, 22);
    EXPECT_EQ(layout.FirstVisiblePly(), 8);
    g_nBoxAnswer = 7;
    CloseWindow();
    g_nBoxAnswer = 1;
}

TEST(WindowMoveList, CellsCarryTheirCommentTipsAndRedoMovesTakeComments)
{
    OpenShuffle(3, "Start here");
    std::vector<TMoveListCell> cells = GetMoveListCells();
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0].m_sComment, L"Start here");
    EXPECT_EQ(ToolTipTextAt(MoveCellPoint(0).x, MoveCellPoint(0).y), L"Start here");
    EXPECT_EQ(ToolTipTextAt(MoveCellPoint(1).x, MoveCellPoint(1).y),
              L"Press the right mouse button to add a comment to the move (available only if the move is already a part of a variant). "
              L"Press the left mouse button to make this move on the chessboard.");
    // A cell after the list has no tip, and a click on it does nothing.
    EXPECT_EQ(ToolTipTextAt(MoveCellPoint(3).x, MoveCellPoint(3).y), L"");
    Click(MoveCellPoint(3));
    EXPECT_EQ(PliesPlayed(), 0);
    EXPECT_EQ(RedoMoves(), 3u);
    // The right button on a redo move offers its comment too.
    const TPopupChoice popup = ChoosePopupMenuItem(MoveCellPoint(2), CMD_EDIT_THIS_MOVE_COMMENT);
    EXPECT_TRUE(popup.m_bOpened);
    EXPECT_TRUE(popup.m_bChosen);
    EXPECT_TRUE(PumpUntil([] { return IsCommentEditorOpen(); }, 5000));
    PressKey(WXK_ESCAPE);
    EXPECT_FALSE(IsCommentEditorOpen());
    EXPECT_EQ(PliesPlayed(), 0);
    g_nBoxAnswer = 7;
    CloseWindow();
    g_nBoxAnswer = 1;
}

TEST(WindowMoveList, ChecksAndMatesAreMarked)
{
    struct TCase {
        const char* m_szFen;
        const char* m_szText;
    };
    // The rook to d8: a check the king walks out of, and with the king on g6 a mate.
    for (const TCase c : {TCase{"7k/8/8/8/8/8/8/K2R4", "Rd8+"}, TCase{"7k/8/6K1/8/8/8/8/3R4", "Rd8x"}}) {
        const std::string path = TestDirectory() + "/move_list_checks.cp";
        WriteTextFile(path, std::string("UTF-8\n\n\n1 #3\n{\n\tFEN: ") + c.m_szFen + "\n}\n");
        OpenWindow(NarrowToWide(path));
        if (!IsPlayMode())
            ClickInWindow(SET_UP_TOOL);
        Drag(3, 59);
        ASSERT_EQ(PliesPlayed(), 1) << c.m_szText;
        const std::vector<TMoveListCell> cells = GetMoveListCells();
        ASSERT_EQ(cells.size(), 1u);
        EXPECT_EQ(cells[0].m_sText, c.m_szText);
        EXPECT_EQ(cells[0].m_nColour, MOVE_LIST_PLAIN_COLOUR);
        g_nBoxAnswer = 7;
        CloseWindow();
        g_nBoxAnswer = 1;
    }
}

TEST(WindowMoveList, NothingIsListedWhileTheProblemIsSolved)
{
    const std::string path = TestDirectory() + "/move_list_solving.cp";
    WriteTextFile(path, "UTF-8\n1 #9\n//!VARIANTS\n//!{Main variant} e2-e4 e7-e5\n//!ENDVARIANTS\n"
                        "{\n\tFEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n}\n");
    OpenWindow(NarrowToWide(path));
    if (!IsPlayMode())
        ClickInWindow(SET_UP_TOOL);
    Click(MoveCellPoint(1));
    ASSERT_EQ(PliesPlayed(), 2);
    const wxPoint cell = MoveCellPoint(0);
    ASSERT_EQ(GetMoveListLayout().m_nPlies, 2);
    ASSERT_FALSE(ToolTipTextAt(cell.x, cell.y).empty());
    PressKey(WXK_F5);
    ASSERT_TRUE(IsCurrentProblemBeingSolved());
    g_pMainWindow.load()->Refresh();
    g_pMainWindow.load()->Update();
    PumpFor(200);
    EXPECT_EQ(GetMoveListLayout().m_nPlies, 0);
    EXPECT_EQ(ListedPlyAt(cell.x, cell.y), -1);
    EXPECT_EQ(ToolTipTextAt(cell.x, cell.y).find(L"Press the right mouse button"), std::wstring::npos);
    StopAllSolvingAndWait();
    g_pMainWindow.load()->Refresh();
    g_pMainWindow.load()->Update();
    PumpFor(200);
    EXPECT_GT(GetMoveListLayout().m_nPlies, 0);
    g_nBoxAnswer = 7;
    CloseWindow();
    g_nBoxAnswer = 1;
}

TEST(WindowMoveList, TheDetailsTabAtTheLastMoveWithoutDetailsShowsANote)
{
    // Mate in one: the start position has one ply left. No tablebase answer is known for it.
    const std::string path = TestDirectory() + "/move_list_last.cp";
    WriteTextFile(path, "UTF-8\n1 #1\n{\n\tFEN: 7k/8/6K1/8/8/8/8/3R4\n}\n");
    OpenWindow(NarrowToWide(path));
    if (!IsPlayMode())
        ClickInWindow(SET_UP_TOOL);
    Drag(3, 59);
    ClickInWindow(MOVE_BACK_BUTTON);
    ASSERT_EQ(PliesPlayed(), 0);
    ASSERT_EQ(GetMoveListLayout().m_nPlies, 1); // the mate waits as a redo move
    // The details tab as the user chose it at another position.
    g_bShowPositionDetails = true;
    g_pMainWindow.load()->Refresh();
    g_pMainWindow.load()->Update();
    PumpFor(200);
    EXPECT_EQ(GetMoveListLayout().m_nPlies, 0);
    const wxImage image = TakeScreenshot();
    int dark = 0;
    for (int y = 130; y < 146; ++y)
        for (int x = 440; x < 600; ++x)
            dark += image.GetRed(x, y) < 100 && image.GetGreen(x, y) < 100 && image.GetBlue(x, y) < 100;
    EXPECT_GT(dark, 20) << "no note drawn";
    g_bShowPositionDetails = false;
    g_nBoxAnswer = 7;
    CloseWindow();
    g_nBoxAnswer = 1;
}
