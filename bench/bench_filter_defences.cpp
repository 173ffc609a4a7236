// The reply filter on Black nodes reached by a few quiet moves, so that the repetition test walks
// a line: far from the leaves (every scoring group) and nearer them (the reduced set-up).
#include "bench_line.h"
#include "board/special_heuristic_bits.h"
#include "filters/black_king_scores.h"
#include "filters/defence_scoring.h"
#include "filters/filter_defences.h"
#include "filters/king_rings.h"
#include "filters/reply_sort.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

struct TFilterNode {
    std::unique_ptr<TBenchLine> m_pLine;
    std::vector<TMove> m_Replies;
};

// The pieces with White to move and the moves ("g1h1 ...") that lead to the Black node.
std::unique_ptr<TFilterNode> Node(const std::vector<std::string>& pieces, const std::string& moves, uint16_t plies,
                                  uint32_t heuristics = 0)
{
    auto line = MakeBenchLine(pieces, moves, plies, heuristics);
    if (!line)
        return nullptr;
    auto node = std::make_unique<TFilterNode>();
    TMove replies[MAX_MOVES];
    const uint8_t count = line->m_pEnd->GenerateAllBlackMoves(replies);
    node->m_Replies.assign(replies, replies + count);
    node->m_pLine = std::move(line);
    return node;
}

std::vector<std::unique_ptr<TFilterNode>> Nodes(uint16_t plies, uint32_t heuristics = 0,
                                                const std::string& quiet = "g1h1 e8d8 h1g1 d8e8 g1h1")
{
    std::vector<std::unique_ptr<TFilterNode>> nodes;
    for (auto pieces : std::vector<std::vector<std::string>>{
             {"Kg1", "Rb1", "Bc4", "Pf2", "Pg2", "ke8", "ra8", "bb7", "nc6", "pa7", "pf7", "pg7"},
             {"Kg1", "Qc2", "Nf3", "Ph2", "ke8", "qc7", "rb8", "pc5", "pe6", "ph7"},
             {"Kg1", "Rb1", "Rf1", "Pa2", "ke8", "ra8", "bf8", "ng8", "pb7", "pd5", "ph7"},
         })
        if (auto node = Node(pieces, quiet, plies, heuristics))
            nodes.push_back(std::move(node));
        else
            return {};
    return nodes;
}

// Filters the replies of every node, once per iteration; bVerifyHeuristics picks the copy that
// asks the cut-off test about each reply.
template <bool bVerifyHeuristics>
void FilterEveryNode(benchmark::State& state, const std::vector<std::unique_ptr<TFilterNode>>& nodes)
{
    TMove replies[MAX_MOVES];
    for (auto _ : state)
        for (auto& node : nodes) {
            std::copy(node->m_Replies.begin(), node->m_Replies.end(), replies);
            benchmark::DoNotOptimize(
                FilterDefences<bVerifyHeuristics, false, false>(node->m_pLine->m_pEnd, static_cast<int>(node->m_Replies.size()),
                                                                replies));
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(nodes.size()));
}

template <bool bVerifyHeuristics = false>
void FilterAll(benchmark::State& state, uint16_t plies, uint32_t heuristics = 0,
               const std::string& moves = "g1h1 e8d8 h1g1 d8e8 g1h1")
{
    auto nodes = Nodes(plies, heuristics, moves);
    if (nodes.empty()) {
        state.SkipWithError("no node");
        return;
    }
    FilterEveryNode<bVerifyHeuristics>(state, nodes);
}

// 21 plies at the root, 16 left at the node: the full filter.
void BM_FilterDefencesFull(benchmark::State& state) { FilterAll(state, 21); }
BENCHMARK(BM_FilterDefencesFull);

// 15 plies at the root, 10 at the node: the reduced set-up.
void BM_FilterDefencesReduced(benchmark::State& state) { FilterAll(state, 15); }
BENCHMARK(BM_FilterDefencesReduced);

// A node with fewer replies (a dozen), where the quiet-node list is asked or left out by count.
void BM_FilterDefencesFewReplies(benchmark::State& state)
{
    auto node = Node({"Kg1", "Rb1", "Pf2", "Pg2", "ke8", "nc6", "pa7", "pf7"}, "g1h1 e8d8 h1g1 d8e8 g1h1", 21);
    if (!node) {
        state.SkipWithError("no node");
        return;
    }
    std::vector<std::unique_ptr<TFilterNode>> nodes;
    nodes.push_back(std::move(node));
    FilterEveryNode<false>(state, nodes);
}
BENCHMARK(BM_FilterDefencesFewReplies);

// The reduced set-up under the forced-mate heuristic beside an edge heuristic, as the forced-mate
// passes meet it: the node runs under the forced-mate bit alone, and the full set holds no doubt
// heuristic, so each reply's board only has the narrowed set written.
void BM_FilterDefencesForcedMate(benchmark::State& state) { FilterAll(state, 15, SH_FINDFORCEDMATE | SH_KEEPKINGONTHEEDGE); }
BENCHMARK(BM_FilterDefencesForcedMate);

// The copy the searches run most, the cut-off test asked about each reply: the reduced set-up
// under an edge heuristic, too near the leaves for the probes after the reply loop. One White
// move from the start, so that no reply repeats a position and the replies after the first skip
// the repetition test, as at most nodes of the searches.
void BM_FilterDefencesVerified(benchmark::State& state) { FilterAll<true>(state, 11, SH_KEEPKINGONTHEEDGE, "g1h1"); }
BENCHMARK(BM_FilterDefencesVerified);

// The same copy on game boards under the set of their passes (three moves to mate, promoted
// queens), with queens and rooks on both sides: most replies take nothing and give no check,
// and the test's first answers let each of them pass.
void BM_FilterDefencesVerifiedFullBoard(benchmark::State& state)
{
    std::vector<std::unique_ptr<TFilterNode>> nodes;
    for (auto pieces : std::vector<std::vector<std::string>>{
             {"Kg1", "Qd1", "Ra1", "Rf1", "Bc4", "Nf3", "Pa2", "Pb2", "Pf2", "Pg2", "Ph2", "ke8", "qd8", "ra8", "rh8", "bc8",
              "nc6", "pa7", "pb7", "pe5", "pf7", "pg7", "ph7"},
             {"Kg1", "Qc2", "Rd1", "Re1", "Nf3", "Pa3", "Pf2", "Pg2", "Ph2", "ke8", "qc7", "rb8", "rh8", "bf8", "pc5", "pe6",
              "pf7", "ph7"},
         })
        if (auto node = Node(pieces, "g1h1", 11, SH_3MOVESTOMATE | SH_DONTLETPROMOTEDQUEENMOVE))
            nodes.push_back(std::move(node));
    if (nodes.size() != 2) {
        state.SkipWithError("no node");
        return;
    }
    FilterEveryNode<true>(state, nodes);
}
BENCHMARK(BM_FilterDefencesVerifiedFullBoard);

} // namespace

namespace {

// A bare ending after seventeen quiet plies: every reply's position is compared with the boards
// back to the root, the case of the long bare problems.
void BM_FilterDefencesBareLine(benchmark::State& state)
{
    auto node = Node({"Kc3", "Rh1", "kd6"},
                     "h1h2 d6e6 h2g2 e6f6 g2g3 f6e6 c3d3 e6d6 g3f3 d6e6 d3e3 e6d6 f3f4 d6e6 e3e4 e6d6 f4f5", 33);
    if (!node) {
        state.SkipWithError("no node");
        return;
    }
    TMove replies[MAX_MOVES];
    for (auto _ : state) {
        std::copy(node->m_Replies.begin(), node->m_Replies.end(), replies);
        benchmark::DoNotOptimize(
            FilterDefences<false, false, false>(node->m_pLine->m_pEnd, static_cast<int>(node->m_Replies.size()), replies));
    }
}
BENCHMARK(BM_FilterDefencesBareLine);

// A short ending: its men and the moves played to the node.
struct TEnding {
    std::vector<std::string> m_Pieces;
    const char* m_sMoves;
};

// The searches' copy on each ending's node, with four and six plies left, in the pass of
// Arg 1 or 2; `flags` added to the node's own.
template <size_t nEndings>
void FilterEndings(benchmark::State& state, const TEnding (&endings)[nEndings], uint16_t flags = 0)
{
    std::vector<std::unique_ptr<TFilterNode>> nodes;
    for (uint16_t plies : {7, 9})
        for (const TEnding& ending : endings)
            if (auto node = Node(ending.m_Pieces, ending.m_sMoves, plies)) {
                node->m_pLine->m_pEnd->m_shNodeFlags |= flags;
                node->m_pLine->m_pEnd->m_cPass = static_cast<uint8_t>(state.range(0));
                nodes.push_back(std::move(node));
            }
    if (nodes.size() != 2 * nEndings) {
        state.SkipWithError("no node");
        return;
    }
    FilterEveryNode<true>(state, nodes);
}

// The copy for a bare black king, as the searches call it near the leaves, in the first pass
// (Arg 1: each reply's cut-off test reads its board) and a later one (Arg 2: the plain steps
// after the first are scored without their boards).
void BM_FilterDefencesBareKing(benchmark::State& state)
{
    // White's last man lands on a field it never stood on: no reply repeats a position.
    const TEnding endings[] = {{{"Kc3", "Rh1", "kd6"}, "h1h2 d6e6 h2g2"},
                               {{"Kb1", "Qa8", "ke5"}, "a8a7 e5d6 b1c2"},
                               {{"Kb2", "Ra1", "Rh8", "ke4"}, "a1a2 e4d4 h8h7"}};
    FilterEndings(state, endings, NODE_FLAG_BARE_BLACK_KING);
}
BENCHMARK(BM_FilterDefencesBareKing)->Arg(1)->Arg(2);

// The searches' copy where Black has one man beside its king (the queen against a knight of the
// long bare problems), near the leaves, in the first pass (Arg 1) and a later one (Arg 2): half
// the replies are king steps, judged before the board is copied, and in the later pass left
// unmade beside the knight and the pawn.
void BM_FilterDefencesOneBlackMan(benchmark::State& state)
{
    // White's last man lands on a field it never stood on: no reply repeats a position.
    const TEnding endings[] = {{{"Kb2", "Qg8", "kb6", "nc1"}, "g8g7 b6c6 b2a3"},
                               {{"Kc3", "Rh1", "kd6", "bf8"}, "h1h2 d6e6 h2g2"},
                               {{"Kb1", "Qa8", "ke5", "pg4"}, "a8a7 e5d6 b1c2"}};
    FilterEndings(state, endings);
}
BENCHMARK(BM_FilterDefencesOneBlackMan)->Arg(1)->Arg(2);

} // namespace

namespace {

// The whole scoring, from the first group on.
void ScoreFromTheFirstGroup(TDefenceScoring& scoring)
{
    benchmark::DoNotOptimize(ScoreDefence(scoring));
}

// Each reply of each node made on the next slot and scored by `score`.
void ScoreEveryReply(benchmark::State& state, const std::vector<std::unique_ptr<TFilterNode>>& nodes,
                     const std::vector<std::unique_ptr<TFilterDefencesFrame>>& frames,
                     void (*score)(TDefenceScoring&) = ScoreFromTheFirstGroup)
{
    int64_t replies = 0;
    for (auto _ : state)
        for (size_t n = 0; n < nodes.size(); ++n) {
            TChessboard& board = *nodes[n]->m_pLine->m_pEnd;
            for (const TMove& reply : nodes[n]->m_Replies) {
                TChessboard* after = board.CopyToNextSlot();
                TMove move = reply;
                if (after->MakeBlackMove<false>(move) <= 0)
                    continue;
                TDefenceScoring scoring;
                BeginDefenceScoring(scoring, board, *after, *frames[n], reply, true, false);
                score(scoring);
                benchmark::DoNotOptimize(scoring.m_nFineScore);
                benchmark::DoNotOptimize(scoring.m_nMainScore);
                ++replies;
            }
        }
    state.SetItemsProcessed(replies);
}

// The king replies of bare endings, as the long bare problems meet them: a rook and a queen
// ending, near the leaves (where most of them are met) and farther up; each node's frame set up
// for its pass, with `nodeFlags` added to the nodes' flags first. False when a node cannot be
// made.
bool BareKingNodes(std::vector<std::unique_ptr<TFilterNode>>& nodes, std::vector<std::unique_ptr<TFilterDefencesFrame>>& frames,
                   uint16_t nodeFlags = 0)
{
    const TEnding endings[] = {{{"Kc3", "Rh1", "kd6"}, "c3c2 d6e6 c2c3"}, {{"Kc6", "Qf7", "kc4"}, "c6b6 c4d4 b6c6"}};
    for (uint16_t plies : {9, 13, 21})
        for (const TEnding& ending : endings) {
            auto node = Node(ending.m_Pieces, ending.m_sMoves, plies);
            if (!node || node->m_Replies.empty())
                return false;
            nodes.push_back(std::move(node));
        }
    for (auto& node : nodes) {
        node->m_pLine->m_pEnd->m_shNodeFlags |= nodeFlags;
        frames.push_back(std::make_unique<TFilterDefencesFrame>());
        SetUpFilterDefences(*node->m_pLine->m_pEnd, *frames.back(), false);
        StartFilterDefencesPass(*node->m_pLine->m_pEnd, *frames.back());
    }
    return true;
}

// The scoring groups alone on the bare endings' king replies. Each reply is made on the next
// slot and scored from the first group on.
void BM_ScoreDefenceBareKingReplies(benchmark::State& state)
{
    std::vector<std::unique_ptr<TFilterNode>> nodes;
    std::vector<std::unique_ptr<TFilterDefencesFrame>> frames;
    if (!BareKingNodes(nodes, frames)) {
        state.SkipWithError("no node");
        return;
    }
    ScoreEveryReply(state, nodes, frames);
}
BENCHMARK(BM_ScoreDefenceBareKingReplies);

// The frame's per-call set-up alone on the bare endings' nodes, as each filter call makes it
// before its first pass: without black pawns and out of check no promotion walk is asked.
void BM_SetUpFilterDefencesBareKing(benchmark::State& state)
{
    std::vector<std::unique_ptr<TFilterNode>> nodes;
    std::vector<std::unique_ptr<TFilterDefencesFrame>> frames;
    if (!BareKingNodes(nodes, frames)) {
        state.SkipWithError("no node");
        return;
    }
    for (auto _ : state)
        for (size_t n = 0; n < nodes.size(); ++n) {
            SetUpFilterDefences(*nodes[n]->m_pLine->m_pEnd, *frames[n], false);
            benchmark::DoNotOptimize(frames[n]->m_cPromotionCandidate);
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(nodes.size()));
}
BENCHMARK(BM_SetUpFilterDefencesBareKing);

// The scoring record of each of the bare endings' king replies, made on the next slot: whole for
// each reply (0), or its boards and frame once per node and the reply's part per reply (1), as
// the filter makes it. The groups do not run; the gate of the king group reads the record.
void BM_BeginReplyScoring(benchmark::State& state)
{
    std::vector<std::unique_ptr<TFilterNode>> nodes;
    std::vector<std::unique_ptr<TFilterDefencesFrame>> frames;
    if (!BareKingNodes(nodes, frames)) {
        state.SkipWithError("no node");
        return;
    }
    const bool bOncePerNode = state.range(0) != 0;
    int64_t replies = 0;
    for (auto _ : state)
        for (size_t n = 0; n < nodes.size(); ++n) {
            TChessboard& board = *nodes[n]->m_pLine->m_pEnd;
            TChessboard* const slot = board.NextSlot();
            TDefenceScoring scoring{};
            if (bOncePerNode)
                SetUpDefenceScoring(scoring, board, *slot, *frames[n], true, false);
            for (const TMove& reply : nodes[n]->m_Replies) {
                board.CopyToSlot(slot);
                if (bOncePerNode)
                    BeginReplyScoring(scoring, reply, 0, 0);
                else
                    BeginDefenceScoring(scoring, board, *slot, *frames[n], reply, true, false);
                benchmark::DoNotOptimize(IsPlainKingReply(scoring) && MayScoreBlackKingReplies(scoring));
                ++replies;
            }
        }
    state.SetItemsProcessed(replies);
}
BENCHMARK(BM_BeginReplyScoring)->Arg(0)->Arg(1);

// One scoring routine alone on the bare endings' king replies.
void ScoreBareKingReplies(benchmark::State& state, void (*score)(TDefenceScoring&), uint16_t nodeFlags = 0)
{
    std::vector<std::unique_ptr<TFilterNode>> nodes;
    std::vector<std::unique_ptr<TFilterDefencesFrame>> frames;
    if (!BareKingNodes(nodes, frames, nodeFlags)) {
        state.SkipWithError("no node");
        return;
    }
    ScoreEveryReply(state, nodes, frames, score);
}

// The new neighbourhood alone: a bare king finds nothing around its new field for most replies.
void BM_ScoreBlackKingNeighbourhood(benchmark::State& state)
{
    ScoreBareKingReplies(state, ScoreBlackKingNeighbourhood);
}
BENCHMARK(BM_ScoreBlackKingNeighbourhood);

// The king group alone, each node's way as its pass planned it: reduced, most steps that ask
// for the neighbourhood find nothing there. Arg 1: the nodes judged by material, as the search
// meets most bare endings, where a step's edge delta is scaled; most steps stay off the edge.
void BM_ScoreBlackKingReplies(benchmark::State& state)
{
    ScoreBareKingReplies(state, ScoreBlackKingReplies, state.range(0) != 0 ? NODE_FLAG_MATERIAL_JUDGED : 0);
}
BENCHMARK(BM_ScoreBlackKingReplies)->Arg(0)->Arg(1);

} // namespace

namespace {

// The scoring groups alone on the replies of the full-filter nodes with an edge heuristic set:
// every group whose gate a heuristic opens runs for each reply, and most find nothing to do.
void BM_ScoreDefenceUnderHeuristic(benchmark::State& state)
{
    auto nodes = Nodes(21);
    if (nodes.empty()) {
        state.SkipWithError("no node");
        return;
    }
    std::vector<std::unique_ptr<TFilterDefencesFrame>> frames;
    for (auto& node : nodes) {
        TChessboard& board = *node->m_pLine->m_pEnd;
        board.m_nSpecialHeuristics = SH_KEEPKINGONTHEEDGE;
        frames.push_back(std::make_unique<TFilterDefencesFrame>());
        SetUpFilterDefences(board, *frames.back(), false);
        StartFilterDefencesPass(board, *frames.back());
    }
    ScoreEveryReply(state, nodes, frames);
}
BENCHMARK(BM_ScoreDefenceUnderHeuristic);

} // namespace

namespace {

// Each reply of each node scored from the first group on one record per node and pass, as the
// filter scores them: the record set up once, the pass's leading-pawn reaches taken anew.
void ScoreEveryReplyOfAPass(benchmark::State& state, const std::vector<std::unique_ptr<TFilterNode>>& nodes,
                            const std::vector<std::unique_ptr<TFilterDefencesFrame>>& frames)
{
    int64_t replies = 0;
    for (auto _ : state)
        for (size_t n = 0; n < nodes.size(); ++n) {
            TChessboard& board = *nodes[n]->m_pLine->m_pEnd;
            TChessboard* slot = board.NextSlot();
            frames[n]->m_bLeadingWhitePawnReach = frames[n]->m_bLeadingPawnHoldsAlone = false;
            TDefenceScoring scoring;
            SetUpDefenceScoring(scoring, board, *slot, *frames[n], true, false);
            for (const TMove& reply : nodes[n]->m_Replies) {
                TChessboard* after = board.CopyToSlot(slot);
                TMove move = reply;
                if (after->MakeBlackMove<false>(move) <= 0)
                    continue;
                BeginReplyScoring(scoring, reply, 0, 0);
                benchmark::DoNotOptimize(ScoreDefence(scoring));
                benchmark::DoNotOptimize(scoring.m_nFineScore);
                benchmark::DoNotOptimize(scoring.m_nMainScore);
                ++replies;
            }
        }
    state.SetItemsProcessed(replies);
}

// Scores every reply of the nodes made from the piece lists by the first quiet line of the black
// king (from f7, e8, e7 or f8 and back) that they allow, the node flag set as the search sets it, the given
// special heuristics on the node and the plies at the root; with bOnePass on one record per node
// as the filter does, else each reply by `score`.
void ScoreRepliesNearTheKing(benchmark::State& state, const std::vector<std::vector<std::string>>& pieceLists,
                             uint32_t heuristics = 0, uint16_t plies = 21, bool bOnePass = false,
                             void (*score)(TDefenceScoring&) = ScoreFromTheFirstGroup,
                             uint16_t nodeFlags = NODE_FLAG_BLACK_NEAR_KING)
{
    std::vector<std::unique_ptr<TFilterNode>> nodes;
    for (const auto& pieces : pieceLists) {
        std::unique_ptr<TFilterNode> node;
        for (const char* line : {"g1h1 f7e7 h1g1 e7f7 g1h1", "g1h1 e8f8 h1g1 f8e8 g1h1", "g1h1 e7d7 h1g1 d7e7 g1h1", "g1h1 f8e8 h1g1 e8f8 g1h1"})
            if (!node)
                node = Node(pieces, line, plies);
        if (!node) {
            state.SkipWithError("no node");
            return;
        }
        nodes.push_back(std::move(node));
    }
    std::vector<std::unique_ptr<TFilterDefencesFrame>> frames;
    for (auto& node : nodes) {
        TChessboard& board = *node->m_pLine->m_pEnd;
        board.m_shNodeFlags |= nodeFlags;
        if (heuristics)
            board.m_nSpecialHeuristics = heuristics;
        frames.push_back(std::make_unique<TFilterDefencesFrame>());
        SetUpFilterDefences(board, *frames.back(), false);
        StartFilterDefencesPass(board, *frames.back());
    }
    if (bOnePass)
        ScoreEveryReplyOfAPass(state, nodes, frames);
    else
        ScoreEveryReply(state, nodes, frames, score);
}

// The figure and leading-pawn groups: black queens and rooks with open lines, and a white pawn
// ahead near the black king, so each reply asks the line mobility, the lines toward the kings
// and Black's hold on the pawn's fields. Arg 0 sets each reply's record up anew, 1 one record
// per node and pass as the filter does (the piece gates and the king's side of the pass).
void BM_ScoreDefenceFigureReplies(benchmark::State& state)
{
    ScoreRepliesNearTheKing(state,
                            {
                                {"Kg1", "Qd1", "Pe5", "Ph2", "kf7", "qb5", "ra8", "rh8", "pa7", "pg7"},
                                {"Kg1", "Rd1", "Pd6", "Ph2", "ke8", "qa5", "rc8", "pb7", "pf7"},
                            },
                            0, 21, state.range(0) != 0);
}
BENCHMARK(BM_ScoreDefenceFigureReplies)->Arg(0)->Arg(1);

// The queen-attack group's gate on piece and pawn replies: White's queen with a rook beside it,
// so that the queen cannot be trapped and only replies onto its lines, diagonals or knight fields
// are scored; one record per node and pass as the filter does.
void BM_ScoreDefenceQueenAttackReplies(benchmark::State& state)
{
    ScoreRepliesNearTheKing(state,
                            {
                                {"Kg1", "Qd1", "Rb1", "Pe5", "Ph2", "kf7", "nc6", "ra8", "rh8", "bb7", "pa7", "pg7"},
                                {"Kg1", "Qd4", "Ra1", "Pd6", "Ph2", "ke8", "nb6", "rc8", "bh5", "pb7", "pf7"},
                            },
                            0, 21, true);
}
BENCHMARK(BM_ScoreDefenceQueenAttackReplies);

// Middle-game boards with both queens and most pieces, one record per node and pass as the
// filter does: every piece and pawn reply asks the queen-attack gate, which reads the record's
// queen-and-lines mark and a bit of the queen's attack fields.
void BM_ScoreDefenceFullBoardReplies(benchmark::State& state)
{
    ScoreRepliesNearTheKing(state,
                            {
                                {"Kg1", "Qd1", "Ra1", "Rf1", "Bc1", "Nf3", "Pa2", "Pb2", "Pc3", "Pf2", "Pg2", "Ph2", "ke8", "qd8",
                                 "ra8", "rh8", "bc8", "nb8", "pa7", "pb7", "pc7", "pg7", "ph7"},
                                {"Kg1", "Qc2", "Rd1", "Bd3", "Nc3", "Pa2", "Pb2", "Pf2", "Pg2", "Ph2", "kf7", "qd7", "ra8", "rh8",
                                 "bb7", "nc6", "pa7", "pb6", "pg6", "ph7"},
                            },
                            0, 21, true);
}
BENCHMARK(BM_ScoreDefenceFullBoardReplies);

// Bishop and pawn replies near the leaves, one record per node and pass as the filter does:
// bishops whose replies score nothing with no White knight in a corner, and pawns beside their
// king that promote nothing, the promotion group's approach score read without its call. Arg 0
// puts a White knight in no corner, 1 one on a1, which opens the bishop's gate.
void BM_ScoreDefenceBishopAndPawnReplies(benchmark::State& state)
{
    const char* knight = state.range(0) != 0 ? "Na1" : "Nc3";
    ScoreRepliesNearTheKing(state,
                            {
                                {"Kg1", knight, "Rd1", "Pe4", "Ph2", "kf7", "ba6", "bd7", "pe6", "pg6", "pb5"},
                                {"Kg1", knight, "Qd1", "Pd4", "Ph2", "ke8", "bb4", "bf5", "pd7", "pf7", "pa6"},
                            },
                            0, 9, true);
}
BENCHMARK(BM_ScoreDefenceBishopAndPawnReplies)->Arg(0)->Arg(1);

// The leading-pawn group on king and knight replies: a white pawn ahead near the black king,
// black knights beside it, and an edge heuristic set (0 none, 1 SH_KEEPKINGONTHEEDGE), so each
// reply asks the distances to the field ahead and, with the heuristic, the figure's step off
// the king's side.
void BM_ScoreDefenceLeadingPawnKingReplies(benchmark::State& state)
{
    ScoreRepliesNearTheKing(state,
                            {
                                {"Kg1", "Pd5", "Ph2", "ke7", "nb8", "nf6", "pa7"},
                                {"Kg1", "Ne4", "Pe6", "Pb2", "kf8", "nc6", "ng8", "ph7"},
                            },
                            state.range(0) != 0 ? SH_KEEPKINGONTHEEDGE : 0);
}
BENCHMARK(BM_ScoreDefenceLeadingPawnKingReplies)->Arg(0)->Arg(1);

// The leading-pawn group where Black holds the pawn's field and the field ahead with a knight
// and line figures: most replies touch a reach of the two attack tests, and most leave one of
// the node's attackers where it holds.
void BM_ScoreDefenceLeadingPawnHeldReplies(benchmark::State& state)
{
    ScoreRepliesNearTheKing(state,
                            {
                                {"Kg1", "Pd5", "Ph2", "ke7", "bb7", "rd8", "nf6", "pa7"},
                                {"Kg1", "Pe5", "Pa2", "kf8", "bb8", "ra6", "nd4", "ph7"},
                            },
                            0, 21, true);
}
BENCHMARK(BM_ScoreDefenceLeadingPawnHeldReplies);

// The leading-pawn group where Black attacks neither the pawn's field nor the field ahead, its
// line figures and a knight beside the pawn's lines: many replies touch a reach, and the reply's
// two fields answer the tests.
void BM_ScoreDefenceLeadingPawnOpenReplies(benchmark::State& state)
{
    ScoreRepliesNearTheKing(state,
                            {
                                {"Kg1", "Pd5", "Ph2", "kf8", "rb7", "ba6", "ng6", "pa7"},
                                {"Kg1", "Pe5", "Pa2", "kf8", "ra8", "rc2", "nh5", "bh7", "pg6"},
                            },
                            0, 21, true);
}
BENCHMARK(BM_ScoreDefenceLeadingPawnOpenReplies);

// The leading-pawn group where most replies change no field of the pass's asked set: the black
// figures stand off the pawn's lines and jumps, so the node's answers score them with one test
// of the reply's two fields; a few castle or cross a reach.
void BM_ScoreDefenceLeadingPawnQuietReplies(benchmark::State& state)
{
    ScoreRepliesNearTheKing(state,
                            {
                                {"Kg1", "Pc5", "Ph2", "kf8", "rh8", "ng6", "bh7", "ph6"},
                                {"Kg1", "Pb5", "Pa2", "ke8", "rh8", "nh6", "bg8", "pg7"},
                            },
                            0, 21, true);
}
BENCHMARK(BM_ScoreDefenceLeadingPawnQuietReplies);

// The leading-pawn group on king replies that step toward the field ahead of the pawn, White's
// line figures on the board: each such reply gives a better hold, which counts only where the
// king can stay, and a legal king move always can.
void BM_ScoreDefenceLeadingPawnKingApproach(benchmark::State& state)
{
    ScoreRepliesNearTheKing(state,
                            {
                                {"Kg1", "Ra1", "Bb1", "Pc5", "Ph2", "kf7", "pa7"},
                                {"Kg1", "Qa1", "Pd5", "Pa2", "ke8", "ph7"},
                            },
                            0, 21, true);
}
BENCHMARK(BM_ScoreDefenceLeadingPawnKingApproach);

// The pawn group on the pawn replies around the black king and the promotion gate on the figure
// replies beside it: black pawns in front of the king with a few figures behind them, so each
// pawn reply asks whether it leaves the king's side and each figure reply the king's side.
void BM_ScoreDefencePawnReplies(benchmark::State& state)
{
    ScoreRepliesNearTheKing(state, {
                                       {"Kg1", "Rb1", "Ph2", "ke8", "nb8", "pc7", "pd7", "pf7", "pg6"},
                                       {"Kg1", "Qb3", "Pg2", "kf8", "bc8", "pe6", "pf6", "pg7", "ph7"},
                                   });
}
BENCHMARK(BM_ScoreDefencePawnReplies);

// The pawn group on pawn replies away from the black king near the leaves: pawns on the far
// wing with too few moves left to run, so no reply leaves the king's side or asks the pawn run
// and the pawn move's scores make no call.
void BM_ScoreDefenceFarPawnReplies(benchmark::State& state)
{
    ScoreRepliesNearTheKing(state,
                            {
                                {"Kg1", "Rd1", "Ph2", "ke8", "nb8", "pa6", "pb7", "pc6", "ph6"},
                                {"Kg1", "Qd3", "Pg2", "kf8", "bb8", "pa7", "pb6", "pc5", "ph5"},
                            },
                            0, 9);
}
BENCHMARK(BM_ScoreDefenceFarPawnReplies);

// The figure group beside running black pawns: passed pawns far down the board with knights,
// a bishop and a rook behind them, so each figure reply asks whether it now stands in front of
// one of the pass's running pawns.
void BM_ScoreDefenceFigureRepliesBesideRunningPawns(benchmark::State& state)
{
    ScoreRepliesNearTheKing(state,
                            {
                                {"Kg1", "Rd1", "Ph2", "ke8", "nc6", "bd7", "ra8", "pa4", "pb3", "pc4"},
                                {"Kg1", "Qe2", "Ph2", "kf8", "nb6", "be6", "rd8", "pa3", "pc3", "pd4"},
                            },
                            0, 21, true);
}
BENCHMARK(BM_ScoreDefenceFigureRepliesBesideRunningPawns);

// The king and pawn replies of pawn endings, Black without a figure: with black pawns on the
// board no king reply is a plain king step, so each reply passes every gate, which the runner's
// copy for its mover answers in part from the mover alone.
void BM_ScoreDefencePawnEndingReplies(benchmark::State& state)
{
    ScoreRepliesNearTheKing(state, {
                                       {"Kg1", "Pd5", "Pb2", "ke7", "pa7", "pf7", "pg6"},
                                       {"Kg1", "Pe5", "Pa2", "kf8", "pb7", "pg7", "ph6"},
                                   });
}
BENCHMARK(BM_ScoreDefencePawnEndingReplies);

// The bishop replies beside a White knight in its corner where White's figure lists do not hold
// (two bishops on fields of one colour): each reply looks for the corner knights on the board. At
// the plies left in the argument (21, and 9 near the leaves, where the exchange is not asked and
// most replies make no call).
void BM_ScoreDefenceBishopReplies(benchmark::State& state)
{
    ScoreRepliesNearTheKing(state,
                            {
                                {"Kg1", "Bc1", "Be3", "Na8", "Ph2", "ke8", "bc8", "bd6", "pb7", "ph7"},
                                {"Kg1", "Bd2", "Bf4", "Nh8", "Pa2", "kf8", "bb5", "bg6", "pa7", "pc6"},
                            },
                            0, static_cast<uint16_t>(state.range(0)));
}
BENCHMARK(BM_ScoreDefenceBishopReplies)->Arg(21)->Arg(9);

// The rook replies without a black queen, beside White minor figures, at the plies left in the
// argument (21, and 9 near the leaves, where the exchange is not asked): each reply counts the
// rook's lines and asks whether it leaves or reaches the White king's rank or file.
void BM_ScoreDefenceRookReplies(benchmark::State& state)
{
    ScoreRepliesNearTheKing(state,
                            {
                                {"Kg1", "Bc1", "Nb1", "Ph2", "ke8", "ra8", "rh8", "pb7", "pg7"},
                                {"Kg1", "Nd4", "Bb2", "Pa2", "kf7", "rc8", "rd7", "pa7", "ph7"},
                            },
                            0, static_cast<uint16_t>(state.range(0)));
}
BENCHMARK(BM_ScoreDefenceRookReplies)->Arg(21)->Arg(9);

// The knight's line figures taken anew for each reply, as the first knight reply of a pass takes them.
void ScoreWithKnightLineFiguresAnew(TDefenceScoring& scoring)
{
    scoring.m_pFrame->m_bKnightLineFigures = false;
    ScoreFromTheFirstGroup(scoring);
}

// The knight replies where White has two figures and Black several, a White rook and bishop
// among the knights' jumps: each reply counts the White line figures beside its new field.
// Arg 1: each reply takes the line figures from the node's fields anew.
void BM_ScoreDefenceKnightReplies(benchmark::State& state)
{
    ScoreRepliesNearTheKing(state,
                            {
                                {"Kg1", "Rd1", "Bc4", "Ph2", "ke8", "nc6", "nf6", "pa7", "ph7"},
                                {"Kg1", "Rc1", "Bd3", "Pa2", "kf8", "nb5", "ng6", "pb7", "pg7"},
                            },
                            0, 21, false, state.range(0) != 0 ? ScoreWithKnightLineFiguresAnew : ScoreFromTheFirstGroup);
}
BENCHMARK(BM_ScoreDefenceKnightReplies)->Arg(0)->Arg(1);

// A lone queen against king and knight with the material judged, one record per node and pass as
// the filter does: each quiet knight reply measures its way to its king.
void BM_ScoreDefenceKnightRepliesMaterialJudged(benchmark::State& state)
{
    ScoreRepliesNearTheKing(state, {{"Kg1", "Qa1", "kf7", "nc6"}, {"Kg1", "Qh4", "ke8", "nd5"}}, 0, 21, true,
                            ScoreFromTheFirstGroup, NODE_FLAG_MATERIAL_JUDGED);
}
BENCHMARK(BM_ScoreDefenceKnightRepliesMaterialJudged);

// The trapped-queen test after each knight reply that attacks a lone queen, the queen in the
// centre and in a corner: Arg 0 the board's walk over the queen's lines, 1 the field sets of
// the king-and-knights endings (the walk where they find no safe field).
void BM_QueenSafeLineMoveAfterKnightAttacks(benchmark::State& state)
{
    std::vector<std::unique_ptr<TChessboard>> boards;
    const std::pair<std::vector<std::string>, std::string> nodes[] = {
        {{"Kg1", "Qb5", "kf7", "nc6"}, "g1h1 f7e7 h1g1 e7f7 g1h1"},
        {{"Kg1", "Qd3", "ke8", "nd5"}, "g1h1 e8d8 h1g1 d8e8 g1h1"},
    };
    for (const auto& [pieces, line] : nodes) {
        auto node = Node(pieces, line, 21);
        if (!node) {
            state.SkipWithError("no node");
            return;
        }
        TChessboard& board = *node->m_pLine->m_pEnd;
        for (const TMove& reply : node->m_Replies) {
            if (board.m_cFields[reply.m_cFrom] != BLACK_KNIGHT || !IsQueenAttackStep<FIGURE_KNIGHT>(reply.m_cTo, board.m_cWhiteQueen))
                continue;
            TChessboard* after = board.CopyToSlot(board.NextSlot());
            TMove move = reply;
            if (after->MakeBlackMove<false>(move) > 0)
                boards.push_back(std::make_unique<TChessboard>(*after));
        }
    }
    if (boards.empty()) {
        state.SkipWithError("no knight attack");
        return;
    }
    const bool bByFields = state.range(0) != 0;
    for (auto _ : state)
        for (auto& after : boards) {
            const uint8_t queen = after->m_cWhiteQueen;
            benchmark::DoNotOptimize(bByFields ? HasWhiteQueenSafeLineMoveByFields(*after, queen) : after->HasWhiteQueenSafeLineMove(queen));
        }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(boards.size()));
}
BENCHMARK(BM_QueenSafeLineMoveAfterKnightAttacks)->Arg(0)->Arg(1);

// The capture group alone on the replies of black figures that can take White's pawns and a
// rook, at the plies left in the argument (9 near the leaves, where most captures are met, and
// 21): most captures take a pawn, and near the leaves they make no call.
void BM_ScoreCaptureReplies(benchmark::State& state)
{
    ScoreRepliesNearTheKing(state,
                            {
                                {"Kg1", "Rd1", "Pb4", "Pc3", "Pe4", "Pg3", "Ph2", "ke8", "qd5", "nc6", "bf5", "pa7"},
                                {"Kg1", "Nf3", "Pa3", "Pb2", "Pd4", "Pe5", "Ph2", "kf8", "qb6", "nc4", "rd8", "ph7"},
                            },
                            0, static_cast<uint16_t>(state.range(0)), false, ScoreCaptureReplies);
}
BENCHMARK(BM_ScoreCaptureReplies)->Arg(9)->Arg(21);

// The runner on queen, rook, bishop and knight replies without black pawns near the leaves,
// where the groups find little to do: the gates' tests of the mover weigh most there.
void BM_ScoreDefencePieceReplies(benchmark::State& state)
{
    ScoreRepliesNearTheKing(state,
                            {
                                {"Kg1", "Rd1", "Ph2", "ke8", "qa5", "nb8", "bc8", "rh8"},
                                {"Kg1", "Qd3", "Pg2", "kf8", "ra8", "nc6", "bb7", "ng8"},
                            },
                            0, 9);
}
BENCHMARK(BM_ScoreDefencePieceReplies);

// The node's men the king replies' rings look for, taken once per pass at the first king reply
// that asks: the nodes of the filter benches above.
void BM_KingRingMen(benchmark::State& state)
{
    const auto nodes = Nodes(21);
    if (nodes.empty()) {
        state.SkipWithError("no node");
        return;
    }
    for (auto _ : state)
        for (const auto& node : nodes)
            benchmark::DoNotOptimize(RingMenOf(node->m_pLine->m_pEnd->m_cFields));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(nodes.size()));
}
BENCHMARK(BM_KingRingMen);

} // namespace

namespace {

// The filter's final sort on lists of the lengths it meets: eight king steps, a dozen replies of
// a few figures, fifteen of a bare board's king and knight, and long lists (most of them 25 to 45 entries, split two or three times; 20 is
// split once, and its parts' windows start at the part or, at the list's end, before it). Values
// with ties, as the scores give them, and a new list each time from a pool, so that the branches
// of the sort cannot learn one list.
void BM_SortFilteredReplies(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::mt19937 random(54);
    std::vector<std::vector<TMove>> pool(256, std::vector<TMove>(static_cast<size_t>(count)));
    for (auto& list : pool)
        for (int i = 0; i < count; ++i) {
            const unsigned kind = random() % 10;
            const int value = kind < 5 ? static_cast<int>(random() % 5) - 2 : kind < 9 ? static_cast<int>(random() % 41) - 20 : MOVE_DROPPED;
            list[static_cast<size_t>(i)] = TMove{static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0, static_cast<uint8_t>(static_cast<int8_t>(value))};
        }
    std::vector<TMove> replies(static_cast<size_t>(count));
    size_t next = 0;
    for (auto _ : state) {
        const auto& list = pool[next++ % pool.size()];
        std::copy(list.begin(), list.end(), replies.begin());
        SortFilteredReplies(replies.data(), count);
        benchmark::DoNotOptimize(replies.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SortFilteredReplies)->Arg(8)->Arg(12)->Arg(15)->Arg(20)->Arg(30)->Arg(40)->Arg(60);

// The same sort on a list whose value bytes were just written one by one, as the filter's loop
// writes them: the sort's loads meet byte stores, not the wide ones of a list's copy.
void BM_SortFilteredRepliesScoredByByte(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::mt19937 random(54);
    std::vector<std::vector<uint8_t>> pool(256, std::vector<uint8_t>(static_cast<size_t>(count)));
    for (auto& values : pool)
        for (auto& value : values) {
            const unsigned kind = random() % 10;
            value = static_cast<uint8_t>(static_cast<int8_t>(kind < 5 ? static_cast<int>(random() % 5) - 2
                                                              : kind < 9 ? static_cast<int>(random() % 41) - 20 : MOVE_DROPPED));
        }
    std::vector<TMove> replies(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        replies[static_cast<size_t>(i)] = TMove{static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0, 0};
    size_t next = 0;
    for (auto _ : state) {
        const auto& values = pool[next++ % pool.size()];
        for (int i = 0; i < count; ++i) {
            replies[static_cast<size_t>(i)].m_cValue = values[static_cast<size_t>(i)];
            benchmark::ClobberMemory();
        }
        SortFilteredReplies(replies.data(), count);
        benchmark::DoNotOptimize(replies.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SortFilteredRepliesScoredByByte)->Arg(12)->Arg(15);

} // namespace
