// The node features and the search class leave the board and its context as they found them,
// but for the fields they are meant to write.
#include "candidates/candidate_setup.h"
#include "candidates/node_features.h"
#include "candidates/reply_path_features.h"
#include "candidates/search_class.h"
#include "common/search_boards.h"
#include "board/special_heuristic_bits.h"

#include <cstddef>

// Snapshots are taken once per board and every later stage is compared with them, so each stage
// has to hand the board on unchanged or be reset first. ASSERT ends the whole test at the first
// difference.
TEST(CandidateFeaturesLeaveBoard, OnRandomPositions)
{
    int checked = 0;
    for (uint16_t plies : {uint16_t(9), uint16_t(15), uint16_t(23)}) {
        for (auto& board : MakeRandomRootBoards(50, 777u + plies, plies)) {
            // The rest needs White to move and Black not in check; -1 stands for no check.
            if (board->m_cBlackKingCheck != -1 || !board->IsWhiteToMove())
                continue;
            TChessboard& b = *board;
            TAnalysisContext& c = *b.m_pAnalysisContext;
            // Every heuristic the features look at, so that their branches run.
            b.m_nSpecialHeuristics = SH_SWEEPINGWHITEROOK | SH_DONTLEAVEMAINDIAGONAL | SH_AREKINGSNEAR | SH_ONECOLORPLAYPOSSIBLE;
            c.m_Heuristics.m_cMainDiagonalBlackFigureField = NO_FIELD;
            // Taken after the heuristic bits and the diagonal field are set, so the test's own
            // writes belong to the expected state.
            const std::vector<unsigned char> boardBefore = BoardBytes(b);
            const std::vector<unsigned char> contextBefore = ContextBytes(b);

            TCandidateNodeFeatures nodeFeatures;
            ComputeCandidateNodeFeatures(&b, nodeFeatures, nullptr);
            ASSERT_EQ(BoardBytes(b), boardBefore) << "node features, plies " << plies;
            ASSERT_EQ(ContextBytes(b), contextBefore) << "node features, plies " << plies;

            TMove moves[MAX_MOVES];
            const uint8_t n = b.GenerateAllWhiteMoves(moves);
            TReplyPathFeatures replyFeatures;
            ComputeReplyPathFeatures(&b, n, moves, replyFeatures);
            // The context keeps the path and the list; without valid figure lists the sweeping
            // rook notes the first rook's field.
            if (!b.m_bWhiteFigureListsValid)
                b.m_cWhiteRooks[0] = boardBefore[offsetof(TChessboard, m_cWhiteRooks)];
            EXPECT_EQ(c.m_Evaluation.m_bReplyAnalysisPath, 1);
            // These resets let the whole-context comparison below pass, which holds only if the
            // snapshot had zeros and a null pointer here. They also drop the pointer to the local
            // move array before it goes out of scope.
            c.m_Evaluation.m_bReplyAnalysisPath = 0;
            c.m_Evaluation.m_cEvaluatedMoveCount = 0;
            c.m_Evaluation.m_pEvaluatedMoves = nullptr;
            {
                const std::vector<unsigned char> now = BoardBytes(b);
                size_t diff = 0;
                // Stops at the first differing byte, so the message can name its offset; reaching
                // now.size() means no byte differs.
                while (diff < now.size() && now[diff] == boardBefore[diff])
                    ++diff;
                ASSERT_EQ(diff, now.size()) << "reply features changed board byte " << diff << ", plies " << plies;
            }
            ASSERT_EQ(ContextBytes(b), contextBefore) << "reply features, plies " << plies;

            for (int i = 0; i < n; ++i) {
                TChessboard* after = b.CopyToNextSlot();
                TMove move = moves[i];
                // The generated list may hold moves that cannot be made; those are skipped and not
                // counted.
                if (!after->MakeWhiteMove(move))
                    continue;
                // Taken after the move is made, so only what the three calls below write would
                // show.
                const std::vector<unsigned char> afterBefore = BoardBytes(*after);
                HasPromotionReadyPawn(*after);
                GetTempoEcho(*after);
                // The parity of i alternates the flag, so both values are tried along the list.
                ChooseSearchClass(b, *after, moves[i], i % 2 == 0, false, false, 10);
                // This field is the expected output, so it is cleared before the context is
                // compared.
                c.m_Evaluation.m_shReplySearchClass = 0;
                ASSERT_EQ(BoardBytes(*after), afterBefore) << "search class";
                ASSERT_EQ(BoardBytes(b), boardBefore) << "search class";
                ASSERT_EQ(ContextBytes(b), contextBefore) << "search class";
                ++checked;
            }
        }
    }
    // Without this floor the test would also pass if every board or move had been skipped.
    EXPECT_GT(checked, 500);
}
