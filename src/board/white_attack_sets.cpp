// The fields White attacks as one set, by the same rules as the field test: the king's
// neighbours, pawns by their exact code, knights by a board scan, and the sliders from the
// figure lists where they are trusted, else from the board, each kind only where the counts
// have one.
#include "board/white_attack_sets.h"

#include "board/field_words.h"
#include "board/geometry.h"
#include "board/ray_fields.h"
#include "board/tables.h"

#include <array>
#include <bit>

namespace {

// The ray from `from` in direction D up to its first occupied field, that one included.
template <int D>
[[gnu::always_inline]] inline uint64_t RayAttacks(int from, uint64_t occupied)
{
    uint64_t ray = RAY_FIELDS[from][D];
    if (const uint64_t blockers = ray & occupied)
        ray &= ~RAY_FIELDS[NearestOnRay(blockers, D)][D];
    return ray;
}

[[gnu::always_inline]] inline uint64_t DiagonalAttacks(int from, uint64_t occupied)
{
    return RayAttacks<DIR_UP_RIGHT>(from, occupied) | RayAttacks<DIR_UP_LEFT>(from, occupied) |
           RayAttacks<DIR_DOWN_RIGHT>(from, occupied) | RayAttacks<DIR_DOWN_LEFT>(from, occupied);
}

[[gnu::always_inline]] inline uint64_t StraightAttacks(int from, uint64_t occupied)
{
    return RayAttacks<DIR_DOWN>(from, occupied) | RayAttacks<DIR_UP>(from, occupied) | RayAttacks<DIR_LEFT>(from, occupied) |
           RayAttacks<DIR_RIGHT>(from, occupied);
}

} // namespace

bool FieldsAttackedByWhite(const TChessboard& board, uint64_t& attacked)
{
    const uint8_t* fields = board.m_cFields;
    const uint8_t* counts = board.m_cFigureCounts;
    if (!IsOnBoard(board.m_cWhiteKingFile, board.m_cWhiteKingRank))
        return false;
    uint64_t a = KING_AREA_FIELDS[FieldOf(board.m_cWhiteKingFile, board.m_cWhiteKingRank)];
    a |= FieldsAttackedByWhitePawnsAndKnights(board);
    const uint64_t o = OccupiedFields(fields);
    if (board.m_bWhiteFigureListsValid) {
        // The listed fields, whatever stands there now; a queen's lines are both kinds.
        const bool bOnBoard = ForEachListedWhiteSlider(board, [&](uint8_t from, bool bDiagonal, bool bStraight) __attribute__((always_inline)) {
            if (bDiagonal)
                a |= DiagonalAttacks(from, o);
            if (bStraight)
                a |= StraightAttacks(from, o);
        });
        if (!bOnBoard)
            return false;
    } else {
        const bool bDiagonal = counts[COUNT_WHITE_QUEENS] + counts[COUNT_WHITE_BISHOPS];
        const bool bStraight = counts[COUNT_WHITE_QUEENS] + counts[COUNT_WHITE_ROOKS];
        if (bDiagonal || bStraight)
            for (uint64_t white = FieldsOfColour<FIGURE_WHITE>(fields); white; white &= white - 1) {
                const int from = std::countr_zero(white);
                const uint8_t code = fields[from];
                if (bDiagonal && (code & WHITE_BISHOP) == WHITE_BISHOP)
                    a |= DiagonalAttacks(from, o);
                if (bStraight && (code & WHITE_ROOK) == WHITE_ROOK)
                    a |= StraightAttacks(from, o);
            }
    }
    attacked = a;
    return true;
}
