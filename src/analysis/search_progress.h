// The one process-wide search-progress callback: the solving front end installs its progress
// report before each solve, the searches call it now and then with their current board.
#pragma once

#include <atomic>

class TChessboard;

using TSearchProgressCallback = void (*)(const TChessboard* board, const wchar_t* text);

extern std::atomic<TSearchProgressCallback> g_pProgressCallback;

void SetSearchProgressCallback(TSearchProgressCallback callback);
