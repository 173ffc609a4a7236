// Black mobility without moves: single figures, walled-in figures, all figures immobile, and the
// counts around the black king; each test leaves the board as it found it.
#include "board/geometry.h"
#include "common/board_setup.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct TCase {
    const char* position;
    const char* field;
    bool bExpected;
};

// The board's bytes before and after a test.
class TBoardSnapshot {
public:
    explicit TBoardSnapshot(const TChessboard& board) : m_Board(board)
    {
        std::memcpy(m_Bytes, static_cast<const void*>(&board), sizeof(TChessboard));
    }
    bool IsUnchanged() const { return std::memcmp(m_Bytes, static_cast<const void*>(&m_Board), sizeof(TChessboard)) == 0; }

private:
    const TChessboard& m_Board;
    alignas(TChessboard) unsigned char m_Bytes[sizeof(TChessboard)];
};

} // namespace

TEST(BlackMobility, CanBlackFigureOnFieldMove)
{
    const TCase cases[] = {
        // A rook boxed in by its own men cannot move, whatever lies beyond.
        {"Ka1 kh8 rd4 pc4 pe4 pd3 pd5", "d4", false},
        {"Ka1 kh8 rd4 pc4 pe4 pd3", "d4", true},
        // A queen on a1 behind a2, b1, b2.
        {"Kh1 kh8 qa1 pa2 nb1 bb2", "a1", false},
        {"Kh1 kh8 qa1 pa2 nb1 Bb2", "a1", true},
        // Pawn on e4: free step; blocked step with or without a capture.
        {"Ka1 kh8 pe4", "e4", true},
        {"Ka1 kh8 pe4 Ne3", "e4", false},
        {"Ka1 kh8 pe4 Ne3 Bd3", "e4", true},
        {"Ka1 kh8 pe4 Ne3 Bf3", "e4", true},
        {"Ka1 kh8 pa4 Na3 Bb3", "a4", true},
        {"Ka1 kh8 pe4 pe3", "e4", false},
        // A blocked pawn never moves; an empty field or a White figure is no mover.
        {"Ka1 kh8 xe4", "e4", false},
        {"Ka1 kh8 pe4", "e5", false},
        {"Ka1 kh8 Ne4", "e4", false},
        // Knights: all jump fields held by black figures.
        {"Ka1 kh8 na8 pb6 pc7", "a8", false},
        {"Ka1 kh8 na8 pb6", "a8", true},
        // The king: a flight field with the king lifted.
        {"Ka1 kh8 Rg1 Rf7", "h8", false},
        {"Ka1 kh8 Rg1", "h8", true},
    };
    for (const TCase& c : cases) {
        auto board = MakeBoard(c.position);
        TBoardSnapshot snapshot(*board);
        const uint8_t f = Field(c.field);
        EXPECT_EQ(board->CanBlackFigureOnFieldMove(static_cast<int8_t>(FileOf(f)), static_cast<int8_t>(RankOf(f))), c.bExpected)
            << c.position << " " << c.field;
        EXPECT_TRUE(snapshot.IsUnchanged()) << c.position;
    }
}

TEST(BlackMobility, EnPassantMoveOfABlockedPawn)
{
    // Black pawn on e4 blocked on e3: it moves only after d2-d4 or f2-f4.
    for (const char* from : {"d2", "f2", "c2"}) {
        const std::string to = std::string(1, from[0]) + "4";
        auto board = MakeBoard(std::string("Ka1 kh8 pe4 Ne3 P") + to);
        board->m_LastMove = TMove{Field(from), Field(to.c_str()), 0, 0};
        const bool bBeside = from[0] != 'c';
        EXPECT_EQ(board->CanBlackFigureOnFieldMove(4, 3), bBeside) << from;
    }
}

TEST(BlackMobility, FlightFieldCountLeavesBoardUnchanged)
{
    for (const char* position : {"Ka1 kh8 Rg1 Rf7", "Ka1 kh8 Rg1", "Ka1 ke5", "Kc6 ka8 Qb1"}) {
        auto board = MakeBoard(position);
        TBoardSnapshot snapshot(*board);
        const bool bAny = board->HasBlackKingMoreFlightFieldsThan(0);
        EXPECT_TRUE(snapshot.IsUnchanged()) << position;
        EXPECT_EQ(bAny, board->CountBlackKingFlightFieldsFrom(board->m_cBlackKingFile, board->m_cBlackKingRank) > 0) << position;
        EXPECT_TRUE(snapshot.IsUnchanged()) << position;
    }
    auto board = MakeBoard("Ka1 ke5");
    EXPECT_TRUE(board->HasBlackKingMoreFlightFieldsThan(7));
    EXPECT_FALSE(board->HasBlackKingMoreFlightFieldsThan(8));
}

TEST(BlackMobility, FlightFieldThresholdsAgreeWithFieldByField)
{
    // Every threshold on random boards, the lists trusted and the board scanned: the answer is
    // the neighbours, king lifted, free of black figures and not attacked, counted one by one.
    for (const auto& board : MakeRandomBoards(500, 4711u)) {
        const uint8_t listed = board->m_bWhiteFigureListsValid;
        for (uint8_t valid : {listed, uint8_t{0}}) {
            board->m_bWhiteFigureListsValid = valid;
            const int king = board->BlackKingField();
            board->m_cFields[king] = 0;
            int flights = 0;
            for (const uint8_t neighbour : KING_NEIGHBOURS[king])
                flights += !(board->m_cFields[neighbour] & FIGURE_BLACK) &&
                           !board->IsFieldAttackedByWhite(FileOf(neighbour), RankOf(neighbour));
            board->m_cFields[king] = BLACK_KING;
            TBoardSnapshot snapshot(*board);
            for (uint8_t n = 0; n <= 8; ++n)
                ASSERT_EQ(board->HasBlackKingMoreFlightFieldsThan(n), flights > n) << int{n} << " " << BoardText(*board);
            EXPECT_TRUE(snapshot.IsUnchanged());
        }
        board->m_bWhiteFigureListsValid = listed;
    }
}

TEST(BlackMobility, KingSurroundings)
{
    EXPECT_EQ(MakeBoard("Ka1 ke5")->CountBlackNonPawnsNextToBlackKing(), 0);
    EXPECT_FALSE(MakeBoard("Ka1 ke5")->HasBlackFigureNextToBlackKing());
    // Pawns do not count, blocked pawns do; a corner king looks at four fields.
    EXPECT_EQ(MakeBoard("Ka1 kh8 pg7 xh7 ng8 rf8")->CountBlackNonPawnsNextToBlackKing(), 2);
    EXPECT_TRUE(MakeBoard("Ka1 kh8 pg7")->HasBlackFigureNextToBlackKing());
    EXPECT_EQ(MakeBoard("Ke4 kh8 pc6 pg2 pd5 xe5 pa7")->CountBlackPawnsInBox5x5(Field("e4")), 3);
}

TEST(BlackMobility, RayFieldsNotHeldByBlack)
{
    // The ray a4-h4: a pawn nothing protects leaves its fields free, blocked or not; a protected
    // pawn or a piece holds them.
    struct TRayCase {
        const char* position;
        uint8_t expected;
    };
    const TRayCase cases[] = {
        {"Kh1 kh8", 7},
        {"Kh1 kh8 pc5", 7},
        {"Kh1 kh8 xc5", 7},
        {"Kh1 kh8 xc5 rc8", 5},
        {"Kh1 kh8 ne6", 5},
    };
    for (const TRayCase& c : cases)
        EXPECT_EQ(MakeBoard(c.position)->CountFieldsNotHeldByBlackOnRay(0, 3, 1, 0), c.expected) << c.position;
    EXPECT_EQ(MakeBoard("Kh1 kh8")->CountFieldsNotHeldByBlackOnRay(7, 3, 1, 0), 0);
}

TEST(BlackMobility, WalledInAndOpenNeighbours)
{
    const TCase walled[] = {
        {"Kh1 kh8 ra1 pa2 nb1", "a1", true},
        {"Kh1 kh8 ra1 pa2", "a1", false},
        // A queen needs all eight neighbours.
        {"Kh1 ka8 qd4 pc3 pc4 pc5 pd3 pd5 pe3 pe4 pe5", "d4", true},
        {"Kh1 ka8 qd4 pc3 pc4 pc5 pd3 pd5 pe3 pe4", "d4", false},
        // Pawn on e5: a blocked step with a White capture on d4 is free; a black figure on d4 is not.
        {"Kh1 ka8 pe5 Ne4 Bd4", "e5", false},
        {"Kh1 ka8 pe5 Ne4 nd4", "e5", true},
        {"Kh1 ka8 xe5", "e5", true},
        {"Kh1 ka8", "a8", true},
        {"Kh1 ka8", "e5", true},
    };
    for (const TCase& c : walled) {
        auto board = MakeBoard(c.position);
        const uint8_t f = Field(c.field);
        EXPECT_EQ(board->IsBlackFigureWalledIn(static_cast<int8_t>(FileOf(f)), static_cast<int8_t>(RankOf(f))), c.bExpected)
            << c.position << " " << c.field;
    }
    EXPECT_FALSE(MakeBoard("Kh1 kh8 ra1 pa2 nb1")->HasBlackFigureOpenNeighbour(Field("a1")));
    EXPECT_TRUE(MakeBoard("Kh1 kh8 ra1 pa2")->HasBlackFigureOpenNeighbour(Field("a1")));
    EXPECT_TRUE(MakeBoard("Kh1 kh8 pd4 be5")->IsBlackBishopDiagonallyAdjacent(3, 3));
    EXPECT_FALSE(MakeBoard("Kh1 kh8 pd4 qe5")->IsBlackBishopDiagonallyAdjacent(3, 3));
}

TEST(BlackMobility, StepsUnderPins)
{
    const TCase steps[] = {
        // A knight pinned along a diagonal cannot step, even with every jump free.
        {"Ka1 kh8 ne5 Bb2", "e5", false},
        {"Ka1 kh8 ne5", "e5", true},
        // Rook h4 pinned on the h-file may step along it (here: take the pinner on h3).
        {"Ka1 kh8 rh4 Rh3 ph5", "h4", true},
        // Rook f6 pinned on the diagonal by Bd4: no orthogonal step keeps the line.
        {"Ka1 kh8 rf6 Bd4", "f6", false},
        {"Ka1 kh8 rf6", "f6", true},
        // Bishop a3, king c1: no shared edge line, no pin asked.
        {"Kh8 kc1 ba3", "a3", true},
        // Bishop a3, king a1, White rook a8: pinned on the file, no diagonal step.
        {"Kh8 ka1 ba3 Ra8", "a3", false},
        {"Kh8 ka1 ba3", "a3", true},
        // Pawn d7 pinned on the diagonal: no advance, only the capture of the pinner.
        {"Kh1 ke8 pd7 Ba4", "d7", false},
        {"Kh1 ke8 pd7 Bc6", "d7", true},
    };
    for (const TCase& c : steps) {
        auto board = MakeBoard(c.position);
        TBoardSnapshot snapshot(*board);
        EXPECT_EQ(board->CanBlackFigureStep(Field(c.field)), c.bExpected) << c.position << " " << c.field;
        EXPECT_TRUE(snapshot.IsUnchanged()) << c.position;
    }
}

TEST(BlackMobility, AllBlackFiguresImmobile)
{
    struct TImmobileCase {
        const char* position;
        bool bExpected;
    };
    const TImmobileCase cases[] = {
        {"Kh1 kd5 pd4", true}, // king and pawns only
        {"Kh1 kd5 ra8 pa7 bb8 pc7 Pa6 Pc6", true},
        {"Kh1 kd5 ra8 pa7 bb8 pc7 Pc6", false}, // a7-a6 opens the rook's file
        {"Kh1 kb8 ra8 pa7", false}, // the king is no wall
        // Bishop walled by pawns, one of which can step away with room behind it.
        {"Kh1 ka8 bd4 pc3 pe3 pc5 pe5 Nc2 Ne2 Nc4 Ne4", true},
        {"Kh1 ka8 bd4 pc3 pe3 pc5 pe5 Nc2 Ne2 Ne4", false},
        // A knight's jump fields all held: no freeing test for knights.
        {"Kh1 kh8 na8 pb6 pc7", true},
        {"Kh1 kh8 na8 pb6", false},
        // Two queens, both walled in: both fields in the scratch set.
        {"Kb1 kb8 qh4 qh5 xg3 xg4 xg5 xg6 xh3 xh6", true},
    };
    for (const TImmobileCase& c : cases) {
        auto board = MakeBoard(c.position);
        TBoardSnapshot snapshot(*board);
        TSmallFieldSet scratch;
        scratch.Clear();
        EXPECT_EQ(board->AreAllBlackFiguresImmobile(scratch), c.bExpected) << c.position;
        EXPECT_TRUE(snapshot.IsUnchanged()) << c.position;
    }
    auto board = MakeBoard("Kb1 kb8 qh4 qh5 xg3 xg4 xg5 xg6 xh3 xh6");
    TSmallFieldSet scratch;
    scratch.Clear();
    board->AreAllBlackFiguresImmobile(scratch);
    EXPECT_TRUE(scratch.Contains(Field("h4")) && scratch.Contains(Field("h5")));
}
