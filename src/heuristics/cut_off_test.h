// The cut-off test of the heuristic passes: after a Black reply, is the line doubtful under the
// special heuristics active at the node? IsMateDoubtfulByHeuristics (declared with the board) is
// the plain instance; the move-logging searches get the one with bLogMoves set.
#pragma once

#include "board/chessboard.h"
#include "board/field_words.h"
#include "board/special_heuristic_bits.h"

#include <cstdint>

// 0 allowed, 1 doubtful, 2 mate impossible, -1 allowed through a tolerated exception. The node
// (White to move) and the context's nesting counter are as they were afterwards; the move, when
// given, may get marks in its flag bits.
template <bool bLogMoves>
int8_t RunCutOffTest(TChessboard* node, TMove* move);

// The bits of the rule blocks, and of the blocks whose first test hands on at once after a reply
// that gives no check with no black promotion in the line.
constexpr uint32_t CUT_OFF_BLOCK_BITS =
    SH_SAVEQUEENROOK | SH_DONTLETFIGUREUNBLOCK | SH_DONTLETPROMOTEDQUEENMOVE | SH_DONTLETPROMOTEDFIGUREMOVE | SH_KEYLINE |
    SH_KEYDIAGONAL | SH_DONTLETBLACKQUEENCHECKTWICE | SH_DONTLOSEANYFIGURES | SH_AREKINGSNEAR | SH_KEEPKINGNEARCORNER |
    SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED | SH_CAPTUREKNIGHT | SH_KEYWHITEFIGURE |
    SH_ZUGZWANGTRIANGLES | SH_REDUCTIONTOGLOBREGPOS | SH_DONTLEAVEMAINDIAGONAL | SH_SEASNAKE | SH_SWEEPINGWHITEROOK;
constexpr uint32_t CUT_OFF_QUIET_REPLY_BLOCK_BITS =
    SH_DONTLETPROMOTEDQUEENMOVE | SH_DONTLETPROMOTEDFIGUREMOVE | SH_DONTLETBLACKQUEENCHECKTWICE;

namespace closing_material {

// White's queens, rooks, bishops and knights are the even bytes of the first count word: one
// mask holds all four, and the lone rook and the lone queen are two values of it.
static_assert(COUNT_WHITE_QUEENS == 0 && COUNT_WHITE_ROOKS == 2 && COUNT_WHITE_BISHOPS == 4 && COUNT_WHITE_KNIGHTS == 6);
constexpr uint64_t LONE_QUEEN = 1, LONE_ROOK = uint64_t(1) << 16, QUEENS_AND_ROOKS = 0x00FF00FF;

inline uint64_t WhiteFigureCounts(const uint8_t* n) { return FieldWord(n, 0) & 0x00FF00FF00FF00FFull; }

} // namespace closing_material

// The test's answer for the replies to one node (Black to move), planned once: where no rule of
// the node's set asks a reply that gives no check and the closing material tests let the node's
// White figures pass, every reply whose board keeps the set and the figure counts, gives no
// check and has no black promotion in the line is allowed (0), with node, move and context left
// as the test leaves them. The reply filter asks the plan instead of running the test for each.
struct TQuietCutOffReplies {
    uint32_t m_nSet = 0;
    uint64_t m_nCounts = ~uint64_t{0}; // no board has these counts: the plan covers no reply

    bool CoversAny() const { return m_nCounts != ~uint64_t{0}; }
    bool Covers(const TChessboard& after) const
    {
        return FieldWord(after.m_cFigureCounts, 0) == m_nCounts && after.m_nSpecialHeuristics == m_nSet &&
               after.m_cWhiteKingCheck < 0 && (after.m_shState & STATE_BLACK_PROMOTIONS) == 0;
    }
};

// The plan for the node's replies, whose boards have a ply less.
inline TQuietCutOffReplies PlanQuietCutOffReplies(const TChessboard& node)
{
    TQuietCutOffReplies plan;
    const uint32_t set = node.m_nSpecialHeuristics;
    const uint8_t* n = node.m_cFigureCounts;
    const int plies = node.m_shPliesLeft - 1;
    // The three-moves rule asks the board past its material and depth tests.
    if (plies < 0 || ((set & SH_3MOVESTOMATE) && n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] <= 1 && plies < 15))
        return plan;
    // With plies left the blocks and the closing material tests follow: these let a queen or a
    // rook beside other White figures pass. The lone queen's answer reads the pawns, which a
    // reply may take: it is left to the test.
    using namespace closing_material;
    const uint64_t figures = WhiteFigureCounts(n);
    if (plies > 0 && ((set & CUT_OFF_BLOCK_BITS & ~CUT_OFF_QUIET_REPLY_BLOCK_BITS) != 0 || (figures & QUEENS_AND_ROOKS) == 0 ||
                      figures == LONE_ROOK || figures == LONE_QUEEN))
        return plan;
    plan.m_nSet = set;
    plan.m_nCounts = FieldWord(n, 0);
    return plan;
}
