// Boards and registers for the register tests.
#pragma once

#include "board/chessboard.h"
#include "platform/program_options.h"
#include "temporary_register/temporary_register.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace register_test {

// A board whose fields encode a number: one figure code per base-8 digit on the first eight
// fields (distinct numbers give distinct boards), kings on e1 and e8.
inline std::unique_ptr<TChessboard> NumberedBoard(uint32_t number, uint16_t pliesLeft = 5)
{
    static constexpr uint8_t codes[8] = {0, WHITE_PAWN, BLACK_PAWN, WHITE_KNIGHT, BLACK_KNIGHT, WHITE_ROOK, BLACK_ROOK, WHITE_QUEEN};
    auto board = std::make_unique<TChessboard>();
    for (int i = 0; i < 8; ++i)
        board->m_cFields[8 + i] = codes[(number >> (3 * i)) & 7];
    board->m_cFields[4] = WHITE_KING;
    board->m_cFields[60] = BLACK_KING;
    board->m_shPliesLeft = pliesLeft;
    return board;
}

// Sets the temporary-register share of memory for the registers constructed in its scope.
class TRegisterMemoryShare {
public:
    explicit TRegisterMemoryShare(uint32_t megabytes) : m_nSaved(g_ProgramOptions.TempRegisterLimitMB)
    {
        g_ProgramOptions.TempRegisterLimitMB = megabytes;
    }
    ~TRegisterMemoryShare() { g_ProgramOptions.TempRegisterLimitMB = m_nSaved; }

private:
    uint32_t m_nSaved;
};

// Every bucket word and every group flag of a sized table is 0.
inline bool IsArrayClear(const TRegisterCombinedMap& table)
{
    return std::all_of(table.m_pBuckets, table.m_pBuckets + table.m_nBucketCount, [](uint64_t w) { return w == 0; }) &&
           std::all_of(table.m_pGroupUsed, table.m_pGroupUsed + TRegisterCombinedMap::GroupFlagBytes(table.m_nBucketCount),
                       [](uint8_t f) { return f == 0; });
}

inline uint32_t CountItems(const TRegisterCombinedMap& table)
{
    uint32_t n = 0;
    table.ForEachItem([&](const TChessboardRegisterItem&, const TRegisterValue&) { ++n; });
    return n;
}

} // namespace register_test
