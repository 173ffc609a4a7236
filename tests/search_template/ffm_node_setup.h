// The set-up the FindMateFFM node tests share: a position searched as a FindForcedMate node of
// one kind, and a worker's top node whose dealt slice is one move.
#pragma once

#include "board/special_heuristic_bits.h"
#include "search/engine_control.h"
#include "search/search_setup.h"

#include <cstdint>
#include <string>
#include <vector>

struct TFFMNodeSetup : TSearchSetup {
    TMove m_Preset{};

    void SetUpSearch(const std::string& fen, uint16_t plies, uint8_t kind)
    {
        SetUpFen(fen, plies);
        context.m_Control.m_cFindForcedMateKind = kind;
        context.m_Pass.m_shThreadNumber = 0;
        root.m_nSpecialHeuristics = SH_FINDFORCEDMATE;
        root.m_nHeuristicParams = root.ComputeHeuristicParams();
        WriteEngineState(&problem, SCHEDULER_RUN, -1);
        ClearRegister();
    }
    // The node's only candidate, as a worker's dealt slice: the builders are left out.
    void Deal(const TMove& move)
    {
        m_Preset = move;
        context.m_Control.m_cPresetMovesPending = 2;
        context.m_Control.m_cPresetMoveCount = 1;
        context.m_Control.m_pPresetMoves = &m_Preset;
    }
    void PresetOnly(const char* move) { Deal(ParseMove(move)); }
    // Eight pairs of a White knight check on a1 and a Black move to h5 behind a root of 7 plies
    // (copies of it); with bRepeats the root stands at the line's end, so it repeats after them.
    void LayKnightCheckLine(std::vector<TChessboard>& line, bool bRepeats)
    {
        line.assign(16, root);
        for (size_t k = 0; k < line.size(); ++k) {
            line[k].m_pPrevious = k == 0 ? nullptr : &line[k - 1];
            line[k].m_shPliesLeft = static_cast<uint16_t>(7 + 16 - k);
            const bool bAfterWhite = k % 2 == 1;
            line[k].m_LastMove = bAfterWhite ? TMove{Field("b3"), Field("a1"), 0, 0} : TMove{Field("h6"), Field("h5"), 0, 0};
            line[k].m_cBlackKingCheck = bAfterWhite ? 0 : -1;
        }
        root.m_LastMove = TMove{Field("h6"), Field("h5"), 0, 0};
        root.m_shPliesAtRoot = 7 + 16;
        if (bRepeats)
            root.m_pPrevious = &line.back();
    }
};

// A budget that leaves a node of so many plies to its White loop (the pre-check looks two
// plies short of the node's reach).
inline uint16_t LoopBudget(uint16_t plies) { return static_cast<uint16_t>((plies + 1) / 2); }
