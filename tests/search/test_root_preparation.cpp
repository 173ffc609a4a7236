// The root preparation of a pass: no mating material, the heuristics prompt and its refusal, the
// context bytes on every way out, and the order of the answer counts.
#include "board/analysis_context.h"
#include "board/position_setup.h"
#include "board/special_heuristic_bits.h"
#include "candidates/root_answer_counts.h"
#include "platform/program_options.h"
#include "search/engine_control.h"
#include "search/search_setup.h"
#include "search/passes/solving_pass.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

int g_nPromptAnswer = 1;
int g_nPromptCalls = 0;
uint8_t g_cPromptCount = 0;

int Prompt(TChessboard*, uint8_t count, TMove*)
{
    ++g_nPromptCalls;
    g_cPromptCount = count;
    if (g_nPromptAnswer < 0)
        throw std::runtime_error("prompt failed");
    return g_nPromptAnswer;
}

// The legal White moves of the root in generation order (the preparation drops the others).
uint8_t LegalWhiteMoves(TChessboard& root, TMove* list)
{
    const uint8_t n = root.GenerateAllWhiteMoves(list);
    uint8_t legal = 0;
    for (uint8_t i = 0; i < n; ++i) {
        TMove move = list[i];
        if (root.CopyToNextSlot()->MakeWhiteMove(move))
            list[legal++] = list[i];
    }
    return legal;
}

class RootPreparationTest : public ::testing::Test, public TSearchSetup {
protected:
    void SetUp() override
    {
        m_bSavedPrompt = g_ProgramOptions.PromptHeuristics;
        m_nSavedLevels = g_ProgramOptions.LichessLevels;
        g_ProgramOptions.LichessLevels = 0;
        g_bPromptHeuristicsOnce = false;
        g_nPromptCalls = 0;
        g_nPromptAnswer = 1;
    }
    void TearDown() override
    {
        g_ProgramOptions.PromptHeuristics = m_bSavedPrompt;
        g_ProgramOptions.LichessLevels = m_nSavedLevels;
        g_bPromptHeuristicsOnce = false;
    }
    // Prepares the root's legal moves; the context bytes must be back at their entry values.
    int Prepare(const char* fen, uint16_t plies, int& settled)
    {
        SetUpFen(fen, plies);
        ResetEngineStateForSolve(&problem);
        context.m_Evaluation.m_cEvaluationNesting = 2;
        context.m_Evaluation.m_bPreparingRoot = 0;
        count = LegalWhiteMoves(root, list);
        settled = -1;
        const int n = PrepareRootMoveList(root, count, list, settled);
        EXPECT_EQ(context.m_Evaluation.m_cEvaluationNesting, 2) << fen;
        EXPECT_EQ(context.m_Evaluation.m_bPreparingRoot, 0) << fen;
        return n;
    }
    TMove list[MAX_MOVES];
    uint8_t count = 0;
    bool m_bSavedPrompt = false;
    int16_t m_nSavedLevels = 0;
};

// Mate in one by Qg8 and Rh8.
constexpr const char* TWO_KEYS = "k7/8/1K6/8/8/8/8/6QR w - - 0 1";

} // namespace

TEST_F(RootPreparationTest, BishopsOfOneColourGiveNothingToSearch)
{
    const struct {
        const char* m_pFen;
        bool m_bNothing;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/B1B1K3 w - - 0 1", true},  // both on dark fields
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},     // no bishop at all
        {"4k3/8/8/8/8/8/8/BBB1K3 w - - 0 1", false}, // a third on a light field
        {"4k3/8/8/8/8/8/p7/B1B1K3 w - - 0 1", false}, // Black has a pawn
    };
    for (const auto& c : cases) {
        int settled = 0;
        const int n = Prepare(c.m_pFen, 9, settled);
        EXPECT_EQ(n == 0, c.m_bNothing) << c.m_pFen;
        EXPECT_EQ(settled, 0) << c.m_pFen;
    }
}

TEST_F(RootPreparationTest, RefusedPromptStopsTheSolve)
{
    problem.m_pfnHeuristicsDialog = Prompt;
    // Asked by the setting or once by the user; a refusal stops every thread.
    for (const bool bOnce : {false, true}) {
        g_ProgramOptions.PromptHeuristics = !bOnce;
        g_bPromptHeuristicsOnce = bOnce;
        g_nPromptAnswer = 0;
        problem.m_bHeuristicsPromptCancelled = 0;
        int settled = 0;
        EXPECT_EQ(Prepare(TWO_KEYS, 5, settled), 0);
        EXPECT_EQ(settled, 0);
        EXPECT_EQ(g_cPromptCount, count);
        EXPECT_EQ(problem.m_bHeuristicsPromptCancelled, 1);
        EXPECT_TRUE(TEngineStateView::Read(problem).IsStopOfAll());
        EXPECT_FALSE(g_bPromptHeuristicsOnce);
    }
    // Confirmed: the list is prepared; the one-shot request is used up.
    g_ProgramOptions.PromptHeuristics = false;
    g_bPromptHeuristicsOnce = true;
    g_nPromptAnswer = 1;
    problem.m_bHeuristicsPromptCancelled = 0;
    int settled = 0;
    EXPECT_EQ(Prepare(TWO_KEYS, 5, settled), count);
    EXPECT_EQ(problem.m_bHeuristicsPromptCancelled, 0);
    EXPECT_FALSE(TEngineStateView::Read(problem).IsStopOfAll());
    EXPECT_FALSE(g_bPromptHeuristicsOnce);
    // Without a callback the request is used up all the same.
    problem.m_pfnHeuristicsDialog = nullptr;
    g_bPromptHeuristicsOnce = true;
    const int calls = g_nPromptCalls;
    EXPECT_EQ(Prepare(TWO_KEYS, 5, settled), count);
    EXPECT_FALSE(g_bPromptHeuristicsOnce);
    EXPECT_EQ(g_nPromptCalls, calls);
}

TEST_F(RootPreparationTest, AnExceptionLeavesTheContextBytesRestored)
{
    problem.m_pfnHeuristicsDialog = Prompt;
    g_ProgramOptions.PromptHeuristics = true;
    g_nPromptAnswer = -1;
    SetUpFen(TWO_KEYS, 5);
    context.m_Evaluation.m_cEvaluationNesting = 1;
    context.m_Evaluation.m_bPreparingRoot = 0;
    count = root.GenerateAllWhiteMoves(list);
    int settled = 0;
    EXPECT_THROW(PrepareRootMoveList(root, count, list, settled), std::runtime_error);
    EXPECT_EQ(context.m_Evaluation.m_cEvaluationNesting, 1);
    EXPECT_EQ(context.m_Evaluation.m_bPreparingRoot, 0);
}

// A refused prompt ends the pass before any search: a mate in one stays unfound.
TEST_F(RootPreparationTest, RefusedPromptEndsThePassWithoutSearching)
{
    problem.m_pfnHeuristicsDialog = Prompt;
    g_ProgramOptions.PromptHeuristics = true;
    for (const int answer : {0, 1}) {
        g_nPromptAnswer = answer;
        SetUpFen(TWO_KEYS, 5);
        ResetEngineStateForSolve(&problem);
        problem.m_cSolutionMode = 2;
        TUniqueMoveVector<TMove> keys;
        keys.m_bUnique = true;
        const TPassResult result = RunSolvingPass<false>(root, 5, &keys, {.m_bClearRegister = true});
        EXPECT_EQ(result.m_Verdict, answer ? TPassVerdict::Solution : TPassVerdict::NoSolution) << answer;
        EXPECT_EQ(keys.empty(), answer == 0) << answer;
    }
}

// The answer-count ordering (fewer than 13 plies): a mate leaves Black no reply and gets value 0
// with the few-answers mark; moves of one count keep the order they were handed in.
TEST_F(RootPreparationTest, AnswerCountOrderKeepsTheHandedOrderWithinACount)
{
    int settled = 0;
    SetUpFen(TWO_KEYS, 5);
    TMove generated[MAX_MOVES];
    const uint8_t all = LegalWhiteMoves(root, generated);
    const int n = Prepare(TWO_KEYS, 5, settled);
    ASSERT_EQ(n, all);
    EXPECT_EQ(settled, 0);
    auto index = [&](const TMove& m) {
        for (int i = 0; i < all; ++i)
            if (AreMovesEqual(generated[i], m))
                return i;
        return -1;
    };
    int mates = 0;
    for (int i = 0; i < n; ++i) {
        if (list[i].m_cTo != F("g8") && list[i].m_cTo != F("h8"))
            continue;
        ++mates;
        EXPECT_EQ(list[i].m_cValue, 0) << i;
        EXPECT_NE(list[i].m_cPromotion & ROOT_MARK_FEW_ANSWERS, 0) << i;
    }
    EXPECT_EQ(mates, 2);
    int ties = 0;
    for (int i = 1; i < n; ++i) {
        ASSERT_LE(list[i - 1].m_cValue, list[i].m_cValue) << i;
        if (list[i - 1].m_cValue == list[i].m_cValue) {
            ++ties;
            EXPECT_LT(index(list[i - 1]), index(list[i])) << i;
        }
    }
    EXPECT_GT(ties, 20);
}

// Under the sea snake without probe moves the list is the sea-snake generator's, merged with the
// moves handed in: each handed move once, with its answer count as its value.
TEST_F(RootPreparationTest, SeaSnakeListCarriesTheAnswerCounts)
{
    int settled = 0;
    const int plain = Prepare(TWO_KEYS, 5, settled);
    std::vector<TMove> counted(list, list + plain);
    problem.m_bSolvingFromPosition = 1;
    problem.m_bStartHeuristicsRestored = 1;
    SetUpFen(TWO_KEYS, 5);
    root.m_nSpecialHeuristics = SH_SEASNAKE;
    problem.Solving().m_setMoves.clear();
    count = LegalWhiteMoves(root, list);
    const std::vector<TMove> handed(list, list + count);
    const int n = PrepareRootMoveList(root, count, list, settled);
    EXPECT_GE(n, count);
    // Five plies are too few for the pattern: the generator switched the heuristic off.
    EXPECT_EQ(root.m_nSpecialHeuristics & SH_SEASNAKE, 0u);
    for (const TMove& h : handed) {
        int seen = 0;
        for (int i = 0; i < n; ++i)
            if (AreMovesEqual(list[i], h)) {
                ++seen;
                for (const TMove& c : counted) {
                    if (AreMovesEqual(c, h)) {
                        EXPECT_EQ(list[i].m_cValue, c.m_cValue) << int(h.m_cFrom) << "-" << int(h.m_cTo);
                    }
                }
            }
        EXPECT_EQ(seen, 1) << int(h.m_cFrom) << "-" << int(h.m_cTo);
    }
}

// From the shown position the candidate evaluation orders the root list at every budget above
// three plies (a main solve orders by the answer counts below 13 plies): Ra8 mates and leads,
// then every rook move, which the evaluation scores above the king and pawn moves; by the answer
// counts Kf1 and the pawn steps come before Rf1.
TEST_F(RootPreparationTest, FromTheShownPositionTheEvaluationOrdersTheList)
{
    problem.m_bSolvingFromPosition = 1;
    problem.m_bStartHeuristicsRestored = 0;
    int settled = 0;
    const int n = Prepare("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 5, settled);
    problem.m_bSolvingFromPosition = 0;
    ASSERT_EQ(n, count);
    EXPECT_TRUE(AreMovesEqual(list[0], TMove{F("a1"), F("a8"), 0, 0}));
    int rookMoves = 0;
    while (rookMoves < n && list[rookMoves].m_cFrom == F("a1"))
        ++rookMoves;
    EXPECT_EQ(rookMoves, 12); // a2-a8 and b1-f1
    for (int i = rookMoves; i < n; ++i)
        EXPECT_NE(list[i].m_cFrom, F("a1")) << i;
}
