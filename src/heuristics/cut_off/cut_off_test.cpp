// The frame of the cut-off test: the nesting counter, the verdict that holds for every set
// (White checkmated by the reply), the rule blocks of the active bits in their fixed order and
// the closing material tests.
#include "heuristics/cut_off_test.h"

#include "board/special_heuristic_bits.h"
#include "heuristics/cut_off_rules.h"

#include <array>
#include <bit>
#include <iterator>

namespace {

// Raises the context's nesting counter for the test's lifetime: every exit lowers it again.
class TNestingGuard {
public:
    explicit TNestingGuard(uint8_t& counter) : m_rCounter(counter) { ++m_rCounter; }
    ~TNestingGuard() { --m_rCounter; }
    TNestingGuard(const TNestingGuard&) = delete;
    TNestingGuard& operator=(const TNestingGuard&) = delete;

private:
    uint8_t& m_rCounter;
};

// The save-queen/rook and kings-near blocks' places in the frame's list.
constexpr uint32_t SAVE_QUEEN_OR_ROOK_BLOCK = 1u << 0, KINGS_NEAR_BLOCK = 1u << 8;

// pending without those of the two blocks whose first test hands on at once: out of line, so
// that the sets without either pay no registers for them. A block's place in pending comes
// from its bit in the node's set: the tests need not ask the bit again.
[[gnu::noinline]] uint32_t LeaveOutQuietSaveQueenOrKingsNear(const TChessboard& b, const TAnalysisContext& c, uint32_t pending)
{
    if ((pending & SAVE_QUEEN_OR_ROOK_BLOCK) && IsSaveQueenOrRookQuiet<true>(b, c))
        pending &= ~SAVE_QUEEN_OR_ROOK_BLOCK;
    if ((pending & KINGS_NEAR_BLOCK) && AreKingsNearQuiet<true>(b, c))
        pending &= ~KINGS_NEAR_BLOCK;
    return pending;
}

} // namespace

// The body of Run, in line in the test's entry as well: the search asks it for every reply.
template <bool bLogMoves>
template <bool bShortcuts>
[[gnu::always_inline]] inline int8_t TCutOffTest<bLogMoves>::RunInLine()
{
    TChessboard& b = m_Node;
    const uint32_t set = b.m_nSpecialHeuristics;
    if ((set & SH_3MOVESTOMATE) && ThreeMovesToMate() == RULE_DOUBTFUL)
        return Doubtful(SH_3MOVESTOMATE);
    // White checkmated by the reply: doubtful whatever the set.
    if (b.m_cWhiteKingCheck >= 0 && !b.HasWhiteKingFlightFieldByDirections() && !b.CanWhiteParryCheckWithoutKingMove())
        return CUT_OFF_DOUBTFUL;
    // No ply left: neither the blocks nor the closing tests look at the node.
    if (b.m_shPliesLeft == 0)
        return m_bTolerated ? CUT_OFF_TOLERATED : CUT_OFF_ALLOWED;
    if (set != 0) {
        // Each block decides (cut or accept for good) or hands on; a block may switch bits of
        // the node for its own probes, and the blocks after it follow the bits it leaves.
        using TBlock = int8_t (TCutOffTest::*)();
        // m_nReason: what the moves log names as the cause of the cut (both reduction bits
        // count as the reduction). The copy with shortcuts has asked the first tests of the
        // blocks with a part in full (quiet below) before the walk reaches them, and calls
        // that part.
        constexpr auto inFull = [](TBlock block, TBlock part) { return bShortcuts ? part : block; };
        static constexpr struct {
            uint32_t m_nBits;
            TBlock m_pBlock;
            uint32_t m_nReason = m_nBits;
        } blocks[] = {
            {SH_SAVEQUEENROOK, inFull(&TCutOffTest::SaveQueenOrRook, &TCutOffTest::SaveQueenOrRookInFull)},
            {SH_DONTLETFIGUREUNBLOCK, &TCutOffTest::BlockedFigures},
            {SH_DONTLETPROMOTEDQUEENMOVE, &TCutOffTest::PromotedQueenMoves},
            {SH_DONTLETPROMOTEDFIGUREMOVE, &TCutOffTest::PromotedFigureMoves},
            {SH_KEYLINE, &TCutOffTest::KeyLine},
            {SH_KEYDIAGONAL, &TCutOffTest::KeyDiagonal},
            {SH_DONTLETBLACKQUEENCHECKTWICE, &TCutOffTest::BlackQueenChecksTwice},
            {SH_DONTLOSEANYFIGURES, &TCutOffTest::LostWhiteFigure},
            {SH_AREKINGSNEAR, inFull(&TCutOffTest::KingsNear, &TCutOffTest::KingsNearInFull)},
            {SH_KEEPKINGNEARCORNER, &TCutOffTest::KingNearCorner},
            {SH_KEEPKINGONTHEEDGE, inFull(&TCutOffTest::KingOnTheEdge, &TCutOffTest::KingOnTheEdgeInFull)},
            {SH_KEEPKINGWITHINEXTEDGE, &TCutOffTest::KingWithinExtendedEdge},
            {SH_ASSERTBLACKKINGSURROUNDED, inFull(&TCutOffTest::BlackKingSurrounded, &TCutOffTest::BlackKingSurroundedInFull)},
            {SH_CAPTUREKNIGHT, &TCutOffTest::KnightCapture},
            {SH_KEYWHITEFIGURE, &TCutOffTest::KeyWhiteFigure},
            {SH_ZUGZWANGTRIANGLES | SH_REDUCTIONTOGLOBREGPOS, &TCutOffTest::ZugzwangTrianglesOrReduction,
             SH_REDUCTIONTOGLOBREGPOS},
            {SH_DONTLEAVEMAINDIAGONAL, &TCutOffTest::MainDiagonal},
            {SH_SEASNAKE, &TCutOffTest::SeaSnake},
            {SH_SWEEPINGWHITEROOK, &TCutOffTest::SweepingWhiteRook},
        };
        // The blocks each bit belongs to: the node's bits name the blocks to run, so a
        // block whose bits are off costs no step of the walk. A table for each byte of the
        // bits looks them up four at a time.
        static_assert(blocks[0].m_nBits == SH_SAVEQUEENROOK && blocks[8].m_nBits == SH_AREKINGSNEAR);
        static_assert([] {
            uint32_t bits = 0;
            for (const auto& block : blocks)
                bits |= block.m_nBits;
            return bits;
        }() == CUT_OFF_BLOCK_BITS, "the replies' plan knows every block");
        constexpr size_t COUNT = std::size(blocks);
        static_assert(COUNT <= 32);
        static constexpr auto blocksOfByte = [] {
            std::array<std::array<uint32_t, 256>, 4> table{};
            for (size_t i = 0; i < COUNT; ++i)
                for (int bit = 0; bit < 32; ++bit)
                    if (blocks[i].m_nBits & (1u << bit))
                        for (unsigned value = 0; value < 256; ++value)
                            if (value & (1u << (bit % 8)))
                                table[bit / 8][value] |= 1u << i;
            return table;
        }();
        static constexpr auto blocksOf = [](uint32_t bits) {
            return blocksOfByte[0][bits & 0xFF] | blocksOfByte[1][(bits >> 8) & 0xFF] | blocksOfByte[2][(bits >> 16) & 0xFF] |
                   blocksOfByte[3][bits >> 24];
        };
        // Blocks whose own first test fails on this node hand on at once: their calls are left
        // out. The words those tests read are the same for every block of the walk.
        static constexpr auto silentOf = [](const TChessboard& b) __attribute__((always_inline)) {
            uint32_t silent = 0;
            if (!(b.m_shState & STATE_BLACK_PROMOTIONS) || !b.m_pPrevious)
                silent |= blocksOf(SH_DONTLETPROMOTEDQUEENMOVE | SH_DONTLETPROMOTEDFIGUREMOVE);
            // The queen-check block looks only at a check by the black queen just moved, and most
            // checking replies are of other men: the copy with shortcuts leaves it out for them.
            const auto isQueenReply = [&] { return b.m_LastMove.m_cTo < 64 && b.m_cFields[b.m_LastMove.m_cTo] == BLACK_QUEEN; };
            if (b.m_cWhiteKingCheck < 0 || (bShortcuts && !isQueenReply()))
                silent |= blocksOf(SH_DONTLETBLACKQUEENCHECKTWICE);
            return silent;
        };
        // Most sets have none of those blocks: their nodes skip the tests.
        constexpr uint32_t SILENCEABLE = blocksOf(SH_DONTLETPROMOTEDQUEENMOVE | SH_DONTLETPROMOTEDFIGUREMOVE |
                                                  SH_DONTLETBLACKQUEENCHECKTWICE);
        // The same for the blocks of pending whose first test hands on at once; those tests read
        // the bits too, so they are asked again where the bits switch. The edge block's is the
        // one most sets ask, and in line; the surrounded king's too, which most of its nodes
        // end at and which then need no walk.
        static constexpr auto quiet = [](const TChessboard& b, const TAnalysisContext& c,
                                         uint32_t pending) __attribute__((always_inline)) {
            if constexpr (!bShortcuts)
                return pending;
            constexpr uint32_t EDGE = blocksOf(SH_KEEPKINGONTHEEDGE), SURROUNDED = blocksOf(SH_ASSERTBLACKKINGSURROUNDED);
            if (pending & (SAVE_QUEEN_OR_ROOK_BLOCK | KINGS_NEAR_BLOCK))
                pending = LeaveOutQuietSaveQueenOrKingsNear(b, c, pending);
            if ((pending & EDGE) && IsKingOnTheEdgeQuiet(b, c))
                pending &= ~EDGE;
            if ((pending & SURROUNDED) && IsBlackKingSurroundedQuiet(b, c))
                pending &= ~SURROUNDED;
            return pending;
        };
        // The bits stay the same over long runs of nodes: the blocks of the last ones asked
        // are kept (each thread its own).
        static thread_local uint32_t s_nBitsSeen = 0, s_nBlocksSeen = 0;
        // The set read at the start: the tests before leave the node as they found it.
        uint32_t bits = set;
        if (bits != s_nBitsSeen) {
            s_nBitsSeen = bits;
            s_nBlocksSeen = blocksOf(bits);
        }
        // Most nodes of many sets have no block left: they pay the one test.
        uint32_t pending = s_nBlocksSeen;
        if (pending & SILENCEABLE)
            pending &= ~silentOf(b);
        if (pending != 0)
            pending = quiet(b, m_Context, pending);
        // The walk, out of line and with no captures: the nodes with no block left then save
        // no registers and store nothing for it. CUT_OFF_DOUBTFUL for a cut, RULE_ACCEPT for a
        // line let pass, RULE_GO_ON when every block handed on.
        static constexpr auto walk = [](TCutOffTest& test, uint32_t pending, uint32_t bits) __attribute__((noinline)) -> int8_t {
            const TChessboard& b = test.m_Node;
            while (pending != 0) {
                const int i = std::countr_zero(pending);
                pending &= pending - 1;
                const auto& block = blocks[i];
                const int8_t r = (test.*block.m_pBlock)();
                if (r == RULE_DOUBTFUL)
                    return test.Doubtful(block.m_nReason);
                if (r == RULE_ACCEPT)
                    return RULE_ACCEPT;
                // A block that switched bits: the later blocks follow the node's bits now.
                if (b.m_nSpecialHeuristics != bits) {
                    bits = b.m_nSpecialHeuristics;
                    pending = quiet(b, test.m_Context, blocksOf(bits) & ~((2u << i) - 1) & ~silentOf(b));
                }
            }
            return RULE_GO_ON;
        };
        if (pending != 0) {
            const int8_t r = walk(*this, pending, bits);
            if (r == RULE_ACCEPT)
                return CUT_OFF_ALLOWED;
            if (r != RULE_GO_ON)
                return r;
        }
    }
    // The tail runs for every set: the closing material tests, their first answer on the node
    // the frame holds.
    if (!AreClosingMaterialTestsQuiet(b)) {
        const int8_t r = ClosingMaterialTestsInFull();
        if (r != CUT_OFF_ALLOWED)
            return r;
    }
    return m_bTolerated ? CUT_OFF_TOLERATED : CUT_OFF_ALLOWED;
}

template <bool bLogMoves>
template <bool bShortcuts>
int8_t TCutOffTest<bLogMoves>::Run()
{
    return RunInLine<bShortcuts>();
}

template <bool bLogMoves>
int8_t RunCutOffTest(TChessboard* node, TMove* move)
{
    if (!node || !node->m_pAnalysisContext)
        return CUT_OFF_ALLOWED;
    // The test first: the guard then raises the counter of the context it has read, and the
    // context is not read again past the counter's store.
    TCutOffTest<bLogMoves> test(*node, move);
    TNestingGuard nesting(test.m_Context.m_Control.m_cHeuristicTestNesting);
    return test.RunInLine();
}

template int8_t TCutOffTest<false>::Run<true>();
template int8_t TCutOffTest<false>::Run<false>();
template int8_t TCutOffTest<true>::Run<true>();
template int8_t TCutOffTest<true>::Run<false>();
template int8_t RunCutOffTest<false>(TChessboard*, TMove*);
template int8_t RunCutOffTest<true>(TChessboard*, TMove*);

int8_t IsMateDoubtfulByHeuristics(TChessboard* node, TMove* move) { return RunCutOffTest<false>(node, move); }
