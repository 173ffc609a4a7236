// The short mate tests asked at every search node: HasWhiteMateInTwo (3 plies) and
// HasWhiteMateInThree (5 plies) over a fixed set of positions, register off.
#include "board/chessboard.h"
#include "problems/chess_problem.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

// Every 97th line of tests/analysis/fixtures/mate_in_two_table.txt: Stockfish's shortest mate
// within three moves (0 none), then the position.
const char* const POSITIONS[][2] = {
    {"0", "8/8/1R6/b7/8/5p1q/4B1pp/K5k1"}, {"0", "2K5/8/8/8/7R/8/P7/k7"},
    {"1", "8/8/1Q1N4/4Q3/8/5PK1/5Q2/5b1k"}, {"0", "6r1/5p1p/7k/6N1/7K/1N6/3N4/8"},
    {"0", "8/7Q/1K4q1/6q1/8/8/qn2n3/N1k5"}, {"0", "4R3/8/8/4N2n/kr6/b7/K3p3/8"},
    {"0", "k7/1n5N/8/8/3P4/8/K7/8"}, {"0", "7k/1P1P1n2/Q4np1/8/B3q3/4K3/8/8"},
    {"2", "8/2n5/5K1Q/3B4/6r1/2R3N1/3q1p2/4k3"}, {"2", "k1N5/1b5Q/1P4K1/8/8/2Q5/8/8"},
    {"2", "7k/4Rb1n/4Qp2/8/8/6K1/8/4R3"}, {"0", "2K5/8/k1B5/1N6/5P2/8/8/3Q4"},
    {"2", "7Q/4Q3/8/8/1R6/4R2K/8/2k5"}, {"0", "1k1n4/1b1p4/2r2NR1/8/4P3/1Q6/2p1K2R/8"},
    {"0", "7k/6p1/5P2/1Q1K4/8/8/8/1N6"}, {"0", "5qkb/N7/5pB1/4Q3/4b3/8/1b4P1/7K"},
    {"0", "8/1B2KN2/8/8/1k6/8/8/8"}, {"0", "8/8/8/8/3n4/4NBK1/8/4k2N"},
    {"0", "1r6/k2K4/p7/1P1Q4/8/8/8/8"}, {"0", "3k4/P7/4p3/4K3/8/5R2/5NN1/8"},
    {"0", "8/8/7K/1k6/8/B1B5/8/8"}, {"0", "8/5b2/P7/8/8/8/3r3B/1k5K"},
    {"0", "6k1/5qN1/1R4K1/8/7P/3Q4/8/8"}, {"0", "8/8/8/4K1B1/3Q4/7k/4PP2/8"},
};

std::vector<std::unique_ptr<TChessboard>> MakeBoards(uint16_t plies)
{
    static const std::string letters = "KQRBNPkqrbnp";
    static const uint8_t codes[] = {WHITE_KING, WHITE_QUEEN, WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT, WHITE_PAWN,
                                    BLACK_KING, BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT, BLACK_PAWN};
    std::vector<std::unique_ptr<TChessboard>> boards;
    for (const auto& position : POSITIONS) {
        auto board = std::make_unique<TChessboard>(true);
        int rank = 7, file = 0;
        for (const char* c = position[1]; *c; ++c) {
            if (*c == '/') {
                --rank;
                file = 0;
            } else if (*c >= '1' && *c <= '8') {
                file += *c - '0';
            } else {
                board->m_cFields[FieldOf(file++, rank)] = codes[letters.find(*c)];
            }
        }
        if (!board->TryRecountAndValidate(true))
            continue;
        board->m_shPliesLeft = board->m_shPliesAtRoot = plies;
        boards.push_back(std::move(board));
    }
    return boards;
}

template <bool bThree>
void BM_ShortMate(benchmark::State& state)
{
    auto boards = MakeBoards(bThree ? 5 : 3);
    size_t i = 0;
    for (auto _ : state) {
        TChessboard& board = *boards[i];
        const bool bMate = bThree ? board.HasWhiteMateInThree() : board.HasWhiteMateInTwo();
        benchmark::DoNotOptimize(bMate);
        i = (i + 1) % boards.size();
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_ShortMate<false>)->Name("HasWhiteMateInTwo");
BENCHMARK(BM_ShortMate<true>)->Name("HasWhiteMateInThree");
