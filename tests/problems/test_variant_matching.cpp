// Matching the shown line against stored variants: shared leading moves (with the redo list),
// the best variant, the main-variant test and where variants leave the line.
#include "board/chessboard.h"
#include "board/text_utils.h"
#include "platform/program_options.h"
#include "platform/string_split.h"
#include "problems/chess_problem.h"
#include "problems/variant_matching.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

TMove M(uint8_t from, uint8_t to, uint8_t promotion = 0)
{
    TMove move{};
    move.m_cFrom = from;
    move.m_cTo = to;
    move.m_cPromotion = promotion;
    return move;
}

TVariant V(const wchar_t* name, const std::vector<TMove>& moves)
{
    TVariant variant;
    variant.m_sName = name;
    for (size_t i = 0; i < moves.size(); ++i) {
        TVariantMove entry;
        entry.m_Move = moves[i];
        entry.m_sText = std::to_string(moves[i].m_cFrom) + "-" + std::to_string(moves[i].m_cTo);
        variant.m_vMoves.push_back(entry);
    }
    return variant;
}

// A line of boards linked by their previous-board links; only the links, the last moves and
// the plies are read.
struct TLine {
    std::deque<TChessboard> m_Boards;
    explicit TLine(uint16_t plies, const std::vector<TMove>& moves)
    {
        m_Boards.emplace_back();
        m_Boards.back().m_shPliesAtRoot = m_Boards.back().m_shPliesLeft = plies;
        for (const TMove& move : moves) {
            TChessboard& previous = m_Boards.back();
            m_Boards.emplace_back();
            TChessboard& next = m_Boards.back();
            next.m_pPrevious = &previous;
            next.m_LastMove = move;
            next.m_shPliesAtRoot = plies;
            next.m_shPliesLeft = static_cast<uint16_t>(previous.m_shPliesLeft - 1);
        }
    }
    TChessboard* Start() { return &m_Boards.front(); }
    TChessboard* Shown() { return &m_Boards.back(); }
    TChessboard* At(size_t plies) { return &m_Boards[plies]; }
};

const TMove A = M(12, 28), B = M(52, 36), C = M(6, 21), D = M(57, 42), E = M(5, 33), F = M(62, 45);

} // namespace

TEST(VariantMatching, CountsSharedMovesThroughTheRedoList)
{
    TLine line(9, {A, B, C, D, E});
    TVariant main = V(L"Main variant", {A, B, C, D, E, F, A, B, C});
    // The redo list holds the next move last.
    std::vector<TMoveWithText> redo = {{B, "b"}, {A, "a"}, {F, "f"}};
    EXPECT_EQ(CountMatchingVariantMoves(line.Shown(), redo, main), 8);
    // A line that left the variant does not continue into the redo list.
    TLine other(9, {A, C});
    EXPECT_EQ(CountMatchingVariantMoves(other.Shown(), redo, main), 1);
    // Promotion flags beyond the promotion type do not matter; the type does.
    TVariant promoting = V(L"p", {M(52, 60, 0x22)});
    TLine promoted(9, {M(52, 60, 0x02)});
    EXPECT_EQ(CountMatchingVariantMoves(promoted.Shown(), {}, promoting), 1);
    TLine underpromoted(9, {M(52, 60, 0x03)});
    EXPECT_EQ(CountMatchingVariantMoves(underpromoted.Shown(), {}, promoting), 0);
}

TEST(VariantMatching, BestVariantAndMainLine)
{
    g_ProgramOptions.LanguageId = 1;
    TChessProblem problem;
    problem.m_mapVariants[L"b"] = V(L"b", {A, B, C, D});
    problem.m_mapVariants[L"a"] = V(L"a", {A, B, C, D, F});
    problem.m_mapVariants[L"Main variant"] = V(L"Main variant", {A, B});
    TLine line(9, {A, B, C, D});
    TVariant* best = nullptr;
    // Equal counts: the first name wins.
    EXPECT_EQ(problem.FindBestMatchingVariant(line.Shown(), {}, &best), 4);
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->m_sName, L"a");
    EXPECT_EQ(problem.GetMainVariantMatchLength(line.Shown(), {}), 2);
    TLine none(9, {F});
    EXPECT_EQ(problem.FindBestMatchingVariant(none.Shown(), {}, &best), 0);
    EXPECT_EQ(best, nullptr);

    TLine two(9, {A, B});
    struct TKeepStart {
        TChessProblem& m_Problem;
        TChessboard* m_pStart;
        ~TKeepStart()
        {
            m_Problem.m_pStartChessboard = m_pStart;
            m_Problem.m_pCurrentChessboard = nullptr;
        }
    } keep{problem, problem.m_pStartChessboard};
    problem.m_pStartChessboard = two.Start();
    problem.m_pCurrentChessboard = two.Shown();
    EXPECT_TRUE(problem.IsCurrentLineMainVariant());
    problem.m_pCurrentChessboard = two.At(1); // a strict prefix
    EXPECT_FALSE(problem.IsCurrentLineMainVariant());
    problem.m_pCurrentChessboard = two.Start();
    problem.m_mapVariants[L"Main variant"].m_vMoves.clear();
    EXPECT_FALSE(problem.IsCurrentLineMainVariant()); // the start position never is
    g_ProgramOptions.LanguageId = 0;
    problem.m_pCurrentChessboard = two.Shown();
    problem.m_mapVariants[L"Main variant"] = V(L"Main variant", {A, B});
    EXPECT_FALSE(problem.IsCurrentLineMainVariant()); // the Polish name is another variant's
    g_ProgramOptions.LanguageId = 1;
}

TEST(VariantMatching, BranchesAlongTheShownLine)
{
    TChessProblem problem;
    TLine line(9, {A, B, C, D});
    TVariantBoardMap branches, followers;
    TNextVariantMoveMap next;
    ComputeVariantBranches(problem, line.Shown(), branches, followers, next);
    EXPECT_TRUE(branches.empty() && followers.empty() && next.empty());

    problem.m_mapVariants[L"first"] = V(L"first", {A, B, C, D, E});
    problem.m_mapVariants[L"second"] = V(L"second", {A, B, F});
    problem.m_mapVariants[L"short"] = V(L"short", {A});
    const TVariant* first = &problem.m_mapVariants[L"first"];
    const TVariant* second = &problem.m_mapVariants[L"second"];
    const TVariant* shortOne = &problem.m_mapVariants[L"short"];
    ComputeVariantBranches(problem, line.Shown(), branches, followers, next);
    ASSERT_EQ(branches.size(), 1u);
    EXPECT_EQ(branches[line.At(2)], TVariantSet({second}));
    EXPECT_EQ(followers[line.At(2)], TVariantSet({first, second, shortOne}));
    // Only one follower goes on after the shown board: no choice of next moves.
    EXPECT_TRUE(next.empty());

    // Two variants that go on with different moves after the shown board.
    problem.m_mapVariants[L"third"] = V(L"third", {A, B, C, D, F});
    const TVariant* third = &problem.m_mapVariants[L"third"];
    branches.clear();
    followers.clear();
    ComputeVariantBranches(problem, line.Shown(), branches, followers, next);
    ASSERT_EQ(next.size(), 2u);
    EXPECT_EQ(next["5-33"], TVariantSet({first}));
    EXPECT_EQ(next["62-45"], TVariantSet({third}));
}

TEST(VariantMatching, SplitAndRemoveCharacters)
{
    struct Case {
        std::string text;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"a,,b", {"a", "", "b"}},
        {"a,,b,", {"a", "", "b", ""}},
        {"abc", {"abc"}},
        {"", {""}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> pieces;
        SplitString(c.text, ',', pieces);
        EXPECT_EQ(pieces, c.pieces) << c.text;
    }
    std::wstring name = L"{Main variant}";
    RemoveCharFromWideString(name, L'{');
    RemoveCharFromWideString(name, L'}');
    EXPECT_EQ(name, L"Main variant");
}
