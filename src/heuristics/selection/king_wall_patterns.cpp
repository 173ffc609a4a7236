// Patterns of the black king's own men around it: a wall of black men, the lone queen against
// a king held by its own pawns, and the mate that a black pawn's promotion would only delay.
#include "board/analysis_context.h"
#include "board/geometry.h"
#include "board/search_results.h"
#include "heuristics/selection/selection.h"

#include <cstdlib>

bool TChessboard::IsBlackKingWalledByOwnMen()
{
    const uint8_t* n = m_cFigureCounts;
    if (n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS] + n[COUNT_BLACK_PAWNS] <= 8)
        return false;
    int occupied = 0, innerOccupied = 0, blackMen = 0, outerBlack = 0, heldInner = 0;
    int up = 0, down = 0, right = 0, left = 0;
    for (int df = -2; df <= 2; ++df)
        for (int dr = -2; dr <= 2; ++dr) {
            const int f = m_cBlackKingFile + df, r = m_cBlackKingRank + dr;
            if ((df == 0 && dr == 0) || !IsOnBoard(f, r))
                continue;
            const uint8_t code = m_cFields[FieldOf(f, r)];
            if (!code)
                continue;
            const bool bInner = std::abs(df) <= 1 && std::abs(dr) <= 1;
            ++occupied;
            innerOccupied += bInner;
            if (!(code & FIGURE_BLACK))
                continue;
            ++blackMen;
            bool bSide = !bInner;
            if (bInner) {
                uint8_t white[32], black[32];
                const uint8_t attackers = ListWhiteAttackersWithPinFlags(f, r, white);
                bSide = attackers <= 1 || ListBlackAttackersOfFieldInclKingWithXRayAndPinFlags(f, r, black) >= attackers;
                heldInner += bSide;
            } else {
                ++outerBlack;
            }
            if (bSide) {
                up += dr > 0;
                down += dr < 0;
                right += df > 0;
                left += df < 0;
            }
        }
    const int sides = (up > 0) + (down > 0) + (right > 0) + (left > 0);
    if (heldInner > 1 && outerBlack > 1 && sides >= 3)
        return true;
    return occupied > 6 && blackMen > 2 && innerOccupied > 1;
}

uint8_t TChessboard::MatchQueenAndBlockedPawnsPattern()
{
    const uint8_t* n = m_cFigureCounts;
    if (n[COUNT_WHITE_QUEENS] != 1 || n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] != 0 || n[COUNT_WHITE_PAWNS] == 0)
        return 0;
    if (CountBlackPawnsNearBlackKing(0) != 3 || BlackKingEdgeDistance(*this) != 1)
        return 0;
    const int kf = m_cBlackKingFile, kr = m_cBlackKingRank;
    if (kr < 3 || !IsWhitePawnFigure(m_cFields[FieldOf(kf, kr - 2)]) || !IsBlackPawnFigure(m_cFields[FieldOf(kf, kr - 1)]) ||
        m_cFields[FieldOf(kf - 1, kr - 1)] || m_cFields[FieldOf(kf + 1, kr - 1)])
        return 0;
    if (m_cWhiteKingRank != 0 || !IsBlackPawnFigure(m_cFields[FieldOf(m_cWhiteKingFile, 1)]) ||
        !IsFieldAttackedByBlackExceptKing(m_cWhiteKingFile, 1) || CanBlackFigureMoveAfterWhitePass())
        return 0;
    // The race is the pawn's walk to the last rank, which a blocked pawn cannot make.
    for (int s = 8; s < 56; ++s)
        if (m_cFields[s] == WHITE_PAWN && CanWhitePawnPromoteInTime(static_cast<uint8_t>(s)))
            return 0;
    return kr == 3 ? 255 : 1;
}

int8_t TChessboard::FindMateWithoutPromotingBlackPawn()
{
    if (m_shPliesLeft <= 13)
        return RESULT_NO_MATE;
    int pawn = -1;
    // A blocked pawn is a pawn all the same: only its straight step is stopped.
    for (int s = 0; s < 64 && pawn < 0; ++s)
        if (IsBlackPawnFigure(m_cFields[s]))
            pawn = s;
    if (pawn < 0 || RankOf(pawn) != 1 || KingDistance(pawn, BlackKingField()) <= 2)
        return RESULT_NO_MATE;
    for (int s = pawn + 1; s < 16; ++s)
        if (IsBlackPawnFigure(m_cFields[s]))
            return RESULT_NO_MATE;
    // The pawn taken off on the board itself; the record is put back whole afterwards (a plain
    // copy: it shares the context and frees nothing).
    TChessboard saved;
    saved = *this;
    m_cFields[pawn] = 0;
    int8_t result = RESULT_NO_MATE;
    if (TryRecountAndValidate(false) && m_cBlackKingCheck == -1)
        result = FindMateNearLeaves(this) ? RESULT_MATE : RESULT_NO_MATE;
    *this = saved;
    return result;
}
