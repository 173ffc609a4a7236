// Many search threads share one register: run under ThreadSanitizer by the CI.
#include "register_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>
#include <vector>

using namespace register_test;

namespace {

constexpr int THREADS = 16;
constexpr uint32_t PER_THREAD = 1500;

// A random position that carries its number in the second rank, so that numbers give
// distinct positions.
std::unique_ptr<TChessboard> RandomBoard(uint32_t number)
{
    static constexpr uint8_t figures[] = {WHITE_PAWN, BLACK_PAWN, WHITE_BISHOP, BLACK_BISHOP, WHITE_ROOK, BLACK_ROOK, BLACK_KNIGHT};
    auto board = NumberedBoard(number);
    std::mt19937 random(number * 2654435761u);
    for (int n = 0; n < 6; ++n)
        board->m_cFields[16 + random() % 40] = figures[random() % std::size(figures)];
    return board;
}

uint16_t PliesOf(uint32_t number) { return static_cast<uint16_t>(5 + 2 * (number % 8)); }
bool IsMateNumber(uint32_t number) { return number % 3 != 0; }
uint32_t KeyOf(uint32_t number) { return number % 4; }

void RunThreads(const std::function<void(int)>& body)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back(body, t);
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace

TEST(RegisterThreads, ConcurrentInsertsAndLookUpsLoseNothing)
{
    TRegisterMemoryShare share(256);
    TAggregatedTemporaryChessboardRegister reg;
    // Few buckets, so that they turn into maps while other threads read them.
    reg.SetBucketCount(1024);
    std::atomic<uint32_t> nWrongAnswers{0};

    RunThreads([&](int t) {
        for (uint32_t i = 0; i < PER_THREAD; ++i) {
            const uint32_t number = t * PER_THREAD + i;
            auto board = RandomBoard(number);
            reg.Insert(PliesOf(number), *board, IsMateNumber(number));
            if (number % 2 == 0)
                reg.InsertIntoSubregister(PliesOf(number) + 2, *board, KeyOf(number), 0);
            // Its own result is there at once; another thread's is there or unknown.
            if (reg.IsMate(PliesOf(number), *board, 99, 0) != (IsMateNumber(number) ? 1 : 0))
                ++nWrongAnswers;
            const uint32_t other = ((t + 1) % THREADS) * PER_THREAD + i;
            const uint8_t answer = reg.IsMate(PliesOf(other), *RandomBoard(other), 99, 0);
            if (answer != TEMPREG_NO_ENTRY && answer != (IsMateNumber(other) ? 1 : 0))
                ++nWrongAnswers;
        }
    });

    EXPECT_EQ(nWrongAnswers.load(), 0u);
    EXPECT_EQ(reg.m_nItemCount.load(), THREADS * PER_THREAD);
    EXPECT_EQ(CountItems(reg.m_Table), THREADS * PER_THREAD);
    EXPECT_EQ(reg.DoubtfulElementsIn.load(), THREADS * PER_THREAD / 2);
    for (uint32_t number = 0; number < THREADS * PER_THREAD; ++number) {
        auto board = RandomBoard(number);
        ASSERT_EQ(reg.IsMate(PliesOf(number), *board, 99, 0), IsMateNumber(number) ? 1 : 0) << number;
        if (number % 2 == 0 && !IsMateNumber(number)) {
            ASSERT_EQ(reg.IsMate(PliesOf(number) + 2, *board, KeyOf(number), 0), TEMPREG_NO_MATE_UNDER_HEURISTICS)
                << number;
        }
    }
}

TEST(RegisterThreads, CleanUpsAndClearsKeepTheCountsRight)
{
    TRegisterMemoryShare share(1); // 1293 items: the threads fill it many times over
    TAggregatedTemporaryChessboardRegister reg;
    reg.SetBucketCount(REGISTER_BUCKETS_SMALL);

    RunThreads([&](int t) {
        for (uint32_t i = 0; i < PER_THREAD; ++i) {
            const uint32_t number = t * PER_THREAD + i;
            auto board = RandomBoard(number);
            // The searches' order: make room first, store only below the capacity.
            if (reg.m_nItemCount.load(std::memory_order_relaxed) >= reg.m_nCapacity.load(std::memory_order_relaxed))
                reg.EmptySomeDataWhenRegisterFull(false);
            if (reg.m_nItemCount.load(std::memory_order_relaxed) < reg.m_nCapacity.load(std::memory_order_relaxed))
                reg.Insert(PliesOf(number), *board, IsMateNumber(number));
            reg.InsertIntoSubregister(PliesOf(number), *board, KeyOf(number), 0);
            reg.IsMate(PliesOf(number), *board, KeyOf(number), 0);
            if (t == 0 && i % 100 == 50) {
                reg.SkipNextRemoveDoubtful(KeyOf(i), 0);
                reg.RemoveDoubtful(KeyOf(i + 1), 0);
            }
            if (t == 1 && i % 500 == 250)
                reg.Clear(255, true);
        }
    });

    EXPECT_EQ(reg.m_nItemCount.load(), CountItems(reg.m_Table));
    uint32_t nDoubtful = 0;
    for (const auto& [key, sub] : reg.m_mapSubregisters) {
        EXPECT_EQ(sub->m_nItemCount.load(), CountItems(sub->m_Table));
        nDoubtful += sub->m_nItemCount.load();
    }
    EXPECT_EQ(reg.DoubtfulElementsIn.load(), nDoubtful);
}

namespace {

// Each number is stored by two threads, so they meet on its bucket as well as on others.
uint32_t SharedNumber(int t, uint32_t i, bool bNeighbour)
{
    return static_cast<uint32_t>((t + (bNeighbour ? 1 : 0)) % THREADS) * PER_THREAD + i;
}

} // namespace

// Inserts hold only their bucket's stripe; the removals and resizes hold them all. Fewer buckets
// than stripes make a stripe cover several buckets, more make many buckets share one stripe.
TEST(RegisterThreads, StripedInsertsKeepEveryItemWhileRemovalsRun)
{
    for (const uint32_t nBuckets : {64u, 1024u, REGISTER_BUCKETS_SMALL}) {
        SCOPED_TRACE(nBuckets);
        TRegisterMemoryShare share(256);
        TAggregatedTemporaryChessboardRegister reg;
        reg.SetBucketCount(nBuckets);
        std::atomic<int> nRunning{THREADS};
        std::atomic<uint32_t> nWrongAnswers{0};

        std::thread remover([&] {
            // Takes the 3-ply items only: the 5-ply and longer ones must all stay.
            while (nRunning.load() > 0)
                reg.RemoveNMovers(3);
        });
        RunThreads([&](int t) {
            for (uint32_t i = 0; i < PER_THREAD / 2; ++i) {
                for (const bool bNeighbour : {false, true}) {
                    const uint32_t number = SharedNumber(t, i, bNeighbour);
                    auto board = RandomBoard(number);
                    reg.Insert(PliesOf(number), *board, IsMateNumber(number));
                    reg.Insert(3, *RandomBoard(number + THREADS * PER_THREAD), true);
                    if (reg.IsMate(PliesOf(number), *board, 0, 0) != (IsMateNumber(number) ? 1 : 0))
                        ++nWrongAnswers;
                }
            }
            --nRunning;
        });
        remover.join();

        EXPECT_EQ(nWrongAnswers.load(), 0u);
        reg.RemoveNMovers(3);
        EXPECT_EQ(reg.m_nItemCount.load(), CountItems(reg.m_Table));
        EXPECT_EQ(reg.m_nItemCount.load(), THREADS * PER_THREAD / 2);
        for (int t = 0; t < THREADS; ++t) {
            for (uint32_t i = 0; i < PER_THREAD / 2; ++i) {
                const uint32_t number = SharedNumber(t, i, false);
                uint16_t movesMate = 0xFFFF;
                uint16_t movesNoMate = 0xFFFF;
                ASSERT_TRUE(reg.FindMainTableItem(*RandomBoard(number), movesMate, movesNoMate)) << number;
                EXPECT_EQ(movesMate, IsMateNumber(number) ? PliesOf(number) : 0) << number;
                EXPECT_EQ(movesNoMate, IsMateNumber(number) ? 0 : PliesOf(number)) << number;
            }
        }
    }
}

// A resize changes which stripe guards which bucket while look-ups and inserts go on.
TEST(RegisterThreads, ResizesWhileInsertingGiveNoWrongAnswers)
{
    TRegisterMemoryShare share(256);
    TAggregatedTemporaryChessboardRegister reg;
    reg.SetBucketCount(32);
    std::atomic<int> nRunning{THREADS};
    std::atomic<uint32_t> nWrongAnswers{0};

    std::thread resizer([&] {
        for (uint32_t n = 0; nRunning.load() > 0; ++n)
            reg.SetBucketCount(n % 2 == 0 ? 1024 : 32);
    });
    RunThreads([&](int t) {
        for (uint32_t i = 0; i < PER_THREAD; ++i) {
            const uint32_t number = SharedNumber(t, i, i % 2 != 0);
            auto board = RandomBoard(number);
            reg.Insert(PliesOf(number), *board, IsMateNumber(number));
            // The resize may have dropped it at once.
            const uint8_t answer = reg.IsMate(PliesOf(number), *board, 0, 0);
            if (answer != TEMPREG_NO_ENTRY && answer != (IsMateNumber(number) ? 1 : 0))
                ++nWrongAnswers;
        }
        --nRunning;
    });
    resizer.join();

    EXPECT_EQ(nWrongAnswers.load(), 0u);
    EXPECT_EQ(reg.m_nItemCount.load(), CountItems(reg.m_Table));
}

// Tables come and go on many threads at once, as the probes' sub-registers do, in sizes that
// take each other's arrays back: every table gets an array of its own, all 0, and finds what
// it stored.
TEST(RegisterThreads, TablesMadeAndDroppedSideBySideEachGetAClearArrayOfTheirOwn)
{
    constexpr uint32_t ROUNDS = 150, BOARDS = 60;
    std::atomic<uint32_t> nUnclear{0}, nLost{0};
    RunThreads([&](int t) {
        for (uint32_t round = 0; round < ROUNDS; ++round) {
            auto table = std::make_unique<TRegisterCombinedMap>();
            table->Resize(round % 3 == 0 ? REGISTER_BUCKETS_SMALL : 64u << (round % 2));
            if (!IsArrayClear(*table))
                ++nUnclear;
            for (uint32_t i = 0; i < BOARDS; ++i) {
                auto board = RandomBoard(SharedNumber(t, i, false));
                const uint32_t hash = TChessboard::CalculateHash(*board);
                if (!table->Find(board->m_cFields, hash))
                    table->Add(board->m_cFields, hash, {0, 4});
            }
            for (uint32_t i = 0; i < BOARDS; ++i) {
                auto board = RandomBoard(SharedNumber(t, i, false));
                if (!table->Find(board->m_cFields, TChessboard::CalculateHash(*board)))
                    ++nLost;
            }
            if (round % 2 == 0)
                table->Empty(false, nullptr, nullptr, true);
        }
    });
    EXPECT_EQ(nUnclear.load(), 0u);
    EXPECT_EQ(nLost.load(), 0u);
}

// Sub-register inserts run side by side: two threads store each result, and all of them start
// on sub-registers that do not exist yet; every item is counted once.
TEST(RegisterThreads, SubregisterInsertsOfTheSameItemsCountEachOnce)
{
    TRegisterMemoryShare share(256);
    TAggregatedTemporaryChessboardRegister reg;
    reg.SetBucketCount(64);

    RunThreads([&](int t) {
        for (uint32_t i = 0; i < PER_THREAD / 2; ++i) {
            for (const bool bNeighbour : {false, true}) {
                const uint32_t number = SharedNumber(t, i, bNeighbour);
                reg.InsertIntoSubregister(PliesOf(number), *RandomBoard(number), KeyOf(number), 0);
            }
        }
    });

    uint32_t nItems = 0;
    for (const auto& [key, sub] : reg.m_mapSubregisters) {
        EXPECT_EQ(sub->m_nItemCount.load(), CountItems(sub->m_Table));
        nItems += sub->m_nItemCount.load();
    }
    EXPECT_EQ(reg.m_mapSubregisters.size(), 4u);
    EXPECT_EQ(nItems, THREADS * PER_THREAD / 2);
    EXPECT_EQ(reg.DoubtfulElementsIn.load(), nItems);
    for (int t = 0; t < THREADS; ++t) {
        for (uint32_t i = 0; i < PER_THREAD / 2; ++i) {
            const uint32_t number = SharedNumber(t, i, false);
            ASSERT_EQ(reg.IsMate(PliesOf(number), *RandomBoard(number), KeyOf(number), 0),
                      TEMPREG_NO_MATE_UNDER_HEURISTICS)
                << number;
        }
    }
}

// Sub-registers appear (and are cleared) while other threads look up under their keys, most of
// which skip the map on the key bits: the thread that clears finds its own result at once, and
// any other result is there or unknown, never a wrong answer.
TEST(RegisterThreads, NewSubregistersAreFoundAsSoonAsTheyExist)
{
    TRegisterMemoryShare share(256);
    TAggregatedTemporaryChessboardRegister reg;
    reg.SetBucketCount(64);
    std::atomic<uint32_t> nWrongAnswers{0};
    constexpr uint32_t KEYS_PER_THREAD = 40;

    RunThreads([&](int t) {
        auto board = RandomBoard(static_cast<uint32_t>(t));
        for (uint32_t i = 0; i < KEYS_PER_THREAD; ++i) {
            const uint32_t key = 0x100 + static_cast<uint32_t>(t) * KEYS_PER_THREAD + i;
            reg.InsertIntoSubregister(9, *board, key, 1);
            // Thread 1 clears, after its own look-up; another thread's result may be cleared
            // between its insert and its look-up.
            const uint8_t own = reg.IsMate(9, *board, key, 1);
            if (own != TEMPREG_NO_MATE_UNDER_HEURISTICS && (t == 1 || own != TEMPREG_NO_ENTRY))
                ++nWrongAnswers;
            if (t == 1 && i % 16 == 15)
                reg.Clear(255, true);
            // The next thread's board under the key it stores now or soon; never under a key
            // nobody stores.
            auto other = RandomBoard(static_cast<uint32_t>((t + 1) % THREADS));
            const uint32_t otherKey = 0x100 + static_cast<uint32_t>((t + 1) % THREADS) * KEYS_PER_THREAD + i;
            const uint8_t answer = reg.IsMate(9, *other, otherKey, 1);
            if (answer != TEMPREG_NO_ENTRY && answer != TEMPREG_NO_MATE_UNDER_HEURISTICS)
                ++nWrongAnswers;
            if (reg.IsMate(9, *other, otherKey, 2) != TEMPREG_NO_ENTRY)
                ++nWrongAnswers;
        }
    });

    EXPECT_EQ(nWrongAnswers.load(), 0u);
    // What the last clear left: every sub-register still there answers for its key.
    for (const auto& [key, sub] : reg.m_mapSubregisters) {
        EXPECT_NE(reg.m_nSubregisterKeyBits.load() & TAggregatedTemporaryChessboardRegister::SubregisterKeyBit(key), 0u);
        EXPECT_EQ(sub->m_nItemCount.load(), 1u);
    }
}

// The hints for a node's replies walk the sub-register of the node's key too, each table under
// a stripe of its own, while that sub-register is emptied, resized, cleared away and made anew:
// the look-ups that follow answer as without the hints.
TEST(RegisterThreads, ReplyHintsUnderAKeyWhileItsSubregisterComesAndGoes)
{
    TRegisterMemoryShare share(256);
    TAggregatedTemporaryChessboardRegister reg;
    reg.SetBucketCount(1024);
    constexpr uint32_t KEY = 0x40;
    std::atomic<int> nRunning{THREADS};
    std::atomic<uint32_t> nWrongAnswers{0};

    std::thread changer([&] {
        for (uint32_t n = 0; nRunning.load() > 0; ++n) {
            switch (n % 4) {
            case 0: reg.RemoveDoubtful(KEY, 0); break;
            case 1: reg.SetBucketCount(n % 8 == 1 ? 64 : 1024); break;
            case 2: reg.Clear(255, true); break;
            default: reg.InsertIntoSubregister(9, *RandomBoard(n), KEY, 0); break;
            }
        }
    });
    RunThreads([&](int t) {
        for (uint32_t i = 0; i < PER_THREAD / 4; ++i) {
            auto parent = RandomBoard(static_cast<uint32_t>(t) * PER_THREAD + i);
            parent->m_nSpecialHeuristics = KEY;
            parent->m_nHeuristicParams = 0;
            TMove replies[8];
            uint8_t count = 0;
            for (const int step : {-9, -8, -7, -1, 1, 7, 8, 9}) {
                const int to = 60 + step;
                if (to < 64 && parent->m_cFields[to] == 0)
                    replies[count++] = {60, static_cast<uint8_t>(to), 0, 0};
            }
            auto after = [&](uint8_t r) {
                auto board = std::make_unique<TChessboard>(*parent);
                board->m_cFields[replies[r].m_cTo] = BLACK_KING;
                board->m_cFields[60] = 0;
                return board;
            };
            if (count > 0)
                reg.InsertIntoSubregister(9, *after(0), KEY, 0);
            uint32_t hashes[8];
            reg.PrefetchReplies(*parent, replies, count, hashes);
            for (uint8_t r = 0; r < count; ++r) {
                // Stored under the key or not (the changer may have taken it): never a mate. Every
                // other one is asked by the hash of its hint.
                const uint8_t answer =
                    r % 2 ? reg.IsMateWithHash(9, *after(r), hashes[r], KEY, 0) : reg.IsMate(9, *after(r), KEY, 0);
                if (answer != TEMPREG_NO_ENTRY && answer != TEMPREG_NO_MATE_UNDER_HEURISTICS)
                    ++nWrongAnswers;
            }
        }
        --nRunning;
    });
    changer.join();
    EXPECT_EQ(nWrongAnswers.load(), 0u);
}

// Pass workers at their relaxation steps: each stores under a key, looks up, and removes the
// key's results once a step, while the others go on storing and looking up. The skips given
// before are taken one a removal, whatever the order; the counts stay those of the tables.
TEST(RegisterThreads, DoubtfulRemovalsWhileOthersLookUp)
{
    TRegisterMemoryShare share(256);
    TAggregatedTemporaryChessboardRegister reg;
    reg.SetBucketCount(1024);
    constexpr uint32_t STEPS = 8, KEYS = 2;
    constexpr int32_t SKIPS[KEYS] = {20, 200}; // all taken, and more than all the removals
    for (uint32_t key = 0; key < KEYS; ++key)
        for (int32_t n = 0; n < SKIPS[key]; ++n)
            reg.SkipNextRemoveDoubtful(0x80 + key, 0);
    std::atomic<uint32_t> nWrongAnswers{0};

    RunThreads([&](int t) {
        const uint32_t key = 0x80 + static_cast<uint32_t>(t) % KEYS;
        for (uint32_t step = 0; step < STEPS; ++step) {
            for (uint32_t i = 0; i < 40; ++i) {
                auto board = RandomBoard((static_cast<uint32_t>(t) * STEPS + step) * 40 + i);
                reg.InsertIntoSubregister(9, *board, key, 0);
                const uint8_t answer = reg.IsMate(9, *board, key, 0);
                if (answer != TEMPREG_NO_ENTRY && answer != TEMPREG_NO_MATE_UNDER_HEURISTICS)
                    ++nWrongAnswers;
            }
            reg.RemoveDoubtful(key, 0);
        }
    });

    EXPECT_EQ(nWrongAnswers.load(), 0u);
    constexpr int32_t REMOVALS = THREADS / KEYS * STEPS;
    uint32_t nDoubtful = 0;
    for (uint32_t key = 0; key < KEYS; ++key) {
        const uint64_t k = HeuristicsKey(0x80 + key, 0);
        EXPECT_EQ(reg.m_mapSkipCounts.at(k), std::max(0, SKIPS[key] - REMOVALS));
        const TTemporaryChessboardRegister<1>& sub = *reg.m_mapSubregisters.at(k);
        EXPECT_EQ(sub.m_nItemCount.load(), CountItems(sub.m_Table));
        nDoubtful += sub.m_nItemCount.load();
    }
    EXPECT_EQ(reg.DoubtfulElementsIn.load(), nDoubtful);
    // The key whose skips are all taken empties at the next removal; the other keeps its items.
    const uint32_t nFirst = reg.m_mapSubregisters.at(HeuristicsKey(0x80, 0))->m_nItemCount.load();
    EXPECT_EQ(reg.RemoveDoubtful(0x80, 0), nFirst);
    EXPECT_EQ(reg.RemoveDoubtful(0x81, 0), 0u);
    EXPECT_EQ(reg.DoubtfulElementsIn.load(), nDoubtful - nFirst);
    EXPECT_EQ(CountItems(reg.m_mapSubregisters.at(HeuristicsKey(0x80, 0))->m_Table), 0u);
}

// The workers reaching a relaxation step all remove the same key at once: the skips are taken
// one a removal, the one removal after them hands over every item, and the others find nothing
// left. The sub-register is left as one removal leaves it, and takes items again.
TEST(RegisterThreads, SimultaneousRemovalsOfOneKeyRemoveItOnce)
{
    TRegisterMemoryShare share(256);
    TAggregatedTemporaryChessboardRegister reg;
    reg.SetBucketCount(REGISTER_BUCKETS_LARGE);
    constexpr uint32_t KEY = 0x80, ITEMS = 500;
    constexpr int32_t SKIPS = 3;
    for (uint32_t i = 0; i < ITEMS; ++i)
        reg.InsertIntoSubregister(9, *RandomBoard(i), KEY, 0);
    for (int32_t n = 0; n < SKIPS; ++n)
        reg.SkipNextRemoveDoubtful(KEY, 0);
    const TTemporaryChessboardRegister<1>& sub = *reg.m_mapSubregisters.at(HeuristicsKey(KEY, 0));
    const uint32_t nItems = sub.m_nItemCount.load();
    ASSERT_GT(nItems, ITEMS / 2);

    std::atomic<int> nWaiting{THREADS};
    std::atomic<uint32_t> nRemoved{0}, nRemovers{0};
    RunThreads([&](int) {
        nWaiting.fetch_sub(1);
        while (nWaiting.load() > 0)
            std::this_thread::yield();
        const uint32_t n = reg.RemoveDoubtful(KEY, 0);
        nRemoved.fetch_add(n);
        if (n != 0)
            nRemovers.fetch_add(1);
    });

    EXPECT_EQ(nRemoved.load(), nItems);
    EXPECT_EQ(nRemovers.load(), 1u);
    EXPECT_EQ(reg.m_mapSkipCounts.at(HeuristicsKey(KEY, 0)), 0);
    EXPECT_EQ(reg.DoubtfulElementsIn.load(), 0u);
    EXPECT_EQ(sub.m_nItemCount.load(), 0u);
    EXPECT_EQ(CountItems(sub.m_Table), 0u);
    EXPECT_EQ(sub.m_Table.m_nBucketCount, REGISTER_BUCKETS_LARGE);
    EXPECT_EQ(sub.m_bStore3PlyItems.load(), 1);

    auto board = RandomBoard(0);
    reg.InsertIntoSubregister(9, *board, KEY, 0);
    EXPECT_EQ(reg.IsMate(9, *board, KEY, 0), TEMPREG_NO_MATE_UNDER_HEURISTICS);
    EXPECT_EQ(reg.DoubtfulElementsIn.load(), 1u);
}
