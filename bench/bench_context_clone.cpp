// A split's worker board: a copy of the node's board with a clone of its analysis context
// (the position stack, the spare boards and the search data), made and freed once per worker
// of every split. Arg 1 makes the clones in a row, as a launcher does before it starts its
// workers; Arg 0 one at a time.
#include "board/analysis_context.h"
#include "board/chessboard.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// A node 9 plies down a 21-ply line: the stack slots of the line are filled as a search fills them.
std::unique_ptr<TChessboard> MakeNode()
{
    auto root = std::make_unique<TChessboard>(true);
    root->m_shPliesLeft = root->m_shPliesAtRoot = 21;
    root->m_cFields[4] = WHITE_KING;
    root->m_cFields[60] = BLACK_KING;
    root->m_cFields[0] = WHITE_ROOK;
    TChessboard* board = root.get();
    for (int i = 0; i < 9; ++i) {
        board = board->CopyToNextSlot();
        --board->m_shPliesLeft;
    }
    auto node = std::make_unique<TChessboard>(*board);
    return node;
}

void BM_WorkerBoardClone(benchmark::State& state)
{
    const auto node = MakeNode();
    const int batch = state.range(0) ? 16 : 1;
    std::vector<TChessboard*> boards(batch);
    for (auto _ : state) {
        for (TChessboard*& board : boards) {
            board = new TChessboard(*node);
            benchmark::DoNotOptimize(board->m_pAnalysisContext->m_pBoards);
        }
        for (TChessboard* board : boards)
            delete board;
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_WorkerBoardClone)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
