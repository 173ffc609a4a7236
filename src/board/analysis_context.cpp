#include "board/analysis_context.h"

#include "board/chessboard.h"

#include <cstring>
#include <new>
#include <stdexcept>

namespace {

// Stack slots are raw storage holding zero-filled boards. They are released without running
// the board destructor: a slot is a plain copy and must never free the context it points to.
TChessboard* AllocateSlots(int count)
{
    void* storage = ::operator new(sizeof(TChessboard) * count, std::nothrow);
    if (!storage)
        return nullptr;
    TChessboard* slots = static_cast<TChessboard*>(storage);
    for (int i = 0; i < count; ++i)
        new (&slots[i]) TChessboard();
    return slots;
}

void FreeSlots(TChessboard* slots)
{
    ::operator delete(static_cast<void*>(slots));
}

} // namespace

TAnalysisContext::TAnalysisContext(TChessboard* board)
{
    InitSearchData();
    m_pBoards = AllocateSlots(POSITION_STACK_SLOTS);
    m_pSpareBoards = m_pBoards ? AllocateSlots(SPARE_BOARD_SLOTS) : nullptr;
    if (!m_pBoards || !m_pSpareBoards) {
        FreeSlots(m_pBoards);
        m_pBoards = nullptr;
        FreeSearchData();
        throw std::runtime_error("Cannot allocate memory");
    }
    m_pRootBoard = board;
}

TAnalysisContext::~TAnalysisContext()
{
    FreeSlots(m_pBoards);
    FreeSlots(m_pSpareBoards);
    FreeSearchData();
}

TAnalysisContext* TAnalysisContext::Clone(TChessboard* newOwner) const
{
    TAnalysisContext* clone = new TAnalysisContext(newOwner);
    auto copySlots = [clone](TChessboard* to, const TChessboard* from, int count) {
        for (int i = 0; i < count; ++i) {
            to[i] = from[i];
            to[i].m_pAnalysisContext = clone;
        }
    };
    copySlots(clone->m_pBoards, m_pBoards, POSITION_STACK_SLOTS);
    copySlots(clone->m_pSpareBoards, m_pSpareBoards, SPARE_BOARD_SLOTS);
    clone->AssignSearchData(*this);
    clone->m_pOwnerBoard = newOwner;
    clone->m_pRootBoard = newOwner;
    // The file stays its source's: the clone writes into it until it opens its own.
    clone->m_bMovesLogInherited = clone->m_pMovesLog != nullptr ? 1 : 0;
    // The clone counts its own nodes from its own first FindMate on.
    clone->m_nNodeCount = 0;
    clone->m_shFindMateNesting = 0;
    return clone;
}

void TAnalysisContext::InitSearchData()
{
    // The plain part holds field sets with default member values; zero is their empty state.
    std::memset(static_cast<void*>(static_cast<TAnalysisContextPlainData*>(this)), 0, sizeof(TAnalysisContextPlainData));
    m_cFirstQueenField = -1;
    m_vUniqueMoves.clear();
    m_vUniqueMoves.m_bUnique = false;
    m_mapThreadLevels.clear();
    m_vSearchRecords.clear();
    SeaSnakeRecord().Clear();
    std::memset(m_cSeaSnakeFieldTable, 0xFE, sizeof(m_cSeaSnakeFieldTable));
    ResetAnalysisContextForPass(*this, false);
}

void TAnalysisContext::FreeSearchData()
{
    // A scheduler worker's clone shares its parent's moves log; a cloned context holds its
    // source's file until it opens one of its own.
    if (m_pMovesLog && m_shSchedulerNodePlies == 0 && !m_bMovesLogInherited)
        std::fclose(m_pMovesLog);
    m_pMovesLog = nullptr;
    m_vSearchRecords.clear();
    m_mapThreadLevels.clear();
    m_vUniqueMoves.clear();
}

void TAnalysisContext::AssignSearchData(const TAnalysisContext& source)
{
    if (this == &source)
        return;
    m_vUniqueMoves = source.m_vUniqueMoves;
    m_mapThreadLevels = source.m_mapThreadLevels;
    m_vSearchRecords = source.m_vSearchRecords;
    static_cast<TAnalysisContextPlainData&>(*this) = static_cast<const TAnalysisContextPlainData&>(source);
}

void TAnalysisContext::CopySearchData(const TAnalysisContext& source)
{
    m_mapThreadLevels.clear();
    m_vSearchRecords.clear();
    AssignSearchData(source);
    // The duplicates belong to whoever restores the data afterwards.
    for (TPassData*& data : m_pPassData)
        if (data)
            data = new TPassData(*data);
    for (TMove*& list : m_pPlyMoveList)
        list = nullptr;
}

void TAnalysisContext::ResetPlyTables()
{
    std::memset(m_cPlyMoveIndex, NO_MOVE_UNDER_ANALYSIS, sizeof(m_cPlyMoveIndex));
    std::memset(m_cPlyMoveCount, 0, sizeof(m_cPlyMoveCount));
    for (TMove*& list : m_pPlyMoveList)
        list = nullptr;
    for (TPassData*& data : m_pPassData)
        data = nullptr;
}

void TAnalysisContext::ResetSelectionParameters(bool bSelectionStart)
{
    m_bDontLetBlackKingMove = 1;
    m_bDontLetBlackKingMoveExceptions = 0;
    m_bEdgeInclCorner = 0;
    m_bExtEdgeStrict = 0;
    m_cRelaxEdgeOnCapturedFigures = 0;
    m_bRelaxEdgeOnAdvancedPawn = 0;
    m_bAssertBlackKingSurroundedStrict = 0;
    m_cKeepKingNearCornerMax = 0;
    m_cDontLoseAnyFiguresPawns = 0;
    m_bApplyDLFUDynamically = 1;
    m_cMainDiagonalBlackFigureField = NO_FIELD;
    m_cFFMWithOtherHeuristics = -1;
    m_bEdgeTrialFailed = 0;
    m_bBlackQueenCheckTwiceTentative = 0;
    m_bWhiteDominant = 0;
    m_bBlockedFiguresAutoSelected = 0;
    if (!bSelectionStart)
        return;
    m_bSaveQueenDeferCheck = 1; // the save-queen verdict may be deferred
    m_bSaveBishopToo = 0;
    m_bBlockedFiguresIncludePawns = 0;
    m_bBlockedFiguresSetAtRoot = 0;
    m_bSingleQueenMateOneRound = 0xFF;
}
