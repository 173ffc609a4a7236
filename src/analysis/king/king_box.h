// Line and pocket tests of the black king's box (the rest are board members).
#pragma once

#include <cstdint>

class TChessboard;

// The list holds a corner field and two edge fields next to a corner, or one such field with
// another listed edge field next to it.
bool IsCornerPocketInFieldList(const uint8_t* fields, uint8_t count);
