// The window as the solving threads reach it through their handlers, kept in fields of its own: the
// marks of a shown move, the running move animations and the main-line replay state. Installed
// for the lifetime of a TTestWindow; without it the solving code runs headless.
#pragma once

#include "solving/solving_window.h"

#include <atomic>
#include <cstdint>
#include <vector>

struct TTestWindow {
    static inline std::atomic<uint8_t> s_cMarkedField{255};
    static inline std::atomic<bool> s_bBoardMoveInProgress{false};
    static inline std::atomic<uint64_t> s_nMoveAnimations{0};
    static inline uint64_t s_nMostMoveAnimations = 0;
    static inline std::atomic<uint8_t> s_cMainLineReplayState{0};
    // Every field marked, in order (written by one thread at a time, read after it ended).
    static inline std::vector<uint8_t> s_vMarkedFields;

    static TSolvingWindowHandlers Handlers()
    {
        TSolvingWindowHandlers handlers;
        handlers.m_pfnIsMainLineReplayRunning = [] { return s_cMainLineReplayState.load() == 1; };
        handlers.m_pfnEndMainLineReplay = [] { s_cMainLineReplayState = 0; };
        handlers.m_pfnSetMarkedField = [](uint8_t field) {
            s_vMarkedFields.push_back(field);
            s_cMarkedField.store(field);
        };
        handlers.m_pfnUnmarkField = [](uint8_t field) { s_cMarkedField.compare_exchange_strong(field, 255); };
        handlers.m_pfnSetBoardMoveInProgress = [](bool bOn) { s_bBoardMoveInProgress.store(bOn); };
        handlers.m_pfnCountMoveAnimation = [](bool bStarts) {
            const uint64_t now = bStarts ? s_nMoveAnimations.fetch_add(1) + 1 : s_nMoveAnimations.fetch_sub(1) - 1;
            if (now > s_nMostMoveAnimations)
                s_nMostMoveAnimations = now;
        };
        return handlers;
    }

    explicit TTestWindow(TSolvingWindowHandlers handlers = Handlers())
    {
        s_cMarkedField = 255;
        s_bBoardMoveInProgress = false;
        s_nMoveAnimations = 0;
        s_nMostMoveAnimations = 0;
        s_cMainLineReplayState = 0;
        s_vMarkedFields.clear();
        SetSolvingWindowHandlers(handlers);
    }
    ~TTestWindow() { SetSolvingWindowHandlers(TSolvingWindowHandlers()); }
    TTestWindow(const TTestWindow&) = delete;
    TTestWindow& operator=(const TTestWindow&) = delete;
};
