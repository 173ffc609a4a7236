// The cut-off test after a Black reply with the three-moves-to-mate rule on, in bare endings:
// far from the leaves, where White's moves left outnumber the kings' distances, near them, and
// with three moves left.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/special_heuristic_bits.h"
#include "problems/chess_problem.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

uint8_t Field(const char* name) { return FieldOf(name[0] - 'a', name[1] - '1'); }

struct TCutOffNode {
    TChessProblem m_Problem;
    std::unique_ptr<TChessboard> m_pRoot;
    TChessboard* m_pNode = nullptr;
};

// The pieces with White to move and the moves ("h1h2 ...") that lead to the node after Black's reply.
std::unique_ptr<TCutOffNode> Node(const std::vector<std::string>& pieces, const std::string& moves, uint16_t plies)
{
    auto line = std::make_unique<TCutOffNode>();
    line->m_pRoot = std::make_unique<TChessboard>(true);
    TChessboard& root = *line->m_pRoot;
    const std::string letters = "KQRBNPkqrbnp";
    const uint8_t codes[] = {WHITE_KING, WHITE_QUEEN, WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT, WHITE_PAWN,
                             BLACK_KING, BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT, BLACK_PAWN};
    for (const std::string& p : pieces)
        root.m_cFields[Field(p.c_str() + 1)] = codes[letters.find(p[0])];
    root.m_shPliesLeft = root.m_shPliesAtRoot = plies;
    root.RecountAndValidate(true);
    root.m_nSpecialHeuristics = SH_3MOVESTOMATE;
    root.m_pProblem = &line->m_Problem;
    line->m_Problem.m_shSolvePlies = static_cast<int16_t>(plies);
    TChessboard* board = &root;
    for (size_t i = 0; i + 4 <= moves.size(); i += 5) {
        TMove move{Field(moves.c_str() + i), Field(moves.c_str() + i + 2), 0, 0};
        TChessboard* next = board->CopyToNextSlot();
        const bool bMade = board->IsWhiteToMove() ? next->MakeWhiteMove(move) : next->MakeBlackMove<false>(move) > 0;
        if (!bMade)
            return nullptr;
        board = next;
    }
    line->m_pNode = board;
    return line;
}

void CutOffTest(benchmark::State& state, uint16_t plies)
{
    std::vector<std::unique_ptr<TCutOffNode>> nodes;
    for (const auto& [pieces, moves] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"Kc3", "Rh1", "kd5"}, "h1h2 d5e5"},
             {{"Kb2", "Qg1", "ke4"}, "g1g2 e4d4"},
             {{"Ka1", "Rh1", "Bc1", "ke5"}, "h1h3 e5d5"},
             {{"Kc2", "Rb7", "Pa4", "kf5"}, "b7b6 f5e5"},
             {{"Kf6", "Rb1", "kh8"}, "b1b2 h8g8"},
         }) {
        auto node = Node(pieces, moves, plies);
        if (!node) {
            state.SkipWithError("no node");
            return;
        }
        nodes.push_back(std::move(node));
    }
    for (auto _ : state)
        for (const auto& node : nodes)
            benchmark::DoNotOptimize(IsMateDoubtfulByHeuristics(node->m_pNode, nullptr));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(nodes.size()));
}

// Seven White moves left: more than the kings' distances allow the rule's flight counts.
void BM_CutOffTestFarFromLeaves(benchmark::State& state) { CutOffTest(state, 15); }

// Four White moves left: the flight counts decide.
void BM_CutOffTestNearLeaves(benchmark::State& state) { CutOffTest(state, 9); }

// Three White moves left: the rule's own case for the flights before and after the reply.
void BM_CutOffTestThreeMovesLeft(benchmark::State& state) { CutOffTest(state, 7); }

} // namespace

BENCHMARK(BM_CutOffTestFarFromLeaves);
BENCHMARK(BM_CutOffTestNearLeaves);
BENCHMARK(BM_CutOffTestThreeMovesLeft);
