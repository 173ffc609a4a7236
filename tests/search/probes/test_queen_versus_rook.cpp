// The queen against a rook interposed on its diagonal to the black king.
#include "common/search_boards.h"
#include "problems/chess_problem.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(QueenVersusRook, CheckFieldsAcrossDiagonal)
{
    auto board = MakeRootBoard("Kh1 Qc3 ke5 rd4", 3);
    uint8_t before[sizeof(TChessboard)];
    std::memcpy(before, static_cast<const void*>(board.get()), sizeof before);
    TQueenRookTriangle rec{};
    board->GetCheckFieldsAcrossDiagonal(rec, Field("c3"));
    EXPECT_EQ(rec.m_cQueenField, Field("c3"));
    EXPECT_EQ(rec.m_cRookField, Field("d4"));
    EXPECT_EQ(rec.m_cCorner1, Field("e4"));
    EXPECT_EQ(rec.m_cCorner2, Field("d5"));
    // With the queen on e1 or a5 the king keeps flights: neither check field stays, no pattern.
    EXPECT_TRUE(board->HasBlackKingFlightWithWhiteQueenOn(Field("e1")));
    EXPECT_EQ(rec.m_cCheckFieldOnFile, 0xFF);
    EXPECT_EQ(rec.m_cMirrorField, 0xFF);
    EXPECT_EQ(std::memcmp(before, static_cast<const void*>(board.get()), sizeof before), 0);

    TQueenRookTriangle knight{};
    MakeRootBoard("Kh1 Qc3 ke5 nd4", 3)->GetCheckFieldsAcrossDiagonal(knight, Field("c3"));
    EXPECT_EQ(knight.m_cMirrorField, 0xFF);
    TQueenRookTriangle file{};
    MakeRootBoard("Kh1 Qe2 ke5 re4", 3)->GetCheckFieldsAcrossDiagonal(file, Field("e2"));
    EXPECT_EQ(file.m_cMirrorField, 0xFF);
    EXPECT_EQ(file.m_cQueenField, 0xFF);

    // A black figure on the trial field is back afterwards.
    auto figure = MakeRootBoard("Kh1 Qc3 ke5 rd4 nb2", 3);
    figure->HasBlackKingFlightWithWhiteQueenOn(Field("b2"));
    EXPECT_EQ(figure->m_cFields[Field("b2")], BLACK_KNIGHT);
    EXPECT_EQ(figure->m_cFields[Field("c3")], WHITE_QUEEN);
}

TEST(QueenVersusRook, MateAfterFirstOpenReply)
{
    // After Rb8 mate Black has no reply: nothing to search, true.
    auto mate = MakeRootBoard("Kf7 Rb2 kh8", 5);
    EXPECT_TRUE(mate->DoesWhiteMoveMateFirstOpenReply(TMove{Field("b2"), Field("h2"), 0, 0}));
    // The first reply to a quiet move is searched: Kh8 (forced) and Rh2 mates.
    TChessProblem problem;
    problem.Solving().m_TemporaryRegister.SetBucketCount(0x4000);
    auto quiet = MakeRootBoard("Kf7 Rb3 kh8", 5);
    quiet->m_pProblem = &problem;
    EXPECT_TRUE(quiet->DoesWhiteMoveMateFirstOpenReply(TMove{Field("b3"), Field("b2"), 0, 0}));
    // Without a problem nothing is searched.
    quiet->m_pProblem = nullptr;
    EXPECT_FALSE(quiet->DoesWhiteMoveMateFirstOpenReply(TMove{Field("b3"), Field("b2"), 0, 0}));
}

} // namespace
