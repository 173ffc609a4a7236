// The king replies' rings as sets against a walk over each field's neighbours, on real and
// random positions: the fields of the marked men around every field.
#include "common/real_boards.h"
#include "common/search_boards.h"
#include "filters/king_rings.h"

#include <gtest/gtest.h>

// Takes two ring sets from every board, once from each builder, and requires both to agree. It
// then cuts them with each centre's king steps and compares the result with a walk over the raw
// codes.
TEST(KingRings, RingSetsHoldTheMenAWalkFinds)
{
    std::vector<std::vector<uint8_t>> sets = RealFieldSets();
    for (const auto& random : MakeRandomBoards(300, 1913u))
        sets.emplace_back(random->m_cFields, random->m_cFields + 64);
    size_t found = 0;
    for (const auto& fields : sets) {
        const TRingMen men = RingMenOf(fields.data());
        const TRingMen byWords = RingMenOfByWords(fields.data());
        EXPECT_EQ(men.m_nWhiteOrPawn, byWords.m_nWhiteOrPawn);
        EXPECT_EQ(men.m_nBlack, byWords.m_nBlack);
        for (int centre = 0; centre < 64; ++centre) {
            uint64_t whiteOrPawn = 0, black = 0;
            for (int i = 0; i < KING_NEIGHBOURS[centre].m_cCount; ++i) {
                const uint8_t f = KING_NEIGHBOURS[centre].m_cFields[i];
                const uint8_t code = fields[f];
                // The two tests are independent, not either-or: a black pawn lands in both sets,
                // any other black man only in the second.
                if ((code & FIGURE_WHITE) || (code & FIGURE_PAWN))
                    whiteOrPawn |= uint64_t(1) << f;
                if (code & FIGURE_BLACK)
                    black |= uint64_t(1) << f;
            }
            EXPECT_EQ(men.m_nWhiteOrPawn & KING_STEP_FIELDS[centre], whiteOrPawn) << "centre " << centre;
            EXPECT_EQ(men.m_nBlack & KING_STEP_FIELDS[centre], black) << "centre " << centre;
            // Shift binds tighter than &, so this reads the centre's own bit: a man on the centre
            // is not in its own ring.
            EXPECT_EQ(KING_STEP_FIELDS[centre] >> centre & 1, 0u);
            found += whiteOrPawn != 0;
        }
    }
    // Empty rings would agree as 0 == 0; this proves enough centres had men.
    EXPECT_GT(found, 5000u);
}
