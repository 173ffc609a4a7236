// The moved figure's safety from its first-found scans, against the count of the white attacker
// list it stands for, on every field of random and real boards.
#include "common/real_boards.h"
#include "board/geometry.h"
#include "filters/moved_figure_safety.h"

#include <gtest/gtest.h>

TEST(MovedFigureSafety, AgreesWithTheWhiteAttackerList)
{
    int unattacked = 0, guardedByKingSide = 0, kingAlone = 0;
    for (const auto& board : MakeRandomAndRealBoards(1500, 5417u)) {
        for (int t = 0; t < 64; ++t) {
            if (t == board->WhiteKingField())
                continue;
            uint8_t list[32], found;
            const uint8_t count = board->ListWhiteAttackersWithPinFlags(FileOf(t), RankOf(t), list);
            const bool bGuarded = board->FindBlackAttackerOfFieldInclKingWithPinFlag(FileOf(t), RankOf(t), &found);
            const bool bKingNext = KingDistance(board->WhiteKingField(), t) == 1;
            const bool want = count == 0 || (count == 1 && bGuarded && bKingNext);
            ASSERT_EQ(IsMovedBlackFigureSafe(*board, t), want) << BoardText(*board) << t;
            unattacked += count == 0;
            guardedByKingSide += count == 1 && bKingNext && bGuarded;
            kingAlone += count == 1 && bKingNext && !bGuarded;
        }
    }
    EXPECT_GT(unattacked, 1000);
    EXPECT_GT(guardedByKingSide, 100);
    EXPECT_GT(kingAlone, 100);
}
