#include "board/special_heuristic_bits.h"
#include "search/node/quicker_mate.h"
#include "search_setup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

#ifdef NDEBUG
constexpr int MAX_TABLE_MOVES = 4;
#else
constexpr int MAX_TABLE_MOVES = 3; // unoptimised builds (the sanitizer run)
#endif

struct AdaptiveQuickerMateTest : ::testing::Test, TSearchSetup {
    // The deepening must leave the node as it found it and count none of its positions (variant
    // 1 keeps White's proof it found in m_nNodeCount2).
    template <int nVariant>
    bool Deepen(TChessboard* node)
    {
        std::vector<unsigned char> before(sizeof(TChessboard));
        std::memcpy(before.data(), static_cast<const void*>(node), sizeof(TChessboard));
        const uint64_t count = problem.Solving().m_nNodeCount, proof = problem.Solving().m_nNodeCount2;
        const bool bMate = LookForQuickerMateAdaptive<nVariant>(node);
        EXPECT_EQ(std::memcmp(before.data(), static_cast<const void*>(node), sizeof(TChessboard)), 0);
        EXPECT_EQ(problem.Solving().m_nNodeCount, count);
        if constexpr (nVariant == 2)
            EXPECT_EQ(problem.Solving().m_nNodeCount2, proof);
        else
            EXPECT_GE(problem.Solving().m_nNodeCount2, proof);
        EXPECT_EQ(context.m_Heuristics.m_cQuickerMateNesting, 0);
        EXPECT_EQ(context.m_Control.m_cUncountedNesting, 0);
        EXPECT_EQ(context.m_Control.m_cProofCountedNesting, 0);
        return bMate;
    }
};

} // namespace

TEST_F(AdaptiveQuickerMateTest, DepthBoundRules)
{
    struct TCase {
        const char* m_sName;
        uint16_t m_shRootPlies, m_shPlies;
        uint32_t m_nHeuristics;
        uint16_t m_shNodeFlags, m_shState;
        uint8_t m_cNesting;
        bool m_bAdaptive;
        int m_nExpected;
    };
    const TCase cases[] = {
        {"rules off: plies left - 2", 9, 9, 0, 0, 0, 0, false, 7},
        {"no heuristics", 9, 9, 0, 0, 0, 0, true, 8},
        {"no heuristics, far from the leaves: capped", 31, 25, 0, 0, 0, 0, true, 11},
        {"one-colour play only: capped, then halved", 31, 25, SH_ONECOLORPLAYPOSSIBLE, 0, 0, 0, true, 6},
        {"edge heuristic: exempt from the cap", 31, 25, SH_KEEPKINGONTHEEDGE, 0, 0, 0, true, 13},
        {"near the root: exempt", 27, 25, SH_ZUGZWANGTRIANGLES, 0, 0, 0, true, 13},
        {"node flag 0x20 caps at once", 31, 25, SH_KEEPKINGONTHEEDGE, 0x20, 0, 0, true, 11},
        {"node flag 0x80 halves", 31, 25, SH_ZUGZWANG | SH_KEEPKINGONTHEEDGE, 0x80, 0, 0, true, 7},
        {"state bit 9 caps", 31, 25, SH_KEEPKINGONTHEEDGE, 0, 0x200, 0, true, 11},
        {"before White's first move: the reply analysis bound", 31, 25, SH_KEEPKINGONTHEEDGE, 0, 0x4, 0, true, 5},
        {"sweeping rook, outermost probe", 31, 9, SH_SWEEPINGWHITEROOK, 0, 0, 0, true, 9},
        {"sweeping rook, nested probe", 31, 9, SH_SWEEPINGWHITEROOK, 0, 0, 1, true, 8},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.m_sName);
        SetUpFen("8/8/8/3k4/8/8/8/R3K3 w - - 0 1", t.m_shRootPlies);
        root.m_shPliesLeft = t.m_shPlies;
        root.m_nSpecialHeuristics = t.m_nHeuristics;
        root.m_shNodeFlags = t.m_shNodeFlags;
        root.m_shState = t.m_shState;
        context.m_Heuristics.m_cQuickerMateNesting = t.m_cNesting;
        context.m_Control.m_shReplyAnalysisDepthBound = 5;
        problem.m_bAdaptiveQuickerMateDepth = t.m_bAdaptive;
        EXPECT_EQ(GetAdaptiveQuickerMateDepthBound(root), t.m_nExpected);
        context.m_Heuristics.m_cQuickerMateNesting = 0;
    }
}

TEST_F(AdaptiveQuickerMateTest, ABlockedPawnIsAPawnForTheBound)
{
    // White has just made a queen and a second pawn waits on c7: one figure more to mate with.
    // A pawn that may not step ahead is that pawn all the same, and no figure.
    int bounds[2];
    for (const bool bBlocked : {false, true}) {
        SetUpFen("7k/P1P5/8/8/8/8/8/K7 w - - 0 1", 13);
        if (bBlocked)
            root.m_cFields[Field("c7")] |= FIGURE_BLOCKED;
        problem.m_bAdaptiveQuickerMateDepth = 1;
        TChessboard* node = Line({"a7a8q", "h8h7"});
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->m_cFields[Field("c7")] & FIGURE_BLOCKED, bBlocked ? FIGURE_BLOCKED : 0);
        bounds[bBlocked] = GetAdaptiveQuickerMateDepthBound(*node);
    }
    EXPECT_EQ(bounds[1], bounds[0]);
    // The promotion rule applied: without the c7 pawn the bound is two plies lower.
    SetUpFen("7k/P7/8/8/8/8/8/K7 w - - 0 1", 13);
    problem.m_bAdaptiveQuickerMateDepth = 1;
    TChessboard* node = Line({"a7a8q", "h8h7"});
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(GetAdaptiveQuickerMateDepthBound(*node), bounds[0] - 2);
}

TEST_F(AdaptiveQuickerMateTest, FindsTheShortestMateAndNoOther)
{
    // A mate in exactly n: found with one move to spare, not within its own length minus a
    // move; a position without a mate in n is never found mated.
    const std::vector<TTableLine> table = ReadMateTable();
    std::set<std::pair<std::string, int>> noMates;
    for (const TTableLine& line : table)
        if (!line.m_bMate)
            noMates.insert({line.m_sFen, line.m_nMoves});
    int searched = 0, shortest = 0;
    for (const TTableLine& line : table) {
        if (line.m_nMoves > MAX_TABLE_MOVES)
            continue;
        for (bool bAdaptive : {true, false}) {
            SetUpFen(line.m_sFen, static_cast<uint16_t>(2 * line.m_nMoves + 1));
            problem.m_bAdaptiveQuickerMateDepth = bAdaptive;
            EXPECT_EQ(Deepen<2>(&root), line.m_bMate) << line.m_sFen;
            if (!line.m_bMate)
                continue;
            SetUpFen(line.m_sFen, static_cast<uint16_t>(2 * line.m_nMoves + 1));
            problem.m_bAdaptiveQuickerMateDepth = bAdaptive;
            EXPECT_TRUE(Deepen<1>(&root)) << line.m_sFen;
        }
        if (line.m_bMate && noMates.count({line.m_sFen, line.m_nMoves - 1})) {
            // No mate in n - 1 known: the rules off, plies left = the mate's length, depths up
            // to 2n - 3 only.
            ++shortest;
            SetUpFen(line.m_sFen, static_cast<uint16_t>(2 * line.m_nMoves - 1));
            problem.m_bAdaptiveQuickerMateDepth = 0;
            EXPECT_FALSE(Deepen<2>(&root)) << line.m_sFen << " " << line.m_nMoves;
        }
        ++searched;
    }
    EXPECT_GE(searched, 30);
    EXPECT_GE(shortest, 10);
}

TEST_F(AdaptiveQuickerMateTest, NothingWhileADeepeningProbeRuns)
{
    SetUpFen("k7/8/1K6/8/8/8/8/7R w - - 0 1", 5);
    context.m_Evaluation.m_cDeepeningNesting = 1;
    EXPECT_FALSE(Deepen<2>(&root));
    context.m_Evaluation.m_cDeepeningNesting = 0;
    EXPECT_TRUE(Deepen<2>(&root));
}

TEST_F(AdaptiveQuickerMateTest, OnlyVariantOneKeepsTheProofItFinds)
{
    // Mate in two (1. Kb6 Kb8 2. Rh8#): the depth of three plies mates through the defence step,
    // whose White nodes count White's proof. Inside another probe that writes both counters back
    // (an uncounted nesting around the call) nothing is kept either.
    struct TCase {
        int m_nVariant;
        uint8_t m_cOuterNesting;
        bool m_bProofGrows;
    } cases[] = {{1, 0, true}, {2, 0, false}, {1, 1, false}};
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.m_nVariant * 10 + t.m_cOuterNesting);
        SetUpFen("k7/8/2K5/8/8/8/8/7R w - - 0 1", 5);
        problem.m_bAdaptiveQuickerMateDepth = false;
        context.m_Control.m_cUncountedNesting = t.m_cOuterNesting;
        const uint64_t count = problem.Solving().m_nNodeCount, proof = problem.Solving().m_nNodeCount2;
        EXPECT_TRUE(t.m_nVariant == 1 ? LookForQuickerMateAdaptive<1>(&root) : LookForQuickerMateAdaptive<2>(&root));
        EXPECT_EQ(problem.Solving().m_nNodeCount, count);
        EXPECT_EQ(problem.Solving().m_nNodeCount2 > proof, t.m_bProofGrows);
        EXPECT_EQ(context.m_Control.m_cUncountedNesting, t.m_cOuterNesting);
        EXPECT_EQ(context.m_Control.m_cProofCountedNesting, 0);
        context.m_Control.m_cUncountedNesting = 0;
    }
}
