// A split node answers as the same node searched by its own thread: known mates of three to
// seven moves and positions without a mate, searched once single-threaded and once split over
// eight workers per level with splitting allowed three levels deep. Verdicts agree, the key
// sets (every Black reply to the key searched both ways) agree, and every key found is one of
// the position's keys.
#include "search/engine_control.h"
#include "search/search_setup.h"
#include "search_template/find_mate_ffm.h"
#include "search_template/multithreading_level_ffm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

struct TKnownProblem {
    const char* m_sFen;
    int m_nMoves;
    std::set<std::string> m_setKeys; // "e2e4"; empty: no mate
    bool m_bLong = false;            // left out of the sanitizer builds
};

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED_BUILD = true;
#else
constexpr bool SANITIZED_BUILD = false;
#endif

// From the regression corpus (keys by an exhaustive search, confirmed by Stockfish).
const TKnownProblem PROBLEMS[] = {
    {"6k1/Pp6/2p2K2/4P3/8/8/2P5/8 w - - 0 1", 3, {"a7a8q"}},                      // n3 2
    {"7k/4K3/4P3/5N2/N7/8/8/8 w - - 0 1", 3, {}},                                 // n3 41
    {"7k/4K3/4P3/5N2/N7/8/8/8 w - - 0 1", 4, {"e7f7"}},                           // n4 6
    {"4k3/2R5/8/5K2/8/8/8/8 w - - 0 1", 5, {"f5e6"}},                             // n5 18
    {"8/8/8/2K5/8/B7/8/1k3B2 w - - 0 1", 5, {}},                                  // n5 27
    {"5k2/2R5/8/8/6K1/8/8/8 w - - 0 1", 6, {"g4f5"}, true},                       // n6 6
    {"8/6k1/P2p4/Rp1Pp3/1P2P1p1/2p3P1/2P5/1K1n4 w - - 0 1", 6, {}},               // dense 41
    {"8/6k1/P2p4/Rp1Pp3/1P2P1p1/2p3P1/2P5/1K1n4 w - - 0 1", 7, {"a6a7"}},         // dense 42
    {"7k/1N4p1/B2p2P1/2pP4/4p2p/2p1P2P/P1P5/K7 w - - 0 1", 6, {"a6b5", "b7d6"}, true}, // dense 37
    {"8/8/8/8/8/6K1/4RP2/1k6 w - - 0 1", 6, {}, true},                            // n6 12
};

std::string Text(const TMove& m)
{
    const auto name = [](uint8_t f) { return std::string{static_cast<char>('a' + f % 8), static_cast<char>('1' + f / 8)}; };
    std::string text = name(m.m_cFrom) + name(m.m_cTo);
    switch (m.m_cPromotion) {
    case FIGURE_QUEEN: return text + "q";
    case FIGURE_ROOK: return text + "r";
    case FIGURE_BISHOP: return text + "b";
    case FIGURE_KNIGHT: return text + "n";
    default: return text;
    }
}

struct FanOutAgreementThreads : ::testing::Test, TSearchSetup {
    TChessboard* node = nullptr;

    void SetUpNode(const std::string& fen, int moves)
    {
        SetUpFen(fen, static_cast<uint16_t>(2 * moves - 1));
        // One full move below the root of the line: the first level that may split.
        root.m_shPliesAtRoot = static_cast<uint16_t>(root.m_shPliesLeft + 2);
        node = &context.m_pBoards[root.m_shPliesLeft + 1];
        *node = root;
        node->m_pPrevious = nullptr;
        context.m_Pass.m_pRootBoard = node;
        context.m_Pass.m_shThreadNumber = 0;
        WriteEngineState(&problem, SCHEDULER_RUN, -1);
    }
    // A White node searched by this thread (no level may split), or split over eight workers
    // per level with three levels allowed.
    int8_t Search(TChessboard* white, bool bSplit)
    {
        problem.Solving().m_TemporaryRegister.Clear(0, true);
        problem.m_cMultithreadingLevels = bSplit ? 3 : 0;
        context.m_Control.m_cThreadsPerLevel = bSplit ? 8 : 1;
        // Both search every White move at the node: the split deals them, the single search
        // takes them as the node's list.
        TMove list[255];
        const uint8_t count = white->GenerateAllWhiteMoves(list);
        if (!bSplit) {
            context.m_Control.m_cPresetMovesPending = 2;
            context.m_Control.m_cPresetMoveCount = count;
            context.m_Control.m_pPresetMoves = list;
            return FindMateFFM<3, false, 0, true, false, 9>(white, 0x7FFF);
        }
        const int8_t result = StartMultithreadingLevelFFM<3, false, 0, true, false, 9>(white, count, list, 0x7FFF);
        EXPECT_NE(result, RESULT_NOT_SPLIT);
        return result;
    }
    // The keys: the White moves after which every Black reply leads to a mate, each node after
    // a reply searched as Search does.
    std::set<std::string> Keys(bool bSplit)
    {
        std::set<std::string> keys;
        TMove moves[255];
        const uint8_t count = node->GenerateAllWhiteMoves(moves);
        for (int i = 0; i < count; ++i) {
            TChessboard* afterWhite = node->CopyToNextSlot();
            TMove move = moves[i];
            if (!afterWhite->MakeWhiteMove(move))
                continue;
            TMove replies[255];
            const uint8_t n = afterWhite->GenerateLegalBlackMoves(replies);
            bool bKey = n > 0 || afterWhite->m_cBlackKingCheck != -1;
            for (int j = 0; j < n && bKey; ++j) {
                TChessboard* afterBlack = afterWhite->CopyToNextSlot();
                TMove reply = replies[j];
                bKey = afterBlack->MakeBlackMove(reply, false) > 0 && Search(afterBlack, bSplit) == RESULT_MATE;
            }
            if (bKey)
                keys.insert(Text(moves[i]));
        }
        return keys;
    }
};

} // namespace

TEST_F(FanOutAgreementThreads, SplitNodesAnswerAsTheirOwnThread)
{
    for (const TKnownProblem& known : PROBLEMS) {
        SCOPED_TRACE(std::string(known.m_sFen) + " #" + std::to_string(known.m_nMoves));
        SetUpNode(known.m_sFen, known.m_nMoves);
        if (known.m_bLong && SANITIZED_BUILD)
            continue;
        const int8_t single = Search(node, false);
        const int8_t split = Search(node, true);
        const std::set<std::string> singleKeys = Keys(false);
        const std::set<std::string> splitKeys = Keys(true);
        EXPECT_EQ(split, single);
        EXPECT_EQ(splitKeys, singleKeys);
        // Never a mate the position has not.
        if (single == RESULT_MATE) {
            EXPECT_FALSE(known.m_setKeys.empty());
        }
        for (const std::string& key : singleKeys)
            EXPECT_TRUE(known.m_setKeys.count(key) > 0) << key;
    }
}
