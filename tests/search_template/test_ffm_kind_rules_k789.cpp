// What kinds 7, 8 and 9 add to the FindMateFFM node: the wider list where the line repeats its
// start but for a taken black pawn (kind + 2 and kind + 1, served by the kind-9 builder above
// kind 8), the kind-2 search first after White took a black queen, and the repetition test that
// compares Black's castling rights alone. Mates are checked against the exhaustive searches.
#include "board/special_heuristic_bits.h"
#include "common/repeated_board.h"
#include "problems/repetition.h"
#include "search/engine_control.h"
#include "search/ffm/ffm_search.h"
#include "search/search_setup.h"
#include "search_template/ffm_node_setup.h"
#include "search_template/find_mate_ffm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

struct FFMKindRulesTest : ::testing::Test, TFFMNodeSetup {
};

// The results of a kind's instances that differ in the steps kinds 7-9 shape: both quicker-mate
// depths, register on and off, the queen clamp, the three VerifyHeuristics flavours.
template <uint8_t nKind>
std::vector<int8_t> SearchTuples(FFMKindRulesTest& t, const std::string& fen, uint16_t plies, uint16_t budget)
{
    std::vector<int8_t> results;
    const auto run = [&](auto search) {
        t.SetUpSearch(fen, plies, nKind);
        results.push_back(search(&t.root, budget));
    };
    run(FindMateFFM<nKind, false, -1, true, false, 11>);
    run(FindMateFFM<nKind, false, -1, false, true, 9>);
    run(FindMateFFM<nKind, false, 0, true, true, 9>);
    run(FindMateFFM<nKind, false, 1, false, false, 11>);
    run(FindMateFFM<nKind, true, 1, true, false, 9>);
    return results;
}

} // namespace

TEST_F(FFMKindRulesTest, KindsSevenToNineClaimOnlyRealMates)
{
    // The table's mates in one to three with budgets that leave the full length to the White
    // loop (and unlimited): every mate claimed is one of the exhaustive search; the mates within
    // two moves are all found.
    int claimed = 0;
    for (const TTableLine& line : ReadMateTable()) {
        if (line.m_nMoves > 3)
            continue;
        const uint16_t plies = static_cast<uint16_t>(2 * line.m_nMoves - 1);
        SCOPED_TRACE(line.m_sFen + " #" + std::to_string(line.m_nMoves));
        SetUpSearch(line.m_sFen, plies, 7);
        ASSERT_EQ(FindMate(&root, false) == RESULT_MATE, line.m_bMate);
        for (const uint16_t budget : {LoopBudget(plies), uint16_t{0x7FFE}}) {
            std::vector<int8_t> all = SearchTuples<7>(*this, line.m_sFen, plies, budget);
            for (const int8_t r : SearchTuples<8>(*this, line.m_sFen, plies, budget))
                all.push_back(r);
            for (const int8_t r : SearchTuples<9>(*this, line.m_sFen, plies, budget))
                all.push_back(r);
            for (const int8_t r : all) {
                EXPECT_TRUE(r == RESULT_NO_MATE || (r == RESULT_MATE && line.m_bMate));
                if (line.m_bMate && line.m_nMoves <= 2) {
                    EXPECT_EQ(r, RESULT_MATE);
                }
                claimed += r == RESULT_MATE;
            }
        }
    }
    EXPECT_GT(claimed, 100);
}

namespace {

// The index of the last move of the list that White can make on the node: where a node that
// tried its whole list without a mate leaves its display index.
template <uint8_t nListKind>
int LastPlayableIndex(const TChessboard& node)
{
    TChessboard copy = node;
    TMove list[MAX_MOVES + 32];
    const int count = BuildCandidateMoveListFFM<nListKind, 0>(copy, list, false);
    int last = -1;
    for (int i = 0; i < count; ++i) {
        TChessboard* after = copy.CopyToNextSlot();
        TMove m = list[i];
        if (after->MakeWhiteMove(m))
            last = i;
    }
    return last;
}

int LastPlayableIndexOfKind(int kind, const TChessboard& node)
{
    return kind == 7 ? LastPlayableIndex<7>(node) : kind == 8 ? LastPlayableIndex<8>(node) : LastPlayableIndex<9>(node);
}

template <uint8_t nKind>
int8_t SearchEscalation(TChessboard* node)
{
    return FindMateFFM<nKind, false, -1, false, false, 11>(node, 3);
}

} // namespace

TEST_F(FFMKindRulesTest, ALineBackToItsStartButForATakenPawnWidensTheList)
{
    // Bd6xa3 Kb2-a2 Ba3-d6 Ka2-b2: the start again but for the pawn on a3. The node, a mate in
    // four (Qf5-d3), has none within its budget of three moves, so it tries every move of its
    // list: from 13 plies left that is the list of its kind + 2, and a move later (when the
    // position before White's last move is that one) that of its kind + 1; kinds above 9
    // are 9. Below 13 plies left the kind's own list.
    const char* start = "8/8/3B2K1/5Q2/8/p7/1k6/8 w - - 0 1";
    const struct {
        const char* m_sWhat;
        uint16_t m_shPlies;
        std::initializer_list<const char*> m_Moves;
        int m_nWiden;
    } cases[] = {
        {"back at the start", 17, {"d6a3", "b2a2", "a3d6", "a2b2"}, 2},
        {"a move after it", 19, {"d6a3", "b2a2", "a3d6", "a2b2", "g6h6", "b2b3"}, 1},
        {"back at the start, 11 plies left", 15, {"d6a3", "b2a2", "a3d6", "a2b2"}, 0},
    };
    for (const auto& c : cases) {
        for (const uint8_t kind : {7, 8, 9}) {
            SCOPED_TRACE(std::string(c.m_sWhat) + " kind " + std::to_string(kind));
            SetUpSearch(start, c.m_shPlies, kind);
            context.m_Control.m_bEnableHeuristicsFallback = 1;
            TChessboard* node = Line(c.m_Moves);
            ASSERT_NE(node, nullptr);
            const uint16_t p = node->m_shPliesLeft;
            ASSERT_FALSE(BruteWhiteMates(BruteFrom(*node), 5));
            EXPECT_EQ(GetWidenedCandidateKind(*node, kind), kind + c.m_nWiden);
            const int listKind = std::min(kind + c.m_nWiden, 9);
            const int last = LastPlayableIndexOfKind(listKind, *node);
            ASSERT_GE(last, 0);
            // Where the lists differ the index tells which one the node searched.
            if (listKind != kind) {
                ASSERT_NE(last, LastPlayableIndexOfKind(kind, *node));
            }
            context.m_Pass.m_cPlyMoveIndex[p] = 0xFF;
            const int8_t r = kind == 7 ? SearchEscalation<7>(node) : kind == 8 ? SearchEscalation<8>(node) : SearchEscalation<9>(node);
            EXPECT_EQ(r, RESULT_NO_MATE);
            EXPECT_EQ(context.m_Pass.m_cPlyMoveIndex[p], last);
        }
    }
}

TEST_F(FFMKindRulesTest, TheKindTwoSearchGoesFirstAfterWhiteTookABlackQueen)
{
    // Every line ends in the same mate in three (Kb3-c4), searched with a budget of three moves;
    // the node is a worker's top node dealt only Qg7-g8, which does not mate. Only the kind-2
    // search, due after White took a black queen that was no promoted pawn, finds the key.
    const char* node = "8/6Q1/1k6/8/8/1K6/8/5R2 w - - 0 1";
    const struct {
        const char* m_sWhat;
        const char* m_sFen;
        std::initializer_list<const char*> m_Moves;
        bool m_bFallback;
        bool m_bDue;
    } cases[] = {
        {"the queen taken at once", "8/6Q1/k7/8/8/1K6/8/5q1R w - - 0 1", {"h1f1", "a6b6"}, true, true},
        {"the same without the fallback", "8/6Q1/k7/8/8/1K6/8/5q1R w - - 0 1", {"h1f1", "a6b6"}, false, false},
        {"a queen taken a move later", "8/7Q/k7/8/8/1K3R2/8/4q3 w - - 0 1", {"h7g7", "e1f1", "f3f1", "a6b6"}, true, true},
        {"a promoted pawn taken a move later", "8/7Q/k7/8/8/1K3R2/5p2/8 w - - 0 1", {"h7g7", "f2f1q", "f3f1", "a6b6"}, true, false},
        {"a rook taken", "8/6Q1/k7/8/8/1K6/8/5r1R w - - 0 1", {"h1f1", "a6b6"}, true, false},
    };
    SetUpSearch(node, 5, 7);
    ASSERT_FALSE(BruteWhiteMates(BruteFrom(root), 3));
    ASSERT_TRUE(BruteWhiteMates(BruteFrom(root), 5));
    // Qg7-g8 leaves Black a reply with no mate in two.
    const TBrutePosition dealt = BruteAfter(BruteFrom(root), TBruteMove{Field("g7"), Field("g8"), 0});
    bool bDealtMates = true;
    for (const TBruteMove& r : BruteMoves(dealt, true))
        bDealtMates = bDealtMates && BruteWhiteMates(BruteAfter(dealt, r), 3);
    ASSERT_FALSE(bDealtMates);
    uint8_t fields[64];
    std::memcpy(fields, root.m_cFields, 64);
    for (const auto& c : cases) {
        for (const uint8_t kind : {7, 8, 9}) {
            SCOPED_TRACE(std::string(c.m_sWhat) + " kind " + std::to_string(kind));
            const uint16_t plies = static_cast<uint16_t>(5 + c.m_Moves.size());
            SetUpSearch(c.m_sFen, plies, kind);
            context.m_Control.m_bEnableHeuristicsFallback = c.m_bFallback;
            TChessboard* n = Line(c.m_Moves);
            ASSERT_NE(n, nullptr);
            ASSERT_EQ(std::memcmp(n->m_cFields, fields, 64), 0);
            EXPECT_EQ(IsKindTwoSiblingSearchDue(*n), c.m_bDue);
            PresetOnly("g7g8");
            int8_t r = RESULT_DOUBTFUL;
            if (kind == 7)
                r = FindMateFFM<7, false, -1, true, false, 11>(n, 3);
            else if (kind == 8)
                r = FindMateFFM<8, false, 0, false, true, 9>(n, 3);
            else
                r = FindMateFFM<9, true, 1, false, false, 9>(n, 3);
            EXPECT_EQ(r, c.m_bDue ? RESULT_MATE : RESULT_NO_MATE);
            EXPECT_EQ(context.m_Control.m_cFindForcedMateKind, kind);
            EXPECT_EQ(context.m_Control.m_cPresetMovesPending, 0);
        }
    }
}

TEST_F(FFMKindRulesTest, ARepetitionComparesBlacksCastlingRightsOnly)
{
    // Four quiet plies back to the fields of the start: a repetition, unless Black's castling
    // right went with a rook's walk; White's king walk e1-f1-e1 does not count.
    const struct {
        const char* m_sWhat;
        const char* m_sFen;
        std::initializer_list<const char*> m_Moves;
        bool m_bRepeats;
    } cases[] = {
        {"the black king walked", "4k2r/8/8/8/8/8/8/1N2K2R w Kk - 0 1", {"b1c3", "e8d8", "c3b1", "d8e8"}, false},
        {"the black rook walked", "4k2r/8/8/8/8/8/8/1N2K2R w Kk - 0 1", {"b1c3", "h8g8", "c3b1", "g8h8"}, false},
        {"the white king walked", "4k2r/6n1/8/8/8/8/8/4K2R w Kk - 0 1", {"e1f1", "g7f5", "f1e1", "f5g7"}, true},
        {"the knights walked", "4k2r/6n1/8/8/8/8/8/1N2K2R w Kk - 0 1", {"b1c3", "g7f5", "c3b1", "f5g7"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_sWhat);
        SetUpSearch(c.m_sFen, 9, 7);
        TChessboard* after = Line(c.m_Moves);
        ASSERT_NE(after, nullptr);
        ASSERT_EQ(std::memcmp(after->m_cFields, root.m_cFields, 64), 0);
        EXPECT_EQ(RepeatedBoardOf(*after) == &root, c.m_bRepeats);
    }
}
