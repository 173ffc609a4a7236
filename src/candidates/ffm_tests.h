// Helpers the FindForcedMate candidate appenders share: the threat test of a kind, the black
// king's flights with the king lifted, and the quiet squeeze.
#pragma once

#include "analysis/analysis_guards.h"
#include "board/chessboard.h"

#include <cstdint>

// The threat test of a FindForcedMate kind on the board after a White move.
template <uint8_t nKind>
bool PassesThreatTestFFM(TChessboard& after)
{
    static_assert(nKind >= 3 && nKind <= 9);
    if constexpr (nKind == 3)
        return after.ThreatensMateInOne();
    else if constexpr (nKind == 5)
        return after.ThreatensMateInTwo();
    else
        return after.ThreatensMateFFM<nKind>();
}

// The deeper test of a kind after a capture White keeps: two kinds stronger, at most kind 8.
constexpr uint8_t DeeperThreatKindFFM(uint8_t kind) { return kind + 2 > 8 ? 8 : static_cast<uint8_t>(kind + 2); }

// The black king's flight fields counted with the king off its field, so that a line through
// its field covers the field behind it.
inline uint8_t CountLiftedBlackKingFlights(const TChessboard& board)
{
    return board.CountBlackKingFlightFieldsFrom(board.m_cBlackKingFile, board.m_cBlackKingRank);
}

// Material by the figure counts: queen 9, rook 5, bishop and knight 3, pawn 1.
inline int CountMaterialFFM(const TChessboard& board, bool bWhite)
{
    const uint8_t* n = board.m_cFigureCounts;
    const int o = bWhite ? 0 : 1;
    return 9 * n[COUNT_WHITE_QUEENS + o] + 5 * n[COUNT_WHITE_ROOKS + o] +
           3 * (n[COUNT_WHITE_BISHOPS + o] + n[COUNT_WHITE_KNIGHTS + o]) + n[COUNT_WHITE_PAWNS + o];
}

// The quiet squeeze after the White move (node -> after): enough plies, White ahead in
// material, the black king without a flight (or with one after taking an officer, or a pawn
// whose capturer alone guards a black promotion), nothing of White's en prise, and Black with
// a safe move exactly when the king keeps its flight.
bool IsQuietSqueezeFFM(const TChessboard& node, TChessboard& after, const TMove& move);
