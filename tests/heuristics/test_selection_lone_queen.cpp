// The selection's save-queen rule for a lone white queen gives way only to a seventh-rank pawn
// that promotes at once: a queen promoted earlier in the line does not end it.
#include "board/special_heuristic_bits.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

namespace {

TEST(SelectionLoneQueen, OnlyAPawnPromotingAtOnceEndsTheSaveQueenRule)
{
    struct TCase {
        const char* m_pFen;
        bool m_bQueenPromotedBefore; // the root's state says White made a queen earlier in the line
        bool m_bSaveQueen;
        const char* m_sWhy;
    };
    const TCase cases[] = {
        // b7xc8 lands where the knight e7 takes, but d7 takes there too: the pawn promotes.
        {"1brb4/1P1Pn3/8/6k1/Q7/8/8/K7 w - -", false, false, "capture covered by the second pawn"},
        // Without the second pawn nothing promotes: the queen is to be saved.
        {"1brb4/1P2n3/8/6k1/Q7/8/7P/K7 w - -", false, true, "no second pawn"},
        {"1brb4/1P2n3/8/6k1/Q7/8/7P/K7 w - -", true, true, "a queen made earlier in the line"},
    };
    for (const TCase& t : cases) {
        TSearchSetup s;
        s.SetUpFen(t.m_pFen, 7);
        if (t.m_bQueenPromotedBefore)
            s.root.m_shState |= STATE_QUEEN_PROMOTED;
        TRootMoveGroups groups;
        groups[1].push_back(TMove{0, 1, 0, 0});
        s.root.SelectSpecialHeuristics(groups);
        EXPECT_EQ((s.root.m_nSpecialHeuristics & SH_SAVEQUEENROOK) != 0, t.m_bSaveQueen) << t.m_sWhy;
    }
}

} // namespace
