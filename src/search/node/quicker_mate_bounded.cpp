// The bounded quicker-mate probe: before a White-to-move node is searched in full, does White
// mate there in fewer plies than the node has? The depth bound depends on the material and the
// special heuristics; the deepening itself is LookForQuickerMate's.
#include "analysis/analysis_guards.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "board/tables.h"
#include "problems/chess_problem.h"
#include "search/node/quicker_mate.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Any single bit of this set is enough to let the depth bound stay above 11 and to open the
// extension after a captured black queen.
constexpr uint32_t SH_EDGE_OR_BLOCK =
    SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_DONTLETFIGUREUNBLOCK | SH_ASSERTBLACKKINGSURROUNDED;

// Counts queens, rooks, bishops and knights alone; kings and pawns are left out, so every
// threshold on this count ignores pawns.
int WhiteFigureCount(const TChessboard& board)
{
    const uint8_t* n = board.m_cFigureCounts;
    return n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS];
}

int BlackFigureCount(const TChessboard& board)
{
    const uint8_t* n = board.m_cFigureCounts;
    return n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS];
}

// The offset o works only while each black count stands directly after its white counterpart in
// m_cFigureCounts. Queen and pawn give 9 + 1 = 10, the same as two rooks; the king adds nothing.
int Material(const TChessboard& board, bool bWhite)
{
    const uint8_t* n = board.m_cFigureCounts;
    const int o = bWhite ? 0 : 1;
    return 9 * n[COUNT_WHITE_QUEENS + o] + 5 * n[COUNT_WHITE_ROOKS + o] + 3 * (n[COUNT_WHITE_BISHOPS + o] + n[COUNT_WHITE_KNIGHTS + o]) +
           n[COUNT_WHITE_PAWNS + o];
}

// The White figure that just moved to the field is safe there: the black king cannot take it
// (or, in a discovered check, White covers it with the king lifted) and no other black figure can.
bool IsMovedWhiteFigureSafe(TChessboard& after, int field)
{
    const int king = after.BlackKingField();
    const int check = after.m_cBlackKingCheck;
    // No check, or a check by the moved figure itself: Black may answer by capturing it with the
    // king or with another figure, so both are asked.
    if (check < 0 || check == field) {
        uint8_t capturer;
        return (KingDistance(field, king) > 1 || after.IsFieldAttackedByWhite(FileOf(field), RankOf(field))) &&
               !after.FindBlackAttackerOfField(FileOf(field), RankOf(field), &capturer);
    }
    // From here on the check comes from some other field, so only a capture by the king is looked
    // at.
    if (KingDistance(field, king) > 1)
        return true;
    // With the king still on its field, a white line figure behind it would seem not to cover the
    // field on its far side. The guard puts the king back when the method returns.
    TFieldRestore lifted(after, static_cast<uint8_t>(king), 0);
    return after.IsFieldAttackedByWhiteByScan(FileOf(field), RankOf(field));
}

// White took a black queen with one of its last three moves.
bool TookQueenRecently(const TChessboard& board)
{
    // With White to move, the previous board is the one after White's last move and the board
    // before that shows what stood on the target field. Each round steps back two plies, and a
    // short line simply ends the loop early.
    const TChessboard* after = board.m_pPrevious;
    for (int k = 0; k < 3 && after && after->m_pPrevious; ++k) {
        const uint8_t to = after->m_LastMove.m_cTo;
        if (to < 64 && IsBlackFigureOfType(after->m_pPrevious->m_cFields[to], FIGURE_QUEEN))
            return true;
        after = after->m_pPrevious->m_pPrevious;
    }
    return false;
}

} // namespace

// At the owner board itself every capture is one that was there already.
bool WasCaptureAvailableAtOwnerBoard(const TChessboard& board, const TMove& m)
{
    const TChessboard* owner = board.m_pAnalysisContext->m_Pass.m_pOwnerBoard;
    // Both the capturer and the figure to be taken must already have stood on these same fields at
    // the owner board; without an owner the answer is no.
    if (!owner || owner->m_cFields[m.m_cFrom] != board.m_cFields[m.m_cFrom] ||
        owner->m_cFields[m.m_cTo] != board.m_cFields[m.m_cTo])
        return false;
    bool bReached = false;
    // Equal figures on both fields are not proof enough, since one may have left and come back or
    // been replaced by its like. A move to either field rules that out. The owner test comes
    // first, so the move that led to the owner board is not examined and a board that is its own
    // owner passes at once.
    for (const TChessboard* b = &board; b; b = b->m_pPrevious) {
        if (b == owner) {
            bReached = true;
            break;
        }
        if (b->m_LastMove.m_cTo == m.m_cFrom || b->m_LastMove.m_cTo == m.m_cTo)
            return false;
    }
    if (!bReached)
        return false;
    // The capture is played on a copy by shifting the figure code between the two fields, without
    // MakeWhiteMove, so that the safety test can look at it as it would have stood at the owner
    // board.
    TChessboard copy;
    copy = *owner;
    copy.m_cFields[m.m_cTo] = copy.m_cFields[m.m_cFrom];
    copy.m_cFields[m.m_cFrom] = 0;
    return IsMovedWhiteFigureSafe(copy, m.m_cTo);
}

uint8_t QuickerMateCapturedFigure(const TChessboard& before, const TMove& m)
{
    // Checked before the fields are read, because both values are used as indices into the 64
    // fields.
    if (m.m_cTo >= 64 || m.m_cFrom >= 64)
        return 0;
    // An empty target does not yet mean a quiet move. A pawn going from field 36 to an empty 43
    // changes its file from 4 to 3, so the figure taken is the one on 43 - 8 = 35.
    const uint8_t target = before.m_cFields[m.m_cTo];
    // En passant: the pawn taken stands beside the capturer, not on the field it goes to.
    if (target == 0 && IsWhitePawnFigure(before.m_cFields[m.m_cFrom]) && FileOf(m.m_cFrom) != FileOf(m.m_cTo) && m.m_cTo >= 8)
        return before.m_cFields[m.m_cTo - 8];
    return target;
}

// A moved figure that cannot be taken has time, so a threat of mate in two is enough; one that can
// be taken must threaten mate in one. Neither board's move is made here: the caller has already
// played it on the second board.
bool PassesQuickerMateThreatTest(const TChessboard& before, TChessboard& after, const TMove& m)
{
    const uint8_t captured = QuickerMateCapturedFigure(before, m);
    const uint8_t* n = after.m_cFigureCounts;
    // Taking something small while a black queen could be taken instead counts only if it
    // threatens mate at once. The rule needs a white rook or queen left on the board and at most
    // four black figures.
    if (captured && n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_QUEENS] > 0 && BlackFigureCount(after) <= 4 && FigureValue(captured) <= 3 &&
        before.m_cFigureCounts[COUNT_BLACK_QUEENS] > 0) {
        TChessboard& b = const_cast<TChessboard&>(before);
        for (int s = 0; s < 64; ++s)
            if (IsBlackFigureOfType(b.m_cFields[s], FIGURE_QUEEN) && b.CanWhiteCaptureOnField(static_cast<uint8_t>(s)))
                return after.ThreatensMateInOne();
    }
    return IsMovedWhiteFigureSafe(after, m.m_cTo) ? after.ThreatensMateInTwo() : after.ThreatensMateInOne();
}

// Accepts quiet squeezing moves that give no check and threaten no immediate mate: White must be
// strictly ahead in material, the black king must have at most one flight field, and no white
// figure may hang.
bool PassesMaterialGripTest(const TChessboard& before, TChessboard& after, const TMove& m)
{
    if (after.m_shPliesLeft < 3 || Material(after, true) <= Material(after, false))
        return false;
    uint8_t flights;
    {
        // The king is lifted so that white lines also run through its own field when the flights
        // are counted. The inner block ends the lift before the later tests read the board again.
        TFieldRestore lifted(after, static_cast<uint8_t>(after.BlackKingField()), 0);
        flights = after.CountBlackKingFlightFieldsFrom(after.m_cBlackKingFile, after.m_cBlackKingRank);
    }
    const uint8_t captured = QuickerMateCapturedFigure(before, m);
    if (flights > 1)
        return false;
    // One flight left is tolerated only in exchange for a capture: a figure worth at least 3, or a
    // pawn taken by the sole guard against a black promotion. With no flight left, no capture is
    // needed.
    if (flights == 1 && !(captured && (FigureValue(captured) >= 3 ||
                                       ((captured & FIGURE_TYPE_MASK) == FIGURE_PAWN && after.IsFigureSoleGuardAgainstBlackPromotion(m.m_cTo)))))
        return false;
    // With a flight Black must keep a move worth making, without one it must have none.
    return after.FindWhiteFigureEnPrise() == NO_FIELD && after.CanBlackMove(true) == (flights != 0);
}

// Folds the -1 of the other form into 0, so a caller that must tell "do not search" from a bound
// of zero has to use QuickerMateBoundOrEnd.
uint16_t QuickerMateBound(const TChessboard& board)
{
    const int b = QuickerMateBoundOrEnd(board);
    return static_cast<uint16_t>(b < 0 ? 0 : b);
}

// With 20 plies left and no special heuristics the start is min(19, 13) = 13, then capped at 11
// before the later rules apply. The floor at zero covers only the final result, so the early -1
// still comes through. A node without plies starts from 13, which the caller's minimum with the
// plies left brings down to 0.
int QuickerMateBoundOrEnd(const TChessboard& board)
{
    return GetQuickerMateDepthBound(board, {.m_nEdgeHeuristics = SH_EDGE_OR_BLOCK,
                                            .m_nZugzwangExceptions = SH_ASSERTBLACKKINGSURROUNDED | SH_KEEPKINGWITHINEXTEDGE |
                                                                     SH_KEEPKINGONTHEEDGE,
                                            // Asked before the probe raises the nesting: 0 is the outermost probe.
                                            .m_cSweepingRookNesting = 0,
                                            .m_nStartWithoutPlies = 13,
                                            .m_bNeverBelowZero = true});
}

// The fields' mean is the one between them: kings on 36 and 52 give 44. Returning 0 for "no
// opposition" is unambiguous, because field 0 is a corner and can never lie between two kings.
uint8_t TChessboard::GetFieldBetweenKingsInOpposition() const
{
    const int w = WhiteKingField(), k = BlackKingField();
    if (FileOf(w) == FileOf(k) && std::abs(RankOf(w) - RankOf(k)) == 2)
        return static_cast<uint8_t>((w + k) / 2);
    if (RankOf(w) == RankOf(k) && std::abs(FileOf(w) - FileOf(k)) == 2)
        return static_cast<uint8_t>((w + k) / 2);
    return 0;
}

// Plays the move in a trial slot and demands a mate within 13 plies after each legal black reply.
// A refused move or a lack of trial slots, one for the move and one for the replies, answers false
// rather than failing.
bool TChessboard::DoesWhiteMoveForceQuickerMate(TMove m)
{
    if (!HasTrialSlot(*this))
        return false;
    TChessboard* next = CopyToNextSlot();
    if (!next->MakeWhiteMove(m) || !HasTrialSlot(*next))
        return false;
    TMove replies[MAX_MOVES];
    const uint8_t n = next->GenerateAllBlackMoves(replies);
    const int made = TestBlackReplies(*next, replies, n, [](TChessboard& reply, const TMove&) { return LookForQuickerMate<13>(&reply); });
    // Zero means that Black had no legal reply: that is mate with the king in check and stalemate
    // otherwise, so the check decides.
    return made > 0 || (made == 0 && next->m_cBlackKingCheck != -1);
}

bool TChessboard::CanWhiteKingTakeOppositionWithQuickerMate()
{
    const int w = WhiteKingField(), k = BlackKingField();
    // One king step changes the distance by at most 1 and opposition means a distance of 2, so
    // from more than 3 no step can reach it.
    if (KingDistance(w, k) > 3)
        return false;
    TMove moves[16];
    const uint8_t n = GenerateWhiteFigureMoves(static_cast<uint8_t>(w), moves);
    for (uint8_t i = 0; i < n; ++i) {
        const int t = moves[i].m_cTo;
        const bool bOpposition = (RankOf(t) == RankOf(k) && std::abs(FileOf(t) - FileOf(k)) == 2) ||
                                 (FileOf(t) == FileOf(k) && std::abs(RankOf(t) - RankOf(k)) == 2);
        // The cheap geometry comes first, since the second half runs a search for each black
        // reply. King steps that MakeWhiteMove refuses are turned down there.
        if (bOpposition && DoesWhiteMoveForceQuickerMate(moves[i]))
            return true;
    }
    return false;
}

// Keeps a move when it gives check, carries a mate threat or tightens the material grip. The list
// must have room for every generated move, since all of them may qualify.
uint8_t TChessboard::CollectWhiteQuickerMateCandidates(int, TMove* out)
{
    if (!HasTrialSlot(*this))
        return 0;
    TMove moves[MAX_MOVES];
    const uint8_t n = GenerateAllWhiteMoves(moves);
    int count = 0;
    for (uint8_t i = 0; i < n; ++i) {
        // Taken anew for each move, because playing the previous one has changed the slot.
        // MakeWhiteMove gets its own copy of the move, and the list receives the move as
        // generated.
        TChessboard* next = CopyToNextSlot();
        TMove move = moves[i];
        if (!next->MakeWhiteMove(move))
            continue;
        // The check is only a field read, so it stands before the two tests that have to examine
        // threats and flights.
        if (next->m_cBlackKingCheck != -1 || PassesQuickerMateThreatTest(*this, *next, moves[i]) ||
            PassesMaterialGripTest(*this, *next, moves[i]))
            out[count++] = moves[i];
    }
    return static_cast<uint8_t>(count);
}

// Extends the list in place and returns the new count; the entries already there stay as they are,
// and on an early exit the old count comes back.
uint8_t TChessboard::AppendWhiteCapturesThreateningMate(uint8_t field, uint8_t count, TMove* list)
{
    // While White is in check, a capture helps only if it takes the checking figure, so any other
    // target field ends the call.
    if (!HasTrialSlot(*this) || (m_cWhiteKingCheck >= 0 && m_cWhiteKingCheck != field))
        return count;
    uint8_t attackers[32];
    const uint8_t n = ListWhiteAttackersOfFieldInclKing(FileOf(field), RankOf(field), attackers);
    int total = count;
    for (uint8_t i = 0; i < n && total < MAX_MOVES; ++i) {
        // The low six bits hold the field; whatever else the entry carries is masked off before it
        // is used as an index.
        const uint8_t from = attackers[i] & 63;
        const uint8_t code = m_cFields[from];
        const bool bPawn = (code & FIGURE_TYPE_MASK) == FIGURE_PAWN;
        // A pawn reaching the last rank is tried as a queen only; other captures carry no
        // promotion.
        TMove m{from, field, static_cast<uint8_t>(bPawn && RankOf(field) == 7 ? FIGURE_QUEEN : 0), 0};
        // The list may already hold this capture from the general collection, and a second entry
        // would repeat its whole search later.
        if (ContainsMove(static_cast<uint8_t>(total), list, m))
            continue;
        TChessboard* next = CopyToNextSlot();
        TMove move = m;
        if (!next->MakeWhiteMove(move))
            continue;
        // Pawns and the king are exempt: a pawn may be given up for the capture, and a king cannot
        // legally step onto an attacked field.
        if (!bPawn && !IsWhiteFigureOfType(code, FIGURE_KING) && !IsMovedWhiteFigureSafe(*next, field))
            continue;
        if (next->ThreatensMateInTwo())
            list[total++] = m;
    }
    return static_cast<uint8_t>(total);
}

namespace {

// The probes after a deepening that found no mate; the bound came out at 13 or below.
bool RunQuickerMatePostProbes(TChessboard* board, int e)
{
    TChessboard& b = *board;
    const int p = b.m_shPliesLeft;
    const uint8_t* n = b.m_cFigureCounts;
    int men = 0;
    // Counts everything on the board, both kings and all pawns included, unlike the figure counts.
    for (const uint8_t code : b.m_cFields)
        men += code != 0;

    // 1. Promote a 7th-rank pawn to a queen.
    if (p > 22 && WhiteFigureCount(b) <= 2 && men >= 8) {
        for (uint8_t s = 48; s < 56; ++s) {
            // The blocked mark is stripped first, because a pawn whose step ahead is barred may
            // still promote by capturing sideways.
            if ((b.m_cFields[s] & ~FIGURE_BLOCKED) != WHITE_PAWN)
                continue;
            TMove promotions[4];
            const uint8_t count = b.GenerateWhiteQueenPromotions(promotions, s);
            for (uint8_t i = 0; i < count; ++i)
                if (b.DoesWhiteMoveForceQuickerMate(promotions[i]))
                    return true;
        }
    }
    // The promotion probe above runs for any e up to 13, the two costlier ones below only at
    // exactly 13: a node whose bound was capped at 11 ends here.
    if (e != 13)
        return false;

    // 2. A lone queen takes the opposition.
    const int whiteKing = b.WhiteKingField(), blackKing = b.BlackKingField();
    if (p > 15 && KingDistance(whiteKing, blackKing) == 2 && b.m_cWhiteKingCheck == -1 && n[COUNT_WHITE_QUEENS] == 1 &&
        n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] == 0) {
        bool bRun = false;
        const int blackFigures = BlackFigureCount(b);
        const int edge = (b.m_shState & STATE_EDGE_DISTANCE) >> STATE_EDGE_DISTANCE_SHIFT;
        if (blackFigures == 0 || (blackFigures == 1 && n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS] == 1)) {
            int around = 0;
            // Inside this loop n is a neighbouring field and hides the figure counts; after the
            // loop n means the counts again.
            for (const uint8_t n : KING_NEIGHBOURS[blackKing])
                if (b.m_cFields[n] & FIGURE_BLACK)
                    ++around;
            const bool bCorner = (FileOf(blackKing) == 0 || FileOf(blackKing) == 7) && (RankOf(blackKing) == 0 || RankOf(blackKing) == 7);
            // Three black men around the king pass only without white pawns and with the king off
            // the edge. On the edge, at most one man may stand around it and the corner is
            // excluded.
            if (around <= 2 && (edge != 0 || (around <= 1 && !bCorner)))
                bRun = true;
            else
                bRun = n[COUNT_WHITE_PAWNS] == 0 && edge != 0 && around <= 3;
        } else {
            const uint8_t* u = b.m_pAnalysisContext->m_Control.m_cUnblockedBlackFigureCounts;
            // The four per-kind counts; the fifth entry (the figures no sweep met) is not asked.
            const bool bUnblockable = u[0] || u[1] || u[2] || u[3];
            // Against stronger black material the probe needs Black nearly frozen: some unblocked
            // figure kind, at most one movable figure, and a running pawn.
            bRun = bUnblockable && b.CountMovableBlackFigures(0) <= 1 && b.FindRunningBlackPawn() != NO_FIELD;
        }
        if (bRun) {
            const uint8_t o = b.GetFieldBetweenKingsInOpposition();
            // Measured before any move is tried, as the yardstick for the region left to the black
            // king after each reply.
            const uint8_t region = b.MeasureBlackKingRegion();
            TMove moves[MAX_MOVES];
            const uint8_t count = b.GenerateAllWhiteMoves(moves);
            for (uint8_t i = 0; i < count; ++i) {
                const TMove m = moves[i];
                TChessboard* next = b.CopyToNextSlot();
                TMove move = m;
                if (!next->MakeWhiteMove(move))
                    continue;
                TMove replies[MAX_MOVES];
                uint8_t r = next->GenerateAllBlackMoves(replies);
                r = next->RemoveIllegalBlackMoves(replies, r);
                // The kings may be two apart without opposition, and then o is 0. Without the
                // first test, a queen move to field 0 would be mistaken for the check between the
                // kings.
                const bool bQueenCheck = o != 0 && IsWhiteFigureOfType(b.m_cFields[m.m_cFrom], FIGURE_QUEEN) && m.m_cTo == o;
                // Other moves must leave Black king moves only, and these must all lead nearer the
                // edge or all keep the region no larger. A move without legal replies skips this
                // filter, and the call below separates mate from stalemate.
                if (!bQueenCheck && r > 0) {
                    bool bKingOnly = true, bNearerEdge = true, bSmaller = true;
                    for (uint8_t j = 0; j < r; ++j) {
                        if (replies[j].m_cFrom != next->BlackKingField()) {
                            bKingOnly = false;
                            break;
                        }
                        const int t = replies[j].m_cTo;
                        // The comparison is strict: with the king already on the edge no reply can
                        // be nearer, so the region alone decides.
                        bNearerEdge &= std::min(EDGE_DISTANCE[FileOf(t)], EDGE_DISTANCE[RankOf(t)]) < edge;
                        bSmaller &= next->MeasureBlackKingRegionAfterMove(replies[j].m_cFrom, replies[j].m_cTo) <= region;
                    }
                    if (!bKingOnly || !(bNearerEdge || bSmaller))
                        continue;
                }
                if (b.DoesWhiteMoveForceQuickerMate(m))
                    return true;
                if (bQueenCheck && p > 17) {
                    // Every answer to the queen's check lets the White king take the opposition.
                    TChessboard* again = b.CopyToNextSlot();
                    TMove qm = m;
                    // The move is played afresh, since the call above plays its trial moves from
                    // this same board. The check must come from the queen on the field between the
                    // kings.
                    if (!again->MakeWhiteMove(qm) || again->m_cBlackKingCheck != o)
                        continue;
                    TMove answers[MAX_MOVES];
                    const uint8_t a = again->GenerateAllBlackMoves(answers);
                    // Zero is accepted here, unlike a bare reply count elsewhere, because the king
                    // is known to be in check: no legal answer is then already mate.
                    const bool bAll = TestBlackReplies(*again, answers, a, [](TChessboard& reply, const TMove&) {
                        return reply.CanWhiteKingTakeOppositionWithQuickerMate();
                    }) >= 0;
                    if (bAll)
                        return true;
                }
            }
        }
    }

    // 3. Forcing candidates followed by recursion.
    if (p <= 17)
        return false;
    TMove candidates[MAX_MOVES];
    uint8_t count = b.CollectWhiteQuickerMateCandidates(0, candidates);
    if (p > 21) {
        // With exactly one black queen, captures of it are added. With none, the figure Black has
        // just promoted to is the target instead. Two or more queens add nothing.
        if (n[COUNT_BLACK_QUEENS] == 1) {
            for (uint8_t s = 0; s < 64; ++s)
                if (IsBlackFigureOfType(b.m_cFields[s], FIGURE_QUEEN)) {
                    count = b.AppendWhiteCapturesThreateningMate(s, count, candidates);
                    break;
                }
        } else if (n[COUNT_BLACK_QUEENS] == 0 && b.m_pPrevious && (b.m_LastMove.m_cPromotion & FIGURE_TYPE_MASK) != 0 &&
                   b.m_LastMove.m_cTo < 64) {
            count = b.AppendWhiteCapturesThreateningMate(b.m_LastMove.m_cTo, count, candidates);
        }
    }
    const bool f3 = TookQueenRecently(b);
    bool f4 = false;
    if (f3) {
        const int figures = WhiteFigureCount(b);
        if (figures < 3) {
            f4 = true;
        } else if (figures == 3) {
            // Three figures qualify only if at least one is deducted: 3 - 0 - 0 = 3 fails, while a
            // black pawn about to promote gives 3 - 0 - 1 = 2 and passes.
            int left = figures - b.CountWhiteFiguresPassingKnightTest() - (b.HasBlackPawnAboutToPromote() ? 1 : 0);
            f4 = left <= 2;
        }
    }
    for (uint8_t i = 0; i < count; ++i) {
        const TMove m = candidates[i];
        const bool bCorner = (FileOf(blackKing) == 0 || FileOf(blackKing) == 7) && (RankOf(blackKing) == 0 || RankOf(blackKing) == 7);
        // Applies to every candidate, captures or not: if Black is left with a single legal reply,
        // that reply is played and searched up to 15 plies. It is skipped when Black has no
        // figures and the king sits in a corner without a flight.
        if (f4 && p > 23 && (BlackFigureCount(b) > 0 || !bCorner || b.HasBlackKingFlightFieldFrom(b.m_cBlackKingFile, b.m_cBlackKingRank))) {
            TChessboard* next = b.CopyToNextSlot();
            TMove move = m;
            if (next->MakeWhiteMove(move)) {
                TMove replies[MAX_MOVES];
                uint8_t r = next->GenerateAllBlackMoves(replies);
                r = next->RemoveIllegalBlackMoves(replies, r);
                if (r == 1) {
                    TChessboard* reply = next->CopyToNextSlot();
                    if (reply->MakeBlackMove<true>(replies[0]) > 0 && LookForQuickerMate<15>(reply))
                        return true;
                }
            }
        }
        // Everything below is for captures only; quiet candidates have had their chance in the
        // forced-reply test above.
        if (QuickerMateCapturedFigure(b, m) == 0)
            continue;
        TChessboard* next = b.CopyToNextSlot();
        TMove move = m;
        if (!next->MakeWhiteMove(move))
            continue;
        const uint8_t mover = b.m_cFields[m.m_cFrom];
        if ((mover & FIGURE_TYPE_MASK) != FIGURE_PAWN && !IsWhiteFigureOfType(mover, FIGURE_KING) && !IsMovedWhiteFigureSafe(*next, m.m_cTo))
            continue;
        // Only captures that this line itself brought about go on; one already playable at the
        // owner board is passed over.
        if (WasCaptureAvailableAtOwnerBoard(b, m))
            continue;
        bool x = false;
        // Decides how deep the replies are searched: x hands them to the whole bounded probe
        // again, otherwise a fixed 13 plies must do. Asking for 22 plies here keeps that recursion
        // from reopening itself once the plies run down.
        if (p >= 22 && WhiteFigureCount(*next) <= 3) {
            uint8_t flights;
            {
                TFieldRestore lifted(*next, static_cast<uint8_t>(next->BlackKingField()), 0);
                flights = next->CountBlackKingFlightFieldsFrom(next->m_cBlackKingFile, next->m_cBlackKingRank);
            }
            // The counts belong to the board before the capture, so a count of 1 means that this
            // move removes Black's last queen.
            const bool bOnlyQueen = IsBlackFigureOfType(b.m_cFields[m.m_cTo], FIGURE_QUEEN) && n[COUNT_BLACK_QUEENS] == 1;
            const bool bPromotedThere = (b.m_LastMove.m_cPromotion & FIGURE_TYPE_MASK) != 0 && b.m_LastMove.m_cTo == m.m_cTo;
            x = flights == 0 || (flights == 1 && f3) || bOnlyQueen || bPromotedThere;
        }
        TMove replies[MAX_MOVES];
        const uint8_t r = next->GenerateAllBlackMoves(replies);
        if (r == 0) {
            // No move at all and no check is stalemate, which wins nothing; with a check it is
            // mate.
            if (next->m_cBlackKingCheck == -1)
                continue;
            return true;
        }
        const int made = TestBlackReplies(*next, replies, r, [&](TChessboard& reply, const TMove&) {
            return x ? LookForQuickerMateBounded(&reply) : LookForQuickerMate<13>(&reply);
        });
        if (made > 0 || (made == 0 && next->m_cBlackKingCheck != -1))
            return true;
    }
    return false;
}

} // namespace

bool LookForQuickerMateBounded(TChessboard* board)
{
    TAnalysisContext& c = *board->m_pAnalysisContext;
    // Inside a deepening search this probe would start further searches at its nodes, so it
    // answers at once and leaves all counters untouched.
    if (c.m_Evaluation.m_cDeepeningNesting != 0)
        return false;
    const int bound = QuickerMateBoundOrEnd(*board);
    if (bound < 0) {
        // Outside any quicker-mate probe the two move words are cleared, so that no old cut
        // affects the full search. Inside one they belong to the outer probe and must stay.
        if (c.m_Heuristics.m_cQuickerMateNesting == 0) {
            c.m_Heuristics.m_shQuickerMateMovesCut = 0;
            c.m_Heuristics.m_shQuickerMateAdditionalMoves = 0;
        }
        return false;
    }
    // The bound may exceed the plies left: 7 plies start at 6, the bonus for a fresh queen makes
    // 8, and the minimum brings it back to 7.
    const int e = std::min<int>(board->m_shPliesLeft, bound);
    // LookForQuickerMate keeps the nesting and the move words and restores them on its way out.
    if (LookForQuickerMateToBound(board, static_cast<uint16_t>(e)))
        return true;
    // Bounds raised above 13 by the extensions have been searched deeply enough to do without the
    // post-probes, which also need a trial slot for their moves.
    if (e > 13 || !HasTrialSlot(*board))
        return false;
    // The post-probes' own positions stay out of the node counter too.
    ++c.m_Control.m_cUncountedNesting;
    // The result is held in a variable so that the nesting is lowered again whichever way the
    // post-probes return.
    const bool bFound = RunQuickerMatePostProbes(board, e);
    --c.m_Control.m_cUncountedNesting;
    return bFound;
}
