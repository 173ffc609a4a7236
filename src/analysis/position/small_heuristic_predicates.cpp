// Small predicates of the special heuristics and two board utilities: a field next to the
// figures SH_DONTLETFIGUREUNBLOCK keeps in place, the choice between the two edge heuristics,
// the lone black queen laid open, the root of a line and the colour swap.
#include "analysis/analysis_guards.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"

#include <algorithm>
#include <cstdlib>

namespace {

int Material(const uint8_t* n, int colour)
{
    return 9 * n[COUNT_WHITE_QUEENS + colour] + 5 * n[COUNT_WHITE_ROOKS + colour] +
           3 * (n[COUNT_WHITE_BISHOPS + colour] + n[COUNT_WHITE_KNIGHTS + colour]) + n[COUNT_WHITE_PAWNS + colour];
}

int Pieces(const uint8_t* n, int colour)
{
    return n[COUNT_WHITE_QUEENS + colour] + n[COUNT_WHITE_ROOKS + colour] + n[COUNT_WHITE_BISHOPS + colour] +
           n[COUNT_WHITE_KNIGHTS + colour];
}

} // namespace

bool TChessboard::IsFieldCoveredFromSpecialList(int8_t field) const
{
    if (!m_pAnalysisContext || field < 0 || field >= 64)
        return false;
    const TAnalysisContext& context = *m_pAnalysisContext;
    for (int i = 0; i < std::min<int>(context.m_Heuristics.m_cBlockedFigureCount, 8); ++i) {
        const int listed = context.m_Heuristics.m_cBlockedFigureFields[i];
        if (listed >= 64 || listed == field)
            continue;
        const uint8_t code = m_cFields[listed];
        const int df = std::abs(FileOf(listed) - FileOf(field)), dr = std::abs(RankOf(listed) - RankOf(field));
        if (code & FIGURE_KNIGHT) {
            if (df * dr == 2)
                return true;
        } else if (df <= 1 && dr <= 1 && (code & (df && dr ? FIGURE_BISHOP : FIGURE_ROOK))) {
            return true;
        }
    }
    return false;
}

bool TChessboard::CanAssertBlackKingSurrounded()
{
    const uint8_t* n = m_cFigureCounts;
    const int kf = m_cBlackKingFile, kr = m_cBlackKingRank;
    const bool bOnEdge = (m_shState & STATE_EDGE_DISTANCE) == 0;
    // 1. A key rook along the king's edge line already holds it there.
    if ((m_nSpecialHeuristics & SH_KEYWHITEFIGURE) && bOnEdge && m_pAnalysisContext) {
        const uint8_t key = m_pAnalysisContext->m_Heuristics.m_cKeyWhiteFigureField;
        if (key < 64 && m_cFields[key] == WHITE_ROOK &&
            ((FileOf(key) == kf && (kf == 0 || kf == 7)) || (RankOf(key) == kr && (kr == 0 || kr == 7))))
            return false;
    }
    // 2. Minor support: a queen with a knight or bishop; a lone black rook next to the king spoils it.
    bool bMinorSupport = n[COUNT_WHITE_QUEENS] > 0 && n[COUNT_WHITE_KNIGHTS] + n[COUNT_WHITE_BISHOPS] > 0;
    if (bMinorSupport && Pieces(n, 1) == 1 && n[COUNT_BLACK_ROOKS] == 1) {
        for (int s = 0; s < 64; ++s)
            if (m_cFields[s] == BLACK_ROOK && KingDistance(s, BlackKingField()) == 1)
                bMinorSupport = false;
    }
    // 3. Material already judged at the node counts only with minor support.
    if ((m_shNodeFlags & NODE_FLAG_MATERIAL_JUDGED) && !bMinorSupport)
        return false;
    // 4. Little White material.
    if (Pieces(n, 0) <= 2) {
        if (!bMinorSupport)
            return false;
        if (bOnEdge) {
            bool bInner = false;
            for (int df = -1; df <= 1; ++df)
                for (int dr = -1; dr <= 1; ++dr) {
                    const int f = kf + df, r = kr + dr;
                    if (f >= 1 && f <= 6 && r >= 1 && r <= 6 && !(m_cFields[FieldOf(f, r)] & FIGURE_BLACK))
                        bInner = true;
                }
            if (!bInner)
                return false;
            const int wf = m_cWhiteKingFile, wr = m_cWhiteKingRank;
            if (KingDistance(WhiteKingField(), BlackKingField()) == 2 && n[COUNT_BLACK_QUEENS] > 0) {
                if ((kf == 0 || kf == 7) && (kr == 0 || kr == 7))
                    return false;
                if (std::abs(wf - kf) + std::abs(wr - kr) <= 3 &&
                    ((kf == 0 && wf == 2) || (kf == 7 && wf == 5) || (kr == 0 && wr == 2) || (kr == 7 && wr == 5)))
                    return false;
            }
        }
    }
    // 5. Heavy White material.
    if (n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] >= 2 && Material(n, 1) < Material(n, 0))
        return false;
    if ((kf == 0 || kf == 7) && (kr == 0 || kr == 7) && Pieces(n, 0) >= 4 && DoesWhiteLineFigureCutOffBlackKing())
        return false;
    // 6. At most two flights for the black king.
    return CountBlackKingFlightFieldsFrom(kf, kr) <= 2;
}

bool TChessboard::IsLoneBlackQueenExposedByLastMove()
{
    if (m_cFigureCounts[COUNT_BLACK_QUEENS] != 1 || m_LastMove.m_cFrom >= 64)
        return false;
    for (int s = 0; s < 64; ++s) {
        if (m_cFields[s] != BLACK_QUEEN)
            continue;
        const int from = m_LastMove.m_cFrom;
        if (std::abs(FileOf(s) - FileOf(from)) != std::abs(RankOf(s) - RankOf(from)))
            return false;
        return CanWhiteCaptureOnFieldSafely(FileOf(s), RankOf(s));
    }
    return false;
}

TChessboard* TChessboard::FindRootBoard()
{
    TChessboard* board = this;
    while (board->m_pPrevious)
        board = board->m_pPrevious;
    return board;
}

void TChessboard::SwapColoursAndMirrorRanks()
{
    uint8_t fields[64];
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = m_cFields[s];
        // Clearing the black bit and adding the white one turns black to white and white to black.
        fields[FieldOf(FileOf(s), 7 - RankOf(s))] = code ? static_cast<uint8_t>((code & 0x7F) + FIGURE_WHITE) : 0;
    }
    std::copy(fields, fields + 64, m_cFields);
}
