#include "platform/files.h"
#include "platform/safe_file.h"
#include "platform/system_info.h"
#include "platform/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "velmora-platform-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_Path = pattern;
    }
    ~TempDir()
    {
        if (!m_Path.empty())
            fs::remove_all(m_Path);
    }
    std::string operator/(const std::string& name) const { return (m_Path / name).string(); }
    bool Valid() const { return !m_Path.empty(); }

private:
    fs::path m_Path;
};

void Write(const std::string& path, const std::string& content)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << content;
}

std::string Read(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

} // namespace

TEST(Threads, ThreadIdsAreNonZeroAndDistinct)
{
    const uint32_t mine = GetCurrentThreadId();
    EXPECT_NE(mine, 0u);
    EXPECT_EQ(GetCurrentThreadId(), mine);
    uint32_t other = 0;
    std::thread([&] { other = GetCurrentThreadId(); }).join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, mine);
    YieldThread();
}

TEST(Threads, TickCountFollowsTime)
{
    const uint64_t start = GetTickCount64();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(GetTickCount64() - start, 20u);
}

TEST(SystemInfo, MachineCounts)
{
    const unsigned logical = CountLogicalProcessors();
    EXPECT_GT(logical, 0u);
    EXPECT_LE(CountPhysicalCores(), logical);
    const TMemoryStatus memory = GetMemoryStatus();
    EXPECT_GT(memory.m_nTotalPhysical, 0u);
    EXPECT_GT(memory.m_nAvailablePhysical, 0u);
    EXPECT_LE(memory.m_nAvailablePhysical, memory.m_nTotalPhysical);
}

TEST(SystemInfo, CoresAreDistinctPackageCorePairsOfOnlineProcessors)
{
    TempDir root;
    ASSERT_TRUE(root.Valid());
    auto cpu = [&](const std::string& name, int package, int core) {
        Write(root / (name + "/topology/physical_package_id"), std::to_string(package) + "\n");
        Write(root / (name + "/topology/core_id"), std::to_string(core) + "\n");
    };
    cpu("cpu0", 0, 0);
    cpu("cpu1", 0, 0); // second thread of core 0
    cpu("cpu2", 0, 1);
    cpu("cpu3", 1, 0); // same core id in another package
    cpu("cpu10", 0, 2);
    Write(root / "cpu10/online", "0\n"); // offline
    cpu("cpufreq", 0, 7);                 // not a processor
    Write(root / "cpu4/online", "1\n");  // no topology
    EXPECT_EQ(CountPhysicalCores((root / "").c_str()), 3u);
    EXPECT_EQ(CountPhysicalCores((root / "missing").c_str()), 0u);
}

TEST(Files, AttributesDeleteAndRename)
{
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    Write(dir / "a", "A");
    Write(dir / "b", "B");
    fs::create_directory(dir / "d");

    EXPECT_TRUE(GetFileAttributes(dir / "a").m_bExists);
    EXPECT_FALSE(GetFileAttributes(dir / "a").m_bDirectory);
    EXPECT_TRUE(GetFileAttributes(dir / "d").m_bDirectory);
    EXPECT_FALSE(GetFileAttributes(dir / "none").m_bExists);

    EXPECT_EQ(RenameNoReplace(dir / "a", dir / "b"), ERenameResult::TargetExists);
    EXPECT_EQ(RenameNoReplace(dir / "a", dir / "d"), ERenameResult::TargetExists);
    EXPECT_EQ(Read(dir / "a"), "A");
    EXPECT_EQ(Read(dir / "b"), "B");
    EXPECT_EQ(RenameNoReplace(dir / "a", dir / "c"), ERenameResult::Done);
    EXPECT_EQ(Read(dir / "c"), "A");
    EXPECT_FALSE(GetFileAttributes(dir / "a").m_bExists);
    EXPECT_EQ(RenameNoReplace(dir / "a", dir / "e"), ERenameResult::Failed);

    EXPECT_FALSE(DeleteFile(dir / "d"));
    EXPECT_TRUE(GetFileAttributes(dir / "d").m_bDirectory);
    EXPECT_TRUE(DeleteFile(dir / "b"));
    EXPECT_FALSE(GetFileAttributes(dir / "b").m_bExists);
    EXPECT_FALSE(DeleteFile(dir / "b"));
}

TEST(SafeFile, AppendedLinesKeepTheOldContentAndLeaveNoTemporaryFile)
{
    TempDir root;
    ASSERT_TRUE(root.Valid());
    const std::string log = root / "program.log";
    EXPECT_TRUE(AppendLineToFile(log, "first"));
    EXPECT_TRUE(AppendLineToFile(log, "second"));
    EXPECT_EQ(Read(log), "first\nsecond\n");
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(log).parent_path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1u);
    // A folder where the file should be is never replaced.
    fs::create_directories(root / "folder.log");
    EXPECT_FALSE(AppendLineToFile(root / "folder.log", "line"));
    EXPECT_TRUE(fs::is_directory(root / "folder.log"));
}

TEST(Threads, DetachedThreadWithItsOwnStack)
{
    std::atomic<bool> bRan{false};
    ASSERT_TRUE(StartDetachedThread(4u << 20, [&bRan] {
        volatile char big[2u << 20]; // more than the smallest stack would hold
        big[0] = 1;
        big[sizeof(big) - 1] = big[0];
        bRan = true;
    }));
    for (int i = 0; i < 500 && !bRan; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(bRan);
}
