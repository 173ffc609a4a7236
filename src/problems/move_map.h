// The problem's move map: root moves marked by a pass's root analysis, with the position
// after the move and the fields marked for it.
#pragma once

#include "board/chessboard.h"
#include "board/field_sets.h"

#include <map>

struct TMoveMapEntry {
    TChessboard m_Position; // a plain copy: it never owns an analysis context
    TSmallFieldSet m_Fields;

    TMoveMapEntry() = default;
    // Plain copies, so that copying a map never clones an analysis context.
    TMoveMapEntry(const TMoveMapEntry& other) : m_Fields(other.m_Fields) { m_Position = other.m_Position; }
    TMoveMapEntry& operator=(const TMoveMapEntry& other) = default;
    // The position's context may be gone by now; a plain copy has nothing to free anyway.
    ~TMoveMapEntry() { m_Position.m_pAnalysisContext = nullptr; }
};

using TMoveMap = std::map<TMove, TMoveMapEntry, MoveIdentityLess>;
