// The moved figure's safety from its first-found scans, against the count of the white attacker
// list it stands for, on every field of random and real boards; and its answer for the king's
// legal moves, which the leading-pawn scores take as given.
#include "common/real_boards.h"
#include "common/search_boards.h"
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

// The leading-pawn scores count a king's better hold without asking: a legal king move ends on
// a field no white figure attacks and not beside the White king. Black's king moves after a few
// White moves of random positions.
TEST(MovedFigureSafety, HoldsForEveryLegalKingMove)
{
    int kingMoves = 0;
    for (const auto& root : MakeRandomRootBoards(800, 7741u, 13)) {
        TMove whiteMoves[MAX_MOVES];
        const int whiteCount = root->GenerateAllWhiteMoves(whiteMoves);
        for (int w = 0; w < whiteCount; w += 1 + whiteCount / 3) {
            TChessboard* node = root->CopyToNextSlot();
            TMove white = whiteMoves[w];
            if (!node->MakeWhiteMove<false>(white))
                continue;
            TMove moves[MAX_MOVES];
            const uint8_t count = node->GenerateAllBlackMoves(moves);
            for (int i = 0; i < count; ++i) {
                if (node->m_cFields[moves[i].m_cFrom] != BLACK_KING)
                    continue;
                TMove move = moves[i];
                TChessboard* after = node->CopyToNextSlot();
                if (after->MakeBlackMove<false>(move) <= 0)
                    continue;
                ASSERT_TRUE(IsMovedBlackFigureSafe(*after, moves[i].m_cTo)) << BoardText(*node) << int(moves[i].m_cTo);
                ++kingMoves;
            }
        }
    }
    EXPECT_GT(kingMoves, 3000);
}
