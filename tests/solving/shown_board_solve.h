// A solve of the shown board as the window runs it: English texts, short pauses while a found move
// is shown, and afterwards no shown board and the problem no longer marked as solving.
#pragma once

#include "platform/program_options.h"
#include "search/search_setup.h"
#include "solving/shown_board.h"
#include "solving/solving_bookkeeping.h"
#include "solving/solving_window.h"

#include <gtest/gtest.h>

#include <cstdint>

struct TShownBoardSolve : ::testing::Test, TSearchSetup {
    explicit TShownBoardSolve(uint32_t number) : m_nNumber(number)
    {
        g_ProgramOptions.LanguageId = 1;
        g_bRegressionRequested = true;
        problem.m_nNumber = number;
    }
    ~TShownBoardSolve() override
    {
        g_pDisplayedChessboard = nullptr;
        g_bRegressionRequested = false;
        SetProblemSolving(false, m_nNumber);
    }
    const uint32_t m_nNumber;
};
