// The clipboard commands, the whole-position changes and the problem type, by the window's keys
// and menu commands: a copied problem pastes back as it was, a FEN or a line of moves on the
// clipboard is taken, and a pasted position that cannot be is refused with nothing changed.
#include "window_test_support.h"

#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "board/locks.h"
#include "search/passes/progress_report.h"
#include "solving/shown_board.h"
#include "ui/progress_area.h"
#include "ui/board_mouse.h"
#include "ui/clipboard.h"
#include "ui/shell_commands.h"
#include "ui/menu_commands.h"

#include <wx/clipbrd.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

TMainWindow* Window()
{
    return dynamic_cast<TMainWindow*>(g_pMainWindow.load());
}

void PutOnClipboard(const std::string& text)
{
    wxClipboardLocker locker;
    ASSERT_FALSE(!locker);
    wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
}

std::string StartPlacement()
{
    std::string text;
    GetCurrentProblem()->m_pStartChessboard->GetFEN(text, true);
    return text;
}

class Clipboard : public testing::Test {
protected:
    void SetUp() override
    {
        g_vShownBoxes.clear();
        g_nBoxAnswer = 1;
    }
    void TearDown() override
    {
        StopAllSolvingAndWait();
        g_nBoxAnswer = 7; // discard what the tests changed
        CloseWindow();
        g_nBoxAnswer = 1;
    }
    void Open(const std::string& name, const std::string& content)
    {
        const std::string path = TestDirectory() + "/" + name;
        WriteTextFile(path, content);
        OpenWindow(NarrowToWide(path));
        ChooseMenuCommand(CMD_TOGGLE_SETUP_MODE); // accept the start position
        g_vShownBoxes.clear();
    }
};

} // namespace

TEST_F(Clipboard, ACopiedProblemPastesBackAsItWas)
{
    Open("copy.cp", "UTF-8\n7 #3\n//#TAGS\n//#miniature\n{\n\tDescription: Test, P1234567\n\tFEN: 4k3/8/4K3/8/8/8/8/R7\n}\n");
    PressKey('C', wxMOD_CONTROL);
    const std::string copied = GetClipboardText();
    EXPECT_EQ(copied.rfind("7 #3\n//#TAGS\n//#miniature\n{", 0), 0u) << copied;

    // Change the problem, then paste the copy back.
    TChessProblem* problem = GetCurrentProblem();
    PressKey('L', wxMOD_CONTROL);
    problem->m_sDescription = L"changed";
    problem->m_setTags.clear();
    problem->m_shPlies = problem->m_shSolvePlies = 9;
    ASSERT_NE(StartPlacement(), "4k3/8/4K3/8/8/8/8/R7");
    PressKey('V', wxMOD_CONTROL);
    EXPECT_TRUE(g_vShownBoxes.empty()) << WideToNarrow(g_vShownBoxes.front().m_sText);
    EXPECT_EQ(StartPlacement(), "4k3/8/4K3/8/8/8/8/R7");
    EXPECT_EQ(problem->m_sDescription, L"Test, P1234567");
    EXPECT_EQ(problem->m_setTags, std::set<std::wstring>{L"miniature"});
    EXPECT_EQ(problem->m_shPlies, 5);

    // Ctrl+Shift+C copies the placement alone.
    PressKey('C', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_EQ(GetClipboardText(), "4k3/8/4K3/8/8/8/8/R7");
}

TEST_F(Clipboard, FenAndMovesAreTakenAnIllegalPositionIsRefused)
{
    Open("paste.cp", "UTF-8\n1 #2\n{\n\tDescription: Keep\n\tFEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n}\n");
    TChessProblem* problem = GetCurrentProblem();

    // A numbered line of moves is played from the shown position.
    PutOnClipboard("1. e2-e4 e7-e5 2. Ng1-f3");
    PressKey('V', wxMOD_CONTROL);
    TChessboard* shown = GetShownBoard();
    ASSERT_NE(shown, problem->m_pStartChessboard);
    EXPECT_EQ(shown->m_shPliesAtRoot - shown->m_shPliesLeft, 3);
    EXPECT_EQ(shown->m_cFields[21], WHITE_KNIGHT); // f3
    PressKey('C', wxMOD_CONTROL); // a played position asks first
    EXPECT_FALSE(g_vShownBoxes.empty());
    g_vShownBoxes.clear();

    // A text that is nothing at all is refused; the line played stays shown.
    PutOnClipboard("no position at all");
    PressKey('V', wxMOD_CONTROL);
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(GetShownBoard(), shown);
    g_vShownBoxes.clear();

    // A FEN replaces the start position; the description stays.
    const size_t undoBefore = g_EditUndoStack.size();
    PutOnClipboard("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    PressKey('V', wxMOD_CONTROL);
    EXPECT_EQ(StartPlacement(), "4k3/8/8/8/8/8/8/4K2R");
    EXPECT_EQ(GetShownBoard(), problem->m_pStartChessboard);
    EXPECT_EQ(problem->m_sDescription, L"Keep");
    EXPECT_EQ(g_EditUndoStack.size(), undoBefore + 1);

    // Positions that cannot be are refused: nothing changes, no undo step is left behind.
    for (const char* text : {"4k3/8/8/8/8/8/8/4KK2", "#2\n{\n\tFEN: 4k3/8/8/8/8/8/8/P3K3\n}", "no position at all"}) {
        SCOPED_TRACE(text);
        g_vShownBoxes.clear();
        PutOnClipboard(text);
        PressKey('V', wxMOD_CONTROL);
        ASSERT_EQ(g_vShownBoxes.size(), 1u);
        EXPECT_EQ(g_vShownBoxes[0].m_sText.rfind(L"Operation failed:\n", 0), 0u) << WideToNarrow(g_vShownBoxes[0].m_sText);
        EXPECT_EQ(StartPlacement(), "4k3/8/8/8/8/8/8/4K2R");
        EXPECT_EQ(problem->m_sDescription, L"Keep");
        EXPECT_EQ(problem->m_shPlies, 3);
        EXPECT_EQ(g_EditUndoStack.size(), undoBefore + 1);
    }
}

TEST_F(Clipboard, AListingOfAProblemDatabaseIsTakenWithItsStipulationOrRefusedWithIt)
{
    Open("listing.cp", "UTF-8\n1 #2\n{\n\tDescription: Keep\n\tFEN: 4k3/8/8/8/8/8/8/4K2R\n}\n");
    TChessProblem* problem = GetCurrentProblem();

    // A stipulation the position stack cannot hold is refused with its number: dropping it would
    // leave the problem the old stipulation beside the new position and authors.
    for (const char* moves : {"-3", "301"}) {
        SCOPED_TRACE(moves);
        g_vShownBoxes.clear();
        PutOnClipboard(std::string("Surname, Given\nJournal 1998\n#") + moves + "\n4k3/8/8/8/8/8/8/R3K3\n");
        PressKey('V', wxMOD_CONTROL);
        ASSERT_EQ(g_vShownBoxes.size(), 1u);
        EXPECT_EQ(WideToNarrow(g_vShownBoxes[0].m_sText),
                  std::string("Operation failed:\nNumber of moves out of range (1 to 300): ") + moves);
        EXPECT_EQ(StartPlacement(), "4k3/8/8/8/8/8/8/4K2R");
        EXPECT_EQ(problem->m_sDescription, L"Keep");
        EXPECT_EQ(problem->m_shPlies, 3);
    }

    g_vShownBoxes.clear();
    PutOnClipboard("Surname, Given\nJournal 1998\n#300\n4k3/8/8/8/8/8/8/R3K3\n");
    PressKey('V', wxMOD_CONTROL);
    EXPECT_TRUE(g_vShownBoxes.empty());
    EXPECT_EQ(StartPlacement(), "4k3/8/8/8/8/8/8/R3K3");
    EXPECT_EQ(problem->m_sDescription, L"Given Surname, 1998");
    EXPECT_EQ(problem->m_shPlies, 599);
}

TEST_F(Clipboard, AnUnreadablePictureChangesNothing)
{
    Open("picture.cp", "UTF-8\n1 #2\n{\n\tDescription: Keep\n\tFEN: 4k3/8/8/8/8/8/8/R3K3\n}\n");
    const size_t undoBefore = g_EditUndoStack.size();
    {
        wxImage blank(300, 300);
        blank.SetRGB(wxRect(0, 0, 300, 300), 255, 255, 255);
        wxClipboardLocker locker;
        ASSERT_FALSE(!locker);
        wxTheClipboard->SetData(new wxBitmapDataObject(wxBitmap(blank, 24)));
    }
    PressKey('V', wxMOD_CONTROL);
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"Image was not recognized properly");
    EXPECT_EQ(StartPlacement(), "4k3/8/8/8/8/8/8/R3K3");
    EXPECT_EQ(GetCurrentProblem()->m_sDescription, L"Keep");
    EXPECT_EQ(g_EditUndoStack.size(), undoBefore);
}

TEST_F(Clipboard, MirroredPasteOfAMirroredProblemRestoresItsDescription)
{
    Open("mirror.cp", "UTF-8\n1 #2\n{\n\tDescription: Mirror: Old\n\tFEN: 4k3/8/8/8/8/8/8/R3K3\n}\n");
    PutOnClipboard("1 #2\n{\n\tDescription: Mirror: Old\n\tFEN: 4k3/8/8/8/8/8/8/R3K3\n}");
    ChooseMenuCommand(CMD_PASTE_MIRRORED);
    EXPECT_EQ(StartPlacement(), "3k4/8/8/8/8/8/8/3K3R");
    EXPECT_EQ(GetCurrentProblem()->m_sDescription, L"Old");
}

TEST_F(Clipboard, PlayedMovesAndTransformsOfTheStartPosition)
{
    Open("moves.cp", "UTF-8\n1 #2\n{\n\tDescription: D\n\tFEN: 6k1/5ppp/8/8/8/8/8/R5K1\n}\n");
    TChessProblem* problem = GetCurrentProblem();
    PutOnClipboard("Ra1-a8");
    PressKey('V', wxMOD_CONTROL);
    ASSERT_NE(GetShownBoard(), problem->m_pStartChessboard);
    ChooseMenuCommand(CMD_COPY_MOVES_FULL);
    EXPECT_EQ(GetClipboardText(), "1. Ra1-a8x ");
    ChooseMenuCommand(CMD_COPY_MOVES_SHORT);
    EXPECT_EQ(GetClipboardText(), "1. Ra8x ");

    // A shift with a move played asks, then works on the start position.
    g_nBoxAnswer = 2; // Cancel
    PressKey('R', wxMOD_CONTROL);
    EXPECT_EQ(StartPlacement(), "6k1/5ppp/8/8/8/8/8/R5K1");
    g_nBoxAnswer = 1;
    PressKey('R', wxMOD_CONTROL);
    EXPECT_EQ(GetShownBoard(), problem->m_pStartChessboard);
    EXPECT_EQ(StartPlacement(), "7k/6pp/8/8/8/8/8/1R5K");
    PressKey('Z', wxMOD_CONTROL); // one edit, one undo step
    EXPECT_EQ(StartPlacement(), "6k1/5ppp/8/8/8/8/8/R5K1");

    for (int turn = 0; turn < 4; ++turn)
        ChooseMenuCommand(CMD_ROTATE_POSITION);
    EXPECT_EQ(StartPlacement(), "6k1/5ppp/8/8/8/8/8/R5K1");
    EXPECT_EQ(problem->m_sDescription, L"D");
    ChooseMenuCommand(CMD_SWAP_COLOURS);
    ChooseMenuCommand(CMD_SWAP_COLOURS);
    EXPECT_EQ(StartPlacement(), "6k1/5ppp/8/8/8/8/8/R5K1");
    EXPECT_EQ(problem->m_sDescription, L"B&Wh.swapped: B&Wh.swapped: D");
}

TEST_F(Clipboard, AnOpenEnPassantIsAskedAboutBeforeThePositionIsCopied)
{
    // After e2-e4 beside the black pawn on d4, the position read on its own has lost dxe3 e.p.:
    // both questions come, the start-position one first. A pawn marked blocked is a pawn too.
    constexpr int D4 = 3 + 8 * 3;
    for (const bool bBlocked : {false, true}) {
        SCOPED_TRACE(bBlocked);
        Open("enpassant.cp", "UTF-8\n1 #3\n{\n\tFEN: 4k3/8/8/8/3p4/8/4P3/4K3\n}\n");
        PutOnClipboard("e2-e4");
        PressKey('V', wxMOD_CONTROL);
        TChessboard* shown = GetShownBoard();
        ASSERT_NE(shown, GetCurrentProblem()->m_pStartChessboard);
        if (bBlocked)
            shown->m_cFields[D4] |= FIGURE_BLOCKED;
        g_vShownBoxes.clear();
        g_nBoxAnswer = 6; // Yes
        PressKey('C', wxMOD_CONTROL);
        ASSERT_EQ(g_vShownBoxes.size(), 2u);
        EXPECT_NE(g_vShownBoxes[0].m_sText.find(L"not a starting position"), std::wstring::npos);
        EXPECT_NE(g_vShownBoxes[1].m_sText.find(L"castling and/or en-passant"), std::wstring::npos);
        EXPECT_EQ(GetClipboardText().rfind("1 ", 0), 0u);
        g_nBoxAnswer = 7; // discard the played move
        CloseWindow();
        g_nBoxAnswer = 1;
    }
}

TEST_F(Clipboard, SelfmateTypeKeepsTheMovesAndEmptiesTheRegister)
{
    Open("type.cp", "UTF-8\n1 #3\n{\n\tFEN: 4k3/8/4K3/8/8/8/8/R7\n}\n");
    TChessProblem* problem = GetCurrentProblem();
    TChessboard& start = *problem->m_pStartChessboard;
    problem->Solving().m_TemporaryRegister.SetBucketCount(4096); // the table a solve would have made
    problem->Solving().m_TemporaryRegister.Insert(5, start, true);
    const auto known = [&] { return problem->Solving().m_TemporaryRegister.IsMate(5, start, start.m_nSpecialHeuristics, start.m_nHeuristicParams); };
    ASSERT_EQ(known(), 1);
    // The Selfmate item stays greyed and has no key or button: no input reaches the command.
    Window()->ExecuteCommand(CMD_TYPE_SELFMATE);
    EXPECT_EQ(problem->m_cProblemType, PROBLEM_SELFMATE);
    EXPECT_EQ(problem->m_shPlies, 7);
    EXPECT_EQ(start.m_shPliesAtRoot, 7);
    EXPECT_NE(known(), 1); // mates of a direct mate no longer apply
    Window()->ExecuteCommand(CMD_TYPE_SELFMATE); // the same type: only the plies again (no input reaches it)
    EXPECT_EQ(problem->m_shPlies, 7);
    ChooseMenuCommand(CMD_TYPE_DIRECT_MATE);
    EXPECT_EQ(problem->m_shPlies, 5);
    EXPECT_EQ(start.m_shPliesAtRoot, 5);
}

TEST_F(Clipboard, PositionIdIsShownAndCopied)
{
    Open("id.cp", "UTF-8\n1 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/R3K3\n}\n");
    ChooseMenuCommand(CMD_SHOW_POSITION_ID);
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    const std::string text = GetClipboardText();
    EXPECT_EQ(text.rfind(" Id: ", 0), 0u);
    EXPECT_NE(text.find("\n FEN code: 4k3/8/8/8/8/8/8/R3K3"), std::string::npos) << text;
    // The id pastes back as the position.
    const std::string id = text.substr(5, text.find('\n') - 5);
    PressKey('L', wxMOD_CONTROL);
    PutOnClipboard(id);
    PressKey('V', wxMOD_CONTROL);
    EXPECT_EQ(StartPlacement(), "4k3/8/8/8/8/8/8/R3K3");
}

namespace {

const char* const VARIANTS_FILE = "UTF-8\n1 #3\n//!VARIANTS\n"
                                  "//!{Main variant} Rd1-d2 Kh8-g8 Rd2-d3 Kg8-h8 Rd3-d4\n"
                                  "//!{Alpha} Rd1-d2 Kh8-g8 Rd2-e2 Kg8-h8 Re2-e3\n"
                                  "//!{Beta} Rd1-d2 Kh8-g8 Rd2-f2\n"
                                  "//!{Gamma} Rd1-d2 Kh8-h7\n//!ENDVARIANTS\n"
                                  "{\n\tDescription: Test, P1234567\n\tFEN: 7k/8/8/8/8/8/8/K2R4\n}\n";

} // namespace

TEST_F(Clipboard, VariantsAreCopiedTheMainOneFirstAndTheOthersByWhatTheyShare)
{
    Open("variants.cp", VARIANTS_FILE);
    TChessProblem* problem = GetCurrentProblem();
    PutOnClipboard("Rd1-d2");
    PressKey('V', wxMOD_CONTROL); // a move played: the copy takes it back first
    ChooseMenuCommand(CMD_COPY_VARIANTS_FULL);
    EXPECT_EQ(GetClipboardText(), "1.Rd1-d2 Kh8-g8 2.Rd2-d3 Kg8-h8 3.Rd3-d4\n"
                                  "2.Rd2-e2 Kg8-h8 3.Re2-e3\n"
                                  "2.Rd2-f2\n"
                                  "1. ...Kh8-h7\n");
    EXPECT_EQ(GetShownBoard(), problem->m_pStartChessboard);
    EXPECT_TRUE(g_vShownBoxes.empty());

    // With a comment the copy asks; Cancel puts an empty text on the clipboard.
    problem->m_mapVariants[L"Gamma"].m_vMoves[1].m_sComment = L"flight";
    g_nBoxAnswer = 2;
    ChooseMenuCommand(CMD_COPY_VARIANTS_SHORT);
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"Do you want to include comments?");
    EXPECT_EQ(GetClipboardText(), "");
    g_nBoxAnswer = 6;
    ChooseMenuCommand(CMD_COPY_VARIANTS_SHORT);
    EXPECT_NE(GetClipboardText().find("1. ...Kh7(flight)"), std::string::npos) << GetClipboardText();

    // Without a main variant each line leaves out what it shares with the line before it.
    problem->m_mapVariants.erase(L"Main variant");
    ChooseMenuCommand(CMD_COPY_VARIANTS_FULL);
    EXPECT_EQ(GetClipboardText(), "1.Rd1-d2 Kh8-g8 2.Rd2-e2 Kg8-h8 3.Re2-e3\n"
                                  "2.Rd2-f2\n"
                                  "1. ...Kh8-h7(flight)\n");
}

TEST_F(Clipboard, TheDatabaseCodeOfTheDescriptionIsALinkWhoseAddressTheRightButtonCopies)
{
    Open("link.cp", VARIANTS_FILE);
    PumpFor(300); // painted
    wxPoint link(-1, -1);
    for (int x = 40; x < 640 && link.x < 0; ++x)
        if (!DescriptionLinkAt(x, 14).empty())
            link = wxPoint(x + 3, 14);
    ASSERT_GE(link.x, 0) << "no link drawn";
    const std::string expected = "https://pdb.dieschwalbe.de/search.jsp?expression=PROBID='P1234567'";
    EXPECT_EQ(DescriptionLinkAt(link.x, link.y), expected);
    PutOnClipboard("nothing yet");

    // While a move is shown on the board the right button opens nothing.
    g_bBoardMoveInProgress = true;
    EXPECT_FALSE(ChoosePopupMenuItem(link, wxID_NONE).m_bOpened);
    g_bBoardMoveInProgress = false;

    EXPECT_TRUE(ChoosePopupMenuItem(link, CMD_LINK_COPY).m_bChosen) << "the keys did not reach the popup";
    EXPECT_EQ(GetClipboardText(), expected);
}

TEST_F(Clipboard, NothingChangesThePositionWhileItIsSolved)
{
    Open("solving.cp", "UTF-8\n1 #9\n{\n\tFEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n}\n");
    PressKey(WXK_F5);
    ASSERT_TRUE(IsCurrentProblemBeingSolved());
    g_vShownBoxes.clear();
    PutOnClipboard("4k3/8/8/8/8/8/8/4K2R");
    PressKey('V', wxMOD_CONTROL);
    PressKey('L', wxMOD_CONTROL);
    ASSERT_EQ(g_vShownBoxes.size(), 2u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"Analysis pending - position cannot be modified");
    EXPECT_EQ(g_vShownBoxes[1].m_sText, L"Analiza problemu w toku - modyfikacja pozycji nie jest możliwa.");
    EXPECT_EQ(g_vShownBoxes[1].m_sCaption, L"Informacja");
    EXPECT_EQ(StartPlacement(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
    EXPECT_FALSE(CopyPlayedMovesToClipboard(false));
}

TEST(NewInstanceFiles, FirstFreeNameAndAProgramStartedWithoutAShell)
{
    const std::wstring savedDirectory = g_sProgramDirectory;
    g_sProgramDirectory = NarrowToWide(TestDirectory() + "/instance");
    const std::string folder = WideToNarrow(g_sProgramDirectory) + "/tmp";
    std::filesystem::create_directories(folder);
    WriteTextFile(folder + "/12_1.cp", "");
    WriteTextFile(folder + "/12_2.cp", "");
    std::string prefix = "12_";
    const std::wstring text = L"1 #2\n{\n  Description: x\n  FEN: 4k3/8/8/8/8/8/8/4K3\n}";
    ASSERT_TRUE(WriteTemporaryProblemFile(prefix, &text, false));
    EXPECT_EQ(prefix, folder + "/12_3.cp");
    EXPECT_EQ(ReadTextFile(prefix), "UTF-8\n\n" + WideToNarrow(text));
    std::string twin = "12_";
    ASSERT_TRUE(WriteTemporaryProblemFile(twin, nullptr, true));
    EXPECT_EQ(twin, folder + "/12_1.cpx");

    // The path is one argument whatever it holds: no shell reads it.
    const std::wstring savedProgram = g_sProgramPath;
    g_sProgramPath = L"/usr/bin/touch";
    const std::string odd = TestDirectory() + "/a b \"c\"; touch injected";
    EXPECT_TRUE(StartInstanceWithFile(odd));
    g_sProgramPath = savedProgram;
    g_sProgramDirectory = savedDirectory;
    EXPECT_TRUE(PumpUntil([&] { return std::filesystem::exists(odd); }, 5000));
    EXPECT_FALSE(std::filesystem::exists(TestDirectory() + "/injected"));
}

TEST_F(Clipboard, ThePeekedPositionOfASolvingLineIsCopied)
{
    Open("peek.cp", "UTF-8\n1 #3\n{\n\tDescription: D\n\tFEN: 4k3/8/8/8/8/8/8/R3K3\n}\n");
    ASSERT_TRUE(HoverPeekedRookMove());

    PressKey('C', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_EQ(GetClipboardText(), "R3k3/8/8/8/8/8/8/4K3");
    PressKey('C', wxMOD_CONTROL);
    const std::string text = GetClipboardText();
    EXPECT_EQ(text.rfind("#3\n{  Description: After 1* move(s): D\n  FEN: R3k3/8/8/8/8/8/8/4K3\n}", 0), 0u) << text;
    ChooseMenuCommand(CMD_COPY_FULL_FEN);
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"FEN code is unavailable");
    ChooseMenuCommand(CMD_SHOW_POSITION_ID);
    EXPECT_EQ(GetClipboardText().find("FEN"), std::string::npos); // no FEN line for a peeked position

    wxUIActionSimulator sim;
    sim.MouseMove(g_pMainWindow.load()->ClientToScreen(wxPoint(200, 200)));
    ASSERT_TRUE(PumpUntil([] { return g_nHoverEntry == -1; }, 3000));
    {
        CCriticalSectionGuard display(g_csDisplay);
        g_DisplayedProgress.m_vLine.clear();
    }
    SetStatusText(std::wstring());
}

// In set-up mode with a position that leaving refuses, a paste goes on but set-up mode stays:
// a failed paste keeps the refused position being set up, a pasted one waits to be accepted.
TEST_F(Clipboard, APasteAfterARefusedLeaveOfSetUpModeStaysInSetUpMode)
{
    Open("refused.cp", "UTF-8\n1 #2\n{\n\tFEN: k7/8/8/8/8/8/8/1R5K\n}\n");
    ChooseMenuCommand(CMD_TOGGLE_SETUP_MODE);
    ASSERT_FALSE(IsPlayMode());
    DragInWindow(FieldCentre(1), FieldCentre(0)); // Rb1 to a1: Black's king in check
    ASSERT_EQ(StartPlacement(), "k7/8/8/8/8/8/8/R6K");
    const struct {
        const char* m_pszText;
        const char* m_pszPlacement;
        size_t m_nBoxes; // the refusal, and the paste's own failure
    } pastes[] = {
        {"no position at all", "k7/8/8/8/8/8/8/R6K", 2},
        {"4k3/8/8/8/8/8/8/R3K3", "4k3/8/8/8/8/8/8/R3K3", 1},
    };
    for (const auto& paste : pastes) {
        SCOPED_TRACE(paste.m_pszText);
        g_vShownBoxes.clear();
        PutOnClipboard(paste.m_pszText);
        PressKey('V', wxMOD_CONTROL);
        ASSERT_EQ(g_vShownBoxes.size(), paste.m_nBoxes);
        EXPECT_EQ(g_vShownBoxes[0].m_sText, L"Black king cannot be checked in the mate task starting postition.");
        EXPECT_EQ(StartPlacement(), paste.m_pszPlacement);
        EXPECT_FALSE(g_bPositionAccepted);
        EXPECT_FALSE(IsPlayMode());
        if (paste.m_nBoxes == 2)
            continue;
        // The pasted position is taken as any other when set-up mode is left.
        g_vShownBoxes.clear();
        ClickInWindow(SET_UP_TOOL);
        EXPECT_TRUE(g_vShownBoxes.empty());
        EXPECT_TRUE(IsPlayMode());
    }
}
