// Board services the pass drivers and the quicker-mate probes call that are not built yet.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"

// STAND-IN: the real test judges whether the new figure of the pawn move can be won back; no
// claims no safe promotion.
bool TChessboard::IsWhitePawnMoveSafe(uint8_t, uint8_t) { return false; }

// STAND-IN: the real generators list the captures onto the field directly; these filter the
// side's legal moves, which gives the same set.
uint8_t TChessboard::GenerateLegalWhiteCapturesOntoField(uint8_t field, TMove* out)
{
    TMove moves[MAX_MOVES + 32];
    const uint8_t count = GenerateAllWhiteMoves(moves);
    uint8_t kept = 0;
    for (int i = 0; i < count; ++i) {
        if (moves[i].m_cTo != field || !(m_cFields[field] & FIGURE_BLACK))
            continue;
        TChessboard* after = CopyToNextSlot();
        TMove move = moves[i];
        if (after->MakeWhiteMove(move))
            out[kept++] = moves[i];
    }
    return kept;
}

uint8_t TChessboard::GenerateLegalBlackCapturesOntoField(uint8_t field, TMove* out)
{
    TMove moves[MAX_MOVES + 32];
    const uint8_t count = GenerateAllBlackMoves(moves);
    uint8_t kept = 0;
    for (int i = 0; i < count; ++i) {
        if (moves[i].m_cTo != field || !(m_cFields[field] & FIGURE_WHITE))
            continue;
        TChessboard* after = CopyToNextSlot();
        TMove move = moves[i];
        if (after->MakeBlackMove<false>(move) != 0)
            out[kept++] = moves[i];
    }
    return kept;
}



// STAND-IN: the real tests judge queen moves and checks as decisive; none is, so a probe wins
// only by a mate it finds itself.
bool TChessboard::IsWhiteCheckDecisive() { return false; }



// STAND-IN: the real test recognises the queen-against-rook case; no deepens nothing.
bool TChessboard::IsQueenVersusRookDeepeningCase() { return false; }



// STAND-IN: the real tests plan the figure's way over safe fields; no keeps the figure from
// counting as in time.
bool TChessboard::CanWhiteBishopReachFieldInMoves(uint8_t, uint8_t, uint8_t) { return false; }
bool TChessboard::CanWhiteRookReachFieldInMoves(uint8_t, uint8_t, uint8_t) { return false; }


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

// STAND-IN: the real test finds White's cheapest unpinned attacker of the moved figure; no lets
// the figure walk on everywhere.
bool TChessboard::CanWhiteWinFigureMovedTo(int, int, uint8_t, uint8_t) { return false; }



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

