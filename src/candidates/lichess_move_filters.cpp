/*
 * Sorts the caller's move array in place by an external score table and counts the moves at the
 * front that the table backs. Both public ordering functions run one template, whose flag decides
 * whether value bytes are written. It folds the score groups into one rating per move identity,
 * pairs each listed move with its rating, sorts the pairs and copies the moves back, so the array
 * keeps its length.
 */
#include "candidates/lichess_move_filters.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

// The numeric order is the sort order, and a rank below UNRATED counts as applying; moving a value
// changes both.
enum ERank : int { MATE_IN_TIME, WIN, UNKNOWN, UNRATED, LOST };

// Moves compared by from, to and promotion type.
uint32_t MoveIdentity(const TMove& move)
{
    return move.m_cFrom | (move.m_cTo << 8) | ((move.m_cPromotion & FIGURE_TYPE_MASK) << 16);
}

struct TRated {
    int m_nRank = UNRATED;
    int m_nDistance = 0;
    uint8_t m_cDtz = 255;
};

template <bool bWithDtz>
TLiChessOrder OrderByScores(const TChessboard& board, TMove* list, int count, const TLiChessScoredMoves& scores)
{
    TLiChessOrder order;
    if (count <= 0)
        return order;
    const int pliesLeft = board.m_shPliesLeft;
    // A move listed in several groups takes its best rank; the DTZ comes from the last applying
    // group (in the map's order) that holds it.
    std::map<uint32_t, TRated> rated;
    for (const auto& [score, moves] : scores) {
        // Read as signed, 0xFFFD becomes -3 and stays LOST. With 9 plies left, 5 is a mate in
        // time, while 11 is LOST too.
        const int s = static_cast<int16_t>(score);
        int rank = LOST;
        if (score == 0x7FFF)
            rank = WIN;
        else if (score == 0x8000)
            rank = UNKNOWN;
        else if (s >= 1 && s <= pliesLeft)
            rank = MATE_IN_TIME;
        for (const TLiChessScoredMove& move : moves) {
            auto [it, bNew] = rated.try_emplace(MoveIdentity(move.m_Move));
            TRated& entry = it->second;
            // bNew is needed because LOST sorts behind the default UNRATED: without it a fresh
            // entry would never take the rank LOST.
            if (bNew || rank < entry.m_nRank || (rank == entry.m_nRank && rank == MATE_IN_TIME && s < entry.m_nDistance)) {
                entry.m_nRank = rank;
                entry.m_nDistance = rank == MATE_IN_TIME ? s : 0;
            }
            if (rank < UNRATED)
                entry.m_cDtz = move.m_cDtz;
        }
    }
    std::vector<std::pair<TRated, TMove>> ranked;
    ranked.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const auto it = rated.find(MoveIdentity(list[i]));
        ranked.emplace_back(it != rated.end() ? it->second : TRated{}, list[i]);
    }
    // Stability keeps the incoming order among equals; distances are 0 outside MATE_IN_TIME, so
    // moves of those ranks tie.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.first.m_nRank != b.first.m_nRank ? a.first.m_nRank < b.first.m_nRank : a.first.m_nDistance < b.first.m_nDistance;
    });
    for (const auto& [rank, move] : ranked) {
        order.m_nApplying += rank.m_nRank < UNRATED;
        order.m_nMatesInTime += rank.m_nRank == MATE_IN_TIME;
    }
    for (int i = 0; i < count; ++i) {
        list[i] = ranked[static_cast<size_t>(i)].second;
        // After the sort the applying moves fill the indices below m_nApplying, so the index alone
        // tells whose DTZ to write.
        if constexpr (bWithDtz)
            if (order.m_nApplying > 0)
                list[i].m_cValue = i < order.m_nApplying ? ranked[static_cast<size_t>(i)].first.m_cDtz : 255;
    }
    return order;
}

} // namespace

TLiChessOrder OrderMovesByLiChessScoresWithDtz(const TChessboard& board, TMove* list, int count, const TLiChessScoredMoves& scores)
{
    return OrderByScores<true>(board, list, count, scores);
}

TLiChessOrder OrderMovesByLiChessScores(const TChessboard& board, TMove* list, int count, const TLiChessScoredMoves& scores)
{
    return OrderByScores<false>(board, list, count, scores);
}

bool HasLiChessScoreWithDistance(const TLiChessScoredMoves& scores)
{
    for (const auto& entry : scores)
        if (entry.first != 0 && entry.first != 0x7FFF && entry.first != 0x8001 && entry.first != 0x8000)
            return true;
    return false;
}
