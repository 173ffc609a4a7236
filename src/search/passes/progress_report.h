// The progress report of a search: a record the reporting thread fills from its own node, so the
// front ends print or draw from the record and never look into a running worker's board or
// context.
#pragma once

#include "board/figures.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class TAnalysisContext;
class TChessboard;

// Display texts that could not be built whole because memory ran out.
extern std::atomic<uint64_t> g_nAllocationFailures;

// One move of the reported line.
struct TPeekLineItem {
    TMove m_Move;
    std::string m_sText;        // as the progress area shows it
    uint16_t m_shSkipPly;       // plies left before the move
    uint16_t m_shPliesPlayed;   // plies played from the root when it was made
    int32_t m_nThreadNumber;    // the context's number: past 16 bits on deep fan-outs
    uint8_t m_cFields[64];      // after the move
    int32_t m_rcItem[4];        // screen rectangle, filled by the drawing code
};

// The candidate moves of one ply of the line under analysis, as the panel beside the board
// shows them. The per-root-move values are copies, taken by the reporting thread, so the panel
// never reads a search's data from the window's thread.
constexpr int CANDIDATE_PANEL_MOVES = 248;
struct TCandidatePanel {
    bool m_bValid = false;
    uint8_t m_cMoveCount = 0;
    uint16_t m_shFirstUnfinished = 0;
    uint16_t m_shCurrent = 0;
    bool m_bStatusMode = false;
    // The multithreaded pass's root moves: result (negative while open), workers on it, passes
    // taken; empty unless in status mode.
    std::vector<uint8_t> m_vResults, m_vWorkers, m_vPasses;
    std::vector<TMove> m_vMoves;
};
// The panel of one entry of the line; bPrepared false when the entry belongs to the search of
// another thread than the reporting one (the panel then stays as that thread's reports left it).
struct TEntryPanel {
    bool m_bPrepared = false;
    TCandidatePanel m_Panel;
};

// One heuristic of the pass line: its bit and its text with parameters.
struct TPassLineHeuristic {
    uint32_t m_nBit = 0;
    std::string m_sText;
};

// What one report says, as it stood when the reporting thread made it: nothing in it points
// back into the search, so a copy stays true after the worker's board has moved on.
struct TProgressReport {
    // Who reports.
    bool m_bHasProblem = false;
    uint32_t m_nProblemNumber = 0;
    int m_nMultithreadingLevels = 0;
    bool m_bRoot = false;        // the node is the root of its search
    uint16_t m_shPliesAtRoot = 0;
    bool m_bHasContext = false;
    uint64_t m_nThreadKey = 0;   // the reporting thread's position stack, only compared
    int32_t m_nThreadNumber = 0;
    uint32_t m_nThreadsPerLevel = 0;
    uint32_t m_nFanOutWidth = 0;
    // The counts.
    uint8_t m_cPass = 0;
    uint8_t m_cRelaxationStep = 0;      // of the pass's heuristics (pass 1b after one step)
    uint32_t m_nSpecialHeuristics = 0;   // the node's set
    uint32_t m_nTempRegElements = 0;
    uint32_t m_nTempRegDoubtful = 0;
    float m_fProgress = 0.0f;
    uint64_t m_nNodeCount = 0;
    // The line, root side first; the pass line's heuristics (the node's set, or inside a
    // quicker-mate probe the set of the board the probe started from), one item per bit with
    // the parameters the node's search uses, and the node's FindForcedMate mode that colours
    // them.
    std::vector<TPeekLineItem> m_vLine;
    uint32_t m_nPassLineHeuristics = 0;
    std::vector<TPassLineHeuristic> m_vPassLineItems;
    bool m_bFFMPreliminaryEdgePass = false;
    int8_t m_cFFMWithOtherHeuristics = 1;
    bool m_bFFMCustom = false;
    // Per entry of the line; empty unless asked for.
    std::vector<TEntryPanel> m_vPanels;
};

// The most boards a reported line holds.
constexpr int REPORTED_LINE_ROOM = 288;
// The boards after each move of the line to the node that a report shows, root side first, into
// line (room for REPORTED_LINE_ROOM); returns how many.
int CollectReportedLine(const TChessboard& node, const TChessboard** line);
// The text of the move that led to after (a board of that line), as the console line writes it
// or, bConsole false, as the progress area shows it; buffer has room for MOVE_TEXT_SIZE + 1.
void WriteLineMoveText(const TChessboard& after, bool bConsole, char* buffer);

// The cheap part of a report: who reports and the counts (enough for a front end to decide
// whether it wants the rest).
void TakeProgressReportHead(const TChessboard& node, TProgressReport& report);
// The line leading to the node and its heuristics text; with bPanels also the candidate panel of
// each entry. Called by the thread that owns the node.
void TakeProgressReportLine(const TChessboard& node, TProgressReport& report, bool bPanels);
TProgressReport MakeProgressReport(const TChessboard& node, bool bPanels);

// The search data of the board whose report the window last took: a ply the reporting context
// has not started a move at shows that data's candidates instead. Never left pointing at freed
// data: ReplaceLastReportedSearchData runs before a context goes (the hook
// g_pfnReplaceReportedSearchData), and it waits for a report reading the data to finish.
extern std::atomic<const TAnalysisContext*> g_pLastReportedSearchData;
// Replaces the pointer by replacement (may be null) when it is old.
void ReplaceLastReportedSearchData(const TAnalysisContext* old, const TAnalysisContext* replacement);
// The window took the report of node: its context's data becomes the last reported one.
void NoteLastReportedSearchData(const TChessboard& node);
