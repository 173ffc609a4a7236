#include "platform/stop_signals.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

// The write end of the watch's pipe; the handler may run on any thread.
std::atomic<int> g_nSignalPipe{-1};

extern "C" void OnStopSignal(int signal)
{
    // Only what a handler may do: one byte into the pipe, errno kept for the thread it broke into.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    const int fd = g_nSignalPipe.load();
    if (fd >= 0 && ::write(fd, &byte, 1) < 0) {
        // A full pipe already holds a signal.
    }
    errno = saved;
}

// The actions before the watch, for the signals it took over.
struct sigaction g_SavedActions[std::size(STOP_SIGNALS)];
bool g_bTakenOver[std::size(STOP_SIGNALS)] = {};

void TakeOverStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // The threads the signal breaks into go on with their reads and writes.
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(STOP_SIGNALS); ++i) {
        struct sigaction current = {};
        // A signal the program was started to ignore (nohup) stays ignored.
        if (::sigaction(STOP_SIGNALS[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        g_bTakenOver[i] = ::sigaction(STOP_SIGNALS[i], &action, &g_SavedActions[i]) == 0;
    }
}

void GiveBackStopSignals()
{
    for (size_t i = 0; i < std::size(STOP_SIGNALS); ++i) {
        if (g_bTakenOver[i])
            ::sigaction(STOP_SIGNALS[i], &g_SavedActions[i], nullptr);
        g_bTakenOver[i] = false;
    }
}

} // namespace

CStopSignalWatch::CStopSignalWatch(TStop stop) : m_pfnStop(stop)
{
    // A write end that never blocks: the handler must not wait.
    if (::pipe2(m_nPipe, O_CLOEXEC) != 0 || ::fcntl(m_nPipe[1], F_SETFL, O_NONBLOCK) != 0)
        return; // without the pipe the signals keep their actions
    g_nSignalPipe.store(m_nPipe[1]);
    m_Thread = std::thread([this] { Watch(); });
    TakeOverStopSignals();
}

CStopSignalWatch::~CStopSignalWatch()
{
    if (m_Thread.joinable()) {
        GiveBackStopSignals();
        g_nSignalPipe.store(-1);
        const unsigned char over = 0; // no signal has the number 0
        while (::write(m_nPipe[1], &over, 1) < 0 && errno == EINTR) {
        }
        m_Thread.join();
    }
    // The pipe stays open: a handler that began before the earlier actions came back may still
    // write to it, and a closed number could by then name another file.
}

void CStopSignalWatch::Watch()
{
    for (;;) {
        unsigned char byte = 0;
        const ssize_t n = ::read(m_nPipe[0], &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || byte == 0)
            return;
        int expected = 0;
        if (m_nSignal.compare_exchange_strong(expected, byte))
            m_pfnStop();
    }
}
