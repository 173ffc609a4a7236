// Captures onto one field: the legal captures of either side, whether a White pawn move keeps its
// new figure, and whether White wins a figure that has just moved.
#include "analysis/analysis_guards.h"
#include "board/attacker_scan.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "board/tables.h"

namespace {

constexpr int FIGURE_LIST_SIZE = 32;

bool IsPawnCode(uint8_t code) { return (code & FIGURE_TYPE_MASK) == FIGURE_PAWN; }

// The figures of one side that take on the field and leave their own king unattacked. The field
// bytes are changed in place for each trial and put back; a promoting capture is listed once.
template <bool bWhite>
uint8_t CollectCapturesOnto(TChessboard& board, uint8_t field, TMove* out)
{
    constexpr uint8_t own = bWhite ? FIGURE_WHITE : FIGURE_BLACK;
    uint8_t kept = 0;
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = board.m_cFields[s];
        if (!(code & own))
            continue;
        TMove moves[FIGURE_LIST_SIZE];
        const uint8_t count = bWhite ? board.GenerateWhiteFigureMoves(static_cast<uint8_t>(s), moves)
                                     : board.GenerateBlackFigureMoves(static_cast<uint8_t>(s), moves);
        for (int i = 0; i < count; ++i) {
            if (moves[i].m_cTo != field)
                continue;
            const bool bKing = (code & FIGURE_TYPE_MASK) == FIGURE_KING;
            const int king = bKing ? field : bWhite ? board.WhiteKingField() : board.BlackKingField();
            bool bLegal;
            {
                TFieldRestore vacated(board, static_cast<uint8_t>(s), 0);
                TFieldRestore taken(board, field, code);
                bLegal = bWhite ? !board.IsFieldAttackedByBlack(FileOf(king), RankOf(king))
                                : !board.IsFieldAttackedByWhiteByScan(FileOf(king), RankOf(king));
            }
            if (bLegal) {
                TMove capture{static_cast<uint8_t>(s), field, 0, 0};
                if (IsPawnCode(code) && moves[i].m_cPromotion != 0)
                    capture.m_cPromotion = FIGURE_KNIGHT;
                out[kept++] = capture;
            }
            break;
        }
    }
    return kept;
}

} // namespace

uint8_t TChessboard::GenerateLegalWhiteCapturesOntoField(uint8_t field, TMove* out)
{
    if (field >= 64 || !(m_cFields[field] & FIGURE_BLACK) || m_cFields[field] == BLACK_KING)
        return 0;
    // A single check from another field is not met by a capture here. Under double check the
    // king may still take one checker, which the trial below decides.
    if (m_cWhiteKingCheck >= 0 && m_cWhiteKingCheck < 64 && m_cWhiteKingCheck != field)
        return 0;
    return CollectCapturesOnto<true>(*this, field, out);
}

uint8_t TChessboard::GenerateLegalBlackCapturesOntoField(uint8_t field, TMove* out)
{
    if (field >= 64 || !(m_cFields[field] & FIGURE_WHITE) || m_cFields[field] == WHITE_KING)
        return 0;
    if (m_cBlackKingCheck >= 0 && m_cBlackKingCheck < 64 && m_cBlackKingCheck != field)
        return 0;
    return CollectCapturesOnto<false>(*this, field, out);
}

bool TChessboard::IsWhitePawnMoveSafe(int8_t fromFile, int8_t fromRank, int8_t toFile, int8_t toRank)
{
    if (!IsOnBoard(fromFile, fromRank) || !IsOnBoard(toFile, toRank))
        return false;
    const uint8_t from = static_cast<uint8_t>(FieldOf(fromFile, fromRank));
    const uint8_t to = static_cast<uint8_t>(FieldOf(toFile, toRank));
    const uint8_t code = m_cFields[from];
    if (!IsPawnCode(code) || !(code & FIGURE_WHITE))
        return false;
    const uint8_t target = m_cFields[to];
    const int df = toFile - fromFile, dr = toRank - fromRank;
    bool bMove;
    if (df == 0)
        bMove = !(code & FIGURE_BLOCKED) && target == 0 &&
                (dr == 1 || (dr == 2 && fromRank == 1 && m_cFields[from + 8] == 0));
    else
        bMove = (df == 1 || df == -1) && dr == 1 && (target & FIGURE_BLACK) && target != BLACK_KING;
    if (!bMove)
        return false;
    TFieldRestore vacated(*this, from, 0);
    TFieldRestore moved(*this, to, code);
    // Check and pins: the White king may not stand attacked after the move.
    if (IsFieldAttackedByBlack(m_cWhiteKingFile, m_cWhiteKingRank))
        return false;
    if (IsFieldAttackedByBlackExceptKing(toFile, toRank))
        return false;
    return KingDistance(to, BlackKingField()) > 1 || IsFieldAttackedByWhiteByScan(toFile, toRank);
}

bool TChessboard::CanWhiteWinFigureMovedTo(int file, int rank, uint8_t from, uint8_t to)
{
    if (!IsOnBoard(file, rank) || from >= 64 || to >= 64)
        return false;
    TPositionRestore restore(*this);
    if (from != to) {
        const uint8_t code = m_cFields[from];
        if (m_cFields[to])
            LiftFigure(to);
        LiftFigure(from);
        if (code)
            PlaceFigure(to, code);
        m_bWhiteFigureListsValid = 0;
    }
    const uint8_t victim = m_cFields[FieldOf(file, rank)];
    if (!(victim & FIGURE_BLACK) || victim == BLACK_KING)
        return false;
    uint8_t attackers[64];
    const uint8_t count = ListWhiteAttackersWithPinFlags(file, rank, attackers);
    const bool bRooksOnly = (m_nSpecialHeuristics & SH_SWEEPINGWHITEROOK) != 0;
    int cheapest = -1;
    for (int i = 0; i < count; ++i) {
        if (attackers[i] >= 64)
            continue; // pinned, or behind another White figure
        const uint8_t code = m_cFields[attackers[i]];
        if (bRooksOnly && code != WHITE_ROOK)
            continue;
        if (cheapest < 0 || FigureValue(code) < FigureValue(m_cFields[cheapest]))
            cheapest = attackers[i];
    }
    if (cheapest < 0)
        return false;
    return FigureValue(m_cFields[cheapest]) < FigureValue(victim) || !IsFieldAttackedByBlack(file, rank);
}
