// Known-mate replies from the temporary register, and the answers without any reply.
#include "common/move_text_setup.h"
#include "problems/chess_problem.h"
#include "temporary_register/temporary_register.h"

#include <gtest/gtest.h>

TEST(KnownMateReplies, TemporaryRegisterAndNoReplies)
{
    TChessProblem problem;
    problem.m_TemporaryRegister.SetBucketCount(REGISTER_BUCKETS_SMALL);
    auto board = MakeRootBoard("Kf6 Rg1 kh8 pa7", 12);
    ASSERT_NE(board, nullptr);
    board->m_pProblem = &problem;
    // Nothing known yet and no global register: unproven.
    EXPECT_EQ(board->AreAllBlackRepliesKnownMates(), -1);
    for (const char* reply : {"a7-a6", "a7-a5"}) {
        TChessboard* after = Play(*board, reply);
        ASSERT_NE(after, nullptr);
        problem.m_TemporaryRegister.Insert(after->m_shPliesLeft, *after, true);
    }
    EXPECT_EQ(board->AreAllBlackRepliesKnownMates(), -1); // Kh7 still open
    TChessboard* king = Play(*board, "Kh8-h7");
    ASSERT_NE(king, nullptr);
    problem.m_TemporaryRegister.Insert(king->m_shPliesLeft, *king, true);
    EXPECT_EQ(board->AreAllBlackRepliesKnownMates(), 1);
    // With 9 plies at the root or fewer the register is not asked.
    board->m_shPliesAtRoot = 9;
    EXPECT_EQ(board->AreAllBlackRepliesKnownMates(), -1);
    board->m_shPliesAtRoot = 12;
    board->m_pProblem = nullptr;

    // A reply known not to be mated decides at once.
    TChessProblem other;
    other.m_TemporaryRegister.SetBucketCount(REGISTER_BUCKETS_SMALL);
    board->m_pProblem = &other;
    TChessboard* a6 = Play(*board, "a7-a6");
    ASSERT_NE(a6, nullptr);
    other.m_TemporaryRegister.Insert(a6->m_shPliesLeft, *a6, false);
    EXPECT_EQ(board->AreAllBlackRepliesKnownMates(), 0);
    board->m_pProblem = nullptr;

    // No legal reply: checkmate 1, stalemate 0.
    auto mate = MakeRootBoard("Kf6 Qg7 kh8", 12);
    EXPECT_EQ(mate->AreAllBlackRepliesKnownMates(), 1);
    auto stalemate = MakeRootBoard("Kf7 Qg6 kh8", 12);
    EXPECT_EQ(stalemate->AreAllBlackRepliesKnownMates(), 0);
}
