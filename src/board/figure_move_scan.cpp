// The figure move scan and the members made from it. Called at almost every node.
#include "board/figure_move_scan.h"
#include "board/castling_rule.h"
#include "board/move_list_writer.h"
#include "board/tables.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint8_t OwnColour(bool bBlack) { return bBlack ? FIGURE_BLACK : FIGURE_WHITE; }
constexpr uint8_t OtherColour(bool bBlack) { return bBlack ? FIGURE_WHITE : FIGURE_BLACK; }

// The pawn's move to toFile leaves it on its line to the other king: a push on the king's file;
// off the king's file and rank, a landing field on one of the king's diagonals.
template <bool bBlack>
inline bool StaysOnKingLine(const TChessboard& board, int file, int rank, int toFile)
{
    const int kingFile = bBlack ? board.m_cWhiteKingFile : board.m_cBlackKingFile;
    const int kingRank = bBlack ? board.m_cWhiteKingRank : board.m_cBlackKingRank;
    const int toRank = bBlack ? rank - 1 : rank + 1;
    if (toFile == file)
        return file == kingFile;
    return file != kingFile && rank != kingRank && std::abs(kingFile - toFile) == std::abs(kingRank - toRank);
}

// En passant onto targetFile is open for the pawn on (file, rank): the other side's pawn beside
// it has just made its double step. The root board has no previous board and never offers it.
template <bool bBlack>
inline bool IsEnPassantOpen(const TChessboard& board, int rank, int targetFile)
{
    constexpr int enPassantRank = bBlack ? 3 : 4;
    constexpr int doubleStep = bBlack ? -16 : 16; // from the beside field back to where it started
    if (rank != enPassantRank || !board.m_pPrevious)
        return false;
    const int beside = FieldOf(targetFile, enPassantRank);
    return board.m_cFields[beside] == (OtherColour(bBlack) | FIGURE_PAWN) &&
           board.m_LastMove.m_cFrom == beside + doubleStep && board.m_LastMove.m_cTo == beside;
}

// The last move may have opened en passant for the pawn on from: it ended on a field beside it.
// Wider than IsEnPassantOpen (a field across the board's edge passes too, and so does the root
// board's last move, whatever it holds); it only sends the pawn to the path that asks that.
inline bool LastMoveEndedBeside(const TChessboard& board, int from)
{
    return static_cast<unsigned>(board.m_LastMove.m_cTo - from + 1) <= 2u;
}

static_assert(offsetof(TMove, m_cTo) == offsetof(TMove, m_cFrom) + 1 && std::endian::native == std::endian::little,
              "from is the low byte of the pair, to the high one");

// Writes from and to at `at`: the promotion byte cleared, the value byte left as the list held it.
[[gnu::always_inline]] inline void PutPairAt(TMove* at, int fromTo)
{
    const uint16_t pair = static_cast<uint16_t>(fromTo);
    std::memcpy(&at->m_cFrom, &pair, sizeof(pair));
    at->m_cPromotion = 0;
}

// Writes the move at put and steps on.
inline void PutPair(TMove*& put, int fromTo)
{
    PutPairAt(put, fromTo);
    ++put;
}

// The moves of a ray from its K-th field on: each step's entry, its field and its pair are
// constant offsets from the ray's start, so a step is one read, one test and two stores. The
// number of moves the ray has.
template <int STEP, bool bBlack, int K>
[[gnu::always_inline]] inline int PutLineMovesFrom(const uint8_t* at, int fromTo, int steps, TMove* put)
{
    if (K > steps)
        return K - 1;
    const uint8_t code = at[K * STEP];
    // The empty field first: most fields read are, and only a figure is asked its colour (for
    // Black the sign of the same test).
    if (code == 0) {
        PutPairAt(put + (K - 1), fromTo + (K * STEP << 8));
        if constexpr (K < 7)
            return PutLineMovesFrom<STEP, bBlack, K + 1>(at, fromTo, steps, put);
        else
            return K;
    }
    if (code & OwnColour(bBlack))
        return K - 1;
    PutPairAt(put + (K - 1), fromTo + (K * STEP << 8));
    return K;
}

// Walks up to `steps` fields from `from` in the ray direction STEP. Moves: a figure of the
// mover's colour stops the walk before it, any other figure is taken and stops it after.
// Captures: only the first figure met, when it is the other side's. The pair of a step is the
// last one's plus STEP in its high byte.
template <int STEP, bool bBlack, bool bCaptures>
inline void PutLineMoves(const uint8_t* fields, int from, int steps, TMove*& put)
{
    int fromTo = from | from << 8;
    if constexpr (!bCaptures) {
        put += PutLineMovesFrom<STEP, bBlack, 1>(fields + from, fromTo, steps, put);
    } else {
        int to = from;
        for (; steps > 0; --steps) {
            to += STEP;
            fromTo += STEP << 8;
            const uint8_t code = fields[to];
            if (!code)
                continue;
            if (code & OtherColour(bBlack))
                PutPair(put, fromTo);
            return;
        }
    }
}

// A move to a field: onto anything but a figure of the mover's colour, or for captures onto a
// figure of the other side.
template <bool bBlack, bool bCaptures>
inline bool MayLandOn(uint8_t code)
{
    if constexpr (bCaptures)
        return code & OtherColour(bBlack);
    else
        return !(code & OwnColour(bBlack));
}

} // namespace

namespace {

constexpr int PawnForward(bool bBlack) { return bBlack ? -8 : 8; }
constexpr int PromotionRank(bool bBlack) { return bBlack ? 1 : 6; } // the rank the pawn promotes from
constexpr int EnPassantRank(bool bBlack) { return bBlack ? 3 : 4; }

// The colour bit of the other side in the bytes of the word read from the field before the
// pawn's front field on: the first byte is the left capture field, the third the right one, each
// only where the pawn's file has that side. One test for the two captures of most pawns; by the
// pawn's field, so that the common path needs neither file nor rank.
template <bool bBlack>
constexpr std::array<uint32_t, 64> BuildCaptureSideMasks()
{
    std::array<uint32_t, 64> masks{};
    for (int field = 0; field < 64; ++field)
        masks[field] = (FileOf(field) > 0 ? uint32_t{OtherColour(bBlack)} : 0u) |
                       (FileOf(field) < 7 ? uint32_t{OtherColour(bBlack)} << 16 : 0u);
    return masks;
}
template <bool bBlack>
constexpr std::array<uint32_t, 64> CAPTURE_SIDE_MASKS = BuildCaptureSideMasks<bBlack>();

constexpr uint64_t RankFields(int rank) { return uint64_t{0xFF} << 8 * rank; }

// The fields a pawn leaves the common path on, one bit test for all: its last rank (no moves),
// the rank it promotes from, its en-passant rank and its own first rank, where no valid position
// has a pawn. On the others its start rank is a range of fields.
template <bool bBlack>
constexpr uint64_t RARE_PAWN_FIELDS = bBlack ? RankFields(0) | RankFields(1) | RankFields(3) | RankFields(7)
                                             : RankFields(7) | RankFields(6) | RankFields(4) | RankFields(0);

// The pawn's moves off its guards and check answers. bRareRank: the pawn may stand on a field of
// RARE_PAWN_FIELDS; without it neither promotion nor en passant is there to test.
template <bool bBlack, bool bCaptures, bool bOffKingLine, bool bRareRank>
[[gnu::always_inline]] inline uint8_t PutPawnMoves(const TChessboard& board, int from, TMove* out)
{
    constexpr int forward = PawnForward(bBlack);
    constexpr int startRank = bBlack ? 6 : 1;
    const int file = FileOf(from), rank = RankOf(from);
    const bool bPromotionRank = bRareRank && rank == PromotionRank(bBlack);
    const bool bStartRank = bRareRank ? rank == startRank : (bBlack ? from >= 8 * startRank : from < 8 * startRank + 8);
    // The fields read through the pawn's own: each a constant displacement, no index to widen.
    const uint8_t* at = board.m_cFields + from;
    const int front = from + forward;
    TMove* put = out;
    auto putMove = [&](int to) { PutPair(put, from | to << 8); };
    // Callers rely on this order: queen, rook, bishop, knight.
    auto putPromotions = [&](int to) {
        for (const uint8_t promotion : {FIGURE_QUEEN, FIGURE_ROOK, FIGURE_BISHOP, FIGURE_KNIGHT}) {
            PutPair(put, from | to << 8);
            put[-1].m_cPromotion = promotion;
        }
    };
    if constexpr (!bCaptures) {
        if (at[forward] == 0 && !(bOffKingLine && StaysOnKingLine<bBlack>(board, file, rank, file))) {
            if (bPromotionRank)
                putPromotions(front);
            else {
                putMove(front);
                if (bStartRank && at[2 * forward] == 0)
                    putMove(front + forward);
            }
        }
    }
    // Off the rare path no en passant: with neither capture field holding a figure to take,
    // the sides have nothing to add. The four bytes lie on the board: here the front field is
    // on neither the first nor the last rank.
    if constexpr (!bRareRank) {
        uint32_t sides;
        std::memcpy(&sides, at + forward - 1, sizeof(sides));
        sides &= CAPTURE_SIDE_MASKS<bBlack>[from];
        if (!sides)
            return static_cast<uint8_t>(put - out);
        // Without the king's line to keep, the masked bytes are the captures themselves.
        if constexpr (!bOffKingLine) {
            if (sides & 0xFF)
                putMove(front - 1);
            if (sides >> 16)
                putMove(front + 1);
            return static_cast<uint8_t>(put - out);
        }
    }
    // The two capture sides spelled out, the rank's en-passant chance asked once for both.
    const bool bEnPassantRank = bRareRank && rank == EnPassantRank(bBlack) && board.m_pPrevious;
    auto captureSide = [&](auto sideConstant) __attribute__((always_inline)) {
        constexpr int side = decltype(sideConstant)::value;
        if (side < 0 ? file == 0 : file == 7)
            return;
        const int targetFile = file + side;
        if (bOffKingLine && StaysOnKingLine<bBlack>(board, file, rank, targetFile))
            return;
        const int to = front + side;
        if (at[forward + side] & OtherColour(bBlack)) {
            if (bPromotionRank)
                putPromotions(to);
            else
                putMove(to);
        }
        // Each side's en passant right after its capture, for both colours.
        if (bEnPassantRank && IsEnPassantOpen<bBlack>(board, rank, targetFile))
            putMove(to);
    };
    captureSide(std::integral_constant<int, -1>{});
    captureSide(std::integral_constant<int, +1>{});
    return static_cast<uint8_t>(put - out);
}

// Out of line: the pushes and captures of the other ranks then keep their few values in
// registers that need no saving.
template <bool bBlack, bool bCaptures, bool bOffKingLine>
[[gnu::noinline]] uint8_t PutPawnMovesOnRareRank(const TChessboard& board, int from, TMove* out)
{
    return PutPawnMoves<bBlack, bCaptures, bOffKingLine, true>(board, from, out);
}

// ScanPawnMoves by the pawn's field, as the figure scan has it.
template <bool bBlack, bool bCaptures, bool bOffKingLine>
[[gnu::always_inline]] inline uint8_t ScanPawnMovesFrom(const TChessboard& board, int from, TMove* out)
{
    static_assert(!(bCaptures && bOffKingLine), "the captures have no off-line form");
    if constexpr (!bBlack) {
        if (board.m_cWhiteKingCheck != -1) {
            const auto file = static_cast<int8_t>(FileOf(from)), rank = static_cast<int8_t>(RankOf(from));
            if constexpr (bCaptures)
                return board.GenerateWhitePawnCheckCaptures(file, rank, out);
            const uint8_t answers = board.GenerateWhitePawnCheckReplies(file, rank, out);
            if constexpr (!bOffKingLine)
                return answers;
            // Only the answers that also leave the line can uncover a check.
            uint8_t count = 0;
            for (uint8_t i = 0; i < answers; ++i) {
                const TMove move = out[i];
                if (!StaysOnKingLine<bBlack>(board, file, rank, FileOf(move.m_cTo)))
                    PutMove(out, count, move.m_cFrom, move.m_cTo, move.m_cPromotion);
            }
            return count;
        }
    }
    if ((RARE_PAWN_FIELDS<bBlack> >> from) & 1) [[unlikely]] {
        const int rank = RankOf(from);
        // On the en-passant rank (most of the rare fields' pawns) the common path serves unless
        // the last move ended beside the pawn.
        if (rank == EnPassantRank(bBlack) && !LastMoveEndedBeside(board, from))
            return PutPawnMoves<bBlack, bCaptures, bOffKingLine, false>(board, from, out);
        // A pawn never stands on its last rank in a valid position; the guard keeps the scan on the board.
        if (rank == (bBlack ? 0 : 7))
            return 0;
        return PutPawnMovesOnRareRank<bBlack, bCaptures, bOffKingLine>(board, from, out);
    }
    return PutPawnMoves<bBlack, bCaptures, bOffKingLine, false>(board, from, out);
}

} // namespace

template <bool bBlack, bool bCaptures, bool bOffKingLine>
uint8_t ScanPawnMoves(const TChessboard& board, int file, int rank, TMove* out)
{
    return ScanPawnMovesFrom<bBlack, bCaptures, bOffKingLine>(board, file + 8 * rank, out);
}

namespace {

// The kinds of a knight's field by its file and rank, each one of a, b, c to f, g, h (0 to 4):
// the fields of a kind share the jumps that stay on the board. File kind times 5 plus rank kind.
constexpr int KnightEdgeKind(int line) { return line < 2 ? line : line > 5 ? line - 3 : 2; }
constexpr int KnightEdgeLine(int kind) { return kind < 2 ? kind : kind > 2 ? kind + 3 : 3; } // one line of the kind
constexpr int KNIGHT_INSIDE = 2 * 5 + 2;
constexpr std::array<uint8_t, 64> BuildKnightKinds()
{
    std::array<uint8_t, 64> kinds{};
    for (int field = 0; field < 64; ++field)
        kinds[field] = static_cast<uint8_t>(KnightEdgeKind(FileOf(field)) * 5 + KnightEdgeKind(RankOf(field)));
    return kinds;
}
constexpr std::array<uint8_t, 64> KNIGHT_KINDS = BuildKnightKinds();

// The jumps from a field of one kind in their fixed order, the ones off the board left out
// when compiled: no edge test at all.
template <bool bBlack, bool bCaptures, int KIND>
[[gnu::always_inline]] inline uint8_t PutKnightJumpsOf(const uint8_t* at, int fromTwice, TMove* out)
{
    constexpr int file = KnightEdgeLine(KIND / 5), rank = KnightEdgeLine(KIND % 5);
    TMove* put = out;
    auto jump = [&](auto dfConstant, auto drConstant) __attribute__((always_inline)) {
        constexpr int df = decltype(dfConstant)::value, dr = decltype(drConstant)::value;
        constexpr int step = df + 8 * dr;
        if constexpr (IsOnBoard(file + df, rank + dr))
            if (MayLandOn<bBlack, bCaptures>(at[step]))
                PutPair(put, fromTwice + (step << 8));
    };
    using std::integral_constant;
    // -17, +15, -10, +6, -15, +17, -6, +10
    jump(integral_constant<int, -1>{}, integral_constant<int, -2>{});
    jump(integral_constant<int, -1>{}, integral_constant<int, +2>{});
    jump(integral_constant<int, -2>{}, integral_constant<int, -1>{});
    jump(integral_constant<int, -2>{}, integral_constant<int, +1>{});
    jump(integral_constant<int, +1>{}, integral_constant<int, -2>{});
    jump(integral_constant<int, +1>{}, integral_constant<int, +2>{});
    jump(integral_constant<int, +2>{}, integral_constant<int, -1>{});
    jump(integral_constant<int, +2>{}, integral_constant<int, +1>{});
    return static_cast<uint8_t>(put - out);
}

// ScanKnightMovesFrom by the knight's field, as the figure scan has it: one jump by the field's
// kind in place of eight edge tests.
template <bool bBlack, bool bCaptures>
[[gnu::always_inline]] inline uint8_t ScanKnightMovesFrom(const TChessboard& board, int from, TMove* out)
{
    const int fromTwice = from | from << 8;
    const uint8_t* at = board.m_cFields + from;
    switch (KNIGHT_KINDS[from]) {
    case 0: return PutKnightJumpsOf<bBlack, bCaptures, 0>(at, fromTwice, out);
    case 1: return PutKnightJumpsOf<bBlack, bCaptures, 1>(at, fromTwice, out);
    case 2: return PutKnightJumpsOf<bBlack, bCaptures, 2>(at, fromTwice, out);
    case 3: return PutKnightJumpsOf<bBlack, bCaptures, 3>(at, fromTwice, out);
    case 4: return PutKnightJumpsOf<bBlack, bCaptures, 4>(at, fromTwice, out);
    case 5: return PutKnightJumpsOf<bBlack, bCaptures, 5>(at, fromTwice, out);
    case 6: return PutKnightJumpsOf<bBlack, bCaptures, 6>(at, fromTwice, out);
    case 7: return PutKnightJumpsOf<bBlack, bCaptures, 7>(at, fromTwice, out);
    case 8: return PutKnightJumpsOf<bBlack, bCaptures, 8>(at, fromTwice, out);
    case 9: return PutKnightJumpsOf<bBlack, bCaptures, 9>(at, fromTwice, out);
    case 10: return PutKnightJumpsOf<bBlack, bCaptures, 10>(at, fromTwice, out);
    case 11: return PutKnightJumpsOf<bBlack, bCaptures, 11>(at, fromTwice, out);
    case KNIGHT_INSIDE: return PutKnightJumpsOf<bBlack, bCaptures, KNIGHT_INSIDE>(at, fromTwice, out);
    case 13: return PutKnightJumpsOf<bBlack, bCaptures, 13>(at, fromTwice, out);
    case 14: return PutKnightJumpsOf<bBlack, bCaptures, 14>(at, fromTwice, out);
    case 15: return PutKnightJumpsOf<bBlack, bCaptures, 15>(at, fromTwice, out);
    case 16: return PutKnightJumpsOf<bBlack, bCaptures, 16>(at, fromTwice, out);
    case 17: return PutKnightJumpsOf<bBlack, bCaptures, 17>(at, fromTwice, out);
    case 18: return PutKnightJumpsOf<bBlack, bCaptures, 18>(at, fromTwice, out);
    case 19: return PutKnightJumpsOf<bBlack, bCaptures, 19>(at, fromTwice, out);
    case 20: return PutKnightJumpsOf<bBlack, bCaptures, 20>(at, fromTwice, out);
    case 21: return PutKnightJumpsOf<bBlack, bCaptures, 21>(at, fromTwice, out);
    case 22: return PutKnightJumpsOf<bBlack, bCaptures, 22>(at, fromTwice, out);
    case 23: return PutKnightJumpsOf<bBlack, bCaptures, 23>(at, fromTwice, out);
    case 24: return PutKnightJumpsOf<bBlack, bCaptures, 24>(at, fromTwice, out);
    default: __builtin_unreachable();
    }
}

} // namespace

template <bool bBlack, bool bCaptures>
uint8_t ScanKnightMoves(const TChessboard& board, int file, int rank, TMove* out)
{
    return ScanKnightMovesFrom<bBlack, bCaptures>(board, file + 8 * rank, out);
}

namespace {

// ScanLineMoves by the figure's field as an int, as the figure scan has it: the straight lines,
// then the diagonal ones, of those asked (a queen asks both, in one pass with one put pointer).
template <bool bBlack, bool bCaptures, bool bStraight, bool bDiagonal>
[[gnu::always_inline]] inline uint8_t ScanLineMovesFrom(const TChessboard& board, int field, TMove* out)
{
    const uint8_t* fields = board.m_cFields;
    // The fields to the edge from the table: one load a line, no file and rank to work out.
    const auto& length = RAY_LENGTH[field];
    TMove* put = out;
    if constexpr (bStraight) {
        PutLineMoves<+8, bBlack, bCaptures>(fields, field, length[DIR_UP], put);
        PutLineMoves<-8, bBlack, bCaptures>(fields, field, length[DIR_DOWN], put);
        PutLineMoves<+1, bBlack, bCaptures>(fields, field, length[DIR_RIGHT], put);
        PutLineMoves<-1, bBlack, bCaptures>(fields, field, length[DIR_LEFT], put);
    }
    if constexpr (bDiagonal) {
        PutLineMoves<+9, bBlack, bCaptures>(fields, field, length[DIR_UP_RIGHT], put);
        PutLineMoves<+7, bBlack, bCaptures>(fields, field, length[DIR_UP_LEFT], put);
        PutLineMoves<-7, bBlack, bCaptures>(fields, field, length[DIR_DOWN_RIGHT], put);
        PutLineMoves<-9, bBlack, bCaptures>(fields, field, length[DIR_DOWN_LEFT], put);
    }
    return static_cast<uint8_t>(put - out);
}

} // namespace

template <bool bBlack, bool bCaptures, bool bStraight>
uint8_t ScanLineMoves(const TChessboard& board, uint8_t field, TMove* out)
{
    return ScanLineMovesFrom<bBlack, bCaptures, bStraight, !bStraight>(board, field, out);
}

namespace {

// The sides of a king's field that have a neighbour field: a rank below, a rank above, a file
// to the left, a file to the right.
enum : uint8_t { KING_DOWN = 1, KING_UP = 2, KING_LEFT = 4, KING_RIGHT = 8 };

constexpr std::array<uint8_t, 64> BuildKingSides()
{
    std::array<uint8_t, 64> sides{};
    for (int field = 0; field < 64; ++field)
        sides[field] = static_cast<uint8_t>((RankOf(field) > 0 ? KING_DOWN : 0) | (RankOf(field) < 7 ? KING_UP : 0) |
                                            (FileOf(field) > 0 ? KING_LEFT : 0) | (FileOf(field) < 7 ? KING_RIGHT : 0));
    return sides;
}
constexpr std::array<uint8_t, 64> KING_SIDES = BuildKingSides();

// The king's steps of one kind of field in their fixed order: down, down-left, down-right, up,
// up-left, up-right, left, right; each a constant (df, dr), the edges settled by SIDES.
template <int SIDES, typename TLands>
[[gnu::always_inline]] inline void ForEachKingStepOf(TLands& lands)
{
    using std::integral_constant;
    constexpr bool left = SIDES & KING_LEFT, right = SIDES & KING_RIGHT;
    if constexpr (SIDES & KING_DOWN) {
        lands(integral_constant<int, 0>{}, integral_constant<int, -1>{});
        if constexpr (left)
            lands(integral_constant<int, -1>{}, integral_constant<int, -1>{});
        if constexpr (right)
            lands(integral_constant<int, +1>{}, integral_constant<int, -1>{});
    }
    if constexpr (SIDES & KING_UP) {
        lands(integral_constant<int, 0>{}, integral_constant<int, +1>{});
        if constexpr (left)
            lands(integral_constant<int, -1>{}, integral_constant<int, +1>{});
        if constexpr (right)
            lands(integral_constant<int, +1>{}, integral_constant<int, +1>{});
    }
    if constexpr (left)
        lands(integral_constant<int, -1>{}, integral_constant<int, 0>{});
    if constexpr (right)
        lands(integral_constant<int, +1>{}, integral_constant<int, 0>{});
}

// The steps from the field: one jump by the field's sides in place of eight edge tests.
template <typename TLands>
[[gnu::always_inline]] inline void ForEachKingStep(int from, TLands lands)
{
    switch (KING_SIDES[from]) {
    case KING_UP | KING_RIGHT: ForEachKingStepOf<KING_UP | KING_RIGHT>(lands); break;
    case KING_UP | KING_LEFT: ForEachKingStepOf<KING_UP | KING_LEFT>(lands); break;
    case KING_DOWN | KING_RIGHT: ForEachKingStepOf<KING_DOWN | KING_RIGHT>(lands); break;
    case KING_DOWN | KING_LEFT: ForEachKingStepOf<KING_DOWN | KING_LEFT>(lands); break;
    case KING_UP | KING_LEFT | KING_RIGHT: ForEachKingStepOf<KING_UP | KING_LEFT | KING_RIGHT>(lands); break;
    case KING_DOWN | KING_LEFT | KING_RIGHT: ForEachKingStepOf<KING_DOWN | KING_LEFT | KING_RIGHT>(lands); break;
    case KING_DOWN | KING_UP | KING_RIGHT: ForEachKingStepOf<KING_DOWN | KING_UP | KING_RIGHT>(lands); break;
    case KING_DOWN | KING_UP | KING_LEFT: ForEachKingStepOf<KING_DOWN | KING_UP | KING_LEFT>(lands); break;
    default: ForEachKingStepOf<KING_DOWN | KING_UP | KING_LEFT | KING_RIGHT>(lands); break;
    }
}

} // namespace

namespace {

// Whether a man of the mover's colour stands on one of the eight fields around a king off the
// edges: three words read through the king's field, each on the board (its field is 9 to 54).
// The row below first: a king among its men mostly has one of them there.
template <bool bBlack>
[[gnu::always_inline]] inline bool OwnMenAroundInside(const uint8_t* at)
{
    constexpr uint32_t own = OwnColour(bBlack);
    uint32_t below, beside, above;
    std::memcpy(&below, at - 9, sizeof(below)); // -9 -8 -7 (-6)
    if (below & own * 0x010101u)
        return true;
    std::memcpy(&beside, at - 1, sizeof(beside)); // -1 (king) +1 (+2)
    std::memcpy(&above, at + 6, sizeof(above));   // (+6) +7 +8 +9
    return ((beside & own * 0x010001u) | (above & own * 0x01010100u)) != 0;
}

// The eight steps of a king off the edges, in their order: down, down-left, down-right, up,
// up-left, up-right, left, right.
constexpr int INSIDE_KING_STEPS[8] = {-8, -9, -7, +8, +7, +9, -1, +1};

// Writes them from out on. With SSE2 the eight entries are two words of four: each entry's pair
// a constant add to the king's, its promotion byte cleared, its value byte kept.
[[gnu::always_inline]] inline void PutEightKingSteps(TMove* out, int fromTwice)
{
#if defined(__SSE2__)
    static_assert(offsetof(TMove, m_cPromotion) == 2 && offsetof(TMove, m_cValue) == 3 && sizeof(TMove) == 4);
    // A step's pair stays within the low two bytes: the target is on the board.
    const __m128i pair = _mm_set1_epi32(fromTwice);
    const __m128i value = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    auto put = [&](int first) __attribute__((always_inline)) {
        const int* step = INSIDE_KING_STEPS + first;
        const __m128i steps = _mm_setr_epi32(step[0] << 8, step[1] << 8, step[2] << 8, step[3] << 8);
        auto* at = reinterpret_cast<__m128i*>(out + first);
        const __m128i held = _mm_and_si128(_mm_loadu_si128(at), value);
        _mm_storeu_si128(at, _mm_or_si128(held, _mm_add_epi32(pair, steps)));
    };
    put(0);
    put(4);
#else
    for (int i = 0; i < 8; ++i)
        PutPairAt(out + i, fromTwice + (INSIDE_KING_STEPS[i] << 8));
#endif
}

// The castlings of a king on its home field put behind the count steps; the new count. Out of
// line, so that the steps need no frame.
template <bool bBlack>
[[gnu::noinline]] uint8_t PutCastlings(const TChessboard& board, TMove* out, uint8_t count)
{
    constexpr int home = bBlack ? 60 : 4;
    if (CanCastle<bBlack, true>(board))
        PutMove(out, count, home, home + 2);
    if (CanCastle<bBlack, false>(board))
        PutMove(out, count, home, home - 2);
    return count;
}

// ScanKingMoves by the king's field, as the figure scan has it.
template <bool bBlack, bool bCaptures>
[[gnu::always_inline]] inline uint8_t ScanKingMovesFrom(const TChessboard& board, int from, TMove* out)
{
    // The steps through a moving pointer, from and to in one store: a step's two fields differ
    // by a constant, so its two bytes are one add to the king's.
    const int fromTwice = from | from << 8;
    TMove* put = out;
    // The steps read through the king's own field: each target is a constant displacement.
    const uint8_t* at = board.m_cFields + from;
    if constexpr (!bCaptures) {
        // Off the edges with none of its own men around (most scans of a bare king): the eight
        // steps in their order, with no test and no count between them.
        if (KING_SIDES[from] == (KING_DOWN | KING_UP | KING_LEFT | KING_RIGHT) && !OwnMenAroundInside<bBlack>(at)) {
            PutEightKingSteps(out, fromTwice);
            return 8;
        }
    }
    ForEachKingStep(from, [&](int df, int dr) {
        const int step = df + 8 * dr;
        if (MayLandOn<bBlack, bCaptures>(at[step]))
            PutPair(put, fromTwice + (step << 8));
    });
    uint8_t count = static_cast<uint8_t>(put - out);
    if constexpr (!bCaptures) {
        // Castling rights are not stored: king and rook must stand at home now and at the root,
        // and no move of the line may have ended on either home field.
        if (from == (bBlack ? 60 : 4))
            count = PutCastlings<bBlack>(board, out, count);
    }
    return count;
}

} // namespace

template <bool bBlack, bool bCaptures>
uint8_t ScanKingMoves(const TChessboard& board, int file, int rank, TMove* out)
{
    return ScanKingMovesFrom<bBlack, bCaptures>(board, file + 8 * rank, out);
}

template <bool bBlack>
void PutKingStepsOffKingLine(const TChessboard& board, int file, int rank, TMove* out, uint8_t& count)
{
    const int from = file + 8 * rank;
    const int kingFile = bBlack ? board.m_cWhiteKingFile : board.m_cBlackKingFile;
    const int kingRank = bBlack ? board.m_cWhiteKingRank : board.m_cBlackKingRank;
    const bool shareLine = file == kingFile || rank == kingRank;
    ForEachKingStep(from, [&](int df, int dr) {
        const int toFile = file + df, toRank = rank + dr;
        const int to = from + df + 8 * dr;
        if (board.m_cFields[to] & OwnColour(bBlack))
            return;
        const bool onLine = shareLine ? (toFile == kingFile || toRank == kingRank)
                                      : std::abs(toFile - kingFile) == std::abs(toRank - kingRank);
        if (!onLine)
            PutMove(out, count, from, to);
    });
}

namespace {

// The queen's rook moves, then its bishop moves, the eight rays in one body. Out of line: the
// dispatch's other cases then stay small.
template <bool bBlack, bool bCaptures>
[[gnu::noinline]] uint8_t ScanQueenMoves(const TChessboard& board, uint8_t field, TMove* out)
{
    return ScanLineMovesFrom<bBlack, bCaptures, true, true>(board, field, out);
}

} // namespace

// Flattened: each case runs its scan's body in place, with no second jump and no passing of
// file and rank; the out-of-line parts (queen, castling, rare pawn ranks) stay calls.
template <bool bBlack, bool bCaptures>
[[gnu::flatten]] uint8_t ScanFigureMoves(const TChessboard& board, uint8_t field, TMove* out)
{
    constexpr uint8_t colour = OwnColour(bBlack);
    // The field widened once, for the reads and scans below: the empty asm keeps the compiler
    // from widening the byte a second time for the scans that take it as an int (one register
    // copy a call); the bound restores what it knew of the value.
    std::size_t from = field;
    asm("" : "+r"(from));
    if (from > 255)
        __builtin_unreachable();
    const uint8_t code = board.m_cFields[from];
    // Most of the figures asked for, Black's and White's, are pawns: one compare first.
    if constexpr (!bCaptures)
        if (code == (colour | FIGURE_PAWN))
            return ScanPawnMovesFrom<bBlack, bCaptures, false>(board, from, out);
    // Exact codes only: a blocked pawn has no moves here, captures included. Split at the rook's
    // code, so that each figure is two to four compares away, in place of the jump table's range
    // test and load: king, pawn and bishop below it; knight, rook and queen from it on.
    if (code < (colour | FIGURE_ROOK)) {
        if (code == (colour | FIGURE_KING))
            return ScanKingMovesFrom<bBlack, bCaptures>(board, from, out);
        if (code == (colour | FIGURE_BISHOP))
            return ScanLineMovesFrom<bBlack, bCaptures, false, true>(board, from, out);
        if (code == (colour | FIGURE_PAWN)) // the captures' pawns: the others left above
            return ScanPawnMovesFrom<bBlack, bCaptures, false>(board, from, out);
        return 0;
    }
    if (code == (colour | FIGURE_KNIGHT))
        return ScanKnightMovesFrom<bBlack, bCaptures>(board, from, out);
    if (code == (colour | FIGURE_ROOK))
        return ScanLineMovesFrom<bBlack, bCaptures, true, false>(board, from, out);
    if (code == (colour | FIGURE_QUEEN))
        return ScanQueenMoves<bBlack, bCaptures>(board, from, out);
    return 0;
}

// The copies the engine uses: <black, captures, ...>.
template uint8_t ScanFigureMoves<false, false>(const TChessboard&, uint8_t, TMove*);
template uint8_t ScanFigureMoves<false, true>(const TChessboard&, uint8_t, TMove*);
template uint8_t ScanFigureMoves<true, false>(const TChessboard&, uint8_t, TMove*);
template uint8_t ScanPawnMoves<false, false, false>(const TChessboard&, int, int, TMove*);
template uint8_t ScanPawnMoves<false, false, true>(const TChessboard&, int, int, TMove*);
template uint8_t ScanPawnMoves<false, true, false>(const TChessboard&, int, int, TMove*);
template uint8_t ScanPawnMoves<true, false, false>(const TChessboard&, int, int, TMove*);
template uint8_t ScanPawnMoves<true, false, true>(const TChessboard&, int, int, TMove*);
template uint8_t ScanKnightMoves<false, false>(const TChessboard&, int, int, TMove*);
template uint8_t ScanKnightMoves<false, true>(const TChessboard&, int, int, TMove*);
template uint8_t ScanKnightMoves<true, false>(const TChessboard&, int, int, TMove*);
template uint8_t ScanLineMoves<false, false, false>(const TChessboard&, uint8_t, TMove*);
template uint8_t ScanLineMoves<false, false, true>(const TChessboard&, uint8_t, TMove*);
template uint8_t ScanLineMoves<false, true, false>(const TChessboard&, uint8_t, TMove*);
template uint8_t ScanLineMoves<false, true, true>(const TChessboard&, uint8_t, TMove*);
template uint8_t ScanLineMoves<true, false, false>(const TChessboard&, uint8_t, TMove*);
template uint8_t ScanLineMoves<true, false, true>(const TChessboard&, uint8_t, TMove*);
template uint8_t ScanKingMoves<false, false>(const TChessboard&, int, int, TMove*);
template uint8_t ScanKingMoves<false, true>(const TChessboard&, int, int, TMove*);
template uint8_t ScanKingMoves<true, false>(const TChessboard&, int, int, TMove*);
template void PutKingStepsOffKingLine<false>(const TChessboard&, int, int, TMove*, uint8_t&);
template void PutKingStepsOffKingLine<true>(const TChessboard&, int, int, TMove*, uint8_t&);

// The members: Black moves, White moves, White captures.
// Flattened: the searches' most frequent scan, its body here and not behind a second jump.
[[gnu::flatten]] uint8_t TChessboard::GenerateBlackFigureMoves(uint8_t field, TMove* out) const
{
    return ScanFigureMoves<true, false>(*this, field, out);
}

uint8_t TChessboard::GenerateBlackKingMoves(int file, int rank, TMove* out) const
{
    return ScanKingMoves<true, false>(*this, file, rank, out);
}

uint8_t TChessboard::GenerateBlackPawnMoves(int file, int rank, TMove* out) const
{
    return ScanPawnMoves<true, false, false>(*this, file, rank, out);
}

uint8_t TChessboard::GenerateBlackKnightMoves(int file, int rank, TMove* out) const
{
    return ScanKnightMoves<true, false>(*this, file, rank, out);
}

uint8_t TChessboard::GenerateBlackBishopMoves(uint8_t field, TMove* out) const
{
    return ScanLineMoves<true, false, false>(*this, field, out);
}

uint8_t TChessboard::GenerateBlackRookMoves(uint8_t field, TMove* out) const
{
    return ScanLineMoves<true, false, true>(*this, field, out);
}

uint8_t TChessboard::GenerateWhiteFigureMoves(uint8_t field, TMove* out) const
{
    return ScanFigureMoves<false, false>(*this, field, out);
}

uint8_t TChessboard::GenerateWhitePawnMoves(int file, int rank, TMove* out) const
{
    return ScanPawnMoves<false, false, false>(*this, file, rank, out);
}

uint8_t TChessboard::GenerateWhitePawnMovesForMateTest(int file, int rank, TMove* out) const
{
    return ScanPawnMoves<false, false, true>(*this, file, rank, out);
}

uint8_t TChessboard::GenerateWhiteRookMoves(uint8_t field, TMove* out) const
{
    return ScanLineMoves<false, false, true>(*this, field, out);
}

uint8_t TChessboard::GenerateWhiteBishopMoves(uint8_t field, TMove* out) const
{
    return ScanLineMoves<false, false, false>(*this, field, out);
}

uint8_t TChessboard::GenerateWhiteKnightMoves(int file, int rank, TMove* out) const
{
    return ScanKnightMoves<false, false>(*this, file, rank, out);
}

uint8_t TChessboard::GenerateWhiteKingMoves(int file, int rank, TMove* out) const
{
    return ScanKingMoves<false, false>(*this, file, rank, out);
}

uint8_t TChessboard::GenerateWhiteFigureCaptures(uint8_t field, TMove* out) const
{
    return ScanFigureMoves<false, true>(*this, field, out);
}

uint8_t TChessboard::GenerateWhiteKingCaptures(int file, int rank, TMove* out) const
{
    return ScanKingMoves<false, true>(*this, file, rank, out);
}

uint8_t TChessboard::GenerateWhitePawnCaptures(int file, int rank, TMove* out) const
{
    return ScanPawnMoves<false, true, false>(*this, file, rank, out);
}

uint8_t TChessboard::GenerateWhiteRookCaptures(uint8_t field, TMove* out) const
{
    return ScanLineMoves<false, true, true>(*this, field, out);
}

uint8_t TChessboard::GenerateWhiteBishopCaptures(uint8_t field, TMove* out) const
{
    return ScanLineMoves<false, true, false>(*this, field, out);
}

uint8_t TChessboard::GenerateWhiteKnightCaptures(int file, int rank, TMove* out) const
{
    return ScanKnightMoves<false, true>(*this, file, rank, out);
}

uint8_t TChessboard::GenerateWhiteKingStepsOffBlackKingLine(int file, int rank, TMove* out) const
{
    uint8_t count = 0;
    PutKingStepsOffKingLine<false>(*this, file, rank, out, count);
    return count;
}

uint8_t TChessboard::GenerateWhiteKingMovesOffBlackKingLine(int file, int rank, TMove* out) const
{
    uint8_t count = GenerateWhiteKingStepsOffBlackKingLine(file, rank, out);

    // Castling moves the king off the first rank's line and leaves the rook facing the black king.
    const int kingFile = m_cBlackKingFile;
    if (file + 8 * rank != 4 || m_cBlackKingRank != 0)
        return count;
    const int low = std::min(kingFile, 4), high = std::max(kingFile, 4);
    for (int f = low + 1; f < high; ++f)
        if (m_cFields[f])
            return count;
    if (CanCastle<false, true>(*this))
        PutMove(out, count, 4, 6);
    if (CanCastle<false, false>(*this))
        PutMove(out, count, 4, 2);
    return count;
}
