// White promotion threats Black cannot prevent: the per-pawn test of a 7th-rank pawn, the threat
// of the side to move, and promotion after every Black move.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"

#include <cstdlib>

// Decides whether White gets a pawn through by lifting a 7th-rank pawn and asking whether Black
// can take on its target; with the pawn gone, a bishop on d6 behind e7 reaches f8. With Black to
// move, the replies are played on trial boards and the question is put again after each. A
// 6th-rank pawn gets one white trial move, and a bare king and pawns are met by the square rule.
// Without a free trial slot those searches prove nothing. The per-pawn test relies on its callers
// to pass an unblocked white pawn on fields 48 to 55.
bool TChessboard::CanSeventhRankPawnPromote(uint8_t pawn)
{
    const int f = FileOf(pawn);
    if (m_cWhiteKingCheck >= 0) {
        const int checker = m_cWhiteKingCheck;
        if (checker < 56 || checker >= 64 || std::abs(FileOf(checker) - f) != 1)
            return false;
        bool bTaken;
        {
            TFieldRestore lifted(*this, pawn, 0);
            bTaken = CanBlackCaptureOnField(FileOf(checker), 7);
        }
        return !bTaken && IsWhiteMoveAllowedByPin(pawn, static_cast<uint8_t>(checker));
    }
    auto blackTakes = [&](int target) {
        TFieldRestore lifted(*this, pawn, 0);
        return CanBlackCaptureOnField(FileOf(target), 7);
    };
    // A second white pawn beside the target retakes; Black then needs two attackers.
    auto secondPawnHolds = [&](int target, int second) {
        // The range test drops partners beyond the edge: for g7 (54) taking on h8, pawn + 2 is 56,
        // already on the 8th rank.
        if (second < 48 || second >= 56 || std::abs(FileOf(second) - FileOf(target)) != 1 || m_cFields[second] != WHITE_PAWN)
            return false;
        TFieldRestore lifted(*this, pawn, 0);
        if (!CanWhitePawnCaptureOnField(FileOf(target), 7))
            return false;
        TFieldRestore liftedSecond(*this, static_cast<uint8_t>(second), 0);
        uint8_t attackers[32];
        return ListBlackAttackersOfFieldInclKingWithXRay(FileOf(target), 7, attackers) < 2;
    };
    const int ahead = pawn + 8;
    if (!m_cFields[ahead] && !blackTakes(ahead) && IsWhiteMoveAllowedByPin(pawn, static_cast<uint8_t>(ahead)))
        return true;
    if (f > 0 && (m_cFields[pawn + 7] & FIGURE_BLACK)) {
        const int target = pawn + 7;
        if (!blackTakes(target)) {
            if (IsWhiteMoveAllowedByPin(pawn, static_cast<uint8_t>(target)))
                return true;
        } else if (secondPawnHolds(target, pawn - 2)) {
            return true;
        }
    }
    // From h7 the other capture would be 55 + 9 = 64, past the board.
    if (f == 7)
        return false;
    if (m_cFields[pawn + 9] & FIGURE_BLACK) {
        const int target = pawn + 9;
        if (!blackTakes(target))
            return IsWhiteMoveAllowedByPin(pawn, static_cast<uint8_t>(target));
        if (secondPawnHolds(target, pawn + 2))
            return true;
    }
    return false;
}

bool TChessboard::HasWhitePawnPromotionThreat()
{
    if (!m_cFigureCounts[COUNT_WHITE_PAWNS])
        return false;
    if (HasWhitePromotionChance())
        return true;
    return IsWhitePawnOutsideBlackKingSquare();
}

bool TChessboard::HasWhitePromotionChance()
{
    if (!m_cFigureCounts[COUNT_WHITE_PAWNS])
        return false;
    if (IsWhiteToMove()) {
        for (int s = 48; s < 56; ++s)
            if (m_cFields[s] == WHITE_PAWN && CanSeventhRankPawnPromote(static_cast<uint8_t>(s)))
                return true;
        if (m_cWhiteKingCheck >= 0 && HasPromotableWhitePawn())
            return true;
        // A 6th-rank pawn needs two white moves, so it is not tried with one ply left or while
        // White must answer a check.
        for (int s = 40; s < 48 && m_cWhiteKingCheck < 0 && m_shPliesLeft != 1; ++s) {
            if (m_cFields[s] != WHITE_PAWN)
                continue;
            const uint8_t pawn = static_cast<uint8_t>(s);
            const int f = FileOf(s);
            if (m_cBlackKingRank == 7 && std::abs(m_cBlackKingFile - f) == 1) {
                TFieldRestore lifted(*this, pawn, 0);
                uint8_t attacker;
                if (IsFieldAttackedByWhite(f, 6) && IsFieldAttackedByWhite(f, 7) &&
                    IsWhiteMoveAllowedByPin(pawn, static_cast<uint8_t>(s + 8)) &&
                    !FindBlackAttackerOfFieldWithPinFlag(f, 6, &attacker) && !FindBlackAttackerOfFieldWithPinFlag(f, 7, &attacker))
                    return true;
            }
            // Each candidate is a promotion field, and the first step is the field 8 below it.
            // From e6 (44) a black figure on d7 (51) with d8 empty gives 44 + 15 = 59, first step
            // 51.
            int candidates[3];
            int n = 0;
            if (f > 0 && (m_cFields[s + 7] & FIGURE_BLACK) && !m_cFields[s + 15])
                candidates[n++] = s + 15;
            if (f < 7 && (m_cFields[s + 9] & FIGURE_BLACK) && !m_cFields[s + 17])
                candidates[n++] = s + 17;
            if (!m_cFields[s + 8] && !m_cFields[s + 16])
                candidates[n++] = s + 16;
            for (int i = 0; i < n; ++i) {
                const int x = candidates[i];
                if (IsFieldAttackedByBlack(FileOf(x - 8), 6) || !HasTrialSlot(*this))
                    continue;
                TChessboard* next = CopyToNextSlot();
                TMove move{pawn, static_cast<uint8_t>(x - 8), 0, 0};
                // After the first step Black may neither attack nor occupy the promotion field,
                // nor give a check, which would cost White the move needed to promote.
                if (next->MakeWhiteMove(move) && !next->IsFieldAttackedByBlack(FileOf(x), 7) &&
                    !next->CanBlackFigureMoveToField(FileOf(x), 7) && !next->CanBlackGiveCheck())
                    return true;
            }
        }
    } else if (HasTrialSlot(*this)) {
        TMove moves[MAX_MOVES];
        const uint8_t count = GenerateBlackTrialMoves(*this, moves);
        if (TestBlackReplies(*this, moves, count, [](TChessboard& next, const TMove&) { return next.CanWhitePromoteSafely(); }) > 0)
            return true;
    }
    return false;
}

bool TChessboard::IsWhitePawnOutsideBlackKingSquare() const
{
    // The square rule against a bare king and pawns.
    const uint8_t* c = m_cFigureCounts;
    if (c[COUNT_BLACK_QUEENS] || c[COUNT_BLACK_ROOKS] || c[COUNT_BLACK_BISHOPS] || c[COUNT_BLACK_KNIGHTS])
        return false;
    for (int s = 8; s < 56; ++s) {
        if (m_cFields[s] != WHITE_PAWN)
            continue;
        const int f = FileOf(s), r = RankOf(s);
        // From a5 (rank 4) three steps remain, so the king is outside if it is below rank 4 or
        // more than three files away, as on the e-file.
        if (!(m_cBlackKingRank < r || std::abs(m_cBlackKingFile - f) > 7 - r))
            continue;
        bool bFree = true;
        for (int rr = r + 1; rr <= 7 && bFree; ++rr)
            for (int ff = f - 1; ff <= f + 1 && bFree; ++ff)
                bFree = ff < 0 || ff > 7 || !(m_cFields[FieldOf(ff, rr)] & FIGURE_BLACK);
        if (bFree)
            return true;
    }
    return false;
}

// Proves promotion by an unblocked 7th-rank pawn against each reply; which pawn it is may differ
// from reply to reply.
bool TChessboard::CanWhitePromoteAfterEveryBlackMove()
{
    if (!HasTrialSlot(*this))
        return false;
    TMove moves[MAX_MOVES];
    const uint8_t count = GenerateBlackTrialMoves(*this, moves);
    const int made = TestBlackReplies(*this, moves, count, [](TChessboard& next, const TMove&) {
        bool bPromotes = false;
        for (int s = 48; s < 56 && !bPromotes; ++s)
            bPromotes = next.m_cFields[s] == WHITE_PAWN && next.CanSeventhRankPawnPromote(static_cast<uint8_t>(s));
        return bPromotes;
    });
    // A positive result means replies were made and all passed, a negative one that a reply
    // failed. Zero means no legal reply, which counts here only as mate, with the king in check,
    // and not as stalemate.
    return made > 0 || (made == 0 && m_cBlackKingCheck >= 0);
}
