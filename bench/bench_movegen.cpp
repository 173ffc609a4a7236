// Move generation and making moves measured by perft nodes per second, and the mate-in-one test
// by calls per second over a fixed set of positions.
#include "../tests/board/perft.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

void RunPerft(benchmark::State& state, const char* fen, int depth)
{
    perft::TPerftRoot root = perft::ReadFen(fen, depth);
    uint64_t nodes = 0;
    for (auto _ : state)
        nodes += perft::Perft(*root.m_pBoard, depth);
    state.SetItemsProcessed(static_cast<int64_t>(nodes));
}

void BM_PerftInitialPosition(benchmark::State& state)
{
    RunPerft(state, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4);
}
BENCHMARK(BM_PerftInitialPosition)->Unit(benchmark::kMillisecond);

void BM_PerftMiddlegame(benchmark::State& state)
{
    RunPerft(state, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3);
}
BENCHMARK(BM_PerftMiddlegame)->Unit(benchmark::kMillisecond);

void BM_PerftEndgame(benchmark::State& state)
{
    RunPerft(state, "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4);
}
BENCHMARK(BM_PerftEndgame)->Unit(benchmark::kMillisecond);

// A fixed set of positions with White to move: random figures around a black king that often
// stands on the edge, so that mates, near-mates and quiet positions all occur.
std::vector<std::unique_ptr<TChessboard>> MateTestPositions()
{
    std::mt19937 random(4242);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    static constexpr uint8_t pool[] = {WHITE_QUEEN, WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT, WHITE_PAWN, WHITE_PAWN,
                                       BLACK_ROOK,  BLACK_BISHOP, BLACK_KNIGHT, BLACK_PAWN, BLACK_PAWN, BLACK_PAWN};
    std::vector<std::unique_ptr<TChessboard>> boards;
    while (boards.size() < 256) {
        auto board = std::make_unique<TChessboard>(true);
        uint8_t* fields = board->m_cFields;
        const int blackKing = below(2) ? FieldOf(below(8), 7) : below(64);
        const int whiteKing = below(64);
        if (std::abs(FileOf(blackKing) - FileOf(whiteKing)) <= 1 && std::abs(RankOf(blackKing) - RankOf(whiteKing)) <= 1)
            continue;
        fields[blackKing] = BLACK_KING;
        fields[whiteKing] = WHITE_KING;
        for (int n = 3 + below(8); n > 0; --n) {
            const uint8_t code = pool[below(sizeof(pool))];
            const int s = below(64);
            if (!fields[s] && !((code & FIGURE_PAWN) && (s < 8 || s > 55)))
                fields[s] = code;
        }
        board->m_shPliesLeft = board->m_shPliesAtRoot = 5;
        if (board->TryRecountAndValidate(false) && board->m_cBlackKingCheck == -1)
            boards.push_back(std::move(board));
    }
    return boards;
}

void BM_HasWhiteMateInOne(benchmark::State& state)
{
    const auto boards = MateTestPositions();
    for (auto _ : state)
        for (const auto& board : boards)
            benchmark::DoNotOptimize(board->HasWhiteMateInOne());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boards.size()));
}
BENCHMARK(BM_HasWhiteMateInOne);

// Game positions with 20 to 30 men and White to move: the walk over every White figure finds
// no mate, as in most nodes of such a search.
void BM_HasWhiteMateInOneManyMen(benchmark::State& state)
{
    static const char* const fens[] = {
        "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8",
        "r2q1rk1/1b1nbppp/p2ppn2/1p6/3NP3/1BN1B3/PPP1QPPP/R4RK1 w - - 0 11",
        "2rq1rk1/pb2bppp/1pn1pn2/2pp4/3P4/1PNBPN2/PBQ2PPP/R4RK1 w - - 0 12",
        "r4rk1/pp1qbppp/2n1bn2/3p4/3P4/2NBBN2/PPQ2PPP/R4RK1 w - - 0 13",
        "3r1rk1/ppq1bppp/2n1pn2/8/2BP4/P1N1PN2/1PQ2PPP/3R1RK1 w - - 0 15",
        "r1b2rk1/2q1bppp/p1nppn2/1p6/4PP2/1NN1B3/PPP1B1PP/R2Q1R1K w - - 0 12",
    };
    std::vector<perft::TPerftRoot> roots;
    for (const char* fen : fens) {
        roots.push_back(perft::ReadFen(fen, 5));
        if (roots.back().m_pBoard->m_cWhiteKingCheck != -1 || roots.back().m_pBoard->HasWhiteMateInOne()) {
            state.SkipWithError("a position in check or with a mate");
            return;
        }
    }
    for (auto _ : state)
        for (const auto& root : roots)
            benchmark::DoNotOptimize(root.m_pBoard->HasWhiteMateInOne());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(roots.size()));
}
BENCHMARK(BM_HasWhiteMateInOneManyMen);

} // namespace
