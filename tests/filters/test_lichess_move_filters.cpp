// White's list narrowed by the tablebase answer's score groups.
#include "board/chessboard.h"
#include "filters/lichess_move_filters.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TMove M(uint8_t from, uint8_t to, uint8_t promotion = 0) { return TMove{from, to, promotion, 77}; }

void Add(TLiChessScoredMoves& scores, uint16_t score, TMove move, uint8_t dtz)
{
    scores[score].insert(TLiChessScoredMove{move, dtz});
}

} // namespace

TEST(LiChessMoveFilters, KeepsTheApplyingGroupsInOrder)
{
    TChessboard board(false);
    board.m_shPliesLeft = 9;
    TLiChessScoredMoves scores;
    Add(scores, 3, M(1, 2), 10);
    Add(scores, 0x7FFF, M(3, 4), 11);
    Add(scores, 0x8000, M(5, 6), 12);
    Add(scores, 11, M(7, 8), 13);                        // too slow for 9 plies
    Add(scores, 0, M(9, 10), 14);                        // a draw
    Add(scores, static_cast<uint16_t>(-5), M(11, 12), 15); // a loss
    Add(scores, 0x7FFF, M(1, 2), 20);                    // listed twice: the later group's DTZ
    // The promotion's flag bits play no part; its type does.
    Add(scores, 5, M(13, 14, FIGURE_QUEEN), 16);
    const std::vector<TMove> given = {M(11, 12), M(5, 6), M(7, 8), M(1, 2), M(9, 10), M(3, 4),
                                      M(13, 14, FIGURE_QUEEN | 0x80), M(13, 14, FIGURE_ROOK)};
    std::vector<TMove> list = given;
    const int n = FilterMovesByLiChessScoresWithDtz(board, list.data(), static_cast<int>(list.size()), scores);
    ASSERT_EQ(n, 4);
    EXPECT_TRUE(AreMovesEqual(list[0], M(5, 6)));
    EXPECT_EQ(list[0].m_cValue, 12);
    EXPECT_TRUE(AreMovesEqual(list[1], M(1, 2)));
    EXPECT_EQ(list[1].m_cValue, 20);
    EXPECT_TRUE(AreMovesEqual(list[2], M(3, 4)));
    EXPECT_TRUE(AreMovesEqual(list[3], M(13, 14, FIGURE_QUEEN)));
    EXPECT_EQ(list[3].m_cValue, 16);

    // The twin leaves the value bytes.
    list = given;
    ASSERT_EQ(FilterMovesByLiChessScores(board, list.data(), static_cast<int>(list.size()), scores), 4);
    EXPECT_EQ(list[1].m_cValue, 77);
}

TEST(LiChessMoveFilters, NoApplyingGroupLeavesTheList)
{
    TChessboard board(false);
    board.m_shPliesLeft = 9;
    TLiChessScoredMoves scores;
    Add(scores, 0, M(1, 2), 10);
    Add(scores, 13, M(3, 4), 10);
    std::vector<TMove> list = {M(1, 2), M(5, 6)};
    EXPECT_EQ(FilterMovesByLiChessScoresWithDtz(board, list.data(), 2, scores), 2);
    EXPECT_EQ(list[0].m_cValue, 77);
    EXPECT_FALSE(HasLiChessScoreWithDistance(TLiChessScoredMoves{}));
    EXPECT_TRUE(HasLiChessScoreWithDistance(scores));
    TLiChessScoredMoves plain;
    for (const uint16_t s : {0, 0x7FFF, 0x8000, 0x8001})
        Add(plain, s, M(1, 2), 1);
    EXPECT_FALSE(HasLiChessScoreWithDistance(plain));
    Add(plain, static_cast<uint16_t>(-3), M(1, 2), 1);
    EXPECT_TRUE(HasLiChessScoreWithDistance(plain)) << "a mate against White has a distance too";
}

TEST(LiChessMoveFilters, SlowerWinsStayOnlyWithThePliesForThem)
{
    // Groups 5 and 9: with 7 plies left only group 5 stays, with 9 both; a move the answer lacks
    // goes whenever some group applies; draws and losses alone leave the list as it came.
    struct TCase {
        uint16_t pliesLeft;
        std::vector<uint16_t> groups;
        std::vector<uint8_t> kept; // the froms of the moves left, in order
    };
    const TCase cases[] = {
        {7, {5, 9}, {1}},
        {9, {5, 9}, {3, 1}},
        {4, {5, 9}, {3, 1, 40}},                                         // nothing applies
        {40, {0, static_cast<uint16_t>(-7), 0x8001}, {3, 1, 40}},        // draws and losses
        {1, {0x7FFF}, {1}},                                              // a win without distance
        {1, {0x8000}, {1}},                                              // unknown
    };
    for (const TCase& c : cases) {
        TChessboard board(false);
        board.m_shPliesLeft = c.pliesLeft;
        TLiChessScoredMoves scores;
        for (size_t g = 0; g < c.groups.size(); ++g)
            Add(scores, c.groups[g], g == 0 ? M(1, 2) : M(3, 4), 9);
        std::vector<TMove> list = {M(3, 4), M(1, 2), M(40, 48)};
        const int n = FilterMovesByLiChessScores(board, list.data(), 3, scores);
        std::vector<uint8_t> kept;
        for (int i = 0; i < n; ++i)
            kept.push_back(list[i].m_cFrom);
        EXPECT_EQ(kept, c.kept) << "plies left " << c.pliesLeft << ", first group " << c.groups[0];
    }
    // A count of 0 comes back 0 and the list is not touched.
    TChessboard board(false);
    board.m_shPliesLeft = 9;
    TLiChessScoredMoves scores;
    Add(scores, 5, M(1, 2), 9);
    TMove one[] = {M(3, 4)};
    EXPECT_EQ(FilterMovesByLiChessScoresWithDtz(board, one, 0, scores), 0);
    EXPECT_EQ(one[0].m_cValue, 77);
}
