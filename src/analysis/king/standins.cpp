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

// STAND-IN: the real counts tell how many neighbour fields White controls; 0 lets no black
// figure look tied down.
uint8_t TChessboard::CountWhiteControlledBlackKingNeighbourFields(uint8_t) { return 0; }
uint8_t TChessboard::CountWhiteControlledOrthogonalNeighbourFields(uint8_t) { return 0; }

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

// STAND-IN: the real test belongs to the attacker family; this one follows its description:
// 2 on the black king's rank or file, 1 when a rook there reaches a field within one of the
// king along a free file or rank, else 0.
uint8_t TChessboard::GetRookBearingOnBlackKingZone(uint8_t field) const
{
    const int rf = FileOf(field), rr = RankOf(field), kf = m_cBlackKingFile, kr = m_cBlackKingRank;
    if (rf == kf || rr == kr)
        return 2;
    // Along the rook's file toward the king's rank, and along its rank toward the king's file.
    auto reaches = [&](int line, int kingLine, int pos, int kingPos, bool bFile) {
        if (std::abs(line - kingLine) > 1)
            return false;
        const int step = kingPos > pos ? 1 : -1;
        for (int p = pos + step;; p += step) {
            if (std::abs(p - kingPos) <= 1)
                return true;
            if (m_cFields[bFile ? FieldOf(line, p) : FieldOf(p, line)])
                return false;
        }
    };
    return reaches(rf, kf, rr, kr, true) || reaches(rr, kr, rf, kf, false) ? 1 : 0;
}

// STAND-IN: the real test finds a white rook bearing on the black king's line; none.
bool TChessboard::TestWhiteRooksNearBlackKing() { return false; }
