// The position a benchmark measures: a root set up with the given men, White to move, and the
// board after a line of moves made from it.
#pragma once

#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "problems/chess_problem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TBenchLine {
    TChessProblem m_Problem;
    std::unique_ptr<TChessboard> m_pRoot;
    TChessboard* m_pEnd = nullptr; // the board after the line's last move
};

inline uint8_t BenchField(const char* name) { return static_cast<uint8_t>(FieldOf(name[0] - 'a', name[1] - '1')); }

// A root set up with the men ("Kc3", "kd5", ...), White to move, that many plies to go.
inline std::unique_ptr<TChessboard> MakeBenchBoard(const std::vector<std::string>& pieces, uint16_t plies)
{
    auto board = std::make_unique<TChessboard>(true);
    const std::string letters = "KQRBNPkqrbnp";
    const uint8_t codes[] = {WHITE_KING, WHITE_QUEEN, WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT, WHITE_PAWN,
                             BLACK_KING, BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT, BLACK_PAWN};
    for (const std::string& p : pieces)
        board->m_cFields[BenchField(p.c_str() + 1)] = codes[letters.find(p[0])];
    board->m_shPliesLeft = board->m_shPliesAtRoot = plies;
    board->RecountAndValidate(true);
    return board;
}

// Two game positions with many pawns, White to move, nine plies to go.
inline std::vector<std::unique_ptr<TChessboard>> CrowdedBenchBoards()
{
    std::vector<std::unique_ptr<TChessboard>> boards;
    boards.push_back(MakeBenchBoard({"Kg1", "Qd1", "Ra1", "Rf1", "Bc1", "Nf3", "Pa2", "Pb2", "Pc3", "Pd4", "Pe3", "Pf2", "Pg2", "Ph2",
                                     "kg8", "qd8", "ra8", "rf8", "bc8", "nd7", "pa7", "pb6", "pc5", "pd5", "pe6", "pf7", "pg7", "ph7"},
                                    9));
    boards.push_back(MakeBenchBoard({"Kc1", "Qe2", "Rd1", "Bg2", "Nc3", "Pa3", "Pb4", "Pe4", "Pf4", "Pg3", "Ph4", "kb8", "qc7", "rd8",
                                     "be7", "nf6", "pa6", "pb7", "pc6", "pe5", "pf5", "pg6", "ph5"},
                                    9));
    return boards;
}

// The men ("Kc3", "kd5", ...) and the moves ("h1h2 d5e5 ..."); null when a move cannot be made.
// The root gets the special heuristics given.
inline std::unique_ptr<TBenchLine> MakeBenchLine(const std::vector<std::string>& pieces, const std::string& moves, uint16_t plies,
                                                 uint32_t specialHeuristics = 0)
{
    auto line = std::make_unique<TBenchLine>();
    line->m_pRoot = MakeBenchBoard(pieces, plies);
    TChessboard& root = *line->m_pRoot;
    if (specialHeuristics != 0)
        root.m_nSpecialHeuristics = specialHeuristics;
    root.m_pProblem = &line->m_Problem;
    line->m_Problem.m_shSolvePlies = static_cast<int16_t>(plies);
    TChessboard* board = &root;
    for (size_t i = 0; i + 4 <= moves.size(); i += 5) {
        TMove move{BenchField(moves.c_str() + i), BenchField(moves.c_str() + i + 2), 0, 0};
        TChessboard* next = board->CopyToNextSlot();
        const bool bMade = board->IsWhiteToMove() ? next->MakeWhiteMove(move) : next->MakeBlackMove<false>(move) > 0;
        if (!bMade)
            return nullptr;
        board = next;
    }
    line->m_pEnd = board;
    return line;
}
