// Board predicates of the second scoring loop: black pawns against the White king, the pawn,
// knight and check predicates, the black king's region, the capture tests and the pawn-catching
// probe. Every case also checks that the board is left as it was.
#include "candidate_setup.h"
#include "common/real_boards.h"

#include "board/board_guards.h"
#include "board/geometry.h"
#include "candidates/no_move_data.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

// A position, the pawns given the blocked mark in it, and the answer wanted.
struct TBlockedCase {
    const char* fen;
    std::initializer_list<const char*> blocked;
    bool expected;
    const char* why;
};

struct SecondLoopPredicates : CandidateTest {
    static uint8_t F(const char* name) { return Field(name); }
    // The root from the FEN with the pawns named given the blocked mark.
    TChessboard& Blocked(const char* fen, std::initializer_list<const char*> blocked)
    {
        TChessboard& board = Root(fen, 9);
        for (const char* name : blocked)
            board.m_cFields[Field(name)] |= FIGURE_BLOCKED;
        return board;
    }
    static TSmallFieldSet Set(std::initializer_list<const char*> names)
    {
        TSmallFieldSet set;
        for (const char* name : names)
            set.Add(Field(name));
        return set;
    }
};

struct TPawnExposure {
    uint8_t total, attacked, lost, lone, unbacked, lowAttacked, lowLost, helpless;
};

TPawnExposure Expose(TChessboard& board, const TSmallFieldSet* set = nullptr)
{
    TPawnExposure e{};
    e.total = board.EvaluateBlackPawnsAgainstWhiteKing(e.attacked, e.lost, e.lone, e.unbacked, e.lowAttacked, e.lowLost,
                                                       e.helpless, set);
    return e;
}

// The five counts a case expects, and the board left as it was.
template <class TCase>
void ExpectExposure(TChessboard& board, const TCase& c)
{
    const auto before = BoardBytes(board);
    const TPawnExposure e = Expose(board);
    EXPECT_EQ(e.total, c.total) << c.why;
    EXPECT_EQ(e.attacked, c.attacked) << c.why;
    EXPECT_EQ(e.lost, c.lost) << c.why;
    EXPECT_EQ(e.lone, c.lone) << c.why;
    EXPECT_EQ(e.unbacked, c.unbacked) << c.why;
    EXPECT_EQ(BoardBytes(board), before) << c.why;
}

} // namespace

TEST_F(SecondLoopPredicates, BlackPawnsAgainstWhiteKing)
{
    struct Case {
        const char* fen;
        uint8_t total, attacked, lost, lone, unbacked;
        const char* why;
    };
    const Case cases[] = {
        // Attacked by the king only, the black king beside it: attacked, not lost; it lowers the
        // unbacked distance but not the lone one.
        {"8/8/5k2/4p3/4K3/8/8/8 w - - 0 1", 1, 1, 0, 8, 1, "king-only attacker, black king next to the pawn"},
        // A White pawn attacks it: lost although d6 defends it.
        {"4k3/8/3p4/4p3/3P4/8/8/K7 w - - 0 1", 1, 1, 1, 5, 5, "white pawn attacker beats a pawn defender"},
        // The defender d6 is pinned along the d-file: the knight wins e5 (and the rook d6).
        {"3k4/8/3p4/4p3/8/5N2/8/3R2K1 w - - 0 1", 2, 2, 2, 4, 4, "pinned defender does not count"},
        // The same defender on the diagonal of the black king still defends.
        {"1k6/8/3p4/4p3/8/5N2/8/6K1 w - - 0 1", 1, 1, 0, 5, 5, "defender on the king's diagonal counts"},
        // b4 and d4 are defended by c5; only c5 counts for the distances.
        {"7k/8/8/2p5/1p1p4/8/8/K7 w - - 0 1", 0, 0, 0, 4, 4, "only the undefended c5 counts"},
    };
    for (const Case& c : cases) {
        TChessboard& board = Root(c.fen, 9);
        ExpectExposure(board, c);
    }

    // A chain: a3 and b4 are defended, the head c5 is not.
    TChessboard& chain = Root("7k/8/8/2p5/1p6/p7/8/K7 w - - 0 1", 9);
    TPawnExposure e = Expose(chain);
    EXPECT_EQ(e.unbacked, 4) << "the White king on a1 is four steps from c5, two from a3";
    TChessboard& defended = Root("7k/8/2p5/1p6/8/8/8/K7 w - - 0 1", 9);
    const TSmallFieldSet onlyB5 = Set({"b5"});
    e = Expose(defended, &onlyB5);
    EXPECT_EQ(e.lone, 8);
    EXPECT_EQ(e.unbacked, 8);

    // A set without black pawns: result 0 and the start values.
    const TSmallFieldSet empty = Set({"a1", "h8", "e4"});
    e = Expose(defended, &empty);
    EXPECT_EQ(e.total, 0);
    EXPECT_EQ(e.attacked + e.lost + e.lowAttacked + e.lowLost + e.helpless, 0);
    EXPECT_EQ(e.lone, 8);
    EXPECT_EQ(e.unbacked, 8);
}

// A blocked pawn (no straight step) still takes and guards, so it counts as a pawn of its colour.
TEST_F(SecondLoopPredicates, BlockedPawnsCountAsPawns)
{
    struct Case {
        const char* fen;
        std::initializer_list<const char*> blocked;
        uint8_t total, attacked, lost, lone, unbacked;
        const char* why;
    };
    const Case cases[] = {
        {"8/8/5k2/4p3/4K3/8/8/8 w - - 0 1", {"e5"}, 1, 1, 0, 8, 1, "a blocked pawn is in the list"},
        {"1k6/8/3p4/4p3/8/5N2/8/6K1 w - - 0 1", {"d6"}, 1, 1, 0, 5, 5, "a blocked pawn defends"},
        {"4k3/8/3p4/4p3/3P4/5N2/8/K7 w - - 0 1", {"d4"}, 1, 1, 1, 5, 5, "a blocked White pawn below wins it"},
    };
    for (const Case& c : cases) {
        TChessboard& board = Root(c.fen, 9);
        for (const char* name : c.blocked)
            board.m_cFields[F(name)] |= FIGURE_BLOCKED;
        ExpectExposure(board, c);
    }

    // The given set keeps a blocked pawn too.
    TChessboard& board = Root("8/8/5k2/4p3/4K3/8/8/8 w - - 0 1", 9);
    board.m_cFields[F("e5")] |= FIGURE_BLOCKED;
    const TSmallFieldSet onlyE5 = Set({"e5"});
    EXPECT_EQ(Expose(board, &onlyE5).attacked, 1);

    // A blocked low pawn cannot step out of trouble: b1 is free and unguarded, yet the pawn
    // stays helpless.
    TChessboard& low = Root("7k/8/8/8/3B4/K7/1p6/8 w - - 0 1", 9);
    TPawnExposure free = Expose(low);
    EXPECT_EQ(free.lowLost, 1);
    EXPECT_EQ(free.helpless, 0) << "the free pawn steps to b1";
    low.m_cFields[F("b2")] |= FIGURE_BLOCKED;
    const TPawnExposure stuck = Expose(low);
    EXPECT_EQ(stuck.lowLost, 1);
    EXPECT_EQ(stuck.helpless, 1) << "the blocked pawn has no step";

    // e5 is pinned by the bishop on f4 but takes it along the pin line and then guards g3, which
    // is lost to rook and bishop: blocked or not, it gets the pinned pawn's hearing.
    for (const bool bBlocked : {false, true}) {
        TChessboard& pinned = Root("6R1/8/3k4/4p3/5B2/6p1/8/K7 w - - 0 1", 9);
        if (bBlocked)
            pinned.m_cFields[F("e5")] |= FIGURE_BLOCKED;
        const TPawnExposure p = Expose(pinned);
        EXPECT_EQ(p.lowLost, 1) << bBlocked;
        EXPECT_EQ(p.helpless, 0) << bBlocked;
    }
}

TEST_F(SecondLoopPredicates, HelplessLowPawn)
{
    // b2 is attacked by rook and king, lost, on the 2nd rank: it cannot take, its step to b1 is
    // covered, and the black king on h8 is far away.
    TChessboard& board = Root("7k/8/8/8/8/8/1p6/1R1K4 w - - 0 1", 9);
    TPawnExposure e = Expose(board);
    EXPECT_EQ(e.lost, 1);
    EXPECT_EQ(e.lowLost, 1);
    EXPECT_EQ(e.lowAttacked, 1);
    EXPECT_EQ(e.helpless, 1) << "a1 and c1 are empty, b1 is taken and no black figure comes in time";
    // With a White figure on c1 the pawn can take it: not helpless.
    TChessboard& takes = Root("7k/8/8/8/8/8/1p6/1RN1K3 w - - 0 1", 9);
    e = Expose(takes);
    EXPECT_EQ(e.lowLost, 1);
    EXPECT_EQ(e.helpless, 0);
}

TEST_F(SecondLoopPredicates, PromotionStopAfterMove)
{
    struct Case {
        const char* fen;
        const char* from;
        const char* to;
        bool expected;
        const char* why;
    };
    const Case cases[] = {
        {"7k/8/8/8/8/R7/1p6/4K3 w - - 0 1", "a3", "a4", false, "b1 stays free"},
        {"7k/8/8/8/8/R7/1p6/4K3 w - - 0 1", "a3", "a8", true, "the move checks"},
        {"7k/8/8/8/8/R7/1p6/4K3 w - - 0 1", "a3", "b3", true, "the rook covers b1 through the lifted pawn"},
        {"7k/8/8/8/8/8/1p6/RN2K3 w - - 0 1", "e1", "d2", false, "b2xa1 promotes"},
        {"7k/8/8/8/8/8/1p6/RN2K3 w - - 0 1", "a1", "a3", true, "the rook still covers a1; b1 is blocked"},
        {"7k/8/8/8/8/R7/1p6/4K3 w - - 0 1", "a3", "b2", true, "taking the only 2nd-rank pawn"},
        {"7k/8/8/8/8/8/p6p/1N2K1N1 w - - 0 1", "b1", "d2", false, "a2 steps to a1; never across the edge"},
        // The last two with b2 blocked: it still promotes by taking, never straight.
        {"7k/8/8/8/8/8/1p6/RN2K3 w - - 0 1", "e1", "d2", false, "blocked b2xa1 promotes"},
        {"7k/8/8/8/8/R7/1p6/4K3 w - - 0 1", "a3", "a4", true, "blocked b2 has no step to b1"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        TChessboard& board = Root(c.fen, 9);
        if (i + 2 >= std::size(cases))
            board.m_cFields[F("b2")] |= FIGURE_BLOCKED;
        const auto before = BoardBytes(board);
        EXPECT_EQ(board.CanBlackPawnPromotionBeStoppedAfterMove(F(c.from), F(c.to)), c.expected) << c.why;
        EXPECT_EQ(BoardBytes(board), before) << c.why;
    }
}

TEST_F(SecondLoopPredicates, OtherPawnOfRankAdvances)
{
    // w is the a5-pawn each time; c5 is the other pawn of its rank.
    const TBlockedCase cases[] = {
        {"k7/8/8/P1P5/8/8/8/7K w - - 0 1", {}, true, "c6 is free and unguarded"},
        {"k7/8/8/P1P5/8/8/8/7K w - - 0 1", {"c5"}, false, "a blocked pawn has no step"},
        {"k7/8/3n4/P1P5/8/8/8/7K w - - 0 1", {"c5"}, true, "a blocked pawn still takes the knight on d6"},
        {"k2r4/8/3n4/P1P5/8/8/8/7K w - - 0 1", {"c5"}, false, "the rook defends the knight"},
        {"k7/8/8/P7/8/8/8/7K w - - 0 1", {}, false, "no other pawn"},
    };
    for (const TBlockedCase& c : cases) {
        TChessboard& board = Blocked(c.fen, c.blocked);
        EXPECT_EQ(board.CanOtherPawnOfRankAdvance(F("a5")), c.expected) << c.why;
    }
}

TEST_F(SecondLoopPredicates, UndefendedPawnsRunOrStop)
{
    struct Case {
        const char* fen;
        std::initializer_list<const char*> blocked;
        std::vector<const char*> stopped, running;
        const char* why;
    };
    const Case cases[] = {
        {"k7/8/8/4p3/4p3/4K3/8/8 w - - 0 1", {}, {}, {"e4", "e5"}, "past the White king and a black pawn"},
        {"k7/8/8/4p3/4p3/4K3/8/4N3 w - - 0 1", {}, {"e4", "e5"}, {}, "a White knight on the file stops both"},
        {"k7/8/8/4p3/8/2N5/8/6K1 w - - 0 1", {}, {"e5"}, {}, "the knight covers e4 and e2"},
        {"k7/8/3p4/4p3/8/8/8/6K1 w - - 0 1", {}, {}, {"d6"}, "e5 is defended by d6 and goes into neither set"},
        {"k7/8/8/4p3/4p3/4K3/8/8 w - - 0 1", {"e4"}, {}, {"e4", "e5"}, "a blocked pawn runs and lets e5 pass"},
        {"k7/8/8/4p3/8/8/3P4/6K1 w - - 0 1", {"d2"}, {"e5"}, {}, "a blocked White pawn beside e2 stops it"},
    };
    for (const Case& c : cases) {
        TChessboard& board = Blocked(c.fen, c.blocked);
        TSmallFieldSet stopped, running;
        board.ClassifyUndefendedBlackPawns(stopped, running);
        TSmallFieldSet expectedStopped, expectedRunning;
        for (const char* s : c.stopped)
            expectedStopped.Add(F(s));
        for (const char* s : c.running)
            expectedRunning.Add(F(s));
        EXPECT_TRUE(stopped == expectedStopped) << c.why;
        EXPECT_TRUE(running == expectedRunning) << c.why;
    }
}

TEST_F(SecondLoopPredicates, PawnColumnAndFiguresAround)
{
    // No black pawn above e4: false whatever stands around.
    TChessboard& lone = Root("k7/8/8/3r4/4p3/8/8/6K1 w - - 0 1", 9);
    EXPECT_FALSE(lone.IsPawnColumnGuardedByFigure(F("e4")));
    // e5 above e4 with a rook beside it.
    TChessboard& column = Root("k7/8/8/3rp3/4p3/8/8/6K1 w - - 0 1", 9);
    EXPECT_TRUE(column.IsPawnColumnGuardedByFigure(F("e4")));
    // A knight a jump from e5.
    TChessboard& knight = Root("k7/8/5n2/4p3/4p3/8/8/6K1 w - - 0 1", 9);
    EXPECT_FALSE(knight.IsPawnColumnGuardedByFigure(F("e4"))) << "f6 is no knight jump from e5";
    TChessboard& jump = Root("k7/3n4/8/4p3/4p3/8/8/6K1 w - - 0 1", 9);
    EXPECT_TRUE(jump.IsPawnColumnGuardedByFigure(F("e4")));
    EXPECT_EQ(jump.CountBlackFiguresAroundField(4, 4), 1) << "e4 beside e5";
    EXPECT_EQ(jump.CountBlackFiguresAroundField(0, 7), 0) << "the king's own field is not around itself";
    // A blocked pawn above is part of the column.
    EXPECT_TRUE(Blocked("k7/8/8/3rp3/4p3/8/8/6K1 w - - 0 1", {"e5"}).IsPawnColumnGuardedByFigure(F("e4")));
}

TEST_F(SecondLoopPredicates, CheckerOfWhiteKing)
{
    struct Case {
        const char* fen;
        const char* checker; // nullptr: none
        std::initializer_list<const char*> blocked = {};
    };
    const Case cases[] = {
        {"k7/8/8/8/8/3p4/4K3/8 w - - 0 1", "d3"},
        {"k7/8/8/8/8/5p2/4K3/8 w - - 0 1", "f3", {"f3"}}, // a blocked pawn gives check
        {"k7/8/8/8/8/8/4K3/4r3 w - - 0 1", "e1"},
        {"k7/8/8/8/8/8/4K1n1/8 w - - 0 1", nullptr},
        {"k7/8/8/8/8/5n2/4K3/8 w - - 0 1", nullptr},
        {"k7/8/8/8/8/8/4K3/6n1 w - - 0 1", "g1"},
        {"k7/8/8/1b6/8/8/4K3/8 w - - 0 1", "b5"},
        {"k7/8/8/1b6/2P5/8/4K3/8 w - - 0 1", nullptr},
    };
    for (const Case& c : cases) {
        TChessboard& board = Blocked(c.fen, c.blocked);
        EXPECT_EQ(board.FindCheckerOfWhiteKing(), c.checker ? F(c.checker) : NO_FIELD) << c.fen;
    }

    // A double check by a discovered knight move: the checker is the knight that moved.
    TChessboard& start = Root("4r2k/8/8/4n3/8/8/8/4K3 b - - 0 1", 8);
    ASSERT_EQ(start.m_cWhiteKingCheck, -1);
    TChessboard* after = Black(start, "e5d3");
    ASSERT_NE(after, nullptr);
    ASSERT_EQ(after->m_cWhiteKingCheck, 64);
    uint8_t file = 9, rank = 9;
    EXPECT_EQ(after->GetWhiteCheckerField(file, rank), BLACK_KNIGHT);
    EXPECT_EQ(FieldOf(file, rank), F("d3"));
}

TEST_F(SecondLoopPredicates, RookFileBetweenPawns)
{
    TChessboard& board = Root("7k/8/8/8/8/8/1p3p2/R3K3 w - - 0 1", 9);
    EXPECT_EQ(board.FindFirstWhiteFigureField(), F("a1"));
    EXPECT_EQ(board.FindRookFileBetweenPawns(Set({"b2", "f2"})), 3);
    EXPECT_EQ(board.FindRookFileBetweenPawns(Set({"b2"})), 0) << "one field only";
    EXPECT_EQ(board.FindRookFileBetweenPawns(Set({"b2", "f2", "c3"})), 0) << "a pawn on c3 next to b";
    EXPECT_EQ(board.FindRookFileBetweenPawns(Set({"b2", "f2", "d3"})), 3) << "d3 is next to neither";
    EXPECT_EQ(board.FindRookFileBetweenPawns(Set({"a2", "b2", "f2"})), 3) << "the last two of rank 1 count";
    EXPECT_EQ(board.FindRookFileBetweenPawns(Set({"b2", "f2", "a2"})), 0) << "f2 and a2 are five files apart";
    TChessboard& knight = Root("7k/8/8/8/8/8/1p3p2/R3K1N1 w - - 0 1", 9);
    EXPECT_EQ(knight.FindRookFileBetweenPawns(Set({"b2", "f2"})), 0) << "White has a knight";

    // Every White pawn, blocked or not, needs a black pawn ahead, and a blocked one counts.
    struct Case {
        const char* fen;
        std::initializer_list<const char*> blocked;
        uint8_t file;
        const char* why;
    };
    const Case cases[] = {
        {"7k/8/8/3p4/3P4/8/1p3p2/R3K3 w - - 0 1", {}, 3, "d5 stands ahead of d4"},
        {"7k/8/8/3p4/3P4/8/1p3p2/R3K3 w - - 0 1", {"d5"}, 3, "a blocked pawn ahead"},
        {"7k/8/8/8/8/7P/1p3p2/R3K3 w - - 0 1", {}, 0, "nothing ahead of h3"},
        {"7k/8/8/8/8/7P/1p3p2/R3K3 w - - 0 1", {"h3"}, 0, "nothing ahead of the blocked h3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Blocked(c.fen, c.blocked).FindRookFileBetweenPawns(Set({"b2", "f2"})), c.file) << c.why;
}

TEST_F(SecondLoopPredicates, DangerousPawnsAndKnightMeasure)
{
    TChessboard& board = Root("7k/8/p7/8/2p5/1P6/8/N5K1 w - - 0 1", 9);
    TSmallFieldSet out;
    board.CollectDangerousBlackPawns(Set({"c4", "d4"}), out);
    TSmallFieldSet expected = Set({"c4"});
    EXPECT_TRUE(out == expected) << "d4 holds no pawn; a6 meets the White pawn of the b-file";
    TChessboard& free = Root("7k/8/p7/8/8/8/8/N5K1 w - - 0 1", 9);
    out.Clear();
    free.CollectDangerousBlackPawns(TSmallFieldSet{}, out);
    EXPECT_TRUE(out == Set({"a6"}));

    // Blocked pawns of both colours count as pawns.
    struct Case {
        const char* fen;
        std::initializer_list<const char*> blocked;
        TSmallFieldSet in, expected;
        const char* why;
    };
    const Case cases[] = {
        {"7k/8/p7/8/2p5/1P6/8/N5K1 w - - 0 1", {"c4"}, Set({"c4"}), Set({"c4"}), "the set's blocked pawn stays"},
        {"7k/8/p7/8/2p5/1P6/8/N5K1 w - - 0 1", {"b3"}, Set({"c4"}), Set({"c4"}), "a6 meets the blocked b3"},
        {"7k/8/p7/8/8/8/8/N5K1 w - - 0 1", {"a6"}, TSmallFieldSet{}, Set({"a6"}), "a blocked pawn runs too"},
    };
    for (const Case& c : cases) {
        TSmallFieldSet got;
        Blocked(c.fen, c.blocked).CollectDangerousBlackPawns(c.in, got);
        EXPECT_TRUE(got == c.expected) << c.why;
    }

    EXPECT_EQ(free.GetKnightPawnMeasure(F("a1"), NO_FIELD, TSmallFieldSet{}, TSmallFieldSet{}), 2);
    // Next to the black king, uncovered.
    TChessboard& near = Root("7k/6N1/8/8/8/8/8/6K1 w - - 0 1", 9);
    EXPECT_EQ(near.GetKnightPawnMeasure(F("g7"), NO_FIELD, TSmallFieldSet{}, TSmallFieldSet{}), 0);
    // Ahead of the pawn on its file, behind it.
    for (const bool bBlocked : {false, true}) {
        TChessboard& race = bBlocked ? Blocked("7k/8/8/8/3p4/8/8/3N2K1 w - - 0 1", {"d4"})
                                     : Root("7k/8/8/8/3p4/8/8/3N2K1 w - - 0 1", 9);
        EXPECT_EQ(race.GetKnightPawnMeasure(F("d1"), F("d4"), TSmallFieldSet{}, TSmallFieldSet{}), 1) << bBlocked;
        EXPECT_EQ(race.GetKnightPawnMeasure(F("d1"), NO_FIELD, Set({"d4"}), TSmallFieldSet{}), 1) << bBlocked;
        EXPECT_EQ(race.GetKnightPawnMeasure(F("d1"), NO_FIELD, TSmallFieldSet{}, Set({"d4"})), 1) << bBlocked;
    }
    EXPECT_EQ(IsKnightAheadOfPawn(F("d1"), F("d4")), 1);
    EXPECT_EQ(IsKnightAheadOfPawn(F("d6"), F("d4")), 1) << "two ranks above the pawn still meets it";
    EXPECT_EQ(IsKnightAheadOfPawn(F("d7"), F("d4")), 0) << "three ranks above: too far";
    EXPECT_EQ(IsKnightAheadOfPawn(F("a1"), F("e4")), 0) << "four files away";
}

TEST_F(SecondLoopPredicates, RookEndingFiles)
{
    // Kings on one rank, or the black king below the White king: false.
    uint8_t files[2] = {9, 9};
    TChessboard& same = Root("8/8/8/8/8/k3p2K/p3p3/R7 w - - 0 1", 9);
    EXPECT_FALSE(same.FindRookEndingFiles(files));
    TChessboard& below = Root("8/8/8/7K/8/4p3/p1k1p3/R7 w - - 0 1", 9);
    EXPECT_FALSE(below.FindRookEndingFiles(files));
    EXPECT_EQ(files[0], 9) << "nothing written on false";

    // b2 and b3 make the first file, g5 the second; blocked pawns count as pawns throughout.
    const TBlockedCase cases[] = {
        {"4k3/8/8/6p1/8/1p6/1p6/R3K3 w - - 0 1", {}, true, "files b and g"},
        {"4k3/8/8/6p1/8/1p6/1p6/R3K3 w - - 0 1", {"b3", "b2"}, true, "the same with the b-pawns blocked"},
        {"4k3/8/8/6p1/8/Pp6/1p6/R3K3 w - - 0 1", {"a3"}, false, "a White pawn on the a-file's 3rd rank"},
        {"4k3/8/8/6p1/6P1/1p6/1p6/R3K3 w - - 0 1", {"g4"}, false, "g5 stands on a White pawn: no second file"},
        {"4k3/8/8/6p1/8/1p6/1pP5/R3K3 w - - 0 1", {"c2"}, false, "c2 stands diagonally below b3"},
    };
    for (const TBlockedCase& c : cases) {
        uint8_t out[2] = {9, 9};
        EXPECT_EQ(Blocked(c.fen, c.blocked).FindRookEndingFiles(out), c.expected) << c.why;
        if (c.expected) {
            EXPECT_EQ(out[0], 1) << c.why;
            EXPECT_EQ(out[1], 6) << c.why;
        }
    }
}

TEST_F(SecondLoopPredicates, BlackKingRegion)
{
    struct Case {
        const char* fen;
        uint16_t plies;
        uint8_t width;
        uint8_t size;
        const char* why;
    };
    const Case cases[] = {
        {"k6R/7R/8/8/8/8/8/4K3 b - - 0 1", 8, 0, 0, "in check, every neighbour attacked"},
        {"k7/7R/8/8/8/8/8/1R2K3 w - - 0 1", 9, 1, 1, "not in check: only its own field"},
        {"4k3/7R/7K/8/8/8/8/8 w - - 0 1", 9, 1, 7, "one rank of fields, the rook defended"},
        {"4k3/7R/8/8/8/8/8/K7 w - - 0 1", 9, 8, 46, "the undefended rook is a way out"},
    };
    for (const Case& c : cases) {
        TChessboard& board = Root(c.fen, c.plies);
        const auto before = BoardBytes(board);
        TFieldSet region;
        board.CollectBlackKingRegion(region);
        EXPECT_EQ(region.m_cCount, c.size) << c.why;
        EXPECT_EQ(board.GetBlackKingRegionWidth(), c.width) << c.why;
        EXPECT_EQ(BoardBytes(board), before) << c.why;
    }
    // The field behind the king on the rook's line counts as attacked.
    TChessboard& behind = Root("8/8/8/R3k3/1K6/8/8/8 w - - 0 1", 9);
    TFieldSet region;
    behind.CollectBlackKingRegion(region);
    EXPECT_FALSE(region.Contains(F("f5")));
    EXPECT_TRUE(region.Contains(F("f6")));

    // The width after a move is the width of the moved board; board, counts and White lists
    // stay exactly as before.
    TChessboard& rook = Root("8/3k4/8/8/8/8/6K1/R6n w - - 0 1", 9);
    const auto before = BoardBytes(rook);
    const uint8_t width = rook.GetBlackKingRegionWidthAfterMove(F("a1"), F("a6"));
    EXPECT_EQ(BoardBytes(rook), before);
    rook.GetBlackKingRegionWidthAfterMove(F("g2"), F("h1")); // a capture by the king
    EXPECT_EQ(BoardBytes(rook), before);
    Root("8/3k4/R7/8/8/8/6K1/7n w - - 0 1", 9);
    EXPECT_EQ(width, root.GetBlackKingRegionWidth());
}

// The plain walk of the region: a field is looked at from every side it is met, and the set is
// searched before each step.
TFieldSet PlainBlackKingRegion(TChessboard& board)
{
    TFieldSet region;
    const uint8_t king = static_cast<uint8_t>(board.BlackKingField());
    TFieldRestore lifted(board, king, 0);
    if (board.m_cBlackKingCheck == -1)
        region.Add(king);
    std::vector<uint8_t> frontier{king};
    while (!frontier.empty()) {
        std::vector<uint8_t> next;
        for (const uint8_t f : frontier)
            for (const uint8_t s : KING_NEIGHBOURS[f]) {
                if ((board.m_cFields[s] & FIGURE_BLACK) || region.Contains(s) ||
                    board.IsFieldAttackedByWhite(FileOf(s), RankOf(s)))
                    continue;
                region.Add(s);
                next.push_back(s);
            }
        frontier = next;
    }
    return region;
}

// The walk that looks at each field once gives the plain walk's fields in the plain walk's order,
// on random and real boards, with and without the black king's check mark.
TEST_F(SecondLoopPredicates, BlackKingRegionAsPlainWalk)
{
    int tested = 0, checked = 0, wide = 0;
    for (auto& board : MakeRandomAndRealBoards(3000, 20270101u)) {
        for (const bool bCheck : {false, true}) {
            // With the check mark set the walk starts without the king's own field.
            if (bCheck) {
                board->m_cBlackKingCheck = 64;
                ++checked;
            }
            const auto before = BoardBytes(*board);
            const TFieldSet plain = PlainBlackKingRegion(*board);
            TFieldSet region;
            board->CollectBlackKingRegion(region);
            ASSERT_EQ(region.m_cCount, plain.m_cCount);
            for (int i = 0; i < plain.m_cCount; ++i)
                ASSERT_EQ(region.m_cFields[i], plain.m_cFields[i]) << "entry " << i;
            EXPECT_EQ(BoardBytes(*board), before);
            wide += region.m_cCount >= 20 ? 1 : 0;
            ++tested;
        }
    }
    EXPECT_GT(checked, 100);
    EXPECT_GT(wide, 100);
    EXPECT_GT(tested, 3000);
}

TEST_F(SecondLoopPredicates, BlackKingLeavesEdge)
{
    // e1 with d2, e2, f2 and f1 covered, d1 free: d1 is no farther from the edge.
    TChessboard& board = Root("7K/8/8/8/8/7B/R7/4k3 w - - 0 1", 9);
    EXPECT_FALSE(board.CanBlackKingLeaveEdge());
    TChessboard& knight = Root("7K/8/8/8/8/7B/R7/3Nk3 w - - 0 1", 9);
    EXPECT_TRUE(knight.CanBlackKingLeaveEdge()) << "the undefended knight on d1 can be taken";
    TChessboard& open = Root("7K/8/8/8/8/8/8/4k3 w - - 0 1", 9);
    EXPECT_TRUE(open.CanBlackKingLeaveEdge());
}

TEST_F(SecondLoopPredicates, WinLastBlackFigureInstead)
{
    // Taking d5 next to the black king: false without any trial.
    TChessboard& near = Root("8/8/4k3/3p4/2N5/8/n7/6K1 w - - 0 1", 9);
    EXPECT_FALSE(near.CanWhiteWinLastBlackFigure(TMove{F("c4"), F("d5"), 0, 0}));
    // The black king beside its knight, one White attacker only.
    TChessboard& guarded = Root("1R6/8/8/8/p6R/8/1n6/k5K1 w - - 0 1", 9);
    EXPECT_FALSE(guarded.CanWhiteWinLastBlackFigure(TMove{F("h4"), F("a4"), 0, 0}));
    // The knight on a2 hangs to the rook while the pawn on h4 stays lost: true.
    TChessboard& hanging = Root("k7/8/8/8/7p/8/n7/R5KR w - - 0 1", 9);
    EXPECT_TRUE(hanging.CanWhiteWinLastBlackFigure(TMove{F("h1"), F("h4"), 0, 0}));
    // The knight on b8 falls to the pawn on c7, which promotes as it takes. (A blocked pawn
    // never gets here: the White attacker list leaves it out.)
    TChessboard& promoting = Root("1n6/2P5/6k1/8/p6R/K7/8/8 w - - 0 1", 9);
    EXPECT_TRUE(promoting.CanWhiteWinLastBlackFigure(TMove{F("h4"), F("a4"), 0, 0}));
}

TEST_F(SecondLoopPredicates, CaptureOpensWhitePawnPath)
{
    struct Case {
        const char* fen;
        const char* move;
        bool expected;
        const char* why;
    };
    const Case cases[] = {
        {"7k/8/3p4/3P1N2/8/8/8/K7 w - - 0 1", "f5d6", true, "the blocker on d6 is taken"},
        {"7k/8/7p/P7/6N1/8/8/K7 w - - 0 1", "g4h6", false, "a5's way was open already"},
        {"7k/r7/4b3/3P4/5N2/8/8/7K w - - 0 1", "f4e6", false, "d7 still attacked by the rook"},
        {"7k/8/4b3/3P4/5N2/8/8/K7 w - - 0 1", "f4e6", true, "the bishop was the only guard of d7"},
        {"7k/8/3R4/3P4/8/8/8/K7 w - - 0 1", "d6d7", false, "a White rook on the file is no obstacle, nothing taken"},
        {"7k/8/3p4/4P3/8/8/8/K7 w - - 0 1", "e5d6", true, "the capturing pawn goes on up its new file"},
        {"3k4/8/3p4/4P3/8/8/8/K7 w - - 0 1", "e5d6", false, "the black king guards both files"},
    };
    for (const Case& c : cases) {
        Root(c.fen, 9);
        TChessboard* after = Line({c.move});
        ASSERT_NE(after, nullptr) << c.why;
        EXPECT_EQ(after->DoesCaptureOpenWhitePawnPath(), c.expected) << c.why;
    }

    // Blocked pawns are pawns here too: as runners, as obstacles and as beside pawns. The mark
    // is set on both boards after the move is made.
    struct BlockedCase {
        const char* fen;
        const char* move;
        std::initializer_list<const char*> blocked;
        bool expected;
        const char* why;
    };
    const BlockedCase blockedCases[] = {
        {"7k/8/3p4/3P1N2/8/8/8/K7 w - - 0 1", "f5d6", {"d5"}, true, "a blocked runner"},
        {"7k/8/3P4/3p4/3P4/4N3/8/K7 w - - 0 1", "e3d5", {"d6"}, false, "a blocked White pawn on the path"},
        {"7k/8/8/2pp4/2P5/1N6/8/K7 w - - 0 1", "b3c5", {"d5"}, false, "a blocked black pawn beside the path"},
        {"7k/2p5/3p4/4P3/8/8/8/K7 w - - 0 1", "e5d6", {"c7"}, false, "a blocked black pawn beside the new file"},
    };
    for (const BlockedCase& c : blockedCases) {
        Root(c.fen, 9);
        TChessboard* after = Line({c.move});
        ASSERT_NE(after, nullptr) << c.why;
        for (const char* name : c.blocked) {
            after->m_cFields[F(name)] |= FIGURE_BLOCKED;
            after->m_pPrevious->m_cFields[F(name)] |= FIGURE_BLOCKED;
        }
        EXPECT_EQ(after->DoesCaptureOpenWhitePawnPath(), c.expected) << c.why;
    }
}

TEST_F(SecondLoopPredicates, CatchBlackPawn)
{
    struct Case {
        const char* fen;
        uint16_t plies;
        const char* target;
        const char* figure;
        uint8_t budget;
        bool expected;
        const char* why;
    };
    const Case cases[] = {
        {"7k/5K1p/7P/8/8/8/8/8 b - - 0 1", 8, "h7", "f7", 2, true, "Black has no legal reply"},
        {"8/8/8/p3k3/3N4/8/8/7K b - - 0 1", 8, "a5", "d4", 2, false, "the king takes the knight"},
        {"k7/8/8/4p3/4P3/8/8/7K w - - 0 1", 9, "e5", "e4", 1, true, "the pawn below blocks it"},
        {"k7/8/8/4p3/3P4/8/8/7K w - - 0 1", 9, "e5", "d4", 1, false, "diagonally below: not at budget 1"},
        {"k7/8/8/4p3/8/4K3/8/8 w - - 0 1", 9, "e5", "e3", 1, false, "two king steps away at budget 1"},
        {"k7/8/8/4p3/8/4K3/8/8 w - - 0 1", 9, "e5", "e3", 3, true, "two king steps away at budget 3"},
        {"k7/8/8/8/8/8/6p1/4K3 w - - 0 1", 9, "g2", "e1", 3, false, "the pawn promotes"},
        {"k7/8/8/8/8/8/1p6/R6K w - - 0 1", 9, "b2", "a1", 3, true, "Rb1 blocks the pawn and takes it next"},
        {"k7/8/8/8/8/8/1p6/R6K w - - 0 1", 9, "b2", "a1", 1, false, "the rook is not on a line with b2"},
    };
    for (const Case& c : cases) {
        TChessboard& board = Root(c.fen, c.plies);
        const auto before = BoardBytes(board);
        EXPECT_EQ(board.CanWhiteFigureCatchBlackPawn(F(c.target), F(c.figure), c.budget), c.expected) << c.why;
        EXPECT_EQ(BoardBytes(board), before) << c.why;
    }

    // King and officer: the king takes the near pawn, the rook the far one.
    TChessboard& two = Root("k7/8/8/8/p7/7p/7K/R7 w - - 0 1", 9);
    EXPECT_TRUE(two.CanKingAndOfficerCatchTwoBlackPawns(Set({"h3", "a4"})));
    EXPECT_FALSE(two.CanKingAndOfficerCatchTwoBlackPawns(Set({"h3"}))) << "one field";
    EXPECT_TRUE(two.CanKingAndOfficerCatchTwoBlackPawns(Set({"h3", "a4", "h8"}))) << "h8 holds no pawn: still two pawns";
    EXPECT_FALSE(two.CanKingAndOfficerCatchTwoBlackPawns(Set({"h3", "a8"}))) << "a8 holds the king: one pawn";
    // Both pawns far from the king: the rook cannot take both.
    TChessboard& far = Root("k7/8/8/8/p6p/8/8/R3K3 w - - 0 1", 9);
    EXPECT_FALSE(far.CanKingAndOfficerCatchTwoBlackPawns(Set({"a4", "h4"})));
}

// A blocked pawn is still a pawn to catch, and a blocked White pawn still catches by blocking
// or taking; only its straight step is gone.
TEST_F(SecondLoopPredicates, CatchBlockedPawns)
{
    struct Case {
        const char* fen;
        uint16_t plies;
        std::initializer_list<const char*> blocked;
        const char* target;
        const char* figure;
        uint8_t budget;
        bool expected;
        const char* why;
    };
    const Case cases[] = {
        {"7k/5K1p/7P/8/8/8/8/8 b - - 0 1", 8, {"h7"}, "h7", "f7", 2, true, "a blocked target, Black has no reply"},
        {"k7/8/8/4p3/4P3/8/8/7K w - - 0 1", 9, {"e4"}, "e5", "e4", 1, true, "a blocked pawn below blocks it"},
        {"k7/8/8/4p3/4P3/8/8/7K w - - 0 1", 9, {"e5"}, "e5", "e4", 1, true, "the blocked target is blocked"},
        {"k7/8/8/4p3/3P4/8/8/7K w - - 0 1", 9, {"d4"}, "e5", "d4", 1, false, "diagonally below: not at budget 1"},
        {"k4r2/6P1/1K6/8/5p2/5P2/8/8 w - - 0 1", 9, {"g7"}, "f4", "g7", 2, true, "gxf8 promotes with mate"},
        {"k7/6P1/1K6/8/6p1/6P1/8/8 w - - 0 1", 9, {}, "g4", "g7", 2, true, "g8=Q promotes with mate"},
        {"k7/6P1/1K6/8/6p1/6P1/8/8 w - - 0 1", 9, {"g7"}, "g4", "g7", 2, false, "no straight promotion when blocked"},
    };
    for (const Case& c : cases) {
        TChessboard& board = Root(c.fen, c.plies);
        for (const char* name : c.blocked)
            board.m_cFields[F(name)] |= FIGURE_BLOCKED;
        const auto before = BoardBytes(board);
        EXPECT_EQ(board.CanWhiteFigureCatchBlackPawn(F(c.target), F(c.figure), c.budget), c.expected) << c.why;
        EXPECT_EQ(BoardBytes(board), before) << c.why;
    }

    TChessboard& two = Root("k7/8/8/8/p7/7p/7K/R7 w - - 0 1", 9);
    two.m_cFields[F("a4")] |= FIGURE_BLOCKED;
    two.m_cFields[F("h3")] |= FIGURE_BLOCKED;
    EXPECT_TRUE(two.CanKingAndOfficerCatchTwoBlackPawns(Set({"h3", "a4"}))) << "two blocked pawns";
    // Without figure lists the officer is the rook on a3, not the blocked pawn on b2.
    TChessboard& scan = Root("k7/8/8/8/p7/R6p/1P5K/8 w - - 0 1", 9);
    scan.m_cFields[F("b2")] |= FIGURE_BLOCKED;
    scan.m_bWhiteFigureListsValid = false;
    EXPECT_TRUE(scan.CanKingAndOfficerCatchTwoBlackPawns(Set({"h3", "a4"}))) << "the rook is the officer";
}

TEST_F(SecondLoopPredicates, LookAheadPredicates)
{
    TChessboard& board = Root("7k/8/8/1p6/8/8/R7/6K1 w - - 0 1", 9);
    EXPECT_TRUE(board.IsFileEmptyBelowField(F("b5")));
    EXPECT_TRUE(board.IsFileEmptyBelowField(F("a1")));
    EXPECT_FALSE(board.IsFileEmptyBelowField(F("a5")));
    EXPECT_TRUE(board.IsFileBelowFieldAttackedByWhite(F("b5"))) << "the rook covers b2";
    EXPECT_FALSE(board.HasWhitePawnOnFileBelowRank(1, 4));
    EXPECT_TRUE(board.IsFileSegmentAttackedByWhite(1, 1, 1));
    EXPECT_FALSE(board.IsFileSegmentAttackedByWhite(3, 3, 0)) << "d1: the king stands on g1";
    EXPECT_TRUE(board.HasPlayableBlackPawnMove());
    EXPECT_TRUE(board.CanWhiteLineFigureReachField(F("b5")));

    TChessboard& passed = Root("7k/8/8/8/8/8/3P4/6K1 w - - 0 1", 9);
    EXPECT_TRUE(passed.HasPassedWhitePawnBelowField(F("d6")));
    TChessboard& met = Root("7k/4p3/8/8/8/8/3P4/6K1 w - - 0 1", 9);
    EXPECT_FALSE(met.HasPassedWhitePawnBelowField(F("d6")));
    // Blocked pawns count as pawns of their colour: a blocked White pawn is still passed, a
    // blocked black pawn still stops the walk and still meets the White pawn on a neighbouring file.
    TChessboard& passedBlocked = Root("7k/8/8/8/8/8/3P4/6K1 w - - 0 1", 9);
    passedBlocked.m_cFields[F("d2")] = WHITE_BLOCKED_PAWN;
    EXPECT_TRUE(passedBlocked.HasPassedWhitePawnBelowField(F("d6")));
    TChessboard& stopped = Root("7k/8/8/8/3p4/8/3P4/6K1 w - - 0 1", 9);
    stopped.m_cFields[F("d4")] = BLACK_BLOCKED_PAWN;
    EXPECT_FALSE(stopped.HasPassedWhitePawnBelowField(F("d6")));
    TChessboard& metBlocked = Root("7k/4p3/8/8/8/8/3P4/6K1 w - - 0 1", 9);
    metBlocked.m_cFields[F("e7")] = BLACK_BLOCKED_PAWN;
    EXPECT_FALSE(metBlocked.HasPassedWhitePawnBelowField(F("d6")));

    // Black to move can take the undefended rook.
    TChessboard& officer = Root("8/8/8/8/8/8/kR6/6K1 b - - 0 1", 8);
    EXPECT_TRUE(officer.CanBlackWinWhiteOfficer());
    TChessboard& covered = Root("8/8/8/8/8/8/kR6/2K5 b - - 0 1", 8);
    EXPECT_FALSE(covered.CanBlackWinWhiteOfficer());
}

TEST(NoMoveDataBonus, FormulaAndScoreDrop)
{
    EXPECT_EQ(GetNoMoveDataBonus(0), 100) << "no reply at all (answer 1)";
    EXPECT_EQ(GetNoMoveDataBonus(1), 97);
    EXPECT_EQ(GetNoMoveDataBonus(28), 20);
    EXPECT_EQ(GetNoMoveDataBonus(100), 20) << "longer mates keep the smallest bonus";
    for (const int16_t s : {int16_t{100}, int16_t{97}, int16_t{20}, int16_t{15}}) {
        int8_t main = 10;
        uint8_t fine = 3;
        LowerScoreByNoMoveDataBonus(main, fine, s);
        EXPECT_EQ(4 * main + static_cast<int8_t>(fine), 4 * 10 + 3 - s) << s;
    }
}

TEST_F(SecondLoopPredicates, NoMoveDataMissing)
{
    // No data file in the test's data folder: the probe answers "no data" and leaves the board.
    TChessboard& board = Root("8/8/8/8/8/k7/pp6/4K2R w - - 0 1", 9);
    TChessboard* after = Line({"e1d2"});
    ASSERT_NE(after, nullptr);
    const auto before = BoardBytes(*after);
    EXPECT_EQ(after->GetNoMoveMateDistance(), 0);
    EXPECT_EQ(after->GetNoMoveMateDistance(), 0);
    EXPECT_EQ(BoardBytes(*after), before);
    (void)board;
}

TEST(NoMoveDataThreads, MissingDataAnswersAtOnceOnEveryThread)
{
    // Each thread probes its own board (own context and position stack) at the same time.
    constexpr int THREADS = 4;
    std::vector<std::unique_ptr<TSearchSetup>> setups;
    for (int t = 0; t < THREADS; ++t) {
        setups.push_back(std::make_unique<TSearchSetup>());
        setups.back()->SetUpFen("8/8/8/8/8/k7/pp6/3K3R b - - 0 1", 8);
    }
    std::vector<int> answers(THREADS, -1);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([t, &answers, &setups] { answers[t] = setups[t]->root.GetNoMoveMateDistance(); });
    for (std::thread& thread : threads)
        thread.join();
    for (const int answer : answers)
        EXPECT_EQ(answer, 0);
}
