// The register guard and the five-move mate probe's use of the register.
#include "board/special_heuristic_bits.h"
#include "common/search_boards.h"
#include "heuristics/probes/probes_internal.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Plays the moves from the root, each by the side to move; the last board, or null.
TChessboard* PlayLine(TSearchSetup& s, const std::vector<const char*>& moves)
{
    TChessboard* b = &s.root;
    for (const char* move : moves) {
        b = b->IsWhiteToMove() ? s.White(*b, move) : s.Black(*b, move);
        if (!b)
            return nullptr;
    }
    return b;
}

} // namespace

TEST(RegisterGuard, RootDepth)
{
    TSearchSetup s;
    s.SetUpFen("4k3/8/8/8/8/8/4Q3/4K3 w - - 0 1", 9);
    EXPECT_FALSE(s.root.MayUseTemporaryRegister());
    EXPECT_FALSE(s.root.MayStoreInTemporaryRegister());
    s.SetUpFen("4k3/8/8/8/8/8/4Q3/4K3 w - - 0 1", 11);
    EXPECT_TRUE(s.root.MayUseTemporaryRegister());
    EXPECT_TRUE(s.root.MayStoreInTemporaryRegister());
    // Two plies left: looked up only inside a deepening quicker-mate check, never stored.
    s.root.m_shPliesLeft = 1;
    EXPECT_FALSE(s.root.MayUseTemporaryRegister());
    s.context.m_Heuristics.m_cQuickerMateNesting = 1;
    s.context.m_Heuristics.m_shQuickerMateAdditionalMoves = 1;
    EXPECT_TRUE(s.root.MayUseTemporaryRegister());
    EXPECT_FALSE(s.root.MayStoreInTemporaryRegister());
    s.context.m_Heuristics.m_cQuickerMateNesting = 0;
    s.context.m_Heuristics.m_shQuickerMateAdditionalMoves = 0;
}

TEST(RegisterGuard, EnPassantKeepsThePositionOut)
{
    // A pawn's double step beside an enemy pawn opens en passant, blocked pawns (0x20 added)
    // included: a blocked pawn still captures.
    struct TCase {
        const char* m_sFen;
        const char* m_sMove;
        const char* m_sBlocked; // marked blocked before the move, or null
        const char* m_sBlockedAfter; // marked blocked after the move, or null
        bool m_bAllowed;
    };
    const TCase cases[] = {
        {"4k3/4p3/8/3P4/8/8/8/4K3 b - - 0 1", "e7e5", nullptr, nullptr, false},
        {"4k3/4p3/8/5P2/8/8/8/4K3 b - - 0 1", "e7e5", nullptr, nullptr, false},
        {"4k3/4p3/8/1P6/8/8/8/4K3 b - - 0 1", "e7e5", nullptr, nullptr, true},
        {"4k3/7p/8/6P1/8/8/8/4K3 b - - 0 1", "h7h5", nullptr, nullptr, false},
        {"4k3/7p/8/P7/8/8/8/4K3 b - - 0 1", "h7h5", nullptr, nullptr, true},
        {"4k3/4p3/8/3P4/8/8/8/4K3 b - - 0 1", "e7e6", nullptr, nullptr, true},
        {"4k3/4p3/8/3P4/8/8/8/4K3 b - - 0 1", "e7e5", "d5", nullptr, false},
        {"4k3/4p3/8/3P4/8/8/8/4K3 b - - 0 1", "e7e5", nullptr, "e5", false},
        {"4k3/4p3/8/1P6/8/8/8/4K3 b - - 0 1", "e7e5", "b5", nullptr, true},
        {"4k3/8/8/8/5p2/8/4P3/4K3 w - - 0 1", "e2e4", nullptr, nullptr, false},
        {"4k3/8/8/8/5p2/8/4P3/4K3 w - - 0 1", "e2e4", "f4", nullptr, false},
    };
    for (const TCase& t : cases) {
        TSearchSetup s;
        s.SetUpFen(t.m_sFen, std::strstr(t.m_sFen, " w ") ? 13 : 12);
        if (t.m_sBlocked)
            s.root.m_cFields[Field(t.m_sBlocked)] |= FIGURE_BLOCKED;
        TChessboard* node = PlayLine(s, {t.m_sMove});
        ASSERT_NE(node, nullptr) << t.m_sFen;
        if (t.m_sBlockedAfter)
            node->m_cFields[Field(t.m_sBlockedAfter)] |= FIGURE_BLOCKED;
        // Without blocked pawns the moves of the side to move hold an en-passant capture exactly
        // when the guard says no (the move generators give a blocked pawn no moves).
        TMove moves[MAX_MOVES];
        const int count = node->IsWhiteToMove() ? node->GenerateAllWhiteMoves(moves) : node->GenerateAllBlackMoves(moves);
        bool bEnPassant = false;
        for (int i = 0; i < count; ++i)
            bEnPassant |= FileOf(moves[i].m_cFrom) != FileOf(moves[i].m_cTo) && node->m_cFields[moves[i].m_cTo] == 0 &&
                          (IsWhitePawnFigure(node->m_cFields[moves[i].m_cFrom]) || IsBlackPawnFigure(node->m_cFields[moves[i].m_cFrom]));
        if (!t.m_sBlocked && !t.m_sBlockedAfter) {
            EXPECT_EQ(bEnPassant, !t.m_bAllowed) << t.m_sFen << " " << t.m_sMove;
        }
        EXPECT_EQ(node->MayUseTemporaryRegister(), t.m_bAllowed) << t.m_sFen << " " << t.m_sMove;
        EXPECT_EQ(node->MayStoreInTemporaryRegister(), t.m_bAllowed) << t.m_sFen << " " << t.m_sMove;
    }
}

// The blocked pawn on e5 mates by taking en passant (exd6 opens the fifth rank to the rook on
// h5): the same fields without the double step are no mate in one, so they may not be stored.
TEST(RegisterGuard, BlockedPawnTakesEnPassantToMate)
{
    TSearchSetup s;
    s.SetUpFen("2N5/3p4/8/k3P2R/2B5/1K6/8/8 b - - 0 1", 12);
    s.root.m_cFields[Field("e5")] |= FIGURE_BLOCKED;
    TChessboard* node = PlayLine(s, {"d7d5"});
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->HasWhiteMateInOne());
    EXPECT_FALSE(node->MayUseTemporaryRegister());
    EXPECT_FALSE(node->MayStoreInTemporaryRegister());

    TSearchSetup same;
    same.SetUpFen("2N5/8/8/k2pP2R/2B5/1K6/8/8 w - - 0 1", 11);
    same.root.m_cFields[Field("e5")] |= FIGURE_BLOCKED;
    EXPECT_FALSE(same.root.HasWhiteMateInOne());
}

TEST(RegisterGuard, CastlingRightsOfTheLine)
{
    struct TCase {
        std::vector<const char*> m_vMoves;
        bool m_bAllowed;
    };
    const TCase cases[] = {
        {{"e2e3", "a7a6", "e3e4", "a6a5"}, true},
        {{"h1h2", "a7a6", "h2h1", "a6a5"}, false}, // the rook came back: no castling, fields say castling
        {{"e1f1", "a7a6", "f1e1", "a6a5"}, false}, // the king came back
        {{"h1g1", "a7a6"}, true},                  // the rook is off h1: the fields show no castling
        {{"e2e3", "e8d8", "e3e4", "d8e8"}, false}, // Black's king came back to e8
    };
    for (const TCase& t : cases) {
        TSearchSetup s;
        s.SetUpFen("r3k2r/p7/8/8/8/8/4P3/R3K2R w KQkq - 0 1", 15);
        TChessboard* node = PlayLine(s, t.m_vMoves);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->IsUnambiguousForRegister(), t.m_bAllowed) << t.m_vMoves[0];
        EXPECT_EQ(node->MayUseTemporaryRegister(), t.m_bAllowed) << t.m_vMoves[0];
    }
}

TEST(RegisterGuard, CastlingRightsNeedTheKingOnItsFieldNow)
{
    // A king that stepped off its field and stays off has no rights, though no move of the line
    // went to that field.
    struct TCase {
        std::vector<const char*> m_vMoves;
        uint8_t m_cWhite, m_cBlack;
    };
    const TCase cases[] = {
        {{"e2e3", "a7a6"}, 3, 3},
        {{"e2e3", "e8d8"}, 3, 0},
        {{"e1d1", "a7a6"}, 0, 3},
        {{"e1d1", "e8f8", "d1e1", "f8e8"}, 0, 0}, // back on their fields: gone all the same
        {{"h1g1", "h8g8"}, 2, 2},
    };
    for (const TCase& t : cases) {
        TSearchSetup s;
        s.SetUpFen("r3k2r/p7/8/8/8/8/4P3/R3K2R w KQkq - 0 1", 15);
        const TChessboard* node = PlayLine(s, t.m_vMoves);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetWhiteCastlingRights(), t.m_cWhite) << t.m_vMoves[1];
        EXPECT_EQ(node->GetBlackCastlingRights(), t.m_cBlack) << t.m_vMoves[1];
    }
}

TEST(MateInFive, MatesAndStores)
{
    struct TCase {
        const char* m_sFen;
        bool m_bMate;
        uint16_t m_shStoredMate;   // 0 none
        uint16_t m_shStoredNoMate; // 0 none
    };
    const TCase cases[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", true, 3, 0},        // Ra8 mates at once
        {"7k/8/6K1/8/8/8/8/1R6 w - - 0 1", true, 3, 0},           // Rb8 mates at once
        {"7k/8/5K2/8/8/8/8/1R6 w - - 0 1", true, 3, 0},           // Kg6 Kg8 Rb8: three plies
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", false, 0, 3},           // bare kings
        {"r3k3/8/8/8/8/8/8/4K2R w - - 0 1", false, 0, 3},         // no forced mate
    };
    for (const TCase& t : cases) {
        TSearchSetup s;
        s.SetUpFen(t.m_sFen, 11);
        TChessboard* copy = s.root.CopyToNextSlot();
        copy->m_pPrevious = s.root.m_pPrevious;
        copy->m_shPliesLeft = 9;
        EXPECT_EQ(copy->HasWhiteMateInFive(), t.m_bMate) << t.m_sFen;
        uint16_t mate = 0, noMate = 0;
        const bool bItem = s.problem.Solving().m_TemporaryRegister.FindMainTableItem(s.root, mate, noMate);
        EXPECT_EQ(bItem, t.m_shStoredMate != 0 || t.m_shStoredNoMate != 0) << t.m_sFen;
        EXPECT_EQ(mate, t.m_shStoredMate) << t.m_sFen;
        EXPECT_EQ(noMate, t.m_shStoredNoMate) << t.m_sFen;
        // Asked again, the register answers.
        if (bItem) {
            EXPECT_EQ(copy->HasWhiteMateInFive(), t.m_bMate) << t.m_sFen;
        }
    }
}

// The ply-3 screen: exd6 e.p. is a capture; it takes d5 off the rook's file, and d6 now stands
// between the rook and the king. Without the rook the quiet capture does not pass.
TEST(MateInFive, EnPassantCaptureIsScreenedAsACapture)
{
    const struct {
        const char* m_sFen;
        bool m_bPasses;
    } cases[] = {
        {"3k4/8/8/3pP3/8/8/8/3R3K w - d6", true},
        {"3k4/8/8/3pP3/8/8/8/R6K w - d6", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_sFen);
        TSearchSetup s;
        s.SetUpFen(c.m_sFen, 9);
        TChessboard* after = s.White(s.root, "e5d6");
        ASSERT_TRUE(after);
        ASSERT_EQ(after->m_cFields[Field("d5")], 0);
        ASSERT_EQ(after->m_cBlackKingCheck, -1);
        EXPECT_EQ(probes::PassesForcingScreen(s.root, *after, TMove{Field("e5"), Field("d6"), 0, 0}), c.m_bPasses);
    }
}

TEST(MateInFive, NineRootPliesNeverUseTheRegister)
{
    TSearchSetup s;
    s.SetUpFen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 9);
    EXPECT_TRUE(s.root.HasWhiteMateInFive());
    uint16_t mate = 0, noMate = 0;
    EXPECT_FALSE(s.problem.Solving().m_TemporaryRegister.FindMainTableItem(s.root, mate, noMate));
}

// A probe's true is a proof: on random positions every mate the probes claim within five plies
// is a mate of the exhaustive search.
TEST(SelectiveProbes, ClaimedMatesAreMatesOfTheExhaustiveSearch)
{
    int claimed = 0;
    for (auto& board : MakeRandomRootBoards(150, 2611, 5)) {
        if (board->m_cBlackKingCheck != -1)
            continue;
        const TBrutePosition brute = BruteFrom(*board);
        const bool bFive = board->HasWhiteMateInFive();
        const bool bSelective = board->HasWhiteMateInThreeSelective();
        const bool bForcing = board->m_cWhiteKingCheck == -1 && board->HasWhiteMateInThreeByForcingMoves();
        const bool bOpening = board->HasWhiteMateInOneOrAfterOpeningCapture();
        board->m_shPliesLeft = 3;
        const bool bSingle = board->HasWhiteMateInTwoBySingleReplyCheck();
        board->m_shPliesLeft = 5;
        if (!(bFive || bSelective || bForcing || bOpening || bSingle))
            continue;
        ++claimed;
        const bool bMate5 = BruteWhiteMates(brute, 5);
        EXPECT_TRUE(bMate5) << BoardText(*board);
        if (bSingle) {
            EXPECT_TRUE(BruteWhiteMates(brute, 3)) << BoardText(*board);
        }
    }
    EXPECT_GT(claimed, 10);
}
