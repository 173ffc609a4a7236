// White figures pinned to their king, and whether White can take back a black figure that has
// just given check or taken a pinned white figure: asked by the heuristic filters and the
// candidate evaluation. The board is left as it was found.
#include "analysis/analysis_guards.h"
#include "board/geometry.h"

#include <algorithm>

void TChessboard::CollectPinnedWhiteFigures(TSmallFieldSet& out) const
{
    // Rooks, then bishops, then knights; the queen is never collected.
    static constexpr struct {
        uint8_t m_cCode;
        int m_nCountIndex;
    } KINDS[] = {{WHITE_ROOK, COUNT_WHITE_ROOKS}, {WHITE_BISHOP, COUNT_WHITE_BISHOPS}, {WHITE_KNIGHT, COUNT_WHITE_KNIGHTS}};
    auto addWhenPinned = [&](uint8_t field) {
        if (field < 64 && IsWhiteFigurePinnedOnLine(FileOf(field), RankOf(field)))
            out.Add(field);
    };
    for (const auto& kind : KINDS) {
        if (m_bWhiteFigureListsValid) {
            const uint8_t* list = kind.m_cCode == WHITE_ROOK ? m_cWhiteRooks : kind.m_cCode == WHITE_BISHOP ? m_cWhiteBishops : m_cWhiteKnights;
            // Valid lists hold at most two figures of a kind; entries beyond the count mean nothing.
            const int listed = std::min<int>(m_cFigureCounts[kind.m_nCountIndex], 2);
            for (int i = 0; i < listed; ++i)
                addWhenPinned(list[i]);
        } else {
            for (uint8_t field = 0; field < 64; ++field)
                if (m_cFields[field] == kind.m_cCode)
                    addWhenPinned(field);
        }
    }
}

bool TChessboard::CanWhiteCaptureCheckingFigure()
{
    const int checker = m_cWhiteKingCheck;
    // Only a single check by the figure that has just moved.
    if (checker < 0 || checker >= 64 || checker != m_LastMove.m_cTo)
        return false;
    const int file = FileOf(checker), rank = RankOf(checker);
    const uint8_t king = static_cast<uint8_t>(WhiteKingField());
    if (KingDistance(checker, king) == 1) {
        // With the king lifted, Black's guard of the field is seen through its old field too.
        TFieldRestore lifted(*this, king, 0);
        if (!IsFieldAttackedByBlack(file, rank))
            return true;
    }
    uint8_t attacker;
    return FindWhiteAttackerOfField(file, rank, &attacker);
}

bool TChessboard::CheckCaptureOfPinnedWhiteFigure()
{
    if (m_pAnalysisContext && m_pAnalysisContext->m_Control.m_bDontLetPromotedMoveStrict)
        return true;
    const TChessboard* before = m_pPrevious;
    const uint8_t field = m_LastMove.m_cTo;
    // Nothing white was taken, or the taken figure was free: nothing to judge.
    if (!before || field >= 64 || !(before->m_cFields[field] & FIGURE_WHITE) ||
        !before->IsWhiteFigurePinnedOnLine(FileOf(field), RankOf(field)))
        return true;
    uint8_t attackers[32];
    const uint8_t count = ListWhiteAttackersWithPinFlags(FileOf(field), RankOf(field), attackers);
    if (count == 0)
        return true;
    if (count >= 2 || (attackers[0] & 63) != WhiteKingField())
        return false;
    // The white king alone can retake, unless Black covers the field.
    return IsFieldAttackedByBlack(FileOf(field), RankOf(field));
}
