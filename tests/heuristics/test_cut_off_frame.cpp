// The frame of the cut-off test: its verdict for every set, its exits and what it leaves behind.
#include "board/special_heuristic_bits.h"
#include "common/real_boards.h"
#include "heuristics/cut_off_rules.h"
#include "heuristics/cut_off_test.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// Every single bit, and the empty set.
std::vector<uint32_t> EverySet()
{
    std::vector<uint32_t> sets{0};
    for (int i = 0; i < 32; ++i)
        sets.push_back(uint32_t{1} << i);
    sets.push_back(0xFFFFFFFFu);
    return sets;
}

// The test on the node with the set, checked to leave node, counter and move as they were.
int8_t RunTest(TChessboard& node, uint32_t set, TMove* move = nullptr)
{
    node.m_nSpecialHeuristics = set;
    // Parameters under which no rule block of a single bit cuts these positions.
    node.m_pAnalysisContext->m_Heuristics.m_cKeepKingNearCornerMax = 6;
    TChessboard before;
    std::memcpy(static_cast<void*>(&before), &node, sizeof node);
    uint8_t& nesting = node.m_pAnalysisContext->m_Control.m_cHeuristicTestNesting;
    const uint8_t nestingBefore = nesting;
    // The context's plain search data (parameters, counters, flags) as it was.
    const TAnalysisContextPlainData& data = *node.m_pAnalysisContext;
    std::vector<unsigned char> dataBefore(sizeof data);
    std::memcpy(dataBefore.data(), static_cast<const void*>(&data), sizeof data);
    const int8_t r = IsMateDoubtfulByHeuristics(&node, move);
    EXPECT_EQ(nesting, nestingBefore);
    EXPECT_EQ(std::memcmp(&before, &node, sizeof node), 0) << "set " << set;
    EXPECT_EQ(std::memcmp(dataBefore.data(), static_cast<const void*>(&data), sizeof data), 0) << "set " << set;
    return r;
}

} // namespace

TEST(CutOffFrame, WhiteCheckmatedIsDoubtfulForEverySet)
{
    struct TCase {
        const char* m_sFen;
        int8_t m_cExpected;
    };
    const TCase cases[] = {
        {"8/8/8/8/8/6k1/6q1/7K w - - 0 1", 1},  // the queen mates, covered by the king
        {"8/8/8/8/8/6k1/6q1/6RK w - - 0 1", 0}, // the rook takes the queen
        // h2 is free (the black king on the edge, where the edge rules are quiet; the knight
        // keeps White from a bare king, which the blocked-figure rule cuts)
        {"N4k2/8/8/8/8/8/8/q6K w - - 0 1", 0},
    };
    for (const TCase& t : cases) {
        TSearchSetup s;
        s.SetUpFen(t.m_sFen, 11);
        // A mate is doubtful whatever the set; otherwise only the empty set is bound to let the
        // line go on (the blocks of a set may cut it), but every set leaves the node as it was.
        for (const uint32_t set : EverySet()) {
            const int8_t r = RunTest(s.root, set);
            if (t.m_cExpected == 1 || set == 0) {
                EXPECT_EQ(r, t.m_cExpected) << t.m_sFen << " set " << set;
            }
        }
    }
}

TEST(CutOffFrame, NoVerdictWithoutCheckmate)
{
    TSearchSetup s;
    s.SetUpFen("4k3/8/8/8/8/8/4Q3/4K3 w - - 0 1", 11);
    TMove move{Field("e8"), Field("d8"), 0, 0};
    EXPECT_EQ(RunTest(s.root, 0, &move), 0);
    EXPECT_EQ(move.m_cPromotion, 0); // no mark
    for (const uint32_t set : EverySet()) {
        TMove copy = move;
        const int8_t r = RunTest(s.root, set, &copy);
        EXPECT_TRUE(r >= -1 && r <= 2) << set;
        EXPECT_EQ(RunTest(s.root, set, nullptr), r) << set; // the same without a move to mark
    }
    // No plies left: allowed whatever the set, unless the first block (three moves to mate,
    // which runs before the check of the plies) cuts: here its far-king rule does.
    s.root.m_shPliesLeft = 0;
    EXPECT_EQ(RunTest(s.root, 0xFFFFFFFFu & ~SH_3MOVESTOMATE), 0);
    EXPECT_EQ(RunTest(s.root, SH_3MOVESTOMATE), 1);
}

TEST(CutOffFrame, NestingCounterComesBack)
{
    TSearchSetup s;
    s.SetUpFen("8/8/8/8/8/6k1/6q1/7K w - - 0 1", 11);
    s.context.m_Control.m_cHeuristicTestNesting = 5;
    EXPECT_EQ(RunTest(s.root, SH_KEEPKINGONTHEEDGE), 1);
    EXPECT_EQ(s.context.m_Control.m_cHeuristicTestNesting, 5);
}

TEST(CutOffFrame, ParryWithoutKingMove)
{
    struct TCase {
        const char* m_sFen;
        bool m_bParry;
    };
    const TCase cases[] = {
        {"4k3/8/8/8/8/8/8/r3K2R w - - 0 1", false},      // the h-rook stands behind the king
        {"4k3/8/8/8/8/8/1B6/r3K3 w - - 0 1", true},      // the bishop takes a1
        {"4k3/8/8/8/8/8/8/r3K1B1 w - - 0 1", false},     // g1 bishop reaches no field between
        {"4k3/8/8/8/8/8/4B3/r3K3 w - - 0 1", true},      // the bishop interposes on d1
        {"4k3/8/8/8/8/5n2/8/4K2Q w - - 0 1", true},      // the queen takes the knight
        {"4k3/8/8/8/8/5n2/8/4K1R1 w - - 0 1", false},    // a knight check cannot be blocked
        {"4k3/8/8/8/8/3n4/8/4KB1r w - - 0 1", false},    // the bishop is pinned along the first rank
        {"4k3/8/8/8/8/3n4/8/4KB2 w - - 0 1", true},      // the same bishop unpinned takes d3
        {"4k3/8/8/8/8/3n4/1B6/r3K3 w - - 0 1", false},   // double check
        {"4k3/8/8/4pP2/3K4/8/8/8 w - e6 0 1", true},     // f5xe6 en passant takes the checking pawn
        {"4k3/8/8/4pP2/3K4/8/8/8 w - - 0 1", false},     // no double step: no en passant
        {"4k3/8/8/8/8/3n4/3R4/3QK3 w - - 0 1", true},    // the rook takes d3
        {"4k3/8/8/8/8/2bn4/3R4/3QK3 w - - 0 1", false},  // pinned; the queen behind it is no attacker
    };
    for (const TCase& t : cases) {
        TSearchSetup s;
        s.SetUpFen(t.m_sFen, 11);
        ASSERT_GE(s.root.m_cWhiteKingCheck, 0) << t.m_sFen;
        EXPECT_EQ(s.root.CanWhiteParryCheckWithoutKingMove(), t.m_bParry) << t.m_sFen;
    }
    // En passant still takes the checker when either pawn carries the blocked mark.
    for (const char* blocked : {"f5", "e5"}) {
        TSearchSetup s;
        s.SetUpFen("4k3/8/8/4pP2/3K4/8/8/8 w - e6 0 1", 11);
        s.root.m_cFields[Field(blocked)] |= FIGURE_BLOCKED;
        EXPECT_TRUE(s.root.CanWhiteParryCheckWithoutKingMove()) << blocked;
    }
}

// The frame keeps the blocks of the last set it was asked with, a thread each: an answer must
// be the one a fresh thread gives to its first question, whatever was asked before it.
TEST(CutOffFrame, AnswersDoNotDependOnTheSetsAskedBefore)
{
    std::vector<uint32_t> sets = EverySet();
    sets.insert(sets.end(), {SH_3MOVESTOMATE | SH_DONTLETFIGUREUNBLOCK, SH_KEEPKINGONTHEEDGE | SH_AREKINGSNEAR,
                             SH_SEASNAKE | SH_REDUCTIONTOGLOBREGPOS | SH_3MOVESTOMATE});
    int cuts = 0, allowed = 0;
    for (const char* fen : {"N4k2/8/8/8/8/8/8/q6K w - - 0 1", "4k3/8/8/8/8/8/4Q3/4K3 w - - 0 1", "8/8/8/8/8/6k1/6q1/6RK w - - 0 1"})
        for (const uint16_t plies : {uint16_t(0), uint16_t(5), uint16_t(11)}) {
            TSearchSetup s;
            s.SetUpFen(fen, 11);
            s.root.m_shPliesLeft = plies;
            std::vector<int8_t> fresh;
            for (const uint32_t set : sets) {
                int8_t r = 0;
                std::thread([&] { r = RunTest(s.root, set); }).join();
                fresh.push_back(r);
                ++(r > 0 ? cuts : allowed);
            }
            for (size_t i = 0; i < sets.size(); ++i)
                EXPECT_EQ(RunTest(s.root, sets[i]), fresh[i]) << fen << " plies " << plies << " set " << sets[i];
            for (size_t i = sets.size(); i-- > 0;) {
                EXPECT_EQ(RunTest(s.root, sets[i]), fresh[i]) << fen << " plies " << plies << " set " << sets[i];
                RunTest(s.root, sets[(i * 7 + 3) % sets.size()]);
            }
        }
    EXPECT_GT(cuts, 3);
    EXPECT_GT(allowed, 3);
}

// The frame leaves the save-queen/rook, kings-near, edge and queen-check blocks out of its walk
// where their first tests hand on at once, and asks those tests before any block runs: its
// answer, the reason logged, the marks on the reply and the node and context words it leaves
// are those of the plain walk, which calls every block of the set. Nodes after a White move
// and a Black reply in real positions, under sets of those bits with others that their tests
// read or that run before them, and the context's switches those tests read drawn at random.
TEST(CutOffFrame, QuietBlocksLeftOutAnswerAsThePlainWalk)
{
    std::mt19937 random(6143);
    const uint32_t bits[] = {SH_SAVEQUEENROOK,     SH_AREKINGSNEAR,   SH_KEEPKINGONTHEEDGE, SH_SWEEPINGWHITEROOK,
                             SH_FINDFORCEDMATE,    SH_DONTLOSEANYFIGURES, SH_KEEPKINGNEARCORNER, SH_3MOVESTOMATE,
                             SH_DONTLETBLACKQUEENCHECKTWICE};
    int compared = 0, cuts = 0, quiet = 0;
    for (const char* placement : REAL_PLACEMENTS) {
        TSearchSetup s;
        s.SetUpFen(std::string(placement) + " w - - 0 1", 5);
        TMove whiteMoves[MAX_MOVES];
        const uint8_t whiteCount = s.root.RemoveIllegalWhiteMoves(whiteMoves, s.root.GenerateAllWhiteMoves(whiteMoves));
        for (int w = 0; w < whiteCount; w += 1 + static_cast<int>(random() % 6)) {
            TChessboard* after = s.root.CopyToNextSlot();
            TMove white = whiteMoves[w];
            if (!after->MakeWhiteMove(white))
                continue;
            TMove replies[MAX_MOVES];
            const uint8_t replyCount = after->RemoveIllegalBlackMoves(replies, after->GenerateAllBlackMoves(replies));
            for (int r = 0; r < replyCount; r += 1 + static_cast<int>(random() % 4)) {
                TChessboard* node = after->CopyToNextSlot();
                TMove reply = replies[r];
                if (node->MakeBlackMove<false>(reply) <= 0)
                    continue;
                uint32_t set = 0;
                for (const uint32_t bit : bits)
                    if (random() % 2)
                        set |= bit;
                node->m_nSpecialHeuristics = set;
                node->m_nHeuristicParams = node->ComputeHeuristicParams();
                TAnalysisContext& c = s.context;
                c.m_Heuristics.m_bSaveQueenDeferCheck = random() % 2;
                c.m_Heuristics.m_bDontLetBlackKingMove = random() % 3 == 0;
                c.m_Heuristics.m_bFFMCustom = random() % 2;
                c.m_BlackMoves.m_bKeyWhiteFigureIsRook = random() % 4 == 0;
                c.m_Heuristics.m_shQuickerMateMovesCut = static_cast<int16_t>(random() % 3);
                quiet += IsSaveQueenOrRookQuiet(*node, c) + AreKingsNearQuiet(*node, c) + IsKingOnTheEdgeQuiet(*node, c);

                // Each walk from the same node, context words and register, with the nesting
                // counter raised as the test's entry raises it.
                const TChessboard before = *node;
                const TAnalysisContextPlainData& data = c;
                std::vector<unsigned char> dataBefore(sizeof data);
                std::memcpy(dataBefore.data(), static_cast<const void*>(&data), sizeof data);
                struct TOutcome {
                    int8_t m_cResult;
                    int32_t m_nReason;
                    TMove m_Reply;
                    std::vector<unsigned char> m_Node, m_Data;
                };
                const auto walk = [&](auto shortcuts) {
                    *node = before;
                    std::memcpy(static_cast<void*>(&c), dataBefore.data(), sizeof data);
                    s.ClearRegister();
                    c.m_Control.m_nDoubtfulReason = 0;
                    TMove marked = reply;
                    ++c.m_Control.m_cHeuristicTestNesting;
                    const int8_t result = TCutOffTest<true>(*node, &marked).Run<decltype(shortcuts)::value>();
                    --c.m_Control.m_cHeuristicTestNesting;
                    TOutcome o{result, c.m_Control.m_nDoubtfulReason, marked, std::vector<unsigned char>(sizeof *node), std::vector<unsigned char>(sizeof data)};
                    std::memcpy(o.m_Node.data(), static_cast<const void*>(node), sizeof *node);
                    std::memcpy(o.m_Data.data(), static_cast<const void*>(&data), sizeof data);
                    return o;
                };
                const TOutcome fast = walk(std::true_type{}), plain = walk(std::false_type{});
                const std::string where = std::string(placement) + " set " + std::to_string(set);
                EXPECT_EQ(fast.m_cResult, plain.m_cResult) << where;
                EXPECT_EQ(fast.m_nReason, plain.m_nReason) << where;
                EXPECT_EQ(fast.m_Reply.m_cPromotion, plain.m_Reply.m_cPromotion) << where;
                EXPECT_TRUE(fast.m_Node == plain.m_Node) << where;
                EXPECT_TRUE(fast.m_Data == plain.m_Data) << where;
                // The search's instance gives the same answer.
                *node = before;
                std::memcpy(static_cast<void*>(&c), dataBefore.data(), sizeof data);
                s.ClearRegister();
                TMove marked = reply;
                EXPECT_EQ(RunCutOffTest<false>(node, &marked), plain.m_cResult) << where;
                ++compared;
                cuts += plain.m_cResult > 0;
            }
        }
    }
    // The sample reaches the cuts and the quiet first tests.
    EXPECT_GT(compared, 200);
    EXPECT_GT(cuts, 10);
    EXPECT_GT(quiet, 100);
}

// The plan the reply filter makes once per node: every reply it covers is one the test lets
// pass, leaving the board, the move and the context as they were. Nodes after a White move in
// random and real positions, under sets drawn from the bits the plan reads, the bits the reply's
// make-move switches and a few of every other block, at depths about the three-moves rule's.
TEST(CutOffFrame, QuietReplyPlanAnswersAsTheTest)
{
    std::mt19937 random(4099);
    const uint32_t common[] = {SH_3MOVESTOMATE, SH_DONTLETPROMOTEDQUEENMOVE, SH_DONTLETPROMOTEDFIGUREMOVE,
                               SH_DONTLETBLACKQUEENCHECKTWICE, SH_FINDFORCEDMATE, SH_SINGLEQUEENMATE, SH_KEYFIELD,
                               SH_SKIPWORSTWHITEMOVES};
    const uint16_t depths[] = {1, 2, 5, 6, 9, 14, 15, 16, 17};
    int covered = 0, plannedButAsked = 0, unplanned = 0;
    for (const auto& source : MakeRandomAndRealBoards(400, 881)) {
        TSearchSetup s;
        if (!s.SetUpRandom(*source, depths[random() % std::size(depths)]))
            continue;
        s.context.m_Heuristics.m_cKeepKingNearCornerMax = 6;
        TMove whiteMoves[MAX_MOVES];
        const uint8_t whiteCount = s.root.RemoveIllegalWhiteMoves(whiteMoves, s.root.GenerateAllWhiteMoves(whiteMoves));
        for (int w = 0; w < whiteCount; w += 1 + static_cast<int>(random() % 5)) {
            TChessboard* node = s.root.CopyToNextSlot();
            TMove white = whiteMoves[w];
            if (!node->MakeWhiteMove(white))
                continue;
            uint32_t set = 0;
            for (const uint32_t bit : common)
                if (random() % 3 == 0)
                    set |= bit;
            if (random() % 4 == 0)
                set |= uint32_t{1} << (random() % 32);
            node->m_nSpecialHeuristics = set;
            node->m_nHeuristicParams = node->ComputeHeuristicParams();
            if (random() % 8 == 0)
                node->m_shState = static_cast<uint16_t>(node->m_shState | 1);
            const TQuietCutOffReplies plan = PlanQuietCutOffReplies(*node);
            TMove replies[MAX_MOVES];
            const uint8_t replyCount = node->RemoveIllegalBlackMoves(replies, node->GenerateAllBlackMoves(replies));
            for (int r = 0; r < replyCount; ++r) {
                TChessboard* after = node->CopyToNextSlot();
                TMove reply = replies[r];
                if (after->MakeBlackMove<false>(reply) <= 0)
                    continue;
                if (!plan.Covers(*after)) {
                    ++(plan.CoversAny() ? plannedButAsked : unplanned);
                    continue;
                }
                ++covered;
                const std::string where = BoardText(*after) + " set " + std::to_string(after->m_nSpecialHeuristics);
                TMove marked = reply;
                EXPECT_EQ(RunTest(*after, after->m_nSpecialHeuristics, &marked), 0) << where;
                EXPECT_EQ(marked.m_cPromotion, reply.m_cPromotion) << where;
                s.context.m_Control.m_nDoubtfulReason = 0;
                EXPECT_EQ(RunCutOffTest<true>(after, &marked), 0) << where;
                EXPECT_EQ(s.context.m_Control.m_nDoubtfulReason, 0) << where;
            }
        }
    }
    // The sample reaches the covered replies, the planned nodes' replies that take a figure or
    // give check, and the nodes the plan leaves to the test.
    EXPECT_GT(covered, 2000);
    EXPECT_GT(plannedButAsked, 200);
    EXPECT_GT(unplanned, 2000);
}

// A lone queen's closing test reads White's pawns, which the figure counts the plan compares
// leave out: the plan leaves such a node to the test, which cuts the reply that takes the pawn
// (the black queen then stands off the kings' lines, unguarded and free).
TEST(CutOffFrame, QuietReplyPlanLeavesTheLoneQueenToTheTest)
{
    TSearchSetup s;
    s.SetUpFen("8/8/6q1/3k4/6P1/8/8/1Q5K w - - 0 1", 9);
    TChessboard* node = s.White(s.root, "h1h2");
    ASSERT_NE(node, nullptr);
    node->m_nSpecialHeuristics = SH_DONTLETPROMOTEDQUEENMOVE;
    const TQuietCutOffReplies plan = PlanQuietCutOffReplies(*node);
    TChessboard* after = s.Black(*node, "g6g4");
    ASSERT_NE(after, nullptr);
    EXPECT_FALSE(plan.Covers(*after));
    EXPECT_EQ(RunTest(*after, after->m_nSpecialHeuristics), 1);
}
