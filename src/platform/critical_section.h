// A re-entrant mutual-exclusion lock in the manner of a kernel critical section.
#pragma once

#include <mutex>

class CCriticalSection {
public:
    // The spin count is accepted for the callers' sake; the standard mutex spins on its own.
    explicit CCriticalSection(unsigned spinCount = 0) { (void)spinCount; }
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    void Enter() { m_Mutex.lock(); }
    bool TryEnter() { return m_Mutex.try_lock(); }
    void Leave() { m_Mutex.unlock(); }

private:
    std::recursive_mutex m_Mutex;
};
