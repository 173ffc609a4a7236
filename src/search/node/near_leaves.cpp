// The mate search near the leaves: every White move, Black's replies as the small reply filter
// leaves them, then a mate in two (five plies), or the five-ply search itself (seven plies).
// No heuristics, no ordering, no polling; the answers are kept in the temporary register at the
// search's own depth.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/special_heuristic_bits.h"
#include "filters/filter_defences.h"
#include "problems/chess_problem.h"
#include "search/node/find_mate.h"
#include "search/node/search_internal.h"

#include <algorithm>

namespace {

// The look-up and the store use the main table only, and only where a search may use it.
bool MayAskRegister(const TChessboard& board)
{
    // Asked with at least five plies left, so the guard's plies condition holds.
    return board.MayUseTemporaryRegister();
}

template <uint16_t nDepth>
int8_t SearchNearLeaves(TChessboard* board)
{
    static_assert(nDepth == 5 || nDepth == 7);
    // Without a slot to move into, or with Black to move, nothing can be said either way.
    if (!HasTrialSlot(*board) || !board->IsWhiteToMove())
        return board->m_shPliesLeft == 0 ? RESULT_NO_MATE : RESULT_DOUBTFUL;
    const uint16_t p = board->m_shPliesLeft;
    if constexpr (nDepth == 7) {
        if (p < 7)
            return SearchNearLeaves<5>(board);
    } else {
        if (p < 5)
            return HasWhiteMateInTwoWithinThreePlies(*board) ? RESULT_MATE : RESULT_NO_MATE;
    }

    const bool bRegister = MayAskRegister(*board);
    if (bRegister) {
        const uint8_t known =
            board->m_pProblem->Solving().m_TemporaryRegister.LookupMateFirst(nDepth, *board, TChessboard::CalculateHash(*board));
        if (known == TEMPREG_MATE)
            return RESULT_MATE;
        if (known == TEMPREG_NO_MATE)
            return RESULT_NO_MATE;
    }

    // A "no mate" is proven only when every White move was searched: the one-colour modes and
    // the single-queen mate refuse some White moves, and a reply filter may settle a move by a
    // repetition of the line, which says nothing of the position itself.
    const uint8_t mode = board->m_cCaptures & CAPTURES_ONE_COLOUR_MODE;
    bool bUnproven = mode == 1 || mode == 2 || (board->m_nSpecialHeuristics & SH_SINGLEQUEENMATE) != 0;
    bool bFilterRefuted = false;
    bool bMate = false;

    TMove moves[MAX_MOVES];
    const uint8_t count = board->GenerateAllWhiteMoves(moves);
    for (uint8_t i = 0; i < count && !bMate; ++i) {
        TChessboard* after = board->CopyToNextSlot();
        TMove move = moves[i];
        if (!after->MakeWhiteMove(move))
            continue;
        TMove replies[MAX_MOVES];
        const uint8_t replyCount = after->GenerateAllBlackMoves(replies);
        const int kept = FilterDefencesBasic<false, false>(after, replyCount, replies);
        if (kept < 0) {
            bFilterRefuted = true;
            continue;
        }
        const int made = TestBlackReplies(*after, replies, static_cast<uint8_t>(kept), [&](TChessboard& answered, const TMove&) {
            int8_t answer;
            if constexpr (nDepth == 7)
                answer = SearchNearLeaves<5>(&answered);
            else
                answer = HasWhiteMateInTwoWithinThreePlies(answered) ? RESULT_MATE : RESULT_NO_MATE;
            if (answer == RESULT_MATE)
                return true;
            bUnproven |= answer != RESULT_NO_MATE;
            return false;
        });
        // No legal reply: mate in check, stalemate otherwise.
        bMate = made > 0 || (made == 0 && after->m_cBlackKingCheck != -1);
    }

    if (!bMate && (bFilterRefuted || bUnproven))
        return RESULT_DOUBTFUL;
    if (bRegister && board->MayStoreInTemporaryRegister())
        StoreSearchResult(*board, nDepth, bMate ? TStoreKind::Mate : TStoreKind::NoMate);
    return bMate ? RESULT_MATE : RESULT_NO_MATE;
}

} // namespace

int8_t SearchMateNearLeaves(TChessboard* board) { return SearchNearLeaves<5>(board); }

bool FindMateNearLeaves(TChessboard* board) { return SearchNearLeaves<5>(board) == RESULT_MATE; }

int8_t FindMateNearLeavesDefence(TChessboard* board) { return SearchNearLeaves<7>(board); }

bool TChessboard::FindMateWithinNinePlies()
{
    // The mate search on the board itself, its plies clamped for the call. Its positions are
    // a test's, not the problem's: they stay out of the node counter.
    TAnalysisContext& c = *m_pAnalysisContext;
    const uint16_t plies = m_shPliesLeft;
    m_shPliesLeft = std::min<uint16_t>(plies, 9);
    ++c.m_Control.m_cUncountedNesting;
    const bool bMate = FindMate(this, true) == RESULT_MATE;
    --c.m_Control.m_cUncountedNesting;
    m_shPliesLeft = plies;
    return bMate;
}
