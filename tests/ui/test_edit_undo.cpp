// Undo and redo of the shown problem's edits, by the window's keys: the stipulation comes back
// as recorded (selfmates too), the moves played go first, and while a solve runs only a change
// of the description or the tags can be taken back.
#include "window_test_support.h"

#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "platform/program_options.h"
#include "solving/shown_board.h"
#include "ui/menu_commands.h"

#include <gtest/gtest.h>

namespace {

class EditUndo : public testing::Test {
protected:
    void TearDown() override
    {
        StopAllSolvingAndWait();
        g_nBoxAnswer = 7; // discard what the tests changed
        CloseWindow();
        g_nBoxAnswer = 1;
    }
};

} // namespace

TEST_F(EditUndo, StipulationComesBackAsRecordedAndRedoRepeatsIt)
{
    const std::string path = TestDirectory() + "/undo.cp";
    WriteTextFile(path, "UTF-8\n1 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/R3K3\n}\n2 s#2\n{\n\tFEN: 4k3/8/8/8/8/8/8/R3K3\n}\n");
    OpenWindow(NarrowToWide(path));
    struct Case {
        uint32_t number;
        uint16_t plies; // as read: #2 has 3 plies, s#2 has 5
    };
    for (const Case c : {Case{1, 3}, Case{2, 5}}) {
        SCOPED_TRACE(c.number);
        g_nBoxAnswer = 7;
        GoToProblem(static_cast<int32_t>(c.number), true);
        ASSERT_EQ(GetCurrentProblem()->m_shPlies, c.plies);
        EXPECT_FALSE(IsMenuItemEnabled(CMD_UNDO_CHANGE)); // another problem: nothing to undo
        ClickInWindow(SET_UP_TOOL);
        ClickInWindow(StipulationUpArrow());
        ClickInWindow(StipulationUpArrow());
        ASSERT_EQ(GetCurrentProblem()->m_shPlies, c.plies + 4);
        ASSERT_TRUE(IsMenuItemEnabled(CMD_UNDO_CHANGE));
        PressKey('Z', wxMOD_CONTROL);
        EXPECT_EQ(GetCurrentProblem()->m_shPlies, c.plies + 2);
        PressKey('Z', wxMOD_CONTROL);
        EXPECT_EQ(GetCurrentProblem()->m_shPlies, c.plies);
        EXPECT_EQ(GetCurrentProblem()->m_pStartChessboard->m_shPliesAtRoot, c.plies);
        EXPECT_FALSE(IsMenuItemEnabled(CMD_UNDO_CHANGE));
        EXPECT_TRUE(IsMenuItemEnabled(CMD_REDO_CHANGE));
        PressKey('Y', wxMOD_CONTROL);
        EXPECT_EQ(GetCurrentProblem()->m_shPlies, c.plies + 2);
        // A new edit empties the redo stack.
        ClickInWindow(StipulationUpArrow());
        EXPECT_FALSE(IsMenuItemEnabled(CMD_REDO_CHANGE));
    }
}

TEST_F(EditUndo, WhileSolvingATagChangeCanBeUndoneAPositionChangeCannot)
{
    const std::string path = TestDirectory() + "/undo-solving.cp";
    WriteTextFile(path, "UTF-8\n1 #9\n{\n\tFEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n}\n");
    OpenWindow(NarrowToWide(path));
    TChessProblem* problem = GetCurrentProblem();
    // A position edit (the opened file's start position is open for set-up), then a tag added
    // as the tag command does it.
    ClickInWindow(StipulationUpArrow());
    ASSERT_EQ(problem->m_shPlies, 19);
    PushEditUndoSnapshot(problem->m_pStartChessboard, true);
    problem->m_setTags.insert(L"opening");
    PressKey(WXK_F5);
    ASSERT_TRUE(IsCurrentProblemBeingSolved());
    EXPECT_TRUE(IsMenuItemEnabled(CMD_UNDO_CHANGE));
    PressKey('Z', wxMOD_CONTROL);
    EXPECT_TRUE(problem->m_setTags.empty());
    EXPECT_TRUE(IsCurrentProblemBeingSolved());
    // Next on the stack is the stipulation: not while the solve reads it.
    EXPECT_FALSE(IsMenuItemEnabled(CMD_UNDO_CHANGE));
    PressKey('Z', wxMOD_CONTROL);
    EXPECT_EQ(problem->m_shPlies, 19);
    // Redo of the tag is allowed again.
    EXPECT_TRUE(IsMenuItemEnabled(CMD_REDO_CHANGE));
    PressKey('Y', wxMOD_CONTROL);
    EXPECT_EQ(problem->m_setTags.count(L"opening"), 1u);
    StopAllSolvingAndWait();
    UpdateMenusAndButtons();
    EXPECT_TRUE(IsMenuItemEnabled(CMD_UNDO_CHANGE));
}

TEST_F(EditUndo, VariantsThatComeBackOfferTheMainVariantAgain)
{
    const std::string path = TestDirectory() + "/undo-variants.cp";
    WriteTextFile(path, "UTF-8\n\n\n1 #2\n//!VARIANTS\n//!{Main variant} Ra1-a7\n//!ENDVARIANTS\n"
                        "{\n\tFEN: 4k3/8/8/8/8/8/8/R3K3\n}\n");
    OpenWindow(NarrowToWide(path));
    TChessProblem* problem = GetCurrentProblem();
    ASSERT_TRUE(g_ProgramOptions.ShowMainVariant);
    ASSERT_EQ(problem->m_mapVariants.size(), 1u);
    // The variants are deleted as an edit.
    PushEditUndoSnapshot(problem->m_pStartChessboard, true);
    problem->m_mapVariants.clear();
    g_mapRedoLists[1].clear();
    UpdateMenusAndButtons();
    PressKey('Z', wxMOD_CONTROL);
    ASSERT_EQ(problem->m_mapVariants.size(), 1u);
    // Rewound: the start position with the main variant's move ready to redo.
    EXPECT_EQ(GetShownBoard(), problem->m_pStartChessboard);
    EXPECT_EQ(g_mapRedoLists[1].size(), 1u);
    PressKey('Y', wxMOD_CONTROL);
    EXPECT_TRUE(problem->m_mapVariants.empty());
    EXPECT_TRUE(g_mapRedoLists[1].empty());
}
