#include "global_register/unpacked_dump.h"
#include "packing/lz4_container.h"
#include "register_fixture.h"

#include <filesystem>
#include <sys/stat.h>

using register_test::Board;
using register_test::RegisterDirectoryTest;

// The tools' copy of a loaded LZ4 file: written beside it, whole, only in the customised
// version and only when the window saw Ctrl+Shift held.
TEST_F(RegisterDirectoryTest, UnpackedCopyOfAnLZ4FileIsWrittenOnlyWhenAsked)
{
    const auto& data = kqk::DataFile();
    const std::string lz4 = m_sPrecalc + "Q.precalc.lz4";
    const std::string dump = lz4 + ".unpacked";
    ASSERT_TRUE(CompressToLZ4File(data.data(), data.size(), lz4));

    struct TCase {
        bool m_bCustomized;
        bool m_bKeysHeld;
        bool m_bDumped;
    };
    for (const TCase c : {TCase{false, false, false}, TCase{true, false, false}, TCase{false, true, false},
                          TCase{true, true, true}}) {
        std::filesystem::remove(dump);
        g_ProgramOptions.CustomizedVersion = c.m_bCustomized;
        g_bDumpUnpackedPrecalcData = c.m_bKeysHeld;
        TGlobalRegister* reg = m_Container.GetRegister(*Board("Kc3 Qd4 ka8"));
        ASSERT_NE(reg, nullptr);
        m_Container.ReleaseRegister(reg);
        m_Container.Unload(false);
        EXPECT_EQ(std::filesystem::exists(dump), c.m_bDumped) << c.m_bCustomized << c.m_bKeysHeld;
        if (c.m_bDumped) {
            EXPECT_EQ(kqk::ReadFile(dump), data);
        }
    }

    // A folder that cannot be written: no copy, no leftover, and the data still load.
    if (geteuid() != 0) {
        std::filesystem::remove(dump);
        ASSERT_EQ(chmod(m_sPrecalc.c_str(), 0555), 0);
        TGlobalRegister* reg = m_Container.GetRegister(*Board("Kc3 Qd4 ka8"));
        EXPECT_NE(reg, nullptr);
        if (reg)
            m_Container.ReleaseRegister(reg);
        m_Container.Unload(false);
        chmod(m_sPrecalc.c_str(), 0755);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_sPrecalc), {}), 1);
    }
}
