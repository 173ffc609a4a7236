// The reply scoring switches the problem to safe mode while the other threads of the solve read
// the flag in their searches: White with king and rook alone, against black officers and pawns,
// a quiet rook move that leaves Black more officers than are blocked.
#include "candidate_setup.h"
#include "candidates/reply_scoring.h"
#include "candidates/reply_score_chain.h"
#include "search/engine_control.h"
#include "search/node/find_mate.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct SafeModeThreads : CandidateTest {};

constexpr const char* ROOK_AGAINST_KNIGHT = "k7/pp6/8/8/8/8/n7/4K2R w - - 0 1";

} // namespace

TEST_F(SafeModeThreads, TheReplyScoringSwitchesSafeModeOnWhileOtherSearchesReadIt)
{
    Root(ROOK_AGAINST_KNIGHT, 7);
    problem.m_pStartChessboard->m_cFigureCounts[COUNT_WHITE_ROOKS] = 1;
    WriteEngineState(&problem, SCHEDULER_RUN, -1);

    // The scoring of Rh1-h2 as the reply analysis leaves it: one pawn reply, no difference.
    TCandidateNodeFeatures features{};
    TReplyPathFeatures path{};
    TReplyAnalysis record{};
    std::memset(static_cast<void*>(&features), 0, sizeof features);
    std::memset(static_cast<void*>(&path), 0, sizeof path);
    features.m_cKeyFigureField = NO_FIELD;
    features.m_cKingMarchStepField = NO_FIELD;
    features.m_cWhiteOfficers = static_cast<uint8_t>(WhiteOfficers(root));
    features.m_cBlackOfficers = static_cast<uint8_t>(BlackOfficers(root));
    path.m_cFirstBlackPawn = NO_FIELD;
    path.m_cFirstBlackPawnRank = 8;
    path.m_cPromotionCandidate = NO_FIELD;
    path.m_cMainDiagonalFigureField = NO_FIELD;
    path.m_cKingRouteLength = -1;
    const TMove rookMove = ParseMove("h1h2");
    TMove list[1] = {rookMove};
    InitCandidateReplyRecord(record, &rookMove, 0, NO_FIELD, 0);
    record.m_pBoardAfter = White(root, "h1h2");
    ASSERT_NE(record.m_pBoardAfter, nullptr);
    record.m_cPawnReplies = 1;
    uint8_t marked = 0;
    TReplyScoringNode node{};
    node.m_pBoard = &root;
    node.m_pMoves = list;
    node.m_cCount = 1;
    node.m_pFeatures = &features;
    node.m_pPathFeatures = &path;
    node.m_bAtRoot = true;
    node.m_pMarked = &marked;
    auto scoreOnce = [&] {
        TReplyMoveScore move{};
        move.m_Move = rookMove;
        move.m_pRecord = &record;
        move.m_shScore = 3;
        move.m_cMoverCode = root.m_cFields[rookMove.m_cFrom];
        move.m_cMoverValue = FigureValue(move.m_cMoverCode);
        move.m_cCaptureClass = reply_chain::CaptureClassOf(root, 0);
        move.m_bCheckingMate = true;
        move.m_cTrapLevel = REPLY_TRAP_LEVEL_UNKNOWN;
        ScoreMoveByFigureAndMaterial(node, move);
    };
    problem.m_bSafeMode = 0;
    scoreOnce();
    ASSERT_EQ(problem.m_bSafeMode, 1) << "the rule did not switch safe mode on";

    // Searches of the same problem on boards of their own, reading the flag at every node's end,
    // while the scoring switches it on again and again.
    std::atomic<bool> bDone{false};
    std::vector<std::unique_ptr<TChessboard>> boards;
    std::vector<std::thread> readers;
    for (int k = 0; k < 3; ++k) {
        boards.push_back(std::make_unique<TChessboard>(root, context));
        TChessboard* board = boards.back().get();
        board->m_pProblem = &problem;
        board->m_pAnalysisContext->m_Pass.m_shThreadNumber = k + 1;
        board->m_shPliesLeft = board->m_shPliesAtRoot = 5;
        readers.emplace_back([board, &bDone] {
            do
                FindMate<false>(board, false);
            while (!bDone.load());
        });
    }
    for (int round = 0; round < 200; ++round) {
        problem.m_bSafeMode = 0;
        scoreOnce();
        EXPECT_EQ(problem.m_bSafeMode, 1);
    }
    bDone.store(true);
    for (std::thread& t : readers)
        t.join();
}
