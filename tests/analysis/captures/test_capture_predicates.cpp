// Captures and moves onto one field without making them, with pins.
#include "common/board_setup.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

uint8_t F(const char* name) { return Field(name); }
int8_t FileOfName(const char* name) { return static_cast<int8_t>(name[0] - 'a'); }
int8_t RankOfName(const char* name) { return static_cast<int8_t>(name[1] - '1'); }

} // namespace

TEST(CapturePredicates, PawnCaptures)
{
    struct TCase {
        const char* position;
        const char* target;
        bool bExpected;
    };
    const TCase cases[] = {
        {"Kh1 kh8 Pd4", "e5", true}, // the target may be empty
        // Pd4 on the diagonal of Ka1 and bh8: the capture along the pin line stays possible.
        {"Ka1 kh3 Pd4 bh8", "e5", true},
        {"Ka1 kh3 Pd4 bh8", "c5", false},
        // Pa3 pinned along the a-file; with the king on e3 the edge pawn is free.
        {"Ka1 kh8 Pa3 ra8", "b4", false},
        {"Ke3 kh8 Pa3 ra8", "b4", true},
        {"Ke3 kh8 Pa2", "b2", false}, // target on the second rank
        {"Ke3 kh8", "d5", false},
        // A blocked pawn still takes, under the same pin rule.
        {"Kh1 kh8 Xd4", "e5", true},
        {"Ka1 kh3 Xd4 bh8", "e5", true},
        {"Ka1 kh3 Xd4 bh8", "c5", false},
    };
    for (const TCase& c : cases) {
        auto board = MakeBoard(c.position);
        EXPECT_EQ(board->CanWhitePawnCaptureOnField(FileOfName(c.target), RankOfName(c.target)), c.bExpected)
            << c.position << " " << c.target;
    }
    auto both = MakeBoard("Ka1 kh8 Pd4 Pf4");
    EXPECT_EQ(both->FindWhitePawnCapturerOfField(4, 4), BOTH_PAWN_CAPTURERS);
    auto left = MakeBoard("Ka1 kh8 Pd4");
    EXPECT_EQ(left->FindWhitePawnCapturerOfField(4, 4), F("d4"));
    auto right = MakeBoard("Ka1 kh8 Pf4");
    EXPECT_EQ(right->FindWhitePawnCapturerOfField(4, 4), F("f4"));
    EXPECT_EQ(MakeBoard("Ka1 kh8 Pa4")->FindWhitePawnCapturerOfField(4, 4), NO_PAWN_CAPTURER);
    EXPECT_EQ(MakeBoard("Ka1 kh8 Xd4 Pf4")->FindWhitePawnCapturerOfField(4, 4), BOTH_PAWN_CAPTURERS);
    EXPECT_EQ(MakeBoard("Ka1 kh8 Pa4 Xf4")->FindWhitePawnCapturerOfField(4, 4), F("f4"));
}

TEST(CapturePredicates, BishopAndPieceCaptures)
{
    EXPECT_TRUE(MakeBoard("Kh1 kh8 Bb2")->CanWhiteBishopCaptureOnField(4, 4));
    EXPECT_FALSE(MakeBoard("Kh1 kh8 Qb2")->CanWhiteBishopCaptureOnField(4, 4)); // queens do not count
    EXPECT_FALSE(MakeBoard("Kh1 kh8 Bb2 nc3")->CanWhiteBishopCaptureOnField(4, 4));
    // A bishop pinned on the first rank cannot take.
    EXPECT_FALSE(MakeBoard("Ke1 kh8 Bd1 ra1")->CanWhiteBishopCaptureOnField(5, 2));

    // A black pawn attacked only by the king and a pawn: no piece takes it.
    EXPECT_FALSE(MakeBoard("Ke4 kh8 pe5 Pd4")->CanWhitePieceCaptureOnField(4, 4));
    EXPECT_TRUE(MakeBoard("Ke4 kh8 pe5 Nc4")->CanWhitePieceCaptureOnField(4, 4));
    EXPECT_TRUE(MakeBoard("Ka1 kh8 Rh5")->CanWhitePieceCaptureOnField(4, 4)); // empty field reached
    EXPECT_FALSE(MakeBoard("Ka1 kh8 Ne4 Rh5")->CanWhitePieceCaptureOnField(4, 3)); // a White figure
    // In check from elsewhere only the king could take.
    auto check = MakeBoard("Ka1 kh8 pe5 Nc4 ra8");
    ASSERT_NE(check->m_cWhiteKingCheck, -1);
    EXPECT_FALSE(check->CanWhitePieceCaptureOnField(4, 4));
}

TEST(CapturePredicates, PawnChecks)
{
    // Black king e5: the double step d2-d4.
    EXPECT_TRUE(MakeBoard("Ka1 ke5 Pd2")->CanWhitePawnGiveCheck());
    EXPECT_FALSE(MakeBoard("Ka1 ke5 Pd2 nd3")->CanWhitePawnGiveCheck());
    // A capture onto d4 from e3 or c3.
    EXPECT_TRUE(MakeBoard("Ka1 ke5 Pe3 nd4")->CanWhitePawnGiveCheck());
    EXPECT_TRUE(MakeBoard("Ka1 ke5 Pc3 nd4")->CanWhitePawnGiveCheck());
    EXPECT_FALSE(MakeBoard("Ka1 ke5 Pc3 Nd4")->CanWhitePawnGiveCheck());
    EXPECT_FALSE(MakeBoard("Ka1 ke3 Pd2")->CanWhitePawnGiveCheck()); // king too low

    // A blocked pawn (X) still takes with check, on either side of the king and under the same
    // pin rule; it does not step.
    struct TCase {
        const char* position;
        bool bExpected;
    };
    const TCase blocked[] = {
        {"Ka1 ke5 Xe3 nd4", true},
        {"Ka1 ke5 Xc3 nd4", true},
        {"Ka1 ke5 Xe3 nf4", true},
        {"Ka1 ke5 Xg3 nf4", true},
        {"Kc1 ke5 Xc3 nd4 rc8", false}, // pinned on the c-file
        {"Ka1 ke5 Xd3", false},
        {"Ka1 ke5 Xd2", false},
        {"Ka1 ke5 Xf3", false},
    };
    for (const TCase& c : blocked)
        EXPECT_EQ(MakeBoard(c.position)->CanWhitePawnGiveCheck(), c.bExpected) << c.position;
}

TEST(CapturePredicates, MovesOntoAField)
{
    // A promotion push: queen, rook, bishop, knight; the king last.
    auto promotion = MakeBoard("Kc7 ka1 Pd7");
    TMove moves[32];
    uint8_t n = promotion->ListLegalWhiteMovesOntoField(F("d8"), moves);
    ASSERT_EQ(n, 5);
    const uint8_t types[4] = {FIGURE_QUEEN, FIGURE_ROOK, FIGURE_BISHOP, FIGURE_KNIGHT};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(moves[i].m_cPromotion, types[i]);
    EXPECT_EQ(moves[4].m_cFrom, F("c7"));

    // Double check: only the king, and only next to it.
    auto doubleCheck = MakeBoard("Ke1 kh8 Rd4 rc1 bb4");
    ASSERT_EQ(doubleCheck->m_cWhiteKingCheck, 64);
    EXPECT_EQ(doubleCheck->ListLegalWhiteMovesOntoField(F("e2"), moves), 1);
    EXPECT_EQ(doubleCheck->ListLegalWhiteMovesOntoField(F("d1"), moves), 0);

    // A pinned rook moves along its file; a pinned bishop cannot leave its line.
    auto pinned = MakeBoard("Ke1 kh8 Re2 re8 Bd2 ba5");
    n = pinned->ListLegalWhiteMovesOntoField(F("e5"), moves);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(pinned->ListLegalWhiteMovesOntoField(F("d5"), moves), 0);
    EXPECT_EQ(pinned->ListLegalWhiteMovesOntoField(F("f4"), moves), 0);
    EXPECT_EQ(pinned->ListLegalWhiteMovesOntoField(F("c3"), moves), 1); // along the pin line

    // The knight-or-line attacker ignores pawns, the king and pins.
    uint8_t out[2];
    EXPECT_FALSE(MakeBoard("Ke4 kh8 Pd4")->FindWhiteKnightOrLineAttackerOfField(4, 4, out));
    ASSERT_TRUE(MakeBoard("Ke1 kh8 Re2 re8")->FindWhiteKnightOrLineAttackerOfField(4, 4, out));
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[1], 1);
}

TEST(CapturePredicates, EnPassant)
{
    // White pawn d5, black pawn e7-e5 just now.
    auto board = MakeBoard("Ka1 kh8 Pd5 pe5");
    auto previous = MakeBoard("Ka1 kh8 Pd5 pe7");
    ASSERT_TRUE(SetDoubleStepLastMove(*board, *previous, F("e5")));
    EXPECT_TRUE(board->CanWhitePawnCaptureOnFieldInclEnPassant(F("e5")));
    TMove moves[32];
    EXPECT_EQ(board->ListLegalWhiteMovesOntoField(F("e6"), moves), 1);

    // e6-e5 is no double step.
    board->m_LastMove = TMove{F("e6"), F("e5"), 0, 0};
    EXPECT_FALSE(board->CanWhitePawnCaptureOnFieldInclEnPassant(F("e5")));
    EXPECT_EQ(board->ListLegalWhiteMovesOntoField(F("e6"), moves), 0);
    EXPECT_FALSE(MakeBoard("Ka1 kh8 Pc2")->CanWhitePawnCaptureOnFieldInclEnPassant(F("d2")));
    // In check from another figure: no capture.
    EXPECT_FALSE(MakeBoard("Ka1 kh8 Pd4 pe5 ra8")->CanWhitePawnCaptureOnFieldInclEnPassant(F("e5")));
    EXPECT_TRUE(MakeBoard("Ka1 kh8 Pd4 pe5")->CanWhitePawnCaptureOnFieldInclEnPassant(F("e5")));
}

// A blocked pawn may not step ahead but still takes, en passant too.
TEST(CapturePredicates, BlockedPawnsTakeButDoNotPush)
{
    struct TCase {
        const char* position;
        const char* field;
        bool bDoubleStep; // the black pawn on the field has just come two ranks down
        bool bPawnTakes;  // CanWhitePawnCaptureOnFieldInclEnPassant
        uint8_t moves;    // ListLegalWhiteMovesOntoField
    };
    const TCase cases[] = {
        {"Ka1 kh8 Pd4 pe5", "e5", false, true, 1},
        {"Ka1 kh8 Xd4 pe5", "e5", false, true, 1},
        {"Ka1 kh8 Xf4 xe5", "e5", false, true, 1},
        {"Ka1 kh8 Pe4", "e5", false, false, 1},
        {"Ka1 kh8 Xe4", "e5", false, false, 0},
        {"Ka1 kh8 Pd5 pe5", "e5", true, true, 0},
        {"Ka1 kh8 Xd5 pe5", "e5", true, true, 0},
        {"Ka1 kh8 Pd5 xe5", "e5", true, true, 0},
    };
    for (const TCase& c : cases) {
        auto board = MakeBoard(c.position);
        std::unique_ptr<TChessboard> previous;
        if (c.bDoubleStep) {
            std::string before = c.position;
            before.replace(before.size() - 1, 1, "7");
            previous = MakeBoard(before.c_str());
            board->m_LastMove = TMove{F("e7"), F("e5"), 0, 0};
            board->m_pPrevious = previous.get();
        }
        EXPECT_EQ(board->CanWhitePawnCaptureOnFieldInclEnPassant(F(c.field)), c.bPawnTakes) << c.position;
        TMove moves[32];
        EXPECT_EQ(board->ListLegalWhiteMovesOntoField(F(c.field), moves), c.moves) << c.position;
        if (c.bDoubleStep) {
            EXPECT_EQ(board->ListLegalWhiteMovesOntoField(F("e6"), moves), 1) << c.position << " en passant";
        }
    }
}

TEST(CapturePredicates, PinsWithAFieldEmptied)
{
    // Re2 pinned by re8 against Ke1 once the black pawn on e5 is gone.
    auto board = MakeBoard("Ke1 kh8 Re2 pe5 re8");
    uint8_t before[sizeof(TChessboard)];
    std::memcpy(before, static_cast<const void*>(board.get()), sizeof(TChessboard));
    EXPECT_FALSE(board->IsWhiteMovePinnedWithFieldEmptied(4, 1, 3, 1, 0xFF));
    EXPECT_TRUE(board->IsWhiteMovePinnedWithFieldEmptied(4, 1, 3, 1, F("e5")));
    EXPECT_FALSE(board->IsWhiteMovePinnedWithFieldEmptied(4, 1, 4, 2, F("e5"))); // along the file
    EXPECT_EQ(std::memcmp(before, static_cast<const void*>(board.get()), sizeof(TChessboard)), 0);

    // Black knight b1 with its king a1 and a White rook h1: pinned on the first rank.
    EXPECT_TRUE(MakeBoard("Ke8 ka1 nb1 Rh1")->IsBlackMovePinnedWithFieldEmptied(1, 0, 2, 2, 0xFF));
    // With its king on d3 the edge knight counts as free without the pin walk.
    EXPECT_FALSE(MakeBoard("Ke8 kd3 nb1 Rh1")->IsBlackMovePinnedWithFieldEmptied(1, 0, 2, 2, 0xFF));
}

TEST(CapturePredicates, SafeBlackMoves)
{
    EXPECT_FALSE(MakeBoard("Ka1 kh8 ne4 Bb7")->IsBlackMoveToFieldSafe(F("e4"), F("d5")));
    EXPECT_TRUE(MakeBoard("Ka1 kh8 ne4 Bb7 pc6")->IsBlackMoveToFieldSafe(F("e4"), F("d5")));
    EXPECT_TRUE(MakeBoard("Ka1 kh8 ne4")->IsBlackMoveToFieldSafe(F("e4"), F("d6")));
    // Pinned: never safe.
    EXPECT_FALSE(MakeBoard("Ka1 ke8 ne5 Re1")->IsBlackMoveToFieldSafe(F("e5"), F("d7")));
}
