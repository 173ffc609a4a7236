// The repetition test made once for all children of a White node against the plain test, child
// by child, on random games with long runs of reversible moves: every White node of a game
// asks for each of its legal moves in turn, as the mate search does.
#include "board/analysis_context.h"
#include "common/search_boards.h"
#include "problems/chess_problem.h"
#include "problems/repetition.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// One ply of a random game, often the move that undoes the side's move before, so that
// positions come again. The board after it, or null when the side has no legal move.
TChessboard* PlayRandomPly(TChessboard* board, std::mt19937& random)
{
    TMove moves[MAX_MOVES];
    const bool bWhite = board->IsWhiteToMove();
    const int count = bWhite ? board->GenerateAllWhiteMoves(moves) : board->GenerateAllBlackMoves(moves);
    std::vector<TMove> order(moves, moves + count);
    std::shuffle(order.begin(), order.end(), random);
    if (random() % 3 != 0 && board->m_pPrevious) {
        const TMove& own = board->m_pPrevious->m_LastMove;
        order.insert(order.begin(), TMove{own.m_cTo, own.m_cFrom, 0, 0});
    }
    for (const TMove& m : order) {
        TChessboard* next = board->CopyToNextSlot();
        TMove move = m;
        if (bWhite ? next->MakeWhiteMove(move) : next->MakeBlackMove<false>(move) > 0)
            return next;
    }
    return nullptr;
}

} // namespace

TEST(ChildrenRepetitionTest, AnswerAsThePlainTestForEveryChild)
{
    const char* const setups[] = {
        "Kc3 Rh1 ka8",             // three men: nearly every earlier board differs on few fields
        "Kc3 Qh1 Bb1 kf8 nb8",     // more figures moving back and forth
        "Ke1 Rh1 Ra1 Ng3 ke8 rh8", // castling children
    };
    int repeated = 0, children = 0;
    for (const char* setup : setups) {
        SCOPED_TRACE(setup);
        for (unsigned seed = 1; seed <= 30; ++seed) {
            constexpr uint16_t PLIES = 301;
            auto root = MakeRootBoard(setup, PLIES);
            ASSERT_NE(root, nullptr);
            TChessProblem problem;
            problem.m_shSolvePlies = PLIES;
            root->m_pProblem = &problem;
            std::mt19937 random(seed);
            TChessboard* board = root.get();
            for (int ply = 0; ply < 120 && board && board->m_shPliesLeft > 2; ++ply) {
                if (board->IsWhiteToMove()) {
                    TChildrenRepetitionTest candidates(*board);
                    TMove moves[MAX_MOVES];
                    const int count = board->GenerateAllWhiteMoves(moves);
                    for (int i = 0; i < count; ++i) {
                        TChessboard* child = board->CopyToNextSlot();
                        TMove move = moves[i];
                        if (!child->MakeWhiteMove(move))
                            continue;
                        const TChessboard* expected = FindRepeatedPosition(*child);
                        ASSERT_EQ(candidates.Find(*child), expected) << "seed " << seed << ", ply " << ply << ", move " << i;
                        repeated += expected != nullptr;
                        ++children;
                    }
                }
                board = PlayRandomPly(board, random);
            }
        }
    }
    // The games reach what the test is about.
    EXPECT_GT(repeated, 200);
    EXPECT_GT(children, 10000);
}
