// The problems waiting for the online tablebase's answer about their start position.
#pragma once

#include <mutex>
#include <string>
#include <vector>

class TChessProblem;

// In the order their queries started; guarded by g_mtxPendingLiChessProblems.
extern std::vector<TChessProblem*> g_PendingLiChessProblems;
extern std::mutex g_mtxPendingLiChessProblems;

// Completion of a tablebase query: the key (the FEN with its blanks replaced by '_') answers
// the first waiting problem whose start position's FEN begins with its placement part.
void OnLiChessQueryDone(const std::string& key);
