// The blocked black figures of SH_DONTLETFIGUREUNBLOCK: the list set up from the context, the
// figures still blocked at a node, and the pawn moves that could let one out.
#include "analysis/analysis_guards.h"
#include "analysis/blocked/search_root_field.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"

#include <cstdlib>

// Builds the list of shut-in black figures and answers questions about it at later nodes. The list
// exists twice: the analysis context holds the shared fields with their keys, and each board holds
// eight slots of its own, which the setup fills from the context and then extends with candidates.
// Setup has to run before the counters and the slot lookup, since they read those slots, the
// shared count or both. The counters by kind start from root fields, find where the figure stands
// now and repeat its mobility test there, while the heavy figure count reads the board's slots
// directly. The pawn test works on a separate list of blockable fields and asks whether a pawn
// touching such a figure can move.
void TChessboard::SetBlockedFigures(uint8_t count, const uint8_t* fields)
{
    if (m_cPass >= 2 || !m_pAnalysisContext)
        return;
    TAnalysisContext& context = *m_pAnalysisContext;
    m_nSpecialHeuristics |= SH_DONTLETFIGUREUNBLOCK;
    context.m_Heuristics.m_cBlockedFigureCount = count < 8 ? count : 8;
    for (int i = 0; i < context.m_Heuristics.m_cBlockedFigureCount; ++i)
        context.m_Heuristics.m_cBlockedFigureFields[i] = fields[i];
    ApplyBlockedFigures();
}

// Can run at the root or at a deeper node. It rewrites this board's slots and the shared context
// together, so the list, the keys and the minor figure count describe the position of the latest
// call.
void TChessboard::ApplyBlockedFigures()
{
    if (!m_pAnalysisContext)
        return;
    TAnalysisContext& context = *m_pAnalysisContext;
    m_nSpecialHeuristics |= SH_DONTLETFIGUREUNBLOCK;
    const bool bRoot = m_shPliesLeft == m_shPliesAtRoot;
    if (context.m_Heuristics.m_cBlockedFigureCount > 8)
        context.m_Heuristics.m_cBlockedFigureCount = 8;
    // Old entries must go first: the duplicate test below and FindBlockedFigureIndex scan all
    // eight slots, not just the used ones.
    for (uint8_t& slot : m_cBlockedFigures)
        slot = NO_FIELD;
    int pawns = 0;
    context.m_Control.m_cBlockedMinorFigureCount = 0;
    // Tallies what stands on a listed field now. Fields of 64 and above are dropped before they
    // can index the board.
    auto count = [&](uint8_t field) {
        if (field >= 64)
            return;
        const uint8_t code = m_cFields[field];
        if (code == BLACK_KNIGHT || code == BLACK_BISHOP)
            ++context.m_Control.m_cBlockedMinorFigureCount;
        else if (IsBlackPawnFigure(code))
            ++pawns;
    };
    for (int i = 0; i < context.m_Heuristics.m_cBlockedFigureCount; ++i) {
        m_cBlockedFigures[i] = context.m_Heuristics.m_cBlockedFigureFields[i];
        count(context.m_Heuristics.m_cBlockedFigureFields[i]);
    }
    const TSmallFieldSet& candidates = context.m_Analysis.m_BlockedFigureCandidates;
    // The bound leaves room for one more entry: at a count of 7 the candidate takes index 7, the
    // count becomes 8 and the loop ends.
    for (int i = 0; i < candidates.m_cCount && context.m_Heuristics.m_cBlockedFigureCount <= 7; ++i) {
        const uint8_t field = candidates.m_cFields[i];
        bool bListed = false;
        for (uint8_t slot : m_cBlockedFigures)
            bListed |= slot == field;
        if (bListed)
            continue;
        const uint8_t n = context.m_Heuristics.m_cBlockedFigureCount++;
        context.m_Heuristics.m_cBlockedFigureFields[n] = field;
        // The key is the figure's field at the start of the line. At the root that is the field
        // itself; deeper down the moves are followed back.
        context.m_Heuristics.m_cBlockedFigureKeyFields[n] = bRoot ? field : GetSearchRootFieldOfFigure(*this, field);
        m_cBlockedFigures[n] = field;
        count(field);
    }
    context.m_Heuristics.m_bBlockedFiguresSetAtRoot = bRoot;
    context.m_Analysis.m_shBlockedFiguresPliesLeft = m_shPliesLeft;
    // The pawn flag describes the root position, so a call from a deeper node leaves it alone and
    // refreshes the keys of all listed figures instead, including those taken over from the
    // context.
    if (bRoot) {
        context.m_Analysis.m_bBlockedPawnAtRoot = pawns > 0;
    } else {
        for (int i = 0; i < context.m_Heuristics.m_cBlockedFigureCount; ++i)
            if (m_cBlockedFigures[i] < 64)
                context.m_Heuristics.m_cBlockedFigureKeyFields[i] = GetSearchRootFieldOfFigure(*this, m_cBlockedFigures[i]);
    }
    m_nHeuristicParams = ComputeHeuristicParams();
}

// Returns the first matching slot, or 0xFF, which callers must test before using it as an index.
// Asking for NO_FIELD would find an unused slot.
uint8_t TChessboard::FindBlockedFigureIndex(uint8_t field) const
{
    for (uint8_t i = 0; i < 8; ++i)
        if (m_cBlockedFigures[i] == field)
            return i;
    return 0xFF;
}

bool TChessboard::IsOnlyUnblockedBlackFigureRookNextToKing() const
{
    const uint8_t* n = m_cFigureCounts;
    const int blocked = m_pAnalysisContext ? m_pAnalysisContext->m_Heuristics.m_cBlockedFigureCount : 0;
    // Exactly one officer may be missing from the list. With two rooks, a bishop and a knight the
    // sum is 4, so the list must count 3; without a context it counts 0 and Black may have just
    // one officer.
    if (n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS] != blocked + 1)
        return false;
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = m_cFields[s];
        // Listed figures, blocked pawns and codes below the bishop's are passed over. Whatever
        // remains must be a rook touching its king, or the answer is false.
        if (!(code & FIGURE_BLACK) || code < BLACK_BISHOP || code == BLACK_BLOCKED_PAWN || FindBlockedFigureIndex(static_cast<uint8_t>(s)) != 0xFF)
            continue;
        if (code != BLACK_ROOK || KingDistance(s, BlackKingField()) > 1)
            return false;
    }
    return true;
}

// The kind is a template argument so that `if constexpr` compiles just the mobility test that fits
// it. The tests answer true for a figure that is still shut in, and that is what is counted.
template <uint8_t nCode>
uint8_t TChessboard::CountBlockedBlackFiguresOfKind()
{
    if (!m_pAnalysisContext)
        return 0;
    const TAnalysisContext& context = *m_pAnalysisContext;
    const uint8_t stored = nCode == BLACK_QUEEN    ? context.m_Analysis.m_cRootBlockedQueens
                           : nCode == BLACK_ROOK   ? context.m_Analysis.m_cRootBlockedRooks
                           : nCode == BLACK_BISHOP ? context.m_Analysis.m_cRootBlockedBishops
                                                   : context.m_Analysis.m_cRootBlockedKnights;
    // A kind with no blocked figure at the root stays at 0 for the whole search, which saves the
    // tests below.
    if (m_shPliesLeft == m_shPliesAtRoot || stored == 0)
        return stored;
    const TChessboard* root = context.m_Pass.m_pRootBoard;
    if (!root)
        return 0;
    uint8_t n = 0;
    const int count = context.m_Heuristics.m_cBlockedFigureCount < 8 ? context.m_Heuristics.m_cBlockedFigureCount : 8;
    for (int i = 0; i < count; ++i) {
        const uint8_t f = context.m_Heuristics.m_cBlockedFigureFields[i];
        // The kind is read from the root board because the list is matched against root fields; on
        // the current board another figure may stand there.
        if (f >= 64 || root->m_cFields[f] != nCode)
            continue;
        const uint8_t g = GetFieldOfRootFigureNow(f);
        if (g >= 64)
            continue;
        // The mobility tests take scratch lists and a step counter, empty at each call.
        TSmallFieldSet first, second;
        uint8_t counter = 0;
        const int8_t file = static_cast<int8_t>(FileOf(g)), rank = static_cast<int8_t>(RankOf(g));
        bool bBlocked;
        if constexpr (nCode == BLACK_QUEEN)
            bBlocked = TestBlackQueenMobility(file, rank, first, second);
        else if constexpr (nCode == BLACK_ROOK)
            bBlocked = TestBlackRookMobility(file, rank, counter, second);
        else if constexpr (nCode == BLACK_BISHOP)
            bBlocked = TestBlackBishopMobility(file, rank, counter, second, 1);
        else
            bBlocked = AreKnightJumpFieldsHeldByBlack(FileOf(g), RankOf(g), true);
        n += bBlocked;
    }
    return n;
}

uint8_t TChessboard::CountBlockedBlackQueens() { return CountBlockedBlackFiguresOfKind<BLACK_QUEEN>(); }
uint8_t TChessboard::CountBlockedBlackRooks() { return CountBlockedBlackFiguresOfKind<BLACK_ROOK>(); }
uint8_t TChessboard::CountBlockedBlackBishops() { return CountBlockedBlackFiguresOfKind<BLACK_BISHOP>(); }
uint8_t TChessboard::CountBlockedBlackKnights() { return CountBlockedBlackFiguresOfKind<BLACK_KNIGHT>(); }

uint8_t TChessboard::CountBlockedBlackHeavyFigures() const
{
    if (!m_pAnalysisContext)
        return 0;
    const TAnalysisContext& context = *m_pAnalysisContext;
    uint8_t n = 0;
    const int count = context.m_Heuristics.m_cBlockedFigureCount < 8 ? context.m_Heuristics.m_cBlockedFigureCount : 8;
    // Both bits of the mask must be set; a test for nonzero would also admit codes that carry just
    // one of them. The range test comes first because unused slots hold no field.
    for (int i = 0; i < count; ++i)
        n += m_cBlockedFigures[i] < 64 && (m_cFields[m_cBlockedFigures[i]] & 0x88) == 0x88;
    return static_cast<uint8_t>(n + context.m_Analysis.m_cOtherBlockedHeavyFigures);
}

bool TChessboard::CanBlackPawnMoveUnblockFigure()
{
    if (!m_pAnalysisContext || !m_pAnalysisContext->m_Heuristics.m_cBlockedFigureCount || !m_cFigureCounts[COUNT_BLACK_PAWNS])
        return false;
    const TAnalysisContext& context = *m_pAnalysisContext;
    const int count = context.m_Analysis.m_cBlockableFigureCount < 16 ? context.m_Analysis.m_cBlockableFigureCount : 16;
    for (int i = 0; i < count; ++i) {
        const uint8_t a = context.m_Analysis.m_cBlockableFigureFields[i];
        if (a >= 64)
            continue;
        const uint8_t code = m_cFields[a];
        // The field list is not tied to this position, so what stands there now decides whether it
        // matters.
        if (code != BLACK_BISHOP && code != BLACK_ROOK && code != BLACK_QUEEN && code != BLACK_KNIGHT)
            continue;
        // The first rank can be left out, since a black pawn arriving there promotes.
        for (int p = 8; p < 64; ++p) {
            if (m_cFields[p] != BLACK_PAWN)
                continue;
            const int df = std::abs(FileOf(p) - FileOf(a)), dr = std::abs(RankOf(p) - RankOf(a));
            bool bOpens;
            if (code == BLACK_KNIGHT)
                bOpens = df * dr == 2;
            else if (df > 1 || dr > 1)
                bOpens = false;
            else if (code == BLACK_BISHOP)
                bOpens = df == 1 && dr == 1;
            else if (code == BLACK_QUEEN)
                bOpens = true;
            else
                bOpens = df == 0 || dr == 0;
            // The geometry is tested first, so the move test runs just for pawns that touch the
            // figure the way it moves: a pawn on b7 matters to a bishop on a8 or c8, not to a rook
            // there.
            if (bOpens && CanBlackPawnOnFieldMove(static_cast<uint8_t>(p)))
                return true;
        }
    }
    return false;
}
