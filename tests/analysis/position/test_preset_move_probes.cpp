// One White move ahead of a Black reply: the preset-list probes and the single-queen test.
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct TPreset {
    std::vector<TMove> moves;
    TPreset(TChessboard& board, const std::vector<std::pair<const char*, const char*>>& list)
    {
        for (const auto& [from, to] : list)
            moves.push_back(TMove{Field(from), Field(to), 0, 0});
        board.m_pAnalysisContext->m_Control.m_pPresetMoves = moves.data();
        board.m_pAnalysisContext->m_Control.m_cPresetMoveCount = static_cast<uint8_t>(moves.size());
    }
};

TEST(PresetMoveProbes, KeptChecks)
{
    struct TCase {
        const char* position; // White to move
        std::vector<std::pair<const char*, const char*>> list;
        std::vector<const char*> kept; // to-fields
    };
    const TCase cases[] = {
        {"Ka1 Qg1 kh8", {}, {}},
        {"Ka1 Qg1 kh8", {{"g1", "g2"}, {"a1", "b1"}}, {}},          // quiet moves only
        {"Ka1 Qg1 kh8", {{"g1", "g7"}}, {}},                        // the king takes the queen
        {"Ka1 Qg1 Ne6 kh8", {{"g1", "g7"}, {"g1", "g2"}}, {"g7"}},  // protected by the knight
        {"Ka1 Qg1 Ne6 kh8 rf7", {{"g1", "g7"}}, {}},                // the rook takes her
        {"Ka1 Qg1 kh8", {{"g1", "g5"}}, {}},                        // no check
        {"Ka1 Qg1 kh8", {{"g1", "h2"}}, {"h2"}},                    // a check from afar
        // The king's step off the file uncovers the rook; a step along the file is not tried.
        {"Ke4 Re1 ke8", {{"e4", "d4"}, {"e4", "e5"}, {"e4", "f5"}}, {"d4", "f5"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.position);
        auto board = MakeRootBoard(c.position, 5);
        ASSERT_TRUE(board);
        TPreset preset(*board, c.list);
        uint8_t fields[64];
        std::memcpy(fields, board->m_cFields, 64);
        // Written back into the preset list itself, as the filter does.
        const uint8_t n = board->ProbePresetWhiteMoves(preset.moves.data());
        ASSERT_EQ(n, c.kept.size());
        for (uint8_t i = 0; i < n; ++i)
            EXPECT_EQ(preset.moves[i].m_cTo, Field(c.kept[i]));
        EXPECT_EQ(std::memcmp(fields, board->m_cFields, 64), 0);
    }
}

TEST(PresetMoveProbes, WinnableFigures)
{
    struct TCase {
        const char* position;
        const char* from;
        const char* to;
        uint8_t flag;
        int expected;
    };
    const TCase cases[] = {
        {"Ka1 Nc3 kh8 qd5", "c3", "d5", 0, 4},
        {"Ka1 Nc3 kh8 bd5", "c3", "d5", 0, 3}, // no queen or rook left: a minor figure weighs 3
        {"Ka1 Nc3 kh8 bd5", "c3", "d5", 1, 2}, // ... unless the flag is set
        {"Ka1 Nc3 kh8 bd5 rh7", "c3", "d5", 0, 2},
        {"Ka1 Nc3 kh8 pd5", "c3", "d5", 0, 1},
        {"Ka1 Nc3 kh8 pd4", "c3", "d5", 0, 0},  // nothing on the target
        {"Ka1 kh8 nb2 rb8", "a1", "b2", 0, 0},  // the king may not take a covered knight
        {"Ka1 kh8 nb2", "a1", "b2", 0, 3},
        {"Kc1 Nc3 kh8 qd5 rc8", "c3", "d5", 0, 0}, // the knight is pinned to its king
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.position);
        auto board = MakeRootBoard(c.position, 5);
        ASSERT_TRUE(board);
        TPreset preset(*board, {{c.from, c.to}});
        EXPECT_EQ(board->ScorePresetMovesAgainstBlack(c.flag), c.expected);
    }
}

TEST(PresetMoveProbes, SingleWhiteQueen)
{
    EXPECT_FALSE(MakeRootBoard("Ka1 kh8", 5)->TestSingleWhiteQueenMoves(3, 3));
    EXPECT_FALSE(MakeRootBoard("Ka1 Qb1 Qc1 kh8", 5)->TestSingleWhiteQueenMoves(1, 3));
    // The queen goes to d4 where nothing takes her.
    EXPECT_TRUE(MakeRootBoard("Ka1 Qd1 kh8", 5)->TestSingleWhiteQueenMoves(3, 3));
    // Next to the black king she must be protected there.
    EXPECT_FALSE(MakeRootBoard("Ka1 Qg1 kh8", 5)->TestSingleWhiteQueenMoves(6, 6));
    EXPECT_TRUE(MakeRootBoard("Ka1 Qg1 Ne6 kh8", 5)->TestSingleWhiteQueenMoves(6, 6));
    auto board = MakeRootBoard("Ka1 Qd1 kh8", 5);
    uint8_t fields[64];
    std::memcpy(fields, board->m_cFields, 64);
    board->TestSingleWhiteQueenMoves(3, 3);
    EXPECT_EQ(std::memcmp(fields, board->m_cFields, 64), 0);
}

} // namespace
