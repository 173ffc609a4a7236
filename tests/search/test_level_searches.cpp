// The defence step of Black's defence analysis: every refutation entered and reported once.
#include "search/engine_control.h"
#include "search/node/level_searches.h"
#include "search/passes/multithreaded_pass.h"
#include "search/node/search_internal.h"
#include "board/special_heuristic_bits.h"
#include "search_setup.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_vReported;

void RecordRefutation(TMove, const char* text, uint32_t, const std::wstring*)
{
    g_vReported.push_back(text ? text : "<end>");
}

int g_nKeysReported = 0;

// A refutation is no key move: the solution callback hears nothing of it.
void RecordKey(uint32_t, const char*, uint32_t, const std::wstring*)
{
    ++g_nKeysReported;
}

struct DefenceAnalysisTest : ::testing::Test, TSearchSetup {};

} // namespace

TEST_F(DefenceAnalysisTest, ThreeRefutationsAmongTwentyRepliesAreListedOnce)
{
    // Black to move; after 17 of the 20 replies Re8 mates. g7xf6, h6 and h5 give the king air.
    SetUpFen("7k/pppp1ppp/5P2/8/p7/7K/8/nn2R3 b - - 0 1", 2);
    // The independent count: legal replies, and those after which White has no mate in one.
    int legal = 0;
    std::set<std::pair<int, int>> refutations;
    for (uint8_t field = 0; field < 64; ++field) {
        if (!(root.m_cFields[field] & FIGURE_BLACK))
            continue;
        TMove moves[MAX_MOVES];
        const int count = root.GenerateBlackFigureMoves(field, moves);
        for (int i = 0; i < count; ++i) {
            TChessboard* copy = root.CopyToNextSlot();
            if (copy->MakeBlackMove<false>(moves[i]) == 0)
                continue;
            ++legal;
            if (!copy->HasWhiteMateInOne())
                refutations.insert({moves[i].m_cFrom, moves[i].m_cTo});
        }
    }
    ASSERT_EQ(legal, 20);
    ASSERT_EQ(refutations.size(), 3u);

    problem.m_bBlackDefenceRunning = 1;
    problem.m_pfnAnswerFound = RecordRefutation;
    problem.m_pfnSolutionsText = RecordKey;
    context.m_Control.m_shDefenceRootPlies = 2;
    g_vReported.clear();
    g_nKeysReported = 0;
    EXPECT_EQ((FindMateDefenceVariant<1, false>(&root)), RESULT_NO_MATE);
    EXPECT_EQ(g_nKeysReported, 0);
    ASSERT_EQ(problem.Solving().m_vDefenceMoves.size(), 3u);
    std::set<std::pair<int, int>> listed;
    for (size_t i = 0; i < problem.Solving().m_vDefenceMoves.size(); ++i) {
        listed.insert({problem.Solving().m_vDefenceMoves[i].m_cFrom, problem.Solving().m_vDefenceMoves[i].m_cTo});
        EXPECT_FALSE(problem.Solving().m_vDefenceMoveMarks[i]); // a refutation, not a chosen defence
    }
    EXPECT_EQ(listed, refutations);
    EXPECT_EQ(g_vReported.size(), 3u);
    EXPECT_EQ(std::set<std::string>(g_vReported.begin(), g_vReported.end()).size(), 3u);

    // The next pass skips the known refutations: nothing is listed or reported twice.
    g_vReported.clear();
    EXPECT_EQ((FindMateDefenceVariant<1, false>(&root)), RESULT_NO_MATE);
    EXPECT_EQ(problem.Solving().m_vDefenceMoves.size(), 3u);
    EXPECT_TRUE(g_vReported.empty());
}

TEST_F(DefenceAnalysisTest, EveryReplyMatedIsMateAndVariantTwoStopsAtARefutation)
{
    // A white pawn on h6 as well: g7 stays covered whatever Black does, so every reply is mated.
    SetUpFen("7k/pppp1ppp/5P1P/8/p7/7K/8/nn2R3 b - - 0 1", 2);
    problem.m_bBlackDefenceRunning = 1;
    problem.m_pfnAnswerFound = RecordRefutation;
    context.m_Control.m_shDefenceRootPlies = 2;
    g_vReported.clear();
    EXPECT_EQ((FindMateDefenceVariant<1, false>(&root)), RESULT_MATE);
    EXPECT_TRUE(g_vReported.empty());
    for (size_t i = 0; i < problem.Solving().m_vDefenceMoves.size(); ++i)
        EXPECT_TRUE(problem.Solving().m_vDefenceMoveMarks[i]) << "a mated reply listed as a refutation";
    // Below the root (variant 2) the first refutation ends the step, and nothing is listed.
    SetUpFen("7k/pppp1ppp/5P2/8/p7/7K/8/nn2R3 b - - 0 1", 2);
    problem.Solving().m_vDefenceMoves.clear();
    EXPECT_EQ((FindMateDefenceVariant<2, false>(&root)), RESULT_NO_MATE);
    EXPECT_TRUE(problem.Solving().m_vDefenceMoves.empty());
}

namespace {
struct SingleQueenMateTest : ::testing::Test, TSearchSetup {};
} // namespace

TEST_F(SingleQueenMateTest, LastPlyCountsTheNodeAndWithoutQueenOrPawnItIsDoubtful)
{
    // One ply left: the mate-in-one test, and both node counters move.
    SetUpFen("k7/8/1K6/8/8/8/8/6Q1 w - - 0 1", 1);
    const uint64_t second = problem.Solving().m_nNodeCount2.load();
    EXPECT_EQ(root.SearchSingleQueenMateFieldInner(0), RESULT_MATE);
    EXPECT_EQ(problem.Solving().m_nNodeCount2.load(), second + 1);
    EXPECT_EQ(context.m_Control.m_nNodeCount + problem.Solving().m_nNodeCount.load(), 1u);
    // No queen and no pawn: doubtful at once.
    SetUpFen("k7/8/1K6/8/8/8/8/6N1 w - - 0 1", 5);
    EXPECT_EQ(root.SearchSingleQueenMateFieldInner(0), RESULT_DOUBTFUL);
    EXPECT_EQ(root.SearchSingleQueenMateField(0), RESULT_DOUBTFUL);
    // Fields to be determined, and Black's last move was a rook's: no mate at once.
    SetUpFen("k7/8/1K6/8/8/8/8/6Q1 w - - 0 1", 5);
    context.m_Heuristics.m_bSingleQueenMateOneRound = 1;
    TChessboard before;
    before = root; // a plain copy sharing the context
    root.m_pPrevious = &before;
    root.m_cFields[FieldOf(7, 7)] = BLACK_ROOK;
    root.m_LastMove = TMove{FieldOf(7, 6), FieldOf(7, 7), 0, 0};
    EXPECT_EQ(root.SearchSingleQueenMateFieldInner(0), RESULT_NO_MATE);
    root.m_pPrevious = nullptr;
    context.m_Heuristics.m_bSingleQueenMateOneRound = 0;
}

TEST_F(SingleQueenMateTest, FieldsFoundOnTheWayLeaveTheBoardTheKeyOfItsLastField)
{
    // Fields to be determined at a node without black pawns: the node finds its mating fields
    // and searches each under its own key. With three plies the black king on a8 is too far from
    // every field, so none mates; afterwards the fields are to be determined again (none, index
    // 0) and the board keeps the key of the last field it searched. The callers set the index
    // and the key before each call.
    SetUpFen("k7/8/8/3R4/8/8/8/1N1Q2NK w - - 0 1", 3);
    root.m_nSpecialHeuristics = SH_SINGLEQUEENMATE;
    auto keyOfField = [&](uint8_t index) {
        const uint8_t saved = context.m_Heuristics.m_cSingleQueenMateFieldIndex;
        context.m_Heuristics.m_cSingleQueenMateFieldIndex = index;
        const uint32_t key = root.ComputeHeuristicParams();
        context.m_Heuristics.m_cSingleQueenMateFieldIndex = saved;
        return key;
    };
    const uint32_t packed = root.PackFirstFieldsPassingTest();
    uint8_t fields = 0;
    while (fields < 4 && static_cast<uint8_t>(packed >> (8 * fields)) != NO_FIELD)
        ++fields;
    ASSERT_GE(fields, 2);
    ASSERT_NE(keyOfField(0), keyOfField(static_cast<uint8_t>(fields - 1)));
    context.m_Heuristics.m_bSingleQueenMateOneRound = 1;
    context.m_Heuristics.m_cSingleQueenMateFieldIndex = 0;
    root.m_nHeuristicParams = keyOfField(0);
    EXPECT_NE(root.SearchSingleQueenMateFieldInner(0), RESULT_MATE);
    EXPECT_EQ(context.m_Heuristics.m_bSingleQueenMateOneRound, 1);
    EXPECT_EQ(context.m_Heuristics.m_cSingleQueenMateFieldIndex, 0);
    for (const uint8_t field : context.m_Control.m_cSingleQueenMateFields)
        EXPECT_EQ(field, NO_FIELD);
    EXPECT_EQ(root.m_nHeuristicParams, keyOfField(static_cast<uint8_t>(fields - 1)));

    // No mating field at all: the key the caller gave stays, whatever index it was made with.
    SetUpFen("k7/8/8/8/8/8/8/K7 w - - 0 1", 3);
    root.m_nSpecialHeuristics = SH_SINGLEQUEENMATE;
    ASSERT_EQ(static_cast<uint8_t>(root.PackFirstFieldsPassingTest()), NO_FIELD);
    context.m_Heuristics.m_bSingleQueenMateOneRound = 1;
    context.m_Heuristics.m_cSingleQueenMateFieldIndex = 1;
    root.m_nHeuristicParams = keyOfField(1);
    EXPECT_EQ(root.SearchSingleQueenMateFieldInner(0), RESULT_NO_MATE);
    EXPECT_EQ(context.m_Heuristics.m_cSingleQueenMateFieldIndex, 0);
    EXPECT_EQ(root.m_nHeuristicParams, keyOfField(1));
    context.m_Heuristics.m_bSingleQueenMateOneRound = 0;
}

namespace {

struct LevelCompanionsTest : ::testing::Test, TSearchSetup {
    // The node's heuristic bits, key, one-colour mode and fields, and the strict edge flag.
    struct TSnapshot {
        uint32_t m_nBits, m_nKey;
        uint8_t m_cCaptures, m_bStrict;
        std::string m_sFields;
        bool operator==(const TSnapshot&) const = default;
    };
    TSnapshot Snap(const TChessboard& b) const
    {
        return {b.m_nSpecialHeuristics, b.m_nHeuristicParams, b.m_cCaptures, context.m_Heuristics.m_bDontLetBlackKingMove,
                std::string(reinterpret_cast<const char*>(b.m_cFields), 64)};
    }
    // The oracle: mated in one with a black bishop on every free field of the colour?
    bool MatedAgainstEveryBishop(int colour)
    {
        for (uint8_t f = 0; f < 64; ++f) {
            if (FieldColour(f) != colour || root.m_cFields[f] != 0)
                continue;
            TChessboard probe;
            probe = root;
            probe.m_cFields[f] = BLACK_BISHOP;
            ++probe.m_cFigureCounts[COUNT_BLACK_BISHOPS];
            if (!probe.HasWhiteMateInOne())
                return false;
        }
        return true;
    }
};

} // namespace

TEST_F(LevelCompanionsTest, AddedBishopVisitsTheFieldsOfTheModesColour)
{
    // Rook mates a light or dark bishop may block; the smothered Nf7# only a light bishop can
    // spoil (the knight lands on a light field, the white king stands on one). The one-ply node
    // is decided by the mate in one per field.
    const char* positions[] = {"6rk/6pp/8/4N3/8/8/K7/8 w - - 0 1", "7k/5K2/6P1/8/8/8/8/R7 w - - 0 1",
                               "k7/8/1K6/8/8/8/8/7R w - - 0 1", "k7/2K5/8/8/8/8/8/1R6 w - - 0 1"};
    int differing = 0;
    for (const char* fen : positions) {
        bool answers[2];
        for (uint8_t mode : {1, 2}) {
            SetUpFen(fen, 1);
            root.m_cCaptures = static_cast<uint8_t>((root.m_cCaptures & ~CAPTURES_ONE_COLOUR_MODE) | mode);
            root.m_nHeuristicParams = root.ComputeHeuristicParams();
            const TSnapshot before = Snap(root);
            // Mode 1 is the colour of a1, mode 2 the other.
            const bool bExpected = MatedAgainstEveryBishop(mode == 1 ? FieldColour(0) : 1 - FieldColour(0));
            const bool bAnswer = (FindMateAgainstAddedBlackBishop<false, 2>(&root));
            EXPECT_EQ(bAnswer, bExpected) << fen << " mode " << int(mode);
            EXPECT_EQ(bAnswer, (FindMateAgainstAddedBlackBishop<false, 1>(&root))) << fen;
            EXPECT_TRUE(Snap(root) == before) << "the node is left as it was: " << fen;
            answers[mode - 1] = bAnswer;
        }
        differing += answers[0] != answers[1];
    }
    EXPECT_GE(differing, 1) << "the table shows both colours deciding differently";
}

TEST_F(LevelCompanionsTest, EdgeFirstGivesOnlyAMateAndRestoresItsState)
{
    // Mate in one, and a position without: the run's answer is 1 or 0, never negative, and the
    // heuristic bits, key and strict-edge flag are back afterwards.
    struct {
        const char* fen;
        int8_t expected;
    } cases[] = {{"k7/8/1K6/8/8/8/8/7R w - - 0 1", RESULT_MATE}, {"k7/8/2K5/8/8/8/8/7N w - - 0 1", RESULT_NO_MATE}};
    for (const auto& c : cases) {
        SetUpFen(c.fen, 1);
        context.m_Heuristics.m_bDontLetBlackKingMove = 0;
        const TSnapshot before = Snap(root);
        EXPECT_EQ((FindMateWithEdgeHeuristicFirst<false, 2>(&root)), c.expected) << c.fen;
        EXPECT_EQ((FindMateWithEdgeHeuristicFirst<false, 1>(&root)), c.expected) << c.fen;
        EXPECT_TRUE(Snap(root) == before) << c.fen;
    }
    // The defence wrapper: the plain step's verdict, the state restored.
    SetUpFen("7k/pppp1ppp/5P1P/8/p7/7K/8/nn2R3 b - - 0 1", 2);
    context.m_Heuristics.m_bDontLetBlackKingMove = 0;
    const TSnapshot before = Snap(root);
    EXPECT_EQ((FindMateDefenceWithEdgeHeuristicFirst<false, 2>(&root)), RESULT_MATE);
    EXPECT_TRUE(Snap(root) == before);
    SetUpFen("7k/pppp1ppp/5P2/8/p7/7K/8/nn2R3 b - - 0 1", 2);
    context.m_Heuristics.m_bDontLetBlackKingMove = 0;
    EXPECT_EQ((FindMateDefenceWithEdgeHeuristicFirst<false, 2>(&root)), RESULT_NO_MATE);
}

TEST_F(LevelCompanionsTest, OneColourReductionTakesTheBlackBishopOff)
{
    // White's bishop on a light field, Black's on a dark one, no pawns and knights: in pass 1
    // with the heuristic on and more than 12 plies the copy goes to one-colour play.
    SetUpFen("7k/8/8/3b4/8/8/8/K5B1 b - - 0 1", 16);
    root.m_nSpecialHeuristics = SH_ONECOLORPLAYPOSSIBLE;
    root.m_nHeuristicParams = root.ComputeHeuristicParams();
    TChessboard* copy = Black(root, "h8g8");
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->m_bWhiteFigureListsValid);
    const int whiteColour = FieldColour(Field("g1"));
    ASSERT_NE(whiteColour, FieldColour(Field("d5")));
    ReduceToOneColourPlay(copy);
    EXPECT_EQ(copy->m_cCaptures & CAPTURES_ONE_COLOUR_MODE, whiteColour == 1 ? 1 : 2);
    EXPECT_EQ(copy->m_cFields[Field("d5")], 0);
    EXPECT_EQ(copy->m_cFigureCounts[COUNT_BLACK_BISHOPS], 0);
    // Same colours, too few plies, or the heuristic off: nothing changes.
    const struct {
        const char* fen;
        uint16_t plies;
        uint32_t bits;
    } refused[] = {{"7k/8/8/4b3/8/8/8/K5B1 b - - 0 1", 16, SH_ONECOLORPLAYPOSSIBLE},
                   {"7k/8/8/3b4/8/8/8/K5B1 b - - 0 1", 12, SH_ONECOLORPLAYPOSSIBLE},
                   {"7k/8/8/3b4/8/8/8/K5B1 b - - 0 1", 16, 0}};
    for (const auto& r : refused) {
        SetUpFen(r.fen, r.plies);
        root.m_nSpecialHeuristics = r.bits;
        root.m_nHeuristicParams = root.ComputeHeuristicParams();
        TChessboard* c = Black(root, "h8g8");
        ASSERT_NE(c, nullptr);
        ReduceToOneColourPlay(c);
        EXPECT_EQ(c->m_cCaptures & CAPTURES_ONE_COLOUR_MODE, 0) << r.fen << " " << r.plies;
        EXPECT_EQ(c->m_cFigureCounts[COUNT_BLACK_BISHOPS], 1);
    }
}

namespace {
struct ForcingRootMovesTest : ::testing::Test, TSearchSetup {};
} // namespace

TEST_F(ForcingRootMovesTest, ChecksAndThreatsOfMateInOneOrTwoCount)
{
    // The oracle: every legal White move that checks, or after which White, Black passing, mates
    // within three plies. Without the mate-in-two threats the count is lower.
    int threatsInTwo = 0;
    for (const char* fen : {"k7/8/1K6/8/8/8/8/7R w - - 0 1", "4k3/8/4K3/8/8/8/8/R7 w - - 0 1",
                            "7k/8/5K2/8/8/8/8/1B4N1 w - - 0 1"}) {
        SetUpFen(fen, 7);
        const TBrutePosition start = BruteFrom(root);
        int expected = 0, inOne = 0;
        TMove moves[MAX_MOVES];
        int count = 0;
        for (const TBruteMove& m : BruteMoves(start, false)) {
            moves[count++] = ToMove(m);
            TBrutePosition passed = BruteAfter(start, m);
            if (BruteBlackInCheck(passed)) {
                ++expected;
                ++inOne;
                continue;
            }
            passed.m_LastMove = TMove{static_cast<uint8_t>(BruteKingField(passed.m_cFields, true)),
                                      static_cast<uint8_t>(BruteKingField(passed.m_cFields, true)), 0, 0};
            expected += BruteWhiteMates(passed, 3);
            inOne += BruteWhiteMates(passed, 1);
        }
        EXPECT_EQ(CountForcingRootMoves(root, static_cast<uint8_t>(count), moves), expected) << fen;
        threatsInTwo += expected - inOne;
    }
    EXPECT_GT(threatsInTwo, 0) << "the table shows threats of mate in two";
}
