// Boards for tests of move making and legality: a root board with its own analysis context,
// random positions without blocked pawns, and en-passant set-ups.
#pragma once

#include "board/analysis_context.h"
#include "common/board_setup.h"

#include <memory>
#include <random>
#include <vector>

// A root board owning a context: the fields of `source`, recounted, with the given plies left.
inline std::unique_ptr<TChessboard> MakeRootBoard(const uint8_t* sourceFields, uint16_t pliesLeft)
{
    auto board = std::make_unique<TChessboard>(true);
    std::copy(sourceFields, sourceFields + 64, board->m_cFields);
    if (!board->TryRecountAndValidate(false))
        return nullptr;
    board->m_shPliesLeft = pliesLeft;
    board->m_shPliesAtRoot = pliesLeft;
    return board;
}

inline std::unique_ptr<TChessboard> MakeRootBoard(const std::string& text, uint16_t pliesLeft)
{
    auto source = MakeBoard(text);
    return MakeRootBoard(source->m_cFields, pliesLeft);
}

// Random positions whose pawns are all plain (blocked pawns have no moves in the generators).
inline std::vector<std::unique_ptr<TChessboard>> MakeRandomRootBoards(int count, unsigned seed, uint16_t pliesLeft)
{
    std::vector<std::unique_ptr<TChessboard>> boards;
    for (auto& random : MakeRandomBoards(count, seed)) {
        for (uint8_t& code : random->m_cFields)
            code &= static_cast<uint8_t>(~FIGURE_BLOCKED);
        if (auto board = MakeRootBoard(random->m_cFields, pliesLeft))
            boards.push_back(std::move(board));
    }
    return boards;
}

// Pretends the pawn of the side that just moved made its double step onto `to`, when the two
// fields behind it are empty: sets the last move and links a previous board (the generators
// offer en passant only on boards that have one).
inline bool SetDoubleStepLastMove(TChessboard& board, TChessboard& previous, int to)
{
    const uint8_t code = board.m_cFields[to];
    const int back = code == WHITE_PAWN ? -8 : code == BLACK_PAWN ? 8 : 0;
    if (!back || RankOf(to) != (code == WHITE_PAWN ? 3 : 4) || board.m_cFields[to + back] || board.m_cFields[to + 2 * back])
        return false;
    board.m_LastMove = TMove{static_cast<uint8_t>(to + 2 * back), static_cast<uint8_t>(to), 0, 0};
    board.m_pPrevious = &previous;
    return true;
}
