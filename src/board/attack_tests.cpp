// The board's most asked questions: is a field attacked by Black, is a figure pinned, which
// white figures bear on a field, which black figure can block a check.
#include "board/attacker_scan.h"
#include "board/black_attack_test.h"
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/field_words.h"
#include "board/pin_rule.h"
#include "board/ray_fields.h"
#include "board/tables.h"
#include "board/special_heuristic_bits.h"

#include <array>
#include <bit>
#include <cstdlib>

namespace {

constexpr uint8_t BLACK_DIAGONAL = black_attack::DIAGONAL;
constexpr uint8_t BLACK_STRAIGHT = black_attack::STRAIGHT;

} // namespace

// Pins play no part here: a pinned black figure still counts as attacking, while the attacker scan
// leaves it out or marks it.
bool TChessboard::IsFieldAttackedByBlack(int file, int rank) const
{
    return AttackedByBlack<true>(*this, file, rank);
}

bool TChessboard::IsFieldAttackedByBlackExceptKing(int file, int rank) const
{
    return AttackedByBlack<false>(*this, file, rank);
}

bool TChessboard::IsFieldPinnedToBlackKing(int file, int rank) const
{
    return IsFieldPinnedByWalk<true, true>(*this, file, rank);
}

bool TChessboard::IsFieldPinnedToWhiteKing(int file, int rank) const
{
    return IsFieldPinnedByWalk<false, true>(*this, file, rank);
}

// The target rank is not passed, so the test fits a step of one rank up or a straight move along
// the file. With the king on file 4, rank 0 and the figure on file 5, rank 1, target file 6 gives
// (5 - 6) * 1 == -1 and the figure stays on the line; target file 4 gives 1, and the pin walk
// decides.
bool TChessboard::IsFieldPinnedToWhiteKing(int file, int rank, int targetFile) const
{
    const int df = file - m_cWhiteKingFile, dr = rank - m_cWhiteKingRank;
    // A step along the line through the king keeps it covered.
    if ((file - targetFile) * dr == -df)
        return false;
    return IsFieldPinnedToWhiteKing(file, rank);
}

uint8_t TChessboard::ListWhiteAttackersWithPinFlags(int file, int rank, uint8_t* entries) const
{
    return ScanAttackersOfField<false, false, true, true, true>(*this, file, rank, entries);
}

uint8_t TChessboard::ListWhiteAttackersOfFieldDirect(int file, int rank, uint8_t* entries) const
{
    return ScanAttackersOfField<false, false, true, true, false>(*this, file, rank, entries);
}

// Looks for a quiet move: pawns count by their step, not by their capture, and the king is left
// out. The result is file and rank in two bytes, unlike the single entry of the attacker scan; out
// stays untouched on false.
bool TChessboard::FindBlackFigureMovingToField(int file, int rank, uint8_t* out) const
{
    const int field = file + 8 * rank;
    const uint8_t* fields = m_cFields;
    auto found = [&](int from) {
        out[0] = static_cast<uint8_t>(FileOf(from));
        out[1] = static_cast<uint8_t>(RankOf(from));
        return true;
    };
    // Only the exact pawn code steps: blocked pawns stay.
    if (rank <= 5) {
        // Black pawns step down the board, so they come from above. For field 36 the single step
        // starts on 44 and the double step on 52, which also needs 44 empty.
        const int above = field + 8;
        if (fields[above] == BLACK_PAWN) {
            if (!IsBlackFigureHeldByPin(*this, above, field))
                return found(above);
        } else if (rank == 4 && fields[above] == 0 && fields[field + 16] == BLACK_PAWN &&
                   !IsBlackFigureHeldByPin(*this, field + 16, field))
            return found(field + 16);
    }
    const uint8_t* counts = m_cFigureCounts;
    if (counts[COUNT_BLACK_KNIGHTS]) {
        const TKnightOffsets& row = KNIGHT_OFFSETS[field];
        for (int i = 0; i < row.m_cCount; ++i) {
            const int from = field + row.m_cOffsets[i];
            // A pinned knight can never move.
            if (fields[from] == BLACK_KNIGHT && !IsFieldIndexPinnedToBlackKing(static_cast<uint8_t>(from)))
                return found(from);
        }
    }
    // Gives the field of the first figure on the ray, or -1 when that figure is of another kind or
    // held by a pin, or when the ray is empty. Field 0 is a real answer, hence the test for >= 0.
    auto firstOnRay = [&](int d, uint8_t mask) -> int {
        const int step = DIRECTION_OFFSET[d];
        int s = field;
        for (int n = RAY_LENGTH[field][d]; n > 0; --n) {
            s += step;
            if (const uint8_t code = fields[s])
                return (code & mask) == mask && !IsBlackFigureHeldByPin(*this, s, field) ? s : -1;
        }
        return -1;
    };
    if (counts[COUNT_BLACK_QUEENS] + counts[COUNT_BLACK_BISHOPS])
        for (int d : {DIR_UP_RIGHT, DIR_DOWN_RIGHT, DIR_UP_LEFT, DIR_DOWN_LEFT})
            if (const int from = firstOnRay(d, BLACK_DIAGONAL); from >= 0)
                return found(from);
    if (counts[COUNT_BLACK_QUEENS] + counts[COUNT_BLACK_ROOKS])
        for (int d : {DIR_DOWN, DIR_UP, DIR_LEFT, DIR_RIGHT})
            if (const int from = firstOnRay(d, BLACK_STRAIGHT); from >= 0)
                return found(from);
    return false;
}

// Changes m_cFields in place for the length of the call, so nothing else may read this board
// meanwhile. The figure counts stay as they are; they only decide which kinds are looked for.
bool TChessboard::FindBlackAttackerOfFieldWithFieldEmptied(int file, int rank, uint8_t* out, uint8_t fieldToEmpty)
{
    const uint8_t saved = m_cFields[fieldToEmpty];
    m_cFields[fieldToEmpty] = 0;
    const bool result = FindBlackAttackerOfField(file, rank, out);
    m_cFields[fieldToEmpty] = saved;
    return result;
}

int8_t TChessboard::SumBlockedFiguresAttackingField(uint8_t field) const
{
    if (!(m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK) || !m_pAnalysisContext)
        return 0;
    int count = static_cast<int8_t>(m_pAnalysisContext->m_Heuristics.m_cBlockedFigureCount);
    if (count > 8)
        count = 8;
    int sum = 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t blocked = m_cBlockedFigures[i];
        // Has to come before the lookups below, which use the entry as a field index.
        if (blocked >= 64)
            continue;
        // Only figures touching the field count, which leaves out knights: their jump spans two
        // files or two ranks.
        if (std::abs(FileOf(blocked) - FileOf(field)) <= 1 && std::abs(RankOf(blocked) - RankOf(field)) <= 1 &&
            DoesFigureAttackField(field, blocked))
            sum += FigureValue(m_cFields[blocked]);
    }
    return static_cast<int8_t>(sum);
}
