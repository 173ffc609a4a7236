// Boards for the move-text tests: the initial position and positions from a short text, each a
// root board with its own analysis context.
#pragma once

#include "board/play_moves.h"
#include "common/search_boards.h"
#include "solving/shown_board.h"

#include <cstring>
#include <memory>
#include <string>

inline std::unique_ptr<TChessboard> MakeInitialBoard(uint16_t pliesLeft)
{
    auto board = std::make_unique<TChessboard>(true);
    board->SetStandardInitialPosition();
    board->RecountAndValidate(true);
    board->m_shPliesLeft = board->m_shPliesAtRoot = pliesLeft;
    return board;
}

// The board after a line of moves, or null; the line's boards stay in the root's stack.
inline TChessboard* Play(TChessboard& board, const char* line) { return PlayMovesFromText(board, line); }

// The fields as a text like the set-up text ("Ke1 ke8 Pe2"), in field order.
inline std::string FieldsText(const TChessboard& board)
{
    static const char letters[] = "KQRBNPkqrbnp";
    static const uint8_t codes[] = {WHITE_KING, WHITE_QUEEN, WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT, WHITE_PAWN,
                                    BLACK_KING, BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT, BLACK_PAWN};
    std::string text;
    for (int field = 0; field < 64; ++field)
        for (int i = 0; i < 12; ++i)
            if (board.m_cFields[field] == codes[i]) {
                if (!text.empty())
                    text += ' ';
                text += {letters[i], static_cast<char>('a' + FileOf(field)), static_cast<char>('1' + RankOf(field))};
            }
    return text;
}

inline bool SameFields(const TChessboard& a, const TChessboard& b) { return std::memcmp(a.m_cFields, b.m_cFields, 64) == 0; }
