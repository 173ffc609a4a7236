// The last per-move rules of the second scoring loop: one Black reply ahead for a running pawn,
// the node's threat-probe lists, a won queen race, the pawn race before and after the move, the
// rook against two pawns, and then the bonus of the precalculated no-move data.
#include "candidates/no_move_data.h"
#include "candidates/second_loop_features.h"
#include "candidates/second_scoring.h"

#include "board/geometry.h"
#include "board/special_heuristic_bits.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Adds the last corrections to a White move's main and fine scores by comparing the node's board
// before the move, N, with the board after it, A. A lower score favours the move, so gains are
// negative. Values for N come precomputed from the node's loop features, while those for A are
// measured here. ApplyFinalMoveAdjustments runs the steps in order and leaves early when the node
// has no pawn race; ApplyNoMoveDataBonus is a separate entry with conditions of its own.
bool IsListed(const TMove& move, const TMove* list, int count)
{
    for (int i = 0; i < count; ++i)
        if (AreMovesEqual(move, list[i]))
            return true;
    return false;
}

// Black pawns run toward rank 0, so a strictly lower rank means a pawn that is further advanced
// than the field.
bool HasLowerRank(const TSmallFieldSet& set, int field)
{
    for (int i = 0; i < set.m_cCount; ++i)
        if (RankOf(set.m_cFields[i]) < RankOf(field))
            return true;
    return false;
}

// Step 1: the pawn that may run after the move, one Black reply ahead.
void ScoreRunnerReply(const TSecondLoopFeatures& loop, TSecondScoringMove& move)
{
    const uint8_t P = loop.m_cDangerousPawn;
    // A dangerous pawn on ranks 0 to 2 skips this step. Values of 64 and above pass, as they name
    // no field on the board.
    if (P < 24)
        return;
    TChessboard& A = *move.m_pAfter;
    // With no plies left after the move the make-move routine refuses every reply: none scores.
    const uint8_t X = A.FindRunnerBlackPawn();
    if (X >= 64 || (P < 64 && loop.m_bLineFigureFlag && RankOf(X) >= loop.m_cPawnRank))
        return;
    TMove moves[MAX_MOVES];
    const uint8_t count = A.GenerateBlackFigureMoves(X, moves);
    for (uint8_t i = 0; i < count; ++i) {
        const uint8_t promotion = moves[i].m_cPromotion & FIGURE_TYPE_MASK;
        // Underpromotions are passed over; plain pawn moves and queen promotions remain. The first
        // reply that scores ends the step, so penalties of several replies never add up.
        if (promotion && promotion != FIGURE_QUEEN)
            continue;
        TChessboard* after = A.CopyToNextSlot();
        TMove reply = moves[i];
        const int8_t result = after->MakeBlackMove<false>(reply);
        if (result < 0) {
            move.AddMain(8);
            return;
        }
        if (result == 0)
            continue;
        const uint8_t to = moves[i].m_cTo;
        const int tf = FileOf(to), tr = RankOf(to);
        if (promotion == FIGURE_QUEEN) {
            const int king = after->WhiteKingField();
            // The white king cannot take the new queen if it is not beside her or if Black guards
            // her field. The king's field is emptied for that test so that lines through the king
            // count as guards.
            const bool bKingFar = KingDistance(king, to) != 1 ||
                                  after->IsFieldAttackedByBlackWithFieldEmptied(tf, tr, static_cast<uint8_t>(king));
            // Without a check, or with the queen herself giving it, another white figure could
            // still capture her, so that is tested as well. When the check comes from a different
            // field, only the king's capture matters.
            if (after->m_cWhiteKingCheck < 0 || after->m_cWhiteKingCheck == to) {
                uint8_t capturer;
                if (bKingFar && !after->FindWhiteAttackerOfField(tf, tr, &capturer)) {
                    move.AddMain(3);
                    return;
                }
            } else if (bKingFar) {
                move.AddMain(3);
                return;
            }
            continue;
        }
        // A plain pawn step costs White 2 if no line figure can reach the pawn's new field.
        if (!after->CanWhiteLineFigureReachField(to)) {
            move.AddMain(2);
            return;
        }
    }
}

// Step 5: the rook against the black pawns with its target file t.
void ScoreRookTargetFile(TSecondScoringNode& node, TSecondScoringMove& move, int t)
{
    TChessboard& N = *node.m_pBoard;
    TChessboard& A = *move.m_pAfter;
    const int K0 = N.WhiteKingField(), K1 = A.WhiteKingField();
    const int r0 = RankOf(K0), r1 = RankOf(K1), k0f = FileOf(K0), k1f = FileOf(K1);
    const int B = N.BlackKingField(), bf = FileOf(B), br = RankOf(B);
    // The value t serves both as a file and as a field number, because fields 0 to 7 are the first
    // rank. The test therefore asks for a rook on rank 0 of that file.
    const bool bRookOnTAfter = A.m_cFields[t] == WHITE_ROOK;
    const bool bRookOnTBefore = N.m_cFields[t] == WHITE_ROOK;
    const bool bKingMove = move.m_cMovedFigure == WHITE_KING;
    const bool bRookMove = move.m_cMovedFigure == WHITE_ROOK;
    const bool bCaptured = N.m_cFields[move.m_cTo] != 0;
    const int to = move.m_cTo;
    // A king move to B - 16 (bf = t) or onto the black king's file (bf beside t).
    auto kingMoveUnderBlackKing = [&] {
        return bKingMove && ((bf == t && to == B - 16) || (std::abs(bf - t) == 1 && FileOf(to) == bf));
    };

    // These king and rook patterns apply to quiet moves only, and the chain lets at most one of
    // its branches score. The groups after it are independent and can add to the result.
    if (!bCaptured) {
        if (r0 == 2) {
            if (r1 == 1) {
                if (br == 3 || br == 4)
                    move.AddMain(5);
            } else if (k0f == t && bf == t) {
                if (br == 4 && bRookMove && to == t)
                    move.AddMain(A.HasPlayableBlackPawnMove() ? 1 : -5);
                else if (br == 5 && bRookOnTAfter && bKingMove && to == t + 24)
                    move.AddMain(-5);
            } else if (k0f == t) {
                if ((br == 4 || br == 5) && std::abs(bf - t) == 1 && bRookOnTAfter && bKingMove && FileOf(to) == bf &&
                    RankOf(to) <= 2)
                    move.AddMain(-5);
            } else if (k1f == t && std::abs(bf - t) == 1 && !bRookOnTAfter) {
                // The white king was not on the target file before, so it has just stepped there.
                // Two ranks below the black king this earns 12, at any other rank 5.
                move.AddMain(r1 == br - 2 ? -12 : -5);
            }
        } else if (r0 == 3 && k0f == t) {
            if (bRookOnTAfter) {
                if (br == 5 && std::abs(bf - t) <= 1 && k1f == bf) {
                    // The parts add up to three outcomes: staying on rank 3 gives -5, leaving it
                    // diagonally -5 + 2 = -3, and stepping straight back one rank -5 + 2 + 4 = 1.
                    move.AddMain(-5);
                    if (r1 != 3) {
                        move.AddMain(2);
                        if (K0 == K1 + 8)
                            move.AddMain(4);
                    }
                } else if ((br == 6 || br == 7) && kingMoveUnderBlackKing()) {
                    move.AddMain(-5);
                }
            } else if (br == 5 && std::abs(bf - t) == 1 && k1f == t) {
                move.AddMain(-5);
            }
        } else if (r0 == 4 && br == 7) {
            if (bRookOnTAfter && k0f == t) {
                if (kingMoveUnderBlackKing())
                    move.AddMain(-5);
            } else if (r1 == 3 && k1f != t) {
                move.AddMain(-5);
            }
        }
    }

    // a. The White king in front of the black king's file.
    if (std::abs(t - bf) <= 1 && (k1f == t || k1f == bf) && r1 >= 2) {
        // A king that has just stepped back a rank is charged 1 and gets none of the bonuses
        // below.
        if (r0 == r1 + 1) {
            move.AddMain(1);
        } else if (br < r0 + 3 || (r0 <= 3 && k0f == t)) {
            if (!bRookOnTBefore || bf == t)
                move.AddMain(-2);
            if (k1f == t && bf == t) {
                move.AddMain(-2);
                // Takes back most of the bonus when the kings have one rank between them and the
                // rook moves without touching its target field: -2 - 2 + 3 = -1.
                if (r1 == br - 2 && bRookMove && move.m_cFrom != t && to != t)
                    move.AddMain(3);
            }
        }
    }
    // b. The rook on its target field.
    if (bf == t) {
        if (bRookOnTBefore && bRookMove && move.m_cFrom == t && !bCaptured)
            move.AddMain(2);
    } else if (k0f == bf && bRookMove && to == t && r0 > br - 3) {
        move.AddMain(-3);
    }
    // c. The White king's file distance to the black king.
    if (br < r1 + 4 || (r1 <= 3 && k1f == t)) {
        // The file distance between the kings is charged in the fine score. For a distance of 3 a
        // quiet move pays 12, a capture 6, and a capture above an own pawn on that file only 3.
        const int g = std::abs(k1f - bf);
        if (!bCaptured)
            move.AddFine(4 * g);
        else if (to >= 16 && N.HasWhitePawnOnFileBelowRank(static_cast<uint8_t>(FileOf(to)), static_cast<uint8_t>(RankOf(to))))
            move.AddFine(g);
        else
            move.AddFine(2 * g);
    }
}

// Step 4: the black pawns' exposure before and after the move.
void ScorePawnRace(TSecondScoringNode& node, TSecondScoringMove& move)
{
    TSecondLoopFeatures& loop = *node.m_pLoop;
    TChessboard& N = *node.m_pBoard;
    TChessboard& A = *move.m_pAfter;
    const int to = move.m_cTo;
    const bool bCaptured = N.m_cFields[to] != 0;
    const bool bCapturedPawn = N.m_cFields[to] == BLACK_PAWN;

    // The known pawn classes are handed to the evaluation only if the second class is not empty
    // and White has a queen; otherwise it gets no set.
    const bool bUseSet = loop.m_SecondBlackPawns.m_cCount != 0 && N.m_cFigureCounts[COUNT_WHITE_QUEENS] != 0;
    uint8_t c1u, l1u, s1u, b1u, la1u, ll1u, h1u, attacked;
    c1u = A.EvaluateBlackPawnsAgainstWhiteKing(attacked, l1u, s1u, b1u, la1u, ll1u, h1u,
                                               bUseSet ? &loop.m_ClassifiedBlackPawns : nullptr);
    // The byte results are widened because the king rule below may subtract from zero. In a byte,
    // 0 - 1 would become 255 and then be clipped to the maximum.
    int c1 = c1u, l1 = l1u, s1 = s1u, b1 = b1u;
    const int c0 = loop.m_cPawnAttackTotal, l0 = loop.m_cLostPawns, s0 = loop.m_cNearestLonePawnDistance;
    const int b0 = loop.m_cNearestUnbackedPawnDistance;

    if (move.m_cMovedFigure == WHITE_KING) {
        const uint8_t officer = N.FindFirstWhiteFigureField();
        for (int i = 0; i < loop.m_DangerousBlackPawns.m_cCount; ++i) {
            const uint8_t d = loop.m_DangerousBlackPawns.m_cFields[i];
            // A king stepping beside a dangerous pawn that the officer can catch anyway gets no
            // credit for it: one attacked and one lost pawn are taken off again, and the distances
            // may not drop below their old values. This is done for one pawn at most.
            if (KingDistance(d, A.WhiteKingField()) == 1 && loop.m_cCatchMap[d] != 0 &&
                A.CanWhiteFigureCatchBlackPawn(d, officer, 2)) {
                --c1;
                --l1;
                s1 = std::max(s1, s0);
                b1 = std::max(b1, b0);
                break;
            }
        }
    }

    // D is -1 when the move captured a black pawn and 0 otherwise.
    const int D = A.m_cFigureCounts[COUNT_BLACK_PAWNS] - N.m_cFigureCounts[COUNT_BLACK_PAWNS];
    // The caps before the move are one higher after a pawn capture, to make up for the missing
    // pawn. With 5 attacked before and 4 after, the values become 4 and 3; equal caps would hide
    // the difference.
    const int c0c = std::min(c0, 3 - D), c1c = std::min(c1, 3), l0c = std::min(l0, 2 - D), l1c = std::min(l1, 2);

    int v = 0, e = 0;
    // Covers captures on ranks 0 to 4 of a classified pawn, and any capture on the lowest two
    // ranks. A captured officer there leaves D at 0, so v starts from 0.
    const bool bPathC = bCaptured && to < 40 &&
                        (loop.m_FirstBlackPawns.Contains(static_cast<uint8_t>(to)) ||
                         loop.m_SecondBlackPawns.Contains(static_cast<uint8_t>(to)) || to < 16);
    if (bPathC) {
        v = 4 * D;
        if (A.m_cBlackKingCheck == -1 && N.IsFileEmptyBelowField(static_cast<uint8_t>(to)) &&
            !N.IsFileBelowFieldAttackedByWhite(static_cast<uint8_t>(to)))
            v -= HasLowerRank(loop.m_ClassifiedBlackPawns, to) ? 1 : 2;
    } else if (N.WhiteKingField() == to - 8 &&
               (HasLowerRank(loop.m_FirstBlackPawns, to) || HasLowerRank(loop.m_SecondBlackPawns, to))) {
        // Directly in front of the white king, with a further advanced pawn left over, the pawn
        // capture counts in the fine score only.
        e = 6 * D;
    } else {
        v = 3 * D;
    }
    e += 8 * D + 5 * (l0c - l1c) + 3 * (c0c - c1c);

    const int r = KingDistance(to, N.WhiteKingField());
    // After capturing at the nearest distance, the next pawn becomes the nearest and the distance
    // seems to grow. Going from 1 to 5 would add 8 for a good capture, so the term is left out.
    if (!(bCaptured && r == s0))
        e += 2 * (s1 - s0);
    if (!(bCaptured && r == b0))
        e += b1 - b0;

    if (loop.m_cRookTargetFile == 0) {
        const int x = bCapturedPawn && to < 24 && loop.m_ClassifiedBlackPawns.Contains(static_cast<uint8_t>(to)) ? 11 : 0;
        e += 8 * (loop.m_cHelplessPawns - h1u) + 2 * (loop.m_cLowLostPawns - ll1u) + (loop.m_cLowAttackedPawns - la1u) - x;
    }

    int k = WhiteOfficers(N) == 1 && A.m_cFigureCounts[COUNT_BLACK_PAWNS] >= 2 &&
                    A.CanKingAndOfficerCatchTwoBlackPawns(loop.m_DangerousBlackPawns)
                ? 1
                : 0;
    // If the two-pawn catch is gone because one of the pawns was just taken, it still counts as
    // kept. Otherwise losing it costs 4, and gaining it brings 4.
    if (loop.m_bTwoPawnCatch && k == 0 && bCapturedPawn)
        k = 1;
    move.AddMain(v + 4 * ((loop.m_bTwoPawnCatch ? 1 : 0) - k));
    move.AddFine(e);
}

} // namespace

void ApplyFinalMoveAdjustments(TSecondScoringNode& node, TSecondScoringMove& move)
{
    TSecondLoopFeatures& loop = *node.m_pLoop;
    TChessboard& N = *node.m_pBoard;
    TChessboard& A = *move.m_pAfter;

    ScoreRunnerReply(loop, move);

    const TMove& m = move.m_Move;
    // The stored line number is clipped to the probe limit, so the comparison does not run past
    // that many entries.
    if (IsListed(m, loop.m_LongThreatMoves, std::min<int>(loop.m_cLongThreatLine, SECOND_LOOP_PROBE_MOVES)))
        move.AddMain(-5);
    // At threshold 10 the amount depends on the move: a captured value of 5 and a risk of 2 give 5
    // - 2 - 9 = -6. Other thresholds give a flat -2.
    if (loop.m_cRaceThreshold != 0 && IsRaceMoveOfNode(N, A, loop, m))
        move.AddMain(loop.m_cRaceThreshold == 10 ? move.m_cCapturedValue - move.m_cMovedFigureRisk - 9 : -2);

    if (!loop.m_bWinsMaterialOutOfCheck && !move.IsQueenPromotion()) {
        // The White move before Black's last one made a queen: the race of that queen.
        const TChessboard* previous = N.m_pPrevious;
        if (previous && (previous->m_LastMove.m_cPromotion & FIGURE_TYPE_MASK) == FIGURE_QUEEN) {
            if (A.WinsAgainstEveryBlackReply(loop.m_cQueenRaceDepth))
                move.AddMain(-4);
        } else if (A.WinsAgainstEveryBlackReply(1)) {
            move.AddMain(BlackOfficers(A) == 1 ? -4 : -2);
        }
    }

    // The rules from here on are for pawn races only and read features that may be absent, so the
    // pointer has to be tested first.
    if (!node.m_pFeatures || node.m_pFeatures->m_cPawnRaceClass == 0)
        return;

    // With no black pawn left there is no exposure to compare; the race counts as won and gets a
    // flat bonus.
    if (A.m_cFigureCounts[COUNT_BLACK_PAWNS] == 0)
        move.AddMain(-4);
    else
        ScorePawnRace(node, move);

    if (loop.m_cRookTargetFile != 0)
        ScoreRookTargetFile(node, move, loop.m_cRookTargetFile);

    if (A.CanBlackWinWhiteOfficer())
        move.AddMain(5);

    const int from = move.m_cFrom, to = move.m_cTo;
    const bool bKingMove = move.m_cMovedFigure == WHITE_KING;
    // The king takes the middle one of three black pawns standing on one file. The limits 8 and 55
    // keep both neighbouring fields on the board. The charge applies only if Black guards neither
    // of the two remaining pawns after the move.
    if ((N.m_nSpecialHeuristics & SH_SWEEPINGWHITEROOK) && N.m_cFigureCounts[COUNT_WHITE_ROOKS] && bKingMove &&
        N.m_cFields[to] == BLACK_PAWN && to >= 8 && to < 56 && N.m_cFields[to - 8] == BLACK_PAWN &&
        N.m_cFields[to + 8] == BLACK_PAWN && !A.IsFieldAttackedByBlack(FileOf(to - 8), RankOf(to - 8)) &&
        !A.IsFieldAttackedByBlack(FileOf(to + 8), RankOf(to + 8)))
        move.AddMain(3);

    if (bKingMove && N.m_cFields[to] == 0 && to >= 16 && FileOf(to) != FileOf(from)) {
        // File f continues the king's sideways step: from file 3 to file 4 it is 5. With a target
        // rank of 4, black pawns must stand on file 5, rank 3, and file 3, rank 4, and White must
        // attack file 5 at rank 2. A target of at least 16 keeps that rank from going negative.
        const int f = 2 * FileOf(to) - FileOf(from), tr = RankOf(to);
        if (f >= 0 && f < 8 && A.m_cFields[FieldOf(f, tr - 1)] == BLACK_PAWN &&
            A.m_cFields[FieldOf(FileOf(from), tr)] == BLACK_PAWN && !N.IsFieldAttackedByBlack(FileOf(from), tr) &&
            A.IsFileSegmentAttackedByWhite(static_cast<uint8_t>(f), static_cast<uint8_t>(f), static_cast<uint8_t>(tr - 2)))
            move.AddMain(1);
    }
}

void ApplyNoMoveDataBonus(TSecondScoringNode& node, TSecondScoringMove& move)
{
    if (!node.m_pFeatures || !node.m_pFeatures->m_bFirstRankRook)
        return;
    const bool bKingMove = move.m_cMovedFigure == WHITE_KING;
    const bool bPawnMove = IsWhitePawnFigure(move.m_cMovedFigure) && RankOf(move.m_cTo) != 7;
    if (!bKingMove && !bPawnMove)
        return;
    TChessboard& N = *node.m_pBoard;
    TChessboard& A = *move.m_pAfter;
    const uint8_t leading = N.FindLeadingWhitePawn();
    // If the leading pawn is the one that moved, its new rank counts. Without a white pawn w is
    // -1, and 7 + 1 = 8 can never be below the king's rank minus 1, so the bonus is skipped. With
    // the black king on rank 6 the pawn must have reached rank 3.
    const int w = leading >= 64 ? -1 : RankOf(leading == move.m_cFrom ? move.m_cTo : leading);
    if (7 - w < N.m_cBlackKingRank - 1) {
        const uint16_t a = A.GetNoMoveMateDistance();
        // A distance of 0 means there is no entry and gives no bonus. Other values are halved
        // before the lookup, so 9 is looked up as 4.
        if (a != 0)
            LowerScoreByNoMoveDataBonus(move.m_cMainScore, move.m_cFineScore, GetNoMoveDataBonus(static_cast<uint16_t>(a >> 1)));
    }
    // A king placed in front of its own passed pawn stands in its way, which costs 2, or 1 when
    // the black king is on the last rank.
    if (bKingMove && A.HasPassedWhitePawnBelowField(move.m_cTo))
        move.AddMain(N.m_cBlackKingRank <= 6 ? 2 : 1);
}
