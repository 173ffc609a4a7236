/*
 * Ties a problem collection to files on disk and checks the result: how the path is split, which
 * last-write time is recorded, when the folder watch reports and who owns it after a move. The
 * cases with a watch work on real files in a temporary folder, where SetFilePath opens the watch
 * and PollFileChange is asked after each change. A signal of the watch and a change of the file
 * are kept apart, since the watch also fires for other files of the folder.
 */
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "problem_file_util.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using problem_file_test::TempFolder;
using problem_file_test::WriteFile;

// A last-write time well apart from the one the file has, so that coarse clocks do not hide it.
void Touch(const std::string& path, int secondsLater)
{
    // The shift counts from the time the file has now, so a call with 5 and a later one with 10
    // add up to 15 seconds.
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(secondsLater));
}

// Widens char by char without decoding, so it suits ASCII paths only.
std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

} // namespace

TEST(ProblemCollection, SplitsThePathAtTheLastSeparator)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* directory;
        const wchar_t* name;
    };
    // Both kinds of separator count and the last one of either kind decides: in a\b/c.cp the
    // backslash stays inside the directory. A bare name gets the directory ".".
    const Case cases[] = {
        {L"problems.cp", L".", L"problems.cp"},
        {L"a\\b/c.cp", L"a\\b", L"c.cp"},
        {L"a/b\\c.cp", L"a/b", L"c.cp"},
        {L"/tmp/none/x.cp", L"/tmp/none", L"x.cp"},
    };
    for (const Case& c : cases) {
        TChessProblemCollection collection;
        collection.SetFilePath(c.path);
        EXPECT_EQ(collection.m_sDirectory, c.directory);
        EXPECT_EQ(collection.m_sFileName, c.name);
        EXPECT_EQ(collection.m_nLastWriteTime, 0u) << "no such file";
    }
}

TEST(ProblemCollection, ReportsOnlyChangesOfTheOpenFile)
{
    TempFolder folder;
    const std::string file = folder / "problems.cp";
    WriteFile(file, "UTF-8\n");
    TChessProblemCollection collection;
    collection.SetFilePath(Wide(file));
    ASSERT_NE(collection.m_hChangeNotification, INVALID_CHANGE_NOTIFICATION);
    EXPECT_EQ(collection.m_nLastWriteTime, GetFileLastWriteTime(Wide(file)));
    EXPECT_NE(collection.m_nLastWriteTime, 0u);
    EXPECT_FALSE(collection.PollFileChange());

    // Another file of the folder fires the watch but is no change of ours.
    WriteFile(folder / "other.cp", "x");
    // Asked before the poll, so that the false which follows is known to come from a watch that
    // did fire.
    EXPECT_TRUE(IsChangeNotificationSignalled(collection.m_hChangeNotification));
    EXPECT_FALSE(collection.PollFileChange());
    EXPECT_FALSE(IsChangeNotificationSignalled(collection.m_hChangeNotification)) << "re-armed";

    WriteFile(file, "UTF-8\n\n");
    Touch(file, 5);
    EXPECT_TRUE(collection.PollFileChange());
    EXPECT_EQ(collection.m_nLastWriteTime, GetFileLastWriteTime(Wide(file)));
    EXPECT_FALSE(collection.PollFileChange()) << "reported once";

    // A save of our own closes the watch and restarts it: nothing to report.
    collection.StopWatchingFile();
    Touch(file, 10);
    // The time moved while the watch was closed. The restart must take the new time as the known
    // one, or the save could still be reported as a change from outside.
    collection.StartWatchingFile();
    EXPECT_FALSE(collection.PollFileChange());

    // Removing the file is a change (its time becomes 0).
    fs::remove(file);
    EXPECT_TRUE(collection.PollFileChange());
    EXPECT_EQ(collection.m_nLastWriteTime, 0u);
}

TEST(ProblemCollection, MoveTakesOverTheWatchAndTheRecords)
{
    TempFolder folder;
    const std::string file = folder / "problems.cp";
    WriteFile(file, "UTF-8\n");
    TChessProblemCollection target;
    {
        TChessProblemCollection source;
        source.m_mapProblems[3] = new TChessProblem();
        source.SetFilePath(Wide(file));
        const TChangeNotificationHandle handle = source.m_hChangeNotification;

        TChessProblemCollection moved(std::move(source));
        EXPECT_EQ(source.m_hChangeNotification, INVALID_CHANGE_NOTIFICATION);
        EXPECT_TRUE(source.m_mapProblems.empty());
        EXPECT_TRUE(source.m_sFilePath.empty());
        EXPECT_EQ(moved.m_hChangeNotification, handle);
        EXPECT_EQ(moved.m_mapProblems.size(), 1u);

        // The constructor was tried above; this is the assignment, into a target that already
        // exists and must end with the same handle.
        target = std::move(moved);
        EXPECT_EQ(moved.m_hChangeNotification, INVALID_CHANGE_NOTIFICATION);
        EXPECT_EQ(target.m_hChangeNotification, handle);
        EXPECT_EQ(target.m_sFileName, L"problems.cp");
    } // destroying the sources closes nothing that moved

    Touch(file, 5);
    // Equal handle values would not show a closed watch; a reported change does, now that both
    // earlier owners are destroyed.
    EXPECT_TRUE(target.PollFileChange());
    ASSERT_EQ(target.m_mapProblems.count(3), 1u);
    target.Clear();
    EXPECT_TRUE(target.m_mapProblems.empty());
}

TEST(ProblemCollection, ADirectoryOrAMissingFolderHasNoTime)
{
    TempFolder folder;
    // The folder exists, yet it gets 0, the same value as a missing file.
    EXPECT_EQ(GetFileLastWriteTime(Wide(folder.Path().string())), 0u);
    TChessProblemCollection collection;
    collection.SetFilePath(Wide(folder / "missing/problems.cp"));
    EXPECT_EQ(collection.m_nLastWriteTime, 0u);
    // No folder means no watch, and polling without one must simply answer false.
    EXPECT_EQ(collection.m_hChangeNotification, INVALID_CHANGE_NOTIFICATION);
    EXPECT_FALSE(collection.PollFileChange());
}
