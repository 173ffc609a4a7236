#include "board/analysis_context.h"

#include "board/chessboard.h"
#include "platform/relaxed.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr size_t SLOT_BLOCK_BYTES = sizeof(TChessboard) * POSITION_STACK_SLOTS;
// Contexts and their slot blocks are cut from chunks of huge pages where the system offers
// them: a split makes many contexts at once, and on small pages the first use of each cost a
// page fault per 4 KB.
constexpr size_t HUGE_PAGE_BYTES = size_t{2} << 20;
// Blocks start on cache lines.
constexpr size_t SLOT_BLOCK_STRIDE = (SLOT_BLOCK_BYTES + 63) & ~size_t{63};

// Blocks of one size, every one ever made kept here for reuse: a chunk is never given back.
class TBlockStore {
public:
    explicit TBlockStore(size_t blockBytes) : m_nBlockBytes(blockBytes), m_nPerChunk(HUGE_PAGE_BYTES / blockBytes) {}

    // Null when no memory is left. A new block's bytes are as the system gave them.
    void* Take()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_vFree.empty() && !AddChunk())
            return nullptr;
        void* block = m_vFree.back();
        m_vFree.pop_back();
        return block;
    }

    void Return(void* block)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_vFree.push_back(block); // reserved: never allocates
    }

private:
    bool AddChunk()
    {
        void* chunk = std::aligned_alloc(HUGE_PAGE_BYTES, HUGE_PAGE_BYTES);
        if (!chunk)
            return false;
#if defined(__linux__)
        // Only a hint: refused, the chunk stays on small pages.
        madvise(chunk, HUGE_PAGE_BYTES, MADV_HUGEPAGE);
#endif
        try {
            // Room for every block there is: a returned block never allocates.
            m_vFree.reserve(m_nBlocks + m_nPerChunk);
        } catch (const std::bad_alloc&) {
            std::free(chunk);
            return false;
        }
        // Taken from the chunk's start on.
        for (size_t k = m_nPerChunk; k-- > 0;)
            m_vFree.push_back(static_cast<char*>(chunk) + k * m_nBlockBytes);
        m_nBlocks += m_nPerChunk;
        return true;
    }

    std::mutex m_Mutex;
    std::vector<void*> m_vFree;
    size_t m_nBlocks = 0;
    const size_t m_nBlockBytes;
    const size_t m_nPerChunk;
};

// Never destroyed: a context of a static board may be freed after every static object.
TBlockStore& SlotBlocks()
{
    static TBlockStore* const store = new TBlockStore(SLOT_BLOCK_STRIDE);
    return *store;
}

TBlockStore& ContextBlocks()
{
    static TBlockStore* const store = new TBlockStore(sizeof(TAnalysisContext));
    return *store;
}

// Zero-filled boards made in every slot of a block (the board's default constructor clears it).
void ConstructSlots(TChessboard* slots)
{
    for (int i = 0; i < POSITION_STACK_SLOTS; ++i)
        ::new (static_cast<void*>(slots + i)) TChessboard();
}

// The position stack; null when no memory is left. The slots
// begin their lifetime here uncleared: whoever takes a block writes every byte of a slot
// before reading it (a fresh context clears them, a clone copies them). They end without the
// board destructor, which has nothing to do for them: a slot never owns the context it points to.
TChessboard* TakeSlotBlock()
{
    void* block = SlotBlocks().Take();
    if (!block)
        return nullptr;
    TChessboard* slots = static_cast<TChessboard*>(block);
    for (int i = 0; i < POSITION_STACK_SLOTS; ++i)
        ::new (static_cast<void*>(slots + i)) TChessboard(TChessboard::TUncleared{});
    return slots;
}

void ReturnSlotBlock(TChessboard* slots)
{
    if (slots)
        SlotBlocks().Return(slots);
}

// A clone's copy of the slots, each pointing to the clone. Its worker reads few of them before
// it writes them again (the line it starts on), so the copy is streamed past the caches: the
// stores neither fetch the old lines first nor push the launcher's own stack out.
void CopySlots(TChessboard* to, const TChessboard* from, TAnalysisContext* clone)
{
    int i = 0;
#if defined(__SSE2__)
    // Two slots are a whole number of 16-byte units; each slot's context pointer fills one half
    // of a unit.
    constexpr size_t PAIR = 2 * sizeof(TChessboard);
    constexpr size_t POINTER = offsetof(TChessboard, m_pAnalysisContext);
    static_assert(PAIR % 16 == 0 && POINTER % 8 == 0 && SLOT_BLOCK_STRIDE % 16 == 0);
    constexpr size_t UNIT_A = POINTER / 16, HALF_A = POINTER % 16 / 8;
    constexpr size_t UNIT_B = (sizeof(TChessboard) + POINTER) / 16, HALF_B = (sizeof(TChessboard) + POINTER) % 16 / 8;
    const __m128i self = _mm_set1_epi64x(static_cast<long long>(reinterpret_cast<uintptr_t>(clone)));
    // A pair's units in straight code: a loop over them, with its two tests per unit, took four
    // times the instructions, for every slot of every worker's clone.
    auto withSelf = [self](__m128i unit, size_t half) {
        return half == 0 ? _mm_unpackhi_epi64(self, unit) : _mm_unpacklo_epi64(unit, self);
    };
    auto copyPair = [withSelf]<size_t... u>(const char* source, char* target, std::index_sequence<u...>) {
        auto copyUnit = [&]<size_t k>(std::integral_constant<size_t, k>) {
            __m128i unit = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 16 * k));
            if constexpr (k == UNIT_A)
                unit = withSelf(unit, HALF_A);
            if constexpr (k == UNIT_B)
                unit = withSelf(unit, HALF_B);
            _mm_stream_si128(reinterpret_cast<__m128i*>(target + 16 * k), unit);
        };
        (copyUnit(std::integral_constant<size_t, u>{}), ...);
    };
    for (; i + 2 <= POSITION_STACK_SLOTS; i += 2)
        copyPair(reinterpret_cast<const char*>(from + i), reinterpret_cast<char*>(to + i), std::make_index_sequence<PAIR / 16>{});
    // The streamed stores are complete before the clone is handed to another thread.
    _mm_sfence();
#endif
    for (; i < POSITION_STACK_SLOTS; ++i) {
        to[i] = from[i];
        to[i].m_pAnalysisContext = clone;
    }
}

} // namespace

namespace {

// The context's own allocation failure: a std::bad_alloc, as an allocation function must throw,
// with the text the stack's failure gives.
class TContextAllocationFailure : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "Cannot allocate memory"; }
};

} // namespace

void* TAnalysisContext::operator new(size_t bytes)
{
    if (bytes != sizeof(TAnalysisContext))
        return ::operator new(bytes);
    if (void* block = ContextBlocks().Take())
        return block;
    throw TContextAllocationFailure();
}

void TAnalysisContext::operator delete(void* block, size_t bytes)
{
    if (!block)
        return;
    if (bytes != sizeof(TAnalysisContext))
        ::operator delete(block);
    else
        ContextBlocks().Return(block);
}

TAnalysisContext::TAnalysisContext(TChessboard* board) : TAnalysisContext(TUnfilled{})
{
    InitSearchData();
    // A fresh stack holds zero-filled records, also in a block another context has used.
    ConstructSlots(m_pBoards);
    // After the search data: building them clears the root.
    m_Pass.m_pRootBoard = board;
}

TAnalysisContext::TAnalysisContext(TUnfilled)
{
    m_pBoards = TakeSlotBlock();
    if (!m_pBoards)
        throw std::runtime_error("Cannot allocate memory");
}

std::atomic<TReplaceReportedSearchData> g_pfnReplaceReportedSearchData{nullptr};

TAnalysisContext::~TAnalysisContext()
{
    // Whoever owned it, the display must not keep reading it.
    if (TReplaceReportedSearchData replace = g_pfnReplaceReportedSearchData.load())
        replace(this, nullptr);
    ReturnSlotBlock(m_pBoards);
    FreeSearchData();
}

TAnalysisContext* TAnalysisContext::Clone(TChessboard* newOwner) const
{
    // Every slot and all search data are copied over, so nothing needs clearing first.
    TAnalysisContext* clone = new TAnalysisContext(TUnfilled{});
    CopySlots(clone->m_pBoards, m_pBoards, clone);
    clone->AssignSearchData(*this);
    clone->m_Pass.m_pOwnerBoard = newOwner;
    clone->m_Pass.m_pRootBoard = newOwner;
    // The file stays its source's: the clone writes into it until it opens its own.
    clone->m_Pass.m_bMovesLogInherited = clone->m_Pass.m_pMovesLog != nullptr ? 1 : 0;
    // The clone counts its own nodes from its own first FindMate on.
    clone->m_Control.m_nNodeCount = 0;
    clone->m_Control.m_shFindMateNesting = 0;
    return clone;
}

void TAnalysisContext::InitSearchData()
{
    // The plain part holds field sets with default member values; zero is their empty state.
    std::memset(static_cast<void*>(static_cast<TAnalysisContextPlainData*>(this)), 0, sizeof(TAnalysisContextPlainData));
    m_Evaluation.m_cFirstQueenField = -1;
    // No single-queen position until a selection finds one.
    m_Heuristics.m_bSingleQueenMateOneRound = 0xFF;
    m_vUniqueMoves.clear();
    m_vUniqueMoves.m_bUnique = false;
    m_mapThreadLevels.clear();
    m_vSearchRecords.clear();
    SeaSnakeRecord().Clear();
    std::memset(m_SeaSnake.m_cSeaSnakeFieldTable, 0xFE, sizeof(m_SeaSnake.m_cSeaSnakeFieldTable));
    ResetAnalysisContextForPass(*this, false);
}

void TAnalysisContext::FreeSearchData()
{
    // A scheduler worker's clone shares its parent's moves log; a cloned context holds its
    // source's file until it opens one of its own.
    if (m_Pass.m_pMovesLog && m_Pass.m_shSchedulerNodePlies == 0 && !m_Pass.m_bMovesLogInherited)
        std::fclose(m_Pass.m_pMovesLog);
    m_Pass.m_pMovesLog = nullptr;
    m_vSearchRecords.clear();
    m_mapThreadLevels.clear();
    m_vUniqueMoves.clear();
}

void TAnalysisContext::AssignSearchData(const TAnalysisContext& source)
{
    if (this == &source)
        return;
    m_vUniqueMoves = source.m_vUniqueMoves;
    // The route belongs with the sea-snake record copied below: a worker's move generation reads both.
    m_vSeaSnakeRoute = source.m_vSeaSnakeRoute;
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
    for (TPassData*& data : m_Pass.m_pPassData)
        if (data)
            data = new TPassData(*data);
    for (TMove*& list : m_Pass.m_pPlyMoveList)
        list = nullptr;
}

void TAnalysisContext::ResetPlyTables()
{
    std::memset(m_Pass.m_cPlyMoveIndex, NO_MOVE_UNDER_ANALYSIS, sizeof(m_Pass.m_cPlyMoveIndex));
    std::memset(m_Pass.m_cFirstUnfinishedMove, NO_MOVE_UNDER_ANALYSIS, sizeof(m_Pass.m_cFirstUnfinishedMove));
    std::memset(m_Pass.m_cPlyMoveCount, 0, sizeof(m_Pass.m_cPlyMoveCount));
    for (TMove*& list : m_Pass.m_pPlyMoveList)
        list = nullptr;
    for (TPassData*& data : m_Pass.m_pPassData)
        data = nullptr;
}

void TAnalysisContext::ForgetPlyListsAbove(int p)
{
    for (int q = p + 1; q < POSITION_STACK_SLOTS; ++q) {
        RelaxedStore(m_Pass.m_cPlyMoveCount[q], uint8_t{0});
        RelaxedStore(m_Pass.m_pPlyMoveList[q], static_cast<TMove*>(nullptr));
    }
}
