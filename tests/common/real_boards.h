// Boards of real positions for cross-checks against plain walks: game and problem positions of
// the regression corpus, each also with every figure but the kings taken off in turn.
#pragma once

#include "common/board_setup.h"

#include <memory>
#include <vector>

// Placements of game and problem positions (the regression corpus), for boards a random set
// does not make: full ranks of pawns, batteries, figures packed round the kings.
inline const char* const REAL_PLACEMENTS[] = {
    "4kb1r/2Qn1ppp/pr2bn2/2p5/2B1P3/4BN2/PPP2PPP/2KR3R", "1k2r1r1/2p1b1pp/p2p1n2/N3n3/2Q1PB2/8/PPP2P1P/2KR1R2",
    "r3k3/pbq3Rp/1p2pP2/3pB3/P6r/5B2/1P3P2/1NQ2RK1",     "3R4/8/B3p1pk/p3PpNp/2p4P/2P5/PrPK1PP1/7R",
    "5k2/1ppn4/3pp1Q1/7p/3PbP1B/1P4P1/P4P1P/2R1R1K1",    "6k1/8/p4p2/1p1p1rp1/1Q1N4/PB4B1/P1P2PPP/1R1K3R",
    "3r2k1/3P3p/1p2qr1P/p1p1B1p1/6P1/4QN2/PP5R/R3KB2",   "r1bnq2k/pp2r1p1/3b1nP1/2p1pP1p/P1B1N2Q/2PP4/1P5P/R1B2RK1",
    "k5n1/p3pnpb/Bp2qp2/5Qp1/PRP2P2/4P2P/K7/8",          "1nk5/R1pp2bp/8/PppQP3/3p1n2/1B2P3/6K1/8",
};

// The fields of a placement (rank 8 first), and the same with each figure but the kings taken
// off in turn, so that every line of the position is also seen open.
inline std::vector<std::vector<uint8_t>> RealFieldSets()
{
    std::vector<std::vector<uint8_t>> sets;
    for (const char* placement : REAL_PLACEMENTS) {
        std::vector<uint8_t> fields(64, 0);
        int file = 0, rank = 7;
        for (const char* c = placement; *c; ++c) {
            if (*c == '/')
                file = 0, --rank;
            else if (*c >= '1' && *c <= '8')
                file += *c - '0';
            else
                fields[FieldOf(file++, rank)] = CodeOfLetter(*c);
        }
        sets.push_back(fields);
        for (int s = 0; s < 64; ++s)
            if (fields[s] && (fields[s] & FIGURE_TYPE_MASK) != FIGURE_KING) {
                sets.push_back(fields);
                sets.back()[s] = 0;
            }
    }
    return sets;
}

// The sets as validated boards (the few a taken-off figure makes illegal are left out).
inline std::vector<std::unique_ptr<TChessboard>> MakeRealBoards()
{
    std::vector<std::unique_ptr<TChessboard>> boards;
    for (const auto& fields : RealFieldSets()) {
        auto board = std::make_unique<TChessboard>(false);
        std::copy(fields.begin(), fields.end(), board->m_cFields);
        if (board->TryRecountAndValidate(false))
            boards.push_back(std::move(board));
    }
    return boards;
}

// Random boards (MakeRandomBoards) and, after them, the real ones.
inline std::vector<std::unique_ptr<TChessboard>> MakeRandomAndRealBoards(int count, unsigned seed)
{
    auto boards = MakeRandomBoards(count, seed);
    for (auto& board : MakeRealBoards())
        boards.push_back(std::move(board));
    return boards;
}
