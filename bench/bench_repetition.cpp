// The repetition test after a White move at the end of a line of quiet moves: with few men
// every move is reversible, so the test compares the child with every second board back to
// the root (the bare endings' case), or finds the position four plies back.
#include "bench_line.h"
#include "filters/filter_defences.h"
#include "problems/repetition.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

void Repetition(benchmark::State& state, const std::vector<std::string>& pieces, const std::string& moves, bool bFound)
{
    auto line = MakeBenchLine(pieces, moves, 21);
    if (!line) {
        state.SkipWithError("no line");
        return;
    }
    if ((line->m_pEnd->GetRepetitionPly() != 0) != bFound) {
        state.SkipWithError("unexpected answer");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(line->m_pEnd->GetRepetitionPly());
}

// Nineteen quiet plies: the child is compared with the boards 4, 6, ... 18 plies back.
void BM_RepetitionNone(benchmark::State& state)
{
    Repetition(state, {"Kc3", "Rh1", "ka8"},
               "h1h2 a8b8 h2g2 b8c8 g2g3 c8d8 c3d3 d8e8 g3f3 e8d8 d3e3 d8c8 f3f4 c8b8 e3e4 b8a8 f4f5 a8b8 f5g5", false);
}

void BM_RepetitionNoneFourMen(benchmark::State& state)
{
    Repetition(state, {"Kc3", "Qh1", "Bb1", "kf8"},
               "h1h2 f8e8 h2g2 e8f8 g2g3 f8e8 c3d3 e8f8 g3f3 f8e8 d3e3 e8d8 f3f4 d8c8 e3e4 c8d8 f4f5 d8e8 f5g5", false);
}

// The position four plies back comes again.
void BM_RepetitionFound(benchmark::State& state)
{
    Repetition(state, {"Kc3", "Rh1", "ka8"}, "h1h2 a8b8 h2h1 b8a8 h1h2", true);
}

// Every child of the White node at the end of a line of quiet moves, as the mate search asks:
// the plain test child by child, or the test made once for the node's children.
template <bool bOnceForChildren>
void RepetitionOfChildren(benchmark::State& state)
{
    auto line = MakeBenchLine({"Kc3", "Rh1", "ka8"},
                              "h1h2 a8b8 h2g2 b8c8 g2g3 c8d8 c3d3 d8e8 g3f3 e8d8 d3e3 d8c8 f3f4 c8b8 e3e4 b8a8 f4f5 a8b8 f5g5 b8a8",
                              21);
    if (!line) {
        state.SkipWithError("no line");
        return;
    }
    TChessboard& node = *line->m_pEnd;
    TMove moves[MAX_MOVES];
    const int count = node.GenerateAllWhiteMoves(moves);
    int64_t children = 0;
    for (auto _ : state) {
        TChildrenRepetitionTest test(node);
        for (int i = 0; i < count; ++i) {
            TChessboard* child = node.CopyToNextSlot();
            TMove move = moves[i];
            if (!child->MakeWhiteMove(move))
                continue;
            if constexpr (bOnceForChildren)
                benchmark::DoNotOptimize(test.Find(*child));
            else
                benchmark::DoNotOptimize(child->GetRepetitionPly());
            ++children;
        }
    }
    state.SetItemsProcessed(children);
}

void BM_RepetitionOfChildrenPlain(benchmark::State& state) { RepetitionOfChildren<false>(state); }
void BM_RepetitionOfChildrenOnce(benchmark::State& state) { RepetitionOfChildren<true>(state); }

// The reply filter on every child of the White node at the end of a bare line, each reply's
// position compared with the line: with the line behind the node walked once for all the
// children, or walked again for each child.
template <bool bLineHeld>
void FilterChildren(benchmark::State& state)
{
    auto line = MakeBenchLine({"Kc3", "Rh1", "kd6"},
                              "h1h2 d6e6 h2g2 e6f6 g2g3 f6e6 c3d3 e6d6 g3f3 d6e6 d3e3 e6d6 f3f4 d6e6 e3e4 e6d6", 33);
    if (!line) {
        state.SkipWithError("no line");
        return;
    }
    TChessboard& node = *line->m_pEnd;
    TMove moves[MAX_MOVES], replies[MAX_MOVES];
    const int count = node.GenerateAllWhiteMoves(moves);
    int64_t children = 0;
    for (auto _ : state) {
        TReplyRepetitionLine held(node);
        for (int i = 0; i < count; ++i) {
            TChessboard* child = node.CopyToNextSlot();
            TMove move = moves[i];
            if (!child->MakeWhiteMove(move))
                continue;
            // A line held for the child itself answers no reply: each child walks its own.
            std::optional<TReplyRepetitionLine> own;
            if constexpr (!bLineHeld)
                own.emplace(*child);
            const int n = child->GenerateAllBlackMoves(replies);
            benchmark::DoNotOptimize(FilterDefences<false, false, false>(child, n, replies));
            ++children;
        }
    }
    state.SetItemsProcessed(children);
}

void BM_FilterChildrenLineHeld(benchmark::State& state) { FilterChildren<true>(state); }
void BM_FilterChildrenLineWalkedEach(benchmark::State& state) { FilterChildren<false>(state); }

} // namespace

BENCHMARK(BM_FilterChildrenLineHeld);
BENCHMARK(BM_FilterChildrenLineWalkedEach);
BENCHMARK(BM_RepetitionOfChildrenPlain);
BENCHMARK(BM_RepetitionOfChildrenOnce);
BENCHMARK(BM_RepetitionNone);
BENCHMARK(BM_RepetitionNoneFourMen);
BENCHMARK(BM_RepetitionFound);
