// The black king's zone pressure, counted figure by figure, against the sum over the attacker
// lists of every zone field.
#include "board/chessboard.h"
#include "board/geometry.h"
#include "common/board_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

uint16_t ZonePressureByLists(TChessboard& board)
{
    int score = board.CountSafeWhiteMoves(255);
    const int kf = board.m_cBlackKingFile, kr = board.m_cBlackKingRank;
    for (int df = -2; df <= 2; ++df)
        for (int dr = -2; dr <= 2; ++dr) {
            const int f = kf + df, r = kr + dr;
            if ((!df && !dr) || !IsOnBoard(f, r))
                continue;
            uint8_t white[32], black[32];
            if (std::max(std::abs(df), std::abs(dr)) == 2) {
                score += board.ListWhiteAttackersOfFieldInclKing(f, r, white);
                score -= board.ListBlackAttackersOfFieldLegal(f, r, black);
                continue;
            }
            const uint8_t w = board.ListWhiteAttackersWithPinFlags(f, r, white);
            const uint8_t b = board.ListBlackAttackersOfFieldWithXRays(f, r, black);
            for (uint8_t i = 0; i < w; ++i)
                score += white[i] >= 64 ? 1 : (board.m_cFields[white[i]] == WHITE_QUEEN ? 3 : 2);
            if ((board.m_cFields[FieldOf(f, r)] & FIGURE_BLACK) && w >= 2 && b == 0)
                score += 1;
            for (uint8_t i = 0; i < b; ++i)
                score -= black[i] < 64 ? 2 : 1;
        }
    return static_cast<uint16_t>(score);
}

} // namespace

TEST(KingZonePressure, MatchesTheAttackerListsOnRandomBoards)
{
    const auto boards = MakeRandomBoards(4000, 5417u);
    int index = 0;
    for (const auto& board : boards) {
        // Every other board without the White figure lists: the knights come from the fields then.
        if (index++ % 2)
            board->m_bWhiteFigureListsValid = 0;
        const uint16_t expected = ZonePressureByLists(*board);
        EXPECT_EQ(board->GetBlackKingZonePressure(), expected) << "board " << index;
    }
}
