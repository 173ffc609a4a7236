// A pasted FEN with Black to move is refused with its reason: a problem starts with White to
// move, and taking the placement alone would solve another problem without a word.
#include "window_test_support.h"

#include "problems/chess_problem.h"
#include "ui/main_window.h"
#include "ui/menu_commands.h"
#include "ui/shell_commands.h"
#include "ui/window_state.h"

#include <wx/clipbrd.h>

#include <gtest/gtest.h>

namespace {

std::string StartPlacement()
{
    std::string text;
    GetCurrentProblem()->m_pStartChessboard->GetFEN(text, true);
    return text;
}

} // namespace

TEST(PasteSideToMove, AFenWithBlackToMoveIsRefusedAndSaysWhy)
{
    g_vShownBoxes.clear();
    g_nBoxAnswer = 1;
    const std::string path = TestDirectory() + "/paste_side.cp";
    WriteTextFile(path, "UTF-8\n1 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/4K2R\n}\n");
    OpenWindow(NarrowToWide(path));
    ChooseMenuCommand(CMD_TOGGLE_SETUP_MODE); // accept the start position
    g_vShownBoxes.clear();
    const size_t undoBefore = g_EditUndoStack.size();
    {
        wxClipboardLocker locker;
        ASSERT_FALSE(!locker);
        wxTheClipboard->SetData(new wxTextDataObject("8/8/8/8/8/5K2/8/5k1R b - - 0 1"));
    }
    PressKey('V', wxMOD_CONTROL);
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(WideToNarrow(g_vShownBoxes[0].m_sText),
              "Operation failed:\nA FEN with Black to move cannot be pasted: problems are solved with White to move.");
    EXPECT_EQ(StartPlacement(), "4k3/8/8/8/8/8/8/4K2R");
    EXPECT_EQ(GetShownBoard(), GetCurrentProblem()->m_pStartChessboard);
    EXPECT_EQ(g_EditUndoStack.size(), undoBefore);

    g_nBoxAnswer = 7; // discard what the test changed
    CloseWindow();
    g_nBoxAnswer = 1;
}
