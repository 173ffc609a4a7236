/*
 * Turns the comparison of the shown line with the stored variants into branch points, answers to
 * clicks on their marks, and popup entries. FindVariantBranchPoints reduces the board-keyed maps
 * of ComputeVariantBranches to plies and names. Later, BuildVariantMenuEntries and the
 * single-point case of ChooseMarkerVariants look names up in the problem again and pass over those
 * that are gone. The two cycle functions share g_setShownVariants, so one cycle exists at a time.
 * PliesLeftAfterMoveMark reads back what MoveMark writes, so the two must agree on the format.
 */
#include "problems/variant_markers.h"

#include "board/chessboard.h"
#include "problems/chess_problem.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace {

TVariantNameSet NamesOf(const TVariantSet& variants)
{
    TVariantNameSet names;
    for (const TVariant* v : variants)
        names.insert(v->m_sName);
    return names;
}

// Counts the links back to the start board, which has no previous board and so gives 0; a null
// board gives 0 too.
uint16_t PliesPlayed(const TChessboard* board)
{
    uint16_t plies = 0;
    for (const TChessboard* b = board; b && b->m_pPrevious; b = b->m_pPrevious)
        ++plies;
    return plies;
}

std::vector<std::string> MoveTexts(const TVariant& variant)
{
    std::vector<std::string> texts;
    texts.reserve(variant.m_vMoves.size());
    for (const TVariantMove& move : variant.m_vMoves)
        texts.push_back(move.m_sText);
    return texts;
}

// Plies 2 and 3 both belong to move 2 (2 / 2 + 1 and 3 / 2 + 1): "2. Rd2-d3" for White,
// "2...Kg8-h8" for Black.
std::string MoveMark(uint16_t ply, const std::string& text)
{
    return std::to_string(ply / 2 + 1) + (ply % 2 == 0 ? ". " : "...") + text;
}

std::wstring Widen(const std::string& text)
{
    // Move texts are plain ASCII.
    return std::wstring(text.begin(), text.end());
}

} // namespace

std::vector<TVariantBranchPoint> FindVariantBranchPoints(const TChessProblem& problem, const TChessboard* shown)
{
    std::vector<TVariantBranchPoint> points;
    if (!shown)
        return points;
    TVariantBoardMap branches, followers;
    TNextVariantMoveMap nextMoves;
    ComputeVariantBranches(problem, shown, branches, followers, nextMoves);
    for (const auto& [parent, leaving] : branches) {
        TVariantBranchPoint point;
        point.m_nPly = PliesPlayed(parent);
        point.m_Variants = NamesOf(leaving);
        const auto it = followers.find(parent);
        // The followers were recorded before the leaving variants were taken out, so the
        // candidates include the variants that branch here.
        point.m_Candidates = it == followers.end() ? point.m_Variants : NamesOf(it->second);
        points.push_back(std::move(point));
    }
    if (!nextMoves.empty()) {
        TVariantBranchPoint point;
        point.m_nPly = PliesPlayed(shown);
        for (const auto& [text, variants] : nextMoves)
            for (const TVariant* v : variants)
                point.m_Variants.insert(v->m_sName);
        point.m_Candidates = point.m_Variants;
        points.push_back(std::move(point));
    }
    // The map is keyed by board pointers and so runs in address order, not in the order of play.
    // The plies are distinct, one board of the line per point, so ties cannot arise.
    std::sort(points.begin(), points.end(), [](const TVariantBranchPoint& a, const TVariantBranchPoint& b) { return a.m_nPly < b.m_nPly; });
    return points;
}

TVariantMarkerChoice ChooseMarkerVariants(const TChessProblem& problem, const TVariantMarker& marker, int32_t nCellIndex)
{
    TVariantMarkerChoice choice;
    if (marker.m_vPoints.size() == 1) {
        const TVariantBranchPoint& point = marker.m_vPoints.front();
        choice.m_Variants = point.m_Variants;
        choice.m_nItem = point.m_nPly;
        for (const std::wstring& name : point.m_Candidates) {
            const auto it = problem.m_mapVariants.find(name);
            // The sign is tested before the cast to size_t. Cell index 4 needs a variant of at
            // least 5 moves; a negative index leaves the candidates empty.
            if (it != problem.m_mapVariants.end() && nCellIndex >= 0 &&
                it->second.m_vMoves.size() > static_cast<size_t>(nCellIndex))
                choice.m_Candidates.insert(name);
        }
        return choice;
    }
    // A marker without points comes here too and gets empty sets with item -1.
    for (const TVariantBranchPoint& point : marker.m_vPoints)
        choice.m_Variants.insert(point.m_Variants.begin(), point.m_Variants.end());
    choice.m_Candidates = choice.m_Variants;
    return choice;
}

std::set<std::vector<std::string>> g_setShownVariants;

void StartShownVariantsCycle(const TVariant& first)
{
    g_setShownVariants.clear();
    g_setShownVariants.insert(MoveTexts(first));
}

// If A and B have the same moves and C differs, calls on an empty set return A, C, then A again:
// B's texts are already in the set, so the insertion fails and B is passed over.
const TVariant* NextVariantToShow(const std::vector<const TVariant*>& candidates)
{
    if (candidates.empty())
        return nullptr;
    for (const TVariant* v : candidates)
        if (g_setShownVariants.insert(MoveTexts(*v)).second)
            return v;
    // The set now holds just the first candidate, so the next call goes on to the second different
    // one instead of repeating the first.
    StartShownVariantsCycle(*candidates.front());
    return candidates.front();
}

std::vector<TVariantMenuEntry> BuildVariantMenuEntries(const TChessProblem& problem, const TVariantNameSet& names, uint16_t nPly,
                                                       int languageId)
{
    const wchar_t* variantWord = languageId == 0 ? L"Wariant " : languageId == 2 ? L"Варіант " : L"Variant ";
    // 1999 - 1900 + 1 = 100 entries, and the separator uses up one of them.
    const size_t capacity = VARIANT_MENU_LAST_ID - VARIANT_MENU_FIRST_ID + 1;
    std::vector<TVariantMenuEntry> entries;
    // The continuations in the order they first appear, each with the variants that take it.
    std::vector<std::pair<std::string, std::vector<std::wstring>>> continuations;
    for (const std::wstring& name : names) {
        if (entries.size() >= capacity)
            break;
        const auto it = problem.m_mapVariants.find(name);
        // Guards the index below: at ply 2 a variant needs three moves to have a continuation to
        // show.
        if (it == problem.m_mapVariants.end() || it->second.m_vMoves.size() <= nPly)
            continue;
        const std::string mark = MoveMark(nPly, it->second.m_vMoves[nPly].m_sText);
        entries.push_back({variantWord + name + L" (" + Widen(mark) + L" e.t.c.)", name, std::string()});
        // A linear search keeps the order of first appearance, which a map keyed by the mark would
        // replace by text order.
        auto same = std::find_if(continuations.begin(), continuations.end(), [&](const auto& c) { return c.first == mark; });
        if (same == continuations.end())
            continuations.push_back({mark, {name}});
        else
            same->second.push_back(name);
    }
    if (continuations.empty() || entries.size() >= capacity)
        return entries;
    // With 60 variants listed, the separator is entry 61 and 39 continuation entries still fit.
    entries.push_back({});
    for (const auto& [mark, variants] : continuations)
        for (const std::wstring& name : variants) {
            if (entries.size() >= capacity)
                return entries;
            entries.push_back({Widen(mark) + L" (" + name + L")", name, mark});
        }
    return entries;
}

int32_t PliesLeftAfterMoveMark(const std::string& moveMark, uint16_t pliesAtRoot)
{
    if (moveMark.empty() || moveMark[0] < '1' || moveMark[0] > '9')
        return -1;
    const long number = std::strtol(moveMark.c_str(), nullptr, 10);
    const bool bBlack = moveMark.find("...") != std::string::npos;
    // With 5 plies at the root, "2. Rd2-d3" gives 5 + 2 - 4 = 3 and so 2 plies left after three
    // played; "2...Kg8-h8" gives one less, 1.
    const long target = static_cast<long>(pliesAtRoot) + 2 - 2 * number - (bBlack ? 1 : 0);
    // A mark beyond the end of the problem would fall below zero plies; it is held at -1, the same
    // answer as for an unreadable mark.
    return static_cast<int32_t>(std::max(-1L, target - 1));
}
