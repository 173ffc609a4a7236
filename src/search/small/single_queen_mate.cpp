// The single-queen mate field search: every figure but the white queen and the black king is
// taken to be tied to its task; White plays queen moves (without a queen, the moves that lead to
// one) towards the mating field under search, Black's replies are judged by the other half.
#include "board/search_results.h"
#include "board/special_heuristic_bits.h"
#include "global_register/global_register.h"
#include "global_register/global_register_use.h"
#include "platform/relaxed.h"
#include "platform/threads.h"
#include "problems/chess_problem.h"
#include "search/engine_control.h"
#include "search/node/find_mate.h"
#include "search/node/search_internal.h"

#include <chrono>
#include <thread>

namespace {

// Back to fields to be determined, so that other lines find their own. The callers set the
// index and the board's key before each call; only a mate, taken as it stands, gets its key here.
void ResetFields(TAnalysisContext& c)
{
    for (uint8_t& field : c.m_Control.m_cSingleQueenMateFields)
        field = NO_FIELD;
    c.m_Heuristics.m_cSingleQueenMateFieldIndex = 0;
    c.m_Heuristics.m_bSingleQueenMateOneRound = 1;
}

template <bool bRoot>
int8_t SearchField(TChessboard& b, uint8_t fieldIndex)
{
    TAnalysisContext& c = *b.m_pAnalysisContext;
    TChessProblem& P = *b.m_pProblem;
    const uint16_t p = b.m_shPliesLeft;

    // 1. The global register.
    if ((b.m_shNodeFlags & 0x800) && !P.m_bBlackDefenceRunning && b.HasNoCastlingOrEnPassantRights() && g_pGlobalRegisterContainer) {
        const TGlobalRegisterUse reg(g_pGlobalRegisterContainer, b);
        if (reg) {
            const uint16_t v = reg->IsMateByIndex(b);
            if (v == 0)
                return RESULT_NO_MATE;
            if (v != 0xFFFF) {
                if (v <= p)
                    return RESULT_MATE;
                const uint16_t allowance = c.m_Heuristics.m_shQuickerMateAdditionalMoves;
                if (c.m_Heuristics.m_cQuickerMateNesting != 0 && allowance != 0 && v <= p + 2 * allowance) {
                    c.m_Control.m_bQuickerMateAdditionalMovesUsed = 1;
                    return RESULT_MATE;
                }
                return RESULT_NO_MATE;
            }
        }
    }
    // 2. Fields still to be determined.
    if (c.m_Heuristics.m_bSingleQueenMateOneRound != 0) {
        if (b.m_pPrevious && b.m_LastMove.m_cTo < 64 && b.m_cFields[b.m_LastMove.m_cTo] > BLACK_PAWN)
            return RESULT_NO_MATE;
        if (b.AreAllBlackPawnsBlocked()) {
            const uint32_t packed = b.PackFirstFieldsPassingTest();
            for (int j = 0; j < 4; ++j)
                c.m_Control.m_cSingleQueenMateFields[j] = static_cast<uint8_t>(packed >> (8 * j));
            if (c.m_Control.m_cSingleQueenMateFields[0] == NO_FIELD) {
                ResetFields(c);
                return RESULT_NO_MATE;
            }
            c.m_Heuristics.m_bSingleQueenMateOneRound = 0;
            bool bDoubtful = false;
            for (uint8_t j = 0; j < 4 && c.m_Control.m_cSingleQueenMateFields[j] != NO_FIELD; ++j) {
                c.m_Heuristics.m_cSingleQueenMateFieldIndex = j;
                b.m_nHeuristicParams = b.ComputeHeuristicParams();
                const int8_t r = SearchField<bRoot>(b, fieldIndex);
                if (r == RESULT_MATE) {
                    ResetFields(c);
                    b.m_nHeuristicParams = b.ComputeHeuristicParams();
                    return RESULT_MATE;
                }
                bDoubtful |= r < 0;
            }
            ResetFields(c);
            return bDoubtful ? RESULT_DOUBTFUL : RESULT_NO_MATE;
        }
    }
    // 3. The temporary register.
    if (b.m_shPliesAtRoot != p && b.MayUseTemporaryRegister()) {
        // As a signed byte: no entry (254) and a mate under the key's heuristics (253) search on.
        const int8_t r = static_cast<int8_t>(b.LookUpTemporaryRegisterUnguarded(p));
        if (r >= -1)
            return r;
    }
    // 4. The last ply.
    if (p == 1) {
        AddNodeToCount(c, P);
        P.Solving().m_nNodeCount2.fetch_add(1, std::memory_order_relaxed);
        return b.HasWhiteMateInOne() ? RESULT_MATE : RESULT_NO_MATE;
    }
    // 5. Without White queens or pawns the mate is doubtful.
    const uint8_t* n = b.m_cFigureCounts;
    if (n[COUNT_WHITE_QUEENS] == 0 && n[COUNT_WHITE_PAWNS] == 0)
        return RESULT_DOUBTFUL;
    // 6. Progress, every 16 plies.
    if (p % 16 == 9) {
        if (TSearchProgressCallback callback = g_pProgressCallback.load(std::memory_order_relaxed)) {
            callback(&b, nullptr);
            c.m_Control.m_nLastProgressTick = GetTickCount64();
        }
    }
    // 7. The moves, ordered towards the field.
    TMove list[MAX_MOVES];
    TPlyListScope listScope(c, p, list);
    int count = 0;
    if (n[COUNT_WHITE_QUEENS] != 0 && b.m_cWhiteQueen < 64)
        count = b.GenerateWhiteFigureMoves(b.m_cWhiteQueen, list);
    else if (b.m_cWhiteKingCheck == -1)
        count = b.GenerateAllWhiteMoves(list);
    else
        count = b.GenerateWhiteCheckReplies(list);
    const uint8_t field = c.m_Control.m_cSingleQueenMateFields[c.m_Heuristics.m_cSingleQueenMateFieldIndex & 3];
    if (b.OrderWhiteMovesForSingleQueenMate(static_cast<uint8_t>(count), list, field))
        return RESULT_MATE;
    RelaxedStore(c.m_Pass.m_cPlyMoveCount[p], static_cast<uint8_t>(count));
    RelaxedStore(c.m_Pass.m_pPlyMoveList[p], static_cast<TMove*>(list));

    // 8. The moves in turn.
    const bool bAtRoot = bRoot && p == b.m_shPliesAtRoot;
    const int threads = c.m_Control.m_cThreadsPerLevel != 0 ? c.m_Control.m_cThreadsPerLevel : 1;
    bool bDoubtful = false;
    for (int j = 0; j < count; ++j) {
        if (bRoot && j % threads != c.m_Pass.m_shThreadNumber % threads)
            continue;
        if (PollEngineState(&b, list, count, j, true, true) != POLL_GO_ON)
            return RESULT_NO_MATE;
        TChessboard* copy = b.CopyToNextSlot();
        TMove made = list[j];
        if (!copy->MakeWhiteMove(made))
            continue;
        c.m_Pass.StartPlyMove(p, static_cast<uint8_t>(j));
        const int8_t v = copy->TestSingleQueenMateFields(fieldIndex);
        if (v == RESULT_MATE) {
            if (b.MayStoreInTemporaryRegister()) {
                const uint16_t q = static_cast<uint16_t>(p + (c.m_Control.m_bQuickerMateAdditionalMovesUsed ? 2 * c.m_Heuristics.m_shQuickerMateAdditionalMoves : 0));
                StoreSearchResult(b, q, TStoreKind::Mate);
            }
            if (!bAtRoot)
                return RESULT_MATE;
            c.m_vUniqueMoves.PushUnique(list[j]);
            if (P.m_cSolutionMode & 1)
                return RESULT_MATE;
        } else if (v < 0) {
            bDoubtful = true;
        }
    }
    // 9. The end of the list.
    if (bAtRoot)
        return !c.m_vUniqueMoves.empty() ? RESULT_MATE : bDoubtful ? RESULT_DOUBTFUL : RESULT_NO_MATE;
    if constexpr (bRoot) {
        return bDoubtful ? RESULT_DOUBTFUL : RESULT_NO_MATE;
    } else {
        if (bDoubtful) {
            if ((b.m_nSpecialHeuristics != 0 || !P.m_bSafeMode) && b.MayStoreInTemporaryRegister())
                P.Solving().m_TemporaryRegister.InsertIntoSubregister(p, b, b.m_nSpecialHeuristics, b.m_nHeuristicParams);
            return RESULT_DOUBTFUL;
        }
        if (b.MayStoreInTemporaryRegister())
            StoreSearchResult(b, p, TStoreKind::NoMate);
        return RESULT_NO_MATE;
    }
}

} // namespace

int8_t TChessboard::SearchSingleQueenMateField(uint8_t fieldIndex)
{
    return SearchField<true>(*this, fieldIndex);
}

int8_t TChessboard::SearchSingleQueenMateFieldInner(uint8_t fieldIndex)
{
    return SearchField<false>(*this, fieldIndex);
}
