// The small mate searches with register, the short mate searches of the doubt test, the twin of
// the last-ply scan, the move routines of the per-field mini searches and the long-line forms of
// the search that reports its move: every "mate" they claim is one, every short mate they must
// see they see.
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "common/board_setup.h"
#include "search/engine_control.h"
#include "search/node/search_internal.h"
#include "search_setup.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

#ifdef NDEBUG
constexpr int RANDOM_POSITIONS = 300;
#else
constexpr int RANDOM_POSITIONS = 100;
#endif

struct SmallMateSearchesTest : ::testing::Test, TSearchSetup {
    // The random board as the root, White to move, with `plies` left in a task of `atRoot`.
    bool SetUpRandom(const TChessboard& source, uint16_t plies, uint16_t atRoot)
    {
        if (source.m_cBlackKingCheck != -1)
            return false;
        std::memcpy(root.m_cFields, source.m_cFields, 64);
        for (uint8_t& code : root.m_cFields)
            code &= static_cast<uint8_t>(~FIGURE_BLOCKED);
        root.m_LastMove = TMove{0, 0, 0, 0};
        root.m_pPrevious = nullptr;
        root.m_nSpecialHeuristics = 0;
        root.m_nHeuristicParams = 0;
        if (!root.TryRecountAndValidate(true) || root.m_cBlackKingCheck != -1)
            return false;
        root.m_shPliesAtRoot = atRoot;
        root.m_shPliesLeft = plies;
        context.m_Pass.m_pRootBoard = &root;
        return true;
    }
    // The exhaustive answer: FindMate within the plies, with no register in play.
    bool Oracle(uint16_t plies)
    {
        const uint16_t atRoot = root.m_shPliesAtRoot, left = root.m_shPliesLeft;
        root.m_shPliesAtRoot = root.m_shPliesLeft = plies;
        ClearRegister();
        const bool bMate = FindMate(&root, false) == RESULT_MATE;
        root.m_shPliesAtRoot = atRoot;
        root.m_shPliesLeft = left;
        ClearRegister();
        return bMate;
    }
    // The kept first move leads to a mate within plies - 1 against every reply (or mates).
    bool KeptMoveMates(uint16_t plies)
    {
        TChessboard* after = root.CopyToNextSlot();
        TMove m = context.m_Analysis.m_MatingMove;
        if (!after->MakeWhiteMove(m))
            return false;
        return BruteMatedAfterWhite(BruteAfter(BruteFrom(root), TBruteMove{m.m_cFrom, m.m_cTo, m.m_cPromotion & FIGURE_TYPE_MASK}),
                                    plies - 1);
    }
    static bool BruteMatedAfterWhite(const TBrutePosition& a, int pliesLeft)
    {
        const std::vector<TBruteMove> replies = BruteMoves(a, true);
        if (replies.empty())
            return BruteBlackInCheck(a);
        if (pliesLeft < 2)
            return false;
        for (const TBruteMove& r : replies)
            if (!BruteWhiteMates(BruteAfter(a, r), pliesLeft - 1))
                return false;
        return true;
    }
};

} // namespace

TEST_F(SmallMateSearchesTest, WhiteSearchesAgreeWithFindMateOnRandomPositions)
{
    // Each search against the exhaustive FindMate: the mate-in-two searches are exhaustive for a
    // mate in two; the wider ones may find longer mates, never false ones; every kept first move
    // mates.
    int mates = 0, noMates = 0, inTwo = 0, deeper = 0;
    for (const auto& board : MakeRandomBoards(3 * RANDOM_POSITIONS, 91)) {
        if (!SetUpRandom(*board, 5, 11))
            continue;
        const bool bInTwo = Oracle(3);
        const bool bInThree = bInTwo || Oracle(5);
        (bInThree ? mates : noMates) += 1;
        inTwo += bInTwo;
        // What a search left in the register is as true as its answer.
        auto storedTruly = [&] {
            return (Register().IsMate(3, root, 0, 0) != TEMPREG_NO_MATE || !bInTwo) &&
                   (Register().IsMate(5, root, 0, 0) != TEMPREG_MATE || bInThree);
        };

        ClearRegister();
        ASSERT_EQ(root.HasWhiteMateInTwoWithRegister(), bInTwo) << mates + noMates;
        ASSERT_TRUE(!bInTwo || KeptMoveMates(3));
        // Its verdict is stored as mate or no mate within 3.
        EXPECT_EQ(Register().IsMate(3, root, 0, 0), bInTwo ? TEMPREG_MATE : TEMPREG_NO_MATE);

        ClearRegister();
        const bool bByCheck = root.HasWhiteMateInTwoOrThreeByCheckWithRegister();
        ASSERT_TRUE(!bByCheck || bInThree);
        ASSERT_TRUE(!bInTwo || bByCheck);
        ASSERT_TRUE(!bByCheck || KeptMoveMates(5));
        ASSERT_TRUE(storedTruly());

        ClearRegister();
        const bool bMini = FindMateMiniSearch(&root);
        ASSERT_TRUE(!bMini || bInThree) << "false mate";
        ASSERT_TRUE(!bInTwo || bMini) << "a mate in two missed";
        ASSERT_TRUE(!bMini || KeptMoveMates(5));
        deeper += bMini && !bInTwo;
        ASSERT_TRUE(storedTruly());

        ClearRegister();
        const bool bForced = FindMatingMoveOrForcedCheck(&root);
        ASSERT_TRUE(!bForced || bInTwo) << "forcing checks mate within three plies";
        ASSERT_TRUE(!root.HasWhiteMateInOne() || bForced);

        ClearRegister();
        for (const int8_t found : {root.FindShortMateForHeuristicTest(), root.FindShortMateForHeuristicTestSingleReply()})
            ASSERT_TRUE(found != 1 || bInTwo);
        const int8_t withCheck = root.FindShortMateForHeuristicTestWithCheck();
        ASSERT_TRUE(withCheck != 1 || bInThree);
        // Without blocked figures every quiet reply is tolerated, so a mate in two always shows.
        ASSERT_TRUE(storedTruly());
        ASSERT_TRUE(!bInTwo || root.FindShortMateForHeuristicTest() == 1);
    }
    EXPECT_GT(mates, RANDOM_POSITIONS / 15);
    EXPECT_GT(noMates, RANDOM_POSITIONS / 15);
    EXPECT_GT(inTwo, 3);
    EXPECT_GT(deeper, 0);
}

TEST_F(SmallMateSearchesTest, MateTableAgreesWithTheOracle)
{
    // The table's mates in two are found by every search that must see them; its "no mate"
    // lines (within the plies searched) are never called mates.
    int checked = 0;
    for (const TTableLine& line : ReadMateTable()) {
        if (line.m_nMoves > 4)
            continue;
        SetUpFen(line.m_sFen, 11);
        const uint16_t plies = static_cast<uint16_t>(std::min(2 * line.m_nMoves - 1, 7));
        root.m_shPliesLeft = plies;
        const bool bMateWithin = line.m_bMate; // mate in exactly n, or none within n
        ClearRegister();
        const bool bMini = FindMateMiniSearch(&root);
        EXPECT_TRUE(bMateWithin || !bMini) << line.m_sFen;
        EXPECT_TRUE(!bMateWithin || line.m_nMoves > 2 || bMini) << line.m_sFen;
        EXPECT_TRUE(!bMini || KeptMoveMates(plies)) << line.m_sFen;
        ClearRegister();
        const bool bTwo = root.HasWhiteMateInTwoWithRegister();
        EXPECT_EQ(bTwo, line.m_bMate && line.m_nMoves <= 2) << line.m_sFen;
        ClearRegister();
        const bool bByCheck = root.HasWhiteMateInTwoOrThreeByCheckWithRegister();
        EXPECT_TRUE(bMateWithin || !bByCheck) << line.m_sFen;
        ClearRegister();
        EXPECT_TRUE(bMateWithin || root.FindShortMateForHeuristicTestWithCheck() != 1) << line.m_sFen;
        ++checked;
    }
    EXPECT_GT(checked, 40);
}

TEST_F(SmallMateSearchesTest, BlackRepliesKnownMatesAgreeWithTheOracle)
{
    // After each White move: 1 means every reply is mated within the plies left, 0 that the
    // move does not mate (here only stalemate or a hopeless position can say so).
    int ones = 0, tried = 0;
    for (const auto& board : MakeRandomBoards(RANDOM_POSITIONS / 3, 17)) {
        if (!SetUpRandom(*board, 5, 11))
            continue;
        TMove moves[MAX_MOVES];
        const uint8_t count = root.GenerateAllWhiteMoves(moves);
        for (uint8_t i = 0; i < count; ++i) {
            TChessboard* after = root.CopyToNextSlot();
            TMove m = moves[i];
            if (!after->MakeWhiteMove(m))
                continue;
            ClearRegister();
            const int8_t known = after->IsMateKnownAfterEveryBlackReply(0);
            if (known == -1)
                continue;
            const bool bMates = BruteMatedAfterWhite(
                BruteAfter(BruteFrom(root), TBruteMove{moves[i].m_cFrom, moves[i].m_cTo, moves[i].m_cPromotion & FIGURE_TYPE_MASK}), 4);
            ASSERT_EQ(known == 1, bMates) << tried;
            ones += known == 1;
            ++tried;
        }
    }
    // The debug build draws a third of the positions, among which none mates after every reply:
    // there the agreement alone is checked.
#ifdef NDEBUG
    EXPECT_GT(ones, 3);
#endif
    EXPECT_GT(tried, 10);
}

TEST_F(SmallMateSearchesTest, BlackWithoutLegalMove)
{
    // No legal Black move: mate gives 1, stalemate 0.
    SetUpFen("k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", 10);
    EXPECT_EQ(root.IsMateKnownAfterEveryBlackReply(0), 1);
    SetUpFen("k7/8/1Q6/8/8/8/8/K7 b - - 0 1", 10);
    EXPECT_EQ(root.IsMateKnownAfterEveryBlackReply(0), 0);
    // A reply that the register lists as no mate settles the answer at once.
    SetUpFen("k7/8/2K5/8/8/8/8/1R6 b - - 0 1", 12);
    const int8_t open = root.IsMateKnownAfterEveryBlackReply(0);
    TChessboard* a7 = Black(root, "a8a7");
    ASSERT_NE(a7, nullptr);
    Register().Insert(11, *a7, false);
    EXPECT_EQ(root.IsMateKnownAfterEveryBlackReply(0), 0);
    EXPECT_NE(open, 0);
}

TEST_F(SmallMateSearchesTest, DepthsStayWithinThePliesLeft)
{
    // A mate in two and no mate in one: with a single ply left no search may find it.
    SetUpFen("k7/5P2/4R3/8/8/8/2Q5/4K2R w K - 0 1", 11);
    root.m_shPliesLeft = 1;
    EXPECT_FALSE(root.HasWhiteMateInTwoWithRegister());
    EXPECT_FALSE(root.HasWhiteMateInTwoOrThreeByCheckWithRegister());
    EXPECT_FALSE(FindMateMiniSearch(&root));
    EXPECT_FALSE(FindMatingMoveOrForcedCheck(&root));
    EXPECT_EQ(root.FindShortMateForHeuristicTest(), 0);
    // A register entry of a mate within five plies says nothing about a board with three left.
    SetUpFen("8/8/3B2K1/5Q2/8/8/1k6/8 w - - 0 1", 11);
    root.m_shPliesLeft = 3;
    Register().Insert(5, root, true);
    EXPECT_NE(root.FindShortMateForHeuristicTestWithCheck(), 1);
    root.m_shPliesLeft = 5;
    EXPECT_EQ(root.FindShortMateForHeuristicTestWithCheck(), 1);
}

TEST_F(SmallMateSearchesTest, StoresOnlyWhatASearchMayStore)
{
    struct TCase {
        const char* what;
        void (*arrange)(TSearchSetup&);
    };
    const TCase cases[] = {
        {"stop of all threads", [](TSearchSetup& s) { ASSERT_TRUE(RaiseEngineState(&s.problem, SCHEDULER_STOP, -1)); }},
        {"paused out", [](TSearchSetup& s) { s.context.m_Control.m_cThreadControl = 2; }},
        {"stopped by its level", [](TSearchSetup& s) { s.context.m_Control.m_cSchedulerStopCount = 1; }},
    };
    for (const TCase& c : cases) {
        for (const bool bMate : {true, false}) {
            SetUpFen(bMate ? "8/8/8/8/8/8/R7/k1K5 w - - 0 1" : "k7/8/1K6/8/8/8/6B1/8 w - - 0 1", 11);
            ClearRegister();
            root.m_shPliesLeft = 5;
            c.arrange(*this);
            EXPECT_EQ(root.HasWhiteMateInTwoWithRegister(), bMate) << c.what;
            EXPECT_EQ(FindMateMiniSearch(&root), bMate) << c.what;
            EXPECT_EQ(root.HasWhiteMateInTwoOrThreeByCheckWithRegister(), bMate) << c.what;
            ResetEngineStateForSolve(&problem);
            context.m_Control.m_cThreadControl = 0;
            context.m_Control.m_cSchedulerStopCount = 0;
            EXPECT_EQ(Register().IsMate(3, root, 0, 0), TEMPREG_NO_ENTRY) << c.what << " " << bMate;
        }
    }
    // An open en-passant capture: the fields do not tell the whole position.
    SetUpFen("k7/8/1K6/3pP3/8/8/8/7R w - d6 0 1", 11);
    TChessboard before{true};
    root.m_pPrevious = &before;
    root.m_shPliesLeft = 5;
    ASSERT_FALSE(root.IsUnambiguousForRegister());
    EXPECT_TRUE(root.HasWhiteMateInTwoWithRegister());
    EXPECT_TRUE(FindMateMiniSearch(&root));
    EXPECT_EQ(Register().IsMate(3, root, 0, 0), TEMPREG_NO_ENTRY);
    root.m_pPrevious = nullptr;
    // A short task stores nothing either; a long one does.
    SetUpFen("k7/8/1K6/8/8/8/6B1/8 w - - 0 1", 9);
    root.m_shPliesLeft = 5;
    EXPECT_FALSE(FindMateMiniSearch(&root));
    EXPECT_EQ(Register().IsMate(3, root, 0, 0), TEMPREG_NO_ENTRY);
    root.m_shPliesAtRoot = 11;
    EXPECT_FALSE(FindMateMiniSearch(&root));
    EXPECT_EQ(Register().IsMate(3, root, 0, 0), TEMPREG_NO_MATE);
}

TEST_F(SmallMateSearchesTest, MiniSearchStoresDeepMatesAsDeep)
{
    // A mate against every reply at once is stored within 3 plies; one that needs White's
    // second move within 9, whatever the plies left.
    SetUpFen("k7/8/1K6/8/8/8/8/7R w - - 0 1", 11);
    root.m_shPliesLeft = 9;
    ASSERT_TRUE(FindMateMiniSearch(&root));
    EXPECT_EQ(Register().IsMate(3, root, 0, 0), TEMPREG_MATE);
    ClearRegister();
    int deep = 0;
    for (const TTableLine& line : ReadMateTable()) {
        if (!line.m_bMate || line.m_nMoves != 3)
            continue;
        SetUpFen(line.m_sFen, 11);
        root.m_shPliesLeft = 5;
        ClearRegister();
        if (!FindMateMiniSearch(&root))
            continue;
        EXPECT_EQ(Register().IsMate(3, root, 0, 0), TEMPREG_NO_ENTRY) << line.m_sFen;
        EXPECT_NE(Register().IsMate(8, root, 0, 0), TEMPREG_MATE) << line.m_sFen;
        EXPECT_EQ(Register().IsMate(9, root, 0, 0), TEMPREG_MATE) << line.m_sFen;
        ++deep;
    }
    EXPECT_GT(deep, 0);
}

TEST_F(SmallMateSearchesTest, MiniSearchPursuesCapturesThatAimThroughAWhiteFigure)
{
    // The mate needs a quiet capture by a line figure that then aims at the black king through
    // one of White's own figures, whose move will uncover it.
    for (const char* fen : {"5R1b/8/8/Q6B/4p3/6k1/3B4/RK6 w - - 0 1", "N7/NB6/1N6/3q4/K1R5/1R4p1/4p2n/k7 w - - 0 1"}) {
        SetUpFen(fen, 11);
        root.m_shPliesLeft = 5;
        ASSERT_TRUE(Oracle(5)) << fen;
        ClearRegister();
        EXPECT_TRUE(FindMateMiniSearch(&root)) << fen;
        EXPECT_TRUE(KeptMoveMates(5)) << fen;
    }
}

TEST_F(SmallMateSearchesTest, NoMateUnderTheSingleQueenMateIsNotStored)
{
    // Only king moves mate in two here (1.Kb6 or 1.Kc7). The single-queen mate refuses the king's
    // moves from its fields, so the search finds nothing, and that is no proof of "no mate".
    SetUpFen("k7/8/2K5/8/8/8/8/7R w - - 0 1", 11);
    root.m_shPliesLeft = 5;
    ClearRegister();
    ASSERT_TRUE(root.HasWhiteMateInTwoWithRegister());
    ClearRegister();
    root.m_nSpecialHeuristics |= SH_SINGLEQUEENMATE;
    context.m_Heuristics.m_SingleQueenMateWhiteFields.Add(Field("c6"));
    EXPECT_FALSE(root.HasWhiteMateInTwoWithRegister());
    EXPECT_FALSE(FindMateMiniSearch(&root));
    EXPECT_EQ(Register().IsMate(3, root, 0, 0), TEMPREG_NO_ENTRY);
    context.m_Heuristics.m_SingleQueenMateWhiteFields.Clear();
    root.m_nSpecialHeuristics &= ~SH_SINGLEQUEENMATE;
}

TEST_F(SmallMateSearchesTest, ForcedCheckTwinStoresNothing)
{
    // O-O mates along the f-file: the twin finds it and leaves m_MatingMove alone.
    SetUpFen("4rkr1/4p1p1/8/8/8/8/8/4K2R w K - 0 1", 3);
    context.m_Analysis.m_MatingMove = TMove{1, 2, 0, 0};
    EXPECT_TRUE(FindMatingMoveOrForcedCheck(&root));
    EXPECT_EQ(context.m_Analysis.m_MatingMove.m_cFrom, 1);
    EXPECT_EQ(context.m_Analysis.m_MatingMove.m_cTo, 2);
}

TEST_F(SmallMateSearchesTest, ForcedCheckTwinTakesCapturesThatAimThroughAWhiteFigure)
{
    // Rxa8 aims at the black king through White's own bishop: every pawn move then allows a
    // discovered mate by the bishop. A black rook in the bishop's place is held by nothing: it
    // can take on a8.
    SetUpFen("n4B1k/6pp/5N2/8/8/8/2K5/R7 w - - 0 1", 3);
    ASSERT_TRUE(Oracle(3));
    EXPECT_TRUE(FindMatingMoveOrForcedCheck(&root));
    SetUpFen("n4r1k/6pp/5N2/8/8/8/2K5/R7 w - - 0 1", 3);
    EXPECT_FALSE(FindMatingMoveOrForcedCheck(&root));
}

TEST_F(SmallMateSearchesTest, QueenPromotionsAndEscapes)
{
    struct TCase {
        const char* fen;
        bool bOne; // mate in one or a safe queen promotion
        const char* why;
    };
    const TCase cases[] = {
        {"8/4P3/8/8/8/k7/8/K7 w - - 0 1", true, "e8=Q far from the king, nobody takes it"},
        {"3r4/4P3/8/8/8/k7/8/K7 w - - 0 1", true, "exd8=Q takes the rook"},
        {"r7/4P3/8/8/8/k7/8/K7 w - - 0 1", false, "the rook takes on e8"},
        {"5k2/6P1/8/8/8/8/8/K7 w - - 0 1", false, "g8=Q+ next to the king, unguarded"},
        {"5k2/6PB/8/8/8/8/8/K7 w - - 0 1", true, "g8=Q+ next to the king, guarded by the bishop"},
    };
    for (const TCase& c : cases) {
        SetUpFen(c.fen, 3);
        root.m_shPliesLeft = 1;
        EXPECT_EQ(root.HasWhiteMateInOneOrSafeQueenPromotion(), c.bOne) << c.why;
        EXPECT_EQ(root.HasWhiteMateInTwoOrSafeQueenPromotion(), c.bOne) << "one ply: no look further; " << c.why;
    }
    // With three plies a move that forces a safe promotion against every reply counts.
    SetUpFen("8/8/4P3/8/8/k7/8/K7 w - - 0 1", 3);
    EXPECT_FALSE(root.HasWhiteMateInOneOrSafeQueenPromotion());
    EXPECT_TRUE(root.HasWhiteMateInTwoOrSafeQueenPromotion());
    root.m_shPliesLeft = 1;
    EXPECT_FALSE(root.HasWhiteMateInTwoOrSafeQueenPromotion());

    // The excluded move is never considered: a8-a7 is Black's only move.
    SetUpFen("k7/8/2K5/8/8/8/8/1R6 b - - 0 1", 4);
    EXPECT_FALSE(root.HasBlackEscapeOtherThanMove(Field("a8") * 256 + Field("a7")));
}

TEST_F(SmallMateSearchesTest, BlockedFigureRelease)
{
    // A black bishop listed on one field, found on d4 after its move from c5 (nothing taken).
    struct TCase {
        const char* fen;
        uint8_t current; // 0xFF gone
        const char* listed;
        bool bReleased;
        const char* why;
    };
    const TCase cases[] = {
        {"k7/8/8/8/8/8/8/K7 w - - 0 1", 0xFF, "c5", false, "the only listed figure is gone"},
        {"k7/8/8/8/3b4/8/8/K7 w - - 0 1", Field("d4"), "c5", false, "one step aside, nothing taken, no check"},
        {"k7/8/8/8/3b4/8/8/K7 w - - 0 1", Field("d4"), "a7", true, "three fields away and White cannot take it"},
        {"k7/8/8/8/3b4/8/8/K2R4 w - - 0 1", Field("d4"), "a7", false, "three fields away, but the rook takes it safely"},
    };
    TChessboard before{true};
    for (const TCase& c : cases) {
        SetUpFen(c.fen, 11);
        std::memset(before.m_cFields, 0, 64);
        root.m_pPrevious = &before;
        root.m_LastMove = TMove{Field("c5"), Field("d4"), 0, 0};
        context.m_Heuristics.m_cBlockedFigureCount = 1;
        context.m_Heuristics.m_cBlockedFigureFields[0] = Field(c.listed);
        root.m_cBlockedFigures[0] = c.current;
        EXPECT_EQ(root.IsBlockedFigureReleased(0), c.bReleased) << c.why;
        root.m_cBlockedFigures[0] = 0xFF;
        context.m_Heuristics.m_cBlockedFigureCount = 0;
        root.m_pPrevious = nullptr;
    }
    // Eight men or more: never a recapture into a known mate.
    SetUpFen("k7/pp6/8/8/8/8/PP6/KQ1r4 w - - 0 1", 11);
    root.m_pPrevious = &before;
    root.m_LastMove = TMove{Field("d8"), Field("d1"), 0, 0};
    EXPECT_FALSE(root.CanRecaptureIntoKnownMate());
    root.m_pPrevious = nullptr;
}

namespace {

// The board's bytes, to see that a test that moves figures in place puts them all back.
struct TBoardBytes {
    uint8_t m_cBytes[sizeof(TChessboard)];
    explicit TBoardBytes(const TChessboard& board) { std::memcpy(m_cBytes, static_cast<const void*>(&board), sizeof m_cBytes); }
    bool Same(const TChessboard& board) const
    {
        return std::memcmp(m_cBytes, static_cast<const void*>(&board), sizeof m_cBytes) == 0;
    }
};

} // namespace

TEST_F(SmallMateSearchesTest, WhiteKingPlacement)
{
    // Black: Kh8 and a rook on d4 that the d5 pawn keeps off the 8th rank. With the White king on
    // g6, Kg8 is Black's only king move and Ra8 mates; the rook's Rg4+ is not met.
    const char* fen = "7k/8/8/3P4/3r4/8/8/R1K5 b - - 0 1";
    const uint8_t g6[2] = {6, 5};
    TSeaSnakeRecord pendulum;
    pendulum.Clear();
    pendulum.m_cSeaSnakePendulumField2 = Field("d4");
    pendulum.m_cFigure = BLACK_ROOK;
    struct TCase {
        const char* fen;
        uint8_t file, rank;
        bool bPendulum;
        bool bMet;
        const char* why;
    };
    const TCase cases[] = {
        {fen, g6[0], g6[1], true, true, "the pendulum rook is skipped, Kg8 is met by Ra8#"},
        {fen, g6[0], g6[1], false, false, "the rook checks from g4"},
        {fen, 2, 0, true, false, "the king stays on c1: Kg8 and Kg7 are free"},
        {"7k/8/6B1/3P4/3r4/8/8/R1K5 b - - 0 1", g6[0], g6[1], true, true, "the king takes the place of its own bishop"},
        {"7k/8/6n1/3P4/3r4/8/8/R1K5 b - - 0 1", g6[0], g6[1], true, true, "the black knight on g6 is taken off"},
    };
    for (const TCase& c : cases) {
        for (uint16_t plies : {uint16_t(10), uint16_t(11)}) {
            SetUpFen(c.fen, plies);
            const TBoardBytes before(root);
            TSeaSnakeRecord record = pendulum;
            TSmallFieldSet kingMoves;
            const bool bMet = root.TestWhiteKingPlacement(c.file, c.rank, c.bPendulum ? &record : nullptr, &kingMoves, 0,
                                                          nullptr);
            // With White to move the answer is the one after a White pass.
            EXPECT_EQ(bMet, c.bMet) << c.why << ", plies " << plies;
            EXPECT_TRUE(before.Same(root)) << c.why << ", plies " << plies;
            uint8_t flag = 0;
            EXPECT_FALSE(root.TestWhiteKingPlacement(c.file, c.rank, c.bPendulum ? &record : nullptr, &kingMoves, 2, &flag))
                << c.why;
            EXPECT_EQ(flag, c.bMet ? 1 : 0) << "the flag carries the answer: " << c.why;
            EXPECT_TRUE(before.Same(root)) << c.why;
        }
    }

    // The "met" answer is a chess truth: every Black move but the rook's is mated at once.
    SetUpFen("7k/8/6K1/3P4/3r4/8/8/R7 b - - 0 1", 10);
    const TBrutePosition placed = BruteFrom(root);
    int kingMovesMated = 0;
    for (const TBruteMove& m : BruteMoves(placed, true)) {
        if (m.m_nFrom == Field("d4"))
            continue;
        EXPECT_TRUE(BruteWhiteMates(BruteAfter(placed, m), 1));
        ++kingMovesMated;
    }
    EXPECT_EQ(kingMovesMated, 1);

    // The king takes the place of the knight that gave check: the check goes with it, and the
    // rook's moves are Black's moves again (not just the check replies).
    SetUpFen("7k/8/6N1/3P4/3r4/8/8/R1K5 b - - 0 1", 10);
    {
        const TBoardBytes before(root);
        TSeaSnakeRecord record = pendulum;
        EXPECT_TRUE(root.TestWhiteKingPlacement(g6[0], g6[1], &record, nullptr, 0, nullptr));
        EXPECT_FALSE(root.TestWhiteKingPlacement(g6[0], g6[1], nullptr, nullptr, 0, nullptr)) << "Rg4+ is not met";
        EXPECT_TRUE(before.Same(root));
    }

    // A move from a field the sea-snake analysis keeps ends the test with true, even where the
    // rook's check would fail later.
    SetUpFen("7k/8/8/3P4/3r4/8/8/n1K5 b - - 0 1", 10);
    context.m_SeaSnake.m_SeaSnakeMobileFigures.Clear();
    EXPECT_FALSE(root.TestWhiteKingPlacement(g6[0], g6[1], nullptr, nullptr, 0, nullptr));
    context.m_SeaSnake.m_SeaSnakeMobileFigures.Add(Field("a1"));
    const TBoardBytes before(root);
    EXPECT_TRUE(root.TestWhiteKingPlacement(g6[0], g6[1], nullptr, nullptr, 0, nullptr));
    EXPECT_TRUE(before.Same(root));
    context.m_SeaSnake.m_SeaSnakeMobileFigures.Clear();

    // Only the plain pawn's moves are passed over: the blocked a7 pawn's capture of the checking
    // knight, Black's one reply, is tried and leaves White nothing to mate with.
    SetUpFen("kn6/pp6/1N6/8/8/8/8/7K b - - 0 1", 10);
    EXPECT_TRUE(root.TestWhiteKingPlacement(6, 0, nullptr, nullptr, 0, nullptr));
    SetUpFen("kn6/xp6/1N6/8/8/8/8/7K b - - 0 1", 10);
    EXPECT_FALSE(root.TestWhiteKingPlacement(6, 0, nullptr, nullptr, 0, nullptr));
}

TEST_F(SmallMateSearchesTest, MovesInTheSetComeFirst)
{
    const TMove a{Field("e2"), Field("e4"), 0, 0}, b{Field("g1"), Field("f3"), 0, 0}, c{Field("d7"), Field("d8"), FIGURE_QUEEN, 0},
                d{Field("d7"), Field("d8"), FIGURE_KNIGHT, 0};
    std::set<TMove, MoveIdentityLess> set{b, c};
    // Flags and value bytes do not count: c with a mark bit and a value is still in the set.
    TMove marked = c;
    marked.m_cPromotion |= 0x80;
    marked.m_cValue = 7;
    TMove list[] = {a, d, marked, a, b, d};
    SortMovesInSetFirst(list, 6, set);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(set.count(list[i]) != 0, i < 2) << i;
    // Every move is still there once.
    int as = 0, ds = 0;
    for (const TMove& m : list) {
        as += AreMovesEqual(m, a);
        ds += m.m_cFrom == d.m_cFrom && m.m_cTo == d.m_cTo && (m.m_cPromotion & FIGURE_TYPE_MASK) == FIGURE_KNIGHT;
    }
    EXPECT_EQ(as, 2);
    EXPECT_EQ(ds, 2);
    // Many moves of one group, and none: no predicate that a sort could trip over.
    TMove many[200];
    for (int i = 0; i < 200; ++i)
        many[i] = i % 3 ? b : a;
    SortMovesInSetFirst(many, 200, set);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(AreMovesEqual(many[i], b), i < 133) << i;
    SortMovesInSetFirst(many, 0, set);
}

TEST_F(SmallMateSearchesTest, KnownMatesAfterRepliesCountWithinTheBudgetGiven)
{
    // Ka8 has the one move Ka7, after which the rook mates in three moves and not in two. The
    // register's entry of that mate answers a budget of five plies, also where fewer are left.
    SetUpFen("k7/8/2K5/8/8/8/8/1R6 b - - 0 1", 12);
    root.m_shPliesLeft = 6;
    TChessboard* a7 = Black(root, "a8a7");
    ASSERT_NE(a7, nullptr);
    ASSERT_FALSE(BruteWhiteMates(BruteFrom(*a7), 3));
    ASSERT_TRUE(BruteWhiteMates(BruteFrom(*a7), 5));
    Register().Insert(5, *a7, true);
    root.m_shPliesLeft = 4;
    EXPECT_EQ(root.IsMateKnownAfterEveryBlackReply(5), 1);
    // Within three plies the mate is not known (the mate-in-two test may keep its "no mate").
    EXPECT_NE(root.IsMateKnownAfterEveryBlackReply(3), 1);
    EXPECT_NE(root.IsMateKnownAfterEveryBlackReply(0), 1); // plies left - 1
}

TEST_F(SmallMateSearchesTest, KnownMatesAfterADoubleStepBesideAWhitePawn)
{
    // Black has only its pawn's two steps. After ...g5 White may take en passant: the register,
    // which keeps positions whose fields tell all, has a mate of those fields, which holds with
    // the capture added too, but its "no mate" may lack that capture. The budget of two plies
    // leaves the quick tests out.
    SetUpFen("5N1k/5Kp1/8/5P2/8/8/8/8 b - - 0 1", 12);
    root.m_shPliesLeft = 4;
    TChessboard* g6 = Black(root, "g7g6");
    ASSERT_NE(g6, nullptr);
    Register().Insert(1, *g6, true);
    TChessboard* g5 = Black(root, "g7g5");
    ASSERT_NE(g5, nullptr);
    ASSERT_FALSE(g5->IsUnambiguousForRegister());
    Register().Insert(1, *g5, true);
    EXPECT_EQ(root.IsMateKnownAfterEveryBlackReply(2), 1);
    ClearRegister();
    g6 = Black(root, "g7g6");
    Register().Insert(1, *g6, true);
    g5 = Black(root, "g7g5");
    Register().Insert(3, *g5, false);
    EXPECT_EQ(root.IsMateKnownAfterEveryBlackReply(2), -1);
}
