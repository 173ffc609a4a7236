// The position id: a bit-packed code of the placement of the figures, its Alphanum6 text and
// the file names built from it. A persistent format: files written by one build are found
// again by the next. Errors are thrown as narrow strings.
#pragma once

#include <cstdint>
#include <string>

class TChessboard;

constexpr int CHESSBOARD_ID_BYTES = 40;
constexpr int CHESSBOARD_ID_MAX_BITS = 8 * CHESSBOARD_ID_BYTES; // 64 fields + 4 bits for each of 64 figures

// Field by field from a1: a 0 bit for an empty field; a 1 bit and the figure's 4-bit short code
// for an occupied one. Bit k lies in byte k / 8 at bit k % 8; bits past the count are 0.
struct TChessboardId {
    int16_t m_shBitCount;
    uint8_t m_cBits[CHESSBOARD_ID_BYTES];

    void Clear();
    void AppendBit(bool bit);
    void FromChessboard(const TChessboard& board);
    // Rebuilds the 64 field bytes into fields and returns it.
    uint8_t* ToChessboard(uint8_t fields[64]) const;
    // The Alphanum6 text, "." and the text's case code.
    std::string ToUniqueFileName() const;
};

std::string ToAlphanum6(const TChessboardId& id);
// False for a character outside the alphabet or an id longer than the record holds.
bool FromAlphanum6(TChessboardId& out, const char* text);
std::string ToAlphanum5(const uint8_t* bits, int16_t count);
// One bit per letter of the text, 1 for upper case, as an Alphanum5 text.
std::string GetCaseCode(const std::string& text);

// The solved-problem files ("SolvedProblemsDB/") and the tablebase answers ("SavedTmpSyzygyData/")
// of a position, in the user's folder of the program.
std::string GetSolvedProblemsFileName(const TChessboardId& id);
std::string GetSolvedProblemsResultFileName(const TChessboardId& id);
std::string GetLiChessCacheFileName(const TChessboardId& id);
// The saved temporary register of a problem ("SavedTmpRegisterData/").
std::string GetTemporaryRegisterFileName(const TChessboardId& id);
