// Is every Black reply a mate the registers already know? No search of its own.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "global_register/global_register.h"
#include "problems/chess_problem.h"
#include "temporary_register/temporary_register.h"

namespace {

// Gives a register's use back on every way out, a throwing read included.
class TRegisterHold {
public:
    TRegisterHold(TGlobalRegisterContainer* container, TGlobalRegister* reg) : m_pContainer(container), m_pRegister(reg) {}
    TRegisterHold(const TRegisterHold&) = delete;
    TRegisterHold& operator=(const TRegisterHold&) = delete;
    ~TRegisterHold()
    {
        if (m_pRegister)
            m_pContainer->ReleaseRegister(m_pRegister, false);
    }

private:
    TGlobalRegisterContainer* m_pContainer;
    TGlobalRegister* m_pRegister;
};

int CountMen(const TChessboard& board)
{
    int men = 0;
    for (uint8_t code : board.m_cFields)
        men += code != 0;
    return men;
}


} // namespace

int8_t TChessboard::AreAllBlackRepliesKnownMates()
{
    if (!m_pAnalysisContext || m_shPliesLeft == 0 || m_shPliesLeft >= POSITION_STACK_SLOTS)
        return -1;
    const TAnalysisContext& context = *m_pAnalysisContext;
    const uint16_t plies = static_cast<uint16_t>(m_shPliesLeft - 1);
    TMove replies[MAX_MOVES];
    int count = 0;
    if (m_cBlackKingCheck != -1)
        count = GenerateBlackCheckReplies(replies);
    else
        for (int field = 0; field < 64 && count < MAX_MOVES - 32; ++field)
            if (m_cFields[field] & FIGURE_BLACK)
                count += GenerateBlackFigureMoves(static_cast<uint8_t>(field), replies + count);

    const bool bAskTemporary = m_pProblem && m_shPliesAtRoot > 9 &&
                               (m_shPliesLeft >= 3 ||
                                (context.m_cQuickerMateNesting != 0 && context.m_shQuickerMateAdditionalMoves > 0)) &&
                               (m_cCaptures & 3) != 1 && (m_cCaptures & 3) != 2;
    bool bProven = true, bAnyReply = false;
    for (int i = 0; i < count; ++i) {
        TChessboard* after = CopyToNextSlot();
        TMove move = replies[i];
        const int8_t made = after->MakeBlackMove(move, false);
        if (made == 0)
            continue;
        bAnyReply = true;
        if (made < 0)
            return 0;
        // The registers key positions by their fields: castling and en-passant rights the fields
        // do not show keep a position out of both.
        const bool bDescribed = after->HasNoCastlingOrEnPassantRights();
        if (bAskTemporary && bDescribed) {
            const uint8_t answer = after->LookUpTemporaryRegisterUnguarded(plies);
            if (answer >= 1 && answer <= 127)
                continue;
            if (answer != 0xFD && answer != TEMPREG_NO_ENTRY)
                return 0;
        }
        TGlobalRegisterContainer* container = g_pGlobalRegisterContainer;
        TGlobalRegister* reg = nullptr;
        if (container && (after->m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER))
            reg = container->GetRegisterForSearch(*after);
        else if (container && CountMen(*after) <= 6 && context.m_bInFilterDefences && context.m_pFilterDefencesBoard &&
                 context.m_pFilterDefencesBoard->m_shPliesLeft >= 16)
            reg = container->GetRegister(*after);
        else {
            bProven = false;
            continue;
        }
        TRegisterHold hold(container, reg);
        if (!reg || !bDescribed) {
            bProven = false;
            continue;
        }
        const uint16_t value = reg->IsMateByIndex(*after);
        if (value == GLOBREG_NO_MATE || (value != GLOBREG_UNKNOWN && value > plies))
            return 0;
        if (value == GLOBREG_UNKNOWN)
            bProven = false;
    }
    if (bAnyReply)
        return bProven ? 1 : -1;
    return m_cBlackKingCheck != -1 ? 1 : 0;
}
