// The cut-off test after a Black reply with the three-moves-to-mate rule on, in bare endings:
// far from the leaves, where White's moves left outnumber the kings' distances, near them, and
// with three moves left; and far from the leaves with the promoted-queen block on as well, one
// of the first blocks of the table, after which the others cost nothing; a first and a late
// block together; a lone bishop with pawns, where the closing material tests look for the
// pawns; heavy figures among many men, the forced-mate passes' nodes; and a major figure near
// the leaves where the rule's first tests hand on; and replies that check with a man other than
// the queen, with the queen-check block on, which then has nothing to look at, or with the
// save-queen block instead, which leaves the frame no promotion or queen-check test to ask;
// and a black king hemmed in by its own men with the surrounded-king block on, whose first
// test the frame asks so that the walk over the blocks is left out; and a lone rook or no figure
// two moves from the leaves, where the closing material tests walk to their end; and a lone
// queen against king and knight near the leaves, also with the king stepping beside its knight,
// the kings-near block beside a queen and a rook or a lone queen, and two bishops against the
// bare king. Beside it the quick tests on a White move with heuristics on that test no White
// figure, as most nodes have them, and those of the surrounded-king block beside a hemmed-in
// king.
#include "bench_line.h"
#include "board/special_heuristic_bits.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using TLines = std::vector<std::pair<std::vector<std::string>, std::string>>;

const TLines BARE_LINES = {
    {{"Kc3", "Rh1", "kd5"}, "h1h2 d5e5"},
    {{"Kb2", "Qg1", "ke4"}, "g1g2 e4d4"},
    {{"Ka1", "Rh1", "Bc1", "ke5"}, "h1h3 e5d5"},
    {{"Kc2", "Rb7", "Pa4", "kf5"}, "b7b6 f5e5"},
    {{"Kf6", "Rb1", "kh8"}, "b1b2 h8g8"},
};

// Calls test(board) on the end board of each line (the root with that many plies and the given
// special heuristics), one item a board.
template <class Test>
void TestEveryLineEnd(benchmark::State& state, uint16_t plies, uint32_t set, const TLines& lines, Test test)
{
    std::vector<std::unique_ptr<TBenchLine>> nodes;
    for (const auto& [pieces, moves] : lines) {
        auto node = MakeBenchLine(pieces, moves, plies, set);
        if (!node) {
            state.SkipWithError("no node");
            return;
        }
        nodes.push_back(std::move(node));
    }
    for (auto _ : state)
        for (const auto& node : nodes)
            benchmark::DoNotOptimize(test(node->m_pEnd));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(nodes.size()));
}

void CutOffTest(benchmark::State& state, uint16_t plies, uint32_t set = SH_3MOVESTOMATE, const TLines& lines = BARE_LINES)
{
    TestEveryLineEnd(state, plies, set, lines, [](TChessboard* board) { return IsMateDoubtfulByHeuristics(board, nullptr); });
}

// Seven White moves left: more than the kings' distances allow the rule's flight counts.
void BM_CutOffTestFarFromLeaves(benchmark::State& state) { CutOffTest(state, 15); }

// Four White moves left: the flight counts decide.
void BM_CutOffTestNearLeaves(benchmark::State& state) { CutOffTest(state, 9); }

// Three White moves left: the rule's own case for the flights before and after the reply.
void BM_CutOffTestThreeMovesLeft(benchmark::State& state) { CutOffTest(state, 7); }

// Three White moves left against a bare king stepping in the middle of the board, away from a
// lone queen or rook and the white king: the rule's flight counts before and after the step and
// its open-king rings, which the step leaves one board for.
void BM_CutOffTestThreeMovesLeftKingStep(benchmark::State& state)
{
    CutOffTest(state, 7, SH_3MOVESTOMATE,
               {{{"Ka1", "Qh1", "ke5"}, "h1h2 e5d5"},
                {{"Kh1", "Qa1", "kd4"}, "a1a2 d4e4"},
                {{"Ka8", "Rh1", "ke4"}, "h1h2 e4d4"},
                {{"Kh8", "Qb1", "kf5"}, "b1c1 f5e5"}});
}

// No ply left after the reply (the line's end told so): the frame answers before the blocks
// and the closing tests.
void BM_CutOffTestNoPlyLeft(benchmark::State& state)
{
    TestEveryLineEnd(state, 3, SH_KEEPKINGONTHEEDGE | SH_AREKINGSNEAR, BARE_LINES, [](TChessboard* board) {
        board->m_shPliesLeft = 0;
        return IsMateDoubtfulByHeuristics(board, nullptr);
    });
}

void BM_CutOffTestEarlyBlock(benchmark::State& state)
{
    CutOffTest(state, 15, SH_3MOVESTOMATE | SH_DONTLETPROMOTEDQUEENMOVE);
}

// The kings-near block, ninth in the table, with the save-queen block, the first.
void BM_CutOffTestLateBlock(benchmark::State& state)
{
    CutOffTest(state, 15, SH_3MOVESTOMATE | SH_SAVEQUEENROOK | SH_AREKINGSNEAR);
}

// A bishop and pawns far from promotion against king and pawns.
void BM_CutOffTestMinorFigureAndPawns(benchmark::State& state)
{
    CutOffTest(state, 9, SH_3MOVESTOMATE,
               {{{"Kc1", "Bf1", "Pa2", "Pb3", "kg6", "ph5"}, "f1d3 g6g5"},
                {{"Kb1", "Nd2", "Pg2", "Ph3", "ke6", "pa5"}, "d2f3 e6d5"},
                {{"Ka1", "Bb2", "Pc2", "Pd3", "kh7", "pg6"}, "b2c3 h7h6"}});
}

// A queen, a rook and a minor figure with pawns against a king on the edge among black men,
// with the forced-mate passes' blocks on: the closing material tests answer from the figure
// counts, the edge rule from its first test, and the promoted-figure and queen-check blocks
// have nothing to look at.
void BM_CutOffTestHeavyFigures(benchmark::State& state)
{
    CutOffTest(state, 9, SH_3MOVESTOMATE | SH_DONTLETPROMOTEDQUEENMOVE | SH_DONTLETBLACKQUEENCHECKTWICE | SH_KEEPKINGONTHEEDGE,
               {{{"Ka2", "Qf5", "Rb4", "Ba6", "Pa4", "Pc4", "Pf4", "Pe3", "Ph3", "ka8", "qe6", "ng8", "nf7", "bh7", "pa7", "pe7",
                  "pg7", "pb6", "pf6", "pg5"},
                 "f5e6 a8b8"},
                {{"Kg1", "Qd1", "Rf1", "Bc4", "Pf2", "Pg2", "Ph2", "kg8", "rf8", "pf7", "pg7", "ph7", "nc6"}, "d1d3 c6e5"},
                {{"Kc1", "Qh5", "Rd1", "Nf3", "Pa2", "Pb2", "Pc2", "ke8", "rh8", "bf8", "pe6", "pf7", "pg7"}, "h5g4 f8d6"}});
}

// A major figure with or without a minor one near the leaves, where the rule's own first tests
// hand on: the king on the edge with two figures, the major and minor figure with more moves
// left than the edge distance, the king off the edge without its whole second ring.
void BM_CutOffTestRuleHandsOnAtOnce(benchmark::State& state)
{
    CutOffTest(state, 11, SH_3MOVESTOMATE,
               {{{"Kc1", "Rd1", "Bf1", "Pa2", "Pb2", "kh8", "pg7", "ph7"}, "d1d2 h8g8"},
                {{"Kb1", "Rc1", "Nf3", "Pa2", "ke5", "pd6"}, "c1c2 e5d5"},
                {{"Ka1", "Rh2", "kb5", "pc6"}, "h2h3 b5b4"}});
}

// Replies checking with a rook, a knight and a bishop while Black has a queen.
const TLines CHECK_LINES = {
    {{"Kg1", "Qd1", "Pf2", "Pg2", "Ph2", "kg8", "qd8", "re8", "pf7", "pg7", "ph7"}, "d1d3 e8e1"},
    {{"Ke1", "Qa4", "Rh1", "Pe2", "Pf2", "kc8", "qd8", "ne5", "pb7", "pc7"}, "a4b3 e5d3"},
    {{"Kc1", "Qh5", "Rd1", "Pa2", "Pb2", "kg8", "qd8", "bf8", "pf7", "pg7", "ph7"}, "h5g4 f8h6"},
};

// With the queen-check block on: the frame leaves the block out.
void BM_CutOffTestCheckByOtherMan(benchmark::State& state)
{
    CutOffTest(state, 9, SH_3MOVESTOMATE | SH_DONTLETBLACKQUEENCHECKTWICE, CHECK_LINES);
}

// The same checking replies with the save-queen block on instead, which has no capture to look
// at: the set has no block the frame's promotion and queen-check tests could leave out, so the
// node skips those tests.
void BM_CutOffTestCheckWithoutQueenBlock(benchmark::State& state)
{
    CutOffTest(state, 9, SH_3MOVESTOMATE | SH_SAVEQUEENROOK, CHECK_LINES);
}

// Black kings in the corner, on the edge and in the middle of the board with three fields or
// fewer not held by their own men, with the surrounded-king block on: its first test hands on.
void BM_CutOffTestSurroundedKingHemmedIn(benchmark::State& state)
{
    CutOffTest(state, 9, SH_3MOVESTOMATE | SH_ASSERTBLACKKINGSURROUNDED,
               {{{"Kc1", "Qd1", "Rf1", "Pa2", "Pb2", "kg8", "rf8", "pf7", "pg7", "ph7"}, "d1d3 g8h8"},
                {{"Kg1", "Rd1", "Bc4", "Pf2", "Pg2", "Ph2", "ke8", "rd8", "bf8", "pd7", "pe7", "pf7", "nc6"}, "c4b5 c6e5"},
                {{"Kb1", "Qh1", "Pa2", "Pb2", "ke5", "pd5", "pe4", "pf5", "pd6", "pf6", "pe6"}, "h1h2 f5f4"}});
}

// A lone rook or no figure against a king in the middle, with a set of no block of its own, two
// White moves from the leaves: the closing material tests walk to their end, the black men
// near the king, the pawns' promotion zone and the pawns near the king, which the counts
// answer without a walk where White has no pawn.
void BM_CutOffTestLoneRookToTheEnd(benchmark::State& state)
{
    CutOffTest(state, 5, SH_FINDFORCEDMATE,
               {{{"Ka1", "Rh1", "ke4"}, "h1h2 e4d4"},
                {{"Kh8", "Ra1", "kd4", "pb6"}, "a1b1 d4e4"},
                {{"Ka8", "Pb2", "ke5"}, "b2b3 e5e4"},
                {{"Kh1", "Rb1", "ke5", "nc7"}, "b1b2 e5d5"}});
}

// A lone queen against king and knight, off the edge, with no pawn on the board, four and
// three White moves from the leaves: the rule's open-king test, which needs two white pawns
// for its box, and the closing material tests, which the figure counts answer with no black
// queen.
void BM_CutOffTestLoneQueenAgainstKnight(benchmark::State& state)
{
    CutOffTest(state, static_cast<uint16_t>(state.range(0)), SH_3MOVESTOMATE | SH_SAVEQUEENROOK | SH_AREKINGSNEAR,
               {{{"Kb2", "Qg8", "kc6", "nc1"}, "g8h8 c1e2"},
                {{"Kc2", "Qh4", "kd6", "ng6"}, "h4h3 g6e5"},
                {{"Ka1", "Qa7", "ke4", "nd4"}, "a7a6 e4e5"},
                {{"Kh1", "Qb1", "kd5", "nf6"}, "b1b2 f6e4"}});
}

// The same material with the black king stepping beside its knight: the open-king test finds
// one black neighbour, and the save-queen block a reply that took nothing with the queen on.
void BM_CutOffTestLoneQueenKnightBesideKing(benchmark::State& state)
{
    CutOffTest(state, static_cast<uint16_t>(state.range(0)), SH_3MOVESTOMATE | SH_SAVEQUEENROOK | SH_AREKINGSNEAR,
               {{{"Kb2", "Qg8", "kc6", "nd4"}, "g8h8 c6c5"},
                {{"Kh1", "Qa1", "kd5", "ne4"}, "a1b1 d5e5"},
                {{"Ka1", "Qh8", "kd3", "nf4"}, "h8h6 d3e4"},
                {{"Kh8", "Qa8", "ke4", "nc5"}, "a8a7 e4d5"}});
}

// The kings-near block's first test: with a queen and a rook, which it leaves alone whatever the
// kings' distance, kings near, then far apart; and with a lone queen and the kings near.
void BM_CutOffTestKingsNear(benchmark::State& state)
{
    const TLines lines[] = {
        {{{"Kc3", "Qg8", "Rh1", "kc6"}, "g8h8 c6d5"}, {{"Kd2", "Qa8", "Rh2", "ke4"}, "a8a7 e4f3"}},
        {{{"Ka1", "Qg8", "Rh1", "kf5"}, "g8h8 f5e4"}, {{"Kh8", "Qa8", "Rh2", "kc3"}, "a8a7 c3b3"}},
        {{{"Kc3", "Qg8", "kc6"}, "g8h8 c6d5"}, {{"Kd2", "Qa8", "ke4"}, "a8a7 e4f3"}},
    };
    CutOffTest(state, 9, SH_AREKINGSNEAR, lines[state.range(0)]);
}

// Two bishops alone against the bare king nearer the edge than White's moves left, with a set
// of no block of its own: the closing material tests let the line go on.
void BM_CutOffTestTwoBishops(benchmark::State& state)
{
    CutOffTest(state, static_cast<uint16_t>(state.range(0)), SH_FINDFORCEDMATE,
               {{{"Kg6", "Bf7", "Bg3", "kh1"}, "g6f5 h1g2"},
                {{"Kc3", "Bc1", "Bd3", "ke5"}, "c1b2 e5d5"},
                {{"Ke1", "Bf1", "Bc1", "kd5"}, "f1e2 d5e4"}});
}

// The quick tests before a White move is searched further, with the three-moves-to-mate rule and
// the lost-figure mark on: neither looks at the figure just moved.
void BM_HeuristicPreChecksNoFigureTest(benchmark::State& state)
{
    TestEveryLineEnd(state, 15, SH_3MOVESTOMATE | SH_DONTLOSEANYFIGURES,
                     {
                         {{"Kc3", "Rh1", "kd5"}, "h1h2 d5e5 h2h4"},
                         {{"Kb2", "Qg1", "ke4"}, "g1g2 e4d4 g2g7"},
                         {{"Ka1", "Rh1", "Bc1", "ke5"}, "h1h3 e5d5 c1b2"},
                         {{"Kc2", "Rb7", "Pa4", "kf5"}, "b7b6 f5e5 a4a5"},
                         {{"Kf6", "Rb1", "kh8"}, "b1b2 h8g8 b2b7"},
                     },
                     [](TChessboard* board) { return board->FailsHeuristicPreChecks(); });
}

// The same quick tests with the surrounded-king block on and the black king hemmed in by its own
// men, so that too few of its neighbours are free for the box count to pass its allowance.
void BM_HeuristicPreChecksHemmedInKing(benchmark::State& state)
{
    TestEveryLineEnd(state, 15, SH_ASSERTBLACKKINGSURROUNDED,
                     {
                         {{"Kc1", "Qd1", "Rf1", "Pa2", "Pb2", "kg8", "rf8", "pf7", "pg7", "ph7"}, "d1d3 g8h8 d3d4"},
                         {{"Kg1", "Rd1", "Bc4", "Pf2", "Pg2", "Ph2", "ke8", "rd8", "bf8", "pd7", "pe7", "pf7", "nc6"}, "c4b5 c6e5 b5a4"},
                         {{"Kb1", "Qh1", "Pa2", "Pb2", "ke5", "pd5", "pe4", "pf5", "pd6", "pf6", "pe6"}, "h1h2 f5f4 h2h3"},
                     },
                     [](TChessboard* board) { return board->FailsHeuristicPreChecks(); });
}

// The same block with the black king in the open, so that the box count runs after the count of
// its free neighbours.
void BM_HeuristicPreChecksOpenKing(benchmark::State& state)
{
    TestEveryLineEnd(state, 15, SH_ASSERTBLACKKINGSURROUNDED,
                     {
                         {{"Kc1", "Qd1", "Rf1", "Pa2", "Pb2", "kg8", "rf8", "pf7"}, "d1d3 g8h8 d3d4"},
                         {{"Kg1", "Rd1", "Bc4", "Pf2", "Pg2", "Ph2", "ke8", "rd8", "pd7", "nc6"}, "c4b5 c6e5 b5a4"},
                         {{"Kb1", "Qh1", "Pa2", "Pb2", "ke5", "pd5", "pe4", "pf5"}, "h1h2 f5f4 h2h3"},
                     },
                     [](TChessboard* board) { return board->FailsHeuristicPreChecks(); });
}

} // namespace

BENCHMARK(BM_CutOffTestFarFromLeaves);
BENCHMARK(BM_CutOffTestNearLeaves);
BENCHMARK(BM_CutOffTestThreeMovesLeft);
BENCHMARK(BM_CutOffTestThreeMovesLeftKingStep);
BENCHMARK(BM_CutOffTestNoPlyLeft);
BENCHMARK(BM_CutOffTestEarlyBlock);
BENCHMARK(BM_CutOffTestLateBlock);
BENCHMARK(BM_CutOffTestMinorFigureAndPawns);
BENCHMARK(BM_CutOffTestHeavyFigures);
BENCHMARK(BM_CutOffTestRuleHandsOnAtOnce);
BENCHMARK(BM_CutOffTestCheckByOtherMan);
BENCHMARK(BM_CutOffTestCheckWithoutQueenBlock);
BENCHMARK(BM_CutOffTestSurroundedKingHemmedIn);
BENCHMARK(BM_CutOffTestLoneRookToTheEnd);
BENCHMARK(BM_CutOffTestLoneQueenAgainstKnight)->Arg(9)->Arg(7);
BENCHMARK(BM_CutOffTestLoneQueenKnightBesideKing)->Arg(9)->Arg(7);
BENCHMARK(BM_CutOffTestKingsNear)->DenseRange(0, 2);
BENCHMARK(BM_CutOffTestTwoBishops)->Arg(9)->Arg(5);
BENCHMARK(BM_HeuristicPreChecksNoFigureTest);
BENCHMARK(BM_HeuristicPreChecksHemmedInKing);
BENCHMARK(BM_HeuristicPreChecksOpenKing);
