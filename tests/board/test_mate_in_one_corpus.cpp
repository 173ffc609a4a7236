// The mate-in-one test on the regression corpus and on positions a few random legal moves away
// from it: the answer and the mating move equal those of the walk that probes every candidate,
// and the answer equals brute force (every White move made, every Black reply tried).
#include "board/mate_in_one_walk.h"
#include "board/perft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::string> CorpusFens()
{
    std::vector<std::string> fens;
    const std::filesystem::path folder = std::filesystem::path(VELMORA_SOURCE_DIR) / "data" / "regression";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".cp")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) {
            const size_t at = line.find("FEN:");
            if (at != std::string::npos)
                fens.emplace_back(line, line.find_first_not_of(" \t", at + 4));
        }
    }
    return fens;
}

// The legal moves of the side to move, each made on the next stack slot; the count of them.
int MovesMade(TChessboard& board, std::vector<TMove>* made = nullptr)
{
    TMove moves[MAX_MOVES];
    const int count = perft::GenerateSideToMoveMoves(board, moves);
    const bool bWhite = board.IsWhiteToMove();
    int legal = 0;
    for (int i = 0; i < count; ++i) {
        TChessboard* slot = board.CopyToNextSlot();
        TMove move = moves[i];
        const bool bMade = bWhite ? slot->MakeWhiteMove<true>(move) : slot->MakeBlackMove<false, true>(move) != 0;
        if (!bMade)
            continue;
        if (made)
            made->push_back(moves[i]);
        ++legal;
    }
    return legal;
}

// Does the White move mate? Made on a copy; Black, in check, has no reply that can be made.
bool BruteMates(TChessboard& board, const TMove& move)
{
    TChessboard* slot = board.CopyToNextSlot();
    TMove m = move;
    if (!slot->MakeWhiteMove<true>(m) || slot->m_cBlackKingCheck == -1)
        return false;
    return MovesMade(*slot) == 0;
}

bool BruteHasMate(TChessboard& board)
{
    std::vector<TMove> moves;
    MovesMade(board, &moves);
    for (const TMove& move : moves)
        if (BruteMates(board, move))
            return true;
    return false;
}

void Compare(TChessboard& board, const std::string& where, int& positions, int& mates)
{
    const uint16_t plies = board.m_shPliesLeft;
    board.m_shPliesLeft = 3;
    TMove move{}, reference{};
    const bool bMate = board.SearchWhiteMateInOne<false>(&move);
    const bool bReference = SearchWhiteMateInOneByEveryProbe(board, &reference);
    EXPECT_EQ(bMate, bReference) << where;
    if (bMate && bReference) {
        EXPECT_TRUE(move.m_cFrom == reference.m_cFrom && move.m_cTo == reference.m_cTo &&
                    move.m_cPromotion == reference.m_cPromotion)
            << where;
    }
    EXPECT_EQ(bMate, BruteHasMate(board)) << where;
    if (bMate) {
        EXPECT_TRUE(BruteMates(board, move)) << where;
    }
    board.m_shPliesLeft = plies;
    ++positions;
    mates += bMate;
}

} // namespace

TEST(MateInOneCorpus, SameAnswerAndMoveAsEveryProbe)
{
    const std::vector<std::string> fens = CorpusFens();
    ASSERT_GT(fens.size(), 250u);
    std::mt19937 random(1109);
    int positions = 0, mates = 0;
    for (const std::string& fen : fens) {
        for (int game = 0; game < 4 && !HasFailure(); ++game) {
            perft::TPerftRoot root = perft::ReadFen(fen, 12);
            ASSERT_TRUE(root.m_pBoard) << fen;
            TChessboard* board = root.m_pBoard.get();
            std::string where = fen;
            // A random line; at every White move, before it is made, the comparison.
            for (int ply = 0; ply < 12 && !HasFailure(); ++ply) {
                if (board->IsWhiteToMove())
                    Compare(*board, where, positions, mates);
                std::vector<TMove> moves;
                MovesMade(*board, &moves);
                if (moves.empty())
                    break;
                // Every copy went to the same slot: the chosen move is made once more.
                TMove move = moves[random() % moves.size()];
                where.append(" ").append(std::to_string(move.m_cFrom)).append("-").append(std::to_string(move.m_cTo));
                TChessboard* next = board->CopyToNextSlot();
                const bool bMade = board->IsWhiteToMove() ? next->MakeWhiteMove<true>(move) : next->MakeBlackMove<false, true>(move) != 0;
                ASSERT_TRUE(bMade) << where;
                board = next;
            }
        }
    }
    EXPECT_GT(positions, 3000) << positions;
    EXPECT_GT(mates, 100) << mates;
}
