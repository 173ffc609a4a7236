// Rebuilding a position's derived data from its fields, and the faults that would break the
// engine.
#include "board/chess_exception.h"
#include "board/chessboard.h"
#include "board/tables.h"

#include <algorithm>
#include <string>

namespace {

constexpr const char* PAWN_ON_EDGE_RANK = "Pawns cannot occupy 1st nor 8th line of the chessboard.";
constexpr const char* ILLEGAL_KINGS = "Illegal number of kings.";
constexpr const char* BOTH_KINGS_ATTACKED = "Both kings attacked.";
constexpr const char* TOO_MANY_WHITE_MOVES = "Too many white figures: White could have more than 248 moves.";
constexpr const char* TOO_MANY_BLACK_MOVES = "Too many black figures: Black could have more than 248 moves.";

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

// The most moves `count` line figures can have together: each stands on its own field, and a
// field's ring (0 at the edge, 3 in the centre) gives a queen 21 + 2 x ring moves on an empty
// board, a bishop 7 + 2 x ring.
int MostLineFigureMoves(int count, int edgeMoves)
{
    static const int FIELDS_OF_RING[4] = {28, 20, 12, 4};
    int total = 0;
    for (int ring = 3; ring >= 0 && count > 0; --ring) {
        const int here = std::min(count, FIELDS_OF_RING[ring]);
        total += here * (edgeMoves + 2 * ring);
        count -= here;
    }
    return total;
}

// Whether no position the side reaches within `moves` moves of its own gives it more moves than
// a move list holds. Material a game can produce never gives more than 218 moves; beyond that,
// each figure counts with the most it can have anywhere, a pawn that may promote as a queen.
bool FitsInMoveList(const uint8_t* counts, int colour, int moves)
{
    const int queens = counts[COUNT_WHITE_QUEENS + colour], rooks = counts[COUNT_WHITE_ROOKS + colour];
    const int bishops = counts[COUNT_WHITE_BISHOPS + colour], knights = counts[COUNT_WHITE_KNIGHTS + colour];
    const int pawns = counts[COUNT_WHITE_PAWNS + colour];
    const int promoted = std::max(queens - 1, 0) + std::max(rooks - 2, 0) + std::max(bishops - 2, 0) + std::max(knights - 2, 0);
    if (pawns + promoted <= 8)
        return true;
    const int promoting = std::min(pawns, moves);
    const int most = 8 + 2 + MostLineFigureMoves(queens + promoting, 21) + 14 * rooks + MostLineFigureMoves(bishops, 7) +
                     8 * knights + 12 * (pawns - promoting);
    return most <= MAX_MOVES;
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
        // A blocked pawn is counted as a pawn of its colour, as every routine that lifts, places
        // or takes one keeps it; it is checked no further.
        if (code == WHITE_BLOCKED_PAWN || code == BLACK_BLOCKED_PAWN) {
            board.m_cFigureCounts[FigureCountIndex(code)]++;
            continue;
        }
        // Anything else but the twelve figure codes is passed over.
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

void TChessboard::ValidateMaterialForMoveLists() const
{
    // The side to move plays the odd plies of the task.
    const int plies = m_shPliesAtRoot;
    const int ownMoves = (plies + 1) / 2, otherMoves = plies / 2;
    const bool bWhite = IsWhiteToMove();
    if (!FitsInMoveList(m_cFigureCounts, 0, bWhite ? ownMoves : otherMoves))
        throw ChessException(TOO_MANY_WHITE_MOVES);
    if (!FitsInMoveList(m_cFigureCounts, 1, bWhite ? otherMoves : ownMoves))
        throw ChessException(TOO_MANY_BLACK_MOVES);
}

void TChessboard::ValidatePawnCounts() const
{
    for (int colour = 0; colour < 2; ++colour) {
        const int pawns = m_cFigureCounts[COUNT_WHITE_PAWNS + colour];
        if (pawns > 8)
            throw ChessException(std::string(colour ? "Black" : "White") + " has " + std::to_string(pawns) +
                                 " pawns: at most 8 are possible.");
    }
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
