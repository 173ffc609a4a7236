// White's list ordered by the tablebase answer's score groups: nothing ever leaves it.
#include "board/chessboard.h"
#include "candidates/lichess_move_filters.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TMove M(uint8_t from, uint8_t to, uint8_t promotion = 0) { return TMove{from, to, promotion, 77}; }

void Add(TLiChessScoredMoves& scores, uint16_t score, TMove move, uint8_t dtz)
{
    scores[score].insert(TLiChessScoredMove{move, dtz});
}

std::vector<uint8_t> Froms(const std::vector<TMove>& list)
{
    std::vector<uint8_t> froms;
    for (const TMove& m : list)
        froms.push_back(m.m_cFrom);
    return froms;
}

} // namespace

TEST(LiChessMoveFilters, OrdersByRankAndKeepsEveryMove)
{
    TChessboard board(false);
    board.m_shPliesLeft = 9;
    TLiChessScoredMoves scores;
    Add(scores, 7, M(1, 2), 10);
    Add(scores, 0x7FFF, M(3, 4), 11);
    Add(scores, 0x8000, M(5, 6), 12);
    Add(scores, 11, M(7, 8), 13);                          // too slow for 9 plies
    Add(scores, 0, M(9, 10), 14);                          // a draw
    Add(scores, static_cast<uint16_t>(-5), M(11, 12), 15); // a loss
    Add(scores, 0x7FFF, M(1, 2), 20);                      // listed twice: the later group's DTZ
    // The promotion's flag bits play no part; its type does.
    Add(scores, 3, M(13, 14, FIGURE_QUEEN), 16);
    const std::vector<TMove> given = {M(11, 12), M(5, 6), M(7, 8), M(1, 2), M(9, 10), M(3, 4),
                                      M(13, 14, FIGURE_QUEEN | 0x80), M(13, 14, FIGURE_ROOK), M(40, 48)};
    std::vector<TMove> list = given;
    const TLiChessOrder order = OrderMovesByLiChessScoresWithDtz(board, list.data(), static_cast<int>(list.size()), scores);
    EXPECT_EQ(order.m_nApplying, 4);
    EXPECT_EQ(order.m_nMatesInTime, 2);
    // Mates in time by distance, the win, the unknown, the unrated in list order, then the rest.
    EXPECT_EQ(Froms(list), (std::vector<uint8_t>{13, 1, 3, 5, 13, 40, 11, 7, 9}));
    EXPECT_EQ(list[0].m_cPromotion & FIGURE_TYPE_MASK, FIGURE_QUEEN);
    EXPECT_EQ(list[4].m_cPromotion & FIGURE_TYPE_MASK, FIGURE_ROOK);
    const std::vector<uint8_t> dtz = {16, 20, 11, 12, 255, 255, 255, 255, 255};
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i].m_cValue, dtz[i]) << i;

    // The twin leaves the value bytes.
    list = given;
    EXPECT_EQ(OrderMovesByLiChessScores(board, list.data(), static_cast<int>(list.size()), scores).m_nApplying, 4);
    for (const TMove& m : list)
        EXPECT_EQ(m.m_cValue, 77);
}

TEST(LiChessMoveFilters, NoApplyingGroupPutsTheRatedLossesLast)
{
    // Slow wins, draws and losses go behind the moves the answer does not rate; the value bytes
    // stay; a count of 0 touches nothing.
    TChessboard board(false);
    board.m_shPliesLeft = 9;
    TLiChessScoredMoves scores;
    Add(scores, 0, M(1, 2), 10);
    Add(scores, 13, M(3, 4), 10);
    std::vector<TMove> list = {M(1, 2), M(3, 4), M(5, 6)};
    const TLiChessOrder order = OrderMovesByLiChessScoresWithDtz(board, list.data(), 3, scores);
    EXPECT_EQ(order.m_nApplying, 0);
    EXPECT_EQ(order.m_nMatesInTime, 0);
    EXPECT_EQ(Froms(list), (std::vector<uint8_t>{5, 1, 3}));
    EXPECT_EQ(list[0].m_cValue, 77);
    TMove one[] = {M(3, 4)};
    EXPECT_EQ(OrderMovesByLiChessScoresWithDtz(board, one, 0, scores).m_nApplying, 0);
    EXPECT_EQ(one[0].m_cValue, 77);

    EXPECT_FALSE(HasLiChessScoreWithDistance(TLiChessScoredMoves{}));
    EXPECT_TRUE(HasLiChessScoreWithDistance(scores));
    TLiChessScoredMoves plain;
    for (const uint16_t s : {0, 0x7FFF, 0x8000, 0x8001})
        Add(plain, s, M(1, 2), 1);
    EXPECT_FALSE(HasLiChessScoreWithDistance(plain));
    Add(plain, static_cast<uint16_t>(-3), M(1, 2), 1);
    EXPECT_TRUE(HasLiChessScoreWithDistance(plain)) << "a mate against White has a distance too";
}
