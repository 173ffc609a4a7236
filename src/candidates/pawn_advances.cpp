// Pawn advances of the FindForcedMate lists: the steps and captures of White's pawns on the 6th
// and 7th ranks after which White keeps a threat of the kind against every Black reply.
#include "analysis/analysis_guards.h"
#include "board/board_guards.h"
#include "board/chessboard.h"

#include <cstdlib>

template <uint8_t nKind>
uint8_t TChessboard::AppendWhitePawnAdvancesFFM(uint8_t count, TMove* list)
{
    static_assert(nKind >= 3 && nKind <= 9);
    if (m_shPliesLeft <= 3 || !HasTrialSlot(*this))
        return count;
    const int kf = m_cWhiteKingFile, kr = m_cWhiteKingRank;
    TMove candidates[48];
    int n = 0;
    for (int a = 40; a <= 55; ++a) {
        if (m_cFields[a] != WHITE_PAWN)
            continue;
        const int f = FileOf(a), r = RankOf(a);
        const int df = f - kf, dr = r - kr;
        const bool bOnKingLine = df == 0 || dr == 0 || std::abs(df) == std::abs(dr);
        // A pawn on a line of its king leaves it only along that line, unless nothing pins it.
        auto mayLeave = [&](bool bAlongLine) { return !bOnKingLine || bAlongLine || !IsFieldPinnedToWhiteKing(f, r); };
        int targets[3];
        int t = 0;
        if (m_cFields[a + 8] == 0 && mayLeave(df == 0))
            targets[t++] = a + 8;
        if (f != 0 && m_cFields[a + 7] >= FIGURE_BLACK && mayLeave(dr == -df))
            targets[t++] = a + 7;
        if (f != 7 && m_cFields[a + 9] >= FIGURE_BLACK && mayLeave(dr == df))
            targets[t++] = a + 9;
        for (int k = 0; k < t; ++k) {
            const int to = targets[k];
            if (r == 6) {
                candidates[n++] = TMove{static_cast<uint8_t>(a), static_cast<uint8_t>(to), FIGURE_QUEEN, 0};
                continue;
            }
            // From the 6th rank only toward a free promotion field Black's figures (the king
            // aside) do not cover once the pawn has gone.
            const int promotion = to + 8;
            if (m_cFields[promotion] != 0)
                continue;
            TFieldRestore lifted(*this, static_cast<uint8_t>(a), 0);
            if (!IsFieldAttackedByBlackExceptKing(FileOf(promotion), RankOf(promotion)))
                candidates[n++] = TMove{static_cast<uint8_t>(a), static_cast<uint8_t>(to), 0, 0};
        }
    }
    uint8_t total = count;
    for (int i = 0; i < n; ++i) {
        if (ContainsMove(count, list, candidates[i]))
            continue;
        TChessboard* after = CopyToNextSlot();
        TMove made = candidates[i];
        if (after->MakeWhiteMove(made) && after->CanWhiteThreatAfterEveryReplyFFM<nKind>())
            list[total++] = candidates[i];
    }
    return total;
}

template uint8_t TChessboard::AppendWhitePawnAdvancesFFM<3>(uint8_t, TMove*);
template uint8_t TChessboard::AppendWhitePawnAdvancesFFM<4>(uint8_t, TMove*);
template uint8_t TChessboard::AppendWhitePawnAdvancesFFM<5>(uint8_t, TMove*);
template uint8_t TChessboard::AppendWhitePawnAdvancesFFM<6>(uint8_t, TMove*);
template uint8_t TChessboard::AppendWhitePawnAdvancesFFM<7>(uint8_t, TMove*);
template uint8_t TChessboard::AppendWhitePawnAdvancesFFM<8>(uint8_t, TMove*);
template uint8_t TChessboard::AppendWhitePawnAdvancesFFM<9>(uint8_t, TMove*);
