// The status text after the last ply of the stipulation when White has not mated: "Last move, no
// mate. " and, with the black king in check, Black's legal answers in long notation.
#include "board/chessboard.h"
#include "board/text.h"
#include "board/text_utils.h"

void TChessboard::DescribeDefences(std::wstring& out)
{
    out.clear();
    if (m_shPliesLeft != 0)
        return;
    out = SelectTextByLanguage(L"Ostatni ruch, brak mata. ", L"Last move, no mate. ", L"Останній хід, без мату. ");
    if (m_cBlackKingCheck < 0)
        return;
    TMove answers[MAX_MOVES];
    uint8_t count = GenerateBlackCheckReplies(answers);
    count = RemoveIllegalBlackMoves(answers, count);
    out += count == 1 ? SelectTextByLanguage(L"Obrona: ", L"Defence: ", L"Оборони: ")
                      : SelectTextByLanguage(L"Obrony: ", L"Defences: ", L"Оборону: ");
    for (uint8_t i = 0; i < count; ++i) {
        const TMove& move = answers[i];
        const uint8_t figure = m_cFields[move.m_cFrom];
        // A black pawn changing its file takes, en passant included.
        const bool bCapture = m_cFields[move.m_cTo] != 0 ||
                              ((figure & FIGURE_TYPE_MASK) == FIGURE_PAWN && FileOf(move.m_cFrom) != FileOf(move.m_cTo));
        char text[MOVE_TEXT_SIZE + 1];
        Move2String(move, text, figure, bCapture);
        if (i != 0)
            out += L", ";
        out += NarrowToWide(text);
    }
}
