// Measurements of the black king's surroundings: the White figures bearing on its neighbour
// fields, the attacks on its 5 x 5 box, the free fields two steps away, the White figures near it
// and whether a White rook or queen cuts it off along a line.
#include "analysis/analysis_guards.h"
#include "board/geometry.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A rook or queen next to the king cuts nothing off when the king can take it.
bool IsSafeFromBlack(TChessboard& board, int field)
{
    const int file = FileOf(field), rank = RankOf(field);
    const bool bNext = KingDistance(field, board.BlackKingField()) == 1;
    // When the stored check field is negative or names this very figure, all Black takers matter.
    // Otherwise the check comes from elsewhere, and only the king beside the figure is considered
    // as a taker.
    if (board.m_cBlackKingCheck < 0 || board.m_cBlackKingCheck == field) {
        // The king can take a neighbour that White does not cover. A covered one still has to pass
        // the search for other takers below.
        if (bNext && !board.IsFieldAttackedByWhite(file, rank))
            return false;
        uint8_t attacker;
        return !board.FindBlackAttackerOfField(file, rank, &attacker);
    }
    if (!bNext)
        return true;
    // The king leaves his field for the scan, so a White line running through it still covers the
    // figure behind.
    TFieldRestore lifted(board, static_cast<uint8_t>(board.BlackKingField()), 0);
    return board.IsFieldAttackedByWhiteByScan(file, rank);
}

// The figure on the neighbouring file (rank) of the king: its line is free up to the rank (file)
// just past the king, and Black cannot take it.
bool CutsOffAlong(TChessboard& board, int field, bool bFile)
{
    const int kf = board.m_cBlackKingFile, kr = board.m_cBlackKingRank;
    const int own = bFile ? FileOf(field) : RankOf(field), across = bFile ? RankOf(field) : FileOf(field);
    const int kingOwn = bFile ? kf : kr, kingAcross = bFile ? kr : kf;
    if (std::abs(own - kingOwn) != 1)
        return false;
    // Zero when the figure stands level with the king. The walk is then skipped and only the
    // capture test decides.
    const int dir = (kingAcross > across) - (kingAcross < across);
    int target = kingAcross + dir;
    // A king on the edge has no field past him, so the walk ends level with him. With a rook on
    // d1, a king on e5 needs d2 to d6 empty, and a king on e8 needs d2 to d8.
    if (target < 0 || target > 7)
        target = kingAcross;
    for (int a = across + dir; dir != 0; a += dir) {
        const int s = bFile ? FieldOf(own, a) : FieldOf(a, own);
        if (board.m_cFields[s])
            return false;
        if (a == target)
            break;
    }
    return IsSafeFromBlack(board, field);
}

} // namespace

// Adds to what the caller's set already holds and returns the whole count. Only pawns are left
// out, so the white king counts too.
uint8_t TChessboard::CollectWhiteFiguresAttackingBlackKingZone(TSmallFieldSet& out)
{
    uint8_t attackers[40];
    for (const uint8_t neighbour : KING_NEIGHBOURS[BlackKingField()]) {
        const int f = FileOf(neighbour), r = RankOf(neighbour);
        const uint8_t n = ListWhiteAttackersOfFieldLegal(f, r, attackers);
        for (int i = 0; i < n; ++i)
            if ((m_cFields[attackers[i] & 63] & FIGURE_TYPE_MASK) != FIGURE_PAWN && out.m_cCount < 23)
                out.Add(attackers[i] & 63);
    }
    return out.m_cCount;
}

// Fields already in the set are kept, counted in the result and not tested again. A full set also
// skips the check test, since its size is compared first.
uint8_t TChessboard::CollectWhiteFiguresGivingSafeCheck(TSmallFieldSet& set)
{
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = m_cFields[s];
        if (!(code & FIGURE_WHITE) || code == WHITE_KING || (code & FIGURE_TYPE_MASK) == FIGURE_PAWN || set.Contains(static_cast<uint8_t>(s)))
            continue;
        if (set.m_cCount < 23 && CanWhiteFigureGiveSafeCheck(static_cast<uint8_t>(s)))
            set.Add(static_cast<uint8_t>(s));
    }
    return set.m_cCount;
}

// A figure bearing on several fields of the box counts once for each of them. A king in the corner
// leaves eight fields to sum.
uint8_t TChessboard::CountWhiteAttacksAroundBlackKing()
{
    uint8_t sum = 0;
    uint8_t attackers[40];
    for (int df = -2; df <= 2; ++df)
        for (int dr = -2; dr <= 2; ++dr) {
            const int f = m_cBlackKingFile + df, r = m_cBlackKingRank + dr;
            if ((df == 0 && dr == 0) || !IsOnBoard(f, r))
                continue;
            sum = static_cast<uint8_t>(sum + ListWhiteAttackersOfFieldLegal(f, r, attackers));
        }
    return sum;
}

uint8_t TChessboard::CountFreeFieldsTwoFromBlackKing()
{
    uint8_t count = 0;
    for (int df = -2; df <= 2; ++df)
        for (int dr = -2; dr <= 2; ++dr) {
            const int f = m_cBlackKingFile + df, r = m_cBlackKingRank + dr;
            // Only the outer ring passes: sixteen fields round a central king, five round one in
            // the corner.
            if (std::max(std::abs(df), std::abs(dr)) != 2 || !IsOnBoard(f, r))
                continue;
            // A field holding a White figure counts as free too, provided White does not cover it.
            if (!(m_cFields[FieldOf(f, r)] & FIGURE_BLACK) && !IsFieldAttackedByWhite(f, r))
                ++count;
        }
    return count;
}

bool TChessboard::DoesWhiteLineFigureCutOffBlackKing()
{
    uint8_t figures[64];
    int count = 0;
    auto collect = [&](uint8_t kind, const uint8_t* listed, int listedCount, int countIndex) {
        if (m_bWhiteFigureListsValid) {
            // A listed field counts only if the board still shows that figure there. Without valid
            // lists the whole board is scanned instead.
            for (int i = 0; i < std::min<int>(listedCount, m_cFigureCounts[countIndex]); ++i)
                if (listed[i] < 64 && m_cFields[listed[i]] == kind)
                    figures[count++] = listed[i];
            return;
        }
        for (int s = 0; s < 64; ++s)
            if (m_cFields[s] == kind)
                figures[count++] = static_cast<uint8_t>(s);
    };
    collect(WHITE_ROOK, m_cWhiteRooks, 2, COUNT_WHITE_ROOKS);
    collect(WHITE_QUEEN, &m_cWhiteQueen, 1, COUNT_WHITE_QUEENS);
    for (int i = 0; i < count; ++i) {
        const int field = figures[i];
        if (KingDistance(field, BlackKingField()) == 1 && !IsFieldAttackedByWhite(FileOf(field), RankOf(field)))
            continue;
        // A figure diagonally next to the king, such as a rook on d4 against e5, can qualify along
        // either line.
        if (CutsOffAlong(*this, field, true) || CutsOffAlong(*this, field, false))
            return true;
    }
    return false;
}

uint8_t TChessboard::CountBlackOfficersNearBlackKing() const
{
    uint8_t count = 0;
    for (uint8_t s : KING_NEIGHBOURS[BlackKingField()]) {
        const uint8_t code = m_cFields[s];
        const uint8_t type = code & FIGURE_TYPE_MASK;
        if ((code & FIGURE_BLACK) && type != FIGURE_KING && type != FIGURE_PAWN)
            ++count;
    }
    return count;
}

// Takes in the adjacent fields only, and a figure bearing on three of them adds three.
uint8_t TChessboard::SumWhiteAttackersAroundBlackKing() const
{
    uint8_t sum = 0;
    uint8_t entries[40];
    for (uint8_t s : KING_NEIGHBOURS[BlackKingField()])
        sum = static_cast<uint8_t>(sum + ListWhiteAttackersWithPinFlags(FileOf(s), RankOf(s), entries));
    return sum;
}

bool TChessboard::HasFreeSeventhRankPawnNearBlackKing() const
{
    // The king's rank plays no part, only his file and the two beside it. With the king on a8, a
    // pawn on a7 is blocked by him, while one on b7 counts if b8 is empty.
    for (int f = std::max(0, m_cBlackKingFile - 1); f <= std::min(7, m_cBlackKingFile + 1); ++f)
        if (m_cFields[FieldOf(f, 6)] == WHITE_PAWN && !m_cFields[FieldOf(f, 7)])
            return true;
    return false;
}
