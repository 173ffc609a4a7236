// Checking replies in the reply filter: a check White cannot meet settles the node, one White
// meets settles nothing; the heuristic doubt test settles only in the first pass; every exit puts
// the in-filter mark and the heuristic bits back.
#include "board/special_heuristic_bits.h"
#include "filter_test_util.h"
#include "filters/checking_replies.h"
#include "filters/filter_defences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Ra2-a1 mates White; without the pawn on h2 the king escapes to h2.
constexpr const char* BACK_RANK_MATE = "Kh1 Pg2 Ph2 Bb7 kh8 ra2";
constexpr const char* BACK_RANK_ESCAPE = "Kh1 Pg2 Bb7 kh8 ra2";

int FilterAll(TFilterLine& line, int (*filter)(TChessboard*, int, TMove*))
{
    std::vector<TMove> list = BlackPseudoReplies(*line.m_pRoot);
    return filter(line.m_pRoot.get(), static_cast<int>(list.size()), list.data());
}

} // namespace

// White to move after a Black reply: can White take the black figure on the field?
TEST(CheckingReplies, CanWhiteTakeOnField)
{
    struct TCase {
        const char* m_sPieces;
        const char* m_sReply;
        const char* m_sField;
        bool m_bTakes;
    };
    const TCase cases[] = {
        {"Ka1 Re1 kh8 nc4", "c4e5", "e5", true},  // no check, the rook takes
        {"Ka1 Re1 kh8 nc4", "c4d6", "d6", false}, // nothing reaches it
        // Checked by the figure on the field: the rook takes the checker.
        {"Ka1 Rb8 kh7 nd4", "d4b3", "b3", true},
        // Checked by the rook on h1: the white rook attacking e3 does not count.
        {"Ka1 Rc3 kh8 ne3 rh2", "h2h1", "e3", false},
        {"Ka1 Rc3 kh8 ne3 rh2", "h2h3", "e3", true},
        // Double check by rook and bishop: only the king counts, and only on an unguarded field.
        {"Ka1 Rb8 kh7 bh8 rb2", "b2b1", "b1", true},
        {"Ka1 Rb8 kh7 bh8 rb2 nd2", "b2b1", "b1", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.m_sPieces) + " " + c.m_sReply);
        TFilterLine line(c.m_sPieces, 20);
        ASSERT_TRUE(line.Play(c.m_sReply));
        EXPECT_EQ(CanWhiteTakeOnField(*line.m_pLast, Field(c.m_sField)), c.m_bTakes);
    }
}

// A check White cannot meet settles the node with no mate far from the leaves, in every pass;
// near the leaves the check test is left out and only the doubt test of the first pass (White
// checkmated is doubtful under any heuristics) settles. A check White meets settles nothing.
TEST(CheckingReplies, UnmetCheckSettlesTheNode)
{
    struct TCase {
        const char* m_sPieces;
        uint16_t m_shPlies;
        uint8_t m_cPass;
        int m_nResult; // 1: a positive count
    };
    const TCase cases[] = {
        {BACK_RANK_MATE, 20, 1, -2},   {BACK_RANK_MATE, 20, 2, -2},  {BACK_RANK_MATE, 14, 1, -2},
        {BACK_RANK_MATE, 13, 1, -1},   {BACK_RANK_MATE, 13, 2, 1},   {BACK_RANK_ESCAPE, 20, 1, 1},
        {BACK_RANK_ESCAPE, 30, 1, 1},  {BACK_RANK_ESCAPE, 13, 1, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.m_sPieces) + " plies " + std::to_string(c.m_shPlies) + " pass " + std::to_string(c.m_cPass));
        TFilterLine line(c.m_sPieces, c.m_shPlies);
        line.m_pRoot->m_cPass = c.m_cPass;
        const int result = FilterAll(line, FilterDefences<true, false, false>);
        if (c.m_nResult == 1)
            EXPECT_GT(result, 0);
        else
            EXPECT_EQ(result, c.m_nResult);
    }
}

// The level-search copy records the mating reply once the line is judged without heuristics, and
// goes on with the other replies.
TEST(CheckingReplies, LevelSearchRecordsTheUnmetCheck)
{
    for (uint8_t pass : {1, 2}) {
        TFilterLine line(BACK_RANK_MATE, 20);
        line.m_pRoot->m_cPass = pass;
        line.m_pRoot->m_nSpecialHeuristics = SH_KEEPKINGONTHEEDGE;
        EXPECT_GT(FilterAll(line, FilterDefences<true, false, true>), 0);
        bool bFound = false;
        for (const TMove& a : line.m_Problem.m_vAnswer)
            bFound |= AreMovesEqual(a, MoveOf("a2a1"));
        EXPECT_EQ(bFound, pass == 2) << int{pass};
    }
}

// The settling exits put the in-filter mark of an outer call and the node's heuristic bits back,
// in every copy.
TEST(CheckingReplies, SettlingExitsRestoreTheFrame)
{
    using TFilter = int (*)(TChessboard*, int, TMove*);
    struct TCopy {
        const char* m_sName;
        TFilter m_pFilter;
        int m_nResult; // 1: a positive count
    };
    const TCopy copies[] = {
        {"VerifyHeuristics 1", FilterDefences<true, false, false>, -2},
        {"VerifyHeuristics 1, log", FilterDefences<true, true, false>, -2},
        {"VerifyHeuristics 0/-1", FilterDefences<false, false, false>, -2},
        {"VerifyHeuristics 0/-1, log", FilterDefences<false, true, false>, -2},
        {"level search, log", FilterDefences<true, true, true>, 1},
        {"level search", FilterDefences<true, false, true>, 1},
        {"basic", FilterDefencesBasic<true, false>, -1},
        {"basic, log", FilterDefencesBasic<true, true>, -1},
        {"basic 0/-1", FilterDefencesBasic<false, false>, 1},
    };
    TFilterLine line(BACK_RANK_MATE, 20);
    TChessboard& node = *line.m_pRoot;
    TAnalysisContext& context = line.Context();
    context.m_Heuristics.m_cFFMWithOtherHeuristics = -1;
    for (const TCopy& copy : copies) {
        SCOPED_TRACE(copy.m_sName);
        for (uint8_t outer : {0, 1}) {
            node.m_nSpecialHeuristics = SH_FINDFORCEDMATE | SH_KEEPKINGONTHEEDGE;
            node.m_nHeuristicParams = 0x1234;
            context.m_Evaluation.m_bInFilterDefences = outer;
            const int result = FilterAll(line, copy.m_pFilter);
            if (copy.m_nResult == 1)
                EXPECT_GT(result, 0);
            else
                EXPECT_EQ(result, copy.m_nResult);
            EXPECT_EQ(context.m_Evaluation.m_bInFilterDefences, outer);
            EXPECT_EQ(node.m_nSpecialHeuristics, SH_FINDFORCEDMATE | SH_KEEPKINGONTHEEDGE);
            EXPECT_EQ(node.m_nHeuristicParams, 0x1234u);
        }
    }
}
