// The node features of the second scoring loop: the node (White to move) described once before
// the loop scores its candidate moves. Figures lifted for a test are put back before the next.
#include "candidates/second_loop_features.h"

#include "analysis/analysis_guards.h"
#include "board/analysis_context.h"
#include "board/board_guards.h"
#include "board/geometry.h"
#include "board/legal_replies.h"
#include "board/pin_rule.h"
#include "board/special_heuristic_bits.h"
#include "board/tables.h"

#include <cstdlib>
#include <cstring>

namespace {

// The distance is kept in a few bits of the state word. The code here reads 0 as the black king
// standing on the edge.
int EdgeDistanceOf(const TChessboard& b) { return (b.m_shState & STATE_EDGE_DISTANCE) >> STATE_EDGE_DISTANCE_SHIFT; }

bool IsCornerField(int s) { return (FileOf(s) == 0 || FileOf(s) == 7) && (RankOf(s) == 0 || RankOf(s) == 7); }

// Subtracts two comparisons: for -5 that is 0 - 1 = -1, for 0 it is 0 - 0 = 0.
int Sign(int v) { return (v > 0) - (v < 0); }

// The whole byte has to match, so a figure stored with an additional flag bit would be passed
// over. The lowest matching field wins.
uint8_t FirstFieldHolding(const TChessboard& b, uint8_t code)
{
    for (int s = 0; s < 64; ++s)
        if (b.m_cFields[s] == code)
            return static_cast<uint8_t>(s);
    return NO_FIELD;
}

// Takes the field from the figure lists while they are marked valid and falls back to a scan of
// the board otherwise. The count is tested first, so a leftover list entry cannot name a queen
// that is gone.
uint8_t WhiteQueenFieldOf(const TChessboard& b)
{
    if (b.m_cFigureCounts[COUNT_WHITE_QUEENS] == 0)
        return NO_FIELD;
    if (b.m_bWhiteFigureListsValid && b.m_cWhiteQueen < 64)
        return b.m_cWhiteQueen;
    return FirstFieldHolding(b, WHITE_QUEEN);
}

// Works like WhiteQueenFieldOf; with several rooks the first list entry is used.
uint8_t WhiteRookFieldOf(const TChessboard& b)
{
    if (b.m_cFigureCounts[COUNT_WHITE_ROOKS] == 0)
        return NO_FIELD;
    if (b.m_bWhiteFigureListsValid && b.m_cWhiteRooks[0] < 64)
        return b.m_cWhiteRooks[0];
    return FirstFieldHolding(b, WHITE_ROOK);
}

// The figure on the field shares a line with the black king and is pinned to it. A figure on
// the board's edge counts as pinned only along that edge, with the king on it. bSkipFile: a
// line along the king's file does not count.
bool IsPinnedToBlackKingOnLine(const TChessboard& b, int field, bool bSkipFile)
{
    const int file = FileOf(field), rank = RankOf(field);
    // On a line means same file, same rank or equal distances. With the king on e8, b5 gives -3
    // and -3 and passes, while c7 gives -2 and -1 and is turned away.
    const int df = file - b.m_cBlackKingFile, dr = rank - b.m_cBlackKingRank;
    if ((df == 0 && dr == 0) || (df != 0 && dr != 0 && std::abs(df) != std::abs(dr)))
        return false;
    // A pawn pinned along the king's file can still advance, because it stays on the line.
    // ComputePawnStop asks for this, since it wants to know what really holds the pawn.
    if (bSkipFile && df == 0)
        return false;
    if (file == 0 || file == 7 || rank == 0 || rank == 7) {
        const bool bKingOnEdge = EdgeDistanceOf(b) == 0;
        // With the king on h8, a figure on h5 shares the h file edge and goes on to the pin test.
        // With the king on e8 the same figure lies on a diagonal and is not counted.
        const bool bSharesEdge = (df == 0 && (file == 0 || file == 7)) || (dr == 0 && (rank == 0 || rank == 7));
        if (!bKingOnEdge || !bSharesEdge)
            return false;
    }
    return b.IsFieldPinnedToBlackKing(file, rank);
}

// ---- First half ----

void ComputeRunnerFeatures(TChessboard& b, TSecondLoopFeatures& f)
{
    const uint8_t R = b.FindUnstoppableBlackPawn();
    f.m_cRunnerField = R;
    if (R < 64) {
        // The king is left out as a guard here, because his distance is weighed separately in the
        // catch test below.
        f.m_bRunnerUnguarded = !b.IsFieldAttackedByBlackExceptKing(FileOf(R), RankOf(R));
        const uint8_t Q = WhiteQueenFieldOf(b);
        // A black pawn that can take the queen spoils the catch.
        bool bQueenHit = false;
        // Black pawns capture downwards, so the danger comes from the rank above the queen: for d4
        // (27) these are c5 (34) and e5 (36). From the 7th rank up the test is skipped, as no pawn
        // can stand on the 8th. A pinned pawn is no danger.
        if (Q < 64 && b.m_cFigureCounts[COUNT_BLACK_PAWNS] != 0 && RankOf(Q) < 6)
            for (const int file : {FileOf(Q) - 1, FileOf(Q) + 1})
                if (file >= 0 && file < 8) {
                    const int s = FieldOf(file, RankOf(Q) + 1);
                    if (IsBlackPawnFigure(b.m_cFields[s]) && !IsPinnedToBlackKingOnLine(b, s, false))
                        bQueenHit = true;
                }
        if (!bQueenHit && f.m_bRunnerUnguarded && b.IsFieldAttackedByWhite(FileOf(R), RankOf(R))) {
            uint8_t attackers[64];
            // If the black king touches the runner, he could retake a lone attacker; a second
            // white attacker forbids that. From two fields away one attacker is enough.
            f.m_bRunnerCatch = KingDistance(R, b.BlackKingField()) >= 2 ||
                               b.ListWhiteAttackersWithPinFlags(FileOf(R), RankOf(R), attackers) >= 2;
        }
        // A pawn never stands on the first rank, so the field below it exists and the subtraction
        // cannot wrap.
        f.m_cRunnerStopField = static_cast<uint8_t>(R - 8);
    }
    // A knight is preferred to a bishop, and with two of a kind the lower field number is taken.
    uint8_t M = FirstFieldHolding(b, BLACK_KNIGHT);
    if (M == NO_FIELD)
        M = FirstFieldHolding(b, BLACK_BISHOP);
    f.m_cBlackMinorField = M;
    // Unlike the runner's test, this one counts the black king as a guard too.
    if (M < 64)
        f.m_bBlackMinorUnguarded = !b.IsFieldAttackedByBlack(FileOf(M), RankOf(M));
}

void ComputePawnStop(TChessboard& b, TSecondLoopFeatures& f)
{
    // Without a dangerous pawn the stop fields keep the values they came in with.
    const uint8_t P = f.m_cDangerousPawn;
    if (P >= 64)
        return;
    f.m_cPawnRank = static_cast<uint8_t>(RankOf(P));
    f.m_cPawnFile = static_cast<uint8_t>(FileOf(P));
    const uint8_t below = static_cast<uint8_t>(P - 8);
    uint8_t attackers[64];
    uint8_t c = 0;
    // The attackers are counted for a pawn one step from promotion; higher up c stays 0 and a
    // block or a pin alone can stop it. The pawn is lifted so that a white rook above it on the
    // file also reaches the field below.
    if (P < 16) {
        TTemporaryFigureRemoval lifted(b, P);
        c = b.ListWhiteAttackersOfFieldInclKing(FileOf(below), RankOf(below), attackers);
    }
    // Something on the field below, two white attackers of it, or a pin that is not along the file
    // stops the pawn without further tests.
    bool bStop = b.m_cFields[below] != 0 || c >= 2 || IsPinnedToBlackKingOnLine(b, P, true);
    if (!bStop && c == 1) {
        // A lone attacker that is not the king is enough. The king can step there only if Black
        // does not cover the field, which is tested with the pawn's own field emptied.
        if ((attackers[0] & 63) != b.WhiteKingField())
            bStop = true;
        else
            bStop = !b.IsFieldAttackedByBlackWithFieldEmptied(FileOf(below), RankOf(below), P);
    }
    f.m_bStopCount = bStop;
    f.m_bStopAttack = b.IsFieldAttackedByWhite(FileOf(P), RankOf(P));
}

// White's 7th-rank pawn (lifted by the caller) takes on the field and keeps it.
bool IsSeventhRankCaptureSafe(TChessboard& b, uint8_t target)
{
    // The lifted pawn does not count as its own support, which is why the caller removes it first.
    if (!b.CanBlackCaptureOnField(FileOf(target), RankOf(target)))
        return true;
    if (!b.CanWhitePawnCaptureOnField(static_cast<int8_t>(FileOf(target)), static_cast<int8_t>(RankOf(target))))
        return false;
    uint8_t defenders[64];
    // If Black can retake, another white pawn has to be ready to take back, and a second black
    // attacker, including one standing behind the first, would win that exchange. One attacker
    // passes, two fail.
    return b.ListBlackAttackersOfFieldInclKingWithXRay(FileOf(target), RankOf(target), defenders) < 2;
}

// The promotion of the 7th-rank pawn on F counts (White to move).
bool DoesSeventhRankPawnPromote(TChessboard& b, uint8_t F)
{
    // Tries the push first and the two captures after it; the first that succeeds settles the
    // question. A push is never counted while White is in check.
    const int file = FileOf(F);
    const bool bInCheck = b.m_cWhiteKingCheck != -1;
    if (!bInCheck) {
        const uint8_t ahead = static_cast<uint8_t>(F + 8);
        if (b.m_cFields[ahead] == 0 && !(b.m_cFields[F] & FIGURE_BLOCKED)) {
            bool bFree;
            {
                // With the pawn gone, black lines that run through its field reach the promotion
                // field. The block ends before the pin test, which needs the pawn back in place.
                TTemporaryFigureRemoval lifted(b, F);
                bFree = !b.CanBlackCaptureOnField(FileOf(ahead), RankOf(ahead));
            }
            if (bFree && !b.IsFieldPinnedToWhiteKing(file, RankOf(F)))
                return true;
        }
    }
    // In check only the capture of a single checker on the 8th rank helps.
    const int checker = b.m_cWhiteKingCheck;
    if (bInCheck && (checker < 56 || checker > 63))
        return false;
    for (const int step : {7, 9}) {
        // Keeps a step from leaving its side of the board: from a7 (48), 7 more would be h7 (55),
        // and from h7, 9 more would be 64.
        if ((step == 7 && file == 0) || (step == 9 && file == 7))
            continue;
        const uint8_t target = static_cast<uint8_t>(F + step);
        if (!(b.m_cFields[target] & FIGURE_BLACK) || (bInCheck && target != checker))
            continue;
        // A capture off the pin line is no move at all: it would leave the king in check.
        if (IsWhiteFigureHeldByPin(b, F, target))
            continue;
        // Lifted inside the loop, so the pawn stands on its field again when the pin test looks at
        // the other capture.
        TTemporaryFigureRemoval lifted(b, F);
        if (IsSeventhRankCaptureSafe(b, target))
            return true;
    }
    return false;
}

// A 6th-rank pawn whose run to the 8th rank Black cannot stop (White to move, not in check,
// black king on the 8th rank).
bool DoesSixthRankPawnRunThrough(TChessboard& b, uint8_t F)
{
    const int file = FileOf(F), rank = RankOf(F);
    // For a pawn on e6 (44) these are e7 (52) and e8 (60).
    const uint8_t ahead = static_cast<uint8_t>(F + 8), twoAhead = static_cast<uint8_t>(F + 16);
    // The first way needs no trial move: with the black king on a neighbouring file, White covers
    // both fields ahead and no black figure attacks either. The pawn is lifted for this, so lines
    // through it count for both sides.
    if (std::abs(b.m_cBlackKingFile - file) == 1 && !b.IsFieldPinnedToWhiteKing(file, rank)) {
        TTemporaryFigureRemoval lifted(b, F);
        uint8_t capturer;
        if (b.IsFieldAttackedByWhite(FileOf(ahead), RankOf(ahead)) && b.IsFieldAttackedByWhite(FileOf(twoAhead), RankOf(twoAhead)) &&
            !b.FindBlackAttackerOfFieldWithPinFlag(FileOf(ahead), RankOf(ahead), &capturer) &&
            !b.FindBlackAttackerOfFieldWithPinFlag(FileOf(twoAhead), RankOf(twoAhead), &capturer))
            return true;
    }
    // The 8th-rank targets with the 7th-rank field the pawn goes to first.
    struct TRoute {
        uint8_t m_cVia, m_cTarget;
    } routes[3];
    int n = 0;
    for (const int step : {7, 9}) {
        if ((step == 7 && file == 0) || (step == 9 && file == 7))
            continue;
        const uint8_t via = static_cast<uint8_t>(F + step);
        // A capture is a route only if the field above the victim is empty, since the pawn has to
        // go straight on from there. Two captures and the push make at most three routes.
        if ((b.m_cFields[via] & FIGURE_BLACK) && b.m_cFields[via + 8] == 0)
            routes[n++] = {via, static_cast<uint8_t>(via + 8)};
    }
    if (b.m_cFields[ahead] == 0 && b.m_cFields[twoAhead] == 0 && !(b.m_cFields[F] & FIGURE_BLOCKED))
        routes[n++] = {ahead, twoAhead};
    for (int i = 0; i < n; ++i) {
        const TRoute r = routes[i];
        // Black moves as soon as the pawn arrives, so an attacked 7th-rank field ends the route
        // before a board is spent on it.
        if (b.IsFieldAttackedByBlack(FileOf(r.m_cVia), RankOf(r.m_cVia)))
            continue;
        TChessboard* next = b.CopyToNextSlot();
        TMove move = {F, r.m_cVia, 0, 0};
        // The move is made on a copy, so b stays as it was; a move that is refused drops this
        // route and the next is tried.
        if (!next->MakeWhiteMove(move))
            continue;
        // Black has one move before the promotion. He must not be able to cover the last field, to
        // put a figure on it or to gain time with a check.
        if (!next->IsFieldAttackedByBlack(FileOf(r.m_cTarget), RankOf(r.m_cTarget)) &&
            !next->CanBlackFigureMoveToField(FileOf(r.m_cTarget), RankOf(r.m_cTarget)) && !next->CanBlackGiveCheck())
            return true;
    }
    return false;
}

// With Black to move, White's promotion has to survive his replies. With White to move, the
// 7th-rank pawns come first, and 6th-rank pawns count when there is no check and time for more
// than one ply.
bool ComputePromotionFlag(TChessboard& b)
{
    if (!b.IsWhiteToMove()) {
        if (b.m_cFigureCounts[COUNT_WHITE_PAWNS] == 0)
            return false;
        // Every figure's moves (or the check replies): a reply left out would go untried. The
        // validation keeps them within MAX_MOVES.
        TMove replies[MAX_MOVES + 32];
        const uint8_t count = b.GenerateAllBlackMoves(replies);
        // Every legal reply must leave White a safe promotion; with none legal nothing refutes it.
        return TestBlackReplies(b, replies, count, [](TChessboard& next, const TMove&) { return next.CanWhitePromoteSafely(); }) >= 0;
    }
    for (uint8_t F = 48; F < 56; ++F)
        if (IsWhitePawnFigure(b.m_cFields[F]) && DoesSeventhRankPawnPromote(b, F))
            return true;
    if (b.m_cWhiteKingCheck != -1)
        return b.HasPromotableWhitePawn();
    // The run of a 6th-rank pawn is judged only with the black king on the 8th rank, as
    // DoesSixthRankPawnRunThrough requires.
    if (b.m_cBlackKingRank != 7 || b.m_shPliesLeft <= 1)
        return false;
    for (uint8_t F = 40; F < 48; ++F)
        if (IsWhitePawnFigure(b.m_cFields[F]) && DoesSixthRankPawnRunThrough(b, F))
            return true;
    return false;
}

// ---- Second half ----

void ComputeLeadingPawnGroup(TChessboard& b, TSecondLoopFeatures& f)
{
    const uint8_t L = f.m_cLeadingWhitePawn;
    if (L >= 64)
        return;
    f.m_cLeadingPawnRank = static_cast<int8_t>(RankOf(L));
    f.m_cLeadingPawnFile = static_cast<uint8_t>(FileOf(L));
    f.m_bSecondPawn = b.CanOtherPawnOfRankAdvance(L);
    // A pawn on the 7th rank is lifted, so that attackers and defenders behind it on the file are
    // seen on the promotion field. The guard flag is set only when Black attacks that field;
    // otherwise it keeps its earlier value.
    if (RankOf(L) == 6) {
        const uint8_t promotion = static_cast<uint8_t>(L + 8);
        TTemporaryFigureRemoval lifted(b, L);
        uint8_t attackers[64];
        if (b.ListBlackAttackersOfFieldInclKing(FileOf(promotion), RankOf(promotion), attackers) > 0) {
            f.m_bPromotionAttack = true;
            f.m_cFirstPromotionAttacker = attackers[0] & 63;
            f.m_bPromotionFieldGuarded = b.IsFieldAttackedByWhite(FileOf(promotion), RankOf(promotion));
        }
    }
    // The lifted pawn is back by now, so these two tests see the pawn itself on a complete board.
    f.m_bLeadingPawnGuarded = b.IsFieldAttackedByWhite(FileOf(L), RankOf(L));
    f.m_bLeadingPawnAttacked = b.IsFieldAttackedByBlack(FileOf(L), RankOf(L));
    f.m_bLeadingPawnBlockedByWhite = L + 8 < 64 && (b.m_cFields[L + 8] & FIGURE_WHITE);
}

void ComputeKingNeighbourhoodAndRookEnding(TChessboard& b, const TCandidateNodeFeatures& node, TSecondLoopFeatures& f)
{
    const uint8_t* n = b.m_cFigureCounts;
    // Covers White with at most two minor figures and no heavy one against at least one black
    // officer. The flag then says that no more than one black figure stands next to its king.
    if (n[COUNT_WHITE_QUEENS] == 0 && n[COUNT_WHITE_ROOKS] == 0 && n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] <= 2 &&
        node.m_cBlackOfficers != 0) {
        int around = 0;
        for (const uint8_t s : KING_NEIGHBOURS[b.BlackKingField()])
            if (b.m_cFields[s] & FIGURE_BLACK)
                ++around;
        f.m_bKingNeighbourhood = around <= 1;
    }
    if (n[COUNT_WHITE_ROOKS] == 1 && n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] == 0 &&
        BlackOfficers(b) == 0 && n[COUNT_BLACK_PAWNS] != 0)
        f.m_bRookEnding = b.FindRookEndingFiles(f.m_cRookEndingFiles);
}

void ComputeBlackPawnGroup(TChessboard& b, const TCandidateNodeFeatures& node, TSecondLoopFeatures& f)
{
    // Joins the two groups found in the first half; the catch, rating and rook tests below all
    // work on this union.
    f.m_ClassifiedBlackPawns = f.m_FirstBlackPawns;
    f.m_ClassifiedBlackPawns.Merge(f.m_SecondBlackPawns);
    b.CollectDangerousBlackPawns(f.m_ClassifiedBlackPawns, f.m_DangerousBlackPawns);
    const bool bOneFigure = WhiteOfficers(b) == 1;
    if (node.m_cPawnRaceClass != 0 && bOneFigure && b.m_cFigureCounts[COUNT_BLACK_PAWNS] >= 2 &&
        b.CanKingAndOfficerCatchTwoBlackPawns(f.m_DangerousBlackPawns))
        f.m_bTwoPawnCatch = true;
    // Cleared before the loop, which may write the same entry again if the pawn is also in the
    // dangerous set.
    if (f.m_cDangerousPawn < 64)
        f.m_cCatchMap[f.m_cDangerousPawn] = 0;
    // The catch map is meant for a single white officer. With none or several the field is
    // NO_FIELD, and the entries of the dangerous pawns become 0 without a search.
    const uint8_t figure = bOneFigure && f.m_DangerousBlackPawns.m_cCount ? b.FindFirstWhiteFigureField() : NO_FIELD;
    for (int i = 0; i < f.m_DangerousBlackPawns.m_cCount; ++i) {
        const uint8_t t = f.m_DangerousBlackPawns.m_cFields[i];
        f.m_cCatchMap[t] = figure < 64 && b.CanWhiteFigureCatchBlackPawn(t, figure, 3) ? 1 : 0;
    }
    // In a locked position, or with no pawn in any of the groups, there is nothing to rate.
    if (node.m_cLockedPosition == 1 ||
        (f.m_cDangerousPawn >= 64 && f.m_FirstBlackPawns.m_cCount == 0 && f.m_SecondBlackPawns.m_cCount == 0))
        f.m_bRating = false;
    else
        f.m_bRating = b.RateBlackKingDistanceToPawns(f.m_ClassifiedBlackPawns) != 0;
    f.m_cRookTargetFile = node.m_cPawnRaceClass != 0 ? b.FindRookFileBetweenPawns(f.m_ClassifiedBlackPawns) : 0;
}

void ComputeBlackTarget(TChessboard& b, const TCandidateNodeFeatures& node, TSecondLoopFeatures& f)
{
    const uint8_t* n = b.m_cFigureCounts;
    const int white = WhiteOfficers(b);
    // Applies to White without pawns and with one officer or exactly two minor figures. A black
    // king in the corner with an own figure beside him is left out.
    if (n[COUNT_WHITE_PAWNS] != 0 || !(white == 1 || (white == 2 && n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] == 2)) ||
        node.m_cBlackOfficers == 0 || (IsCornerField(b.BlackKingField()) && b.HasBlackFigureNextToBlackKing()))
        return;
    const uint8_t target = FindFirstBlackPieceField(b);
    if (target >= 64)
        return;
    // Field and distance are written before the target is known to be loose, so a reader that
    // relies on a loose target has to look at m_bBlackTargetValid as well.
    f.m_cBlackTargetField = target;
    f.m_cBlackTargetDistance = static_cast<uint8_t>(KingDistance(target, b.BlackKingField()));
    // At distance 1 the king himself would cover the figure; from 2 on it is loose if nothing else
    // protects it.
    f.m_bBlackTargetValid = f.m_cBlackTargetDistance >= 2 && !b.IsFieldAttackedByBlack(FileOf(target), RankOf(target));
    if (f.m_bBlackTargetValid) {
        f.m_bBlackTargetAttacked = b.IsFieldAttackedByWhite(FileOf(target), RankOf(target));
        f.m_cBlackTargetCode = b.m_cFields[target];
    }
}

void ComputeWhiteKingMaps(TChessboard& b, const TCandidateNodeFeatures& node, TSecondLoopFeatures& f)
{
    if (node.m_cLockedPosition != 1)
        return;
    // Fills the two pawn sets that the loop walks through. The caller has cleared them and set
    // both route maps to NO_FIELD, so a pawn without a route keeps that mark.
    b.ClassifyUndefendedBlackPawns(f.m_StoppedBlackPawns, f.m_RunningBlackPawns);
    const uint8_t king = static_cast<uint8_t>(b.WhiteKingField());
    for (const TSmallFieldSet* set : {&f.m_StoppedBlackPawns, &f.m_RunningBlackPawns})
        for (int i = 0; i < set->m_cCount; ++i) {
            const uint8_t p = set->m_cFields[i];
            // A guarded column counts whether or not the king finds a way to the pawn.
            if (b.IsPawnColumnGuardedByFigure(p))
                f.m_GuardedColumnPawns.Add(p);
            uint8_t route[64];
            if (!b.FindWhiteKingRoute(king, p, route, nullptr))
                continue;
            // The first step is kept in its own variable, because the second search below writes
            // over the route.
            const uint8_t step = route[1];
            f.m_cFirstKingRoute[p] = step;
            // If the first step would take a black figure other than the pawn itself, a second
            // route that avoids this field is looked for. The pawn then has one way with the
            // capture and perhaps one without.
            if ((b.m_cFields[step] & FIGURE_BLACK) && step != p) {
                TSmallFieldSet blocked;
                blocked.Clear();
                blocked.Add(step);
                if (b.FindWhiteKingRoute(king, p, route, &blocked))
                    f.m_cSecondKingRoute[p] = route[1];
            }
        }
}

void ComputeCaptureKnightFeatures(TChessboard& b, TSecondLoopFeatures& f)
{
    const uint8_t knight = FirstFieldHolding(b, BLACK_KNIGHT);
    if (knight >= 64)
        return;
    const int kf = FileOf(knight), kr = RankOf(knight);
    f.m_cTargetKnightField = knight;
    f.m_cTargetKnightFile = static_cast<uint8_t>(kf);
    f.m_cTargetKnightRank = static_cast<uint8_t>(kr);
    f.m_bTargetKnightProtected = b.IsFieldAttackedByBlack(kf, kr);
    const uint8_t rook = WhiteRookFieldOf(b);
    if (rook >= 64)
        return;
    const int rf = FileOf(rook), rr = RankOf(rook);
    // The aim lies two steps beyond the knight, seen from the black king. With the king on e8 and
    // the knight on c6 the signs are -1 and -1, which gives a4. On a shared file or rank the sign
    // is 0 and that coordinate stays the knight's own.
    const int cf = kf + 2 * Sign(kf - b.m_cBlackKingFile), cr = kr + 2 * Sign(kr - b.m_cBlackKingRank);
    const bool bFileOn = cf >= 0 && cf < 8, bRankOn = cr >= 0 && cr < 8;
    // Each branch picks a field on the rook's present file or rank, so it lies one rook move away;
    // figures in between are not looked at. The exact aim is preferred, then a field that shares
    // one coordinate with it. If both coordinates are off the board, the target stays as it was.
    if (rf == cf && bRankOn)
        f.m_cRookTargetField = FieldOf(cf, cr);
    else if (rr == cr && bFileOn)
        f.m_cRookTargetField = FieldOf(cf, cr);
    else if (std::abs(rf - kf) == 2 && bRankOn)
        f.m_cRookTargetField = FieldOf(rf, cr);
    else if (bFileOn)
        f.m_cRookTargetField = FieldOf(cf, rr);
    else if (bRankOn)
        f.m_cRookTargetField = FieldOf(rf, cr);
}

void ComputeKingAndFigureFeatures(TChessboard& b, TSecondLoopFeatures& f)
{
    if (b.m_cWhiteKingCheck != -1)
        f.m_cWhiteCheckerCode = b.GetWhiteCheckerField(f.m_cWhiteCheckerFile, f.m_cWhiteCheckerRank);
    std::memset(f.m_cWhiteFigureMobility, NO_FIELD, sizeof f.m_cWhiteFigureMobility);
    f.m_cWhiteFigureEnPriseField = b.FindWhiteFigureEnPrise();
    // Value 0 stands for nothing en prise; the first scoring stage subtracts it, so it needs no
    // test of its own there.
    f.m_cWhiteFigureEnPriseValue = f.m_cWhiteFigureEnPriseField < 64 ? FigureValue(b.m_cFields[f.m_cWhiteFigureEnPriseField]) : 0;
    f.m_bLoopRestarted = false;
    f.m_cBlackFiguresAroundWhiteKing = b.CountBlackFiguresAroundField(static_cast<uint8_t>(b.m_cWhiteKingFile),
                                                                      static_cast<uint8_t>(b.m_cWhiteKingRank));
    const int whiteKing = b.WhiteKingField(), blackKing = b.BlackKingField();
    f.m_cKingDistance = static_cast<uint8_t>(KingDistance(whiteKing, blackKing));
    // Adds both differences, while KingDistance takes the larger one: kings on c3 and f5 are 3
    // apart by king moves and 5 by this sum.
    f.m_cKingFileRankDistance =
        static_cast<uint8_t>(std::abs(FileOf(whiteKing) - FileOf(blackKing)) + std::abs(RankOf(whiteKing) - RankOf(blackKing)));
    constexpr uint32_t bothNear = SH_AREKINGSNEAR | SH_ONECOLORPLAYPOSSIBLE;
    // Both bits have to be set; a mere non-zero test would be satisfied by one of them.
    f.m_cOneColourTargetValue = (b.m_nSpecialHeuristics & bothNear) == bothNear ? b.GetOneColourTargetValue() : NO_FIELD;
}

void ComputeKnightMeasures(TChessboard& b, TSecondLoopFeatures& f)
{
    const uint8_t* n = b.m_cFigureCounts;
    // Worth measuring only when White has knights but no rook or queen, and there is a black pawn
    // to stop.
    if (n[COUNT_WHITE_KNIGHTS] == 0 || n[COUNT_WHITE_ROOKS] != 0 || n[COUNT_WHITE_QUEENS] != 0 ||
        (f.m_cDangerousPawn >= 64 && f.m_ClassifiedBlackPawns.m_cCount == 0))
        return;
    for (uint8_t k = 0; k < 64; ++k)
        if (b.m_cFields[k] == WHITE_KNIGHT) {
            f.m_cKnightMeasure[k] = b.GetKnightPawnMeasure(k, f.m_cDangerousPawn, f.m_FirstBlackPawns, f.m_SecondBlackPawns);
            // One knight with a non-zero measure overrules the verdict of the first half that the
            // king is too far away, so this step has to follow it.
            if (f.m_cKnightMeasure[k] != 0)
                f.m_bKingTooFar = false;
        }
}

void ComputeThreatProbes(TChessboard& b, const TCandidateNodeFeatures& node, TSecondLoopFeatures& f)
{
    if (node.m_cPawnRaceClass != 0) {
        const bool bClassified = f.m_SecondBlackPawns.m_cCount != 0 && b.m_cFigureCounts[COUNT_WHITE_QUEENS] != 0;
        // A king distance is at most 7, so 8 means that no such pawn has been found yet.
        f.m_cNearestLonePawnDistance = 8;
        f.m_cNearestUnbackedPawnDistance = 8;
        f.m_cPawnAttackTotal = b.EvaluateBlackPawnsAgainstWhiteKing(
            f.m_cAttackedPawns, f.m_cLostPawns, f.m_cNearestLonePawnDistance, f.m_cNearestUnbackedPawnDistance,
            f.m_cLowAttackedPawns, f.m_cLowLostPawns, f.m_cHelplessPawns, bClassified ? &f.m_ClassifiedBlackPawns : nullptr);
    }
    const uint16_t plies = b.m_shPliesLeft;
    const uint8_t* n = b.m_cFigureCounts;
    const int blackOfficers = BlackOfficers(b);
    // The long search for material wins needs at least 15 plies; below that the threat line keeps
    // its incoming value.
    if (plies >= 15)
        f.m_cLongThreatLine = b.CollectMaterialWinMoves(9, f.m_LongThreatMoves, 0);
    // Most moves get their value before the rules that read the race probe: only a move that
    // asks is probed (the two never meet: the second has no black officer).
    if (plies >= 13 && (blackOfficers >= 2 || n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_QUEENS] != 0))
        f.m_cRaceThreshold = 10;
    if (plies >= 13 && blackOfficers == 0)
        f.m_cRaceThreshold = 1;
    // White's move before the last one promoted to a queen.
    f.m_cQueenRaceDepth = 3;
    if (b.m_pPrevious && (b.m_pPrevious->m_LastMove.m_cPromotion & FIGURE_TYPE_MASK) == FIGURE_QUEEN)
        f.m_cQueenRaceDepth = b.ProbeMaterialRace(3, 2, 0) ? 1 : 3;
}

void ComputeLoneQueenFeatures(TChessboard& b, const TCandidateNodeFeatures& node, TSecondLoopFeatures& f)
{
    const bool S = node.m_cLoneQueenMode != 0;
    const bool bLong = b.m_shPliesLeft >= 17;
    const uint8_t M = f.m_cBlackMinorField;
    f.m_cBishopReturnDistance = NO_FIELD;
    if (bLong && S && M < 64 && b.m_cFields[M] == BLACK_BISHOP)
        f.m_cBishopReturnDistance = b.GetBishopDistanceFromBlackKingNeighbours(M, WhiteQueenFieldOf(b));
    f.m_cKingWalkDistance = bLong ? b.GetKingWalkDistance() : NO_FIELD;
    // The measured width is for the lone queen with 17 or more plies. In other cases the edge
    // distance stands in for it, plus 1, so a king on the edge has width 1.
    f.m_cRegionWidth = S && bLong ? b.GetBlackKingRegionWidth() : static_cast<uint8_t>(EdgeDistanceOf(b) + 1);
    const bool bNoPromotion = S && !f.m_bFirstPromotionInTime && !f.m_bPromotion && f.m_cBishopReturnDistance == NO_FIELD;
    // The two flags exclude each other and split at a walk of 5. With fewer than 17 plies the
    // distance is NO_FIELD, beyond the board, so only the region flag can be set.
    f.m_bRegionFlag = bNoPromotion && f.m_cKingWalkDistance >= 5;
    f.m_bWalkFlag = bNoPromotion && f.m_cKingWalkDistance < 5;
    f.m_bBlockingPawnTakeable = false;
    if (f.m_bRegionFlag) {
        const int king = b.WhiteKingField();
        const int checker = b.m_cWhiteKingCheck;
        // Looks for one blocking pawn that White can take at once and stops at the first. The
        // scoring stage chases these pawns only when none is found.
        for (int i = 0; i < f.m_BlockingBlackPawns.m_cCount && !f.m_bBlockingPawnTakeable; ++i) {
            const uint8_t h = f.m_BlockingBlackPawns.m_cFields[i];
            const int hf = FileOf(h), hr = RankOf(h);
            // The king's own field is emptied for the test, as he might be shielding the pawn's
            // field from a black line running through him.
            const bool bKingTakes =
                KingDistance(king, h) == 1 && !b.IsFieldAttackedByBlackWithFieldEmptied(hf, hr, static_cast<uint8_t>(king));
            // In check, another figure may take the pawn only if that pawn gives the check;
            // otherwise a capture by the king is the one that counts.
            if (checker == -1 || checker == h) {
                uint8_t attacker;
                f.m_bBlockingPawnTakeable = bKingTakes || b.FindWhiteAttackerOfField(hf, hr, &attacker);
            } else {
                f.m_bBlockingPawnTakeable = bKingTakes;
            }
        }
    }
    f.m_bWinsMaterialOutOfCheck = b.CanWhiteWinMaterialOutOfCheck();
}

} // namespace

// The steps build on each other: the minor figure from step 2 is used by the second promotion
// flag, the dangerous pawn from step 3 by the pawn stop, and the promotion flag by the advanced
// pawn. The second half reads all of them.
void ComputeSecondLoopFirstFeatures(TChessboard& b, TCandidateNodeFeatures& node, TSecondLoopFeatures& f)
{
    // 1. Locked position and the context's path mark.
    if (node.m_cLockedPosition == LOCKED_POSITION_UNKNOWN)
        node.m_cLockedPosition = b.IsBlackKingInLockedPosition() ? 1 : 0;
    // The mark belongs to the whole analysis and not to this node, so one left by an earlier node
    // is cleared; without a context there is nothing to clear.
    if (b.m_pAnalysisContext)
        b.m_pAnalysisContext->m_Evaluation.m_bReplyAnalysisPath = 0;
    // 2. The lone queen against a runner and a minor figure.
    if (node.m_cLoneQueenMode != 0)
        ComputeRunnerFeatures(b, f);
    // 3. Kings, pawns and the dangerous black pawn.
    const uint8_t* n = b.m_cFigureCounts;
    f.m_bCorner = IsCornerField(b.BlackKingField());
    f.m_cEdgeDistance = static_cast<uint8_t>(EdgeDistanceOf(b));
    f.m_cLeadingWhitePawn = b.FindLeadingWhitePawn();
    f.m_bKnightPair = n[COUNT_WHITE_KNIGHTS] == 2 && n[COUNT_WHITE_PAWNS] == 0 &&
                      n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] == 0 && BlackOfficers(b) == 0;
    f.m_FirstBlackPawns.Clear();
    f.m_SecondBlackPawns.Clear();
    // With at most two white officers the variant with capture flags is used. Both fill the same
    // two sets, which have to be empty beforehand.
    if (WhiteOfficers(b) <= 2)
        b.ClassifyBlackPawnsWithCaptureFlags(f.m_FirstBlackPawns, f.m_cBlackPawnFlags, f.m_SecondBlackPawns);
    else
        b.ClassifyBlackPawns(f.m_FirstBlackPawns, f.m_cBlackPawnFlags, f.m_SecondBlackPawns);
    const uint8_t P = b.FindRunnerBlackPawn();
    f.m_cDangerousPawn = P;
    if (P < 64) {
        // Without a rook, queen or bishop the king has to catch the pawn. For a pawn on e4 (rank
        // 3) he must be more than 4 steps away before the race itself is tested.
        if (n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_BISHOPS] == 0 &&
            KingDistance(b.WhiteKingField(), P) > RankOf(P) + 1)
            f.m_bKingTooFar = b.DoesBlackPawnWinRace(P);
        f.m_bLineFigureFlag = !b.CanWhiteLineFigureReachField(P);
    }
    // 4. What stops P.
    ComputePawnStop(b, f);
    // 5.-6. Promotions.
    f.m_bPromotion = ComputePromotionFlag(b);
    if (b.CanWhitePawnPromoteWithinPlies()) {
        f.m_bFirstPromotionInTime = true;
        f.m_bSecondPromotionInTime = true;
    } else {
        // Asks whether White would promote if Black's minor figure were gone. The mode is tested
        // first, because the field is filled in step 2 only for the lone queen.
        const uint8_t M = f.m_cBlackMinorField;
        f.m_bSecondPromotionInTime = node.m_cLoneQueenMode != 0 && M < 64 &&
                                     (b.CanWhitePromoteSafelyWithoutFigure(M) || b.HasWhitePawnThatPromotesInTimeWithoutFigure(M));
    }
    // 7. Bare kings and their loose pawns.
    f.m_bBareKings = WhiteOfficers(b) == 0 && BlackOfficers(b) == 0;
    f.m_bAdvancedPawn = f.m_bPromotion && f.m_bBareKings && b.HasSeventhRankPawnPromoting();
    f.m_LooseBlackPawns.Clear();
    f.m_LooseWhitePawns.Clear();
    if (f.m_bBareKings) {
        // The loose pawns and their keys are gathered for bare kings alone; otherwise both sets
        // stay empty.
        f.m_cLooseBlackPawnKey = b.ListLooseBlackPawns(f.m_LooseBlackPawns, &f.m_cLooseBlackPawnKingKey);
        f.m_cLooseWhitePawnKey = b.ListWhitePawnsWithoutPawnSupport(f.m_LooseWhitePawns);
    }
}

void ComputeSecondLoopRemainingFeatures(TChessboard& b, TCandidateNodeFeatures& node, TSecondLoopFeatures& f)
{
    // Some steps below return early, so the maps and sets get their empty state here and not
    // inside those steps.
    std::memset(f.m_cFirstKingRoute, NO_FIELD, sizeof f.m_cFirstKingRoute);
    std::memset(f.m_cSecondKingRoute, NO_FIELD, sizeof f.m_cSecondKingRoute);
    f.m_StoppedBlackPawns.Clear();
    f.m_RunningBlackPawns.Clear();
    f.m_GuardedColumnPawns.Clear();
    f.m_BlockingBlackPawns.Clear();

    ComputeLeadingPawnGroup(b, f);
    ComputeKingNeighbourhoodAndRookEnding(b, node, f);
    ComputeBlackPawnGroup(b, node, f);
    ComputeBlackTarget(b, node, f);
    ComputeWhiteKingMaps(b, node, f);
    const TAnalysisContext* context = b.m_pAnalysisContext;
    // The knight hunt needs its heuristic bit, a black knight and a context whose probe mark is
    // still 0. The context may be null, so it is tested before it is read.
    if ((b.m_nSpecialHeuristics & SH_CAPTUREKNIGHT) && b.m_cFigureCounts[COUNT_BLACK_KNIGHTS] != 0 && context &&
        context->m_Heuristics.m_bCaptureKnightProbe == 0) {
        ComputeCaptureKnightFeatures(b, f);
        ProbeRootQuickMate(b, f);
    }
    ComputeKingAndFigureFeatures(b, f);
    ComputeKnightMeasures(b, f);
    ComputeThreatProbes(b, node, f);
    // A long threat line already found makes the guard unimportant. NO_FIELD then switches off
    // both rules of the scoring stage that depend on it.
    f.m_cLonePromotionGuard = f.m_cLongThreatLine == 0 ? b.FindSingleGuardOfWhitePromotionField() : NO_FIELD;
    // Has to come before ComputeLoneQueenFeatures, which walks through this set to see whether a
    // blocking pawn can be taken.
    b.CollectBlackPawnsBlockingFreeWhitePawn(f.m_BlockingBlackPawns);
    f.m_cTrappedWhiteFigures = b.ListTrappedWhiteFigures(nullptr);
    ComputeLoneQueenFeatures(b, node, f);
    f.m_bSafePromotion = b.CanWhitePromoteSafely();
}

// Calls the halves in the order they need. Many fields are written only when their rule applies,
// so f has to arrive with its default values and not with those of another node.
void ComputeSecondLoopFeatures(TChessboard& b, TCandidateNodeFeatures& node, TSecondLoopFeatures& f)
{
    ComputeSecondLoopFirstFeatures(b, node, f);
    ComputeSecondLoopRemainingFeatures(b, node, f);
}

bool IsRaceMoveOfNode(TChessboard& b, TChessboard& after, TSecondLoopFeatures& f, const TMove& move)
{
    // 255 marks a list not yet generated. The first question about a node builds it and later ones
    // reuse it, so f has to belong to the same node b throughout.
    if (f.m_cRaceMoveCount == 255)
        f.m_cRaceMoveCount = GenerateWhiteTrialMoves(b, f.m_RaceMoves);
    alignas(TChessboard) unsigned char kept[sizeof(TChessboard)];
    // The race search uses the slot in which the board after the move is kept. It is saved and put
    // back whole, so the caller can go on scoring that board.
    std::memcpy(kept, static_cast<const void*>(&after), sizeof(TChessboard));
    // The threshold comes from ComputeThreatProbes, which has to run before this question is
    // asked.
    const bool bListed = b.IsMaterialRaceMove(5, f.m_cRaceThreshold, 0, f.m_RaceMoves, f.m_cRaceMoveCount, move);
    std::memcpy(static_cast<void*>(&after), kept, sizeof(TChessboard));
    return bListed;
}
