// Small probes of the candidate evaluation that other parts of the engine ask: whether a White
// rook or bishop reaches a field, blocked pawns and a king caged by pawns, heavy figures on a
// line, a White promotion field, a move-list filter, and the move tree of the reach searches.
// Every probe leaves the board as it found it.
#include "board/analysis_context.h"
#include "board/board_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"

#include <algorithm>
#include <cstdlib>

namespace {

int Sign(int x) { return (x > 0) - (x < 0); }

// The fields strictly between two fields of one line are empty (a field next to or equal to the
// other counts as a clear line).
bool IsClearBetween(const TChessboard& board, int fromFile, int fromRank, int toFile, int toRank)
{
    const int df = Sign(toFile - fromFile), dr = Sign(toRank - fromRank);
    int f = fromFile + df, r = fromRank + dr;
    while (f != toFile || r != toRank) {
        if (board.m_cFields[FieldOf(f, r)] != 0)
            return false;
        f += df;
        r += dr;
    }
    return true;
}

bool IsOnDiagonalOf(int file, int rank, int targetFile, int targetRank)
{
    return std::abs(file - targetFile) == std::abs(rank - targetRank);
}

} // namespace

bool TChessboard::CanWhiteRookReachField(int8_t from, int8_t file, int8_t rank, uint8_t bOneMove)
{
    if (from < 0 || from >= 64 || !IsOnBoard(file, rank))
        return false;
    const int target = FieldOf(file, rank);
    if (from == target)
        return true;
    const int rf = FileOf(from), rr = RankOf(from);
    if ((rf == file || rr == rank) && IsLinePathUsable(rf, rr, file, rank))
        return true;
    if (bOneMove == 1)
        return false;
    // Over the corner on the rook's file, then over the corner on the rook's rank.
    if (rr != rank && IsClearBetween(*this, rf, rr, rf, rank) && IsClearBetween(*this, file, rank, rf, rank) &&
        !IsFieldAttackedByBlack(rf, rank))
        return true;
    return rf != file && IsClearBetween(*this, rf, rr, file, rr) && IsClearBetween(*this, file, rank, file, rr) &&
           !IsFieldAttackedByBlack(file, rr);
}

bool TChessboard::CanWhiteBishopReachField(int8_t from, int8_t file, int8_t rank, uint8_t bOneMove)
{
    if (from < 0 || from >= 64 || !IsOnBoard(file, rank))
        return false;
    const int target = FieldOf(file, rank);
    if (from == target)
        return true;
    const int bf = FileOf(from), br = RankOf(from);
    if (IsOnDiagonalOf(bf, br, file, rank) && IsLinePathUsable(bf, br, file, rank))
        return true;
    if (bOneMove == 1)
        return false;
    static constexpr int DIRECTIONS[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (const auto& d : DIRECTIONS) {
        for (int f = bf + d[0], r = br + d[1]; IsOnBoard(f, r); f += d[0], r += d[1]) {
            const uint8_t code = m_cFields[FieldOf(f, r)];
            if (code & FIGURE_WHITE)
                break;
            if (IsOnDiagonalOf(f, r, file, rank) && IsClearBetween(*this, f, r, file, rank) && !IsFieldAttackedByBlack(f, r))
                return true;
            if (code & FIGURE_BLACK)
                break;
        }
    }
    return false;
}

namespace {

bool IsKnightJump(int a, int b)
{
    const int df = std::abs(FileOf(a) - FileOf(b)), dr = std::abs(RankOf(a) - RankOf(b));
    return (df == 1 && dr == 2) || (df == 2 && dr == 1);
}

// A knight on from reaches the target within two jumps (what stands between does not matter).
bool IsWithinTwoKnightJumps(int from, int target)
{
    if (from == target || IsKnightJump(from, target))
        return true;
    for (int s = 0; s < 64; ++s)
        if (IsKnightJump(from, s) && IsKnightJump(s, target))
            return true;
    return false;
}

} // namespace

bool TChessboard::CanWhiteLineFigureReachField(uint8_t field)
{
    const uint8_t* n = m_cFigureCounts;
    if (field >= 64 || n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] == 0)
        return false;
    const int8_t file = static_cast<int8_t>(FileOf(field)), rank = static_cast<int8_t>(RankOf(field));
    // The field itself in one move, a field d below it in up to two (bOneMove d + 1).
    auto reaches = [&](auto&& test) {
        if (test(file, rank, uint8_t{1}))
            return true;
        for (int8_t r = static_cast<int8_t>(rank - 1); r >= 0; --r)
            if (test(file, r, static_cast<uint8_t>(rank - r + 1)))
                return true;
        return false;
    };
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = m_cFields[s];
        const int8_t from = static_cast<int8_t>(s);
        auto rook = [&](int8_t f, int8_t r, uint8_t b) { return CanWhiteRookReachField(from, f, r, b); };
        auto bishop = [&](int8_t f, int8_t r, uint8_t b) { return CanWhiteBishopReachField(from, f, r, b); };
        switch (code) {
        case WHITE_ROOK:
            if (reaches(rook))
                return true;
            break;
        case WHITE_BISHOP:
            if (reaches(bishop))
                return true;
            break;
        case WHITE_QUEEN:
            if (reaches(rook) || reaches(bishop))
                return true;
            break;
        case WHITE_KNIGHT:
            if (IsKnightJump(s, field) || s == field)
                return true;
            for (int r = rank - 1; r >= 0; --r)
                if (IsWithinTwoKnightJumps(s, FieldOf(file, r)))
                    return true;
            break;
        default:
            break;
        }
    }
    return false;
}

uint8_t TChessboard::CountBlockedBlackPawns() const
{
    const TAnalysisContext* context = m_pAnalysisContext;
    if (!context)
        return 0;
    const TChessboard* root = m_shPliesLeft == m_shPliesAtRoot ? this : context->m_Pass.m_pRootBoard;
    if (!root)
        return 0;
    uint8_t count = 0;
    for (int i = 0; i < context->m_Heuristics.m_cBlockedFigureCount && i < 8; ++i) {
        const uint8_t field = context->m_Heuristics.m_cBlockedFigureFields[i];
        // Only a free-standing pawn counts: one carrying the blocked mark (0xA2) does not.
        if (field < 64 && root->m_cFields[field] == BLACK_PAWN)
            ++count;
    }
    return count;
}

bool TChessboard::IsBlackKingCagedByPawns() const
{
    const int f = m_cBlackKingFile, r = m_cBlackKingRank;
    if (r < 2 || r > 5 || f < 1 || f > 6)
        return false;
    const auto at = [this](int file, int rank) { return m_cFields[FieldOf(file, rank)]; };
    // A blocked pawn still walls the king in; only the two black pawns above the side pawns must be free ones.
    if (!IsWhitePawnFigure(at(f, r - 1)) || at(f, r - 2) != WHITE_KING)
        return false;
    if (!IsWhitePawnFigure(at(f - 1, r)) || !IsWhitePawnFigure(at(f + 1, r)) || at(f - 1, r + 1) != BLACK_PAWN ||
        at(f + 1, r + 1) != BLACK_PAWN)
        return false;
    for (int rank = r + 1; rank <= 6; ++rank)
        if (IsBlackPawnFigure(at(f, rank)))
            return false;
    // On the b- and g-file the cage would need the file beyond the board's edge: no cage there.
    return f >= 2 && f <= 5;
}

bool TChessboard::AreOnlyHeavyFiguresBetween(int8_t firstFile, int8_t firstRank, int8_t secondFile, int8_t secondRank) const
{
    if (firstFile != secondFile && firstRank != secondRank)
        return false;
    if (!IsOnBoard(firstFile, firstRank) || !IsOnBoard(secondFile, secondRank))
        return false;
    const uint8_t colour = m_cFields[FieldOf(firstFile, firstRank)] & (FIGURE_WHITE | FIGURE_BLACK);
    const int df = Sign(secondFile - firstFile), dr = Sign(secondRank - firstRank);
    bool bOtherColourSeen = false;
    for (int f = firstFile + df, r = firstRank + dr; f != secondFile || r != secondRank; f += df, r += dr) {
        const uint8_t code = m_cFields[FieldOf(f, r)];
        if (code == 0)
            continue;
        if (!(code & FIGURE_ROOK))
            return false;
        if ((code & (FIGURE_WHITE | FIGURE_BLACK)) != colour) {
            if (bOtherColourSeen)
                return false;
            bOtherColourSeen = true;
        }
    }
    return true;
}

uint8_t TChessboard::TestWhitePromotionField(uint8_t field)
{
    if (field < 56 || field >= 64 || m_cFields[field - 8] != WHITE_PAWN || m_cFields[field] != 0)
        return 0;
    const uint8_t pawn = static_cast<uint8_t>(field - 8);
    // Another White figure (the king not counted) covers the field already.
    uint8_t covering = 0;
    bool bCovered;
    {
        TTemporaryFigureRemoval lifted(*this, pawn);
        bCovered = FindWhiteAttackerOfField(FileOf(field), RankOf(field), &covering);
    }
    if (bCovered)
        return 0;
    uint8_t attackers[32];
    uint8_t count;
    {
        TFieldRestore lifted(*this, pawn, 0);
        count = ListBlackAttackersOfFieldInclKingWithXRayAndPinFlags(FileOf(field), RankOf(field), attackers);
    }
    return count == 1 ? 1 : 0;
}

uint8_t RemoveMovesToFieldsNextTo(TMove* moves, uint8_t count, int8_t from, int8_t field)
{
    uint8_t kept = 0;
    for (int i = 0; i < count; ++i)
        if (!(moves[i].m_cFrom == from && KingDistance(moves[i].m_cTo, field) <= 1))
            moves[kept++] = moves[i];
    return kept;
}

std::vector<TMoveEntry>& AddMoveEntry(std::vector<TMoveEntry>& entries, const TMove& move)
{
    entries.push_back(TMoveEntry{move, {}});
    return entries.back().m_vChildren;
}

void EraseMoveEntry(std::vector<TMoveEntry>& entries, const TMove& move)
{
    std::erase_if(entries, [&move](const TMoveEntry& e) {
        return e.m_Move.m_cFrom == move.m_cFrom && e.m_Move.m_cTo == move.m_cTo;
    });
}
