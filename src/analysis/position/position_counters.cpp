// Small read-only position questions: a field free of Black between two fields, rook lines, a
// black figure en prise, stuck black figures round the king, the wrong-coloured bishop, White's
// small material and the queen-versus-rook pattern.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"

#include <cstdlib>

namespace {

bool IsNextTo(int a, int b) { return KingDistance(a, b) == 1; }

// The walk of the rook lines: each field reached (the empty ones and the first occupied one)
// adds one when it holds no figure of the own colour and one when it is next to the black king.
uint16_t ScoreRookRays(const TChessboard& board, int file, int rank, uint8_t ownColour)
{
    static constexpr int8_t STEPS[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    const int bk = board.BlackKingField();
    uint16_t rating = 0;
    for (const auto& step : STEPS)
        for (int f = file + step[0], r = rank + step[1]; f >= 0 && f <= 7 && r >= 0 && r <= 7; f += step[0], r += step[1]) {
            const uint8_t field = FieldOf(f, r);
            const uint8_t code = board.m_cFields[field];
            rating += !(code & ownColour);
            rating += IsNextTo(field, bk);
            if (code)
                break;
        }
    return rating;
}

void ClippedRange(int a, int b, int& low, int& high)
{
    low = a < b ? a : b;
    high = a < b ? b : a;
    if (low == high) {
        low = low > 0 ? low - 1 : 0;
        high = high < 7 ? high + 1 : 7;
    }
}

} // namespace

uint8_t TChessboard::FindFieldNotAttackedByBlackBetween(uint8_t a, uint8_t b) const
{
    int lowFile, highFile, lowRank, highRank;
    ClippedRange(FileOf(a), FileOf(b), lowFile, highFile);
    ClippedRange(RankOf(a), RankOf(b), lowRank, highRank);
    for (int f = lowFile; f <= highFile; ++f)
        for (int r = lowRank; r <= highRank; ++r) {
            const uint8_t field = FieldOf(f, r);
            if (field != a && field != b && !IsFieldAttackedByBlack(f, r))
                return field;
        }
    return NO_FIELD;
}

uint16_t TChessboard::RateWhiteRookLines(int file, int rank) const
{
    return ScoreRookRays(*this, file, rank, FIGURE_WHITE);
}

uint16_t TChessboard::RateBlackRookLines(int file, int rank) const
{
    return ScoreRookRays(*this, file, rank, FIGURE_BLACK);
}

bool TChessboard::IsBlackFigureEnPrise(bool bCountDefenders) const
{
    const int wk = WhiteKingField(), bk = BlackKingField();
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = m_cFields[s];
        if (!(code & FIGURE_BLACK) || code == BLACK_KING || code == BLACK_PAWN)
            continue;
        const int f = FileOf(s), r = RankOf(s);
        if (bCountDefenders) {
            uint8_t defenders[32], attackers[32];
            const uint8_t d = ListBlackAttackersOfFieldInclKingWithXRayAndPinFlags(f, r, defenders);
            if (d >= 2 || (d == 1 && defenders[0] < 64 && defenders[0] != bk))
                continue;
            const uint8_t n = ListWhiteAttackersWithPinFlags(f, r, attackers);
            if (n >= 1 && n > d)
                return true;
            continue;
        }
        if (IsNextTo(s, wk)) {
            uint8_t white;
            if (!IsFieldAttackedByBlack(f, r) || FindWhiteAttackerOfFieldWithPinFlag(f, r, &white))
                return true;
        } else if (IsFieldAttackedByWhite(f, r)) {
            return true;
        }
    }
    return false;
}

void TChessboard::UpdateWrongBishopFlag(uint8_t whiteFigures)
{
    m_shState &= static_cast<uint16_t>(~STATE_WRONG_BISHOP);
    if (whiteFigures != 1 || m_cFigureCounts[COUNT_WHITE_BISHOPS] != 1 || !m_cFigureCounts[COUNT_WHITE_PAWNS] ||
        !AreWhitePawnsOnOneRookFile())
        return;
    int bishop = -1, pawn = -1;
    for (int s = 0; s < 64; ++s) {
        if (m_cFields[s] == WHITE_BISHOP && bishop < 0)
            bishop = s;
        if (IsWhitePawnFigure(m_cFields[s]) && pawn < 0)
            pawn = s;
    }
    if (m_bWhiteFigureListsValid && m_cWhiteBishops[0] < 64 && m_cFields[m_cWhiteBishops[0]] == WHITE_BISHOP)
        bishop = m_cWhiteBishops[0];
    if (bishop < 0 || pawn < 0)
        return;
    const int colour = (FileOf(bishop) + RankOf(bishop)) & 1;
    // a8 is a light field (odd sum), h8 a dark one (even sum): the bishop must not match.
    if ((FileOf(pawn) == 0 && colour == 0) || (FileOf(pawn) == 7 && colour == 1))
        m_shState |= STATE_WRONG_BISHOP;
}

bool TChessboard::IsStuckBlackFigure(uint8_t field) const
{
    if (field >= 64 || !(m_cFields[field] & FIGURE_BLACK))
        return false;
    const TAnalysisContext* context = m_pAnalysisContext;
    const int listed = context ? (context->m_Analysis.m_cBlockableFigureCount < 16 ? context->m_Analysis.m_cBlockableFigureCount : 16) : 0;
    for (int f = field;;) {
        for (int i = 0; i < listed; ++i)
            if (context->m_Analysis.m_cBlockableFigureFields[i] == f)
                return true;
        const uint8_t code = m_cFields[f];
        if (code == BLACK_KING)
            return true;
        if ((code & ~FIGURE_BLOCKED) != BLACK_PAWN)
            return false;
        if ((FileOf(f) > 0 && f >= 9 && (m_cFields[f - 9] & FIGURE_WHITE)) || (FileOf(f) < 7 && f >= 7 && (m_cFields[f - 7] & FIGURE_WHITE)))
            return false;
        f -= 8;
        if (f < 0 || !(m_cFields[f] & FIGURE_BLACK))
            return false;
    }
}

bool TChessboard::TestBlackKingStuckNeighbours() const
{
    if (((m_shState & STATE_EDGE_DISTANCE) >> STATE_EDGE_DISTANCE_SHIFT) == 0)
        return false;
    bool map[9] = {};
    int stuck = 0;
    for (const uint8_t neighbour : KING_NEIGHBOURS[BlackKingField()]) {
        const int df = FileOf(neighbour) - m_cBlackKingFile, dr = RankOf(neighbour) - m_cBlackKingRank;
        map[(df + 1) * 3 + dr + 1] = IsStuckBlackFigure(neighbour);
        stuck += map[(df + 1) * 3 + dr + 1];
    }
    if (stuck < 5)
        return false;
    const int free = 8 - stuck;
    auto side = [&](int a, int b, int c) { return map[a] + map[b] + map[c]; };
    return side(0, 1, 2) == free || side(6, 7, 8) == free || side(2, 5, 8) == free || side(0, 3, 6) == free;
}

bool TChessboard::IsWhiteMaterialSmall() const
{
    const uint8_t* n = m_cFigureCounts;
    const int m = n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS];
    const int h = n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS];
    const bool bNoPawns = n[COUNT_WHITE_PAWNS] + n[COUNT_BLACK_PAWNS] == 0;
    if (m + h <= 1)
        return true;
    if (m + h == 2 && (n[COUNT_WHITE_BISHOPS] == 2 || bNoPawns))
        return true;
    const int blackFigures = n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS];
    if (h == 0 && blackFigures >= 3 && CountBlackMenAroundBlackKing() <= 3 && CountWhitePawnsInBlackKingBox() <= 2)
        return true;
    return bNoPawns && n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS] == 0 && h == 0 && m <= 3;
}

bool TChessboard::MatchesQueenVersusRookPattern() const
{
    if (m_cFigureCounts[COUNT_WHITE_QUEENS] != 1 || !m_cFigureCounts[COUNT_BLACK_ROOKS] || !m_pAnalysisContext)
        return false;
    const TQueenRookTriangle& pattern = m_pAnalysisContext->m_Analysis.m_QueenRookTriangle;
    const uint8_t queenFields[4] = {pattern.m_cMirrorField, pattern.m_cCheckFieldOnFile, pattern.m_cCheckFieldOnRank,
                                    pattern.m_cQueenField};
    const uint8_t rookFields[3] = {pattern.m_cRookField, pattern.m_cCorner1, pattern.m_cCorner2};
    for (int i = 0; i < 64; ++i) {
        const uint8_t p = pattern.m_cFields[i], c = m_cFields[i];
        if (p == c || (p == BLACK_PAWN && c != WHITE_QUEEN) || c == BLACK_PAWN)
            continue;
        bool bMatched = false;
        for (uint8_t q : queenFields)
            bMatched = bMatched || (q == i && p + c == WHITE_QUEEN);
        for (uint8_t r : rookFields)
            bMatched = bMatched || (r == i && p + c == BLACK_ROOK);
        if (!bMatched)
            return false;
    }
    return true;
}
