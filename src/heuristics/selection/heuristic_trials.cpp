// Trial searches of the heuristic selection: before a strict heuristic is kept for a pass, a
// short deepening mate search under it must neither find a mate nor call a line doubtful. The
// answers of one pass are kept in the trial cache, keyed by the set and the parameter key.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/special_heuristic_bits.h"
#include "heuristics/selection/selection.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Only a shorter name for WhiteOfficers; the trial depth rules add the white pawns themselves
// where they need them.
int WhiteFigures(const TChessboard& b)
{
    return WhiteOfficers(b);
}

int AllMen(const TChessboard& b)
{
    // Starts at 2 for the kings, which the ten figure counts leave out.
    int men = 2;
    for (int i = 0; i < 10; ++i)
        men += b.m_cFigureCounts[i];
    return men;
}

// A black pawn on the second rank whose empty promotion field White does not cover, the pawn
// lifted for the question.
bool HasFreeBlackPromotion(TChessboard& b)
{
    for (uint8_t s = 8; s < 16; ++s) {
        // From fields 8 to 15, s - 8 is the promotion field straight below, so e2 (12) asks about
        // e1 (4).
        if (b.m_cFields[s] != BLACK_PAWN || b.m_cFields[s - 8] != 0)
            continue;
        // A white rook or queen behind the pawn on its file, say on e4 with the pawn on e2, covers
        // e1 only once e2 is empty.
        b.LiftFigure(s);
        const bool bAttacked = b.IsFieldAttackedByWhiteByScan(FileOf(s), 0);
        // The pawn goes back before the answer is used, so the early return leaves the board as it
        // was.
        b.PlaceFigure(s, BLACK_PAWN);
        if (!bAttacked)
            return true;
    }
    return false;
}

// Also true when Black has no rook or queen at all.
bool CanNoBlackHeavyFigureMove(TChessboard& b)
{
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = b.m_cFields[s];
        if ((code == BLACK_ROOK || code == BLACK_QUEEN) && b.CanBlackFigureMove(FileOf(s), RankOf(s)))
            return false;
    }
    return true;
}

// The trial depth the position calls for, in plies.
uint8_t ChooseTrialDepth(TChessboard& b)
{
    const uint8_t* n = b.m_cFigureCounts;
    const TAnalysisContext& c = *b.m_pAnalysisContext;
    const int plies = b.m_shPliesLeft;
    const int white = WhiteFigures(b);
    const bool bWhiteHeavy = n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] > 0;
    const int black = BlackOfficers(b);

    // The rules run from here downwards and the first that fits decides, so their order matters:
    // at 29 plies a position that meets both the rule for 10 and the one for 8 gets 10. With few
    // men, two or more pawns one step from promotion settle the depth at once; with fewer such
    // pawns the later rules still apply.
    if (AllMen(b) <= 7) {
        int advanced = 0;
        for (int s = 48; s < 64; ++s)
            advanced += IsWhitePawnFigure(b.m_cFields[s]);
        for (int s = 0; s < 16; ++s)
            advanced += IsBlackPawnFigure(b.m_cFields[s]);
        if (advanced >= 2)
            return plies < 25 ? 4 : 6;
    }
    // The count of black figures stands last because it is the costly test and runs only when the
    // plies and the white figures already fit. With a white queen or rook no black figure may have
    // such a move, without one a single figure may.
    if (plies >= 25 && white <= 2 && b.CountBlackFiguresWithMoveAvoidingMateInOne() <= (bWhiteHeavy ? 0 : 1))
        return 10;
    if (plies >= 29) {
        if (white + n[COUNT_WHITE_PAWNS] <= 2 && n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] == 0)
            return 10;
        // HasFreeBlackPromotion lifts pawns on the board, so it is asked last, after the tests
        // that only read bits, counts and moves.
        if ((b.m_nSpecialHeuristics & SH_DONTLETPROMOTEDQUEENMOVE) && !bWhiteHeavy && CanNoBlackHeavyFigureMove(b) &&
            HasFreeBlackPromotion(b))
            return 10;
    }
    if (plies >= 25 && white <= 1 && black == 0)
        return 8;
    if (plies >= 23 && n[COUNT_WHITE_QUEENS] == 0 && (black == 0 || !b.HasBlackNonKingFigureMoveAvoidingMateInOne()))
        return 6;
    if (plies >= 19 && (b.m_nSpecialHeuristics & SH_KEEPKINGONTHEEDGE) && c.m_Heuristics.m_bDontLetBlackKingMove &&
        !c.m_Heuristics.m_bDontLetBlackKingMoveExceptions && b.HasBlackKingFlightFieldFrom(b.m_cBlackKingFile, b.m_cBlackKingRank) &&
        white <= 2 && n[COUNT_BLACK_QUEENS] > 0 && KingDistance(b.WhiteKingField(), b.BlackKingField()) > 2)
        return 6;
    return 4;
}

// The set a trial of nSet runs with: the key white figure stays beside the edge heuristic,
// except at the root of a sweeping-rook position.
uint32_t TrialSet(TChessboard& b, uint32_t nSet)
{
    // A trial replaces the board's whole set, so a bit missing from nSet is off while it runs. The
    // key-figure bit is therefore carried over from the board, and only if nSet asks for the edge
    // heuristic. This must read the board's set before WithSet overwrites it.
    if ((nSet & SH_KEEPKINGONTHEEDGE) && (b.m_nSpecialHeuristics & SH_KEYWHITEFIGURE) &&
        !(b.m_shPliesLeft == b.m_shPliesAtRoot && b.IsSweepingWhiteRookPosition()))
        nSet |= SH_KEYWHITEFIGURE;
    return nSet;
}

// Runs fn with the set replaced (the one-colour mode cleared when bClearMode) and restores set,
// mode bits and key after it.
template <class TFn>
bool WithSet(TChessboard& b, uint32_t nSet, bool bClearMode, TFn&& fn)
{
    const uint32_t savedSet = b.m_nSpecialHeuristics, savedKey = b.m_nHeuristicParams;
    const uint8_t savedCaptures = b.m_cCaptures;
    b.m_nSpecialHeuristics = nSet;
    if (bClearMode)
        b.m_cCaptures = static_cast<uint8_t>(b.m_cCaptures & ~CAPTURES_ONE_COLOUR_MODE);
    // The key is computed after set and mode have changed, because the cache looks answers up by
    // set and key together.
    b.m_nHeuristicParams = b.ComputeHeuristicParams();
    const bool bPass = fn();
    b.m_nSpecialHeuristics = savedSet;
    // Only the one-colour mode bits come from the saved byte; the other bits of m_cCaptures stay
    // as fn left them.
    b.m_cCaptures = static_cast<uint8_t>((b.m_cCaptures & ~CAPTURES_ONE_COLOUR_MODE) | (savedCaptures & CAPTURES_ONE_COLOUR_MODE));
    b.m_nHeuristicParams = savedKey;
    return bPass;
}

} // namespace

// True means the heuristic passed. Without an analysis context nothing is searched and the trial
// counts as passed. A depth of 0 asks for ChooseTrialDepth, and a null cache makes every call
// search.
bool TChessboard::RunHeuristicTrial(THeuristicTrialCache* cache, uint8_t depth)
{
    if (!m_pAnalysisContext)
        return true;
    if (depth == 0)
        depth = ChooseTrialDepth(*this);
    // A stored answer serves only if it was searched at least as deep as now asked: an entry of
    // depth 6 answers a trial of depth 4, but an entry of depth 4 is searched again for depth 6.
    if (cache)
        if (const THeuristicTrialCacheEntry* entry = cache->Find(m_nSpecialHeuristics, m_nHeuristicParams);
            entry && entry->m_cDepth >= depth)
            return !entry->m_bFailed;
    // Only 0 is a pass; a mate found and a doubtful line both give another value and fail the
    // trial alike.
    const uint8_t answer = SearchMateByDeepening(2, depth, true);
    m_pAnalysisContext->m_Analysis.m_cLastTrialDepth = depth;
    if (cache)
        cache->Store(m_nSpecialHeuristics, m_nHeuristicParams, depth, answer != 0);
    return answer == 0;
}

bool TChessboard::RunHeuristicTrialWithSet(uint32_t nSet, THeuristicTrialCache* cache, uint8_t depth)
{
    // RunHeuristicTrial runs inside WithSet, so its cache entry is filed under the trial's set and
    // key, not the board's. A depth of 0 is settled there too, which means that ChooseTrialDepth
    // tests the bits of the trial's set.
    return WithSet(*this, TrialSet(*this, nSet), true, [&] { return RunHeuristicTrial(cache, depth); });
}

// The memo has three states: 255 for not yet tried, 0 for failed, 1 for passed. The caller has to
// start it at 255, or the trial never runs.
bool TChessboard::RunKeepKingWithinExtEdgeTrialOnce(uint8_t& memo, THeuristicTrialCache* cache)
{
    if (memo != 255)
        return memo != 0;
    const bool bPass = RunHeuristicTrialWithSet(SH_KEEPKINGWITHINEXTEDGE, cache, 0);
    memo = bPass;
    return bPass;
}

// Tells which part of a combined set is to blame. 1: both together pass. 0: together they fail,
// but nSetB alone passes or is empty, so nSetA is at fault. 255: nSetB fails on its own as well.
uint8_t TChessboard::RunCombinedHeuristicTrial(uint32_t nSetA, uint32_t nSetB, THeuristicTrialCache* cache)
{
    if (RunHeuristicTrialWithSet(nSetA | nSetB, cache, 0))
        return 1;
    // With no second set there is nothing left to tell apart, and a further trial would only test
    // an empty set.
    if (nSetB == 0)
        return 0;
    const uint8_t depth = m_pAnalysisContext ? m_pAnalysisContext->m_Analysis.m_cLastTrialDepth : 0;
    return RunHeuristicTrialWithSet(nSetB, cache, depth) ? 0 : 255;
}

namespace {

// Runs fn with the two edge parameters set (key recomputed), then restores them and the key.
template <class TFn>
bool WithKingMoveParams(TChessboard& b, bool bDontLetBlackKingMove, bool bExceptions, TFn&& fn)
{
    // These two flags live in the analysis context, not on the board, so WithSet does not save
    // them and they need a wrapper of their own.
    TAnalysisContext& c = *b.m_pAnalysisContext;
    const uint8_t savedMove = c.m_Heuristics.m_bDontLetBlackKingMove, savedExceptions = c.m_Heuristics.m_bDontLetBlackKingMoveExceptions;
    const uint32_t savedKey = b.m_nHeuristicParams;
    c.m_Heuristics.m_bDontLetBlackKingMove = bDontLetBlackKingMove;
    c.m_Heuristics.m_bDontLetBlackKingMoveExceptions = bExceptions;
    b.m_nHeuristicParams = b.ComputeHeuristicParams();
    // The trials run here nest a WithSet, which puts back the key computed above; the outer key
    // returns only after that, so the two levels undo in reverse order.
    const bool bPass = fn();
    c.m_Heuristics.m_bDontLetBlackKingMove = savedMove;
    c.m_Heuristics.m_bDontLetBlackKingMoveExceptions = savedExceptions;
    b.m_nHeuristicParams = savedKey;
    return bPass;
}

} // namespace

bool TChessboard::RunEdgeTrialWithKingMoveParams(bool bDontLetBlackKingMove, bool bExceptions, bool bWithPromotedQueenBit,
                                                 THeuristicTrialCache* cache)
{
    // Has to come before WithKingMoveParams, which dereferences the context without a test.
    if (!m_pAnalysisContext)
        return true;
    const uint32_t nSet = SH_KEEPKINGONTHEEDGE | (bWithPromotedQueenBit ? SH_DONTLETPROMOTEDQUEENMOVE : 0);
    return WithKingMoveParams(*this, bDontLetBlackKingMove, bExceptions,
                              [&] { return RunHeuristicTrialWithSet(nSet, cache, 0); });
}

bool TChessboard::RunStrictEdgeTrial(THeuristicTrialCache* cache)
{
    if (!m_pAnalysisContext)
        return true;
    // Unlike the other edge trials this one skips TrialSet, so the key-figure bit is not carried
    // over, leaves the one-colour mode as it is, and fixes the depth at 6 instead of letting the
    // position choose it.
    return WithKingMoveParams(*this, true, true, [&] {
        return WithSet(*this, SH_KEEPKINGONTHEEDGE, false, [&] { return RunHeuristicTrial(cache, 6); });
    });
}

bool TChessboard::RunEdgeTrialWithKingMoveParamsOnce(bool bDontLetBlackKingMove, bool bExceptions, uint8_t& memo,
                                                     THeuristicTrialCache* cache)
{
    // The memo does not record which flags it was filled with, so each combination of flags needs
    // its own memo.
    if (memo != 255)
        return memo != 0;
    const bool bPass = RunEdgeTrialWithKingMoveParams(bDontLetBlackKingMove, bExceptions, false, cache);
    memo = bPass;
    return bPass;
}

bool TChessboard::RunBlockedFigureTrial(uint8_t index, uint32_t nSet, THeuristicTrialCache* cache)
{
    if (!m_pAnalysisContext)
        return true;
    TAnalysisContext& c = *m_pAnalysisContext;
    const uint8_t count = c.m_Heuristics.m_cBlockedFigureCount;
    // A single listed figure needs no narrowing, and an index at or past the count runs the trial
    // with the whole list.
    const bool bNarrow = count > 1 && index < count;
    uint8_t boardList[8], fields[8], rootFields[8];
    if (bNarrow) {
        // The figure alone in the list; the other listed heavy figures still count as blocked.
        std::copy(m_cBlockedFigures, m_cBlockedFigures + 8, boardList);
        std::copy(c.m_Heuristics.m_cBlockedFigureFields, c.m_Heuristics.m_cBlockedFigureFields + 8, fields);
        std::copy(c.m_Heuristics.m_cBlockedFigureKeyFields, c.m_Heuristics.m_cBlockedFigureKeyFields + 8, rootFields);
        for (uint8_t j = 0; j < count; ++j) {
            // Read before the board's list is overwritten below; the test for a field under 64
            // keeps NO_FIELD from indexing the board.
            const uint8_t field = m_cBlockedFigures[j];
            if (j != index && field < 64 && (m_cFields[field] & (FIGURE_BLACK | 0x08)) == (FIGURE_BLACK | 0x08))
                ++c.m_Analysis.m_cOtherBlockedHeavyFigures;
        }
        // The three lists run in parallel and must change together. With three figures and index
        // 1, slot 0 takes the entry of slot 1, slots 1 and 2 become NO_FIELD and the count becomes
        // 1.
        m_cBlockedFigures[0] = boardList[index];
        c.m_Heuristics.m_cBlockedFigureFields[0] = fields[index];
        c.m_Heuristics.m_cBlockedFigureKeyFields[0] = rootFields[index];
        for (uint8_t j = 1; j < count; ++j)
            m_cBlockedFigures[j] = c.m_Heuristics.m_cBlockedFigureFields[j] = c.m_Heuristics.m_cBlockedFigureKeyFields[j] = NO_FIELD;
        c.m_Heuristics.m_cBlockedFigureCount = 1;
        m_nHeuristicParams = ComputeHeuristicParams();
    }
    const bool bPass = RunHeuristicTrialWithSet(nSet | SH_DONTLETFIGUREUNBLOCK, cache, 0);
    // The trial has already put back its set and the key of the narrowed list, so the key must be
    // computed again once the full lists and the count are back.
    if (bNarrow) {
        std::copy(boardList, boardList + 8, m_cBlockedFigures);
        std::copy(fields, fields + 8, c.m_Heuristics.m_cBlockedFigureFields);
        std::copy(rootFields, rootFields + 8, c.m_Heuristics.m_cBlockedFigureKeyFields);
        c.m_Heuristics.m_cBlockedFigureCount = count;
        c.m_Analysis.m_cOtherBlockedHeavyFigures = 0;
        m_nHeuristicParams = ComputeHeuristicParams();
    }
    return bPass;
}

namespace {

// A rook that passed its trial is dropped all the same when it is the only candidate, every
// black figure is listed, and the king held still on the edge has only flights inside b2-g7.
bool IsRedundantBlockedRook(TChessboard& b, uint8_t field)
{
    const TAnalysisContext& c = *b.m_pAnalysisContext;
    const TSmallFieldSet& candidates = c.m_Analysis.m_BlockedFigureCandidates;
    if (field >= 64 || b.m_cFields[field] != BLACK_ROOK || candidates.m_cCount != 1 || !candidates.Contains(field))
        return false;
    // At least two figures must be listed, and as many as Black has officers.
    if (c.m_Heuristics.m_cBlockedFigureCount < 2 || c.m_Heuristics.m_cBlockedFigureCount != BlackOfficers(b))
        return false;
    if (!(b.m_nSpecialHeuristics & SH_KEEPKINGONTHEEDGE) || !c.m_Heuristics.m_bDontLetBlackKingMove)
        return false;
    const int king = b.BlackKingField();
    const int flights = BlackKingFlightsKingLifted(b);
    int inner = 0;
    // With the king off the board he no longer shields the fields behind him on a white line,
    // which he could not flee to either.
    b.m_cFields[king] = 0;
    probes::ForEachBoxField(king, 1, [&](int s) {
        const int f = FileOf(s), r = RankOf(s);
        if (s == king || f < 1 || f > 6 || r < 1 || r > 6 || (b.m_cFields[s] & FIGURE_BLACK))
            return;
        if (!b.IsFieldAttackedByWhite(f, r))
            ++inner;
    });
    b.m_cFields[king] = BLACK_KING;
    // Equal counts mean that no flight lies on the edge, and this also holds with no flight at
    // all. A king on e8 with flights d7 and d8 gives 2 against 1, so the rook stays listed.
    return flights == inner;
}

} // namespace

// Returns how many figures were dropped. A negative index walks the whole list; otherwise the
// slots other than index are passed over.
uint8_t TChessboard::TrialBlockedFiguresOneByOne(int8_t index, THeuristicTrialCache* cache)
{
    if (!m_pAnalysisContext)
        return 0;
    TAnalysisContext& c = *m_pAnalysisContext;
    const uint8_t* n = m_cFigureCounts;
    // The edge heuristic joins the trials only if Black has more than twice White's material, the
    // king is held still on the edge, and White has at most two officers with no queen or rook
    // among them.
    const bool bEdgeTrial = BlackMaterial(*this) > 2 * WhiteMaterial(*this) && (m_nSpecialHeuristics & SH_KEEPKINGONTHEEDGE) &&
                            c.m_Heuristics.m_bDontLetBlackKingMove && WhiteOfficers(*this) <= 2 &&
                            n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] == 0;
    const uint32_t nSet = bEdgeTrial ? SH_KEEPKINGONTHEEDGE : 0;
    if (c.m_Heuristics.m_cBlockedFigureCount == 0)
        return 0;
    uint8_t removed = 0;
    auto remove = [&](uint8_t i) {
        RemoveBlockedFigure(i);
        // The slot freed at the end holds no field in the context's list either; the key
        // fields are read only below the count.
        c.m_Heuristics.m_cBlockedFigureFields[c.m_Heuristics.m_cBlockedFigureCount] = NO_FIELD;
        ++removed;
        // The heuristic's bit must not outlive its last figure, and the key is recomputed only
        // after both have changed.
        if (c.m_Heuristics.m_cBlockedFigureCount == 0)
            m_nSpecialHeuristics &= ~SH_DONTLETFIGUREUNBLOCK;
        m_nHeuristicParams = ComputeHeuristicParams();
    };
    // The step has no increment because a removal moves the later figures down: if slot 1 of three
    // is dropped, the figure from slot 2 now stands in slot 1 and is tried next. The count is read
    // afresh each round for the same reason.
    for (uint8_t i = 0; i < c.m_Heuristics.m_cBlockedFigureCount;) {
        if (index >= 0 && index != i) {
            ++i;
            continue;
        }
        if (!RunBlockedFigureTrial(i, nSet, cache)) {
            remove(i);
            // Leaves at once, since the slot may now hold the figure that followed.
            if (index >= 0)
                return removed;
            continue;
        }
        if (IsRedundantBlockedRook(*this, m_cBlockedFigures[i])) {
            remove(i);
            continue;
        }
        ++i;
    }
    return removed;
}
