// Captures onto a field, pawn-move safety, figures left hanging, the black king's region, the
// running black pawn, line-figure reach, winning a moved figure, and the short mate searches.
#include "analysis/analysis_guards.h"
#include "board/analysis_context.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>

namespace {

struct FieldAndRegionServices : ::testing::Test, TSearchSetup {
    uint8_t m_cSaved[64];
    void Remember() { std::memcpy(m_cSaved, root.m_cFields, 64); }
    bool Unchanged() const { return std::memcmp(m_cSaved, root.m_cFields, 64) == 0; }
};

std::string Name(int field) { return {static_cast<char>('a' + FileOf(field)), static_cast<char>('1' + RankOf(field))}; }

std::set<std::pair<std::string, int>> Captures(const TMove* moves, int count)
{
    std::set<std::pair<std::string, int>> out;
    for (int i = 0; i < count; ++i)
        out.insert({Name(moves[i].m_cFrom) + Name(moves[i].m_cTo), moves[i].m_cPromotion});
    return out;
}

} // namespace

TEST_F(FieldAndRegionServices, LegalCapturesOntoField)
{
    struct Case {
        const char* fen;
        const char* field;
        std::set<std::pair<std::string, int>> expected;
    };
    const Case cases[] = {
        // The pawn and the knight take; the bishop is shut behind its own pawn.
        {"4k3/8/8/3p4/4P3/2N5/8/4K2B w - - 0 1", "d5", {{"e4d5", 0}, {"c3d5", 0}}},
        // The knight is pinned on the e-file: only the pawn takes.
        {"k3r3/8/8/8/3p4/2P5/4N3/4K3 w - - 0 1", "d4", {{"c3d4", 0}}},
        // In check from a1: nothing taken on d4 meets it.
        {"k7/8/8/8/3p4/2P5/8/r3K3 w - - 0 1", "d4", {}},
        // The checker stands on the field but is covered: the king may not take it.
        {"4k3/8/8/8/8/2p5/3p4/4K3 w - - 0 1", "d2", {}},
        // A promoting capture is listed once, with promotion byte 16.
        {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "b8", {{"a7b8", 16}}},
        // No black figure on the field, or the black king there: nothing.
        {"4k3/8/8/8/8/2N5/8/4K3 w - - 0 1", "d5", {}},
        // Black's twin: the pawn takes, the king is too far; a promoting capture once.
        {"4k3/4p3/3P4/8/8/8/8/4K3 b - - 0 1", "d6", {{"e7d6", 0}}},
        {"4k3/8/8/8/8/8/p7/1R2K3 b - - 0 1", "b1", {{"a2b1", 16}}},
    };
    for (const Case& c : cases) {
        // Odd plies: White to move.
        SetUpFen(c.fen, std::string(c.fen).find(" b ") != std::string::npos ? 4 : 5);
        Remember();
        TMove moves[MAX_MOVES];
        const uint8_t field = static_cast<uint8_t>(Field(c.field));
        const uint8_t count = root.IsWhiteToMove() ? root.GenerateLegalWhiteCapturesOntoField(field, moves)
                                                   : root.GenerateLegalBlackCapturesOntoField(field, moves);
        EXPECT_EQ(Captures(moves, count), c.expected) << c.fen;
        EXPECT_TRUE(Unchanged()) << c.fen;
    }
    // Under a double check the king may still take a checker the other one does not cover.
    SetUpFen("4k3/8/8/8/4r3/8/5b2/4K3 w - - 0 1", 5);
    ASSERT_EQ(root.m_cWhiteKingCheck, 64);
    TMove moves[MAX_MOVES];
    EXPECT_EQ(Captures(moves, root.GenerateLegalWhiteCapturesOntoField(static_cast<uint8_t>(Field("f2")), moves)),
              (std::set<std::pair<std::string, int>>{{"e1f2", 0}}));
}

TEST_F(FieldAndRegionServices, WhitePawnMoveSafety)
{
    struct Case {
        const char* fen;
        const char* from;
        const char* to;
        bool bSafe;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2", "e4", true},
        {"4k3/8/8/3p4/8/8/4P3/4K3 w - - 0 1", "e2", "e4", false}, // d5 takes
        {"4k3/8/8/3p4/8/8/4P3/4K3 w - - 0 1", "e2", "e3", true},
        {"4k3/8/8/6b1/8/8/3P4/2K5 w - - 0 1", "d2", "d3", false}, // pinned to c1
        {"8/8/8/3k4/8/8/4P3/4K3 w - - 0 1", "e2", "e4", false},   // the king takes
        {"8/8/8/3k4/8/5K2/4P3/8 w - - 0 1", "e2", "e4", true},    // e4 guarded
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7", "a8", true},
        {"r3k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7", "a8", false},   // no move
        {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7", "b8", true},   // takes the rook
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2", "e5", false},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e1", "e2", false},   // not a pawn
    };
    for (const Case& c : cases) {
        SetUpFen(c.fen, 5);
        Remember();
        const int from = Field(c.from), to = Field(c.to);
        EXPECT_EQ(root.IsWhitePawnMoveSafe(static_cast<int8_t>(FileOf(from)), static_cast<int8_t>(RankOf(from)),
                                           static_cast<int8_t>(FileOf(to)), static_cast<int8_t>(RankOf(to))),
                  c.bSafe)
            << c.fen << " " << c.from << c.to;
        EXPECT_TRUE(Unchanged());
    }
    SetUpFen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 5);
    EXPECT_FALSE(root.IsWhitePawnMoveSafe(4, 1, 4, 8)) << "off the board";
}

TEST_F(FieldAndRegionServices, MoveLeavesFigureHanging)
{
    struct Case {
        const char* fen;
        const char* from;
        const char* to;
        bool bHanging;
    };
    const Case cases[] = {
        // The rook leaves the knight's defence: the bishop takes it.
        {"4k3/8/8/8/8/2N5/8/b1R1K3 w - - 0 1", "c1", "d1", true},
        {"4k3/8/8/8/8/2N5/8/b1R1K3 w - - 0 1", "c1", "c2", false},
        // The new queen under the rook is the promotion's own risk.
        {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7", "a8", false},
        // The knight steps onto a pawn's capture field.
        {"4k3/8/8/3p4/8/8/8/2N1K3 w - - 0 1", "c1", "e3", false},
        {"4k3/8/8/3p4/8/8/8/2N1K3 w - - 0 1", "c1", "b3", false},
        {"4k3/8/8/8/3p4/8/8/3NK3 w - - 0 1", "d1", "c3", true},
    };
    for (const Case& c : cases) {
        SetUpFen(c.fen, 5);
        Remember();
        EXPECT_EQ(root.DoesWhiteMoveLeaveFigureHanging(static_cast<uint8_t>(Field(c.from)), static_cast<uint8_t>(Field(c.to))),
                  c.bHanging)
            << c.fen << " " << c.from << c.to;
        EXPECT_TRUE(Unchanged());
        EXPECT_EQ(static_cast<int>(root.m_cFigureCounts[COUNT_WHITE_QUEENS]),
                  static_cast<int>(std::count(m_cSaved, m_cSaved + 64, WHITE_QUEEN)));
    }
}

TEST_F(FieldAndRegionServices, BlackKingRegion)
{
    // A lone black king has the whole board but the White king's fields.
    SetUpFen("k7/8/8/8/8/8/8/7K b - - 0 1", 4);
    EXPECT_EQ(root.MeasureBlackKingRegion(), 8);
    // The rook on the b-file, guarded by its king, holds the king on the a-file above the first
    // rank.
    SetUpFen("k7/8/8/8/8/8/2K5/1R6 b - - 0 1", 4);
    Remember();
    EXPECT_EQ(root.MeasureBlackKingRegion(), 1);
    // An unguarded rook is taken on the way out.
    EXPECT_EQ(root.MeasureBlackKingRegionAfterMove(static_cast<uint8_t>(Field("c2")), static_cast<uint8_t>(Field("h2"))), 8);
    // The king itself moved.
    EXPECT_EQ(root.MeasureBlackKingRegionAfterMove(static_cast<uint8_t>(Field("a8")), static_cast<uint8_t>(Field("a7"))), 1);
    EXPECT_TRUE(Unchanged());
    EXPECT_EQ(root.BlackKingField(), Field("a8"));
    // Checked along the eighth rank, the king does not count the fields behind it: the rook's
    // rank is closed and the king's own pawns wall it in.
    SetUpFen("R2k4/2ppp3/8/8/8/8/8/7K b - - 0 1", 4);
    EXPECT_EQ(root.MeasureBlackKingRegion(), 1);
}

TEST_F(FieldAndRegionServices, RunningBlackPawn)
{
    struct Case {
        const char* fen;
        const char* field; // "" none
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/p7/8/7K w - - 0 1", "a3"},
        {"4k3/8/8/p7/8/8/8/7K w - - 0 1", ""},    // the fifth rank is too far back
        {"4k3/8/8/8/8/p7/8/K7 w - - 0 1", ""},    // the White king stands in the way
        {"8/8/8/8/k7/1p6/8/3B3K w - - 0 1", ""},  // pinned to its king
        {"4k3/8/8/8/8/1p6/P1P5/7K w - - 0 1", "b3"}, // straight on stopped, bxa2 runs
    };
    for (const Case& c : cases) {
        SetUpFen(c.fen, 5);
        Remember();
        EXPECT_EQ(root.FindRunningBlackPawn(), *c.field ? Field(c.field) : NO_FIELD) << c.fen;
        EXPECT_TRUE(Unchanged());
    }
}

TEST_F(FieldAndRegionServices, LineFigureReach)
{
    auto rook = [&](const char* from, const char* to, int moves) {
        const int t = Field(to);
        return root.CanWhiteRookReachField(static_cast<int8_t>(Field(from)), static_cast<int8_t>(FileOf(t)),
                                           static_cast<int8_t>(RankOf(t)), static_cast<uint8_t>(moves));
    };
    auto bishop = [&](const char* from, const char* to, int moves) {
        const int t = Field(to);
        return root.CanWhiteBishopReachField(static_cast<int8_t>(Field(from)), static_cast<int8_t>(FileOf(t)),
                                             static_cast<int8_t>(RankOf(t)), static_cast<uint8_t>(moves));
    };
    SetUpFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 5);
    EXPECT_TRUE(rook("a1", "a5", 1));
    EXPECT_FALSE(rook("a1", "d5", 1));
    EXPECT_TRUE(rook("a1", "d5", 2));
    EXPECT_TRUE(rook("a1", "d7", 2)) << "only the corner field a7 must be safe, not d7";
    EXPECT_TRUE(rook("a1", "a7", 1)) << "one move needs no safe target";
    // Both legs blocked: a4 on the way to the corner a5, b3 on the way from the corner b1.
    SetUpFen("4k3/8/8/8/P7/1N6/8/R3K3 w - - 0 1", 5);
    EXPECT_FALSE(rook("a1", "b5", 2));

    SetUpFen("4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", 5);
    EXPECT_TRUE(bishop("c1", "f4", 1));
    EXPECT_FALSE(bishop("c1", "c5", 1));
    EXPECT_TRUE(bishop("c1", "c5", 2)); // over e3 or a3
    EXPECT_FALSE(bishop("c1", "c4", 2)) << "the other colour";
    // Both corners blocked.
    SetUpFen("4k3/8/8/8/8/P3P3/8/2B1K3 w - - 0 1", 5);
    Remember();
    EXPECT_FALSE(bishop("c1", "c5", 2));
    EXPECT_TRUE(Unchanged());
}

TEST_F(FieldAndRegionServices, WinningTheMovedFigure)
{
    struct Case {
        const char* fen;
        const char* from;
        const char* to;
        bool bWins;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/n7/R3K3 w - - 0 1", "a2", "a4", true},         // undefended on the rook's file
        {"4k3/8/8/8/8/8/n7/R3K3 w - - 0 1", "a2", "b4", false},        // out of reach
        {"4k3/8/8/1p6/8/8/n7/R3K3 w - - 0 1", "a2", "a4", false},      // defended, rook worth more
        {"4k3/8/8/1p6/8/1P6/n7/R3K3 w - - 0 1", "a2", "a4", true},     // the pawn takes it
        {"4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "e7", "e5", false},      // no White attacker
        {"4k3/8/5n2/8/8/2N5/8/4K3 w - - 0 1", "f6", "d5", true},
        {"4k3/8/5n2/8/1b6/2N5/8/4K3 w - - 0 1", "f6", "d5", false},   // the knight is pinned
    };
    for (const Case& c : cases) {
        SetUpFen(c.fen, 5);
        Remember();
        const int to = Field(c.to);
        EXPECT_EQ(root.CanWhiteWinFigureMovedTo(FileOf(to), RankOf(to), static_cast<uint8_t>(Field(c.from)),
                                                static_cast<uint8_t>(to)),
                  c.bWins)
            << c.fen << " " << c.from << c.to;
        EXPECT_TRUE(Unchanged());
    }
}

TEST_F(FieldAndRegionServices, ShortMateSearchAgreesWithTheOracles)
{
    // Every table position: the independent brute-force search decides mate within five plies;
    // the outside oracle's mates in two or three must be among them.
    int mates = 0, others = 0;
    for (const TTableLine& line : ReadMateTable()) {
        SetUpFen(line.m_sFen, 5);
        const bool bExpected = BruteWhiteMates(BruteFrom(root), 5);
        if (line.m_bMate && line.m_nMoves <= 3) {
            ASSERT_TRUE(bExpected) << line.m_sFen;
        }
        Remember();
        EXPECT_EQ(FindMateShort(&root), bExpected) << line.m_sFen;
        EXPECT_TRUE(Unchanged());
        // The screened forcing line never finds a mate the brute force denies.
        if (!bExpected) {
            EXPECT_FALSE(root.ContinueForcedMateProbe(5)) << line.m_sFen;
            ++others;
        } else {
            ++mates;
        }
    }
    EXPECT_GT(mates, 30);
    EXPECT_GT(others, 10);
}

TEST_F(FieldAndRegionServices, ShortMateEdges)
{
    SetUpFen("k7/8/1K6/8/8/8/8/7R w - - 0 1", 1);
    EXPECT_TRUE(FindMateShort(&root)) << "Rh8 mate with one ply";
    SetUpFen("k7/8/8/1K6/8/8/8/7R w - - 0 1", 1);
    EXPECT_FALSE(FindMateShort(&root)) << "mate in two needs three plies";
    SetUpFen("k7/8/8/1K6/8/8/8/7R w - - 0 1", 3);
    EXPECT_TRUE(FindMateShort(&root));
    SetUpFen("k7/8/8/8/8/8/8/K7 w - - 0 1", 5);
    EXPECT_FALSE(FindMateShort(&root));
    SetUpFen("k7/8/1K6/8/8/8/8/7R b - - 0 1", 2);
    EXPECT_FALSE(FindMateShort(&root)) << "Black to move";
}

TEST_F(FieldAndRegionServices, ForcedMateContinuation)
{
    // A mate in one answers at once, whatever the budget.
    SetUpFen("k7/8/1K6/8/8/8/8/7R w - - 0 1", 3);
    EXPECT_TRUE(root.ContinueForcedMateProbe(1));
    // Without a mate in one a budget of one answers no.
    SetUpFen("k7/8/8/1K6/8/8/8/7R w - - 0 1", 3);
    Remember();
    EXPECT_FALSE(root.ContinueForcedMateProbe(1));
    EXPECT_TRUE(Unchanged());
    SetUpFen("k7/8/1K6/8/8/8/8/7R b - - 0 1", 2);
    EXPECT_FALSE(root.ContinueForcedMateProbe(5)) << "Black to move";
}

TEST_F(FieldAndRegionServices, BlackHeadingForField)
{
    struct Case {
        const char* fen;
        uint16_t plies;
        const char* field;
        bool bSafe;
    };
    const Case cases[] = {
        {"k7/8/8/8/8/8/8/K7 b - - 0 1", 4, "c6", true},   // Kb7 and on
        {"k7/8/8/8/8/8/8/K7 b - - 0 1", 4, "h1", false},  // no two-move route
        {"k7/8/1K6/8/8/8/8/7R b - - 0 1", 4, "c8", false}, // Kb8 runs into Rh8 mate
        {"k7/8/1K6/8/8/8/8/8 b - - 0 1", 4, "c8", true},
        {"k7/8/1K6/8/8/8/8/7R w - - 0 1", 5, "c8", false}, // the same after a White pass
        {"k7/8/1K6/8/8/8/8/8 w - - 0 1", 5, "c8", true},
    };
    for (const Case& c : cases) {
        SetUpFen(c.fen, c.plies);
        Remember();
        EXPECT_EQ(root.CanBlackHeadForFieldSafely(static_cast<uint8_t>(Field(c.field))), c.bSafe) << c.fen << " " << c.field;
        EXPECT_TRUE(Unchanged());
    }
}
