// White moves made on position-stack slots: quiet moves, captures, checks and a promotion; the
// check-state update and the black king's flight map on their own.
#include "board/chessboard.h"
#include "bench_line.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// The entries a benchmark makes its moves by: MakeWhiteMove, and those of the search's children,
// which know the slot's guards hold, the second with the node's word for its part of the tests,
// the third with the node's fields that may open a line onto its king too (found once a board).
enum TEntry { PLAIN, IN_SLOT, QUIET_NODE, QUIET_NODE_LINES };

// Makes each board's White moves that keep(board, move) takes on its next slot, one item a move.
template <TEntry nEntry = PLAIN, class Keep>
void MakeEveryMoveWhere(benchmark::State& state, const std::vector<std::unique_ptr<TChessboard>>& boards, Keep keep)
{
    std::vector<std::vector<TMove>> moves;
    int64_t count = 0;
    for (auto& board : boards) {
        // The node's entry is a search node's, whose first White move is made.
        if constexpr (nEntry == QUIET_NODE || nEntry == QUIET_NODE_LINES)
            board->m_shState &= ~STATE_NO_WHITE_MOVE_YET;
        TMove list[MAX_MOVES];
        const int n = board->GenerateAllWhiteMoves(list);
        moves.emplace_back();
        for (int i = 0; i < n; ++i)
            if (keep(*board, list[i]))
                moves.back().push_back(list[i]);
        count += static_cast<int64_t>(moves.back().size());
    }
    for (auto _ : state)
        for (size_t b = 0; b < boards.size(); ++b) {
            const uint64_t lineFields = nEntry == QUIET_NODE_LINES ? boards[b]->WhiteFieldsOpeningKingLine() : ~0ull;
            for (TMove move : moves[b]) {
                TChessboard* slot = boards[b]->CopyToNextSlot();
                benchmark::DoNotOptimize(nEntry == QUIET_NODE || nEntry == QUIET_NODE_LINES ? slot->MakeWhiteMoveInSlot<true>(move, lineFields)
                                         : nEntry == IN_SLOT                                ? slot->MakeWhiteMoveInSlot(move)
                                                                                            : slot->MakeWhiteMove(move));
            }
        }
    state.SetItemsProcessed(state.iterations() * count);
}

bool IsKingMove(const TChessboard& board, const TMove& move) { return (board.m_cFields[move.m_cFrom] & FIGURE_TYPE_MASK) == FIGURE_KING; }

// Few men, as on a bare board: every White move of a few such positions, each on a fresh slot.
void BM_MakeWhiteMoveFewMen(benchmark::State& state)
{
    std::vector<std::unique_ptr<TChessboard>> boards;
    boards.push_back(MakeBenchBoard({"Kc3", "Rf8", "Rb2", "kd5"}, 21));
    boards.push_back(MakeBenchBoard({"Kf6", "Rg1", "Bc4", "Ne5", "kh7"}, 11));
    boards.push_back(MakeBenchBoard({"Ke1", "Ra1", "Rh1", "Pd4", "ke8"}, 9));
    MakeEveryMoveWhere(state, boards, [](const TChessboard&, const TMove&) { return true; });
}
BENCHMARK(BM_MakeWhiteMoveFewMen);

// Quiet rook and king moves against a bare king, the moves of the bare-king searches: the quiet
// copy's first tests on the figure's kind. Arg 1 by the entry of a search node's children that
// vouches for the node's part of the tests, as the bare-king searches make them.
void BM_MakeWhiteQuietMovesBareKing(benchmark::State& state)
{
    std::vector<std::unique_ptr<TChessboard>> boards;
    boards.push_back(MakeBenchBoard({"Kc3", "Rf8", "Rb2", "kd5"}, 21));
    boards.push_back(MakeBenchBoard({"Kg6", "Ra1", "kh8"}, 11));
    boards.push_back(MakeBenchBoard({"Kd4", "Rh7", "Ra3", "ke6"}, 11));
    auto keep = [](const TChessboard& board, const TMove& move) { return !board.m_cFields[move.m_cTo]; };
    if (state.range(0) == 0)
        MakeEveryMoveWhere(state, boards, keep);
    else
        MakeEveryMoveWhere<QUIET_NODE>(state, boards, keep);
}
BENCHMARK(BM_MakeWhiteQuietMovesBareKing)->Arg(0)->Arg(1);

// King steps only, against black rooks, bishops and a knight whose lines pass the king's fields:
// the quiet king copy with its attack test on the new field. Arg 1 by the entry of a search
// node's children, whose king copy has the node's word.
void BM_MakeWhiteKingSteps(benchmark::State& state)
{
    std::vector<std::unique_ptr<TChessboard>> boards;
    boards.push_back(MakeBenchBoard({"Ke4", "Rh2", "ka8", "rd8", "bh8", "nc3", "pg6"}, 11));
    boards.push_back(MakeBenchBoard({"Kd5", "Qb1", "kh8", "ra6", "rh4", "bb8", "pe7"}, 11));
    boards.push_back(MakeBenchBoard({"Kf3", "Ra1", "Nc4", "kc8", "qh8", "ne7", "pd6"}, 11));
    if (state.range(0) == 0)
        MakeEveryMoveWhere(state, boards, IsKingMove);
    else
        MakeEveryMoveWhere<QUIET_NODE>(state, boards, IsKingMove);
}
BENCHMARK(BM_MakeWhiteKingSteps)->Arg(0)->Arg(1);

// Quiet moves of the figures other than the king (no capture, no promotion) in a crowded
// position: the quiet copy's dispatch on the figure's kind.
void BM_MakeWhiteQuietFigureMoves(benchmark::State& state)
{
    MakeEveryMoveWhere(state, CrowdedBenchBoards(), [](const TChessboard& board, const TMove& move) {
        return !IsKingMove(board, move) && !board.m_cFields[move.m_cTo] && !(move.m_cPromotion & FIGURE_TYPE_MASK);
    });
}
BENCHMARK(BM_MakeWhiteQuietFigureMoves);

// The same moves by the entries of the search's own children: Arg 0 without the slot's guards,
// Arg 1 without the node's part of the tests too (the boards play no one-colour mode, White is
// not in check, and a board without a previous one has its run its own), Arg 2 with the node's
// line fields as well, so that only a pinned figure's move walks the king's line.
void BM_MakeWhiteQuietFigureMovesInSlot(benchmark::State& state)
{
    auto keep = [](const TChessboard& board, const TMove& move) {
        return !IsKingMove(board, move) && !board.m_cFields[move.m_cTo] && !(move.m_cPromotion & FIGURE_TYPE_MASK);
    };
    if (state.range(0) == 0)
        MakeEveryMoveWhere<IN_SLOT>(state, CrowdedBenchBoards(), keep);
    else if (state.range(0) == 1)
        MakeEveryMoveWhere<QUIET_NODE>(state, CrowdedBenchBoards(), keep);
    else
        MakeEveryMoveWhere<QUIET_NODE_LINES>(state, CrowdedBenchBoards(), keep);
}
BENCHMARK(BM_MakeWhiteQuietFigureMovesInSlot)->Arg(0)->Arg(1)->Arg(2);

// Captures only (no promotion) in crowded positions: the quiet copy hands them to its capture
// copy, which knows the figure's kind from its dispatch.
void BM_MakeWhiteCaptures(benchmark::State& state)
{
    MakeEveryMoveWhere(state, CrowdedBenchBoards(), [](const TChessboard& board, const TMove& move) {
        return board.m_cFields[move.m_cTo] && !(move.m_cPromotion & FIGURE_TYPE_MASK);
    });
}
BENCHMARK(BM_MakeWhiteCaptures);

// The same captures with three plies left, where the search makes most of them: after them
// the review of the material has little left to do. Arg 1 by the entry of a search node's
// children with the node's line fields, which its capture copy reads too.
void BM_MakeWhiteCapturesNearTheEnd(benchmark::State& state)
{
    auto boards = CrowdedBenchBoards();
    for (auto& board : boards)
        board->m_shPliesLeft = board->m_shPliesAtRoot = 3;
    auto keep = [](const TChessboard& board, const TMove& move) {
        return board.m_cFields[move.m_cTo] && !(move.m_cPromotion & FIGURE_TYPE_MASK);
    };
    if (state.range(0) == 0)
        MakeEveryMoveWhere(state, boards, keep);
    else
        MakeEveryMoveWhere<QUIET_NODE_LINES>(state, boards, keep);
}
BENCHMARK(BM_MakeWhiteCapturesNearTheEnd)->Arg(0)->Arg(1);

// Knight moves only, many of them checks, the black king in the middle and at the edge: the
// quiet copy's pin test and its knight check by the jump table.
void BM_MakeWhiteQuietKnightMoves(benchmark::State& state)
{
    std::vector<std::unique_ptr<TChessboard>> boards;
    boards.push_back(MakeBenchBoard({"Kb1", "Nc3", "Nf4", "Ne7", "Rh1", "ke5", "rb8", "bh8"}, 11));
    boards.push_back(MakeBenchBoard({"Kg1", "Nd6", "Nf5", "Ng4", "Bc1", "kh8", "qa7", "pa6"}, 11));
    boards.push_back(MakeBenchBoard({"Ka1", "Nb5", "Nd3", "Ne2", "Qh1", "kd4", "rh8", "nc8"}, 11));
    MakeEveryMoveWhere(state, boards, [](const TChessboard& board, const TMove& move) {
        return (board.m_cFields[move.m_cFrom] & FIGURE_TYPE_MASK) == FIGURE_KNIGHT && !board.m_cFields[move.m_cTo];
    });
}
BENCHMARK(BM_MakeWhiteQuietKnightMoves);

// Pawn steps only (no capture, no promotion), against a bare king and against black sliders: the
// quiet pawn copy, whose move always ends the run of reversible plies.
void BM_MakeWhiteQuietPawnMoves(benchmark::State& state)
{
    std::vector<std::unique_ptr<TChessboard>> boards;
    boards.push_back(MakeBenchBoard({"Kb1", "Rh1", "Pa2", "Pc3", "Pd4", "Pf2", "Pg3", "Ph4", "ke6"}, 11));
    boards.push_back(MakeBenchBoard({"Kg1", "Bc1", "Pa3", "Pb2", "Pd3", "Pe4", "Pf2", "Pg2", "kd6", "rh8", "bb4", "pd7"}, 11));
    boards.push_back(MakeBenchBoard({"Kc2", "Nf3", "Pa4", "Pb3", "Pc4", "Pe2", "Pg4", "kh7", "qa8", "rd8", "pg7"}, 11));
    MakeEveryMoveWhere(state, boards, [](const TChessboard& board, const TMove& move) {
        return (board.m_cFields[move.m_cFrom] & FIGURE_TYPE_MASK) == FIGURE_PAWN && !board.m_cFields[move.m_cTo] &&
               FileOf(move.m_cFrom) == FileOf(move.m_cTo) && !(move.m_cPromotion & FIGURE_TYPE_MASK);
    });
}
BENCHMARK(BM_MakeWhiteQuietPawnMoves);

// The check-state update alone, after each of those moves (the board as the move left it).
void BM_CheckStateAfterWhiteMove(benchmark::State& state)
{
    std::vector<std::unique_ptr<TChessboard>> boards;
    boards.push_back(MakeBenchBoard({"Kc3", "Rf8", "Rb2", "kd5"}, 21));
    boards.push_back(MakeBenchBoard({"Kg1", "Qd3", "Rf1", "Bc2", "Nf3", "Pe7", "Pg2", "Ph2", "kg8", "qd8", "rf8", "bc8", "nc6", "pf7",
                               "pg7", "pd5"},
                              9));
    std::vector<std::pair<TChessboard, TMove>> made;
    for (auto& board : boards) {
        TMove list[MAX_MOVES];
        const uint8_t n = board->GenerateAllWhiteMoves(list);
        for (int i = 0; i < n; ++i) {
            TChessboard* slot = board->CopyToNextSlot();
            if (slot->MakeWhiteMove(list[i]))
                made.emplace_back(*slot, list[i]);
        }
    }
    for (auto _ : state)
        for (auto& [board, move] : made) {
            board.UpdateCheckStateAfterMove<true>(move.m_cFrom, move.m_cTo, move.m_cValue != 0);
            benchmark::DoNotOptimize(board.m_cBlackKingCheck);
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(made.size()));
}
BENCHMARK(BM_CheckStateAfterWhiteMove);

// Maps the flights of every board, once per iteration.
void MapEveryFlightField(benchmark::State& state, const std::vector<std::unique_ptr<TChessboard>>& boards)
{
    for (auto _ : state)
        for (auto& board : boards) {
            uint8_t two = 0, three = 0;
            benchmark::DoNotOptimize(board->MapBlackKingFlightFields(two, three));
            benchmark::DoNotOptimize(two);
            benchmark::DoNotOptimize(three);
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boards.size()));
}

// The black king's flight map of the mate-in-one pre-test: rooks, bishops, knights and pawns
// around a king off the edge, rooks on the block's ranks and files among them.
void BM_BlackKingFlightMap(benchmark::State& state)
{
    std::vector<std::unique_ptr<TChessboard>> boards;
    boards.push_back(MakeBenchBoard({"Kc3", "Rf8", "Rb2", "kd5"}, 21));
    boards.push_back(MakeBenchBoard({"Ke3", "Rg6", "Bc4", "Nb5", "ke5"}, 11));
    boards.push_back(MakeBenchBoard({"Kb2", "Bd3", "Be3", "Nf3", "Pe4", "kf6", "pf7"}, 11));
    boards.push_back(MakeBenchBoard({"Kg1", "Rb7", "Ra6", "Nd2", "kd4", "pd5"}, 11));
    boards.push_back(MakeBenchBoard({"Kh1", "Re1", "Rc8", "kd4"}, 11));
    boards.push_back(MakeBenchBoard({"Kf2", "Rb5", "Rg3", "Pa2", "ke4", "pe5"}, 11));
    MapEveryFlightField(state, boards);
}
BENCHMARK(BM_BlackKingFlightMap);

// The same with white pawns on the ranks under and beside the block, as in most composed
// problems: blocked and free pawns, pawns on the edge files, a king on the second rank.
void BM_BlackKingFlightMapPawns(benchmark::State& state)
{
    std::vector<std::unique_ptr<TChessboard>> boards;
    boards.push_back(MakeBenchBoard({"Kg2", "Bb3", "Ra7", "Pa5", "Pe4", "Pe3", "kd6", "pc7", "pd4"}, 11));
    boards.push_back(MakeBenchBoard({"Kb1", "Rh4", "Pd3", "Pf3", "Pe4", "ke5", "pe6"}, 11));
    boards.push_back(MakeBenchBoard({"Ka1", "Nf3", "Pa4", "Pb5", "Ph5", "Pg4", "kb6", "pa5"}, 11));
    boards.push_back(MakeBenchBoard({"Kh1", "Bc3", "Pc4", "Pe2", "Pg2", "kf4", "pf5"}, 11));
    boards.push_back(MakeBenchBoard({"Kh1", "Rb7", "Pc2", "Pe2", "kd2"}, 11));
    boards.push_back(MakeBenchBoard({"Kh8", "Ra8", "Pf2", "Pg3", "Ph2", "kg4", "pg5"}, 11));
    MapEveryFlightField(state, boards);
}
BENCHMARK(BM_BlackKingFlightMapPawns);

// The boards the pre-test mostly meets: a lone black king off the edge against the white king
// and one rook or knight, no pawn on the board; rooks on the block's ranks and files and off them.
void BM_BlackKingFlightMapBareKing(benchmark::State& state)
{
    std::vector<std::unique_ptr<TChessboard>> boards;
    boards.push_back(MakeBenchBoard({"Kc3", "Rf8", "kd5"}, 11));
    boards.push_back(MakeBenchBoard({"Ke2", "Ra6", "ke5"}, 11));
    boards.push_back(MakeBenchBoard({"Kg3", "Rb4", "ke4"}, 11));
    boards.push_back(MakeBenchBoard({"Kb1", "Rh7", "kf5"}, 11));
    boards.push_back(MakeBenchBoard({"Kd3", "Rc1", "kf6"}, 11));
    boards.push_back(MakeBenchBoard({"Kf1", "Ne4", "kd5"}, 11));
    MapEveryFlightField(state, boards);
}
BENCHMARK(BM_BlackKingFlightMapBareKing);

} // namespace
