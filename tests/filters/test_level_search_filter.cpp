// The level-search copies of the reply filter: a reply that refutes White's move is recorded
// as an answer of the problem and reported, and the filter goes on where the other copies
// settle the node.
#include "board/special_heuristic_bits.h"
#include "filter_test_util.h"
#include "filters/filter_defences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Plays a line that stops one black reply short of a repetition, runs the reply filter on that
// last node and checks the return value, the problem's answer list and what the callbacks saw. The
// callbacks leave their traces in the two globals here, so a test must clear the one it checks
// before the filter runs.
std::vector<std::string> g_Reported;

void Report(TMove move, const char* text, uint32_t, const std::wstring*)
{
    // Joins the text with the target's field number, so one string checks both: h8 is 7 * 8 + 7 =
    // 63, giving "Kg8-h8@63".
    g_Reported.push_back(std::string(text) + "@" + std::to_string(move.m_cTo));
}

int g_nKeysReported = 0;

void ReportKey(uint32_t, const char*, uint32_t, const std::wstring*)
{
    ++g_nKeysReported;
}

// White's knight and Black's king go out and back: the reply g8h8 restores the root position.
constexpr const char* KNIGHT_SHUFFLE = "Kg1 Nb1 Ra1 kh8 pa7";
constexpr const char* KNIGHT_LINE = "b1c3 h8g8 c3b1";

// Only the third template argument differs from the copy that the first test runs afterwards as
// the one without reporting.
int Level(TChessboard* node, std::vector<TMove>& list)
{
    return FilterDefences<true, false, true>(node, static_cast<int>(list.size()), list.data());
}

// Matches on from and to alone, so flag bits in the promotion byte cannot hide an entry. bSelected
// is written only on a hit and otherwise keeps its old value.
bool IsAnswer(const TChessProblem& problem, const char* move, bool* bSelected = nullptr)
{
    const TMove m = MoveOf(move);
    for (const TMove& a : problem.m_vAnswer)
        if (a.m_cFrom == m.m_cFrom && a.m_cTo == m.m_cTo) {
            if (bSelected)
                *bSelected = (a.m_cPromotion & PROMOTION_FLAG_ANSWER_SELECTED) != 0;
            return true;
        }
    return false;
}

} // namespace

TEST(LevelSearchFilter, RepetitionIsRecordedByTheRules)
{
    struct TCase {
        const char* m_sName;
        bool m_bSafeMode;
        uint16_t m_shRootPlies;
        uint32_t m_nHeuristics;
        uint8_t m_cPass;
        bool m_bCallback;
        bool m_bRecorded;
    };
    const TCase cases[] = {
        {"outside safe mode, no heuristics", false, 21, 0, 1, true, true},
        {"without a callback the list still changes", false, 21, 0, 1, false, true},
        {"heuristics active in pass 1: nothing", false, 21, SH_KEEPKINGONTHEEDGE, 1, true, false},
        {"heuristics active in pass 2: recorded", false, 21, SH_KEEPKINGONTHEEDGE, 2, true, true},
        {"safe mode, near repetition", true, 17, 0, 1, true, true},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.m_sName);
        TFilterLine line(KNIGHT_SHUFFLE, t.m_shRootPlies, t.m_bSafeMode);
        ASSERT_TRUE(line.Play(KNIGHT_LINE));
        line.m_Problem.m_pfnAnswerFound = t.m_bCallback ? Report : nullptr;
        line.m_Problem.m_pfnSolutionsText = ReportKey;
        g_nKeysReported = 0;
        // The heuristics and the pass are set on the node the line ends at, so this must come
        // after Play.
        TChessboard* node = line.m_pLast;
        node->m_nSpecialHeuristics = t.m_nHeuristics;
        node->m_cPass = t.m_cPass;
        g_Reported.clear();

        std::vector<TMove> list = MovesOf("g8h8 a7a6 g8f8");
        // The result is -3 in every row, also where nothing is recorded: settling the node does
        // not depend on the recording.
        EXPECT_EQ(Level(node, list), -3);
        EXPECT_EQ(IsAnswer(line.m_Problem, "g8h8"), t.m_bRecorded);
        // The size shows that neither a7a6 nor g8f8 slipped in beside the repetition.
        EXPECT_EQ(line.m_Problem.m_vAnswer.size(), t.m_bRecorded ? 1u : 0u);
        EXPECT_EQ(g_nKeysReported, 0); // a refutation is no key move
        const bool bReported = t.m_bCallback && t.m_bRecorded;
        // Must be an ASSERT, because the text check below reads element 0.
        ASSERT_EQ(g_Reported.size(), bReported ? 1u : 0u);
        if (bReported) {
            EXPECT_EQ(g_Reported[0], "Kg8-h8@63");
        }

        // The copy without reporting settles alike and records nothing.
        line.m_Problem.m_vAnswer.clear();
        std::vector<TMove> again = MovesOf("g8h8 a7a6 g8f8");
        // The extra parentheses keep the macro from splitting its arguments at the template's
        // commas.
        EXPECT_EQ((FilterDefences<true, false, false>(node, 3, again.data())), -3);
        EXPECT_TRUE(line.m_Problem.m_vAnswer.empty());
    }
}

// Enters g8h8 as a selected answer first, then lets the filter find the same move twice. The entry
// must stay single and lose its selection, while the callback still runs on each call.
TEST(LevelSearchFilter, AnswerListKeepsOneEntryAndClearsTheSelection)
{
    TFilterLine line(KNIGHT_SHUFFLE, 21);
    ASSERT_TRUE(line.Play(KNIGHT_LINE));
    line.m_Problem.m_pfnAnswerFound = Report;
    line.m_Problem.SelectAnswerMove(MoveOf("g8h8"), true);
    bool bSelected = false;
    ASSERT_TRUE(IsAnswer(line.m_Problem, "g8h8", &bSelected));
    EXPECT_TRUE(bSelected);

    g_Reported.clear();
    for (int call = 0; call < 2; ++call) {
        std::vector<TMove> list = MovesOf("g8h8");
        EXPECT_EQ(Level(line.m_pLast, list), -3);
    }
    EXPECT_EQ(line.m_Problem.m_vAnswer.size(), 1u);
    ASSERT_TRUE(IsAnswer(line.m_Problem, "g8h8", &bSelected));
    // bSelected was true from the earlier lookup; the asserted hit above guarantees it has been
    // rewritten.
    EXPECT_FALSE(bSelected);
    EXPECT_EQ(g_Reported.size(), 2u); // the callback lists a move once itself
}
