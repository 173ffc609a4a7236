// The survey of the data files: every standard type of 3 to 7 men, the missing ones listed,
// those with data optionally verified one after another in batch mode.
#include "board/chessboard.h"
#include "board/startup_tables.h"
#include "global_register/global_register.h"
#include "global_register/precalc_tools.h"
#include "global_register/precalc_tools_internal.h"
#include "problems/chess_problem.h"
#include "problems/engine_state.h"
#include "platform/window_services.h"

#include <cstring>
#include <memory>
#include <vector>

using namespace precalc_tools;

namespace {

// The type's representative: kings on f8 and h8, the men on a2 .. e2 in name order.
std::unique_ptr<TChessboard> RepresentativeBoard(const TChessboard& shown, const std::string& type)
{
    // The new board starts as a copy of the shown one, and its men are then replaced; only the
    // settings that the lines below leave alone come through from shown.
    auto board = std::make_unique<TChessboard>(false);
    *board = shown;
    // The copy must not keep the shown board's context, predecessor or last move: the
    // representative stands for a position on its own, not for a node of a search.
    board->m_pAnalysisContext = nullptr;
    board->m_pPrevious = nullptr;
    board->m_LastMove = TMove{};
    std::memset(board->m_cFields, 0, 64);
    board->m_cFields[61] = WHITE_KING;
    board->m_cFields[63] = BLACK_KING;
    // Square 8 is a2, so type "Qr" puts the white queen on a2 and the black rook on b2. Five
    // letters are the most a name of 7 men has, the kings being left out of names.
    for (size_t i = 0; i < type.size() && i < 5; ++i)
        board->m_cFields[8 + i] = g_FigureCodeOfLetter[static_cast<uint8_t>(type[i])];
    // The squares were written directly, so everything the board derives from them has to be
    // recounted before a register is looked up by it.
    board->TryRecountAndValidate(false);
    return board;
}

// The name comes from the fixed fields when the board's register key has some, else from the
// material. The survey compares it with the m_sPosType of each register it finds.
std::string StartTypeOf(const TChessboard& board)
{
    TFieldSet fixed, second;
    board.GetRegisterKey(fixed, second);
    return fixed.m_cCount ? board.GetCustomPositionType(fixed, false) : board.GetPositionType();
}

// Verifies one type in batch mode; false when the user stopped it.
bool VerifyType(TChessboard& shown, const TChessboard& representative, const std::string& type)
{
    {
        // The assignment below replaces the whole board, and the representative has a null
        // context. The shown board's own context and problem are therefore kept aside and put
        // back.
        TAnalysisContext* context = shown.m_pAnalysisContext;
        TChessProblem* problem = shown.m_pProblem;
        shown = representative;
        shown.m_pAnalysisContext = context;
        shown.m_pProblem = problem;
    }
    g_bPrecalcSurveyRunning = true;
    WriteLog("Starting verification of precalculated data for position type " + type);
    TChessProblem* problem = shown.m_pProblem;
    MarkProblemSolving(true);
    // The engine state is set to run before each type, because a SCHEDULER_STOP read after the
    // verification is taken as the user's stop.
    if (problem)
        WriteEngineState(problem, SCHEDULER_RUN, -1);
    TGlobalRegisterContainer* container = g_pGlobalRegisterContainer;
    container->HoldPositionType(type, true);
    VerifyPrecalculatedData(shown, false);
    // The return value of the verification is 0 however the run ended, so the outcome is read from
    // the fault counter here and from the engine state below.
    const uint64_t faults = g_nVerificationFaults.load();
    container->HoldPositionType(type, false);
    // Batch mode stays on until a verification command clears it.
    MarkProblemSolving(false);
    const bool bStopped = problem && TEngineStateView::Read(*problem).m_cState == SCHEDULER_STOP;
    const std::string suffix = bStopped ? " but stopped by user." : "";
    if (faults)
        WriteLog("Verification of precalculated data for position type " + type + " complete: " + std::to_string(faults) +
                 " failure(s) detected" + suffix);
    else
        WriteLog("Verification of precalculated data for position type " + type + " complete - all OK" + suffix);
    if (bStopped)
        return false;
    // The container is told to unload between two types; a stopped run returns before this.
    container->Unload(false);
    return true;
}

} // namespace

void SurveyPrecalculatedData(TChessboard& shown, bool bVerify, const TChessboard* pStartBoard)
{
    TGlobalRegisterContainer* container = g_pGlobalRegisterContainer;
    if (!container)
        return;
    // Without a start board, verification is on from the first type. With one, it stays off until
    // the walk meets the start type and is on for every later type that has data.
    bool bVerifying = bVerify && !pStartBoard;
    const std::string startType = pStartBoard ? StartTypeOf(*pStartBoard) : std::string();
    for (int men = 3; men <= 7; ++men) {
        for (bool bPawns : {false, true}) {
            const int n = men - 2;
            char text[8] = {};
            // The walk begins with the first name in letter order, all queens: "QQQ" for 5 men.
            // The zeroed rest of the buffer ends the text.
            std::memset(text, 'Q', static_cast<size_t>(n));
            std::vector<std::string> missing;
            for (bool bMore = true; bMore; bMore = NextPositionTypeString(n, text, bPawns)) {
                const std::string type(text, static_cast<size_t>(n));
                // The walk with pawn letters also passes names without any pawn. Those were
                // handled by the pass before, so they are skipped to keep them from being listed
                // or verified twice.
                if (bPawns && type.find_first_of("Pp") == std::string::npos)
                    continue;
                auto representative = RepresentativeBoard(shown, type);
                TGlobalRegister* reg = container->GetRegisterByMaterialDeferred(*representative);
                if (reg) {
                    // The register's name has to be compared before the register is released and
                    // deleted just below; after that only the local type string is used.
                    if (bVerify && !bVerifying && reg->m_sPosType == startType)
                        bVerifying = true;
                    container->ReleaseRegister(reg);
                    container->DeleteRegister(reg, false);
                    // A stop by the user ends the whole survey, so the missing types collected so
                    // far in this group are not shown.
                    if (bVerifying && !VerifyType(shown, *representative, type))
                        return;
                } else if (!IsPositionTypeWithoutData(type)) {
                    missing.push_back(type);
                }
            }
            // A group with nothing missing passes without a box or a question, and the walk goes
            // straight on to the next one.
            if (missing.empty())
                continue;
            std::string list;
            for (const std::string& type : missing)
                list += (list.empty() ? "" : "; ") + type;
            std::string box = ByLanguage(L"Lista brakujących danych dla pozycji ", L"List of missing precalculated data for positions with ",
                                         L"Список відсутніх попередньо розрахованих даних для посад с ") +
                              std::to_string(men) + ByLanguage(L"-bierkowych ", L" pieces ", L" шахових фігур(и) ") +
                              (bPawns ? ByLanguage(L"z pionkami", L"with pawns", L"з пішаками")
                                      : ByLanguage(L"bez pionków", L"without pawns", L"без пішаків")) +
                              ":\n" + list;
            // The group of 7 men with pawns is the last, so its box only informs and does not ask
            // whether to go on.
            const bool bLast = men == 7 && bPawns;
            if (bLast) {
                ShowBox(box, InformationCaption(), MESSAGE_BOX_OK);
                return;
            }
            box += ByLanguage(L"\n\nCzy szukać brakujących danych prekalkulowanych dla większej ilości bierek?",
                              L"\n\nShould program look for missing precalculated data for positions with more pieces?",
                              L"\n\nЧи потрібно програмі шукати відсутні попередньо розраховані дані для позицій з більшою кількістю частин?");
            // Any answer but yes ends the survey. Without a window ShowBox answers
            // MESSAGE_BOX_ANSWER_OK, so the survey then ends at the first group that has something
            // missing.
            if (ShowBox(box, InformationCaption(), MESSAGE_BOX_YES_NO) != MESSAGE_BOX_ANSWER_YES)
                return;
        }
    }
}
