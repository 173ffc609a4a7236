// The bytes a make-move routine leaves on a board (the pointers into the line aside, the run's
// link kept) and the repetition entry of its plies: two routines that must agree leave equal
// records.
#pragma once

#include "board/analysis_context.h"
#include "board/chessboard.h"

#include <cstdint>
#include <vector>

inline std::vector<uint8_t> BoardRecord(const TChessboard& b)
{
    std::vector<uint8_t> bytes;
    auto add = [&bytes](const auto& value) {
        const auto* p = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), p, p + sizeof(value));
    };
    add(b.m_cFields);
    add(b.m_cBlockedFigures);
    add(b.m_LastMove);
    add(b.m_shPliesLeft);
    add(b.m_nSpecialHeuristics);
    add(b.m_nHeuristicParams);
    add(b.m_shNodeFlags);
    add(b.m_shState);
    add(b.m_cCaptures);
    add(b.m_cWhiteKingFile);
    add(b.m_cWhiteKingRank);
    add(b.m_cBlackKingFile);
    add(b.m_cBlackKingRank);
    add(b.m_cWhiteKingCheck);
    add(b.m_cBlackKingCheck);
    add(b.m_cFigureCounts);
    add(b.m_cWhiteRooks);
    add(b.m_cWhiteBishops);
    add(b.m_cWhiteKnights);
    add(b.m_cWhiteQueen);
    add(b.m_bWhiteFigureListsValid);
    add(b.m_shReversiblePlies);
    add(b.m_pReversibleLink);
    add(b.m_pAnalysisContext->m_Pass.m_shRepetitionPlies[b.m_shPliesLeft]);
    return bytes;
}

// The record with the routine's answer and the move it wrote into.
inline std::vector<uint8_t> MoveRecord(const TChessboard& b, const TMove& move, int result)
{
    std::vector<uint8_t> bytes = BoardRecord(b);
    const auto* p = reinterpret_cast<const uint8_t*>(&move);
    bytes.insert(bytes.end(), p, p + sizeof(move));
    bytes.push_back(static_cast<uint8_t>(result));
    return bytes;
}
