// What the searches keep in the problem record while it is solved: the solutions of a pass,
// the heuristic settings of the first solution, known mates, analysed positions, the root-move
// map and the matching of lines against the sort indications.
#include "search/problem_bookkeeping.h"

#include "board/analysis_context.h"
#include "board/locks.h"
#include "problems/chess_problem.h"
#include "search/engine_control.h"
#include "candidates/candidate_evaluation.h"

#include <atomic>
#include <cstring>
#include <vector>

// Collects what solving passes learn about a problem and hands it to later passes, mostly through
// the record returned by Solving(). Solutions go to the pass list and, if present, to a solving
// slot; the settings that led to a solution are saved as a snapshot that can be applied to a board
// of the same problem. Known mates are gathered in a set and later copied to the temporary
// register, while analysed positions keep their node counts so that a repeat can be credited
// without a new search. Separate locks cover adding solutions, replacing the snapshot and the
// analysed positions.
CCriticalSection g_csFoundSolutions{2000};
// Held across both the comparison with the stored snapshot and its replacement, so two threads
// cannot both decide on the same old state. It is one lock for all problems.
CCriticalSection g_csSolutionHeuristics{2000};

namespace {

// Copies the fields, so a stored key stays valid when the board it came from moves on.
TFields64 FieldsOf(const uint8_t fields[64])
{
    TFields64 key;
    std::memcpy(key.m_cFields, fields, 64);
    return key;
}

} // namespace

// The words are compared as numbers in the machine's byte order, so this is not the memcmp order
// used for TKnownMate. On a little-endian machine, a first word with bytes 2, 0 is 2 and one with
// bytes 0, 1 is 256, so the first sorts lower, while memcmp puts it higher.
bool operator<(const TFields64& a, const TFields64& b)
{
    // Eight 64-bit words in turn, as the register orders its items.
    for (int w = 0; w < 8; ++w) {
        uint64_t x, y;
        std::memcpy(&x, a.m_cFields + 8 * w, 8);
        std::memcpy(&y, b.m_cFields + 8 * w, 8);
        if (x != y)
            return x < y;
    }
    return false;
}

// The length is part of the identity: one position known with lengths 3 and 5 makes two entries,
// the shorter first.
bool operator<(const TKnownMate& a, const TKnownMate& b)
{
    const int c = std::memcmp(a.m_Fields.m_cFields, b.m_Fields.m_cFields, 64);
    return c != 0 ? c < 0 : a.m_shLength < b.m_shLength;
}

void TChessProblem::AddFoundSolution(TMove move)
{
    // The duplicate test and the insertion happen under one lock, so two threads that find the
    // same move cannot both add it.
    CCriticalSectionGuard guard(g_csFoundSolutions);
    for (const TMove& held : Solving().m_vPassMoves)
        if (AreMovesEqual(held, move))
            return;
    // The move is written before the published count rises with release order. A reader that loads
    // the count with acquire order therefore finds the moves it covers complete.
    if (TSolvingSlot* slot = m_pSolvingSlot) {
        const uint8_t entry = std::atomic_ref<uint8_t>(slot->m_cNextEntry).fetch_add(1);
        if (entry < 255) {
            slot->m_Moves[entry] = move;
            std::atomic_ref<uint8_t>(slot->m_cPublishedCount).fetch_add(1, std::memory_order_release);
        }
    }
    Solving().m_vPassMoves.PushUnique(move);
    // Repeats have returned above, so the size counts different moves: the second one stops the
    // engine under OPTION_STOPONDUAL, the third under OPTION_STOPON3SOL.
    if (((m_shOptions & OPTION_STOPONDUAL) && Solving().m_vPassMoves.size() >= 2) ||
        ((m_shOptions & OPTION_STOPON3SOL) && Solving().m_vPassMoves.size() >= 3))
        SetEngineState(this, SCHEDULER_STOP, -1);
}

// Needs a board with an analysis context, which is read without a test; a missing problem is
// allowed. ApplyHeuristicsSnapshot is the counterpart, so a setting added here must be added there
// too, or it is saved but not restored.
void TChessProblem::SaveHeuristicsSnapshot(THeuristicsSnapshot& s, const TChessboard& board, bool bFromShownPosition)
{
    const TAnalysisContext& c = *board.m_pAnalysisContext;
    // Kind 0 is left to mean an empty snapshot; -1 and 1 also rank the snapshots in
    // RecordSolutionHeuristics.
    s.m_cKind = bFromShownPosition ? -1 : 1;
    std::memcpy(s.m_cFields, board.m_cFields, 64);
    s.m_nSpecialHeuristics = board.m_nSpecialHeuristics;
    s.m_nHeuristicParams = board.m_nHeuristicParams;
    s.m_bDontLetBlackKingMove = c.m_Heuristics.m_bDontLetBlackKingMove;
    s.m_bDontLetBlackKingMoveExceptions = c.m_Heuristics.m_bDontLetBlackKingMoveExceptions;
    s.m_bAssertBlackKingSurroundedStrict = c.m_Heuristics.m_bAssertBlackKingSurroundedStrict;
    s.m_cKeepKingNearCornerMax = c.m_Heuristics.m_cKeepKingNearCornerMax;
    s.m_cBlockedFigureCount = c.m_Heuristics.m_cBlockedFigureCount;
    for (int i = 0; i < 8; ++i) {
        // Entries past the count are set to 0xFF so that leftovers are not saved: with a count of
        // 2, entries 2 to 7 become 0xFF.
        const bool bUsed = i < c.m_Heuristics.m_cBlockedFigureCount;
        s.m_cBlockedFigureFields[i] = bUsed ? c.m_Heuristics.m_cBlockedFigureFields[i] : 0xFF;
        s.m_cBlockedFigureRootFields[i] = bUsed ? c.m_Heuristics.m_cBlockedFigureKeyFields[i] : 0xFF;
    }
    s.m_bBlockedFiguresInclPawns = c.m_Heuristics.m_bBlockedFiguresIncludePawns;
    s.m_bBlockedFiguresAtRoot = c.m_Heuristics.m_bBlockedFiguresSetAtRoot;
    s.m_cKeyWhiteFigureField = c.m_Heuristics.m_cKeyWhiteFigureField;
    const TChessProblem* problem = board.m_pProblem;
    // Without a problem, 255 and -1 stand in for the key line and key diagonal.
    s.m_cKeyLine = problem ? problem->m_cKeyLine : 255;
    s.m_shKeyDiagonal = problem ? problem->m_shKeyDiagonal : -1;
    s.m_shRelaxEdgeDeferCheck = c.m_BlackMoves.m_shRelaxEdgeDeferCheck;
    s.m_shRelaxEdgeDeferMoves = c.m_BlackMoves.m_shRelaxEdgeDeferMoves;
    s.m_shSaveQueenDeferPly = c.m_BlackMoves.m_shSaveQueenDeferPly;
    s.m_bSaveQueenLostRook = c.m_Control.m_bSaveQueenLostRook;
    s.m_cRelaxEdgeOnCapturedFigures = c.m_Heuristics.m_cRelaxEdgeOnCapturedFigures;
    s.m_bRelaxEdgeOnAdvancedPawn = c.m_Heuristics.m_bRelaxEdgeOnAdvancedPawn;
    s.m_bRelaxOnlyExtEdge = c.m_Control.m_bRelaxOnlyExtEdge;
    s.m_bSkipDeferCheckIfBalanceChangeImpossible = c.m_Control.m_bSkipDeferCheckIfBalanceChangeImpossible;
    s.m_bAutoRelaxEdgeHeuristics = c.m_Heuristics.m_bAutoRelaxEdgeHeuristics;
    s.m_bEdgeInclCorner = c.m_Heuristics.m_bEdgeInclCorner;
    s.m_cDontLoseAnyFiguresPawns = c.m_Heuristics.m_cDontLoseAnyFiguresPawns;
    s.m_bCaptureKnightProbe = c.m_Heuristics.m_bCaptureKnightProbe;
    s.m_bLetRelaxHeuristics = c.m_Control.m_bLetRelaxHeuristics;
    s.m_bEnableHeuristicsFallback = c.m_Control.m_bEnableHeuristicsFallback;
    s.m_bRunPassWithoutHeuristics = c.m_Control.m_bRunPassWithoutHeuristics;
    s.m_bApplyDLFUDynamically = c.m_Heuristics.m_bApplyDLFUDynamically;
    s.m_bDontLetPromotedMoveStrict = c.m_Control.m_bDontLetPromotedMoveStrict;
    s.m_cFindForcedMateKind = c.m_Control.m_cFindForcedMateKind;
    s.m_cFindForcedMateRelaxations = c.m_Control.m_cFindForcedMateRelaxations;
    s.m_cFindForcedMateKindSet = c.m_Control.m_cFindForcedMateKindSet;
    s.m_bFFMAddCapturesNearBlackKing = c.m_Control.m_bFFMAddCapturesNearBlackKing;
    s.m_cFFMWithOtherHeuristics = c.m_Heuristics.m_cFFMWithOtherHeuristics;
    s.m_bFFMCustom = c.m_Heuristics.m_bFFMCustom;
    s.m_bFFMPreliminaryEdgePass = c.m_Heuristics.m_bFFMPreliminaryEdgePass;
    s.m_nSavedSpecialHeuristics = c.m_Control.m_nSavedSpecialHeuristics;
    s.m_cUnblockableBlackFigures = c.m_Heuristics.m_cUnblockableBlackFigures;
    s.m_cMainDiagonalBlackFigureField = c.m_Heuristics.m_cMainDiagonalBlackFigureField;
    s.m_cKeyPinnedFigureField = c.m_Control.m_cKeyPinnedFigureField;
    s.m_bExtEdgeStrict = c.m_Heuristics.m_bExtEdgeStrict;
    s.m_bSaveQueenDeferCheck = c.m_Heuristics.m_bSaveQueenDeferCheck;
}

// Keeps the settings of the first solution for a root position. A later solution of the same kind
// replaces them only if its root fields differ.
void TChessProblem::RecordSolutionHeuristics(const TChessboard& root)
{
    CCriticalSectionGuard guard(g_csSolutionHeuristics);
    const int8_t kind = m_bSolvingFromPosition ? -1 : 1;
    const THeuristicsSnapshot& held = Solving().m_SolutionHeuristics;
    // Kind 1 outranks kind -1: a held 1 survives a new -1, while a held -1 gives way to a new 1.
    // An empty snapshot is replaced in either case.
    if (held.m_cKind != 0 &&
        (held.m_cKind > kind || (held.m_cKind == kind && std::memcmp(held.m_cFields, root.m_cFields, 64) == 0)))
        return;
    SaveHeuristicsSnapshot(Solving().m_SolutionHeuristics, root, m_bSolvingFromPosition != 0);
}

// Returns false with nothing changed if the snapshot is empty or was taken from another start
// position. Once that test is passed, the board must have an analysis context.
bool TChessboard::ApplyHeuristicsSnapshot(const THeuristicsSnapshot& s)
{
    TChessboard& board = *this;
    const TChessProblem* problem = board.m_pProblem;
    // The comparison uses the problem's start board and not this one, so the snapshot can also be
    // applied to a board further down the line.
    if (s.m_cKind == 0 || !problem || !problem->m_pStartChessboard ||
        std::memcmp(s.m_cFields, problem->m_pStartChessboard->m_cFields, 64) != 0)
        return false;
    TAnalysisContext& c = *board.m_pAnalysisContext;
    board.m_nSpecialHeuristics = s.m_nSpecialHeuristics;
    board.m_nHeuristicParams = board.ComputeHeuristicParams();
    board.m_nHeuristicParams = s.m_nHeuristicParams;
    c.m_Heuristics.m_bDontLetBlackKingMove = s.m_bDontLetBlackKingMove;
    c.m_Heuristics.m_bDontLetBlackKingMoveExceptions = s.m_bDontLetBlackKingMoveExceptions;
    c.m_Heuristics.m_bAssertBlackKingSurroundedStrict = s.m_bAssertBlackKingSurroundedStrict;
    c.m_Heuristics.m_cKeepKingNearCornerMax = s.m_cKeepKingNearCornerMax;
    c.m_Heuristics.m_cBlockedFigureCount = s.m_cBlockedFigureCount;
    // All eight entries are written, including the unused 0xFF ones, so no blocked figure from
    // earlier settings remains in the context.
    for (int i = 0; i < 8; ++i) {
        c.m_Heuristics.m_cBlockedFigureFields[i] = s.m_cBlockedFigureFields[i];
        c.m_Heuristics.m_cBlockedFigureKeyFields[i] = s.m_cBlockedFigureRootFields[i];
        // The figure is followed along the line to where it stands now; an unused entry stays unused.
        board.m_cBlockedFigures[i] = board.GetFieldOfRootFigureNow(s.m_cBlockedFigureRootFields[i]);
    }
    c.m_Heuristics.m_bBlockedFiguresIncludePawns = s.m_bBlockedFiguresInclPawns;
    c.m_Heuristics.m_bBlockedFiguresSetAtRoot = s.m_bBlockedFiguresAtRoot;
    c.m_Heuristics.m_cKeyWhiteFigureField = s.m_cKeyWhiteFigureField;
    // These two belong to the problem and not to the context, so the change is seen by all boards
    // that share the problem.
    board.m_pProblem->m_cKeyLine = s.m_cKeyLine;
    board.m_pProblem->m_shKeyDiagonal = s.m_shKeyDiagonal;
    c.m_BlackMoves.m_shRelaxEdgeDeferCheck = s.m_shRelaxEdgeDeferCheck;
    c.m_BlackMoves.m_shRelaxEdgeDeferMoves = s.m_shRelaxEdgeDeferMoves;
    c.m_BlackMoves.m_shSaveQueenDeferPly = s.m_shSaveQueenDeferPly;
    c.m_Control.m_bSaveQueenLostRook = s.m_bSaveQueenLostRook;
    c.m_Heuristics.m_cRelaxEdgeOnCapturedFigures = s.m_cRelaxEdgeOnCapturedFigures;
    c.m_Heuristics.m_bRelaxEdgeOnAdvancedPawn = s.m_bRelaxEdgeOnAdvancedPawn;
    c.m_Control.m_bRelaxOnlyExtEdge = s.m_bRelaxOnlyExtEdge;
    c.m_Control.m_bSkipDeferCheckIfBalanceChangeImpossible = s.m_bSkipDeferCheckIfBalanceChangeImpossible;
    c.m_Heuristics.m_bAutoRelaxEdgeHeuristics = s.m_bAutoRelaxEdgeHeuristics;
    c.m_Heuristics.m_bEdgeInclCorner = s.m_bEdgeInclCorner;
    c.m_Heuristics.m_cDontLoseAnyFiguresPawns = s.m_cDontLoseAnyFiguresPawns;
    c.m_Heuristics.m_bCaptureKnightProbe = s.m_bCaptureKnightProbe;
    c.m_Control.m_bLetRelaxHeuristics = s.m_bLetRelaxHeuristics;
    c.m_Control.m_bEnableHeuristicsFallback = s.m_bEnableHeuristicsFallback;
    c.m_Control.m_bRunPassWithoutHeuristics = s.m_bRunPassWithoutHeuristics;
    c.m_Heuristics.m_bApplyDLFUDynamically = s.m_bApplyDLFUDynamically;
    c.m_Control.m_bDontLetPromotedMoveStrict = s.m_bDontLetPromotedMoveStrict;
    c.m_Control.m_cFindForcedMateKind = s.m_cFindForcedMateKind;
    c.m_Control.m_cFindForcedMateRelaxations = s.m_cFindForcedMateRelaxations;
    c.m_Control.m_cFindForcedMateKindSet = s.m_cFindForcedMateKindSet;
    c.m_Control.m_bFFMAddCapturesNearBlackKing = s.m_bFFMAddCapturesNearBlackKing;
    c.m_Heuristics.m_cFFMWithOtherHeuristics = s.m_cFFMWithOtherHeuristics;
    c.m_Heuristics.m_bFFMCustom = s.m_bFFMCustom;
    c.m_Heuristics.m_bFFMPreliminaryEdgePass = s.m_bFFMPreliminaryEdgePass;
    c.m_Control.m_nSavedSpecialHeuristics = s.m_nSavedSpecialHeuristics;
    c.m_Heuristics.m_cUnblockableBlackFigures = s.m_cUnblockableBlackFigures;
    c.m_Heuristics.m_cMainDiagonalBlackFigureField = s.m_cMainDiagonalBlackFigureField;
    c.m_Control.m_cKeyPinnedFigureField = s.m_cKeyPinnedFigureField;
    c.m_Heuristics.m_bExtEdgeStrict = s.m_bExtEdgeStrict;
    c.m_Heuristics.m_bSaveQueenDeferCheck = s.m_bSaveQueenDeferCheck;
    return true;
}

// The snapshot is kept after use, so it can be restored to several boards in turn.
bool TChessProblem::RestoreSolutionHeuristics(TChessboard& board)
{
    if (Solving().m_SolutionHeuristics.m_cKind == 0)
        return false;
    return board.ApplyHeuristicsSnapshot(Solving().m_SolutionHeuristics);
}

// Only the 64 field codes and the length are kept; StoreKnownMatesInTemporaryRegister takes the
// rest of the position from the board it is given.
void TChessProblem::RecordMatePosition(const uint8_t fields[64], uint16_t mateLength)
{
    Solving().m_setKnownMates.insert(TKnownMate{FieldsOf(fields), mateLength});
}

void TChessProblem::StoreKnownMatesInTemporaryRegister(const TChessboard& board)
{
    // Each entry starts as a full copy of board, and only its fields are then replaced. State
    // outside the fields is therefore that of board, not of the position in which the mate was
    // found.
    for (const TKnownMate& known : Solving().m_setKnownMates) {
        TChessboard position;
        position = board;
        std::memcpy(position.m_cFields, known.m_Fields.m_cFields, 64);
        // If no room can be made, this mate is skipped and the loop goes on to the others.
        if (!Solving().m_TemporaryRegister.MakeRoomForInsert(true))
            continue;
        Solving().m_TemporaryRegister.Insert(known.m_shLength, position, true);
    }
}

// The caller must read m_nNodeCount2 before its analysis and pass that value as startCount: 1000
// before and 1450 now records 450. A later reading would wrap the unsigned difference to a huge
// number.
void TChessProblem::RecordAnalysedPosition(const uint8_t fields[64], uint32_t heuristics, uint32_t params,
                                           uint64_t startCount)
{
    const uint64_t nodes = Solving().m_nNodeCount2.load(std::memory_order_relaxed) - startCount;
    // No nodes means there is no work to credit, so the position is not entered as analysed.
    if (nodes == 0)
        return;
    CCriticalSectionGuard guard(Solving().m_csAnalysedPositions);
    // The settings are part of the key, so a position analysed under other heuristics is a
    // separate entry. Recording again under the same key replaces the count.
    Solving().m_mapAnalysedPositions[HeuristicsKey(heuristics, params)][FieldsOf(fields)] = nodes;
}

// Credits the stored work of an earlier analysis to the counters the caller selects and returns
// false if there is none. Nodes added to m_nNodeCount2 also enter the difference that an enclosing
// RecordAnalysedPosition computes.
bool TChessProblem::AddNodeCountOfAnalysedPosition(const uint8_t fields[64], uint32_t heuristics, uint32_t params,
                                                    bool bCounted, bool bProofCounted)
{
    uint64_t nodes;
    {
        // The count is copied out under the lock; the atomic counters are updated after its
        // release. An unknown settings key gets an empty inner map here, whereas
        // FindAnalysedPosition leaves the map unchanged.
        CCriticalSectionGuard guard(Solving().m_csAnalysedPositions);
        auto& positions = Solving().m_mapAnalysedPositions[HeuristicsKey(heuristics, params)];
        const auto found = positions.find(FieldsOf(fields));
        if (found == positions.end())
            return false;
        nodes = found->second;
    }
    if (bCounted)
        Solving().m_nNodeCount.fetch_add(nodes, std::memory_order_relaxed);
    if (bProofCounted)
        Solving().m_nNodeCount2.fetch_add(nodes, std::memory_order_relaxed);
    return true;
}

// Marks or unmarks a move in the answer list. A move that is not listed yet is appended even when
// bSelected is false.
void TChessProblem::SelectAnswerMove(const TMove& move, bool bSelected)
{
    for (TMove& answer : m_vAnswer) {
        // Only the figure type of the promotion is compared, because the same byte also carries
        // the selected flag; otherwise a selected move would not be found again.
        if (answer.m_cFrom == move.m_cFrom && answer.m_cTo == move.m_cTo &&
            (answer.m_cPromotion & FIGURE_TYPE_MASK) == (move.m_cPromotion & FIGURE_TYPE_MASK)) {
            answer.m_cPromotion = static_cast<uint8_t>(bSelected ? answer.m_cPromotion | PROMOTION_FLAG_ANSWER_SELECTED
                                                                 : answer.m_cPromotion & ~PROMOTION_FLAG_ANSWER_SELECTED);
            return;
        }
    }
    TMove entry = move;
    // Flag bits that came with the move are cleared, leaving the figure type and the requested
    // selection.
    entry.m_cPromotion = static_cast<uint8_t>((move.m_cPromotion & FIGURE_TYPE_MASK) | (bSelected ? PROMOTION_FLAG_ANSWER_SELECTED : 0));
    entry.m_cValue = 0;
    m_vAnswer.push_back(entry);
}

// Does not change the stored positions and credits m_nNodeCount only, so a hit does not enter the
// totals that RecordAnalysedPosition derives from m_nNodeCount2.
bool TChessProblem::FindAnalysedPosition(const uint8_t fields[64], uint32_t heuristics, uint32_t params, bool bCounted)
{
    uint64_t nodes;
    {
        CCriticalSectionGuard guard(Solving().m_csAnalysedPositions);
        const auto byKey = Solving().m_mapAnalysedPositions.find(HeuristicsKey(heuristics, params));
        if (byKey == Solving().m_mapAnalysedPositions.end())
            return false;
        const auto found = byKey->second.find(FieldsOf(fields));
        if (found == byKey->second.end())
            return false;
        nodes = found->second;
    }
    if (bCounted)
        Solving().m_nNodeCount.fetch_add(nodes, std::memory_order_relaxed);
    return true;
}

// Stores the position after a root move together with its fields. A pass move keeps the given
// board as it is; another move is played in the next stack slot, and nothing is stored if no slot
// is available or the move cannot be made.
void TChessProblem::AddRootMoveEntry(const TChessboard& board, TMove move, const TSmallFieldSet& fields)
{
    const TChessboard* after = &board;
    if (!IsPassMove(move)) {
        if (!board.m_pAnalysisContext || !board.m_pAnalysisContext->m_pBoards || board.m_shPliesLeft == 0 ||
            board.m_shPliesLeft >= POSITION_STACK_SLOTS)
            return;
        TChessboard* slot = board.CopyToNextSlot();
        // The move is made from a copy, so the map key below stays as the caller passed it.
        TMove made = move;
        if (!slot->MakeWhiteMove(made))
            return;
        after = slot;
    }
    // The map is created with the first entry, which is why the queries below test the pointer
    // first.
    if (!Solving().m_pMoveMap)
        Solving().m_pMoveMap = std::make_unique<TMoveMap>();
    // An existing entry for the same move is reused and its position and fields are overwritten.
    TMoveMapEntry& entry = (*Solving().m_pMoveMap)[move];
    entry.m_Position = *after;
    entry.m_Position.m_pPrevious = nullptr; // the map outlives the pass's line
    entry.m_Fields = fields;
}

bool TChessProblem::HasMoveMapEntries() const
{
    return Solving().m_pMoveMap && !Solving().m_pMoveMap->empty();
}

bool TChessProblem::HasRootEntryForMove(TMove move) const
{
    return Solving().m_pMoveMap && Solving().m_pMoveMap->count(move) != 0;
}

// Goes through the keys with IsPassMove, since the caller has no particular move to look up.
bool TChessProblem::HasPassRootEntry() const
{
    if (!Solving().m_pMoveMap)
        return false;
    for (const auto& entry : *Solving().m_pMoveMap)
        if (IsPassMove(entry.first))
            return true;
    return false;
}

// Runs in two stages. With a board, the moves are first evaluated in a copy, leaving the caller's
// list unchanged, and the method calls itself without a board to compare the result with the
// expected order.
void TChessProblem::CheckExpectedSortWhiteMoves(const TMove* list, int count, TChessboard* board)
{
    if (board && !m_vExpectedSortWhiteMoves.empty()) {
        std::vector<TMove> ordered(list, list + count);
        // Gives the evaluation one entry beyond the moves.
        ordered.resize(static_cast<size_t>(count) + 1);
        int settled = 0;
        uint8_t marked = 0;
        const int n = EvaluateCandidateMoves(board, count, ordered.data(), &settled, &marked, 0, nullptr);
        CheckExpectedSortWhiteMoves(ordered.data(), n, nullptr);
        return;
    }
    const bool bMirrored = m_bMirrorPass != 0;
    for (size_t i = 0; i < m_vExpectedSortWhiteMoves.size(); ++i) {
        TMove& expected = m_vExpectedSortWhiteMoves[i];
        uint8_t from = expected.m_cFrom, to = expected.m_cTo;
        // The expected moves are stored unmirrored, so in a mirror pass the file is flipped and
        // the rank kept: field 12 on file 4 becomes 12 - 4 + 7 - 4 = 11 on file 3.
        if (bMirrored) {
            from = static_cast<uint8_t>(from - FileOf(from) + 7 - FileOf(from));
            to = static_cast<uint8_t>(to - FileOf(to) + 7 - FileOf(to));
        }
        // The index is tested first, so a list shorter than the expected one counts as a mismatch
        // and is not read past its end. Moves beyond the expected ones are not compared.
        if (static_cast<int>(i) >= count || from != list[i].m_cFrom || to != list[i].m_cTo ||
            (expected.m_cPromotion & FIGURE_TYPE_MASK) != (list[i].m_cPromotion & FIGURE_TYPE_MASK)) {
            // Adding 64 moves both fields off the board range 0 to 63, for instance 12 to 76,
            // which marks the first expected move that did not match. The unmirrored value is the
            // one changed.
            expected.m_cFrom = static_cast<uint8_t>(expected.m_cFrom + 64);
            expected.m_cTo = static_cast<uint8_t>(expected.m_cTo + 64);
            SetEngineState(this, SCHEDULER_STOP, -1);
            break;
        }
    }
    // With this option the engine is stopped after the comparison even if the order matched.
    if (m_shOptions & OPTION_EXPECTEDSORTWHITEMOVESONLY)
        SetEngineState(this, SCHEDULER_STOP, -1);
}
