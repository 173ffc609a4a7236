/*
 * Compares the line that ends at a board, followed back through m_pPrevious, with the variants
 * stored in the problem. CountMatchingVariantMoves measures one variant, and the main-variant
 * length and the best match are built on it. IsCurrentLineMainVariant instead asks for an exact
 * match and ignores the redo list. ComputeVariantBranches starts with the whole set of variants
 * and narrows it move by move along the line.
 */
#include "problems/variant_matching.h"

#include "board/chessboard.h"
#include "platform/program_options.h"
#include "platform/relaxed.h"
#include "problems/chess_problem.h"

#include <algorithm>

namespace {

// The moves played from the start board to the board, first move first.
std::vector<TMove> LineMoves(const TChessboard* board)
{
    std::vector<TMove> moves;
    // The start board ends the walk before its m_LastMove is read, since no move of the line led
    // to it.
    for (const TChessboard* b = board; b && b->m_pPrevious; b = b->m_pPrevious)
        moves.push_back(b->m_LastMove);
    std::reverse(moves.begin(), moves.end());
    return moves;
}

} // namespace

uint16_t CountMatchingVariantMoves(const TChessboard* board, const std::vector<TMoveWithText>& redo, const TVariant& variant)
{
    const std::vector<TVariantMove>& moves = variant.m_vMoves;
    size_t i = 0;
    for (const TMove& move : LineMoves(board)) {
        // Returning here, not breaking, keeps the redo list out of the count once the line has
        // departed from the variant. A variant of 2 moves against a line of 3 gives 2.
        if (i >= moves.size() || !AreMovesEqual(move, moves[i].m_Move))
            return static_cast<uint16_t>(i);
        ++i;
    }
    // The redo list is a stack whose last entry is the next move to replay, hence the reverse
    // walk. Three agreeing moves on the board and two here give 5.
    for (auto it = redo.rbegin(); it != redo.rend(); ++it) {
        if (i >= moves.size() || !AreMovesEqual(it->m_Move, moves[i].m_Move))
            break;
        ++i;
    }
    return static_cast<uint16_t>(i);
}

// The lookup goes by the name in the current interface language, so the result depends on
// LanguageId. The pointer leads into m_mapVariants and must not outlive its entry.
TVariant* TChessProblem::GetMainVariant()
{
    const auto it = m_mapVariants.find(GetMainVariantName(RelaxedLoad(g_ProgramOptions.LanguageId)));
    return it == m_mapVariants.end() ? nullptr : &it->second;
}

uint16_t TChessProblem::GetMainVariantMatchLength(const TChessboard* board, const std::vector<TMoveWithText>& redo)
{
    const TVariant* main = GetMainVariant();
    // 0 stands both for a missing main variant and for one that differs from the first move on.
    return main ? CountMatchingVariantMoves(board, redo, *main) : 0;
}

uint16_t TChessProblem::FindBestMatchingVariant(const TChessboard* board, const std::vector<TMoveWithText>& redo, TVariant** pBest)
{
    uint16_t best = 0;
    // Cleared first, so a result of 0 comes with a null pointer and not with the caller's earlier
    // value.
    if (pBest)
        *pBest = nullptr;
    for (auto& [name, variant] : m_mapVariants) {
        const uint16_t count = CountMatchingVariantMoves(board, redo, variant);
        // Among equal counts the first name wins; no match selects nothing.
        if (count > best) {
            best = count;
            if (pBest)
                *pBest = &variant;
        }
    }
    return best;
}

bool TChessProblem::IsCurrentLineMainVariant()
{
    const TVariant* main = GetMainVariant();
    const TChessboard* board = m_pCurrentChessboard;
    if (!main || !board || !m_pStartChessboard || board == m_pStartChessboard)
        return false;
    // Plies left fall by one per move: 9 at the start and 5 now mean 4 moves played. Equal lengths
    // let the loop below compare backwards from the last move without collecting the line.
    const int played = m_pStartChessboard->m_shPliesLeft - board->m_shPliesLeft;
    if (played != static_cast<int>(main->m_vMoves.size()))
        return false;
    for (auto it = main->m_vMoves.rbegin(); it != main->m_vMoves.rend(); ++it) {
        if (!board || !board->m_pPrevious || !AreMovesEqual(board->m_LastMove, it->m_Move))
            return false;
        board = board->m_pPrevious;
    }
    return true;
}

void ComputeVariantBranches(const TChessProblem& problem, const TChessboard* shown, TVariantBoardMap& branches,
                            TVariantBoardMap& followers, TNextVariantMoveMap& nextMoves)
{
    // The boards of the line, the start board first.
    std::vector<const TChessboard*> line;
    for (const TChessboard* b = shown; b; b = b->m_pPrevious)
        line.push_back(b);
    std::reverse(line.begin(), line.end());
    // A line of n moves has n + 1 boards. The empty case is split off because size() - 1 would
    // wrap; a null board then counts as no moves played.
    const size_t n = line.empty() ? 0 : line.size() - 1;

    TVariantSet current;
    for (const auto& [name, variant] : problem.m_mapVariants)
        current.insert(&variant);

    bool bReachedShown = true;
    for (size_t p = 0; p < n; ++p) {
        if (current.empty()) {
            bReachedShown = false;
            break;
        }
        const TChessboard* parent = line[p];
        const TMove& move = line[p + 1]->m_LastMove;
        // A variant that has already ended is not leaving: it stays in current and counts as a
        // follower at later branches, until the size test after the loop drops it.
        TVariantSet leaving;
        for (const TVariant* v : current)
            if (v->m_vMoves.size() > p && !AreMovesEqual(v->m_vMoves[p].m_Move, move))
                leaving.insert(v);
        if (leaving.empty())
            continue;
        // Must come before the erasing below, because the followers include the variants that
        // leave here.
        followers[parent] = current;
        branches[parent].insert(leaving.begin(), leaving.end());
        for (const TVariant* v : leaving)
            current.erase(v);
    }
    nextMoves.clear();
    // When the last variants leave at the final move, the loop ends normally with bReachedShown
    // still true, so current is tested as well.
    if (bReachedShown && !current.empty()) {
        for (const TVariant* v : current)
            if (v->m_vMoves.size() > n)
                nextMoves[v->m_vMoves[n].m_sText].insert(v);
    }
    // A single continuation is no branching, however many variants share it.
    if (nextMoves.size() < 2)
        nextMoves.clear();
}
