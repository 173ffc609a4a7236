// Perft counts of the frozen fixture: the generators of both sides, the check replies and the
// user-interface make-move copies must reach exactly the standard numbers.
#include "board/perft.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

TEST(Perft, FixtureCounts)
{
    std::ifstream in(std::string(VELMORA_SOURCE_DIR) + "/tests/board/fixtures/perft.txt");
    ASSERT_TRUE(in) << "perft fixture missing";
    std::string line;
    int entries = 0;
    while (std::getline(in, line)) {
        const size_t bar1 = line.find('|'), bar2 = line.find('|', bar1 + 1);
        if (bar1 == std::string::npos || bar2 == std::string::npos)
            continue;
        const std::string fen = line.substr(0, bar1);
        const int depth = std::stoi(line.substr(bar1 + 1, bar2 - bar1 - 1));
        const uint64_t expected = std::stoull(line.substr(bar2 + 1));
#ifndef NDEBUG
        // The sanitizer build is slow: the larger counts are left to the optimised build.
        if (expected > 300000)
            continue;
#endif
        perft::TPerftRoot root = perft::ReadFen(fen, depth);
        ASSERT_TRUE(root.m_pBoard) << fen;
        EXPECT_EQ(perft::Perft(*root.m_pBoard, depth), expected) << fen << " depth " << depth;
        ++entries;
    }
    EXPECT_GT(entries, 20);
}
