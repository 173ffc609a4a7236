// The next-ring counts beside a king's neighbour, and the king path over unattacked fields
// checked against a breadth-first search on random positions.
#include "board/board_guards.h"
#include "board/geometry.h"
#include "common/board_setup.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <queue>

namespace {

struct TRingCase {
    const char* m_pPosition;
    const char* m_pField;
    int m_nFileStep, m_nRankStep;
    bool m_bRookRule;
    uint8_t m_cExpected;
};

TEST(NextRing, CountsOpenFieldsOneRingOut)
{
    const TRingCase cases[] = {
        // g7 seen from h8: the queen rule leaves out f6 and h8; six fields, none held.
        {"Ka1 kh8", "g7", -1, -1, false, 6},
        // A queen on a6 holds g6 and h6.
        {"Ka1 Qa6 kh8", "g7", -1, -1, false, 4},
        // A queen on f1 holds f7 and f8 ...
        {"Ka1 Qf1 kh8", "g7", -1, -1, false, 4},
        // ... but a black knight could take her on f8: that hold is shaky, f8 counts.
        {"Ka1 Qf1 kh8 nd7", "g7", -1, -1, false, 5},
        // Rook rule from g8 back toward h8: f8 and g7 remain; a rook on the f-file holds f8.
        {"Ka1 Rf1 kh8", "g8", 1, 0, true, 1},
        // Both held: nothing open, the edge the caller asks about.
        {"Ka1 Rf1 Rg2 kh8", "g8", 1, 0, true, 0},
        // A black figure on a ring field is no open field.
        {"Ka1 kh8 bf8 ng7", "g8", 1, 0, true, 0},
    };
    for (const TRingCase& c : cases) {
        auto board = MakeRootBoard(c.m_pPosition, 4);
        ASSERT_TRUE(board) << c.m_pPosition;
        uint8_t before[sizeof(TChessboard)];
        std::memcpy(before, static_cast<const void*>(board.get()), sizeof before);
        const uint8_t got = c.m_bRookRule ? board->CountOpenNextRingFieldsRookRule(Field(c.m_pField), c.m_nFileStep, c.m_nRankStep)
                                          : board->CountOpenNextRingFieldsQueenRule(Field(c.m_pField), c.m_nFileStep, c.m_nRankStep);
        EXPECT_EQ(got, c.m_cExpected) << c.m_pPosition << " " << c.m_pField;
        EXPECT_EQ(std::memcmp(before, static_cast<const void*>(board.get()), sizeof before), 0) << c.m_pPosition;
    }
}

// The fewest steps by the path's own rule, breadth first: the fields a king may step over, and
// `to` reached from any of them (or from `from`) by one step; -1 when it cannot be reached.
int FewestSteps(TChessboard& board, uint8_t from, uint8_t to)
{
    auto usable = [&](int s) {
        if (board.m_cFields[s] & FIGURE_WHITE)
            return false;
        TFieldRestore lifted(board, static_cast<uint8_t>(board.WhiteKingField()), 0);
        return !board.IsFieldAttackedByBlack(FileOf(s), RankOf(s));
    };
    int steps[64];
    std::fill(steps, steps + 64, -1);
    std::queue<int> open;
    open.push(from);
    steps[from] = 0;
    while (!open.empty()) {
        const int s = open.front();
        open.pop();
        if (KingDistance(s, to) <= 1)
            return steps[s] + (s != to ? 1 : 0);
        for (int n = 0; n < 64; ++n)
            if (steps[n] < 0 && KingDistance(s, n) == 1 && usable(n)) {
                steps[n] = steps[s] + 1;
                open.push(n);
            }
    }
    return -1;
}

TEST(UnattackedKingPath, FewestStepsAsABreadthFirstSearchFindsThem)
{
    int found = 0, missing = 0;
    for (auto& board : MakeRandomRootBoards(150, 77u, 5)) {
        const uint8_t from = static_cast<uint8_t>(board->WhiteKingField());
        for (uint8_t to : {A8, H8, D5, E1}) {
            uint8_t path[64], attacked[64], allowed[64];
            std::memset(path, 255, sizeof path);
            std::memset(attacked, 255, sizeof attacked);
            std::memset(allowed, 1, sizeof allowed);
            uint8_t before[sizeof(TChessboard)];
            std::memcpy(before, static_cast<const void*>(board.get()), sizeof before);
            const bool bFound = board->FindUnattackedKingPath(0, path, from, to, attacked, allowed);
            ASSERT_EQ(std::memcmp(before, static_cast<const void*>(board.get()), sizeof before), 0);
            const int fewest = FewestSteps(*board, from, to);
            ASSERT_EQ(bFound, fewest >= 0) << BoardText(*board) << " to " << int(to);
            if (!bFound) {
                ++missing;
                continue;
            }
            ++found;
            // The path: from first, king steps over usable fields, `to` at its end.
            ASSERT_EQ(path[0], from);
            int i = 0;
            while (path[i] != to) {
                ASSERT_LT(i, 63);
                ASSERT_EQ(KingDistance(path[i], path[i + 1]), 1) << BoardText(*board);
                if (path[i + 1] != to) {
                    EXPECT_FALSE(board->m_cFields[path[i + 1]] & FIGURE_WHITE);
                    EXPECT_EQ(attacked[path[i + 1]], 0);
                }
                ++i;
            }
            EXPECT_EQ(i, fewest) << BoardText(*board) << " to " << int(to);
        }
    }
    EXPECT_GT(found, 50);
    EXPECT_GT(missing, 5);
}

TEST(UnattackedKingPath, HonoursAllowedMarksAndTheGivenCache)
{
    auto board = MakeRootBoard("Ka1 kh8", 5);
    uint8_t path[64], attacked[64], allowed[64];
    std::memset(attacked, 255, sizeof attacked);
    std::memset(allowed, 1, sizeof allowed);
    // A wall of forbidden fields across the board: no way to h7 (h8's neighbours are the
    // black king's).
    for (int f = 0; f < 8; ++f)
        allowed[FieldOf(f, 3)] = 0;
    EXPECT_FALSE(board->FindUnattackedKingPath(0, path, A1, H7, attacked, allowed));
    // A gap in the wall that the cache calls attacked stays shut; called free, it opens.
    allowed[FieldOf(4, 3)] = 1;
    attacked[FieldOf(4, 3)] = 1;
    EXPECT_FALSE(board->FindUnattackedKingPath(0, path, A1, H7, attacked, allowed));
    attacked[FieldOf(4, 3)] = 0;
    EXPECT_TRUE(board->FindUnattackedKingPath(0, path, A1, H7, attacked, allowed));
    // Next to the target already: one step.
    EXPECT_TRUE(board->FindUnattackedKingPath(0, path, G7, H8, attacked, allowed));
    EXPECT_EQ(path[0], G7);
    EXPECT_EQ(path[1], H8);
}

} // namespace
