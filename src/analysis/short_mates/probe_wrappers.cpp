// Thin layers before the recursive win probes: iterative deepening, probes after one given
// Black move, and a safe check among the context's preset White moves.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"

// Tries the depths in rising order, so the result is the smallest depth from 1 to 7 at which
// ProbeMovesRecursivelyA succeeds. A result of 0 means no success or a negative
// m_cZugzwangQueenField, and out then keeps its old value. An analysis context must be attached,
// as it is read at once.
uint8_t TChessboard::DeepenProbeMovesA(TMove& out)
{
    if (m_pAnalysisContext->m_Control.m_cZugzwangQueenField < 0)
        return 0;
    for (uint16_t depth = 1; depth <= 7; ++depth)
        if (ProbeMovesRecursivelyA(depth)) {
            // The probe hands its move over through the shared context, so it is copied out before
            // another probe runs there.
            out = m_pAnalysisContext->m_Control.m_ProbeFoundMove;
            return static_cast<uint8_t>(depth);
        }
    return 0;
}

uint8_t TChessboard::DeepenProbeMovesA2(TMove& out)
{
    if (m_pAnalysisContext->m_Control.m_cZugzwangQueenField < 0)
        return 0;
    for (uint16_t depth = 1; depth <= 7; ++depth)
        if (ProbeMovesRecursivelyATracked(depth)) {
            out = m_pAnalysisContext->m_Control.m_ProbeFoundMove;
            return static_cast<uint8_t>(depth);
        }
    return 0;
}

uint8_t TChessboard::DeepenProbeMovesA3(TMove& out)
{
    if (m_pAnalysisContext->m_Control.m_cZugzwangQueenField < 0)
        return 0;
    // Depths 1 to 3 use the plain probe; the extended one runs at depth 4 alone, after the three
    // cheaper depths have failed.
    for (uint16_t depth = 1; depth <= 4; ++depth)
        if (depth < 4 ? ProbeMovesRecursivelyA(depth) : ProbeMovesRecursivelyAWithExtension(depth)) {
            out = m_pAnalysisContext->m_Control.m_ProbeFoundMove;
            return static_cast<uint8_t>(depth);
        }
    return 0;
}

bool TChessboard::CanWhiteGiveSafeCheckAfterBlackMove(uint8_t field, const TMove& blackMove)
{
    if (field >= 64 || !m_pAnalysisContext || m_shPliesLeft == 0 || m_shPliesLeft >= POSITION_STACK_SLOTS)
        return false;
    TChessboard* after = CopyToNextSlot();
    TMove move = blackMove;
    after->MakeBlackMove<true>(move);
    // Black's move may have captured on the field, so it must still hold a White figure before
    // that figure's checks are asked about.
    return (after->m_cFields[field] & FIGURE_WHITE) && after->CanWhiteFigureGiveSafeCheck(field);
}

bool TChessboard::ProbeMovesAfterBlackMove(const TMove& blackMove)
{
    if (!m_pAnalysisContext || m_shPliesLeft == 0 || m_shPliesLeft >= POSITION_STACK_SLOTS)
        return false;
    TChessboard* after = CopyToNextSlot();
    TMove move = blackMove;
    after->MakeBlackMove<true>(move);
    return after->ProbeMovesRecursivelyB2(3);
}

bool TChessboard::HasSafeCheckInPresetMoves()
{
    TAnalysisContext& c = *m_pAnalysisContext;
    if (m_shPliesLeft == 0 || m_shPliesLeft >= POSITION_STACK_SLOTS)
        return false;
    if (!IsWhiteToMove()) {
        // A side in check cannot pass, so the preset moves are not tried from here.
        if (m_cBlackKingCheck != -1)
            return false;
        TChessboard* passed = CopyToNextSlot();
        return passed->MakeBlackPass() && passed->HasSafeCheckInPresetMoves();
    }
    for (int i = 0; i < c.m_Control.m_cPresetMoveCount && c.m_Control.m_pPresetMoves; ++i) {
        const TMove preset = c.m_Control.m_pPresetMoves[i];
        if (preset.m_cFrom >= 64 || preset.m_cTo >= 64)
            continue;
        // A king cannot give check himself, so his single step matters only when it opens a line
        // for another figure. The distance of 1 leaves castling to the normal test below.
        if (m_cFields[preset.m_cFrom] == WHITE_KING && KingDistance(preset.m_cFrom, preset.m_cTo) == 1 &&
            !DoesWhiteKingStepUncoverLine(*this, preset))
            continue;
        TChessboard* after = CopyToNextSlot();
        TMove move = preset;
        if (!after->MakeWhiteMove(move) || after->m_cBlackKingCheck == -1)
            continue;
        const uint8_t to = preset.m_cTo;
        const int bk = after->BlackKingField();
        if (after->m_cBlackKingCheck == to) {
            const bool bKingCannotTake = KingDistance(to, bk) > 1 || after->IsFieldAttackedByWhite(FileOf(to), RankOf(to));
            uint8_t capturer;
            if (bKingCannotTake && !after->FindBlackAttackerOfField(FileOf(to), RankOf(to), &capturer))
                return true;
        } else {
            // The check comes from a figure other than the moved one, or from more than one. The
            // moved figure is then at risk only from the king beside it, because another capturer
            // would leave the check standing.
            if (KingDistance(to, bk) > 1)
                return true;
            // A king who captures leaves his field, so White lines running through it must count
            // as cover for the moved figure.
            TFieldRestore lifted(*after, static_cast<uint8_t>(bk), 0);
            if (after->IsFieldAttackedByWhiteByScan(FileOf(to), RankOf(to)))
                return true;
        }
    }
    return false;
}
