// Special-heuristic bits of TChessboard::m_nSpecialHeuristics; the other SH_ bits are added here.
#pragma once

#include <cstdint>

constexpr uint32_t SH_DONTLETFIGUREUNBLOCK = 0x80;
