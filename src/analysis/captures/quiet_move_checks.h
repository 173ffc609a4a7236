// DoesWhiteMoveGiveCheck for the quiet moves of one board, from what the black king's rays show
// once: the material probes ask it for most White moves of a node.
#pragma once

#include "board/chessboard.h"
#include "board/figures.h"
#include "board/move_direction.h"
#include "board/tables.h"

#include <cstdint>
#include <cstdlib>

// The routine's answer for a move onto an empty field, its walks done once for the board: the
// open runs of the king's rays (a line figure checks from there: the routine does not lift the
// mover, nor does this) and the white figures that stand first on a ray with a white line figure
// of its kind next behind (a step off that ray uncovers it). Castling and codes the rays do not
// cover go to the routine. The board must stay as it was given while its moves are asked.
class TQuietMoveChecks {
public:
    explicit TQuietMoveChecks(const TChessboard& board) : m_nKing(board.BlackKingField())
    {
        if (static_cast<unsigned>(m_nKing) >= 64)
            return;
        for (int d = 0; d < 8; ++d) {
            const bool bDiagonal = IsDiagonalDirection(d);
            uint64_t& run = bDiagonal ? m_nDiagonalRuns : m_nStraightRuns;
            int s = m_nKing, n = RAY_LENGTH[m_nKing][d];
            for (; n > 0; --n) {
                s += DIRECTION_OFFSET[d];
                if (board.m_cFields[s])
                    break;
                run |= uint64_t{1} << s;
            }
            if (n == 0 || !(board.m_cFields[s] & FIGURE_WHITE))
                continue;
            const int first = s;
            while (--n > 0) {
                s += DIRECTION_OFFSET[d];
                if (const uint8_t code = board.m_cFields[s]) {
                    if ((code & FIGURE_WHITE) && (code & (bDiagonal ? FIGURE_BISHOP : FIGURE_ROOK)))
                        m_nUncovering |= uint64_t{1} << first;
                    break;
                }
            }
        }
    }

    // As board.DoesWhiteMoveGiveCheck(move) for a move of this board whose target is empty.
    bool GivesCheck(TChessboard& board, const TMove& move) const
    {
        const int from = move.m_cFrom, to = move.m_cTo;
        if (static_cast<unsigned>(m_nKing) >= 64 || ((from | to) & ~63) != 0)
            return board.DoesWhiteMoveGiveCheck(move);
        const uint8_t code = board.m_cFields[from];
        switch (code) {
        case WHITE_KING:
            if (std::abs(FileOf(to) - FileOf(from)) >= 2)
                return board.DoesWhiteMoveGiveCheck(move);
            break;
        case WHITE_BISHOP:
        case WHITE_ROOK:
        case WHITE_QUEEN: {
            const uint64_t runs = ((code & FIGURE_BISHOP) ? m_nDiagonalRuns : 0) | ((code & FIGURE_ROOK) ? m_nStraightRuns : 0);
            if ((runs >> to) & 1)
                return true;
            if (code == WHITE_QUEEN)
                return false;
            break;
        }
        case WHITE_KNIGHT:
            if ((KNIGHT_JUMP_FIELDS[m_nKing] >> to) & 1)
                return true;
            break;
        default: return board.DoesWhiteMoveGiveCheck(move);
        }
        if (!((m_nUncovering >> from) & 1))
            return false;
        const int d = DirectionBetweenOnBoard(m_nKing, from);
        return !IsMoveAlongDirection(move, DIRECTION_FILE_STEP[d], DIRECTION_RANK_STEP[d]);
    }

private:
    int m_nKing;
    uint64_t m_nStraightRuns = 0, m_nDiagonalRuns = 0; // the empty fields of the king's rays
    uint64_t m_nUncovering = 0;                         // white figures a step off their ray uncovers
};
