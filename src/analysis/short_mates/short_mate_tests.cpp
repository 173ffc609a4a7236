// The short mate and threat tests: mate in two and three, mates after every Black reply, mate
// threats after a Black pass, and the temporary-register rules they share. Every move is made on
// the position stack of the board's analysis context; the board asked about is never changed and
// nothing is allocated (the register's own insert aside).
#include "board/analysis_context.h"
#include "platform/relaxed.h"
#include "board/chessboard.h"
#include "board/field_words.h"
#include "board/geometry.h"
#include "board/legal_replies.h"
#include "problems/chess_problem.h"
#include "problems/engine_state.h"
#include "temporary_register/temporary_register.h"

#include <algorithm>
#include <bit>
#include <cassert>

namespace {

// Room for every pseudo-legal move of a position and one figure's moves beyond.
constexpr int LIST_SIZE = MAX_MOVES + 32;


// Stored depths of the register items, in plies.
constexpr uint16_t MATE_IN_TWO_PLIES = 3;
constexpr uint16_t MATE_IN_THREE_PLIES = 5;

// The kinds of the one mate search behind the three mate tests.
constexpr int MATE_IN_TWO = 0;           // White's moves figure by figure
constexpr int MATE_IN_TWO_ALL_MOVES = 1; // one list of all White moves; stores only a mate
constexpr int MATE_IN_THREE = 2;         // a reply may also be met by a check with at most two answers

bool WasFieldMovedToInLine(const TChessboard& board, uint8_t field)
{
    // The first board of the line (no previous board) was reached before the search.
    for (const TChessboard* b = &board; b->m_pPrevious; b = b->m_pPrevious)
        if (b->m_LastMove.m_cTo == field)
            return true;
    return false;
}

// The castling rights of one side: as the fields imply them, and as the line gives them.
bool DoCastlingRightsMatch(const TChessboard& board, uint8_t king, uint8_t rook, uint8_t kingField, uint8_t aField,
                           uint8_t hField)
{
    const uint8_t* f = board.m_cFields;
    if (f[kingField] != king || (f[aField] != rook && f[hField] != rook))
        return true;
    const int implied = (f[aField] == rook ? 2 : 0) + (f[hField] == rook ? 1 : 0);
    int given = 0;
    const TChessboard* owner = board.m_pAnalysisContext ? board.m_pAnalysisContext->m_Pass.m_pOwnerBoard : nullptr;
    if (owner && owner->m_cFields[kingField] == king && !WasFieldMovedToInLine(board, kingField)) {
        if (f[aField] == rook && owner->m_cFields[aField] == rook && !WasFieldMovedToInLine(board, aField))
            given += 2;
        if (f[hField] == rook && owner->m_cFields[hField] == rook && !WasFieldMovedToInLine(board, hField))
            given += 1;
    }
    return implied == given;
}

} // namespace

bool TChessboard::IsRegisterKeyUnambiguous() const
{
    if (!m_pPrevious)
        return true;
    const uint8_t from = m_LastMove.m_cFrom, to = m_LastMove.m_cTo;
    // A pending en-passant capture: whether it would be legal is not asked.
    if (IsWhiteToMove()) {
        if (to >= 32 && to < 40 && from == to + 16 && m_cFields[to] == BLACK_PAWN &&
            (m_cWhiteKingCheck == -1 || m_cWhiteKingCheck == to) &&
            ((FileOf(to) > 0 && m_cFields[to - 1] == WHITE_PAWN) || (FileOf(to) < 7 && m_cFields[to + 1] == WHITE_PAWN)))
            return false;
    } else {
        // A blocked pawn still takes, en passant too.
        if (to >= 24 && to < 32 && from + 16 == to && IsWhitePawnFigure(m_cFields[to]) &&
            (m_cBlackKingCheck == -1 || m_cBlackKingCheck == to) &&
            ((FileOf(to) > 0 && IsBlackPawnFigure(m_cFields[to - 1])) || (FileOf(to) < 7 && IsBlackPawnFigure(m_cFields[to + 1]))))
            return false;
    }
    return DoCastlingRightsMatch(*this, WHITE_KING, WHITE_ROOK, E1, A1, H1) &&
           DoCastlingRightsMatch(*this, BLACK_KING, BLACK_ROOK, E8, A8, H8);
}

bool TChessboard::FindInTemporaryRegister(TRegisterValue& value) const
{
    if (!m_pProblem)
        return false;
    const TAggregatedTemporaryChessboardRegister& reg = m_pProblem->Solving().m_TemporaryRegister;
    const uint32_t hash = CalculateHash(*this);
    CSharedSpinLock::LockShared outer(reg.m_Lock);
    CRegisterTableLock::LockBucket<false> lock(reg.m_TableLock, hash);
    if (!reg.m_Table.IsSized())
        return false;
    const TRegisterValue* item = reg.m_Table.Find(m_cFields, hash);
    if (!item)
        return false;
    value = *item;
    return true;
}

void TChessboard::StoreInTemporaryRegister(uint16_t plies, bool bThereIsMate)
{
    const uint8_t oneColourMode = m_cCaptures & 3;
    if (!m_pProblem || oneColourMode == 1 || oneColourMode == 2)
        return;
    TAggregatedTemporaryChessboardRegister& reg = m_pProblem->Solving().m_TemporaryRegister;
    if (!reg.MakeRoomForInsert(false))
        return;
    reg.Insert(plies, *this, bThereIsMate);
}

// The register is asked only deep in long problems and where the 64 fields tell the position.
bool MayLookUpShortMate(const TChessboard& b)
{
    if (!b.m_pProblem || b.m_shPliesAtRoot <= 9)
        return false;
    const TAnalysisContext& context = *b.m_pAnalysisContext;
    if (b.m_shPliesLeft < 3 && !(context.m_Heuristics.m_cQuickerMateNesting != 0 && context.m_Heuristics.m_shQuickerMateAdditionalMoves > 0))
        return false;
    const uint8_t oneColourMode = b.m_cCaptures & 3;
    return (oneColourMode == 0 || oneColourMode == 3) && b.IsRegisterKeyUnambiguous();
}

namespace {

bool MayStoreShortMate(const TChessboard& b)
{
    if (!b.m_pProblem || b.m_shPliesAtRoot <= 9 || b.m_shPliesLeft < 3)
        return false;
    const TAnalysisContext& context = *b.m_pAnalysisContext;
    // A stopped or switched search may have cut its own probes short.
    const TEngineStateView view = TEngineStateView::Read(*b.m_pProblem);
    if ((view.m_cState == SCHEDULER_SWITCH || view.m_cState == SCHEDULER_STOP) && view.IsForThread(context.m_Pass.m_shThreadNumber))
        return false;
    if (RelaxedLoad(context.m_Control.m_cThreadControl) > 1 || RelaxedLoad(context.m_Control.m_cSchedulerStopCount) != 0)
        return false;
    return b.IsRegisterKeyUnambiguous();
}

// TestBlackReplies over Black's trial moves (GenerateBlackTrialMoves), out of check listed figure
// by figure in the same order and with the same cap: most walks end at an early reply that
// escapes the mate, and the later figures' moves then need no generating.
template <class TReplyTest>
int TestBlackTrialReplies(TChessboard& board, TReplyTest&& test)
{
    TMove replies[LIST_SIZE];
    if (board.m_cBlackKingCheck >= 0)
        return TestBlackReplies(board, replies, board.GenerateBlackCheckReplies(replies), test);
    int listed = 0, made = 0;
    for (uint64_t bits = FieldsOfColour<FIGURE_BLACK>(board.m_cFields); bits && listed < MAX_MOVES - 32; bits &= bits - 1) {
        const uint8_t count = board.GenerateBlackFigureMoves(static_cast<uint8_t>(std::countr_zero(bits)), replies);
        listed += count;
        const int figureMade = TestBlackReplies(board, replies, count, test);
        if (figureMade < 0)
            return -1;
        made += figureMade;
    }
    return made;
}

// After the reply (White to move, at least 2 plies left): a White check that leaves Black at
// most two legal answers, each mated at once.
bool HasCheckWithFewRepliesEachMatedInOne(TChessboard& board)
{
    TMove moves[LIST_SIZE];
    const uint8_t count = board.GenerateAllWhiteMoves(moves);
    for (int i = 0; i < count; ++i) {
        TChessboard* checked = board.CopyToNextSlot();
        TMove move = moves[i];
        if (!checked->MakeWhiteMove(move) || checked->m_cBlackKingCheck == -1)
            continue;
        TMove replies[LIST_SIZE];
        uint8_t replyCount = checked->GenerateBlackCheckReplies(replies);
        replyCount = checked->RemoveIllegalBlackMoves(replies, replyCount);
        if (replyCount > 2)
            continue;
        if (TestBlackReplies(*checked, replies, replyCount,
                             [](TChessboard& answered, const TMove&) { return answered.HasWhiteMateInOne(); }) >= 0)
            return true;
    }
    return false;
}

// Does the White move, after every legal Black reply, allow the short mate of the kind?
// bCheckUsed is set when a reply needed the checking answer of the mate in three.
template <int nKind>
bool DoesWhiteMoveForceShortMate(TChessboard& board, const TMove& whiteMove, bool& bCheckUsed)
{
    TChessboard* child = board.CopyToNextSlot();
    TMove move = whiteMove;
    if (!child->MakeWhiteMove(move))
        return false;
    const int made = TestBlackTrialReplies(*child, [&bCheckUsed](TChessboard& answered, const TMove&) {
        if (answered.HasWhiteMateInOne())
            return true;
        if constexpr (nKind == MATE_IN_THREE) {
            if (answered.m_shPliesLeft >= 2 && HasCheckWithFewRepliesEachMatedInOne(answered)) {
                bCheckUsed = true;
                return true;
            }
        } else {
            (void)bCheckUsed;
        }
        return false;
    });
    // No legal reply: mate when Black is in check, stalemate otherwise.
    return made > 0 || (made == 0 && child->m_cBlackKingCheck != -1);
}

bool HasWhiteMateInTwoCapped(TChessboard& board)
{
    if (board.m_shPliesLeft <= 3)
        return board.HasWhiteMateInTwo();
    TChessboard* copy = board.CopyToNextSlot();
    copy->m_shPliesLeft = 3;
    copy->m_pPrevious = board.m_pPrevious;
    return copy->HasWhiteMateInTwo();
}

} // namespace

template <int nKind>
bool TChessboard::SearchShortMate()
{
    assert(m_pAnalysisContext && m_shPliesLeft < POSITION_STACK_SLOTS);
    if (!m_pAnalysisContext || m_shPliesLeft >= POSITION_STACK_SLOTS)
        return false;
    constexpr uint16_t lookupPlies = nKind == MATE_IN_THREE ? MATE_IN_THREE_PLIES : MATE_IN_TWO_PLIES;
    if (MayLookUpShortMate(*this)) {
        TRegisterValue value;
        if (FindInTemporaryRegister(value)) {
            if (value.MovesMate >= 1 && value.MovesMate <= lookupPlies)
                return true;
            if (value.MovesNoMate >= lookupPlies)
                return false;
        }
    }
    // Below 3 plies the mate in one after a Black reply has no slot left on the position stack
    // (the reply's plies left would be 0 or wrap below it): only the mate in one itself fits.
    if (m_shPliesLeft < 3)
        return m_shPliesLeft == 1 && HasWhiteMateInOne();

    bool bMate = false, bCheckUsed = false;
    auto tryMove = [&](const TMove& move) {
        bool bUsed = false;
        bMate = DoesWhiteMoveForceShortMate<nKind>(*this, move, bUsed);
        bCheckUsed = bMate && bUsed;
    };
    TMove moves[LIST_SIZE];
    if constexpr (nKind == MATE_IN_TWO_ALL_MOVES) {
        const uint8_t count = GenerateAllWhiteMoves(moves);
        for (int i = 0; i < count && !bMate; ++i)
            tryMove(moves[i]);
    } else if (m_cWhiteKingCheck != -1) {
        const uint8_t count = GenerateWhiteCheckReplies(moves);
        for (int i = 0; i < count && !bMate; ++i)
            tryMove(moves[i]);
    } else {
        // Figure by figure: a mate found early spares generating the rest.
        for (int s = 0; s < 64 && !bMate; ++s) {
            if (!(m_cFields[s] & FIGURE_WHITE))
                continue;
            const uint8_t count = GenerateWhiteFigureMoves(static_cast<uint8_t>(s), moves);
            for (int i = 0; i < count && !bMate; ++i)
                tryMove(moves[i]);
        }
    }
    if constexpr (nKind == MATE_IN_TWO_ALL_MOVES) {
        if (!bMate)
            return false;
    }
    if (MayStoreShortMate(*this))
        StoreInTemporaryRegister(bCheckUsed ? MATE_IN_THREE_PLIES : MATE_IN_TWO_PLIES, bMate);
    return bMate;
}

template bool TChessboard::SearchShortMate<MATE_IN_TWO>();
template bool TChessboard::SearchShortMate<MATE_IN_TWO_ALL_MOVES>();
template bool TChessboard::SearchShortMate<MATE_IN_THREE>();

bool TChessboard::HasWhiteMateInTwo()
{
    return SearchShortMate<MATE_IN_TWO>();
}

bool TChessboard::HasWhiteMateInTwoAllMoves()
{
    return SearchShortMate<MATE_IN_TWO_ALL_MOVES>();
}

bool TChessboard::HasWhiteMateInThree()
{
    return SearchShortMate<MATE_IN_THREE>();
}

bool TChessboard::CanWhiteMateAfterEveryBlackReply()
{
    assert(m_pAnalysisContext && m_shPliesLeft < POSITION_STACK_SLOTS);
    if (!m_pAnalysisContext || m_shPliesLeft < 2 || m_shPliesLeft >= POSITION_STACK_SLOTS)
        return false;
    const int made = TestBlackTrialReplies(*this, [this](TChessboard& answered, const TMove&) {
        if (answered.m_shPliesLeft <= 1)
            return answered.HasWhiteMateInOne();
        if (answered.m_shPliesLeft <= 3)
            return answered.HasWhiteMateInTwo();
        TChessboard* capped = answered.CopyToNextSlot();
        capped->m_shPliesLeft = 3;
        capped->m_pPrevious = this;
        return capped->HasWhiteMateInTwo();
    });
    return made > 0 || (made == 0 && m_cBlackKingCheck != -1);
}

bool TChessboard::WinsAgainstEveryBlackReply(uint16_t plies)
{
    if (!m_pAnalysisContext || m_shPliesLeft == 0 || m_shPliesLeft >= POSITION_STACK_SLOTS)
        return false;
    const int made = TestBlackTrialReplies(*this, [this, plies](TChessboard& answered, const TMove&) {
        // White's plies after the reply; none left is no win.
        const int budget = std::min<int>(plies - 1, answered.m_shPliesLeft);
        if (budget < 1)
            return false;
        if (budget <= 2)
            return answered.HasWhiteMateInOne();
        // The short mate tests search their full depth: a capped copy keeps them in budget (a
        // board already at the cap is searched itself; a copy there would share its moves' slot).
        const bool bThree = budget >= 5;
        TChessboard* searched = &answered;
        if (answered.m_shPliesLeft > (bThree ? 5 : 3)) {
            searched = answered.CopyToNextSlot();
            searched->m_shPliesLeft = bThree ? 5 : 3;
            searched->m_pPrevious = this;
        }
        return bThree ? searched->HasWhiteMateInThree() : searched->HasWhiteMateInTwo();
    });
    return made > 0 || (made == 0 && m_cBlackKingCheck != -1);
}

bool TChessboard::ThreatensMateInOne()
{
    if (m_cBlackKingCheck != -1 || !m_pAnalysisContext || m_shPliesLeft >= POSITION_STACK_SLOTS)
        return false;
    TChessboard* passed = CopyToNextSlot();
    return passed->MakeBlackPass() && passed->HasWhiteMateInOne();
}

bool TChessboard::ThreatensMateInTwo()
{
    if (m_cBlackKingCheck != -1 || !m_pAnalysisContext || m_shPliesLeft >= POSITION_STACK_SLOTS)
        return false;
    TChessboard* passed = CopyToNextSlot();
    if (!passed->MakeBlackPass())
        return false;
    if (passed->HasWhiteMateInOne())
        return true;
    if (passed->m_shPliesLeft <= 1)
        return false;
    if (passed->m_shPliesLeft <= 3)
        return passed->HasWhiteMateInTwo();
    TChessboard* capped = passed->CopyToNextSlot();
    capped->m_shPliesLeft = 3;
    capped->m_pPrevious = this;
    return capped->HasWhiteMateInTwo();
}

bool TChessboard::HasWhiteMoveThreateningMateInOne()
{
    assert(m_pAnalysisContext && m_shPliesLeft < POSITION_STACK_SLOTS);
    if (!m_pAnalysisContext || m_shPliesLeft < 2 || m_shPliesLeft >= POSITION_STACK_SLOTS)
        return false;
    auto threatens = [this](const TMove& candidate) {
        TChessboard* child = CopyToNextSlot();
        TMove move = candidate;
        return child->MakeWhiteMove(move) && child->ThreatensMateInOne();
    };
    TMove moves[LIST_SIZE];
    if (m_cWhiteKingCheck != -1) {
        const uint8_t count = GenerateWhiteCheckReplies(moves);
        for (int i = 0; i < count; ++i)
            if (threatens(moves[i]))
                return true;
        return false;
    }
    for (int s = 0; s < 64; ++s) {
        if (!(m_cFields[s] & FIGURE_WHITE))
            continue;
        const uint8_t count = GenerateWhiteFigureMoves(static_cast<uint8_t>(s), moves);
        for (int i = 0; i < count; ++i)
            if (threatens(moves[i]))
                return true;
    }
    return false;
}

uint8_t TChessboard::ProbeShortMateOrRegister(uint16_t depth)
{
    if (MayLookUpShortMate(*this)) {
        TRegisterValue value;
        if (FindInTemporaryRegister(value)) {
            if (value.MovesMate > 0 && value.MovesMate <= m_shPliesLeft)
                return SHORT_MATE_FOUND;
            if (value.MovesNoMate != 0 && value.MovesNoMate >= m_shPliesLeft)
                return SHORT_MATE_NONE;
        }
    }
    if (depth >= 6 && m_pAnalysisContext && m_shPliesLeft > 0 && m_shPliesLeft < POSITION_STACK_SLOTS) {
        const bool bMate = m_shPliesLeft == 1 ? HasWhiteMateInOne() : HasWhiteMateInTwoCapped(*this);
        if (bMate)
            return SHORT_MATE_FOUND;
    }
    return SHORT_MATE_UNDECIDED;
}
