// The three short siblings of the five-move probe: a mate in two by a check with a single reply,
// and two mates in three whose later White moves are forcing ones. A true answer proves the mate.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "heuristics/probes/probes_internal.h"

namespace {

using probes::LIST_SIZE;
using probes::PassesForcingScreen;

// Proves short mates by making White's candidate moves on trial slots and requiring an answer to
// each black reply. The public probes first look for a stored result, then check for a trial slot,
// then generate their first moves. Both three-move probes share one chain of templates: first
// move, black replies, a restricted second White move, black replies again, and a mate in one at
// the end. The bForcing switch narrows the White moves and the replies allowed at the second step.
// Results are stored by plies, 3 for two moves and 5 for three, so what one probe stores can
// answer another.
constexpr uint16_t THREE_MOVE_PLIES = 5;

// Black's legal replies of a board, Black to move.
uint8_t LegalBlackReplies(TChessboard& board, TMove* list)
{
    const uint8_t n = board.GenerateAllBlackMoves(list);
    return board.RemoveIllegalBlackMoves(list, n);
}

// Each reply is made without the answer -1 and met by a mate in one (refused ones skipped).
bool AreAllRepliesMatedInOne(TChessboard& w, const TMove* replies, uint8_t n)
{
    return TestBlackReplies(w, replies, n, [](TChessboard& s, const TMove&) { return s.HasWhiteMateInOne(); }) >= 0;
}

// Ply 4 of the selective probe after the screened W: see the rules of each probe.
template <bool bForcing>
bool SucceedsAtPly4(TChessboard& w)
{
    TMove replies[LIST_SIZE];
    const uint8_t n = LegalBlackReplies(w, replies);
    // No reply is mate only if Black is in check. The forcing variant need not ask, because its
    // caller has already dropped moves that give no check.
    if (n == 0)
        return bForcing || w.m_cBlackKingCheck != -1;
    // More than two replies end the line after a check. In the non-forcing variant a quiet move
    // that passed the screen may leave Black any number of them.
    if (n > 2 && (bForcing || w.m_cBlackKingCheck != -1))
        return false;
    return AreAllRepliesMatedInOne(w, replies, n);
}

// Ply 3 after the reply on b (White to move).
template <bool bForcing>
bool SucceedsAtPly3(TChessboard& b)
{
    TMove moves[LIST_SIZE];
    int n = b.GenerateWhiteCheckingMoves(moves);
    if constexpr (!bForcing) {
        // Captures are written straight behind the checks, so the room in the list is tested
        // before each field. A capture that also checks may be listed twice, which costs only a
        // second try.
        for (int field = 0; field < 64 && n < MAX_MOVES; ++field)
            if (b.m_cFields[field] & FIGURE_WHITE)
                n += b.GenerateWhiteFigureCaptures(static_cast<uint8_t>(field), moves + n);
    }
    for (int i = 0; i < n; ++i) {
        TChessboard* w = b.CopyToNextSlot();
        TMove move = moves[i];
        if (!w->MakeWhiteMove(move))
            continue;
        if (bForcing ? w->m_cBlackKingCheck == -1 : !PassesForcingScreen(b, *w, move))
            continue;
        if (SucceedsAtPly4<bForcing>(*w))
            return true;
    }
    return false;
}

// The first White move has been made on `after`: every Black reply is mated within the probe.
template <bool bForcing>
bool SucceedsAsFirstMove(TChessboard& after, bool& bDeep)
{
    TMove replies[LIST_SIZE];
    const uint8_t n = after.GenerateAllBlackMoves(replies);
    const int made = TestBlackReplies(after, replies, n, [&](TChessboard& b, const TMove&) {
        // The mate in one is tried first; bDeep is set only when some reply needs the longer line.
        // With one ply or less left there is no room for that line, and the first move fails.
        if (b.HasWhiteMateInOne())
            return true;
        if (b.m_shPliesLeft <= 1)
            return false;
        bDeep = true;
        return SucceedsAtPly3<bForcing>(b);
    });
    // A negative count means some reply escaped. Zero means Black had no legal reply: mate if he
    // is in check, stalemate if not.
    return made > 0 || (made == 0 && after.m_cBlackKingCheck != -1);
}

template <bool bForcing>
bool HasSelectiveMateInThree(TChessboard& node, const TMove* moves, int n)
{
    for (int i = 0; i < n; ++i) {
        TChessboard* after = node.CopyToNextSlot();
        TMove move = moves[i];
        if (!after->MakeWhiteMove(move))
            continue;
        // Starts afresh for each first move, so a failed deeper try does not turn a later two-move
        // mate into a 5-ply result.
        bool bDeep = false;
        if (SucceedsAsFirstMove<bForcing>(*after, bDeep)) {
            node.StoreProbeResult(bDeep ? THREE_MOVE_PLIES : 3, true);
            return true;
        }
    }
    // The non-forcing caller passes all White moves, and each reply was tested for a mate in one,
    // so failure rules out a mate in two. It does not rule out a mate in three, as the second
    // moves were restricted; hence 3 and not 5. The forcing variant tries only selected first
    // moves and stores no failure.
    if constexpr (!bForcing)
        node.StoreProbeResult(3, false);
    return false;
}

} // namespace

// Follows a check only when it leaves one legal reply. Failure is not stored, since checks with
// more replies were passed over untested.
bool TChessboard::HasWhiteMateInTwoBySingleReplyCheck()
{
    const int8_t known = LookUpProbeResult(3);
    if (known >= 0)
        return known == 1;
    if (!HasTrialSlot(*this))
        return false;
    TMove checks[LIST_SIZE];
    const uint8_t n = GenerateWhiteCheckingMoves(checks);
    for (int i = 0; i < n; ++i) {
        TChessboard* w = CopyToNextSlot();
        TMove check = checks[i];
        if (!w->MakeWhiteMove(check))
            continue;
        TMove replies[LIST_SIZE];
        const uint8_t count = LegalBlackReplies(*w, replies);
        if (count == 0)
            return true; // mate at once: nothing stored
        if (count > 1)
            continue;
        const TMove reply = replies[0];
        const bool bKingMove = reply.m_cFrom == w->BlackKingField();
        const bool bCorner = reply.m_cTo == A1 || reply.m_cTo == H1 || reply.m_cTo == A8 || reply.m_cTo == H8;
        // Drops replies that capture and king moves that do not end in a corner. A king move to an
        // empty a8, for example, is still followed.
        if ((bKingMove && !bCorner) || w->m_cFields[reply.m_cTo] != 0)
            continue;
        TChessboard* s = w->CopyToNextSlot();
        TMove made = reply;
        const int8_t r = s->MakeBlackMove<false>(made);
        if (r < 0)
            continue;
        // A result of 0 counts as success only when the check stands; otherwise the reply was made
        // and White needs a mate in one.
        if (r == 0 ? w->m_cBlackKingCheck == -1 : !s->HasWhiteMateInOne())
            continue;
        StoreProbeResult(3, true);
        return true;
    }
    return false;
}

// Unlike the single-reply probe, this follows every legal check against all replies and stores its
// result either way.
bool TChessboard::HasWhiteMateInTwoByChecks()
{
    const int8_t known = LookUpProbeResult(3);
    if (known >= 0)
        return known == 1;
    if (!HasTrialSlot(*this))
        return false;
    TMove checks[LIST_SIZE];
    const uint8_t n = GenerateWhiteCheckingMoves(checks);
    bool bMate = false;
    for (int i = 0; i < n && !bMate; ++i) {
        TChessboard* w = CopyToNextSlot();
        TMove check = checks[i];
        if (!w->MakeWhiteMove(check))
            continue;
        TMove replies[LIST_SIZE];
        const uint8_t count = w->m_cBlackKingCheck != -1 ? w->GenerateBlackCheckReplies(replies) : w->GenerateAllBlackMoves(replies);
        const int made = TestBlackReplies(*w, replies, count, [](TChessboard& s, const TMove&) { return s.HasWhiteMateInOne(); });
        // No legal reply: a mate when Black is in check, a stalemate otherwise.
        bMate = made > 0 || (made == 0 && w->m_cBlackKingCheck != -1);
    }
    StoreProbeResult(3, bMate);
    return bMate;
}

bool TChessboard::HasWhiteMateInThreeSelective()
{
    const int8_t known = LookUpProbeResult(THREE_MOVE_PLIES);
    if (known >= 0)
        return known == 1;
    if (!HasTrialSlot(*this))
        return false;
    TMove moves[LIST_SIZE];
    const uint8_t n = GenerateAllWhiteMoves(moves);
    return HasSelectiveMateInThree<false>(*this, moves, n);
}

bool TChessboard::HasWhiteMateInThreeByForcingMoves()
{
    const int8_t known = LookUpProbeResult(THREE_MOVE_PLIES);
    if (known >= 0)
        return known == 1;
    // Also gives up when White himself is in check; the move lists below are not built for
    // answering one.
    if (!HasTrialSlot(*this) || m_cWhiteKingCheck != -1)
        return false;
    TMove moves[LIST_SIZE];
    int n = GenerateWhiteCheckingMoves(moves);
    const int bk = BlackKingField();
    if (KingDistance(WhiteKingField(), bk) <= 2) {
        TMove steps[16];
        const uint8_t count = GenerateWhiteKingMoves(m_cWhiteKingFile, m_cWhiteKingRank, steps);
        // Keeps only steps that hold the kings at distance 2. With kings on e4 and e6, d4 and f4
        // qualify, while e3 would make the distance 3.
        for (int i = 0; i < count && n < LIST_SIZE; ++i)
            if (KingDistance(steps[i].m_cTo, bk) == 2)
                moves[n++] = steps[i];
    }
    for (int field = 0; field < 64 && n < MAX_MOVES; ++field) {
        if (!(m_cFields[field] & FIGURE_WHITE))
            continue;
        TMove captures[32];
        const uint8_t count = GenerateWhiteFigureCaptures(static_cast<uint8_t>(field), captures);
        for (int i = 0; i < count && n < LIST_SIZE; ++i) {
            const uint8_t taken = m_cFields[captures[i].m_cTo];
            // The value is read from the target field, so an en passant capture, whose target is
            // empty, is not added. Captures go through their own list because only those passing
            // this test join the candidates.
            if ((taken & FIGURE_BLACK) && (taken & FIGURE_TYPE_MASK) >= FIGURE_BISHOP && CanWhiteFigureApproachBlackKing(captures[i].m_cTo))
                moves[n++] = captures[i];
        }
    }
    return HasSelectiveMateInThree<true>(*this, moves, n);
}
