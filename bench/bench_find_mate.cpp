// Single-thread mate search: nodes per second and time to solve fixed mates in 2 to 4, the
// move lists figure by figure (and whole) on full game boards, and the bounded quicker-mate
// probe on bare ones.
#include "board/chessboard.h"
#include "board/legal_replies.h"
#include "problems/chess_problem.h"
#include "search/ffm/ffm_search.h"
#include "search/node/find_mate.h"
#include "search/node/quicker_mate.h"
#include "search/node/search_internal.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

// A problem record with a root board from a FEN's placement (White to move, no en passant).
struct TSearchSetup {
    TChessProblem problem;
    TChessboard root{true};

    TSearchSetup()
    {
        problem.m_bSafeMode = 0;
        problem.m_cMultithreadingLevels = 1;
        problem.Solving().m_TemporaryRegister.SetBucketCount(REGISTER_BUCKETS_SMALL);
        problem.Solving().m_TemporaryRegister.m_nCapacity = 1u << 20;
        root.m_pProblem = &problem;
    }
    void SetUpFen(const char* fen, uint16_t plies)
    {
        static const std::string letters = "KQRBNPkqrbnp";
        static const uint8_t codes[] = {WHITE_KING, WHITE_QUEEN, WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT, WHITE_PAWN,
                                        BLACK_KING, BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT, BLACK_PAWN};
        std::memset(root.m_cFields, 0, sizeof(root.m_cFields));
        int rank = 7, file = 0;
        for (const char* c = fen; *c && *c != ' '; ++c) {
            if (*c == '/') {
                --rank;
                file = 0;
            } else if (*c >= '1' && *c <= '8') {
                file += *c - '0';
            } else {
                root.m_cFields[FieldOf(file++, rank)] = codes[letters.find(*c)];
            }
        }
        root.m_LastMove = TMove{0, 0, 0, 0};
        root.m_cPass = 1;
        root.TryRecountAndValidate(true);
        root.m_shPliesLeft = root.m_shPliesAtRoot = plies;
        problem.m_shSolvePlies = static_cast<int16_t>(plies);
        ResetAnalysisContextForPass(*root.m_pAnalysisContext, true);
        root.m_pAnalysisContext->m_Pass.m_pRootBoard = &root;
    }
};

// Mates of the search tests' table (confirmed there by stockfish).
const char* const MATES[][2] = {
    {"k7/8/6p1/8/8/3Q4/1p2N3/4K2R w K - 0 1", "3"},
    {"8/8/3B2K1/5Q2/8/8/1k6/8 w - - 0 1", "4"},
    {"8/6Q1/1k6/8/8/1K3R2/8/8 w - - 0 1", "3"},
    {"3K4/8/p2k4/5P1R/8/8/3P4/7B w - - 0 1", "2"},
    {"8/2B2Q2/8/2P5/2K3P1/8/8/4k3 w - - 0 1", "2"},
};

void BM_FindMate(benchmark::State& state)
{
    const auto& [fen, moves] = MATES[state.range(0)];
    TSearchSetup setup;
    const uint16_t plies = static_cast<uint16_t>(2 * std::atoi(moves) - 1);
    uint64_t nodes = 0;
    for (auto _ : state) {
        setup.SetUpFen(fen, plies);
        const uint64_t before = setup.problem.Solving().m_nNodeCount;
        benchmark::DoNotOptimize(FindMate(&setup.root, true));
        nodes += setup.problem.Solving().m_nNodeCount - before;
    }
    state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
    state.SetLabel(std::string("mate in ") + moves);
}
BENCHMARK(BM_FindMate)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// The defender's replies at the last Black move, figure by figure, on game positions with 20
// to 30 men: the walk to each next black figure and its moves.
const char* const FULL_BOARDS[] = {
    "4kb1r/2Qn1ppp/pr2bn2/2p5/2B1P3/4BN2/PPP2PPP/2KR3R", "1k2r1r1/2p1b1pp/p2p1n2/N3n3/2Q1PB2/8/PPP2P1P/2KR1R2",
    "r3k3/pbq3Rp/1p2pP2/3pB3/P6r/5B2/1P3P2/1NQ2RK1", "3R4/8/B3p1pk/p3PpNp/2p4P/2P5/PrPK1PP1/7R",
};

// Each of the boards set up with that many plies to go; with pliesAtRoot, as a node of a longer
// problem.
template <size_t N>
std::vector<std::unique_ptr<TSearchSetup>> BoardSetups(const char* const (&fens)[N], uint16_t plies, uint16_t pliesAtRoot = 0)
{
    std::vector<std::unique_ptr<TSearchSetup>> setups;
    for (const char* fen : fens) {
        setups.push_back(std::make_unique<TSearchSetup>());
        setups.back()->SetUpFen(fen, plies);
        if (pliesAtRoot != 0)
            setups.back()->root.m_shPliesAtRoot = pliesAtRoot;
    }
    return setups;
}

// FULL_BOARDS set up with that many moves to go.
std::vector<std::unique_ptr<TSearchSetup>> FullBoardSetups(int moves) { return BoardSetups(FULL_BOARDS, static_cast<uint16_t>(moves)); }

void BM_BlackRepliesFigureByFigure(benchmark::State& state)
{
    const auto setups = FullBoardSetups(2);
    int64_t replies = 0;
    for (auto _ : state) {
        for (const auto& setup : setups) {
            TMove list[MAX_MOVES];
            int count = 0;
            uint8_t cursor = 0;
            while (NextBlackFigureMoves(setup->root, list, count, cursor))
                replies += count;
            benchmark::DoNotOptimize(list);
        }
    }
    state.SetItemsProcessed(replies);
}
BENCHMARK(BM_BlackRepliesFigureByFigure)->Name("BlackRepliesFigureByFigure");

// The same walk with the black figures given as bits, as the near-leaf White node hands them to
// each child's defence (its own less the one the move took).
void BM_BlackRepliesFigureByFigureKept(benchmark::State& state)
{
    const auto setups = FullBoardSetups(2);
    int64_t replies = 0;
    for (auto _ : state) {
        for (const auto& setup : setups) {
            TMove list[MAX_MOVES];
            int count = 0;
            uint64_t left = FieldsOfColour<FIGURE_BLACK>(setup->root.m_cFields);
            while (NextBlackFigureMovesOf(setup->root, list, count, left))
                replies += count;
            benchmark::DoNotOptimize(list);
        }
    }
    state.SetItemsProcessed(replies);
}
BENCHMARK(BM_BlackRepliesFigureByFigureKept)->Name("BlackRepliesFigureByFigureKept");

// Black's whole reply list of a forced-mate node, on the game boards and on the few black men
// of the mate boards, where the walk over the empty fields is most of the work.
void BM_BlackFigureRepliesFFM(benchmark::State& state)
{
    auto setups = FullBoardSetups(2);
    for (const auto& [fen, moves] : MATES) {
        setups.push_back(std::make_unique<TSearchSetup>());
        setups.back()->SetUpFen(fen, static_cast<uint16_t>(2 * std::atoi(moves) - 1));
    }
    int64_t replies = 0;
    for (auto _ : state) {
        for (const auto& setup : setups) {
            TMove list[FFM_REPLY_ROOM];
            int count = 0;
            benchmark::DoNotOptimize(GenerateBlackFigureReplies(setup->root, list, count));
            replies += count;
            benchmark::DoNotOptimize(list);
        }
    }
    state.SetItemsProcessed(replies);
}
BENCHMARK(BM_BlackFigureRepliesFFM)->Name("BlackFigureRepliesFFM");

// Runs search(root) on every board, counting one node a board.
template <class TSearch>
void SearchEveryBoard(benchmark::State& state, const std::vector<std::unique_ptr<TSearchSetup>>& setups, TSearch search)
{
    int64_t nodes = 0;
    for (auto _ : state) {
        for (const auto& setup : setups)
            benchmark::DoNotOptimize(search(&setup->root));
        nodes += static_cast<int64_t>(setups.size());
    }
    state.SetItemsProcessed(nodes);
}

// White's last-ply nodes on the same boards, the root of a long problem, as the search meets
// them (below another FindMate): the node's own steps around the mate-in-one test.
void BM_LastPlyNodes(benchmark::State& state)
{
    const auto setups = FullBoardSetups(1);
    for (const auto& setup : setups) {
        setup->root.m_shPliesAtRoot = 11;
        setup->root.m_pAnalysisContext->m_Control.m_shFindMateNesting = 1;
    }
    SearchEveryBoard(state, setups, [](TChessboard* root) { return FindMate(root, true); });
}
BENCHMARK(BM_LastPlyNodes)->Name("LastPlyNodes");

// Black's last-ply nodes on the same boards (two plies left): the reply loop up to the first
// reply not mated in one.
void BM_LastBlackPlyNodes(benchmark::State& state)
{
    const auto setups = FullBoardSetups(2);
    for (const auto& setup : setups)
        setup->root.m_shPliesAtRoot = 12;
    SearchEveryBoard(state, setups, [](TChessboard* root) { return FindMateDefence(root); });
}
BENCHMARK(BM_LastBlackPlyNodes)->Name("LastBlackPlyNodes");

// Black's last-ply nodes in check: each checking White move of the boards (three plies at a
// root of nine), made on the next slot and defended at two plies. The king's steps come first,
// and the other answers only where no step refutes.
void BM_LastBlackPlyNodesInCheck(benchmark::State& state)
{
    const auto setups = FullBoardSetups(3);
    std::vector<std::pair<TChessboard*, TMove>> checks;
    for (const auto& setup : setups) {
        setup->root.m_shPliesAtRoot = 9;
        TMove moves[MAX_MOVES];
        const int count = setup->root.GenerateAllWhiteMoves(moves);
        for (int i = 0; i < count; ++i) {
            TMove move = moves[i];
            TChessboard* child = setup->root.CopyToNextSlot();
            if (child->MakeWhiteMove(move) && child->m_cBlackKingCheck != -1)
                checks.emplace_back(&setup->root, moves[i]);
        }
    }
    int64_t nodes = 0;
    for (auto _ : state) {
        for (const auto& [root, check] : checks) {
            TChessboard* child = root->CopyToNextSlot();
            TMove move = check;
            child->MakeWhiteMove(move);
            benchmark::DoNotOptimize(FindMateDefence(child));
        }
        nodes += static_cast<int64_t>(checks.size());
    }
    state.SetItemsProcessed(nodes);
    state.SetLabel(std::to_string(checks.size()) + " checks");
}
BENCHMARK(BM_LastBlackPlyNodesInCheck)->Name("LastBlackPlyNodesInCheck");

// The same nodes below another FindMate, as the search meets them: the replies' last-ply nodes
// take the frameless way in the node's own loop.
void BM_LastBlackPlyNodesBelowFindMate(benchmark::State& state)
{
    const auto setups = FullBoardSetups(2);
    for (const auto& setup : setups) {
        setup->root.m_shPliesAtRoot = 12;
        setup->root.m_pAnalysisContext->m_Control.m_shFindMateNesting = 1;
    }
    SearchEveryBoard(state, setups, [](TChessboard* root) { return FindMateDefence(root); });
}
BENCHMARK(BM_LastBlackPlyNodesBelowFindMate)->Name("LastBlackPlyNodesBelowFindMate");

// White's nodes with three plies left on the same boards, each child's defence at two plies
// as the search meets it; a root of nine plies keeps the register out, so every pass searches.
void BM_NearLeafWhiteNodes(benchmark::State& state)
{
    const auto setups = FullBoardSetups(3);
    for (const auto& setup : setups)
        setup->root.m_shPliesAtRoot = 9;
    SearchEveryBoard(state, setups, [](TChessboard* root) { return FindMate(root, true); });
}
BENCHMARK(BM_NearLeafWhiteNodes)->Name("NearLeafWhiteNodes");

// The same nodes in an uncounted search (as the quicker-mate probes run them): the replies'
// last-ply nodes take the frameless way with nothing to count, decided once per node.
void BM_NearLeafWhiteNodesUncounted(benchmark::State& state)
{
    const auto setups = FullBoardSetups(3);
    for (const auto& setup : setups) {
        setup->root.m_shPliesAtRoot = 9;
        setup->root.m_pAnalysisContext->m_Control.m_cUncountedNesting = 1;
    }
    SearchEveryBoard(state, setups, [](TChessboard* root) { return FindMate(root, true); });
}
BENCHMARK(BM_NearLeafWhiteNodesUncounted)->Name("NearLeafWhiteNodesUncounted");

// White's nodes with five plies left on the same boards, the root of nine plies again: the move
// loop above the near-leaf nodes, whose tests of the node are made once for all its moves.
void BM_WhiteNodesAboveNearLeaf(benchmark::State& state)
{
    const auto setups = FullBoardSetups(5);
    for (const auto& setup : setups)
        setup->root.m_shPliesAtRoot = 9;
    SearchEveryBoard(state, setups, [](TChessboard* root) { return FindMate(root, true); });
}
BENCHMARK(BM_WhiteNodesAboveNearLeaf)->Name("WhiteNodesAboveNearLeaf");

// The first black figure's moves of each child of the full boards' White nodes, after its
// White move: made on the child (0), or taken from those made once on the node where the move
// leaves them unchanged (1), as the near-leaf node hands them to its children's defence.
void BM_FirstBlackMovesOfChildren(benchmark::State& state)
{
    const auto setups = FullBoardSetups(3);
    const bool bGiven = state.range(0) != 0;
    std::vector<std::vector<TMove>> moves;
    for (const auto& setup : setups) {
        TMove list[MAX_MOVES];
        moves.emplace_back(list, list + setup->root.GenerateAllWhiteMoves(list));
    }
    int64_t children = 0;
    for (auto _ : state) {
        for (size_t b = 0; b < setups.size(); ++b) {
            const TChessboard& node = setups[b]->root;
            const uint64_t figures = FieldsOfColour<FIGURE_BLACK>(node.m_cFields);
            TFirstBlackMoves first;
            if (bGiven)
                MakeFirstBlackMoves(node, figures, first);
            for (const TMove& move : moves[b]) {
                TChessboard* child = node.CopyToNextSlot();
                TMove made = move;
                if (!child->MakeWhiteMove(made))
                    continue;
                TMove list[MAX_MOVES];
                int count = 0;
                uint64_t left = figures;
                if (bGiven)
                    FirstBlackMovesOfChild(*child, first, list, count, left);
                else
                    NextBlackFigureMovesOf(*child, list, count, left);
                benchmark::DoNotOptimize(list);
                benchmark::DoNotOptimize(left);
                ++children;
            }
        }
    }
    state.SetItemsProcessed(children);
}
BENCHMARK(BM_FirstBlackMovesOfChildren)->Name("FirstBlackMovesOfChildren")->Arg(0)->Arg(1);

// White's nodes with three plies left on game boards where many White moves take a black man:
// the replies' walk gets the node's black figures, so it meets the taken man's field, which now
// holds the white man and gives no moves.
const char* const CAPTURE_BOARDS[] = {"r1bqkb1r/pppp1ppp/2n2n2/4p1N1/2B1P3/8/PPPP1PPP/RNBQK2R",
                                      "r2qkb1r/ppp2ppp/2n1bn2/3pp3/3PP3/2N1BN2/PPP2PPP/R2QKB1R",
                                      "r1b1k2r/ppq2ppp/2nbpn2/2pp4/2PP4/2NBPN2/PPQ2PPP/R1B1K2R"};

void BM_NearLeafWhiteNodesWithCaptures(benchmark::State& state)
{
    const auto setups = BoardSetups(CAPTURE_BOARDS, 3, 9);
    SearchEveryBoard(state, setups, [](TChessboard* root) { return FindMate(root, true); });
}
BENCHMARK(BM_NearLeafWhiteNodesWithCaptures)->Name("NearLeafWhiteNodesWithCaptures");

// A lone black king against one or two white figures.
const char* const BARE_BOARDS[] = {"8/8/8/8/4k3/8/8/3QK3", "8/8/8/3k4/8/8/8/R3K3", "8/8/8/4k3/8/8/8/2B1KB2",
                                   "8/8/2k5/8/8/8/8/2N1KB2"};

// White's nodes with five plies left on bare boards, the root of eleven plies, not looked up
// itself: from the second pass on the register answers the replies' White nodes, so its Black
// nodes above the last Black ply show with little below them, each with the reply slot and the
// solving state that the White node found once for all its moves, and the register guard's test
// of the root made from the node for all its replies.
void BM_WhiteNodesAboveNearLeafOnBareBoards(benchmark::State& state)
{
    const auto setups = BoardSetups(BARE_BOARDS, 5, 11);
    SearchEveryBoard(state, setups, [](TChessboard* root) { return FindMate(root, false); });
}
BENCHMARK(BM_WhiteNodesAboveNearLeafOnBareBoards)->Name("WhiteNodesAboveNearLeafOnBareBoards");

// White's nodes with three plies left on the bare boards, the root of nine plies again: nearly
// every child's defence ends with the king's first reply, so the move loop and the in-line
// defence around the copies, the replies' publication and their slot are most of the work.
void BM_NearLeafWhiteNodesOnBareBoards(benchmark::State& state)
{
    const auto setups = BoardSetups(BARE_BOARDS, 3, 9);
    SearchEveryBoard(state, setups, [](TChessboard* root) { return FindMate(root, true); });
}
BENCHMARK(BM_NearLeafWhiteNodesOnBareBoards)->Name("NearLeafWhiteNodesOnBareBoards");

// The attacker's staged list on the same boards: the walk to each next white figure.
void BM_WhiteMovesFigureByFigure(benchmark::State& state)
{
    const auto setups = FullBoardSetups(3);
    int64_t moves = 0;
    for (auto _ : state) {
        for (const auto& setup : setups) {
            TMove list[MAX_MOVES];
            uint8_t count = 0, cursor = 0;
            while (setup->root.GetNextWhiteFigureMoves(list, &count, &cursor))
                moves += count;
            benchmark::DoNotOptimize(list);
        }
    }
    state.SetItemsProcessed(moves);
}
BENCHMARK(BM_WhiteMovesFigureByFigure)->Name("WhiteMovesFigureByFigure");

// The same walk with the white figures taken once, as the search's staged list runs it.
void BM_WhiteMovesFigureByFigureKept(benchmark::State& state)
{
    const auto setups = FullBoardSetups(3);
    int64_t moves = 0;
    for (auto _ : state) {
        for (const auto& setup : setups) {
            TMove list[MAX_MOVES];
            uint8_t count = 0, cursor = 0;
            uint64_t left = 0;
            while (NextWhiteFigureMoves(setup->root, list, count, cursor, left))
                moves += count;
            benchmark::DoNotOptimize(list);
        }
    }
    state.SetItemsProcessed(moves);
}
BENCHMARK(BM_WhiteMovesFigureByFigureKept)->Name("WhiteMovesFigureByFigureKept");

// The whole trial lists of both sides on the same boards.
void BM_TrialMoveLists(benchmark::State& state)
{
    const auto setups = FullBoardSetups(3);
    int64_t moves = 0;
    for (auto _ : state) {
        for (const auto& setup : setups) {
            TMove list[MAX_MOVES];
            moves += GenerateWhiteTrialMoves(setup->root, list);
            moves += GenerateBlackTrialMoves(setup->root, list);
            benchmark::DoNotOptimize(list);
        }
    }
    state.SetItemsProcessed(moves);
}
BENCHMARK(BM_TrialMoveLists)->Name("TrialMoveLists");

// The bounded quicker-mate probe on bare boards, eleven plies left and no mate within its bound
// of ten: the bound and the deepening's five steps at 1 to 9 plies. From the second pass on the
// register answers the steps' searches, so the probe's own work shows.
void BM_QuickerMateBoundedOnBareBoards(benchmark::State& state)
{
    const auto setups = BoardSetups(BARE_BOARDS, 11);
    // A node after White's first move: the bound before it is the reply analysis's.
    for (const auto& setup : setups)
        setup->root.m_shState &= static_cast<uint16_t>(~STATE_NO_WHITE_MOVE_YET);
    SearchEveryBoard(state, setups, [](TChessboard* root) { return LookForQuickerMateBounded(root); });
}
BENCHMARK(BM_QuickerMateBoundedOnBareBoards)->Name("QuickerMateBoundedOnBareBoards");

} // namespace
