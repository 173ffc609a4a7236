/*
 * Packs the settings of the active heuristics into one 32-bit number. The value grows from the low
 * end: for an active heuristic k is multiplied by a power of two and that heuristic's fields are
 * added, so the order of the tests fixes the layout. The blocked-figure component forms the first
 * part, and its bits move up with each later step. Arithmetic is unsigned, so the oldest bits fall
 * off the top when the parts need more than 32.
 */
#include "board/chessboard.h"
#include "board/special_heuristic_bits.h"
#include "problems/chess_problem.h"

namespace {

// Shift counts wrap at 32, as the key has always been computed.
constexpr uint32_t Shl(uint32_t value, uint32_t count) { return value << (count & 31); }
constexpr uint32_t Flag(uint32_t value) { return value != 0 ? 1 : 0; }
// Sign-extends the byte: 20 stays 20, but 255 becomes -1, so k * 64 + Signed(255) is k * 64 - 1
// and borrows from the parts above.
constexpr uint32_t Signed(uint8_t value) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(value))); }

bool IsCountedBlackFigure(uint8_t code, bool bPawns)
{
    if (!(code & FIGURE_BLACK))
        return false;
    return code != BLACK_PAWN || bPawns;
}

// The blocked-figure component: which of the reference board's Black figures are blocked,
// as bits numbered by the figures' order on the board.
uint32_t BlockedFigureValue(const TChessboard& board, const TAnalysisContext& context)
{
    const TChessboard* reference = context.m_Pass.m_pRootBoard;
    // When solving from a position, figures are numbered on the first board of this line, found by
    // walking back. Otherwise the root board of the pass is used, which may be null; no figure is
    // counted then.
    if (board.m_pProblem && board.m_pProblem->m_bSolvingFromPosition) {
        reference = &board;
        while (reference->m_pPrevious)
            reference = reference->m_pPrevious;
    }
    const bool bPawns = context.m_Heuristics.m_bBlockedFiguresIncludePawns != 0;
    const uint32_t bSetAtRoot = Flag(context.m_Heuristics.m_bBlockedFiguresSetAtRoot);

    // Starts at 1 for the black king, which IsCountedBlackFigure accepts but the counts added
    // below leave out.
    uint8_t counted = 1;
    if (reference) {
        const uint8_t* counts = reference->m_cFigureCounts;
        counted = static_cast<uint8_t>(counted + counts[COUNT_BLACK_KNIGHTS] + counts[COUNT_BLACK_BISHOPS] +
                                       counts[COUNT_BLACK_ROOKS] + counts[COUNT_BLACK_QUEENS] +
                                       (bPawns ? counts[COUNT_BLACK_PAWNS] : 0));
    }
    // With the fields set at the root, a marker bit goes above the figure bits: king, rook and two
    // counted pawns make 4, so bit 4 is set and bits 0 to 3 stay free for the figures.
    uint32_t a = Shl(bSetAtRoot, counted);
    uint32_t d = 0;
    uint32_t u = 0;
    // The list has eight slots whatever count a file or dialog left behind.
    const int count = context.m_Heuristics.m_cBlockedFigureCount < 8 ? context.m_Heuristics.m_cBlockedFigureCount : 8;
    for (int i = 0; i < count; ++i) {
        const uint8_t target = bSetAtRoot ? context.m_Heuristics.m_cBlockedFigureFields[i] : context.m_Heuristics.m_cBlockedFigureKeyFields[i];
        uint32_t before = 0;
        uint32_t total = 0;
        bool bFound = false;
        if (reference)
            for (int f = 0; f < 64; ++f) {
                if (!IsCountedBlackFigure(reference->m_cFields[f], bPawns))
                    continue;
                if (f == target)
                    bFound = true;
                if (!bFound)
                    ++before;
                ++total;
            }
        // The bit number is the count of Black figures on lower fields: with a rook on 56 and the
        // king on 60, target 60 gives bit 1. A target holding no counted figure gets the total,
        // one past the last figure.
        a |= Shl(1, bFound ? before : total);
        if (!bSetAtRoot && context.m_Heuristics.m_cBlockedFigureFields[i] != context.m_Heuristics.m_cBlockedFigureKeyFields[i]) {
            // A field that differs from its key field is appended to d in six bits, and u keeps
            // the width used.
            d = d * 64 + Signed(context.m_Heuristics.m_cBlockedFigureFields[i]);
            u += 6;
        }
    }
    a += Flag(context.m_Heuristics.m_bUseBoardBlockedFigures);
    if (!bSetAtRoot)
        a = (u == 0) ? a * 2 + 1 : Shl(a, u + 1) + d;
    return a;
}

} // namespace

uint32_t TChessboard::ComputeHeuristicParams() const
{
    const uint32_t h = m_nSpecialHeuristics;
    // Returning here keeps the context from being read; with a non-zero mask m_pAnalysisContext
    // must be set.
    if (h == 0)
        return 0;
    const TAnalysisContext& c = *m_pAnalysisContext;
    const uint32_t edgeMoveBit = Flag(m_shState & STATE_KING_LEFT_EDGE);

    const uint32_t a = (h & SH_DONTLETFIGUREUNBLOCK) ? BlockedFigureValue(*this, c) : 0;
    uint32_t k = a * 2 + Flag(c.m_Heuristics.m_bApplyDLFUDynamically);
    if (h & SH_KEYWHITEFIGURE)
        k = k * 64 + Signed(c.m_Heuristics.m_cKeyWhiteFigureField);

    if (h & SH_KEEPKINGONTHEEDGE) {
        // The king-move ban counts as off while the pendulum state bit is set. With the ban, the
        // edge move and the corner flag on and no exceptions, the four bits are 8 + 2 + 1 = 11.
        const uint32_t bNoKingMove = Flag(c.m_Heuristics.m_bDontLetBlackKingMove) & (1 - Flag(m_shState & STATE_SEASNAKE_PENDULUM));
        k = k * 16 + 8 * bNoKingMove + 4 * Flag(c.m_Heuristics.m_bDontLetBlackKingMoveExceptions) + 2 * edgeMoveBit +
            Flag(c.m_Heuristics.m_bEdgeInclCorner);
    }
    if (h & SH_ONECOLORPLAYPOSSIBLE)
        k = k * 4 + (m_cCaptures & CAPTURES_ONE_COLOUR_MODE);
    if (h & SH_ZUGZWANGTRIANGLES)
        k = (k * 64 + Signed(c.m_Heuristics.m_cZugzwangTriangleFields[3])) * 64 + Signed(c.m_Heuristics.m_cZugzwangTriangleFields[4]);
    if (h & SH_KEEPKINGWITHINEXTEDGE)
        k = k * 16 + 8 * Flag(c.m_Heuristics.m_cRelaxEdgeOnCapturedFigures) + 4 * Flag(c.m_Heuristics.m_bEdgeInclCorner) +
            2 * Flag(c.m_Heuristics.m_bExtEdgeStrict) + edgeMoveBit;
    if (h & SH_SAVEQUEENROOK)
        k = k * 4 + 2 * Flag(c.m_Heuristics.m_bSaveQueenDeferCheck) + Flag(m_shState & STATE_DEFERRED_CHECK_DUE);
    if (h & SH_DONTLOSEANYFIGURES)
        k = k * 4 + c.m_Heuristics.m_cDontLoseAnyFiguresPawns;
    if (h & SH_ASSERTBLACKKINGSURROUNDED)
        k = k * 2 + Flag(c.m_Heuristics.m_bAssertBlackKingSurroundedStrict);
    if (h & SH_CAPTUREKNIGHT)
        k = k * 2 + Flag(c.m_Heuristics.m_bCaptureKnightProbe);
    if (h & SH_SKIPWORSTWHITEMOVES)
        k = k * 2 + 1;
    if (h & SH_KEEPKINGNEARCORNER) {
        const int8_t m = c.m_Heuristics.m_cKeepKingNearCornerMax;
        // Negative limits move up by 2, others by 1: 3 gives 4, and -2 gives 0.
        const int8_t v = static_cast<int8_t>(m + 1 + (m < 0 ? 1 : 0));
        k = k * 8 + Signed(static_cast<uint8_t>(v));
    }

    if (h & SH_FINDFORCEDMATE) {
        const uint32_t t = (k * 8 + c.m_Control.m_cFindForcedMateKind) * 8;
        // Both forms are even, so a preliminary-pass flag of 0 or 1 lands in the lowest bit. The
        // custom form leaves out m_cFFMWithOtherHeuristics: k = 0 and kind 2 give t = 16 and 2 *
        // 16 - 18 = 14.
        k = c.m_Heuristics.m_bFFMCustom ? 2 * t - 18 : 2 * (t + Signed(static_cast<uint8_t>(c.m_Heuristics.m_cFFMWithOtherHeuristics))) - 28;
        k += c.m_Heuristics.m_bFFMPreliminaryEdgePass;
    }
    if (h & SH_SINGLEQUEENMATE)
        k = k * 4 + c.m_Heuristics.m_cSingleQueenMateFieldIndex;
    // Results found while the root quick-mate probe runs go to a sub-register of their own,
    // whatever heuristics the probe's nodes keep.
    if (c.m_Control.m_bEvaluationKeyMark)
        k = k * 2 + 1;
    return k;
}
