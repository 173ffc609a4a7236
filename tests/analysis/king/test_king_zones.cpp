// The ground round the kings: box counts, zone attackers, flight fields, nearness of figures,
// the centre guarded by black pawns and White's safe move.
#include "common/board_setup.h"
#include "common/move_text_setup.h"
#include "common/real_boards.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TChessboard> Board(const char* text, uint16_t plies)
{
    auto board = MakeRootBoard(text, plies);
    EXPECT_NE(board, nullptr) << text;
    return board;
}

} // namespace

TEST(KingZones, WhiteFiguresControllingTheZone)
{
    struct TCase {
        const char* m_pText;
        uint8_t m_cControlling, m_cPieces, m_cAttacking;
    };
    // The queen on d7 takes on three neighbour fields and counts once; the king counts two
    // fields away, not three; the pawn on f6 counts only among the pieces.
    const TCase cases[] = {
        {"ke8 Qd7 Ke5", 1, 1, 1},
        {"ke8 Qd7 Ke6", 2, 2, 1},
        {"ke8 Qd7 Ke6 Pf6", 2, 3, 1},
        {"ke8 Ka1", 0, 0, 0},
    };
    for (const TCase& c : cases) {
        auto board = Board(c.m_pText, 6);
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->CountWhiteFiguresControllingBlackKingZone(), c.m_cControlling) << c.m_pText;
        EXPECT_EQ(board->CountWhitePiecesControllingBlackKingZone(), c.m_cPieces) << c.m_pText;
        EXPECT_EQ(board->CountWhiteFiguresAttackingBlackKingZone(), c.m_cAttacking) << c.m_pText;
    }
}

TEST(KingZones, BoxPawnCountAgreesWithFieldByField)
{
    // The king's ranks from two below to one above (the second to the seventh rank), its files
    // within two: the white pawns there, blocked ones not, counted field by field.
    for (const auto& board : MakeRandomBoards(600, 8128u)) {
        const int kf = board->m_cBlackKingFile, kr = board->m_cBlackKingRank;
        int expected = 0;
        for (int r = std::max(1, kr - 2); r <= std::min(6, kr + 1); ++r)
            for (int f = std::max(0, kf - 2); f <= std::min(7, kf + 2); ++f)
                expected += board->m_cFields[FieldOf(f, r)] == WHITE_PAWN;
        ASSERT_EQ(board->CountWhitePawnsInBlackKingBox(), expected) << BoardText(*board);
    }
}

TEST(KingZones, BoxCountsClippedToTheBoard)
{
    // Black king on the first rank: only the second rank; on the eighth: the sixth and seventh.
    EXPECT_EQ(Board("ka1 Pb2 Pc3 Kh8", 6)->CountWhitePawnsInBlackKingBox(), 1);
    EXPECT_EQ(Board("kh8 Pg7 Pg6 Pf5 Ka1", 6)->CountWhitePawnsInBlackKingBox(), 2);
    // On the edge files the box keeps the two files inward: c and f count, d and e do not.
    EXPECT_EQ(Board("ka5 Pc4 Pd4 Pb6 Kh1", 6)->CountWhitePawnsInBlackKingBox(), 2);
    auto edge = Board("kh4 Pf2 Pe3 Pf5 Pg6 Ka8", 6);
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->CountWhitePawnsInBlackKingBox(), 2);
    // A blocked pawn is not counted.
    edge->m_cFields[Field("f5")] = WHITE_PAWN | FIGURE_BLOCKED;
    EXPECT_EQ(edge->CountWhitePawnsInBlackKingBox(), 1);
    EXPECT_EQ(Board("kh8 Qg7 Kf6 Pe5", 6)->CountWhiteFiguresNearBlackKing(1), 1);
    EXPECT_EQ(Board("kh8 Qg7 Kf6 Pe5", 6)->CountWhiteFiguresNearBlackKing(2), 2);
    // A blocked black pawn counts as a figure, a plain one does not.
    auto board = Board("ke8 pd7 nf6 Ka1", 6);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->CountBlackFiguresNearBlackKing(), 1);
    board->m_cFields[Field("d7")] = BLACK_BLOCKED_PAWN;
    EXPECT_EQ(board->CountBlackFiguresNearBlackKing(), 2);
    EXPECT_EQ(Board("ke8 pa2 pb2 ph2 pc3 Ka8", 6)->CountBlackPawnsOnSecondRank(), 3);
}

TEST(KingZones, FlightFields)
{
    // From g8 the real black king on d8 still blocks the rook's line along the eighth rank.
    auto board = Board("kd8 Ra8 Pe6 Pg6 Ph6 Ka1", 6);
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->HasBlackKingFlightFieldFrom(6, 7));
    EXPECT_FALSE(Board("kh8 Rg1 Ra7 Ka1", 6)->HasBlackKingFlightFieldFrom(7, 7));

    // The rook on a1 checks along the first rank: e1 behind the king counts while the king
    // stands there, not once it is lifted.
    auto white = Board("Kd1 ra1 ra2 kh8", 5);
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->CountWhiteKingUnattackedNeighbourFields(), 1);
    EXPECT_TRUE(white->HasWhiteKingUnattackedNeighbourField());
    EXPECT_FALSE(white->HasWhiteKingFlightFieldByDirections());
}

TEST(KingZones, NearnessOfSingleFigures)
{
    struct TCase {
        const char* m_pText;
        const char* m_pField;
        bool m_bNear;
    };
    const TCase cases[] = {
        {"ke5 Nb2 Ka1", "b2", false}, // three files and three ranks
        {"ke5 Nb3 Ka1", "b3", true},  // three files and two ranks
        {"ke5 Pd3 Ka1", "d3", true},
        {"ke5 Pd6 Ka1", "d6", false}, // above the king
        {"ke5 Rd1 Ka8", "d1", true},  // up the d-file into the zone
        {"ke5 Rd1 Pd3 Ka8", "d1", false},
        {"ke5 Ra1 Ka8", "a1", false},
        {"ke5 Ba1 Kh1", "a1", true},  // along the long diagonal
        {"ke5 Ba1 Pc3 Kh1", "a1", false},
        {"ke5 Qa1 Pc3 Ka4", "a1", false},
        {"ke5 Qa4 Kh1", "a4", true},  // the rank next to the king
    };
    for (const TCase& c : cases) {
        auto board = Board(c.m_pText, 6);
        ASSERT_NE(board, nullptr);
        const uint8_t f = Field(c.m_pField);
        EXPECT_EQ(board->IsWhiteFigureNearBlackKing(FileOf(f), RankOf(f)), c.m_bNear) << c.m_pText;
    }
    auto black = Board("ke5 nb3 ra1 Kh8", 6);
    EXPECT_TRUE(black->IsBlackFigureNearBlackKing(1, 2));
    EXPECT_FALSE(black->IsBlackFigureNearBlackKing(0, 0));
}

TEST(KingZones, RookLinesNextToTheKing)
{
    auto board = Board("ke5 Ka8 ph3", 6);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->GetRookLineReachOfBlackKingZone(Field("d5")), 2);
    EXPECT_EQ(board->GetRookLineReachOfBlackKingZone(Field("e1")), 1);
    EXPECT_EQ(board->GetRookLineReachOfBlackKingZone(Field("e7")), 1);
    EXPECT_EQ(board->GetRookLineReachOfBlackKingZone(Field("h5")), 1);
    EXPECT_EQ(board->GetRookLineReachOfBlackKingZone(Field("a1")), 0);
    EXPECT_EQ(Board("ke5 Ka8 pe3", 6)->GetRookLineReachOfBlackKingZone(Field("e1")), 0);

    EXPECT_TRUE(Board("ke8 Rd1 Ka1", 6)->DoesWhiteRookCoverLineNextToBlackKing());
    EXPECT_FALSE(Board("ke8 Rd1 Pd4 Ka1", 6)->DoesWhiteRookCoverLineNextToBlackKing());
    // A rook next to the king counts only when White covers it.
    EXPECT_FALSE(Board("ke8 Rd7 Ka1", 6)->DoesWhiteRookCoverLineNextToBlackKing());
    EXPECT_TRUE(Board("ke8 Rd7 Kc6", 6)->DoesWhiteRookCoverLineNextToBlackKing());
}

TEST(KingZones, BlackPawnsGuardTheCentre)
{
    EXPECT_FALSE(Board("kh8 Ka1 pc6 pe5", 6)->DoBlackPawnsGuardCentre());
    EXPECT_FALSE(Board("kh8 Ka1 pc6 pe6 pd6 pf6", 6)->DoBlackPawnsGuardCentre());
    EXPECT_TRUE(Board("kh8 Ka1 pc6 pe6 pd6 pf6 pc5 pe5 pf5", 6)->DoBlackPawnsGuardCentre());
    EXPECT_FALSE(Board("kh8 Ka1", 6)->DoBlackPawnsGuardCentre());
}

TEST(KingZones, WhiteMoveToSafeField)
{
    // King steps count only when they uncover a line onto the black king.
    EXPECT_FALSE(Board("Ka1 kh8", 5)->HasWhiteMoveToFieldNotAttackedByBlack());
    EXPECT_TRUE(Board("Ba1 Kb2 kh8", 5)->HasWhiteMoveToFieldNotAttackedByBlack());
    EXPECT_TRUE(Board("Ka1 Rd4 kh8", 5)->HasWhiteMoveToFieldNotAttackedByBlack());
    // Black to move: asked after a Black pass.
    EXPECT_TRUE(Board("Ka1 Rd4 kh8", 6)->HasWhiteMoveToFieldNotAttackedByBlack());
}

TEST(KingZones, OpenNeighbourFields)
{
    // Nothing of White's near: every neighbour stays open; the rook rule sees the four
    // orthogonal ones only.
    auto centre = Board("ke5 Ka1", 6);
    EXPECT_EQ(centre->CountOpenNeighbourFieldsQueenRule(Field("e5")), 8);
    EXPECT_EQ(centre->CountOpenNeighbourFieldsRookRule(Field("e5")), 4);
    auto edge = Board("ke8 Ka1", 6);
    EXPECT_EQ(edge->CountOpenNeighbourFieldsQueenRule(Field("e8")), 5);
    EXPECT_EQ(edge->CountOpenNeighbourFieldsRookRule(Field("e8")), 3);
}

TEST(KingZones, BlackZoneDefenders)
{
    // The rook on a6 and the pawn on g5 hold fields next to the king on e5; pawns only count
    // among the pieces. The set is extended, never cleared.
    auto board = Board("ke5 ra6 pg5 Ka1", 6);
    ASSERT_NE(board, nullptr);
    TSmallFieldSet pieces;
    pieces.Add(Field("h1"));
    EXPECT_EQ(board->ListBlackPiecesDefendingBlackKingZone(pieces), 3);
    EXPECT_TRUE(pieces.Contains(Field("a6")) && pieces.Contains(Field("g5")) && pieces.Contains(Field("h1")));
    TSmallFieldSet figures;
    EXPECT_EQ(board->ListBlackFiguresDefendingBlackKingZone(figures), 1);
    EXPECT_TRUE(figures.Contains(Field("a6")));
    // A figure pinned to its king does not defend.
    auto pinned = Board("ke8 rd7 Ka1 Bb5", 6);
    ASSERT_NE(pinned, nullptr);
    TSmallFieldSet none;
    EXPECT_EQ(pinned->ListBlackFiguresDefendingBlackKingZone(none), 0);
}

// The white king's free neighbours against a walk of the king's steps, the king's place moved
// over every field of random and real boards (the lifted field is the one his place names).
TEST(KingZones, WhiteKingNeighboursAgreeWithStepWalk)
{
    int open = 0, shut = 0;
    for (const auto& board : MakeRandomAndRealBoards(300, 76))
        for (int king = 0; king < 64; ++king) {
            board->m_cWhiteKingFile = static_cast<int8_t>(FileOf(king));
            board->m_cWhiteKingRank = static_cast<int8_t>(RankOf(king));
            const auto count = [&] {
                int n = 0;
                for (int df = -1; df <= 1; ++df)
                    for (int dr = -1; dr <= 1; ++dr) {
                        const int f = FileOf(king) + df, r = RankOf(king) + dr;
                        if ((df || dr) && f >= 0 && f < 8 && r >= 0 && r < 8 && !(board->m_cFields[FieldOf(f, r)] & FIGURE_WHITE) &&
                            !board->IsFieldAttackedByBlack(f, r))
                            ++n;
                    }
                return n;
            };
            const int n = count();
            EXPECT_EQ(board->CountWhiteKingUnattackedNeighbourFields(), n) << "king " << king;
            EXPECT_EQ(board->HasWhiteKingUnattackedNeighbourField(), n > 0) << "king " << king;
            const uint8_t code = board->m_cFields[king];
            board->m_cFields[king] = 0;
            const int lifted = count();
            board->m_cFields[king] = code;
            EXPECT_EQ(board->HasWhiteKingFlightFieldByDirections(), lifted > 0) << "king " << king;
            EXPECT_EQ(board->m_cFields[king], code);
            ++(lifted > 0 ? open : shut);
        }
    EXPECT_GT(open, 1000);
    EXPECT_GT(shut, 10);
}
