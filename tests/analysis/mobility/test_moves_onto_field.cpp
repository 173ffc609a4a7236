// White moves onto a field against the figure generators.
#include "common/move_text_setup.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace {

using TMoveSet = std::multiset<std::tuple<int, int, int>>;

TMoveSet AsSet(const TMove* moves, int count)
{
    TMoveSet set;
    for (int i = 0; i < count; ++i)
        set.insert({moves[i].m_cFrom, moves[i].m_cTo, moves[i].m_cPromotion & FIGURE_TYPE_MASK});
    return set;
}

} // namespace

TEST(MovesOntoField, AgreeWithTheFigureGenerators)
{
    int compared = 0;
    for (auto& board : MakeRandomRootBoards(400, 5150u, 9)) {
        if (board->m_cWhiteKingCheck != -1 || board->m_cBlackKingCheck != -1)
            continue;
        TMove all[MAX_MOVES];
        int count = 0;
        for (int field = 0; field < 64; ++field)
            if (board->m_cFields[field] & FIGURE_WHITE)
                count += board->GenerateWhiteFigureMoves(static_cast<uint8_t>(field), all + count);
        for (int target = 0; target < 64; ++target) {
            const uint8_t code = board->m_cFields[target];
            if (code & FIGURE_WHITE || code == BLACK_KING)
                continue;
            TMoveSet expected;
            for (int i = 0; i < count; ++i)
                if (all[i].m_cTo == target && !(board->m_cFields[all[i].m_cFrom] == WHITE_KING &&
                                                std::abs(all[i].m_cTo - all[i].m_cFrom) == 2))
                    expected.insert({all[i].m_cFrom, all[i].m_cTo, all[i].m_cPromotion & FIGURE_TYPE_MASK});
            TMove out[64];
            EXPECT_EQ(AsSet(out, board->GenerateLegalWhiteMovesToField(static_cast<uint8_t>(target), out)), expected)
                << FieldsText(*board) << " target " << target;
            if (code & FIGURE_BLACK) {
                EXPECT_EQ(AsSet(out, board->GenerateWhiteCapturesOnField(out, static_cast<uint8_t>(target))), expected)
                    << FieldsText(*board) << " target " << target;
                if (board->m_bWhiteFigureListsValid) {
                    EXPECT_EQ(AsSet(out, board->GenerateWhiteCapturesOnFieldByFigureLists(out, static_cast<uint8_t>(target))),
                              expected)
                        << FieldsText(*board) << " target " << target;
                }
            }
            ++compared;
        }
    }
    EXPECT_GT(compared, 5000);
}

TEST(MovesOntoField, ChecksAndPromotions)
{
    TMove out[64];
    // Two pawns take a rook on c8: eight promotions, 12 16 8 4 per pawn in the capture scans.
    auto promotion = MakeRootBoard("Kh1 Pb7 Pd7 kh8 rc8", 9);
    ASSERT_EQ(promotion->GenerateWhiteCapturesOnField(out, Field("c8")), 8);
    EXPECT_EQ(out[1].m_cPromotion, FIGURE_KNIGHT);
    ASSERT_EQ(promotion->GenerateLegalWhiteMovesToField(Field("c8"), out), 8);
    EXPECT_EQ(out[3].m_cPromotion, FIGURE_KNIGHT);
    // Double check: only the king step, onto a neighbour of the king, attacked or not.
    auto uncovered = MakeRootBoard("Ke1 Ph2 ke8 ne5 re7", 10);
    TChessboard* doubleCheck = Play(*uncovered, "Ne5-d3");
    ASSERT_NE(doubleCheck, nullptr);
    ASSERT_EQ(doubleCheck->m_cWhiteKingCheck, 64);
    EXPECT_EQ(doubleCheck->GenerateLegalWhiteMovesToField(Field("d2"), out), 1);
    EXPECT_EQ(doubleCheck->GenerateLegalWhiteMovesToField(Field("d3"), out), 0);
    // En passant only right after the double step.
    auto root = MakeRootBoard("Ke1 Pe5 kh8 pd7", 10);
    TChessboard* after = Play(*root, "d7-d5");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->GenerateWhiteCapturesOnField(out, Field("d5")), 1);
    EXPECT_EQ(out[0].m_cTo, Field("d6"));
    TChessboard* later = Play(*root, "d7-d5 Ke1-e2 Kh8-g8");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->GenerateWhiteCapturesOnField(out, Field("d5")), 0);
}

TEST(KingMoves, StepOrderAndCastlingRights)
{
    TMove out[16];
    // Middle of the board: eight steps, the rank below first, then above, then beside.
    auto middle = MakeRootBoard("Ke4 kh8", 9);
    ASSERT_EQ(middle->GenerateWhiteKingMoves(4, 3, out), 8);
    const char* order[] = {"e3", "d3", "f3", "e5", "d5", "f5", "d4", "f4"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i].m_cTo, Field(order[i])) << i;
    // A corner: three steps. Steps next to the enemy king or onto attacked fields are listed.
    auto corner = MakeRootBoard("Ka1 kc2", 9);
    EXPECT_EQ(corner->GenerateWhiteKingMoves(0, 0, out), 3);

    // Both castlings: eight steps would not fit on e1, so at most 5 + 2 here, never more than 10.
    auto home = MakeRootBoard("Ke1 Ra1 Rh1 kb8", 9);
    const uint8_t both = home->GenerateWhiteKingMoves(4, 0, out);
    EXPECT_EQ(both, 7);
    EXPECT_EQ(out[5].m_cTo, Field("g1"));
    EXPECT_EQ(out[6].m_cTo, Field("c1"));
    // The rook that left h1 and came back: no king-side castling for the rest of the line.
    TChessboard* back = Play(*home, "Rh1-h2 Kb8-c8 Rh2-h1 Kc8-b8");
    ASSERT_NE(back, nullptr);
    const uint8_t after = back->GenerateWhiteKingMoves(4, 0, out);
    EXPECT_EQ(after, 6);
    EXPECT_EQ(out[5].m_cTo, Field("c1"));
    // A root without the rook never castles that side.
    auto noRook = MakeRootBoard("Ke1 Ra1 kh8", 9);
    TChessboard* later = Play(*noRook, "Ra1-a2 Kh8-g8");
    ASSERT_NE(later, nullptr);
    later->m_cFields[Field("h1")] = WHITE_ROOK;
    EXPECT_EQ(later->GenerateWhiteKingMoves(4, 0, out), 5);
    later->m_cFields[Field("h1")] = 0;
}
