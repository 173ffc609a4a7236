// The texts of a heuristic set: names, parameters and the whole line of the moves log.
#include "heuristics/special_heuristics.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

namespace {

// Gives each test a board with two bare kings and neutral parameters, so that a text shows only
// what the test itself switches on.
struct THeuristicsTexts : ::testing::Test {
    TSearchSetup s;
    // A reference into s, which therefore has to be declared before it.
    TAnalysisContext& c = s.context;

    void SetUp() override
    {
        // Comes first so that the assignments below have the last word over whatever the set-up
        // writes.
        s.SetUpFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1", 11);
        c.m_Heuristics.m_bDontLetBlackKingMove = 0;
        c.m_Heuristics.m_bDontLetBlackKingMoveExceptions = 0;
        c.m_Heuristics.m_bEdgeInclCorner = 0;
        c.m_Heuristics.m_bExtEdgeStrict = 0;
        c.m_Heuristics.m_cRelaxEdgeOnCapturedFigures = 0;
        c.m_Heuristics.m_bRelaxEdgeOnAdvancedPawn = 0;
        c.m_BlackMoves.m_shRelaxEdgeDeferCheck = 0;
        // Neutral here is 1, not 0: at 0 the relaxation codes would also appear in the text of
        // SH_KEEPKINGONTHEEDGE.
        c.m_Control.m_bRelaxOnlyExtEdge = 1;
        // Also neutral at 1, as 0 appends a remark to every line, even to that of an empty set.
        c.m_Heuristics.m_bApplyDLFUDynamically = 1;
        c.m_Heuristics.m_bFFMPreliminaryEdgePass = 0;
        c.m_Heuristics.m_bFFMCustom = 0;
    }
    std::string Text(uint32_t set)
    {
        // The set stays on the root after the call; the parameters are read through the same
        // board.
        s.root.m_nSpecialHeuristics = set;
        return GetSpecialHeuristicsText(&s.root);
    }
};

} // namespace

TEST(HeuristicNames, SingleBitsOnly)
{
    EXPECT_STREQ(GetSpecialHeuristicName(0x80000000u), "SH_ZUGZWANG");
    EXPECT_STREQ(GetSpecialHeuristicName(1), "SH_AREKINGSNEAR");
    EXPECT_STREQ(GetSpecialHeuristicName(SH_SAVEQUEENROOK), "SH_SAVEQUEEN/ROOK");
    // Zero, three single bits without a name, and 3, which is two named bits at once, all give the
    // placeholder.
    for (const uint32_t value : {0u, 0x100u, 0x10000000u, 0x20000000u, 3u})
        EXPECT_STREQ(GetSpecialHeuristicName(value), "...") << value;
}

TEST(HeuristicNames, SplitOrdersBitsAscending)
{
    // The 42 is no single bit, so it could not come from a split. Its absence afterwards proves
    // that old contents are cleared.
    std::set<uint32_t> bits{42};
    SplitSpecialHeuristics(SH_ZUGZWANG | SH_FINDFORCEDMATE | SH_AREKINGSNEAR, bits);
    EXPECT_EQ(bits, (std::set<uint32_t>{SH_AREKINGSNEAR, SH_FINDFORCEDMATE, SH_ZUGZWANG}));
    SplitSpecialHeuristics(0, bits);
    EXPECT_TRUE(bits.empty());
}

TEST_F(THeuristicsTexts, EdgeFormsAndFindForcedMate)
{
    // Kind 5 appears as #2 in the texts, so the number shown is not the stored one.
    c.m_Control.m_cFindForcedMateKind = 5;
    c.m_Heuristics.m_bDontLetBlackKingMove = 1;
    EXPECT_EQ(Text(SH_KEEPKINGONTHEEDGE | SH_FINDFORCEDMATE), "SH_DONTLETKINGMOVE, SH_FINDFORCEDMATE(#2)");
    c.m_Heuristics.m_bDontLetBlackKingMoveExceptions = 1;
    EXPECT_EQ(Text(SH_KEEPKINGONTHEEDGE | SH_FINDFORCEDMATE), "SH_DONTLETKINGMOVE(excptns), SH_FINDFORCEDMATE(#2)");
    // m_bDontLetBlackKingMove stays 1 from here on, yet setting m_bEdgeInclCorner brings the name
    // SH_KEEPKINGONTHEEDGE back: the short name is used only while the corner flag is off.
    c.m_Heuristics.m_bDontLetBlackKingMoveExceptions = 0;
    c.m_Heuristics.m_bEdgeInclCorner = 1;
    EXPECT_EQ(Text(SH_KEEPKINGONTHEEDGE | SH_FINDFORCEDMATE), "SH_KEEPKINGONTHEEDGE(STRICT,incl.corner), SH_FINDFORCEDMATE(#2)");
    // The relaxation codes join only when they concern the edge heuristic too.
    c.m_Heuristics.m_cRelaxEdgeOnCapturedFigures = 2;
    // Together the four values read C2A,D4,M1: C2 for the captured figures, A for the advanced
    // pawn, D4 for the deferred check and M1 for the deferred moves.
    c.m_Heuristics.m_bRelaxEdgeOnAdvancedPawn = 1;
    c.m_BlackMoves.m_shRelaxEdgeDeferCheck = 4;
    c.m_BlackMoves.m_shRelaxEdgeDeferMoves = 1;
    EXPECT_EQ(Text(SH_KEEPKINGONTHEEDGE), "SH_KEEPKINGONTHEEDGE(STRICT,incl.corner)");
    c.m_Control.m_bRelaxOnlyExtEdge = 0;
    EXPECT_EQ(Text(SH_KEEPKINGONTHEEDGE), "SH_KEEPKINGONTHEEDGE(STRICT,incl.corner,C2A,D4,M1)");
    // The extended edge orders its text differently: relaxation codes first, then the corner, then
    // a lower-case strict.
    c.m_Heuristics.m_bExtEdgeStrict = 1;
    EXPECT_EQ(Text(SH_KEEPKINGWITHINEXTEDGE), "SH_KEEPKINGWITHINEXTEDGE(C2A,D4,M1,incl.corner,strict)");
}

TEST_F(THeuristicsTexts, BareNamesAtNeutralParameters)
{
    EXPECT_EQ(Text(SH_KEEPKINGONTHEEDGE), "SH_KEEPKINGONTHEEDGE");
    c.m_Control.m_cFindForcedMateKind = 0;
    EXPECT_EQ(Text(SH_FINDFORCEDMATE), "SH_FINDFORCEDMATE");
    EXPECT_EQ(Text(0), "");
    // The remark brings its own leading space, which therefore remains when no heuristic precedes
    // it.
    c.m_Heuristics.m_bApplyDLFUDynamically = 0;
    EXPECT_EQ(Text(0), " (CannotApplyDLFUDynamically)");
    EXPECT_EQ(Text(SH_AREKINGSNEAR | SH_ZUGZWANG), "SH_AREKINGSNEAR, SH_ZUGZWANG (CannotApplyDLFUDynamically)");
    // A null board is a permitted argument for both functions and gives an empty text.
    EXPECT_EQ(GetSpecialHeuristicsText(nullptr), "");
    EXPECT_EQ(GetSpecialHeuristicParamsText(SH_KEEPKINGNEARCORNER, nullptr), "");
}

// Rows run in order on one fixture and nothing is reset between them. The second blocked-figure
// row gets E4,H7 from the first, and the row expecting A still has m_shRelaxEdgeDeferMoves at 1,
// showing that M is written only along with D.
TEST_F(THeuristicsTexts, ParameterTable)
{
    struct TCase {
        uint32_t m_nBit;
        // Changes the fixture through captured references and runs just before its own row is
        // checked, so moving a row can change what later rows see.
        std::function<void()> m_fnSet;
        const char* m_sText;
    };
    // Some encodings to know: the corner maximum shows its size, with S for 3 and M for 0 or -2.
    // The key diagonal packs its first field into the low byte and its second into the high one.
    // The key line counts files from 0, so 3 is D. D and M carry their own comma, hence the
    // leading one in ",D3,M1".
    const std::vector<TCase> cases = {
        {SH_KEEPKINGNEARCORNER, [&] { c.m_Heuristics.m_cKeepKingNearCornerMax = 3; }, "3S"},
        {SH_KEEPKINGNEARCORNER, [&] { c.m_Heuristics.m_cKeepKingNearCornerMax = -2; }, "2M"},
        {SH_KEEPKINGNEARCORNER, [&] { c.m_Heuristics.m_cKeepKingNearCornerMax = 0; }, "0M"},
        {SH_FINDFORCEDMATE, [&] { c.m_Control.m_cFindForcedMateKind = 2, c.m_Heuristics.m_bFFMPreliminaryEdgePass = 1, c.m_Heuristics.m_bFFMCustom = 1; },
         "CheckOnly-Preliminary-Custom"},
        {SH_DONTLETFIGUREUNBLOCK,
         [&] { c.m_Heuristics.m_bUseBoardBlockedFigures = 1, c.m_Heuristics.m_cBlockedFigureCount = 2, c.m_Heuristics.m_cBlockedFigureFields[0] = Field("e4"),
               c.m_Heuristics.m_cBlockedFigureFields[1] = Field("h7"); },
         "EFF,E4,H7"},
        {SH_DONTLETFIGUREUNBLOCK, [&] { c.m_Heuristics.m_bUseBoardBlockedFigures = 0; }, "E4,H7"},
        {SH_DONTLETFIGUREUNBLOCK, [&] { c.m_Heuristics.m_bUseBoardBlockedFigures = 1, c.m_Heuristics.m_cBlockedFigureCount = 0; }, "EFF"},
        {SH_KEEPKINGWITHINEXTEDGE, [&] { c.m_BlackMoves.m_shRelaxEdgeDeferCheck = 3, c.m_BlackMoves.m_shRelaxEdgeDeferMoves = 1; }, ",D3,M1"},
        {SH_KEEPKINGWITHINEXTEDGE, [&] { c.m_BlackMoves.m_shRelaxEdgeDeferCheck = 0, c.m_Heuristics.m_bRelaxEdgeOnAdvancedPawn = 1; }, "A"},
        {SH_ONECOLORPLAYPOSSIBLE, [&] { s.root.m_cCaptures = 3; }, "SeparatedBlackBishop"},
        {SH_DONTLOSEANYFIGURES, [&] { c.m_Heuristics.m_cDontLoseAnyFiguresPawns = 2; }, "incl.pawnsBeforePromo"},
        {SH_KEYDIAGONAL, [&] { s.problem.m_shKeyDiagonal = static_cast<int16_t>(Field("c1") | Field("h6") << 8); }, "C1-H6"},
        {SH_KEYLINE, [&] { s.problem.m_cKeyLine = 3; }, "D"},
        {SH_KEYWHITEFIGURE, [&] { c.m_Heuristics.m_cKeyWhiteFigureField = 255; }, ""},
        {SH_SEASNAKE, [&] { c.m_cSeaSnakeApproachField = Field("d5"), c.m_cSeaSnakeTurnBackField = Field("e6"), c.m_SeaSnake.m_cSeaSnakeAfterMoves = 3; },
         "D5,E6,3"},
        {SH_DONTLETPROMOTEDFIGUREMOVE, [&] { c.m_Control.m_bDontLetPromotedMoveStrict = 1; }, "strict"},
        {SH_ZUGZWANG, [] {}, ""},
    };
    for (const TCase& t : cases) {
        t.m_fnSet();
        EXPECT_EQ(GetSpecialHeuristicParamsText(t.m_nBit, &s.root), t.m_sText) << GetSpecialHeuristicName(t.m_nBit);
    }
    // Set again because the third row left the value at 0.
    c.m_Heuristics.m_cKeepKingNearCornerMax = 3;
    EXPECT_EQ(Text(SH_KEEPKINGNEARCORNER), "SH_KEEPKINGNEARCORNER(3S)");
}

TEST_F(THeuristicsTexts, BlockedFigureListReadOnlyWithinItsSlots)
{
    // A count beyond the eight slots names the eight slots, never the bytes behind them.
    c.m_Heuristics.m_bUseBoardBlockedFigures = 0;
    // Fields count from A1 along the first rank, so slots 0 to 7 read A1 to H1 and each shows up
    // separately in the text.
    for (int i = 0; i < 8; ++i)
        c.m_Heuristics.m_cBlockedFigureFields[i] = static_cast<uint8_t>(i);
    // A count of 200 has to be cut to 8 before the fields are read.
    c.m_Heuristics.m_cBlockedFigureCount = 200;
    EXPECT_EQ(GetSpecialHeuristicParamsText(SH_DONTLETFIGUREUNBLOCK, &s.root), "A1,B1,C1,D1,E1,F1,G1,H1");
    // A slot off the board is shown empty.
    c.m_Heuristics.m_cBlockedFigureCount = 2;
    // The slot loses its name but keeps its separator, so the text ends in a comma.
    c.m_Heuristics.m_cBlockedFigureFields[1] = 255;
    EXPECT_EQ(GetSpecialHeuristicParamsText(SH_DONTLETFIGUREUNBLOCK, &s.root), "A1,");
}
