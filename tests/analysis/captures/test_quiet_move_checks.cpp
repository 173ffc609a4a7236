// The material probes' check test for quiet moves: the same answer as DoesWhiteMoveGiveCheck.
#include "analysis/captures/quiet_move_checks.h"
#include "board/chessboard.h"
#include "common/board_setup.h"
#include "common/real_boards.h"

#include <gtest/gtest.h>

TEST(QuietMoveChecks, AgreeWithTheRoutine)
{
    // Every white figure's step onto every empty field, legal or not, castling steps of the
    // king included: the rays' answer must be the routine's, including where the routine does
    // not lift the mover.
    auto boards = MakeRandomAndRealBoards(600, 9107u);
    boards.push_back(MakeBoard("Ke1 Rh1 Ra1 ke8"));
    boards.push_back(MakeBoard("Kb1 Qa1 Bc3 Nd4 kh8"));   // a battery behind a knight and a bishop
    boards.push_back(MakeBoard("Ka1 Re1 Re4 Bb2 ke8 pd5")); // a rook before its twin on the king's file
    int checks = 0, asked = 0;
    for (const auto& board : boards) {
        TChessboard& b = *board;
        const TQuietMoveChecks rays(b);
        for (uint8_t from = 0; from < 64; ++from) {
            const uint8_t code = b.m_cFields[from];
            if (!(code & FIGURE_WHITE) || (code & FIGURE_TYPE_MASK) == FIGURE_PAWN)
                continue;
            for (uint8_t to = 0; to < 64; ++to) {
                if (b.m_cFields[to])
                    continue;
                const TMove move{from, to, 0, 0};
                const bool bCheck = b.DoesWhiteMoveGiveCheck(move);
                EXPECT_EQ(rays.GivesCheck(b, move), bCheck) << int{from} << "-" << int{to} << " " << BoardText(b);
                checks += bCheck;
                ++asked;
            }
        }
    }
    EXPECT_GT(checks, 3000);
    EXPECT_GT(asked, 100000);
}
