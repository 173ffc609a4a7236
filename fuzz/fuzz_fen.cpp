// libFuzzer target: any text given to the FEN reader is refused with the board unchanged, or
// gives a position whose FEN reads back to the same fields.
#include "board/chessboard.h"
#include "problems/fen.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    TChessboard board(true);
    bool bCastlingDenied = false, bEnPassantGiven = false;
    if (!board.ReadFEN("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", bCastlingDenied, bEnPassantGiven))
        std::abort();
    uint8_t before[64];
    std::memcpy(before, board.m_cFields, sizeof(before));

    if (!board.ReadFEN(text.c_str(), bCastlingDenied, bEnPassantGiven)) {
        if (std::memcmp(before, board.m_cFields, sizeof(before)) != 0)
            std::abort(); // a refused text changed the board
        return 0;
    }
    std::string placement, full;
    board.GetFEN(placement, true);
    board.GetFEN(full, false);
    TChessboard again(true);
    if (!again.ReadFEN(placement.c_str(), bCastlingDenied, bEnPassantGiven) ||
        std::memcmp(again.m_cFields, board.m_cFields, sizeof(before)) != 0 || !IsValidFEN(full))
        std::abort(); // what the writer wrote does not read back
    return 0;
}
