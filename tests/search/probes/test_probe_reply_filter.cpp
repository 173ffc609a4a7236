// The black nodes of the small mate searches of the position analysis filter Black's replies
// with the reply filter that judges them under the node's special heuristics.
#include "board/special_heuristic_bits.h"
#include "common/search_boards.h"
#include "problems/chess_problem.h"

#include <gtest/gtest.h>

namespace {

// Black to move; every reply allows a mate in one (Kh8 Qh1, Kh6 Qg6, a knight move Qg7). After
// Kh6 the lone knight stands far from both kings and off the rim: under SH_CAPTUREKNIGHT the
// line is doubtful, and a doubtful reply settles the node as "no mate".
constexpr const char* FAR_KNIGHT = "Kf7 Qg1 kh7 nc3";

TEST(ProbeReplyFilter, QuickMateProbeBlackNodeJudgesRepliesUnderItsHeuristics)
{
    auto plain = MakeRootBoard(FAR_KNIGHT, 2);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->ProbeMateBlackNode(2));

    auto capture = MakeRootBoard(FAR_KNIGHT, 2);
    capture->m_nSpecialHeuristics = SH_CAPTUREKNIGHT;
    EXPECT_FALSE(capture->ProbeMateBlackNode(2));
}

TEST(ProbeReplyFilter, QueenCheckSubsearchBlackNodeJudgesRepliesUnderItsHeuristics)
{
    for (const uint32_t heuristics : {0u, static_cast<uint32_t>(SH_CAPTUREKNIGHT)}) {
        SCOPED_TRACE(heuristics);
        TChessProblem problem;
        problem.Solving().m_TemporaryRegister.SetBucketCount(0x4000);
        auto board = MakeRootBoard(FAR_KNIGHT, 4);
        ASSERT_TRUE(board);
        board->m_pProblem = &problem;
        board->m_nSpecialHeuristics = heuristics;
        board->m_nHeuristicParams = board->ComputeHeuristicParams();
        EXPECT_EQ(board->SearchMateDismissingQueenChecks(), heuristics == 0);
        board->m_pProblem = nullptr;
    }
}

} // namespace
