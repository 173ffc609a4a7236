// White's mating moves grouped by the length of the mate: what the threat probes of the board
// collect and the result texts show.
#pragma once

#include "board/figures.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A mating move of White and its text (moving figure and capture judged before the move).
struct TThreatEntry {
    TMove m_Move{};
    std::string m_sMoveText;
};
// The moves by the length of their mate in plies (1, 3, 5, 7), ascending.
using TThreatMap = std::map<uint16_t, std::vector<TThreatEntry>>;
