// Where a thread number stands in the numbering of the multithreading levels.
#pragma once

#include <cstdint>

// Level 0 holds the solving threads 0 .. t - 1; level L the workers numbered from
// t (w + 1)^(L - 1) on. The index counts from the level's first number: the workers that
// thread i of level L starts are the indices i w .. i w + w - 1 of level L + 1.
struct TThreadPlace {
    int m_nLevel = -1;       // -1: no number of the levels (negative, or beyond every level)
    int64_t m_nIndex = 0;    // the number less the level's first number
    int64_t m_nNextFirst = 0; // the first number of the level below
};

TThreadPlace LocateThreadNumber(int64_t number, int64_t threadsPerLevel, int64_t width);
