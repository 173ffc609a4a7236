// The status word of a worker slot, shared by the pass workers and the workers of the
// multithreading levels.
#pragma once

#include <cstdint>

// Statuses of a worker slot: the worker waits for the start signal, is cancelled before it,
// runs, or has ended (its result fields are then valid).
constexpr int8_t THREAD_STATUS_WAIT = -1;
constexpr int8_t THREAD_STATUS_CANCEL = -2;
constexpr int8_t THREAD_STATUS_RUN = 1;
constexpr int8_t THREAD_STATUS_DONE = 0;
