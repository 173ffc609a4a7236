// The five-move mate probe: full width for White's first move and Black's first reply, forcing
// moves afterwards. A true answer proves the mate; a false one only that none was found, so a
// failure is stored as no mate for three plies, never for nine.
#include "analysis/analysis_guards.h"
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/tables.h"
#include "heuristics/probes/probes_internal.h"

namespace {

using probes::LIST_SIZE;
using probes::PassesForcingScreen;
// Five White moves and the four Black replies between them make 9 plies. The same number is used
// to look up a stored result and to store a deep mate.
constexpr uint16_t PROBE_PLIES = 9;

// Ply 4: Black's legal replies after the accepted White move W (gave check: bCheck).
bool SucceedsAtPly4(TChessboard& w, bool bCheck, bool bCapturableCheck)
{
    TMove replies[LIST_SIZE];
    uint8_t n = w.GenerateAllBlackMoves(replies);
    n = w.RemoveIllegalBlackMoves(replies, n);
    // Without a legal reply the game ends here: mate if the king stands in check, else stalemate,
    // which fails the line.
    if (n == 0)
        return w.m_cBlackKingCheck != -1;
    // A check that leaves three or more replies is given up. Past this point, n > 2 therefore
    // means that W was a quiet move.
    if (n > 2 && bCheck)
        return false;
    return TestBlackReplies(w, replies, n, [&](TChessboard& s, const TMove&) {
        if (s.HasWhiteMateInOne())
            return true;
        // After one or two replies a mate in one is the sole accepted answer; the longer tests
        // below serve quiet moves and need plies to spare.
        if (n <= 2 || s.m_shPliesLeft <= 1)
            return false;
        if (s.HasWhiteMateInOneOrAfterOpeningCapture())
            return true;
        // The mate in two is tried only when a capturable check is involved, given by this reply
        // or by the earlier one that bCapturableCheck reports.
        if (!s.CanWhiteCaptureCheckingFigure() && !bCapturableCheck)
            return false;
        return HasWhiteMateInTwoWithinThreePlies(s);
    }) >= 0;
}

// Ply 3 after the reply R on board b (White to move): some forcing White move succeeds.
bool SucceedsAtPly3(TChessboard& b, bool bCapturableCheck)
{
    TMove moves[LIST_SIZE];
    int n = 0;
    if (bCapturableCheck) {
        n = b.GenerateWhiteCheckReplies(moves);
    } else {
        n = b.GenerateWhiteCheckingMoves(moves);
        // Captures are appended to the checks, so a capture that checks may be listed twice, which
        // changes no result. The loop stops at MAX_MOVES; the 32 spare entries of LIST_SIZE take
        // what the last figure adds.
        for (int field = 0; field < 64 && n < MAX_MOVES; ++field)
            if (b.m_cFields[field] & FIGURE_WHITE)
                n += b.GenerateWhiteFigureCaptures(static_cast<uint8_t>(field), moves + n);
    }
    for (int i = 0; i < n; ++i) {
        TChessboard* w = b.CopyToNextSlot();
        TMove move = moves[i];
        if (!w->MakeWhiteMove(move))
            continue;
        // The screen compares the boards before and after the move, so b must stay untouched while
        // the move is made on a copy. Answers to a check skip the screen.
        if (!bCapturableCheck && !PassesForcingScreen(b, *w, move))
            continue;
        if (SucceedsAtPly4(*w, w->m_cBlackKingCheck != -1, bCapturableCheck))
            return true;
    }
    return false;
}

// The first White move has been made on `after` (Black to move): does it mate within the probe?
bool SucceedsAsFirstMove(TChessboard& after, bool& bDeep)
{
    TMove replies[LIST_SIZE];
    const uint8_t n = after.GenerateAllBlackMoves(replies);
    int deferred = 0;
    TMove deferredReply{};
    const int made = TestBlackReplies(after, replies, n, [&](TChessboard& b, const TMove& reply) {
        if (b.HasWhiteMateInOne())
            return true;
        if (b.m_shPliesLeft <= 1)
            return false;
        // While this stays false, a mate in one has met each reply, so a success is move, reply,
        // mate: 3 plies. The caller picks the stored depth by it.
        bDeep = true;
        const bool bCapturableCheck = b.CanWhiteCaptureCheckingFigure();
        if (SucceedsAtPly3(b, bCapturableCheck))
            return true;
        if (!bCapturableCheck)
            return false;
        // Returning true postpones this reply so that the remaining ones are still tested. One
        // reply is remembered, hence more than one postponement fails below.
        ++deferred;
        deferredReply = reply;
        return true;
    });
    if (made < 0)
        return false;
    // The list was not filtered for legality, so `made` tells whether Black had a move at all: 0
    // is mate with check and stalemate without.
    if (deferred == 0)
        return made > 0 || after.m_cBlackKingCheck != -1;
    if (deferred > 1)
        return false;
    // The one capturable check left: take the checker, then every Black move must be mated.
    TChessboard* b = after.CopyToNextSlot();
    if (b->MakeBlackMove<false>(deferredReply) <= 0)
        return false;
    TMove captures[32];
    const uint8_t target = deferredReply.m_cTo;
    const uint8_t count = b->m_bWhiteFigureListsValid ? b->GenerateWhiteCapturesOnFieldByFigureLists(captures, target)
                                                      : b->GenerateWhiteCapturesOnField(captures, target);
    for (int i = 0; i < count; ++i) {
        TChessboard* w = b->CopyToNextSlot();
        TMove capture = captures[i];
        if (w->MakeWhiteMove(capture) && w->CanWhiteMateAfterEveryBlackReply())
            return true;
    }
    return false;
}

} // namespace

// True if the White slider on the field looks at the black king past exactly one figure that is
// either White, and so can uncover the line, or Black and unable to move along it.
bool TChessboard::DoesWhiteSliderPinBlackFigure(uint8_t field) const
{
    const uint8_t code = m_cFields[field];
    const int d = DirectionBetween(field, BlackKingField());
    if (d < 0 || !(code & FIGURE_WHITE))
        return false;
    const bool bDiagonal = IsDiagonalDirection(d);
    if (!(code & (bDiagonal ? FIGURE_BISHOP : FIGURE_ROOK)) || (code & FIGURE_KNIGHT))
        return false;
    int between = -1;
    for (int s = field + DIRECTION_OFFSET[d]; s != BlackKingField(); s += DIRECTION_OFFSET[d])
        if (m_cFields[s]) {
            if (between >= 0)
                return false;
            between = s;
        }
    if (between < 0)
        return false;
    const uint8_t pinned = m_cFields[between];
    if (pinned & FIGURE_WHITE)
        return true;
    const uint8_t type = pinned & FIGURE_TYPE_MASK;
    if (type == FIGURE_KNIGHT || type == FIGURE_PAWN || type == FIGURE_KING)
        return true;
    // A black rook on a bishop's diagonal lacks the bishop bit and counts as pinned; a black
    // bishop there could slide or take along the line and does not.
    return !(type & (bDiagonal ? FIGURE_BISHOP : FIGURE_ROOK));
}

bool TChessboard::HasWhiteMateInOneOrAfterOpeningCapture()
{
    if (HasWhiteMateInOne())
        return true;
    // Capture, reply and mate take 3 plies.
    if (m_shPliesLeft < 3 || !HasTrialSlot(*this))
        return false;
    const bool bInCheck = m_cWhiteKingCheck != -1;
    TMove moves[LIST_SIZE];
    int n = 0;
    if (bInCheck) {
        n = GenerateWhiteCheckReplies(moves);
    } else {
        for (int field = 0; field < 64 && n < MAX_MOVES; ++field)
            if (m_cFields[field] & FIGURE_WHITE)
                n += GenerateWhiteFigureCaptures(static_cast<uint8_t>(field), moves + n);
    }
    const int bk = BlackKingField();
    for (int i = 0; i < n; ++i) {
        const uint8_t to = moves[i].m_cTo;
        if (!(m_cFields[to] & FIGURE_BLACK))
            continue;
        TChessboard* after = CopyToNextSlot();
        TMove capture = moves[i];
        if (!after->MakeWhiteMove(capture))
            continue;
        // A capture counts if it lands between a White slider and the king, if the capturing
        // slider itself pins, or if it answers a check right beside the black king.
        const bool bOpening = after->IsFieldBetweenBlackKingAndWhiteSlider(to) ||
                              (probes::IsSliderCode(after->m_cFields[to]) && after->DoesWhiteSliderPinBlackFigure(to)) ||
                              (bInCheck && KingDistance(to, bk) <= 1);
        if (!bOpening)
            continue;
        TMove replies[LIST_SIZE];
        uint8_t count = after->GenerateAllBlackMoves(replies);
        count = after->RemoveIllegalBlackMoves(replies, count);
        if (count == 0) {
            if (after->m_cBlackKingCheck != -1)
                return true;
            continue;
        }
        if (TestBlackReplies(*after, replies, count, [](TChessboard& s, const TMove&) { return s.HasWhiteMateInOne(); }) >= 0)
            return true;
    }
    return false;
}

bool TChessboard::HasWhiteMateInFive()
{
    // A negative value means that nothing is stored; 1 is a known mate and 0 a known failure.
    const int8_t known = LookUpProbeResult(PROBE_PLIES);
    if (known >= 0)
        return known == 1;
    if (!HasTrialSlot(*this))
        return false;
    TMove moves[LIST_SIZE];
    const uint8_t n = GenerateAllWhiteMoves(moves);
    for (int i = 0; i < n; ++i) {
        TChessboard* after = CopyToNextSlot();
        TMove move = moves[i];
        if (!after->MakeWhiteMove(move))
            continue;
        bool bDeep = false;
        if (SucceedsAsFirstMove(*after, bDeep)) {
            StoreProbeResult(bDeep ? PROBE_PLIES : 3, true);
            return true;
        }
    }
    StoreProbeResult(3, false);
    return false;
}
