// Replacing a file with a backup: the file's name is never missing, and one backup stays.
#include "platform/safe_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class ReplacingBackup : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "velmora-backup-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_Folder = pattern;
    }
    void TearDown() override
    {
        SetBeforeReplacingRenameHook(nullptr);
        fs::remove_all(m_Folder);
    }
    std::string Path(const std::string& name) const { return (m_Folder / name).string(); }
    std::set<std::string> Entries() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_Folder))
            names.insert(entry.path().filename().string());
        return names;
    }

    fs::path m_Folder;
};

std::string Read(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// What the name held at the moment just before the new file took it.
std::string g_sSeenAtRename;

void NoteTargetAtRename(const std::string& target)
{
    g_sSeenAtRename = fs::exists(target) ? Read(target) : "<missing>";
}

} // namespace

TEST_F(ReplacingBackup, TheNameHoldsTheOldFileUntilTheNewOneTakesIt)
{
    const std::string file = Path("problems.cp");
    std::ofstream(file) << "old";
    std::ofstream(file + ".BAK") << "older";
    g_sSeenAtRename.clear();
    SetBeforeReplacingRenameHook(NoteTargetAtRename);
    EXPECT_EQ(WriteFileReplacing(file, "new", true), "");
    // Moving the old file aside first left no file under the name at this moment.
    EXPECT_EQ(g_sSeenAtRename, "old");
    EXPECT_EQ(Read(file), "new");
    EXPECT_EQ(Read(file + ".BAK"), "old");
    EXPECT_EQ(Entries(), (std::set<std::string>{"problems.cp", "problems.cp.BAK"}));
}

TEST_F(ReplacingBackup, SavesAtTheSameTimeLeaveOneBackup)
{
    const std::string file = Path("problems.cp");
    std::ofstream(file) << "start";
    std::vector<std::thread> savers;
    for (int t = 0; t < 8; ++t)
        savers.emplace_back([&file, t] {
            for (int i = 0; i < 40; ++i)
                EXPECT_EQ(WriteFileReplacing(file, "saver " + std::to_string(t), true), "");
        });
    for (std::thread& saver : savers)
        saver.join();
    EXPECT_EQ(Entries(), (std::set<std::string>{"problems.cp", "problems.cp.BAK"}));
    EXPECT_EQ(Read(file).rfind("saver ", 0), 0u);
}
