// The choices of the forcing-line look-ahead: White's forcing moves and Black's one reply that
// escapes a quick mate.
#include "analysis/analysis_guards.h"
#include "common/brute_moves.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

TEST(ForcingLineChoices, OnlyBlackReplyAvoidingMate)
{
    TMove reply{};
    // In check from e8 the king has h7 only, and White has no mate in one after it.
    auto one = MakeRootBoard("Kf6 kh8 Qe8", 2);
    ASSERT_TRUE(one->FindOnlyBlackReplyAvoidingMate(reply));
    EXPECT_EQ(reply.m_cFrom, Field("h8"));
    EXPECT_EQ(reply.m_cTo, Field("h7"));
    // Kh7 is the only move and Qg7 mates: no reply passes.
    EXPECT_FALSE(MakeRootBoard("Kf6 kh8 Qg1", 2)->FindOnlyBlackReplyAvoidingMate(reply));
    // Many replies pass.
    EXPECT_FALSE(MakeRootBoard("Ka1 ke5 rh8", 2)->FindOnlyBlackReplyAvoidingMate(reply));
    // With more plies the mate within three moves is asked: after Kh7 the queen and king mate.
    EXPECT_FALSE(MakeRootBoard("Kf6 kh8 Qe8", 8)->FindOnlyBlackReplyAvoidingMate(reply));
}

// Every legal White check stays in the list; nothing illegal enters it; the order is the order
// of generation (field order of the moving figures).
TEST(ForcingLineChoices, ChecksStayAndOnlyLegalMovesEnter)
{
    int positions = 0, checks = 0;
    for (auto& board : MakeRandomRootBoards(200, 1618u, 7)) {
        if (board->m_cBlackKingCheck != -1)
            continue;
        ++positions;
        const std::set<TBruteMove> legal = BruteLegalMoves(board->m_cFields, false, board->m_LastMove, true);
        TMove list[MAX_MOVES];
        const uint8_t count = board->SelectForcingWhiteMoves(list);
        const std::set<TBruteMove> kept = ToSet(list, count);
        ASSERT_EQ(kept.size(), count) << BoardText(*board);
        for (const TBruteMove& m : kept)
            ASSERT_TRUE(legal.count(m)) << BoardText(*board);
        if (board->m_cWhiteKingCheck == -1) {
            for (uint8_t i = 1; i < count; ++i) {
                ASSERT_LE(list[i - 1].m_cFrom, list[i].m_cFrom) << BoardText(*board);
            }
        }
        for (const TBruteMove& m : legal) {
            uint8_t fields[64];
            std::copy(board->m_cFields, board->m_cFields + 64, fields);
            BruteApply(fields, m);
            if (!BruteIsAttacked(fields, BruteKingField(fields, true), FIGURE_WHITE))
                continue;
            ++checks;
            ASSERT_TRUE(kept.count(m)) << BoardText(*board) << " check " << m.m_nFrom << "-" << m.m_nTo;
        }
    }
    EXPECT_GT(positions, 100);
    EXPECT_GT(checks, 200);
}

// exd6 e.p. takes a pawn: with the rook's lift to b8 threatened (the bishops cover the king's
// lufts once e5 is empty), the capture keeps the move on a mate-in-two threat, where a quiet move
// would need a mate-in-one threat. Both lists of forcing moves take it so.
TEST(ForcingLineChoices, EnPassantCountsAsCapture)
{
    auto board = MakeRootBoard("Kg1 Ra1 Pa2 Bc2 Bd4 Pe5 kh8 pf7 pg7 ph7 pd5", 7);
    TChessboard previous(false);
    board->m_pPrevious = &previous;
    board->m_LastMove = TMove{Field("d7"), Field("d5"), 0, 0};
    for (const bool bSelect : {true, false}) {
        TMove list[MAX_MOVES];
        const uint8_t count = bSelect ? board->SelectForcingWhiteMoves(list) : board->CollectForcingWhiteMoves(list);
        bool bKept = false;
        for (uint8_t i = 0; i < count; ++i)
            bKept |= list[i].m_cFrom == Field("e5") && list[i].m_cTo == Field("d6");
        EXPECT_TRUE(bKept) << (bSelect ? "SelectForcingWhiteMoves" : "CollectForcingWhiteMoves");
    }

    TChessboard* after = board->CopyToNextSlot();
    TMove capture{Field("e5"), Field("d6"), 0, 0};
    ASSERT_TRUE(after->MakeWhiteMove(capture));
    EXPECT_EQ(after->m_cFields[Field("d5")], 0);
    EXPECT_FALSE(after->ThreatensMateInOne());
    EXPECT_TRUE(after->ThreatensMateInTwo());
}
