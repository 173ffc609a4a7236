// The rule blocks of the cut-off test, one member each, tried by the frame in a fixed order.
// A block runs only when its bit is set; it answers RULE_GO_ON to hand on to the next block,
// RULE_DOUBTFUL to cut the line, or RULE_ACCEPT to let the line pass whatever later blocks would
// say. Every block leaves the node and the context words it reads as it found them.
#pragma once

#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/field_words.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "heuristics/cut_off_test.h"
#include "heuristics/probes/probes_internal.h"

#include <cstdint>

constexpr int8_t RULE_GO_ON = 0;
constexpr int8_t RULE_DOUBTFUL = 1;
constexpr int8_t RULE_ACCEPT = 3;

// The final answers of the test.
constexpr int8_t CUT_OFF_ALLOWED = 0;
constexpr int8_t CUT_OFF_DOUBTFUL = 1;
constexpr int8_t CUT_OFF_MATE_IMPOSSIBLE = 2;
constexpr int8_t CUT_OFF_TOLERATED = -1;

// One run of the test on a node after a Black reply (White to move). bLogMoves picks the
// instance of the move-logging searches, which also records why a line was cut.
template <bool bLogMoves>
class TCutOffTest {
public:
    TCutOffTest(TChessboard& node, TMove* move) : m_Node(node), m_pMove(move), m_Context(*node.m_pAnalysisContext) {}

    // The whole test: the verdict for every set, then the blocks of the active bits, then the
    // closing material tests. bShortcuts: blocks whose first test hands on at once are left out
    // of the walk (the copy without is the frame's plain path).
    template <bool bShortcuts = true>
    int8_t Run();
    // The same, for the test's own entry (defined with the frame).
    template <bool bShortcuts = true>
    int8_t RunInLine();

    // The rule blocks in the frame's order.
    int8_t ThreeMovesToMate();            // SH_3MOVESTOMATE
    int8_t SaveQueenOrRook();             // SH_SAVEQUEEN/ROOK
    int8_t BlockedFigures();              // SH_DONTLETFIGUREUNBLOCK; may tolerate a loose figure
    int8_t PromotedQueenMoves();          // SH_DONTLETPROMOTEDQUEENMOVE
    int8_t PromotedFigureMoves();         // SH_DONTLETPROMOTEDFIGUREMOVE
    int8_t KeyLine();                     // SH_KEYLINE
    int8_t KeyDiagonal();                 // SH_KEYDIAGONAL
    int8_t BlackQueenChecksTwice();       // SH_DONTLETBLACKQUEENCHECKTWICE
    int8_t LostWhiteFigure();             // SH_DONTLOSEANYFIGURES
    int8_t KingsNear();                   // SH_AREKINGSNEAR
    int8_t KingNearCorner();              // SH_KEEPKINGNEARCORNER
    int8_t KingOnTheEdge();               // SH_KEEPKINGONTHEEDGE
    int8_t KingWithinExtendedEdge();      // SH_KEEPKINGWITHINEXTEDGE
    int8_t BlackKingSurrounded();         // SH_ASSERTBLACKKINGSURROUNDED
    int8_t KnightCapture();               // SH_CAPTUREKNIGHT
    int8_t KeyWhiteFigure();              // SH_KEYWHITEFIGURE
    int8_t ZugzwangTrianglesOrReduction(); // SH_ZUGZWANGTRIANGLES or SH_REDUCTIONTOGLOBREGPOS
    int8_t MainDiagonal();                // SH_DONTLEAVEMAINDIAGONAL
    int8_t SeaSnake();                    // SH_SEASNAKE
    int8_t SweepingWhiteRook();           // SH_SWEEPINGWHITEROOK
    // The closing material tests (plies left above 0): CUT_OFF_MATE_IMPOSSIBLE, CUT_OFF_DOUBTFUL
    // or CUT_OFF_ALLOWED.
    int8_t ClosingMaterialTests();
    // The same without the answer the figure counts give first, and only with plies left (the
    // frame has answered a node with none before); out of line, so that the common early
    // answer saves no registers. bShortcuts: minor figures with pawns are let
    // through before the tests of every other material when none of theirs applies (the copy
    // without is the tests' plain path).
    template <bool bShortcuts = true>
    [[gnu::noinline]] int8_t ClosingMaterialTestsInFull();

    // KingOnTheEdge, SaveQueenOrRook, KingsNear and BlackKingSurrounded past the answers their
    // common cases give first: the blocks are asked for most replies, and their first tests
    // then save no registers. The frame's copy with shortcuts asks those tests itself and
    // walks straight to these.
    [[gnu::noinline]] int8_t KingOnTheEdgeInFull();
    [[gnu::noinline]] int8_t SaveQueenOrRookInFull();
    [[gnu::noinline]] int8_t KingsNearInFull();
    [[gnu::noinline]] int8_t BlackKingSurroundedInFull();

    // A doubtful exit of the test; the logging instance records the reason for the moves log
    // (a special-heuristic bit, or a negative code of a closing material test).
    int8_t Doubtful(int32_t reason, int8_t result = CUT_OFF_DOUBTFUL)
    {
        if constexpr (bLogMoves)
            m_Context.m_Control.m_nDoubtfulReason = reason;
        return result;
    }

    TChessboard& m_Node;
    TMove* m_pMove;              // the reply to mark, or null
    TAnalysisContext& m_Context;
    bool m_bTolerated = false;   // a blocked figure got loose through a tolerated exception
};

namespace closing_material {

// At most one rook and no other white figure: the lone rook's tests. One word test in place of
// four counts.
inline bool IsLoneRookOrNoFigure(const uint8_t* n) { return (WhiteFigureCounts(n) & ~LONE_ROOK) == 0; }

} // namespace closing_material

// The closing material tests' first answer (plies left above 0), from the figure counts: a rook
// or a queen beside other white men, where no test applies but the lone rook's and the lone
// queen's (with no pawn, against a black queen), lets the line go on. The frame asks it of its
// own node, the tests in full only where it does not answer.
inline bool AreClosingMaterialTestsQuiet(const TChessboard& b)
{
    using namespace closing_material;
    const uint8_t* n = b.m_cFigureCounts;
    const uint64_t figures = WhiteFigureCounts(n);
    return (figures & QUEENS_AND_ROOKS) != 0 && figures != LONE_ROOK &&
           !(figures == LONE_QUEEN && n[COUNT_WHITE_PAWNS] == 0 && n[COUNT_BLACK_QUEENS] != 0);
}

template <bool bLogMoves>
inline int8_t TCutOffTest<bLogMoves>::ClosingMaterialTests()
{
    return AreClosingMaterialTestsQuiet(m_Node) || m_Node.m_shPliesLeft == 0 ? CUT_OFF_ALLOWED : ClosingMaterialTestsInFull();
}

// The three-moves-to-mate rule on a node whose set has its bit and whose White has at most one
// queen or rook (qr) with fewer than 15 plies left: a copy for three moves left, where a rule
// of its own comes first, and one for the other nodes.
template <bool bThreeMovesLeft>
int8_t ThreeMovesToMateRule(TChessboard& b, const TAnalysisContext& c, int qr);

// The rule's probes past its first tests, out of line: most nodes end before them. m is White's
// moves left, e the black king's edge distance.
namespace three_moves_to_mate {
[[gnu::noinline]] bool IsEdgeKingOutOfReach(const TChessboard& b, int m);
// open: the fields neither White attacks nor a black man holds with the king lifted, where the
// copy for three moves left has them (bOpen).
[[gnu::noinline]] bool IsOpenKingOutOfReachBelowRoot(TChessboard& b, const TAnalysisContext& c, int m, int e, bool bOpen = false,
                                                     uint64_t open = 0);
[[gnu::noinline]] bool IsKingOutOfReachOfMajorAndMinor(const TChessboard& b, int m);
} // namespace three_moves_to_mate

// The rule's common part, past the copy for three moves left's own rule: weak material against
// an open or a far king (its material and depth tests are the caller's), or one major and one
// minor figure with at most four moves left. In line in the frame for the other nodes: most
// end at its first tests. bOpen, open as for IsOpenKingOutOfReachBelowRoot.
[[gnu::always_inline]] inline int8_t ThreeMovesToMateRuleB(TChessboard& b, const TAnalysisContext& c, int qr, bool bOpen = false,
                                                           uint64_t open = 0)
{
    using namespace three_moves_to_mate;
    const uint8_t* n = b.m_cFigureCounts;
    const int minors = n[COUNT_WHITE_KNIGHTS] + n[COUNT_WHITE_BISHOPS];
    // The edge distance and the moves left worked out past the tests that need neither.
    const auto edgeDistance = [&] { return (b.m_shState & STATE_EDGE_DISTANCE) >> STATE_EDGE_DISTANCE_SHIFT; };
    const auto movesLeft = [&] { return (b.m_shPliesLeft + 1) / 2; };
    if (minors != 0 && (qr != 0 || minors > 2)) {
        if (b.m_shPliesLeft >= 9 || minors != 1)
            return RULE_GO_ON;
        const int m = movesLeft();
        return m <= edgeDistance() && IsKingOutOfReachOfMajorAndMinor(b, m) ? RULE_DOUBTFUL : RULE_GO_ON;
    }
    const int e = edgeDistance();
    const int m = movesLeft();
    // Twelve free fields of the second ring need the whole ring on the board: the king on the
    // inner 4 x 4 fields.
    if (e != 0)
        return static_cast<unsigned>(b.m_cBlackKingFile - 2) <= 3 && static_cast<unsigned>(b.m_cBlackKingRank - 2) <= 3 &&
                       IsOpenKingOutOfReachBelowRoot(b, c, m, e, bOpen, open)
                   ? RULE_DOUBTFUL
                   : RULE_GO_ON;
    // The king on the edge needs P, the board before the outermost quicker-mate search's start
    // board, more than seven plies below the root.
    const TChessboard* p = c.m_Control.m_pQuickerMateRoot ? c.m_Control.m_pQuickerMateRoot->m_pPrevious : nullptr;
    return qr + minors <= 1 && (!p || p->m_shPliesLeft + 7 < p->m_shPliesAtRoot) && IsEdgeKingOutOfReach(b, m) ? RULE_DOUBTFUL
                                                                                                               : RULE_GO_ON;
}

// In line in the frame, which asks it for most replies: the copy for three moves left is called
// straight, the rest of the rule runs in line, and neither for the material or the depth both
// rules leave alone.
template <bool bLogMoves>
inline int8_t TCutOffTest<bLogMoves>::ThreeMovesToMate()
{
    TChessboard& b = m_Node;
    if (!(b.m_nSpecialHeuristics & SH_3MOVESTOMATE))
        return RULE_GO_ON;
    const int qr = b.m_cFigureCounts[COUNT_WHITE_QUEENS] + b.m_cFigureCounts[COUNT_WHITE_ROOKS];
    if (qr > 1 || b.m_shPliesLeft >= 15)
        return RULE_GO_ON;
    return b.m_shPliesLeft == 5 ? ThreeMovesToMateRule<true>(b, m_Context, qr) : ThreeMovesToMateRuleB(b, m_Context, qr);
}

// What the save-queen/rook block reads of the reply (save_queen_rules.cpp uses them past its
// first tests too).
namespace save_queen_rook {

inline uint8_t PlainCode(uint8_t code) { return static_cast<uint8_t>(code & ~FIGURE_BLOCKED); }

// What the reply took: the figure on its to-field one board earlier, 0 for nothing.
inline uint8_t CapturedByReply(const TChessboard& b)
{
    const TChessboard* before = b.m_pPrevious;
    const uint8_t to = b.m_LastMove.m_cTo;
    if (!before || to >= 64 || b.m_LastMove.m_cFrom == to)
        return 0;
    const uint8_t code = before->m_cFields[to];
    return (code & FIGURE_WHITE) ? PlainCode(code) : 0;
}

inline bool IsRookOrQueen(uint8_t code) { return (code & WHITE_ROOK) == WHITE_ROOK && (code & FIGURE_WHITE); }

inline bool HadWhiteQueen(const TChessboard& b) { return b.m_pPrevious->m_cFigureCounts[COUNT_WHITE_QUEENS] != 0; }

// The block's main test: White's last queen (or, with a queen before, its queen) is gone.
inline bool IsMajorFigureLost(const TChessboard& b, bool bHadQueen, uint8_t captured)
{
    const uint8_t* n = b.m_cFigureCounts;
    const bool bPending = (b.m_shState & STATE_DEFERRED_CHECK) != 0;
    return n[COUNT_WHITE_QUEENS] == 0 && (n[COUNT_WHITE_ROOKS] == 0 || bHadQueen) && (IsRookOrQueen(captured) || bPending);
}

} // namespace save_queen_rook

// The first tests of four blocks that most nodes meet and that then hand on at once. Each block
// asks its own; the frame asks them too, before the walk over the blocks, and leaves such a block
// out: they read nothing that an earlier block of the walk changes.

// The kings' distance from the files and ranks the board keeps: no field numbers to split.
inline int KingsDistanceByLines(const TChessboard& b)
{
    const int df = b.m_cWhiteKingFile - b.m_cBlackKingFile, dr = b.m_cWhiteKingRank - b.m_cBlackKingRank;
    const int af = df < 0 ? -df : df, ar = dr < 0 ? -dr : dr;
    return af > ar ? af : ar;
}

// SH_SAVEQUEENROOK: no capture, or no loss and no deferred check due. bBitKnown: the caller
// has the set's bit (the frame has it from the block's place in its list).
template <bool bBitKnown = false>
inline bool IsSaveQueenOrRookQuiet(const TChessboard& b, const TAnalysisContext& c)
{
    using namespace save_queen_rook;
    if ((!bBitKnown && !(b.m_nSpecialHeuristics & SH_SAVEQUEENROOK)) || !b.m_pPrevious)
        return true;
    if (!c.m_Heuristics.m_bSaveQueenDeferCheck)
        return CapturedByReply(b) == 0;
    // A white queen left is no loss: the reply's capture then need not be read.
    return !(b.m_shState & STATE_DEFERRED_CHECK_DUE) &&
           (b.m_cFigureCounts[COUNT_WHITE_QUEENS] != 0 || !IsMajorFigureLost(b, HadWhiteQueen(b), CapturedByReply(b)));
}

// SH_AREKINGSNEAR: right after a White promotion (the new figure may make up for the distance),
// with material the rule leaves alone, or with the kings near enough. bBitKnown as above.
template <bool bBitKnown = false>
inline bool AreKingsNearQuiet(const TChessboard& b, const TAnalysisContext& c)
{
    if (!bBitKnown && !(b.m_nSpecialHeuristics & SH_AREKINGSNEAR))
        return true;
    // Each answer alone hands on, in any order: the kings near enough, which most nodes meet,
    // first (before the block's promotion probe too, which it spares).
    if (KingsDistanceByLines(b) <= (b.m_shPliesLeft + 1) / 2 + 1 + c.m_Heuristics.m_shQuickerMateMovesCut)
        return true;
    if (b.m_pPrevious && (b.m_pPrevious->m_LastMove.m_cPromotion & FIGURE_TYPE_MASK))
        return true;
    // Two queens, or a queen beside a rook, bishop or knight: a queen and any other count
    // word than the lone queen's.
    const uint8_t* n = b.m_cFigureCounts;
    return n[COUNT_WHITE_QUEENS] != 0 && closing_material::WhiteFigureCounts(n) != closing_material::LONE_QUEEN;
}

// SH_KEEPKINGONTHEEDGE: the relaxed rule with the king on the edge.
inline bool IsKingOnTheEdgeQuiet(const TChessboard& b, const TAnalysisContext& c)
{
    const uint32_t set = b.m_nSpecialHeuristics;
    const bool bStrict = c.m_Heuristics.m_bDontLetBlackKingMove && !(b.m_shState & STATE_SEASNAKE_PENDULUM) &&
                         !((set & SH_FINDFORCEDMATE) && c.m_Heuristics.m_bFFMCustom);
    return !bStrict && (b.m_shState & STATE_EDGE_DISTANCE) == 0 && !(set & SH_SWEEPINGWHITEROOK) && !c.m_BlackMoves.m_bKeyWhiteFigureIsRook;
}

// SH_ASSERTBLACKKINGSURROUNDED: off for the custom forced-mate passes, or a king with so few
// fields not held by its own men that no count can cut (three, the strict variant two).
inline bool IsBlackKingSurroundedQuiet(const TChessboard& b, const TAnalysisContext& c)
{
    const uint32_t set = b.m_nSpecialHeuristics;
    if (!(set & SH_ASSERTBLACKKINGSURROUNDED) || ((set & SH_FINDFORCEDMATE) && c.m_Heuristics.m_bFFMCustom))
        return true;
    const int blackKing = b.BlackKingField();
    return static_cast<unsigned>(blackKing) < 64 &&
           KING_NEIGHBOURS[blackKing].m_cCount - probes::CountBlackNeighboursOfBlackKing(b) <=
               (c.m_Heuristics.m_bAssertBlackKingSurroundedStrict ? 2 : 3);
}

// Both instances of one member, for the file that defines it.
#define VELMORA_CUT_OFF_RULE_INSTANCES(member)          \
    template int8_t TCutOffTest<false>::member();       \
    template int8_t TCutOffTest<true>::member();
