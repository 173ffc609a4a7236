// The figure move scans: every figure's moves on positions with many pawns, as in game
// positions, by colour, and their pawns alone (blocked, advancing, on the en-passant rank); the
// king's steps (among men, and bare), and a knight, bishop, rook or queen, from every field.
#include "board/chessboard.h"
#include "bench_line.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace {

std::vector<std::unique_ptr<TChessboard>> ScanBoards()
{
    std::vector<std::unique_ptr<TChessboard>> boards = CrowdedBenchBoards();
    boards.push_back(MakeBenchBoard({"Kh2", "Rc7", "Pa5", "Pe5", "Pf6", "Pg5", "kg8", "rb2", "pa6", "pe6", "pf7", "pg6", "ph4"}, 9));
    return boards;
}

void BM_ScanFigureMoves(benchmark::State& state, bool bBlack)
{
    const auto boards = ScanBoards();
    const uint8_t colour = bBlack ? FIGURE_BLACK : FIGURE_WHITE;
    int64_t figures = 0;
    for (const auto& board : boards)
        for (int f = 0; f < 64; ++f)
            figures += (board->m_cFields[f] & colour) != 0;
    TMove moves[MAX_MOVES];
    for (auto _ : state)
        for (const auto& board : boards)
            for (uint8_t f = 0; f < 64; ++f) {
                if (!(board->m_cFields[f] & colour))
                    continue;
                benchmark::DoNotOptimize(bBlack ? board->GenerateBlackFigureMoves(f, moves) : board->GenerateWhiteFigureMoves(f, moves));
                benchmark::ClobberMemory();
            }
    state.SetItemsProcessed(state.iterations() * figures);
}
BENCHMARK_CAPTURE(BM_ScanFigureMoves, black, true);
BENCHMARK_CAPTURE(BM_ScanFigureMoves, white, false);

// Black's figures of the ffm problems one by one, as the searches ask them: mostly pawns, then
// knights and the king, each call a short scan whose entry and dispatch weigh.
void BM_ScanProblemBlackFigures(benchmark::State& state)
{
    std::vector<std::unique_ptr<TChessboard>> boards;
    boards.push_back(MakeBenchBoard({"Kg2", "Ra7", "Qd5", "Bb3", "Pa5", "Pe5", "Pe3", "kc8", "nb8", "bg7", "nf4", "pc7", "pd7", "ph7",
                                     "pb5", "pc5", "pd4"},
                                    9));
    boards.push_back(MakeBenchBoard({"Ka2", "Rb4", "Qf5", "Ba6", "Pa4", "Pc4", "Pf4", "Pe3", "Ph3", "ka8", "ng8", "nf7", "bh7", "qe6",
                                     "pa7", "pe7", "pg7", "pb6", "pf6", "pg5"},
                                    9));
    std::vector<std::pair<const TChessboard*, uint8_t>> figures;
    for (const auto& board : boards)
        for (uint8_t f = 0; f < 64; ++f)
            if (board->m_cFields[f] & FIGURE_BLACK)
                figures.emplace_back(board.get(), f);
    TMove moves[MAX_MOVES];
    for (auto _ : state)
        for (const auto& [board, f] : figures) {
            benchmark::DoNotOptimize(board->GenerateBlackFigureMoves(f, moves));
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(figures.size()));
}
BENCHMARK(BM_ScanProblemBlackFigures);

// Every pawn of the colour on the boards, each scan through the figure scan.
void RunPawnScans(benchmark::State& state, bool bBlack, const std::vector<std::unique_ptr<TChessboard>>& boards)
{
    const uint8_t pawn = bBlack ? BLACK_PAWN : WHITE_PAWN;
    std::vector<std::pair<const TChessboard*, uint8_t>> pawns;
    for (const auto& board : boards)
        for (uint8_t f = 0; f < 64; ++f)
            if (board->m_cFields[f] == pawn)
                pawns.emplace_back(board.get(), f);
    TMove moves[MAX_MOVES];
    for (auto _ : state)
        for (const auto& [board, f] : pawns) {
            benchmark::DoNotOptimize(bBlack ? board->GenerateBlackFigureMoves(f, moves) : board->GenerateWhiteFigureMoves(f, moves));
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pawns.size()));
}

// Pawns alone, in closed and half-open pawn positions where most have nothing to take: the
// scan's capture test.
void BM_ScanPawnMoves(benchmark::State& state, bool bBlack)
{
    std::vector<std::unique_ptr<TChessboard>> boards;
    boards.push_back(MakeBenchBoard({"Kg1", "Pa2", "Pb3", "Pc2", "Pd4", "Pe3", "Pf2", "Pg3", "Ph2", "kg8", "pa7", "pb6", "pc7", "pd5",
                                     "pe6", "pf7", "pg6", "ph7"},
                                    9));
    boards.push_back(MakeBenchBoard({"Ke1", "Pa3", "Pc3", "Pd2", "Pe2", "Pg4", "Ph3", "ke8", "pb7", "pc6", "pd6", "pf7", "pg6", "ph5"}, 9));
    RunPawnScans(state, bBlack, boards);
}
BENCHMARK_CAPTURE(BM_ScanPawnMoves, black, true);
BENCHMARK_CAPTURE(BM_ScanPawnMoves, white, false);

// Pawns with their front fields free, on the start rank and off it, a few with a figure to
// take, as most pawns deep in the search: the pushes, the start rank and the capture test of
// the common path.
void BM_ScanAdvancingPawns(benchmark::State& state, bool bBlack)
{
    std::vector<std::unique_ptr<TChessboard>> boards;
    boards.push_back(MakeBenchBoard({"Kg1", "Nc4", "Pa2", "Pb2", "Pd3", "Pf4", "Pg2", "Ph3", "kg8", "nd5", "pa7", "pb6", "pc7", "pe6",
                                     "pf7", "ph6"},
                                    9));
    boards.push_back(MakeBenchBoard({"Kh1", "Rb1", "Pa4", "Pc2", "Pe3", "Pg3", "kb8", "rg8", "pa5", "pc6", "pe7", "pf6", "ph7"}, 9));
    RunPawnScans(state, bBlack, boards);
}
BENCHMARK_CAPTURE(BM_ScanAdvancingPawns, black, true);
BENCHMARK_CAPTURE(BM_ScanAdvancingPawns, white, false);

// Pawns on the en-passant rank after a knight move of the other side, as in a line deep in the
// search: a last move that did not end beside the pawn leaves it the common path.
void BM_ScanEnPassantRankPawns(benchmark::State& state, bool bBlack)
{
    const auto previous = MakeBenchBoard({"Kg1", "kg8"}, 10);
    std::unique_ptr<TChessboard> board =
        bBlack ? MakeBenchBoard({"Kg1", "Nf3", "Pb4", "Pe4", "Pg4", "kg8", "pa4", "pc4", "pd4", "pf4", "ph4", "pe5"}, 9)
               : MakeBenchBoard({"Kg1", "Pa5", "Pc5", "Pd5", "Pf5", "Ph5", "Pe4", "kg8", "nc6", "pb5", "pe5", "pg5"}, 9);
    board->m_pPrevious = previous.get();
    board->m_LastMove = bBlack ? TMove{BenchField("g1"), BenchField("f3"), 0, 0} : TMove{BenchField("b8"), BenchField("c6"), 0, 0};
    const uint8_t pawn = bBlack ? BLACK_PAWN : WHITE_PAWN;
    std::vector<uint8_t> pawns;
    for (uint8_t f = 0; f < 64; ++f)
        if (board->m_cFields[f] == pawn && RankOf(f) == (bBlack ? 3 : 4))
            pawns.push_back(f);
    TMove moves[MAX_MOVES];
    for (auto _ : state)
        for (const uint8_t f : pawns) {
            benchmark::DoNotOptimize(bBlack ? board->GenerateBlackFigureMoves(f, moves) : board->GenerateWhiteFigureMoves(f, moves));
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pawns.size()));
}
BENCHMARK_CAPTURE(BM_ScanEnPassantRankPawns, black, true);
BENCHMARK_CAPTURE(BM_ScanEnPassantRankPawns, white, false);

// The king's steps from every field (edges and corners included) among a few figures of both
// colours: the scan's own cost without castling.
void BM_ScanKingSteps(benchmark::State& state, bool bBlack)
{
    std::vector<std::unique_ptr<TChessboard>> boards;
    const uint8_t others[] = {WHITE_PAWN, BLACK_PAWN, WHITE_KNIGHT, BLACK_ROOK, 0, 0, 0};
    for (int king = 0; king < 64; ++king) {
        auto board = std::make_unique<TChessboard>(false);
        for (int f = 0; f < 64; ++f)
            board->m_cFields[f] = others[(f * 5 + king) % 7];
        board->m_cFields[king] = bBlack ? BLACK_KING : WHITE_KING;
        boards.push_back(std::move(board));
    }
    TMove moves[MAX_MOVES];
    for (auto _ : state)
        for (int king = 0; king < 64; ++king) {
            const TChessboard& board = *boards[king];
            benchmark::DoNotOptimize(bBlack ? board.GenerateBlackKingMoves(FileOf(king), RankOf(king), moves)
                                            : board.GenerateWhiteKingMoves(FileOf(king), RankOf(king), moves));
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK_CAPTURE(BM_ScanKingSteps, black, true);
BENCHMARK_CAPTURE(BM_ScanKingSteps, white, false);

// The bare king of the long bare-board problems, from every field, through the figure scan as
// the searches ask it: off the edges nothing of its own stands around it.
void BM_ScanBareKingSteps(benchmark::State& state)
{
    std::vector<std::unique_ptr<TChessboard>> boards;
    for (int king = 0; king < 64; ++king) {
        auto board = std::make_unique<TChessboard>(false);
        board->m_cFields[(king + 19) % 64] = WHITE_KING;
        board->m_cFields[(king + 38) % 64] = WHITE_ROOK;
        board->m_cFields[king] = BLACK_KING;
        boards.push_back(std::move(board));
    }
    TMove moves[MAX_MOVES];
    for (auto _ : state)
        for (int king = 0; king < 64; ++king) {
            benchmark::DoNotOptimize(boards[king]->GenerateBlackFigureMoves(static_cast<uint8_t>(king), moves));
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_ScanBareKingSteps);

// One figure (knight, bishop, rook or queen) on every field among men of both colours, sparse and
// crowded: the jumps' edge tests and the rays of every length.
void BM_ScanFigureFromEveryField(benchmark::State& state, uint8_t code, int crowd)
{
    std::vector<std::unique_ptr<TChessboard>> boards;
    const uint8_t others[] = {WHITE_PAWN, BLACK_PAWN, WHITE_KNIGHT, BLACK_ROOK, WHITE_BISHOP, BLACK_KNIGHT};
    for (int field = 0; field < 64; ++field) {
        auto board = std::make_unique<TChessboard>(false);
        for (int f = 0; f < 64; ++f)
            if ((f * 7 + field * 3) % 10 < crowd)
                board->m_cFields[f] = others[(f * 5 + field) % 6];
        board->m_cFields[field] = code;
        boards.push_back(std::move(board));
    }
    const bool bBlack = code & FIGURE_BLACK;
    TMove moves[MAX_MOVES];
    for (auto _ : state)
        for (uint8_t field = 0; field < 64; ++field) {
            const TChessboard& board = *boards[field];
            benchmark::DoNotOptimize(bBlack ? board.GenerateBlackFigureMoves(field, moves) : board.GenerateWhiteFigureMoves(field, moves));
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK_CAPTURE(BM_ScanFigureFromEveryField, black_knight, BLACK_KNIGHT, 3);
BENCHMARK_CAPTURE(BM_ScanFigureFromEveryField, white_knight, WHITE_KNIGHT, 3);
BENCHMARK_CAPTURE(BM_ScanFigureFromEveryField, black_bishop_sparse, BLACK_BISHOP, 1);
BENCHMARK_CAPTURE(BM_ScanFigureFromEveryField, black_bishop_crowded, BLACK_BISHOP, 4);
BENCHMARK_CAPTURE(BM_ScanFigureFromEveryField, black_rook_sparse, BLACK_ROOK, 1);
BENCHMARK_CAPTURE(BM_ScanFigureFromEveryField, white_rook_crowded, WHITE_ROOK, 4);
BENCHMARK_CAPTURE(BM_ScanFigureFromEveryField, black_queen_sparse, BLACK_QUEEN, 1);
BENCHMARK_CAPTURE(BM_ScanFigureFromEveryField, white_queen_crowded, WHITE_QUEEN, 4);

} // namespace
