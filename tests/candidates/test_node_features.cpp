// The node features of the candidate evaluation: sort indications, the march, the lone queen,
// the pawn races, the first-rank rook and the queen's bishop shield.
#include "candidates/node_features.h"
#include "candidates/candidate_setup.h"
#include "common/board_setup.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"

namespace {

TCandidateNodeFeatures Features(TChessboard& board)
{
    TCandidateNodeFeatures f;
    ComputeCandidateNodeFeatures(&board, f, nullptr);
    return f;
}

} // namespace

TEST_F(CandidateTest, SortIndicationsAndMainLineSetTheValueBias)
{
    Root("k7/8/1K6/8/8/8/8/7R w - - 0 1", 5);
    EXPECT_FALSE(Features(root).m_bIndication);
    EXPECT_EQ(Features(root).m_cValueBias, 0);
    problem.Solving().m_mapActiveSortIndications[2].push_back(TSortIndication::Parse("Rh8"));
    const TCandidateNodeFeatures f = Features(root);
    EXPECT_EQ(f.m_shMoveNumber, 1);
    EXPECT_TRUE(f.m_bIndication);
    EXPECT_EQ(f.m_cValueBias, 1);
    // Inside a quicker-mate probe neither counts.
    context.m_Heuristics.m_cQuickerMateNesting = 1;
    EXPECT_FALSE(Features(root).m_bIndication);
    root.m_shNodeFlags |= NODE_FLAG_MAIN_LINE;
    EXPECT_EQ(Features(root).m_cValueBias, 0);
    context.m_Heuristics.m_cQuickerMateNesting = 0;
    problem.Solving().m_mapActiveSortIndications.clear();
    EXPECT_EQ(Features(root).m_cValueBias, 1);
}

TEST_F(CandidateTest, IndicationsOfEarlierMovesOnlyDoNotCountBelow)
{
    Root("k7/8/1K6/8/8/8/8/7R w - - 0 1", 5);
    problem.Solving().m_mapActiveSortIndications[1].push_back(TSortIndication::Parse("Rh8"));
    TChessboard* node = Line({"h1h2", "a8b8"}); // move number 2
    ASSERT_NE(node, nullptr);
    const TCandidateNodeFeatures f = Features(*node);
    EXPECT_EQ(f.m_shMoveNumber, 2);
    EXPECT_FALSE(f.m_bIndication);
}

TEST_F(CandidateTest, MarchRunsAtTheRootWithoutBlockedFigures)
{
    Root("7k/8/8/8/8/8/8/K1R5 w - - 0 1", 15);
    const uint8_t step = root.GetWhiteKingRouteStep();
    ASSERT_NE(step, NO_FIELD);
    root.m_shState |= STATE_KEY_FIELD;
    TCandidateNodeFeatures f = Features(root);
    EXPECT_TRUE(f.m_bMarchMode);
    EXPECT_EQ(f.m_cKingMarchStepField, step);
    // Below the root, without SH_DONTLETFIGUREUNBLOCK, the march phase ends before the route.
    TChessboard* node = Line({"a1a2", "h8g8"});
    ASSERT_NE(node, nullptr);
    node->m_shState |= STATE_KEY_FIELD;
    f = Features(*node);
    EXPECT_TRUE(f.m_bMarchMode);
    EXPECT_EQ(f.m_cKingMarchStepField, NO_FIELD);
    // Without the state bit no march is looked at.
    root.m_shState &= ~STATE_KEY_FIELD;
    EXPECT_FALSE(Features(root).m_bMarchMode);
    EXPECT_EQ(Features(root).m_cKingMarchStepField, NO_FIELD);
}

TEST_F(CandidateTest, LoneQueenMode)
{
    struct TCase {
        const char* m_sFen;
        int8_t m_cMode;
        const char* m_sBlocked = nullptr; // a pawn that gets the blocked mark
    };
    const TCase cases[] = {
        {"kn6/8/2K5/8/8/8/8/6Q1 w - - 0 1", 0}, // corner, knight beside, kings near
        {"kn6/8/8/8/4K3/8/8/6Q1 w - - 0 1", 1}, // the same with the kings four apart
        {"kn6/8/8/8/4K3/8/P7/6Q1 w - - 0 1", 1}, // a pawn far from the king box
        {"kn6/P7/8/8/4K3/8/8/6Q1 w - - 0 1", 0}, // a pawn on the 7th rank
        {"kn6/7P/8/8/4K3/8/8/6Q1 w - - 0 1", 0}, // the same outside the king box
        {"kn6/7P/8/8/4K3/8/8/6Q1 w - - 0 1", 0, "h7"}, // a blocked pawn is a pawn on the 7th
        {"8/8/8/3k4/8/8/8/K5Q1 w - - 0 1", 1},  // off the edge, nothing beside the king
        {"kr6/8/8/8/4K3/8/8/6Q1 w - - 0 1", 0}, // a black rook, nothing blocked
        {"kn6/8/8/8/4K3/8/8/5RQ1 w - - 0 1", 0}, // the queen is not alone
    };
    for (const TCase& t : cases) {
        Root(t.m_sFen, 9);
        if (t.m_sBlocked)
            root.m_cFields[Field(t.m_sBlocked)] |= FIGURE_BLOCKED;
        EXPECT_EQ(Features(root).m_cLoneQueenMode, t.m_cMode) << t.m_sFen << (t.m_sBlocked ? " blocked" : "");
    }
}

TEST_F(CandidateTest, PawnRaceClasses)
{
    struct TCase {
        const char* m_sFen;
        int8_t m_cRace; // ClassifyBlackPawnRace
        const char* m_sBlocked = nullptr;
    };
    const TCase cases[] = {
        {"7k/8/P7/8/8/7p/8/K7 w - - 0 1", -1}, // White's passer in time, but a free king and a runner
        {"7k/8/P7/8/8/7p/8/K7 w - - 0 1", -1, "a6"}, // a blocked passer is a passer
        {"7k/8/8/8/8/7p/8/K7 w - - 0 1", 1},   // no passer: the runner decides
        {"7k/8/8/8/8/8/7p/K7 w - - 0 1", 1},   // a runner on the 2nd rank
        {"7k/8/8/7p/8/8/8/K7 w - - 0 1", 0},   // the pawn is too far up
        {"7k/8/P7/8/8/7p/8/K1RB4 w - - 0 1", 0}, // two White officers, not both minor
        {"7k/7r/P7/8/8/7p/8/K7 w - - 0 1", 0}, // Black has an officer
        // Two minor figures and a pawn below the king two fields from White's: the one flight
        // e7 is not room enough, blocked pawn or not.
        {"5N1B/8/1K1k4/3p4/3P4/7p/8/8 w - - 0 1", 0},
        {"5N1B/8/1K1k4/3p4/8/7p/8/8 w - - 0 1", 1}, // without the pawn e7 is room
        {"5N1B/8/1K1k4/3p4/3P4/7p/8/8 w - - 0 1", 0, "d4"},
    };
    for (const TCase& t : cases) {
        Root(t.m_sFen, 9);
        if (t.m_sBlocked)
            root.m_cFields[Field(t.m_sBlocked)] |= FIGURE_BLOCKED;
        EXPECT_EQ(root.ClassifyBlackPawnRace(), t.m_cRace) << t.m_sFen << (t.m_sBlocked ? " blocked" : "");
    }
    Root("7k/8/P7/8/8/7p/8/K7 w - - 0 1", 9);
    const TCandidateNodeFeatures f = Features(root);
    EXPECT_EQ(f.m_cPawnRaceClass, 0);
    EXPECT_TRUE(f.m_bNegativeRace);
    EXPECT_FALSE(f.m_bFirstRankRook);
}

TEST_F(CandidateTest, RunnerBlackPawn)
{
    struct TCase {
        const char* m_sFen;
        uint8_t m_cRunner;
        const char* m_sBlocked = nullptr;
    };
    const TCase cases[] = {
        {"7k/8/8/8/8/7p/8/K7 w - - 0 1", H3},
        {"7k/8/8/8/8/7p/8/6K1 w - - 0 1", NO_FIELD}, // the White king next to the path stops it
        {"7k/8/8/p7/8/8/8/7K w - - 0 1", NO_FIELD},  // a pawn above the 4th rank ends the walk
        // The king stops b3's own path; taking the c2-pawn runs on the c-file, blocked or not.
        {"7k/8/8/8/8/1p6/2P5/K7 w - - 0 1", Field("b3")},
        {"7k/8/8/8/8/1p6/2P5/K7 w - - 0 1", Field("b3"), "c2"},
        {"7k/8/8/8/8/1p6/8/K7 w - - 0 1", NO_FIELD},
    };
    for (const TCase& t : cases) {
        Root(t.m_sFen, 9);
        if (t.m_sBlocked)
            root.m_cFields[Field(t.m_sBlocked)] |= FIGURE_BLOCKED;
        EXPECT_EQ(root.FindRunnerBlackPawn(), t.m_cRunner) << t.m_sFen << (t.m_sBlocked ? " blocked" : "");
    }
}

TEST_F(CandidateTest, CaptureIntoPawnRace)
{
    // Rxe5 takes Black's only officer; the a-pawn then runs against the lone rook.
    Root("7k/8/8/4n3/8/p7/8/4R2K w - - 0 1", 9);
    const std::vector<unsigned char> bytes = BoardBytes(root);
    EXPECT_TRUE(root.CanCaptureIntoPawnRace());
    EXPECT_TRUE(Features(root).m_bCaptureIntoRace);
    EXPECT_EQ(BoardBytes(root), bytes);
    // The knight defended by its king: no safe capture.
    Root("7k/6n1/8/8/8/p7/8/6RK w - - 0 1", 9);
    EXPECT_FALSE(root.CanCaptureIntoPawnRace());
    // Two black officers: never.
    Root("6bk/8/8/4n3/8/p7/8/4R2K w - - 0 1", 9);
    EXPECT_FALSE(root.CanCaptureIntoPawnRace());
    // The target is the first code from 0x84 up: a blocked pawn on b4 comes before the knight,
    // and nothing takes it.
    Root("7k/8/8/4n3/1p6/p7/8/4R2K w - - 0 1", 9);
    EXPECT_TRUE(root.CanCaptureIntoPawnRace());
    root.m_cFields[B4] = BLACK_BLOCKED_PAWN;
    EXPECT_FALSE(root.CanCaptureIntoPawnRace());
}

TEST_F(CandidateTest, FirstRankRookAgainstPinnedPawns)
{
    struct TCase {
        const char* m_sFen;
        bool m_bExpected;
    };
    const TCase cases[] = {
        {"k7/8/8/8/7K/4P3/1p1p4/6R1 w - - 0 1", true},   // b2 and d2: separate files
        {"k7/8/8/8/7K/4P3/1pp5/6R1 w - - 0 1", false},   // b2 and c2 stand side by side
        {"k7/8/8/8/7K/4P3/1p6/6R1 w - - 0 1", false},    // a single pawn
        {"k7/8/8/8/7K/4P3/1p1p4/R7 w - - 0 1", false},   // b2 beside the a1 rook is not pinned
        {"k7/8/8/8/6RK/4P3/1p1p4/8 w - - 0 1", false},   // the rook is off the first rank
        {"k7/8/8/8/7K/4PP2/1p1p4/6R1 w - - 0 1", false}, // two White pawns
    };
    for (const TCase& t : cases) {
        Root(t.m_sFen, 9);
        EXPECT_EQ(root.IsFirstRankRookVersusBlackPawns(), t.m_bExpected) << t.m_sFen;
    }
}

TEST_F(CandidateTest, QueenBehindBishopShield)
{
    Root("7Q/7b/6pk/6p1/6K1/8/8/8 w - - 0 1", 9);
    EXPECT_TRUE(root.AreBlackPawnsHarmlessForQueen());
    EXPECT_TRUE(Features(root).m_bQueenShield);
    // A black pawn close to the queen's file can promote past her.
    Root("7Q/7b/6pk/6p1/6K1/8/5p2/8 w - - 0 1", 9);
    EXPECT_FALSE(root.AreBlackPawnsHarmlessForQueen());
    EXPECT_FALSE(Features(root).m_bQueenShield);
    // A White pawn breaks the pattern.
    Root("7Q/7b/6pk/6p1/6K1/8/P7/8 w - - 0 1", 9);
    EXPECT_FALSE(Features(root).m_bQueenShield);
}

TEST_F(CandidateTest, MostValuableBlockedFigure)
{
    Root("k7/8/8/8/8/1n6/1r6/K7 w - - 0 1", 9);
    EXPECT_EQ(root.FindMostValuableBlockedBlackFigure(), NO_FIELD); // no SH_DONTLETFIGUREUNBLOCK
    root.m_nSpecialHeuristics |= SH_DONTLETFIGUREUNBLOCK;
    context.m_Heuristics.m_cBlockedFigureCount = 2;
    root.m_cBlockedFigures[0] = B3;
    root.m_cBlockedFigures[1] = B2;
    EXPECT_EQ(root.FindMostValuableBlockedBlackFigure(), B2);
}

TEST_F(CandidateTest, DynamicBlockingNeedsBlockableFigures)
{
    // Every precondition of the dynamic blockade but the blockable figures: the board stays.
    Root("k7/8/8/8/8/8/8/K6R w - - 0 1", 9);
    bool bApplied = false;
    const std::vector<unsigned char> bytes = BoardBytes(root);
    TCandidateNodeFeatures f;
    ComputeCandidateNodeFeatures(&root, f, &bApplied);
    EXPECT_FALSE(bApplied);
    EXPECT_FALSE(f.m_bDynamicBlocking);
    EXPECT_EQ(BoardBytes(root), bytes);
}

TEST_F(CandidateTest, LoneQueenAgainstBlockedOfficersAndARunner)
{
    // The rook and bishop shut in on a8 and b8, the h3-pawn runs: mode -1 once the root found
    // blocked figures.
    Root("rb2k3/ppp5/8/8/3Q4/7p/8/K7 w - - 0 1", 9);
    EXPECT_EQ(Features(root).m_cLoneQueenMode, 0);
    context.m_Analysis.m_cRootBlockedRooks = 1;
    EXPECT_EQ(Features(root).m_cLoneQueenMode, -1);
}
