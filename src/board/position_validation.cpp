// Rebuilding a position's derived data from its fields, and the faults that would break the
// engine.
#include "board/chess_exception.h"
#include "board/chessboard.h"
#include "board/tables.h"

#include <algorithm>

namespace {

constexpr const char* PAWN_ON_EDGE_RANK = "Pawns cannot occupy 1st nor 8th line of the chessboard.";
constexpr const char* ILLEGAL_KINGS = "Illegal number of kings.";
constexpr const char* BOTH_KINGS_ATTACKED = "Both kings attacked.";

void StoreBlackKingEdgeDistance(TChessboard& board)
{
    const int distance = std::min(EDGE_DISTANCE[board.m_cBlackKingFile & 7], EDGE_DISTANCE[board.m_cBlackKingRank & 7]);
    board.m_shState = static_cast<uint16_t>((board.m_shState & ~STATE_EDGE_DISTANCE) | (distance << STATE_EDGE_DISTANCE_SHIFT));
}

// Enters a white rook, bishop, knight or queen into its list while the lists are exact.
void ListWhiteFigure(TChessboard& board, uint8_t code, uint8_t field)
{
    uint8_t* counts = board.m_cFigureCounts;
    switch (code) {
    case WHITE_QUEEN:
        if (counts[COUNT_WHITE_QUEENS] >= 1)
            board.m_bWhiteFigureListsValid = 0;
        else
            board.m_cWhiteQueen = field;
        break;
    case WHITE_ROOK:
        if (counts[COUNT_WHITE_ROOKS] >= 2)
            board.m_bWhiteFigureListsValid = 0;
        else
            board.m_cWhiteRooks[counts[COUNT_WHITE_ROOKS]] = field;
        break;
    case WHITE_KNIGHT:
        if (counts[COUNT_WHITE_KNIGHTS] >= 2)
            board.m_bWhiteFigureListsValid = 0;
        else
            board.m_cWhiteKnights[counts[COUNT_WHITE_KNIGHTS]] = field;
        break;
    case WHITE_BISHOP:
        // Two listed bishops must stand on fields of different colours.
        if (counts[COUNT_WHITE_BISHOPS] >= 2 ||
            (counts[COUNT_WHITE_BISHOPS] == 1 && FieldColour(field) == FieldColour(board.m_cWhiteBishops[0])))
            board.m_bWhiteFigureListsValid = 0;
        else
            board.m_cWhiteBishops[counts[COUNT_WHITE_BISHOPS]] = field;
        break;
    default:
        break;
    }
}

bool IsFigureCode(uint8_t code)
{
    const uint8_t type = code & FIGURE_TYPE_MASK;
    const uint8_t colour = code & (FIGURE_WHITE | FIGURE_BLACK | FIGURE_BLOCKED);
    return (colour == FIGURE_WHITE || colour == FIGURE_BLACK) &&
           (type == FIGURE_KING || type == FIGURE_PAWN || type == FIGURE_BISHOP || type == FIGURE_ROOK ||
            type == FIGURE_QUEEN || type == FIGURE_KNIGHT);
}

// The steps of both forms; the message of the first fault, or null.
const char* Recount(TChessboard& board, bool bResetHeuristics)
{
    for (uint8_t& count : board.m_cFigureCounts)
        count = 0;
    board.m_bWhiteFigureListsValid = 1;

    int whiteKings = 0, blackKings = 0;
    for (int field = 0; field < 64; ++field) {
        const uint8_t code = board.m_cFields[field];
        // Anything but the twelve figure codes, blocked pawns included, is passed over.
        if (!IsFigureCode(code))
            continue;
        const int file = FileOf(field), rank = RankOf(field);
        if (code == WHITE_KING) {
            board.m_cWhiteKingFile = static_cast<int8_t>(file);
            board.m_cWhiteKingRank = static_cast<int8_t>(rank);
            ++whiteKings;
            continue;
        }
        if (code == BLACK_KING) {
            board.m_cBlackKingFile = static_cast<int8_t>(file);
            board.m_cBlackKingRank = static_cast<int8_t>(rank);
            ++blackKings;
            continue;
        }
        if ((code & FIGURE_TYPE_MASK) == FIGURE_PAWN && (rank == 0 || rank == 7))
            return PAWN_ON_EDGE_RANK;
        if (board.m_bWhiteFigureListsValid)
            ListWhiteFigure(board, code, static_cast<uint8_t>(field));
        board.m_cFigureCounts[FigureCountIndex(code)]++;
    }
    if (whiteKings != 1 || blackKings != 1)
        return ILLEGAL_KINGS;

    board.m_cWhiteKingCheck = board.ListBlackAttackersOfField(board.m_cWhiteKingFile, board.m_cWhiteKingRank, nullptr, nullptr);
    board.m_cBlackKingCheck = board.ListWhiteAttackersOfField(board.m_cBlackKingFile, board.m_cBlackKingRank, nullptr, nullptr);
    StoreBlackKingEdgeDistance(board);
    board.m_cCaptures &= static_cast<uint8_t>(~(CAPTURES_BY_BLACK | CAPTURES_BY_WHITE));
    if (board.m_cWhiteKingCheck != -1 && board.m_cBlackKingCheck != -1)
        return BOTH_KINGS_ATTACKED;

    if (bResetHeuristics) {
        board.m_shNodeFlags = 0;
        board.m_nSpecialHeuristics = 0;
    }
    return nullptr;
}

} // namespace

bool TChessboard::RecountAndValidate(bool bResetHeuristics)
{
    if (const char* fault = Recount(*this, bResetHeuristics))
        throw ChessException(fault);
    return true;
}

bool TChessboard::TryRecountAndValidate(bool bResetHeuristics)
{
    return Recount(*this, bResetHeuristics) == nullptr;
}

bool TChessboard::UpdateCheckStates()
{
    m_cWhiteKingCheck = ListBlackAttackersOfField(m_cWhiteKingFile, m_cWhiteKingRank, nullptr, nullptr);
    m_cBlackKingCheck = ListWhiteAttackersOfField(m_cBlackKingFile, m_cBlackKingRank, nullptr, nullptr);
    if (m_cWhiteKingCheck == -1 && m_cBlackKingCheck == -1)
        return false;
    StoreBlackKingEdgeDistance(*this);
    return true;
}
