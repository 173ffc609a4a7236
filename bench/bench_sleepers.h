// Threads of the process asleep on words of their own, for the benches of lock releases.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

// Threads asleep on words of their own for the whole run, as parked and waiting workers of a
// solve are.
class TSleepers {
public:
    static constexpr int COUNT = 4;
    TSleepers()
    {
        for (int i = 0; i < COUNT; ++i)
            m_aThreads[i] = std::thread([this, i] {
                while (m_aWords[i].m_nWord.load() == 0)
                    m_aWords[i].m_nWord.wait(0);
            });
    }
    ~TSleepers()
    {
        for (int i = 0; i < COUNT; ++i) {
            m_aWords[i].m_nWord.store(1);
            m_aWords[i].m_nWord.notify_all();
            m_aThreads[i].join();
        }
    }

private:
    struct alignas(64) TWord {
        std::atomic<uint32_t> m_nWord{0};
    };
    TWord m_aWords[COUNT];
    std::thread m_aThreads[COUNT];
};
