#include "board/special_heuristic_bits.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct SafeMode : ::testing::Test, TSearchSetup {
    bool Decide(const char* fen, uint16_t plies, uint32_t heuristics, bool bForce = false)
    {
        SetUpFen(fen, plies);
        root.m_nSpecialHeuristics = heuristics;
        return root.DecideSafeMode(bForce, nullptr);
    }
};

// Two knights and a pawn each side; no single black piece, no sweeping rook.
constexpr const char* QUIET = "4k3/4p3/8/8/8/8/4P3/1N2K1N1 w - - 0 1";

} // namespace

TEST_F(SafeMode, TooFewPliesOrAlreadyOnChangesNothing)
{
    for (uint16_t plies : {11, 12}) {
        SetUpFen(QUIET, plies);
        root.m_nSpecialHeuristics = SH_SEASNAKE;
        uint8_t before[sizeof(TChessboard)];
        std::memcpy(before, &root, sizeof(before));
        EXPECT_FALSE(root.DecideSafeMode(true, nullptr));
        EXPECT_EQ(problem.m_bSafeMode, 0);
        EXPECT_EQ(std::memcmp(before, &root, sizeof(before)), 0);
    }
    problem.m_bSafeMode = 1;
    EXPECT_FALSE(Decide(QUIET, 13, SH_SEASNAKE));
    EXPECT_EQ(problem.m_bSafeMode, 1);
}

TEST_F(SafeMode, SeaSnakeCase)
{
    EXPECT_TRUE(Decide(QUIET, 13, SH_SEASNAKE));
    EXPECT_EQ(problem.m_bSafeMode, 1);
    problem.m_bSafeMode = 0;
    // Forced without the heuristic: the same test.
    EXPECT_TRUE(Decide(QUIET, 15, 0, true));
    problem.m_bSafeMode = 0;

    // A black pawn that can step down with two black pawns above it gives Black tempo moves.
    EXPECT_FALSE(Decide("4k3/4p3/4p3/4p3/8/8/8/1N2K1N1 w - - 0 1", 13, SH_SEASNAKE));
    // Blocked below, or able to take a White figure: it does not count.
    EXPECT_TRUE(Decide("4k3/4p3/4p3/4p3/4N3/8/8/4K1N1 w - - 0 1", 13, SH_SEASNAKE));
    problem.m_bSafeMode = 0;
    // A White pawn on the file cuts the count.
    EXPECT_TRUE(Decide("4k3/4p3/4P3/4p3/8/8/8/1N2K1N1 w - - 0 1", 13, SH_SEASNAKE));
    problem.m_bSafeMode = 0;

    // Mobile figures of the pattern: no decision.
    SetUpFen(QUIET, 13);
    root.m_nSpecialHeuristics = SH_SEASNAKE;
    context.m_SeaSnake.m_SeaSnakeMobileFigures.Add(Field("e7"));
    EXPECT_FALSE(root.DecideSafeMode(false, nullptr));
    EXPECT_EQ(problem.m_bSafeMode, 0);
}

TEST_F(SafeMode, MaterialCases)
{
    // A single black bishop without pawns.
    EXPECT_TRUE(Decide("4k3/8/8/3b4/8/8/4P3/1N2K1N1 w - - 0 1", 13, 0));
    problem.m_bSafeMode = 0;
    // The same with a black pawn: not by this rule (and no mate in two).
    EXPECT_FALSE(Decide("4k3/4p3/8/3b4/8/8/4P3/1N2K1N1 w - - 0 1", 13, 0));
    // SH_SWEEPINGWHITEROOK.
    EXPECT_TRUE(Decide(QUIET, 13, SH_SWEEPINGWHITEROOK));
    problem.m_bSafeMode = 0;
    // White with one pawn and no piece: never.
    EXPECT_FALSE(Decide("4k3/8/8/3b4/8/8/4P3/4K3 w - - 0 1", 13, SH_SWEEPINGWHITEROOK));
    EXPECT_EQ(problem.m_bSafeMode, 0);
}

TEST_F(SafeMode, MateInTwoWithAFlightField)
{
    // Ra8 mates at once and the black king has a flight field (f7).
    EXPECT_TRUE(Decide("4k3/R7/4K3/8/8/8/8/8 w - - 0 1", 13, 0));
}

// Ignoring Black's checks can only add mates: every mate in two is found.
TEST_F(SafeMode, MateInTwoIgnoringChecksContainsEveryMateInTwo)
{
    int mates = 0;
    for (const auto& board : MakeRandomBoards(250, 9091u)) {
        if (board->m_cBlackKingCheck != -1)
            continue;
        std::memcpy(root.m_cFields, board->m_cFields, 64);
        root.TryRecountAndValidate(true);
        root.m_shPliesLeft = root.m_shPliesAtRoot = 3;
        root.m_LastMove = TMove{0, 0, 0, 0};
        const bool bMate = root.HasWhiteMateInTwoExhaustive();
        if (bMate) {
            ASSERT_TRUE(root.HasWhiteMateInTwoIgnoringBlackChecks());
            ++mates;
        }
    }
    EXPECT_GT(mates, 5);
}

// Black's useful moves against White's tempo moves, and the key White figure's idle partners.
TEST_F(SafeMode, MobilityAndKeyFigureCases)
{
    struct TCase {
        const char* fen;
        uint32_t heuristics;
        uint8_t keyField;
        bool bSwitchOn;
        const char* note;
    } cases[] = {
        {"7k/8/8/8/8/7p/7P/6NK w - - 0 1", 0, NO_FIELD, true, "one useful black move, the boxed White king has no tempo move"},
        {"4k3/8/8/8/8/8/PP6/KR6 w - - 0 1", 0, NO_FIELD, false, "three White figures with tempo moves"},
        {"4k3/8/8/8/8/8/PP6/KR6 w - - 0 1", SH_KEYWHITEFIGURE, 1, true, "besides the key rook nothing can wait"},
        {"4k3/8/8/8/8/8/PP6/KR5N w - - 0 1", SH_KEYWHITEFIGURE, 1, true, "one partner that can wait"},
        {"4k3/8/8/8/8/8/PP6/KR4NN w - - 0 1", SH_KEYWHITEFIGURE, 1, false, "two partners that can wait"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + ": " + c.note);
        problem.m_bSafeMode = 0;
        SetUpFen(c.fen, 13);
        root.m_nSpecialHeuristics = c.heuristics;
        context.m_Heuristics.m_cKeyWhiteFigureField = c.keyField;
        EXPECT_EQ(root.DecideSafeMode(false, nullptr), c.bSwitchOn);
        EXPECT_EQ(problem.m_bSafeMode, c.bSwitchOn ? 1 : 0);
        EXPECT_EQ(root.m_nSpecialHeuristics, c.heuristics) << "no heuristic changed";
    }
}

// Found by a random search and frozen: every black reply that does not check the White king
// allows a mate in one, so the test counts a mate in two that the checks refute.
TEST_F(SafeMode, BlackChecksCountAsAnswered)
{
    SetUpFen("8/7r/8/q6n/8/8/r7/k1K3Q1 w - - 0 1", 3);
    EXPECT_TRUE(root.HasWhiteMateInTwoIgnoringBlackChecks());
    EXPECT_FALSE(root.HasWhiteMateInTwoExhaustive());
}
