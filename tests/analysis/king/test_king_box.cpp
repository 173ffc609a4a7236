// The black king's box count against a plain walk: the flights field by field, then again with
// the black figures next to the king that only the king defends and White attacks twice taken
// off. Every count leaves the board as it found it.
#include "board/board_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "common/real_boards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

bool IsEdge(int field)
{
    return FileOf(field) == 0 || FileOf(field) == 7 || RankOf(field) == 0 || RankOf(field) == 7;
}

// The count as the mode-0 box count gives it, or -1 where the four-flights line cases decide.
int PlainBoxFlights(TChessboard& board, int allowance, bool bEdgeWeighted, bool& bTakenOff)
{
    const int king = board.BlackKingField(), kf = board.m_cBlackKingFile;
    TFieldRestore lifted(board, static_cast<uint8_t>(king), 0);
    auto count = [&] {
        int n = 0, e = 0;
        for (const uint8_t neighbour : KING_NEIGHBOURS[king])
            if (!(board.m_cFields[neighbour] & FIGURE_BLACK) &&
                !board.IsFieldAttackedByWhiteThroughWhiteFigure(FileOf(neighbour), RankOf(neighbour))) {
                ++n;
                e += IsEdge(neighbour);
            }
        return bEdgeWeighted ? n - e / 2 : n;
    };
    const int r = count();
    if (r <= allowance)
        return r;
    const uint8_t* n = board.m_cFigureCounts;
    if (r == 4 && allowance == 3 && n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] >= 1)
        return -1;
    std::vector<uint8_t> gone;
    board.m_cBlackKingFile = 15;
    for (const uint8_t neighbour : KING_NEIGHBOURS[king]) {
        uint8_t attackers[16];
        if ((board.m_cFields[neighbour] & FIGURE_BLACK) && !board.IsFieldAttackedByBlack(FileOf(neighbour), RankOf(neighbour)) &&
            board.ListWhiteAttackersWithPinFlags(FileOf(neighbour), RankOf(neighbour), attackers) >= 2)
            gone.push_back(neighbour);
    }
    board.m_cBlackKingFile = static_cast<int8_t>(kf);
    bTakenOff = !gone.empty();
    uint8_t codes[8];
    for (size_t i = 0; i < gone.size(); ++i) {
        codes[i] = board.m_cFields[gone[i]];
        board.m_cFields[gone[i]] = 0;
    }
    const int recount = count();
    for (size_t i = 0; i < gone.size(); ++i)
        board.m_cFields[gone[i]] = codes[i];
    return recount;
}

} // namespace

TEST(BlackKingBoxFlights, MatchesThePlainWalkAndLeavesTheBoard)
{
    int compared = 0, takenOff = 0;
    for (const auto& board : MakeRandomAndRealBoards(3000, 6121u)) {
        for (const bool bEdgeWeighted : {false, true})
            for (uint8_t allowance = 0; allowance <= 4; ++allowance) {
                bool bTakenOff = false;
                const int expected = PlainBoxFlights(*board, allowance, bEdgeWeighted, bTakenOff);
                if (expected >= 0) {
                    const uint8_t got = bEdgeWeighted ? board->CountBlackKingBoxFlightsEdgeWeighted(allowance, 0)
                                                      : board->CountBlackKingBoxFlights(allowance, 0);
                    EXPECT_EQ(got, expected) << "allowance " << int(allowance) << " edge " << bEdgeWeighted;
                    ++compared;
                    takenOff += bTakenOff;
                }
                const std::vector<uint8_t> before(board->m_cFields, board->m_cFields + 64);
                const int8_t kf = board->m_cBlackKingFile;
                for (const int8_t mode : {-2, -1, 1}) {
                    bEdgeWeighted ? board->CountBlackKingBoxFlightsEdgeWeighted(allowance, mode)
                                  : board->CountBlackKingBoxFlights(allowance, mode);
                    EXPECT_TRUE(std::equal(before.begin(), before.end(), board->m_cFields));
                    EXPECT_EQ(board->m_cBlackKingFile, kf);
                }
            }
    }
    // Both ways of the recount are seen.
    EXPECT_GT(takenOff, 20);
    EXPECT_GT(compared - takenOff, 1000);
}
