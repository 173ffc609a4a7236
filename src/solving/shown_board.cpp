#include "solving/shown_board.h"

#include "board/analysis_context.h"
#include "board/interface_moves.h"
#include "board/locks.h"
#include "board/play_moves.h"
#include "problems/chess_problem.h"
#include "solving/solution_texts.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

TChessboard* g_pDisplayedChessboard = nullptr;
std::map<uint32_t, TRedoList> g_mapRedoLists;

void UpdateRedoListAfterMove(const TMove& move, int32_t problemNumber)
{
    // Solving threads call it too: the shown board and the lists are read under the display lock.
    CCriticalSectionGuard display(g_csDisplay);
    uint32_t number;
    if (problemNumber >= 0)
        number = static_cast<uint32_t>(problemNumber);
    else if (g_pDisplayedChessboard && g_pDisplayedChessboard->m_pProblem)
        number = g_pDisplayedChessboard->m_pProblem->GetNumber();
    else
        return;
    auto it = g_mapRedoLists.find(number);
    if (it == g_mapRedoLists.end() || it->second.empty())
        return;
    TRedoList& list = it->second;
    if (AreMovesEqual(list.back().m_Move, move))
        list.pop_back();
    else
        list.clear();
}

uint16_t CountDisplayedPositions()
{
    // A solving thread may free the shown board: the chain is walked under the display lock.
    CCriticalSectionGuard display(g_csDisplay);
    uint16_t count = 0;
    for (const TChessboard* board = g_pDisplayedChessboard; board; board = board->m_pPrevious) {
        ++count;
        if (board->m_pAnalysisContext && board->m_pAnalysisContext->m_Pass.m_pRootBoard == board)
            break;
    }
    return count;
}

namespace {

bool IsTokenSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void UpdateRedoListAfterMadeMove(uint32_t value, int32_t problemNumber)
{
    TMove move;
    std::memcpy(&move, &value, sizeof(move));
    UpdateRedoListAfterMove(move, problemNumber);
}

// A stack slot and the position it held before a move of the line was played into it.
struct TRememberedSlot {
    TChessboard* m_pSlot;
    std::unique_ptr<TChessboard> m_pCopy;
};

} // namespace

TChessboard* PlayMovesFromText(TChessboard& board, const char* text)
{
    if (!text || !*text)
        return nullptr;
    // The redo lists are shared with the solving threads (guarded by the display lock).
    const auto savedRedoLists = [] {
        CCriticalSectionGuard display(g_csDisplay);
        return g_mapRedoLists;
    }();
    std::vector<TRememberedSlot> remembered;
    auto fail = [&]() -> TChessboard* {
        {
            CCriticalSectionGuard display(g_csDisplay);
            g_mapRedoLists = savedRedoLists;
        }
        for (TRememberedSlot& entry : remembered)
            *entry.m_pSlot = *entry.m_pCopy;
        return nullptr;
    };

    TChessboard* current = &board;
    int expectedNumber = 1;
    const char* p = text;
    for (;;) {
        while (IsTokenSeparator(*p))
            ++p;
        const std::string number = std::to_string(expectedNumber) + ".";
        if (std::strncmp(p, number.c_str(), number.size()) == 0) {
            p += number.size();
            while (IsTokenSeparator(*p))
                ++p;
        }
        if (!*p)
            break;
        const char* end = p;
        while (*end && !IsTokenSeparator(*end))
            ++end;
        if (end - p > 14)
            return fail();
        const std::string token(p, end);
        p = end;

        TChessboard* slot = CopyToStackSlot(*current);
        if (!slot)
            return fail();
        // A plain copy: the copy constructor would clone the whole context.
        auto copy = std::make_unique<TChessboard>();
        *copy = *slot;
        remembered.push_back({slot, std::move(copy)});

        TChessboard* next = MakeMove(*current, token.c_str(), UpdateRedoListAfterMadeMove);
        if (!next)
            return fail();
        current = next;
        if (current->IsWhiteToMove())
            ++expectedNumber;
    }
    return current;
}
