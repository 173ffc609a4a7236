// Replies that keep one black figure out of danger, and the pawn classes with capture flags.
#include "common/search_boards.h"

#include <gtest/gtest.h>

TEST(BlackRepliesOfFigure, FiguresKeptOutOfDanger)
{
    const struct {
        const char* position; // Black to move
        const char* field;
        bool expected;
    } cases[] = {
        // Nf6: the bishop may take it there, but g7 takes back.
        {"Ka1 Bh4 kh8 nd5 pg7", "d5", true},
        // The knight's fields are out of White's reach and no other black figure covers a8: a
        // move to an unattacked field alone does not count.
        {"Ka1 kh8 na8", "a8", false},
        // A king step next to the knight covers it.
        {"Ka1 kc8 na8", "a8", true},
        // Nf6 with nothing defending it and White able to take: no.
        {"Ka1 Bh4 kh8 nd5", "d5", false},
    };
    for (const auto& c : cases) {
        auto board = MakeRootBoard(c.position, 6);
        EXPECT_EQ(board->TestBlackRepliesOfFigureOnField(Field(c.field)), c.expected) << c.position;
    }
}

TEST(BlackPawnClasses, FlagsBelongToThePassingPawns)
{
    // Whatever the pawn test lets pass, every flag says how White takes that pawn: the undefended
    // pawn beside the White king can be taken safely, the pawn out of reach not at all.
    auto board = MakeRootBoard("Kd4 ka8 pe5 ph6", 7);
    TSmallFieldSet passing, other;
    uint8_t flags[23] = {};
    board->ClassifyBlackPawnsWithCaptureFlags(passing, flags, other);
    for (int i = 0; i < passing.m_cCount; ++i) {
        if (passing.m_cFields[i] == Field("e5")) {
            EXPECT_EQ(flags[i], 2);
        }
        if (passing.m_cFields[i] == Field("h6")) {
            EXPECT_EQ(flags[i], 0);
        }
    }
    for (int i = 0; i < other.m_cCount; ++i)
        EXPECT_FALSE(passing.Contains(other.m_cFields[i]));
}
