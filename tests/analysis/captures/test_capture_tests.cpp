// Capture tests, pin tests of a move and the exchange on a field: positions with a known answer.
#include "analysis/analysis_guards.h"
#include "board/special_heuristic_bits.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct TFieldCase {
    const char* m_pPieces;
    const char* m_pField;
    bool m_bExpected;
};

TEST(CaptureTests, BlackCapturesOnField)
{
    const TFieldCase cases[] = {
        {"Kh1 Nd7 ke8", "d7", true},            // the king takes an undefended knight
        {"Kh1 Nd7 Bb5 ke8", "d7", false},       // ... not a covered one
        {"Kh1 Nd7 Bb5 ke8 rd1", "d7", true},    // a rook takes it
        {"Kh1 Nd5 ka8 rd1 Re1", "d5", true},
        {"Kh1 Ng4 ka8 pf5", "g4", true},        // a pawn takes
        {"Kh1 Ng4 ka8 ph5", "g4", true},
        {"Kh1 Ng4 ka8 pg5", "g4", false},       // straight ahead is no capture
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeRootBoard(c.m_pPieces, 4)->CanBlackCaptureOnField(FileOf(Field(c.m_pField)), RankOf(Field(c.m_pField))),
                  c.m_bExpected)
            << c.m_pPieces;

    // Black in check from a1 by the rook: the rook on d8 may not take d7; the king may.
    auto check = MakeRootBoard("Kh1 Ra8 Nd7 ke8 rd6", 4);
    ASSERT_EQ(check->m_cBlackKingCheck, Field("a8"));
    EXPECT_TRUE(check->CanBlackCaptureOnField(3, 6));
    auto covered = MakeRootBoard("Kh1 Ra8 Nd7 Bb5 ke8 rd6", 4);
    EXPECT_FALSE(covered->CanBlackCaptureOnField(3, 6));
}

TEST(CaptureTests, MoveAllowedByPin)
{
    // The white rook on e4 is pinned by the rook on e8: along the file yes, off it no.
    auto pinned = MakeRootBoard("Ke1 Re4 re8 ka8", 3);
    EXPECT_TRUE(pinned->IsWhiteMoveAllowedByPin(Field("e4"), Field("e5")));
    EXPECT_TRUE(pinned->IsWhiteMoveAllowedByPin(Field("e4"), Field("e2")));
    EXPECT_FALSE(pinned->IsWhiteMoveAllowedByPin(Field("e4"), Field("d4")));
    // An edge field with the king inside: nothing can stand behind it.
    EXPECT_TRUE(MakeRootBoard("Kd2 Ra5 rh8 ka8", 3)->IsWhiteMoveAllowedByPin(Field("a5"), Field("a6")));
    // Along the edge a pin works.
    EXPECT_FALSE(MakeRootBoard("Ka1 Ra4 ra8 kh8", 3)->IsWhiteMoveAllowedByPin(Field("a4"), Field("b4")));
    // A black pawn pinned on a diagonal may not advance.
    auto black = MakeRootBoard("Kh1 Bb4 pd6 ke7", 4);
    EXPECT_FALSE(black->IsBlackMoveAllowedByPin(Field("d6"), Field("d5")));
    EXPECT_TRUE(MakeRootBoard("Kh1 Re1 pe6 ke7", 4)->IsBlackMoveAllowedByPin(Field("e6"), Field("e5")));
}

TEST(CaptureTests, WinningCapture)
{
    // The knight takes the undefended knight, not the pawn-defended rook.
    // The rook takes the undefended knight, not the pawn-defended rook (no cheaper attacker).
    EXPECT_EQ(MakeRootBoard("Kh1 Rd1 rd5 pe6 na1 ka8", 3)->FindMostValuableWinningCapture(Field("d1")), Field("a1"));
    EXPECT_EQ(MakeRootBoard("Kh1 Rd1 rd5 na1 ka8", 3)->FindMostValuableWinningCapture(Field("d1")), Field("d5"));
    EXPECT_EQ(MakeRootBoard("Kh1 Rd1 rd5 pe6 ka8", 3)->FindMostValuableWinningCapture(Field("d1")), 0xFF);
    // A knight wins the defended rook: it is the cheaper figure.
    EXPECT_EQ(MakeRootBoard("Kh1 Nd4 re6 pf7 ka8", 3)->FindMostValuableWinningCapture(Field("d4")), Field("e6"));
    // A knight next to its king, attacked by one bishop: the king retakes; a second attacker wins it.
    EXPECT_FALSE(MakeRootBoard("Kh1 Bb5 nd7 ke8", 3)->IsWinningWhiteCapture(Field("d7")));
    EXPECT_TRUE(MakeRootBoard("Kh1 Bb5 Rd1 nd7 ke8", 3)->IsWinningWhiteCapture(Field("d7")));
    // Under the sweeping-rook heuristic a queen is no capturer.
    auto sweeping = MakeRootBoard("Kh1 Qd1 nd5 ka8", 3);
    EXPECT_TRUE(sweeping->IsWinningWhiteCapture(Field("d5")));
    sweeping->m_nSpecialHeuristics = SH_SWEEPINGWHITEROOK;
    EXPECT_FALSE(sweeping->IsWinningWhiteCapture(Field("d5")));
    // The trial move puts the rook on d1 behind the knight's field.
    auto trial = MakeRootBoard("Kh1 Bb5 Ra1 nd7 ke8", 3);
    EXPECT_TRUE(trial->CanWhiteWinFigureAfterTrialMove(3, 6, Field("a1"), Field("d1")));
    EXPECT_EQ(trial->m_cFields[Field("a1")], WHITE_ROOK);
    EXPECT_EQ(trial->m_cFields[Field("d1")], 0);
}

TEST(CaptureTests, SafeCaptureAndBlackCaptures)
{
    const TFieldCase safe[] = {
        {"Kh1 Rd1 nd5 ka8", "d5", true},
        {"Kh1 Rd1 nd5 ka8 pe6", "d5", false},           // the pawn retakes
        {"Kh1 Rd1 Re1 nd4 ke5", "d4", false},           // next to the black king, even covered twice
        {"Kh1 Rd1 Bg1 nd4 ke5", "d4", false},
        {"Kc4 nd4 ka8", "d4", true},                    // the king takes an undefended knight
        {"Kc4 nd4 ka8 pe5", "d4", false},
        {"Kh1 Rd1 nd5 ka8 rd8", "d5", false},           // one capturer, the rook behind retakes
        {"Kh1 Rd1 Qd2 nd5 ka8 rd8", "d5", false},       // two capturers still meet the recapture
    };
    for (const auto& c : safe)
        EXPECT_EQ(MakeRootBoard(c.m_pPieces, 3)->CanWhiteCaptureOnFieldSafely(FileOf(Field(c.m_pField)), RankOf(Field(c.m_pField))),
                  c.m_bExpected)
            << c.m_pPieces;

    EXPECT_TRUE(MakeRootBoard("Kh1 Nc3 ka8 rc8", 3)->CanBlackCaptureWhiteFigure());
    EXPECT_FALSE(MakeRootBoard("Kh1 Nc3 ka8 rb8", 3)->CanBlackCaptureWhiteFigure());
    EXPECT_FALSE(MakeRootBoard("Kh1 Nc3 ka8 rc8", 3)->CanBlackCaptureWhiteFigureExcept(Field("c3")));
    EXPECT_TRUE(MakeRootBoard("Kh1 Qc3 ka8 rc8", 3)->IsWhiteHeavyFigureEnPrise(0xFF));
    EXPECT_FALSE(MakeRootBoard("Kh1 Qc3 ka8 rc8", 3)->IsWhiteHeavyFigureEnPrise(Field("c3")));
    // The promoted queen itself is not asked about; the rook behind it is.
    auto promotion = MakeRootBoard("Kh1 Pb7 ka1 rc8", 3);
    EXPECT_FALSE(promotion->CanBlackCaptureAfterWhiteMove(Field("b7"), Field("b8")));
    EXPECT_TRUE(MakeRootBoard("Kh1 Nf3 ka1 rc8", 3)->CanBlackCaptureAfterWhiteMove(Field("f3"), Field("e5")) == false);
    EXPECT_TRUE(MakeRootBoard("Kh1 Nf3 ka1 rc8", 3)->CanBlackCaptureAfterWhiteMove(Field("f3"), Field("d4")) == false);
    EXPECT_TRUE(MakeRootBoard("Kh1 Nf3 ka1 re8", 3)->CanBlackCaptureAfterWhiteMove(Field("f3"), Field("e5")));
}

// A pawn taking onto the last rank becomes a queen, blocked or not: from b8 the queen guards the
// knight on e5 against the black king.
TEST(CaptureTests, PawnPromotesBeforeBlackCaptures)
{
    struct TCase {
        const char* m_pPieces;
        const char* m_pFrom;
        const char* m_pTo;
        bool m_bExpected;
    };
    const TCase cases[] = {
        {"Kh1 Pc7 rb8 bc8 Ne5 ke4", "c7", "b8", false},
        {"Kh1 Xc7 rb8 bc8 Ne5 ke4", "c7", "b8", false},
        {"Kh1 Xc6 rb7 bc7 Ne5 ke4", "c6", "b7", true}, // short of the last rank it stays a pawn
    };
    for (const auto& c : cases) {
        auto board = MakeRootBoard(c.m_pPieces, 3);
        ASSERT_NE(board, nullptr) << c.m_pPieces;
        EXPECT_EQ(board->CanBlackCaptureAfterWhiteMove(Field(c.m_pFrom), Field(c.m_pTo)), c.m_bExpected) << c.m_pPieces;
        EXPECT_EQ(board->m_cFields[Field(c.m_pFrom)], MakeBoard(c.m_pPieces)->m_cFields[Field(c.m_pFrom)]) << c.m_pPieces;
    }
}

// A black knight attacked by a pawn and a rook and defended by one pawn.
TEST(CaptureTests, ExchangeOnField)
{
    auto board = MakeRootBoard("Kh1 Pc4 Rd1 nd5 pe6 ka8", 3);
    EXPECT_TRUE(board->IsWinningWhiteCapture(Field("d5")));
    EXPECT_FALSE(board->CanWhiteCaptureOnFieldSafely(3, 4)); // the pawn retakes

    // The exchange d5: Rxd5 exd5 leaves no mate in one: it fails.
    EXPECT_TRUE(board->DoesExchangeOnFieldFailToMate(Field("d1"), Field("d5"), Field("e6")));
    // An illegal recapture (the black pawn is pinned): false.
    auto pinned = MakeRootBoard("Kh1 Rd1 Re1 nd5 pe6 ke8", 3);
    EXPECT_FALSE(pinned->DoesExchangeOnFieldFailToMate(Field("d1"), Field("d5"), Field("e6")));
    // The recapture opens the e-file: Re8 mates, so the exchange does not fail.
    auto mates = MakeRootBoard("Kh1 Rd1 Re1 nd5 pe6 kh8 pg7 ph7", 3);
    EXPECT_FALSE(mates->DoesExchangeOnFieldFailToMate(Field("d1"), Field("d5"), Field("e6")));
    // No white figure on the from field.
    EXPECT_TRUE(board->DoesExchangeOnFieldFailToMate(Field("a1"), Field("d5"), Field("e6")));
}

// Pawns that take onto the last rank in the exchange promote to queens, blocked ones too.
TEST(CaptureTests, ExchangePromotesPawns)
{
    // Nd1 exd1: a black queen on d1 answers Rb8+ by Qd8; a pawn there would not.
    for (const char* pawn : {"pe2", "xe2"}) {
        auto board = MakeRootBoard(std::string("Kh3 Nc3 Rb1 kh8 pg7 ph7 ") + pawn, 5);
        ASSERT_NE(board, nullptr) << pawn;
        EXPECT_TRUE(board->DoesExchangeOnFieldFailToMate(Field("c3"), Field("d1"), Field("e2"))) << pawn;
    }
    // White's bxc8 is made as a promotion to a queen.
    for (const char* pawn : {"Pb7", "Xb7"}) {
        auto board = MakeRootBoard(std::string("Kh1 bb8 nc8 kd7 ") + pawn, 5);
        ASSERT_NE(board, nullptr) << pawn;
        board->DoesExchangeOnFieldFailToMate(Field("b7"), Field("c8"), Field("d7"));
        const TChessboard* afterWhite = board->NextSlot();
        EXPECT_EQ(afterWhite->m_cFields[Field("c8")], WHITE_QUEEN) << pawn;
        EXPECT_EQ(afterWhite->m_LastMove.m_cPromotion & FIGURE_TYPE_MASK, FIGURE_QUEEN) << pawn;
    }
}

TEST(CaptureTests, LiftFigureKeepsListsRight)
{
    auto board = MakeRootBoard("Kh1 Ra1 Rb1 ka8", 3);
    board->LiftFigure(Field("a1"));
    EXPECT_EQ(board->m_cFields[Field("a1")], 0);
    EXPECT_EQ(board->m_cFigureCounts[COUNT_WHITE_ROOKS], 1);
    EXPECT_EQ(board->m_cWhiteRooks[0], Field("b1"));
    board->PlaceFigure(Field("a1"), WHITE_ROOK);
    EXPECT_EQ(board->m_cFigureCounts[COUNT_WHITE_ROOKS], 2);
    EXPECT_EQ(board->m_cWhiteRooks[1], Field("a1"));

    // A blocked pawn is a pawn of its colour to both: lifted and put back, the counts are those
    // of the recount.
    auto blocked = MakeRootBoard("Kh1 Xb6 ka8 xc5 pd5", 3);
    ASSERT_EQ(blocked->m_cFigureCounts[COUNT_WHITE_PAWNS], 1);
    ASSERT_EQ(blocked->m_cFigureCounts[COUNT_BLACK_PAWNS], 2);
    for (const char* field : {"b6", "c5"}) {
        const uint8_t code = blocked->m_cFields[Field(field)];
        const int index = code == WHITE_BLOCKED_PAWN ? COUNT_WHITE_PAWNS : COUNT_BLACK_PAWNS;
        const uint8_t before = blocked->m_cFigureCounts[index];
        blocked->LiftFigure(Field(field));
        EXPECT_EQ(blocked->m_cFigureCounts[index], before - 1) << field;
        blocked->PlaceFigure(Field(field), code);
        EXPECT_EQ(blocked->m_cFigureCounts[index], before) << field;
    }

    uint8_t list[4] = {Field("a1"), static_cast<uint8_t>(Field("b1") | 64), Field("h1"), Field("a8")};
    uint8_t count = 4;
    board->KeepOnlyWhiteRookAttackers(list, count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(list[1], Field("b1") | 64);
}

TEST(CaptureTests, BlackSavesFigure)
{
    // Black to move: the knight on d5 attacked by the rook can step away.
    EXPECT_TRUE(MakeRootBoard("Kh1 Rd1 nd5 ka8", 4)->CanBlackSaveFigureOnField(3, 4));
    // A knight with no safe field: every jump is covered by the queen or the rook.
    EXPECT_FALSE(MakeRootBoard("Kh1 Qa4 Rh3 na1 ka8 pb7 pa7", 4)->CanBlackSaveFigureOnField(0, 0));
}

} // namespace
