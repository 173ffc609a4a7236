// Small helpers the probes of the cut-off rules share: list room, figure tests, the capped mate in
// two and the screen of forcing White moves of the selective mate probes.
#pragma once

#include "analysis/analysis_guards.h"
#include "analysis/short_mates/mate_within_plies.h"
#include "board/analysis_context.h"
#include "board/board_guards.h"
#include "board/chessboard.h"
#include "board/field_words.h"
#include "board/geometry.h"
#include "board/pin_rule.h"
#include "problems/chess_problem.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace probes {

// Move lists: the generators may write a little beyond their count while they build a list.
constexpr int LIST_SIZE = MAX_MOVES + 32;

constexpr int Sign(int n) { return (n > 0) - (n < 0); }

constexpr bool IsEdgeField(int field)
{
    return FileOf(field) == 0 || FileOf(field) == 7 || RankOf(field) == 0 || RankOf(field) == 7;
}

inline bool IsBlackCode(uint8_t code) { return (code & FIGURE_BLACK) != 0; }
inline bool IsWhiteCode(uint8_t code) { return (code & FIGURE_WHITE) != 0; }
// A black pawn, blocked or not.
inline bool IsBlackPieceCode(uint8_t code)
{
    return IsBlackCode(code) && code != BLACK_KING && !IsBlackPawnFigure(code);
}

// Black figures other than pawns lost since the start of the solve minus the white ones
// (promotions count as gains); kings stand on both sides and cancel.
inline int CapturedFigureBalance(const TChessboard& b)
{
    const TChessProblem* problem = b.m_pProblem;
    if (!problem)
        return 0;
    return WhiteOfficers(b) + problem->m_cStartBlackFigures - BlackOfficers(b) - problem->m_cStartWhiteFigures;
}

// The black king's edge distance as the make-move routines keep it.
inline int BlackKingEdgeDistance(const TChessboard& b)
{
    return (b.m_shState & STATE_EDGE_DISTANCE) >> STATE_EDGE_DISTANCE_SHIFT;
}

// One bit for each black man on the king's neighbour fields (not on the fields' own places):
// the tests that ask for none or at most one need not count them.
inline uint64_t BlackNeighbourMarksOfBlackKing(const TChessboard& b)
{
    // The colour bits of the three files round the king in the ranks below, beside and above
    // it, shifted into three bits of each byte so that one count adds them.
    const int file = b.m_cBlackKingFile, rank = b.m_cBlackKingRank;
    const uint64_t window = file == 0 ? EachByte(FIGURE_BLACK) & 0xFFFF : (EachByte(FIGURE_BLACK) & 0xFFFFFF) << (8 * (file - 1));
    uint64_t marks = (FieldWord(b.m_cFields, 8 * rank) & window & ~(0xFFull << (8 * file))) >> 6;
    if (rank > 0)
        marks |= (FieldWord(b.m_cFields, 8 * (rank - 1)) & window) >> 7;
    if (rank < 7)
        marks |= (FieldWord(b.m_cFields, 8 * (rank + 1)) & window) >> 5;
    return marks;
}

// The black men on the king's neighbour fields.
inline int CountBlackNeighboursOfBlackKing(const TChessboard& b) { return CountBits(BlackNeighbourMarksOfBlackKing(b)); }

// Calls fn(field) for the fields of the box of the given radius around the field, clipped.
template <class TFn>
void ForEachBoxField(int centre, int radius, TFn&& fn)
{
    const int cf = FileOf(centre), cr = RankOf(centre);
    for (int f = std::max(0, cf - radius); f <= std::min(7, cf + radius); ++f)
        for (int r = std::max(0, cr - radius); r <= std::min(7, cr + radius); ++r)
            fn(FieldOf(f, r));
}

// Lifts the figure off the field with its count and list entry; its end puts every byte back,
// the order of the white figure lists included (a figure put back by PlaceFigure would go to
// the end of its list).
class TLiftedFigure {
public:
    TLiftedFigure(TChessboard& board, uint8_t field) : m_Restore(board) { board.LiftFigure(field); }

private:
    TPositionRestore m_Restore;
};

// The fields of a white figure list that may be read: at most the two slots, each on the board.
template <class TFn>
void ForEachListedFigure(const uint8_t* list, uint8_t count, TFn&& fn)
{
    for (int i = 0; i < count && i < 2; ++i)
        if (list[i] < 64)
            fn(list[i]);
}

// A white pawn queens soon: with White to move a 7th-rank pawn promotes at once (in check the
// capture of the checker also when the other pawn of the pair covers the field), else the
// checks of CanWhitePromoteSafely; with Black to move that test after every Black move.
inline bool CanWhitePromoteSoon(TChessboard& board)
{
    return (board.IsWhiteToMove() && board.CanWhitePromoteAtOnce()) || board.CanWhitePromoteSafely();
}

inline bool IsSliderCode(uint8_t code) { return (code & (FIGURE_BISHOP | FIGURE_ROOK)) != 0 && (code & FIGURE_KNIGHT) == 0; }

// The ply-3 screen of a White move W made from `before` onto `after`: a check, a capture that
// opens or aims a line at the black king, or a queen promotion Black cannot take.
inline bool PassesForcingScreen(const TChessboard& before, const TChessboard& after, const TMove& w)
{
    if (after.m_cBlackKingCheck != -1)
        return true;
    const uint8_t to = w.m_cTo;
    if (BlackFigureTakenByWhiteMove(before, w)) {
        if (after.IsFieldBetweenBlackKingAndWhiteSlider(to))
            return true;
        if (IsSliderCode(after.m_cFields[to]) && after.DoesWhiteSliderPinBlackFigure(to))
            return true;
    }
    if ((w.m_cPromotion & FIGURE_TYPE_MASK) != FIGURE_QUEEN)
        return false;
    TChessboard& a = const_cast<TChessboard&>(after);
    if (KingDistance(to, a.BlackKingField()) <= 1) {
        TFieldRestore lifted(a, static_cast<uint8_t>(a.BlackKingField()), 0);
        if (!a.IsFieldAttackedByWhiteByScan(FileOf(to), RankOf(to)))
            return false;
    }
    uint8_t attacker;
    return !a.FindBlackAttackerOfField(FileOf(to), RankOf(to), &attacker);
}

// The probes a block runs write context words of their own and leave some of them behind: the
// captured-figure records of their trial captures beyond the line's slots, the start board of
// an outermost quicker-mate search and the board of an outermost reply filter. The block puts
// them back so that it leaves the context as it found it.
class TProbeTraceKeep {
public:
    explicit TProbeTraceKeep(TAnalysisContext& context)
        : m_rContext(context), m_pQuickerMateRoot(context.m_Control.m_pQuickerMateRoot),
          m_shQuickerMateRootPlies(context.m_Control.m_shQuickerMateRootPlies), m_pFilterDefencesBoard(context.m_Evaluation.m_pFilterDefencesBoard)
    {
        std::memcpy(m_cFigures, context.m_Heuristics.m_cCapturedFigures, sizeof m_cFigures);
        std::memcpy(m_cFields, context.m_Heuristics.m_cCaptureFields, sizeof m_cFields);
    }
    ~TProbeTraceKeep()
    {
        std::memcpy(m_rContext.m_Heuristics.m_cCapturedFigures, m_cFigures, sizeof m_cFigures);
        std::memcpy(m_rContext.m_Heuristics.m_cCaptureFields, m_cFields, sizeof m_cFields);
        m_rContext.m_Control.m_pQuickerMateRoot = m_pQuickerMateRoot;
        m_rContext.m_Control.m_shQuickerMateRootPlies = m_shQuickerMateRootPlies;
        m_rContext.m_Evaluation.m_pFilterDefencesBoard = m_pFilterDefencesBoard;
    }
    TProbeTraceKeep(const TProbeTraceKeep&) = delete;
    TProbeTraceKeep& operator=(const TProbeTraceKeep&) = delete;

private:
    TAnalysisContext& m_rContext;
    TChessboard* m_pQuickerMateRoot;
    uint16_t m_shQuickerMateRootPlies;
    TChessboard* m_pFilterDefencesBoard;
    uint8_t m_cFigures[2][3];
    uint8_t m_cFields[2][3];
};

// White mates within three plies by a checking first move; its trial captures leave records
// in the context's free capture slots.
inline bool HasMateInTwoByChecksWithinThreePlies(TChessboard& b)
{
    const TProbeTraceKeep keep(*b.m_pAnalysisContext);
    return ProbeMateWithinPlies(b, 3, [](TChessboard& c) { return c.HasWhiteMateInTwoByChecks(); });
}

// The open king's two rings with enough free fields (more than four of the first, twelve of the
// second), from the fields that neither White attacks nor a black man holds with the king lifted.
bool AreOpenKingRingsFree(int king, uint64_t open);

} // namespace probes
