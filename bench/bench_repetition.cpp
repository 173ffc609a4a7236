// The repetition test after a White move at the end of a line of quiet moves: with few men
// every move is reversible, so the test compares the child with every second board back to
// the root (the bare endings' case), or finds the position four plies back.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "problems/chess_problem.h"
#include "problems/repetition.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

uint8_t Field(const char* name) { return FieldOf(name[0] - 'a', name[1] - '1'); }

struct TLine {
    TChessProblem m_Problem;
    std::unique_ptr<TChessboard> m_pRoot;
    TChessboard* m_pLast = nullptr;
};

// The pieces with White to move and the moves ("h1h2 ...") of the line; the last is White's.
std::unique_ptr<TLine> Line(const std::vector<std::string>& pieces, const std::string& moves, uint16_t plies)
{
    auto line = std::make_unique<TLine>();
    line->m_pRoot = std::make_unique<TChessboard>(true);
    TChessboard& root = *line->m_pRoot;
    const std::string letters = "KQRBNPkqrbnp";
    const uint8_t codes[] = {WHITE_KING, WHITE_QUEEN, WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT, WHITE_PAWN,
                             BLACK_KING, BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT, BLACK_PAWN};
    for (const std::string& p : pieces)
        root.m_cFields[Field(p.c_str() + 1)] = codes[letters.find(p[0])];
    root.m_shPliesLeft = root.m_shPliesAtRoot = plies;
    root.RecountAndValidate(true);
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
    line->m_pLast = board;
    return line;
}

void Repetition(benchmark::State& state, const std::vector<std::string>& pieces, const std::string& moves, bool bFound)
{
    auto line = Line(pieces, moves, 21);
    if (!line) {
        state.SkipWithError("no line");
        return;
    }
    if ((FindRepeatedPosition(*line->m_pLast) != nullptr) != bFound) {
        state.SkipWithError("unexpected answer");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(FindRepeatedPosition(*line->m_pLast));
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

} // namespace

BENCHMARK(BM_RepetitionNone);
BENCHMARK(BM_RepetitionNoneFourMen);
BENCHMARK(BM_RepetitionFound);
