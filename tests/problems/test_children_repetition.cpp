// The repetition test made once for all children of a White node against the plain test, child
// by child, on random games with long runs of reversible moves: every White node of a game
// asks for each of its legal moves in turn, as the mate search does.
#include "board/analysis_context.h"
#include "common/board_setup.h"
#include "common/move_text_setup.h"
#include "common/repeated_board.h"
#include "common/search_boards.h"
#include "filters/filter_defences.h"
#include "problems/chess_problem.h"
#include "problems/repetition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>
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

// A random game from each setup for each seed 1..seeds: at every White node with more than two
// plies left, visit(board, seed, ply), then one random ply on.
template <class Visit>
void PlayRandomGames(std::initializer_list<const char*> setups, unsigned seeds, uint16_t plies, int maxPly, Visit&& visit)
{
    for (const char* setup : setups) {
        SCOPED_TRACE(setup);
        for (unsigned seed = 1; seed <= seeds; ++seed) {
            auto root = MakeRootBoard(setup, plies);
            ASSERT_NE(root, nullptr);
            TChessProblem problem;
            problem.m_shSolvePlies = plies;
            root->m_pProblem = &problem;
            std::mt19937 random(seed);
            TChessboard* board = root.get();
            for (int ply = 0; ply < maxPly && board && board->m_shPliesLeft > 2; ++ply) {
                if (board->IsWhiteToMove()) {
                    visit(*board, seed, ply);
                    if (::testing::Test::HasFatalFailure())
                        return;
                }
                board = PlayRandomPly(board, random);
            }
        }
    }
}

} // namespace

TEST(ChildrenRepetitionTest, AnswerAsThePlainTestForEveryChild)
{
    int repeated = 0, children = 0;
    PlayRandomGames(
        {
            "Kc3 Rh1 ka8",             // three men: nearly every earlier board differs on few fields
            "Kc3 Qh1 Bb1 kf8 nb8",     // more figures moving back and forth
            "Ke1 Rh1 Ra1 Ng3 ke8 rh8", // castling children
        },
        30, 301, 120, [&](TChessboard& board, unsigned seed, int ply) {
            TChildrenRepetitionTest candidates(board);
            TMove moves[MAX_MOVES];
            const int count = board.GenerateAllWhiteMoves(moves);
            for (int i = 0; i < count; ++i) {
                TChessboard* child = board.CopyToNextSlot();
                TMove move = moves[i];
                if (!child->MakeWhiteMove(move))
                    continue;
                const TChessboard* expected = RepeatedBoardOf(*child);
                ASSERT_EQ(candidates.Find(*child), expected) << "seed " << seed << ", ply " << ply << ", move " << i;
                repeated += expected != nullptr;
                ++children;
            }
        });
    // The games reach what the test is about.
    EXPECT_GT(repeated, 200);
    EXPECT_GT(children, 10000);
}

namespace {

// The move into the board can be undone: a promotion counts, a pawn step or a capture does not.
bool IsUndoable(const TChessboard& board)
{
    const uint8_t to = board.m_LastMove.m_cTo;
    return to < 64 && board.m_pPrevious && (board.m_cFields[to] & 0x3F) != FIGURE_PAWN && board.m_pPrevious->m_cFields[to] == 0;
}

// The boards 3, 5, ... plies before the child with only undoable moves after them.
std::vector<const TChessboard*> WalkFromChild(const TChessboard& child)
{
    std::vector<const TChessboard*> boards;
    int distance = 0;
    for (const TChessboard* b = &child; b->m_pPrevious && IsUndoable(*b); ++distance) {
        b = b->m_pPrevious;
        if (distance >= 2 && distance % 2 == 0)
            boards.push_back(b);
    }
    return boards;
}

// Black's legal replies to the child, filtered; the list and the result as one text.
std::string FilterAll(TChessboard* child)
{
    TMove moves[MAX_MOVES];
    const int count = child->GenerateAllBlackMoves(moves);
    const int result = FilterDefences<true, false, false>(child, count, moves);
    std::ostringstream text;
    text << result;
    for (int i = 0; i < std::min(std::abs(result), count); ++i)
        text << ' ' << int{moves[i].m_cFrom} << '-' << int{moves[i].m_cTo} << ':' << int{moves[i].m_cValue};
    const TAnalysisContext& context = *child->m_pAnalysisContext;
    for (uint16_t p = 0; p < child->m_shPliesLeft; ++p)
        text << ' ' << context.m_Pass.m_shRepetitionPlies[p];
    return text.str();
}

} // namespace

// The line behind a White node, walked once for all its children, against the walk from each
// child; and the reply filter gives the same answers with it held as without.
TEST(ReplyRepetitionLine, SameBoardsAndFilterAnswersForEveryChild)
{
    int repeated = 0, overflows = 0, filtered = 0;
    PlayRandomGames(
        {
            "Kc3 Rh1 ka8",
            "Kc3 Qh1 Bb1 kf8 nb8",
            "Ke1 Rh1 Ra1 Ng3 ke8 rh8",
            "Kc1 Nd4 Rh3 kf7 pe7 pb2", // promotions and captures end runs
        },
        6, 160, 140, [&](TChessboard& board, unsigned seed, int ply) {
            TReplyRepetitionLine line(board);
            TMove moves[MAX_MOVES];
            const int count = board.GenerateAllWhiteMoves(moves);
            for (int i = 0; i < count; ++i) {
                TChessboard* child = board.CopyToNextSlot();
                TMove move = moves[i];
                if (!child->MakeWhiteMove(move))
                    continue;
                ASSERT_EQ(TReplyRepetitionLine::Of(*child), &line);
                const std::vector<const TChessboard*> expected = WalkFromChild(*child);
                if (!line.Walk()) {
                    EXPECT_TRUE(expected.empty() ? !IsUndoable(*child) : expected.size() > TReplyRepetitionLine::CAPACITY);
                    ++overflows;
                    continue;
                }
                std::vector<const TChessboard*> got;
                if (IsUndoable(*child))
                    got.assign(line.Boards(), line.Boards() + line.Count());
                ASSERT_EQ(got, expected) << "seed " << seed << ", ply " << ply << ", move " << i;
                for (uint8_t f = 0; f < 64; ++f) {
                    bool bChanged = false;
                    for (uint8_t k = 0; k < line.Count(); ++k)
                        bChanged |= line.Boards()[k]->m_cFields[f] != board.m_cFields[f];
                    ASSERT_EQ(line.IsChangedOn(f), bChanged);
                }
                repeated += !expected.empty();
                // The filter with the line held and with none for the child's board.
                if (i % 3 == 0 && board.m_shPliesLeft <= 30 && child->m_cBlackKingCheck == -1) {
                    const std::string withLine = FilterAll(child);
                    std::string plain;
                    {
                        TReplyRepetitionLine none(*child);
                        plain = FilterAll(child);
                    }
                    ASSERT_EQ(withLine, plain) << "seed " << seed << ", ply " << ply << ", move " << i;
                    filtered += withLine.rfind("-3 ", 0) == 0;
                }
            }
        });
    EXPECT_GT(repeated, 1000);
    EXPECT_GT(overflows, 0);
    EXPECT_GT(filtered, 10);
}

// Two rounds of Ra1-a2 Kh8-g8 Ra2-a1 Kg8-h8, then Ra1-a2: the child equals the boards 4 and 8
// plies back. A line whose plies were re-based on the way can put the nearer one above the
// solve's plies: the nearest equal board alone decides, and then nothing repeats. Both the plain
// test and the one made for all children of the node (filed from the third child on).
TEST(RepeatedPosition, TheNearestEqualBoardDecides)
{
    for (const bool bNearestOutside : {false, true}) {
        SCOPED_TRACE(bNearestOutside);
        auto root = MakeRootBoard("Kh1 Ra1 kh8", 13);
        ASSERT_NE(root, nullptr);
        TChessProblem problem;
        problem.m_shSolvePlies = 13;
        root->m_pProblem = &problem;
        TChessboard* nearest = Play(*root, "Ra1-a2 Kh8-g8 Ra2-a1 Kg8-h8 Ra1-a2");
        ASSERT_NE(nearest, nullptr);
        TChessboard* node = Play(*nearest, "Kh8-g8 Ra2-a1 Kg8-h8");
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(nearest->m_shPliesLeft, 8);
        if (bNearestOutside)
            nearest->m_shPliesLeft = 14;
        const TChessboard* expected = bNearestOutside ? nullptr : nearest;
        TChildrenRepetitionTest children(*node);
        for (const char* to : {"b1", "c1", "a2"}) {
            TChessboard* child = node->CopyToNextSlot();
            TMove move{Field("a1"), Field(to), 0, 0};
            ASSERT_TRUE(child->MakeWhiteMove(move));
            if (std::string(to) != "a2") {
                EXPECT_EQ(children.Find(*child), nullptr);
                continue;
            }
            EXPECT_EQ(RepeatedBoardOf(*child), expected);
            EXPECT_EQ(children.Find(*child), expected);
        }
        root->m_pProblem = nullptr;
    }
}
