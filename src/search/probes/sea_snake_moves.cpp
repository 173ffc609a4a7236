// The sea-snake move generator: under SH_SEASNAKE a White node gets the pattern's short list
// (king moves toward the approach field or round the tempo triangle, the pawn moves that keep
// the structure, the captures a black deviation forces), is settled as a mate found on the way,
// or switches the heuristic off for its subtree and takes the ordinary list.
#include "problems/king_region.h"
#include "analysis/sea_snake/sea_snake_internal.h"
#include "board/geometry.h"
#include "search/node/quicker_mate.h"
#include "candidates/candidate_evaluation.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace sea_snake;

namespace {

// Works through numbered steps, each of which may return a finished list, a settled mate or the
// ordinary list with the pattern off; what no step settles reaches the scoring at the end. Early
// steps answer Black's last move, the middle ones refresh and look up the king region, and the
// late ones build and score the king's walk. Since `out` doubles as workspace, moves meant for the
// end are saved in local lists. Node flags, the runner fields and the king targets carry
// information to deeper nodes, so the order of the steps matters.
constexpr int LIST_SIZE = MAX_MOVES + 32;
// Bounds the saved pawn advances; the count is cut to this before the copy, and further advances
// are dropped from the final list.
constexpr int SAVED_ADVANCES = 16;

bool IsBlackPiece(uint8_t code) { return (code & FIGURE_BLACK) && (code & FIGURE_TYPE_MASK) > FIGURE_PAWN; }
// By code, not by type: a blocked black pawn (0xA2) is above both bounds.
bool IsBlackCodeAbovePawn(uint8_t code) { return code > BLACK_PAWN; }
bool IsBlackCodeFromBishop(uint8_t code) { return code >= BLACK_BISHOP; }
bool IsWhitePiece(uint8_t code) { return (code & FIGURE_WHITE) && (code & FIGURE_TYPE_MASK) > FIGURE_PAWN; }

bool AreCollinear(int a, int b, int c)
{
    // Compares cross products, so no division is needed and coinciding fields count as collinear.
    // With the king on e1 and a pawn on f2, the target g3 gives 2 == 2 and lies on the line, while
    // e3 gives 2 against 0 and does not.
    return (FileOf(b) - FileOf(a)) * (RankOf(c) - RankOf(a)) == (RankOf(b) - RankOf(a)) * (FileOf(c) - FileOf(a));
}

bool IsWhitePinnedForMove(const TChessboard& board, int from, int to)
{
    // A move along the line through the king cannot uncover it, so the pin is looked up only for
    // moves off that line. A move of the king itself passes here too, because its start is the
    // king's field.
    if (AreCollinear(board.WhiteKingField(), from, to))
        return false;
    return board.IsFieldPinnedToWhiteKing(FileOf(from), RankOf(from));
}

bool CanBlackPawnTakeOn(const TChessboard& board, int file, int rank, int target)
{
    // Fields off the board answer false, so callers may pass both neighbour files of an edge pawn
    // without a test of their own.
    if (!IsOnBoard(file, rank) || !IsBlackPawnFigure(board.m_cFields[FieldOf(file, rank)]))
        return false;
    return !board.IsFieldPinnedToBlackKing(file, rank) || AreCollinear(board.BlackKingField(), FieldOf(file, rank), target);
}

uint8_t PendulumFieldNow(const TChessboard& board)
{
    // The second pendulum field is asked before the first, and the general search runs only when
    // neither holds the figure. Every result outside the board becomes NO_FIELD, which callers
    // read as "the figure is lost".
    const TAnalysisContext& c = *board.m_pAnalysisContext;
    const uint8_t f2 = c.m_cSeaSnakePendulumField2, f1 = c.m_cSeaSnakePendulumField1, figure = c.m_SeaSnake.m_cSeaSnakePendulumFigure;
    if (f2 < 64 && board.m_cFields[f2] == figure)
        return f2;
    if (f1 < 64 && board.m_cFields[f1] == figure)
        return f1;
    const uint8_t found = FindSeaSnakePendulumFigure(board, c.SeaSnakeRecord());
    return found < 64 ? found : NO_FIELD;
}

// Runs a search with SH_SEASNAKE (and the given bits) off and the `set` bits on; both words
// come back as they were.
template <typename TSearch>
bool SearchWithout(TChessboard& board, uint32_t clear, uint32_t set, TSearch search)
{
    const uint32_t heuristics = board.m_nSpecialHeuristics, params = board.m_nHeuristicParams;
    board.m_nSpecialHeuristics = (heuristics & ~clear) | set;
    // The parameter word is computed from the board after the new bits are in. The old value is
    // put back from the copy, not computed again.
    board.m_nHeuristicParams = board.ComputeHeuristicParams();
    const bool bMate = search(&board);
    board.m_nSpecialHeuristics = heuristics;
    board.m_nHeuristicParams = params;
    return bMate;
}

uint8_t GenerateCapturesOn(const TChessboard& board, uint8_t target, TMove* out)
{
    return board.m_bWhiteFigureListsValid ? board.GenerateWhiteCapturesOnFieldByFigureLists(out, target)
                                          : board.GenerateWhiteCapturesOnField(out, target);
}

// The black attackers of the field that count (x-ray entries do not attack yet).
template <typename TVisit>
void ForEachBlackAttacker(const TChessboard& board, int file, int rank, bool bLegalWhenWhiteAttacks, TVisit visit)
{
    uint8_t entries[32];
    // The legal list is used only on request and only when White attacks the field; in the other
    // cases the list that includes the king serves.
    const uint8_t n = bLegalWhenWhiteAttacks && board.IsFieldAttackedByWhite(file, rank)
                          ? board.ListBlackAttackersOfFieldLegal(file, rank, entries)
                          : board.ListBlackAttackersOfFieldInclKing(file, rank, entries);
    // The high bit marks an x-ray entry and the low six bits hold the field. A visitor that
    // returns false ends the walk.
    for (uint8_t i = 0; i < n; ++i)
        if (!(entries[i] & 0x80) && !visit(static_cast<uint8_t>(entries[i] & 0x3F)))
            return;
}

// A pawn capture onto LT turns the capturer into a runner: the file above is free of Black, or
// Black's defenders of LT are all tied or held by white pawns.
bool DoesPawnCaptureMakeRunner(TChessboard& board, uint8_t LT)
{
    const TAnalysisContext& c = *board.m_pAnalysisContext;
    const int t = FileOf(LT), r = RankOf(LT);
    // Two tests must both pass: the capturer needs a way on, either up the file or by a further
    // capture, and then the black attackers of LT must be unable to take it back.
    bool bOpen = true;
    for (int rr = r + 1; rr < 8 && bOpen; ++rr) {
        if (board.m_cFields[FieldOf(t, rr)] & FIGURE_BLACK) {
            bOpen = false;
            break;
        }
        // A field ahead counts as open when its attackers are all fixed figures or the figure on
        // LT itself, which the capture removes. One other attacker closes the file.
        ForEachBlackAttacker(board, t, rr, true, [&](uint8_t a) {
            bOpen = c.m_SeaSnake.m_SeaSnakeFixedFigures.Contains(a) || a == LT;
            return bOpen;
        });
    }
    if (!bOpen) {
        bool bGoesOn = false;
        // With the file closed, the pawn may still go on by capturing diagonally from LT. That
        // needs a black figure on a forced-capture field, or in the next loop a knight that cannot
        // move or a rook that fails the test of the fields beside it.
        for (int side = t - 1; side <= t + 1 && !bGoesOn && r + 1 < 8; side += 2) {
            if (side < 0 || side > 7)
                continue;
            const uint8_t g = FieldOf(side, r + 1);
            bGoesOn = c.m_SeaSnake.m_SeaSnakeForcedCaptureFields.Contains(g) && (board.m_cFields[g] & FIGURE_BLACK);
        }
        for (int side = t - 1; side <= t + 1 && !bGoesOn && r + 1 < 8; side += 2) {
            if (side < 0 || side > 7)
                continue;
            const uint8_t code = board.m_cFields[FieldOf(side, r + 1)];
            bGoesOn = (code == BLACK_KNIGHT && !board.CanBlackKnightMove(side, r + 1)) ||
                      (code == BLACK_ROOK && !board.TestFieldsBesideField(side, r + 1));
        }
        if (!bGoesOn)
            return false;
    }
    bool bHeld = true;
    ForEachBlackAttacker(board, t, r, false, [&](uint8_t d) {
        if (c.m_SeaSnake.m_SeaSnakeFixedFigures.Contains(d))
            return true;
        int testRank = -1;
        // A pawn attacker is held by a white pawn right below it, or two fields below with an
        // empty field between. For a black pawn on d5 (35) a white pawn on d4 (27) gives testRank
        // 3, and one on d3 (19) with d4 empty gives 2.
        if (IsBlackPawnFigure(board.m_cFields[d]) && d >= 8) {
            if (IsWhitePawnFigure(board.m_cFields[d - 8]))
                testRank = RankOf(d - 8);
            else if (board.m_cFields[d - 8] == 0 && RankOf(d) >= 3 && IsWhitePawnFigure(board.m_cFields[d - 16]))
                testRank = RankOf(d - 16);
        }
        // An attacker that is neither fixed nor such a pawn keeps testRank at -1 and fails the
        // whole test.
        bHeld = testRank >= 0 && !board.IsPawnPathBarredByBlack(FileOf(d), testRank, LT);
        return bHeld;
    });
    return bHeld;
}

} // namespace

// Fills `out` and returns the count and the settled flag through `result`. Settled means that a
// mate was found, and the count may then be 0. An unsettled empty list is also a possible answer,
// so callers must read both values.
TSeaSnakeResult* TChessboard::GenerateSeaSnakeWhiteMoves(TSeaSnakeResult* result, TMove* out)
{
    auto answer = [&](int count, bool bSettled) {
        result->m_cMoveCount = static_cast<uint8_t>(count);
        result->m_bSettled = bSettled ? 1 : 0;
        return result;
    };
    auto switchOff = [&]() {
        m_nSpecialHeuristics &= ~SH_SEASNAKE;
        m_nHeuristicParams = ComputeHeuristicParams();
    };
    auto allMoves = [&]() { return static_cast<int>(GenerateWhiteTrialMoves(*this, out)); };
    TAnalysisContext* context = m_pAnalysisContext;
    // The steps below read the problem and the context and play moves on the next board slot;
    // without one of them only the ordinary list is possible.
    if (!context || !m_pProblem || !HasTrialSlot(*this)) {
        switchOff();
        return answer(allMoves(), false);
    }
    TAnalysisContext& c = *context;
    TSeaSnakeRecord& record = c.SeaSnakeRecord();
    const int plies = m_shPliesLeft;
    // True while no ply has been played below the root of the search. Several steps that rest on
    // Black's last move are skipped then.
    const bool bTaskRoot = m_shPliesLeft >= m_shPliesAtRoot;

    // 1. Too few plies left for the pattern.
    if (plies <= 2 * c.m_SeaSnake.m_cSeaSnakeAfterMoves + 5) {
        // With three after-moves, for example, the bound is 11 plies: at 11 the pattern is given
        // up, at 13 it goes on.
        switchOff();
        return answer(allMoves(), false);
    }
    const uint8_t LF = m_LastMove.m_cFrom, LT = m_LastMove.m_cTo;
    const bool bLastValid = m_pPrevious && LF < 64 && LT < 64;
    // Stays 0 without a usable last move, so the later tests for a moved pawn, king or piece fail
    // by themselves.
    const uint8_t movedCode = bLastValid ? m_cFields[LT] : 0;
    const bool bBlackPawnMoved = IsBlackPawnFigure(movedCode);

    // 2. A black pawn that took sideways frees the white pawn below its start.
    if ((m_shNodeFlags & NODE_FLAG_SEASNAKE_RUNNERS) && bBlackPawnMoved && FileOf(LF) != FileOf(LT) && LF >= 8 &&
        IsWhitePawnFigure(m_cFields[LF - 8]) && c.m_SeaSnake.m_SeaSnakeRunnerFields.m_cCount < 23)
        c.m_SeaSnake.m_SeaSnakeRunnerFields.Add(static_cast<uint8_t>(LF - 8));
    // Cleared on entry because only steps 11, 15 and 16 may set it for this visit; step 14 reads
    // the flag on the board two plies back.
    m_shNodeFlags &= ~NODE_FLAG_SEASNAKE_TEMPO;

    // 3. The pendulum figure and its deviation.
    const uint8_t f2 = c.m_cSeaSnakePendulumField2, f1 = c.m_cSeaSnakePendulumField1, A = c.m_cSeaSnakeApproachField;
    const uint8_t P = PendulumFieldNow(*this);
    const bool bLastMoveMade = LF < 64 && LT < 64 && LF != LT;
    if (P == NO_FIELD && bLastMoveMade && m_cFields[LT] == c.m_SeaSnake.m_cSeaSnakePendulumFigure && f1 < 64) {
        // The figure left one of its two fields, or passed over one of them next to the first.
        // With f1 on d5 (35), a move from c4 (26) to e6 (44) has the middle (26 + 44) / 2 = 35 and
        // counts.
        const bool bDeviated = LF == f2 || LF == f1 ||
                               (KingDistance(LF, f1) == 1 && KingDistance(LT, f1) == 1 && ((LF + LT) / 2 == f2 || (LF + LT) / 2 == f1));
        if (bDeviated && HasBlackFigureMoveAvoidingQuickMate() > 0) {
            // The order runs from a mate by checks through a quick mate without the figure to the
            // moves that leave Black only mates. If all fail, the pattern is switched off and just
            // the captures of the deviated figure remain.
            if (FindWhiteMateByChecks()) {
                out[0] = c.m_Heuristics.m_FoundMove;
                return answer(1, true);
            }
            if (record.m_bQuickMateWithoutFigure &&
                SearchWithout(*this, SH_SEASNAKE | SH_KEEPKINGONTHEEDGE, SH_ASSERTBLACKKINGSURROUNDED,
                              [](TChessboard* b) { return LookForQuickerMateBounded(b); }))
                return answer(1, true);
            const uint8_t n = ListWhiteMovesMetByQuickMate(out);
            if (n != 0)
                return answer(n, false);
            switchOff();
            return answer(GenerateCapturesOn(*this, LT, out), false);
        }
    }

    // 4. The black king stepped out of a hem of white pawns.
    if (bLastValid && movedCode == BLACK_KING && record.m_bKingHemmedByPawns && m_pPrevious->IsBlackKingHemmedByWhitePawns()) {
        switchOff();
        int settled = 0;
        uint8_t marked = 0;
        const int n = EvaluateCandidateMoves(this, allMoves(), out, &settled, &marked, 0, nullptr);
        return answer(n, settled > 0);
    }

    const int king = WhiteKingField();
    // The following steps overwrite `out`, so moves for step 17 wait here: S1 takes the pawn
    // captures that were all rated negative, S2 the pawn advances, and K the captures of the piece
    // that has just moved.
    TMove S1[LIST_SIZE], S2[SAVED_ADVANCES], K[LIST_SIZE];
    int s1 = 0, s2 = 0, k = 0;
    const TKingRegion* R = nullptr;
    TKingRegionCache& cache = m_pProblem->Solving().m_KingRegionCache;

    // 5. The root of the search goes to the rook watch.
    if (m_pPrevious && LF < 64 && LT < 64) {
        // 6. Answers to a black promotion.
        if (m_LastMove.m_cPromotion & FIGURE_TYPE_MASK) {
            // A new black figure is answered only by a quick mate or by the king taking it on an
            // unattacked neighbouring field; failing both, the list stays empty and unsettled.
            if (FindWhiteQuickMateRegistered()) {
                out[0] = c.m_Heuristics.m_FoundMove;
                return answer(1, true);
            }
            if (KingDistance(king, LT) == 1 && !IsFieldAttackedByBlack(FileOf(LT), RankOf(LT))) {
                out[0] = TMove{static_cast<uint8_t>(king), LT, 0, 0};
                return answer(1, false);
            }
            return answer(0, false);
        }

        // 7. A black figure left a forced-capture field: take it.
        if (c.m_SeaSnake.m_SeaSnakeForcedCaptureFields.Contains(LF)) {
            const uint8_t n = GenerateCapturesOn(*this, LT, out);
            if (n == 0) {
                switchOff();
                return answer(allMoves(), false);
            }
            // Decides only whether the runner phase begins; the captures are all returned in
            // either case. King captures do not count, piece captures and promoting captures do,
            // and a plain pawn capture needs the runner test.
            for (uint8_t i = 0; i < n; ++i) {
                const uint8_t mover = m_cFields[out[i].m_cFrom];
                bool bQualifies;
                if (mover == WHITE_KING)
                    continue;
                if (!IsWhitePawnFigure(mover) || (out[i].m_cPromotion & FIGURE_TYPE_MASK))
                    bQualifies = true;
                else
                    bQualifies = DoesPawnCaptureMakeRunner(*this, LT);
                if (bQualifies) {
                    // The runner fields live in the shared context, so on entering the phase the
                    // set is emptied of entries from other branches. In a node already flagged the
                    // new field joins those found higher up.
                    if (!(m_shNodeFlags & NODE_FLAG_SEASNAKE_RUNNERS))
                        c.m_SeaSnake.m_SeaSnakeRunnerFields.Clear();
                    m_shNodeFlags |= NODE_FLAG_SEASNAKE_RUNNERS;
                    if (c.m_SeaSnake.m_SeaSnakeRunnerFields.m_cCount < 23)
                        c.m_SeaSnake.m_SeaSnakeRunnerFields.Add(LT);
                    break;
                }
            }
            return answer(n, false);
        }

        // 8. White pawn captures.
        TSmallFieldSet L;
        for (int i = 0; i < c.m_SeaSnake.m_SeaSnakePawnRootFields.m_cCount; ++i) {
            uint8_t p = c.m_SeaSnake.m_SeaSnakePawnRootFields.m_cFields[i];
            // A root pawn may have moved, so its present field is looked up. One that was taken or
            // has promoted is left out.
            if (!IsWhitePawnFigure(m_cFields[p]))
                p = GetFieldOfRootFigureNow(p);
            if (p < 64 && IsWhitePawnFigure(m_cFields[p]))
                L.Add(p);
        }
        // White pawns that could take the pawn just moved join the list unless they are stopped.
        // For LT on d5 (35) these are c4 (26) and e4 (28); the file tests keep the subtraction
        // from wrapping round the board's edge.
        if (!bTaskRoot && bBlackPawnMoved) {
            if (FileOf(LT) > 0 && LT >= 9 && IsWhitePawnFigure(m_cFields[LT - 9]) && !L.Contains(static_cast<uint8_t>(LT - 9)))
                AddWhitePawnUnlessStopped(L, FileOf(LT - 9), RankOf(LT - 9));
            if (FileOf(LT) < 7 && LT >= 7 && IsWhitePawnFigure(m_cFields[LT - 7]) && !L.Contains(static_cast<uint8_t>(LT - 7)))
                AddWhitePawnUnlessStopped(L, FileOf(LT - 7), RankOf(LT - 7));
        }
        R = cache.Find(*this, f2, f1);
        bool bAllFlagged = true;
        int negatives = 0, n = 0;
        for (int i = 0; i < L.m_cCount; ++i) {
            const uint8_t p = L.m_cFields[i];
            const int f = FileOf(p), r = RankOf(p);
            if (r >= 7)
                continue;
            // Bit 0 selects the side, left before right. The first two kinds take a pawn or the
            // piece that has just moved, and the last two take a piece giving check.
            for (int kind = 0; kind < 4; ++kind) {
                const int tf = (kind & 1) ? f + 1 : f - 1;
                if (tf < 0 || tf > 7)
                    continue;
                const uint8_t T = FieldOf(tf, r + 1);
                const uint8_t code = m_cFields[T];
                if (kind < 2) {
                    const uint8_t beside = FieldOf(tf, r);
                    // The double step is read from Black's last move: with a white pawn on e5 and
                    // d7-d5 played, LF 51 equals LT 35 plus 16 and the pawn stands beside.
                    const bool bEnPassant = r == 4 && IsBlackPawnFigure(m_cFields[beside]) && LT == beside && LF == LT + 16;
                    if (IsBlackPawnFigure(code) || bEnPassant) {
                        if (IsWhitePinnedForMove(*this, p, T))
                            continue;
                        // A rating of 0 drops the capture. A negative one keeps it but counts it
                        // apart, since step 9 holds back a list made up of such captures alone.
                        const int8_t v = RateWhitePawnCapture(f, r, tf, r + 1);
                        if (v == 0)
                            continue;
                        bool bFlag = false;
                        if (!CanPendulumFigureCheckAfterWhitePawnMove(f, r, tf, r + 1, P, bFlag, R, f1)) {
                            out[n++] = TMove{p, T, 0, 0};
                            if (!bFlag)
                                bAllFlagged = false;
                            if (v < 0)
                                ++negatives;
                        }
                    } else if (IsBlackPiece(code) && !bTaskRoot && LT == T) {
                        if (IsWhitePinnedForMove(*this, p, T))
                            continue;
                        // The black king must stand diagonally above the target, so that the
                        // capturing pawn gives check: after e4 takes d5 this means a king on c6 or
                        // e6.
                        const int bk = BlackKingField();
                        if (RankOf(bk) != r + 2 || std::abs(FileOf(bk) - tf) != 1)
                            continue;
                        const uint8_t pawnCode = m_cFields[p];
                        // The pawn is lifted so that lines through its old field count. No black
                        // figure but the king may cover the target and White must cover it, or the
                        // king could take the pawn. The field is restored before the search runs.
                        m_cFields[p] = 0;
                        const bool bBlackCovers = IsFieldAttackedByBlackExceptKing(tf, r + 1);
                        const bool bWhiteCovers = IsFieldAttackedByWhiteByScan(tf, r + 1);
                        m_cFields[p] = pawnCode;
                        if (bBlackCovers || !bWhiteCovers)
                            continue;
                        if (SearchWithout(*this, SH_SEASNAKE, 0, [](TChessboard* b) { return LookForQuickerMate<9>(b); })) {
                            out[0] = TMove{p, T, 0, 0};
                            return answer(1, true);
                        }
                        out[n++] = TMove{p, T, 0, 0};
                    }
                } else if (IsBlackCodeAbovePawn(code) && P == NO_FIELD && m_cWhiteKingCheck == static_cast<int8_t>(T) && LT == T &&
                           !IsWhitePinnedForMove(*this, p, T)) {
                    // The pendulum figure is lost and the piece that has just moved gives check,
                    // so taking it also ends that check; no rating is asked for.
                    out[n++] = TMove{p, T, 0, 0};
                }
            }
        }

        // 9. What the captures leave to do; else the pendulum figure's captures.
        bool bToAdvances = false;
        if (n > 0) {
            if (FindWhiteMateByChecks()) {
                out[0] = c.m_Heuristics.m_FoundMove;
                return answer(1, true);
            }
            if (n >= 2)
                SortSeaSnakePawnCaptures(out, static_cast<uint8_t>(n));
            // When each capture is flagged, or one is rated negative, the captures are not enough
            // by themselves, and pawn advances and king moves are added.
            if (bAllFlagged || negatives > 0) {
                n += AppendSeaSnakePawnAdvances(L, P, out + n, R, f1);
                n += GenerateWhiteKingMoves(FileOf(king), RankOf(king), out + n);
            }
            // The count now includes the added moves, so anything besides negative captures ends
            // the step. Two negative captures with nothing added give 2 > 2, which is false, and
            // they go to S1. King captures are added only where the king's moves were not.
            if (n > negatives) {
                if (negatives == 0 && !bAllFlagged)
                    n += GenerateWhiteKingCaptures(FileOf(king), RankOf(king), out + n);
                return answer(std::min(n, MAX_MOVES), false);
            }
            std::memcpy(S1, out, sizeof(TMove) * n);
            s1 = n;
            bToAdvances = true;
        } else {
            n = GeneratePendulumFigureCaptures(out);
            if (n == 0) {
                bToAdvances = true;
            } else {
                const uint8_t before = m_pPrevious->m_cFields[LT];
                // After the loss of a white piece a missing region is built; otherwise it is only
                // looked up and may stay null. With a region, king captures onto fields that its
                // map marks 0 are dropped.
                R = IsWhitePiece(before) ? cache.FindOrBuild(*this, f2, f1) : cache.Find(*this, f2, f1);
                if (R) {
                    int kept = 0;
                    for (int i = 0; i < n; ++i)
                        if (out[i].m_cFrom != king || R->m_cFieldMap[out[i].m_cTo] != 0)
                            out[kept++] = out[i];
                    n = kept;
                }
                if (n == 0) {
                    bToAdvances = true;
                } else {
                    if (FindWhiteMateByChecks()) {
                        out[0] = c.m_Heuristics.m_FoundMove;
                        return answer(1, true);
                    }
                    return answer(n, false);
                }
            }
        }
        if (bToAdvances) {
            const int c2 = AppendSeaSnakePawnAdvances(L, P, out, R, f1);
            if (c2 != 0) {
                if (FindWhiteMateByChecks()) {
                    out[0] = c.m_Heuristics.m_FoundMove;
                    return answer(1, true);
                }
                const bool bBlackPawns = m_cFigureCounts[COUNT_BLACK_PAWNS] != 0;
                for (int i = 0; i < c2; ++i) {
                    const int f = FileOf(out[i].m_cFrom), r = RankOf(out[i].m_cFrom);
                    const int from = out[i].m_cFrom;
                    // A black pawn can take this pawn where it stands, the pawn has no capture of
                    // its own and the path is free: the advances are returned at once instead of
                    // waiting for step 17. From rank index 6 up no black pawn can stand above it.
                    if (r < 6 && bBlackPawns && (CanBlackPawnTakeOn(*this, f - 1, r + 1, from) || CanBlackPawnTakeOn(*this, f + 1, r + 1, from)) &&
                        !CanWhitePawnCaptureOnField(static_cast<int8_t>(f), static_cast<int8_t>(r)) && IsBlackPawnPathFree(f, r))
                        return answer(c2, false);
                }
                s2 = std::min(c2, SAVED_ADVANCES);
                std::memcpy(S2, out, sizeof(TMove) * s2);
            }
        }

        // 10. Captures of the pendulum figure.
        if (P < 64) {
            const uint8_t nc = GeneratePendulumFigureCapturesOn(*this, P, out);
            int kept = 0;
            for (uint8_t i = 0; i < nc; ++i) {
                TSmallFieldSet scratch;
                // The null pointer means that a figure guarded by a black pawn is simply not taken
                // by the king; the answer for a field freed of its pawns is not asked for.
                if (out[i].m_cFrom == king && !IsFieldSafeForWhiteKing(FileOf(P), RankOf(P), record, scratch, nullptr))
                    continue;
                out[kept++] = out[i];
            }
            if (kept > 0)
                return answer(kept, false);
        }

        // 11. After a checking capture and the black king's step, the piece goes back.
        const TChessboard* prev = m_pPrevious;
        const TChessboard* two = prev->m_pPrevious;
        const uint8_t D = prev->m_LastMove.m_cTo;
        // All of this must hold: White's last move was a capture with check by a piece that still
        // stands on D, the pattern was on two boards back, and the black king answered without
        // taking it.
        if (D < 64 && (m_cFields[D] & FIGURE_WHITE) && m_cFields[D] != WHITE_KING && !IsWhitePawnFigure(m_cFields[D]) &&
            prev->m_cBlackKingCheck >= 0 && two && two->m_cFields[D] != 0 && (two->m_nSpecialHeuristics & SH_SEASNAKE) &&
            LT != D && movedCode == BLACK_KING && prev->m_LastMove.m_cFrom < 64) {
            out[0] = TMove{D, prev->m_LastMove.m_cFrom, 0, 1};
            m_shNodeFlags |= NODE_FLAG_SEASNAKE_TEMPO;
            // Under this heuristic the pendulum state is set as well, and the parameters must
            // follow the changed state. Step 14 takes the bit off again two plies later, when it
            // finds the tempo flag set here.
            if ((m_nSpecialHeuristics & SH_KEEPKINGONTHEEDGE) && c.m_Heuristics.m_bDontLetBlackKingMove) {
                m_shState |= STATE_SEASNAKE_PENDULUM;
                m_nHeuristicParams = ComputeHeuristicParams();
            }
            return answer(1, false);
        }

        // 12. Captures of the black piece that has just moved.
        if (IsBlackCodeFromBishop(movedCode)) {
            TMove moves[LIST_SIZE];
            const uint8_t nm = GenerateLegalWhiteMovesToField(LT, moves);
            for (uint8_t i = 0; i < nm; ++i) {
                TChessboard* after = CopyToNextSlot();
                TMove move = moves[i];
                if (!after->MakeWhiteMove(move))
                    continue;
                // A capture is kept if Black's other moves run into a quick mate. With a king
                // hemmed by pawns it is enough that White has a short win after each reply; no
                // reply at all counts only with check, since otherwise it is stalemate.
                bool bStays = after->AreOtherBlackMovesMetByQuickMate();
                if (!bStays && record.m_bKingHemmedByPawns && HasTrialSlot(*after)) {
                    TMove replies[LIST_SIZE];
                    const uint8_t nr = GenerateBlackTrialMoves(*after, replies);
                    const int made = TestBlackReplies(*after, replies, nr,
                                                      [](TChessboard& afterReply, const TMove&) { return afterReply.HasWhiteShortWin(); });
                    bStays = made > 0 || (made == 0 && after->m_cBlackKingCheck >= 0);
                }
                if (bStays)
                    K[k++] = moves[i];
            }
        }
    }

    // 13. The rook watch along the white king's walk.
    const int8_t rookField = record.m_cPinnedRookField;
    // The watch holds only while the rook still stands on its recorded field and White is not in
    // check.
    if (rookField >= 0 && rookField < 64 && m_cFields[rookField] == BLACK_ROOK && m_cWhiteKingCheck < 0) {
        const auto& walk = c.m_vSeaSnakeRoute;
        for (size_t j = 0; j < walk.size(); ++j) {
            if (walk[j].m_cField != king)
                continue;
            TMove B{NO_FIELD, NO_FIELD, 0, 0};
            // Where the next step of the walk has a single destination, an unpinned bishop that
            // can go there is noted as the answer, but the mate search below comes first.
            if (j + 1 < walk.size() && walk[j + 1].m_Destinations.m_cCount == 1) {
                const uint8_t F = walk[j + 1].m_Destinations.m_cFields[0];
                if (F < 64 && !(m_cFields[F] & FIGURE_WHITE)) {
                    TMove moves[LIST_SIZE];
                    const uint8_t nm = GenerateLegalWhiteMovesToField(F, moves);
                    for (uint8_t i = 0; i < nm; ++i)
                        if (m_cFields[moves[i].m_cFrom] == WHITE_BISHOP && !IsWhitePinnedForMove(*this, moves[i].m_cFrom, F)) {
                            B = moves[i];
                            break;
                        }
                }
            }
            // Near the end of the walk a mate without the pattern is tried: for a route of 8
            // entries this covers the indices 5, 6 and 7. A mate found is settled without a move
            // in the list.
            if (j > 0 && j + 3 >= walk.size()) {
                const bool bMate = SearchWithout(*this, SH_SEASNAKE, 0, [plies](TChessboard* b) {
                    return plies < 13 ? LookForQuickerMateBounded(b) : LookForQuickerMate<13>(b);
                });
                if (bMate)
                    return answer(0, true);
            }
            if (B.m_cFrom != NO_FIELD) {
                out[0] = B;
                return answer(1, false);
            }
            // Only the first route entry with the king's field is looked at.
            break;
        }
    }

    // 14. A new king region where the last moves changed the pattern's ground.
    if (!bTaskRoot && f2 < 64 && f1 < 64) {
        const TChessboard* prev = m_pPrevious;
        const TChessboard* two = prev ? prev->m_pPrevious : nullptr;
        // Without a board two plies back the defaults are chosen so that neither the tempo case
        // nor the case of a newly begun pattern asks for a new region.
        const bool bTwoSnake = two ? (two->m_nSpecialHeuristics & SH_SEASNAKE) != 0 : true;
        const bool bTwoTempo = two ? (two->m_shNodeFlags & NODE_FLAG_SEASNAKE_TEMPO) != 0 : false;
        const uint8_t D = prev ? prev->m_LastMove.m_cTo : NO_FIELD;
        const bool bWhiteCaptured = two && D < 64 && two->m_cFields[D] != 0;
        auto clearPendulumState = [&]() {
            if (bTwoTempo && (m_shState & STATE_SEASNAKE_PENDULUM)) {
                m_shState &= ~STATE_SEASNAKE_PENDULUM;
                m_nHeuristicParams = ComputeHeuristicParams();
            }
        };
        // A region is computed anew after a black pawn move off the pendulum fields, after a tempo
        // move, when the pattern was off two plies ago, after a White capture in the runner phase,
        // after a White move that involved a pawn, or when a tied figure has moved.
        bool bRecompute = false;
        if (bBlackPawnMoved && LT != f1 && LT != f2) {
            clearPendulumState();
            bRecompute = true;
        } else if (bTwoTempo) {
            clearPendulumState();
            bRecompute = true;
        } else if (!bTwoSnake) {
            bRecompute = true;
        } else if ((m_shNodeFlags & NODE_FLAG_SEASNAKE_RUNNERS) && bWhiteCaptured) {
            bRecompute = true;
        } else if (D < 64 && (IsWhitePawnFigure(prev->m_cFields[D]) || (prev->m_LastMove.m_cPromotion & FIGURE_TYPE_MASK) ||
                              (two && IsBlackPawnFigure(two->m_cFields[D])))) {
            // The mover is read on the board after White's move: Black may have taken it since.
            bRecompute = true;
        } else if (!m_pProblem->Solving().m_mapSeaSnakeTiedFigures.empty() && prev && two && D < 64) {
            const bool bSkipFirst = !m_pProblem->Solving().m_setMoves.empty();
            uint8_t followed = D;
            // Follows White's last moved figure back to its root field by replacing each target
            // with its start. A knight that went b1-c3-d5 is traced from 35 through 18 to 1, and
            // that field is looked up among the tied figures.
            for (const TChessboard* b = this; b && b->m_pPrevious; b = b->m_pPrevious) {
                if (bSkipFirst && !b->m_pPrevious->m_pPrevious)
                    break;
                if (b->m_LastMove.m_cTo == followed)
                    followed = b->m_LastMove.m_cFrom;
            }
            bRecompute = m_pProblem->Solving().m_mapSeaSnakeTiedFigures.count(followed) != 0;
        }
        if (bRecompute) {
            TKingStepMap stepMap;
            TKingRegionProbe probe;
            GetKingRegionProbeByKind(probe, record, stepMap);
            // The turn-back field is read after the probe has run; without one the new region is
            // not put into the cache.
            if (record.m_cSeaSnakeTurnBackField != NO_FIELD)
                cache.Add(*this, probe.m_cFieldMap, f2, f1, A, stepMap);
        }
    }

    // 15. The region of this position.
    R = nullptr;
    if (f2 < 64 && f1 < 64) {
        // Only the loss of a white piece justifies building a region here. In other cases a
        // missing one stays null, and the block below decides how to go on.
        const bool bWhitePieceTaken = m_pPrevious && LT < 64 && IsWhitePiece(m_pPrevious->m_cFields[LT]);
        R = bWhitePieceTaken ? cache.FindOrBuild(*this, f2, f1) : cache.Find(*this, f2, f1);
    }
    if (!R && !bTaskRoot) {
        const TChessboard* prev = m_pPrevious;
        TChessboard* two = prev ? prev->m_pPrevious : nullptr;
        bool bGoOn = false;
        if ((bBlackPawnMoved && (LT == f2 || LT == f1)) ||
            (king == f1 && bBlackPawnMoved && prev && prev->m_LastMove.m_cTo == f1)) {
            // A black pawn on a pendulum field, or a pawn move after the king reached the first
            // one, does not end the pattern. The region of two plies ago then serves, and without
            // such boards the work goes on with none.
            if (!prev || !two)
                bGoOn = true;
            else if ((R = cache.Find(*two, f2, f1)) != nullptr)
                bGoOn = true;
        }
        if (!bGoOn && m_cWhiteKingCheck >= 0 && prev && f2 < 64 && f1 < 64) {
            // The look-up may use this board's slot: keep the board and put it back.
            TChessboard saved;
            saved = *this;
            R = cache.Find(*m_pPrevious, f2, f1);
            *this = saved;
            if (R && R->m_cFieldMap[king] != 0) {
                // Black's check was a capture, which makes this a tempo node for step 14 of the
                // White node two plies deeper.
                if (prev->m_cFields[LT] != 0)
                    m_shNodeFlags |= NODE_FLAG_SEASNAKE_TEMPO;
                const uint8_t cnt = ListWhiteMovesMetByQuickerMate(out);
                if (plies <= 13)
                    return answer(cnt, false);
                // Step 17 stores the target under plies / 2, so the White node two plies higher is
                // read at plies / 2 + 1: with 15 plies left this is entry 8, written at 17. A king
                // already on that target heads for the approach field.
                uint8_t target = c.m_SeaSnake.m_cSeaSnakeKingTargets[plies / 2 + 1];
                if (target == king)
                    target = A;
                return answer(ScoreSeaSnakeWhiteMovesExtended(cnt, out, target, A, NO_FIELD, R->m_cFieldMap), false);
            }
            R = nullptr;
        }
        if (!bGoOn) {
            switchOff();
            if (plies <= 13)
                return answer(allMoves(), false);
            // Black's spare pawn steps decide how deep the last search looks.
            uint8_t fields[64];
            std::memcpy(fields, m_cFields, 64);
            int spare = 0;
            // Pawns are pushed down on the board itself from the lowest field up, so a front pawn
            // clears the way for the one behind. A lone pawn on a7 (48) counts six steps down to
            // field 0. The fields are put back before a search sees them.
            for (int i = 8; i < 56; ++i) {
                if (!IsBlackPawnFigure(m_cFields[i]))
                    continue;
                int at = i;
                while (at >= 8 && m_cFields[at - 8] == 0) {
                    m_cFields[at - 8] = m_cFields[at];
                    m_cFields[at] = 0;
                    at -= 8;
                    ++spare;
                }
            }
            std::memcpy(m_cFields, fields, 64);
            bool bMate;
            // Deeper looks are taken only with at least six spare steps and no black figure move
            // that avoids a mate in one: six steps give 15 plies, seven give 17, eight or more
            // give 19. The answer carries no moves, only the verdict.
            if (spare >= 6 && !HasBlackFigureMoveAvoidingMateInOne())
                bMate = spare == 6 ? LookForQuickerMate<15>(this) : spare == 7 ? LookForQuickerMate<17>(this) : LookForQuickerMate<19>(this);
            else
                bMate = LookForQuickerMate<13>(this);
            return answer(0, bMate);
        }
    }

    // 16. The pattern's base list: king moves and the tempo pawns.
    TMove K2[LIST_SIZE];
    int k2 = GenerateWhiteFigureMoves(static_cast<uint8_t>(king), K2);
    // A tempo pawn may have advanced since it was recorded, so its file is climbed until a white
    // pawn is met: from a2 (8) through 16 to a4 (24). Running off the board skips the entry, and
    // the 32 keep room for one figure's moves.
    for (int i = 0; i < c.m_SeaSnake.m_cSeaSnakeTempoPawnCount && i < 8; ++i) {
        uint8_t g = c.m_SeaSnake.m_cSeaSnakeTempoPawnFields[i];
        while (g < 64 && !IsWhitePawnFigure(m_cFields[g]))
            g = static_cast<uint8_t>(g + 8);
        if (g < 64 && k2 + 32 <= MAX_MOVES)
            k2 += GenerateWhiteFigureMoves(g, K2 + k2);
    }
    bool bAdvancesFirst = false;
    uint8_t X = NO_FIELD;
    bool Y;
    // In the runner phase no turn-back target is chosen; the king takes the first step that the
    // region gives for its field, if there is a region.
    if (m_shNodeFlags & NODE_FLAG_SEASNAKE_RUNNERS) {
        Y = false;
        X = R ? R->m_cFirstStep[king] : NO_FIELD;
    } else {
        Y = ChooseSeaSnakeKingTarget(R, P, bAdvancesFirst, X);
    }
    {
        // When the scheduler has called this thread off, the node leaves with an empty, unsettled
        // list before the remaining work.
        const TEngineStateView state = TEngineStateView::Read(*m_pProblem);
        if (state.m_cState >= SCHEDULER_SWITCH && state.IsForThread(c.m_Pass.m_shThreadNumber))
            return answer(0, false);
    }
    if (Y || (king == A && P == f2 && P < 64 && KingDistance(king, P) > 1)) {
        // The king can wait here, so the pawns move instead. This needs saved advances, a king
        // that is inside the region and not in check, and no black line figure able to give check.
        // The advances come first, and the saved captures fill the room up to MAX_MOVES.
        if (s2 > 0 && m_cWhiteKingCheck < 0 && R && R->m_cFieldMap[king] != 0 &&
            !CanBlackLineFigureCheckWhiteKing(P < 64 ? static_cast<int8_t>(P) : -1)) {
            std::memcpy(out, S2, sizeof(TMove) * s2);
            const int n = std::min(s2 + s1, MAX_MOVES);
            std::memcpy(out + s2, S1, sizeof(TMove) * (n - s2));
            return answer(n, false);
        }
    }
    if ((m_shNodeFlags & NODE_FLAG_SEASNAKE_RUNNERS) && m_cWhiteKingCheck < 0 && A < 64 &&
        (king == A || (R && R->m_cRouteLength[king] == -1) || (KingDistance(king, A) == 1 && IsFieldAttackedByBlack(FileOf(A), RankOf(A))))) {
        // The figure is located once more, and runner moves are made only while it is found and
        // does not stand next to the king. The tempo flag is set only if there are such moves;
        // otherwise the node goes on to the scored list.
        const uint8_t again = PendulumFieldNow(*this);
        if (again < 64 && KingDistance(again, king) > 1) {
            int n = GenerateSeaSnakeRunnerMoves(out);
            if (n > 0) {
                m_shNodeFlags |= NODE_FLAG_SEASNAKE_TEMPO;
                const int extra = std::min(s1, MAX_MOVES - n);
                std::memcpy(out + n, S1, sizeof(TMove) * extra);
                return answer(n + extra, false);
            }
        }
    }

    // 17. The final list, scored toward the king's target.
    uint8_t T = A;
    if (Y) {
        T = record.m_cSeaSnakeTurnBackField != NO_FIELD ? record.m_cSeaSnakeTurnBackField : A;
        // The turn-back field lies two or more king steps from the approach field, so an
        // intermediate field of the region is sought first, one other than the king's own and the
        // approach field.
        if (T < 64 && A < 64 && KingDistance(T, A) >= 2 && KingDistance(king, A) == 1) {
            auto span = [](int a, int b, int& lo, int& hi) {
                lo = std::min(a, b);
                hi = std::max(a, b);
                // King and approach field on one line would span no other field, so the range is
                // widened by one on both sides within the board. With the king on e4 and the
                // approach field on e5 the files become d to f, and d4 is the first field tried.
                if (lo == hi) {
                    lo = std::max(0, lo - 1);
                    hi = std::min(7, hi + 1);
                }
            };
            int fl, fh, rl, rh;
            span(FileOf(king), FileOf(A), fl, fh);
            span(RankOf(king), RankOf(A), rl, rh);
            bool bFound = false;
            for (int f = fl; f <= fh && !bFound; ++f)
                for (int r = rl; r <= rh && !bFound; ++r) {
                    const uint8_t g = FieldOf(f, r);
                    if (g != king && g != A && R && R->m_cFieldMap[g] > 0) {
                        T = g;
                        bFound = true;
                    }
                }
        }
    }
    c.m_SeaSnake.m_cSeaSnakeKingTargets[plies / 2] = T;
    // On the first pendulum field the next goal is the approach field. From there it is the first
    // pendulum field if the second is empty, and in all other cases the step chosen above.
    const uint8_t X2 = king == f1 ? A : king == A ? (f2 < 64 && m_cFields[f2] == 0 ? f1 : X) : X;

    int n = k2;
    std::memcpy(out, K2, sizeof(TMove) * k2);
    auto append = [&](const TMove* moves, int count) {
        // Moves beyond MAX_MOVES are dropped without notice, so the order of the calls below
        // decides which moves survive a full list.
        const int take = std::min(count, MAX_MOVES - n);
        if (take > 0)
            std::memcpy(out + n, moves, sizeof(TMove) * take);
        n += std::max(take, 0);
    };
    if (!bTaskRoot && bBlackPawnMoved && n + 32 <= MAX_MOVES)
        n = AppendCheckingPawnCapturesWithReturn(static_cast<uint8_t>(n), out);
    if (!m_pProblem->Solving().m_mapSeaSnakeTiedFigures.empty() && plies > 13 && n + 32 <= MAX_MOVES)
        n = AppendGuardKeepingFigureMoves(static_cast<uint8_t>(n), out);
    append(S1, s1);
    append(K, k);
    const int bk = BlackKingField();
    for (int i = 0; i < s2; ++i) {
        const TMove& adv = S2[i];
        bool bTake = bAdvancesFirst;
        const int f = FileOf(adv.m_cTo), tr = RankOf(adv.m_cTo);
        if (!bTake && tr < 6) {
            // The nearest figure ahead of the advanced pawn decides: a black pawn makes the
            // advance worth taking, and another figure leaves it to the runner test. The last rank
            // is not looked at, since no pawn stands there.
            for (int r = tr + 1; r <= 6; ++r) {
                const uint8_t code = m_cFields[FieldOf(f, r)];
                if (code) {
                    bTake = IsBlackPawnFigure(code);
                    break;
                }
            }
        }
        if (!bTake) {
            const int q = RankOf(adv.m_cFrom) + 1;
            // The run must fit into the White moves left: a pawn from e2 has q = 2 and needs
            // (plies + 1) / 2 to be at least 5, which nine plies just give.
            bool bFree = (plies + 1) / 2 >= 7 - q;
            for (int r = q; r <= 7 && bFree; ++r) {
                const uint8_t g = FieldOf(f, r);
                uint8_t attacker;
                // Each field up to promotion must be empty and free of black attackers, and a
                // field next to the black king must also be covered by White, or the king could
                // take the pawn.
                bFree = m_cFields[g] == 0 && !FindBlackAttackerOfField(f, r, &attacker) &&
                        (KingDistance(g, bk) != 1 || FindWhiteAttackerOfFieldInclKingWithPinFlag(f, r, &attacker));
            }
            bTake = bFree;
        }
        if (bTake)
            append(&adv, 1);
    }
    // The map may be null at the root or where step 15 went on without a region. The choice of
    // scorer depends on whether the first pendulum field is unattacked, and the scorer's return
    // value, not n, is the final count.
    const int8_t* map = R ? R->m_cFieldMap : nullptr;
    const uint8_t scored = IsPendulumField1Unattacked()
                               ? ScoreSeaSnakeWhiteMovesExtended(static_cast<uint8_t>(n), out, T, A, X2, map)
                               : ScoreSeaSnakeWhiteMoves(static_cast<uint8_t>(n), out, T, A, X2, map);
    return answer(scored, false);
}
