// Kinds 4 to 6 of the FindMateFFM node: every mate they claim is one of the exhaustive search;
// the wider lists once the line has come back to its root but for a taken pawn; the capture
// fallback with its switch of the edge heuristics; and Black's reply list, which never runs
// past its room.
#include "board/special_heuristic_bits.h"
#include "common/board_setup.h"
#include "search/engine_control.h"
#include "search/ffm/ffm_search.h"
#include "search/search_setup.h"
#include "search_template/ffm_node_setup.h"
#include "search_template/ffm_node_phase_rules.h"
#include "search_template/find_mate_ffm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

constexpr uint16_t ROOT_BUDGET = 0x7FFE;

struct KindRulesTest : ::testing::Test, TFFMNodeSetup {};

// The instances a kind is tried in: each flavour once, the clamp and both quicker-mate depths,
// with and without the register (emptied before each, so that no form answers from another's
// mates).
template <uint8_t nKind>
void SearchInEveryForm(TChessboard* node, uint16_t budget, int8_t* results)
{
    TAggregatedTemporaryChessboardRegister& reg = node->m_pProblem->Solving().m_TemporaryRegister;
    auto fresh = [&]() {
        reg.Clear(0, true);
        reg.SetBucketCount(REGISTER_BUCKETS_SMALL);
        return node;
    };
    results[0] = FindMateFFM<nKind, false, -1, true, false, 9>(fresh(), budget);
    results[1] = FindMateFFM<nKind, false, 0, false, true, 11>(fresh(), budget);
    results[2] = FindMateFFM<nKind, false, 1, true, true, 9>(fresh(), budget);
    results[3] = FindMateFFM<nKind, true, 0, false, false, 9>(fresh(), budget);
}
constexpr int FORMS = 4;

using TKindSearch = void (*)(TChessboard*, uint16_t, int8_t*);
constexpr TKindSearch KIND_SEARCHES[3] = {SearchInEveryForm<4>, SearchInEveryForm<5>, SearchInEveryForm<6>};

// The same moves, value bytes aside.
bool SameMoves(const TMove* a, uint8_t n, const TMove* b, uint8_t m)
{
    if (n != m)
        return false;
    for (int i = 0; i < n; ++i)
        if (a[i].m_cFrom != b[i].m_cFrom || a[i].m_cTo != b[i].m_cTo || a[i].m_cPromotion != b[i].m_cPromotion)
            return false;
    return true;
}

constexpr uint8_t MARK = 0xEE;

} // namespace

TEST_F(KindRulesTest, KindsFourToSixClaimOnlyTheExhaustiveSearchsMates)
{
    // Mates in three or less of the outside oracle's table, and random positions: a mate of a
    // kind is always a mate of FindMate; the short mates (settled near the leaves) are all found.
    int mates = 0, positions = 0;
    auto check = [&](const std::string& what, uint16_t plies, bool bMate) {
        for (uint8_t kind = 4; kind <= 6; ++kind) {
            int8_t results[FORMS];
            SetUpSearch(what, plies, kind);
            KIND_SEARCHES[kind - 4](&root, LoopBudget(plies), results);
            for (int form = 0; form < FORMS; ++form) {
                EXPECT_TRUE(results[form] == RESULT_NO_MATE || (results[form] == RESULT_MATE && bMate))
                    << what << " kind " << int(kind) << " form " << form;
                if (bMate && plies <= 3) {
                    EXPECT_EQ(results[form], RESULT_MATE) << what << " kind " << int(kind) << " form " << form;
                }
                mates += results[form] == RESULT_MATE;
            }
        }
        ++positions;
    };
    for (const TTableLine& line : ReadMateTable()) {
        if (line.m_nMoves > 3)
            continue;
        const uint16_t plies = static_cast<uint16_t>(2 * line.m_nMoves - 1);
        SetUpSearch(line.m_sFen, plies, 4);
        const bool bMate = FindMate(&root, false) == RESULT_MATE;
        ASSERT_EQ(bMate, line.m_bMate) << line.m_sFen;
        check(line.m_sFen, plies, bMate);
    }
    int randomMates = 0;
    for (const auto& board : MakeRandomBoards(60, 456)) {
        if (!SetUpRandom(*board, 5))
            continue;
        const bool bMate = FindMate(&root, false) == RESULT_MATE;
        randomMates += bMate;
        // The random board goes through the FEN-free set-up again for every search.
        for (uint8_t kind = 4; kind <= 6; ++kind) {
            int8_t results[FORMS];
            ASSERT_TRUE(SetUpRandom(*board, 5));
            context.m_Control.m_cFindForcedMateKind = kind;
            root.m_nSpecialHeuristics = SH_FINDFORCEDMATE;
            root.m_nHeuristicParams = root.ComputeHeuristicParams();
            ClearRegister();
            KIND_SEARCHES[kind - 4](&root, LoopBudget(5), results);
            for (int form = 0; form < FORMS; ++form)
                EXPECT_TRUE(results[form] == RESULT_NO_MATE || (results[form] == RESULT_MATE && bMate))
                    << "random position " << positions << " kind " << int(kind) << " form " << form;
        }
        ++positions;
    }
    EXPECT_GT(mates, 30);
    EXPECT_GT(randomMates, 2);
    EXPECT_GT(positions, 60);
}

TEST_F(KindRulesTest, BackAtTheRootButForAPawnAKindSearchesTheWiderLists)
{
    // Rxg2 Kh7 Rg1 Kh8 brings the root back less the pawn on g2: a node of kind K with 13 plies
    // left lists the moves of kind K + 2, and a move later (the test two plies up) of K + 1.
    // Here the lists of kinds 4 to 8 hold 10, 10, 17, 18 and 23 moves. The mate of rook, bishop
    // and knight is found by every kind, as FindMate finds it.
    const char* fen = "7k/8/8/8/8/2N5/1B4p1/K5R1 w - - 0 1";
    for (uint8_t kind = 4; kind <= 6; ++kind) {
        SCOPED_TRACE(int(kind));
        SetUpSearch(fen, 17, kind);
        TChessboard* back = Line({"g1g2", "h8h7", "g2g1", "h7h8"});
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->m_shPliesLeft, 13);
        const TFFMBuilderFlags flags = ComputeBuilderFlagsFFM(*back);
        ASSERT_TRUE(flags.m_bRepeatsLessPawn);
        TMove got[MAX_MOVES], wide[MAX_MOVES], own[MAX_MOVES];
        const TFFMPreset none;
        uint8_t n = 0;
        switch (kind) {
        case 4: n = BuildCandidateListFFM<4, -1>(*back, flags, false, none, got); break;
        case 5: n = BuildCandidateListFFM<5, -1>(*back, flags, false, none, got); break;
        default: n = BuildCandidateListFFM<6, -1>(*back, flags, false, none, got); break;
        }
        const uint8_t w = DispatchCandidateMoveListFFM<0>(*back, static_cast<uint8_t>(kind + 2), wide, false);
        const uint8_t o = DispatchCandidateMoveListFFM<0>(*back, kind, own, false);
        EXPECT_TRUE(SameMoves(got, n, wide, w));
        EXPECT_FALSE(SameMoves(got, n, own, o)) << "the wider list is the same as the kind's own";

        SetUpSearch(fen, 19, kind);
        TChessboard* later = Line({"g1g2", "h8h7", "g2g1", "h7h8", "a1b1", "h8h7"});
        ASSERT_NE(later, nullptr);
        const TFFMBuilderFlags moveAgo = ComputeBuilderFlagsFFM(*later);
        EXPECT_TRUE(moveAgo.m_bRepeatsLessPawnMoveAgo && !moveAgo.m_bRepeatsLessPawn);
        EXPECT_EQ(GetWidenedCandidateKind(*later, kind), kind + 1);

        // The searches at the node that came back.
        SetUpSearch(fen, 17, kind);
        back = Line({"g1g2", "h8h7", "g2g1", "h7h8"});
        ASSERT_NE(back, nullptr);
        int8_t results[FORMS];
        KIND_SEARCHES[kind - 4](back, ROOT_BUDGET, results);
        SetUpSearch(fen, 17, kind);
        back = Line({"g1g2", "h8h7", "g2g1", "h7h8"});
        const bool bMate = FindMate(back, false) == RESULT_MATE;
        EXPECT_TRUE(bMate);
        for (int form = 0; form < FORMS; ++form)
            EXPECT_EQ(results[form], bMate ? RESULT_MATE : RESULT_NO_MATE) << "form " << form;
    }
}

TEST_F(KindRulesTest, AfterTheQueenIsTakenTheFallbackMatesForEveryKind)
{
    // Nine plies, a budget of three moves: Rxh8+ Ka7 leaves a mate in four, beyond the reply's
    // budget; the fallback's FindMate over the reply's plies finds it, and it is a real mate.
    const char* fen = "k6q/8/3K4/8/8/8/8/5B1R w - - 0 1";
    SetUpSearch(fen, 9, 4);
    ASSERT_EQ(FindMate(&root, false), RESULT_MATE);
    ASSERT_FALSE(BruteWhiteMates(BruteFrom(root), 5));
    for (uint8_t kind = 4; kind <= 6; ++kind) {
        SCOPED_TRACE(int(kind));
        SetUpSearch(fen, 9, kind);
        int8_t results[FORMS];
        KIND_SEARCHES[kind - 4](&root, 3, results);
        for (int form = 0; form < FORMS; ++form)
            EXPECT_EQ(results[form], RESULT_MATE) << "form " << form;
        EXPECT_EQ(context.m_Heuristics.m_cBlockedFigureCount, 0);
    }
}

TEST_F(KindRulesTest, TheFallbackOpensOnlyAfterBlacksCollapseAndSwapsTheEdgeHeuristics)
{
    // A reply that the node's search did not mate, by the fallback's own edge list. Whether the
    // fallback opened shows in the reply board: SH_FINDFORCEDMATE is cleared for its first
    // search. With an edge heuristic still on after it, the second search runs with the edge
    // set (SH_KEEPKINGONTHEEDGE, SH_KEEPKINGWITHINEXTEDGE, SH_ASSERTBLACKKINGSURROUNDED)
    // exchanged for SH_DONTLETPROMOTEDFIGUREMOVE and SH_SAVEQUEEN/ROOK, and Black's one officer
    // that cannot move held in place and let go again. With three plies after the reply no
    // mate is found here, so both searches run wherever the second is due.
    constexpr uint32_t EDGE = SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED;
    constexpr uint32_t SAFETY = SH_DONTLETPROMOTEDFIGUREMOVE | SH_SAVEQUEENROOK;
    const char* QR = "7q/8/8/4k3/8/1K6/8/1R5Q w - - 0 1"; // Qxh8+ Kd5: queen and rook, kings 2 apart
    const struct {
        const char* m_sWhat;
        const char* m_sFen;
        const char* m_sWhite;
        const char* m_sBlack;
        uint16_t m_shPlies;
        uint32_t m_nEdge;
        const char* m_sListed; // a black officer already in the blocked-figure list
        bool m_bOpens, m_bSecond;
    } cases[] = {
        {"the queen taken, keep on the edge", QR, "h1h8", "e5d5", 5, SH_KEEPKINGONTHEEDGE, nullptr, true, true},
        {"the queen taken, within the extended edge", QR, "h1h8", "e5d5", 5, SH_KEEPKINGWITHINEXTEDGE, nullptr, true, true},
        {"the queen taken, surrounded", QR, "h1h8", "e5d5", 5, SH_ASSERTBLACKKINGSURROUNDED, nullptr, true, true},
        {"no edge heuristic: one search", QR, "h1h8", "e5d5", 5, 0, nullptr, true, false},
        {"one ply left after the reply", QR, "h1h8", "e5d5", 3, SH_KEEPKINGONTHEEDGE, nullptr, false, false},
        {"nothing taken", "8/8/8/4k3/8/1K6/8/1R5Q w - - 0 1", "h1h8", "e5d5", 5, SH_KEEPKINGONTHEEDGE, nullptr, false, false},
        {"a pawn taken", "8/7p/8/4k3/8/1K6/8/1R5Q w - - 0 1", "h1h7", "e5d5", 5, SH_KEEPKINGONTHEEDGE, nullptr, false, false},
        {"a second black queen that moves", "q6q/8/8/4k3/8/1K6/8/1R5Q w - - 0 1", "h1h8", "e5d5", 5, SH_KEEPKINGONTHEEDGE,
         nullptr, false, false},
        {"queen and rook, kings 4 apart", "7q/8/8/4k3/8/8/8/KR5Q w - - 0 1", "h1h8", "e5d5", 5, SH_KEEPKINGONTHEEDGE, nullptr,
         false, false},
        {"queen and rook, kings 3 apart", "7q/8/8/4k3/8/8/K7/1R5Q w - - 0 1", "h1h8", "e5d5", 5, SH_KEEPKINGONTHEEDGE,
         nullptr, true, true},
        {"knight and bishops, no queen or rook", "7q/5N2/8/8/3k4/1K6/8/2B2B2 w - - 0 1", "f7h8", "d4d5", 5,
         SH_KEEPKINGONTHEEDGE, nullptr, false, false},
        {"a last knight with a free field", "n6q/8/8/4k3/8/1K6/8/1R5Q w - - 0 1", "h1h8", "e5d5", 5, SH_KEEPKINGONTHEEDGE,
         nullptr, false, false},
        {"a last knight shut in by its pawns", "n6q/2p5/1p6/4k3/8/1K6/8/1R5Q w - - 0 1", "h1h8", "e5d5", 5,
         SH_KEEPKINGONTHEEDGE, nullptr, true, true},
        {"a last bishop shut in by its pawns", "b6q/pp6/8/4k3/8/1K6/8/1R5Q w - - 0 1", "h1h8", "e5d5", 5,
         SH_KEEPKINGONTHEEDGE, nullptr, true, true},
        {"that bishop listed already", "b6q/pp6/8/4k3/8/1K6/8/1R5Q w - - 0 1", "h1h8", "e5d5", 5, SH_KEEPKINGONTHEEDGE,
         "a8", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_sWhat);
        SetUpSearch(c.m_sFen, c.m_shPlies, 5);
        if (c.m_sListed) {
            ASSERT_EQ(root.AddBlockedFigure(Field(c.m_sListed)), 0);
        }
        const int listed = context.m_Heuristics.m_cBlockedFigureCount;
        TChessboard* after = White(root, c.m_sWhite);
        ASSERT_NE(after, nullptr);
        TChessboard* reply = Black(*after, c.m_sBlack);
        ASSERT_NE(reply, nullptr);
        if (reply->m_shPliesLeft > 1) {
            ASSERT_FALSE(BruteWhiteMates(BruteFrom(*reply), reply->m_shPliesLeft));
        }
        const uint32_t before = (reply->m_nSpecialHeuristics & ~EDGE) | SH_FINDFORCEDMATE | c.m_nEdge;
        reply->m_nSpecialHeuristics = before;
        reply->m_nHeuristicParams = reply->ComputeHeuristicParams();
        EXPECT_FALSE(TryCaptureFallback<false>(root, *after, *reply));
        const uint32_t bits = reply->m_nSpecialHeuristics;
        if (!c.m_bOpens) {
            EXPECT_EQ(bits, before);
            continue;
        }
        EXPECT_EQ(bits & SH_FINDFORCEDMATE, 0u);
        EXPECT_EQ(bits & SH_SKIPWORSTWHITEMOVES, 0u); // the node has 13 plies or fewer
        EXPECT_EQ((bits & SAFETY) == SAFETY, c.m_bSecond);
        if (c.m_bSecond) {
            EXPECT_EQ(bits & EDGE, 0u);
        }
        EXPECT_EQ(context.m_Heuristics.m_cBlockedFigureCount, listed);
    }
}

TEST_F(KindRulesTest, HighInTheTreeTheFallbackSkipsTheWorstWhiteMoves)
{
    // Two heavy white figures and more than 13 plies at the node: the first search leaves
    // White's worst moves out, and finds the mate of queen and rook.
    for (const uint16_t plies : {15, 13}) {
        SCOPED_TRACE(plies);
        SetUpSearch("7q/8/8/4k3/8/1K6/8/1R5Q w - - 0 1", plies, 5);
        TChessboard* after = White(root, "h1h8");
        ASSERT_NE(after, nullptr);
        TChessboard* reply = Black(*after, "e5d5");
        ASSERT_NE(reply, nullptr);
        reply->m_nSpecialHeuristics |= SH_FINDFORCEDMATE;
        EXPECT_TRUE(TryCaptureFallback<false>(root, *after, *reply));
        EXPECT_EQ((reply->m_nSpecialHeuristics & SH_SKIPWORSTWHITEMOVES) != 0, plies > 13);
        // A mate in the first search: no switch of the edge heuristics.
        EXPECT_EQ(reply->m_nSpecialHeuristics & SH_SAVEQUEENROOK, 0u);
    }
}

TEST_F(KindRulesTest, FigureRepliesNeverRunPastTheirRoom)
{
    // Black queens round the board's rim (more than a game's material, set on the fields
    // directly): the list is refused once it would pass 250 entries, and nothing is written
    // behind them; with fewer queens it fits, every move listed.
    SetUpFen("8/8/8/3k4/8/8/8/7K w - - 0 1", 5);
    const char* queens[] = {"d4", "b8", "c8", "d8", "e8", "f8", "g8", "h8", "b7", "h7", "a6", "h6", "a5", "h5", "a4",
                            "h4", "a3", "h3", "a2", "g2", "h2", "b1", "c1", "d1", "e1", "f1"};
    int total = 0;
    int fitting = 0;
    for (const char* q : queens) {
        root.m_cFields[Field(q)] = BLACK_QUEEN;
        TMove scratch[MAX_MOVES + 32];
        total = 0;
        for (uint8_t f = 0; f < 64; ++f)
            if (root.m_cFields[f] & FIGURE_BLACK)
                total += root.GenerateBlackFigureMoves(f, scratch);
        TMove list[FFM_REPLY_ROOM + 40];
        std::memset(list, MARK, sizeof(list));
        int count = -1;
        const bool bFits = GenerateBlackRepliesFFM(root, list, count);
        EXPECT_EQ(bFits, total <= FFM_REPLY_ROOM) << q << " " << total;
        if (bFits) {
            EXPECT_EQ(count, total);
            fitting = total;
        }
        const uint8_t* tail = reinterpret_cast<const uint8_t*>(list + FFM_REPLY_ROOM);
        EXPECT_TRUE(std::all_of(tail, tail + 40 * sizeof(TMove), [](uint8_t b) { return b == MARK; })) << q;
    }
    EXPECT_GT(total, FFM_REPLY_ROOM);
    EXPECT_GT(fitting, FFM_REPLY_ROOM - 20);
}

TEST_F(KindRulesTest, FigureRepliesFitUpToAByteCount)
{
    // Black figures whose moves fill the room exactly (the list is full, every move listed) and
    // then one more (refused, nothing written behind the room).
    SetUpFen("8/8/8/3k4/8/8/8/7K w - - 0 1", 5);
    auto total = [&] {
        TMove scratch[MAX_MOVES + 32];
        int n = 0;
        for (uint8_t f = 0; f < 64; ++f)
            if (root.m_cFields[f] & FIGURE_BLACK)
                n += root.GenerateBlackFigureMoves(f, scratch);
        return n;
    };
    // Black figures put on or taken off the fields, one at a time, each step the one that comes
    // nearest to the target, until the moves number exactly that (pawns only on a2 to h7).
    auto approach = [&](int target) {
        for (int step = 0; step < 100; ++step) {
            const int now = total();
            if (now == target)
                return true;
            int bestField = -1, bestGap = std::abs(now - target);
            uint8_t bestCode = 0;
            for (int f = 0; f < 64; ++f) {
                const uint8_t old = root.m_cFields[f];
                if ((old & FIGURE_WHITE) || old == BLACK_KING)
                    continue;
                for (const uint8_t code : {uint8_t{0}, BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT, BLACK_PAWN}) {
                    if (code == old || (code == BLACK_PAWN && (f < 8 || f >= 56)))
                        continue;
                    root.m_cFields[f] = code;
                    const int gap = std::abs(total() - target);
                    if (gap < bestGap) {
                        bestGap = gap;
                        bestField = f;
                        bestCode = code;
                    }
                }
                root.m_cFields[f] = old;
            }
            if (bestField < 0)
                return false;
            root.m_cFields[bestField] = bestCode;
        }
        return false;
    };
    // From queens round the rim, which have more moves than that.
    for (const char* q : {"d4", "b8", "c8", "d8", "e8", "f8", "g8", "h8", "b7", "h7", "a6", "h6", "a5", "h5", "a4",
                          "h4", "a3", "h3", "a2", "g2", "h2", "b1", "c1", "d1", "e1", "f1"})
        root.m_cFields[Field(q)] = BLACK_QUEEN;
    ASSERT_GT(total(), 255);
    // The template's room is 254; the sequential search keeps the board's 248.
    for (const int room : {FFM_REPLY_ROOM, FFM_SEQUENTIAL_REPLY_ROOM})
        for (const int target : {room, room + 1}) {
            ASSERT_TRUE(approach(target)) << target << " " << total();
            TMove list[254 + 8];
            std::memset(list, MARK, sizeof(list));
            int count = -1;
            const bool bFits = GenerateBlackRepliesFFM(root, list, count, room);
            EXPECT_EQ(bFits, target == room) << target;
            EXPECT_EQ(count, bFits ? room : count) << target;
            const uint8_t* tail = reinterpret_cast<const uint8_t*>(list + room);
            EXPECT_TRUE(std::all_of(tail, tail + 8 * sizeof(TMove), [](uint8_t b) { return b == MARK; })) << target;
        }
}

TEST_F(KindRulesTest, CheckRepliesAreRefusedWhenTheyMightNotFit)
{
    // The rook on a1 checks the king on h1 along the first rank. With the pieces of a game the
    // answers are listed in full (the king's steps, the knight's block on d1); with a board full
    // of black knights (each might reach the rank's fields) they are refused before anything is
    // written.
    SetUpFen("8/8/8/8/8/4K3/1n6/R6k w - - 0 1", 5);
    ASSERT_EQ(root.m_cBlackKingCheck, static_cast<int8_t>(Field("a1")));
    TMove list[FFM_REPLY_ROOM + 8];
    int count = -1;
    ASSERT_TRUE(GenerateBlackRepliesFFM(root, list, count));
    EXPECT_TRUE(std::any_of(list, list + count, [](const TMove& m) { return m.m_cFrom == Field("b2") && m.m_cTo == Field("d1"); }));
    EXPECT_TRUE(std::any_of(list, list + count, [](const TMove& m) { return m.m_cFrom == Field("h1") && m.m_cTo == Field("h2"); }));
    for (int i = 16; i < 56; ++i)
        if (root.m_cFields[i] == 0)
            root.m_cFields[i] = BLACK_KNIGHT;
    std::memset(list, MARK, sizeof(list));
    count = -1;
    EXPECT_FALSE(GenerateBlackRepliesFFM(root, list, count));
    EXPECT_EQ(count, 0);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(list);
    EXPECT_TRUE(std::all_of(bytes, bytes + sizeof(list), [](uint8_t b) { return b == MARK; }));
}

TEST_F(KindRulesTest, TheReplyFilterKeepsWithinTheRepliesItWasGiven)
{
    // After a White move the filter reorders and cuts the list in place: it answers at most the
    // count it was given and leaves the entries behind them alone.
    for (const char* move : {"d1d5", "d1h5", "g1f3"}) {
        SCOPED_TRACE(move);
        SetUpSearch("r3k2r/ppp2ppp/2n5/8/8/8/PPP2PPP/R2QK1NR w - - 0 1", 7, 5);
        TChessboard* after = White(root, move);
        ASSERT_NE(after, nullptr);
        TMove replies[FFM_REPLY_ROOM + 8];
        std::memset(replies, MARK, sizeof(replies));
        int count = 0;
        ASSERT_TRUE(GenerateBlackRepliesFFM(*after, replies, count));
        ASSERT_GE(count, 2);
        const int kept = FilterRepliesFFM<-1, false>(after, count, replies);
        EXPECT_LE(kept, count);
        const uint8_t* tail = reinterpret_cast<const uint8_t*>(replies + count);
        EXPECT_TRUE(std::all_of(tail, reinterpret_cast<const uint8_t*>(replies + FFM_REPLY_ROOM + 8),
                                [](uint8_t b) { return b == MARK; }));
    }
}

TEST_F(KindRulesTest, NoSplitInsideAProbeThatHoldsBlacksPawns)
{
    // The queen-triangle probe marks its searches by the ply at which Black's pawns are held;
    // a node reached inside them searches in the probe's thread.
    SetUpFen("r3k2r/pp3ppp/2n1bq2/3p4/3P1B2/2NQ1N2/PP3PPP/R4RK1 w - - 0 1", 15);
    TChessboard* node = Line({"a2a3", "a7a6"});
    ASSERT_NE(node, nullptr);
    problem.m_cMultithreadingLevels = 2;
    EXPECT_EQ(context.m_BlackMoves.m_shBlockBlackPawnsLevel, BLACK_PAWN_BLOCK_OFF);
    EXPECT_TRUE(MaySplitNodeFFM(*node, 0x7FFF, false, 5));
    context.m_BlackMoves.m_shBlockBlackPawnsLevel = 9;
    EXPECT_FALSE(MaySplitNodeFFM(*node, 0x7FFF, false, 5));
    context.m_BlackMoves.m_shBlockBlackPawnsLevel = BLACK_PAWN_BLOCK_OFF;
    problem.m_cMultithreadingLevels = 1;
}
