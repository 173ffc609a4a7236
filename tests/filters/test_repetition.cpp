// The repetition test of the reply filter on lines played on the position stack: a reply that
// brings back a position of the line settles the node, is put first, or ends the call after the
// loop, by the rules of safe mode.
#include "board/special_heuristic_bits.h"
#include "filter_test_util.h"
#include "filters/filter_defences.h"
#include "problems/repetition.h"

#include <gtest/gtest.h>

namespace {

int Filter(TChessboard* node, std::vector<TMove>& list)
{
    return FilterDefences<true, false, false>(node, static_cast<int>(list.size()), list.data());
}

// White's knight and Black's king go out and back: the reply g8h8 restores the root position.
constexpr const char* KNIGHT_SHUFFLE = "Kg1 Nb1 Ra1 kh8 pa7";
constexpr const char* KNIGHT_LINE = "b1c3 h8g8 c3b1";

// A rook triangle and a king triangle: the reply g7h8 restores the position six plies back.
constexpr const char* TRIANGLES = "Kd4 Ra1 kh8 pa7";
constexpr const char* TRIANGLE_LINE = "a1b1 h8g8 b1c1 g8g7 c1a1";

TEST(Repetition, SettlesTheNodeOutsideSafeMode)
{
    TFilterLine line(KNIGHT_SHUFFLE, 21);
    ASSERT_TRUE(line.Play(KNIGHT_LINE));
    std::vector<TMove> list = MovesOf("a7a6 g8h8 g8f8");
    EXPECT_EQ(Filter(line.m_pLast, list), -3);
    EXPECT_EQ(line.Context().m_Pass.m_shRepetitionPlies[17], 21);

    // Every copy sees it.
    for (auto filter : {FilterDefences<false, false, false>, FilterDefences<true, true, true>, FilterDefencesBasic<false, false>}) {
        std::vector<TMove> again = MovesOf("g8h8");
        EXPECT_EQ(filter(line.m_pLast, 1, again.data()), -3);
    }
}

// The walk back passes boards on which White's last figure stands elsewhere and reports the
// nearest earlier occurrence.
TEST(Repetition, NearestOccurrenceBehindOtherBoards)
{
    struct TCase {
        const char* m_pName;
        const char* m_pLine;
        int16_t m_shEarlierPlies;
    };
    for (const TCase& c : std::vector<TCase>{
             {"the nearer of two", "b1c3 h8g8 c3b1 g8h8 b1c3 h8g8 c3b1", 17},
             {"the knight came back by another way", "b1c3 h8g8 c3a4 g8h8 a4c3 h8g8 c3b1", 21},
         }) {
        SCOPED_TRACE(c.m_pName);
        TFilterLine line(KNIGHT_SHUFFLE, 21);
        ASSERT_TRUE(line.Play(c.m_pLine));
        std::vector<TMove> list = MovesOf("a7a6 g8f8 g8h8");
        EXPECT_EQ(Filter(line.m_pLast, list), -3);
        EXPECT_EQ(line.Context().m_Pass.m_shRepetitionPlies[13], c.m_shEarlierPlies);
    }
}

TEST(Repetition, PositionAboveTheSolveDoesNotCount)
{
    TFilterLine line(KNIGHT_SHUFFLE, 21);
    line.m_Problem.m_shSolvePlies = 19;
    ASSERT_TRUE(line.Play(KNIGHT_LINE));
    std::vector<TMove> list = MovesOf("a7a6 g8h8 g8f8");
    EXPECT_EQ(Filter(line.m_pLast, list), 3);
}

// A solve from the board after b1c3 h8g8: the line's return to the root position lies above
// the solve's plies but within the stipulation's. The searches' own test passes it over; the
// sequential FindForcedMate search counts it.
TEST(Repetition, StipulationBoundCountsTheMovesBeforeTheShownBoard)
{
    struct TCase {
        uint16_t m_shStipulationPlies;
        bool bCounted;
    };
    for (const TCase& c : {TCase{21, true}, TCase{23, true}, TCase{19, false}}) {
        SCOPED_TRACE(c.m_shStipulationPlies);
        TFilterLine line(KNIGHT_SHUFFLE, 21);
        line.m_Problem.m_shPlies = c.m_shStipulationPlies;
        line.m_Problem.m_shSolvePlies = 19;
        ASSERT_TRUE(line.Play("b1c3 h8g8 c3b1 g8h8"));
        EXPECT_EQ(line.m_pLast->GetRepetitionPly(), 0);
        EXPECT_EQ(IsRepetitionWithinStipulation(*line.m_pLast), c.bCounted);
        // Inside the solve both tests count it.
        line.m_Problem.m_shSolvePlies = 21;
        EXPECT_EQ(line.m_pLast->GetRepetitionPly(), 21);
        EXPECT_EQ(IsRepetitionWithinStipulation(*line.m_pLast), c.bCounted);
    }
}

// The rook went a8-b8-a8: the fields are those of the root, but Black's castling rights are
// gone. One more round repeats the position after the rook's return.
TEST(Repetition, LostCastlingRightsMakeAnotherPosition)
{
    TFilterLine line("Kg1 Nb1 ke8 ra8 pa7", 25);
    ASSERT_TRUE(line.Play("b1c3 a8b8 c3b1"));
    std::vector<TMove> list = MovesOf("b8a8 e8d8");
    EXPECT_EQ(Filter(line.m_pLast, list), 2);

    ASSERT_TRUE(line.Play("b8a8 b1c3 a8b8 c3b1"));
    std::vector<TMove> again = MovesOf("e8d8 b8a8");
    EXPECT_EQ(Filter(line.m_pLast, again), -3);
    EXPECT_EQ(line.Context().m_Pass.m_shRepetitionPlies[17], 21);
}

TEST(Repetition, SafeMode)
{
    struct TCase {
        const char* m_sName;
        const char* m_sPieces;
        uint16_t m_shRootPlies;
        const char* m_sLine;
        const char* m_sReplies;
        uint8_t m_cQuickerMateNesting;
        int m_nResult;
        int m_nFirstValue; // of entry 0 when the call ends normally: -128 put first, 0 not
    };
    const TCase cases[] = {
        {"not tested with 13 or fewer plies", KNIGHT_SHUFFLE, 15, KNIGHT_LINE, "a7a6 g8h8 g8f8", 0, 3, 0},
        {"near: the call ends after the loop", KNIGHT_SHUFFLE, 17, KNIGHT_LINE, "g8h8 a7a6 g8f8", 0, -3, 0},
        {"near inside a quicker-mate search needs more", KNIGHT_SHUFFLE, 17, KNIGHT_LINE, "g8h8 a7a6 g8f8", 1, 3, 0},
        {"far with 14 plies needs a third occurrence", TRIANGLES, 19, TRIANGLE_LINE, "a7a6 g7h8", 0, 2, 0},
        {"far with a third occurrence is put first", TRIANGLES, 25, "a1b1 h8g8 b1c1 g8g7 c1a1 g7h8 a1b1 h8g8 b1c1 g8g7 c1a1",
         "a7a6 g7h8", 0, 2, -128},
        {"far with 16 or more plies is put first", TRIANGLES, 23, TRIANGLE_LINE, "a7a6 g7h8", 0, 2, -128},
        // A later reply still settles the node: taking the rook leaves White nothing to mate with.
        {"near, then a refutation", "Kh1 Ra3 kc2", 19, "h1g1 c2b2 g1h1", "b2c2 b2a3", 0, 1, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.m_sName);
        TFilterLine line(c.m_sPieces, c.m_shRootPlies, true);
        ASSERT_TRUE(line.Play(c.m_sLine));
        line.Context().m_Heuristics.m_cQuickerMateNesting = c.m_cQuickerMateNesting;
        std::vector<TMove> list = MovesOf(c.m_sReplies);
        const int result = Filter(line.m_pLast, list);
        EXPECT_EQ(result, c.m_nResult);
        if (result > 1) {
            // Only the put-first value is the repetition test's own; other values come from the
            // reply scores.
            if (c.m_nFirstValue == -128)
                EXPECT_EQ(static_cast<int8_t>(list[0].m_cValue), -128);
            else
                EXPECT_GT(static_cast<int8_t>(list[0].m_cValue), -128);
        }
        if (c.m_nFirstValue == -128) {
            EXPECT_TRUE(AreMovesEqual(list[0], MoveOf("g7h8")));
        }
        if (result == -3) {
            EXPECT_EQ(line.Context().m_Pass.m_shRepetitionPlies[line.m_pLast->m_shPliesLeft - 1], c.m_shRootPlies);
        }
        if (result == 1) {
            EXPECT_TRUE(AreMovesEqual(list[0], MoveOf("b2a3")));
        }
    }

    // A near repetition in safe mode is itself only held back for the end of the loop: the doubt
    // test does not judge it. Here the heuristics would call the mate doubtful after it (the king
    // back on d5, far from a corner).
    {
        TFilterLine held("Kg1 Nb1 Ra1 kd5 pa7", 17, true);
        ASSERT_TRUE(held.Play("b1c3 d5e5 c3b1"));
        held.m_pLast->m_nSpecialHeuristics = SH_KEEPKINGNEARCORNER;
        held.m_pLast->m_cPass = 1;
        held.Context().m_Heuristics.m_cKeepKingNearCornerMax = 1;
        std::vector<TMove> back = MovesOf("e5d5");
        EXPECT_EQ(Filter(held.m_pLast, back), -3);
        EXPECT_EQ(held.Context().m_Pass.m_shRepetitionPlies[held.m_pLast->m_shPliesLeft - 1], 17);
        // A reply that does not repeat is judged: the same king, not back on its field.
        std::vector<TMove> aside = MovesOf("e5e4");
        EXPECT_EQ(Filter(held.m_pLast, aside), -1);
    }

    // Outside safe mode the near repetition settles at once.
    TFilterLine line("Kh1 Ra3 kc2", 19);
    ASSERT_TRUE(line.Play("h1g1 c2b2 g1h1"));
    std::vector<TMove> list = MovesOf("b2c2 b2a3");
    EXPECT_EQ(Filter(line.m_pLast, list), -3);
}

} // namespace
