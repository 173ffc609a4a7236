// The sweeping-rook value: the pawn the rook takes at once, the field it heads for, and none.
#include "board/geometry.h"
#include "candidates/candidate_setup.h"
#include "board/special_heuristic_bits.h"

#include <algorithm>
#include <vector>

TEST_F(CandidateTest, SweepingRookValue)
{
    struct TCase {
        const char* m_sFen;
        int8_t m_cValue;
    };
    const TCase cases[] = {
        {"8/8/8/p6k/8/8/8/4K2Q w - - 0 1", 0},            // no White rook
        {"8/8/8/p6k/8/8/8/R3K3 w - - 0 1", -A5},          // the lone pawn on the rook's file, its rank clear
        {"8/8/8/8/8/8/8/R3K2k w - - 0 1", 0},             // no black pawn
        {"8/8/1p6/p6k/8/8/8/R3K3 w - - 0 1", B6},         // the a-pawn defended: the rook heads for b6 over b1
    };
    for (const TCase& t : cases) {
        Root(t.m_sFen, 15);
        root.m_nSpecialHeuristics |= SH_SWEEPINGWHITEROOK;
        EXPECT_EQ(root.GetSweepingRookValue(), t.m_cValue) << t.m_sFen;
    }
}

TEST_F(CandidateTest, SweepingRookBlockedPawnBlocksTheRankWalk)
{
    // A black bishop between the pawn and its king's file, defended: the pawn is swept only when
    // no black pawn race backs it.
    Root("8/8/8/p1b4k/8/8/8/R3K3 w - - 0 1", 15);
    EXPECT_EQ(root.GetSweepingRookValue(), -A5);
    // Undefended and alone between: swept as well.
    Root("8/8/8/p1n4k/8/8/8/R3K3 w - - 0 1", 15);
    EXPECT_EQ(root.GetSweepingRookValue(), -A5);
}

TEST_F(CandidateTest, SweepingRookListsTheFirstRookWithoutFigureLists)
{
    Root("8/8/8/p6k/8/8/8/R3K3 w - - 0 1", 15);
    root.m_bWhiteFigureListsValid = 0;
    root.m_cWhiteRooks[0] = NO_FIELD;
    EXPECT_EQ(root.GetSweepingRookValue(), -A5);
    EXPECT_EQ(root.m_cWhiteRooks[0], A1);
    // A marked rook code is found as the rook all the same.
    Root("8/8/8/p6k/8/8/8/R3K3 w - - 0 1", 15);
    root.m_bWhiteFigureListsValid = 0;
    root.m_cWhiteRooks[0] = NO_FIELD;
    root.m_cFields[A1] = WHITE_ROOK | FIGURE_BLOCKED;
    EXPECT_EQ(root.GetSweepingRookValue(), -A5);
    EXPECT_EQ(root.m_cWhiteRooks[0], A1);
}

TEST_F(CandidateTest, BlackReachesFieldWithoutMate)
{
    // Kg8 walks into Ra8 mate with the White king on g6; with it on f6 the king gets out by h7.
    Root("7k/8/6K1/8/8/8/8/R7 b - - 0 1", 8);
    EXPECT_FALSE(root.CanBlackReachFieldWithoutMate(G8));
    Root("7k/8/5K2/8/8/8/8/R7 b - - 0 1", 8);
    EXPECT_TRUE(root.CanBlackReachFieldWithoutMate(G8));
    EXPECT_FALSE(root.CanBlackReachFieldWithoutMate(A8)); // nothing of Black's gets there
}

TEST_F(CandidateTest, LegalBlackMovesToFieldLeaveOutPinnedAndExcludedFigures)
{
    // Onto d7: Kd8-d7 and Nb8-d7 are legal; Re7-d7 is listed by the plain generator but the
    // rook is pinned by Re1.
    Root("1n2k3/4r3/8/8/8/8/8/K3R3 b - - 0 1", 9);
    TMove moves[MAX_MOVES];
    EXPECT_EQ(root.GenerateBlackMovesOntoField(D7, moves), 3);
    struct TCase {
        uint8_t m_cExcluded;
        std::vector<uint8_t> m_vFrom;
    };
    const TCase cases[] = {
        {NO_FIELD, {B8, E8}},
        {B8, {E8}},
        {E7, {B8, E8}},
    };
    for (const TCase& c : cases) {
        const uint8_t n = root.GenerateLegalBlackMovesToField(3, 6, moves, c.m_cExcluded);
        std::vector<uint8_t> from;
        for (uint8_t i = 0; i < n; ++i) {
            EXPECT_EQ(moves[i].m_cTo, D7);
            from.push_back(moves[i].m_cFrom);
        }
        std::sort(from.begin(), from.end());
        EXPECT_EQ(from, c.m_vFrom) << "excluded " << int(c.m_cExcluded);
    }
}

TEST_F(CandidateTest, BlackAttacksFieldSafely)
{
    // The knight covers d4 from f3 (e2 is on the rook's rank).
    Root("k7/8/8/8/8/8/8/K5nR w - - 0 1", 9);
    TChessboard* after = Line({"h1h2"});
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(after->CanBlackAttackFieldSafely(D4));
    // Nothing of Black's reaches a4 with the king on h8.
    Root("7k/8/8/8/8/8/8/K6R w - - 0 1", 9);
    after = Line({"h1h2"});
    ASSERT_NE(after, nullptr);
    EXPECT_FALSE(after->CanBlackAttackFieldSafely(A4));
}

TEST_F(CandidateTest, BlackPawnRaceSupportTakesThePawnAfterTheFirst)
{
    // The rook on b8 covers b1; a black pawn beside it on a3 backs the race. When the first pawn
    // stands on the asked file the one after it decides, whatever its file.
    struct TCase {
        const char* m_sFen;
        int m_nFile;
        bool m_bSupported;
    };
    const TCase cases[] = {
        {"1r5k/8/8/8/8/p7/p7/7K w - - 0 1", 0, true},  // a2 skipped, a3 is the pawn that counts
        {"1r5k/8/8/8/8/p7/p7/7K w - - 0 1", 1, true},  // a2 counts at once
        {"1r5k/8/8/8/8/8/p7/7K w - - 0 1", 0, false},  // nothing after a2
        {"1r5k/8/8/8/p7/8/p7/7K w - - 0 1", 0, false}, // the pawn after a2 stands on a4
    };
    for (const TCase& t : cases) {
        Root(t.m_sFen, 15);
        EXPECT_EQ(root.IsBlackPawnRaceSupported(t.m_nFile), t.m_bSupported) << t.m_sFen << " file " << t.m_nFile;
    }
}
