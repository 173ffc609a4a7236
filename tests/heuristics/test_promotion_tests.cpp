// The promotion, pawn-race and queen tests of the cut-off rules, and the quicker-mate search
// under the edge heuristic.
#include "probe_setup.h"

#include "board/special_heuristic_bits.h"

TEST_F(ProbeTest, CanWhitePromoteInTime)
{
    const struct {
        const char* m_pFigures;
        uint16_t m_shPlies;
        bool m_bExpected;
        const char* m_pWhy;
    } cases[] = {
        {"Ka1 Qb1 Rc1 Pd7 kh5", 1, true, "a seventh-rank pawn with one ply left: (1 + 1) / 2 >= 1"},
        {"Ka1 Qb1 Rc1 Pa5 kh5", 5, true, "a fifth-rank pawn: three moves, three steps"},
        {"Ka1 Qb1 Rc1 Pa5 kh5", 3, false, "two moves are too few"},
        {"Ka1 Qb1 Pd7 kh5", 1, false, "one White piece only"},
        {"Ka1 Qb1 Rc1 kh5", 5, false, "no White pawn"},
        {"Ka1 Qb1 Rc1 Pd7 kh5 pa6", 1, false, "a black figure White cannot take"},
        {"Ka1 Qb1 Rc1 Pd7 kh5 pa6 pb6", 1, false, "two black figures"},
    };
    for (const auto& c : cases) {
        auto board = MakeRootBoard(c.m_pFigures, c.m_shPlies);
        ASSERT_NE(board, nullptr) << c.m_pFigures;
        EXPECT_EQ(board->CanWhitePromoteInTime(), c.m_bExpected) << c.m_pWhy;
    }
    // A blocked pawn is a pawn of White's all the same.
    auto board = MakeRootBoard("Ka1 Qb1 Rc1 Pa5 Ba6 kh5", 5);
    ASSERT_NE(board, nullptr);
    board->m_cFields[FieldOf(0, 4)] = WHITE_BLOCKED_PAWN;
    EXPECT_TRUE(board->CanWhitePromoteInTime());
}

TEST_F(ProbeTest, CanWhitePromoteWithCheckOrThreat)
{
    const struct {
        const char* m_pFigures;
        bool m_bExpected;
        const char* m_pWhy;
    } cases[] = {
        {"Ka1 Pb7 kh8", true, "b8=Q checks along the rank"},
        {"Ka1 Pb7 kh8 nd7", false, "the knight guards b8"},
        {"Ka1 Pb7 kh6", false, "b8=Q neither checks nor threatens mate"},
        {"Ka1 Pb7 kh8 ra8 pg7 ph7", true, "bxa8=Q with check"},
    };
    for (const auto& c : cases) {
        auto board = MakeRootBoard(c.m_pFigures, 5);
        ASSERT_NE(board, nullptr) << c.m_pFigures;
        EXPECT_EQ(board->CanWhitePromoteWithCheckOrThreat(), c.m_bExpected) << c.m_pWhy;
    }
    // The b7 pawn, blocked by the bishop on b8, still promotes by taking the rook with check.
    auto board = MakeRootBoard("Ka1 Pb7 kh8 bb8 rc8 pg7 ph7", 5);
    ASSERT_NE(board, nullptr);
    board->m_cFields[FieldOf(1, 6)] = WHITE_BLOCKED_PAWN;
    EXPECT_TRUE(board->CanWhitePromoteWithCheckOrThreat());
}

// After Black's straight pawn move.
TEST_F(ProbeTest, IsBlackPawnAdvanceHarmless)
{
    const struct {
        const char* m_pFen; // Black to move
        const char* m_pMove;
        bool m_bExpected;
        const char* m_pWhy;
    } cases[] = {
        {"k7/8/8/3p4/8/8/4P3/7K b - - 0 1", "d5d4", true, "the e2 pawn holds d3 and no black pawn takes back there"},
        {"k7/8/8/3p4/4p3/8/4P3/7K b - - 0 1", "d5d4", false, "e4 could take back on d3; nothing else helps White"},
        {"k7/8/8/p7/8/8/2K5/8 b - - 0 1", "a5a4", true, "the White king reaches a1 in time"},
        {"k7/8/8/p7/8/8/8/7K b - - 0 1", "a5a4", false, "the White king is too far, no piece near"},
        {"k7/8/8/3p4/3N4/8/8/7K b - - 0 1", "a8b8", false, "no pawn move"},
        {"7K/8/8/3p4/8/4N3/4P3/k7 b - - 0 1", "d5d4", true, "the e2 pawn, blocked by the knight, still holds d3"},
    };
    for (const auto& c : cases) {
        Root(c.m_pFen, 10);
        if (root.m_cFields[FieldOf(4, 2)] == WHITE_KNIGHT)
            root.m_cFields[FieldOf(4, 1)] = WHITE_BLOCKED_PAWN;
        TChessboard* node = Black(root, c.m_pMove);
        ASSERT_NE(node, nullptr) << c.m_pMove;
        EXPECT_EQ(node->IsBlackPawnAdvanceHarmless(), c.m_bExpected) << c.m_pWhy;
    }
}

TEST_F(ProbeTest, LookForQuickerMateUnderEdgeRule)
{
    // The king on b2 counts as near the edge, on c3 not; the mate is found either way and the
    // heuristic fields come back as they were.
    for (const char* fen : {"8/8/8/8/8/3K4/1k6/7R w - - 0 1", "8/8/8/8/8/2k5/8/1K5R w - - 0 1",
                            "8/8/8/8/8/1K6/7R/k7 w - - 0 1"}) {
        TChessboard& board = Root(fen, 9);
        context.m_Heuristics.m_bDontLetBlackKingMove = 1;
        context.m_Heuristics.m_bEdgeInclCorner = 0;
        board.m_shState |= STATE_KING_LEFT_EDGE;
        const uint32_t heuristics = board.m_nSpecialHeuristics, params = board.m_nHeuristicParams;
        const bool bMate11 = board.LookForQuickerMateUnderEdgeRule<11>() > 0;
        EXPECT_EQ(board.m_nSpecialHeuristics, heuristics) << fen;
        EXPECT_EQ(board.m_nHeuristicParams, params) << fen;
        EXPECT_TRUE(board.m_shState & STATE_KING_LEFT_EDGE) << fen;
        EXPECT_EQ(context.m_Heuristics.m_bDontLetBlackKingMove, 1) << fen;
        EXPECT_EQ(context.m_Heuristics.m_bEdgeInclCorner, 0) << fen;
        const bool bMate9 = board.LookForQuickerMateUnderEdgeRule<9>() > 0;
        EXPECT_EQ(bMate11, bMate9) << fen;
        if (bMate11) {
            EXPECT_TRUE(IsMate(Root(fen, 9))) << fen;
        }
    }
    // A mate in one found by the deepening on a king in the corner.
    EXPECT_GT(Root("8/8/8/8/8/1K6/7R/k7 w - - 0 1", 9).LookForQuickerMateUnderEdgeRule<9>(), 0);
}

TEST_F(ProbeTest, CanWhiteQueenCheckCommandingField)
{
    const struct {
        const char* m_pFigures;
        const char* m_pTarget;
        bool m_bExpected;
        const char* m_pQueen; // the single queen's field, none with two
        const char* m_pWhy;
    } cases[] = {
        {"Kh1 Qa4 ke8", "d7", false, "a4", "Qd7+ next to the king, unprotected"},
        {"Kh1 Qa4 Nb6 ke8", "d7", true, "a4", "Qd7+ protected by the knight"},
        {"Kh1 Qa4 Qb4 ke8", "d7", false, nullptr, "two queens"},
        {"Kh1 Qa4 ke8 nf6", "d7", false, "a4", "the knight takes on d7"},
        // Qe2+ would command h5 once the queen has left g4, but the line runs through g4 now.
        {"Ka1 Qg4 Nh5 ke8 pf7", "h5", false, "g4", "the line to the field runs through the queen"},
        {"Ka1 Qg3 Nh5 ke8 pf7", "h5", true, "g3", "Qe5+ commands h5 along the fifth rank"},
        {"Ka1 Qd1 Nh5 ke8 pf7", "h5", true, "d1", "Qe2+ with the line to h5 free"},
    };
    for (const auto& c : cases) {
        for (const bool bListsValid : {true, false}) {
            auto board = MakeRootBoard(c.m_pFigures, 5);
            ASSERT_NE(board, nullptr) << c.m_pFigures;
            // Without valid lists the queen is found on the board and its entry written back.
            if (!bListsValid) {
                board->m_bWhiteFigureListsValid = false;
                board->m_cWhiteQueen = 64;
            }
            const uint8_t t = Field(c.m_pTarget);
            EXPECT_EQ(board->CanWhiteQueenCheckCommandingField(static_cast<uint8_t>(FileOf(t)), static_cast<uint8_t>(RankOf(t))),
                      c.m_bExpected)
                << c.m_pWhy;
            if (c.m_pQueen) {
                EXPECT_EQ(board->m_cWhiteQueen, Field(c.m_pQueen)) << c.m_pWhy << (bListsValid ? "" : ", lists not valid");
            }
        }
    }
}
