// Reaching a target position: how far the board is from a stored position (figures off their
// fields, tolerated pawn differences), the order of White's moves toward it, and the forced reach
// search with the move it starts with.
#include "analysis/analysis_guards.h"
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "search/node/quicker_mate.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Works out whether White can force the board into a stored target position, and with which first
// move. FindWhiteMoveTowardTargetPosition first lists the figures out of place and gives up if a
// side has more than one. It then sorts White's moves by trying them out and passes the resulting
// positions to CanReachTargetPositionInPlies, which needs one working White move but an answer to
// all Black replies. MatchesTargetPosition decides what counts as the target. Trials are played in
// the next position-stack slot, so a new trial overwrites the last one.
constexpr int PROBE_LIST_SIZE = MAX_MOVES + 32;
// Ordering values, read as signed by the sort.
constexpr uint8_t ORDER_TARGET = 128; // -128: first
constexpr uint8_t ORDER_UNSAFE = 10;
constexpr uint8_t ORDER_CHECK_BONUS = 5;

bool IsPawnCode(uint8_t code) { return (code & FIGURE_TYPE_MASK) == FIGURE_PAWN; }

// The target counts as reached only where Black still has a move or is mated: a position that
// matches it up to the tolerated pawns but leaves Black stalemated is a draw, not the target.
bool HasReachedTarget(TChessboard& after, const TChessboard& target, const TSmallFieldSet& pawns)
{
    return after.MatchesTargetPosition(target, pawns) && !after.IsBlackStalemated();
}

// Counts pieces the target has and this board lacks; adding colour 1 turns a White index into the
// Black one. A surplus does not offset a lack: one rook and two queens against a target of two
// rooks and one queen gives 1. Pawns are not counted, since they may differ from the target.
uint8_t PieceDeficit(const TChessboard& board, const TChessboard& target, int colour)
{
    int deficit = 0;
    for (int index : {COUNT_WHITE_KNIGHTS, COUNT_WHITE_BISHOPS, COUNT_WHITE_ROOKS, COUNT_WHITE_QUEENS})
        deficit += std::max(0, target.m_cFigureCounts[index + colour] - board.m_cFigureCounts[index + colour]);
    return static_cast<uint8_t>(deficit);
}

} // namespace

// Routes are judged on the figures of the board it is called on, which for both listing methods is
// the target. Example: a pawn on field 12 (e2) and target field 35 (d5) give below = 27 (d4);
// field 28 (e4) qualifies if a white figure stands there and the pawn can get to it.
bool TChessboard::CanWhitePawnReachAttackOnField(int pawnFile, int pawnRank, uint8_t target) const
{
    const int tx = FileOf(target), ty = RankOf(target);
    if (ty <= pawnRank)
        return false;
    if (ty == pawnRank + 1 && std::abs(pawnFile - tx) == 1)
        return true;
    const uint8_t below = static_cast<uint8_t>(target - 8);
    if ((m_cFields[below] == 0 || IsBlackPawnFigure(m_cFields[below])) && CanWhitePawnReachField(m_cFields, pawnFile, pawnRank, below))
        return true;
    // The file tests keep both neighbours on the rank of below: for target 32 on file 0, below is
    // 24 and below - 1 would be 23, at the far end of the rank beneath.
    if (tx > 0 && (m_cFields[below - 1] & FIGURE_WHITE) &&
        CanWhitePawnReachField(m_cFields, pawnFile, pawnRank, static_cast<uint8_t>(below - 1)))
        return true;
    if (tx == 7)
        return false;
    return (m_cFields[below + 1] & FIGURE_WHITE) &&
           CanWhitePawnReachField(m_cFields, pawnFile, pawnRank, static_cast<uint8_t>(below + 1));
}

// A nonzero result is the number of missing pieces, and out is then left as it was. Only a result
// of 0 means that out has received the misplaced figures.
uint8_t TChessboard::ListWhiteFiguresOffTargetPosition(const TChessboard& target, const TSmallFieldSet& pawns,
                                                       TSmallFieldSet& out) const
{
    if (const uint8_t deficit = PieceDeficit(*this, target, 0))
        return deficit;
    for (int file = 0; file < 8; ++file)
        for (int rank = 0; rank < 8; ++rank) {
            const uint8_t s = FieldOf(file, rank);
            const uint8_t code = m_cFields[s];
            if (code == target.m_cFields[s] || !(code & FIGURE_WHITE))
                continue;
            if (IsWhitePawnFigure(code)) {
                bool bTolerated = false;
                // Without listed fields, the black pawns now on this board serve as the fields to
                // bear on, while the route is still judged on the target.
                if (pawns.m_cCount != 0) {
                    for (int i = 0; i < pawns.m_cCount && !bTolerated; ++i)
                        bTolerated = target.CanWhitePawnReachAttackOnField(file, rank, pawns.m_cFields[i]);
                } else {
                    for (uint8_t p = 0; p < 64 && !bTolerated; ++p)
                        bTolerated = IsBlackPawnFigure(m_cFields[p]) && target.CanWhitePawnReachAttackOnField(file, rank, p);
                }
                if (bTolerated)
                    continue;
            }
            out.Add(s);
        }
    return 0;
}

// Works like the White listing, but an empty pawns set excuses no black pawn here, and one entry
// excuses only one pawn.
uint8_t TChessboard::ListBlackFiguresOffTargetPosition(const TChessboard& target, const TSmallFieldSet& pawns,
                                                       TSmallFieldSet& out) const
{
    if (const uint8_t deficit = PieceDeficit(*this, target, 1))
        return deficit;
    TSmallFieldSet open = pawns; // entries used up by tolerated pawns leave it
    for (int file = 0; file < 8; ++file)
        for (int rank = 0; rank < 8; ++rank) {
            const uint8_t s = FieldOf(file, rank);
            const uint8_t code = m_cFields[s];
            if (code == target.m_cFields[s] || !(code & FIGURE_BLACK))
                continue;
            // The route test runs upward from where the black pawn stands now, so only an entry on
            // a higher rank can explain it. An entry whose field still holds a black pawn is
            // passed over, as that pawn has not left.
            if (IsBlackPawnFigure(code) && open.m_cCount != 0) {
                int used = -1;
                for (int i = 0; i < open.m_cCount && used < 0; ++i)
                    if (!IsBlackPawnFigure(m_cFields[open.m_cFields[i]]) &&
                        target.CanWhitePawnReachAttackOnField(file, rank, open.m_cFields[i]))
                        used = i;
                if (used >= 0) {
                    // Closes the gap: with three entries and used = 0, the last two move down and
                    // the count becomes 2, so a second stray pawn cannot use the same entry.
                    std::copy(open.m_cFields + used + 1, open.m_cFields + open.m_cCount, open.m_cFields + used);
                    --open.m_cCount;
                    continue;
                }
            }
            out.Add(s);
        }
    return 0;
}

// Figures other than pawns must agree exactly, both those standing here and those the target
// wants. Only fields where a pawn is gone, added or replaced by another pawn can be forgiven.
bool TChessboard::MatchesTargetPosition(const TChessboard& target, const TSmallFieldSet& pawns) const
{
    const int king = BlackKingField();
    for (uint8_t s = 0; s < 64; ++s) {
        const uint8_t now = m_cFields[s], wanted = target.m_cFields[s];
        if (now == wanted)
            continue;
        if (now != 0 && !IsPawnCode(now))
            return false;
        // With no listed fields, a pawn difference is forgiven only at distance 3 or more from the
        // black king; at distance 2 it breaks the match. Listed fields lift this limit.
        const bool bDistanceRule = pawns.m_cCount != 0 || KingDistance(s, king) >= 3;
        if (IsBlackPawnFigure(wanted)) {
            if (pawns.m_cCount != 0 ? !pawns.Contains(s) : !bDistanceRule)
                return false;
        } else if (IsWhitePawnFigure(wanted)) {
            // An absent white pawn is not forgiven on the field the last move started from, so a
            // move cannot reach the target by leaving a field the target wants held.
            if ((now == 0 && s == m_LastMove.m_cFrom) || !bDistanceRule)
                return false;
        } else if (wanted == 0 && now != 0) {
            if (!bDistanceRule)
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// Moves that cannot be made stay in the list, marked MOVE_DROPPED, so count is unchanged and
// callers must skip or retry them.
void TChessboard::OrderWhiteMovesTowardTarget(TMove* moves, uint8_t count, const TChessboard& target,
                                              const TSmallFieldSet& pawns)
{
    for (int i = 0; i < count; ++i) {
        TChessboard* next = CopyToNextSlot();
        TMove move = moves[i];
        if (!next->MakeWhiteMove(move)) {
            moves[i].m_cValue = MOVE_DROPPED;
            continue;
        }
        if (next->MatchesTargetPosition(target, pawns)) {
            moves[i].m_cValue = ORDER_TARGET;
            continue;
        }
        const int to = moves[i].m_cTo;
        const bool bSafe = !next->IsFieldAttackedByBlack(FileOf(to), RankOf(to)) ||
                           next->IsFieldAttackedByWhite(FileOf(to), RankOf(to));
        // Read as signed, a safe check gets -5, another safe move 0, an unsafe check 5 and another
        // unsafe move 10. The -5 is stored as 251.
        int value = bSafe ? 0 : ORDER_UNSAFE;
        if (next->m_cBlackKingCheck != -1)
            value -= ORDER_CHECK_BONUS;
        moves[i].m_cValue = static_cast<uint8_t>(value);
    }
    SortMovesByValue(moves, count);
}

// The parity of plies picks the side: even means Black replies, odd means White moves. The target
// may be met before the budget runs out, since it is tested after each White move.
bool TChessboard::CanReachTargetPositionInPlies(uint16_t plies, const TChessboard& target, const TSmallFieldSet& pawns,
                                                bool bAllWhiteMoves, bool bAllowQuickerMate)
{
    if (!m_pAnalysisContext || m_shPliesLeft >= POSITION_STACK_SLOTS)
        return false;
    // The probe stays within the position stack: its budget is at most the plies left, each ply
    // taking the next slot down. Beyond them every move would be refused, and a Black node whose
    // replies are all refused would pass.
    plies = std::min(plies, m_shPliesLeft);
    if (plies == 0)
        return false;
    if ((plies & 1) == 0) {
        TMove replies[PROBE_LIST_SIZE];
        const uint8_t count = GenerateAllBlackMoves(replies);
        const int made = TestBlackReplies(*this, replies, count, [&](TChessboard& next, const TMove& reply) {
            // A reply that takes a White figure fails the probe unless a quicker mate is allowed
            // and found.
            const bool bCapture = WhiteFigureTakenByBlackMove(*this, reply) != 0;
            if (bCapture && !(bAllowQuickerMate && LookForQuickerMateBounded(&next)))
                return false;
            return next.CanReachTargetPositionInPlies(static_cast<uint16_t>(plies - 1), target, pawns, bAllWhiteMoves, bAllowQuickerMate) ||
                   (bAllowQuickerMate && LookForQuickerMateBounded(&next));
        });
        // No legal reply: a mate reaches more than the target, a stalemate nothing.
        return made > 0 || (made == 0 && m_cBlackKingCheck != -1);
    }

    TMove moves[PROBE_LIST_SIZE];
    const uint8_t count = GenerateAllWhiteMoves(moves);
    OrderWhiteMovesTowardTarget(moves, count, target, pawns);
    for (int i = 0; i < count; ++i) {
        if (moves[i].m_cValue == MOVE_DROPPED)
            continue;
        // The position is copied afresh because the sorting and the deeper probes have overwritten
        // the next slot.
        TChessboard* next = CopyToNextSlot();
        TMove move = moves[i];
        if (!next->MakeWhiteMove(move))
            continue;
        if (HasReachedTarget(*next, target, pawns))
            return true;
        if (plies > 1) {
            if (next->CanReachTargetPositionInPlies(static_cast<uint16_t>(plies - 1), target, pawns, bAllWhiteMoves,
                                                    bAllowQuickerMate))
                return true;
            continue;
        }
        // On the last ply a mate also counts as success, as does a king without flight fields that
        // is mated after every reply. Neither depends on bAllowQuickerMate.
        if (next->m_cBlackKingCheck != -1 && !next->CanBlackAnswerCheck())
            return true;
        if (next->m_shPliesLeft >= 2 && !next->HasBlackKingFlightFieldFrom(next->m_cBlackKingFile, next->m_cBlackKingRank) &&
            next->CanWhiteMateAfterEveryBlackReply())
            return true;
    }
    return false;
}

// Adds at most one move, the first in sorted order that works; on false, moves is unchanged.
bool TChessboard::FindWhiteMoveTowardTargetPosition(const TChessboard& target, const TSmallFieldSet& pawns,
                                                    std::set<TMove, MoveIdentityLess>& moves)
{
    if (!m_pAnalysisContext)
        return false;
    TSmallFieldSet whiteOff, blackOff;
    if (ListWhiteFiguresOffTargetPosition(target, pawns, whiteOff) != 0 ||
        ListBlackFiguresOffTargetPosition(target, pawns, blackOff) != 0 || whiteOff.m_cCount > 1 || blackOff.m_cCount > 1)
        return false;

    TMove list[PROBE_LIST_SIZE];
    const uint8_t count = GenerateAllWhiteMoves(list);
    OrderWhiteMovesTowardTarget(list, count, target, pawns);
    // Plies counts what follows the tried move: 2 allows one reply and one more White move, 4
    // allows two of each. Dropped moves need no test, as MakeWhiteMove refuses them again.
    auto sweep = [&](uint16_t plies, bool bTargetAtOnce) -> bool {
        for (int i = 0; i < count; ++i) {
            TChessboard* next = CopyToNextSlot();
            TMove move = list[i];
            if (!next->MakeWhiteMove(move))
                continue;
            if ((bTargetAtOnce && HasReachedTarget(*next, target, pawns)) ||
                next->CanReachTargetPositionInPlies(plies, target, pawns, false, true)) {
                moves.insert(list[i]);
                return true;
            }
        }
        return false;
    };
    // With nothing out of place the short sweep is skipped, and only the longer one looks for a
    // way to leave and come back.
    if (whiteOff.m_cCount + blackOff.m_cCount > 0 && sweep(2, true))
        return true;
    return sweep(4, false);
}
