/*
 * Tracks the problems that await an online tablebase answer and lets a solve sleep until its own
 * count falls. A finished query or a problem that gives up takes one entry off the shared list and
 * lowers that problem's counter, both under the list's mutex. The waiting side takes no lock and
 * only polls the counter.
 */
#include "solving/lichess_wait.h"

#include "platform/threads.h"
#include "problems/chess_problem.h"

#include <algorithm>
#include <chrono>
#include <thread>

std::vector<TChessProblem*> g_PendingLiChessProblems;
std::mutex g_mtxPendingLiChessProblems;

void OnLiChessQueryDone(const char* key, uint8_t)
{
    const std::string text = key ? key : "";
    const std::string placement = text.substr(0, text.find('_'));
    std::lock_guard<std::mutex> lock(g_mtxPendingLiChessProblems);
    for (auto it = g_PendingLiChessProblems.begin(); it != g_PendingLiChessProblems.end(); ++it) {
        std::string fen;
        (*it)->m_pStartChessboard->GetFEN(fen, false);
        if (fen.rfind(placement, 0) == 0) {
            (*it)->m_shPendingLiChessQueries.fetch_sub(1);
            // Erasing invalidates the iterator, so the loop has to end here; one answer thus
            // releases one entry.
            g_PendingLiChessProblems.erase(it);
            return;
        }
    }
}

void ForgetPendingLiChessProblem(TChessProblem* problem)
{
    std::lock_guard<std::mutex> lock(g_mtxPendingLiChessProblems);
    const auto it = std::find(g_PendingLiChessProblems.begin(), g_PendingLiChessProblems.end(), problem);
    if (it != g_PendingLiChessProblems.end()) {
        g_PendingLiChessProblems.erase(it);
        problem->m_shPendingLiChessQueries.fetch_sub(1);
    }
}

bool TChessProblem::WaitForLiChessAnswer(uint32_t nMaxMs, int16_t nBefore)
{
    const uint64_t start = GetTickCount64();
    // With a limit of 250 ms the checks fall near 0, 100, 200 and 300 ms, so the wait can overrun
    // slightly.
    while (m_shPendingLiChessQueries.load() > nBefore && GetTickCount64() - start < nMaxMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return m_shPendingLiChessQueries.load() <= nBefore;
}
