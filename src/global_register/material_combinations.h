// The material strings walked by the status tool of the precalculated data: one letter per
// figure besides the kings, in the order Q R B N P q r b n p, the first letter always white.
#pragma once

#include <string>

// Advances the string of length letters to the next combination in place; false once the last
// one has been passed (the buffer then holds no valid string). Pawns only with bWithPawns.
bool NextMaterialCombination(int length, char* buffer, bool bWithPawns);

// Material for which no precalculated data is expected; the tool skips it.
bool IsMaterialWithoutExpectedData(const std::string& material);
