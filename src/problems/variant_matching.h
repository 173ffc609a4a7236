// How the line shown on the board meets the stored variants of its problem: the leading moves a
// variant shares with it, and where variants leave it.
#pragma once

#include "board/field_sets.h"
#include "problems/variant.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class TChessboard;
class TChessProblem;

// The leading moves of the variant that agree with the line leading to the board (through the
// previous-board links) and, when the whole line agrees, with the redo list from its last entry.
// Moves agree by from, to and promotion type.
uint16_t CountMatchingVariantMoves(const TChessboard* board, const std::vector<TMoveWithText>& redo, const TVariant& variant);

// Variants in the order of their names.
struct TVariantNameLess {
    bool operator()(const TVariant* a, const TVariant* b) const { return a->m_sName < b->m_sName; }
};
using TVariantSet = std::set<const TVariant*, TVariantNameLess>;
using TVariantBoardMap = std::map<const TChessboard*, TVariantSet>;
using TNextVariantMoveMap = std::map<std::string, TVariantSet>;

// One walk along the line from the start board to the shown board: per board of the line the
// variants that leave the line with the move played from it (branches) and the variants that
// still followed it there (followers, only where some leave); the next moves the remaining
// variants offer after the shown board (kept only when there are at least two).
void ComputeVariantBranches(const TChessProblem& problem, const TChessboard* shown, TVariantBoardMap& branches,
                            TVariantBoardMap& followers, TNextVariantMoveMap& nextMoves);
