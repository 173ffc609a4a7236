// The five- and seven-ply probes filter Black's replies with the basic filter of VerifyHeuristics
// 1: in the first pass its heuristic doubt test may refute White's move.
#include "board/special_heuristic_bits.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

namespace {
struct ProbeFilterFlavourTest : ::testing::Test, TSearchSetup {};
} // namespace

TEST_F(ProbeFilterFlavourTest, LinesTheDoubtTestCutsDoNotMateInTheFirstPass)
{
    // Mate in two or three; under SH_KEEPKINGNEARCORNER the doubt test cuts every mating line.
    const char* fen = "7k/8/3K4/8/8/8/8/6Q1 w - - 0 1";
    struct TCase {
        uint32_t m_nHeuristics;
        uint8_t m_cPass;
        bool m_bMate;
    };
    for (const TCase& t : {TCase{0, 1, true}, TCase{SH_KEEPKINGNEARCORNER, 1, false}, TCase{SH_KEEPKINGNEARCORNER, 2, true}}) {
        for (bool bSeven : {false, true}) {
            SCOPED_TRACE(testing::Message() << "heuristics " << t.m_nHeuristics << " pass " << int(t.m_cPass) << " seven " << bSeven);
            SetUpFen(fen, bSeven ? 7 : 5);
            ClearRegister();
            root.m_shPliesAtRoot = 20;
            root.m_cPass = t.m_cPass;
            root.m_nSpecialHeuristics = t.m_nHeuristics;
            root.m_nHeuristicParams = root.ComputeHeuristicParams();
            EXPECT_EQ(bSeven ? root.ProbeMateFrom7Plies() : root.ProbeMateFrom5Plies(), t.m_bMate);
            // A line cut by the filter proves no "no mate": nothing is stored.
            if (!t.m_bMate) {
                EXPECT_EQ(Register().IsMate(bSeven ? 7 : 5, root, 0, 0), TEMPREG_NO_ENTRY);
            }
        }
    }
}
