// Single-thread mate search: nodes per second and time to solve fixed mates in 2 to 4.
#include "board/chessboard.h"
#include "problems/chess_problem.h"
#include "search/find_mate.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <benchmark/benchmark.h>

namespace {

// A problem record with a root board from a FEN's placement (White to move, no en passant).
struct TSearchSetup {
    TChessProblem problem;
    TChessboard root{true};

    TSearchSetup()
    {
        problem.m_bSafeMode = 0;
        problem.m_cMultithreadingLevels = 1;
        problem.Solving().m_TemporaryRegister.SetBucketCount(REGISTER_BUCKETS_SMALL);
        problem.Solving().m_TemporaryRegister.m_nCapacity = 1u << 20;
        root.m_pProblem = &problem;
    }
    void SetUpFen(const char* fen, uint16_t plies)
    {
        static const std::string letters = "KQRBNPkqrbnp";
        static const uint8_t codes[] = {WHITE_KING, WHITE_QUEEN, WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT, WHITE_PAWN,
                                        BLACK_KING, BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT, BLACK_PAWN};
        std::memset(root.m_cFields, 0, sizeof(root.m_cFields));
        int rank = 7, file = 0;
        for (const char* c = fen; *c && *c != ' '; ++c) {
            if (*c == '/') {
                --rank;
                file = 0;
            } else if (*c >= '1' && *c <= '8') {
                file += *c - '0';
            } else {
                root.m_cFields[FieldOf(file++, rank)] = codes[letters.find(*c)];
            }
        }
        root.m_LastMove = TMove{0, 0, 0, 0};
        root.m_cPass = 1;
        root.TryRecountAndValidate(true);
        root.m_shPliesLeft = root.m_shPliesAtRoot = plies;
        problem.m_shSolvePlies = static_cast<int16_t>(plies);
        ResetAnalysisContextForPass(*root.m_pAnalysisContext, true);
        root.m_pAnalysisContext->m_pRootBoard = &root;
    }
};

// Mates of the search tests' table (confirmed there by stockfish).
const char* const MATES[][2] = {
    {"k7/8/6p1/8/8/3Q4/1p2N3/4K2R w K - 0 1", "3"},
    {"8/8/3B2K1/5Q2/8/8/1k6/8 w - - 0 1", "4"},
    {"8/6Q1/1k6/8/8/1K3R2/8/8 w - - 0 1", "3"},
    {"3K4/8/p2k4/5P1R/8/8/3P4/7B w - - 0 1", "2"},
    {"8/2B2Q2/8/2P5/2K3P1/8/8/4k3 w - - 0 1", "2"},
};

void BM_FindMate(benchmark::State& state)
{
    const auto& [fen, moves] = MATES[state.range(0)];
    TSearchSetup setup;
    const uint16_t plies = static_cast<uint16_t>(2 * std::atoi(moves) - 1);
    uint64_t nodes = 0;
    for (auto _ : state) {
        setup.SetUpFen(fen, plies);
        const uint64_t before = setup.problem.Solving().m_nNodeCount;
        benchmark::DoNotOptimize(FindMate(&setup.root, true));
        nodes += setup.problem.Solving().m_nNodeCount - before;
    }
    state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
    state.SetLabel(std::string("mate in ") + moves);
}
BENCHMARK(BM_FindMate)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

} // namespace
