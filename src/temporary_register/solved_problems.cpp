#include "temporary_register/temporary_register.h"

#include "board/chessboard.h"

#include <cstring>

template <class TValue>
void TChessboardRegister<TValue>::LoadSolvedProblems(const TChessboard& rootBoard)
{
    if (std::memcmp(m_RootFields, rootBoard.m_cFields, sizeof(m_RootFields)) == 0)
        return;
    std::memcpy(m_RootFields, rootBoard.m_cFields, sizeof(m_RootFields));
    ClearEntries();
    // STAND-IN: the real routine names the position's ".cspdb" and ".cpdb" files by its id and
    // reads their records into the register; an empty register only means nothing is known.
}

template void TChessboardRegister<bool>::LoadSolvedProblems(const TChessboard& rootBoard);
