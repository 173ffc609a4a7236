// The start: the window shows a small "Initialization..." screen at once while another thread
// reads the problem file, and grows to full size when the problems are in.
#include "window_test_support.h"

#include "problems/problem_collection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr const char* TWO_PROBLEMS = "UTF-8\n\n\n1 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/4K3\n}\n\n2 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/3QK3\n}\n";

// Whether the "Initialization..." text has left dark pixels where it is drawn.
bool ShowsTextAtTopLeft()
{
    const wxImage image = TakeScreenshot();
    for (int y = 10; y < 26 && y < image.GetHeight(); ++y)
        for (int x = 10; x < 110 && x < image.GetWidth(); ++x)
            if (image.GetRed(x, y) < 100 && image.GetGreen(x, y) < 100 && image.GetBlue(x, y) < 100)
                return true;
    return false;
}

} // namespace

TEST(WindowStartupThread, TheFileIsReadBesideTheSmallInitializationWindow)
{
    // A pipe as the problem file: its text comes only when the test writes it, as from a slow disk.
    const std::string path = TestDirectory() + "/slow.cp";
    ::unlink(path.c_str());
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    int writer = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    const auto writeFile = [&writer] {
        const std::string text = TWO_PROBLEMS;
        EXPECT_EQ(::write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(writer);
        writer = -1;
    };
    // A start that read the file itself would wait for it for ever: it gets the text after 5 s.
    std::atomic<bool> bReturned{false}, bWrittenForTheStart{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 50 && !bReturned.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!bReturned.load()) {
            bWrittenForTheStart = true;
            writeFile();
        }
    });
    StartProgram(NarrowToWide(path));
    bReturned = true;
    watchdog.join();
    ASSERT_FALSE(bWrittenForTheStart.load()) << "the start waited for the file";

    wxFrame* window = g_pMainWindow.load();
    ASSERT_NE(window, nullptr);
    PumpUntil([window] { return window->IsShownOnScreen(); });
    PumpFor(600);
    EXPECT_FALSE(g_bStartupDone.load());
    EXPECT_NE(g_ProblemCollection.m_sFilePath, NarrowToWide(path));
    EXPECT_LT(window->GetClientSize().GetHeight(), 200);
    EXPECT_EQ(window->GetMenuBar(), nullptr);
    EXPECT_TRUE(ShowsTextAtTopLeft());

    writeFile();
    ASSERT_TRUE(PumpUntil([] { return g_bStartupDone.load(); }, 5000));
    PumpFor(300);
    EXPECT_EQ(g_ProblemCollection.m_mapProblems.size(), 2u);
    EXPECT_NE(window->GetMenuBar(), nullptr);
    EXPECT_EQ(window->GetClientSize().GetWidth(), MAIN_WINDOW_WIDTH);
    EXPECT_GE(window->GetClientSize().GetHeight(), MAIN_CLIENT_HEIGHT);
    CloseWindow();
    ::unlink(path.c_str());
}
