// Throughput of the temporary register's look-ups and inserts with several search threads.
#include "bench_sleepers.h"
#include "platform/program_options.h"
#include "problems/chess_problem.h"
#include "temporary_register/temporary_register.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <thread>
#include <type_traits>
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

// Each thread looks up its own share of the positions under one heuristics key.
void LookUpPositions(benchmark::State& state, uint32_t heuristics)
{
    const auto& positions = Positions();
    TAggregatedTemporaryChessboardRegister& reg = FilledRegister();
    const uint32_t first = static_cast<uint32_t>(state.thread_index()) * POSITIONS_PER_THREAD;
    uint32_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(reg.IsMate(9, positions[first + i], heuristics, 0));
        i = (i + 1) % POSITIONS_PER_THREAD;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RegisterLookup(benchmark::State& state) { LookUpPositions(state, 0x40); }
BENCHMARK(BM_RegisterLookup)->Threads(1)->Threads(4)->Threads(16)->UseRealTime();

// Look-ups under heuristics that stored nothing: half of them miss the main part and then find
// no sub-register of their key.
void BM_RegisterLookupWithoutSubregister(benchmark::State& state) { LookUpPositions(state, 0x80); }
BENCHMARK(BM_RegisterLookupWithoutSubregister)->Threads(1)->Threads(4)->Threads(16)->UseRealTime();

// Look-ups of positions that no table holds, under the key of the sub-register: each misses the
// main part and then mostly meets an empty bucket of the sub-register.
void BM_RegisterLookupUnknownUnderSubregisterKey(benchmark::State& state)
{
    const auto& positions = Positions();
    TAggregatedTemporaryChessboardRegister& reg = FilledRegister();
    const uint32_t first = static_cast<uint32_t>(state.thread_index()) * POSITIONS_PER_THREAD;
    uint32_t i = 1; // the odd positions are not stored
    for (auto _ : state) {
        benchmark::DoNotOptimize(reg.IsMate(9, positions[first + i], 0x40, 0));
        i = (i + 2) % POSITIONS_PER_THREAD;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RegisterLookupUnknownUnderSubregisterKey)->Threads(1)->Threads(16)->UseRealTime();

// The searches' own look-up, TChessboard::LookUpTemporaryRegisterUnguarded, through a problem's
// register of that many buckets: half of the positions are known, the others meet no
// sub-register of their key.
void LookUpBoards(benchmark::State& state, uint32_t bucketCount)
{
    g_ProgramOptions.TempRegisterLimitMB = 1024;
    auto problem = std::make_unique<TChessProblem>();
    TAggregatedTemporaryChessboardRegister& reg = problem->Solving().m_TemporaryRegister;
    reg.SetBucketCount(bucketCount);
    std::vector<TChessboard> boards(Positions().begin(), Positions().begin() + POSITIONS_PER_THREAD);
    for (uint32_t i = 0; i < boards.size(); ++i) {
        boards[i].m_pProblem = problem.get();
        boards[i].m_nSpecialHeuristics = 0x80;
        boards[i].m_nHeuristicParams = 0;
        if (i % 2 == 0)
            reg.Insert(static_cast<uint16_t>(5 + 2 * (i % 4)), boards[i], i % 3 == 0);
    }
    uint32_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(boards[i].LookUpTemporaryRegisterUnguarded(9));
        i = (i + 1) % POSITIONS_PER_THREAD;
    }
    state.SetItemsProcessed(state.iterations());
    for (TChessboard& board : boards)
        board.m_pProblem = nullptr;
}

void BM_BoardLookup(benchmark::State& state) { LookUpBoards(state, REGISTER_BUCKETS_LARGE); }
BENCHMARK(BM_BoardLookup);

// BM_BoardLookup with four items a bucket: a look-up walks the items' hashes before it finds its
// own or none.
void BM_BoardLookupInFullBuckets(benchmark::State& state) { LookUpBoards(state, POSITIONS_PER_THREAD / 8); }
BENCHMARK(BM_BoardLookupInFullBuckets);

// BM_BoardLookup with the threads on one register: a stripe then often has another reader
// inside, whom the look-up's own path joins without the wait of its full path.
void BM_BoardLookupInSharedRegister(benchmark::State& state)
{
    struct TShared {
        std::unique_ptr<TChessProblem> m_pProblem = std::make_unique<TChessProblem>();
        std::vector<TChessboard> m_Boards;
        TShared()
        {
            g_ProgramOptions.TempRegisterLimitMB = 1024;
            TAggregatedTemporaryChessboardRegister& reg = m_pProblem->Solving().m_TemporaryRegister;
            reg.SetBucketCount(REGISTER_BUCKETS_LARGE);
            m_Boards.assign(Positions().begin(), Positions().begin() + POSITIONS_PER_THREAD);
            for (uint32_t i = 0; i < m_Boards.size(); ++i) {
                m_Boards[i].m_pProblem = m_pProblem.get();
                m_Boards[i].m_nSpecialHeuristics = 0x80;
                m_Boards[i].m_nHeuristicParams = 0;
                if (i % 2 == 0)
                    reg.Insert(static_cast<uint16_t>(5 + 2 * (i % 4)), m_Boards[i], i % 3 == 0);
            }
        }
    };
    // Made by the first thread, the others waiting; kept to the end, as the threads of every run share it.
    static const TShared* const shared = new TShared;
    const std::vector<TChessboard>& boards = shared->m_Boards;
    uint32_t i = static_cast<uint32_t>(state.thread_index()) * 509 % POSITIONS_PER_THREAD;
    for (auto _ : state) {
        benchmark::DoNotOptimize(boards[i].LookUpTemporaryRegisterUnguarded(9));
        i = (i + 1) % POSITIONS_PER_THREAD;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BoardLookupInSharedRegister)->Threads(1)->Threads(16)->UseRealTime();

// Parent positions of the reply look-ups: a Black king with its steps to free fields, and a
// register far larger than the caches that knows every position after them.
struct TReplyParent {
    uint8_t m_cFields[64];
    TMove m_aReplies[8];
    uint8_t m_nReplies;
};
constexpr uint32_t REPLY_PARENTS = 1u << 17;

const std::vector<TReplyParent>& ReplyParents()
{
    static const std::vector<TReplyParent> parents = [] {
        std::vector<TReplyParent> list(REPLY_PARENTS);
        std::mt19937 random(777);
        for (uint32_t i = 0; i < list.size(); ++i) {
            TReplyParent& parent = list[i];
            std::fill(std::begin(parent.m_cFields), std::end(parent.m_cFields), uint8_t{0});
            // The black king inside the board's middle, the number on the first two ranks.
            const int king = 2 * 8 + 8 * static_cast<int>(random() % 4) + 1 + static_cast<int>(random() % 6);
            parent.m_cFields[king] = BLACK_KING;
            parent.m_cFields[56 + random() % 8] = WHITE_KING;
            parent.m_cFields[48 + random() % 8] = WHITE_ROOK;
            for (int b = 0; b < 16; ++b)
                parent.m_cFields[b] = (i >> b) & 1 ? WHITE_PAWN : 0;
            parent.m_nReplies = 0;
            for (int step : {-9, -8, -7, -1, 1, 7, 8, 9}) {
                const int to = king + step;
                if (parent.m_cFields[to] == 0)
                    parent.m_aReplies[parent.m_nReplies++] = {static_cast<uint8_t>(king), static_cast<uint8_t>(to), 0, 0};
            }
        }
        return list;
    }();
    return parents;
}

// The board after the reply, in place of the scratch board's fields.
void SetUpReply(TChessboard& scratch, const TReplyParent& parent, const TMove& reply)
{
    std::memcpy(scratch.m_cFields, parent.m_cFields, 64);
    scratch.m_cFields[reply.m_cTo] = scratch.m_cFields[reply.m_cFrom];
    scratch.m_cFields[reply.m_cFrom] = 0;
}

TAggregatedTemporaryChessboardRegister& ReplyRegister()
{
    static const std::unique_ptr<TAggregatedTemporaryChessboardRegister> reg = [] {
        auto filled = NewRegister();
        TChessboard scratch;
        for (const TReplyParent& parent : ReplyParents()) {
            for (uint8_t r = 0; r < parent.m_nReplies; ++r) {
                SetUpReply(scratch, parent, parent.m_aReplies[r]);
                filled->Insert(9, scratch, true);
            }
        }
        return filled;
    }();
    return *reg;
}

// Every reply of a parent looked up one after another, as the known-mate test of the candidate
// scoring does, the parent under the heuristics key `key`; range(0) = 1 asks for their lines
// first, 2 also looks them up by the hashes of the hints.
// removeEvery > 0: after so many parents a removal of the doubtful results of a key that has
// none (key + 1), as each pass worker makes at its relaxation steps.
void RunReplyLookups(benchmark::State& state, TAggregatedTemporaryChessboardRegister& reg, uint32_t key,
                     uint32_t removeEvery = 0)
{
    const auto& parents = ReplyParents();
    const bool bPrefetch = state.range(0) != 0, bHinted = state.range(0) == 2;
    uint32_t hashes[std::extent_v<decltype(TReplyParent::m_aReplies)>];
    TChessboard parentBoard, scratch;
    parentBoard.m_nSpecialHeuristics = key;
    parentBoard.m_nHeuristicParams = 0;
    std::mt19937 random(99);
    uint64_t nLookups = 0;
    uint32_t nParents = 0;
    for (auto _ : state) {
        const TReplyParent& parent = parents[random() % REPLY_PARENTS];
        std::memcpy(parentBoard.m_cFields, parent.m_cFields, 64);
        if (bPrefetch)
            reg.PrefetchReplies(parentBoard, parent.m_aReplies, parent.m_nReplies, hashes);
        for (uint8_t r = 0; r < parent.m_nReplies; ++r) {
            SetUpReply(scratch, parent, parent.m_aReplies[r]);
            benchmark::DoNotOptimize(bHinted ? reg.IsMateWithHash(9, scratch, hashes[r], key, 0) : reg.IsMate(9, scratch, key, 0));
        }
        nLookups += parent.m_nReplies;
        if (removeEvery != 0 && ++nParents % removeEvery == 0)
            reg.RemoveDoubtful(key + 1, 0);
    }
    state.SetItemsProcessed(static_cast<int64_t>(nLookups));
}

void BM_RegisterReplyLookups(benchmark::State& state)
{
    RunReplyLookups(state, ReplyRegister(), 0);
}
BENCHMARK(BM_RegisterReplyLookups)->Arg(0)->Arg(1)->Arg(2)->Threads(1)->Threads(16)->UseRealTime();

constexpr uint32_t REPLY_KEY = 0x40;

// The same positions known only under one heuristics key: every look-up misses the main table
// and is answered by the key's sub-register.
TAggregatedTemporaryChessboardRegister& ReplySubregisterRegister()
{
    static const std::unique_ptr<TAggregatedTemporaryChessboardRegister> reg = [] {
        auto filled = NewRegister();
        TChessboard scratch;
        for (const TReplyParent& parent : ReplyParents()) {
            for (uint8_t r = 0; r < parent.m_nReplies; ++r) {
                SetUpReply(scratch, parent, parent.m_aReplies[r]);
                filled->InsertIntoSubregister(9, scratch, REPLY_KEY, 0);
            }
        }
        return filled;
    }();
    return *reg;
}

// As BM_RegisterReplyLookups, the parent under the sub-register's key: range(0) = 1 asks for
// the lines of both tables first, 2 also looks up by the hints' hashes.
void BM_RegisterReplyLookupsInSubregister(benchmark::State& state)
{
    RunReplyLookups(state, ReplySubregisterRegister(), REPLY_KEY);
}
BENCHMARK(BM_RegisterReplyLookupsInSubregister)->Arg(0)->Arg(1)->Arg(2)->Threads(1)->Threads(16)->UseRealTime();

// As BM_RegisterReplyLookupsInSubregister (range(0) 0), every thread also removing the results
// of a key with nothing to remove after range(1) parents: the removal must not make the other
// threads' look-ups wait.
void BM_RegisterReplyLookupsWithIdleRemovals(benchmark::State& state)
{
    RunReplyLookups(state, ReplySubregisterRegister(), REPLY_KEY, static_cast<uint32_t>(state.range(1)));
}
BENCHMARK(BM_RegisterReplyLookupsWithIdleRemovals)->Args({0, 16})->Args({0, 256})->Threads(1)->Threads(16)->UseRealTime();

// A thread that fills a sub-register of its own and removes its doubtful results again, over
// and over, as the passes of a solve drop the results of their heuristics.
class TDoubtfulRemovals {
public:
    static constexpr uint32_t KEY = 0x80;
    explicit TDoubtfulRemovals(TAggregatedTemporaryChessboardRegister& reg)
        : m_Thread([this, &reg] {
              const auto& positions = Positions();
              while (!m_bStop.load(std::memory_order_relaxed)) {
                  for (uint32_t i = 0; i < 4096; ++i)
                      reg.InsertIntoSubregister(11, positions[i], KEY, 0);
                  reg.RemoveDoubtful(KEY, 0);
              }
          })
    {
    }
    ~TDoubtfulRemovals()
    {
        m_bStop.store(true);
        m_Thread.join();
    }

private:
    std::atomic<bool> m_bStop{false};
    std::thread m_Thread;
};

// Look-ups of known mates, which the main table answers, while another thread removes
// doubtful results.
void BM_RegisterLookupDuringRemovals(benchmark::State& state)
{
    const auto& positions = Positions();
    TAggregatedTemporaryChessboardRegister& reg = FilledRegister();
    std::unique_ptr<TDoubtfulRemovals> removals;
    if (state.thread_index() == 0)
        removals = std::make_unique<TDoubtfulRemovals>(reg);
    // FilledRegister stores a mate for every sixth position.
    const uint32_t count = static_cast<uint32_t>(positions.size()) / 6;
    uint32_t i = static_cast<uint32_t>(state.thread_index()) * (count / MAX_THREADS);
    for (auto _ : state) {
        benchmark::DoNotOptimize(reg.IsMate(9, positions[6 * i], 0x40, 0));
        i = (i + 1) % count;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RegisterLookupDuringRemovals)->Threads(1)->Threads(15)->UseRealTime();

// A thread that makes the sub-registers of eight heuristics keys, the looked-up key first,
// and drops them all again, over and over, as passes under new heuristics do.
class TSubregisterMaking {
public:
    static constexpr uint32_t KEY = 0x40;
    explicit TSubregisterMaking(TAggregatedTemporaryChessboardRegister& reg)
        : m_Thread([this, &reg] {
              const auto& positions = Positions();
              while (!m_bStop.load(std::memory_order_relaxed)) {
                  for (uint32_t k = 0; k < 8; ++k)
                      reg.InsertIntoSubregister(11, positions[k], KEY + k, 0);
                  reg.Clear(255, true);
              }
          })
    {
    }
    ~TSubregisterMaking()
    {
        m_bStop.store(true);
        m_Thread.join();
    }

private:
    std::atomic<bool> m_bStop{false};
    std::thread m_Thread;
};

std::unique_ptr<TAggregatedTemporaryChessboardRegister> g_pMakingRegister;

// Look-ups of unknown positions under a key whose sub-register comes and goes: while it is
// there, each asks it under the register's lock, which the making thread takes exclusively.
void BM_RegisterLookupWhileSubregistersAreMade(benchmark::State& state)
{
    const auto& positions = Positions();
    std::unique_ptr<TSubregisterMaking> making;
    if (state.thread_index() == 0) {
        g_pMakingRegister = NewRegister();
        making = std::make_unique<TSubregisterMaking>(*g_pMakingRegister);
    }
    const uint32_t first = static_cast<uint32_t>(state.thread_index()) * POSITIONS_PER_THREAD;
    uint32_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_pMakingRegister->IsMate(9, positions[first + i], TSubregisterMaking::KEY, 0));
        i = (i + 1) % POSITIONS_PER_THREAD;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RegisterLookupWhileSubregistersAreMade)->Threads(1)->Threads(15)->UseRealTime();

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
void RunLookupsWithInserts(benchmark::State& state)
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

void BM_RegisterLookupWithInserts(benchmark::State& state) { RunLookupsWithInserts(state); }
BENCHMARK(BM_RegisterLookupWithInserts)->ArgsProduct({{4, 16, 64}})->Threads(1)->Threads(16)->UseRealTime();

// The same mix while other threads of the process sleep: the releases of the inserts must not
// cost a wake-up call for sleepers that wait for something else.
void BM_RegisterLookupWithInsertsBesideSleepers(benchmark::State& state)
{
    static TSleepers sleepers;
    RunLookupsWithInserts(state);
}
BENCHMARK(BM_RegisterLookupWithInsertsBesideSleepers)->ArgsProduct({{4, 16}})->Threads(1)->Threads(16)->UseRealTime();

// The workers reaching a relaxation step all remove one key's results at once: the first finds
// range(0) items to hand over, the other fifteen nothing. Timed from their start together to
// the return of the last.
void BM_SimultaneousDoubtfulRemovals(benchmark::State& state)
{
    constexpr uint32_t KEY = 0x90;
    constexpr int REMOVERS = 16;
    const auto& positions = Positions();
    const auto reg = NewRegister();
    const uint32_t nItems = static_cast<uint32_t>(state.range(0));
    std::atomic<uint32_t> nRound{0}, nDone{0};
    std::atomic<bool> bStop{false};
    std::vector<std::thread> helpers;
    for (int t = 1; t < REMOVERS; ++t) {
        helpers.emplace_back([&] {
            for (uint32_t nSeen = 0;; ++nSeen) {
                while (nRound.load() == nSeen && !bStop.load())
                    std::this_thread::yield();
                if (bStop.load())
                    return;
                reg->RemoveDoubtful(KEY, 0);
                nDone.fetch_add(1);
            }
        });
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (uint32_t i = 0; i < nItems; ++i)
            reg->InsertIntoSubregister(11, positions[i], KEY, 0);
        nDone.store(0);
        state.ResumeTiming();
        nRound.fetch_add(1);
        benchmark::DoNotOptimize(reg->RemoveDoubtful(KEY, 0));
        while (nDone.load() < REMOVERS - 1)
            std::this_thread::yield();
    }
    bStop.store(true);
    for (std::thread& helper : helpers)
        helper.join();
}
BENCHMARK(BM_SimultaneousDoubtfulRemovals)->Arg(64)->Arg(4096)->UseRealTime();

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
