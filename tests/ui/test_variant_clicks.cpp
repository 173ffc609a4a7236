// The stored variants in the moves panel, driven with real input: a click on a fork mark shows
// its variants one after the other, the popup of a right click lists the variants and their
// continuations, the main-variant mark stores the moves played (kept through the file), and a
// middle click or Alt+F5 solves and then shows the whole main variant.
#include "move_list_points.h"
#include "window_test_support.h"

#include "board/locks.h"
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "solving/shown_board.h"
#include "solving/solution_texts.h"
#include "solving/solving_bookkeeping.h"
#include "ui/variant_clicks.h"

#include <gtest/gtest.h>

#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

namespace {

wxPoint ScreenPoint(const wxPoint& client)
{
    return g_pMainWindow.load()->ClientToScreen(client);
}

uint64_t HandledReleases()
{
    return dynamic_cast<TMainWindow*>(g_pMainWindow.load())->GetHandledReleases();
}

// A real click; returns when the window has handled the release and painted again.
void Click(const wxPoint& client, int button = wxMOUSE_BTN_LEFT)
{
    wxUIActionSimulator sim;
    sim.MouseMove(ScreenPoint(client));
    PumpFor(100);
    const uint64_t before = HandledReleases();
    sim.MouseClick(button);
    PumpUntil([before] { return HandledReleases() > before; }, 5000);
    g_pMainWindow.load()->Update();
    PumpFor(100);
}

void Drag(const wxPoint& from, const wxPoint& to)
{
    DragInWindow(from, to);
    PumpFor(100);
}

const wxPoint REDO_BUTTON(475, 105);

// The moves of the shown line as "from-to" field numbers, first move first.
std::vector<std::pair<int, int>> ShownLine()
{
    std::vector<std::pair<int, int>> moves;
    CCriticalSectionGuard display(g_csDisplay);
    for (const TChessboard* b = g_pDisplayedChessboard; b && b->m_pPrevious; b = b->m_pPrevious)
        moves.insert(moves.begin(), {b->m_LastMove.m_cFrom, b->m_LastMove.m_cTo});
    return moves;
}

size_t PliesPlayed()
{
    return ShownLine().size();
}

// Rook against king; the variants share Rd1-d2 Kh8-g8 and part after it.
const char* const BRANCH_FILE = "UTF-8\n\n\n1 #3\n//!VARIANTS\n"
                                "//!{Main variant} Rd1-d2 Kh8-g8 Rd2-d3 Kg8-h8 Rd3-d4\n"
                                "//!{Alpha} Rd1-d2 Kh8-g8 Rd2-e2 Kg8-h8 Re2-e3\n"
                                "//!{Beta} Rd1-d2 Kh8-g8 Rd2-f2\n"
                                "//!{Gamma} Rd1-d2 Kh8-h7\n//!ENDVARIANTS\n"
                                "{\n\tFEN: 7k/8/8/8/8/8/8/K2R4\n}\n";

const std::pair<int, int> RD1_D2{3, 11}, KH8_G8{63, 62}, RD2_D3{11, 19}, KG8_H8{62, 63}, RD3_D4{19, 27}, RD2_E2{11, 12},
    KH8_H7{63, 55}, RD2_F2{11, 13}, RE2_E3{12, 20};

class WindowVariantClicks : public testing::Test {
protected:
    void SetUp() override
    {
        m_sPath = TestDirectory() + "/variant_clicks.cp";
        WriteTextFile(m_sPath, BRANCH_FILE);
        OpenWindow(NarrowToWide(m_sPath));
        g_vShownBoxes.clear();
    }
    void TearDown() override
    {
        g_nBoxAnswer = 1;
        CloseWindow();
    }
    // The main variant shown at the opening waits in the redo list: the right button on the redo
    // button plays it out.
    void PlayOutMainVariant()
    {
        Click(REDO_BUTTON, wxMOUSE_BTN_RIGHT);
        ASSERT_EQ(ShownLine(), (std::vector<std::pair<int, int>>{RD1_D2, KH8_G8, RD2_D3, KG8_H8, RD3_D4}));
    }
    std::string m_sPath;
};

} // namespace

TEST_F(WindowVariantClicks, ClicksOnAMarkShowItsVariantsInTurn)
{
    PlayOutMainVariant();
    // Alpha and Beta leave the main variant at the third ply: its mark cycles through them and,
    // from their lines, back to the main variant.
    const std::vector<std::pair<std::wstring, std::vector<std::pair<int, int>>>> expected = {
        {L"Alpha", {RD1_D2, KH8_G8, RD2_E2, KG8_H8, RE2_E3}},
        {L"Beta", {RD1_D2, KH8_G8, RD2_F2}},
        {L"Main variant", {RD1_D2, KH8_G8, RD2_D3, KG8_H8, RD3_D4}},
        {L"Alpha", {RD1_D2, KH8_G8, RD2_E2, KG8_H8, RE2_E3}},
    };
    for (const auto& [name, line] : expected) {
        Click(ForkMarkPoint(2));
        EXPECT_EQ(GetStatusText(), name);
        EXPECT_EQ(ShownLine(), line) << WideToNarrow(name);
    }
    // Another mark starts with its own first variant.
    Click(ForkMarkPoint(1));
    EXPECT_EQ(GetStatusText(), L"Gamma");
    EXPECT_EQ(ShownLine(), (std::vector<std::pair<int, int>>{RD1_D2, KH8_H7}));
    // Off the marks a click in the list jumps to a move as before.
    Click(MoveCellPoint(0));
    EXPECT_EQ(ShownLine(), (std::vector<std::pair<int, int>>{RD1_D2}));
    EXPECT_TRUE(g_vShownBoxes.empty());
}

TEST_F(WindowVariantClicks, AfterTheFileIsOpenedAgainAMarkStartsWithItsFirstVariant)
{
    PlayOutMainVariant();
    Click(ForkMarkPoint(2));
    ASSERT_EQ(GetStatusText(), L"Alpha");
    // The same mark of the same problem number, but of a file read anew: no repeated click.
    CloseWindow();
    OpenWindow(NarrowToWide(m_sPath));
    PlayOutMainVariant();
    Click(ForkMarkPoint(2));
    EXPECT_EQ(GetStatusText(), L"Alpha");
}

TEST_F(WindowVariantClicks, PopupListsTheBranchingVariantsAndShowsTheChosenOne)
{
    PlayOutMainVariant();
    struct TChoice {
        std::vector<std::wstring> m_vEntries; // the popup's texts, "" for the separator
        int m_nEntry;                         // the entry chosen (its command is 1900 + entry)
        std::wstring m_sStatus;
        std::vector<std::pair<int, int>> m_vLine;
        size_t m_nRedo;
    };
    const TChoice choices[] = {
        // From the main variant: Alpha and Beta branch at the third ply; the second item shows
        // Beta played out.
        {{L"Variant Alpha (2. Rd2-e2 e.t.c.)", L"Variant Beta (2. Rd2-f2 e.t.c.)", L"", L"2. Rd2-e2 (Alpha)", L"2. Rd2-f2 (Beta)"},
         1, L"Beta", {RD1_D2, KH8_G8, RD2_F2}, 0},
        // From Beta's line: the first continuation (past the separator) plays Alpha and takes it
        // back to its move Rd2-e2.
        {{L"Variant Alpha (2. Rd2-e2 e.t.c.)", L"Variant Main variant (2. Rd2-d3 e.t.c.)", L"", L"2. Rd2-e2 (Alpha)",
          L"2. Rd2-d3 (Main variant)"},
         3, L"Alpha", {RD1_D2, KH8_G8, RD2_E2}, 2},
    };
    for (const TChoice& choice : choices) {
        const TPopupChoice popup = ChoosePopupMenuItem(ForkMarkPoint(2), VARIANT_MENU_FIRST_ID + choice.m_nEntry);
        std::vector<std::wstring> texts;
        for (const TVariantMenuEntry& entry : GetVariantMenuEntries())
            texts.push_back(entry.m_sText);
        EXPECT_EQ(texts, choice.m_vEntries);
        EXPECT_TRUE(popup.m_bChosen) << "the keys did not reach the popup";
        EXPECT_EQ(GetStatusText(), choice.m_sStatus);
        EXPECT_EQ(ShownLine(), choice.m_vLine) << WideToNarrow(choice.m_sStatus);
        EXPECT_EQ(g_mapRedoLists[GetCurrentProblem()->m_nNumber].size(), choice.m_nRedo);
    }
    EXPECT_TRUE(g_vShownBoxes.empty());
}

TEST_F(WindowVariantClicks, MainVariantMarkStoresTheMovesPlayedThroughTheFile)
{
    // The "hand" tool accepts the start position; there the mark stores nothing.
    Click(wxPoint(416, 450));
    ASSERT_TRUE(g_bPositionAccepted);
    TChessProblem* problem = GetCurrentProblem();
    const TVariant before = problem->m_mapVariants[L"Main variant"];
    Click(MainVariantMarkPoint());
    EXPECT_TRUE(problem->m_mapVariants[L"Main variant"].IsEqual(before));
    EXPECT_FALSE(IsCurrentProblemModified());
    // Two moves of its own by hand (a1 = 0: the rook d1 to d7, the king h8 to g8), then the mark.
    auto centre = [](int field) { return FieldCentre(field); };
    Drag(centre(3), centre(51));
    Drag(centre(63), centre(62));
    ASSERT_EQ(PliesPlayed(), 2u);
    // The stored main variant is another line: replacing it is asked first.
    g_nBoxAnswer = 6;
    Click(MainVariantMarkPoint());
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"Variant \"Main variant\" already exists. Do you want to overwrite it?\n");
    const TVariant& main = problem->m_mapVariants[L"Main variant"];
    ASSERT_EQ(main.m_vMoves.size(), 2u);
    EXPECT_EQ(main.m_vMoves[0].m_sText, "Rd1-d7");
    EXPECT_EQ(main.m_vMoves[1].m_sText, "Kh8-g8");
    EXPECT_TRUE(problem->IsCurrentLineMainVariant());
    // Saved with Ctrl+S and read back, the main variant is the line stored.
    PressKey('S', wxMOD_CONTROL);
    ASSERT_FALSE(IsCurrentProblemModified());
    ASSERT_TRUE(OpenProblemFile(NarrowToWide(m_sPath), false));
    TChessProblem* reread = GetCurrentProblem();
    ASSERT_NE(reread, nullptr);
    const TVariant& stored = reread->m_mapVariants[L"Main variant"];
    ASSERT_EQ(stored.m_vMoves.size(), 2u);
    EXPECT_EQ(stored.m_vMoves[0].m_Move.m_cFrom, 3);
    EXPECT_EQ(stored.m_vMoves[0].m_Move.m_cTo, 51);
    EXPECT_EQ(stored.m_vMoves[1].m_Move.m_cFrom, 63);
    EXPECT_EQ(stored.m_vMoves[1].m_Move.m_cTo, 62);
    EXPECT_EQ(reread->m_mapVariants.size(), 4u); // the other variants stay
}

// The mark stores the line shown also while a solve of the problem runs: the solve works on its
// own boards and does not read the variants meanwhile.
TEST_F(WindowVariantClicks, MainVariantMarkStoresTheLineWhileTheProblemIsSolved)
{
    Click(wxPoint(416, 450)); // the "hand" tool accepts the start position
    ASSERT_TRUE(g_bPositionAccepted);
    Drag(FieldCentre(3), FieldCentre(51));  // Rd1-d7
    Drag(FieldCentre(63), FieldCentre(62)); // Kh8-g8
    ASSERT_EQ(PliesPlayed(), 2u);
    TChessProblem* problem = GetCurrentProblem();
    SetCurrentProblemSolving(true);
    ASSERT_TRUE(IsCurrentProblemBeingSolved());
    g_nBoxAnswer = 6; // Yes: the stored main variant is another line
    Click(MainVariantMarkPoint());
    SetCurrentProblemSolving(false);
    const TVariant& main = problem->m_mapVariants[L"Main variant"];
    ASSERT_EQ(main.m_vMoves.size(), 2u);
    EXPECT_EQ(main.m_vMoves[0].m_sText, "Rd1-d7");
    EXPECT_EQ(main.m_vMoves[1].m_sText, "Kh8-g8");
    EXPECT_TRUE(problem->IsCurrentLineMainVariant());
}

// Reti - Tartakower, Vienna 1910: 9.Qd8+ Kxd8 10.Bg5+ and mate by the bishop or the rook.
TEST(WindowWholeMainVariant, MiddleClickAndAltF5ShowTheWholeLine)
{
    const std::string path = TestDirectory() + "/whole_variant.cp";
    WriteTextFile(path, "UTF-8\n\n\n1 #3\n{\n\tFEN: rnb1kb1r/pp3ppp/2p5/4q3/4n3/3Q4/PPPB1PPP/2KR1BNR\n}\n");
    for (bool bMiddleClick : {true, false}) {
        OpenWindow(NarrowToWide(path));
        g_vShownBoxes.clear();
        if (bMiddleClick)
            Click(wxPoint(25, 480), wxMOUSE_BTN_MIDDLE); // the start button
        else
            PressKey(WXK_F5, wxMOD_ALT);
        ASSERT_TRUE(PumpUntil([] { return g_cMainLineReplayState.load() != 0 || IsCurrentProblemBeingSolved(); }, 5000));
        ASSERT_TRUE(PumpUntil([] { return g_cMainLineReplayState.load() == 0 && CountRunningSolvingThreads(-1) == 0; }, 60000));
        PumpFor(300);
        const std::vector<std::pair<int, int>> line = ShownLine();
        ASSERT_EQ(line.size(), 5u) << "middle click " << bMiddleClick;
        EXPECT_EQ(line[0], (std::pair<int, int>{19, 59})); // Qd3-d8+
        EXPECT_EQ(line[1], (std::pair<int, int>{60, 59})); // Ke8:d8
        EXPECT_EQ(line[2], (std::pair<int, int>{11, 38})); // Bd2-g5+
        {
            CCriticalSectionGuard display(g_csDisplay);
            TChessboard* last = g_pDisplayedChessboard;
            EXPECT_EQ(last->m_shPliesLeft, 0);
            EXPECT_NE(last->IsCheckmate(false), 0);
        }
        EXPECT_TRUE(g_vShownBoxes.empty());
        CloseWindow();
    }
}

// A variant shown from a fork mark makes White's moves with the lean make-move, which leaves out
// the search's bookkeeping. The bishop's capture marks the wrong bishop of the a-pawn (a rule of
// the move itself) and the mark stays through the promotion of the last pawn, where only that
// bookkeeping clears it; no board of the line loses the start position's mark of no White move
// yet. The window's make-move (redo) clears both on the same line.
TEST(WindowVariantLines, AShownVariantKeepsTheStateOfTheLeanWhiteMove)
{
    const std::string path = TestDirectory() + "/lean_variant.cp";
    WriteTextFile(path, "UTF-8\n\n\n1 #3\n//!VARIANTS\n"
                        "//!{Main variant} Bc1:b2 Kh7-h6 a6-a7 Kh6-h5 a7-a8Q\n"
                        "//!{Alpha} Bc1:b2 Kh7-h6 a6-a7 Kh6-g6 a7-a8Q\n//!ENDVARIANTS\n"
                        "{\n\tFEN: 8/7k/P7/8/8/8/1n6/K1B5\n}\n");
    OpenWindow(NarrowToWide(path));
    g_vShownBoxes.clear();
    // The main variant waits in the redo list: the right button on the redo button plays it out
    // with the window's make-move.
    Click(REDO_BUTTON, wxMOUSE_BTN_RIGHT);
    ASSERT_EQ(PliesPlayed(), 5u);
    {
        CCriticalSectionGuard display(g_csDisplay);
        EXPECT_FALSE(g_pDisplayedChessboard->m_shState & STATE_NO_WHITE_MOVE_YET);
        EXPECT_FALSE(g_pDisplayedChessboard->m_shState & STATE_WRONG_BISHOP);
    }
    Click(ForkMarkPoint(3));
    ASSERT_EQ(GetStatusText(), L"Alpha");
    ASSERT_EQ(ShownLine(), (std::vector<std::pair<int, int>>{{2, 9}, {55, 47}, {40, 48}, {47, 46}, {48, 56}}));
    {
        CCriticalSectionGuard display(g_csDisplay);
        const TChessboard* last = g_pDisplayedChessboard;
        EXPECT_EQ(last->m_cFields[56], WHITE_QUEEN);
        EXPECT_TRUE(last->m_shState & STATE_WRONG_BISHOP);
        for (const TChessboard* b = last; b; b = b->m_pPrevious)
            EXPECT_TRUE(b->m_shState & STATE_NO_WHITE_MOVE_YET) << b->m_shPliesAtRoot - b->m_shPliesLeft << " plies played";
    }
    EXPECT_TRUE(g_vShownBoxes.empty());
    CloseWindow();
}
