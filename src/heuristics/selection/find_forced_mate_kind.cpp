// Whether a position suits FindForcedMate (White restricted to checks and mate threats), with
// which kind and how many relaxations, estimated from the material and the black king's
// situation; and the small material services the estimate reads.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/special_heuristic_bits.h"
#include "board/tables.h"
#include "heuristics/selection/selection.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

using probes::ForEachBoxField;
using probes::IsBlackCode;
using probes::IsWhiteCode;

namespace {

int BlackMenNextToKing(const TChessboard& b)
{
    const int king = b.BlackKingField();
    int n = 0;
    ForEachBoxField(king, 1, [&](int s) { n += s != king && IsBlackCode(b.m_cFields[s]); });
    return n;
}

int BlackMenInBox2(const TChessboard& b)
{
    const int king = b.BlackKingField();
    int n = 0;
    ForEachBoxField(king, 2, [&](int s) { n += s != king && IsBlackCode(b.m_cFields[s]); });
    return n;
}

int AllMen(const TChessboard& b)
{
    int men = 2;
    for (int i = 0; i < 10; ++i)
        men += b.m_cFigureCounts[i];
    return men;
}

// Black's figures of a kind that the blockable-figure search did not find blockable (all of
// them when it did not run).
int Unblockable(const TChessboard& b, int kind)
{
    static constexpr int kCounts[4] = {COUNT_BLACK_QUEENS, COUNT_BLACK_ROOKS, COUNT_BLACK_BISHOPS, COUNT_BLACK_KNIGHTS};
    const uint8_t stored = b.m_pAnalysisContext->m_Control.m_cUnblockedBlackFigureCounts[kind];
    return stored == 0xFF ? b.m_cFigureCounts[kCounts[kind]] : stored;
}

// The rook fields: from the figure lists when valid, else by a scan; 255 for a missing rook.
void WhiteRookFields(const TChessboard& b, uint8_t out[2])
{
    out[0] = out[1] = NO_FIELD;
    if (b.m_bWhiteFigureListsValid) {
        out[0] = b.m_cWhiteRooks[0];
        out[1] = b.m_cWhiteRooks[1];
        return;
    }
    int n = 0;
    for (int s = 0; s < 64 && n < 2; ++s)
        if (b.m_cFields[s] == WHITE_ROOK)
            out[n++] = static_cast<uint8_t>(s);
}

uint8_t WhiteQueenField(const TChessboard& b)
{
    if (b.m_bWhiteFigureListsValid && b.m_cWhiteQueen < 64)
        return b.m_cWhiteQueen;
    for (int s = 0; s < 64; ++s)
        if (b.m_cFields[s] == WHITE_QUEEN)
            return static_cast<uint8_t>(s);
    return NO_FIELD;
}

// Asks a question of the position with colours swapped and ranks mirrored (the former Black
// to move as White) with the given plies left; false when it is not a valid position. The
// mirror is a board of its own, off the position stack and without a line behind it. Its moves
// use the slots below its plies left: with one ply more than this board it reaches this
// board's own slot, which is put back afterwards.
template <class TQuestion>
bool AskMirrored(TChessboard& b, uint16_t plies, TQuestion&& question)
{
    if (!b.m_pAnalysisContext || plies == 0 || plies >= POSITION_STACK_SLOTS)
        return false;
    // Plain copies: they share this board's context (a copy construction would clone it).
    auto mirror = std::make_unique<TChessboard>();
    *mirror = b;
    mirror->m_pPrevious = nullptr;
    mirror->SwapColoursAndMirrorRanks();
    if (!mirror->TryRecountAndValidate(true))
        return false;
    mirror->m_shPliesLeft = plies;
    std::unique_ptr<TChessboard> saved;
    TChessboard* const above = plies > b.m_shPliesLeft ? &b.m_pAnalysisContext->m_pBoards[plies] : nullptr;
    if (above) {
        saved = std::make_unique<TChessboard>();
        *saved = *above;
    }
    const bool bAnswer = question(*mirror);
    if (above)
        *above = *saved;
    return bAnswer;
}

} // namespace

uint16_t PatternEstimateToKindEstimate(uint16_t e)
{
    return static_cast<uint16_t>(e < 256 ? e + 2 : e + 512);
}

int16_t TChessboard::AddBlackPawnPromotionValue(int16_t value) const
{
    for (int s = 8; s < 16; ++s) {
        if (!IsBlackPawnFigure(m_cFields[s]))
            continue;
        const uint8_t ahead = m_cFields[s - 8];
        bool bGoes = ahead == 0 || ahead == BLACK_KING;
        const int f = FileOf(s);
        bGoes |= f > 0 && IsWhiteCode(m_cFields[s - 9]);
        bGoes |= f < 7 && IsWhiteCode(m_cFields[s - 7]);
        if (bGoes)
            value = static_cast<int16_t>(value + 2);
    }
    return value;
}

int16_t TChessboard::AdjustWhiteValueForPromotionAndQueen(int16_t value)
{
    if (m_cFigureCounts[COUNT_WHITE_PAWNS] && CanWhitePromoteSafely())
        value = static_cast<int16_t>(value + 8);
    uint8_t x = 0;
    if (m_cFigureCounts[COUNT_WHITE_QUEENS] == 1 && IsWhiteQueenEndangered(&x))
        value = static_cast<int16_t>(value - 7);
    return value;
}

uint16_t TChessboard::EstimateFindForcedMateKind(int16_t Mw, int16_t Mb, uint8_t F)
{
    if (!m_pAnalysisContext)
        return 0;
    const uint8_t* n = m_cFigureCounts;
    const int wQ = n[COUNT_WHITE_QUEENS], wR = n[COUNT_WHITE_ROOKS], wB = n[COUNT_WHITE_BISHOPS], wN = n[COUNT_WHITE_KNIGHTS];
    const int bQ = n[COUNT_BLACK_QUEENS], bR = n[COUNT_BLACK_ROOKS], bB = n[COUNT_BLACK_BISHOPS], bN = n[COUNT_BLACK_KNIGHTS];
    const int whiteFigures = wQ + wR + wB + wN;
    const int king = BlackKingField();
    const int men = AllMen(*this);

    // 1. Patterns.
    if (const uint16_t e = EstimateFindForcedMateKindEarly(Mw, Mb, F))
        return PatternEstimateToKindEstimate(e);

    // 2. The rook test.
    bool t = false;
    uint8_t rooks[2];
    WhiteRookFields(*this, rooks);
    // A rook the lists do not find is asked as field 255; the test takes it safely.
    auto rookTest = [this](uint8_t field) { return IsRookMateUnlikely(field); };
    if (wQ == 0 && wR == 1)
        t = rookTest(rooks[0]);
    else if (wQ == 0 && wR == 2)
        t = rookTest(rooks[0]) && rookTest(rooks[1]);

    // 3. No flights.
    if (F == 0 && ((wQ == 0 && wR == 0) || (t && Mb - SumBlockedFiguresAttackingField(static_cast<uint8_t>(king)) >= Mw)) &&
        wN + wB + (t ? 1 : 0) >= 3 && men > 9)
        return static_cast<uint16_t>(ClassifyMinorFigureAttack(Mw, AddBlackPawnPromotionValue(Mb), t) + 1);

    // 4. White has a queen.
    if (wQ > 0) {
        TSmallFieldSet set;
        if (whiteFigures == 2 && (wQ == 2 || (wQ == 1 && wB == 1)) && n[COUNT_WHITE_PAWNS] == 0 && bB > 0 &&
            Mb >= (3 * Mw) / 2) {
            TSmallFieldSet defenders;
            if (ListBlackPiecesDefendingBlackKingZone(defenders) == 0 && CountBlackFiguresNearBlackKing() == 0)
                return 3;
        }
        if (BlackMenNextToKing(*this) >= 5 && whiteFigures <= 3 && wQ + wR == 1 && !HasWhiteQueenSafeMove()) {
            TSmallFieldSet defenders;
            if (ListBlackFiguresDefendingBlackKingZone(defenders) >= 3) {
                uint8_t region[65] = {};
                CollectBlackKingRegion(static_cast<uint8_t>(king), region);
                if (region[64] > 28)
                    return 4;
            }
        }
        const int loose = bQ + bR + bB + bN - m_pAnalysisContext->m_Control.m_cBlockableBlackFigures;
        if (loose < 3 || men <= 12)
            return 0;
        if (BlackMenInBox2(*this) == 0 && whiteFigures <= 2)
            return 0;
        if (BlackMenNextToKing(*this) > 3 && Mw < (4 * Mb) / 3 && BlackKingFlightsKingLifted(*this) <= 1 &&
            ListBlackPiecesDefendingBlackKingZone(set) > CountWhitePiecesControllingBlackKingZone())
            return 2;
    }

    // 5. Value comparison.
    int v = AddBlackPawnPromotionValue(Mb);
    int w = AdjustWhiteValueForPromotionAndQueen(Mw);
    const bool bCorner = (FileOf(king) == 0 || FileOf(king) == 7) && (RankOf(king) == 0 || RankOf(king) == 7);
    bool bFallback = bCorner ? !(w > v) : !((4 * w) / 3 > v);
    const bool bOneEffectiveRook = wQ == 0 && wR == 1 && t;
    if (!bFallback) {
        TSmallFieldSet pinned;
        CollectPinnedWhiteFigures(pinned);
        for (int i = 0; i < pinned.m_cCount; ++i)
            w -= FigureValue(m_cFields[pinned.m_cFields[i]]) - 1;
        if (wQ == 0) {
            if (wR <= 1)
                w -= 2 - wR;
            if (bOneEffectiveRook)
                w -= 2;
            if (bOneEffectiveRook && w <= v)
                bFallback = true;
        }
        if (!bFallback && (4 * w) / 3 <= v)
            bFallback = true;
        if (!bFallback && Unblockable(*this, 0) >= 1 && Unblockable(*this, 1) >= 2 && Unblockable(*this, 2) >= 2 &&
            Unblockable(*this, 3) >= 2) {
            if (m_cWhiteKingCheck >= 0) {
                bFallback = true;
            } else {
                bFallback = AskMirrored(*this, m_shPliesLeft, [](TChessboard& mirrored) {
                    TMove checks[MAX_MOVES + 32];
                    uint8_t c = mirrored.GenerateWhiteCheckingMoves(checks);
                    c = mirrored.RemoveIllegalWhiteMoves(checks, c);
                    return c >= 2;
                });
            }
        }
        // White to move in the mirror: an odd number of plies left.
        if (!bFallback && m_cWhiteKingCheck < 0)
            bFallback = AskMirrored(*this, static_cast<uint16_t>(m_shPliesLeft + (m_shPliesLeft % 2 == 0 ? 1 : 0)),
                                    [](TChessboard& mirrored) { return mirrored.HasWhiteMateByChecks(); });
    }

    if (!bFallback) {
        // 6. Slow material.
        if (F == 0 && wQ == 0 && wR <= 1) {
            if (v < w)
                return 0;
            if (CountMobileWhitePawns() > 2 || v >= (5 * w) / 4 || bQ + bR > 1 || (bQ + bR == 1 && bB + bN >= 3) ||
                (wR == 1 && t))
                return 2;
        }
        // 7. Single queen.
        if (v <= w || wQ != 1)
            return 0;
        const uint8_t queen = WhiteQueenField(*this);
        uint8_t x = 0;
        const bool bEndangered = IsWhiteQueenEndangered(&x);
        if (queen < 64 && KingDistance(queen, king) == 2 && !HasSafeNonRepeatingMoveOfWhiteFigure(queen, 0))
            return bEndangered ? 3 : 2;
        return bEndangered ? 3 : 0;
    }

    // 8. Fallback.
    if (wB == 0)
        return 0;
    return static_cast<uint16_t>(ClassifyMinorFigureAttack(static_cast<int16_t>(w), static_cast<int16_t>(v), t) + 1);
}

void TChessboard::SetFindForcedMateKind(uint16_t estimate)
{
    if (!m_pAnalysisContext)
        return;
    TAnalysisContext& c = *m_pAnalysisContext;
    const uint8_t lo = static_cast<uint8_t>(estimate & 0xFF), hi = static_cast<uint8_t>(estimate >> 8);
    c.m_Control.m_bFFMAddCapturesNearBlackKing = 1;
    c.m_Heuristics.m_cFFMWithOtherHeuristics = -1;
    int relaxations, base;
    if (lo <= 1) {
        relaxations = 0;
        base = 2;
    } else {
        relaxations = lo == 2 && hi == 0 ? 1 : lo;
        base = IsBlackKingIsolated() ? 3 : 2;
    }
    const int kind = base + hi;
    if (kind == 3 && relaxations == 4)
        relaxations = 3;
    if (kind + relaxations > 9)
        relaxations = std::max(0, 9 - kind);
    c.m_Control.m_cFindForcedMateKind = static_cast<uint8_t>(kind);
    c.m_Control.m_cFindForcedMateKindSet = static_cast<uint8_t>(kind);
    c.m_Control.m_cFindForcedMateRelaxations = static_cast<uint8_t>(relaxations);
}

bool TChessboard::SwapKeepKingOnTheEdgeForAssertBlackKingSurrounded()
{
    if (!m_pAnalysisContext)
        return false;
    const TAnalysisContext& c = *m_pAnalysisContext;
    const uint8_t* n = m_cFigureCounts;
    if (c.m_Analysis.m_cFFMCustomRelaxations != 0 || !(m_nSpecialHeuristics & SH_KEEPKINGONTHEEDGE) || !c.m_Heuristics.m_bDontLetBlackKingMove ||
        n[COUNT_WHITE_QUEENS] != 1 || n[COUNT_WHITE_BISHOPS] != 1 || n[COUNT_WHITE_ROOKS] != 0 || n[COUNT_WHITE_KNIGHTS] != 0)
        return false;
    m_nSpecialHeuristics = (m_nSpecialHeuristics & ~SH_KEEPKINGONTHEEDGE) | SH_ASSERTBLACKKINGSURROUNDED;
    m_nHeuristicParams = ComputeHeuristicParams();
    return true;
}
