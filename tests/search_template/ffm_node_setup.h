// The set-up the FindMateFFM node tests share: a position searched as a FindForcedMate node of
// one kind, and a worker's top node whose dealt slice is one move.
#pragma once

#include "heuristics/special_heuristics.h"
#include "search/engine_control.h"
#include "search/search_setup.h"

#include <cstdint>
#include <string>

struct TFFMNodeSetup : TSearchSetup {
    TMove m_Preset{};

    void SetUpSearch(const std::string& fen, uint16_t plies, uint8_t kind)
    {
        SetUpFen(fen, plies);
        context.m_cFindForcedMateKind = kind;
        context.m_nThreadNumber = 0;
        root.m_nSpecialHeuristics = SH_FINDFORCEDMATE;
        root.m_nHeuristicParams = root.ComputeHeuristicParams();
        WriteEngineState(&problem, SCHEDULER_RUN, -1);
        ClearRegister();
    }
    // The node's only candidate, as a worker's dealt slice: the builders are left out.
    void Deal(const TMove& move)
    {
        m_Preset = move;
        context.m_cPresetMovesFlag = 2;
        context.m_cPresetMoveCount = 1;
        context.m_pPresetMoves = &m_Preset;
    }
    void PresetOnly(const char* move) { Deal(ParseMove(move)); }
};

// A budget that leaves a node of so many plies to its White loop (the pre-check looks two
// plies short of the node's reach).
inline uint16_t LoopBudget(uint16_t plies) { return static_cast<uint16_t>((plies + 1) / 2); }
