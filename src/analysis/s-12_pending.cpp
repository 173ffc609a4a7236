// Board services the pass drivers and the quicker-mate probes call that are not built yet.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"

// STAND-IN: the real tests judge queen moves and checks as decisive; none is, so a probe wins
// only by a mate it finds itself.
bool TChessboard::IsWhiteCheckDecisive() { return false; }

// STAND-IN: the real test recognises the queen-against-rook case; no deepens nothing.
bool TChessboard::IsQueenVersusRookDeepeningCase() { return false; }

// STAND-IN: the real test of the king-route services; the rule it states, read literally.
bool TChessboard::CanWhiteKingStepTowardFields(const uint8_t* fields, uint8_t count, uint8_t field)
{
    for (int i = 0; i < count; ++i) {
        const int d = KingDistance(fields[i], field);
        if (d < 2)
            return true;
        if (d == 2 && i != count - 1) {
            TSmallFieldSet middle;
            GetKingStepFieldsBetween(fields[i], field, middle);
            for (int k = 0; k < middle.m_cCount; ++k) {
                const uint8_t m = middle.m_cFields[k];
                if (!(m_cFields[m] & FIGURE_WHITE) && !IsFieldAttackedByBlack(FileOf(m), RankOf(m)))
                    return true;
            }
        }
    }
    return false;
}

// STAND-IN: the move-ordering helper; the same rule: the black king's moves to fields next to
// the field are dropped.
uint8_t RemoveMovesToFieldsNextTo(const TChessboard& board, uint8_t count, TMove* moves, uint8_t field)
{
    uint8_t kept = 0;
    for (int i = 0; i < count; ++i)
        if (!(board.m_cFields[moves[i].m_cFrom] == BLACK_KING && KingDistance(moves[i].m_cTo, field) <= 1))
            moves[kept++] = moves[i];
    return kept;
}

