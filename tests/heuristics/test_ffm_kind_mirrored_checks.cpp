// The FindForcedMate kind estimate asks whether Black, with the colours swapped and White to
// move, mates by checks: with all the plies of the board, so that a mate in two by checks counts.
#include "heuristics/probe_setup.h"
#include "heuristics/selection/selection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct FindForcedMateMirroredChecks : ProbeTest {
    uint16_t Estimate(TChessboard& b)
    {
        return b.EstimateFindForcedMateKind(static_cast<int16_t>(WhiteMaterial(b)), static_cast<int16_t>(BlackMaterial(b)), 1);
    }
};

// Two bishops and a knight against a rook: ...Rc1+ Bf1 Rxf1# unless a bishop guards c1.
constexpr const char* MATED_BY_CHECKS = "2r4N/B7/1P2k3/8/8/3B4/6PP/7K w - - 0 1";
constexpr const char* C1_GUARDED = "2r4N/B7/1P2k3/8/8/4B3/6PP/7K w - - 0 1";

} // namespace

TEST_F(FindForcedMateMirroredChecks, BlackMateByChecksWithinThePliesLeadsToTheBishopsKind)
{
    // With one ply only a mate in one by a check would count; from two plies on (raised to three,
    // White to move in the mirror) the mate in two by checks sends the estimate to its fallback.
    struct TCase {
        const char* m_pFen;
        uint16_t m_shPlies;
        bool m_bSuits;
    };
    const TCase cases[] = {{MATED_BY_CHECKS, 1, false}, {MATED_BY_CHECKS, 2, true}, {MATED_BY_CHECKS, 3, true},
                           {MATED_BY_CHECKS, 5, true},  {C1_GUARDED, 2, false},     {C1_GUARDED, 3, false}};
    for (const TCase& c : cases) {
        TChessboard& b = Root(c.m_pFen, c.m_shPlies);
        EXPECT_EQ(Estimate(b) != 0, c.m_bSuits) << c.m_pFen << " plies " << c.m_shPlies;
    }
}

TEST_F(FindForcedMateMirroredChecks, ABoardOnTheStackIsLeftAsItWas)
{
    // Two plies left on the stack: the mirror's moves use the slot this board stands in.
    Root("7N/B1r5/1P2k3/8/4B3/8/6PP/7K w - - 0 1", 4);
    TChessboard* b = Line({"e4d3", "c7c8"});
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->m_shPliesLeft, 2);
    std::vector<unsigned char> before(sizeof(TChessboard));
    std::memcpy(before.data(), static_cast<const void*>(b), sizeof(TChessboard));
    EXPECT_NE(Estimate(*b), 0);
    EXPECT_EQ(std::memcmp(before.data(), static_cast<const void*>(b), sizeof(TChessboard)), 0);
}
