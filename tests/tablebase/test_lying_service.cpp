// A service that lies about a position: its answer reaches the cache, and the solve still
// reports only the keys its own search proved.
#include "https_test_server.h"

#include "solving/solve_file.h"
#include "tablebase/lichess_cache.h"

#include "platform/program_options.h"
#include "problems/chess_problem.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

TEST(LyingTablebaseService, ItsMateClaimIsNoKey)
{
    TTestCertificates certificates;
    ASSERT_TRUE(certificates.IsMade());
    // KQ against K, mate in 8: 1.Qg5-g2+ Kxg2 "loses for Black in 4 moves".
    certificates.WriteFile("answer.json", R"({"checkmate":false,"dtz":1,"dtm":9,"category":"win","moves":[)"
                                          R"({"uci":"g5g2","dtz":-1,"dtm":-8,"category":"loss"}]})");
    THttpsTestServer server(certificates.File("leaf.pem"), certificates.File("leaf.key"), certificates.File("answer.json"));
    ASSERT_GT(server.Port(), 0);
    g_LiChess.Configure(server.Host(), certificates.File("ca.pem"));
    PurgeLiChessCache();

    const std::string path = testing::TempDir() + "lying_service.cp";
    std::ofstream(path) << "1 #8 { FEN: 8/8/8/5KQ1/8/7k/8/8 }\n";
    std::vector<TReadProblem> problems;
    std::string error;
    ASSERT_TRUE(ReadProblemsForSolving(path, problems, error)) << error;
    std::remove(path.c_str());
    ASSERT_EQ(problems.size(), 1u);
    const TChessboard& start = *problems[0].m_pProblem->m_pStartChessboard;
    // The window asks about the shown position; the answer is cached before the solve.
    ASSERT_EQ(QueryLiChessNow(start), 0);
    TLiChessAnswer cached;
    ASSERT_TRUE(FindLiChessCacheAnswer(start, cached));
    ASSERT_EQ(cached.m_shMoveCount, 1);

    TSolveFileOptions options;
    options.m_bAllSolutions = true;
    options.m_nThreads = 1;
    std::ostringstream out;
    SolveProblems(problems, options, out);
    EXPECT_NE(out.str().find("\tmate\tKf5-e4,Kf5-e5,Kf5-e6,Kf5-f4,Kf5-f6,Kf5-g6,Qg5-c1,Qg5-d2,Qg5-d8,Qg5-e3,Qg5-e7,"
                             "Qg5-f4,Qg5-f6,Qg5-g1,Qg5-g4,Qg5-g6,Qg5-g7,Qg5-g8,Qg5-h5,Qg5-h6\t"),
              std::string::npos)
        << out.str();
    g_LiChess.Configure("");
    PurgeLiChessCache();
}
