// Board services of other parts of the analysis that the reply-filter tests call; each keeps
// every line open until the real one replaces it.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"

#include <algorithm>
#include <cstdlib>

// STAND-IN: the real routine belongs to the small board utilities; this one rewrites the fields
// the same way (ranks mirrored, colours swapped, a blocked pawn keeps its bit).
void TChessboard::SwapColoursAndMirrorRanks()
{
    uint8_t fields[64];
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = m_cFields[FieldOf(FileOf(s), 7 - RankOf(s))];
        fields[s] = code ? static_cast<uint8_t>((code & 0x7F) + 0x40) : 0;
    }
    std::copy(fields, fields + 64, m_cFields);
}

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

// STAND-IN: the real routine belongs to the candidate evaluation; this one lists the same
// middle fields of a two-step king walk in the same order.
uint8_t GetKingStepFieldsBetween(uint8_t a, uint8_t b, TSmallFieldSet& out)
{
    out.Clear();
    const int fa = FileOf(a), ra = RankOf(a), fb = FileOf(b), rb = RankOf(b);
    const int df = std::abs(fa - fb), dr = std::abs(ra - rb);
    if (std::max(df, dr) != 2)
        return 0;
    auto add = [&](int f, int r) {
        if (f >= 0 && f < 8 && r >= 0 && r < 8)
            out.Add(static_cast<uint8_t>(FieldOf(f, r)));
    };
    const int mf = (fa + fb) / 2, mr = (ra + rb) / 2;
    if (df == 2 && dr == 2) {
        add(mf, mr);
    } else if (df == 2 && dr == 1) {
        add(mf, ra);
        add(mf, rb);
    } else if (df == 2) {
        add(mf, ra + 1);
        add(mf, ra);
        add(mf, ra - 1);
    } else if (df == 1) {
        add(fa, mr);
        add(fb, mr);
    } else {
        add(fa - 1, mr);
        add(fa, mr);
        add(fa + 1, mr);
    }
    return out.m_cCount;
}
