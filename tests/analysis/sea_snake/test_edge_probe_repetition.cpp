// The repetition step of the edge probes: a White move that brings back the position of four
// plies earlier is a repetition only when the black king's castling situation is the same too,
// and a pass of the line in between does not end the comparison.
#include "common/search_boards.h"
#include "problems/chess_problem.h"

#include <gtest/gtest.h>

namespace {

TMove Mv(const char* from, const char* to) { return TMove{Field(from), Field(to), 0, 0}; }

struct TLine {
    TChessProblem problem;
    std::unique_ptr<TChessboard> root;
    TChessboard* node = nullptr; // White to move after Rf2-f1, the black rook's trip, Rf1-f2
};

// White's rook goes f2-f1-f2 while the black rook goes from `home` and back; the node is White to
// move with 17 plies left, and Rf2-f1 recreates the position of four plies earlier.
void PlayLine(TLine& line, const char* men, const char* home, const char* away)
{
    line.problem.m_shPlies = line.problem.m_shSolvePlies = 21;
    line.root = MakeRootBoard(men, 21);
    ASSERT_TRUE(line.root);
    line.root->m_pProblem = &line.problem;
    TChessboard* board = line.root.get();
    const TMove moves[] = {Mv("f2", "f1"), Mv(home, away), Mv("f1", "f2"), Mv(away, home)};
    for (int i = 0; i < 4; ++i) {
        TChessboard* next = board->CopyToNextSlot();
        TMove move = moves[i];
        ASSERT_TRUE(i % 2 == 0 ? next->MakeWhiteMove(move) : next->MakeBlackMove<false>(move) > 0) << i;
        board = next;
    }
    line.node = board;
}

TEST(EdgeProbeRepetition, CastlingSituationTellsRepeatedPositionsApart)
{
    // A black rook that leaves h8 and comes back has lost the castling right it had four plies
    // earlier: no repetition, and with a single flight (e7) for the black king the step is false.
    TLine castling;
    PlayLine(castling, "Kc7 Rf2 ke8 rh8 pd7", "h8", "h7");
    ASSERT_NE(castling.node, nullptr);
    EXPECT_FALSE(castling.node->CanBlackKingSupportPawnAfterWhiteMove(Mv("f2", "f1"), Field("d7"), Field("e7")));

    // The same trip by a rook that never stood on a castling field repeats the position: true.
    TLine plain;
    PlayLine(plain, "Kc7 Rf2 ke8 rh6 pd7", "h6", "h5");
    ASSERT_NE(plain.node, nullptr);
    EXPECT_TRUE(plain.node->CanBlackKingSupportPawnAfterWhiteMove(Mv("f2", "f1"), Field("d7"), Field("e7")));
}

TEST(EdgeProbeRepetition, APassInTheLineDoesNotHideTheRepetition)
{
    // Rf2-f1, Black passes, Rf1-f2, Black passes: Rf2-f1 now brings back the position after the
    // first Rf2-f1. With the single flight e7 a step without the repetition would be false.
    TChessProblem problem;
    problem.m_shPlies = problem.m_shSolvePlies = 21;
    auto root = MakeRootBoard("Kc7 Rf2 ke8 rh6 pd7", 21);
    ASSERT_TRUE(root);
    root->m_pProblem = &problem;
    TChessboard* board = root.get();
    for (const char* to : {"f1", "f2"}) {
        TChessboard* next = board->CopyToNextSlot();
        TMove move = Mv(to[1] == '1' ? "f2" : "f1", to);
        ASSERT_TRUE(next->MakeWhiteMove(move)) << to;
        board = next->CopyToNextSlot();
        ASSERT_TRUE(board->MakeBlackPass()) << to;
    }
    EXPECT_TRUE(board->CanBlackKingSupportPawnAfterWhiteMove(Mv("f2", "f1"), Field("d7"), Field("e7")));
    root->m_pProblem = nullptr;
}

} // namespace
