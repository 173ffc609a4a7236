/*
 * Runs the platform layer against the real operating system, from thread ids, stacks and processor
 * counts to file saves, the user data folder and the token reader. Tests that write to the disk
 * work below a TempDir, which goes away with its contents when the test ends. The save tests
 * compare error texts, an empty one meaning success, then count folder entries so that leftover
 * files show up. Environment variables are process-wide, so a TEnvironmentScope restores them.
 */
#include "platform/files.h"
#include "platform/safe_file.h"
#include "platform/string_split.h"
#include "platform/system_info.h"
#include "platform/threads.h"
#include "platform/user_folders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <thread>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Owns a new folder for one test. Valid() must be asserted first: if creation failed the path
// stays empty, and operator/ would give names relative to the current folder.
class TempDir {
public:
    TempDir()
    {
        // mkdtemp replaces the six X in place, so it needs a writable string, which then holds the
        // real name.
        std::string pattern = (fs::temp_directory_path() / "velmora-platform-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_Path = pattern;
    }
    ~TempDir()
    {
        if (!m_Path.empty())
            fs::remove_all(m_Path);
    }
    // An empty name gives the folder itself with a trailing slash: /tmp/t becomes /tmp/t/.
    std::string operator/(const std::string& name) const { return (m_Path / name).string(); }
    bool Valid() const { return !m_Path.empty(); }

private:
    fs::path m_Path;
};

// Makes missing parent folders and truncates an existing file. The unnamed stream is closed at the
// end of its statement, so the content can be read back at once.
void Write(const std::string& path, const std::string& content)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << content;
}

// Gives an empty string for a missing file as well as for an empty one, so absence needs its own
// check.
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
    // The join orders the write before the checks, so a plain variable is enough; the calling
    // thread still lives, so its id cannot be reused here.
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

// Counts over a made-up copy of the processor folders in Linux's sysfs, so the result does not
// depend on the machine.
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
    // Without this file cpu10 would add the pair (0, 2) and make four. The processors above have
    // no online file and still count.
    Write(root / "cpu10/online", "0\n"); // offline
    cpu("cpufreq", 0, 7);                 // not a processor
    Write(root / "cpu4/online", "1\n");  // no topology
    // cpu0 and cpu1 share the pair (0, 0), cpu2 adds (0, 1) and cpu3 adds (1, 0): three.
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

    // A plain POSIX rename would silently replace the file b. Here an existing target is refused,
    // file or folder, and the reads below show both files unchanged.
    EXPECT_EQ(RenameNoReplace(dir / "a", dir / "b"), ERenameResult::TargetExists);
    EXPECT_EQ(RenameNoReplace(dir / "a", dir / "d"), ERenameResult::TargetExists);
    EXPECT_EQ(Read(dir / "a"), "A");
    EXPECT_EQ(Read(dir / "b"), "B");
    EXPECT_EQ(RenameNoReplace(dir / "a", dir / "c"), ERenameResult::Done);
    EXPECT_EQ(Read(dir / "c"), "A");
    EXPECT_FALSE(GetFileAttributes(dir / "a").m_bExists);
    // The source has moved to c and e is free, so this failure differs from an occupied target.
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

namespace {

unsigned ModeOf(const std::string& path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    // Drops the file type bits: st_mode 0100600 of a regular file becomes 0600.
    return info.st_mode & 07777;
}

size_t EntriesIn(const std::string& folder)
{
    // Counts direct entries only, hidden ones included, so temporary files whose names start with
    // a dot are seen.
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

} // namespace

TEST(SafeFile, SaveThroughALinkWritesTheTargetAndKeepsTheLinkAndTheMode)
{
    TempDir root;
    ASSERT_TRUE(root.Valid());
    fs::create_directories(root / "store");
    const std::string target = root / "store/private.cp";
    Write(target, "old");
    ::chmod(target.c_str(), 0600);
    const std::string link = root / "link.cp";
    // The link's text is relative to the link's own folder; resolved against the current folder it
    // would miss the target.
    fs::create_symlink("store/private.cp", link); // relative, as users make them

    EXPECT_EQ(WriteFileReplacing(link, "new", true), "");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Read(link), "new");
    EXPECT_EQ(Read(target), "new");
    EXPECT_EQ(ModeOf(target), 0600u);
    // The backup is the old target, beside it; nothing is left beside the link.
    EXPECT_EQ(Read(target + ".BAK"), "old");
    EXPECT_EQ(ModeOf(target + ".BAK"), 0600u);
    // The root holds link.cp and store, and store holds private.cp and its backup; a leftover
    // temporary file would raise a count.
    EXPECT_EQ(EntriesIn(root / ""), 2u);
    EXPECT_EQ(EntriesIn(root / "store"), 2u);

    // Other modes are kept as well, and (where the saver may give it) the owner; a new file
    // gets the usual mode.
    ::chmod(target.c_str(), 0640);
    const bool bRoot = ::geteuid() == 0;
    if (bRoot) {
        ASSERT_EQ(::chown(target.c_str(), 4242, 4343), 0);
    }
    // The save puts a new file under the name, so the old mode and owner must be carried over to
    // it.
    EXPECT_EQ(WriteFileReplacing(target, "again"), "");
    EXPECT_EQ(ModeOf(target), 0640u);
    if (bRoot) {
        struct stat info {};
        ::stat(target.c_str(), &info);
        EXPECT_EQ(info.st_uid, 4242u);
        EXPECT_EQ(info.st_gid, 4343u);
    }
    // umask returns the old value only while setting a new one, so it is cleared for a moment and
    // put back. With 022 the new file gets 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(WriteFileReplacing(root / "fresh.cp", "x"), "");
    EXPECT_EQ(ModeOf(root / "fresh.cp"), 0666u & ~mask);
}

// Checks each refusal through both the one-call function and CReplacingFile, whose constructor
// already reports it. A refused save must not change a file or leave anything behind.
TEST(SafeFile, WriteProtectedFilesAndFoldersAreRefusedWithTheReason)
{
    TempDir root;
    ASSERT_TRUE(root.Valid());
    // Root may write anything; a file or folder that nobody may write is refused all the same.
    const std::string locked = root / "locked.cp";
    Write(locked, "keep");
    ::chmod(locked.c_str(), 0444);
    fs::create_directories(root / "shut");
    const std::string inShut = root / "shut/new.cp";
    ::chmod((root / "shut").c_str(), 0555);
    fs::create_directories(root / "folder.cp");

    struct Case {
        std::string path;
        std::string error;
    };
    const Case cases[] = {
        {locked, "Error opening file: " + locked + " (the file is write-protected)"},
        {inShut, "Error opening file: " + inShut + " (the folder " + (root / "shut") +
                     " cannot be written: it is write-protected)"},
        {root / "folder.cp", "Error opening file: " + (root / "folder.cp") + " (it is a folder)"},
        {"/dev/null", "Error opening file: /dev/null (it is not a regular file)"},
        {root / "none/x.cp", "Error opening file: " + (root / "none/x.cp") + " (the folder " + (root / "none") +
                                 " cannot be written: No such file or directory)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(WriteFileReplacing(c.path, "new", true), c.error);
        CReplacingFile stream(c.path);
        EXPECT_FALSE(stream.IsOpen());
        EXPECT_EQ(stream.Error(), c.error);
    }
    EXPECT_EQ(Read(locked), "keep");
    EXPECT_EQ(ModeOf(locked), 0444u);
    EXPECT_FALSE(fs::exists(locked + ".BAK"));
    EXPECT_EQ(EntriesIn(root / "shut"), 0u);
    // locked.cp, shut and folder.cp make three, so the folder none was not created either.
    EXPECT_EQ(EntriesIn(root / ""), 3u);
    ::chmod((root / "shut").c_str(), 0755);
}

TEST(SafeFile, AFailedFinalRenamePutsTheOldFileBack)
{
    TempDir root;
    ASSERT_TRUE(root.Valid());
    const std::string target = root / "result.cpdb";
    Write(target, "old");
    // Opening makes the temporary file beside the target. Its full name is not known here, so the
    // loop below finds it by the prefix .result.cpdb. instead.
    CReplacingFile file(target);
    ASSERT_TRUE(file.IsOpen());
    ASSERT_TRUE(file.Write("new", 3));
    // The temporary file vanishes before the rename, after the old file was moved aside.
    for (const auto& entry : fs::directory_iterator(root / ""))
        if (entry.path().filename().string().rfind(".result.cpdb.", 0) == 0)
            fs::remove(entry.path());
    EXPECT_FALSE(file.Commit(true));
    EXPECT_EQ(file.Error(), "Error writing to file: " + target + " (No such file or directory)");
    EXPECT_EQ(Read(target), "old");
    EXPECT_FALSE(fs::exists(target + ".BAK"));
}

TEST(Files, WholeFilesAreReadWithinTheSizeLimit)
{
    TempDir root;
    ASSERT_TRUE(root.Valid());
    std::string text = "stale";
    Write(root / "small", "abc");
    EXPECT_EQ(ReadWholeFile(root / "small", text), "");
    EXPECT_EQ(text, "abc");

    // A sparse file one byte over the limit is refused at once, unread.
    const std::string big = root / "big.cp";
    Write(big, "");
    fs::resize_file(big, MAX_READ_FILE_SIZE + 1);
    const std::string fifo = root / "pipe.cp";
    // An ordinary blocking open for reading would wait for a writer that does not come, and the
    // fifo case would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::string error;
        std::string text;
    };
    // A refusal must also empty the text, so that a caller does not go on with old content.
    const Case cases[] = {
        {big, "File " + big + " is larger than 64 MB and is not read", ""},
        // A device without end is read only up to the limit.
        {"/dev/zero", "File /dev/zero is larger than 64 MB and is not read", ""},
        {root / "", "Error opening file: " + (root / "") + " (it is a folder, not a file)", ""},
        {root / "none", "Error opening file: " + (root / "none") + " (No such file or directory)", ""},
        // A FIFO without a writer ends at once, empty.
        {fifo, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        text = "stale";
        EXPECT_EQ(ReadWholeFile(c.path, text), c.error);
        EXPECT_EQ(text, c.text);
    }
}

TEST(Threads, DetachedThreadWithItsOwnStack)
{
    std::atomic<bool> bRan{false};
    ASSERT_TRUE(StartDetachedThread(4u << 20, [&bRan] {
        // volatile keeps the array from being optimised away, and writing its first and last byte
        // touches both ends of its 2 MiB.
        volatile char big[2u << 20]; // more than the smallest stack would hold
        big[0] = 1;
        big[sizeof(big) - 1] = big[0];
        bRan = true;
    }));
    // A detached thread cannot be joined, so its flag is polled for at most 500 rounds of 10 ms,
    // about 5 seconds.
    for (int i = 0; i < 500 && !bRan; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(bRan);
}

namespace {

// Sets or clears an environment variable for the scope and restores it afterwards.
class TEnvironmentScope {
public:
    TEnvironmentScope(const char* name, const char* value) : m_szName(name)
    {
        // Copied before the change below, since setenv and unsetenv may invalidate the pointer
        // from getenv.
        if (const char* previous = std::getenv(name))
            m_sPrevious = previous;
        // Tells a variable that was set but empty from one not set; m_sPrevious is empty for both.
        m_bHadValue = std::getenv(name) != nullptr;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~TEnvironmentScope()
    {
        if (m_bHadValue)
            ::setenv(m_szName, m_sPrevious.c_str(), 1);
        else
            ::unsetenv(m_szName);
    }

private:
    // Only the pointer is kept, so the name must outlive the scope, as a string literal does.
    const char* m_szName;
    std::string m_sPrevious;
    bool m_bHadValue = false;
};

} // namespace

TEST(UserDataFolder, XdgDataHomeFirstElseUnderHomeAndCreatedOnFirstUse)
{
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    const std::string home = dir / "home";
    const std::string xdg = dir / "xdg/data";
    struct Case {
        const char* xdg; // null: not set
        std::string expected;
    } cases[] = {
        {xdg.c_str(), xdg + "/velmora"},
        {nullptr, home + "/.local/share/velmora"},
        {"", home + "/.local/share/velmora"},
        {"relative/data", home + "/.local/share/velmora"}, // only an absolute path counts
    };
    TEnvironmentScope homeScope("HOME", home.c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "(not set)");
        // Both trees go before each case, so finding the folder afterwards proves that this pass
        // made it, home folder included.
        fs::remove_all(dir / "home");
        fs::remove_all(dir / "xdg");
        ASSERT_FALSE(fs::exists(c.expected));
        TEnvironmentScope xdgScope("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(GetUserDataFolder(), c.expected);
        EXPECT_TRUE(fs::is_directory(c.expected)); // made with its parents on first use
        EXPECT_EQ(GetUserDataFolder(), c.expected); // and found again
    }
    EXPECT_FALSE(fs::exists("relative")); // nothing made in the current folder
}

TEST(UserDataFolder, ShippedFilesComeFromTheSourceTreeInTheBuildTree)
{
    // The tests run from the build tree: nothing is installed beside them.
    EXPECT_EQ(GetProgramDataFile("sample_problems.cp"), std::string(VELMORA_SOURCE_DIR) + "/data/sample_problems.cp");
    // A file that is nowhere: the installed path, so that an error can name it.
    const fs::path executable = GetExecutablePath();
    // lexically_normal folds the .. without looking at the disk: an executable /b/tests/run gives
    // /b/share/velmora/no-such-file.cp.
    EXPECT_EQ(GetProgramDataFile("no-such-file.cp"),
              (executable.parent_path() / "../share/velmora/no-such-file.cp").lexically_normal().string());
}

// An empty token is the sign of the end, so a run of blanks must not yield one: "a  bc d" gives
// three tokens and the fourth call is empty.
TEST(ReadNextToken, BlanksSeparateTokensAndAnEmptyOneEndsTheText)
{
    struct TCase {
        const char* m_szText;
        std::vector<std::string> m_vTokens;
    };
    const TCase cases[] = {
        {"a  bc d", {"a", "bc", "d"}},
        {"   ", {}},
        {"", {}},
        {"  lead trail  ", {"lead", "trail"}},
        {"one", {"one"}},
    };
    for (const TCase& c : cases) {
        const char* cursor = nullptr;
        std::vector<std::string> tokens;
        std::string token;
        // The bound of ten stops a reader that does not advance, which would otherwise loop
        // forever.
        while (!ReadNextToken(token, c.m_szText, cursor).empty() && tokens.size() < 10)
            tokens.push_back(token);
        EXPECT_EQ(tokens, c.m_vTokens) << '"' << c.m_szText << '"';
        // Used up: it stays empty.
        EXPECT_TRUE(ReadNextToken(token, c.m_szText, cursor).empty());
    }
}
