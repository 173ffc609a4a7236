// White's candidates by the kind and flavour the analysis context holds: the quick lists for
// the reply filters, which ask only whether any is left, and the full lists for the searches
// that have no kind of their own.
#include "board/analysis_context.h"
#include "board/chessboard.h"

namespace {

// The VerifyHeuristics 1 lists serve the runs beside other heuristics and the custom set-ups;
// the preliminary edge pass has no say.
bool UsesFirstFlavour(const TAnalysisContext& c) { return c.m_Heuristics.m_cFFMWithOtherHeuristics == 1 || c.m_Heuristics.m_bFFMCustom; }

} // namespace

uint8_t TChessboard::BuildWhiteCandidatesForKind(TMove* list, bool bAddForcingMoves)
{
    const TAnalysisContext& c = *m_pAnalysisContext;
    const bool bFirstFlavour = UsesFirstFlavour(c);
    const uint8_t kind = c.m_Control.m_cFindForcedMateKind;
    if (kind > 9)
        return 0;
    if (kind == 0) {
        uint8_t n = GenerateAllWhiteMoves(list);
        if (n != 0)
            n = RemoveIllegalWhiteMoves(list, n);
        if (n != 0)
            return n;
        return m_cFigureCounts[COUNT_WHITE_QUEENS] >= 2 ? AppendFirstNonCheckingCaptureOfQueenOrChecker(0, list) : 0;
    }
    auto quick = [&]<uint8_t nFlavour>() -> uint8_t {
        switch (kind) {
        case 1: return BuildFirstCandidateGroupFFM<1, nFlavour>(*this, list, bAddForcingMoves);
        case 2: return BuildFirstCandidateGroupFFM<2, nFlavour>(*this, list, bAddForcingMoves);
        case 3: return BuildFirstCandidateGroupFFM<3, nFlavour>(*this, list);
        case 4: return BuildFirstCandidateGroupFFM<4, nFlavour>(*this, list);
        case 5: return BuildFirstCandidateGroupFFM<5, nFlavour>(*this, list);
        case 6: return BuildFirstCandidateGroupFFM<6, nFlavour>(*this, list);
        case 7: return BuildFirstCandidateGroupFFM<7, nFlavour>(*this, list);
        case 8: return BuildFirstCandidateGroupFFM<8, nFlavour>(*this, list);
        default: return BuildFirstCandidateGroupFFM<9, nFlavour>(*this, list);
        }
    };
    return bFirstFlavour ? quick.template operator()<1>() : quick.template operator()<0>();
}

uint8_t TChessboard::BuildCandidateMoveListForKind(TMove* list, bool bAddForcingMoves)
{
    const TAnalysisContext& c = *m_pAnalysisContext;
    const uint8_t kind = c.m_Control.m_cFindForcedMateKind;
    if (kind > 9)
        return 0;
    return UsesFirstFlavour(c) ? DispatchCandidateMoveListFFM<1>(*this, kind, list, bAddForcingMoves)
                               : DispatchCandidateMoveListFFM<0>(*this, kind, list, bAddForcingMoves);
}
