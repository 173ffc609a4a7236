// Texts of the special heuristics; the bits and their names are the board's.
#pragma once

#include "board/special_heuristic_bits.h"

#include <set>
#include <string>

class TChessboard;

// Every single bit of the set as its own value, ascending (SH_AREKINGSNEAR first).
void SplitSpecialHeuristics(uint32_t set, std::set<uint32_t>& out);
// The parameters of one heuristic as read from the board, its analysis context and its problem
// ("EFF,E4,H7", "#2+-Custom", "3S"); empty without a board, for a bit without parameters and for
// parameters at their neutral values.
std::string GetSpecialHeuristicParamsText(uint32_t bit, const TChessboard* board);
// One heuristic as the texts name it: its name with its parameters in brackets when there are
// any; the strict edge forms read "SH_DONTLETKINGMOVE".
std::string FormatSpecialHeuristicItem(uint32_t bit, const std::string& params);
// The board's whole set as one line: the names joined by ", ", each with its parameters in
// brackets; the strict edge forms read "SH_DONTLETKINGMOVE". The board needs a context.
std::string GetSpecialHeuristicsText(const TChessboard* board);
