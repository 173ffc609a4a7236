// The legal-reply loop: which listed moves the test sees, on what board, and what the walk gives.
#include "board/legal_replies.h"
#include "common/real_boards.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint8_t MARK = 0x5A; // value byte of the listed moves; the made copies lose it

std::string Text(const TMove& move)
{
    return {static_cast<char>('a' + FileOf(move.m_cFrom)), static_cast<char>('1' + RankOf(move.m_cFrom)),
            static_cast<char>('a' + FileOf(move.m_cTo)), static_cast<char>('1' + RankOf(move.m_cTo))};
}

TMove Listed(const char* from, const char* to) { return TMove{Field(from), Field(to), 0, MARK}; }

} // namespace

TEST(LegalReplies, WalkOverTheListedMoves)
{
    // The rook holds the b-file: both king moves are refused, the two pawn moves are made.
    auto board = MakeRootBoard("Ke1 Rb1 ka8 pa7", 6);
    ASSERT_TRUE(board);
    const TMove moves[] = {Listed("a8", "b8"), Listed("a7", "a6"), Listed("a8", "b7"), Listed("a7", "a5")};
    struct Case {
        const char* name;
        std::string keptFrom;   // from-fields the filter keeps ("" keeps all: TestBlackReplies)
        std::string falseAt;    // the move the test answers false for
        int expected;
        std::string seen;       // the moves the test saw, in order
    } cases[] = {
        {"every legal move counted", "", "", 2, "a7a6 a7a5"},
        {"false on the last ends with -1", "", "a7a5", -1, "a7a6 a7a5"},
        {"false on the first ends the walk", "", "a7a6", -1, "a7a6"},
        {"a refused move answers nothing", "", "a8b8", 2, "a7a6 a7a5"},
        {"moves the filter turns down are never made", "a8", "", 0, ""},
        {"the filter keeps the pawn", "a7", "", 2, "a7a6 a7a5"},
        {"the filter keeps the pawn, false ends", "a7", "a7a6", -1, "a7a6"},
    };
    uint8_t before[64];
    std::memcpy(before, board->m_cFields, 64);
    for (const Case& c : cases) {
        std::vector<std::string> seen;
        bool bFresh = true, bListed = true;
        auto test = [&](TChessboard& after, const TMove& move) {
            seen.push_back(Text(move));
            bListed = bListed && move.m_cValue == MARK;
            // Made on a copy of the same board: the move itself, nothing of the one before.
            bFresh = bFresh && after.m_cFields[move.m_cTo] == BLACK_PAWN && after.m_cFields[move.m_cFrom] == 0 &&
                     after.m_cFields[Field("a6")] + after.m_cFields[Field("a5")] == BLACK_PAWN && &after != board.get();
            return Text(move) != c.falseAt;
        };
        const int result = c.keptFrom.empty()
                               ? TestBlackReplies(*board, moves, 4, test)
                               : TestBlackRepliesWhere(
                                     *board, moves, 4,
                                     [&](const TMove& move) { return Text(move).compare(0, 2, c.keptFrom) == 0; }, test);
        std::string seenText;
        for (const std::string& s : seen)
            seenText.append(seenText.empty() ? "" : " ").append(s);
        EXPECT_EQ(result, c.expected) << c.name;
        EXPECT_EQ(seenText, c.seen) << c.name;
        EXPECT_TRUE(bFresh) << c.name;
        EXPECT_TRUE(bListed) << c.name;
        EXPECT_EQ(std::memcmp(before, board->m_cFields, 64), 0) << c.name;
    }

    // A move the filter turns down is not even copied to the next slot.
    TChessboard* slot = board->CopyToNextSlot();
    std::memset(slot->m_cFields, 0xEE, 64);
    EXPECT_EQ(TestBlackRepliesWhere(
                  *board, moves, 4, [](const TMove&) { return false; }, [](TChessboard&, const TMove&) { return true; }),
              0);
    EXPECT_EQ(slot->m_cFields[0], 0xEE);
}

// Out of check the trial lists are every figure's moves in field order: the same list as the
// field-by-field walk, on real boards from both sides.
TEST(LegalReplies, TrialMovesAreTheFieldByFieldWalk)
{
    const auto boards = MakeRealBoards();
    ASSERT_GT(boards.size(), 150u);
    int moves = 0;
    for (const auto& board : boards)
        for (const bool bBlack : {true, false}) {
            if ((bBlack ? board->m_cBlackKingCheck : board->m_cWhiteKingCheck) >= 0)
                continue;
            TMove expected[MAX_MOVES] = {}, given[MAX_MOVES] = {};
            int n = 0;
            for (int s = 0; s < 64; ++s)
                if (board->m_cFields[s] & (bBlack ? FIGURE_BLACK : FIGURE_WHITE))
                    n += bBlack ? board->GenerateBlackFigureMoves(static_cast<uint8_t>(s), expected + n)
                                : board->GenerateWhiteFigureMoves(static_cast<uint8_t>(s), expected + n);
            const int count = bBlack ? GenerateBlackTrialMoves(*board, given) : GenerateWhiteTrialMoves(*board, given);
            ASSERT_EQ(count, n);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(Text(given[i]) + char('0' + given[i].m_cPromotion), Text(expected[i]) + char('0' + expected[i].m_cPromotion))
                    << i;
            moves += n;
        }
    EXPECT_GT(moves, 5000);
}
