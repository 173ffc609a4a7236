// Putting figures on the board with their derived data, and the white figure lists.
#include "board/chessboard.h"
#include "board/field_words.h"

#include <bit>
#include <cassert>

void TChessboard::PlaceFigure(uint8_t field, uint8_t code)
{
    assert(field < 64);
    m_cFields[field] = code;

    // Lists are filled only while they can be exact; a figure beyond them is counted but not
    // listed, and the valid flag is the caller's business.
    auto placeListed = [&](uint8_t* list, int countIndex) {
        uint8_t& count = m_cFigureCounts[countIndex];
        if (count < 2 && m_bWhiteFigureListsValid)
            list[count] = field;
        ++count;
    };

    switch (code) {
    case WHITE_KING:
        m_cWhiteKingFile = static_cast<int8_t>(FileOf(field));
        m_cWhiteKingRank = static_cast<int8_t>(RankOf(field));
        break;
    case BLACK_KING:
        m_cBlackKingFile = static_cast<int8_t>(FileOf(field));
        m_cBlackKingRank = static_cast<int8_t>(RankOf(field));
        break;
    case WHITE_QUEEN:
        if (m_cFigureCounts[COUNT_WHITE_QUEENS] == 0 && m_bWhiteFigureListsValid)
            m_cWhiteQueen = field;
        ++m_cFigureCounts[COUNT_WHITE_QUEENS];
        break;
    case WHITE_ROOK: placeListed(m_cWhiteRooks, COUNT_WHITE_ROOKS); break;
    case WHITE_BISHOP: placeListed(m_cWhiteBishops, COUNT_WHITE_BISHOPS); break;
    case WHITE_KNIGHT: placeListed(m_cWhiteKnights, COUNT_WHITE_KNIGHTS); break;
    // A blocked pawn is counted as a pawn of its colour, as the recount and LiftFigure count it.
    case WHITE_PAWN:
    case WHITE_BLOCKED_PAWN:
    case BLACK_PAWN:
    case BLACK_BLOCKED_PAWN:
    case BLACK_BISHOP:
    case BLACK_ROOK:
    case BLACK_QUEEN:
    case BLACK_KNIGHT: ++m_cFigureCounts[FigureCountIndex(code)]; break;
    default: break;
    }
}

void TChessboard::RebuildWhiteFigureLists()
{
    constexpr uint8_t NONE = 255;
    // The lowest field of a bit set, NONE for the empty set.
    auto lowest = [](uint64_t fields) -> uint8_t { return fields != 0 ? static_cast<uint8_t>(std::countr_zero(fields)) : NONE; };
    // Kinds without a figure keep their old entries. The figures of a kind come as one bit set,
    // lowest first: the first two in field order, as a walk over the fields would find them.
    auto rebuild = [&](uint8_t* list, uint8_t code, int countIndex) {
        if (m_cFigureCounts[countIndex] == 0)
            return;
        const uint64_t fields = FieldsWithCode(m_cFields, code);
        list[0] = lowest(fields);
        if (m_cFigureCounts[countIndex] > 1)
            list[1] = lowest(fields & (fields - 1));
    };
    if (m_cFigureCounts[COUNT_WHITE_QUEENS] != 0)
        m_cWhiteQueen = lowest(FieldsWithCode(m_cFields, WHITE_QUEEN));
    rebuild(m_cWhiteRooks, WHITE_ROOK, COUNT_WHITE_ROOKS);
    rebuild(m_cWhiteBishops, WHITE_BISHOP, COUNT_WHITE_BISHOPS);
    rebuild(m_cWhiteKnights, WHITE_KNIGHT, COUNT_WHITE_KNIGHTS);
    m_bWhiteFigureListsValid = 1;
}
