// Stalemate and king-step probes shared by the candidate lists and the candidate evaluation.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/field_sets.h"
#include "board/geometry.h"

bool TChessboard::DoesEveryCaptureOnFieldStalemate(uint8_t field)
{
    if (!HasTrialSlot(*this))
        return true;
    TMove captures[64];
    const uint8_t n = m_bWhiteFigureListsValid ? GenerateWhiteCapturesOnFieldByFigureLists(captures, field)
                                               : GenerateWhiteCapturesOnField(captures, field);
    for (uint8_t i = 0; i < n; ++i) {
        TChessboard* after = CopyToNextSlot();
        TMove m = captures[i];
        // A capture the make-move routine refuses counts neither way.
        if (after->MakeWhiteMove(m) && !after->IsBlackStalemated())
            return false;
    }
    return true;
}

bool TChessboard::CanWhiteKingStepTowardFields(const uint8_t* fields, int8_t count, uint8_t field)
{
    for (int i = 0; i < count; ++i) {
        const int d = KingDistance(fields[i], field);
        if (d < 2)
            return true;
        // The walk's last field is its end: only a field next to it counts there.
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
