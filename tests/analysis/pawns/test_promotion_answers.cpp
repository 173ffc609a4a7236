#include "common/search_boards.h"

#include <gtest/gtest.h>

TEST(PromotionAnswers, Cases)
{
    struct TCase {
        const char* m_sBoard; // Black to move
        const char* m_sField;
        bool m_bAnswered;
    };
    const TCase cases[] = {
        {"Ka1 Pc7 kh3", "e5", true},          // no Black move onto e5
        {"Ka1 Pc7 kh3 be5", "g3", true},      // Kg3, c8=Q
        {"Kb8 Pc7 kh3 be5", "g3", false},     // the pawn is pinned on the diagonal
        {"Ka5 Pc7 kh3 bd8", "g3", true},      // pinned, but it takes the pinner
        {"Kc1 Pc7 kh3 be5", "g3", true},      // on the king's file the push keeps the line
        {"Kh1 Pc7 kh3 ra8", "c8", false},     // the rook steps in front of the pawn
        {"Kh1 Pc7 Pd7 kh3 ra8", "c8", true},  // d7xc8 promotes
        {"Kh1 Xc7 kh3 ra8", "b8", true},      // a blocked pawn takes the rook on b8
        {"Kh1 Xc6 kh3 rb8", "b7", true},      // ... or on b7, and b8 is free
        {"Kh1 Pc7 Xe7 kh3 ra8 rh8", "d8", true},  // the blocked pawn retakes on d8
        // Nd6-c8 or Nb6-c8: b7xc8 falls to the other knight and d7, pinned by the e8 bishop,
        // cannot retake; d7xc8 is met by the knight and the a6 bishop behind b7.
        {"Kc6 Pb7 Pd7 kh1 ba6 bb8 be8 nb6 nd6 rh8", "c8", false},
        // Ne7-c8 with d7 pinned on the d-file: b7 cannot lean on it, but d7xc8 itself is
        // backed by b7 against the lone rook.
        {"Kd6 Pb7 Pd7 kh1 rd8 ne7", "c8", true},
        // Ne7-c8 with d7 pinned on the d-file and b8 held by the a6 knight: d7xc8 would be
        // backed by b7, but a pinned pawn may not take off its line; b7xc8 has no retaker.
        {"Kd3 Pb7 Pd7 kh1 rd8 ne7 na6", "c8", false},
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.m_sBoard, 4);
        ASSERT_TRUE(board) << c.m_sBoard;
        EXPECT_EQ(board->DoAllBlackMovesToFieldAllowPromotion(Field(c.m_sField)), c.m_bAnswered) << c.m_sBoard;
    }
}
