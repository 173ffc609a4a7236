// The signals that ask a program without a window to end (SIGINT, SIGTERM, SIGHUP), taken as a
// stop: the program finishes its output instead of dying in the middle of it.
#pragma once

#include <atomic>
#include <thread>

// While it lives, the first of the signals calls the stop once on a thread of its own (never in
// the signal handler, so the stop may take locks); later ones are ignored. A signal the process
// ignored already stays ignored. At most one at a time; its end puts the earlier actions back.
class CStopSignalWatch {
public:
    using TStop = void (*)();
    explicit CStopSignalWatch(TStop stop);
    ~CStopSignalWatch();
    CStopSignalWatch(const CStopSignalWatch&) = delete;
    CStopSignalWatch& operator=(const CStopSignalWatch&) = delete;

    // The signal that came, 0 while none has.
    int Signal() const { return m_nSignal.load(); }

private:
    void Watch();

    TStop m_pfnStop;
    std::atomic<int> m_nSignal{0};
    int m_nPipe[2] = {-1, -1};
    std::thread m_Thread;
};
