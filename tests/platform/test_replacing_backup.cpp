// Replacing a file with a backup: the file's name is never missing, and one backup stays.
#include "platform/safe_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Gives each test a new folder. If it cannot be made, the fatal failure in SetUp makes gtest skip
// the test body, so the tests may rely on m_Folder.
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
        // The hook outlives the test that set it and would otherwise still run in later ones.
        SetBeforeReplacingRenameHook(nullptr);
        fs::remove_all(m_Folder);
    }
    std::string Path(const std::string& name) const { return (m_Folder / name).string(); }
    // Lists hidden names too, so comparing the whole set shows leftover temporary files as well as
    // missing ones.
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

// Runs inside the save. Read gives an empty string for a missing file too, so absence gets a text
// of its own.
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
    // Cleared first, so that a value afterwards proves that the hook was called.
    g_sSeenAtRename.clear();
    SetBeforeReplacingRenameHook(NoteTargetAtRename);
    EXPECT_EQ(WriteFileReplacing(file, "new", true), "");
    // Moving the old file aside first left no file under the name at this moment.
    EXPECT_EQ(g_sSeenAtRename, "old");
    EXPECT_EQ(Read(file), "new");
    EXPECT_EQ(Read(file + ".BAK"), "old");
    EXPECT_EQ(Entries(), (std::set<std::string>{"problems.cp", "problems.cp.BAK"}));
}

// Eight threads make 40 saves each, 320 in all, of one file in one process, so their temporary
// files must not collide.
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
    // Which saver comes last is open, so only the start of the text is checked.
    EXPECT_EQ(Read(file).rfind("saver ", 0), 0u);
}

namespace {

// The number of a process that has ended and been reaped.
pid_t EndedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    // Until it is waited for, an ended child stays a zombie and its number is still in use.
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

} // namespace

TEST_F(ReplacingBackup, AWriteKilledHalfwayLeavesATemporaryFileThatTheNextWriteRemoves)
{
    const std::string file = Path("problems.cp");
    std::ofstream(file) << "old";
    for (int kill = 0; kill < 5; ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // SIGKILL cannot be caught, so no destructor runs in the child and the half-written
        // temporary file stays behind.
        if (child == 0) {
            CReplacingFile half(file);
            half.Write("half", 4);
            ::raise(SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        // Each write removes what the one killed before it left: one is left at most.
        EXPECT_EQ(Entries().size(), 2u) << kill;
    }
    EXPECT_EQ(WriteFileReplacing(file, "new", true), "");
    EXPECT_EQ(Entries(), (std::set<std::string>{"problems.cp", "problems.cp.BAK"}));
    EXPECT_EQ(Read(file), "new");
    // No killed child reached Commit, so the last write still finds the first content and backs it
    // up.
    EXPECT_EQ(Read(file + ".BAK"), "old");
}

// A removable name is a dot, the target's name, a process number, a second number and .tmp. The
// kept names depart from that, name a process still running, or are not regular files.
TEST_F(ReplacingBackup, OnlyRegularTemporaryFilesOfThisNameFromEndedProcessesAreRemoved)
{
    const std::string ended = std::to_string(EndedProcess());
    const std::string running = std::to_string(::getpid());
    const std::string outside = Path("outside");
    std::ofstream(outside) << "keep";
    // 4294967295 is the largest 32-bit unsigned number and still matches; 4294967296 below is one
    // too large and is kept.
    const std::set<std::string> removed = {".problems.cp." + ended + ".0.tmp", ".problems.cp." + ended + ".4294967295.tmp"};
    const std::set<std::string> kept = {
        ".problems.cp." + running + ".0.tmp", // a write of a running process
        ".problems.cp.1.0.tmp",               // init runs
        ".other.cp." + ended + ".0.tmp",      // another file's
        ".problems.cp." + ended + ".0.bak",
        ".problems.cp." + ended + ".0.tmp.x",
        ".problems.cp." + ended + ".0.tmpx",
        "problems.cp." + ended + ".0.tmp",
        ".problems.cp.0" + ended + ".0.tmp",   // no leading zeros
        ".problems.cp." + ended + ".00.tmp",
        ".problems.cp." + ended + ".x.tmp",
        ".problems.cp." + ended + "..tmp",
        ".problems.cp.." + ended + ".0.tmp",
        ".problems.cp." + ended + ".4294967296.tmp",
        ".problems.cp.0.0.tmp",
        ".problems.c." + ended + ".0.tmp",
        ".problems.cp.x." + ended + ".0.tmp",  // the file "problems.cp.x"'s
        ".problems.cp." + ended + ".1.tmp",   // a symbolic link, to a file outside
        ".problems.cp." + ended + ".2.tmp",   // a folder
    };
    for (const std::string& name : removed)
        std::ofstream(Path(name)) << "stale";
    // These two names are made as a link and a folder below, so no file is written for them here.
    for (const std::string& name : kept)
        if (name.find(ended + ".1.tmp") == std::string::npos && name.find(ended + ".2.tmp") == std::string::npos)
            std::ofstream(Path(name)) << "not stale";
    fs::create_symlink(outside, Path(".problems.cp." + ended + ".1.tmp"));
    fs::create_directory(Path(".problems.cp." + ended + ".2.tmp"));

    EXPECT_EQ(WriteFileReplacing(Path("problems.cp"), "new"), "");
    std::set<std::string> expected = kept;
    expected.insert({"problems.cp", "outside"});
    EXPECT_EQ(Entries(), expected);
    // The link's target must be unchanged: a cleanup or write that followed the link would show
    // here.
    EXPECT_EQ(Read(outside), "keep");
}
