// The FindForcedMate kinds 2 and 3 at a node: White moves without check are searched but a
// stalemate is no mate, the wider lists where the line repeats its start but for a taken black
// pawn, the kind-2 search of the root of kinds 7-9 (depth -11), and what a served skip request
// of a Black ply lets a node count as mated. Every mate is checked against the exhaustive
// FindMate or the independent move generator.
#include "board/special_heuristic_bits.h"
#include "search/engine_control.h"
#include "search/node/search_internal.h"
#include "search/search_setup.h"
#include "search_template/ffm_node_setup.h"
#include "search_template/ffm_node_phase_rules.h"
#include "search_template/find_mate_ffm.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint16_t ENTRY_BUDGET = 0x7FFE;

template <uint8_t nKind, int8_t nVerifyHeuristics = -1>
int8_t Search(TChessboard* node, uint16_t budget = ENTRY_BUDGET)
{
    return FindMateFFM<nKind, false, nVerifyHeuristics, true, false, 9>(node, budget);
}

// The kind-2 search that the root loops of kinds 7-9 run on their root board.
int8_t SearchKindTwoRoot(TChessboard* root, uint16_t budget)
{
    return FindMateFFM<2, false, -1, true, false, -11>(root, budget);
}

struct KindRulesK23Test : ::testing::Test, TFFMNodeSetup {
    template <uint8_t nKind>
    int8_t SearchPreset(const std::string& fen, const char* move)
    {
        SetUpSearch(fen, 5, nKind);
        PresetOnly(move);
        return Search<nKind>(&root, 3);
    }
};

template <uint8_t nKind, uint8_t nFlavour>
std::vector<TMove> Built(TChessboard& node)
{
    TMove list[MAX_MOVES];
    const uint8_t n = BuildCandidateMoveListFFM<nKind, nFlavour>(node, list, false);
    return std::vector<TMove>(list, list + n);
}

template <uint8_t nKind, int8_t nVerifyHeuristics>
std::vector<TMove> NodeList(TChessboard& node)
{
    TMove list[MAX_MOVES];
    const uint8_t n = BuildCandidateListFFM<nKind, nVerifyHeuristics>(node, ComputeBuilderFlagsFFM(node), false, TFFMPreset{}, list);
    return std::vector<TMove>(list, list + n);
}

// The same moves in the same order (the value bytes are the builders' scratch).
bool Same(const std::vector<TMove>& a, const std::vector<TMove>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (!AreMovesEqual(a[k], b[k]))
            return false;
    return true;
}

} // namespace

TEST_F(KindRulesK23Test, QuietMovesAreSearchedButAStalemateIsNoMate)
{
    // Each node has five plies and the move as its only candidate; its pre-check looks for a
    // mate in two only, so the loop decides. Kind 0, which plays checks only, mates in none.
    const struct {
        const char* m_sFen;
        const char* m_sMove;
        bool m_bMates;
    } cases[] = {
        {"8/6Q1/1k6/8/8/1K3R2/8/8 w - - 0 1", "b3c4", true}, // quiet key of a mate in three
        {"k7/8/2Q5/8/8/8/8/K7 w - - 0 1", "c6b6", false},    // stalemate
        {"k7/8/2Q5/8/8/8/8/K7 w - - 0 1", "c6c8", false},    // a check Black walks out of
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.m_sFen) + " " + c.m_sMove);
        SetUpSearch(c.m_sFen, 5, 2);
        ASSERT_FALSE(BruteWhiteMates(BruteFrom(root), 3));
        // The move's own verdict by the independent generator: all replies mated within three
        // plies, and some reply or a check (no stalemate).
        TChessboard* after = White(root, c.m_sMove);
        ASSERT_NE(after, nullptr);
        const TBrutePosition a = BruteFrom(*after);
        const std::vector<TBruteMove> replies = BruteMoves(a, true);
        bool bMates = !replies.empty() || BruteBlackInCheck(a);
        for (const TBruteMove& r : replies)
            bMates = bMates && BruteWhiteMates(BruteAfter(a, r), 3);
        ASSERT_EQ(bMates, c.m_bMates);

        const int8_t expected = c.m_bMates ? RESULT_MATE : RESULT_NO_MATE;
        EXPECT_EQ(SearchPreset<2>(c.m_sFen, c.m_sMove), expected);
        EXPECT_EQ(SearchPreset<3>(c.m_sFen, c.m_sMove), expected);
        EXPECT_EQ(SearchPreset<0>(c.m_sFen, c.m_sMove), RESULT_NO_MATE);
    }
}

TEST_F(KindRulesK23Test, KindsTwoAndThreeMateOnlyWhereTheExhaustiveSearchDoes)
{
    // Budgets that leave the full-length mates to the White loop; quiet keys included.
    int found[2] = {0, 0};
    for (const TTableLine& line : ReadMateTable()) {
        if (line.m_nMoves > 3)
            continue;
        const uint16_t plies = static_cast<uint16_t>(2 * line.m_nMoves - 1);
        SCOPED_TRACE(line.m_sFen + " #" + std::to_string(line.m_nMoves));
        SetUpSearch(line.m_sFen, plies, 2);
        ASSERT_EQ(FindMate(&root, false) == RESULT_MATE, line.m_bMate);
        const uint16_t budget = static_cast<uint16_t>((plies + 1) / 2);
        SetUpSearch(line.m_sFen, plies, 2);
        const int8_t kind2 = Search<2>(&root, budget);
        SetUpSearch(line.m_sFen, plies, 3);
        const int8_t kind3 = Search<3, 1>(&root, budget);
        for (const int8_t r : {kind2, kind3})
            EXPECT_TRUE(r == RESULT_NO_MATE || (r == RESULT_MATE && line.m_bMate));
        if (line.m_bMate && line.m_nMoves <= 2) {
            EXPECT_EQ(kind2, RESULT_MATE);
            EXPECT_EQ(kind3, RESULT_MATE);
        }
        found[0] += kind2 == RESULT_MATE;
        found[1] += kind3 == RESULT_MATE;
    }
    EXPECT_GT(found[0], 10);
    EXPECT_GT(found[1], 10);
}

TEST_F(KindRulesK23Test, TheLineBackAtItsStartButForATakenPawnWidensTheList)
{
    // Rxg2 Kh7 Rg1 Kh8: the root again but for the pawn taken on g2. At 13 plies left kind 2
    // takes the kind-4 list and kind 3 the kind-5 list; one move later (the repetition a move
    // ago) kinds 3 and 4; below 13 plies their own. Both flavours; the budget plays no part.
    struct TStep {
        uint16_t m_shRootPlies;
        std::vector<const char*> m_vMoves;
        int m_nWider; // kinds added
    };
    const TStep steps[] = {
        {17, {"g1g2", "h8h7", "g2g1", "h7h8"}, 2},
        {19, {"g1g2", "h8h7", "g2g1", "h7h8", "a1b1", "h8h7"}, 1},
        {15, {"g1g2", "h8h7", "g2g1", "h7h8"}, 0}, // 11 plies left
    };
    bool bDiffers = false;
    for (const TStep& s : steps) {
        SCOPED_TRACE(std::to_string(s.m_shRootPlies) + " plies, " + std::to_string(s.m_vMoves.size()) + " played");
        SetUpSearch("7k/8/8/8/8/8/6p1/K5R1 w - - 0 1", s.m_shRootPlies, 2);
        TChessboard* node = &root;
        for (size_t k = 0; k < s.m_vMoves.size(); ++k)
            node = k % 2 == 0 ? White(*node, s.m_vMoves[k]) : Black(*node, s.m_vMoves[k]);
        ASSERT_NE(node, nullptr);
        switch (s.m_nWider) {
        case 2:
            EXPECT_TRUE(Same(NodeList<2, -1>(*node), Built<4, 0>(*node)));
            EXPECT_TRUE(Same(NodeList<2, 1>(*node), Built<4, 1>(*node)));
            EXPECT_TRUE(Same(NodeList<3, 0>(*node), Built<5, 0>(*node)));
            EXPECT_TRUE(Same(NodeList<3, 1>(*node), Built<5, 1>(*node)));
            break;
        case 1:
            EXPECT_TRUE(Same(NodeList<2, -1>(*node), Built<3, 0>(*node)));
            EXPECT_TRUE(Same(NodeList<2, 1>(*node), Built<3, 1>(*node)));
            EXPECT_TRUE(Same(NodeList<3, 0>(*node), Built<4, 0>(*node)));
            EXPECT_TRUE(Same(NodeList<3, 1>(*node), Built<4, 1>(*node)));
            break;
        default:
            EXPECT_TRUE(Same(NodeList<2, -1>(*node), Built<2, 0>(*node)));
            EXPECT_TRUE(Same(NodeList<3, 1>(*node), Built<3, 1>(*node)));
        }
        bDiffers = bDiffers || !Same(Built<2, 0>(*node), Built<4, 0>(*node)) || !Same(Built<3, 0>(*node), Built<5, 0>(*node));
        // The node with the wider list mates only where the independent generator does.
        const bool bMate = BruteWhiteMates(BruteFrom(*node), 5);
        for (const int8_t r : {Search<2>(node, 3), Search<3>(node, 3)})
            EXPECT_TRUE(r == RESULT_NO_MATE || bMate);
    }
    EXPECT_TRUE(bDiffers); // the wider lists are other lists here
}

TEST_F(KindRulesK23Test, TheWiderListDecidesWhatTheNodeFinds)
{
    // Mates in three from the table whose keys are quiet; White takes a black pawn next to
    // the king and goes back, Black's king steps out and back, so that the node with 13 plies
    // left is the table's position: kind 3 then searches the kind-5 list and finds the mate its
    // own list misses, while kind 2 searches the kind-4 list, here without the key of a mate it
    // finds on its own. Budget three: the pre-check looks for mates in two only.
    const struct {
        const char* m_sFen;
        const char* m_sWithPawn;
        std::vector<const char*> m_vLine;
        uint8_t m_cKind;
        bool m_bOwnList;
        bool m_bWiderList;
    } cases[] = {
        {"8/8/7B/pPR5/1P4K1/8/7k/8 w - - 0 1", "8/8/7B/pPR5/1P4K1/8/3p3k/8 w - - 0 1", {"h6d2", "h2g2", "d2h6", "g2h2"}, 3, false, true},
        {"8/2p5/p7/8/4B3/8/7k/KQ6 w - - 0 1", "8/2p5/p7/8/4B3/8/6pk/KQ6 w - - 0 1", {"e4g2", "h2g3", "g2e4", "g3h2"}, 3, false, true},
        {"8/2p5/p7/8/4B3/8/7k/KQ6 w - - 0 1", "8/2p5/p7/8/4B3/8/6pk/KQ6 w - - 0 1", {"e4g2", "h2g3", "g2e4", "g3h2"}, 2, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.m_sFen) + " kind " + std::to_string(c.m_cKind));
        SetUpSearch(c.m_sFen, 13, c.m_cKind);
        ASSERT_TRUE(BruteWhiteMates(BruteFrom(root), 5));
        ASSERT_FALSE(BruteWhiteMates(BruteFrom(root), 3));
        EXPECT_EQ(c.m_cKind == 2 ? Search<2>(&root, 3) : Search<3>(&root, 3), c.m_bOwnList ? RESULT_MATE : RESULT_NO_MATE);
        uint8_t table[64];
        std::memcpy(table, root.m_cFields, 64);

        SetUpSearch(c.m_sWithPawn, 17, c.m_cKind);
        TChessboard* node = &root;
        for (size_t k = 0; k < c.m_vLine.size() && node; ++k)
            node = k % 2 == 0 ? White(*node, c.m_vLine[k]) : Black(*node, c.m_vLine[k]);
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(std::memcmp(node->m_cFields, table, 64), 0);
        ASSERT_TRUE(ComputeBuilderFlagsFFM(*node).m_bRepeatsLessPawn);
        EXPECT_EQ(c.m_cKind == 2 ? Search<2>(node, 3) : Search<3>(node, 3), c.m_bWiderList ? RESULT_MATE : RESULT_NO_MATE);
    }
}

TEST_F(KindRulesK23Test, TheKindTwoRootSearchesItsRepliesWithoutABudget)
{
    // The root of a kind 7-9 pass hands its board to the kind-2 search of depth -11: its own
    // budget is ignored, its replies go to the depth-11 kind-2 node (and a knight-check cycle's
    // to the depth-11 kind-3 node). Its mates are the exhaustive search's; the pass's kind
    // stays what it was.
    int beyondBudget = 0;
    for (const TTableLine& line : ReadMateTable()) {
        if (line.m_nMoves > 3)
            continue;
        const uint16_t plies = static_cast<uint16_t>(2 * line.m_nMoves - 1);
        SCOPED_TRACE(line.m_sFen + " #" + std::to_string(line.m_nMoves));
        SetUpSearch(line.m_sFen, plies, 7);
        const int8_t r = SearchKindTwoRoot(&root, 1);
        EXPECT_TRUE(r == RESULT_NO_MATE || (r == RESULT_MATE && line.m_bMate));
        EXPECT_EQ(context.m_Control.m_cFindForcedMateKind, 7);
        if (line.m_bMate && line.m_nMoves == 1) {
            EXPECT_EQ(r, RESULT_MATE);
        }
        // A budget of one move holds the depth-11 node to a mate in one.
        SetUpSearch(line.m_sFen, plies, 7);
        if (r == RESULT_MATE && FindMateFFM<2, false, -1, true, false, 11>(&root, 1) == RESULT_NO_MATE)
            ++beyondBudget;
    }
    EXPECT_GT(beyondBudget, 0);

    // A line of knight checks behind the root: the replies the kind-2 node leaves open are
    // searched again as kind 3, with the pass's kind put back afterwards.
    const char* fen = "k7/8/3K4/8/8/8/8/N4B1R w - - 0 1";
    for (const bool bRepeats : {false, true}) {
        SCOPED_TRACE(bRepeats);
        SetUpSearch(fen, 7, 8);
        std::vector<TChessboard> line;
        LayKnightCheckLine(line, bRepeats);
        ASSERT_EQ(root.IsRepetitionAfterWhiteKnightChecks(8), bRepeats);
        const bool bMate = BruteWhiteMates(BruteFrom(root), 7);
        const int8_t r = SearchKindTwoRoot(&root, ENTRY_BUDGET);
        EXPECT_TRUE(r == RESULT_NO_MATE || bMate);
        EXPECT_EQ(context.m_Control.m_cFindForcedMateKind, 8);
        root.m_pPrevious = nullptr;
    }
}

TEST_F(KindRulesK23Test, ASkipOfABlackPlyAnswersOnlyForTheNodeRightBelowIt)
{
    // A node with nine plies left. Serving a request restores the state saved with it; only a
    // request of a Black ply deeper than the node's own replies (8) leaves the call's mate
    // unproven. The reply filter's searches are suspect while a Black ply's request is pending.
    SetUpSearch("k7/8/2K5/8/8/8/8/7R w - - 0 1", 9, 3);
    const struct {
        int32_t m_nThread;
        uint16_t m_shPly;
        bool m_bServed;
        bool m_bUnproven;
        bool m_bPending;
    } cases[] = {
        {-1, 8, true, false, true},   // the node's replies: the child one ply below answers
        {-1, 6, true, true, true},    {0, 4, true, true, true}, {0, 2, true, true, true},
        {-1, 7, true, false, false},  // a White ply: its White move fails, no mate comes of it
        {-1, 5, true, false, false},
        {-1, 9, false, false, false}, // the node's own ply: its poll serves it
        {-1, 10, false, false, false},
        {1000, 6, false, false, false}, // another thread's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.m_nThread) + " ply " + std::to_string(c.m_shPly));
        WriteEngineState(&problem, SCHEDULER_WAIT, 4);
        WriteSkipRequest(&problem, c.m_nThread, c.m_shPly, 1);
        EXPECT_EQ(IsSkipRequestPendingBelow(root), c.m_bPending);
        EXPECT_EQ(ServeSkipAfterCall(root), c.m_bUnproven);
        const TEngineStateView v = TEngineStateView::Read(problem);
        EXPECT_EQ(v.m_cState, c.m_bServed ? SCHEDULER_WAIT : SCHEDULER_SWITCH);
        EXPECT_FALSE(IsSkipRequestPendingBelow(root) && c.m_bServed);
    }
    // Nothing requested, or a stop: nothing to serve, nothing unproven.
    WriteEngineState(&problem, SCHEDULER_RUN, -1);
    EXPECT_FALSE(IsSkipRequestPendingBelow(root));
    EXPECT_FALSE(ServeSkipAfterCall(root));
    WriteSkipRequest(&problem, -1, 6, 0);
    WriteEngineState(&problem, SCHEDULER_STOP, -1);
    EXPECT_FALSE(IsSkipRequestPendingBelow(root));
    EXPECT_FALSE(ServeSkipAfterCall(root));
    EXPECT_EQ(TEngineStateView::Read(problem).m_cState, SCHEDULER_STOP);
}

TEST_F(KindRulesK23Test, ANodeBelowASkippedDefenceAnswersMateAndTheSearchGoesOnAfterIt)
{
    // Kd4 Rh1 against Ka8: no mate within five plies. With a skip of the Black ply right above
    // the node, the node stands for the skipped defence and answers mate; the node above it
    // serves the request, and a fresh search gives the true answer again.
    const char* fen = "k7/8/8/8/3K4/8/8/7R w - - 0 1";
    SetUpSearch(fen, 5, 2);
    ASSERT_FALSE(BruteWhiteMates(BruteFrom(root), 5));
    for (const int8_t r : {Search<2>(&root), Search<3>(&root)})
        EXPECT_EQ(r, RESULT_NO_MATE);
    WriteSkipRequest(&problem, -1, 6, 0);
    EXPECT_EQ(Search<2>(&root), RESULT_MATE);
    EXPECT_FALSE(ServeSkipAfterCall(root)); // not below this node: its parent serves it
    TChessboard parent = root;
    parent.m_shPliesLeft = 7;
    EXPECT_FALSE(ServeSkipAfterCall(parent)); // served, and the child's mate stands for the skip
    EXPECT_EQ(TEngineStateView::Read(problem).m_cState, SCHEDULER_RUN);
    EXPECT_EQ(Search<3>(&root), RESULT_NO_MATE);
}
