// Position-to-index mapping of the standard position types: the men are collected letter by
// letter, the board is brought into a canonical orientation, and the fields are combined as a
// mixed-radix number, runs of equal men optionally ranked as combinations.
#include "board/chessboard.h"
#include "board/startup_tables.h"
#include "global_register/global_register.h"
#include "packing/combination_index.h"

#include <algorithm>
#include <limits>
#include <new>

namespace {

// An index no data array reaches: the look-up answers "unknown" for it.
constexpr uint64_t INVALID_INDEX = std::numeric_limits<uint64_t>::max();

// The white king's place in the triangle a1-d1-d4 (-1 outside), by field.
constexpr int8_t TRIANGLE_PLACE[32] = {
    0,  1,  2,  3,  -1, -1, -1, -1, // rank 1: a1 b1 c1 d1
    -1, 4,  5,  6,  -1, -1, -1, -1, // rank 2: b2 c2 d2
    -1, -1, 7,  8,  -1, -1, -1, -1, // rank 3: c3 d3
    -1, -1, -1, 9,  -1, -1, -1, -1, // rank 4: d4
};

bool IsPawnLetter(char letter) { return letter == 'P' || letter == 'p'; }

// A board's figure on a field is the letter's man; a blocked pawn is still a pawn.
bool IsMan(uint8_t boardCode, uint8_t letterCode)
{
    // A letter with code 0 matches no field, not even one that holds 0 itself.
    return letterCode != 0 && static_cast<uint8_t>(boardCode & ~FIGURE_BLOCKED) == letterCode;
}

// The run length is known only at run time but is a template argument of the mapping, hence the
// switch. The caller keeps k between 2 and 5. Figures use 64 fields from 0, pawns 48 fields from
// 8.
template <unsigned N, unsigned L>
std::unique_ptr<CMappingCombinationIndexIntoSetBase> MakeMapping(size_t k)
{
    switch (k) {
    case 2: return std::make_unique<CMappingCombinationIndexIntoSet<N, 2, unsigned char, L>>();
    case 3: return std::make_unique<CMappingCombinationIndexIntoSet<N, 3, unsigned char, L>>();
    case 4: return std::make_unique<CMappingCombinationIndexIntoSet<N, 4, unsigned char, L>>();
    default: return std::make_unique<CMappingCombinationIndexIntoSet<N, 5, unsigned char, L>>();
    }
}

// Exponent 0 gives 1. There is no overflow check: 64^10 = 2^60 still fits, 64^11 would wrap.
uint64_t Power(uint64_t base, size_t exponent)
{
    uint64_t result = 1;
    for (size_t i = 0; i < exponent; ++i)
        result *= base;
    return result;
}

} // namespace

// The size of the index range and the bound that look-ups test against, so it must change together
// with CombineFields. For three men without pawns it is 10 * 64 * 64 = 40960.
uint64_t TGlobalRegister::GetPositionCount() const
{
    const size_t n = LetterCount();
    if (IsCustom()) {
        // Each movable man ranges over the free fields; a black pawn only over the fields from
        // its start field down to the first fixed one.
        const uint64_t free = 64 - m_setFixedFields.size();
        uint64_t count = 1;
        for (size_t i = 0; i < n; ++i) {
            uint64_t range = free;
            if (i + 1 < n && m_sPosType[i + 1] == '(') {
                range = 1;
                if (i + 3 < n) {
                    // The start field itself is the 1 that range begins with. For "p(e7)" with e4
                    // fixed, the loop counts e6 and e5 and stops at e4, giving a range of 3.
                    const int top = FieldOf(m_sPosType[i + 2] - 'a', m_sPosType[i + 3] - '1');
                    for (int f = top - 8; f > 0 && !m_setFixedFields.count(static_cast<uint8_t>(f)); f -= 8)
                        ++range;
                }
                // Skips the bracketed start field, four characters such as "(e7)"; the loop's own
                // increment passes the letter.
                i += 4;
            }
            count *= range;
        }
        return count;
    }
    // With pawns a board can only be mirrored left to right, which leaves the white king 4 files
    // of 8 ranks. Without them all reflections are available and 10 fields remain.
    uint64_t count = (m_bHasPawns || m_bAnyFigureLetter) ? 32 : 10;
    count *= Power(64, GetMenCount() - 1u);
    if (m_bHasPawns && m_bPawns48) {
        for (size_t i = 0; i < n; ++i)
            if (m_bIsPawnLetter[i])
                count = count * 3 / 4;
    }
    if (m_bAnyFigureLetter)
        count /= 8;
    if (m_bCombinationIndex) {
        for (size_t i = 0; i < n && i < m_vCombinationMappings.size(); ++i) {
            if (!m_vCombinationMappings[i])
                continue;
            const uint64_t range = IsPawnLetter(m_sPosType[i]) ? 48 : 64;
            // Swaps the ordered placements of a run for its number of combinations. The division
            // comes out even because the run's full range is still a factor of count; for pawns
            // this relies on the reduction to 48 above.
            count = count / Power(range, m_vRunLengths[i]) * m_vCombinationCounts[i];
        }
    }
    return count;
}

// Gives the weight of each man in the index built by CombineFields: letters first, then the black
// king, then the white king's place. For "QR" without pawns the weights are 40960, 640, 10 and 1.
// The caller's array needs 8 elements; all of them stay 0 for custom types and for more than six
// letters.
void TGlobalRegister::ComputeIndexStrides(uint64_t* strides) const
{
    std::fill(strides, strides + 8, uint64_t{0});
    const size_t n = LetterCount();
    const size_t c = n + 2;
    if (IsCustom() || c > 8)
        return;
    const uint64_t kingPlaces = m_bHasPawns ? 32 : 10;
    strides[c - 1] = 1;
    strides[c - 2] = kingPlaces;
    for (size_t i = 0; i < n; ++i)
        strides[i] = kingPlaces * 64;
    // Scales the weights of all men up to and including upTo. A negative upTo does nothing, which
    // happens when a run begins at the first letter.
    auto multiply = [&](int upTo, uint64_t range) {
        for (int i = 0; i <= upTo; ++i)
            strides[i] *= range;
    };
    // The start of the combination run each letter belongs to, or -1.
    int runStart[8];
    std::fill(runStart, runStart + 8, -1);
    if (m_bCombinationIndex) {
        for (size_t i = 0; i < n && i < m_vCombinationMappings.size(); ++i)
            if (m_vCombinationMappings[i])
                for (size_t j = i; j < i + m_vRunLengths[i] && j < n; ++j)
                    runStart[j] = static_cast<int>(i);
    }
    // Goes from the last letter to the left, and the range of each letter scales the men before
    // it. The first letter's range is not needed, since nothing stands before it.
    for (int p = static_cast<int>(n) - 2; p >= 0;) {
        const int letter = p + 1;
        const int start = runStart[letter];
        if (start >= 0 && start < letter) {
            // A run is one digit of the index, so its letters share one weight and only the men
            // before the run are scaled. Setting p to start - 2 makes the letter before the run
            // the next one.
            multiply(start - 1, m_vCombinationCounts[static_cast<size_t>(start)]);
            p = start - 2;
            continue;
        }
        multiply(p, m_bIsPawnLetter[letter] ? 48 : 64);
        --p;
    }
}

// Returns false with fewer than four letters, without a run of equal letters, or when memory runs
// out. It does not set m_bCombinationIndex, so the mappings have no effect until that flag is set.
bool TGlobalRegister::CreateCombinationMappings()
{
    const size_t n = LetterCount();
    if (n < 4)
        return false;
    try {
        m_vCombinationMappings.clear();
        m_vCombinationMappings.resize(n);
        m_vRunLengths.assign(n, 0);
        m_vCombinationCounts.assign(n, 0);
        bool bFound = false;
        for (size_t i = 0; i < n;) {
            size_t run = 1;
            // Runs are cut at 5, the longest MakeMapping offers; a sixth equal letter begins a new
            // run.
            while (i + run < n && run < 5 && m_sPosType[i + run] == m_sPosType[i])
                ++run;
            if (run >= 2) {
                // Only the slot of a run's first letter is filled. For "QRRp" the run lengths are
                // 0, 2, 0, 0 and the one mapping sits in slot 1, which is why other methods test
                // the slot and then skip the whole run.
                m_vCombinationMappings[i] = IsPawnLetter(m_sPosType[i]) ? MakeMapping<48, 8>(run) : MakeMapping<64, 0>(run);
                m_vRunLengths[i] = static_cast<uint8_t>(run);
                m_vCombinationCounts[i] = m_vCombinationMappings[i]->GetCombinationCount();
                bFound = true;
            }
            i += run;
        }
        return bFound;
    } catch (const std::bad_alloc&) {
        m_vCombinationMappings.clear();
        return false;
    }
}

// Writes one field per letter, so fields needs room for LetterCount() entries. A man that is not
// on the board gets NO_FIELD, which CombineFields later turns into INVALID_INDEX.
void TGlobalRegister::CollectFields(const TChessboard& board, uint8_t* fields) const
{
    const size_t n = LetterCount();
    for (size_t i = 0; i < n;) {
        const char letter = m_sPosType[i];
        const uint8_t code = g_FigureCodeOfLetter[static_cast<uint8_t>(letter)];
        if (m_bCombinationIndex && i < m_vCombinationMappings.size() && m_vCombinationMappings[i]) {
            const size_t k = m_vRunLengths[i];
            size_t found = 0;
            // Scanning upwards delivers the run in ascending order, so SortRuns is not needed
            // until the board is reflected.
            for (int f = 0; f < 64 && found < k; ++f)
                if (IsMan(board.m_cFields[f], code))
                    fields[i + found++] = static_cast<uint8_t>(f);
            for (; found < k; ++found)
                fields[i + found] = NO_FIELD;
            i += k;
            continue;
        }
        uint8_t field = NO_FIELD;
        // Kings named as letters come from the board's king coordinates, not from a search of the
        // fields.
        if (letter == 'K') {
            if (board.m_cWhiteKingFile >= 0 && board.m_cWhiteKingRank >= 0)
                field = static_cast<uint8_t>(board.WhiteKingField());
        } else if (letter == 'k') {
            if (board.m_cBlackKingFile >= 0 && board.m_cBlackKingRank >= 0)
                field = static_cast<uint8_t>(board.BlackKingField());
        } else {
            // Counts the equal letters directly before this one, so that each takes a different
            // man. With "RR" and rooks on a1 and h1, the second R has skip 1, passes over field 0
            // and takes field 7.
            size_t skip = 0;
            while (skip < i && m_sPosType[i - 1 - skip] == letter)
                ++skip;
            for (int f = 0; f < 64; ++f) {
                if (IsMan(board.m_cFields[f], code) && skip-- == 0) {
                    field = static_cast<uint8_t>(f);
                    break;
                }
            }
        }
        fields[i] = field;
        ++i;
    }
}

// Reflecting a board can upset the order within a run: fields 0 and 7 become 7 and 0. Sorting
// restores it, so one set of men gets one rank. Without combination ranking each letter has its
// own digit and nothing is sorted.
void TGlobalRegister::SortRuns(uint8_t* fields) const
{
    if (!m_bCombinationIndex)
        return;
    const size_t n = LetterCount();
    for (size_t i = 0; i < n && i < m_vCombinationMappings.size(); ++i)
        if (m_vCombinationMappings[i])
            std::sort(fields + i, fields + i + m_vRunLengths[i]);
}

// Builds the index with the first letter as the highest digit and the white king's place as the
// lowest. A queen on d1 (3), black king on e8 (60) and white king place 0 give (3 * 64 + 60) * 10
// + 0 = 2520. Any change of order or range must be repeated in GetPositionCount and
// ComputeIndexStrides.
uint64_t TGlobalRegister::CombineFields(const uint8_t* fields, uint64_t blackKing, uint64_t whiteKingPlace,
                                        uint64_t kingPlaces) const
{
    const size_t n = LetterCount();
    // A man missing from the board, or a pawn on a field no pawn may stand on, would make
    // the index (and the ranking of its run) read outside the tables.
    for (size_t i = 0; i < n; ++i) {
        if (fields[i] > 63)
            return INVALID_INDEX;
        if (m_bHasPawns && m_bIsPawnLetter[i] && (fields[i] < 8 || fields[i] > 55))
            return INVALID_INDEX;
    }
    auto single = [&](size_t i, uint64_t& range) -> uint64_t {
        if (m_bHasPawns && m_bIsPawnLetter[i]) {
            range = 48;
            // Pawn fields run from 8 to 55, so a2 becomes digit 0 and h7 digit 47. The range check
            // above keeps the subtraction from going below 0.
            return fields[i] - 8u;
        }
        range = 64;
        return fields[i];
    };
    uint64_t v = 0;
    for (size_t i = 0; i < n;) {
        uint64_t range, value;
        if (m_bCombinationIndex && i < m_vCombinationMappings.size() && m_vCombinationMappings[i]) {
            range = m_vCombinationCounts[i];
            // The mapping reads the whole run from fields + i, so i may move on only afterwards.
            value = m_vCombinationMappings[i]->GetIndex(fields + i);
            i += m_vRunLengths[i];
        } else {
            value = single(i, range);
            ++i;
        }
        v = v * range + value;
    }
    return (v * 64 + blackKing) * kingPlaces + whiteKingPlace;
}

uint64_t TGlobalRegister::GetIndexWithoutPawns(const TChessboard& board) const
{
    if (IsCustom())
        return GetCustomIndex(board);
    // The letter count is tested before anything is collected because fields below holds 8
    // entries.
    if (board.m_cWhiteKingFile < 0 || board.m_cWhiteKingRank < 0 || board.m_cBlackKingFile < 0 ||
        board.m_cBlackKingRank < 0 || LetterCount() > 8)
        return INVALID_INDEX;
    uint8_t fields[8];
    CollectFields(board, fields);
    const size_t n = LetterCount();
    int x = board.m_cWhiteKingFile, y = board.m_cWhiteKingRank;
    int blackKing = board.BlackKingField();
    // Distances of the white king from the nearest side edge and the nearest top or bottom edge.
    // They equal its file and rank after mirroring, so comparing them tells beforehand whether a
    // swap is needed.
    const int xm = std::min(x, 7 - x), ym = std::min(y, 7 - y);
    if (!(x < 4 && y < 4 && xm >= ym)) {
        const bool bMirrorFiles = x >= 4, bMirrorRanks = y >= 4, bTranspose = xm < ym;
        auto transform = [&](int field) {
            int file = FileOf(field), rank = RankOf(field);
            if (bMirrorFiles)
                file = 7 - file;
            if (bMirrorRanks)
                rank = 7 - rank;
            // The swap has to follow the mirroring. A white king on g6 is first mirrored to b3 and
            // then swapped to c2, place 5 of the triangle.
            if (bTranspose)
                std::swap(file, rank);
            return file + 8 * rank;
        };
        const int whiteKing = transform(FieldOf(x, y));
        x = FileOf(whiteKing);
        y = RankOf(whiteKing);
        blackKing = transform(blackKing);
        for (size_t i = 0; i < n; ++i)
            if (fields[i] < 64)
                fields[i] = static_cast<uint8_t>(transform(fields[i]));
        // Must run before CombineFields, which ranks each run as it finds it.
        SortRuns(fields);
    }
    return CombineFields(fields, static_cast<uint64_t>(blackKing), static_cast<uint64_t>(TRIANGLE_PLACE[x + 8 * y]), 10);
}

// Like GetIndexWithoutPawns, but only the files are mirrored: swapping ranks or axes would change
// the direction in which pawns move.
uint64_t TGlobalRegister::GetIndexWithPawns(const TChessboard& board) const
{
    if (IsCustom())
        return GetCustomIndex(board);
    if (board.m_cWhiteKingFile < 0 || board.m_cWhiteKingRank < 0 || board.m_cBlackKingFile < 0 ||
        board.m_cBlackKingRank < 0 || LetterCount() > 8)
        return INVALID_INDEX;
    uint8_t fields[8];
    CollectFields(board, fields);
    const size_t n = LetterCount();
    int x = board.m_cWhiteKingFile;
    int blackKing = board.BlackKingField();
    if (x >= 4) {
        // Flipping the low three bits mirrors the file and keeps the rank: a2 (8) becomes h2 (15).
        auto mirror = [](int field) { return field ^ 7; };
        x = 7 - x;
        blackKing = mirror(blackKing);
        for (size_t i = 0; i < n; ++i)
            if (fields[i] < 64)
                fields[i] = static_cast<uint8_t>(mirror(fields[i]));
        SortRuns(fields);
    }
    // The white king is now on files a to d, so its place runs from 0 to 31; a king on e1 is
    // mirrored to d1 and gets place 3.
    return CombineFields(fields, static_cast<uint64_t>(blackKing), static_cast<uint64_t>(x + 4 * board.m_cWhiteKingRank), 32);
}
