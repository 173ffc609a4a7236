// The problem's own settings of single heuristics, named in its header: each one switches its
// bit on or off over whatever the selection chose.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/special_heuristic_bits.h"
#include "problems/chess_problem.h"
#include "problems/problem_file.h"

#include <strings.h>

void TChessProblem::ApplyHeaderSpecialHeuristics(TChessboard* board)
{
    if (!board || m_mapHeuristicOptions.empty())
        return;
    constexpr uint32_t KING_BITS = SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED;
    for (const auto& [bit, text] : m_mapHeuristicOptions) {
        if (::strcasecmp(text.c_str(), "OFF") == 0) {
            board->m_nSpecialHeuristics &= ~bit;
            board->m_nHeuristicParams = board->ComputeHeuristicParams();
            continue;
        }
        board->m_nSpecialHeuristics |= bit;
        board->m_nHeuristicParams = board->ComputeHeuristicParams();
        if (bit & KING_BITS) {
            // The three ways of holding the black king exclude one another.
            board->m_nSpecialHeuristics &= ~(KING_BITS & ~bit);
            board->m_nHeuristicParams = board->ComputeHeuristicParams();
        } else if (bit == SH_DONTLETFIGUREUNBLOCK) {
            TSmallFieldSet fields;
            try {
                ParseSetOfFields(fields, text);
            } catch (...) {
                // A list the reader let through but that does not parse names no figure.
                continue;
            }
            uint8_t list[8];
            uint8_t count = 0;
            for (int i = 0; i < fields.m_cCount && count < 8; ++i) {
                uint8_t field = fields.m_cFields[i];
                if (m_bMirrorPass)
                    field = static_cast<uint8_t>(field - 2 * FileOf(field) + 7);
                list[count++] = field;
            }
            // On the first pass only; the later passes keep the list the relaxation left.
            board->SetBlockedFigures(count, list);
        }
    }
    board->m_nHeuristicParams = board->ComputeHeuristicParams();
}
