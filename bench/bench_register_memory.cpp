// What a full temporary register takes from the heap against its limit: the searches' insert
// (with its clean-ups) fills a register of a solve's size three times over; the counters give
// the heap's peak and the bytes an item cost. Argument: the limit in MB (240 is 1 % of 24 GB).
#include "platform/program_options.h"
#include "problems/chess_problem.h"
#include "temporary_register/temporary_register.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <memory>
#include <random>

namespace {

size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

// Two kings and a few figures: positions spread over every bucket. With bCrowded the figures
// keep to two ranks, so the boards share far fewer hashes and fill buckets and maps.
void RandomBoard(std::mt19937& random, TChessboard& board, bool bCrowded)
{
    static constexpr uint8_t figures[] = {WHITE_PAWN, BLACK_PAWN, WHITE_KNIGHT, BLACK_KNIGHT, WHITE_ROOK, BLACK_ROOK, WHITE_QUEEN};
    std::fill(std::begin(board.m_cFields), std::end(board.m_cFields), 0);
    board.m_cFields[random() % 8] = WHITE_KING;
    board.m_cFields[56 + random() % 8] = BLACK_KING;
    for (int n = 0; n < 7; ++n) {
        uint8_t& field = board.m_cFields[bCrowded ? 24 + random() % 16 : 8 + random() % 48];
        if (field == 0)
            field = figures[random() % std::size(figures)];
    }
}

void FillToTheLimit(benchmark::State& state, bool bCrowded)
{
    const uint32_t saved = g_ProgramOptions.TempRegisterLimitMB;
    g_ProgramOptions.TempRegisterLimitMB = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        const size_t heapBefore = HeapInUse();
        auto problem = std::make_unique<TChessProblem>();
        TAggregatedTemporaryChessboardRegister& reg = problem->Solving().m_TemporaryRegister;
        reg.SetBucketCount(REGISTER_BUCKETS_LARGE);
        const size_t heapSized = HeapInUse();
        const uint32_t capacity = reg.m_nCapacity.load();
        std::mt19937 random(1);
        TChessboard board;
        board.m_pProblem = problem.get();
        size_t peak = 0;
        uint32_t peakItems = 0;
        for (uint64_t i = 0; i < 3ull * capacity; ++i) {
            RandomBoard(random, board, bCrowded);
            board.InsertIntoTemporaryRegister(static_cast<uint16_t>(5 + 2 * (i % 6)), i % 3 == 0);
            if (i % 4096 == 0 && HeapInUse() - heapSized > peak) {
                peak = HeapInUse() - heapSized;
                peakItems = reg.GetElementsCount();
            }
        }
        state.counters["capacity"] = capacity;
        state.counters["items_at_peak"] = peakItems;
        state.counters["limit_MB"] = static_cast<double>(reg.m_nMemoryLimit.load()) / (1 << 20);
        state.counters["peak_MB"] = static_cast<double>(peak + (heapSized - heapBefore)) / (1 << 20);
        state.counters["bytes_per_item"] = peakItems ? static_cast<double>(peak) / peakItems : 0;
        board.m_pProblem = nullptr;
    }
    g_ProgramOptions.TempRegisterLimitMB = saved;
}

void BM_FillSpreadRegister(benchmark::State& state)
{
    FillToTheLimit(state, false);
}
void BM_FillCrowdedRegister(benchmark::State& state)
{
    FillToTheLimit(state, true);
}

} // namespace

BENCHMARK(BM_FillSpreadRegister)->Arg(240)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillCrowdedRegister)->Arg(240)->Iterations(1)->Unit(benchmark::kMillisecond);
