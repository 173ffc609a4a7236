// The blockable black figures, the exchange probe, the sweeping-rook and bishop-blockade patterns
// and the sole guard of the black king's zone: case tables of small positions; every call leaves
// the board record (fields, counts, figure lists) as it found it.
#include "board/analysis_context.h"
#include "board/special_heuristic_bits.h"
#include "common/search_boards.h"
#include "probe_setup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Each routine under test runs through one wrapper that copies the board's bytes, calls the
// routine and compares the bytes again, so a check of an answer is also a check for side effects.
// Positions are short piece lists with a ply count, mostly in tables whose reason text is printed
// when a row fails. The comparison covers the TChessboard record alone: the analysis context
// behind its pointer may change, and the tests of counts read it directly. Those tests rely on
// order, since they look at the context before and after a search or plant values in it first.
template <class TFn>
auto Unchanged(TChessboard& board, TFn fn)
{
    uint8_t before[sizeof(TChessboard)];
    std::memcpy(before, static_cast<const void*>(&board), sizeof before);
    // fn must return a value, and auto keeps a copy of it, so callers whose routine answers by
    // reference return a plain count from their lambda.
    auto result = fn(board);
    // EXPECT is needed here: an ASSERT leaves by a bare return, which does not compile in a
    // function that returns a value.
    EXPECT_EQ(std::memcmp(before, static_cast<const void*>(&board), sizeof before), 0) << BoardText(board);
    return result;
}

struct TBoolCase {
    const char* m_pPosition;
    // Odd counts put White to move, even counts Black, so the number picks the side as well as the
    // length of the task.
    uint16_t m_shPlies;
    bool m_bExpected;
    const char* m_pWhy;
};

// A failed ASSERT leaves only this function: the remaining rows are skipped, while a wrong answer
// in one row lets the next rows run.
void RunBoolCases(const std::vector<TBoolCase>& cases, const std::function<bool(TChessboard&)>& test)
{
    for (const TBoolCase& c : cases) {
        auto board = MakeRootBoard(c.m_pPosition, c.m_shPlies);
        ASSERT_TRUE(board) << c.m_pPosition;
        EXPECT_EQ(Unchanged(*board, test), c.m_bExpected) << c.m_pPosition << ": " << c.m_pWhy;
    }
}

// Keeps the order of the names. The results are compared as ordered lists, so names must be given
// in the order of the sweep: rank by rank from a1, files a to h within a rank.
std::vector<uint8_t> Fields(std::initializer_list<const char*> names)
{
    std::vector<uint8_t> fields;
    for (const char* name : names)
        fields.push_back(Field(name));
    return fields;
}

struct TFound {
    uint8_t m_cCount;
    std::vector<uint8_t> m_vFields;
};

// Calls the search and turns its output array into a vector that can be compared whole. It also
// checks the slots behind the count, so each caller tests the zeroing too.
TFound Find(TChessboard& board, uint8_t bExtend)
{
    uint8_t out[8];
    // The filler differs from zero, so a slot the search never wrote shows up as 0x5A in the check
    // below.
    std::memset(out, 0x5A, sizeof out);
    const uint8_t count = Unchanged(board, [&](TChessboard& b) { return b.FindBlockableBlackFigures(out, bExtend); });
    for (int i = count; i < 8; ++i)
        EXPECT_EQ(out[i], 0) << "the unused slots are zeroed";
    // The count alone ends the list: 0 is also the number of field a1, so a zero slot is no end
    // mark. The copy relies on a count of at most 8.
    return {count, std::vector<uint8_t>(out, out + count)};
}

// ---- Blockable black figures ----

struct TBlockableCase {
    const char* m_pPosition;
    std::vector<uint8_t> m_vExpected;
    const char* m_pWhy;
};

TEST(SelectionBlockableFigures, CaseTable)
{
    // Upper-case letters are white men, lower-case ones black, each followed by its field. The
    // three rows with the knight on a8 differ only in what could let it out through c7.
    const std::vector<TBlockableCase> cases = {
        {"Kh1 Qd1 ka8 pa7", {}, "no black figure but king and pawns"},
        {"Kh1 Rd1 kh8 na8 pb6 pc7", Fields({"a8"}), "the lone knight in the corner, its jumps onto its own pawns"},
        {"Kh1 Rd1 kh8 na8 pb6", Fields({"a8"}), "c7 is open, but the rook's step to the c-file shuts the lone knight in"},
        {"Kh1 Rd1 kh8 na8 pb6 be4", {}, "not Black's only figure: the open jump to c7 lets it out"},
        {"Kc1 Qc2 kh8 rg8 bf8 pf7 pg7 ph7 na1", Fields({"g8"}), "the rook walled in by king, bishop and pawn; the bishop goes to e7"},
        // Nine figures walled in on a6-c8 by their king and pawns: the list stops at eight,
        // the last figure (c8) is not even met.
        {"Kh1 Rh2 qa6 bb6 bc6 ra7 nb7 qc7 na8 rb8 rc8 kd8 pa5 pb5 pc5 pd5 pd6 pd7",
         Fields({"a6", "b6", "c6", "a7", "b7", "c7", "a8", "b8"}), "eight fields end the sweep"},
    };
    for (const TBlockableCase& c : cases) {
        auto board = MakeRootBoard(c.m_pPosition, 9);
        ASSERT_TRUE(board) << c.m_pPosition;
        const TFound found = Find(*board, 0);
        EXPECT_EQ(found.m_cCount, c.m_vExpected.size()) << c.m_pPosition << ": " << c.m_pWhy;
        EXPECT_EQ(found.m_vFields, c.m_vExpected) << c.m_pPosition << ": " << c.m_pWhy;
        // The flag is 1 for the first row too, whose list is empty: it says that the search ran at
        // the root, not that it found something.
        EXPECT_EQ(board->m_pAnalysisContext->m_Control.m_bBlockableFiguresFound, 1) << c.m_pPosition;
    }
}

TEST(SelectionBlockableFigures, RootCounts)
{
    auto none = MakeRootBoard("Kh1 Qd1 ka8 pa7", 9);
    // A reference into the live context, so the same names show the values before and after the
    // search.
    const TAnalysisContext& n = *none->m_pAnalysisContext;
    // Until the search runs in the pass nothing is counted.
    EXPECT_EQ(n.m_Control.m_bBlockableFiguresFound, 0);
    // The start values -1 and 0xFF stand apart from a true count of 0, which the same fields hold
    // once the search has run.
    EXPECT_EQ(n.m_Heuristics.m_cRootUnblockedBlackFigureCount, -1);
    EXPECT_EQ(n.m_Control.m_cUnblockedBlackFigureCounts[0], 0xFF);
    Find(*none, 0);
    EXPECT_EQ(n.m_Control.m_cBlockableBlackFigures, 0);
    EXPECT_EQ(n.m_Heuristics.m_cRootUnblockedBlackFigureCount, 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(n.m_Control.m_cUnblockedBlackFigureCounts[i], 0) << i;
    EXPECT_EQ(n.m_Analysis.m_cRootBlockedQueens + n.m_Analysis.m_cRootBlockedRooks + n.m_Analysis.m_cRootBlockedBishops + n.m_Analysis.m_cRootBlockedKnights, 0);

    // Two queens (a6, c7), three rooks (a7, b8, c8), two bishops (b6, c6) and two knights (b7, a8)
    // make nine figures for a list of eight.
    auto nine = MakeRootBoard("Kh1 Rh2 qa6 bb6 bc6 ra7 nb7 qc7 na8 rb8 rc8 kd8 pa5 pb5 pc5 pd5 pd6 pd7", 9);
    Find(*nine, 0);
    const TAnalysisContext& c = *nine->m_pAnalysisContext;
    EXPECT_EQ(c.m_Control.m_cBlockableBlackFigures, 8) << "the ninth figure is not met";
    EXPECT_EQ(c.m_Analysis.m_cBlockableFigureCount, 8);
    EXPECT_EQ(c.m_Analysis.m_cBlockableFigureFields[7], Field("b8"));
    // Nine figures less the eight listed leave 1. The rook c8 counts as unblocked here only
    // because the list was full before the sweep came to it.
    EXPECT_EQ(c.m_Heuristics.m_cRootUnblockedBlackFigureCount, 1);
    EXPECT_EQ(c.m_Heuristics.m_cUnblockableBlackFigures, 1);
    // Every figure is hemmed in: no kind has a loose one.
    EXPECT_EQ(c.m_Analysis.m_cRootBlockedQueens, 2);
    // Three, although only a7 and b8 are in the list. The counts by kind include the rook the
    // sweep did not reach, so they add up to 2 + 3 + 2 + 2 = 9 and not to 8.
    EXPECT_EQ(c.m_Analysis.m_cRootBlockedRooks, 3);
    EXPECT_EQ(c.m_Analysis.m_cRootBlockedBishops, 2);
    EXPECT_EQ(c.m_Analysis.m_cRootBlockedKnights, 2);
    // Only the first four slots are checked, against five in the loop above; the fifth is left
    // open for this position.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(c.m_Control.m_cUnblockedBlackFigureCounts[i], 0) << i;
}

TEST(SelectionBlockableFigures, WithoutExtendOnlyTheMarkedAreListed)
{
    // The rook g8 stands next to its king, a list White's blockade could extend; without the
    // extension the loose bishop and knight stay out.
    auto board = MakeRootBoard("Kc1 Qc2 kh8 rg8 bf8 pf7 pg7 ph7 na1", 9);
    const TFound plain = Find(*board, 0);
    EXPECT_EQ(plain.m_vFields, Fields({"g8"}));
    const TFound extended = Find(*board, 1);
    // Must stop the test on an empty list, because the next line reads element 0. What the
    // extension appends is not fixed here, only that g8 stays in front.
    ASSERT_GE(extended.m_cCount, 1);
    EXPECT_EQ(extended.m_vFields[0], Field("g8")) << "an extension only appends";
}

TEST(SelectionBlockableFigures, AwayFromTheRootNoCountsAreWritten)
{
    auto board = MakeRootBoard("Kh1 Rd1 kh8 na8 pb6 pc7", 9);
    // With 11 plies at the root and 9 left, the board counts as a node two plies below the root.
    board->m_shPliesAtRoot = 11;
    TAnalysisContext& c = *board->m_pAnalysisContext;
    // The planted values would all change if the search wrote its root counts: the flag would
    // become 1, and 0x77, 0x55 and 0xFF are no counts this position could give. The byte
    // comparison does not see the context, so each is checked by hand below.
    c.m_Control.m_bBlockableFiguresFound = 0;
    c.m_Control.m_cBlockableBlackFigures = 0x77;
    c.m_Analysis.m_cRootBlockedKnights = 0x77;
    c.m_Heuristics.m_cRootUnblockedBlackFigureCount = 0x55;
    std::memset(c.m_Control.m_cUnblockedBlackFigureCounts, 0xFF, sizeof c.m_Control.m_cUnblockedBlackFigureCounts);
    const TFound found = Find(*board, 0);
    EXPECT_EQ(found.m_vFields, Fields({"a8"})) << "the list is the same";
    EXPECT_EQ(c.m_Control.m_bBlockableFiguresFound, 0);
    EXPECT_EQ(c.m_Control.m_cBlockableBlackFigures, 0x77);
    EXPECT_EQ(c.m_Analysis.m_cRootBlockedKnights, 0x77);
    EXPECT_EQ(c.m_Heuristics.m_cRootUnblockedBlackFigureCount, 0x55);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(c.m_Control.m_cUnblockedBlackFigureCounts[i], 0xFF) << i;
}

TEST(SelectionBlockableFigures, AfterABlackMoveTheBlockedListIsKept)
{
    // Black to move: after a5-a4 the knight is still shut in; the king's step to g8 is illegal.
    auto board = MakeRootBoard("Kh1 Rg1 kh8 na8 pb6 pc7 pa5", 8);
    // The list names the two pawns and not the knight a8, which the search finds. If the search
    // stored its own result, the list would differ.
    const uint8_t listed[2] = {Field("b6"), Field("c7")};
    board->SetBlockedFigures(2, listed);
    TAnalysisContext& c = *board->m_pAnalysisContext;
    // The copies are taken after SetBlockedFigures, so they hold what that call stored, and before
    // the two searches that must not touch it.
    const uint8_t count = c.m_Heuristics.m_cBlockedFigureCount;
    uint8_t fields[8], keys[8];
    std::memcpy(fields, c.m_Heuristics.m_cBlockedFigureFields, 8);
    std::memcpy(keys, c.m_Heuristics.m_cBlockedFigureKeyFields, 8);
    const uint16_t plies = c.m_Analysis.m_shBlockedFiguresPliesLeft;
    // The answer 1 is the knight a8: b6 and c7 still hold its own pawns after the pawn step.
    EXPECT_EQ(Unchanged(*board, [](TChessboard& b) { return b.FindBlockableBlackFiguresAfterBlackMove(TMove{Field("a5"), Field("a4"), 0, 0}); }), 1);
    // The rook g1 looks up the open g-file to g8, so the king may not go there, and the answer for
    // an illegal move is 0.
    EXPECT_EQ(Unchanged(*board, [](TChessboard& b) { return b.FindBlockableBlackFiguresAfterBlackMove(TMove{Field("h8"), Field("g8"), 0, 0}); }), 0);
    EXPECT_EQ(c.m_Heuristics.m_cBlockedFigureCount, count);
    EXPECT_EQ(std::memcmp(fields, c.m_Heuristics.m_cBlockedFigureFields, 8), 0);
    EXPECT_EQ(std::memcmp(keys, c.m_Heuristics.m_cBlockedFigureKeyFields, 8), 0);
    EXPECT_EQ(c.m_Analysis.m_shBlockedFiguresPliesLeft, plies);
    EXPECT_EQ(c.m_Control.m_bBlockableFiguresFound, 0) << "the position after the move is no root";
}

// ---- Sweeping rook and bishop blockade ----

TEST(SelectionPatterns, SweepingWhiteRook)
{
    // Most rows change one feature of a row above, so a failure points to one condition; the first
    // two put the limit between 13 and 15 plies. In the last row the bishop h8 reaches a1 over g7,
    // f6, e5, d4, c3 and b2, all of them empty.
    RunBoolCases({{"Kc3 Ra1 kh5 ph6", 15, true, "the lone rook on an empty first rank"},
                  {"Kc3 Ra1 kh5 ph6", 13, false, "a task of 13 plies is too short"},
                  {"Kc1 Ra2 kh5 ph6", 15, false, "the white king stands on the first rank"},
                  {"Kc3 Ra1 kh5", 15, false, "no black pawn"},
                  {"Kc3 Ra1 kh5 xh6", 15, true, "a blocked pawn is a pawn too"},
                  {"Kc3 Ra1 Pb2 kh5 ph6", 15, false, "a white pawn that can still move"},
                  {"Kh3 Ra1 Ba2 kd5 nc4 ph6", 15, true, "the bishop pins the knight; the rook is the one free figure"},
                  {"Kh3 Ra1 Bb1 kd5 nc4 ph6", 15, false, "two free line figures"},
                  {"Kh3 Ra3 Bb3 kd5 nc4 ph6", 15, true, "the rook above an empty a-file"},
                  {"Kh3 Ra3 Bb3 kd5 nc4 bh8 ph6", 15, false, "the black bishop attacks a1 below the rook"}},
                 [](TChessboard& b) { return b.IsSweepingWhiteRookPosition(); });
}

// The bishop c3 covers b4 and d4, the bishop g3 covers f4, so the pawns b5, d5 and f5 have no free
// step. Taking away g3 opens f4, and a white pawn on c4 can be taken from b5 and d5. The ply limit
// lies between 15 and 17.
TEST(SelectionPatterns, BishopBlockadeOfBlackPawns)
{
    // Blocked black pawns (x) that may not advance: each step would land on a bishop's field.
    RunBoolCases({{"Kh1 Bc3 Bg3 kh7 xb5 xd5 xf5", 17, true, "three pawns, each step onto a bishop's field"},
                  {"Kh1 Bc3 Bg3 kh7 xb5 xd5 xf5", 15, false, "15 plies are too few"},
                  {"Kh1 Bc3 kh7 xb5 xd5 xf5", 17, false, "nothing covers f4"},
                  {"Kh1 Bc3 Bg3 Pc4 kh7 xb5 xd5 xf5", 17, false, "the pawns can take the white man below them"},
                  {"Kh1 Bc3 Bg3 kh7 xb5 xd5", 17, false, "two pawns only"},
                  {"Kh1 Bc3 Bg3 kh7 xb5 xd5 pf5", 17, false, "a pawn that can advance"},
                  {"Kh1 Bc3 Bg3 kc5 xb5 xd5 xf5", 17, true, "the king next to b4 and d4 may not take there"},
                  {"Kh1 Bc3 Bg3 kh7 xb5 xc5 xd5 xf5", 17, false, "the pawn c5 beside b5 retakes on b4"}},
                 [](TChessboard& b) { return b.IsBishopBlockadeOfBlackPawns(); });
}

// ---- Exchange probe ----

TEST(SelectionExchangeProbe, KingTakesTheCheckingQueenAndTheKingRetakes)
{
    // The queen e6 checks; only the white king takes it, the black king takes the lone bishop.
    auto board = MakeRootBoard("Kf6 Bh8 kg8 qe6 pb5 pe7", 9);
    board->m_nSpecialHeuristics = SH_KEYWHITEFIGURE;
    // The parameters are computed from the set, so the set must be assigned first. Both are kept
    // to show that the probe puts them back.
    const uint32_t key = board->m_nHeuristicParams = board->ComputeHeuristicParams();
    // The result is a different board from the one probed: the exchange is seen there, while the
    // probed board must stay byte for byte the same. The test does not free it.
    TChessboard* exchanged = Unchanged(*board, [](TChessboard& b) { return b.PlayExchangeProbe(); });
    ASSERT_NE(exchanged, nullptr);
    EXPECT_EQ(exchanged->m_cFields[Field("e6")], WHITE_KING);
    EXPECT_EQ(exchanged->m_cFields[Field("h8")], BLACK_KING);
    EXPECT_EQ(exchanged->m_cFigureCounts[COUNT_WHITE_BISHOPS], 0);
    EXPECT_EQ(exchanged->m_cFigureCounts[COUNT_BLACK_QUEENS], 0);
    // Kf6xe6 and Kg8xh8 are two plies: 9 - 2 = 7.
    EXPECT_EQ(exchanged->m_shPliesLeft, 7);
    EXPECT_EQ(board->m_nSpecialHeuristics, SH_KEYWHITEFIGURE) << "the set comes back";
    EXPECT_EQ(board->m_nHeuristicParams, key);
    // Asked of the original board, which still holds the position before the exchange. With the
    // kings on e6 and h8 the white king reaches no further than the f-file, so all three
    // neighbours of h8 are open.
    EXPECT_EQ(Unchanged(*board, [](TChessboard& b) { return b.GetFlightsAfterExchange(); }), 3); // g8, g7, h7
}

TEST(SelectionExchangeProbe, FailingPositionsGiveNoBoard)
{
    // The rows are variations on the position that works in the test above, each lacking one
    // condition of the exchange.
    const std::vector<TBoolCase> cases = {
        {"Kf6 Bh8 kg8 qe6 pb5 pe7", 1, false, "one ply left"},
        {"Kf6 kg8 qe6 pb5 pe7", 9, false, "White has no figure"},
        {"Kf4 Bh8 Nb1 kg8 qe6 pb5 pe7", 9, false, "the knight has a safe move"},
        {"Kf6 Bh8 kg8 qe6 pb5 pe7 pd7", 9, false, "d7 defends the queen: the king may not take"},
        {"Kf6 Bh8 kg8 qe6 pb5 pf7", 9, false, "f7 defends the queen: the king may not take"},
    };
    for (const TBoolCase& c : cases) {
        auto board = MakeRootBoard(c.m_pPosition, c.m_shPlies);
        ASSERT_TRUE(board) << c.m_pPosition;
        EXPECT_EQ(Unchanged(*board, [](TChessboard& b) { return b.PlayExchangeProbe(); }), nullptr) << c.m_pPosition << ": " << c.m_pWhy;
        // 255 means that no exchange took place. It has to differ from 0, which would be a king
        // without flights after a real exchange.
        EXPECT_EQ(board->GetFlightsAfterExchange(), 255) << c.m_pPosition;
    }
}

// ---- Sole guard of the black king's zone ----

struct TGuardCase {
    const char* m_pPosition;
    uint8_t m_cExpected; // NO_FIELD: the set stays empty
    const char* m_pWhy;
};

TEST(SelectionKingZone, VulnerableSoleGuard)
{
    // The first row turns on two diagonals: e4-d5-c6-b7-a8 for the guard and g2-f3-e4 for its
    // attacker. With the queen on g1 the second is gone and the set stays empty. In the third row
    // the bishop a7 reaches g1 over b6, c5, d4, e3 and f2.
    const std::vector<TGuardCase> cases = {
        {"Kh5 Be4 kb8 qg2 ph3 pa2", Field("e4"), "a8 is held by the bishop alone, which the queen attacks"},
        {"Kh5 Be4 kb8 qg1 ph3 pa2", NO_FIELD, "nothing attacks the bishop"},
        {"Kh1 Rg1 kh8 ba7", Field("g1"), "g7 is held by the rook alone, the bishop a7 attacks it"},
        {"Kh1 Rg1 Rg2 kh8 ba7", NO_FIELD, "g7 and g8 have two guards"},
        {"Ka1 Qg6 kh8 bf5", NO_FIELD, "the attacked queen has a safe move"},
        {"Ka1 Rg7 kh8", Field("g7"), "the rook next to the king, undefended: the king takes it"},
        {"Ka1 Rg7 Pf6 kh8", NO_FIELD, "the defended rook next to the king has one black attacker only"},
    };
    for (const TGuardCase& c : cases) {
        auto board = MakeRootBoard(c.m_pPosition, 9);
        ASSERT_TRUE(board) << c.m_pPosition;
        TSmallFieldSet set;
        // A field that is no answer in any row. The routine has to empty the set first; otherwise
        // d4 would remain and the count would be too high.
        set.Add(Field("d4"));
        // The set is filled through the captured reference; the count is returned only because the
        // wrapper needs a value.
        Unchanged(*board, [&](TChessboard& b) { return b.FindVulnerableSoleGuardOfBlackKingZone(set).m_cCount; });
        if (c.m_cExpected == NO_FIELD) {
            EXPECT_EQ(set.m_cCount, 0) << c.m_pPosition << ": " << c.m_pWhy;
        } else {
            // Guards the read of the first element below, which has a meaning only when the set is
            // not empty.
            ASSERT_EQ(set.m_cCount, 1) << c.m_pPosition << ": " << c.m_pWhy;
            EXPECT_EQ(set.m_cFields[0], c.m_cExpected) << c.m_pPosition << ": " << c.m_pWhy;
        }
    }
}

TEST(SelectionKingZone, SafeNonRepeatingMoveOfAWhiteFigure)
{
    struct TCase {
        const char* m_pPosition;
        uint16_t m_shPlies;
        const char* m_pField;
        bool m_bExpected;
        const char* m_pWhy;
    };
    // The type of a braced list in a range-for is deduced from its elements, so each row has to
    // name TCase. In the second row the pawn c4 takes on b3 and the pawn d3 on c2, the knight's
    // only two jumps from a1.
    for (const TCase& c : {TCase{"Ka1 Qg6 kh8 bf5", 9, "g6", true, "the queen steps off the bishop's diagonal"},
                           TCase{"Kh1 Na1 kh8 pc4 pd3", 9, "a1", false, "b3 and c2 are both taken by pawns"},
                           TCase{"Ka1 Qg6 kh8 bf5", 8, "g6", true, "Black to move: asked after a Black pass"},
                           TCase{"Ka1 Qg6 kh8 bf5", 9, "h8", false, "no white figure there"}}) {
        auto board = MakeRootBoard(c.m_pPosition, c.m_shPlies);
        ASSERT_TRUE(board) << c.m_pPosition;
        const uint8_t field = Field(c.m_pField);
        EXPECT_EQ(Unchanged(*board, [&](TChessboard& b) { return b.HasSafeNonRepeatingMoveOfWhiteFigure(field, 0); }), c.m_bExpected)
            << c.m_pPosition << ": " << c.m_pWhy;
    }
}

} // namespace

namespace {

// Every routine on random positions, both sides to move: an answer, and the board as it was.
TEST(SelectionBlockableFigures, RandomPositionsAreLeftAsTheyWere)
{
    // 9 and 17 have White to move, 8 Black. The longer task matters for the two pattern tests,
    // which answer false on short ones.
    for (const uint16_t plies : {uint16_t{9}, uint16_t{17}, uint16_t{8}}) {
        // The seed depends on the ply count, so each round gets its own positions, and the same
        // ones on every run.
        for (auto& board : MakeRandomRootBoards(150, 1234u + plies, plies)) {
            uint8_t out[8];
            const uint8_t count = Unchanged(*board, [&](TChessboard& b) { return b.FindBlockableBlackFigures(out, 1); });
            // Must stop the test on a larger count, since the loop below reads that many entries
            // from an array of eight.
            ASSERT_LE(count, 8);
            for (int i = 0; i < count; ++i)
                EXPECT_TRUE(board->m_cFields[out[i]] & FIGURE_BLACK) << BoardText(*board);
            // The bound is 32 and not 8: this check does not hold the context's own count to the
            // eight slots of the output.
            EXPECT_LE(board->m_pAnalysisContext->m_Analysis.m_cBlockableFigureCount, 16 + 16);
            Unchanged(*board, [](TChessboard& b) { return b.IsSweepingWhiteRookPosition(); });
            Unchanged(*board, [](TChessboard& b) { return b.IsBishopBlockadeOfBlackPawns(); });
            const uint8_t flights = Unchanged(*board, [](TChessboard& b) { return b.GetFlightsAfterExchange(); });
            // A king has at most eight neighbour fields, so any number above 8 other than the
            // no-exchange answer 255 is an error.
            EXPECT_TRUE(flights <= 8 || flights == 255);
            TSmallFieldSet guard;
            Unchanged(*board, [&](TChessboard& b) { return b.FindVulnerableSoleGuardOfBlackKingZone(guard).m_cCount; });
            EXPECT_LE(guard.m_cCount, 1);
            // The search after a black move needs a black move to try, so only the round with 8
            // plies gets here. Its answers are not checked, only that the board survives each king
            // move.
            if (!board->IsWhiteToMove()) {
                TMove moves[MAX_MOVES];
                const uint8_t n = board->GenerateBlackFigureMoves(static_cast<uint8_t>(board->BlackKingField()), moves);
                for (int i = 0; i < n; ++i)
                    Unchanged(*board, [&](TChessboard& b) { return b.FindBlockableBlackFiguresAfterBlackMove(moves[i]); });
            }
        }
    }
}

} // namespace

namespace {

// The queen g8, pinned on the back rank, cannot move without a mate in one, which the
// exhaustive search confirms move by move: the finder marks it although its f8 is open.
TEST_F(ProbeTest, BlockableQueenEveryMoveOfWhichIsMated)
{
    // Later Root calls set up the fixture's board anew, so everything about this position is
    // checked before the first of them.
    TChessboard& board = Root("R5qk/R5pp/8/8/8/8/8/2K5 w - - 0 1", 9);
    TSmallFieldSet visited, escape;
    // 6 and 7 are the file and rank of g8, counted from 0. The queen is not immobile by this test,
    // so the mark below must come from the mates that follow its moves.
    EXPECT_FALSE(board.IsBlackQueenImmobile(6, 7, visited, escape, 1, 1)) << "f8 is open to it";
    uint8_t out[8];
    const uint8_t count = Unchanged(board, [&](TChessboard& b) { return b.FindBlockableBlackFigures(out, 0); });
    ASSERT_EQ(count, 1);
    EXPECT_EQ(out[0], Field("g8"));
    EXPECT_EQ(context.m_Analysis.m_cRootBlockedQueens, 1);
    // On f8, e8, d8 and b8 the rook a8 takes the queen with mate along the back rank, the king
    // being shut in by g7 and h7. When the queen takes on a8, the rook a7 retakes with the same
    // mate.
    for (const char* after : {"R4q1k/R5pp/8/8/8/8/8/2K5 w - - 0 1", "R3q2k/R5pp/8/8/8/8/8/2K5 w - - 0 1",
                              "R2q3k/R5pp/8/8/8/8/8/2K5 w - - 0 1", "Rq5k/R5pp/8/8/8/8/8/2K5 w - - 0 1",
                              "q6k/R5pp/8/8/8/8/8/2K5 w - - 0 1"}) {
        // With one ply left, White has to mate with this very move.
        TChessboard& mated = Root(after, 1);
        EXPECT_TRUE(IsMate(mated)) << after;
    }
    // Without the second rook the capture of a8 escapes: the queen is loose.
    EXPECT_FALSE(IsMate(Root("q6k/6pp/8/8/8/8/8/2K5 w - - 0 1", 1)));
    // Only the rook a7 is missing. The queen can now take on a8 without being retaken, and this
    // one way out is enough to keep it off the list.
    TChessboard& loose = Root("R5qk/6pp/8/8/8/8/8/2K5 w - - 0 1", 9);
    EXPECT_EQ(loose.FindBlockableBlackFigures(out, 0), 0);
    // Slot 0 counts the queens, and the single queen is now the loose one.
    EXPECT_EQ(context.m_Control.m_cUnblockedBlackFigureCounts[0], 1);
}

} // namespace
