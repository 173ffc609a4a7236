// White moves made on position-stack slots: quiet moves, captures, checks and a promotion.
#include "board/chessboard.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

uint8_t Field(const char* name) { return FieldOf(name[0] - 'a', name[1] - '1'); }

struct TBench {
    std::unique_ptr<TChessboard> m_pRoot = std::make_unique<TChessboard>(true);
    TMove m_Moves[8];

    TBench()
    {
        const char* const pieces[] = {"Kg1", "Qd3", "Rf1", "Bc2", "Nf3", "Pe7", "Pg2", "Ph2",
                                      "kg8", "qd8", "rf8", "bc8", "nc6", "pf7", "pg7", "pd5"};
        const std::string letters = "KQRBNPkqrbnp";
        const uint8_t codes[] = {WHITE_KING, WHITE_QUEEN, WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT, WHITE_PAWN,
                                 BLACK_KING, BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT, BLACK_PAWN};
        for (const char* p : pieces)
            m_pRoot->m_cFields[Field(p + 1)] = codes[letters.find(p[0])];
        m_pRoot->m_shPliesLeft = m_pRoot->m_shPliesAtRoot = 9;
        m_pRoot->RecountAndValidate(true);
        const char* const moves[] = {"g1h1", "d3h7", "d3d5", "f3g5", "c2a4", "e7d8", "h2h4", "f1e1"};
        for (int i = 0; i < 8; ++i)
            m_Moves[i] = TMove{Field(moves[i]), Field(moves[i] + 2), static_cast<uint8_t>(i == 5 ? 12 : 0), 0};
    }
};

void BM_MakeWhiteMove(benchmark::State& state)
{
    TBench bench;
    for (auto _ : state)
        for (TMove move : bench.m_Moves) {
            TChessboard* slot = bench.m_pRoot->CopyToNextSlot();
            benchmark::DoNotOptimize(slot->MakeWhiteMove(move));
        }
    state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(BM_MakeWhiteMove);

} // namespace
