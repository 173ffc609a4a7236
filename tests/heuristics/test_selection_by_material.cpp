// The heuristic trial searches with their cache, the selection by material, the FindForcedMate
// kind estimate and the problem's header switches.
#include "board/special_heuristic_bits.h"
#include "heuristics/probe_setup.h"
#include "heuristics/selection/selection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

namespace {

struct HeuristicTrials : ProbeTest {};

// K+P against K: the probe search proves nothing within ten plies, so trials pass.
constexpr const char* NO_MATE = "k7/8/8/8/8/8/P7/7K w - -";
// White has no move at all: the probe search proves that Black escapes, so every trial fails.
// The black knights on f8, g8 and h8 stand aside.
constexpr const char* STALEMATED = "5nnn/8/8/8/8/p7/P1k5/K7 w - -";

TEST_F(HeuristicTrials, CacheAnswersShallowerTrialsAndDeeperOnesSearchAgain)
{
    TChessboard& b = Root(STALEMATED, 11);
    THeuristicTrialCache cache;
    // A stored pass at depth 6 answers a depth-4 trial without a search, though the search
    // itself would fail.
    cache.Store(b.m_nSpecialHeuristics, b.m_nHeuristicParams, 6, false);
    context.m_Analysis.m_cLastTrialDepth = 77;
    EXPECT_TRUE(b.RunHeuristicTrial(&cache, 4));
    EXPECT_EQ(context.m_Analysis.m_cLastTrialDepth, 77);
    // Depth 10 is deeper than the entry: searched, and the entry takes the new answer.
    EXPECT_FALSE(b.RunHeuristicTrial(&cache, 10));
    EXPECT_EQ(context.m_Analysis.m_cLastTrialDepth, 10);
    const THeuristicTrialCacheEntry* entry = cache.Find(b.m_nSpecialHeuristics, b.m_nHeuristicParams);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_cDepth, 10);
    EXPECT_TRUE(entry->m_bFailed);
    // A shallower search does not overwrite the deeper entry; a null cache searches every time.
    cache.Store(b.m_nSpecialHeuristics, b.m_nHeuristicParams, 4, false);
    EXPECT_TRUE(cache.Find(b.m_nSpecialHeuristics, b.m_nHeuristicParams)->m_bFailed);
    EXPECT_FALSE(b.RunHeuristicTrial(nullptr, 4));
    EXPECT_TRUE(Root(NO_MATE, 11).RunHeuristicTrial(nullptr, 10));
}

TEST_F(HeuristicTrials, TrialWithSetRestoresBoardAndParameters)
{
    TChessboard& b = Root(NO_MATE, 11);
    b.m_nSpecialHeuristics = SH_ONECOLORPLAYPOSSIBLE | SH_KEYWHITEFIGURE;
    b.m_cCaptures = ONE_COLOR_WHITE_FIELDS_ONLY;
    b.m_nHeuristicParams = b.ComputeHeuristicParams();
    context.m_Heuristics.m_bDontLetBlackKingMove = 1;
    context.m_Heuristics.m_bDontLetBlackKingMoveExceptions = 0;
    uint8_t before[sizeof(TChessboard)];
    std::memcpy(before, static_cast<const void*>(&b), sizeof before);
    THeuristicTrialCache cache;
    b.RunHeuristicTrialWithSet(SH_KEEPKINGONTHEEDGE, &cache, 4);
    b.RunEdgeTrialWithKingMoveParams(false, true, true, &cache);
    b.RunStrictEdgeTrial(&cache);
    EXPECT_NE(b.RunCombinedHeuristicTrial(SH_KEEPKINGONTHEEDGE, 0, &cache), 255);
    EXPECT_EQ(std::memcmp(before, static_cast<const void*>(&b), sizeof before), 0);
    EXPECT_EQ(context.m_Heuristics.m_bDontLetBlackKingMove, 1);
    EXPECT_EQ(context.m_Heuristics.m_bDontLetBlackKingMoveExceptions, 0);
    // The edge trials kept the key white figure beside the edge bit; the strict trial runs the
    // edge bit alone.
    EXPECT_EQ(cache.m_mapEntries.begin()->first.first, SH_KEEPKINGONTHEEDGE);
    bool bKeyFigureKept = false;
    for (const auto& [key, entry] : cache.m_mapEntries)
        bKeyFigureKept |= key.first == (SH_KEEPKINGONTHEEDGE | SH_KEYWHITEFIGURE);
    EXPECT_TRUE(bKeyFigureKept);
}

TEST_F(HeuristicTrials, AnswersAndMemos)
{
    // The deepening search's mate-in-one shortcut answers 0: the trial passes.
    EXPECT_TRUE(Root("6k1/8/6K1/8/8/8/8/Q7 w - -", 5).RunHeuristicTrial(nullptr, 0));
    TChessboard& b = Root(STALEMATED, 5);
    EXPECT_FALSE(b.RunHeuristicTrial(nullptr, 0));
    EXPECT_EQ(context.m_Analysis.m_cLastTrialDepth, 4);
    // With b = 0 the combined trial never answers 255; with a failing b it does.
    EXPECT_EQ(b.RunCombinedHeuristicTrial(SH_KEEPKINGONTHEEDGE, 0, nullptr), 0);
    EXPECT_EQ(b.RunCombinedHeuristicTrial(SH_KEEPKINGONTHEEDGE, SH_AREKINGSNEAR, nullptr), 255);
    uint8_t memo = 255;
    EXPECT_FALSE(b.RunKeepKingWithinExtEdgeTrialOnce(memo, nullptr));
    EXPECT_EQ(memo, 0);
    memo = 1; // a stored answer is not searched again
    EXPECT_TRUE(b.RunKeepKingWithinExtEdgeTrialOnce(memo, nullptr));
    memo = 255;
    EXPECT_FALSE(b.RunEdgeTrialWithKingMoveParamsOnce(true, false, memo, nullptr));
    EXPECT_EQ(memo, 0);
}

// Lists the fields as the blocked figures.
void ListBlocked(TChessboard& b, std::initializer_list<uint8_t> fields)
{
    TAnalysisContext& c = *b.m_pAnalysisContext;
    c.m_Heuristics.m_cBlockedFigureCount = 0;
    for (int i = 0; i < 8; ++i)
        b.m_cBlockedFigures[i] = c.m_Heuristics.m_cBlockedFigureFields[i] = c.m_Heuristics.m_cBlockedFigureKeyFields[i] = NO_FIELD;
    for (uint8_t field : fields) {
        const uint8_t i = c.m_Heuristics.m_cBlockedFigureCount++;
        b.m_cBlockedFigures[i] = c.m_Heuristics.m_cBlockedFigureFields[i] = c.m_Heuristics.m_cBlockedFigureKeyFields[i] = field;
    }
    b.m_nSpecialHeuristics |= SH_DONTLETFIGUREUNBLOCK;
    b.m_nHeuristicParams = b.ComputeHeuristicParams();
}

TEST_F(HeuristicTrials, BlockedFigureTrialsKeepPassesAndDropFailures)
{
    // Passing trials keep the list as it is, in its order: knights on a8 and h8 walled in by
    // their own pawns, which White's pawns hold.
    TChessboard& quiet = Root("n6n/2p2p2/1pP2Pp1/1P4P1/8/8/8/k6K w - -", 11);
    ListBlocked(quiet, {56, 63});
    uint8_t list[8];
    std::memcpy(list, quiet.m_cBlockedFigures, 8);
    EXPECT_TRUE(quiet.RunBlockedFigureTrial(1, 0, nullptr));
    EXPECT_EQ(std::memcmp(list, quiet.m_cBlockedFigures, 8), 0);
    EXPECT_EQ(context.m_Heuristics.m_cBlockedFigureCount, 2);
    EXPECT_EQ(context.m_Analysis.m_cOtherBlockedHeavyFigures, 0);
    EXPECT_EQ(quiet.TrialBlockedFiguresOneByOne(-1, nullptr), 0);
    EXPECT_EQ(std::memcmp(list, quiet.m_cBlockedFigures, 8), 0);

    TChessboard& b = Root(STALEMATED, 5);
    ListBlocked(b, {61, 62, 63}); // the idle knights
    // A given index drops that figure only; the others keep their order.
    EXPECT_EQ(b.TrialBlockedFiguresOneByOne(1, nullptr), 1);
    ASSERT_EQ(context.m_Heuristics.m_cBlockedFigureCount, 2);
    EXPECT_EQ(b.m_cBlockedFigures[0], 61);
    EXPECT_EQ(b.m_cBlockedFigures[1], 63);
    EXPECT_EQ(b.m_cBlockedFigures[2], NO_FIELD);
    // The context's lists move up with the board's, and the emptied slot of the fields is freed.
    EXPECT_EQ(context.m_Heuristics.m_cBlockedFigureFields[1], 63);
    EXPECT_EQ(context.m_Heuristics.m_cBlockedFigureKeyFields[1], 63);
    EXPECT_EQ(context.m_Heuristics.m_cBlockedFigureFields[2], NO_FIELD);
    EXPECT_EQ(b.m_nHeuristicParams, b.ComputeHeuristicParams());
    EXPECT_TRUE(b.m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK);
    // Index -1: every failing trial drops its figure, and an empty list switches the bit off.
    EXPECT_EQ(b.TrialBlockedFiguresOneByOne(-1, nullptr), 2);
    EXPECT_EQ(context.m_Heuristics.m_cBlockedFigureCount, 0);
    EXPECT_FALSE(b.m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK);
    EXPECT_EQ(b.m_nHeuristicParams, b.ComputeHeuristicParams());
    EXPECT_EQ(b.TrialBlockedFiguresOneByOne(-1, nullptr), 0);
}

// The trial of one figure out of several is the trial of a list holding that figure alone: its
// key names that figure, so the cache answers the one from the other.
TEST_F(HeuristicTrials, BlockedFigureTrialIsKeyedAsTheFigureAlone)
{
    TChessboard& b = Root(STALEMATED, 5);
    THeuristicTrialCache cache;
    context.m_Heuristics.m_bBlockedFiguresSetAtRoot = 0; // the key names each figure by its root field
    ListBlocked(b, {63});
    EXPECT_FALSE(b.RunBlockedFigureTrial(0, 0, &cache));
    ASSERT_EQ(cache.m_mapEntries.size(), 1u);
    ListBlocked(b, {61, 63});
    EXPECT_FALSE(b.RunBlockedFigureTrial(1, 0, &cache));
    EXPECT_EQ(cache.m_mapEntries.size(), 1u);
    EXPECT_FALSE(b.RunBlockedFigureTrial(0, 0, &cache));
    EXPECT_EQ(cache.m_mapEntries.size(), 2u);
    // The lists are back as they were.
    EXPECT_EQ(context.m_Heuristics.m_cBlockedFigureCount, 2);
    EXPECT_EQ(context.m_Heuristics.m_cBlockedFigureKeyFields[0], 61);
    EXPECT_EQ(context.m_Heuristics.m_cBlockedFigureKeyFields[1], 63);
    EXPECT_EQ(b.m_nHeuristicParams, b.ComputeHeuristicParams());
}

// ---- Selection by material ----

struct SelectionByMaterial : ProbeTest {
    THeuristicTrialCache cache;
};

TEST_F(SelectionByMaterial, BareBlackKing)
{
    TChessboard& b = Root("8/8/8/3k4/8/8/8/Q6K w - -", 7);
    const uint16_t small = b.IsWhiteMaterialSmall() ? NODE_FLAG_SMALL_WHITE_MATERIAL : 0;
    b.m_shNodeFlags = 0;
    EXPECT_EQ(b.SelectSpecialHeuristicsByMaterial(true, false, cache), NODE_FLAG_MATERIAL_JUDGED | NODE_FLAG_BARE_BLACK_KING | small);
    EXPECT_EQ(b.m_shNodeFlags & NODE_FLAG_MATERIAL_JUDGED, NODE_FLAG_MATERIAL_JUDGED);
    // Short task: none of the long-task bits.
    EXPECT_EQ(b.m_nSpecialHeuristics & (SH_KEEPKINGONTHEEDGE | SH_DONTLETPROMOTEDQUEENMOVE | SH_DONTLETPROMOTEDFIGUREMOVE), 0u);
    // The caller's register hit comes back as its node flag; a contributing call leaves the
    // board's node flags alone.
    b.m_shNodeFlags = 0;
    EXPECT_TRUE(b.SelectSpecialHeuristicsByMaterial(false, true, cache) & NODE_FLAG_GLOBAL_REGISTER);
    EXPECT_EQ(b.m_shNodeFlags, 0);
}

TEST_F(SelectionByMaterial, RookAndKnightAgainstKnightCapturesTheKnight)
{
    TChessboard& b = Root("4k3/1n6/8/8/2K5/5N2/8/R7 w - -", 11);
    b.SelectSpecialHeuristicsByMaterial(true, false, cache);
    EXPECT_TRUE(b.m_nSpecialHeuristics & SH_CAPTUREKNIGHT);
    EXPECT_TRUE(b.m_nSpecialHeuristics & SH_KEEPKINGWITHINEXTEDGE);
    EXPECT_FALSE(b.m_nSpecialHeuristics & SH_KEEPKINGONTHEEDGE);
    EXPECT_EQ(context.m_Heuristics.m_cRelaxEdgeOnCapturedFigures, 1);
    EXPECT_EQ(context.m_BlackMoves.m_shRelaxEdgeDeferCheck, 2);
    EXPECT_EQ(b.m_nHeuristicParams, b.ComputeHeuristicParams());
    // Below eleven plies none of the long-task rules: no edge heuristic at all.
    Root("4k3/1n6/8/8/2K5/5N2/8/R7 w - -", 9).SelectSpecialHeuristicsByMaterial(true, false, cache);
    EXPECT_TRUE(root.m_nSpecialHeuristics & SH_CAPTUREKNIGHT);
    EXPECT_FALSE(root.m_nSpecialHeuristics & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE));
    // The problem's header has the last word.
    Root("4k3/1n6/8/8/2K5/5N2/8/R7 w - -", 11);
    problem.m_mapHeuristicOptions[SH_KEEPKINGWITHINEXTEDGE] = "off";
    problem.m_mapHeuristicOptions[SH_DONTRECEDEBLACKKING] = "";
    root.SelectSpecialHeuristicsByMaterial(true, false, cache);
    EXPECT_FALSE(root.m_nSpecialHeuristics & SH_KEEPKINGWITHINEXTEDGE);
    EXPECT_TRUE(root.m_nSpecialHeuristics & SH_DONTRECEDEBLACKKING);
}

TEST_F(SelectionByMaterial, TwoKnightsBlockTheBlackFiguresInsteadOfTheKing)
{
    // Nine black figures: the first eight from a1 are listed, the queen on h8 is not.
    TChessboard& b = Root("k4nrq/5b1r/6bb/7n/3NN1n1/2K5/8/8 w - -", 11);
    b.SelectSpecialHeuristicsByMaterial(true, false, cache);
    EXPECT_FALSE(b.m_nSpecialHeuristics & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE));
    EXPECT_TRUE(b.m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK);
    ASSERT_EQ(context.m_Heuristics.m_cBlockedFigureCount, 8);
    const uint8_t expected[8] = {30, 39, 46, 47, 53, 55, 61, 62};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(b.m_cBlockedFigures[i], expected[i]) << i;
        EXPECT_EQ(context.m_Heuristics.m_cBlockedFigureFields[i], expected[i]) << i;
    }
    EXPECT_EQ(context.m_Heuristics.m_bBlockedFiguresAutoSelected, 1);
    EXPECT_EQ(context.m_Heuristics.m_bBlockedFiguresSetAtRoot, 1);
    EXPECT_EQ(b.m_nHeuristicParams, b.ComputeHeuristicParams());
}

// A lone black bishop walled in by blocked pawns: mode 3, and the make-move test gets the walling
// pawns and the closed region the selection found (it read two sets nothing filled).
TEST_F(SelectionByMaterial, SeparatedBlackBishopHandsItsFieldsToTheMakeMoveTest)
{
    TChessboard& b = Root("k7/2p3b1/2Pp4/3Pp1p1/4P1P1/8/8/K6R w - -", 9);
    b.SelectSpecialHeuristicsByMaterial(true, false, cache);
    ASSERT_TRUE(b.m_nSpecialHeuristics & SH_ONECOLORPLAYPOSSIBLE);
    EXPECT_EQ(b.m_cCaptures & CAPTURES_ONE_COLOUR_MODE, ONE_COLOR_SEPARATED_BLACK_BISHOP);
    EXPECT_EQ(context.m_Heuristics.m_OneColorForbiddenFields.m_cCount, 4);
    for (const char* pawn : {"c7", "d6", "e5", "g5"})
        EXPECT_TRUE(context.m_Heuristics.m_OneColorForbiddenFields.Contains(Field(pawn))) << pawn;
    for (const char* field : {"g7", "h8", "f8", "h6", "f6", "e7", "d8"})
        EXPECT_TRUE(context.m_Heuristics.m_OneColorBarrierFields.Contains(Field(field))) << field;
    EXPECT_FALSE(context.m_Heuristics.m_OneColorBarrierFields.Contains(Field("h1")));
}

// ---- FindForcedMate kind estimate ----

struct FindForcedMateKind : ProbeTest {};

TEST_F(FindForcedMateKind, PatternAnswers)
{
    EXPECT_EQ(PatternEstimateToKindEstimate(1), 3);
    EXPECT_EQ(PatternEstimateToKindEstimate(770), 1282);
}

TEST_F(FindForcedMateKind, KindAndRelaxations)
{
    // Without a queen near a bare king region White's attack is not near: base kind 2; a lone
    // queen with no black man near the black king: base kind 3.
    struct TCase {
        const char* m_pFen;
        uint16_t m_shEstimate;
        uint8_t m_cKind, m_cRelaxations;
    };
    const char* far = "4k3/8/8/8/8/8/8/R3K3 w - -";
    const char* near = "4k3/8/8/8/8/8/8/Q3K3 w - -";
    const TCase cases[] = {
        {far, 0, 2, 0},   {far, 1, 2, 0},      {far, 3, 2, 3},    {near, 3, 3, 3},    {far, 1282, 7, 2},
        {near, 1282, 8, 1}, {near, 2, 3, 1},  {near, 4, 3, 3},   {far, 4, 2, 4},     {near, 0x504, 8, 1},
    };
    for (const TCase& c : cases) {
        TChessboard& b = Root(c.m_pFen, 11);
        b.SetFindForcedMateKind(c.m_shEstimate);
        EXPECT_EQ(context.m_Control.m_cFindForcedMateKind, c.m_cKind) << c.m_pFen << " " << c.m_shEstimate;
        EXPECT_EQ(context.m_Control.m_cFindForcedMateKindSet, c.m_cKind) << c.m_pFen << " " << c.m_shEstimate;
        EXPECT_EQ(context.m_Control.m_cFindForcedMateRelaxations, c.m_cRelaxations) << c.m_pFen << " " << c.m_shEstimate;
        EXPECT_EQ(context.m_Control.m_bFFMAddCapturesNearBlackKing, 1);
        EXPECT_EQ(context.m_Heuristics.m_cFFMWithOtherHeuristics, -1);
    }
}

// The count has a rook the board scan does not find: it is asked as field 255, and on a board
// crowded round the black king the rook test passes for it.
TEST_F(FindForcedMateKind, RookTheScanMissesIsAskedAsNoField)
{
    TChessboard& b = Root("rnbqkbnr/pppppppp/8/8/8/8/8/1N2KB2 w - -", 11);
    b.m_bWhiteFigureListsValid = false;
    ASSERT_TRUE(b.IsRookMateUnlikely(NO_FIELD));
    b.m_cFigureCounts[COUNT_WHITE_ROOKS] = 1;
    // No flights and the rook counted as passing: the minor-figure class, plus one.
    EXPECT_EQ(b.EstimateFindForcedMateKind(39, 39, 0), 3);
}

TEST_F(FindForcedMateKind, FewMenWithAQueenDoNotSuit)
{
    TChessboard& b = Root("4k2r/8/8/8/8/8/8/3QK3 w - -", 11);
    uint8_t before[64];
    std::memcpy(before, b.m_cFields, 64);
    EXPECT_EQ(b.EstimateFindForcedMateKind(static_cast<int16_t>(WhiteMaterial(b)), static_cast<int16_t>(BlackMaterial(b)),
                                           BlackKingFlightsKingLifted(b)),
              0);
    EXPECT_EQ(std::memcmp(before, b.m_cFields, 64), 0);
}

TEST_F(FindForcedMateKind, BlackNeedsThreeFiguresTheRootSearchFoundNotBlockable)
{
    // Queen and bishop against queen, two rooks and a knight, 14 men, Black far ahead: with
    // enough unblockable black figures the estimate falls back to the bishop's kind; with two
    // of the four found blockable at the root it does not suit. The list of the last search
    // (which a later search off the root rewrites) does not count.
    const char* fen = "rr1q2k1/2n2ppp/8/8/8/8/5PPP/2BQ2K1 w - -";
    for (const auto& [blockable, estimate] : {std::pair{0, 1}, std::pair{1, 1}, std::pair{2, 0}}) {
        TChessboard& b = Root(fen, 11);
        context.m_Control.m_cBlockableBlackFigures = static_cast<uint8_t>(blockable);
        context.m_Analysis.m_cBlockableFigureCount = static_cast<uint8_t>(2 - blockable);
        EXPECT_EQ(b.EstimateFindForcedMateKind(static_cast<int16_t>(WhiteMaterial(b)), static_cast<int16_t>(BlackMaterial(b)), 1),
                  estimate)
            << blockable;
    }
}

TEST_F(FindForcedMateKind, PassRootSwapNeedsQueenAndBishopWithoutCustomRelaxations)
{
    const std::pair<const char*, bool> positions[] = {{"4k3/8/8/8/8/8/8/2BQK3 w - -", true},
                                                      {"4k3/8/8/8/8/8/8/R2QK3 w - -", false}};
    for (const auto& [fen, bQueenAndBishop] : positions) {
        for (uint8_t custom : {0, 2}) {
            TChessboard& b = Root(fen, 11);
            b.m_nSpecialHeuristics = SH_KEEPKINGONTHEEDGE;
            context.m_Heuristics.m_bDontLetBlackKingMove = 1;
            context.m_Analysis.m_cFFMCustomRelaxations = custom;
            const bool bSwap = bQueenAndBishop && custom == 0;
            EXPECT_EQ(b.SwapKeepKingOnTheEdgeForAssertBlackKingSurrounded(), bSwap) << fen;
            EXPECT_EQ(b.m_nSpecialHeuristics, bSwap ? SH_ASSERTBLACKKINGSURROUNDED : SH_KEEPKINGONTHEEDGE) << fen;
        }
    }
}

// ---- The problem's header switches ----

struct HeaderSwitches : ProbeTest {};

TEST_F(HeaderSwitches, OnOffAndTheKingHoldsExcludeOneAnother)
{
    TChessboard& b = Root(STALEMATED, 5);
    b.m_nSpecialHeuristics = SH_KEEPKINGONTHEEDGE | SH_3MOVESTOMATE;
    problem.ApplyHeaderSpecialHeuristics(&b); // nothing named: nothing changes
    EXPECT_EQ(b.m_nSpecialHeuristics, SH_KEEPKINGONTHEEDGE | SH_3MOVESTOMATE);
    problem.m_mapHeuristicOptions[SH_3MOVESTOMATE] = "Off";
    problem.m_mapHeuristicOptions[SH_ASSERTBLACKKINGSURROUNDED] = "1";
    problem.ApplyHeaderSpecialHeuristics(&b);
    EXPECT_EQ(b.m_nSpecialHeuristics, SH_ASSERTBLACKKINGSURROUNDED);
    EXPECT_EQ(b.m_nHeuristicParams, b.ComputeHeuristicParams());
}

TEST_F(HeaderSwitches, BlockedFiguresFromTheTextOnTheFirstPassOnly)
{
    problem.m_mapHeuristicOptions[SH_DONTLETFIGUREUNBLOCK] = "f8h8";
    for (uint8_t mirror : {0, 1}) {
        TChessboard& b = Root(STALEMATED, 5);
        problem.m_bMirrorPass = mirror;
        problem.ApplyHeaderSpecialHeuristics(&b);
        EXPECT_TRUE(b.m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK);
        ASSERT_EQ(context.m_Heuristics.m_cBlockedFigureCount, 2);
        EXPECT_EQ(b.m_cBlockedFigures[0], mirror ? 58 : 61);
        EXPECT_EQ(b.m_cBlockedFigures[1], mirror ? 56 : 63);
    }
    problem.m_bMirrorPass = 0;
    TChessboard& b = Root(STALEMATED, 5);
    b.m_cPass = 2;
    problem.ApplyHeaderSpecialHeuristics(&b);
    EXPECT_TRUE(b.m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK);
    EXPECT_EQ(context.m_Heuristics.m_cBlockedFigureCount, 0);
    // A text that is no field list names no figure and loses nothing else.
    problem.m_mapHeuristicOptions[SH_DONTLETFIGUREUNBLOCK] = "x9";
    TChessboard& c = Root(STALEMATED, 5);
    problem.ApplyHeaderSpecialHeuristics(&c);
    EXPECT_EQ(context.m_Heuristics.m_cBlockedFigureCount, 0);
}

} // namespace
