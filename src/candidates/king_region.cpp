// The room of the black king: the fields it walks to without stepping onto a field that White
// attacks, the width of that region, and whether it can step away from the edge.
#include "board/board_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"

#include <algorithm>

void TChessboard::CollectBlackKingRegion(TFieldSet& region)
{
    region.Clear();
    const uint8_t king = static_cast<uint8_t>(BlackKingField());
    // With the king lifted, a line through its field counts as attacked behind it.
    TFieldRestore lifted(*this, king, 0);
    // The walk meets a field from several sides: the board stays as it is during the walk, so a
    // field met once (taken into the region or refused) is not looked at again, and a new field
    // is appended without a search of the set.
    uint64_t met = 0;
    if (m_cBlackKingCheck == -1) {
        region.m_cFields[region.m_cCount++] = king;
        met |= uint64_t{1} << king;
    }
    uint8_t frontier[64], next[64];
    int frontierCount = 1, nextCount = 0;
    frontier[0] = king;
    while (frontierCount) {
        nextCount = 0;
        for (int i = 0; i < frontierCount; ++i)
            for (const uint8_t s : KING_NEIGHBOURS[frontier[i]]) {
                const uint64_t bit = uint64_t{1} << s;
                if (met & bit)
                    continue;
                met |= bit;
                if ((m_cFields[s] & FIGURE_BLACK) || IsFieldAttackedByWhite(FileOf(s), RankOf(s)))
                    continue;
                region.m_cFields[region.m_cCount++] = s;
                next[nextCount++] = s;
            }
        for (int i = 0; i < nextCount; ++i)
            frontier[i] = next[i];
        frontierCount = nextCount;
    }
}

uint8_t TChessboard::GetBlackKingRegionWidth()
{
    TFieldSet region;
    CollectBlackKingRegion(region);
    bool bFile[8] = {}, bRank[8] = {};
    uint8_t files = 0, ranks = 0;
    for (int i = 0; i < region.m_cCount; ++i) {
        const int s = region.m_cFields[i];
        if (!bFile[FileOf(s)]) {
            bFile[FileOf(s)] = true;
            ++files;
        }
        if (!bRank[RankOf(s)]) {
            bRank[RankOf(s)] = true;
            ++ranks;
        }
    }
    return files < ranks ? files : ranks;
}

uint8_t TChessboard::GetBlackKingRegionWidthAfterMove(uint8_t from, uint8_t to)
{
    // The move in place (the figure keeps its code); the whole record is put back afterwards.
    TBoardRestore<1> restore(this);
    const uint8_t mover = m_cFields[from];
    if (m_cFields[to])
        LiftFigure(to);
    LiftFigure(from);
    PlaceFigure(to, mover);
    return GetBlackKingRegionWidth();
}

bool TChessboard::CanBlackKingLeaveEdge()
{
    const uint8_t king = static_cast<uint8_t>(BlackKingField());
    const uint8_t own = std::min(EDGE_DISTANCE[FileOf(king)], EDGE_DISTANCE[RankOf(king)]);
    TFieldRestore lifted(*this, king, 0);
    for (const uint8_t s : KING_NEIGHBOURS[king]) {
        if (IsFieldAttackedByWhiteByScan(FileOf(s), RankOf(s)))
            continue;
        const uint8_t code = m_cFields[s];
        if (code & FIGURE_WHITE)
            return true;
        if (code == 0 && std::min(EDGE_DISTANCE[FileOf(s)], EDGE_DISTANCE[RankOf(s)]) > own)
            return true;
    }
    return false;
}
