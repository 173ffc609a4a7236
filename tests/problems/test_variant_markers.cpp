// The fork marks of the move list: where stored variants branch off the shown line, what a click
// on a mark offers, the cycle of repeated clicks and the entries of the variants popup.
#include "board/chessboard.h"
#include "problems/chess_problem.h"
#include "problems/variant_markers.h"
#include "solving/move_list_layout.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

TMove M(uint8_t from, uint8_t to)
{
    TMove move{};
    move.m_cFrom = from;
    move.m_cTo = to;
    return move;
}

std::string Text(const TMove& move)
{
    return std::to_string(move.m_cFrom) + "-" + std::to_string(move.m_cTo);
}

TVariant V(const wchar_t* name, const std::vector<TMove>& moves)
{
    TVariant variant;
    variant.m_sName = name;
    for (const TMove& move : moves) {
        TVariantMove entry;
        entry.m_Move = move;
        entry.m_sText = Text(move);
        variant.m_vMoves.push_back(entry);
    }
    return variant;
}

// Boards linked by their previous-board links (only the links, moves and plies are read).
struct TLine {
    std::deque<TChessboard> m_Boards;
    TLine(uint16_t plies, const std::vector<TMove>& moves)
    {
        m_Boards.emplace_back();
        m_Boards.back().m_shPliesAtRoot = m_Boards.back().m_shPliesLeft = plies;
        for (const TMove& move : moves) {
            TChessboard& previous = m_Boards.back();
            m_Boards.emplace_back();
            m_Boards.back().m_pPrevious = &previous;
            m_Boards.back().m_LastMove = move;
            m_Boards.back().m_shPliesAtRoot = plies;
            m_Boards.back().m_shPliesLeft = static_cast<uint16_t>(previous.m_shPliesLeft - 1);
        }
    }
    TChessboard* Shown() { return &m_Boards.back(); }
};

const TMove A = M(12, 28), B = M(52, 36), C = M(6, 21), D = M(57, 42), E = M(5, 33), F = M(62, 45);

void Add(TChessProblem& problem, const TVariant& variant)
{
    problem.m_mapVariants[variant.m_sName] = variant;
}

TVariantMarker Marker(const std::vector<TVariantBranchPoint>& points)
{
    TVariantMarker marker;
    marker.m_vPoints = points;
    return marker;
}

} // namespace

TEST(VariantMarkers, BranchPointsAlongTheLineAndWhatAClickOffers)
{
    TChessProblem problem;
    Add(problem, V(L"W", {A, B, C, D, F}));
    Add(problem, V(L"X", {A, B, C, D, E, F}));
    Add(problem, V(L"Y", {A, B, E}));    // leaves at ply 2, three moves long
    Add(problem, V(L"Z", {A, B, C, F}));  // leaves at ply 3
    Add(problem, V(L"short", {A}));      // shorter than the line: it never branches
    TLine line(9, {A, B, C, D});
    const std::vector<TVariantBranchPoint> points = FindVariantBranchPoints(problem, line.Shown());
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].m_nPly, 2);
    EXPECT_EQ(points[0].m_Variants, (TVariantNameSet{L"Y"}));
    EXPECT_EQ(points[0].m_Candidates, (TVariantNameSet{L"W", L"X", L"Y", L"Z", L"short"}));
    EXPECT_EQ(points[1].m_nPly, 3);
    EXPECT_EQ(points[1].m_Variants, (TVariantNameSet{L"Z"}));
    // After the shown board W and X go on with different moves.
    EXPECT_EQ(points[2].m_nPly, 4);
    EXPECT_EQ(points[2].m_Variants, (TVariantNameSet{L"W", L"X"}));

    // A mark of one point: its variants, and the candidates that reach the clicked move.
    TVariantMarkerChoice choice = ChooseMarkerVariants(problem, Marker({points[0]}), 2);
    EXPECT_EQ(choice.m_nItem, 2);
    EXPECT_EQ(choice.m_Variants, (TVariantNameSet{L"Y"}));
    EXPECT_EQ(choice.m_Candidates, (TVariantNameSet{L"W", L"X", L"Y", L"Z"}));
    choice = ChooseMarkerVariants(problem, Marker({points[0]}), 3);
    EXPECT_EQ(choice.m_Candidates, (TVariantNameSet{L"W", L"X", L"Z"}));
    // A mark of two points: the union of their variants, and no item.
    choice = ChooseMarkerVariants(problem, Marker({points[0], points[1]}), 2);
    EXPECT_EQ(choice.m_nItem, -1);
    EXPECT_EQ(choice.m_Variants, (TVariantNameSet{L"Y", L"Z"}));
    EXPECT_EQ(choice.m_Candidates, choice.m_Variants);

    // No variants, or a line the only variant follows to its end: no marks.
    TChessProblem empty;
    EXPECT_TRUE(FindVariantBranchPoints(empty, line.Shown()).empty());
    TChessProblem one;
    Add(one, V(L"X", {A, B, C, D, E}));
    EXPECT_TRUE(FindVariantBranchPoints(one, line.Shown()).empty());
}

// A list that starts with Black's move draws it in the second cell of the first row: the mark
// there stands for ply 0, and a click on it offers the variants that reach ply 0, also one that
// ends with its move there. The cell's number (1) would count from a ply that is not there.
TEST(VariantMarkers, AMarkOfAListFromBlackOffersTheVariantsOfItsPly)
{
    TChessProblem problem;
    Add(problem, V(L"X", {B, C}));
    Add(problem, V(L"Y", {D}));
    TLine line(8, {B, C});
    const std::vector<TVariantBranchPoint> points = FindVariantBranchPoints(problem, line.Shown());
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].m_nPly, 0);

    const TMoveListLayout layout = LayOutMoveList(2, 2, true);
    const TMoveListRect cell = layout.DrawnRect(0);
    EXPECT_EQ(cell.m_nLeft, 555);
    EXPECT_EQ(cell.m_nTop, 130);
    // The middle of the fork mark left of the cell.
    const int32_t index = layout.MoveListIndexFromPoint(cell.m_nLeft - 7, cell.m_nTop + 12);
    EXPECT_EQ(index, 0);
    const TVariantMarkerChoice choice = ChooseMarkerVariants(problem, Marker({points[0]}), index);
    EXPECT_EQ(choice.m_Variants, (TVariantNameSet{L"Y"}));
    EXPECT_EQ(choice.m_Candidates, (TVariantNameSet{L"X", L"Y"}));
}

TEST(VariantMarkers, RepeatedClicksCycleThroughTheVariants)
{
    const TVariant x = V(L"X", {A, B}), y = V(L"Y", {A, C}), copy = V(L"Y copy", {A, C}), z = V(L"Z", {A, D});
    const std::vector<const TVariant*> candidates = {&x, &y, &copy, &z};
    StartShownVariantsCycle(x);
    // The variant of the same moves counts as shown with the first one.
    EXPECT_EQ(NextVariantToShow(candidates), &y);
    EXPECT_EQ(NextVariantToShow(candidates), &z);
    EXPECT_EQ(NextVariantToShow(candidates), &x); // all shown: the cycle starts again
    EXPECT_EQ(NextVariantToShow(candidates), &y);
    EXPECT_EQ(NextVariantToShow({}), nullptr);
}

TEST(VariantMarkers, PopupEntriesOfTheVariantsAndTheirContinuations)
{
    TChessProblem problem;
    Add(problem, V(L"P", {A, B, E}));
    Add(problem, V(L"Q", {A, B, E, F}));
    Add(problem, V(L"R", {A, B, F}));
    Add(problem, V(L"S", {A, D}));
    const std::vector<TVariantMenuEntry> entries = BuildVariantMenuEntries(problem, {L"P", L"Q", L"R"}, 2, 1);
    const std::wstring e = L"2. 5-33", f = L"2. 62-45";
    ASSERT_EQ(entries.size(), 7u);
    EXPECT_EQ(entries[0].m_sText, L"Variant P (" + e + L" e.t.c.)");
    EXPECT_EQ(entries[0].m_sName, L"P");
    EXPECT_TRUE(entries[0].m_sMoveMark.empty());
    EXPECT_EQ(entries[2].m_sText, L"Variant R (" + f + L" e.t.c.)");
    EXPECT_TRUE(entries[3].m_sName.empty()); // the separator
    EXPECT_EQ(entries[4].m_sText, e + L" (P)");
    EXPECT_EQ(entries[4].m_sMoveMark, "2. 5-33");
    EXPECT_EQ(entries[5].m_sText, e + L" (Q)");
    EXPECT_EQ(entries[6].m_sText, f + L" (R)");
    // Black's move: "n..." and no blank.
    const std::vector<TVariantMenuEntry> black = BuildVariantMenuEntries(problem, {L"S"}, 1, 0);
    ASSERT_EQ(black.size(), 3u);
    EXPECT_EQ(black[0].m_sText, L"Wariant S (1...57-42 e.t.c.)");
    // Ids end at 1999: of 120 variants only 100 entries are listed.
    TChessProblem many;
    TVariantNameSet names;
    for (int i = 0; i < 120; ++i) {
        const std::wstring name = L"v" + std::to_wstring(100 + i);
        Add(many, V(name.c_str(), {A, B, E}));
        names.insert(name);
    }
    EXPECT_EQ(BuildVariantMenuEntries(many, names, 2, 1).size(), 100u);
}

TEST(VariantMarkers, PositionOfAContinuationsMove)
{
    struct TCase {
        const char* m_szMark;
        uint16_t m_nPliesAtRoot;
        int32_t m_nPliesLeft;
    };
    const TCase cases[] = {
        {"1. Rd1-d2", 5, 4}, {"1...Kh8-g8", 5, 3}, {"2. Rd2-d3", 5, 2}, {"3. Rd3-d8", 5, 0}, {"", 5, -1}, {"x", 5, -1},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(PliesLeftAfterMoveMark(c.m_szMark, c.m_nPliesAtRoot), c.m_nPliesLeft) << c.m_szMark;
}

// The mark of a continuation leads the take-back to the move it names, whichever side moves at
// the start board: the mark's number and dots follow the move's index in the line.
TEST(VariantMarkers, AContinuationsMarkLeadsBackToItsMove)
{
    for (const uint16_t plies : {uint16_t{5}, uint16_t{4}}) {
        TChessProblem problem;
        problem.m_pStartChessboard->m_shPliesAtRoot = problem.m_pStartChessboard->m_shPliesLeft = plies;
        Add(problem, V(L"P", {A, B, E, F}));
        for (uint16_t ply = 0; ply < 4; ++ply) {
            const std::vector<TVariantMenuEntry> entries = BuildVariantMenuEntries(problem, {L"P"}, ply, 1);
            ASSERT_EQ(entries.size(), 3u);
            EXPECT_EQ(PliesLeftAfterMoveMark(entries[2].m_sMoveMark, plies), plies - ply - 1)
                << entries[2].m_sMoveMark << " from " << plies << " plies";
        }
    }
}
