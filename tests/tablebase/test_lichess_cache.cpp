// The answer cache, its key rule, the .lichess files and the queries' conditions.
#include "https_test_server.h"

#include "tablebase/lichess_cache.h"

#include "common/board_setup.h"
#include "platform/program_options.h"
#include "platform/window_services.h"
#include "problems/chess_problem.h"
#include "problems/fen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace {

// Checks how answers travel between the service, the cache in memory and the .lichess files, and
// when a query is made at all. The fixture empties the cache, records message boxes instead of
// showing them and puts the global options back, because the cache, the query counter and the
// service object are shared by the whole program. Some tests write files byte by byte with
// RecordBytes and load them; others query an offline client, a port nobody listens on or a local
// HTTPS server. Queries on a thread report through LogCallback, and the test waits for them with
// WaitForCallbacks.
std::vector<std::pair<std::string, std::string>> g_vBoxes;

int RecordBox(const std::string& text, const std::string& caption, unsigned)
{
    // Kept in order of appearance, so a test can check the number of boxes as well as their texts;
    // the OK answer lets the calling code go on without a user.
    g_vBoxes.emplace_back(text, caption);
    return MESSAGE_BOX_ANSWER_OK;
}

// White to move (15 plies): five men.
std::unique_ptr<TChessboard> FiveMen(const std::string& fields = "Kb1 Qd4 Rh2 ka8 pa7")
{
    auto board = MakeBoard(fields);
    board->m_shPliesLeft = board->m_shPliesAtRoot = 15;
    return board;
}

std::string KeyOf(const TChessboard& board, uint16_t moveNumber)
{
    char fen[FEN_BUFFER_SIZE];
    board.WriteFEN(fen, false, moveNumber);
    std::string key = fen;
    // Cache keys are FEN texts with underscores for the blanks. The move number is part of the
    // text, which is why the tests can build two different keys for one position.
    std::replace(key.begin(), key.end(), ' ', '_');
    return key;
}

TLiChessAnswer SomeAnswer(int moves)
{
    TLiChessAnswer answer;
    answer.m_cResult = 1;
    answer.m_shDtm = 9;
    answer.m_cDtz = 3;
    std::vector<TLiChessMove> list;
    // The moves run from d4 (27) to 35, 36 and so on with distances -8, -9 and so on, so each
    // differs from the others and passes the range checks. Zero moves give an empty list with
    // count 0, which is not the -1 of a missing list.
    for (int i = 0; i < moves; ++i)
        list.push_back(TLiChessMove{27, static_cast<uint8_t>(35 + i), 0, 0, -1, static_cast<int16_t>(-8 - i), 2});
    answer.SetMoves(list.data(), static_cast<int16_t>(moves));
    return answer;
}

// The record as the format lays it out, built here independently of the writer.
std::string RecordBytes(const std::string& key, const TLiChessAnswer& answer)
{
    // The count is stored twice, its low byte in front of the key and both bytes behind the
    // position's values, low byte first. A record takes 2 + key + 6 + 8 * moves bytes, so with two
    // moves it is 24 bytes longer than its key. The key's length has a single byte.
    std::string out;
    out += static_cast<char>(key.size());
    out += static_cast<char>(answer.m_shMoveCount & 0xFF);
    out += key;
    out += static_cast<char>(answer.m_cResult);
    out += static_cast<char>(answer.m_shDtm & 0xFF);
    out += static_cast<char>((answer.m_shDtm >> 8) & 0xFF);
    out += static_cast<char>(answer.m_cDtz);
    out += static_cast<char>(answer.m_shMoveCount & 0xFF);
    out += static_cast<char>((answer.m_shMoveCount >> 8) & 0xFF);
    for (int i = 0; i < answer.m_shMoveCount; ++i)
        out.append(reinterpret_cast<const char*>(&answer.m_pMoves[static_cast<size_t>(i)]), 8);
    return out;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class LiChessCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Purging removes files as well as answers, so nothing an earlier test or run left behind
        // can answer a query or change the byte comparisons.
        PurgeLiChessCache();
        g_vBoxes.clear();
        m_pPreviousBox = SetMessageBoxHandler(RecordBox);
        m_Saved = g_ProgramOptions;
        g_bSecondInstance = false;
        g_nLiChessQueries.store(0);
    }
    void TearDown() override
    {
        SetMessageBoxHandler(m_pPreviousBox);
        g_ProgramOptions = m_Saved;
        g_bSecondInstance = false;
        g_LiChess.Configure("");
        g_LiChess.SetTimeouts(5000, 10000);
        PurgeLiChessCache();
    }

    TMessageBoxHandler m_pPreviousBox = nullptr;
    TProgramOptions m_Saved;
};

// The same fixture under a second suite name, which a gtest filter can select on its own.
class LiChessCacheThreads : public LiChessCache {};

// Callbacks may arrive on a query's thread, so m_Mutex guards m_vCalls and m_Done wakes the
// waiting test. The log outlives a single test; whoever counts calls must clear it first.
struct TCallbackLog {
    std::mutex m_Mutex;
    std::condition_variable m_Done;
    std::vector<std::pair<std::string, uint8_t>> m_vCalls;
};
TCallbackLog g_CallbackLog;

void LogCallback(const char* key, uint8_t status)
{
    std::lock_guard<std::mutex> lock(g_CallbackLog.m_Mutex);
    // The key is copied into a string, so the log does not depend on the caller's buffer after the
    // callback returns.
    g_CallbackLog.m_vCalls.emplace_back(key, status);
    g_CallbackLog.m_Done.notify_all();
}

bool WaitForCallbacks(size_t count)
{
    std::unique_lock<std::mutex> lock(g_CallbackLog.m_Mutex);
    // Returns false after 20 seconds instead of hanging. The condition looks at the total in the
    // log, so a call that came before the wait began counts too.
    return g_CallbackLog.m_Done.wait_for(lock, std::chrono::seconds(20), [count] { return g_CallbackLog.m_vCalls.size() >= count; });
}

} // namespace

TEST_F(LiChessCache, TheMoveNumberDoesNotCount)
{
    const auto board = FiveMen();
    {
        std::lock_guard<std::mutex> lock(g_csLiChessCache);
        // Stored under move number 64 and looked up with 12: FindLiChessCacheEntry must pass over
        // that part of the key. Direct use of the map holds g_csLiChessCache, while
        // FindLiChessCacheAnswer is called without it.
        g_LiChessCache[KeyOf(*board, 64)] = SomeAnswer(2);
    }
    {
        std::lock_guard<std::mutex> lock(g_csLiChessCache);
        EXPECT_NE(FindLiChessCacheEntry(KeyOf(*board, 12).c_str(), g_LiChessCache), g_LiChessCache.end());
    }
    TLiChessAnswer found;
    ASSERT_TRUE(FindLiChessCacheAnswer(*board, found)); // its own move number is 1
    EXPECT_EQ(found.m_shMoveCount, 2);
    EXPECT_EQ(int(found.m_pMoves[1].m_shDtm), -9);
    // The other side to move is another position.
    board->m_shPliesLeft = 14;
    EXPECT_FALSE(FindLiChessCacheAnswer(*board, found));
    ClearLiChessCache();
    board->m_shPliesLeft = 15;
    EXPECT_FALSE(FindLiChessCacheAnswer(*board, found));
}

TEST_F(LiChessCache, ARepeatedQueryAnswersTwoAndAFailedOneIsNotAskedAgain)
{
    const auto board = FiveMen();
    TChessboard::CLiChess offline; // no connection: no answer
    const std::string file = GetLiChessCacheFileName(*board);
    // The caller counts the query before the call and QueryLiChessCached takes it off again,
    // whether it asked the service or found the entry in the cache. A count left at 1 would look
    // like a query still in flight.
    g_nLiChessQueries.store(1);
    EXPECT_EQ(QueryLiChessCached(offline, KeyOf(*board, 64), true, file, g_csLiChessCache, g_LiChessCache, LogCallback), 0);
    EXPECT_EQ(g_nLiChessQueries.load(), 0);
    g_nLiChessQueries.store(1);
    // The first call failed with 0 but left a placeholder under the key; the second finds it and
    // returns 2 without asking.
    EXPECT_EQ(QueryLiChessCached(offline, KeyOf(*board, 64), true, file, g_csLiChessCache, g_LiChessCache, LogCallback), 2);
    EXPECT_EQ(g_nLiChessQueries.load(), 0);
    // The placeholder is what the cache knows: an answer without a move list.
    TLiChessAnswer found;
    ASSERT_TRUE(FindLiChessCacheAnswer(*board, found));
    EXPECT_EQ(found.m_shMoveCount, -1);
    // The placeholder lives in memory only, so a failed query is not remembered by a later run.
    EXPECT_FALSE(std::filesystem::exists(file));
    std::lock_guard<std::mutex> lock(g_CallbackLog.m_Mutex);
    ASSERT_GE(g_CallbackLog.m_vCalls.size(), 2u);
    EXPECT_EQ(g_CallbackLog.m_vCalls.back().second, 2);
    g_CallbackLog.m_vCalls.clear();
}

TEST_F(LiChessCache, EightMenAndASwitchedOffServiceAskNothing)
{
    g_LiChess.Configure("127.0.0.1:1"); // nothing listens: a query fails at once
    // Refused and failed queries both return 0, so the request count is what tells whether the
    // service was asked.
    const uint64_t before = g_LiChess.GetRequestCount();
    const auto eight = FiveMen("Kb1 Qd4 Rh2 Pc2 Pd2 ka8 pa7 pb7");
    EXPECT_EQ(StartLiChessQueryThread(*eight, nullptr), 0);
    EXPECT_EQ(QueryLiChessNow(*eight), 0);
    EXPECT_EQ(g_LiChess.GetRequestCount(), before);

    const auto seven = FiveMen("Kb1 Qd4 Rh2 Pc2 ka8 pa7 pb7");
    // Seven men are few enough, so -1 in the options is now the sole reason for refusing.
    g_ProgramOptions.LichessLevels = -1;
    EXPECT_EQ(StartLiChessQueryThread(*seven, nullptr), 0);
    EXPECT_EQ(QueryLiChessNow(*seven), 0);
    EXPECT_EQ(g_LiChess.GetRequestCount(), before);
    TLiChessAnswer found;
    EXPECT_FALSE(FindLiChessCacheAnswer(*seven, found));

    // The problem's own LICHESSLEVELS asks even then.
    TChessProblem problem;
    problem.m_shLichessLevelsOption = 1;
    seven->m_pProblem = &problem;
    EXPECT_EQ(QueryLiChessNow(*seven), 0);
    EXPECT_EQ(g_LiChess.GetRequestCount(), before + 1);
    EXPECT_TRUE(FindLiChessCacheAnswer(*seven, found));
    // The problem is declared after the board and destroyed before it, so the board must let go of
    // the pointer first.
    seven->m_pProblem = nullptr;

    g_ProgramOptions.LichessLevels = 0;
    // The queen stands on another square because the failed query above already left an entry for
    // the first position, which would be answered from the cache without a request.
    const auto other = FiveMen("Kb1 Qd5 Rh2 Pc2 ka8 pa7 pb7");
    EXPECT_EQ(QueryLiChessNow(*other), 0);
    EXPECT_EQ(g_LiChess.GetRequestCount(), before + 2);
}

TEST_F(LiChessCacheThreads, AQueryWaitsForTheOneInFlightAndGivesUp)
{
    const auto board = FiveMen();
    const uint32_t skipped = g_nLiChessSkippedQueries.load();
    g_nLiChessQueries.store(1); // another query in flight that does not end
    EXPECT_EQ(StartLiChessQueryThread(*board, LogCallback), 255);
    EXPECT_EQ(g_nLiChessSkippedQueries.load(), skipped + 1);
    // The query that gave up returned 255 and was counted as skipped, and it left the other one's
    // count of 1 untouched.
    EXPECT_EQ(g_nLiChessQueries.load(), 1);
    g_nLiChessQueries.store(0);
}

TEST_F(LiChessCacheThreads, AnAnswerIsKeptInMemoryAndInTheFileButNotByASecondInstance)
{
    // Declared before the server, so the server ends first and the certificate files are removed
    // after it.
    TTestCertificates certificates;
    ASSERT_TRUE(certificates.IsMade());
    certificates.WriteFile("answer.json",
                           R"({"checkmate":false,"dtz":3,"dtm":9,"category":"win","moves":[)"
                           R"({"uci":"d4d5","dtz":-2,"dtm":-8,"category":"loss"},{"uci":"h2h8","dtz":0,"dtm":0,"category":"draw"}]})");
    THttpsTestServer server(certificates.File("leaf.pem"), certificates.File("leaf.key"), certificates.File("answer.json"));
    ASSERT_GT(server.Port(), 0);
    g_LiChess.Configure(server.Host(), certificates.File("ca.pem"));
    {
        std::lock_guard<std::mutex> lock(g_CallbackLog.m_Mutex);
        // Calls left by earlier tests would satisfy WaitForCallbacks(1) at once and put a foreign
        // key at index 0.
        g_CallbackLog.m_vCalls.clear();
    }

    const auto board = FiveMen();
    ASSERT_EQ(StartLiChessQueryThread(*board, LogCallback), 1);
    ASSERT_TRUE(WaitForCallbacks(1));
    {
        std::lock_guard<std::mutex> lock(g_CallbackLog.m_Mutex);
        EXPECT_EQ(g_CallbackLog.m_vCalls[0].first, KeyOf(*board, 64));
        EXPECT_EQ(g_CallbackLog.m_vCalls[0].second, 1);
    }
    // The callback alone does not show that the query is over; the count falling to zero does, and
    // only then are the cache and the file examined.
    while (g_nLiChessQueries.load() != 0)
        std::this_thread::yield();
    TLiChessAnswer found;
    ASSERT_TRUE(FindLiChessCacheAnswer(*board, found));
    ASSERT_EQ(found.m_shMoveCount, 2);
    EXPECT_EQ(found.m_shDtm, 9);
    // The move d4d5 ends on 4 * 8 + 3 = 35.
    EXPECT_EQ(found.m_pMoves[0].m_cTo, 35);
    const std::string file = GetLiChessCacheFileName(*board);
    EXPECT_EQ(ReadAll(file), RecordBytes(KeyOf(*board, 64), found));
    // A later run reads it back.
    ClearLiChessCache();
    EXPECT_TRUE(LoadLiChessCacheFile(*board));
    TLiChessAnswer loaded;
    ASSERT_TRUE(FindLiChessCacheAnswer(*board, loaded));
    // The key "k" is a filler: with equal keys the comparison covers just the values and the
    // moves.
    EXPECT_EQ(RecordBytes("k", loaded), RecordBytes("k", found));

    // A second instance keeps the answer in memory and appends nothing.
    g_bSecondInstance = true;
    // The server gives the same two moves for this position, but the position is new to the cache,
    // so the answer has to come from a query.
    const auto other = FiveMen("Kb1 Qd5 Rh2 ka8 pa7");
    ASSERT_EQ(QueryLiChessNow(*other), 0);
    ASSERT_TRUE(FindLiChessCacheAnswer(*other, found));
    EXPECT_EQ(found.m_shMoveCount, 2);
    // By now found holds the other position's answer, so the expected bytes come from loaded.
    EXPECT_EQ(ReadAll(file), RecordBytes(KeyOf(*board, 64), loaded));
    EXPECT_FALSE(std::filesystem::exists(GetLiChessCacheFileName(*other)));
    EXPECT_FALSE(SaveLiChessCacheRecord(KeyOf(*other, 64).c_str(), found, *board));
    EXPECT_EQ(ReadAll(file), RecordBytes(KeyOf(*board, 64), loaded));
    EXPECT_TRUE(g_vBoxes.empty());
}

TEST_F(LiChessCache, ACutLastRecordKeepsTheRecordsBeforeIt)
{
    const auto start = FiveMen();
    const auto second = FiveMen("Kb1 Qd5 Rh2 ka8 pa7");
    const auto third = FiveMen("Kb1 Qd6 Rh2 ka8 pa7");
    const std::string file = GetLiChessCacheFileName(*start);
    // The last argument picks the file, so the records of three different positions all go into
    // the one belonging to start. Saving does not fill the cache in memory: the third answer is
    // still unknown after the load below.
    ASSERT_TRUE(SaveLiChessCacheRecord(KeyOf(*start, 64).c_str(), SomeAnswer(3), *start));
    ASSERT_TRUE(SaveLiChessCacheRecord(KeyOf(*second, 64).c_str(), SomeAnswer(0), *start));
    ASSERT_TRUE(SaveLiChessCacheRecord(KeyOf(*third, 64).c_str(), SomeAnswer(4), *start));
    EXPECT_EQ(ReadAll(file), RecordBytes(KeyOf(*start, 64), SomeAnswer(3)) + RecordBytes(KeyOf(*second, 64), SomeAnswer(0)) +
                                 RecordBytes(KeyOf(*third, 64), SomeAnswer(4)));
    // Three bytes less leave the last 8-byte move of the third record incomplete, while the two
    // records before it stay whole.
    std::filesystem::resize_file(file, std::filesystem::file_size(file) - 3);

    EXPECT_FALSE(LoadLiChessCacheFile(*start));
    ASSERT_EQ(g_vBoxes.size(), 1u);
    EXPECT_EQ(g_vBoxes[0].first, "Error reading file " + file);
    EXPECT_EQ(g_vBoxes[0].second, "Error");
    TLiChessAnswer found;
    EXPECT_TRUE(FindLiChessCacheAnswer(*start, found));
    EXPECT_EQ(found.m_shMoveCount, 3);
    EXPECT_TRUE(FindLiChessCacheAnswer(*second, found));
    EXPECT_EQ(found.m_shMoveCount, 0);
    EXPECT_FALSE(FindLiChessCacheAnswer(*third, found));
}

TEST_F(LiChessCache, DamagedRecordsAreDroppedAndCraftedCountsNeverRead)
{
    const auto start = FiveMen();
    const auto second = FiveMen("Kb1 Qd5 Rh2 ka8 pa7");
    const std::string file = GetLiChessCacheFileName(*start);
    // The file is written by hand here, so its folder may not exist yet.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    TLiChessAnswer bad = SomeAnswer(2);
    bad.m_pMoves[1].m_cTo = bad.m_pMoves[1].m_cFrom; // fails the range checks
    const std::string good = RecordBytes(KeyOf(*second, 64), SomeAnswer(1));
    {
        std::ofstream out(file, std::ios::binary);
        out << RecordBytes(KeyOf(*start, 64), bad) << RecordBytes("not a fen", SomeAnswer(1)) << good;
    }
    // Both bad records have a consistent length, so the reader can step over them to the good one.
    // Two dropped records make the load fail but raise a single message box.
    EXPECT_FALSE(LoadLiChessCacheFile(*start));
    EXPECT_EQ(g_vBoxes.size(), 1u);
    TLiChessAnswer found;
    EXPECT_FALSE(FindLiChessCacheAnswer(*start, found));
    EXPECT_TRUE(FindLiChessCacheAnswer(*second, found)); // the whole record behind them stays

    // The count's two copies disagree: the reading stops there, nothing behind it is read.
    ClearLiChessCache();
    g_vBoxes.clear();
    std::string crafted = RecordBytes(KeyOf(*start, 64), SomeAnswer(2));
    // Byte 1 is the count's first copy. It now says 200, which would mean 1600 bytes of moves,
    // while the second copy still says 2 and only 16 bytes follow.
    crafted[1] = static_cast<char>(200);
    {
        std::ofstream out(file, std::ios::binary);
        out << good << crafted << good;
    }
    EXPECT_FALSE(LoadLiChessCacheFile(*start));
    EXPECT_EQ(g_vBoxes.size(), 1u);
    EXPECT_TRUE(FindLiChessCacheAnswer(*second, found));
    EXPECT_FALSE(FindLiChessCacheAnswer(*start, found));

    // Duplicates are reported when asked for; the later record wins.
    ClearLiChessCache();
    g_vBoxes.clear();
    g_ProgramOptions.WarningOnLichessDataRepetition = true;
    {
        std::ofstream out(file, std::ios::binary);
        out << good << good << RecordBytes(KeyOf(*second, 64), SomeAnswer(3));
    }
    EXPECT_TRUE(LoadLiChessCacheFile(*start));
    // Three records under one key make two repetitions: the second equals the first, the third has
    // 3 moves instead of 1. Neither makes the load fail.
    ASSERT_EQ(g_vBoxes.size(), 2u);
    EXPECT_NE(g_vBoxes[0].first.find("Both entries are the same"), std::string::npos);
    EXPECT_NE(g_vBoxes[1].first.find("Entries differ"), std::string::npos);
    EXPECT_EQ(g_vBoxes[1].second, "Warning");
    ASSERT_TRUE(FindLiChessCacheAnswer(*second, found));
    EXPECT_EQ(found.m_shMoveCount, 3);

    // A missing file is no error; the purge removes the files and the answers.
    EXPECT_EQ(PurgeLiChessCache(), 1u);
    EXPECT_FALSE(FindLiChessCacheAnswer(*second, found));
    g_vBoxes.clear();
    // False without a message box: a missing file differs from a damaged one only by the silence.
    EXPECT_FALSE(LoadLiChessCacheFile(*start));
    EXPECT_TRUE(g_vBoxes.empty());
}
