#include "board/analysis_context.h"

#include "board/chessboard.h"

#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

constexpr int ALL_SLOTS = POSITION_STACK_SLOTS + SPARE_BOARD_SLOTS;
constexpr size_t SLOT_BLOCK_BYTES = sizeof(TChessboard) * ALL_SLOTS;
// Blocks kept for reuse: every split makes and frees contexts, and a fresh 80 KB block costs
// page faults each time the heap gives it back.
constexpr size_t KEPT_SLOT_BLOCKS = 1024;

struct TSlotBlockStore {
    std::mutex m_Mutex;
    std::vector<void*> m_vFree;
    TSlotBlockStore() { m_vFree.reserve(KEPT_SLOT_BLOCKS); }
};

// Never destroyed: a context of a static board may be freed after every static object.
TSlotBlockStore& SlotBlocks()
{
    static TSlotBlockStore* const store = new TSlotBlockStore;
    return *store;
}

// Zero-filled boards made in every slot of a block (the board's default constructor clears it).
void ConstructSlots(TChessboard* slots)
{
    for (int i = 0; i < ALL_SLOTS; ++i)
        ::new (static_cast<void*>(slots + i)) TChessboard();
}

// The position stack followed by the spare slots. The slots of a new block are constructed at
// once, so that every context that takes the block afterwards only assigns to live boards. They
// end without the board destructor, which has nothing to do for them: a slot never owns the
// context it points to.
TChessboard* TakeSlotBlock()
{
    TSlotBlockStore& store = SlotBlocks();
    {
        std::lock_guard<std::mutex> lock(store.m_Mutex);
        if (!store.m_vFree.empty()) {
            void* block = store.m_vFree.back();
            store.m_vFree.pop_back();
            return static_cast<TChessboard*>(block);
        }
    }
    void* block = ::operator new(SLOT_BLOCK_BYTES, std::nothrow);
    if (!block)
        return nullptr;
    TChessboard* slots = static_cast<TChessboard*>(block);
    ConstructSlots(slots);
    return slots;
}

void ReturnSlotBlock(TChessboard* slots)
{
    if (!slots)
        return;
    TSlotBlockStore& store = SlotBlocks();
    {
        std::lock_guard<std::mutex> lock(store.m_Mutex);
        if (store.m_vFree.size() < KEPT_SLOT_BLOCKS) {
            store.m_vFree.push_back(slots); // reserved: never allocates
            return;
        }
    }
    ::operator delete(static_cast<void*>(slots));
}

} // namespace

TAnalysisContext::TAnalysisContext(TChessboard* board) : TAnalysisContext(board, TUnfilled{})
{
    InitSearchData();
    // A fresh stack holds zero-filled records, also in a block another context has used.
    ConstructSlots(m_pBoards);
}

TAnalysisContext::TAnalysisContext(TChessboard* board, TUnfilled)
{
    m_pBoards = TakeSlotBlock();
    if (!m_pBoards)
        throw std::runtime_error("Cannot allocate memory");
    m_pSpareBoards = m_pBoards + POSITION_STACK_SLOTS;
    m_pRootBoard = board;
}

TAnalysisContext::~TAnalysisContext()
{
    ReturnSlotBlock(m_pBoards);
    FreeSearchData();
}

TAnalysisContext* TAnalysisContext::Clone(TChessboard* newOwner) const
{
    // Every slot and all search data are copied over, so nothing needs clearing first.
    TAnalysisContext* clone = new TAnalysisContext(newOwner, TUnfilled{});
    for (int i = 0; i < ALL_SLOTS; ++i) {
        clone->m_pBoards[i] = m_pBoards[i];
        clone->m_pBoards[i].m_pAnalysisContext = clone;
    }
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
