// The entry of the candidate evaluation: its outputs and nesting on every exit, the cut of the
// worst moves, the guard of a promoted queen, the online-tablebase ordering and the promotion
// re-check of the path choice.
#include "board/analysis_context.h"
#include "board/special_heuristic_bits.h"
#include "candidates/candidate_evaluation.h"
#include "global_register/global_register.h"
#include "platform/program_options.h"
#include "problems/fen.h"
#include "search/search_setup.h"
#include "tablebase/lichess_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

struct CandidateEvaluation : ::testing::Test, TSearchSetup {
    int16_t savedLevels = g_ProgramOptions.LichessLevels;
    TGlobalRegisterContainer* savedContainer = g_pGlobalRegisterContainer;

    void SetUp() override { g_pGlobalRegisterContainer = nullptr; }
    void TearDown() override
    {
        ClearLiChessCache();
        g_ProgramOptions.LichessLevels = savedLevels;
        g_pGlobalRegisterContainer = savedContainer;
    }

    std::vector<TMove> WhiteMoves(TChessboard& board)
    {
        TMove moves[MAX_MOVES];
        const uint8_t n = board.GenerateAllWhiteMoves(moves);
        return std::vector<TMove>(moves, moves + board.RemoveIllegalWhiteMoves(moves, n));
    }

    struct Result {
        int count, settled;
        uint8_t marked;
    };
    Result Evaluate(TChessboard& board, std::vector<TMove>& list, uint8_t bLight = 0)
    {
        int settled = -5;
        uint8_t marked = 99;
        const int n = EvaluateCandidateMoves(&board, static_cast<int>(list.size()), list.data(), &settled, &marked, bLight, nullptr);
        return {n, settled, marked};
    }

    static void Cache(const TChessboard& board, const std::vector<TLiChessMove>& moves)
    {
        char fen[FEN_BUFFER_SIZE];
        board.WriteFEN(fen, false, 1);
        std::string key = fen;
        std::replace(key.begin(), key.end(), ' ', '_');
        TLiChessAnswer answer;
        answer.m_cResult = 1;
        answer.SetMoves(moves.data(), static_cast<int16_t>(moves.size()));
        std::lock_guard<std::mutex> lock(g_csLiChessCache);
        g_LiChessCache[key] = answer;
    }
    // A tablebase move: result and dtm after the move, from Black's side.
    static TLiChessMove Tb(const char* move, int8_t result, int16_t dtm)
    {
        return TLiChessMove{Field(move), Field(move + 2), 0, 0, result, dtm, 7};
    }
};

bool Holds(const std::vector<TMove>& list, int count, const char* move)
{
    const TMove m = TSearchSetup::ParseMove(move);
    return std::any_of(list.begin(), list.begin() + count, [&](const TMove& x) { return AreMovesEqual(x, m); });
}

} // namespace

TEST_F(CandidateEvaluation, EmptyListSettlesAndMarksNothing)
{
    // Through both scoring paths: a lone rook takes the reply analysis, pawns alone the second.
    for (const char* fen : {"7k/8/8/8/8/8/8/R5K1 w - - 0 1", "7k/8/8/8/8/8/P7/6K1 w - - 0 1"}) {
        SetUpFen(fen, 9);
        context.m_Evaluation.m_cEvaluationNesting = 2;
        std::vector<TMove> none;
        const Result r = Evaluate(root, none);
        EXPECT_EQ(r.count, 0) << fen;
        EXPECT_EQ(r.settled, 0) << fen;
        EXPECT_EQ(r.marked, 0) << fen;
        EXPECT_EQ(context.m_Evaluation.m_cEvaluationNesting, 2) << fen;
    }
}

TEST_F(CandidateEvaluation, SkipWorstWhiteMovesCut)
{
    SetUpFen("7k/8/8/8/8/8/8/R5K1 w - - 0 1", 9);
    const TMove move = ParseMove("a1a2");
    const int cases[][2] = {{24, 24}, {25, 25}, {30, 25}, {40, 32}, {100, 80}};
    for (const auto& c : cases) {
        std::vector<TMove> list(static_cast<size_t>(c[0]), move);
        for (size_t i = 0; i < list.size(); ++i)
            list[i].m_cValue = static_cast<uint8_t>(i);
        root.m_nSpecialHeuristics = 0;
        EXPECT_EQ(Evaluate(root, list).count, c[0]) << "no cut without the heuristic";
        root.m_nSpecialHeuristics = SH_SKIPWORSTWHITEMOVES;
        EXPECT_EQ(Evaluate(root, list).count, c[1]) << c[0];
        EXPECT_EQ(SkipWorstWhiteMoves(root, c[0]), c[1]);
        // Copies of one move score alike.
        for (size_t i = 1; i < list.size(); ++i)
            EXPECT_EQ(list[i].m_cValue, list[0].m_cValue);
    }
}

TEST_F(CandidateEvaluation, PromotedQueenGuard)
{
    struct Case {
        const char* fen;
        const char* blackMove;
        bool bGuarded;
    };
    const Case cases[] = {
        {"8/1k5P/8/1K6/8/8/8/8 w - - 0 1", "b7c7", true},    // three flights, h8 unattacked
        {"r7/1k5P/8/1K6/8/8/8/8 w - - 0 1", "b7c7", false},  // the rook on a8 guards h8
        {"8/1k5P/8/1K6/8/8/8/8 w - - 0 1", "b7a7", false},   // one flight (b7) and no pawn move
        {"8/1k5P/8/1K5p/8/8/8/8 w - - 0 1", "b7a7", true},   // one flight, but a pawn can move
    };
    for (const Case& c : cases) {
        SetUpFen(c.fen, 9);
        TChessboard* promoted = White(root, "h7h8q");
        ASSERT_NE(promoted, nullptr) << c.fen;
        TChessboard* node = Black(*promoted, c.blackMove);
        ASSERT_NE(node, nullptr) << c.fen;
        std::vector<TMove> list = WhiteMoves(*node);
        // The pass without heuristics stays exhaustive: no guard there.
        node->m_nSpecialHeuristics = 0;
        node->m_nHeuristicParams = node->ComputeHeuristicParams();
        Evaluate(*node, list);
        EXPECT_EQ(node->m_nSpecialHeuristics, 0u) << c.fen << " " << c.blackMove;
        node->m_nSpecialHeuristics = SH_3MOVESTOMATE;
        node->m_nHeuristicParams = node->ComputeHeuristicParams();
        Evaluate(*node, list);
        EXPECT_EQ((node->m_nSpecialHeuristics & SH_SAVEQUEENROOK) != 0, c.bGuarded) << c.fen << " " << c.blackMove;
        EXPECT_EQ(node->m_nHeuristicParams, node->ComputeHeuristicParams());
    }
    // At the root nothing was promoted.
    SetUpFen("7Q/2k5/8/1K6/8/8/8/8 w - - 0 1", 9);
    GuardPromotedQueen(root);
    EXPECT_EQ(root.m_nSpecialHeuristics & SH_SAVEQUEENROOK, 0u);
}

TEST_F(CandidateEvaluation, TablebaseMatesOnlyOrderTheNode)
{
    // Kb6 and Qc1 against Ka8: Qc8 mates at once, Qh1+ Kb8 Qh8 in three plies, Qh6 wins, Qc7
    // stalemates. The answer comes from outside: its mates go first, shortest first, and the
    // search proves them; nothing leaves the list and nothing is settled.
    SetUpFen("k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", 15);
    Cache(root, {Tb("c1h6", -1, LICHESS_NO_DTM), Tb("c1c8", -1, -1), Tb("c1h1", -1, -3), Tb("c1c7", 0, LICHESS_NO_DTM)});
    context.m_Evaluation.m_cEvaluationNesting = 0;
    std::vector<TMove> list = WhiteMoves(root);
    const int before = static_cast<int>(list.size());
    const Result r = Evaluate(root, list);
    EXPECT_EQ(r.settled, 0);
    EXPECT_EQ(r.count, before);
    EXPECT_TRUE(AreMovesEqual(list[0], ParseMove("c1c8")));
    EXPECT_TRUE(AreMovesEqual(list[1], ParseMove("c1h1")));
    EXPECT_TRUE(AreMovesEqual(list[2], ParseMove("c1h6")));
    EXPECT_TRUE(AreMovesEqual(list[static_cast<size_t>(before - 1)], ParseMove("c1c7")));
    EXPECT_EQ(context.m_Evaluation.m_cEvaluationNesting, 0);
}

TEST_F(CandidateEvaluation, TablebaseSlowWinsAndDrawsStayInTheList)
{
    // An answer whose only win is too slow for 15 plies and whose other move draws: a lie would
    // cost the key, so both stay for the search to judge.
    SetUpFen("k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", 15);
    Cache(root, {Tb("c1h6", -1, -21), Tb("c1c7", 0, LICHESS_NO_DTM)});
    std::vector<TMove> list = WhiteMoves(root);
    const int before = static_cast<int>(list.size());
    const Result r = Evaluate(root, list);
    EXPECT_EQ(r.settled, 0);
    EXPECT_EQ(r.count, before);
    EXPECT_TRUE(Holds(list, r.count, "c1h6"));
    EXPECT_TRUE(Holds(list, r.count, "c1c7"));
}

TEST_F(CandidateEvaluation, TablebaseGate)
{
    struct Case {
        int16_t levels;        // the setting
        int16_t problemLevels; // the problem's LICHESSLEVELS, -1 none
        uint16_t pliesAtRoot, pliesLeft;
        bool bOpen;
    };
    const Case cases[] = {
        {1, -1, 15, 15, true},   // the first move
        {2, -1, 21, 17, false},  // two moves played, the setting allows two
        {2, 3, 21, 17, true},    // the problem allows three
        {2, 3, 19, 15, false},   // 15 plies left: 2 x 2 + 13 needed
        {-1, -1, 15, 15, false}, // switched off
    };
    // The answer claims the king's step mates: only an asked tablebase puts it first.
    for (const Case& c : cases) {
        SetUpFen("k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", c.pliesAtRoot);
        root.m_shPliesLeft = c.pliesLeft;
        g_ProgramOptions.LichessLevels = c.levels;
        problem.m_shLichessLevelsOption = c.problemLevels;
        ClearLiChessCache();
        Cache(root, {Tb("b6a6", -1, -1)});
        std::vector<TMove> list = WhiteMoves(root);
        const Result r = Evaluate(root, list);
        EXPECT_EQ(AreMovesEqual(list[0], ParseMove("b6a6")), c.bOpen) << c.levels << " " << c.problemLevels << " " << c.pliesLeft;
        EXPECT_EQ(r.settled, 0);
    }
    problem.m_shLichessLevelsOption = -1;
    // Eight men: no probe at all.
    SetUpFen("k7/p7/1K6/8/8/8/PP1PP3/2Q5 w - - 0 1", 15);
    Cache(root, {Tb("b6a6", -1, -1)});
    std::vector<TMove> list = WhiteMoves(root);
    Evaluate(root, list);
    EXPECT_FALSE(AreMovesEqual(list[0], ParseMove("b6a6")));
}

TEST_F(CandidateEvaluation, PromotionRecheckClearsTheFigureListMark)
{
    // Black has just promoted on b1; White has neither queen nor rook. Unguarded, the node loses
    // its figure-list mark; guarded by the bishop on a2 it keeps it.
    struct Case {
        const char* fen;
        bool bCleared;
    };
    const Case cases[] = {{"7k/8/8/8/8/8/1p6/4K1N1 b - - 0 1", true}, {"7k/8/8/8/8/8/Bp6/4K1N1 b - - 0 1", false}};
    for (const Case& c : cases) {
        SetUpFen(c.fen, 10);
        TChessboard* node = Black(root, "b2b1q");
        ASSERT_NE(node, nullptr) << c.fen;
        node->m_shNodeFlags |= NODE_FLAG_MATERIAL_JUDGED | NODE_FLAG_FIGURE_LIST_RULE;
        std::vector<TMove> list = WhiteMoves(*node);
        Evaluate(*node, list);
        EXPECT_EQ((node->m_shNodeFlags & NODE_FLAG_FIGURE_LIST_RULE) == 0, c.bCleared) << c.fen;
        EXPECT_TRUE(node->m_shNodeFlags & NODE_FLAG_MATERIAL_JUDGED);
    }
    // Under SH_FINDFORCEDMATE a node below the root takes the reply analysis at once: no rule,
    // no re-check.
    SetUpFen(cases[0].fen, 10);
    TChessboard* node = Black(root, "b2b1q");
    ASSERT_NE(node, nullptr);
    node->m_nSpecialHeuristics |= SH_FINDFORCEDMATE;
    node->m_shNodeFlags |= NODE_FLAG_MATERIAL_JUDGED | NODE_FLAG_FIGURE_LIST_RULE;
    std::vector<TMove> list = WhiteMoves(*node);
    Evaluate(*node, list);
    EXPECT_TRUE(node->m_shNodeFlags & NODE_FLAG_FIGURE_LIST_RULE);
}
