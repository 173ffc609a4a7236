// Routines that other work of this session builds; the least that keeps the analysis sound until
// they land.
#include "analysis/analysis4_pending.h"
#include "board/chessboard.h"

// STAND-IN: the real search walks the king from the field to the target over the map (steps
// toward the target first, never a field twice, the pawn-guarded fields and the step map
// respected, bounded by best and the plies left) and writes the route from route[depth] on. This
// one only recognises the target itself; best (no shorter route) never lets a walk claim more.
uint8_t TChessboard::FindKingRoute(int fromFile, int fromRank, int toFile, int toRank, const int8_t*, uint8_t* route,
                                   uint8_t depth, const TKingStepMap*, uint8_t best) const
{
    if (fromFile != toFile || fromRank != toRank || depth >= 64 || depth + 1 >= best)
        return best;
    route[depth] = FieldOf(fromFile, fromRank);
    return static_cast<uint8_t>(depth + 1);
}

// STAND-IN: the real test (Position analysis II) tells whether the black knight on the field has
// a legal jump; this one asks the same of the board directly: not pinned to its king and a jump
// field without a black figure.
bool TChessboard::CanBlackKnightMove(int file, int rank) const
{
    if (IsFieldPinnedToBlackKing(file, rank))
        return false;
    static constexpr int8_t JUMPS[8][2] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2}, {1, -2}, {1, 2}, {2, -1}, {2, 1}};
    for (const auto& jump : JUMPS) {
        const int f = file + jump[0], r = rank + jump[1];
        if (f >= 0 && f < 8 && r >= 0 && r < 8 && !(m_cFields[FieldOf(f, r)] & FIGURE_BLACK))
            return true;
    }
    return false;
}

// STAND-IN: the real test (pawn fields and pawn paths) tells whether the White pawn can walk and
// take its way to the field; no keeps every pawn difference from a target position recorded.
bool CanWhitePawnReachField(const uint8_t*, int, int, uint8_t) { return false; }

// STAND-IN: the real test (short mate tests) tells whether every Black reply allows a mate in
// one or two; no claims no mate.
bool TChessboard::CanWhiteMateAfterEveryBlackReply() { return false; }

// STAND-IN: the real test (Black two-move reach) tells whether a black figure reaches the field
// within two moves; yes lets Black stop every pawn.
bool TChessboard::CanAnyBlackFigureReachFieldInTwoMoves(int, int) { return true; }

// STAND-IN: the real test (Position analysis II) tells whether a White runner promotes within the
// White moves left; no claims no promotion.
bool TChessboard::CanWhitePawnPromoteWithinPlies() { return false; }

// STAND-IN: the real pawn test (pawn fields and pawn paths) tells whether the black pawn on the
// field runs through; 0 (it does not) sorts no pawn as a runner.
uint8_t TChessboard::TestFieldRecursively(int, int, uint8_t*) { return 0; }
