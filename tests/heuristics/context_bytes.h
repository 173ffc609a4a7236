// The plain search data of an analysis context as bytes, for tests that check a routine leaves
// the context as it found it. The captured-figure record slots the node does not use are left
// out: trial moves of the probes write the next free slot, which no one reads after them.
#pragma once

#include "board/analysis_context.h"
#include "board/chessboard.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

inline std::vector<unsigned char> ContextBytes(const TChessboard& node)
{
    const TAnalysisContextPlainData& data = *node.m_pAnalysisContext;
    std::vector<unsigned char> bytes(sizeof data);
    std::memcpy(bytes.data(), static_cast<const void*>(&data), sizeof data);
    const int used[2] = {(node.m_cCaptures & CAPTURES_BY_BLACK) >> CAPTURES_BY_BLACK_SHIFT,
                         (node.m_cCaptures & CAPTURES_BY_WHITE) >> CAPTURES_BY_WHITE_SHIFT};
    const auto offset = [&](const uint8_t* p) { return static_cast<size_t>(p - reinterpret_cast<const uint8_t*>(&data)); };
    for (int side = 0; side < 2; ++side)
        for (int slot = used[side]; slot < 3; ++slot) {
            bytes[offset(&data.m_Heuristics.m_cCapturedFigures[side][slot])] = 0;
            bytes[offset(&data.m_Heuristics.m_cCaptureFields[side][slot])] = 0;
        }
    return bytes;
}
