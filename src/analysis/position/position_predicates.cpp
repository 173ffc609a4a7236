// Small read-only questions about one position: pawn paths, mobility of line figures, material
// and a few patterns.
#include "board/chessboard.h"
#include "board/field_words.h"
#include "board/geometry.h"
#include "board/ray_fields.h"
#include "board/tables.h"

#include <cstdlib>

namespace {

// Fields reached along the ray from a field in direction D: the empty ones and the first
// occupied one when it holds no figure of the side. The occupied fields give the first one by a
// bit scan, so an open line costs no more than a blocked one.
template <int D>
[[gnu::always_inline]] inline unsigned RayMobility(const uint8_t* fields, uint64_t occupied, int field, uint8_t ownColour)
{
    const uint64_t blockers = occupied & RAY_FIELDS[field][D];
    if (!blockers)
        return RAY_LENGTH[field][D];
    const int first = NearestOnRay(blockers, D);
    const int steps = DIRECTION_FILE_STEP[D] ? (FileOf(first) - FileOf(field)) * DIRECTION_FILE_STEP[D]
                                             : (RankOf(first) - RankOf(field)) * DIRECTION_RANK_STEP[D];
    return static_cast<unsigned>(steps - 1) + ((fields[first] & ownColour) == 0);
}

template <uint8_t ownColour>
uint8_t CountDiagonalMobility(const uint8_t* fields, int field)
{
    const uint64_t o = OccupiedFields(fields);
    return static_cast<uint8_t>(RayMobility<DIR_UP_RIGHT>(fields, o, field, ownColour) + RayMobility<DIR_UP_LEFT>(fields, o, field, ownColour) +
                                RayMobility<DIR_DOWN_RIGHT>(fields, o, field, ownColour) + RayMobility<DIR_DOWN_LEFT>(fields, o, field, ownColour));
}

template <uint8_t ownColour>
uint8_t CountStraightMobility(const uint8_t* fields, int field)
{
    const uint64_t o = OccupiedFields(fields);
    return static_cast<uint8_t>(RayMobility<DIR_DOWN>(fields, o, field, ownColour) + RayMobility<DIR_UP>(fields, o, field, ownColour) +
                                RayMobility<DIR_LEFT>(fields, o, field, ownColour) + RayMobility<DIR_RIGHT>(fields, o, field, ownColour));
}

} // namespace

bool TChessboard::IsWhitePawnPathAttackedByBlack(int file, int rank) const
{
    for (int r = 6; r > rank; --r)
        if (IsFieldAttackedByBlack(file, r))
            return true;
    return false;
}

bool TChessboard::HasWhitePawnBelowOnFile(int file, int rank) const
{
    for (int r = 0; r < rank && r < 8; ++r)
        if (m_cFields[file + 8 * r] == WHITE_PAWN)
            return true;
    return false;
}

bool TChessboard::HasBlackPawnAboveOnFile(int file, int rank) const
{
    for (int r = rank + 1; r <= 6; ++r)
        if (m_cFields[file + 8 * r] == BLACK_PAWN)
            return true;
    return false;
}

uint8_t TChessboard::FindWhiteFigureOnDiagonals(uint8_t field) const
{
    for (auto [df, dr] : {std::pair{-1, -1}, {-1, 1}, {1, -1}, {1, 1}})
        for (int f = FileOf(field) + df, r = RankOf(field) + dr; IsOnBoard(f, r); f += df, r += dr)
            if (m_cFields[f + 8 * r] & FIGURE_WHITE)
                return static_cast<uint8_t>(f + 8 * r);
    return NO_FIELD;
}

uint8_t TChessboard::GetWhiteQueenOrRookField() const
{
    const uint8_t* counts = m_cFigureCounts;
    if (m_bWhiteFigureListsValid) {
        if (counts[COUNT_WHITE_QUEENS])
            return m_cWhiteQueen;
        return counts[COUNT_WHITE_ROOKS] ? m_cWhiteRooks[0] : NO_FIELD;
    }
    for (uint8_t code : {WHITE_QUEEN, WHITE_ROOK}) {
        if (!counts[code == WHITE_QUEEN ? COUNT_WHITE_QUEENS : COUNT_WHITE_ROOKS])
            continue;
        for (int field = 0; field < 64; ++field)
            if (m_cFields[field] == code)
                return static_cast<uint8_t>(field);
    }
    return NO_FIELD;
}

uint8_t TChessboard::CountWhiteBishopMobility(uint8_t field) const
{
    return CountDiagonalMobility<FIGURE_WHITE>(m_cFields, field);
}

uint8_t TChessboard::CountBlackBishopMobility(uint8_t field) const
{
    return CountDiagonalMobility<FIGURE_BLACK>(m_cFields, field);
}

uint8_t TChessboard::CountWhiteRookMobility(uint8_t field) const { return CountStraightMobility<FIGURE_WHITE>(m_cFields, field); }

uint8_t TChessboard::CountBlackRookMobility(uint8_t field) const { return CountStraightMobility<FIGURE_BLACK>(m_cFields, field); }

bool TChessboard::IsBlackPawnBackedBeforeWhiteMinor() const
{
    for (int f = 0; f < 8; ++f) {
        if (!IsBlackPawnFigure(m_cFields[f + 8]) || (m_cFields[f] != WHITE_KNIGHT && m_cFields[f] != WHITE_BISHOP))
            continue;
        if ((f > 0 && IsBlackPawnFigure(m_cFields[f + 7])) || (f < 7 && IsBlackPawnFigure(m_cFields[f + 9])))
            continue;
        for (int r = 2; r < 8; ++r)
            if (const uint8_t code = m_cFields[f + 8 * r]) {
                if ((code & BLACK_ROOK) == BLACK_ROOK)
                    return true;
                break;
            }
    }
    return false;
}

bool TChessboard::IsBlackKingUncrowded() const
{
    const uint8_t* counts = m_cFigureCounts;
    if (counts[COUNT_WHITE_QUEENS] || counts[COUNT_WHITE_ROOKS] ||
        counts[COUNT_WHITE_BISHOPS] + counts[COUNT_WHITE_KNIGHTS] > 1 || !counts[COUNT_WHITE_PAWNS])
        return false;
    const int kf = m_cBlackKingFile, kr = m_cBlackKingRank;
    int near = 0;
    for (const uint8_t neighbour : KING_NEIGHBOURS[FieldOf(kf, kr)])
        if (m_cFields[neighbour] & FIGURE_BLACK)
            ++near;
    const bool bCorner = (kf == 0 || kf == 7) && (kr == 0 || kr == 7);
    if (bCorner && near > 0)
        return false;
    return near <= 1;
}

uint8_t TChessboard::GetWhiteMaterial() const
{
    const uint8_t* n = m_cFigureCounts;
    return static_cast<uint8_t>(9 * n[COUNT_WHITE_QUEENS] + 5 * n[COUNT_WHITE_ROOKS] + 3 * n[COUNT_WHITE_BISHOPS] +
                                3 * n[COUNT_WHITE_KNIGHTS]);
}

uint8_t TChessboard::GetBlackMaterial() const
{
    const uint8_t* n = m_cFigureCounts;
    return static_cast<uint8_t>(9 * n[COUNT_BLACK_QUEENS] + 5 * n[COUNT_BLACK_ROOKS] + 3 * n[COUNT_BLACK_BISHOPS] +
                                3 * n[COUNT_BLACK_KNIGHTS]);
}

bool TChessboard::DoesWhiteHeavyFigureControlBlackKingLine() const
{
    const int kf = m_cBlackKingFile, kr = m_cBlackKingRank;
    auto qualifies = [&](int q) {
        const int qf = FileOf(q), qr = RankOf(q);
        auto fileClear = [&]() {
            const int step = kr > qr ? 1 : -1;
            for (int r = qr + step; r != kr; r += step)
                if (m_cFields[qf + 8 * r])
                    return false;
            return true;
        };
        auto rankClear = [&]() {
            const int step = kf > qf ? 1 : -1;
            for (int f = qf + step; f != kf; f += step)
                if (m_cFields[f + 8 * qr])
                    return false;
            return true;
        };
        return (std::abs(qf - kf) == 2 && (qr == kr || fileClear())) || (std::abs(qr - kr) == 2 && (qf == kf || rankClear()));
    };
    const uint8_t* counts = m_cFigureCounts;
    if (m_bWhiteFigureListsValid) {
        if (counts[COUNT_WHITE_QUEENS] && qualifies(m_cWhiteQueen))
            return true;
        for (int i = 0; i < counts[COUNT_WHITE_ROOKS] && i < 2; ++i)
            if (qualifies(m_cWhiteRooks[i]))
                return true;
        return false;
    }
    for (uint8_t code : {WHITE_QUEEN, WHITE_ROOK})
        for (int field = 0; field < 64; ++field)
            if (m_cFields[field] == code && qualifies(field))
                return true;
    return false;
}
