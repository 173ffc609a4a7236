// The king-surroundings and king-route routines not built yet, each in its least sound form: it
// never claims a mate and never cuts a line until the real routine replaces it here.
#include "analysis/analysis_guards.h"
#include "analysis/sea_snake/king_region.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/sea_snake_records.h"
#include "board/tables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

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

