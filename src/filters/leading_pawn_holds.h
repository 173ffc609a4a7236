// The leading White pawn's holds on a reply that keeps the node's answers: the pawn's group
// scores them, and the runner's mover copies score the common reply without the group's call.
#pragma once

#include "board/geometry.h"
#include "filters/defence_scoring.h"

#include <array>
#include <cstdint>

// The king distance of each pair of fields, a table: each king or knight reply measures its
// from- and to-field against the field ahead of the pawn, two loads instead of two maxima.
inline constexpr std::array<std::array<uint8_t, 64>, 64> KING_DISTANCE = [] {
    std::array<std::array<uint8_t, 64>, 64> distance{};
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b)
            distance[a][b] = static_cast<uint8_t>(KingDistance(a, b));
    return distance;
}();

// A worse hold counts only when the figure that gives it can stay: few replies ask, out of line.
void AddWorseHoldIfSafe(TDefenceScoring& s, int delta);

// A better hold counts only when the figure that gives it can stay. A legal king move ends
// where no white figure attacks the king and not beside the White king: the king can.
// type: the mover's type, which a runner copy knows.
[[gnu::always_inline]] inline void AddHold(TDefenceScoring& s, int delta, uint8_t type)
{
    if (delta >= 0 || type == FIGURE_KING)
        s.m_nFineScore += delta;
    else
        AddWorseHoldIfSafe(s, delta);
}

// A king's or knight's way to the field ahead of the pawn: two loads of the distance table.
[[gnu::always_inline]] inline int AheadDistanceDelta(const TDefenceScoring& s, uint8_t type)
{
    if (type != FIGURE_KING && type != FIGURE_KNIGHT)
        return 0;
    const std::array<uint8_t, 64>& distance = KING_DISTANCE[s.m_pFrame->m_cLeadingWhitePawn + 8];
    return distance[s.m_Reply.m_cTo] - distance[s.m_Reply.m_cFrom];
}

// A reply that changes no field of the pass's asked set: the node's answers score it.
[[gnu::always_inline]] inline void AddKeptHold(TDefenceScoring& s, uint8_t type)
{
    AddHold(s, AheadDistanceDelta(s, type) + s.m_pFrame->m_cLeadingWhitePawnKept, type);
}

// A reply that changes a field of the pass's asked set (`changed`: its two fields), out of line.
void ScoreLeadingPawnHoldsOfReply(TDefenceScoring& s, uint64_t changed);

// The holds once the pass has taken the reaches: most replies change no field of the asked set,
// and the node's answers score them, one test of the reply's two fields.
[[gnu::always_inline]] inline void ScoreLeadingPawnHolds(TDefenceScoring& s, uint8_t type)
{
    const uint64_t changed = (uint64_t(1) << s.m_Reply.m_cFrom) | (uint64_t(1) << s.m_Reply.m_cTo);
    if ((changed & s.m_pFrame->m_nLeadingWhitePawnAsked) != 0) [[unlikely]]
        return ScoreLeadingPawnHoldsOfReply(s, changed);
    AddKeptHold(s, type);
}

// The leading-pawn group's whole score where the pass opened it for the pawn alone (no
// promotion threat, no edge escape to ask) and took the reaches: a runner copy, which knows the
// mover's type, scores it without the group's call. False, having scored nothing, elsewhere.
[[gnu::always_inline]] inline bool ScoreLeadingPawnHoldsAlone(TDefenceScoring& s, uint8_t type)
{
    // The group's gate first, as the runner asks it next: a pass without the pawn pays nothing.
    const TFilterDefencesFrame& frame = *s.m_pFrame;
    if (!frame.m_bLeadingPawnGate || !frame.m_bLeadingPawnHoldsAlone)
        return false;
    ScoreLeadingPawnHolds(s, type);
    return true;
}
