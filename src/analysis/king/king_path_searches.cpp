// The black king's walk to a field next to a target, the White king's counterpart, and the
// bishop-move distances of a black line figure over fields White cannot win it on.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "problems/chess_problem.h"
#include "problems/engine_state.h"

#include <cstring>

namespace {

// King walks are searched depth first, and a bishop's reach is spread breadth first.
// FindKingPathBetweenFields prepares one TBlackKingWalk and starts its recursive Step, while
// HasWhiteKingPath recurses on itself with buffers from its caller. Both walks extend one path
// array, cache attack answers by field and mark dead ends, so these caches hold for a single
// position and target. ComputeBishopMoveDistances instead widens a frontier until nothing joins
// it.
constexpr uint8_t NOT_KNOWN = 0xFF;
constexpr uint8_t NO_PATH = 255;

// Without a problem or an analysis context there is nothing to ask, so the search runs to its end.
// Both walks report a stop just as they report that no path exists.
bool IsStopped(const TChessboard& board)
{
    if (!board.m_pProblem || !board.m_pAnalysisContext)
        return false;
    return TEngineStateView::Read(*board.m_pProblem).StopsThread(board.m_pAnalysisContext->m_Pass.m_shThreadNumber);
}

struct TBlackKingWalk {
    TChessboard& m_Board;
    uint8_t* m_pPath;
    uint8_t m_cAttacked[64];
    // By field: NOT_KNOWN while untried, 0 for a dead end, otherwise the number of steps found
    // from there.
    uint8_t m_cMemory[64];

    // Attacked by White with the black king lifted (filled on demand).
    bool IsAttackedLifted(uint8_t field)
    {
        if (m_cAttacked[field] == NOT_KNOWN) {
            const uint8_t king = static_cast<uint8_t>(m_Board.BlackKingField());
            TFieldRestore lifted(m_Board, king, 0);
            m_cAttacked[field] = m_Board.IsFieldAttackedByWhiteByScan(FileOf(field), RankOf(field)) ? 1 : 0;
        }
        return m_cAttacked[field] != 0;
    }
    // Safe with the king on its field (filled on demand this time).
    bool IsSafe(uint8_t field)
    {
        if (m_cAttacked[field] == NOT_KNOWN)
            m_cAttacked[field] = m_Board.IsFieldAttackedByWhite(FileOf(field), RankOf(field)) ? 1 : 0;
        return m_cAttacked[field] == 0;
    }

    // Tries to extend the walk in m_pPath[0..depth-1], whose last entry is current. Returns the
    // number of steps until the king stands next to target, or NO_PATH. The first walk that
    // succeeds is taken without comparing it with others, so the result need not be the shortest.
    uint8_t Step(int depth, uint8_t current, uint8_t target)
    {
        if (IsStopped(m_Board) || depth >= 63)
            return NO_PATH;
        TSmallFieldSet candidates;
        for (const uint8_t neighbour : KING_NEIGHBOURS[current]) {
            const uint8_t n = neighbour;
            if (m_Board.m_cFields[n] & FIGURE_BLACK)
                continue;
            if (IsAttackedLifted(n))
                continue;
            bool bSkip = false;
            for (int j = 0; j < depth && !bSkip; ++j)
                bSkip = m_pPath[j] == n;
            // Drops detours by comparing n with the fields before current. If n touches one of
            // them, the king could have gone there directly. If n is two away and the walk took
            // three or more steps, a free and safe field between them is a shortcut: with depth 4
            // and j = 1 the walk needs three steps where two would do. For j = depth - 2 the walk
            // itself takes two steps, so nothing is saved.
            for (int j = 0; j <= depth - 2 && !bSkip; ++j) {
                const uint8_t p = m_pPath[j];
                const int d = KingDistance(p, n);
                if (d < 2) {
                    bSkip = true;
                } else if (d == 2 && j != depth - 2) {
                    TSmallFieldSet middle;
                    GetKingStepFieldsBetween(p, n, middle);
                    for (int k = 0; k < middle.m_cCount && !bSkip; ++k)
                        bSkip = !(m_Board.m_cFields[middle.m_cFields[k]] & FIGURE_BLACK) && IsSafe(middle.m_cFields[k]);
                }
            }
            if (!bSkip && candidates.m_cCount < 23)
                candidates.Add(n);
        }
        SortFieldsByDistance(candidates, target);
        for (int i = 0; i < candidates.m_cCount; ++i) {
            const uint8_t n = candidates.m_cFields[i];
            m_pPath[depth] = n;
            if (KingDistance(n, target) < 2) {
                m_pPath[depth + 1] = target;
                return 1;
            }
            if (m_cMemory[n] != NOT_KNOWN && m_cMemory[n] > 0)
                return static_cast<uint8_t>(m_cMemory[n] + 1);
            if (m_cMemory[n] == NOT_KNOWN) {
                const uint8_t found = Step(depth + 1, n, target);
                if (found != NO_PATH) {
                    m_cMemory[n] = found;
                    return static_cast<uint8_t>(found + 1);
                }
                m_cMemory[n] = 0;
            }
        }
        return NO_PATH;
    }
};

} // namespace

// Needs at least one step even when from already touches to. On failure path is left untouched.
uint8_t TChessboard::FindKingPathBetweenFields(uint8_t from, uint8_t to, uint8_t* path)
{
    if (from >= 64 || to >= 64)
        return NO_PATH;
    uint8_t walk[66] = {};
    TBlackKingWalk search{*this, walk, {}, {}};
    // Zero would already mean "not attacked" here and "dead end" in the memory, so both arrays
    // must start as NOT_KNOWN.
    std::memset(search.m_cAttacked, NOT_KNOWN, sizeof search.m_cAttacked);
    std::memset(search.m_cMemory, NOT_KNOWN, sizeof search.m_cMemory);
    walk[0] = from;
    const uint8_t n = search.Step(1, from, to);
    if (n == NO_PATH)
        return NO_PATH;
    // Copies from and the n steps; the target, written behind them by Step, is left out. A result
    // of 2 copies three fields.
    if (path)
        std::memcpy(path, walk, std::min<int>(n + 1, 64));
    return n;
}

// path[0..depth-1] must hold the walk so far, ending in from, and have room for the target behind
// the last step. attackCache must start as NOT_KNOWN and memo as nonzero, because a zero in memo
// marks a dead end and is not entered again. On false, path may hold leftovers from depth onward.
bool TChessboard::HasWhiteKingPath(uint8_t depth, uint8_t* path, uint8_t from, uint8_t to, uint8_t* attackCache, uint8_t* memo)
{
    if (IsStopped(*this) || depth >= 63)
        return false;
    TSmallFieldSet candidates;
    for (const uint8_t neighbour : KING_NEIGHBOURS[from]) {
        const int f = FileOf(neighbour), r = RankOf(neighbour);
        const uint8_t n = neighbour;
        if (m_cFields[n] & FIGURE_WHITE)
            continue;
        if (attackCache[n] == NOT_KNOWN) {
            const uint8_t king = static_cast<uint8_t>(WhiteKingField());
            TFieldRestore lifted(*this, king, 0);
            attackCache[n] = IsFieldAttackedByBlack(f, r) ? 1 : 0;
        }
        if (attackCache[n] != 0)
            continue;
        bool bSkip = false;
        for (int j = 0; j < depth && !bSkip; ++j)
            bSkip = path[j] == n;
        // Asked from depth 2 on, when the path holds a field before the current one.
        if (!bSkip && depth >= 2 && CanWhiteKingStepTowardFields(path, static_cast<int8_t>(depth - 1), n))
            bSkip = true;
        if (!bSkip && candidates.m_cCount < 23)
            candidates.Add(n);
    }
    SortFieldsByDistance(candidates, to);
    for (int i = 0; i < candidates.m_cCount; ++i) {
        const uint8_t n = candidates.m_cFields[i];
        path[depth] = n;
        if (KingDistance(n, to) < 2) {
            path[depth + 1] = to;
            return true;
        }
        if (memo[n] != 0) {
            if (HasWhiteKingPath(static_cast<uint8_t>(depth + 1), path, n, to, attackCache, memo)) {
                memo[n] = 1;
                return true;
            }
            memo[n] = 0;
        }
    }
    return false;
}

// The frontier's fields must already have their distances and all unreached fields a negative one;
// frontier is empty on return. Starting from fields at 0, those one bishop move away get 1, and
// the ones that join lead on to 2.
void TChessboard::ComputeBishopMoveDistances(int8_t* distances, TFieldSet& frontier, uint8_t target)
{
    while (frontier.m_cCount != 0) {
        TFieldSet next;
        for (int i = 0; i < frontier.m_cCount; ++i) {
            const uint8_t from = frontier.m_cFields[i];
            for (int fs = -1; fs <= 1; fs += 2)
                for (int rs = -1; rs <= 1; rs += 2)
                    for (int f = FileOf(from) + fs, r = RankOf(from) + rs; f >= 0 && f < 8 && r >= 0 && r < 8; f += fs, r += rs) {
                        const uint8_t l = FieldOf(f, r);
                        const uint8_t code = m_cFields[l];
                        // A black man ends the ray without getting a distance, except on target,
                        // which may be reached.
                        if ((code & FIGURE_BLACK) && l != target)
                            break;
                        if (distances[l] < 0) {
                            distances[l] = static_cast<int8_t>(distances[from] + 1);
                            bool bJoins = l == target;
                            // A field keeps its distance even if it does not join; it just is not
                            // moved on from. With a target of 64 or more no field joins, so the
                            // spread ends after one move.
                            if (!bJoins && target < 64 && !CanWhiteWinFigureMovedTo(f, r, target, l)) {
                                bJoins = true;
                                if (KingDistance(l, WhiteKingField()) < 2) {
                                    // Next to the white king the field needs black cover. The
                                    // target is emptied so that a figure standing there neither
                                    // counts as its own cover nor blocks another's line.
                                    TFieldRestore emptied(*this, target, 0);
                                    bJoins = IsFieldAttackedByBlack(f, r);
                                }
                            }
                            if (bJoins)
                                next.Add(l);
                        }
                        // A white man gets a distance and ends the ray, but the ray runs on
                        // through the white king.
                        if (code != 0 && code != WHITE_KING)
                            break;
                    }
        }
        frontier = next;
    }
}
