// The candidate-move evaluation at White nodes of bare endings far from the leaves, where the
// second scoring path scores every move and orders the list; with the heap allocations made per
// evaluation (the program counts every operator new); and the known-mate test of the path's
// fixed values on the boards after White's moves there, with a bare black king and with black
// figures whose replies are all known mates.
#include "bench_line.h"
#include "board/legal_replies.h"
#include "candidates/candidate_evaluation.h"
#include "temporary_register/temporary_register.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {
std::atomic<int64_t> g_nAllocations{0};
} // namespace

// The counting allocator hands out malloc's memory, so free is the matching release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    g_nAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    g_nAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

#pragma GCC diagnostic pop

namespace {

// The bare nodes of both benches, one move into their lines (the online tablebase is asked only
// at the root), with White's moves there; false when a line cannot be set up.
bool MakeBareCandidateNodes(std::vector<std::unique_ptr<TBenchLine>>& nodes, std::vector<std::vector<TMove>>& lists)
{
    for (const auto& [pieces, line] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"Kf7", "Rf8", "kd7"}, "f8g8 d7d6"},
             {{"Kc6", "Ra5", "kg1"}, "a5a2 g1f1"},
             {{"Kc6", "Rf7", "kc4"}, "f7d7 c4b4"},
             {{"Kc2", "Re8", "kg3"}, "e8e4 g3f3"},
             {{"Ke6", "Qd1", "ke8"}, "d1d2 e8f8"},
         }) {
        auto node = MakeBenchLine(pieces, line, 17);
        if (!node)
            return false;
        TMove moves[MAX_MOVES];
        const uint8_t count = node->m_pEnd->GenerateAllWhiteMoves(moves);
        lists.emplace_back(moves, moves + count);
        nodes.push_back(std::move(node));
    }
    return true;
}

// The timed loop: each node's list evaluated from a fresh copy.
void EvaluateBareCandidateNodes(benchmark::State& state, const std::vector<std::unique_ptr<TBenchLine>>& nodes,
                                const std::vector<std::vector<TMove>>& lists)
{
    TMove list[MAX_MOVES];
    for (auto _ : state)
        for (size_t i = 0; i < nodes.size(); ++i) {
            std::copy(lists[i].begin(), lists[i].end(), list);
            int settled = 0;
            uint8_t marked = 0;
            benchmark::DoNotOptimize(
                EvaluateCandidateMoves(nodes[i]->m_pEnd, static_cast<int>(lists[i].size()), list, &settled, &marked, 0, nullptr));
        }
}

void BM_EvaluateCandidateMovesBare(benchmark::State& state)
{
    std::vector<std::unique_ptr<TBenchLine>> nodes;
    std::vector<std::vector<TMove>> lists;
    if (!MakeBareCandidateNodes(nodes, lists)) {
        state.SkipWithError("no node");
        return;
    }
    const int64_t allocationsBefore = g_nAllocations.load();
    EvaluateBareCandidateNodes(state, nodes, lists);
    const int64_t calls = state.iterations() * static_cast<int64_t>(nodes.size());
    state.counters["allocations"] = static_cast<double>(g_nAllocations.load() - allocationsBefore) / static_cast<double>(calls);
    state.SetItemsProcessed(calls);
}

// The same nodes with the temporary register knowing, after each White move, a Black reply that
// is not mated: every move gets its fixed value from the known-mate test, before the rules.
void BM_EvaluateCandidateMovesBareKnown(benchmark::State& state)
{
    std::vector<std::unique_ptr<TBenchLine>> nodes;
    std::vector<std::vector<TMove>> lists;
    if (!MakeBareCandidateNodes(nodes, lists)) {
        state.SkipWithError("no node");
        return;
    }
    for (size_t k = 0; k < nodes.size(); ++k) {
        TChessboard* node = nodes[k]->m_pEnd;
        TAggregatedTemporaryChessboardRegister& reg = nodes[k]->m_Problem.Solving().m_TemporaryRegister;
        reg.SetBucketCount(REGISTER_BUCKETS_SMALL);
        for (const TMove& listed : lists[k]) {
            TChessboard* after = node->CopyToNextSlot();
            TMove move = listed;
            if (!after->MakeWhiteMove(move))
                continue;
            TMove replies[MAX_MOVES];
            const uint8_t n = GenerateBlackTrialMoves(*after, replies);
            for (uint8_t j = 0; j < n; ++j) {
                TChessboard* answered = after->CopyToNextSlot();
                TMove reply = replies[j];
                if (answered->MakeBlackMove<false>(reply) > 0) {
                    reg.Insert(answered->m_shPliesLeft, *answered, false);
                    break;
                }
            }
        }
    }
    EvaluateBareCandidateNodes(state, nodes, lists);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(nodes.size()));
}

// The test walks every reply: the register knows none of them.
void BM_KnownMateRepliesBareKing(benchmark::State& state)
{
    std::vector<std::unique_ptr<TBenchLine>> nodes;
    for (const auto& [pieces, line] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"Kf7", "Rf8", "kd7"}, "f8g8"},
             {{"Kc6", "Ra5", "kg1"}, "a5a2"},
             {{"Kc6", "Rf7", "kc4"}, "f7d7"},
             {{"Kc2", "Re8", "kg3"}, "e8e4"},
             {{"Ke6", "Qd1", "ke8"}, "d1d2"},
             {{"Kd6", "Qg5", "ke4"}, "g5g3"},
         }) {
        auto node = MakeBenchLine(pieces, line, 17);
        if (!node) {
            state.SkipWithError("no node");
            return;
        }
        node->m_pEnd->m_shNodeFlags |= NODE_FLAG_BARE_BLACK_KING; // as the search marks it
        nodes.push_back(std::move(node));
    }
    for (auto _ : state)
        for (const auto& node : nodes)
            benchmark::DoNotOptimize(node->m_pEnd->AreAllBlackRepliesKnownMates());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(nodes.size()));
}

// Black with figures, every reply's position a mate the register knows: the test walks all
// replies, each asked whether it is a plain move for its hinted hash.
void BM_KnownMateRepliesAllKnown(benchmark::State& state)
{
    std::vector<std::unique_ptr<TBenchLine>> nodes;
    for (const auto& [pieces, line] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"Kf6", "Rg1", "Nc3", "kh8", "pa7", "pb6", "nb8"}, "c3d5"},
             {{"Kc6", "Qa5", "kg1", "nh1", "pc7", "pf3"}, "a5a4"},
             {{"Kc3", "Rd1", "Bb2", "kg8", "bh3", "pg7", "ph6"}, "d1d2"},
             {{"Kd6", "Qg5", "Pb5", "ke4", "nf1", "pa4", "pc5"}, "g5g3"},
         }) {
        auto node = MakeBenchLine(pieces, line, 17);
        if (!node) {
            state.SkipWithError("no node");
            return;
        }
        TChessboard* after = node->m_pEnd;
        TAggregatedTemporaryChessboardRegister& reg = node->m_Problem.Solving().m_TemporaryRegister;
        reg.SetBucketCount(REGISTER_BUCKETS_SMALL);
        TMove replies[MAX_MOVES];
        const uint8_t n = GenerateBlackTrialMoves(*after, replies);
        for (uint8_t j = 0; j < n; ++j) {
            TChessboard* answered = after->CopyToNextSlot();
            TMove reply = replies[j];
            if (answered->MakeBlackMove<false>(reply) > 0)
                reg.Insert(answered->m_shPliesLeft, *answered, true);
        }
        if (after->AreAllBlackRepliesKnownMates() != 1) {
            state.SkipWithError("a reply not known");
            return;
        }
        nodes.push_back(std::move(node));
    }
    for (auto _ : state)
        for (const auto& node : nodes)
            benchmark::DoNotOptimize(node->m_pEnd->AreAllBlackRepliesKnownMates());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(nodes.size()));
}

} // namespace

BENCHMARK(BM_EvaluateCandidateMovesBare);
BENCHMARK(BM_EvaluateCandidateMovesBareKnown);
BENCHMARK(BM_KnownMateRepliesBareKing);
BENCHMARK(BM_KnownMateRepliesAllKnown);
