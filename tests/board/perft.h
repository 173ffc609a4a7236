// Perft: counting the leaf positions of every legal line to a fixed depth, with the move
// generators of both sides and the user-interface make-move copies. Shared by the perft test and
// the move-generation benchmark.
#pragma once

#include "board/chessboard.h"

#include <cstdint>
#include <memory>
#include <string>

namespace perft {

// A root board from a FEN: placement, side to move and the en-passant field; castling rights
// follow from kings and rooks standing at home on the root. Null on a placement it cannot read.
struct TPerftRoot {
    std::unique_ptr<TChessboard> m_pBoard;
    std::unique_ptr<TChessboard> m_pBeforeDoubleStep; // the previous board an en-passant field needs
};

inline TPerftRoot ReadFen(const std::string& fen, int depth)
{
    TPerftRoot root;
    root.m_pBoard = std::make_unique<TChessboard>(true);
    TChessboard& board = *root.m_pBoard;
    const std::string letters = "KQRBNPkqrbnp";
    const uint8_t codes[] = {WHITE_KING, WHITE_QUEEN, WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT, WHITE_PAWN,
                             BLACK_KING, BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT, BLACK_PAWN};
    int file = 0, rank = 7;
    size_t i = 0;
    for (; i < fen.size() && fen[i] != ' '; ++i) {
        const char c = fen[i];
        if (c == '/') {
            --rank;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
        } else {
            const size_t type = letters.find(c);
            if (type == std::string::npos || file > 7 || rank < 0)
                return {};
            board.m_cFields[FieldOf(file++, rank)] = codes[type];
        }
    }
    const bool bBlackToMove = i + 1 < fen.size() && fen[i + 1] == 'b';
    // Enough plies for the depth, odd with White to move.
    board.m_shPliesLeft = board.m_shPliesAtRoot = static_cast<uint16_t>(2 * depth + (bBlackToMove ? 2 : 1));
    if (!board.TryRecountAndValidate(false))
        return {};
    // The en-passant field names the double step that was just made.
    const size_t castling = fen.find(' ', i + 1);
    const size_t enPassant = castling == std::string::npos ? std::string::npos : fen.find(' ', castling + 1);
    if (enPassant != std::string::npos && enPassant + 2 < fen.size() && fen[enPassant + 1] != '-') {
        const int epFile = fen[enPassant + 1] - 'a', epRank = fen[enPassant + 2] - '1';
        const int to = FieldOf(epFile, epRank == 2 ? 3 : 4), from = FieldOf(epFile, epRank == 2 ? 1 : 6);
        board.m_LastMove = TMove{static_cast<uint8_t>(from), static_cast<uint8_t>(to), 0, 0};
        root.m_pBeforeDoubleStep = std::make_unique<TChessboard>();
        board.m_pPrevious = root.m_pBeforeDoubleStep.get();
    }
    return root;
}

// The moves of the side to move as the generators give them (the check replies when in check),
// not yet tested for legality; their count.
inline int GenerateSideToMoveMoves(const TChessboard& board, TMove* moves)
{
    int count = 0;
    const bool bWhite = board.IsWhiteToMove();
    if (bWhite && board.m_cWhiteKingCheck != -1)
        return board.GenerateWhiteCheckReplies(moves);
    if (!bWhite && board.m_cBlackKingCheck != -1)
        return board.GenerateBlackCheckReplies(moves);
    for (int s = 0; s < 64 && count < MAX_MOVES - 32; ++s) {
        const uint8_t code = board.m_cFields[s];
        if (bWhite && (code & FIGURE_WHITE))
            count += board.GenerateWhiteFigureMoves(static_cast<uint8_t>(s), moves + count);
        else if (!bWhite && (code & FIGURE_BLACK))
            count += board.GenerateBlackFigureMoves(static_cast<uint8_t>(s), moves + count);
    }
    return count;
}

// Leaf positions depth plies below the board.
inline uint64_t Perft(TChessboard& board, int depth)
{
    TMove moves[MAX_MOVES];
    const int count = GenerateSideToMoveMoves(board, moves);
    const bool bWhite = board.IsWhiteToMove();
    uint64_t nodes = 0;
    for (int i = 0; i < count; ++i) {
        TChessboard* slot = board.CopyToNextSlot();
        TMove move = moves[i];
        const bool bMade = bWhite ? slot->MakeWhiteMove<true>(move) : slot->MakeBlackMove<false, true>(move) != 0;
        if (bMade)
            nodes += depth > 1 ? Perft(*slot, depth - 1) : 1;
    }
    return nodes;
}

} // namespace perft
