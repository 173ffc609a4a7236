// The set-up of the candidate-evaluation tests: a problem with a root board from a FEN, a line of
// moves played from it on the position stack, and the bytes a routine must leave as it found.
#pragma once

#include "heuristics/context_bytes.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

struct CandidateTest : ::testing::Test, TSearchSetup {
    TChessboard& Root(const std::string& fen, uint16_t plies)
    {
        SetUpFen(fen, plies);
        return root;
    }
    // The moves played alternately from the root (White first); the last board, or null when a
    // move is refused.
    TChessboard* Line(std::initializer_list<const char*> moves)
    {
        TChessboard* board = &root;
        bool bWhite = root.IsWhiteToMove();
        for (const char* move : moves) {
            board = bWhite ? White(*board, move) : Black(*board, move);
            if (!board)
                return nullptr;
            bWhite = !bWhite;
        }
        return board;
    }
};

inline std::vector<unsigned char> BoardBytes(const TChessboard& board)
{
    std::vector<unsigned char> bytes(sizeof(TChessboard));
    std::memcpy(bytes.data(), static_cast<const void*>(&board), sizeof(TChessboard));
    return bytes;
}
