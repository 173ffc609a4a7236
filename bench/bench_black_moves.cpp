// Black moves made on position-stack slots, the check replies and the mate test, over a fixed
// set of positions.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/plain_black_king_steps.h"
#include "board/tables.h"
#include "bench_line.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

uint8_t Field(const char* name) { return FieldOf(name[0] - 'a', name[1] - '1'); }

// Black in check in each: a rook, a bishop with blocks, a knight, and a double check.
std::vector<std::unique_ptr<TChessboard>> Checks()
{
    std::vector<std::unique_ptr<TChessboard>> boards;
    boards.push_back(MakeBenchBoard({"Kg1", "Re1", "Qd1", "Pf2", "ke8", "qd8", "nb8", "pf7", "pg7", "bc5"}, 10));
    boards.push_back(MakeBenchBoard({"Kg1", "Bb5", "Nf3", "Pg2", "ke8", "rh8", "nb8", "pc7", "pf7", "qd6"}, 10));
    boards.push_back(MakeBenchBoard({"Kh1", "Nf6", "Rd1", "Ph2", "kg7", "rf8", "pf7", "ph7", "bb7"}, 10));
    boards.push_back(MakeBenchBoard({"Kh1", "Re1", "Bb5", "Ph2", "ke8", "qd2", "pa7", "nc6"}, 10));
    return boards;
}

void BM_GenerateBlackCheckReplies(benchmark::State& state)
{
    auto boards = Checks();
    TMove moves[MAX_MOVES];
    for (auto _ : state)
        for (auto& board : boards) {
            const uint8_t count = board->GenerateBlackCheckReplies(moves);
            benchmark::DoNotOptimize(board->RemoveIllegalBlackMoves(moves, count));
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boards.size()));
}
BENCHMARK(BM_GenerateBlackCheckReplies);

// Whether Black can answer the check, asked of each board.
void AnswerEveryCheck(benchmark::State& state, const std::vector<std::unique_ptr<TChessboard>>& boards)
{
    for (auto _ : state)
        for (auto& board : boards)
            benchmark::DoNotOptimize(board->CanBlackAnswerCheck());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boards.size()));
}

void BM_CanBlackAnswerCheck(benchmark::State& state) { AnswerEveryCheck(state, Checks()); }
BENCHMARK(BM_CanBlackAnswerCheck);

// The checks the mate probes ask about most: a queen or a rook next to the king or along its
// line, three of them mate, the last leaves a flight.
std::vector<std::unique_ptr<TChessboard>> LineChecks()
{
    std::vector<std::unique_ptr<TChessboard>> boards;
    boards.push_back(MakeBenchBoard({"Kg1", "Qg7", "Pf6", "kh8", "ra8", "pa7"}, 10));
    boards.push_back(MakeBenchBoard({"Kg1", "Re8", "Pa2", "kg8", "pf7", "pg7", "ph7"}, 10));
    boards.push_back(MakeBenchBoard({"Kg1", "Qe7", "Pd6", "Rh1", "ke8", "ra8", "pb7"}, 10));
    boards.push_back(MakeBenchBoard({"Kg1", "Qa4", "Rh1", "ke8", "pf7", "pb7", "nb8"}, 10));
    return boards;
}

void BM_CanBlackAnswerLineCheck(benchmark::State& state) { AnswerEveryCheck(state, LineChecks()); }
BENCHMARK(BM_CanBlackAnswerLineCheck);

void BM_MakeBlackMove(benchmark::State& state)
{
    auto board = MakeBenchBoard({"Kg1", "Qd3", "Rf1", "Bc2", "Nf3", "Pe4", "Pg2", "Ph2", "kg8", "qd8", "rf8", "bc8", "nc6",
                           "pf7", "pg7", "pd5", "pb2"}, 10);
    const char* const texts[] = {"g8h8", "d8h4", "d5e4", "c6b4", "c8g4", "b2b1", "f7f5", "f8e8"};
    TMove moves[8];
    for (int i = 0; i < 8; ++i)
        moves[i] = TMove{Field(texts[i]), Field(texts[i] + 2), static_cast<uint8_t>(i == 5 ? FIGURE_QUEEN : 0), 0};
    for (auto _ : state)
        for (TMove move : moves) {
            TChessboard* slot = board->CopyToNextSlot();
            benchmark::DoNotOptimize(slot->MakeBlackMove(move, false));
        }
    state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(BM_MakeBlackMove);

// Every Black move of each board that keep(board, move) accepts, each made on a fresh slot.
template <class TKeep>
void MakeEveryBlackMoveWhere(benchmark::State& state, const std::vector<std::unique_ptr<TChessboard>>& boards, TKeep&& keep)
{
    std::vector<std::vector<TMove>> moves;
    int64_t count = 0;
    for (auto& board : boards) {
        board->m_shPliesLeft = 10;
        TMove list[MAX_MOVES];
        moves.emplace_back(list, list + board->GenerateAllBlackMoves(list));
        std::erase_if(moves.back(), [&](const TMove& m) { return !keep(*board, m); });
        count += static_cast<int64_t>(moves.back().size());
    }
    for (auto _ : state)
        for (size_t b = 0; b < boards.size(); ++b)
            for (TMove move : moves[b]) {
                TChessboard* slot = boards[b]->CopyToNextSlot();
                benchmark::DoNotOptimize(slot->MakeBlackMove(move, false));
            }
    state.SetItemsProcessed(state.iterations() * count);
}

// Every Black move of each board (or only its captures of a white man), each made on a fresh slot.
void MakeEveryBlackMove(benchmark::State& state, const std::vector<std::unique_ptr<TChessboard>>& boards, bool bCapturesOnly = false)
{
    MakeEveryBlackMoveWhere(state, boards, [bCapturesOnly](const TChessboard& board, const TMove& m) {
        return !bCapturesOnly || (board.m_cFields[m.m_cTo] & FIGURE_WHITE);
    });
}

// Black's captures of White's last knight, which leave a bishop and pawns on one rook file:
// each asks the wrong-bishop test for the first and the last white pawn.
void BM_MakeBlackCaptureLeavingRookPawns(benchmark::State& state)
{
    std::vector<std::unique_ptr<TChessboard>> boards;
    boards.push_back(MakeBenchBoard({"Kg1", "Bc1", "Pa5", "Pa3", "Nb8", "ka8", "rb7", "pe5"}, 10));
    boards.push_back(MakeBenchBoard({"Kb1", "Bd1", "Ph6", "Ph3", "Nf6", "kg7", "qe7", "pf7"}, 10));
    boards.push_back(MakeBenchBoard({"Kb1", "Be2", "Ph4", "Ph2", "Nd4", "ke5", "nb5", "bc5", "pc3"}, 10));
    MakeEveryBlackMove(state, boards, true);
}
BENCHMARK(BM_MakeBlackCaptureLeavingRookPawns);

// Black's captures that leave White a bishop and pawns on more files than one, the common case
// of the wrong-bishop test: each asks whether the pawns stand on one rook file.
void BM_MakeBlackCaptureLeavingBishopAndPawns(benchmark::State& state)
{
    std::vector<std::unique_ptr<TChessboard>> boards;
    boards.push_back(MakeBenchBoard({"Kg1", "Bc1", "Pa5", "Pd3", "Nb8", "Pf4", "ka8", "rb7", "pe5"}, 10));
    boards.push_back(MakeBenchBoard({"Kb1", "Bd1", "Pc6", "Ph3", "Nf6", "Pg2", "kg7", "qe7", "pf7"}, 10));
    boards.push_back(MakeBenchBoard({"Kb1", "Be2", "Pe4", "Pf2", "Nd4", "Pb3", "ke5", "nb5", "bc5", "pc3"}, 10));
    MakeEveryBlackMove(state, boards, true);
}
BENCHMARK(BM_MakeBlackCaptureLeavingBishopAndPawns);

// A bare king's steps, the black moves of the long bare-board problems, from a few fields.
void BM_MakeBlackKingMove(benchmark::State& state)
{
    std::vector<std::unique_ptr<TChessboard>> boards;
    boards.push_back(MakeBenchBoard({"Kc3", "Rf7", "Rb2", "kd5"}, 10));
    boards.push_back(MakeBenchBoard({"Kf3", "Rg1", "Bc4", "Ne2", "kh5"}, 10));
    boards.push_back(MakeBenchBoard({"Kb6", "Qc1", "ke4"}, 10));
    MakeEveryBlackMove(state, boards);
}
BENCHMARK(BM_MakeBlackKingMove);

// The quiet test of a bare king's steps, which the reply filter asks once a call, after a White
// move: on a fresh copy of the node (Arg 0), or of the node itself (Arg 1), with no copy written.
void BM_BlackKingStepQuietTest(benchmark::State& state)
{
    std::vector<std::unique_ptr<TBenchLine>> lines;
    lines.push_back(MakeBenchLine({"Kc3", "Rh1", "kd6"}, "h1h2", 7));
    lines.push_back(MakeBenchLine({"Kb1", "Qa8", "ke5"}, "a8a7", 9));
    lines.push_back(MakeBenchLine({"Kb2", "Ra1", "Rh8", "ke4"}, "a1a2", 7));
    for (auto& line : lines)
        if (!line) {
            state.SkipWithError("no line");
            return;
        }
    for (auto _ : state)
        for (auto& line : lines) {
            const TChessboard& node = *line->m_pEnd;
            if (state.range(0) == 0)
                benchmark::DoNotOptimize(IsBlackKingStepQuiet(*node.CopyToSlot(node.NextSlot())));
            else
                benchmark::DoNotOptimize(IsBlackKingStepQuietFrom(node));
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}
BENCHMARK(BM_BlackKingStepQuietTest)->Arg(0)->Arg(1);

// Many men, as in game positions: every Black move (pawn steps, figure moves, captures, the
// pin tests of a king on an open line) of a few such positions, each on a fresh slot.
void BM_MakeBlackMoveManyMen(benchmark::State& state)
{
    std::vector<std::unique_ptr<TChessboard>> boards;
    boards.push_back(MakeBenchBoard({"Kg1", "Qd2", "Rf1", "Ra1", "Bb2", "Nf3", "Pa2", "Pb3", "Pc4", "Pe3", "Pf2", "Pg2", "Ph2",
                                     "kg8", "qe7", "rf8", "ra8", "bb7", "nd7", "pa7", "pb6", "pc5", "pe6", "pf7", "pg7", "ph6"}, 10));
    boards.push_back(MakeBenchBoard({"Kh1", "Qh5", "Re1", "Bd3", "Ng5", "Pa3", "Pd4", "Pf4", "Pg3", "Ph2",
                                     "kg8", "qc7", "re8", "rc8", "be7", "nf6", "pa6", "pb5", "pd5", "pf7", "pg7", "ph7"}, 10));
    boards.push_back(MakeBenchBoard({"Kc1", "Qe2", "Rd1", "Bg5", "Nc3", "Pa2", "Pb2", "Pc2", "Pe4", "Pf3", "Pg4",
                                     "ke8", "qa5", "rh8", "bf8", "nd7", "nf6", "pa7", "pb7", "pd6", "pe5", "pf7", "ph6"}, 10));
    MakeEveryBlackMove(state, boards);
}
BENCHMARK(BM_MakeBlackMoveManyMen);

// The quiet moves of knights and pawns, most of the Black moves of the long forced-mate searches:
// the knights' checks of the white king, the pin tests of men on their king's lines with white
// rooks and queens behind them.
void BM_MakeBlackKnightAndPawnMove(benchmark::State& state)
{
    std::vector<std::unique_ptr<TChessboard>> boards;
    boards.push_back(MakeBenchBoard({"Kg1", "Qg3", "Rd1", "Nd4", "Pf2", "Pg2", "Ph2", "kg8", "nc6", "ne7", "pf7", "pg7", "ph7", "pb5"}, 10));
    boards.push_back(MakeBenchBoard({"Kf2", "Re1", "Bb2", "Pa3", "Pg3", "ke8", "nd5", "nf6", "pe7", "pe6", "pd7", "pc6", "ph5"}, 10));
    boards.push_back(MakeBenchBoard({"Kd3", "Qh1", "Rb1", "Nc3", "kb8", "nd6", "ng6", "pb7", "pa7", "pc7", "pg5", "ph6"}, 10));
    MakeEveryBlackMoveWhere(state, boards, [](const TChessboard& board, const TMove& m) {
        const uint8_t code = board.m_cFields[m.m_cFrom];
        return (code == BLACK_KNIGHT || code == BLACK_PAWN) && board.m_cFields[m.m_cTo] == 0;
    });
}
BENCHMARK(BM_MakeBlackKnightAndPawnMove);

// The quiet steps of pawns alone, the pawn's copy: single and double steps, on the white king's
// file and off it, with the black king on the pawns' lines and off them.
void BM_MakeBlackPawnStep(benchmark::State& state)
{
    std::vector<std::unique_ptr<TChessboard>> boards;
    boards.push_back(MakeBenchBoard({"Kg1", "Qd1", "Rf1", "Pg2", "kg8", "pa7", "pb6", "pc7", "pf7", "pg7", "ph6"}, 10));
    boards.push_back(MakeBenchBoard({"Kc3", "Rh1", "Bb2", "ke7", "pc6", "pd7", "pe6", "pf5", "pg7", "ph4"}, 10));
    boards.push_back(MakeBenchBoard({"Ke2", "Qh3", "Ra1", "kb8", "pa7", "pb7", "pc5", "pd6", "pe7", "pg6", "ph7"}, 10));
    MakeEveryBlackMoveWhere(state, boards, [](const TChessboard& board, const TMove& m) {
        return board.m_cFields[m.m_cFrom] == BLACK_PAWN && board.m_cFields[m.m_cTo] == 0;
    });
}
BENCHMARK(BM_MakeBlackPawnStep);

// The quiet moves of bishops, rooks and queens: the figures' copy with its pin tests and the
// sliders' checks of the white king, open lines and closed ones.
void BM_MakeBlackSliderMove(benchmark::State& state)
{
    std::vector<std::unique_ptr<TChessboard>> boards;
    boards.push_back(MakeBenchBoard({"Kg1", "Qe2", "Rb1", "Bd3", "Pf2", "Pg2", "Ph2", "kg8", "qd8", "re8", "bc8", "pf7", "pg7", "ph7"}, 10));
    boards.push_back(MakeBenchBoard({"Kh1", "Rd1", "Bb2", "Pg2", "Ph3", "ke7", "rd7", "bf6", "ba6", "pa5", "pe6", "ph6"}, 10));
    boards.push_back(MakeBenchBoard({"Kc2", "Qh4", "Nf3", "Pb2", "kb8", "qf7", "rc8", "rh8", "be5", "pa7", "pb7"}, 10));
    MakeEveryBlackMoveWhere(state, boards, [](const TChessboard& board, const TMove& m) {
        const uint8_t type = board.m_cFields[m.m_cFrom] & FIGURE_TYPE_MASK;
        return (type == FIGURE_BISHOP || type == FIGURE_ROOK || type == FIGURE_QUEEN) && board.m_cFields[m.m_cTo] == 0;
    });
}
BENCHMARK(BM_MakeBlackSliderMove);

// The quiet moves of knights and bishops that stand on none of their king's lines, with white
// queens and rooks on the board: most pin tests of the forced-mate searches end at the first
// table read, so what the test costs before it is most of the figures' copy.
void BM_MakeBlackFigureMoveOffKingLines(benchmark::State& state)
{
    std::vector<std::unique_ptr<TChessboard>> boards;
    boards.push_back(MakeBenchBoard({"Kg1", "Qh4", "Rd1", "Pg2", "kb8", "nf5", "ne4", "bg6", "pa7", "pb7"}, 10));
    boards.push_back(MakeBenchBoard({"Kc1", "Qe2", "Rh3", "Pb2", "kg8", "nc5", "nb4", "bd3", "pg7", "ph7"}, 10));
    boards.push_back(MakeBenchBoard({"Ka1", "Qf1", "Rb3", "Bc2", "kh7", "ne5", "nd4", "bc4", "pg6", "ph6"}, 10));
    MakeEveryBlackMoveWhere(state, boards, [](const TChessboard& board, const TMove& m) {
        const uint8_t code = board.m_cFields[m.m_cFrom];
        return (code == BLACK_KNIGHT || code == BLACK_BISHOP) && board.m_cFields[m.m_cTo] == 0 &&
               DirectionBetween(board.BlackKingField(), m.m_cFrom) < 0;
    });
}
BENCHMARK(BM_MakeBlackFigureMoveOffKingLines);

// The reply filter's quiet replies after a White move, on a fresh slot each: the plain routine
// (Arg 0), or the node's part of the quiet test and its list (pins, discovered checks) asked
// once a node and the quiet-node copies (Arg 1). Knights, pawns, sliders and the king, none of
// them in check.
void MakeQuietNodeReplies(benchmark::State& state, std::vector<std::unique_ptr<TBenchLine>> lines)
{
    std::vector<std::vector<TMove>> moves;
    int64_t count = 0;
    for (auto& line : lines) {
        if (!line || !IsBlackReplyNodeQuiet(*line->m_pEnd)) {
            state.SkipWithError("no quiet node");
            return;
        }
        TMove list[MAX_MOVES];
        const TChessboard& node = *line->m_pEnd;
        moves.emplace_back(list, list + node.GenerateAllBlackMoves(list));
        std::erase_if(moves.back(), [&](const TMove& m) { return node.m_cFields[m.m_cTo] != 0; });
        count += static_cast<int64_t>(moves.back().size());
    }
    for (auto _ : state)
        for (size_t b = 0; b < lines.size(); ++b) {
            TChessboard& node = *lines[b]->m_pEnd;
            if (state.range(0) == 0) {
                for (TMove move : moves[b])
                    benchmark::DoNotOptimize(node.CopyToNextSlot()->MakeBlackMove<false>(move));
            } else if (IsBlackReplyNodeQuiet(node)) {
                const uint64_t listed = ListedBlackMenOfQuietNode(node);
                for (TMove move : moves[b])
                    benchmark::DoNotOptimize(MakeBlackMoveOnQuietNode(*node.CopyToNextSlot(), move, listed));
            }
        }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_MakeBlackMoveOnQuietNode(benchmark::State& state)
{
    std::vector<std::unique_ptr<TBenchLine>> lines;
    lines.push_back(MakeBenchLine({"Kg1", "Qg3", "Rd1", "Nd4", "Pf2", "Pg2", "Ph2", "kg8", "nc6", "ne7", "pf7", "pg7", "ph7", "pb5"},
                                  "d1d2", 9));
    lines.push_back(MakeBenchLine({"Kf2", "Re1", "Bb2", "Pa3", "Pg3", "ke8", "nd5", "nf6", "pe7", "pe6", "pd7", "pc6", "ph5"}, "a3a4", 9));
    lines.push_back(MakeBenchLine({"Kd1", "Qh4", "Nf3", "Pb2", "kb8", "qf7", "rc8", "rh8", "be5", "pa7", "pb7"}, "h4h3", 9));
    lines.push_back(MakeBenchLine({"Kh1", "Rd1", "Bb2", "Pg2", "Ph3", "ke7", "rd7", "bf6", "ba6", "pa5", "pe6", "ph6"}, "g2g3", 9));
    MakeQuietNodeReplies(state, std::move(lines));
}
BENCHMARK(BM_MakeBlackMoveOnQuietNode)->Arg(0)->Arg(1);

// The same for the bare endings with a black man left: White's king and one queen or rook
// against the king and a knight or pawn, most replies king steps.
void BM_MakeBlackMoveOnQuietNodeLoneSlider(benchmark::State& state)
{
    std::vector<std::unique_ptr<TBenchLine>> lines;
    lines.push_back(MakeBenchLine({"Kb2", "Qg8", "kb6", "nc1"}, "g8c4", 9));
    lines.push_back(MakeBenchLine({"Kb2", "Qg8", "kb6", "nc1"}, "g8g5", 9));
    lines.push_back(MakeBenchLine({"Kf6", "Ra1", "kh7", "nb3"}, "a1a2", 9));
    lines.push_back(MakeBenchLine({"Kd4", "Qh1", "ke7", "nc8", "pb7"}, "h1h2", 9));
    lines.push_back(MakeBenchLine({"Kc6", "Rh3", "ke5", "nd1"}, "h3h4", 9));
    MakeQuietNodeReplies(state, std::move(lines));
}
BENCHMARK(BM_MakeBlackMoveOnQuietNodeLoneSlider)->Arg(0)->Arg(1);

// The captures of men by figures, pawns and the king, in the endings of the long searches.
void BM_MakeBlackCapture(benchmark::State& state)
{
    std::vector<std::unique_ptr<TChessboard>> boards;
    boards.push_back(MakeBenchBoard({"Kg1", "Qd4", "Rf5", "Bh3", "Nd6", "Pe5", "Pg3", "ke6", "rf8", "nb5", "pf6", "pd7"}, 10));
    boards.push_back(MakeBenchBoard({"Kh2", "Rc7", "Bg2", "Nd5", "Pb4", "Pe3", "kd6", "qa5", "bc8", "pc5", "pe4"}, 10));
    boards.push_back(MakeBenchBoard({"Kb1", "Rb2", "Nd3", "Pc4", "Pf3", "ke3", "rh4", "bg5", "pd4", "pg4"}, 10));
    MakeEveryBlackMove(state, boards, true);
}
BENCHMARK(BM_MakeBlackCapture);

// The white figure lists rebuilt after a black capture: game boards and a few-men ending.
void BM_RebuildWhiteFigureLists(benchmark::State& state)
{
    auto boards = CrowdedBenchBoards();
    boards.push_back(MakeBenchBoard({"Kg1", "Qd4", "Rf5", "Rb1", "Bh3", "Nd6", "Nc2", "ke6", "rf8", "pd7"}, 10));
    for (auto _ : state)
        for (auto& board : boards) {
            board->RebuildWhiteFigureLists();
            benchmark::DoNotOptimize(board->m_cWhiteRooks[1]);
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boards.size()));
}
BENCHMARK(BM_RebuildWhiteFigureLists);

} // namespace
