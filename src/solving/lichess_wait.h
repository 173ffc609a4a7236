// The problems waiting for the online tablebase's answer about their start position.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class TChessProblem;

// In the order their queries started; guarded by g_mtxPendingLiChessProblems.
extern std::vector<TChessProblem*> g_PendingLiChessProblems;
extern std::mutex g_mtxPendingLiChessProblems;

// Completion of a tablebase query (whatever its status): the key (the FEN with its blanks
// replaced by '_') answers the first waiting problem whose start position's FEN begins with its
// placement part.
void OnLiChessQueryDone(const char* key, uint8_t status);
// The problem no longer waits (its solve goes on): when still listed it leaves the list with
// its pending count lowered, so a later answer finds nothing of a record that may be gone.
void ForgetPendingLiChessProblem(TChessProblem* problem);
