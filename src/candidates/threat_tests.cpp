// The mate-threat tests of the FindForcedMate search: Black passes, and White must then mate at
// once or by the deeper test of the kind.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "candidates/ffm_tests.h"

// True if White, given a free move, mates. A mate in one settles it for each kind; the kind only
// chooses the deeper test tried after that.
template <uint8_t nKind>
bool TChessboard::ThreatensMateFFM()
{
    static_assert(nKind == 4 || (nKind >= 6 && nKind <= 9));
    // Black may pass only when not in check, and -1 stands for no check.
    if (m_cBlackKingCheck != -1 || !HasTrialSlot(*this))
        return false;
    TChessboard* passed = CopyToNextSlot();
    if (!passed->MakeBlackPass())
        return false;
    if (passed->HasWhiteMateInOne())
        return true;
    if constexpr (nKind == 4) {
        return passed->HasWhiteMateByChecks();
    } else if constexpr (nKind == 6) {
        // One ply or less leaves nothing deeper to try. Up to five plies the passed board is
        // searched as it is; with nine left, say, a copy is cut to five.
        if (passed->m_shPliesLeft <= 1)
            return false;
        if (passed->m_shPliesLeft <= 5)
            return passed->HasWhiteMateInThree();
        // Five plies on a copy whose previous board is the one before the pass.
        TChessboard* capped = passed->CopyToNextSlot();
        capped->m_shPliesLeft = 5;
        capped->m_pPrevious = this;
        return capped->HasWhiteMateInThree();
    } else if constexpr (nKind == 7) {
        return FindMateNearLeaves(passed);
    } else if constexpr (nKind == 8) {
        return FindMateNearLeavesDefence(passed) > 0;
    } else {
        return passed->FindMateWithinNinePlies();
    }
}

// For every black reply White needs at least one answer that passes the threat test of this kind.
// The outer test stops being satisfied at a negative result, the inner one looks for any single
// success.
template <uint8_t nKind>
bool TChessboard::CanWhiteThreatAfterEveryReplyFFM()
{
    if (m_shPliesLeft < 3 || !HasTrialSlot(*this))
        return false;
    TMove replies[MAX_MOVES];
    const uint8_t n = GenerateBlackTrialMoves(*this, replies);
    return TestBlackReplies(*this, replies, n, [](TChessboard& reply, const TMove&) {
        return AnyWhiteTrialMove(reply, [](TChessboard& answer, const TMove&, uint8_t) { return PassesThreatTestFFM<nKind>(answer); });
    }) >= 0;
}

// The template bodies live in this source file, so a kind used elsewhere needs its line here to
// link.
template bool TChessboard::ThreatensMateFFM<4>();
template bool TChessboard::ThreatensMateFFM<6>();
template bool TChessboard::ThreatensMateFFM<7>();
template bool TChessboard::ThreatensMateFFM<8>();
template bool TChessboard::ThreatensMateFFM<9>();
// Kinds 3 and 5 are listed only here: ThreatensMateFFM rejects them at compile time, so
// PassesThreatTestFFM has to handle them without it.
template bool TChessboard::CanWhiteThreatAfterEveryReplyFFM<3>();
template bool TChessboard::CanWhiteThreatAfterEveryReplyFFM<4>();
template bool TChessboard::CanWhiteThreatAfterEveryReplyFFM<5>();
template bool TChessboard::CanWhiteThreatAfterEveryReplyFFM<6>();
template bool TChessboard::CanWhiteThreatAfterEveryReplyFFM<7>();
template bool TChessboard::CanWhiteThreatAfterEveryReplyFFM<8>();
template bool TChessboard::CanWhiteThreatAfterEveryReplyFFM<9>();
