// The registers of solved subproblems that a problem record owns. They hold nothing yet:
// every look-up answers "no entry".
#pragma once

#include <cstdint>

class TChessboard;
class TChessProblem;

// The answer of TAggregatedTemporaryChessboardRegister::IsMate for an unknown position.
constexpr uint8_t TEMPREG_NO_ENTRY = 0xFE;

template <class TValue>
class TChessboardRegister {
public:
    TChessboardRegister() = default;
    TChessboardRegister(const TChessboardRegister&) = delete;
    TChessboardRegister& operator=(const TChessboardRegister&) = delete;
};

class TAggregatedTemporaryChessboardRegister {
public:
    TChessProblem* m_pOwner = nullptr;
    bool m_bNoFiles = false;      // reads and writes no files
    uint32_t m_nBucketCount = 0;  // for the hash tables of the main part and the sub-registers

    TAggregatedTemporaryChessboardRegister() = default;
    TAggregatedTemporaryChessboardRegister(const TAggregatedTemporaryChessboardRegister&) = delete;
    TAggregatedTemporaryChessboardRegister& operator=(const TAggregatedTemporaryChessboardRegister&) = delete;

    uint8_t IsMate(uint16_t plies, const TChessboard& board, uint32_t specialHeuristics, uint32_t heuristicParams) const;
    void SetBucketCount(uint32_t bucketCount, bool bKeep);
};
