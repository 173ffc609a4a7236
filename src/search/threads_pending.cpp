// Stand-ins for routines and globals that other work of this session builds; each keeps the
// searches sound until the real one lands.
#include "board/chessboard.h"
#include "search/find_mate.h"

// STAND-IN: the solving front end publishes these for each run; the progress line shows them.
std::atomic<uint32_t> g_nConsoleProblemNumber{0};
std::atomic<bool> g_bMirroredRun{false};
std::atomic<int32_t> g_nConsoleSeconds{0};

// STAND-IN: the FindForcedMate search restricts White to the forcing moves of its kind within
// the budget; until it is built each instance runs the plain mate search on the node, whose
// mates are real and whose "no mate" is no weaker than a forced-mate search's.
template <uint8_t nKind, bool bLogMoves, int8_t nVerifyHeuristics, bool bUseTemporaryRegister,
          bool bLimitDepthAfterQueenMove, int16_t nQuickerMateDepth>
int8_t FindMateFFM(TChessboard* node, uint16_t)
{
    return FindMate<bLogMoves>(node, bUseTemporaryRegister);
}

// Every regular instance of the FindForcedMate search: ten kinds, three VerifyHeuristics values,
// moves log, register, queen clamp and the quicker-mate depths 9 and 11.
#define VELMORA_FFM_DEPTHS(K, L, V, R, C)                                                                              \
    template int8_t FindMateFFM<K, L, V, R, C, 9>(TChessboard*, uint16_t);                                             \
    template int8_t FindMateFFM<K, L, V, R, C, 11>(TChessboard*, uint16_t);
#define VELMORA_FFM_CLAMPS(K, L, V, R) VELMORA_FFM_DEPTHS(K, L, V, R, true) VELMORA_FFM_DEPTHS(K, L, V, R, false)
#define VELMORA_FFM_REGISTERS(K, L, V) VELMORA_FFM_CLAMPS(K, L, V, true) VELMORA_FFM_CLAMPS(K, L, V, false)
#define VELMORA_FFM_VERIFY(K, L) VELMORA_FFM_REGISTERS(K, L, -1) VELMORA_FFM_REGISTERS(K, L, 0) VELMORA_FFM_REGISTERS(K, L, 1)
#define VELMORA_FFM_KIND(K) VELMORA_FFM_VERIFY(K, false) VELMORA_FFM_VERIFY(K, true)
VELMORA_FFM_KIND(0)
VELMORA_FFM_KIND(1)
VELMORA_FFM_KIND(2)
VELMORA_FFM_KIND(3)
VELMORA_FFM_KIND(4)
VELMORA_FFM_KIND(5)
VELMORA_FFM_KIND(6)
VELMORA_FFM_KIND(7)
VELMORA_FFM_KIND(8)
VELMORA_FFM_KIND(9)
