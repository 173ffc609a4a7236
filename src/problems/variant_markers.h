// The marks of the move list where stored variants branch off the shown line, which variants a
// click on a mark offers, the cycle through them on repeated clicks, and the entries of the
// popup that lists the variants and their continuations at a mark.
#pragma once

#include "problems/variant_matching.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class TChessProblem;
class TChessboard;

// Variant names in name order; the window keeps names, not pointers into the problem's map,
// because the variants may change between a painting and the click that reads its marks.
using TVariantNameSet = std::set<std::wstring>;

// A place of the shown line where variants branch: the move index (0-based ply from the start
// board), the variants that branch there and those that still followed the line up to there.
struct TVariantBranchPoint {
    uint16_t m_nPly = 0;
    TVariantNameSet m_Variants;
    TVariantNameSet m_Candidates;
};

// The branch points of the line from the start board to the shown board, by ply: where variants
// leave it (their move differs from the one played), and after the shown board where the
// remaining variants go on with two or more different moves.
std::vector<TVariantBranchPoint> FindVariantBranchPoints(const TChessProblem& problem, const TChessboard* shown);

// A mark of the move list: its rectangle (both ends included) and the branch points drawn there.
struct TVariantMarker {
    int32_t m_nLeft = 0, m_nTop = 0, m_nRight = -1, m_nBottom = -1;
    std::vector<TVariantBranchPoint> m_vPoints;

    bool Contains(int32_t x, int32_t y) const { return x >= m_nLeft && x <= m_nRight && y >= m_nTop && y <= m_nBottom; }
};

// What a click on a mark selects. A mark of one branch point offers its variants and, as the
// candidates, those variants that followed the line there and reach the clicked move (more than
// nCellIndex moves); its item is its ply. A mark of several points offers the union of their
// variants as both, and has no item (-1): a click on it never counts as a repeated click.
struct TVariantMarkerChoice {
    TVariantNameSet m_Variants;
    TVariantNameSet m_Candidates;
    int32_t m_nItem = -1;
};
TVariantMarkerChoice ChooseMarkerVariants(const TChessProblem& problem, const TVariantMarker& marker, int32_t nCellIndex);

// The move texts of the variants shown at the current mark: two variants of the same moves are
// the same to show.
extern std::set<std::vector<std::string>> g_setShownVariants;
// Starts a new cycle with the variant as the one shown.
void StartShownVariantsCycle(const TVariant& first);
// The first candidate not shown yet in this cycle (now counted as shown); when all were shown,
// the cycle starts again with the first. Null only for no candidates.
const TVariant* NextVariantToShow(const std::vector<const TVariant*>& candidates);

// One entry of the popup of the variants at a mark: its text, the variant's name and the move
// mark ("2. Rd2-d3" or "2...Kg8-h8", empty for the variant as a whole). A separator has all
// three empty.
struct TVariantMenuEntry {
    std::wstring m_sText;
    std::wstring m_sName;
    std::string m_sMoveMark;
};
constexpr int VARIANT_MENU_FIRST_ID = 1900;
constexpr int VARIANT_MENU_LAST_ID = 1999;
// The popup of the variants branching at move index nPly: first each variant ("Variant NAME
// (2. Rd2-d3 e.t.c.)"), then after a separator each continuation with each variant under it
// ("2. Rd2-d3 (NAME)"); no more entries than the ids 1900-1999 hold.
std::vector<TVariantMenuEntry> BuildVariantMenuEntries(const TChessProblem& problem, const TVariantNameSet& names, uint16_t nPly,
                                                       int languageId);
// The plies left of the board right after the move of a move mark: the variant played out is
// taken back to it. -1 for an empty or unreadable mark.
int32_t PliesLeftAfterMoveMark(const std::string& moveMark, uint16_t pliesAtRoot);
