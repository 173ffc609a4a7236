// The search set-up of the probe tests: a problem with a root board from a FEN, and the
// exhaustive search that confirms a probe's mate.
#pragma once

#include "common/search_boards.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

struct ProbeTest : ::testing::Test, TSearchSetup {
    // The root from the FEN with the given plies left (odd: White to move).
    TChessboard& Root(const std::string& fen, uint16_t plies)
    {
        SetUpFen(fen, plies);
        return root;
    }
    // White to move: the exhaustive search mates within the board's plies left.
    static bool IsMate(TChessboard& board) { return FindMate(&board, false) == RESULT_MATE; }
};
