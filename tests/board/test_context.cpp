#include "board/chessboard.h"
#include "common/address_space_limit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

TEST(Chessboard, FreshBoardState)
{
    TChessboard board(false);
    EXPECT_EQ(board.m_cWhiteKingFile, -1);
    EXPECT_EQ(board.m_cBlackKingRank, -1);
    EXPECT_EQ(board.m_cPass, 1);
    EXPECT_EQ(board.m_shState, 4);
    EXPECT_EQ(board.m_pAnalysisContext, nullptr);
    for (uint8_t f : board.m_cFields)
        EXPECT_EQ(f, 0);
    for (uint8_t s : board.m_cBlockedFigures)
        EXPECT_EQ(s, 0xFF);
}

TEST(AnalysisContext, NewContextIsEmpty)
{
    TChessboard board(true);
    TAnalysisContext& context = *board.m_pAnalysisContext;
    EXPECT_EQ(context.m_Pass.m_pRootBoard, &board);
    EXPECT_EQ(context.m_Pass.m_pOwnerBoard, &board);
    for (int p = 0; p < POSITION_STACK_SLOTS; ++p) {
        EXPECT_EQ(context.m_Pass.m_cPlyMoveIndex[p], 0xFF);
        EXPECT_EQ(context.m_Pass.m_cFirstUnfinishedMove[p], 0xFF);
        EXPECT_EQ(context.m_Pass.m_cPlyMoveCount[p], 0);
        EXPECT_EQ(context.m_Pass.m_pPlyMoveList[p], nullptr);
        EXPECT_EQ(context.m_pBoards[p].m_pAnalysisContext, nullptr);
        EXPECT_EQ(context.m_pBoards[p].m_cFields[0], 0);
    }
}

// Whichever part of a context the memory runs out for, the record itself or its stack, the
// failure says so in one text. In a process of its own under an address-space limit: the
// records' store is spent alone, then the stacks' with more free records than stacks can fit.
TEST(AnalysisContextWithoutMemory, EitherAllocationFailureSaysCannotAllocateMemory)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's allocator reserves more address space than the limit leaves";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr size_t GROWTH = size_t{96} << 20;
    auto failureText = [](auto allocate) {
        std::vector<void*> held;
        held.reserve(size_t{1} << 16);
        if (!LimitAddressSpaceGrowth(GROWTH))
            std::_Exit(4);
        try {
            while (held.size() < held.capacity())
                held.push_back(allocate());
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string("no failure");
    };
    EXPECT_EXIT(
        {
            const std::string text = failureText([] { return TAnalysisContext::operator new(sizeof(TAnalysisContext)); });
            std::fprintf(stderr, "record: %s\n", text.c_str());
            std::_Exit(text == "Cannot allocate memory" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            // Records taken before the limit and given back are taken again by the contexts.
            std::vector<void*> records(GROWTH / (POSITION_STACK_SLOTS * sizeof(TChessboard)) + 64);
            for (void*& block : records)
                block = TAnalysisContext::operator new(sizeof(TAnalysisContext));
            for (void* block : records)
                TAnalysisContext::operator delete(block, sizeof(TAnalysisContext));
            const std::string text = failureText([] { return static_cast<void*>(new TAnalysisContext(nullptr)); });
            std::fprintf(stderr, "stack: %s\n", text.c_str());
            std::_Exit(text == "Cannot allocate memory" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A context made for a board outside the board's own constructor still knows its root.
TEST(AnalysisContext, DirectlyBuiltContextHasItsRootBoard)
{
    TChessboard board(false);
    std::unique_ptr<TAnalysisContext> context(new TAnalysisContext(&board));
    EXPECT_EQ(context->m_Pass.m_pRootBoard, &board);
    EXPECT_EQ(context->m_Pass.m_cPlyMoveIndex[0], 0xFF);
}

// A worker's clone starts from its parent's sea-snake route, which its move generation reads.
TEST(AnalysisContext, CloneKeepsTheSeaSnakeRoute)
{
    TChessboard board(true);
    TSeaSnakeRouteRecord step{};
    step.m_cField = 27;
    step.m_Destinations.Add(45);
    board.m_pAnalysisContext->m_vSeaSnakeRoute = {step, TSeaSnakeRouteRecord{36, {}}};
    TChessboard copy(board);
    const auto& route = copy.m_pAnalysisContext->m_vSeaSnakeRoute;
    ASSERT_EQ(route.size(), 2u);
    EXPECT_EQ(route[0].m_cField, 27);
    EXPECT_EQ(route[0].m_Destinations.m_cCount, 1);
    EXPECT_EQ(route[0].m_Destinations.m_cFields[0], 45);
    EXPECT_EQ(route[1].m_cField, 36);
    EXPECT_EQ(route[1].m_Destinations.m_cCount, 0);
}

TEST(AnalysisContext, CloneStackPointsToClone)
{
    TChessboard board(true);
    board.m_cFields[4] = WHITE_KING;
    board.m_shPliesLeft = 5;
    TChessboard* slot = board.CopyToNextSlot();
    EXPECT_EQ(slot, &board.m_pAnalysisContext->m_pBoards[5]);
    EXPECT_EQ(slot->m_pPrevious, &board);

    TChessboard copy(board);
    ASSERT_NE(copy.m_pAnalysisContext, board.m_pAnalysisContext);
    EXPECT_TRUE(copy.OwnsAnalysisContext());
    EXPECT_EQ(copy.m_pAnalysisContext->m_Pass.m_pOwnerBoard, &copy);
    EXPECT_EQ(copy.m_pAnalysisContext->m_Pass.m_pRootBoard, &copy);
    for (int p = 0; p < POSITION_STACK_SLOTS; ++p)
        EXPECT_EQ(copy.m_pAnalysisContext->m_pBoards[p].m_pAnalysisContext, copy.m_pAnalysisContext);
    // The copied slot keeps its link into the source's line.
    EXPECT_EQ(copy.m_pAnalysisContext->m_pBoards[5].m_pPrevious, &board);
    EXPECT_EQ(copy.m_pAnalysisContext->m_pBoards[5].m_cFields[4], WHITE_KING);
}

// The copy that keeps the slot's context matches the whole copy, the first and the last member
// included, and leaves the slot's context pointer as it was.
TEST(AnalysisContext, CopyKeepingContextMatchesWholeCopy)
{
    TChessboard board(true);
    board.m_cFields[0] = WHITE_ROOK;
    board.m_cFields[63] = BLACK_KING;
    board.m_cBlockedFigures[7] = 12;
    board.m_LastMove = TMove{52, 60, 12, 7};
    board.m_shPliesLeft = 5;
    board.m_shReversiblePlies = 3;
    board.m_pReversibleLink = &board;
    TAnalysisContext& context = *board.m_pAnalysisContext;
    TChessboard* whole = board.CopyToSlot(&context.m_pBoards[1]);
    TChessboard* kept = &context.m_pBoards[2];
    kept->m_pAnalysisContext = board.m_pAnalysisContext;
    EXPECT_EQ(board.CopyToSlotKeepingContext(kept), kept);
    EXPECT_EQ(std::memcmp(static_cast<const void*>(kept), static_cast<const void*>(whole), sizeof(TChessboard)), 0);

    TChessboard* other = &context.m_pBoards[3];
    EXPECT_EQ(other->m_pAnalysisContext, nullptr);
    board.CopyToSlotKeepingContext(other);
    EXPECT_EQ(other->m_pAnalysisContext, nullptr);
    EXPECT_EQ(other->m_pPrevious, &board);
    EXPECT_EQ(other->m_pReversibleLink, &board);
}

// Stacks are reused from context to context: a new one still starts zero-filled, and a clone
// carries the slots and the search data of its source, whatever the storage held.
TEST(AnalysisContext, ReusedStackStartsFreshAndClonesCopyEverything)
{
    for (int round = 0; round < 3; ++round) {
        {
            TChessboard dirty(true);
            TAnalysisContext& c = *dirty.m_pAnalysisContext;
            for (int p = 0; p < POSITION_STACK_SLOTS; ++p)
                c.m_pBoards[p].m_cFields[p % 64] = BLACK_QUEEN;
            TChessboard copy(dirty);
        }
        TChessboard board(true);
        TAnalysisContext& fresh = *board.m_pAnalysisContext;
        for (int p = 0; p < POSITION_STACK_SLOTS; ++p)
            ASSERT_EQ(fresh.m_pBoards[p].m_cFields[p % 64], 0) << "slot " << p;

        fresh.m_pBoards[3].m_cFields[9] = WHITE_KNIGHT;
        fresh.m_Pass.m_cPlyMoveCount[17] = 5;
        fresh.m_vSearchRecords.push_back(TSearchRecord{{1, 2}});
        TChessboard copy(board);
        TAnalysisContext& clone = *copy.m_pAnalysisContext;
        EXPECT_EQ(clone.m_pBoards[3].m_cFields[9], WHITE_KNIGHT);
        for (int p = 0; p < POSITION_STACK_SLOTS; ++p)
            EXPECT_EQ(clone.m_pBoards[p].m_pAnalysisContext, &clone);
        EXPECT_EQ(clone.m_Pass.m_cPlyMoveCount[17], 5);
        ASSERT_EQ(clone.m_vSearchRecords.size(), 1u);
        EXPECT_EQ(clone.m_vSearchRecords[0].m_nData[1], 2u);
        EXPECT_EQ(clone.m_Control.m_nNodeCount, 0u);
    }
}

// Contexts and stacks are cut from shared chunks: with several chunks' worth alive at once none
// overlaps another, a fresh stack is all zero bytes and a clone's slots are byte for byte its
// source's but for the context pointer, in new storage and in reused storage alike.
TEST(AnalysisContext, ManyLiveContextsStartFreshAndClonesCopyBytes)
{
    constexpr int ALL = POSITION_STACK_SLOTS;
    constexpr int LIVE = 480; // more than two chunks of contexts, many chunks of stacks
    TChessboard source(true);
    TAnalysisContext& S = *source.m_pAnalysisContext;
    for (int i = 0; i < ALL; ++i) {
        S.m_pBoards[i].m_cFields[(i * 7) % 64] = static_cast<uint8_t>(i % 251 + 1);
        S.m_pBoards[i].m_shPliesLeft = static_cast<uint16_t>(i);
        S.m_pBoards[i].m_pReversibleLink = &S.m_pBoards[(i + 1) % ALL];
    }
    for (int round = 0; round < 2; ++round) {
        std::vector<std::unique_ptr<TChessboard>> boards;
        std::vector<std::pair<const char*, const char*>> ranges;
        for (int k = 0; k < LIVE; ++k) {
            boards.push_back(k % 2 ? std::make_unique<TChessboard>(source) : std::make_unique<TChessboard>(true));
            const TAnalysisContext& c = *boards.back()->m_pAnalysisContext;
            const char* context = reinterpret_cast<const char*>(&c);
            const char* stack = reinterpret_cast<const char*>(c.m_pBoards);
            ranges.emplace_back(context, context + sizeof(TAnalysisContext));
            ranges.emplace_back(stack, stack + ALL * sizeof(TChessboard));
            for (int i = 0; i < ALL; ++i) {
                unsigned char expected[sizeof(TChessboard)] = {};
                if (k % 2) {
                    std::memcpy(expected, static_cast<const void*>(&S.m_pBoards[i]), sizeof(TChessboard));
                    const TAnalysisContext* own = &c;
                    std::memcpy(expected + offsetof(TChessboard, m_pAnalysisContext), &own, sizeof own);
                }
                ASSERT_EQ(std::memcmp(static_cast<const void*>(&c.m_pBoards[i]), expected, sizeof(TChessboard)), 0)
                    << "round " << round << " context " << k << " slot " << i;
            }
        }
        std::sort(ranges.begin(), ranges.end());
        for (size_t r = 1; r < ranges.size(); ++r)
            ASSERT_LE(ranges[r - 1].second, ranges[r].first) << "round " << round;
        // Dirtied before they go: the next round takes their storage again.
        for (auto& board : boards)
            for (int i = 0; i < ALL; ++i)
                board->m_pAnalysisContext->m_pBoards[i].m_cFields[63] = BLACK_QUEEN;
    }
}

// The two-step copy of a node's move loop: the same slot, the one of the board's plies left,
// and the same copy as CopyToNextSlot.
TEST(AnalysisContext, SlotPickedOnceCopiesAsCopyToNextSlot)
{
    for (const uint16_t plies : {0, 1, 2, 3, 6, 9, POSITION_STACK_SLOTS - 1}) {
        TChessboard board(true);
        TAnalysisContext& context = *board.m_pAnalysisContext;
        board.m_shPliesLeft = plies;
        board.m_cFields[plies % 64] = WHITE_ROOK;
        TChessboard* slot = board.NextSlot();
        ASSERT_EQ(slot, &context.m_pBoards[plies]) << plies;
        slot->m_cFields[63] = BLACK_QUEEN; // stale, the copy overwrites it
        slot->m_pPrevious = nullptr;
        ASSERT_EQ(board.CopyToSlot(slot), slot) << plies;
        EXPECT_EQ(slot->m_pPrevious, &board);
        EXPECT_EQ(slot->m_cFields[63], 0);
        unsigned char byTwoSteps[sizeof(TChessboard)];
        std::memcpy(byTwoSteps, static_cast<const void*>(slot), sizeof(TChessboard));
        slot->m_cFields[63] = BLACK_QUEEN;
        ASSERT_EQ(board.CopyToNextSlot(), slot) << plies;
        EXPECT_EQ(std::memcmp(byTwoSteps, static_cast<const void*>(slot), sizeof(TChessboard)), 0);
    }
}

TEST(AnalysisContext, SlotCopiesNeverFreeTheContext)
{
    TChessboard board(true);
    board.m_shPliesLeft = 7;
    {
        // A plain copy of the owner shares the context and must not free it on destruction.
        TChessboard sharing(false);
        sharing = board;
        EXPECT_FALSE(sharing.OwnsAnalysisContext());
    }
    TChessboard* slot = board.CopyToNextSlot();
    EXPECT_FALSE(slot->OwnsAnalysisContext());
    slot->~TChessboard(); // even an explicit destruction leaves the context alone
    EXPECT_TRUE(board.OwnsAnalysisContext());
    EXPECT_EQ(board.m_pAnalysisContext->m_pBoards[0].m_cFields[0], 0);
}

TEST(AnalysisContext, CopySearchDataClearsListPointers)
{
    TChessboard board(true);
    TAnalysisContext& context = *board.m_pAnalysisContext;
    TMove list[2] = {};
    TPassData pass{TMove{12, 28, 0, 0}};
    context.m_Pass.m_pPlyMoveList[9] = list;
    context.m_Pass.m_cPlyMoveCount[9] = 2;
    context.m_Pass.m_pPassData[1] = &pass;

    TChessboard other(true);
    other.m_pAnalysisContext->CopySearchData(context);
    EXPECT_EQ(other.m_pAnalysisContext->m_Pass.m_pPlyMoveList[9], nullptr);
    EXPECT_EQ(other.m_pAnalysisContext->m_Pass.m_cPlyMoveCount[9], 2);
    ASSERT_NE(other.m_pAnalysisContext->m_Pass.m_pPassData[1], nullptr);
    EXPECT_NE(other.m_pAnalysisContext->m_Pass.m_pPassData[1], &pass);
    EXPECT_EQ(other.m_pAnalysisContext->m_Pass.m_pPassData[1]->size(), 1u);
    delete other.m_pAnalysisContext->m_Pass.m_pPassData[1];
}

TEST(Chessboard, WhitePromotionBookkeeping)
{
    struct Case {
        const char* name;
        uint8_t knights, rooks, queens, bishops, bishop0;
        uint8_t type, to;
        bool valid;
    };
    const Case cases[] = {
        {"third knight", 2, 0, 0, 0, 0, FIGURE_KNIGHT, 60, false},
        {"second knight", 1, 0, 0, 0, 0, FIGURE_KNIGHT, 60, true},
        {"third rook", 0, 2, 0, 0, 0, FIGURE_ROOK, 60, false},
        {"second queen", 0, 0, 1, 0, 0, FIGURE_QUEEN, 60, false},
        {"bishop on the other colour", 0, 0, 0, 1, 2 /* c1 */, FIGURE_BISHOP, 58 /* c8 */, true},
        {"bishop on the same colour", 0, 0, 0, 1, 2, FIGURE_BISHOP, 57 /* b8 */, false},
    };
    for (const Case& c : cases) {
        TChessboard board(false);
        board.m_bWhiteFigureListsValid = 1;
        board.m_cFigureCounts[COUNT_WHITE_PAWNS] = 1;
        board.m_cFigureCounts[COUNT_WHITE_KNIGHTS] = c.knights;
        board.m_cFigureCounts[COUNT_WHITE_ROOKS] = c.rooks;
        board.m_cFigureCounts[COUNT_WHITE_QUEENS] = c.queens;
        board.m_cFigureCounts[COUNT_WHITE_BISHOPS] = c.bishops;
        board.m_cWhiteBishops[0] = c.bishop0;
        board.UpdateCountsOnWhitePromotion(TMove{static_cast<uint8_t>(c.to - 8), c.to, c.type, 0});
        EXPECT_EQ(board.m_bWhiteFigureListsValid, c.valid) << c.name;
        EXPECT_EQ(board.m_cFigureCounts[COUNT_WHITE_PAWNS], 0) << c.name;
        const int index = FigureCountIndex(static_cast<uint8_t>(FIGURE_WHITE | c.type));
        const uint8_t before[] = {c.queens, 0, c.rooks, 0, c.bishops, 0, c.knights};
        EXPECT_EQ(board.m_cFigureCounts[index], before[index] + 1) << c.name;
        if (c.valid && c.type == FIGURE_BISHOP) {
            EXPECT_EQ(board.m_cWhiteBishops[1], c.to);
        }
    }
}

TEST(Move, EqualityIgnoresFlagsAndValue)
{
    EXPECT_TRUE(AreMovesEqual(TMove{52, 60, 12, 0}, TMove{52, 60, 12 | 0x80 | 0x20, 99}));
    EXPECT_FALSE(AreMovesEqual(TMove{52, 60, 12, 0}, TMove{52, 60, 16, 0}));
}
