// Throughput of the temporary register's look-ups and inserts with several search threads.
#include "platform/program_options.h"
#include "temporary_register/temporary_register.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr uint32_t POSITIONS_PER_THREAD = 8192;
constexpr int MAX_THREADS = 16;

// Random positions with two kings and a handful of figures, distinct per thread.
const std::vector<TChessboard>& Positions()
{
    static const std::vector<TChessboard> positions = [] {
        static constexpr uint8_t figures[] = {WHITE_PAWN, BLACK_PAWN, WHITE_BISHOP, BLACK_BISHOP,
                                              WHITE_ROOK, BLACK_ROOK, WHITE_QUEEN, BLACK_KNIGHT};
        std::vector<TChessboard> boards(POSITIONS_PER_THREAD * MAX_THREADS);
        std::mt19937 random(12345);
        for (uint32_t i = 0; i < boards.size(); ++i) {
            TChessboard& board = boards[i];
            board.m_cFields[random() % 16] = WHITE_KING;
            board.m_cFields[48 + random() % 16] = BLACK_KING;
            for (int n = 0; n < 7; ++n) {
                uint8_t& field = board.m_cFields[16 + random() % 32];
                if (field == 0)
                    field = figures[random() % std::size(figures)];
            }
            // The number on the free corner files keeps the positions distinct.
            board.m_cFields[16] = static_cast<uint8_t>(i & 0xFF);
            board.m_cFields[23] = static_cast<uint8_t>(i >> 8);
            board.m_shPliesLeft = 9;
        }
        return boards;
    }();
    return positions;
}

std::unique_ptr<TAggregatedTemporaryChessboardRegister> NewRegister()
{
    g_ProgramOptions.TempRegisterLimitMB = 1024;
    auto reg = std::make_unique<TAggregatedTemporaryChessboardRegister>();
    reg->SetBucketCount(REGISTER_BUCKETS_LARGE);
    return reg;
}

// Half of the looked-up positions are known.
TAggregatedTemporaryChessboardRegister& FilledRegister()
{
    static const std::unique_ptr<TAggregatedTemporaryChessboardRegister> reg = [] {
        auto filled = NewRegister();
        const auto& positions = Positions();
        for (uint32_t i = 0; i < positions.size(); i += 2) {
            filled->Insert(static_cast<uint16_t>(5 + 2 * (i % 4)), positions[i], i % 3 == 0);
            filled->InsertIntoSubregister(11, positions[i], 0x40, 0);
        }
        return filled;
    }();
    return *reg;
}

void BM_RegisterLookup(benchmark::State& state)
{
    const auto& positions = Positions();
    TAggregatedTemporaryChessboardRegister& reg = FilledRegister();
    const uint32_t first = static_cast<uint32_t>(state.thread_index()) * POSITIONS_PER_THREAD;
    uint32_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(reg.IsMate(9, positions[first + i], 0x40, 0));
        i = (i + 1) % POSITIONS_PER_THREAD;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RegisterLookup)->Threads(1)->Threads(4)->Threads(16)->UseRealTime();

std::unique_ptr<TAggregatedTemporaryChessboardRegister> g_pInsertRegister;

// Every thread stores results of its own positions: new items first, then updates.
void BM_RegisterInsert(benchmark::State& state)
{
    const auto& positions = Positions();
    if (state.thread_index() == 0)
        g_pInsertRegister = NewRegister();
    const uint32_t first = static_cast<uint32_t>(state.thread_index()) * POSITIONS_PER_THREAD;
    uint32_t i = 0;
    uint16_t plies = 5;
    for (auto _ : state) {
        g_pInsertRegister->Insert(plies, positions[first + i], (i & 1) != 0);
        if (++i == POSITIONS_PER_THREAD) {
            i = 0;
            plies = static_cast<uint16_t>(plies == 21 ? 5 : plies + 2);
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RegisterInsert)->Threads(1)->Threads(4)->Threads(16)->UseRealTime();

// Look-ups with one insert in every range(0) calls, all threads on one register: the inserts
// store the known positions again and add the unknown ones.
void BM_RegisterLookupWithInserts(benchmark::State& state)
{
    const auto& positions = Positions();
    TAggregatedTemporaryChessboardRegister& reg = FilledRegister();
    const uint32_t first = static_cast<uint32_t>(state.thread_index()) * POSITIONS_PER_THREAD;
    const uint32_t nEvery = static_cast<uint32_t>(state.range(0));
    uint32_t i = 0;
    for (auto _ : state) {
        const TChessboard& board = positions[first + i];
        if (i % nEvery == 0)
            reg.Insert(static_cast<uint16_t>(5 + 2 * (i % 4)), board, (first + i) % 3 == 0);
        else
            benchmark::DoNotOptimize(reg.IsMate(9, board, 0x40, 0));
        i = (i + 1) % POSITIONS_PER_THREAD;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RegisterLookupWithInserts)->ArgsProduct({{4, 16, 64}})->Threads(1)->Threads(16)->UseRealTime();

std::unique_ptr<TAggregatedTemporaryChessboardRegister> g_pSubregisterRegister;

// Every thread stores no-mates under four heuristics keys, as the searches with special
// heuristics do.
void BM_SubregisterInsert(benchmark::State& state)
{
    const auto& positions = Positions();
    if (state.thread_index() == 0)
        g_pSubregisterRegister = NewRegister();
    const uint32_t first = static_cast<uint32_t>(state.thread_index()) * POSITIONS_PER_THREAD;
    uint32_t i = 0;
    uint16_t plies = 5;
    for (auto _ : state) {
        g_pSubregisterRegister->InsertIntoSubregister(plies, positions[first + i], 0x40 + (i & 3), 0);
        if (++i == POSITIONS_PER_THREAD) {
            i = 0;
            plies = static_cast<uint16_t>(plies == 21 ? 5 : plies + 2);
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SubregisterInsert)->Threads(1)->Threads(4)->Threads(16)->UseRealTime();

} // namespace
