// The material probes of the second scoring path at a White node: the five-ply race against a
// bare king (the short threat line of the bare endings), the race against a black rook or queen
// (threshold 10), the three-ply race after a queen promotion, and the White figure en prise.
#include "bench_line.h"

#include "board/legal_replies.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::unique_ptr<TBenchLine>> Nodes(const std::vector<std::vector<std::string>>& positions, benchmark::State& state)
{
    std::vector<std::unique_ptr<TBenchLine>> nodes;
    for (const auto& pieces : positions) {
        auto node = MakeBenchLine(pieces, "", 15);
        if (!node) {
            state.SkipWithError("no node");
            return {};
        }
        nodes.push_back(std::move(node));
    }
    return nodes;
}

void MaterialRace(benchmark::State& state, const std::vector<std::vector<std::string>>& positions, int16_t threshold)
{
    const auto nodes = Nodes(positions, state);
    TMove list[MAX_MOVES];
    for (auto _ : state)
        for (const auto& node : nodes)
            benchmark::DoNotOptimize(node->m_pEnd->CollectMaterialRaceMoves(5, threshold, 0, list));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(nodes.size()));
}

// The same probe asked of one move, the node's first: what a scored move that asks pays.
void MaterialRaceMove(benchmark::State& state, const std::vector<std::vector<std::string>>& positions, int16_t threshold)
{
    const auto nodes = Nodes(positions, state);
    std::vector<std::vector<TMove>> lists;
    for (const auto& node : nodes) {
        TMove moves[MAX_MOVES];
        const uint8_t n = GenerateWhiteTrialMoves(*node->m_pEnd, moves);
        if (n == 0) {
            state.SkipWithError("no move");
            return;
        }
        lists.emplace_back(moves, moves + n);
    }
    for (auto _ : state)
        for (size_t i = 0; i < nodes.size(); ++i)
            benchmark::DoNotOptimize(nodes[i]->m_pEnd->IsMaterialRaceMove(5, threshold, 0, lists[i].data(),
                                                                          static_cast<uint8_t>(lists[i].size()), lists[i][0]));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(nodes.size()));
}

const std::vector<std::vector<std::string>> BARE_KING_NODES = {{"Kf7", "Rf8", "kd7"}, {"Kc6", "Ra5", "kg1"}, {"Kc6", "Rf7", "kc4"},
                                                               {"Kc2", "Re8", "kg3"}, {"Kf7", "Ra7", "ke1"}, {"Ke6", "Rd1", "ke8"},
                                                               {"Kd6", "Qe2", "kd8"}};

// Only a mate can succeed: no black figure to take.
void BM_MaterialRaceBareKing(benchmark::State& state) { MaterialRace(state, BARE_KING_NODES, 1); }
void BM_MaterialRaceMoveBareKing(benchmark::State& state) { MaterialRaceMove(state, BARE_KING_NODES, 1); }

// Black's rook or queen may be won.
void BM_MaterialRaceHeavyFigure(benchmark::State& state)
{
    MaterialRace(state, {{"Kc3", "Qd1", "rh5", "kf6"}, {"Kb2", "Rd1", "Qg4", "qa8", "ke7"}, {"Kf1", "Qc2", "rb7", "kg8", "pg7"}}, 10);
}

void BM_MaterialRaceAfterPromotion(benchmark::State& state)
{
    const auto nodes = Nodes({{"Kc6", "Qb8", "kd4"}, {"Kf3", "Qh8", "ke6", "pa4"}, {"Kb5", "Qa8", "Rh1", "kf4"}}, state);
    for (auto _ : state)
        for (const auto& node : nodes)
            benchmark::DoNotOptimize(node->m_pEnd->ProbeMaterialRace(3, 2, 0));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(nodes.size()));
}

// The White figure Black can take without loss, on the game boards and three endings with a
// few white figures: each kind is looked for over the whole board.
void BM_FindWhiteFigureEnPrise(benchmark::State& state)
{
    auto boards = CrowdedBenchBoards();
    boards.push_back(MakeBenchBoard({"Kc3", "Qd1", "Rh1", "Bf1", "Ng1", "kf6", "rh5"}, 9));
    boards.push_back(MakeBenchBoard({"Kc3", "Qa1", "Rb1", "Nd4", "ke6", "pc5", "bb6"}, 9));
    boards.push_back(MakeBenchBoard({"Kd3", "Rd4", "Bh1", "kf6", "rd8", "bf2"}, 9));
    for (auto _ : state)
        for (const auto& board : boards)
            benchmark::DoNotOptimize(board->FindWhiteFigureEnPrise());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boards.size()));
}

} // namespace

BENCHMARK(BM_FindWhiteFigureEnPrise);
BENCHMARK(BM_MaterialRaceBareKing);
BENCHMARK(BM_MaterialRaceMoveBareKing);
BENCHMARK(BM_MaterialRaceHeavyFigure);
BENCHMARK(BM_MaterialRaceAfterPromotion);
