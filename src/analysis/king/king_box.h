// Line and pocket tests of the black king's box (the rest are board members).
#pragma once

#include <cstdint>

class TChessboard;

// The list holds a corner field and two edge fields next to a corner, or one such field with
// another listed edge field next to it.
bool IsCornerPocketInFieldList(const uint8_t* fields, uint8_t count);

// The black king's flights for the box counts: neighbours of the (lifted) king that hold no black
// figure and that White does not attack, batteries included; the count of the list, edge fields
// weighing a half when bEdgeWeighted.
uint8_t ListBoxFlights(const TChessboard& board, uint8_t* list);
template <bool bEdgeWeighted>
uint8_t FlightCount(const uint8_t* list, uint8_t n);
