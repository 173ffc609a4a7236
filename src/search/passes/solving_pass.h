// The single-threaded driver of the mate search for one root position: the root moves are
// searched pass after pass (quick pass, pass with the special heuristics and its relaxations,
// pass without heuristics) until each is decided, nothing is left to relax, or a stop arrives.
#pragma once

#include "board/chessboard.h"

#include <atomic>
#include <cassert>
#include <cstdint>
#include <vector>

// Debug builds check the root's derived members where a solving pass starts and, on every way
// out, where it ends: a pass that leaves the root inconsistent spoils every later pass.
class TPassRecordCheck {
public:
    explicit TPassRecordCheck(const TChessboard& root) : m_Root(root) { assert(m_Root.IsRecordConsistent()); }
    ~TPassRecordCheck() { assert(m_Root.IsRecordConsistent()); }
    TPassRecordCheck(const TPassRecordCheck&) = delete;
    TPassRecordCheck& operator=(const TPassRecordCheck&) = delete;

private:
    const TChessboard& m_Root;
};

// What a solving pass is asked beyond its search.
struct TSolvingPassOptions {
    bool m_bIntermediateDepth = false; // a depth below the solve's own: no pass after the edge heuristics'
    bool m_bMayProposeThreads = false; // may answer another thread count instead of searching
    bool m_bClearRegister = false;     // the temporary register starts empty
    bool m_bPrepareOnly = false;       // ends after the root preparation
    bool m_bFinalReport = false;       // reports the pass end through the problem
};

enum class TPassVerdict : uint8_t {
    NoSolution,
    Solution,
    ThreadsProposed, // nothing searched: the pass asks to run again with another thread count
    Prepared,        // after m_bPrepareOnly
    // Nothing searched: the root's heuristic parameters lack a bit the problem's run requires.
    MissingRequiredHeuristicParams,
};

struct TPassResult {
    TPassVerdict m_Verdict = TPassVerdict::NoSolution;
    int m_nProposedThreads = 0; // with ThreadsProposed
    // The multithreaded first-solution pass stops every thread as it ends, also when all its
    // workers had ended by themselves; set when that closing stop is the only stop in force.
    bool m_bClosingStop = false;
};

// Solutions are pushed into the vector (every caller gives one) and reported through the
// problem's solution callback. bLogMoves picks the twin that writes the moves log.
template <bool bLogMoves>
TPassResult RunSolvingPass(TChessboard& root, uint16_t plies, TUniqueMoveVector<TMove>* solutions,
                           const TSolvingPassOptions& options);

extern template TPassResult RunSolvingPass<false>(TChessboard&, uint16_t, TUniqueMoveVector<TMove>*, const TSolvingPassOptions&);
extern template TPassResult RunSolvingPass<true>(TChessboard&, uint16_t, TUniqueMoveVector<TMove>*, const TSolvingPassOptions&);

// A root move of a pass under SH_FINDFORCEDMATE: the FindForcedMate root loop decides it (true:
// it mates) with the root's heuristics as the loop needs them, put back afterwards; the move and
// its index in the pass's list go into the root's context first.
template <bool bLogMoves>
bool SearchRootMoveFFM(TChessboard& root, const TMove& move, int index);

extern template bool SearchRootMoveFFM<false>(TChessboard&, const TMove&, int);
extern template bool SearchRootMoveFFM<true>(TChessboard&, const TMove&, int);

// Whether the root's heuristic-parameters key lacks a bit of the problem's required mask: such
// a pass searches nothing.
bool LacksRequiredHeuristicParams(const TChessboard& root);

// The root list of a pass: the moves of every white figure in field order, or the check
// replies (with one ply, every White move).
uint8_t GenerateRootMoves(const TChessboard& root, uint16_t plies, TMove* out);
// The same list at any plies, as the multithreaded pass takes it: the check replies, else the
// pseudo-legal moves of every white figure in field order (illegal ones close as no mate).
uint8_t GeneratePassRootMoves(const TChessboard& root, TMove* out);
// The root preparation of a pass: resets and selects its special heuristics from the answer
// counts of the root moves, lets the user confirm them when asked, and orders the list (the
// sea-snake list, the answer counts or the candidate evaluation). The first `settled` entries of
// the returned count are solutions it proved. 0: nothing to search (no mating material, or the
// heuristics refused, the solve then stopped). The list has room for a move list.
uint8_t PrepareRootMoveList(TChessboard& root, uint8_t count, TMove* list, int& settled);

// Watches the root list of a solve's first pass, in the order the pass tries the moves (with
// more than three plies as the preparation left it, its first `settled` entries proved; with
// fewer in generation order); true stops the solve there, before any search. For tools that
// study the ordering; the program leaves it null.
using TRootListObserver = bool (*)(const TChessboard& root, const TMove* list, int count, int settled, bool bPrepared);
extern std::atomic<TRootListObserver> g_pfnRootListObserver;

// Drops from the list every move equal (from, to, promotion type) to one of `moves`, keeping the
// order of the rest; the new count.
uint8_t RemoveListedMoves(uint8_t count, TMove* list, const std::vector<TMove>& moves);

// The user asked to confirm the heuristics at the next root preparation; that preparation
// clears it. Set by the window, read and cleared by the solving thread.
extern std::atomic<bool> g_bPromptHeuristicsOnce;
