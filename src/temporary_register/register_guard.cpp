// The register guard: the temporary register is keyed by the 64 fields alone, so a position
// whose en-passant or castling possibilities the fields do not show stays out of it, and only a
// search deep enough to need it looks up or stores. The searches ask the register through the
// look-ups here.
#include "board/analysis_context.h"
#include "platform/relaxed.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "problems/chess_problem.h"
#include "problems/engine_state.h"
#include "temporary_register/temporary_register.h"

namespace {

const TChessboard* RootFor(const TChessboard& board)
{
    if (const TChessboard* root = board.m_pAnalysisContext ? board.m_pAnalysisContext->m_Pass.m_pRootBoard : nullptr)
        return root;
    const TChessboard* b = &board;
    while (b->m_pPrevious)
        b = b->m_pPrevious;
    return b;
}

// No move along the chain of previous boards went to the field.
bool IsFieldUntouched(const TChessboard& board, uint8_t field)
{
    for (const TChessboard* b = &board; b->m_pPrevious; b = b->m_pPrevious)
        if (b->m_LastMove.m_cTo == field)
            return false;
    return true;
}

// The fields show king and rooks on their castling fields: do the rights of the line match?
bool CastlingMatchesFields(const TChessboard& board, bool bBlack)
{
    const uint8_t king = bBlack ? BLACK_KING : WHITE_KING, rook = bBlack ? BLACK_ROOK : WHITE_ROOK;
    const uint8_t base = bBlack ? A8 : A1;
    if (board.m_cFields[base + 4] != king)
        return true;
    const int expected = (board.m_cFields[base] == rook ? 2 : 0) + (board.m_cFields[base + 7] == rook ? 1 : 0);
    return expected == 0 || (bBlack ? board.GetBlackCastlingRights() : board.GetWhiteCastlingRights()) == expected;
}

bool IsOneColourModeStorable(const TChessboard& board)
{
    const uint8_t mode = board.m_cCaptures & CAPTURES_ONE_COLOUR_MODE;
    return mode == 0 || mode == 3;
}

} // namespace

static uint8_t LineCastlingRights(const TChessboard& board, bool bBlack)
{
    const uint8_t king = bBlack ? BLACK_KING : WHITE_KING, rook = bBlack ? BLACK_ROOK : WHITE_ROOK;
    const uint8_t base = bBlack ? A8 : A1;
    const TChessboard& root = *RootFor(board);
    if (board.m_cFields[base + 4] != king || root.m_cFields[base + 4] != king ||
        !IsFieldUntouched(board, static_cast<uint8_t>(base + 4)))
        return 0;
    uint8_t value = 0;
    if (board.m_cFields[base] == rook && root.m_cFields[base] == rook && IsFieldUntouched(board, base))
        value += 2;
    if (board.m_cFields[base + 7] == rook && root.m_cFields[base + 7] == rook && IsFieldUntouched(board, static_cast<uint8_t>(base + 7)))
        value += 1;
    return value;
}

uint8_t TChessboard::GetWhiteCastlingRights() const { return LineCastlingRights(*this, false); }

uint8_t TChessboard::GetBlackCastlingRights() const { return LineCastlingRights(*this, true); }

// A pawn of the side that just moved made its double step beside an enemy pawn that may take it
// en passant (the check, if any, given by that pawn).
bool TChessboard::IsEnPassantCaptureOpen() const
{
    const TChessboard& board = *this;
    const uint8_t from = board.m_LastMove.m_cFrom, to = board.m_LastMove.m_cTo;
    const bool bWhiteToMove = board.IsWhiteToMove();
    // Pawns by their type: a blocked pawn still captures, and the mate-in-one test takes en
    // passant with one.
    auto isMover = [&](uint8_t code) { return bWhiteToMove ? IsBlackPawnFigure(code) : IsWhitePawnFigure(code); };
    auto isTaker = [&](uint8_t code) { return bWhiteToMove ? IsWhitePawnFigure(code) : IsBlackPawnFigure(code); };
    const int first = bWhiteToMove ? 32 : 24;
    const int check = bWhiteToMove ? board.m_cWhiteKingCheck : board.m_cBlackKingCheck;
    if (to < first || to >= first + 8 || from != (bWhiteToMove ? to + 16 : to - 16) || !isMover(board.m_cFields[to]))
        return false;
    if (check != -1 && check != to)
        return false;
    return (FileOf(to) > 0 && isTaker(board.m_cFields[to - 1])) || (FileOf(to) < 7 && isTaker(board.m_cFields[to + 1]));
}

bool TChessboard::IsUnambiguousForRegister() const
{
    if (!m_pPrevious)
        return true;
    return !IsEnPassantCaptureOpen() && CastlingMatchesFields(*this, false) && CastlingMatchesFields(*this, true);
}

bool TChessboard::MayUseTemporaryRegister() const
{
    if (!m_pProblem || m_shPliesAtRoot < 10)
        return false;
    if (m_shPliesLeft < 3) {
        const TAnalysisContext* c = m_pAnalysisContext;
        if (!c || c->m_Heuristics.m_cQuickerMateNesting == 0 || c->m_Heuristics.m_shQuickerMateAdditionalMoves == 0)
            return false;
    }
    return IsUnambiguousForRegister() && IsOneColourModeStorable(*this);
}

bool TChessboard::MayStoreInTemporaryRegister() const
{
    if (!m_pProblem || !m_pAnalysisContext || m_shPliesAtRoot < 10 || m_shPliesLeft < 3)
        return false;
    const TAnalysisContext& c = *m_pAnalysisContext;
    // The engine word: state in the low byte, target thread (-1 all) in the high half.
    const uint64_t word = m_pProblem->Solving().m_nSchedulerStateAndThread.load(std::memory_order_relaxed);
    const uint8_t state = static_cast<uint8_t>(word & 0xFF);
    const int32_t thread = static_cast<int32_t>(static_cast<uint32_t>(word >> 32));
    // The skip and stop states.
    if (state >= SCHEDULER_SWITCH && (thread == -1 || thread == c.m_Pass.m_shThreadNumber))
        return false;
    if (RelaxedLoad(c.m_Control.m_cThreadControl) > 1 || RelaxedLoad(c.m_Control.m_cSchedulerStopCount) != 0)
        return false;
    return IsUnambiguousForRegister() && IsOneColourModeStorable(*this);
}

void TChessboard::InsertIntoTemporaryRegister(uint16_t plies, bool bMate) const
{
    TAggregatedTemporaryChessboardRegister& reg = m_pProblem->Solving().m_TemporaryRegister;
    // The capacity holds the items under heuristics too: they share the register's memory.
    if (!reg.MakeRoomForInsert(false))
        return;
    reg.Insert(plies, *this, bMate);
}

int8_t TChessboard::LookUpProbeResult(uint16_t plies) const
{
    if (!MayUseTemporaryRegister())
        return -1;
    uint16_t mate = 0, noMate = 0;
    if (!m_pProblem->Solving().m_TemporaryRegister.FindMainTableItem(*this, mate, noMate))
        return -1;
    if (mate >= 1 && mate <= plies)
        return 1;
    if (noMate != 0 && noMate >= plies)
        return 0;
    return -1;
}

void TChessboard::StoreProbeResult(uint16_t plies, bool bMate) const
{
    if (MayStoreInTemporaryRegister())
        InsertIntoTemporaryRegister(plies, bMate);
}

uint8_t TChessboard::LookUpTemporaryRegister(uint16_t plies) const
{
    if (!MayUseTemporaryRegister())
        return TEMPREG_NO_ENTRY;
    return LookUpTemporaryRegisterUnguarded(plies);
}

// LookUpTemporaryRegisterUnguarded is in temporary_register.cpp, beside the look-up it does.
