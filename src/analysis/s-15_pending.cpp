// Board services of other parts of the analysis that the reply-filter tests call; each keeps
// every line open until the real one replaces it.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"

#include <algorithm>
#include <cstdlib>

// STAND-IN: the real test answers from the geometry of the check (flights, captures,
// interpositions, en passant); this one tries White's check replies, so it never calls a check
// unanswerable that White can meet.
bool TChessboard::CanWhiteParryCheck()
{
    if (m_cWhiteKingCheck == -1 || !HasTrialSlot(*this))
        return true;
    TMove replies[MAX_MOVES];
    const uint8_t count = GenerateWhiteCheckReplies(replies);
    for (uint8_t i = 0; i < count; ++i) {
        TChessboard* next = CopyToNextSlot();
        if (next->TryMakeWhiteMove<true>(replies[i]))
            return true;
    }
    return false;
}

// STAND-IN: the real White node of the small queen-against-rook search tries White's moves;
// no win found keeps every line open.
bool TChessboard::CanWhiteWinBlackRookWithin(uint16_t) { return false; }
bool TChessboard::CanWhiteWinBlackRookWithinRecording(uint16_t) { return false; }

// STAND-IN: the real test makes every answer to the check; no claims no loss.
bool TChessboard::DoAllBlackAnswersLoseToMateOrCapture() { return false; }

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

// STAND-IN: the real test judges the black pawns of b5..f6 capturing toward the centre; no
// keeps the back-rank defence from counting.
bool TChessboard::TestBlackPawnCentre() { return false; }

// STAND-IN: the real test finds a white queen in danger; no keeps her material.
bool TChessboard::IsWhiteQueenEndangered(uint8_t*) { return false; }

// STAND-IN: the real count of the check lines of a queen's field; none.
uint8_t TChessboard::CountFiguresOnCheckLine(uint8_t) { return 0; }

// STAND-IN: the real test finds a white rook bearing on the black king's line; none.
bool TChessboard::TestWhiteRooksNearBlackKing() { return false; }

