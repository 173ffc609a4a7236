// The entry of the second scoring path as the reply-analysis ordering hands a list over to it,
// until the path is built.
#include "candidates/second_scoring.h"

int RunSecondScoringPath(TChessboard& board, int nMoves, TMove* /*pMoves*/, TCandidateNodeFeatures& /*features*/,
                         const TTablebaseValues& /*tablebase*/)
{
    // STAND-IN: the real path computes the second loop's node features, scores every move by its
    // positional rules and sorts the list by the signed values; here the list keeps the order it
    // was handed in with and every move.
    return SkipWorstWhiteMoves(board, nMoves);
}
