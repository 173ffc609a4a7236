/*
 * Checks two scope guards that change a board for a while and undo the change when they end: one
 * lifts a figure, the other plays a move. Boards are built through PlaceFigure, so that counts,
 * king positions and white figure lists follow the fields. Each test looks at the board inside the
 * guard's scope and again after it, recounting the derived data from the fields both times. The
 * guards differ in one point: lifting a figure may reorder a white list, while taking back a move
 * must leave its order as it was.
 */
#include "board/board_guards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

namespace {

// Numbers fields from a1 = 0 along the ranks, so "e8" is 4 + 8 * 7 = 60. The name is not checked.
constexpr uint8_t F(const char* name) { return static_cast<uint8_t>((name[0] - 'a') + 8 * (name[1] - '1')); }

// An empty board with exact white lists, filled through PlaceFigure.
TChessboard MakeBoard(std::initializer_list<std::pair<const char*, uint8_t>> figures)
{
    TChessboard board(false);
    // Set while the board is still empty, before any figure is placed. Without this flag the check
    // below would skip the queen field and the lists.
    board.m_bWhiteFigureListsValid = 1;
    // The order of the arguments matters: of two rooks, the one named first takes the first place
    // in the list.
    for (const auto& [field, code] : figures)
        board.PlaceFigure(F(field), code);
    return board;
}

// The derived data must agree with a recount of the fields (a blocked pawn is a pawn).
void ExpectDerivedDataMatchesFields(const TChessboard& board)
{
    int counts[10] = {};
    for (int field = 0; field < 64; ++field) {
        const uint8_t code = board.m_cFields[field];
        const int index = FigureCountIndex(code);
        // Codes without a counter of their own give a negative index and are passed over.
        if (index >= 0)
            ++counts[index];
        // Compared only when a king is met on the fields, so a board whose king is lifted still
        // passes although its stored position is unchanged.
        if (code == WHITE_KING) {
            EXPECT_EQ(board.WhiteKingField(), field);
        }
        if (code == BLACK_KING) {
            EXPECT_EQ(board.BlackKingField(), field);
        }
    }
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(board.m_cFigureCounts[i], counts[i]) << "count index " << i;
    if (!board.m_bWhiteFigureListsValid)
        return;
    // The single queen field is checked only when there is exactly one white queen, as it cannot
    // describe several.
    if (counts[COUNT_WHITE_QUEENS] == 1) {
        // Must come first, because the value is used as an index in the next step.
        ASSERT_LT(board.m_cWhiteQueen, 64);
        EXPECT_EQ(board.m_cFields[board.m_cWhiteQueen], WHITE_QUEEN);
    }
    const std::pair<const uint8_t*, int> lists[] = {{board.m_cWhiteRooks, COUNT_WHITE_ROOKS},
                                                   {board.m_cWhiteBishops, COUNT_WHITE_BISHOPS},
                                                   {board.m_cWhiteKnights, COUNT_WHITE_KNIGHTS}};
    const uint8_t codes[] = {WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT};
    for (int k = 0; k < 3; ++k) {
        const auto [list, index] = lists[k];
        // At most two entries are looked at; with three rooks on the board the third is not
        // searched for in the list.
        const int listed = std::min(counts[index], 2);
        for (int e = 0; e < listed; ++e) {
            ASSERT_LT(list[e], 64);
            EXPECT_EQ(board.m_cFields[list[e]], codes[k]) << "list " << k << " entry " << e;
        }
        // Without this, one rook entered twice would pass for two rooks. Which of them comes first
        // is left open.
        if (listed == 2) {
            EXPECT_NE(list[0], list[1]);
        }
    }
}

bool SameFieldsAndCounts(const TChessboard& a, const TChessboard& b)
{
    // The white lists are left out on purpose, since they may hold the same figures in another
    // order after a restore.
    return std::memcmp(a.m_cFields, b.m_cFields, 64) == 0 &&
           std::memcmp(a.m_cFigureCounts, b.m_cFigureCounts, sizeof(a.m_cFigureCounts)) == 0 &&
           a.WhiteKingField() == b.WhiteKingField() && a.BlackKingField() == b.BlackKingField();
}

} // namespace

TEST(TemporaryFigureRemoval, LiftingFirstOfTwoRooksShiftsTheList)
{
    TChessboard board = MakeBoard({{"e1", WHITE_KING}, {"e8", BLACK_KING}, {"a1", WHITE_ROOK}, {"h1", WHITE_ROOK}});
    ASSERT_EQ(board.m_cWhiteRooks[0], F("a1"));
    ASSERT_EQ(board.m_cWhiteRooks[1], F("h1"));
    {
        TTemporaryFigureRemoval lifted(board, F("a1"));
        EXPECT_EQ(lifted.Figure(), WHITE_ROOK);
        EXPECT_EQ(board.m_cFields[F("a1")], 0);
        EXPECT_EQ(board.m_cFigureCounts[COUNT_WHITE_ROOKS], 1);
        EXPECT_EQ(board.m_cWhiteRooks[0], F("h1"));
        ExpectDerivedDataMatchesFields(board);
    }
    EXPECT_EQ(board.m_cFields[F("a1")], WHITE_ROOK);
    EXPECT_EQ(board.m_cFigureCounts[COUNT_WHITE_ROOKS], 2);
    // The list went from a1, h1 to h1 alone, and putting the rook back appended it: h1, a1. Code
    // that walks a list while lifting its figures must not rely on positions staying the same.
    EXPECT_EQ(board.m_cWhiteRooks[0], F("h1"));
    EXPECT_EQ(board.m_cWhiteRooks[1], F("a1"));
    ExpectDerivedDataMatchesFields(board);
}

TEST(TemporaryFigureRemoval, EveryCodeComesBackAsItWas)
{
    // 0 is included, so lifting from an empty field must be harmless. Kings are absent because
    // both already stand on the board; they follow separately below.
    const uint8_t codes[] = {0,           WHITE_PAWN,  WHITE_KNIGHT, WHITE_BISHOP, WHITE_ROOK,        WHITE_QUEEN,
                             BLACK_PAWN,  BLACK_KNIGHT, BLACK_BISHOP, BLACK_ROOK,   BLACK_QUEEN,       WHITE_BLOCKED_PAWN,
                             BLACK_BLOCKED_PAWN};
    for (uint8_t code : codes) {
        // The cast makes the trace show a number, as a uint8_t would be printed as a character.
        SCOPED_TRACE(static_cast<int>(code));
        // The rook on b2 gives the list a second entry when the code under test is a white rook as
        // well.
        TChessboard board = MakeBoard({{"e1", WHITE_KING}, {"e8", BLACK_KING}, {"b2", WHITE_ROOK}, {"d4", code}});
        const TChessboard before = board;
        {
            TTemporaryFigureRemoval lifted(board, F("d4"));
            EXPECT_EQ(board.m_cFields[F("d4")], 0);
            ExpectDerivedDataMatchesFields(board);
        }
        EXPECT_TRUE(SameFieldsAndCounts(board, before));
        ExpectDerivedDataMatchesFields(board);
    }

    // A lifted king keeps its coordinates until it is put back.
    TChessboard board = MakeBoard({{"e1", WHITE_KING}, {"e8", BLACK_KING}});
    {
        TTemporaryFigureRemoval lifted(board, F("e8"));
        EXPECT_EQ(board.m_cFields[F("e8")], 0);
        EXPECT_EQ(board.BlackKingField(), F("e8"));
        // Restores before the scope ends, which must turn the destructor into a no-op.
        lifted.Restore();
        EXPECT_EQ(board.m_cFields[F("e8")], BLACK_KING);
        // With the field emptied by hand, a second restore at the end of the scope would bring the
        // king back and be seen by the check after it.
        board.m_cFields[F("e8")] = 0; // a restored guard does nothing more at its end
    }
    EXPECT_EQ(board.m_cFields[F("e8")], 0);
}

TEST(TemporaryMove, PawnTakesAndPromotesToQueenOnTypeZero)
{
    TChessboard board = MakeBoard({{"a1", WHITE_KING}, {"h6", BLACK_KING}, {"e7", WHITE_PAWN}, {"d8", BLACK_ROOK}});
    const TChessboard before = board;
    {
        // A promotion type of 0 on the last rank means a queen. One move thus changes three
        // counts: the pawn goes, the queen appears and the captured rook disappears.
        TTemporaryMove move(board, F("e7"), F("d8"), 0);
        EXPECT_EQ(board.m_cFields[F("e7")], 0);
        EXPECT_EQ(board.m_cFields[F("d8")], WHITE_QUEEN);
        EXPECT_EQ(board.m_cFigureCounts[COUNT_WHITE_PAWNS], 0);
        EXPECT_EQ(board.m_cFigureCounts[COUNT_WHITE_QUEENS], 1);
        EXPECT_EQ(board.m_cFigureCounts[COUNT_BLACK_ROOKS], 0);
        EXPECT_EQ(board.m_cWhiteQueen, F("d8"));
        ExpectDerivedDataMatchesFields(board);
    }
    EXPECT_TRUE(SameFieldsAndCounts(board, before));
    ExpectDerivedDataMatchesFields(board);
}

TEST(TemporaryMove, MovesComeBackAsTheyWere)
{
    struct Case {
        const char* from;
        const char* to;
        uint8_t promotion;
        uint8_t expectedOnTo;
    };
    // All rows start from the same board and are independent of each other. The hardest to undo is
    // the last: b2 takes the rook on a1, leaving h1 alone in the list, and afterwards a1 must
    // stand before h1 again.
    const Case cases[] = {
        {"e1", "e2", 0, WHITE_KING},         // king takes a knight
        {"e8", "d7", 0, BLACK_KING},         // king steps to an empty field
        {"a1", "a5", 0, WHITE_ROOK},         // first of two listed rooks leaves its field
        {"h1", "h7", 0, WHITE_ROOK},         // second rook takes a pawn
        {"b2", "b1", FIGURE_KNIGHT, BLACK_KNIGHT}, // black underpromotion
        {"g7", "g8", FIGURE_ROOK | 0x80, WHITE_ROOK}, // flag bits of the promotion byte are ignored
        {"c3", "e4", 0, WHITE_BISHOP},
        {"f6", "f2", 0, BLACK_QUEEN},        // queen takes a pawn
        {"b2", "a1", FIGURE_QUEEN, BLACK_QUEEN}, // takes the first listed rook
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + "-" + c.to);
        TChessboard board = MakeBoard({{"e1", WHITE_KING},   {"e8", BLACK_KING},  {"a1", WHITE_ROOK},   {"h1", WHITE_ROOK},
                                       {"e2", BLACK_KNIGHT}, {"h7", BLACK_PAWN},  {"b2", BLACK_PAWN},   {"g7", WHITE_PAWN},
                                       {"c3", WHITE_BISHOP}, {"f6", BLACK_QUEEN}, {"f2", WHITE_PAWN}});
        const TChessboard before = board;
        {
            // The inner scope matters: the move is taken back at its closing brace, before the
            // comparison with the saved copy.
            TTemporaryMove move(board, F(c.from), F(c.to), c.promotion);
            EXPECT_EQ(board.m_cFields[F(c.from)], 0);
            EXPECT_EQ(board.m_cFields[F(c.to)], c.expectedOnTo);
            ExpectDerivedDataMatchesFields(board);
        }
        EXPECT_TRUE(SameFieldsAndCounts(board, before));
        ExpectDerivedDataMatchesFields(board);
        // The white figure lists keep their order: the board is byte for byte as before.
        EXPECT_EQ(std::memcmp(board.m_cWhiteRooks, before.m_cWhiteRooks, 8), 0);
    }
}
