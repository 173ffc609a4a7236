// The small probes of the candidate evaluation: reach of White's line figures, pawn patterns,
// heavy figures on a line, a White promotion field, the move-list filter and the move tree; the
// promotion watch after captures and the White king's march fields.
#include "board/analysis_context.h"
#include "candidates/candidate_evaluation.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct CandidateProbes : ::testing::Test, TSearchSetup {
    bool Rook(const char* from, const char* to, uint8_t bOneMove)
    {
        const int t = Field(to);
        return root.CanWhiteRookReachField(static_cast<int8_t>(Field(from)), static_cast<int8_t>(FileOf(t)),
                                           static_cast<int8_t>(RankOf(t)), bOneMove);
    }
    bool Bishop(const char* from, const char* to, uint8_t bOneMove)
    {
        const int t = Field(to);
        return root.CanWhiteBishopReachField(static_cast<int8_t>(Field(from)), static_cast<int8_t>(FileOf(t)),
                                             static_cast<int8_t>(RankOf(t)), bOneMove);
    }
    bool Heavy(const char* first, const char* second)
    {
        return root.AreOnlyHeavyFiguresBetween(static_cast<int8_t>(first[0] - 'a'), static_cast<int8_t>(first[1] - '1'),
                                               static_cast<int8_t>(second[0] - 'a'), static_cast<int8_t>(second[1] - '1'));
    }
    bool Unchanged(const uint8_t* fields, const uint8_t* counts) const
    {
        return std::memcmp(fields, root.m_cFields, 64) == 0 && std::memcmp(counts, root.m_cFigureCounts, 10) == 0;
    }
};

} // namespace

TEST_F(CandidateProbes, RookReach)
{
    // a2 and b3 empty, a3 unattacked: two moves over a3, whatever stands on a3.
    SetUpFen("7k/8/8/8/8/N7/8/R5K1 w - - 0 1", 9);
    EXPECT_TRUE(Rook("a1", "c3", 0));
    EXPECT_FALSE(Rook("a1", "c3", 1));
    EXPECT_TRUE(Rook("a1", "a1", 1)) << "already there";
    EXPECT_TRUE(Rook("a1", "d1", 1));
    // A black rook on a8 attacks the corner a3; the other corner c1 still serves.
    SetUpFen("r6k/8/8/8/8/8/8/R5K1 w - - 0 1", 9);
    EXPECT_TRUE(Rook("a1", "c3", 0));
    // Both corners attacked: a3 by the rook, c1 by the bishop on e3.
    SetUpFen("r6k/8/8/8/8/4b3/8/R6K w - - 0 1", 9);
    EXPECT_FALSE(Rook("a1", "c3", 0));
}

TEST_F(CandidateProbes, BishopReach)
{
    // The walk toward a3 meets a black knight on b2: b2 is still tested as the middle field
    // (b2-e5 is clear and unattacked), then the walk ends; d2 stops the walk toward h6.
    SetUpFen("7k/8/8/8/8/8/1n1P4/2B3K1 w - - 0 1", 9);
    EXPECT_TRUE(Bishop("c1", "e5", 0));
    EXPECT_FALSE(Bishop("c1", "e5", 1));
    EXPECT_TRUE(Bishop("c1", "c1", 1));
    // White figures on b2 and d2 stop both walks before any test.
    SetUpFen("7k/8/8/8/8/8/1N1P4/2B3K1 w - - 0 1", 9);
    EXPECT_FALSE(Bishop("c1", "a5", 0));
    // Fields of the other colour are never reached.
    EXPECT_FALSE(Bishop("c1", "c4", 0));
}

TEST_F(CandidateProbes, PatternsAndLines)
{
    // Blocked pawns are counted on the pass's root board.
    SetUpFen("7k/8/8/8/8/8/p7/K7 w - - 0 1", 9);
    const uint8_t blocked[] = {Field("a2"), Field("h8")};
    context.m_Heuristics.m_cBlockedFigureCount = 2;
    std::memcpy(context.m_Heuristics.m_cBlockedFigureFields, blocked, 2);
    EXPECT_EQ(root.CountBlockedBlackPawns(), 1);
    TChessboard* below = root.CopyToNextSlot();
    below->m_shPliesLeft = 7;
    below->m_cFields[Field("a2")] = 0; // the pawn moved since the root
    EXPECT_EQ(below->CountBlockedBlackPawns(), 1);
    // Only the plain pawn code counts: a pawn carrying the blocked mark does not.
    root.m_cFields[Field("a2")] = BLACK_BLOCKED_PAWN;
    EXPECT_EQ(root.CountBlockedBlackPawns(), 0);
    EXPECT_EQ(below->CountBlockedBlackPawns(), 0);
    root.m_cFields[Field("a2")] = BLACK_PAWN;
    context.m_Heuristics.m_cBlockedFigureCount = 0;
    EXPECT_EQ(root.CountBlockedBlackPawns(), 0);

    // The black king on d5 caged: Pd4 with Kd3 behind it, Pc5 and Pe5 against pc6 and pe6.
    SetUpFen("8/8/2p1p3/2PkP3/3P4/3K4/8/8 w - - 0 1", 9);
    EXPECT_TRUE(root.IsBlackKingCagedByPawns());
    SetUpFen("8/8/2ppp3/2PkP3/3P4/3K4/8/8 w - - 0 1", 9);
    EXPECT_FALSE(root.IsBlackKingCagedByPawns()) << "a black pawn above the king";
    SetUpFen("8/8/p1p5/PkP5/1P6/1K6/8/8 w - - 0 1", 9);
    EXPECT_FALSE(root.IsBlackKingCagedByPawns()) << "the b-file";
    // Blocked White pawns still cage the king; a blocked black pawn above it still opens the file.
    SetUpFen("8/8/2p1p3/2PkP3/3P4/3K4/8/8 w - - 0 1", 9);
    for (const char* pawn : {"d4", "c5", "e5"})
        root.m_cFields[Field(pawn)] = WHITE_BLOCKED_PAWN;
    EXPECT_TRUE(root.IsBlackKingCagedByPawns()) << "blocked White pawns";
    SetUpFen("8/8/2p1p3/2PkP3/3P4/3K4/8/8 w - - 0 1", 9);
    root.m_cFields[Field("d6")] = BLACK_BLOCKED_PAWN;
    EXPECT_FALSE(root.IsBlackKingCagedByPawns()) << "a blocked black pawn above the king";

    struct Case {
        const char* fen;
        const char* first;
        const char* second;
        bool bOnly;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/RqrK4 w - - 0 1", "a1", "d1", false}, // two of the other colour
        {"4k3/8/8/8/8/8/8/RQrK4 w - - 0 1", "a1", "d1", true},  // a White queen and one black rook
        {"4k3/8/8/8/8/8/8/RNrK4 w - - 0 1", "a1", "d1", false}, // a knight
        {"4k3/8/8/8/8/8/8/RK6 w - - 0 1", "a1", "b1", true},    // nothing between
        {"4k3/8/8/8/8/8/8/R2K4 w - - 0 1", "a1", "c2", false},  // no common line
        {"4k3/8/8/8/8/8/8/3KrQ1R w - - 0 1", "h1", "d1", true}, // visited toward the first
    };
    for (const Case& c : cases) {
        SetUpFen(c.fen, 9);
        EXPECT_EQ(Heavy(c.first, c.second), c.bOnly) << c.fen;
    }
}

TEST_F(CandidateProbes, WhitePromotionField)
{
    struct Case {
        const char* fen;
        const char* field;
        uint8_t result;
    };
    const Case cases[] = {
        {"6k1/P7/8/8/8/8/8/K7 w - - 0 1", "a8", 0},  // nobody would take on a8
        {"1r5k/P7/8/8/8/8/8/K7 w - - 0 1", "a8", 1}, // the rook alone would take
        {"1r5k/P7/8/8/8/8/8/K5R1 w - - 0 1", "a8", 1}, // g1 does not see a8
        {"1r5k/P7/8/8/8/8/8/R5K1 w - - 0 1", "a8", 0}, // the rook a1 covers a8 behind the pawn
        {"rr5k/P7/8/8/8/8/8/K7 w - - 0 1", "a8", 0}, // occupied
        {"1r5k/8/P7/8/8/8/8/K7 w - - 0 1", "a8", 0}, // no pawn below
    };
    for (const Case& c : cases) {
        SetUpFen(c.fen, 9);
        uint8_t fields[64], counts[10];
        std::memcpy(fields, root.m_cFields, 64);
        std::memcpy(counts, root.m_cFigureCounts, 10);
        EXPECT_EQ(root.TestWhitePromotionField(Field(c.field)), c.result) << c.fen;
        EXPECT_TRUE(Unchanged(fields, counts)) << c.fen;
    }
    // A blocked pawn below the field is no pawn to promote.
    SetUpFen("1r5k/P7/8/8/8/8/8/K7 w - - 0 1", 9);
    root.m_cFields[Field("a7")] = WHITE_BLOCKED_PAWN;
    EXPECT_EQ(root.TestWhitePromotionField(Field("a8")), 0);
}

TEST_F(CandidateProbes, MoveListAndTree)
{
    // Two matching moves side by side both go; a move of another figure to the same field stays.
    std::vector<TMove> list = {ParseMove("e4d5"), ParseMove("e4e5"), ParseMove("e4e3"), ParseMove("c4c5"), ParseMove("e4f4")};
    const uint8_t n = RemoveMovesToFieldsNextTo(list.data(), 5, static_cast<int8_t>(Field("e4")), static_cast<int8_t>(Field("e6")));
    ASSERT_EQ(n, 3);
    EXPECT_TRUE(AreMovesEqual(list[0], ParseMove("e4e3")));
    EXPECT_TRUE(AreMovesEqual(list[1], ParseMove("c4c5")));
    EXPECT_TRUE(AreMovesEqual(list[2], ParseMove("e4f4")));

    std::vector<TMoveEntry> tree;
    std::vector<TMoveEntry>& children = AddMoveEntry(tree, ParseMove("a1a2"));
    AddMoveEntry(children, ParseMove("h8g8"));
    AddMoveEntry(tree, ParseMove("b1b2"));
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[0].m_vChildren.size(), 1u);
    TMove promoted = ParseMove("a1a2");
    promoted.m_cPromotion = FIGURE_QUEEN;
    promoted.m_cValue = 9;
    EraseMoveEntry(tree, promoted); // from and to decide, with the whole subtree
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_TRUE(AreMovesEqual(tree[0].m_Move, ParseMove("b1b2")));
}

TEST_F(CandidateProbes, PromotionWatch)
{
    struct Case {
        const char* fen;
        const char* whiteMove;
        const char* blackMove;
        bool bFlag;
        const char* blocked = nullptr; // a White pawn marked blocked
    };
    const Case cases[] = {
        // Black's king takes a rook: g7-g8 promotes safely, nothing to flag.
        {"8/p5P1/3k4/4R3/8/8/1P6/K7 w - - 0 1", "a1b1", "d6e5", false},
        // The king takes on f7 and then guards g8; no 6th-rank pawn runs: nothing left to watch.
        {"4k3/p4RP1/8/8/8/8/1P6/K7 w - - 0 1", "a1b1", "e8f7", true},
        // No capture, no watch.
        {"4k3/p4RP1/8/8/8/8/1P6/K7 w - - 0 1", "a1b1", "e8d8", false},
        // A blocked g7 pawn promotes by taking on h8, never by the step to g8.
        {"7n/p5P1/3k4/4R3/8/8/1P6/K7 w - - 0 1", "a1b1", "d6e5", false, "g7"},
        {"8/p5P1/3k4/4R3/8/8/1P6/K7 w - - 0 1", "a1b1", "d6e5", true, "g7"},
        // The f6 pawn runs through by taking on g7 and stepping to g8. Blocked, it is asked all
        // the same, and the step to g8 stays barred after the capture: nothing left to watch.
        {"8/p5n1/3k1P2/4R3/8/8/1P6/K7 w - - 0 1", "a1b1", "d6e5", false},
        {"8/p5n1/3k1P2/4R3/8/8/1P6/K7 w - - 0 1", "a1b1", "d6e5", true, "f6"},
    };
    for (const Case& c : cases) {
        SetUpFen(c.fen, 9);
        if (c.blocked)
            root.m_cFields[Field(c.blocked)] = WHITE_BLOCKED_PAWN;
        TChessboard* afterWhite = White(root, c.whiteMove);
        ASSERT_NE(afterWhite, nullptr) << c.fen;
        TChessboard* node = Black(*afterWhite, c.blackMove);
        ASSERT_NE(node, nullptr) << c.fen;
        node->m_shNodeFlags &= ~NODE_FLAG_MATERIAL_JUDGED;
        WatchPromotionAfterCapture(*node);
        EXPECT_EQ((node->m_shNodeFlags & NODE_FLAG_MATERIAL_JUDGED) != 0, c.bFlag) << c.fen << " " << c.blackMove;
    }
    // The root is never watched.
    SetUpFen("8/p4kP1/8/8/8/8/1P6/K7 w - - 0 1", 9);
    root.m_shNodeFlags &= ~NODE_FLAG_MATERIAL_JUDGED;
    WatchPromotionAfterCapture(root);
    EXPECT_FALSE(root.m_shNodeFlags & NODE_FLAG_MATERIAL_JUDGED);
}

TEST_F(CandidateProbes, MarchFieldsEmptied)
{
    // 16 plies: the list is emptied and stays empty.
    SetUpFen("7k/8/8/8/8/8/8/Q5K1 w - - 0 1", 16);
    context.m_Analysis.m_cMarchFieldCount = 3;
    root.CollectMarchFields();
    EXPECT_EQ(context.m_Analysis.m_cMarchFieldCount, 0);
    // After White's pass the black king on e5 has many moves: nothing is collected.
    SetUpFen("8/8/8/4k3/8/8/8/1Q4K1 w - - 0 1", 21);
    context.m_Analysis.m_cMarchFieldCount = 3;
    root.CollectMarchFields();
    EXPECT_EQ(context.m_Analysis.m_cMarchFieldCount, 0);
}
