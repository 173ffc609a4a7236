// Matching the line that led to a board against sort indications of earlier move numbers.
#include "common/search_boards.h"
#include "problems/sort_indication_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds an indication from a target field. Figure 0 stands for any figure, and without a
// from-field the default stays, which matches a move from anywhere.
TSortIndication Item(const char* to, uint8_t figure = 0, const char* from = nullptr)
{
    TSortIndication item;
    item.m_cTo = Field(to);
    item.m_cFigure = figure;
    if (from)
        item.m_cFrom = Field(from);
    return item;
}

TEST(SortIndicationLines, MovesBelowTheNumberAreMatched)
{
    // 1. e2-e4 g7-g6 2. d2-d4: the board after White's second move, asked about move 2.
    auto root = MakeRootBoard("Kh1 Pd2 Pe2 kh8 pg7", 9);
    // The rest of the test follows pointers from this board, so it must stop here if the position
    // could not be built.
    ASSERT_TRUE(root);
    TChessboard* board = root.get();
    for (const char* text : {"e2e4", "g7g6", "d2d4"}) {
        // The move is made on a copy in the next slot, so the earlier boards stay as they were and
        // the line can be followed back.
        TChessboard* next = board->CopyToNextSlot();
        // The text holds two fields of two characters: "e2e4" is read as e2 at the start and e4
        // from the third character.
        TMove move{Field(text), Field(text + 2), 0, 0};
        // The side to move is asked of the board before the move, and the two calls report success
        // differently: one as a truth value, the other as a number above 0.
        ASSERT_TRUE(board->IsWhiteToMove() ? next->MakeWhiteMove(move) : next->MakeBlackMove<false>(move) > 0) << text;
        board = next;
    }
    // Both name the right target field, so only the capture or check condition can make them fail.
    TSortIndication capture = Item("e4"), check = Item("e4");
    capture.m_cCapture = 1;
    check.m_cCheck = 1;
    // The map key is a move number, and the question is about move 2, so only keys below 2 count.
    // Their items are pooled and one match is enough: d4 under 1 fails, but e4 under 0 makes the
    // row true.
    const struct {
        TSortIndicationMap m_Map;
        bool m_bMatches;
        const char* m_pWhat;
    } cases[] = {
        {{}, true, "no indications"},
        {{{1, {Item("e4")}}}, true, "the first move went to e4"},
        {{{1, {Item("d4")}}}, false, "it did not go to d4"},
        {{{1, {Item("d4")}}, {0, {Item("e4")}}}, true, "an item of every move number matches"},
        {{{1, {Item("e4", WHITE_PAWN, "e2")}}}, true, "figure and from-field"},
        {{{1, {Item("e4", WHITE_ROOK)}}}, false, "another figure"},
        {{{1, {Item("e4", 0, "d2")}}}, false, "another from-field"},
        {{{1, {capture}}}, false, "e2-e4 took nothing"},
        {{{1, {check}}}, false, "e2-e4 gave no check"},
        {{{1, {Item("e4")}}, {2, {Item("h5")}}}, true, "the number itself is not matched"},
        {{{1, {Item("e4")}}, {3, {Item("h5")}}}, true, "a later number is not matched either"},
        {{{3, {Item("h5")}}}, true, "no number below 2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DoesLineMatchSortIndications(c.m_Map, 2, board), c.m_bMatches) << c.m_pWhat;
}

} // namespace
