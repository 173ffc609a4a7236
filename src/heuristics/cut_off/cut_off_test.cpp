// The frame of the cut-off test: the nesting counter, the verdict that holds for every set
// (White checkmated by the reply), the rule blocks of the active bits in their fixed order and
// the closing material tests.
#include "heuristics/cut_off_test.h"

#include "board/special_heuristic_bits.h"
#include "heuristics/cut_off_rules.h"

#include <array>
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

} // namespace

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::Run()
{
    TChessboard& b = m_Node;
    const uint32_t set = b.m_nSpecialHeuristics;
    if ((set & SH_3MOVESTOMATE) && ThreeMovesToMate() == RULE_DOUBTFUL)
        return Doubtful(SH_3MOVESTOMATE);
    // White checkmated by the reply: doubtful whatever the set.
    if (b.m_cWhiteKingCheck >= 0 && !b.HasWhiteKingFlightFieldByDirections() && !b.CanWhiteParryCheckWithoutKingMove())
        return CUT_OFF_DOUBTFUL;
    if (set != 0 && b.m_shPliesLeft != 0) {
        // Each block decides (cut or accept for good) or hands on; the bit is read anew before
        // each block, since a block may switch bits of the node for its own probes.
        using TBlock = int8_t (TCutOffTest::*)();
        // m_nReason: what the moves log names as the cause of the cut (both reduction bits
        // count as the reduction).
        static constexpr struct {
            uint32_t m_nBits;
            TBlock m_pBlock;
            uint32_t m_nReason = m_nBits;
        } blocks[] = {
            {SH_SAVEQUEENROOK, &TCutOffTest::SaveQueenOrRook},
            {SH_DONTLETFIGUREUNBLOCK, &TCutOffTest::BlockedFigures},
            {SH_DONTLETPROMOTEDQUEENMOVE, &TCutOffTest::PromotedQueenMoves},
            {SH_DONTLETPROMOTEDFIGUREMOVE, &TCutOffTest::PromotedFigureMoves},
            {SH_KEYLINE, &TCutOffTest::KeyLine},
            {SH_KEYDIAGONAL, &TCutOffTest::KeyDiagonal},
            {SH_DONTLETBLACKQUEENCHECKTWICE, &TCutOffTest::BlackQueenChecksTwice},
            {SH_DONTLOSEANYFIGURES, &TCutOffTest::LostWhiteFigure},
            {SH_AREKINGSNEAR, &TCutOffTest::KingsNear},
            {SH_KEEPKINGNEARCORNER, &TCutOffTest::KingNearCorner},
            {SH_KEEPKINGONTHEEDGE, &TCutOffTest::KingOnTheEdge},
            {SH_KEEPKINGWITHINEXTEDGE, &TCutOffTest::KingWithinExtendedEdge},
            {SH_ASSERTBLACKKINGSURROUNDED, &TCutOffTest::BlackKingSurrounded},
            {SH_CAPTUREKNIGHT, &TCutOffTest::KnightCapture},
            {SH_KEYWHITEFIGURE, &TCutOffTest::KeyWhiteFigure},
            {SH_ZUGZWANGTRIANGLES | SH_REDUCTIONTOGLOBREGPOS, &TCutOffTest::ZugzwangTrianglesOrReduction,
             SH_REDUCTIONTOGLOBREGPOS},
            {SH_DONTLEAVEMAINDIAGONAL, &TCutOffTest::MainDiagonal},
            {SH_SEASNAKE, &TCutOffTest::SeaSnake},
            {SH_SWEEPINGWHITEROOK, &TCutOffTest::SweepingWhiteRook},
        };
        // The bits of each block and of all after it: once the node holds none of them the
        // rest of the table has nothing to run (only a running block switches bits).
        constexpr size_t COUNT = std::size(blocks);
        static constexpr auto laterBits = [] {
            std::array<uint32_t, COUNT> bits{};
            uint32_t later = 0;
            for (size_t i = COUNT; i-- > 0;)
                bits[i] = later |= blocks[i].m_nBits;
            return bits;
        }();
        for (size_t i = 0; i < COUNT && (b.m_nSpecialHeuristics & laterBits[i]); ++i) {
            const auto& block = blocks[i];
            if (!(b.m_nSpecialHeuristics & block.m_nBits))
                continue;
            const int8_t r = (this->*block.m_pBlock)();
            if (r == RULE_DOUBTFUL)
                return Doubtful(block.m_nReason);
            if (r == RULE_ACCEPT)
                return CUT_OFF_ALLOWED;
        }
    }
    // The tail runs for every set.
    if (b.m_shPliesLeft != 0) {
        const int8_t r = ClosingMaterialTests();
        if (r != CUT_OFF_ALLOWED)
            return r;
    }
    return m_bTolerated ? CUT_OFF_TOLERATED : CUT_OFF_ALLOWED;
}

template <bool bLogMoves>
int8_t RunCutOffTest(TChessboard* node, TMove* move)
{
    if (!node || !node->m_pAnalysisContext)
        return CUT_OFF_ALLOWED;
    TNestingGuard nesting(node->m_pAnalysisContext->m_cHeuristicTestNesting);
    TCutOffTest<bLogMoves> test(*node, move);
    return test.Run();
}

VELMORA_CUT_OFF_RULE_INSTANCES(Run)
template int8_t RunCutOffTest<false>(TChessboard*, TMove*);
template int8_t RunCutOffTest<true>(TChessboard*, TMove*);

int8_t IsMateDoubtfulByHeuristics(TChessboard* node, TMove* move) { return RunCutOffTest<false>(node, move); }
