// Pinned white figures, retaking a checking or capturing black figure, and the White queen in
// danger.
#include "analysis/analysis_guards.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint8_t> Fields(const TSmallFieldSet& set) { return {set.m_cFields, set.m_cFields + set.m_cCount}; }

// The board after the black move from-to, linked to the board before it.
std::unique_ptr<TChessboard> After(const std::string& position, TChessboard& before, const char* from, const char* to)
{
    auto after = MakeRootBoard(position, 5);
    after->m_pPrevious = &before;
    after->m_LastMove = TMove{Field(from), Field(to), 0, 0};
    return after;
}

} // namespace

TEST(PinnedWhiteFigures, RooksThenBishopsThenKnightsFromListsOrFields)
{
    // The rook is pinned on a diagonal, the bishop on the file, the knight on the rank; the queen
    // on f2 is pinned too but never collected.
    auto board = MakeRootBoard("Ke1 Nd1 ra1 Rd2 bb4 Be2 Qf2 bh4 qe8 kh8", 5);
    TSmallFieldSet set;
    board->CollectPinnedWhiteFigures(set);
    EXPECT_EQ(Fields(set), (std::vector<uint8_t>{Field("d2"), Field("e2"), Field("d1")}));
    // Without valid lists the fields are scanned: the same answer.
    board->m_bWhiteFigureListsValid = 0;
    TSmallFieldSet scanned;
    board->CollectPinnedWhiteFigures(scanned);
    EXPECT_EQ(Fields(scanned), Fields(set));
    // A rook on the king's file moves along the pin: not collected.
    TSmallFieldSet none;
    MakeRootBoard("Ke1 Re2 re8 kh8", 5)->CollectPinnedWhiteFigures(none);
    EXPECT_EQ(none.m_cCount, 0);
}

TEST(CheckingFigureCapture, KingOrAnotherFigureTakesTheChecker)
{
    struct TCase {
        const char* position;
        bool expected;
    };
    const TCase cases[] = {
        {"Ke1 re2 ka8", true},         // the king takes the undefended rook
        {"Ke1 re2 pd3 ka8", false},    // the pawn on d3 guards it
        {"Ke1 re2 pd3 Nc3 ka8", true}, // the knight takes
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.position, 5);
        ASSERT_EQ(board->m_cWhiteKingCheck, Field("e2")) << c.position;
        board->m_LastMove = TMove{Field("e7"), Field("e2"), 0, 0};
        EXPECT_EQ(board->CanWhiteCaptureCheckingFigure(), c.expected) << c.position;
        // A check the last move did not give (it uncovered it): false.
        board->m_LastMove = TMove{Field("a7"), Field("a8"), 0, 0};
        EXPECT_FALSE(board->CanWhiteCaptureCheckingFigure()) << c.position;
    }
    // Double check: never.
    auto twice = MakeRootBoard("Ke1 re8 nd3 Qb4 kh8", 5);
    ASSERT_EQ(twice->m_cWhiteKingCheck, 64);
    twice->m_LastMove = TMove{Field("c5"), Field("d3"), 0, 0};
    EXPECT_FALSE(twice->CanWhiteCaptureCheckingFigure());
}

TEST(PinnedFigureCapture, WhiteRetakesOnlyWhatItMay)
{
    // The black knight takes the white knight on e3 that the bishop on g5 pins to the king on d2.
    // Only the king attacks e3 then, and the bishop covers it: White cannot retake.
    auto pinned = MakeRootBoard("Kd2 Ne3 bg5 nd5 kh8", 6);
    EXPECT_TRUE(After("Kd2 ne3 bg5 kh8", *pinned, "d5", "e3")->CheckCaptureOfPinnedWhiteFigure());
    // The pawn on f2 retakes as well.
    auto withPawn = MakeRootBoard("Kd2 Ne3 Pf2 bg5 nd5 kh8", 6);
    auto retaken = After("Kd2 ne3 Pf2 bg5 kh8", *withPawn, "d5", "e3");
    EXPECT_FALSE(retaken->CheckCaptureOfPinnedWhiteFigure());
    // The strict promoted-move rule answers true at once.
    retaken->m_pAnalysisContext->m_Control.m_bDontLetPromotedMoveStrict = 1;
    EXPECT_TRUE(retaken->CheckCaptureOfPinnedWhiteFigure());
    // A knight that was not pinned: true whoever can retake.
    auto free = MakeRootBoard("Kd2 Ne3 Pf2 nd5 kh8", 6);
    EXPECT_TRUE(After("Kd2 ne3 Pf2 kh8", *free, "d5", "e3")->CheckCaptureOfPinnedWhiteFigure());
    // The pinning rook takes itself: the king alone retakes, nothing covers e3.
    auto byPinner = MakeRootBoard("Kd3 Ne3 rh3 kh8", 6);
    EXPECT_FALSE(After("Kd3 re3 kh8", *byPinner, "h3", "e3")->CheckCaptureOfPinnedWhiteFigure());
    // Nothing white attacks the field: true.
    auto far = MakeRootBoard("Kb3 Ne3 rh3 kh8", 6);
    ASSERT_TRUE(far->IsWhiteFigurePinnedOnLine(FileOf(Field("e3")), RankOf(Field("e3"))));
    EXPECT_TRUE(After("Kb3 re3 kh8", *far, "h3", "e3")->CheckCaptureOfPinnedWhiteFigure());
}

TEST(WhiteQueenDanger, AttackedQueenWithoutASafeField)
{
    struct TCase {
        const char* position;
        bool expected;
        uint8_t out;
    };
    const TCase cases[] = {
        {"Ka1 kh8", false, 0},                            // no queen
        {"Ka1 kh8 Qd4", false, 0},                        // not attacked
        {"Ka1 kh8 Qd4 rd8", false, 0},                    // attacked, but she has safe fields
        {"Kh1 kh8 Qa1 Pa2 Pb2 Nb1 nc2", true, 0},         // attacked in the corner without a move
        {"Kh1 kh8 Qa1 Pa2 Nb1 nc2 Pc3", false, 0},        // b2 is free
        {"Kh1 kh8 Qa1 Pa2 Nb1 nc2 Pc3 ba3", true, 0},     // b2 is covered
        {"Kh1 kc1 Qa1 Pa2 Nb1 nc2 Pc3", true, 0},         // the black king takes on b2
        {"Kh1 kc1 Qa1 Pa2 Nb1 nc2 Pc3 Rb8", false, 0},    // not when White covers b2
        {"Ke1 Qb4 re8 nd3 kh8", true, 0},                 // double check, the queen attacked
        {"Ke1 Qh4 rh1 ka8", false, 0},                    // the checker alone attacks her, unguarded
        {"Ke1 Qh4 rh1 bf3 ka8", true, 1},                 // guarded once: she takes it once
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.position, 5);
        ASSERT_TRUE(board) << c.position;
        uint8_t out = 9;
        EXPECT_EQ(board->IsWhiteQueenEndangered(&out), c.expected) << c.position;
        EXPECT_EQ(out, c.out) << c.position;
    }
}
