// The note after a move made by hand on the board: a mate is named only when it is a model or an
// ideal mate.
#include "window_test_support.h"

#include "board/locks.h"
#include "board/text_utils.h"
#include "solving/shown_board.h"
#include "solving/solution_texts.h"

#include <gtest/gtest.h>

TEST(BoardMoveNotes, APlainMateByHandLeavesTheStatusTextEmpty)
{
    const std::string path = TestDirectory() + "/move_notes.cp";
    // Qf7-g7 mates; h7 is guarded by queen and king at once, so it is no model mate.
    WriteTextFile(path, "UTF-8\n\n\n1 #2\n{\n\tFEN: 7k/5Q2/6K1/8/8/8/8/8\n}\n");
    OpenWindow(NarrowToWide(path));
    ClickInWindow(SET_UP_TOOL);
    constexpr int F7 = 53, G7 = 54;
    SetStatusText(L"before the move");
    DragInWindow(FieldCentre(F7), FieldCentre(G7));
    ASSERT_TRUE(PumpUntil(
        [] {
            CCriticalSectionGuard display(g_csDisplay);
            const TChessboard* shown = g_pDisplayedChessboard;
            return shown && shown->m_shPliesAtRoot != shown->m_shPliesLeft;
        },
        5000));
    PumpFor(200);
    EXPECT_EQ(GetStatusText(), std::wstring());
    CloseWindow();
}
