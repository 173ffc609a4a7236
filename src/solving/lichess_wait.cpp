#include "solving/lichess_wait.h"

#include "platform/threads.h"
#include "problems/chess_problem.h"

#include <chrono>
#include <thread>

std::vector<TChessProblem*> g_PendingLiChessProblems;
std::mutex g_mtxPendingLiChessProblems;

void OnLiChessQueryDone(const std::string& key)
{
    const std::string placement = key.substr(0, key.find('_'));
    std::lock_guard<std::mutex> lock(g_mtxPendingLiChessProblems);
    for (auto it = g_PendingLiChessProblems.begin(); it != g_PendingLiChessProblems.end(); ++it) {
        std::string fen;
        (*it)->m_pStartChessboard->GetFEN(fen, false);
        if (fen.rfind(placement, 0) == 0) {
            (*it)->m_shPendingLiChessQueries.fetch_sub(1);
            g_PendingLiChessProblems.erase(it);
            return;
        }
    }
}

bool TChessProblem::WaitForLiChessAnswer(uint32_t nMaxMs, int16_t nBefore)
{
    const uint64_t start = GetTickCount64();
    while (m_shPendingLiChessQueries.load() > nBefore && GetTickCount64() - start < nMaxMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return m_shPendingLiChessQueries.load() <= nBefore;
}
