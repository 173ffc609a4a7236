// The root quick-mate probe of the second scoring loop: at the root of a SH_CAPTUREKNIGHT solve
// with a lone White figure, short mates are looked for before the moves are scored, unless the
// global register answers the position cheaply.
#include "board/analysis_context.h"
#include "board/special_heuristic_bits.h"
#include "candidates/second_loop_features.h"
#include "global_register/global_register.h"
#include "packing/random_access_lzw_buffer.h"
#include "platform/program_options.h"
#include "platform/relaxed.h"
#include "platform/user_folders.h"
#include "problems/chess_problem.h"
#include "temporary_register/solution_tree.h"
#include "temporary_register/temporary_register.h"

#include <string>

namespace {

bool IsProbeWanted(const TChessboard& b)
{
    const TAnalysisContext* context = b.m_pAnalysisContext;
    const uint8_t* n = b.m_cFigureCounts;
    return context && (b.m_nSpecialHeuristics & SH_CAPTUREKNIGHT) && n[COUNT_BLACK_KNIGHTS] != 0 &&
           context->m_Heuristics.m_bCaptureKnightProbe == 0 && n[COUNT_BLACK_PAWNS] == 0 &&
           n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] == 1 &&
           b.m_shPliesLeft == b.m_shPliesAtRoot && !context->m_Control.m_bSkipRootGlobalRegisterProbe;
}

// Only data already loaded, plain and in memory count here. True: node flag 0x800 is set and
// the probe is not needed.
bool IsCoveredByLoadedRegister(TChessboard& b)
{
    const uint16_t plies = b.m_shPliesLeft;
    TGlobalRegisterContainer* container = g_pGlobalRegisterContainer;
    if (plies < 3 || (plies < 5 && b.m_cFigureCounts[COUNT_WHITE_QUEENS] == 0) || !container)
        return false;
    const bool bHit = container->IsRegisterInMemory(b.GetMaterialSignature());
    if (bHit)
        b.m_shNodeFlags |= NODE_FLAG_GLOBAL_REGISTER;
    return bHit;
}

// The register of the position's material, loaded when needed. Data read from the disk on
// demand answers too slowly for short solves.
bool IsCoveredByRegister(TChessboard& b)
{
    TGlobalRegisterContainer* container = g_pGlobalRegisterContainer;
    TGlobalRegister* reg = container ? container->GetRegisterForSearch(b) : nullptr;
    if (!reg)
        return IsCoveredByLoadedRegister(b);
    const CRandomAccessPackedBufferBase* buffer = reg->GetPackedBuffer();
    const bool bOnDemand = reg->IsReadFromDisk() || (buffer && buffer->IsReadFromFile());
    if (bOnDemand && b.m_shPliesLeft < 13) {
        container->ReleaseRegister(reg, false);
        return false;
    }
    b.m_shNodeFlags |= NODE_FLAG_GLOBAL_REGISTER;
    container->ReleaseRegister(reg);
    return true;
}

bool IsCoveredByGlobalRegister(TChessboard& b)
{
    const uint8_t* n = b.m_cFigureCounts;
    int men = 0;
    for (int i = 0; i < 10; ++i)
        men += n[i];
    if (b.m_shPliesLeft < 11 || g_ProgramOptions.MaxMemRatioForPrecalculatedData == 0)
        return IsCoveredByLoadedRegister(b);
    if (men <= 5 || (b.m_nSpecialHeuristics & SH_SINGLEQUEENMATE) || b.IsSingleQueenMatePosition(false) ||
        b.IsSingleQueenMatePosition(true))
        return IsCoveredByRegister(b);
    return IsCoveredByLoadedRegister(b);
}

// The probe's search at a White node; a mate in one it answers without a move gets its move
// from the mating scan. A mate the temporary register answered keeps a pass move.
bool ProbeMateWithMove(TChessboard& b, uint16_t plies, TMove& move)
{
    move = TMove{0, 0, 0, 0};
    if (b.ProbeMateWhiteNode(plies, move) <= 0)
        return false;
    if (IsPassMove(move) && plies == 1 && FindMatingMove(&b))
        move = b.m_pAnalysisContext->m_Analysis.m_MatingMove;
    return true;
}

// One line of the mate below the node: the White move, Black's first legal reply, White's next
// mating move as the probe finds it, and so on; a mate the temporary register answered ends
// the line with its marker.
void AddMatingLine(TChessboard& b, const TMove& first, uint16_t plies, TSolutionTreeNode& node)
{
    TSolutionTreeNode& white = node.AddChild(first.m_cFrom, first.m_cTo);
    if (plies < 3)
        return;
    TChessboard* after = b.CopyToNextSlot();
    TMove move = first;
    if (!after->MakeWhiteMove(move))
        return;
    TMove replies[MAX_MOVES];
    uint8_t count = 0;
    if (after->m_cBlackKingCheck != -1) {
        count = after->GenerateBlackCheckReplies(replies);
    } else {
        for (uint8_t s = 0; s < 64 && count <= MAX_MOVES - 28; ++s)
            if (after->m_cFields[s] & FIGURE_BLACK)
                count = static_cast<uint8_t>(count + after->GenerateBlackFigureMoves(s, replies + count));
    }
    for (uint8_t i = 0; i < count; ++i) {
        TChessboard* answered = after->CopyToNextSlot();
        TMove reply = replies[i];
        if (answered->MakeBlackMove<false>(reply) <= 0)
            continue;
        TSolutionTreeNode& black = white.AddChild(reply.m_cFrom, reply.m_cTo);
        TMove next;
        if (ProbeMateWithMove(*answered, static_cast<uint16_t>(plies - 2), next)) {
            if (!IsPassMove(next))
                AddMatingLine(*answered, next, static_cast<uint16_t>(plies - 2), black);
            else
                black.AddChild(TSolutionTreeNode::SOLUTION_TREE_MARKER, TSolutionTreeNode::SOLUTION_TREE_MARKER);
        }
        return;
    }
}

std::string QuickProbeLogPath(const TChessProblem& problem)
{
    return GetUserDataFolder() + "/P" + std::to_string(problem.GetNumber()) + ".log";
}

// Between two depths the heuristic sub-registers of the probe are emptied.
void CleanUpAfterMiss(TChessboard& b)
{
    TChessProblem* problem = b.m_pProblem;
    if (!problem)
        return;
    TAggregatedTemporaryChessboardRegister& reg = problem->Solving().m_TemporaryRegister;
    reg.Clear(255, false);
    const TChessboard* start = problem->GetStartChessboard();
    reg.SetBucketCount(start && start->m_shPliesAtRoot < 15 ? 0x4000 : 0x80000);
}

} // namespace

void ProbeRootQuickMate(TChessboard& b, TSecondLoopFeatures& f)
{
    f.m_bQuickProbeHit = false;
    if (!IsProbeWanted(b) || IsCoveredByGlobalRegister(b))
        return;
    TAnalysisContext& context = *b.m_pAnalysisContext;
    const uint16_t plies = b.m_shPliesLeft;
    // The probe's own move loops would leave their lists in the progress entries of this ply.
    TMove* const savedList = RelaxedLoad(context.m_Pass.m_pPlyMoveList[plies]);
    const uint8_t savedCount = RelaxedLoad(context.m_Pass.m_cPlyMoveCount[plies]);

    b.m_shNodeFlags &= ~NODE_FLAG_GLOBAL_REGISTER;
    context.m_Control.m_bEvaluationKeyMark = 1;
    b.m_nHeuristicParams = b.ComputeHeuristicParams();
    TSolutionTreeNode tree;
    for (uint16_t u = 1; u <= plies / 2; u = static_cast<uint16_t>(u + 2)) {
        context.m_Control.m_shProbeHorizon = static_cast<uint16_t>(plies - u);
        RelaxedStore(context.m_Control.m_shQuickProbePlies, u);
        TMove move;
        f.m_bQuickProbeHit = ProbeMateWithMove(b, u, move);
        if (f.m_bQuickProbeHit) {
            f.m_QuickProbeMove = move;
            if (!IsPassMove(move))
                AddMatingLine(b, move, u, tree);
            else
                tree.AddChild(TSolutionTreeNode::SOLUTION_TREE_MARKER, TSolutionTreeNode::SOLUTION_TREE_MARKER);
            // A log that cannot be written changes nothing of the probe's result.
            if (b.m_pProblem)
                tree.AppendToFile(QuickProbeLogPath(*b.m_pProblem));
            RelaxedStore(context.m_Control.m_shQuickProbePlies, uint16_t{0});
            break;
        }
        CleanUpAfterMiss(b);
        RelaxedStore(context.m_Control.m_shQuickProbePlies, uint16_t{0});
    }
    context.m_Control.m_bEvaluationKeyMark = 0;
    b.m_nHeuristicParams = b.ComputeHeuristicParams();
    RelaxedStore(context.m_Pass.m_pPlyMoveList[plies], savedList);
    RelaxedStore(context.m_Pass.m_cPlyMoveCount[plies], savedCount);
}
