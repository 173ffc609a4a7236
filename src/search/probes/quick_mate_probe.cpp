// The quick mate probe of the candidate-move evaluation: a small two-routine search that asks the
// global and the temporary register at every white node, and the storing rule of the registers.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/special_heuristic_bits.h"
#include "candidates/candidate_evaluation.h"
#include "filters/filter_defences.h"
#include "global_register/global_register.h"
#include "global_register/global_register_use.h"
#include "platform/relaxed.h"
#include "platform/threads.h"
#include "problems/chess_problem.h"
#include "search/engine_control.h"
#include "search/node/find_mate.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// Room for every pseudo-legal move of a position and one figure's moves beyond.
constexpr int PROBE_LIST_SIZE = MAX_MOVES + 32;

// The candidate evaluation's filtered and ordered list; its other outputs are not used here.
uint8_t EvaluateProbeCandidates(TChessboard& board, uint8_t count, TMove* list)
{
    int settled = 0;
    uint8_t marked = 0;
    return static_cast<uint8_t>(EvaluateCandidateMoves(&board, count, list, &settled, &marked, 0, nullptr));
}

bool IsOnEdge(int file, int rank) { return file == 0 || file == 7 || rank == 0 || rank == 7; }

bool AreAligned(int a, int b)
{
    const int df = FileOf(b) - FileOf(a), dr = RankOf(b) - RankOf(a);
    return df == 0 || dr == 0 || df == dr || df == -dr;
}

// A black pawn that could retake on the capture field, unless it is pinned to its king.
bool CanPawnRetake(TChessboard& board, int pawnFile, int pawnRank, int captureField, bool bLeftPawn)
{
    if (pawnFile < 0 || pawnFile > 7 || pawnRank > 7)
        return false;
    const int pawn = FieldOf(pawnFile, pawnRank);
    if (!IsBlackPawnFigure(board.m_cFields[pawn]))
        return false;
    const int king = board.BlackKingField();
    if (!AreAligned(pawn, king))
        return true;
    if (pawnFile == (bLeftPawn ? 0 : 7) && !(IsOnEdge(board.m_cBlackKingFile, board.m_cBlackKingRank) &&
                                               board.m_cBlackKingFile == pawnFile))
        return true;
    // The king on the diagonal of the capture keeps the pin: the pawn may take along it.
    const int stepFile = FileOf(captureField) - pawnFile, stepRank = RankOf(captureField) - pawnRank;
    const int df = FileOf(king) - pawnFile, dr = RankOf(king) - pawnRank;
    if (df * stepRank == dr * stepFile)
        return true;
    return !board.IsFieldPinnedToBlackKing(pawnFile, pawnRank);
}

// Polls the problem's engine state before move i of a list. True: leave the node as for a stop.
// A served skip request may reorder the list; i then names the move to go on with.
bool PollEngineState(TChessboard& board, TMove* list, uint8_t count, int& i)
{
    TChessProblem* problem = board.m_pProblem;
    if (!problem)
        return false;
    TAnalysisContext& context = *board.m_pAnalysisContext;
    for (;;) {
        const TEngineStateView view = TEngineStateView::Read(*problem);
        const bool bConcerns = view.IsForThread(context.m_Pass.m_shThreadNumber);
        if (view.m_cState == SCHEDULER_RUN || !bConcerns)
            return false;
        if (view.m_cState >= SCHEDULER_STOP)
            return true;
        if (view.m_cState == SCHEDULER_WAIT) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        // A skip request.
        if (board.m_shPliesLeft < problem->Solving().m_shSchedulerPly.load(std::memory_order_relaxed))
            return true;
        const uint8_t reorder = problem->Solving().m_cSchedulerReorder.load(std::memory_order_relaxed);
        if (reorder != 0 && i > 0) {
            if (reorder == 1)
                std::swap(list[i - 1], list[i]);
            else
                std::rotate(list + i - 1, list + i, list + count);
            --i;
            RelaxedStore(context.m_Pass.m_pPlyMoveList[board.m_shPliesLeft], list);
            RelaxedStore(context.m_Pass.m_cPlyMoveCount[board.m_shPliesLeft], count);
        }
        bool bStopConcerns = false;
        {
            TSchedulerLockGuard guard(problem);
            const TEngineStateView locked = TEngineStateView::Read(*problem);
            if (locked.m_cState < SCHEDULER_STOP) {
                problem->Solving().m_nSchedulerStateAndThread.store(problem->Solving().m_nNextSchedulerStateAndThread.load(std::memory_order_relaxed),
                                                          std::memory_order_relaxed);
                return false;
            }
            // The stop that came in meanwhile names its own thread.
            bStopConcerns = locked.IsForThread(context.m_Pass.m_shThreadNumber);
        }
        if (bStopConcerns || RelaxedLoad(context.m_Control.m_cThreadControl) >= 2)
            return true;
    }
}

} // namespace

void TChessboard::StoreProbeResultInRegister(uint16_t plies, int8_t result)
{
    TChessProblem* problem = m_pProblem;
    if (!problem || !m_pAnalysisContext)
        return;
    const TAnalysisContext& context = *m_pAnalysisContext;
    if (!MayStoreInTemporaryRegister())
        return;

    TAggregatedTemporaryChessboardRegister& reg = problem->Solving().m_TemporaryRegister;
    if (result == 1) {
        if (!reg.MakeRoomForInsert(false))
            return;
        uint16_t stored = m_shPliesLeft;
        if (context.m_Control.m_bQuickerMateAdditionalMovesUsed)
            stored = static_cast<uint16_t>(stored + 2 * context.m_Heuristics.m_shQuickerMateAdditionalMoves);
        reg.Insert(stored, *this, true);
        return;
    }
    // "No mate" holds only under this node's heuristics: into their sub-register, with the
    // full plies left on the probe's own line and the short probe's plies elsewhere.
    const uint16_t stored = (m_shPliesLeft - plies == context.m_Control.m_shProbeHorizon) ? m_shPliesLeft : plies;
    reg.InsertIntoSubregister(stored, *this, m_nSpecialHeuristics, m_nHeuristicParams);
}

int8_t TChessboard::ProbeMateWhiteNode(uint16_t plies, TMove& move)
{
    TAnalysisContext& context = *m_pAnalysisContext;
    TChessProblem* problem = m_pProblem;
    const bool bRoot = m_shPliesLeft == m_shPliesAtRoot;

    if (!bRoot) {
        TGlobalRegisterContainer* container = g_pGlobalRegisterContainer;
        if ((m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER) && container && !(problem && problem->m_bBlackDefenceRunning) &&
            HasNoCastlingOrEnPassantRights()) {
            const TGlobalRegisterUse reg(container, *this);
            if (reg) {
                const uint16_t value = reg->IsMateByIndex(*this);
                const bool bMate = value != GLOBREG_NO_MATE && value != GLOBREG_UNKNOWN &&
                                   static_cast<int16_t>(value) <= static_cast<int>(m_shPliesLeft);
                return bMate ? 1 : 0;
            }
        }
        const uint8_t answer = LookUpTemporaryRegister(m_shPliesLeft);
        if (answer != TEMPREG_NO_ENTRY && !(m_cPass >= 2 && answer == TEMPREG_NO_MATE_UNDER_HEURISTICS))
            return static_cast<int8_t>(answer);
    }

    // Mate in one first: always at the last ply, and where the kings stand in opposition
    // with the black king on the edge.
    const bool bOpposition = (m_shState & STATE_EDGE_DISTANCE) == 0 &&
                             ((m_cWhiteKingFile == m_cBlackKingFile && std::abs(m_cWhiteKingRank - m_cBlackKingRank) == 2) ||
                              (m_cWhiteKingRank == m_cBlackKingRank && std::abs(m_cWhiteKingFile - m_cBlackKingFile) == 2));
    if ((plies == 1 || bOpposition) && HasWhiteMateInOne())
        return 1;

    // Every figure's moves: a list cut short would let a dropped move go untried. The
    // validation keeps them within MAX_MOVES.
    TMove list[PROBE_LIST_SIZE];
    uint8_t count = GenerateAllWhiteMoves(list);

    if (bRoot) {
        m_nSpecialHeuristics &= ~SH_CAPTUREKNIGHT;
        count = EvaluateProbeCandidates(*this, count, list);
        m_nSpecialHeuristics |= SH_CAPTUREKNIGHT;
        context.m_Control.m_bCaptureKnightMark = 0;
    } else if (plies >= 11 && m_shPliesLeft >= 11) {
        count = EvaluateProbeCandidates(*this, count, list);
    }

    if ((static_cast<int>(m_shPliesLeft) - 5) % 6 == 0 && plies > 5) {
        if (TSearchProgressCallback callback = g_pProgressCallback.load(std::memory_order_relaxed))
            callback(this, nullptr);
        context.m_Control.m_nLastProgressTick = GetTickCount64();
    }

    for (int i = 0; i < count; ++i) {
        if (PollEngineState(*this, list, count, i))
            return 0;
        const uint8_t to = list[i].m_cTo;
        const bool bTookKnight = to < 64 && m_cFields[to] == BLACK_KNIGHT;
        TChessboard* next = CopyToNextSlot();
        if (!next->MakeWhiteMove(list[i]))
            continue;

        if (bTookKnight && next->m_cFigureCounts[COUNT_BLACK_PAWNS] > 0 && RankOf(to) < 6) {
            const int file = FileOf(to), rank = RankOf(to);
            const bool bRetaken = CanPawnRetake(*next, file - 1, rank + 1, to, true) ||
                                  CanPawnRetake(*next, file + 1, rank + 1, to, false);
            if (!bRetaken && (!next->IsFieldAttackedByBlack(file, rank) || next->IsFieldAttackedByWhite(file, rank)) &&
                FindMateDefence(next) == RESULT_MATE) {
                move = list[i];
                StoreProbeResultInRegister(plies, 1);
                return 1;
            }
        }
        if (plies > 1 && next->ProbeMateBlackNode(static_cast<uint16_t>(plies - 1))) {
            move = list[i];
            StoreProbeResultInRegister(plies, 1);
            return 1;
        }
    }
    StoreProbeResultInRegister(plies, -1);
    return 0;
}

bool TChessboard::ProbeMateBlackNode(uint16_t plies)
{
    const bool bInCheck = m_cBlackKingCheck != -1;
    // All of Black's replies: with one left out, refuting the rest would prove no mate.
    TMove list[PROBE_LIST_SIZE];
    uint8_t count = GenerateAllBlackMoves(list);
    const int filtered = FilterDefences<true, false, false>(this, count, list);
    if (filtered < 0)
        return false;
    count = static_cast<uint8_t>(filtered);
    if (count == 0)
        return bInCheck;

    bool bMoveMade = false;
    for (int i = 0; i < count; ++i) {
        if (PollEngineState(*this, list, count, i))
            return false;
        TChessboard* next = CopyToNextSlot();
        const int8_t made = next->MakeBlackMove(list[i], false);
        if (made < 0)
            return false;
        if (made == 0)
            continue;
        bMoveMade = true;

        bool bRefuted = false;
        if (plies > 3) {
            const int longest = std::min(plies - 3, 7);
            for (int j = 1; j <= longest && !bRefuted; j += 2) {
                TChessboard saved;
                saved = *next;
                TMove found{};
                bRefuted = next->ProbeMateWhiteNode(static_cast<uint16_t>(j), found) == 1;
                *next = saved;
            }
        }
        if (bRefuted)
            continue;
        TMove found{};
        if (next->ProbeMateWhiteNode(static_cast<uint16_t>(plies - 1), found) < 1)
            return false;
    }
    return bMoveMade || bInCheck;
}
