// The queen-check test of the heuristic selection and its sub-search in a register of its own.
#include "common/search_boards.h"
#include "problems/chess_problem.h"
#include "search/engine_control.h"
#include "temporary_register/temporary_register.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {

TEST(QueenCheckSubsearch, ShortcutAnswers)
{
    EXPECT_EQ(MakeRootBoard("Kf7 Ra7 kh8 ph7", 19)->IsQueenCheckTwiceHeuristicUseful(), 0); // no black queen
    // Queen and rook against queen and rook: W = 14 > 2 x (14 - 9).
    EXPECT_EQ(MakeRootBoard("Kc1 Qd1 Rg1 kh8 qa8 rb8", 19)->IsQueenCheckTwiceHeuristicUseful(), 0);
    // Against queen and pawn (W = 10) the test goes on; 16 plies or fewer keep the heuristic.
    EXPECT_EQ(MakeRootBoard("Ka1 Qd1 Pa2 kh8 qa8 rb8", 15)->IsQueenCheckTwiceHeuristicUseful(), 1);
    // Two flights of the lifted king.
    EXPECT_EQ(MakeRootBoard("Ka1 Rb1 ke5 qh1", 19)->IsQueenCheckTwiceHeuristicUseful(), 1);
}

TEST(QueenCheckSubsearch, LeavesTheProblemRegisterUnchanged)
{
    TChessProblem problem;
    problem.Solving().m_TemporaryRegister.SetBucketCount(0x4000);
    auto marker = MakeRootBoard("Ka1 Rb1 kh8", 5);
    problem.Solving().m_TemporaryRegister.Insert(5, *marker, true);
    const uint32_t items = problem.Solving().m_TemporaryRegister.GetElementsCount();

    // Ra8 mates at once: the sub-search finds it and stores it in its own register.
    auto board = MakeRootBoard("Kf7 Ra7 kh8 ph7 pd5 qh1", 19);
    ASSERT_TRUE(board);
    board->m_pProblem = &problem;
    TChessboard* const root = board->m_pAnalysisContext->m_Pass.m_pRootBoard;
    const uint8_t hold = board->m_pAnalysisContext->m_Heuristics.m_bDontLetBlackKingMove;
    EXPECT_EQ(board->IsQueenCheckTwiceHeuristicUseful(), 0);
    EXPECT_EQ(problem.Solving().m_TemporaryRegister.GetElementsCount(), items);
    EXPECT_EQ(problem.Solving().m_TemporaryRegister.IsMate(5, *marker, 0, 0), 1);
    EXPECT_EQ(board->m_pAnalysisContext->m_Pass.m_pRootBoard, root);
    EXPECT_EQ(board->m_pAnalysisContext->m_Heuristics.m_bDontLetBlackKingMove, hold);

    // A solve from the shown position never searches.
    problem.m_bSolvingFromPosition = 1;
    EXPECT_EQ(board->IsQueenCheckTwiceHeuristicUseful(), 1);
    board->m_pProblem = nullptr;
}

// A stop ends the sub-search: a quick mate is no longer proved, and a search of 13 plies among
// 24 men (hours unstopped) comes back at once. Nothing is stored either way.
TEST(QueenCheckSubsearch, EndsAtAStop)
{
    struct TCase {
        TChessProblem problem;
        std::unique_ptr<TChessboard> board;
    };
    const char* const placements[] = {
        "Kf7 Ra7 kh8 ph7 pd5 qh1", // Ra8 mates
        "Ke1 Qd1 Ra1 Rh1 Bc1 Bf1 Nb1 Nf6 Pa2 Pb2 Pc2 Pd2 Pe2 Pf2 Pg2 Ph2 kh8 qa6 pa7 pb7 pc7 pd7 pg7 ph7",
    };
    for (const char* placement : placements) {
        SCOPED_TRACE(placement);
        // Shared with the searching thread, which may outlive a failed wait.
        auto c = std::make_shared<TCase>();
        c->problem.Solving().m_TemporaryRegister.SetBucketCount(0x4000);
        c->board = MakeRootBoard(placement, 19);
        ASSERT_TRUE(c->board);
        c->board->m_pProblem = &c->problem;
        WriteEngineState(&c->problem, SCHEDULER_STOP, -1);

        std::promise<uint8_t> answer;
        std::future<uint8_t> future = answer.get_future();
        std::thread search([c, answer = std::move(answer)]() mutable {
            answer.set_value(c->board->IsQueenCheckTwiceHeuristicUseful());
        });
        if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            search.detach();
            FAIL() << "the stopped sub-search did not end";
        }
        search.join();
        EXPECT_EQ(future.get(), 1);
        EXPECT_EQ(c->problem.Solving().m_TemporaryRegister.GetElementsCount(), 0u);
        c->board->m_pProblem = nullptr;
    }
}

} // namespace
