// Combining the results of workers that searched the moves of one node: a mate wins; otherwise
// a repetition beats a doubtful result, which beats no mate, and a repetition keeps the
// smallest repetition ply.
#pragma once

#include "board/search_results.h"

#include <algorithm>
#include <cstdint>

struct TCombinedResult {
    int8_t m_cResult = RESULT_NO_MATE;
    uint16_t m_shRepetitionPly = 0xFFFF; // none kept

    // Folds one worker's result in; true once the node is decided (a mate).
    bool Add(int8_t result, uint16_t repetitionPly)
    {
        if (m_cResult == RESULT_MATE || result == RESULT_MATE) {
            m_cResult = RESULT_MATE;
            return true;
        }
        if (result == RESULT_REPETITION)
            m_shRepetitionPly = std::min(m_shRepetitionPly, repetitionPly);
        m_cResult = std::min(m_cResult, result);
        return false;
    }
};
