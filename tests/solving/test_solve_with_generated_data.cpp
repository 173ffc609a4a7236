// A whole solve of an ending with generated precalculated data and without them: the same keys,
// far fewer positions searched with them.
#include "global_register/precalc_tools.h"
#include "global_register/register_fixture.h"
#include "solving/solve_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class SolveWithGeneratedData : public register_test::RegisterDirectoryTest {
protected:
    void SetUp() override
    {
        RegisterDirectoryTest::SetUp();
        for (const char* men : {"Kc3 Qd4 ka8", "Kc3 Rd4 ka8"}) {
            auto board = register_test::Board(men, 13);
            ASSERT_EQ(GeneratePrecalculatedData(*board), 0) << men;
        }
    }

    // The result line's fields of a solve of every key on one thread.
    std::vector<std::string> SolveAll(const std::string& fen, int moves, bool bWithData)
    {
        const std::string path = m_sDir + "/ending.cp";
        std::ofstream(path) << "UTF-8\n\n\n1 #" << moves << "\n{\n\tFEN: " << fen << "\n}\n";
        std::vector<TReadProblem> problems;
        std::string error;
        if (!ReadProblemsForSolving(path, problems, error))
            return {error};
        TSolveFileOptions options;
        options.m_nThreads = 1;
        options.m_bAllSolutions = true;
        g_pGlobalRegisterContainer = bWithData ? &m_Container : nullptr;
        std::ostringstream out;
        SolveProblems(problems, options, out);
        g_pGlobalRegisterContainer = &m_Container;
        std::vector<std::string> fields;
        std::istringstream parts(out.str().substr(0, out.str().find('\n')));
        for (std::string field; std::getline(parts, field, '\t');)
            fields.push_back(field);
        fields.resize(6);
        return fields;
    }
};

} // namespace

// A rook mate in six (the generated data's own length for it): the one key found with the data
// and without, the solve with the data searching next to nothing.
TEST_F(SolveWithGeneratedData, RookMateKeysAreTheSameWithFarFewerNodes)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(NDEBUG)
    GTEST_SKIP() << "the solve without data takes long in unoptimised builds";
#endif
    const std::string fen = "2R5/8/8/8/8/8/8/2K3k1 w - - 0 1";
    {
        auto board = register_test::Board("Kc1 Rc8 kg1", 13);
        TGlobalRegister* reg = m_Container.GetRegister(*board);
        ASSERT_NE(reg, nullptr);
        EXPECT_EQ(reg->IsMateByIndex(*board), 11);
        m_Container.ReleaseRegister(reg);
    }
    ::testing::internal::CaptureStdout();
    const std::vector<std::string> without = SolveAll(fen, 6, false);
    const std::vector<std::string> with = SolveAll(fen, 6, true);
    ::testing::internal::GetCapturedStdout();
    std::printf("#6: %s nodes without the data, %s with them\n", without[5].c_str(), with[5].c_str());
    ASSERT_EQ(without[2], "mate");
    EXPECT_EQ(without[3], "Rc8-c2");
    EXPECT_EQ(with[2], "mate");
    EXPECT_EQ(with[3], without[3]);
    EXPECT_LT(std::stoull(with[5]) * 100, std::stoull(without[5]));
}
