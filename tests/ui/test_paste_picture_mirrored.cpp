// A picture of a board pasted by "paste mirrored" gives the mirrored position, with the castling
// note where the mirror changes the castlings, as a mirrored FEN does; the whole picture paste is
// one edit that a single Ctrl+Z takes back.
#include "window_test_support.h"

#include "board/chessboard.h"
#include "problems/chess_problem.h"
#include "ui/main_window.h"
#include "ui/menu_commands.h"

#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include <string>

namespace {

std::string StartPlacement()
{
    std::string text;
    GetCurrentProblem()->m_pStartChessboard->GetFEN(text, true);
    return text;
}

void PutOnClipboard(wxDataObject* data)
{
    wxClipboardLocker locker;
    ASSERT_TRUE(!!locker);
    wxTheClipboard->SetData(data);
}

wxImage BoardPicture()
{
    return TakeScreenshot().GetSubImage(wxRect(BOARD_LEFT, BOARD_TOP, 8 * FIELD_SIZE, 8 * FIELD_SIZE));
}

} // namespace

TEST(PastePictureMirrored, GivesTheMirroredPositionInOneEdit)
{
    g_vShownBoxes.clear();
    g_nBoxAnswer = 1;
    OpenWindow(NarrowToWide(TestDirectory() + "/sample_problems.cp"));
    ChooseMenuCommand(CMD_TOGGLE_SETUP_MODE); // accept the start position

    const struct {
        const char* m_pPlacement;
        const char* m_pMirrored;
        const wchar_t* m_pNote; // null: none
    } ROWS[] = {
        {"k7/8/8/8/8/8/PP6/K5R1", "7k/8/8/8/8/8/6PP/1R5K", nullptr},
        // The rook on a1 and the king on e1 could castle; on h1 and d1 they cannot.
        {"4k3/8/8/8/8/8/8/R3K3", "3k4/8/8/8/8/8/8/3K3R", L"Note: in mirror position possiblities of castling are changed"},
    };
    for (const auto& row : ROWS) {
        SCOPED_TRACE(row.m_pPlacement);
        PutOnClipboard(new wxTextDataObject(std::string(row.m_pPlacement) + " w - - 0 1"));
        PressKey('V', wxMOD_CONTROL);
        ASSERT_EQ(StartPlacement(), row.m_pPlacement);
        const wxImage picture = BoardPicture();

        PutOnClipboard(new wxBitmapDataObject(wxBitmap(picture)));
        const size_t undoBefore = g_EditUndoStack.size();
        g_vShownBoxes.clear();
        ASSERT_TRUE(ChooseMenuCommand(CMD_PASTE_MIRRORED));
        EXPECT_EQ(StartPlacement(), row.m_pMirrored);
        if (row.m_pNote) {
            ASSERT_EQ(g_vShownBoxes.size(), 1u);
            EXPECT_EQ(g_vShownBoxes[0].m_sText, row.m_pNote);
        } else {
            EXPECT_TRUE(g_vShownBoxes.empty()) << WideToNarrow(g_vShownBoxes.empty() ? std::wstring() : g_vShownBoxes[0].m_sText);
        }
        EXPECT_EQ(g_EditUndoStack.size(), undoBefore + 1);

        PressKey('Z', wxMOD_CONTROL);
        EXPECT_EQ(StartPlacement(), row.m_pPlacement);
        EXPECT_EQ(g_EditUndoStack.size(), undoBefore);
    }

    g_nBoxAnswer = 7; // the changed problem is not saved
    CloseWindow();
    g_nBoxAnswer = 1;
}
