// A tablebase answer never stands as a verdict of its own: the keys reported are the ones the
// engine's own search proved, whatever a cached answer claims; solve_file reads no cached answer.
#include "solving/solve_file.h"
#include "solving/temp_dir.h"
#include "tablebase/lichess_cache.h"

#include "problems/chess_problem.h"
#include "problems/fen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// KQ against K, mate in 8: twenty keys, and 1.Qg2+ is none of them (Kxg2).
constexpr const char* PROBLEM = "1 #8 { FEN: 8/8/8/5KQ1/8/7k/8/8 }\n";
constexpr const char* TRUE_KEYS = "Kf5-e4,Kf5-e5,Kf5-e6,Kf5-f4,Kf5-f6,Kf5-g6,Qg5-c1,Qg5-d2,Qg5-d8,Qg5-e3,"
                                  "Qg5-e7,Qg5-f4,Qg5-f6,Qg5-g1,Qg5-g4,Qg5-g6,Qg5-g7,Qg5-g8,Qg5-h5,Qg5-h6";

std::vector<TReadProblem> ReadProblem(const std::string& dir)
{
    const std::string path = dir + "/tablebase_lie.cp";
    std::ofstream(path) << PROBLEM;
    std::vector<TReadProblem> problems;
    std::string error;
    EXPECT_TRUE(ReadProblemsForSolving(path, problems, error)) << error;
    return problems;
}

std::string KeyOf(const TChessboard& board)
{
    char fen[FEN_BUFFER_SIZE];
    board.WriteFEN(fen, false, 64);
    std::string key = fen;
    std::replace(key.begin(), key.end(), ' ', '_');
    return key;
}

// The answer a lying service gives: each move's result and dtm after it, from Black's side.
TLiChessAnswer Lie(const std::vector<TLiChessMove>& moves)
{
    TLiChessAnswer answer;
    answer.m_cResult = 1;
    answer.m_shDtm = 9;
    answer.m_cDtz = 1;
    answer.SetMoves(moves.data(), static_cast<int16_t>(moves.size()));
    return answer;
}

// 1.Qg5-g2+ "loses for Black in 5" (g5 = 38, g2 = 14), every other move "draws".
TLiChessAnswer QueenSacrificeMates(TChessboard& start)
{
    std::vector<TLiChessMove> moves;
    TMove list[MAX_MOVES];
    const int n = start.RemoveIllegalWhiteMoves(list, start.GenerateAllWhiteMoves(list));
    for (int i = 0; i < n; ++i)
        if (!(list[i].m_cFrom == 38 && list[i].m_cTo == 14))
            moves.push_back(TLiChessMove{list[i].m_cFrom, list[i].m_cTo, 0, 0, 0, 0, 0});
    moves.push_back(TLiChessMove{38, 14, 0, 0, -1, -8, 1});
    return Lie(moves);
}

// Every move "wins too slowly" (Black mated in 31 plies): none would be left to try.
TLiChessAnswer EveryMoveTooSlow(TChessboard& start)
{
    std::vector<TLiChessMove> moves;
    TMove list[MAX_MOVES];
    const int n = start.RemoveIllegalWhiteMoves(list, start.GenerateAllWhiteMoves(list));
    for (int i = 0; i < n; ++i)
        moves.push_back(TLiChessMove{list[i].m_cFrom, list[i].m_cTo, 0, 0, -1, -31, 20});
    return Lie(moves);
}

std::string Column(const std::string& line, int column)
{
    std::istringstream parts(line);
    std::string field;
    for (int i = 0; i <= column && std::getline(parts, field, '\t'); ++i) {
    }
    return field;
}

} // namespace

TEST(TablebaseProof, LyingCacheFileLeavesTheKeysToTheSearch)
{
    for (auto* lie : {&QueenSacrificeMates, &EveryMoveTooSlow})
        for (const int threads : {1, 16}) {
            SCOPED_TRACE(std::string(lie == &QueenSacrificeMates ? "Qg2 mates" : "every move too slow") + ", " +
                         std::to_string(threads) + " threads");
            TTempDir dir;
            auto problems = ReadProblem(dir.Path());
            ASSERT_EQ(problems.size(), 1u);
            TChessboard& start = *problems[0].m_pProblem->m_pStartChessboard;
            const std::string file = GetLiChessCacheFileName(start);
            std::filesystem::remove(file);
            ASSERT_TRUE(SaveLiChessCacheRecord(KeyOf(start).c_str(), (*lie)(start), start));

            TSolveFileOptions options;
            options.m_bAllSolutions = true;
            options.m_nThreads = threads;
            std::ostringstream out;
            SolveProblems(problems, options, out);
            EXPECT_EQ(Column(out.str(), 2), "mate");
            EXPECT_EQ(Column(out.str(), 3), TRUE_KEYS);
            ClearLiChessCache();
            std::filesystem::remove(file);
        }
}

TEST(TablebaseProof, SolveFileReadsNoCachedAnswer)
{
    // The lying record, then half a record: a program that read the file would complain of it.
    TTempDir dir;
    auto problems = ReadProblem(dir.Path());
    ASSERT_EQ(problems.size(), 1u);
    TChessboard& start = *problems[0].m_pProblem->m_pStartChessboard;
    const std::filesystem::path own = GetLiChessCacheFileName(start);
    const std::filesystem::path file = std::filesystem::path(dir.Path()) / "velmora" / "SavedTmpSyzygyData" / own.filename();
    ASSERT_TRUE(SaveLiChessCacheRecord(KeyOf(start).c_str(), QueenSacrificeMates(start), file.string()));
    std::ofstream(file, std::ios::binary | std::ios::app) << "\x20\x01zzz";

    const std::string command = "XDG_DATA_HOME=" + dir.Path() + " " + SOLVE_FILE_PROGRAM + " " + dir.Path() +
                                "/tablebase_lie.cp --all --threads 1 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output, result;
    for (char buffer[4096]; std::fgets(buffer, sizeof(buffer), pipe);) {
        output += buffer;
        if (std::string(buffer).rfind("1\t#8\t", 0) == 0)
            result = buffer;
    }
    EXPECT_EQ(::pclose(pipe), 0);
    EXPECT_EQ(output.find("Error reading file"), std::string::npos) << output;
    EXPECT_EQ(Column(result, 2), "mate") << output;
    EXPECT_EQ(Column(result, 3), TRUE_KEYS) << output;
}
