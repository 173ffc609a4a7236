// The king-and-queen data as the data file of a scratch "Precalc" folder, loaded into a container
// published for the test. Message boxes are counted, not shown. The destructor unloads the data
// and puts the settings back.
#pragma once

#include "board/locks.h"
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

namespace kqk {

class TLoadedRegister {
public:
    TGlobalRegisterContainer m_Container;
    TGlobalRegister* m_pRegister = nullptr;
    std::string m_sDir;

    TLoadedRegister() = default;
    TLoadedRegister(const TLoadedRegister&) = delete;
    TLoadedRegister& operator=(const TLoadedRegister&) = delete;

    // Writes the data (flag byte, then moves to mate by index) as "Q.precalc" and loads it into
    // memory; the load's own use is given back.
    void Load(const std::vector<uint8_t>& data = DataFile()) { Load(data, "Q", "Kc3 Qd4 ka8"); }
    // The same for the type `name`, loaded through a board of that type.
    void Load(const std::vector<uint8_t>& data, const std::string& name, const std::string& typeBoard)
    {
        char pattern[] = "/tmp/velmora_kqk_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_sDir = pattern;
        std::filesystem::create_directory(m_sDir + "/Precalc");
        ASSERT_TRUE(WriteFile(m_sDir + "/Precalc/" + name + ".precalc", data.data(), data.size()));
        SetStartupDirectory(m_sDir);
        g_ProgramOptions.GlobalRegisterForceDiskAccess = false;
        g_nPrecalcQuota = uint64_t{1} << 30;
        g_pGlobalRegisterContainer = &m_Container;
        Boxes() = 0;
        m_pSavedHandler = SetMessageBoxHandler([](const std::string&, const std::string&, unsigned) {
            ++Boxes();
            return MESSAGE_BOX_ANSWER_OK;
        });
        m_bHandlerSet = true;
        auto board = MakeBoard(typeBoard);
        m_pRegister = m_Container.GetRegister(*board);
        ASSERT_NE(m_pRegister, nullptr);
        m_Container.ReleaseRegister(m_pRegister);
    }

    // The use count the container keeps for the register: 0 when every use was given back.
    int32_t UseCount()
    {
        CCriticalSectionGuard guard(m_Container.m_csUse);
        return m_Container.m_mapUse[m_pRegister].m_nUseCount;
    }

    // Message boxes shown since Load.
    static int& Boxes()
    {
        static int boxes = 0;
        return boxes;
    }

    ~TLoadedRegister()
    {
        m_Container.Unload(false);
        if (m_bHandlerSet)
            SetMessageBoxHandler(m_pSavedHandler);
        g_pGlobalRegisterContainer = m_pSavedContainer;
        g_ProgramOptions = m_SavedOptions;
        g_nPrecalcQuota = m_nSavedQuota;
        if (!m_sDir.empty()) {
            std::error_code error;
            std::filesystem::remove_all(m_sDir, error);
        }
    }

private:
    TProgramOptions m_SavedOptions = g_ProgramOptions;
    uint64_t m_nSavedQuota = g_nPrecalcQuota.load();
    TGlobalRegisterContainer* m_pSavedContainer = g_pGlobalRegisterContainer;
    TMessageBoxHandler m_pSavedHandler = nullptr;
    bool m_bHandlerSet = false;
};

} // namespace kqk
