// The tempo and forcing moves of the sea-snake pattern: moves of the runner pawns that give
// Black nothing new, checking captures of black pawns after which Black can only shuttle, and
// moves that keep the tied figures' guarded fields covered.
#include "analysis/sea_snake/sea_snake_internal.h"

using namespace sea_snake;

namespace {

constexpr int LIST_SIZE = MAX_MOVES + 32;

// Black's legal moves on a Black-to-move board, the tied figures' moves left out.
int CountOpenBlackMobility(TChessboard& board)
{
    // Without an analysis context no figure counts as tied, and all legal moves are counted.
    TMove moves[LIST_SIZE];
    uint8_t count = GenerateBlackTrialMoves(board, moves);
    count = board.RemoveIllegalBlackMoves(moves, count);
    const TFieldSet* tied = board.m_pAnalysisContext ? &board.m_pAnalysisContext->m_SeaSnake.m_SeaSnakeFixedFigures : nullptr;
    int open = 0;
    for (uint8_t i = 0; i < count; ++i)
        if (!tied || !tied->Contains(moves[i].m_cFrom))
            ++open;
    return open;
}

// Where the white figure that stood on `field` stands now, following it back along the runner
// line (node flag 0x1000); NO_FIELD when it was taken or the line does not tell.
uint8_t FollowRunnerField(const TChessboard& board, uint8_t field)
{
    // The moves are gathered newest first: Black's last one at index 0, then White and Black in
    // turn, back to the latest White move that left the field.
    TMove collected[POSITION_STACK_SLOTS];
    int n = 0;
    collected[n++] = board.m_LastMove;
    bool bFound = false;
    for (const TChessboard* first = board.m_pPrevious; !bFound;) {
        // Each round stores up to two moves, so room for both is checked up front. A board outside
        // the runner line ends the search without an answer.
        if (!first || !(first->m_shNodeFlags & NODE_FLAG_SEASNAKE_RUNNERS) || n + 2 > POSITION_STACK_SLOTS)
            return NO_FIELD;
        collected[n++] = first->m_LastMove;
        if (first->m_LastMove.m_cFrom == field) {
            bFound = true;
            break;
        }
        const TChessboard* second = first->m_pPrevious;
        if (!second)
            return NO_FIELD;
        collected[n++] = second->m_LastMove;
        if (second->m_LastMove.m_cTo == field)
            return NO_FIELD;
        first = second->m_pPrevious;
    }
    if (collected[n - 1].m_cTo == NO_FIELD)
        return NO_FIELD;
    // Oldest first: White's moves carry the figure on, a Black move onto it took it.
    uint8_t at = field;
    // With field 12 and the moves 12-28, 51-35, 28-35, 59-35, the figure goes to 28, then to 35,
    // where Black's last move takes it: NO_FIELD. The oldest move is White's, which is why an even
    // distance from n - 1 marks White.
    for (int i = n - 1; i >= 0; --i) {
        const bool bWhite = ((n - 1 - i) & 1) == 0;
        if (bWhite && collected[i].m_cFrom == at)
            at = collected[i].m_cTo;
        else if (!bWhite && collected[i].m_cTo == at)
            return NO_FIELD;
    }
    return at;
}

} // namespace

uint8_t TChessboard::GenerateSeaSnakeRunnerMoves(TMove* out)
{
    TAnalysisContext* c = m_pAnalysisContext;
    if (!c || !HasTrialSlot(*this))
        return 0;
    int n = 0;
    const TSmallFieldSet runners = c->m_SeaSnake.m_SeaSnakeRunnerFields;
    for (int i = 0; i < runners.m_cCount; ++i) {
        // A runner field that still holds a white figure is used as it is; only an abandoned one
        // is traced through the moves played.
        uint8_t g = runners.m_cFields[i];
        if (!(m_cFields[g] & FIGURE_WHITE))
            g = FollowRunnerField(*this, g);
        if (g >= 64 || !(m_cFields[g] & FIGURE_WHITE))
            continue;
        // This is Black's open mobility if White simply passed. A runner move stays when Black has
        // no more open moves after it: with k = 4, a count of 4 is accepted and 5 is not.
        const int k = CountOpenBlackMobility(*MakeWhitePassCopy<true>(*this));
        TMove moves[LIST_SIZE];
        const uint8_t count = GenerateWhiteFigureMoves(g, moves);
        for (uint8_t m = 0; m < count && n < MAX_MOVES; ++m) {
            const uint8_t to = moves[m].m_cTo;
            // Captures on the forced fields skip both the trial move and the count, so they stay
            // even when they give Black more moves.
            if (c->m_SeaSnake.m_SeaSnakeForcedCaptureFields.Contains(to) && (m_cFields[to] & FIGURE_BLACK)) {
                out[n++] = moves[m];
                continue;
            }
            TChessboard* after = CopyToNextSlot();
            TMove move = moves[m];
            if (!after->MakeWhiteMove(move))
                continue;
            // With no slot left to count in, the move stays without the mobility test.
            if (!HasTrialSlot(*after) || CountOpenBlackMobility(*after) <= k)
                out[n++] = moves[m];
        }
    }
    // Runner moves before this index are exempt from the king flight filter below; only the moves
    // appended from here on pass through it.
    const int pawnStart = n;
    for (int i = 0; i < c->m_SeaSnake.m_SeaSnakePawnRootFields.m_cCount; ++i) {
        // These figures are known by their root fields and have to be looked up where they stand
        // now. The generator writes straight into out, so 32 free entries are demanded first; even
        // a queen has at most 27 moves.
        const uint8_t now = GetFieldOfRootFigureNow(c->m_SeaSnake.m_SeaSnakePawnRootFields.m_cFields[i]);
        if (now >= 64 || !(m_cFields[now] & FIGURE_WHITE) || n + 32 > MAX_MOVES)
            continue;
        n += GenerateWhiteFigureMoves(now, out + n);
    }
    // A figure next to the black king must not give the boxed-in king a flight (counted with
    // the king lifted: a field behind it on a white line is no flight).
    if (pawnStart < n && CountBlackKingFlightFieldsFrom(m_cBlackKingFile, m_cBlackKingRank) == 0) {
        // kept cannot overtake i, so the list closes up in place and keeps its order.
        int kept = pawnStart;
        for (int i = pawnStart; i < n; ++i) {
            const uint8_t from = out[i].m_cFrom;
            if (IsWhiteFigureNearBlackKing(FileOf(from), RankOf(from)) && CountBlackKingFlightsAfterMove(out[i]) != 0)
                continue;
            out[kept++] = out[i];
        }
        n = kept;
    }
    return static_cast<uint8_t>(n);
}

uint8_t TChessboard::AppendCheckingPawnCapturesWithReturn(uint8_t count, TMove* list)
{
    if (!HasTrialSlot(*this))
        return count;
    TMove moves[LIST_SIZE];
    const uint8_t total = GenerateWhiteTrialMoves(*this, moves);
    int n = count;
    for (uint8_t i = 0; i < total && n < MAX_MOVES; ++i) {
        const TMove m = moves[i];
        const uint8_t mover = m_cFields[m.m_cFrom];
        // Masking the blocked flag makes a blocked black pawn count like a free one.
        if ((m_cFields[m.m_cTo] & ~FIGURE_BLOCKED) != BLACK_PAWN || mover == WHITE_KING || IsWhitePawnFigure(mover))
            continue;
        TChessboard* after = CopyToNextSlot();
        TMove made = m;
        if (!after->MakeWhiteMove(made) || after->m_cBlackKingCheck < 0)
            continue;
        TMove replies[LIST_SIZE];
        const uint8_t nr = after->GenerateBlackCheckReplies(replies);
        const bool bPass = !HasTrialSlot(*after) || TestBlackReplies(*after, replies, nr, [&](TChessboard& afterReply, const TMove& reply) {
            if (after->m_cFields[reply.m_cTo] != 0)
                return false; // a capture
            // White's rook (or other piece) goes back with check: Black must step straight back.
            if (!HasTrialSlot(afterReply))
                return true;
            // The capturing piece returns to where it came from. The test answers true at once if
            // that return cannot be played or gives no check; with check, it asks for exactly one
            // legal answer that reverses Black's reply, such as 62-63 after 63-62.
            TChessboard* back = afterReply.CopyToNextSlot();
            TMove ret{m.m_cTo, m.m_cFrom, 0, 0};
            if (!back->MakeWhiteMove(ret) || back->m_cBlackKingCheck < 0)
                return true;
            TMove answers[LIST_SIZE];
            uint8_t na = back->GenerateBlackCheckReplies(answers);
            // Illegal answers have to go before the count is read, or na == 1 would not mean a
            // forced reply.
            na = back->RemoveIllegalBlackMoves(answers, na);
            return na == 1 && answers[0].m_cFrom == reply.m_cTo && answers[0].m_cTo == reply.m_cFrom;
        }) >= 0;
        if (bPass)
            list[n++] = m;
    }
    return static_cast<uint8_t>(n);
}

uint8_t TChessboard::AppendGuardKeepingFigureMoves(uint8_t count, TMove* list)
{
    if (!m_pProblem || m_pProblem->Solving().m_mapSeaSnakeTiedFigures.empty() || !HasTrialSlot(*this))
        return count;
    const bool bSkipFirst = !m_pProblem->Solving().m_setMoves.empty();
    int n = count;
    for (const auto& [whiteRoot, inner] : m_pProblem->Solving().m_mapSeaSnakeTiedFigures) {
        // The same switch selects the lookup for the black roots below, so both colours are traced
        // by one rule.
        const uint8_t at = bSkipFirst ? GetFieldOfRootFigureNowSkippingFirstMove(whiteRoot) : GetFieldOfRootFigureNow(whiteRoot);
        if (at >= 64 || !(m_cFields[at] & FIGURE_WHITE))
            continue;
        TMove moves[LIST_SIZE];
        const uint8_t nm = GenerateWhiteFigureMoves(at, moves);
        for (uint8_t i = 0; i < nm && n < MAX_MOVES; ++i) {
            TChessboard* after = CopyToNextSlot();
            TMove move = moves[i];
            if (!after->MakeWhiteMove(move))
                continue;
            bool bKeeps = true;
            for (const auto& [blackRoot, fields] : inner) {
                const uint8_t blackNow = bSkipFirst ? GetFieldOfRootFigureNowSkippingFirstMove(blackRoot)
                                                    : GetFieldOfRootFigureNow(blackRoot);
                // A pair binds only while the black figure stands on its root field, both now and
                // after White's move. Once it has moved or been taken, its fields need no cover.
                if (blackNow != blackRoot || !(after->m_cFields[blackRoot] & FIGURE_BLACK))
                    continue;
                TMove blackMoves[LIST_SIZE];
                const uint8_t nb = after->GenerateBlackFigureMoves(blackRoot, blackMoves);
                // Only a field the black figure can reach needs cover: with 27 and 35 listed and
                // only 27 reachable, a missing attacker of 35 does not matter.
                for (int f = 0; f < fields.m_cCount && bKeeps; ++f) {
                    const uint8_t g = fields.m_cFields[f];
                    bool bReached = false;
                    for (uint8_t b = 0; b < nb && !bReached; ++b)
                        bReached = blackMoves[b].m_cTo == g;
                    uint8_t attacker;
                    if (bReached && !after->FindWhiteAttackerOfFieldInclKingWithPinFlag(FileOf(g), RankOf(g), &attacker))
                        bKeeps = false;
                }
                if (!bKeeps)
                    break;
            }
            // The move is not compared with those already in the list, so the same move can stand
            // there twice.
            if (bKeeps)
                list[n++] = moves[i];
        }
    }
    return static_cast<uint8_t>(n);
}
