// A picture of the window's own board, pasted by Ctrl+V onto another problem, reads back to the
// position it shows: a problem of the sample file and positions with every figure of both
// colours on both square colours; the board seen from Black's side reads back turned round, as
// every picture is read with White at the bottom; a picture without a board changes nothing.
#include "window_test_support.h"

#include "board/chessboard.h"
#include "board/figures.h"
#include "problems/board_recognition.h"
#include "problems/chess_problem.h"
#include "ui/board_recognition.h"
#include "ui/figure_images.h"

#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dcmemory.h>

#include <array>
#include <string>

namespace {

using TFields = std::array<uint8_t, 64>;

TFields StartFields(const TChessProblem* problem)
{
    TFields fields;
    for (int i = 0; i < 64; ++i)
        fields[i] = problem->m_pStartChessboard->m_cFields[i] & ~FIGURE_BLOCKED;
    return fields;
}

std::string StartPlacement(const TChessProblem* problem)
{
    std::string text;
    problem->m_pStartChessboard->GetFEN(text, true);
    return text;
}

// The board area of the window as the screen shows it.
wxImage BoardPicture()
{
    return TakeScreenshot().GetSubImage(wxRect(BOARD_LEFT, BOARD_TOP, 8 * FIELD_SIZE, 8 * FIELD_SIZE));
}

void PutOnClipboard(wxDataObject* data)
{
    wxClipboardLocker locker;
    ASSERT_TRUE(!!locker);
    wxTheClipboard->SetData(data);
}

TChessProblem* ShowProblem(int key)
{
    PressKey(key, wxMOD_CONTROL);
    return GetCurrentProblem();
}

// A board drawn as the window draws it: its square colours and figure pictures.
wxImage DrawBoard(const TFields& fields)
{
    wxBitmap bitmap(8 * FIELD_SIZE, 8 * FIELD_SIZE, 24);
    {
        wxMemoryDC dc(bitmap);
        for (int field = 0; field < 64; ++field) {
            const wxRect cell(FIELD_SIZE * (field % 8), FIELD_SIZE * (7 - field / 8), FIELD_SIZE, FIELD_SIZE);
            const unsigned char* rgb = (field % 8 + field / 8) % 2 == 1 ? LIGHT_FIELD_RGB : DARK_FIELD_RGB;
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(wxColour(rgb[0], rgb[1], rgb[2])));
            dc.DrawRectangle(cell);
            if (fields[field])
                dc.DrawBitmap(FigureBitmap(fields[field], FIELD_SIZE), cell.x, cell.y, true);
        }
    }
    return bitmap.ConvertToImage();
}

} // namespace

TEST(BoardPicture, EveryFigureOnEveryFieldReadsBack)
{
    // Thirteen boards, each field holding the twelve figures and the empty field in turn (no
    // pawn on the first or last rank), and a sparser set of the same.
    constexpr uint8_t KINDS[13] = {0, WHITE_KING, WHITE_QUEEN, WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT, WHITE_PAWN,
                                   BLACK_KING, BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT, BLACK_PAWN};
    for (int every : {1, 5})
        for (int shift = 0; shift < 13; ++shift) {
            TFields fields{};
            for (int field = 0; field < 64; ++field) {
                const uint8_t figure = KINDS[(field + shift) % 13];
                const bool bEdgeRank = field < 8 || field >= 56;
                if ((field * 7 + shift) % every == 0 && !(bEdgeRank && (figure & FIGURE_TYPE_MASK) == FIGURE_PAWN))
                    fields[field] = figure;
            }
            const wxImage picture = DrawBoard(fields);
            TBoardRecognizer recognizer;
            ASSERT_TRUE(RecognizeBoardFromRGB(recognizer, picture.GetWidth(), picture.GetHeight(), picture.GetData()));
            for (int field = 0; field < 64; ++field)
                EXPECT_EQ(recognizer.m_cFields[field], fields[field]) << "every " << every << ", shift " << shift << ", field " << field;
        }
}

TEST(BoardPicture, TheWindowsOwnBoardReadsBack)
{
    g_vShownBoxes.clear();
    g_nBoxAnswer = 1;
    OpenWindow(NarrowToWide(TestDirectory() + "/sample_problems.cp"));
    ChooseMenuCommand(CMD_TOGGLE_SETUP_MODE); // accept the start position
    TChessProblem* const last = ShowProblem(WXK_END);
    TChessProblem* const first = ShowProblem(WXK_HOME);
    ASSERT_NE(first, last);

    // Every kind of figure of both colours stands on a light and on a dark square; the kings
    // change square colour between the two positions.
    constexpr const char* ALL_FIGURES = "kqqrrbbn/1npppppp/8/8/8/8/1NPPPPPP/KQQRRBBN";
    constexpr const char* ALL_FIGURES_MIRRORED = "nbbrrqqk/pppppp1n/8/8/8/8/PPPPPPN1/NBBRRQQK";
    const struct {
        const char* m_pPlacement; // null: the problem as the file has it
        bool m_bRotated;
    } ROWS[] = {{nullptr, false}, {ALL_FIGURES, false}, {ALL_FIGURES_MIRRORED, false}, {ALL_FIGURES, true}};
    for (std::size_t row = 0; row < std::size(ROWS); ++row) {
        SCOPED_TRACE(row);
        // The picture is taken of one problem and pasted onto the other.
        TChessProblem* const source = ShowProblem(row % 2 == 0 ? WXK_HOME : WXK_END);
        TChessProblem* const target = row % 2 == 0 ? last : first;
        if (ROWS[row].m_pPlacement) {
            PutOnClipboard(new wxTextDataObject(std::string(ROWS[row].m_pPlacement) + " w - - 0 1"));
            PressKey('V', wxMOD_CONTROL);
            ASSERT_EQ(StartPlacement(source), ROWS[row].m_pPlacement);
        }
        TFields expected = StartFields(source);
        if (ROWS[row].m_bRotated) {
            ChooseMenuCommand(CMD_ROTATE_BOARD_VIEW);
            ASSERT_TRUE(g_bBoardFlipped);
            for (int i = 0; i < 32; ++i)
                std::swap(expected[i], expected[63 - i]);
        }
        const wxImage picture = BoardPicture();
        if (ROWS[row].m_bRotated)
            ChooseMenuCommand(CMD_ROTATE_BOARD_VIEW);

        ASSERT_EQ(ShowProblem(row % 2 == 0 ? WXK_END : WXK_HOME), target);
        ASSERT_NE(StartFields(target), expected);
        PutOnClipboard(new wxBitmapDataObject(wxBitmap(picture)));
        g_vShownBoxes.clear();
        PressKey('V', wxMOD_CONTROL);
        EXPECT_TRUE(g_vShownBoxes.empty()) << WideToNarrow(g_vShownBoxes.empty() ? std::wstring() : g_vShownBoxes[0].m_sText);
        EXPECT_EQ(StartFields(target), expected) << StartPlacement(target);
        EXPECT_EQ(GetShownBoard(), target->m_pStartChessboard);
    }

    // A blank picture: the message, and the position stays.
    TChessProblem* const shown = GetCurrentProblem();
    const TFields before = StartFields(shown);
    wxImage blank(400, 400);
    blank.SetRGB(wxRect(0, 0, 400, 400), 255, 255, 255);
    PutOnClipboard(new wxBitmapDataObject(wxBitmap(blank)));
    g_vShownBoxes.clear();
    PressKey('V', wxMOD_CONTROL);
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"Image was not recognized properly");
    EXPECT_EQ(StartFields(shown), before);

    g_nBoxAnswer = 7; // the changed problems are not saved
    CloseWindow();
    g_nBoxAnswer = 1;
}

// The paste command refuses first; the picture reader's own refusal covers a solve that began
// between the two, in the language of the window like the command's.
TEST(BoardPicture, TheReadersRefusalWhileSolvingIsTheCommandsText)
{
    const std::string path = TestDirectory() + "/picture_while_solving.cp";
    WriteTextFile(path, "UTF-8\n1 #9\n{\n\tFEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n}\n");
    OpenWindow(NarrowToWide(path));
    PressKey(WXK_F5);
    ASSERT_TRUE(IsCurrentProblemBeingSolved());
    wxImage blank(400, 400);
    blank.SetRGB(wxRect(0, 0, 400, 400), 255, 255, 255);
    PutOnClipboard(new wxBitmapDataObject(wxBitmap(blank)));
    g_vShownBoxes.clear();
    EXPECT_EQ(PasteBoardPictureFromClipboard(), 0);
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"Analysis pending - position cannot be modified");
    EXPECT_EQ(g_vShownBoxes[0].m_sCaption, L"Information");
    EXPECT_EQ(StartPlacement(GetCurrentProblem()), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
    StopAllSolvingAndWait();
    CloseWindow();
}
