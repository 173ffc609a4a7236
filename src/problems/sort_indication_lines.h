// Matching the line that led to a board against a problem's sort indications.
#pragma once

#include "board/chessboard.h"
#include "problems/sort_indication.h"

#include <cstdint>
#include <vector>

// Does the line that led to the board match the sort indications below move number m?
bool DoesLineMatchSortIndications(const TSortIndicationMap& map, int16_t moveNumber, const TChessboard* board);
// The items stored under exactly that move number, null when none.
const std::vector<TSortIndication>* FindSortIndicationsForMove(const TSortIndicationMap& map, int16_t number);
