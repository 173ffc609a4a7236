// The attackers-of-field scan and the members made from it.
#include "board/attacker_scan.h"
#include "board/field_words.h"
#include "board/pin_rule.h"
#include "board/ray_fields.h"
#include "board/tables.h"

#include <cstdlib>

// Collects the figures of one side that bear on a field by looking outward from the field, in a
// fixed order: neighbouring king, pawns, knights, diagonal rays, straight rays. Each candidate
// except the king goes through offer, which asks for a pin and then stores the entry; a true
// result from it ends a first-found scan at once. The figure counts let whole kinds be skipped.
// The order decides which figure a first-found scan reports and how a list is sorted, and it does
// not follow figure value. In list form, out needs room for every figure reported.
template <bool bBlack, bool bFirst, bool bKingFirst, bool bFlagPins, bool bXRay>
uint8_t ScanAttackersOfField(const TChessboard& board, int file, int rank, uint8_t* out)
{
    constexpr uint8_t colour = bBlack ? FIGURE_BLACK : FIGURE_WHITE;
    constexpr uint8_t pawn = colour | FIGURE_PAWN;
    constexpr uint8_t knight = colour | FIGURE_KNIGHT;
    constexpr uint8_t diagonalMover = colour | FIGURE_BISHOP;
    constexpr uint8_t straightMover = colour | FIGURE_ROOK;
    // Added to a COUNT_WHITE_ index it selects the count of the scanning side, which relies on
    // each black count standing directly after its white one.
    constexpr int side = bBlack ? 1 : 0;

    const uint8_t* fields = board.m_cFields;
    const uint8_t* counts = board.m_cFigureCounts;
    const int target = file + 8 * rank;
    uint8_t count = 0;

    // Offers one candidate to the result form; true when a first-found scan is done. rejected
    // tells whether the pin judgement left the figure out.
    auto offer = [&](int field, uint8_t mark, bool& rejected) __attribute__((always_inline)) {
        // A field number fills the low six bits, so the marks never collide with it: field 28,
        // pinned and behind another figure, becomes 28 + 64 + 128 = 220.
        uint8_t entry = static_cast<uint8_t>(field | mark);
        const bool pinned = IsFigureHeldByPin<bBlack>(board, field, target);
        if constexpr (bFlagPins) {
            rejected = false;
            if (pinned)
                entry |= ATTACKER_PINNED;
        } else {
            // A pinned figure is dropped without touching out, and the false result lets a
            // first-found scan go on to the next candidate.
            rejected = pinned;
            if (pinned)
                return false;
        }
        if constexpr (bFirst) {
            *out = entry;
            return true;
        } else {
            out[count++] = entry;
            return false;
        }
    };

    // Walks a ray from `from` (exclusive) figure by figure, nearest first: one bit scan each
    // over the occupied fields, however open the stretch between. The first mover of the kind is
    // marked x-ray when behind is set, every later one always.
    // Called with a constant direction, it gets the bit scan of that direction in line: the rays
    // below are written out for that.
    auto scanRay = [&](uint64_t occupied, int from, int d, uint8_t mask, bool behind) __attribute__((always_inline)) {
        // With x-ray on, an unpinned queen on 19 and an unpinned rook on 3, nothing between them
        // and field 35, give the entries 19 and 3 + 128 = 131. A figure of any other kind or
        // colour ends the ray, since it blocks all that stands behind it.
        for (uint64_t onRay = occupied & RAY_FIELDS[from][d]; onRay;) {
            const int s = NearestOnRay(onRay, d);
            if ((fields[s] & mask) != mask)
                return false;
            bool rejected;
            if (offer(s, behind ? ATTACKER_XRAY : 0, rejected))
                return true;
            // Without x-ray the nearest figure settles the ray, even when it was left out for a
            // pin: it still stands in the way of those behind.
            if constexpr (!bXRay)
                return false;
            behind = true;
            // Taking the figure out of the set makes the next one the nearest; without this the
            // loop would find the same figure again and never end.
            onRay &= ~(uint64_t(1) << s);
        }
        return false;
    };

    if constexpr (bKingFirst) {
        const int kingFile = bBlack ? board.m_cBlackKingFile : board.m_cWhiteKingFile;
        const int kingRank = bBlack ? board.m_cBlackKingRank : board.m_cWhiteKingRank;
        // The king skips offer, so his entry carries no mark, and whether the other side covers
        // the field is not asked here. The test also holds when he stands on the field itself.
        if (std::abs(kingFile - file) <= 1 && std::abs(kingRank - rank) <= 1) {
            const uint8_t entry = static_cast<uint8_t>(kingFile + 8 * kingRank);
            if constexpr (bFirst) {
                *out = entry;
                return 1;
            } else
                out[count++] = entry;
        }
    }

    const int diagonalMovers = counts[COUNT_WHITE_QUEENS + side] + counts[COUNT_WHITE_BISHOPS + side];
    const int straightMovers = counts[COUNT_WHITE_QUEENS + side] + counts[COUNT_WHITE_ROOKS + side];
    // Black's count may leave out blocked pawns, which still capture: look at the fields.
    if ((bBlack || counts[COUNT_WHITE_PAWNS + side]) && (bBlack ? rank <= 5 : rank >= 2)) {
        // Black pawns capture downward and so come from the rank above, white ones from the rank
        // below. For field 36 that means 43 and 45 for Black, 27 and 29 for White. The rank limits
        // above keep out source ranks on which no pawn can stand.
        constexpr int rankStep = bBlack ? 1 : -1;
        // True when a first-found scan is done.
        auto pawnFrom = [&](int fileStep) __attribute__((always_inline)) {
            // Without this edge test the index would run over to the far side of the board: for
            // White and field 32 on file 0, a step to the left gives 32 - 1 - 8 = 23, which lies
            // on file 7.
            if (fileStep < 0 ? file < 1 : file > 6)
                return false;
            const int from = target + fileStep + 8 * rankStep;
            // A blocked black pawn may not advance but still captures; leaving it out would let
            // the mate test call a check mate that the pawn can answer.
            if (bBlack ? (fields[from] | FIGURE_BLOCKED) != (pawn | FIGURE_BLOCKED) : fields[from] != pawn)
                return false;
            // Tells the x-ray step below whether a first-found scan still needs an answer. That
            // step starts at the pawn because the later ray from the field ends there. With a
            // white pawn on 27 aiming at 36, an unpinned bishop on 18 is listed as 18 + 128 = 146.
            bool rejected;
            if (offer(from, 0, rejected))
                return true;
            // Bishops and queens behind the pawn join the capture once the pawn has taken.
            if constexpr (bXRay)
                if ((!bFirst || rejected) && diagonalMovers &&
                    scanRay(OccupiedFields(fields), from, DirectionOfSteps(fileStep, rankStep), diagonalMover, true))
                    return true;
            return false;
        };
        // In list form pawnFrom gives false each time, so both sides are tried; a first-found scan
        // stops at the lower file if that pawn is accepted.
        if (pawnFrom(-1) || pawnFrom(1))
            return 1;
    }

    if (counts[COUNT_WHITE_KNIGHTS + side]) {
        bool rejected;
        // This branch takes the knights' places from the list and does not read the fields again,
        // so the flag may be set only while the list agrees with the board. A knight removed from
        // m_cFields alone would still be found.
        if (!bBlack && board.m_bWhiteFigureListsValid) {
            const int listed = counts[COUNT_WHITE_KNIGHTS] >= 2 ? 2 : 1;
            for (int i = 0; i < listed; ++i) {
                const int from = board.m_cWhiteKnights[i];
                // The product is 2 only for distances of one and two, which is exactly a knight's
                // jump: from 21 to 36 it is 1 file times 2 ranks.
                if (std::abs(FileOf(from) - file) * std::abs(RankOf(from) - rank) == 2 && offer(from, 0, rejected))
                    return 1;
            }
        } else {
            // No edge test follows, so the offsets in the row for this field must all stay on the
            // board.
            const TKnightOffsets& row = KNIGHT_OFFSETS[target];
            for (int i = 0; i < row.m_cCount; ++i) {
                const int from = target + row.m_cOffsets[i];
                if (fields[from] == knight && offer(from, 0, rejected))
                    return 1;
            }
        }
    }

    // Read once for the rays from the field, after the early answers that need none.
    const uint64_t occupied = diagonalMovers + straightMovers ? OccupiedFields(fields) : 0;
    if (diagonalMovers) {
        // Black and White visit the two middle diagonals in opposite order. Swapping them would
        // leave the set of attackers the same but change the order of lists and the figure a
        // first-found scan picks.
        constexpr TDirection second = bBlack ? DIR_UP_LEFT : DIR_DOWN_RIGHT, third = bBlack ? DIR_DOWN_RIGHT : DIR_UP_LEFT;
        if (scanRay(occupied, target, DIR_UP_RIGHT, diagonalMover, false) || scanRay(occupied, target, second, diagonalMover, false) ||
            scanRay(occupied, target, third, diagonalMover, false) || scanRay(occupied, target, DIR_DOWN_LEFT, diagonalMover, false))
            return 1;
    }
    // Queens are in both sums, yet none is listed twice: seen from the field, a queen stands
    // either on a diagonal or on a straight ray.
    if (straightMovers)
        if (scanRay(occupied, target, DIR_DOWN, straightMover, false) || scanRay(occupied, target, DIR_UP, straightMover, false) ||
            scanRay(occupied, target, DIR_LEFT, straightMover, false) || scanRay(occupied, target, DIR_RIGHT, straightMover, false))
            return 1;

    return bFirst ? 0 : count;
}

// The copies the engine uses: <black, first, king first, flag pins, x-ray>.
template uint8_t ScanAttackersOfField<true, true, false, false, false>(const TChessboard&, int, int, uint8_t*);
// The header only declares the template, so other source files can link only to the switch sets
// named here. A new combination used elsewhere needs its own line.
template uint8_t ScanAttackersOfField<true, true, true, false, false>(const TChessboard&, int, int, uint8_t*);
template uint8_t ScanAttackersOfField<true, true, false, true, false>(const TChessboard&, int, int, uint8_t*);
template uint8_t ScanAttackersOfField<true, true, true, true, false>(const TChessboard&, int, int, uint8_t*);
template uint8_t ScanAttackersOfField<true, false, false, false, false>(const TChessboard&, int, int, uint8_t*);
template uint8_t ScanAttackersOfField<true, false, true, false, false>(const TChessboard&, int, int, uint8_t*);
template uint8_t ScanAttackersOfField<true, false, false, true, false>(const TChessboard&, int, int, uint8_t*);
template uint8_t ScanAttackersOfField<true, false, true, true, false>(const TChessboard&, int, int, uint8_t*);
template uint8_t ScanAttackersOfField<true, false, false, false, true>(const TChessboard&, int, int, uint8_t*);
template uint8_t ScanAttackersOfField<true, false, true, false, true>(const TChessboard&, int, int, uint8_t*);
template uint8_t ScanAttackersOfField<true, false, false, true, true>(const TChessboard&, int, int, uint8_t*);
template uint8_t ScanAttackersOfField<true, false, true, true, true>(const TChessboard&, int, int, uint8_t*);
template uint8_t ScanAttackersOfField<false, true, false, false, false>(const TChessboard&, int, int, uint8_t*);
template uint8_t ScanAttackersOfField<false, true, true, false, false>(const TChessboard&, int, int, uint8_t*);
template uint8_t ScanAttackersOfField<false, true, false, true, false>(const TChessboard&, int, int, uint8_t*);
template uint8_t ScanAttackersOfField<false, true, true, true, false>(const TChessboard&, int, int, uint8_t*);
template uint8_t ScanAttackersOfField<false, true, true, false, true>(const TChessboard&, int, int, uint8_t*);
template uint8_t ScanAttackersOfField<false, false, false, false, false>(const TChessboard&, int, int, uint8_t*);
template uint8_t ScanAttackersOfField<false, false, true, false, false>(const TChessboard&, int, int, uint8_t*);
template uint8_t ScanAttackersOfField<false, false, false, true, false>(const TChessboard&, int, int, uint8_t*);
template uint8_t ScanAttackersOfField<false, false, false, false, true>(const TChessboard&, int, int, uint8_t*);
template uint8_t ScanAttackersOfField<false, false, true, false, true>(const TChessboard&, int, int, uint8_t*);
template uint8_t ScanAttackersOfField<false, false, false, true, true>(const TChessboard&, int, int, uint8_t*);
// This set and the next have no member below; they serve ListWhiteAttackersOfFieldDirect and
// ListWhiteAttackersWithPinFlags, which are defined elsewhere.
template uint8_t ScanAttackersOfField<false, false, true, true, false>(const TChessboard&, int, int, uint8_t*);
template uint8_t ScanAttackersOfField<false, false, true, true, true>(const TChessboard&, int, int, uint8_t*);

// The five switches pass through as variable arguments in template order. With the pin flag on, a
// pinned figure is accepted like any other, so a Find member can report a pinned knight on 19 as
// 83 although a free bishop would have come later.
#define FIND_MEMBER(name, ...)                                                                             \
    bool TChessboard::name(int file, int rank, uint8_t* out) const                                         \
    {                                                                                                      \
        return ScanAttackersOfField<__VA_ARGS__>(*this, file, rank, out) != 0;                             \
    }
#define LIST_MEMBER(name, ...)                                                                             \
    uint8_t TChessboard::name(int file, int rank, uint8_t* out) const                                      \
    {                                                                                                      \
        return ScanAttackersOfField<__VA_ARGS__>(*this, file, rank, out);                                  \
    }

FIND_MEMBER(FindBlackAttackerOfField, true, true, false, false, false)
FIND_MEMBER(FindBlackAttackerOfFieldInclKing, true, true, true, false, false)
FIND_MEMBER(FindBlackAttackerOfFieldWithPinFlag, true, true, false, true, false)
FIND_MEMBER(FindBlackAttackerOfFieldInclKingWithPinFlag, true, true, true, true, false)
LIST_MEMBER(ListBlackAttackersOfFieldLegal, true, false, false, false, false)
LIST_MEMBER(ListBlackAttackersOfFieldInclKing, true, false, true, false, false)
LIST_MEMBER(ListBlackAttackersOfFieldWithPinFlags, true, false, false, true, false)
LIST_MEMBER(ListBlackAttackersOfFieldInclKingWithPinFlags, true, false, true, true, false)
LIST_MEMBER(ListBlackAttackersOfFieldWithXRay, true, false, false, false, true)
LIST_MEMBER(ListBlackAttackersOfFieldInclKingWithXRay, true, false, true, false, true)
LIST_MEMBER(ListBlackAttackersOfFieldWithXRays, true, false, false, true, true)
LIST_MEMBER(ListBlackAttackersOfFieldInclKingWithXRayAndPinFlags, true, false, true, true, true)
FIND_MEMBER(FindWhiteAttackerOfField, false, true, false, false, false)
FIND_MEMBER(FindWhiteAttackerOfFieldInclKing, false, true, true, false, false)
FIND_MEMBER(FindWhiteAttackerOfFieldWithPinFlag, false, true, false, true, false)
FIND_MEMBER(FindWhiteAttackerOfFieldInclKingWithPinFlag, false, true, true, true, false)
FIND_MEMBER(FindWhiteAttackerOfFieldInclKingWithXRay, false, true, true, false, true)
LIST_MEMBER(ListWhiteAttackersOfFieldLegal, false, false, false, false, false)
LIST_MEMBER(ListWhiteAttackersOfFieldInclKing, false, false, true, false, false)
LIST_MEMBER(ListWhiteAttackersOfFieldWithPinFlags, false, false, false, true, false)
LIST_MEMBER(ListWhiteAttackersOfFieldLegalWithXRays, false, false, false, false, true)
LIST_MEMBER(ListWhiteAttackersOfFieldInclKingWithXRay, false, false, true, false, true)
LIST_MEMBER(ListWhiteAttackersOfFieldWithXRays, false, false, false, true, true)
