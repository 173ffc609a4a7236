// The heuristic state of a pass root as it was: the root board, the plain data of its analysis
// context and what the problem keeps of the pass (safe mode, first-move set, sea-snake data,
// relaxation ticks). The selection and the relaxation steps change all of it in many small
// steps; an exception half-way must not leave a half-changed heuristic set behind.
#pragma once

#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "problems/chess_problem.h"

#include <memory>

class TRootHeuristicsGuard {
public:
    enum class EWhen { Always, OnException };

    TRootHeuristicsGuard(TChessboard& board, EWhen when);
    ~TRootHeuristicsGuard();
    TRootHeuristicsGuard(const TRootHeuristicsGuard&) = delete;
    TRootHeuristicsGuard& operator=(const TRootHeuristicsGuard&) = delete;

    // Puts the saved state back when it is due (always, or while an exception leaves the frame
    // that made the guard); at most once. True when it did.
    bool PutBack() noexcept;

private:
    struct TSaved;
    TChessboard& m_Board;
    const EWhen m_When;
    const int m_nExceptions;
    std::unique_ptr<TSaved> m_pSaved;
};
