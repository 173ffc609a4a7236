// What the promoted-figure rules ask about White's side: can a white slider be unmasked onto
// the black king's last flight, and did White just make a new queen.
#include "heuristics/probes/probes_internal.h"

using namespace probes;

namespace {

// The slider on `slider` aims at the target past exactly one figure, a white one, that can
// step off the line.
bool CanUnmaskFrom(TChessboard& board, int slider, int target)
{
    const uint8_t code = board.m_cFields[slider];
    if (!IsWhiteCode(code) || slider == target)
        return false;
    const int df = FileOf(slider) - FileOf(target), dr = RankOf(slider) - RankOf(target);
    const bool straight = df == 0 || dr == 0;
    const bool diagonal = df == dr || df == -dr;
    if (!((straight && (code & FIGURE_ROOK)) || (diagonal && (code & FIGURE_BISHOP))))
        return false;
    const int sf = Sign(df), sr = Sign(dr);
    int masker = -1;
    for (int f = FileOf(slider) - sf, r = RankOf(slider) - sr; f != FileOf(target) || r != RankOf(target); f -= sf, r -= sr) {
        const int s = FieldOf(f, r);
        if (board.m_cFields[s] == 0)
            continue;
        if (masker >= 0)
            return false;
        masker = s;
    }
    if (masker < 0 || !IsWhiteCode(board.m_cFields[masker]))
        return false;
    return board.CanWhiteFigureLeaveLine(FileOf(masker), RankOf(masker), sf, sr);
}

} // namespace

bool TChessboard::CanWhiteUnmaskLineToField(int8_t target)
{
    if (target < 0 || target >= 64)
        return false;
    if (!m_bWhiteFigureListsValid) {
        for (int s = 0; s < 64; ++s)
            if (CanUnmaskFrom(*this, s, target))
                return true;
        return false;
    }
    const uint8_t* n = m_cFigureCounts;
    if (n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_QUEENS] == 0)
        return false;
    bool bFound = false;
    auto tryListed = [&](uint8_t field) { bFound = bFound || CanUnmaskFrom(*this, field, target); };
    ForEachListedFigure(m_cWhiteBishops, n[COUNT_WHITE_BISHOPS], tryListed);
    ForEachListedFigure(m_cWhiteRooks, n[COUNT_WHITE_ROOKS], tryListed);
    if (n[COUNT_WHITE_QUEENS] > 0)
        ForEachListedFigure(&m_cWhiteQueen, 1, tryListed);
    return bFound;
}

bool TChessboard::WasWhiteQueenPromotedRecently() const
{
    if (m_cFigureCounts[COUNT_WHITE_QUEENS] == 0 || (m_pAnalysisContext && m_pAnalysisContext->m_Heuristics.m_bRootPromotionThreat))
        return false;
    // Boards after White's moves: the previous one, then two plies back each time.
    const TChessboard* afterWhite = m_pPrevious;
    for (int i = 0; i < 3; ++i) {
        if (!afterWhite)
            return false;
        if ((afterWhite->m_LastMove.m_cPromotion & FIGURE_TYPE_MASK) == FIGURE_QUEEN)
            return true;
        if (!afterWhite->m_pPrevious)
            return false;
        afterWhite = afterWhite->m_pPrevious->m_pPrevious;
    }
    return false;
}
