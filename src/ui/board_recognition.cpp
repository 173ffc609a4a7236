// The window side of reading a board picture: the clipboard bitmap as a wxImage, then the
// recognizer's pixels, then the start position after its checks.
#include "ui/board_recognition.h"

#include "board/chess_exception.h"
#include "board/chessboard.h"
#include "board/figures.h"
#include "board/text_utils.h"
#include "problems/board_recognition.h"
#include "problems/chess_problem.h"
#include "ui/clipboard.h"
#include "ui/main_window.h"
#include "ui/window_state.h"

#include <wx/bitmap.h>
#include <wx/clipbrd.h>
#include <wx/image.h>

#include <cstring>

namespace {

void Inform(const std::wstring& text)
{
    ShowWindowMessageBox(text, InformationCaption(), MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
}

// The reason the recognised fields cannot be a start position; empty when they can.
std::wstring RefusalOfFields(const TChessboard& start, const uint8_t fields[64])
{
    TChessboard scratch(start);
    std::memcpy(scratch.m_cFields, fields, 64);
    try {
        scratch.RecountAndValidate(true);
        scratch.ValidateMaterialForMoveLists();
        scratch.ValidatePawnCounts();
    } catch (const ChessException& e) {
        return Tr(L"Nieprawidłowa pozycja: ", L"Invalid position: ", L"Неправильна позиція: ") + NarrowToWide(e.what());
    } catch (...) {
        return Tr(L"Nieprawidłowa pozycja", L"Invalid position", L"Неправильна позиція");
    }
    if (scratch.m_cBlackKingFile >= 0 && scratch.IsFieldAttackedByWhite(scratch.m_cBlackKingFile, scratch.m_cBlackKingRank))
        return Tr(L"Nieprawidłowa pozycja: Czarny król nie może być szachowany w pozycji wyjściowej.",
                  L"Invalid position: Black king cannot be checked in starting position.",
                  L"Неправильна позиція: Чорному королю не можна давати шах у початковій позиції.");
    return std::wstring();
}

} // namespace

bool RecognizeBoardFromImage(const wxImage& image, TChessProblem* problem)
{
    if (!problem || !problem->m_pStartChessboard)
        return false;
    if (!image.IsOk() || !image.GetData()) {
        Inform(Tr(L"Obraz nie został poprawnie rozpoznany", L"Image was not recognized properly", L"Зображення не розпізнано належним чином"));
        return false;
    }
    TBoardRecognizer recognizer;
    if (!RecognizeBoardFromRGB(recognizer, image.GetWidth(), image.GetHeight(), image.GetData())) {
        Inform(Tr(L"Obraz nie został poprawnie rozpoznany", L"Image was not recognized properly", L"Зображення не розпізнано належним чином"));
        return false;
    }
    // A picture that reads as no legal start position leaves the problem as it was.
    TChessboard& start = *problem->m_pStartChessboard;
    const std::wstring refusal = RefusalOfFields(start, recognizer.m_cFields);
    if (!refusal.empty()) {
        Inform(refusal);
        return false;
    }
    // The paste recorded the undo step before it read the clipboard.
    std::memcpy(start.m_cFields, recognizer.m_cFields, 64);
    start.RecountAndValidate(true);
    return true;
}

bool RecognizeBoardFromBitmap(const wxBitmap& bitmap, TChessProblem* problem)
{
    if (!bitmap.IsOk())
        return false;
    // The toolkit hands clipboard pictures over as 24-bit (no alpha) or 32-bit pixels; anything
    // shallower is a palette or 16-bit picture that is not read.
    if (bitmap.GetDepth() < 24) {
        Inform(Tr(L"Program nie obsługuje tego formatu", L"Program is unable handle this format", L"Програма не підтримує цей формат"));
        return false;
    }
    return RecognizeBoardFromImage(bitmap.ConvertToImage(), problem);
}

int PasteBoardPictureFromClipboard()
{
    wxBitmap bitmap;
    {
        wxClipboardLocker locker;
        if (!locker || !wxTheClipboard->IsSupported(wxDF_BITMAP))
            return -1;
        wxBitmapDataObject data;
        if (!wxTheClipboard->GetData(data))
            return -1;
        bitmap = data.GetBitmap();
    }
    TChessProblem* problem = GetCurrentProblem();
    if (!problem || !problem->m_pStartChessboard)
        return 0;
    // A solve reads the start position: it is not replaced meanwhile.
    if (IsCurrentProblemBeingSolved()) {
        Inform(AnalysisPendingText());
        return 0;
    }
    TakeBackAllMoves(true, true);
    const bool bRead = RecognizeBoardFromBitmap(bitmap, problem);
    if (bRead)
        ShowChessboardInWindow(problem->m_pStartChessboard, true, false);
    InvalidateMainWindow();
    return bRead ? 1 : 0;
}
