// The rules of FindForcedMate kinds 0 and 1 in the FindMateFFM node, held against independent
// searches: the wider list a node takes when its line has come back to an earlier position less
// a black pawn, the check rule of kind 0, and the kind-3 retry after a run of knight checks.
#include "board/special_heuristic_bits.h"
#include "search/engine_control.h"
#include "search/ffm/ffm_search.h"
#include "search/search_setup.h"
#include "search_template/ffm_node_setup.h"
#include "search_template/find_mate_ffm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Mate in three (no mate in two), by checks and by quiet king moves such as Kb3-c4.
constexpr const char* KING_WALK = "8/6Q1/1k6/8/8/1K3R2/8/8 w - - 0 1";
// Mate in four (no mate in three) that checks alone miss: after Qf2+ some replies need a
// quiet second move.
constexpr const char* QUIET_SECOND_MOVE = "8/8/3B2K1/4NQ2/8/8/1k6/8 w - - 0 1";

// A thread instance of the kind: no register, no clamp, depth 9.
template <uint8_t nKind>
int8_t Search(TChessboard* node, uint16_t budget)
{
    return FindMateFFM<nKind, false, -1, false, false, 9>(node, budget);
}

struct FFMKindRulesK01 : ::testing::Test, TFFMNodeSetup {
    std::vector<TChessboard> m_Checks;

    // Eight pairs above the root stand for a run of White knight checks (each to the knight's
    // field, the board before holding a figure there: a capture) and Black moves to an empty
    // field; the root then repeats the position before the run.
    void RepeatAfterKnightChecks(uint8_t knight, uint8_t empty)
    {
        const uint16_t plies = root.m_shPliesLeft;
        // Fresh copies: assigning over earlier ones would copy the root's context pointer over
        // the contexts they own.
        m_Checks.clear();
        m_Checks.assign(16, root);
        for (size_t k = 0; k < m_Checks.size(); ++k) {
            const bool bAfterWhite = k % 2 == 1;
            m_Checks[k].m_pPrevious = k == 0 ? nullptr : &m_Checks[k - 1];
            m_Checks[k].m_shPliesLeft = static_cast<uint16_t>(plies + 16 - k);
            m_Checks[k].m_LastMove = TMove{0, bAfterWhite ? knight : empty, 0, 0};
            m_Checks[k].m_cBlackKingCheck = bAfterWhite ? 0 : -1;
        }
        root.m_LastMove = TMove{0, empty, 0, 0};
        root.m_shPliesAtRoot = static_cast<uint16_t>(plies + 16);
        root.m_pPrevious = &m_Checks.back();
    }
    // The index of the last move of the kind's list that the node can make (a check, with
    // bChecksOnly), or -1.
    int LastTried(TChessboard& node, uint8_t kind, bool bChecksOnly)
    {
        TMove list[MAX_MOVES];
        for (int i = DispatchCandidateMoveListFFM<0>(node, kind, list, false) - 1; i >= 0; --i) {
            TChessboard* after = node.CopyToNextSlot();
            TMove move = list[i];
            if (after->MakeWhiteMove(move) && (!bChecksOnly || after->m_cBlackKingCheck != -1))
                return i;
        }
        return -1;
    }
    uint32_t KeyUnderKind(TChessboard& board, uint8_t kind)
    {
        const uint8_t saved = context.m_Control.m_cFindForcedMateKind;
        context.m_Control.m_cFindForcedMateKind = kind;
        const uint32_t key = board.ComputeHeuristicParams();
        context.m_Control.m_cFindForcedMateKind = saved;
        return key;
    }
};

} // namespace

TEST_F(FFMKindRulesK01, TheLineWidensTheListsOfKindsZeroAndOne)
{
    // Rook against king, no mate in three: every White move of the node's list is tried, and
    // the index of the last one tried tells which list the node built. Kind 0 widens to the
    // kind-2 or kind-1 list and still tries checks only; kind 1 widens to the kind-3 or kind-2
    // list, and the kind-3 list is the short one.
    const struct {
        const char* m_sWhat;
        uint16_t m_shPlies;
        std::vector<const char*> m_Moves;
        uint8_t m_cKindZeroList, m_cKindOneList;
    } cases[] = {
        // Rxg2 Kh7 Rg1 Kh8: the root again but for the pawn taken on g2.
        {"the root less a pawn", 17, {"g1g2", "h8h7", "g2g1", "h7h8"}, 2, 3},
        // The same on the board two plies back, six plies played.
        {"a move ago", 19, {"g1g2", "h8h7", "g2g1", "h7h8", "a1b1", "h8h7"}, 1, 2},
        {"eleven plies left", 15, {"g1g2", "h8h7", "g2g1", "h7h8"}, 0, 1},
        {"not back", 17, {"g1g2", "h8h7", "g2g3", "h7h8"}, 0, 1},
    };
    for (const auto& c : cases) {
        for (const uint8_t kind : {0, 1}) {
            SCOPED_TRACE(std::string(c.m_sWhat) + " kind " + std::to_string(kind));
            SetUpSearch("7k/8/8/8/8/8/6p1/K5R1 w - - 0 1", c.m_shPlies, kind);
            TChessboard* node = &root;
            for (size_t i = 0; i < c.m_Moves.size() && node; ++i)
                node = i % 2 == 0 ? White(*node, c.m_Moves[i]) : Black(*node, c.m_Moves[i]);
            ASSERT_NE(node, nullptr);
            ASSERT_FALSE(BruteWhiteMates(BruteFrom(*node), 5));
            const uint8_t widened = GetWidenedCandidateKind(*node, kind);
            EXPECT_EQ(widened, kind == 0 ? c.m_cKindZeroList : c.m_cKindOneList);
            const int last = LastTried(*node, widened, kind == 0);
            ASSERT_GE(last, 0);
            if (kind == 1 && widened == 3) {
                ASSERT_NE(last, LastTried(*node, 1, false));
            }
            EXPECT_EQ(kind == 0 ? Search<0>(node, 3) : Search<1>(node, 3), RESULT_NO_MATE);
            EXPECT_EQ(context.m_Pass.m_cPlyMoveIndex[node->m_shPliesLeft], last);
        }
    }
}

TEST_F(FFMKindRulesK01, KindZeroSearchesOnlyChecksEvenWhenDealtOtherMoves)
{
    // Every legal first move of the king walk dealt alone to a top node of five plies (its
    // replies' nodes search three plies in full): kind 0 mates exactly with the checks that
    // mate, kind 1 exactly with the moves that mate.
    SetUpSearch(KING_WALK, 5, 0);
    TMove moves[MAX_MOVES];
    const int n = root.RemoveIllegalWhiteMoves(moves, root.GenerateAllWhiteMoves(moves));
    ASSERT_GT(n, 10);
    int quietMates = 0;
    for (int i = 0; i < n; ++i) {
        SetUpSearch(KING_WALK, 5, 0);
        TChessboard* after = root.CopyToNextSlot();
        TMove made = moves[i];
        ASSERT_TRUE(after->MakeWhiteMove(made));
        const bool bCheck = after->m_cBlackKingCheck != -1;
        bool bMates = true;
        const TBrutePosition position = BruteFrom(*after);
        for (const TBruteMove& r : BruteMoves(position, true))
            bMates = bMates && BruteWhiteMates(BruteAfter(position, r), 3);
        bMates = bMates && (bCheck || !BruteMoves(position, true).empty());
        quietMates += bMates && !bCheck;
        SCOPED_TRACE(std::to_string(moves[i].m_cFrom) + "-" + std::to_string(moves[i].m_cTo));
        Deal(moves[i]);
        EXPECT_EQ(Search<0>(&root, 3), bCheck && bMates ? RESULT_MATE : RESULT_NO_MATE);
        SetUpSearch(KING_WALK, 5, 1);
        Deal(moves[i]);
        EXPECT_EQ(Search<1>(&root, 3), bMates ? RESULT_MATE : RESULT_NO_MATE);
    }
    EXPECT_GE(quietMates, 1); // Kb3-c4 at least
}

TEST_F(FFMKindRulesK01, KnightCheckRetryFindsRealMatesAndRestoresTheKind)
{
    // Four moves: the node's pre-check sees three, and its replies' kind-0 nodes play checks
    // only, so kind 0 alone misses the quiet second move. After a run of knight checks every
    // unanswered reply is asked again as kind 3, which plays it. The mate is a real one.
    SetUpSearch(QUIET_SECOND_MOVE, 7, 0);
    ASSERT_EQ(FindMate(&root, false), RESULT_MATE);
    ASSERT_FALSE(BruteWhiteMates(BruteFrom(root), 5));
    const uint8_t knight = Field("e5"), empty = Field("h8");
    for (const uint8_t kind : {0, 1}) {
        for (const bool bRepeats : {false, true}) {
            SCOPED_TRACE(std::to_string(kind) + (bRepeats ? " after knight checks" : ""));
            SetUpSearch(QUIET_SECOND_MOVE, 7, kind);
            if (bRepeats)
                RepeatAfterKnightChecks(knight, empty);
            ASSERT_EQ(root.IsRepetitionAfterWhiteKnightChecks(8), bRepeats);
            const int8_t result = kind == 0 ? Search<0>(&root, 4) : Search<1>(&root, 4);
            // Kind 1 plays the quiet move itself.
            EXPECT_EQ(result, kind == 1 || bRepeats ? RESULT_MATE : RESULT_NO_MATE);
            EXPECT_EQ(context.m_Control.m_cFindForcedMateKind, kind);

            // Qf5-b1+ fails (Kxb1): the reply that refuted it is left over in its slot, with the
            // key of kind 3 after a retry, of the node's own kind without one.
            SetUpSearch(QUIET_SECOND_MOVE, 7, kind);
            if (bRepeats)
                RepeatAfterKnightChecks(knight, empty);
            Deal(TMove{Field("f5"), Field("b1"), 0, 0});
            EXPECT_EQ(kind == 0 ? Search<0>(&root, 4) : Search<1>(&root, 4), RESULT_NO_MATE);
            EXPECT_EQ(context.m_Control.m_cFindForcedMateKind, kind);
            TChessboard& reply = context.m_pBoards[6];
            ASSERT_EQ(reply.m_shPliesLeft, 5);
            ASSERT_NE(KeyUnderKind(reply, 3), KeyUnderKind(reply, kind));
            EXPECT_EQ(reply.m_nHeuristicParams, KeyUnderKind(reply, bRepeats ? 3 : kind));
        }
    }
}
