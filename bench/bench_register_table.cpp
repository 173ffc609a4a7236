// Look-ups and adds of one temporary-register table, one thread: a bare board (three men, the
// large table, a few items a bucket; the small table, where the weak hash piles them into
// maps) and a crowded small table (dozens of items a bucket).
#include "temporary_register/register_combined_map.h"
#include "temporary_register/temporary_register.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

using TFields = TChessboardRegisterItem;

// Every placement of a white king, a white rook and a black king, in a shuffled order.
const std::vector<TFields>& BareBoards()
{
    static const std::vector<TFields> boards = [] {
        std::vector<TFields> out;
        for (int k = 0; k < 64; ++k)
            for (int r = 0; r < 64; ++r)
                for (int b = 0; b < 64; ++b) {
                    if (k == r || k == b || r == b)
                        continue;
                    TFields item{};
                    std::fill(std::begin(item.m_cFields), std::end(item.m_cFields), 0);
                    item.m_cFields[k] = WHITE_KING;
                    item.m_cFields[r] = WHITE_ROOK;
                    item.m_cFields[b] = BLACK_KING;
                    out.push_back(item);
                }
        std::shuffle(out.begin(), out.end(), std::mt19937(5));
        return out;
    }();
    return boards;
}

// Two kings and a handful of figures: far more boards than the small table has buckets.
const std::vector<TFields>& CrowdedBoards()
{
    static const std::vector<TFields> boards = [] {
        static constexpr uint8_t figures[] = {WHITE_PAWN, BLACK_PAWN, WHITE_BISHOP, BLACK_BISHOP,
                                              WHITE_ROOK, BLACK_ROOK, WHITE_QUEEN, BLACK_KNIGHT};
        std::vector<TFields> out(600000);
        std::mt19937 random(12345);
        for (uint32_t i = 0; i < out.size(); ++i) {
            TFields& item = out[i];
            std::fill(std::begin(item.m_cFields), std::end(item.m_cFields), 0);
            item.m_cFields[random() % 16] = WHITE_KING;
            item.m_cFields[48 + random() % 16] = BLACK_KING;
            for (int n = 0; n < 7; ++n) {
                uint8_t& field = item.m_cFields[16 + random() % 32];
                if (field == 0)
                    field = figures[random() % std::size(figures)];
            }
            item.m_cFields[16] = static_cast<uint8_t>(i & 0xFF); // keeps the boards distinct
            item.m_cFields[23] = static_cast<uint8_t>((i >> 8) & 0xFF);
            item.m_cFields[31] = static_cast<uint8_t>(i >> 16);
        }
        return out;
    }();
    return boards;
}

uint32_t HashOf(const TFields& item)
{
    static TChessboard board;
    std::memcpy(board.m_cFields, item.m_cFields, sizeof(item.m_cFields));
    return TChessboard::CalculateHash(board);
}

// The hash every look-up starts with, of boards in turn.
void BM_BoardHash(benchmark::State& state)
{
    const std::vector<TFields>& boards = CrowdedBoards();
    std::vector<TChessboard> scratch(64);
    for (size_t i = 0; i < scratch.size(); ++i)
        std::memcpy(scratch[i].m_cFields, boards[i].m_cFields, sizeof(boards[i].m_cFields));
    size_t i = 0;
    uint32_t sum = 0;
    for (auto _ : state) {
        sum += TChessboard::CalculateHash(scratch[i]);
        i = (i + 1) & 63;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BoardHash);

// Every other board is stored; the look-ups ask for all of them, so half find nothing.
void FillHalf(TRegisterCombinedMap& table, const std::vector<TFields>& boards, uint32_t buckets)
{
    table.Resize(buckets);
    for (size_t i = 0; i < boards.size(); i += 2)
        table.Add(boards[i].m_cFields, HashOf(boards[i]), {static_cast<uint16_t>(1 + i % 9), 0});
}

void RunFinds(benchmark::State& state, const TRegisterCombinedMap& table, const std::vector<TFields>& boards)
{
    std::vector<uint32_t> hashes(boards.size());
    for (size_t i = 0; i < boards.size(); ++i)
        hashes[i] = HashOf(boards[i]);
    size_t i = 0, found = 0;
    for (auto _ : state) {
        found += table.Find(boards[i].m_cFields, hashes[i]) != nullptr;
        if (++i == boards.size())
            i = 0;
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations());
}

void BM_TableFindBareBoard(benchmark::State& state)
{
    static TRegisterCombinedMap table;
    if (!table.IsSized())
        FillHalf(table, BareBoards(), REGISTER_BUCKETS_LARGE);
    RunFinds(state, table, BareBoards());
}
BENCHMARK(BM_TableFindBareBoard);

// The same boards in the small table: a few hash values take most of them, so most look-ups
// search a map of dozens of items.
void BM_TableFindBareBoardSmallTable(benchmark::State& state)
{
    static TRegisterCombinedMap table;
    if (!table.IsSized())
        FillHalf(table, BareBoards(), REGISTER_BUCKETS_SMALL);
    RunFinds(state, table, BareBoards());
}
BENCHMARK(BM_TableFindBareBoardSmallTable);

void BM_TableFindCrowded(benchmark::State& state)
{
    static TRegisterCombinedMap table;
    if (!table.IsSized())
        FillHalf(table, CrowdedBoards(), REGISTER_BUCKETS_SMALL);
    RunFinds(state, table, CrowdedBoards());
}
BENCHMARK(BM_TableFindCrowded);

// Half of the boards added to a small table from empty, again and again.
void RunSmallTableFills(benchmark::State& state, const std::vector<TFields>& boards)
{
    TRegisterCombinedMap table;
    for (auto _ : state) {
        state.PauseTiming();
        table.Resize(0);
        state.ResumeTiming();
        FillHalf(table, boards, REGISTER_BUCKETS_SMALL);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boards.size() / 2));
}

// Filling a small table from empty: vectors turning into the crowded buckets' containers.
void BM_TableAddCrowded(benchmark::State& state) { RunSmallTableFills(state, CrowdedBoards()); }
BENCHMARK(BM_TableAddCrowded)->Unit(benchmark::kMillisecond);

// Filling the small table with the clustered bare boards: maps growing by inserts in key order.
void BM_TableAddBareBoardSmallTable(benchmark::State& state) { RunSmallTableFills(state, BareBoards()); }
BENCHMARK(BM_TableAddBareBoardSmallTable)->Unit(benchmark::kMillisecond);

// Emptying the large table after a pass that stored a few thousand items, as after most
// passes of a bare board; the fill is not timed.
void BM_TableEmptySparseLargeTable(benchmark::State& state)
{
    const std::vector<TFields>& boards = BareBoards();
    const size_t count = static_cast<size_t>(state.range(0));
    std::vector<uint32_t> hashes(count);
    for (size_t i = 0; i < count; ++i)
        hashes[i] = HashOf(boards[i]);
    TRegisterCombinedMap table;
    table.Resize(REGISTER_BUCKETS_LARGE);
    for (auto _ : state) {
        state.PauseTiming();
        for (size_t i = 0; i < count; ++i)
            table.Add(boards[i].m_cFields, hashes[i], {1, 0});
        state.ResumeTiming();
        table.Empty(true, nullptr, nullptr, true);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}
BENCHMARK(BM_TableEmptySparseLargeTable)->Arg(3000)->Arg(30000);

// A probe's sub-register: its table made, given a few hundred items and dropped again, in the
// small or the large size, on one thread or on many at once.
void BM_TableMadeAndDropped(benchmark::State& state)
{
    const std::vector<TFields>& boards = BareBoards();
    const uint32_t buckets = static_cast<uint32_t>(state.range(0));
    constexpr size_t COUNT = 300;
    std::vector<uint32_t> hashes(COUNT);
    for (size_t i = 0; i < COUNT; ++i)
        hashes[i] = HashOf(boards[i]);
    for (auto _ : state) {
        TRegisterCombinedMap table;
        table.Resize(buckets);
        for (size_t i = 0; i < COUNT; ++i)
            table.Add(boards[i].m_cFields, hashes[i], {0, 4});
        benchmark::DoNotOptimize(table.m_pBuckets);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TableMadeAndDropped)->Arg(REGISTER_BUCKETS_SMALL)->Arg(REGISTER_BUCKETS_LARGE)->Threads(1)->Threads(16)->UseRealTime();

} // namespace
