// A scratch directory with a "Precalc" folder as the current directory of the registers, a
// container published for the test, settings put back afterwards, and recorded message boxes.
#pragma once

#include "common/board_setup.h"
#include "common/kqk_table.h"
#include "global_register/global_register.h"
#include "platform/program_options.h"
#include "platform/window_services.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace register_test {

inline std::vector<std::string>& Boxes()
{
    static std::vector<std::string> boxes;
    return boxes;
}

// Records each box; questions are answered by g_nAnswer.
inline int g_nAnswer = MESSAGE_BOX_ANSWER_NO;
inline int RecordBox(const std::string& text, const std::string& caption, unsigned)
{
    Boxes().push_back(caption + "|" + text);
    return g_nAnswer;
}

class RegisterDirectoryTest : public ::testing::Test {
protected:
    std::string m_sDir;
    std::string m_sPrecalc;
    TGlobalRegisterContainer m_Container;
    TProgramOptions m_SavedOptions = g_ProgramOptions;
    uint64_t m_nSavedQuota = g_nPrecalcQuota.load();
    TMessageBoxHandler m_pSavedHandler = nullptr;

    void SetUp() override
    {
        char pattern[] = "/tmp/velmora_globreg_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_sDir = pattern;
        m_sPrecalc = m_sDir + "/Precalc/";
        std::filesystem::create_directory(m_sPrecalc);
        SetStartupDirectory(m_sDir);
        g_pGlobalRegisterContainer = &m_Container;
        g_nPrecalcQuota = uint64_t{1} << 30;
        g_ProgramOptions.GlobalRegisterForceDiskAccess = false;
        g_ProgramOptions.UseDataPackedForRandomAccess = 2;
        g_ProgramOptions.AskForGlobalRegisterRecompression = 0;
        g_ProgramOptions.AskIfSaveAfterDecompressAllToMem = false;
        g_ProgramOptions.PrecalcPath.clear();
        g_ProgramOptions.LanguageId = 1;
        Boxes().clear();
        g_nAnswer = MESSAGE_BOX_ANSWER_NO;
        m_pSavedHandler = SetMessageBoxHandler(RecordBox);
    }

    void TearDown() override
    {
        m_Container.Unload(false);
        g_pGlobalRegisterContainer = nullptr;
        SetMessageBoxHandler(m_pSavedHandler);
        g_ProgramOptions = m_SavedOptions;
        g_nPrecalcQuota = m_nSavedQuota;
        std::error_code error;
        std::filesystem::remove_all(m_sDir, error);
    }

    // The Q data (king and queen against king) as a plain file in Precalc.
    std::string WriteKqkPlain()
    {
        const std::string path = m_sPrecalc + "Q.precalc";
        const auto& data = kqk::DataFile();
        EXPECT_TRUE(kqk::WriteFile(path, data.data(), data.size()));
        return path;
    }
};

// A board of the position type with these men (kings included), plies left as given.
inline std::unique_ptr<TChessboard> Board(const std::string& men, uint16_t pliesLeft = 1)
{
    auto board = MakeBoard(men);
    board->m_shPliesLeft = board->m_shPliesAtRoot = pliesLeft;
    return board;
}

} // namespace register_test
