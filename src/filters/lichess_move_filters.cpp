/*
 * Gathers the moves of all applying score groups in a map, then compacts the caller's list in
 * place against it; both public filters share this one template and differ only in writing the DTZ
 * back.
 */
#include "filters/lichess_move_filters.h"

#include <map>

namespace {

bool DoesScoreApply(uint16_t score, uint16_t pliesLeft)
{
    // Read as signed, so that negative scores fail the lower bound: with 5 plies left a score of 5
    // applies, while 6 and 0xFFFE (-2) do not.
    const int16_t s = static_cast<int16_t>(score);
    return score == 0x7FFF || score == 0x8000 || (s >= 1 && s <= pliesLeft);
}

// Moves compared by from, to and promotion type.
uint32_t MoveIdentity(const TMove& move)
{
    // The value byte stays out, so moves match whatever value they carry.
    return move.m_cFrom | (move.m_cTo << 8) | ((move.m_cPromotion & FIGURE_TYPE_MASK) << 16);
}

template <bool bWithDtz>
int FilterByScores(const TChessboard& board, TMove* list, int count, const TLiChessScoredMoves& scores)
{
    // Move identity -> DTZ; a move of a later applying group overwrites its DTZ.
    std::map<uint32_t, uint8_t> kept;
    for (const auto& [score, moves] : scores) {
        if (!DoesScoreApply(score, board.m_shPliesLeft))
            continue;
        for (const TLiChessScoredMove& move : moves)
            kept[MoveIdentity(move.m_Move)] = move.m_cDtz;
    }
    if (kept.empty() || count <= 0)
        return count;
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const auto it = kept.find(MoveIdentity(list[i]));
        if (it == kept.end())
            continue;
        // n never passes i, so no unread entry is overwritten.
        list[n] = list[i];
        if constexpr (bWithDtz)
            list[n].m_cValue = it->second;
        ++n;
    }
    // Zero when a group applies but holds none of the list's moves.
    return n;
}

} // namespace

int FilterMovesByLiChessScoresWithDtz(const TChessboard& board, TMove* list, int count, const TLiChessScoredMoves& scores)
{
    return FilterByScores<true>(board, list, count, scores);
}

int FilterMovesByLiChessScores(const TChessboard& board, TMove* list, int count, const TLiChessScoredMoves& scores)
{
    return FilterByScores<false>(board, list, count, scores);
}

bool HasLiChessScoreWithDistance(const TLiChessScoredMoves& scores)
{
    // Negative distances count here too, though the filters skip them.
    for (const auto& entry : scores)
        if (entry.first != 0 && entry.first != 0x7FFF && entry.first != 0x8001 && entry.first != 0x8000)
            return true;
    return false;
}
