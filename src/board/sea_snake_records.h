// The sea-snake records: the pattern (a black pendulum figure swinging between two fields while
// the White king walks to an approach field) and the region the White king may walk in.
#pragma once

#include "board/field_sets.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Byte layout fixed: the pattern finder, the field tests and the walks pass it around and copy it
// as a whole. A record whose pendulum field 2 is NO_FIELD holds no pattern.
struct TSeaSnakeRecord {
    uint8_t m_cSeaSnakePendulumField2; // where the pendulum figure stands when the pattern is found
    uint8_t m_cSeaSnakePendulumField1; // the other field it can go to
    uint8_t m_cSeaSnakeApproachField;  // where the White king walks to
    uint8_t m_cSeaSnakeTurnBackField;
    uint8_t m_cFigure;                 // the pendulum figure's code
    uint8_t m_bQuickMateWithoutFigure; // White mates quickly without the pendulum figure
    uint8_t m_bUseFigureList;          // a bishop pendulum judged by its field list (more than three fields)
    TSmallFieldSet m_FigureFields;     // that field list
    int8_t m_cPinnedRookField;         // a black rook pinned on a diagonal, -1 none
    int8_t m_cWalkingBishopField;      // the walking White bishop, -1 none
    uint8_t m_bKingHemmedByPawns;      // the black king is hemmed in by White pawns

    // The empty record: no pattern.
    void Clear()
    {
        std::memset(static_cast<void*>(this), 0, sizeof(*this));
        m_cSeaSnakePendulumField2 = m_cSeaSnakePendulumField1 = NO_FIELD;
        m_cSeaSnakeApproachField = m_cSeaSnakeTurnBackField = NO_FIELD;
        m_cFigure = NO_FIELD;
        m_cPinnedRookField = m_cWalkingBishopField = -1;
    }
    // The pass start: no pattern, while the field list stays as it was (it is read only under
    // m_bUseFigureList, which goes back to 0, and is written with it).
    void ResetForPass()
    {
        m_cSeaSnakePendulumField2 = m_cSeaSnakePendulumField1 = NO_FIELD;
        m_cSeaSnakeApproachField = m_cSeaSnakeTurnBackField = NO_FIELD;
        m_cFigure = NO_FIELD;
        m_bQuickMateWithoutFigure = m_bUseFigureList = 0;
        m_cPinnedRookField = m_cWalkingBishopField = -1;
        m_bKingHemmedByPawns = 0;
    }
    bool HasPattern() const { return m_cSeaSnakePendulumField2 != NO_FIELD; }
};
static_assert(sizeof(TSeaSnakeRecord) == 34 && offsetof(TSeaSnakeRecord, m_FigureFields) == 7 &&
              offsetof(TSeaSnakeRecord, m_cPinnedRookField) == 31 && offsetof(TSeaSnakeRecord, m_bKingHemmedByPawns) == 33);
static_assert(std::is_trivially_copyable_v<TSeaSnakeRecord>);

// Entries of the region's field map.
constexpr uint8_t SEA_SNAKE_FIELD_CLOSED = 0;
constexpr uint8_t SEA_SNAKE_FIELD_OPEN = 1;
// Open only once a king walk has taken the black pawns that attack the field.
constexpr uint8_t SEA_SNAKE_FIELD_UNDECIDED = 0xFF;

// The fields the White king may stand on during its walk, and its route.
struct TSeaSnakeRegion {
    uint8_t m_cFieldMap[64];
    uint8_t m_cRoute[64];
    uint8_t m_cRouteLength;
    uint8_t m_cFieldCount;
    uint8_t m_cFields[14];

    void Clear() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }
};
static_assert(std::is_trivially_copyable_v<TSeaSnakeRegion>);

// One record of the White king's route while a White bishop walks: the route field and the
// bishop destinations that keep the pattern with the king there (count 0: any destination).
struct TSeaSnakeRouteRecord {
    uint8_t m_cField;
    TSmallFieldSet m_Destinations;
};
