// Helpers of the heuristic pre-checks: the look along a rank for a black figure pinned to its
// king, and the safe advance of a 7th-rank pawn.
#include "common/search_boards.h"

#include <gtest/gtest.h>

TEST(RankPinLookup, FindsOnlyAPinnedFigure)
{
    struct TCase {
        const char* m_sPosition;
        const char* m_sField;
        const char* m_sAnswer; // "-": none
    } const cases[] = {
        // A bishop pinned on the king's file: it has no move at all, yet it is the answer.
        {"Ka1 Re1 ke8 be5", "a5", "e5"},
        // The same bishop unpinned.
        {"Ka1 Rf1 ke8 be5", "a5", "-"},
        // A knight off every line of the king is never pinned, however free it is.
        {"Ka1 Re1 ke8 nd5", "a5", "-"},
        // Past the king's file: a rook pinned on the king's diagonal.
        {"Ka1 Bh5 ke8 rg6", "a6", "g6"},
        // A white figure first on the way.
        {"Ka1 Nb5 Re1 ke8 be5", "a5", "-"},
        // A field on the king's file.
        {"Ka1 Re1 ke8 be5", "e3", "-"},
        // A figure on the king's own rank, and a free bishop on an edge field of the king's diagonal.
        {"Ka1 Ra5 ke5 bc5", "a5", "-"},
        {"Ka1 ke8 bh5", "a5", "-"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.m_sPosition) + " " + c.m_sField);
        auto board = MakeRootBoard(c.m_sPosition, 5);
        ASSERT_NE(board, nullptr);
        const uint8_t expected = c.m_sAnswer[0] == '-' ? 0 : Field(c.m_sAnswer);
        EXPECT_EQ(board->FindBlackFigureOnRankTowardBlackKing(Field(c.m_sField)), expected);
    }
}

TEST(PawnAdvanceToLastRank, NewFigureMustStay)
{
    const std::pair<const char*, bool> cases[] = {
        {"Kh1 Pe7 ka3", true},
        // The rook behind the pawn reaches e8 once the pawn has left e7.
        {"Kh1 Pe7 ka3 re2", false},
        // The capture on d8 is still safe.
        {"Kh1 Pe7 ka3 re2 nd8", true},
        // The black king next to the promotion field.
        {"Kh1 Pe7 kd7", false},
    };
    for (const auto& [position, bExpected] : cases) {
        SCOPED_TRACE(position);
        auto board = MakeRootBoard(position, 5);
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->CanWhitePawnAdvanceToLastRank(), bExpected);
        EXPECT_EQ(board->m_cFields[Field("e7")], WHITE_PAWN);
    }
}
