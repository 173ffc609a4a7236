// Stand-ins for routines and globals that other work of this session builds; each keeps the
// searches sound until the real one lands.
#include "board/chessboard.h"
#include "search/find_mate.h"

// STAND-IN: the solving front end publishes these for each run; the progress line shows them.
std::atomic<uint32_t> g_nConsoleProblemNumber{0};
std::atomic<bool> g_bMirroredRun{false};
std::atomic<int32_t> g_nConsoleSeconds{0};

// STAND-IN: the real test makes every Black reply and searches White's mate on the field;
// "doubtful" claims no mate and lets the searches go on without this heuristic.
int8_t TChessboard::TestSingleQueenMateFields(uint8_t)
{
    return -1;
}

// STAND-IN: the real routine orders the moves towards the mating field; the order stays.
bool TChessboard::ScoreMovesByPawnStructure(uint8_t, TMove*, uint8_t)
{
    return false;
}

// STAND-IN: the real test looks at every black pawn; "not all blocked" keeps the fields open.
bool TChessboard::AreAllBlackPawnsBlocked() const
{
    return false;
}

// STAND-IN: the real routine finds the mating fields; none is found.
uint32_t TChessboard::PackFirstFieldsPassingTest()
{
    return 0xFFFFFFFF;
}
