/*
 * Gives the distance between a board and a FEN placement as a small number. Both sides become 64
 * figure codes through the same rank decoder and are compared field by field. To find a pattern
 * that merely stands elsewhere, the placement text itself is mirrored or shifted, compared again
 * and charged for the change; the lowest total wins. A shift yields placement text once more, so
 * it can be shifted again or decoded like the first one.
 */
#include "problems/position_distance.h"

#include "board/chessboard.h"
#include "board/startup_tables.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A valid placement has at most 71 characters; the shifted forms of a text up to this length
// keep every index within the 8-bit range of DecodeFENRank.
constexpr std::size_t MAX_PLACEMENT_LENGTH = 128;
// A real distance is at most 64, one for each field, so this value cannot be mistaken for one.
constexpr uint8_t UNKNOWN_DISTANCE = 255;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The text's first rank fills fields[0] to fields[7], so the order is the text's and not that of
// m_cFields, which starts with a1. Ranks missing at the end come out empty.
void DecodePlacement(const char* placement, uint8_t fields[64])
{
    uint8_t index = 0;
    for (int rank = 0; rank < 8; ++rank)
        index = DecodeFENRank(placement, index, fields + 8 * rank);
}

// Fields that differ, less one for every figure that only stands on another field.
uint8_t PlainDistance(const uint8_t own[64], const std::string& placement)
{
    uint8_t other[64];
    DecodePlacement(placement.c_str(), other);
    int count = 0;
    int ownOnly[256] = {}, otherOnly[256] = {};
    for (int i = 0; i < 64; ++i) {
        if (own[i] == other[i])
            continue;
        ++count;
        // Only a field empty on one side can be half of a move; two different figures on one field
        // stay a difference of one. A knight on g1 here and on f3 there gives two differing
        // fields, less one for the pair: 1.
        if (other[i] == 0)
            ++ownOnly[own[i]];
        else if (own[i] == 0)
            ++otherOnly[other[i]];
    }
    for (uint8_t code : {WHITE_KING, WHITE_QUEEN, WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT, WHITE_PAWN, BLACK_KING,
                         BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT, BLACK_PAWN})
        count -= std::min(ownOnly[code], otherOnly[code]);
    return static_cast<uint8_t>(count);
}

// The ranks between the "/" (an empty text is one empty rank), each rewritten by shift, joined
// again.
template <class F>
std::string ShiftRanks(const char* placement, F&& shift)
{
    std::string out;
    const char* rank = placement;
    for (;;) {
        const char* end = std::strchr(rank, '/');
        const std::string text = end ? std::string(rank, end) : std::string(rank);
        out += shift(text);
        if (!end)
            return out;
        out += '/';
        rank = end + 1;
    }
}

std::string Mirror(const std::string& placement)
{
    // A gap is a single digit, so reversing the characters is enough: "2K5" becomes "5K2".
    return ShiftRanks(placement.c_str(), [](std::string rank) {
        std::reverse(rank.begin(), rank.end());
        return rank;
    });
}

} // namespace

uint8_t DecodeFENRank(const char* placement, uint8_t index, uint8_t fields[8])
{
    std::fill(fields, fields + 8, uint8_t{0});
    std::size_t i = index;
    // An index behind the end of the text reads nothing.
    if (::strnlen(placement, i) < i)
        return index;
    int filled = 0;
    // For "2K5/" filled goes 2, 3, 8, and the "/" is stepped over after the loop. A "/" met
    // earlier does not end the rank: the characters behind it fill on.
    while (filled < 8 && placement[i] != '\0') {
        const char c = placement[i++];
        if (c == '/')
            continue;
        if (IsDigit(c))
            filled = std::min(8, filled + (c - '0'));
        else
            fields[filled++] = g_FigureCodeOfLetter[static_cast<uint8_t>(c)];
    }
    if (placement[i] == '/')
        ++i;
    // Clamped, since a plain cast would wrap 256 to 0 and read the text from its start again.
    return static_cast<uint8_t>(std::min<std::size_t>(i, 255));
}

std::string ShiftPlacementUp(const char* placement, uint8_t& lost)
{
    lost = 0;
    const char* slash = std::strchr(placement, '/');
    if (!slash)
        return {};
    for (const char* c = placement; c < slash; ++c)
        if (!IsDigit(*c))
            ++lost;
    // FEN begins with the eighth rank, so moving up drops the text's first rank and adds an empty
    // one at its end.
    return std::string(slash + 1) + "/8";
}

std::string ShiftPlacementDown(const char* placement, uint8_t& lost)
{
    lost = 0;
    const char* slash = std::strrchr(placement, '/');
    if (!slash)
        return {};
    for (const char* c = slash + 1; *c; ++c)
        if (!IsDigit(*c))
            ++lost;
    return "8/" + std::string(placement, slash);
}

std::string ShiftPlacementRight(const char* placement, uint8_t& lost)
{
    lost = 0;
    return ShiftRanks(placement, [&lost](const std::string& rank) {
        std::string out;
        if (rank.empty())
            return out;
        // The field gained on the a-file widens a leading gap or becomes a new one, and one field
        // must go at the h-file: "K7" becomes "1K6", "6K1" becomes "7K", and "7K" becomes "8" with
        // one figure lost.
        const char first = rank[0];
        if (IsDigit(first)) {
            out += first == '8' ? '8' : static_cast<char>(first + 1);
        } else {
            out += '1';
            out += first;
        }
        if (rank.size() < 2)
            return out;
        out.append(rank, 1, rank.size() - 2);
        const char last = rank.back();
        if (!IsDigit(last))
            ++lost;
        else if (last >= '2')
            out += static_cast<char>(last - 1);
        return out;
    });
}

std::string ShiftPlacementLeft(const char* placement, uint8_t& lost)
{
    lost = 0;
    return ShiftRanks(placement, [&lost](const std::string& rank) {
        std::string out;
        if (rank.empty())
            return out;
        // The right shift reversed: "1K6" becomes "K7", while "K7" becomes "8" with one figure
        // lost.
        const char first = rank[0];
        if (!IsDigit(first))
            ++lost;
        else if (rank.size() == 1)
            out += first; // an empty rank "8" stays
        else if (first >= '2')
            out += static_cast<char>(first - 1);
        if (rank.size() < 2)
            return out;
        out.append(rank, 1, rank.size() - 2);
        const char last = rank.back();
        if (IsDigit(last)) {
            out += static_cast<char>(last + 1);
        } else {
            out += last;
            out += '1';
        }
        return out;
    });
}

uint8_t TChessboard::GetPositionDistance(const char* placement, bool bWithTransforms) const
{
    if (!placement || ::strnlen(placement, MAX_PLACEMENT_LENGTH + 1) > MAX_PLACEMENT_LENGTH)
        return UNKNOWN_DISTANCE;
    std::string written;
    GetFEN(written, true);
    uint8_t own[64];
    DecodePlacement(written.c_str(), own);
    const std::string text = placement;
    int best = PlainDistance(own, text);
    if (!bWithTransforms)
        return static_cast<uint8_t>(best);

    // The cost is 1 for the mirror image and the number of lost figures for a shift, so a shift
    // that loses none is free.
    const auto consider = [&](int cost, const std::string& shifted) { best = std::min(best, cost + PlainDistance(own, shifted)); };
    consider(1, Mirror(text));
    uint8_t left1 = 0, right1 = 0, left2 = 0, right2 = 0, up = 0, down = 0;
    const std::string leftOnce = ShiftPlacementLeft(text.c_str(), left1);
    const std::string rightOnce = ShiftPlacementRight(text.c_str(), right1);
    consider(left1, leftOnce);
    consider(right1, rightOnce);
    const std::string upOnce = ShiftPlacementUp(text.c_str(), up);
    const std::string downOnce = ShiftPlacementDown(text.c_str(), down);
    consider(up, upOnce);
    consider(down, downOnce);
    // The second shift starts from the first one's result, so the losses of both are added.
    const std::string leftTwice = ShiftPlacementLeft(leftOnce.c_str(), left2);
    const std::string rightTwice = ShiftPlacementRight(rightOnce.c_str(), right2);
    consider(left1 + left2, leftTwice);
    consider(right1 + right2, rightTwice);
    return static_cast<uint8_t>(std::min(best, 255));
}
