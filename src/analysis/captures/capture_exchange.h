// The exchange on one field: the capturing side takes, the other side retakes, and either may
// stop. Entries are attacker-list entries: a field, field + 64 pinned, field + 128 behind the
// entry before it on one line.
#pragma once

#include <cstdint>

struct TCaptureExchange {
    const uint8_t* m_pFields; // the board's 64 fields, only read
    uint8_t m_cCapturers[35];
    uint8_t m_cCapturerCount;
    uint8_t m_cRecapturers[35];
    uint8_t m_cRecapturerCount;

    // Takes the cheapest direct recapturer off its list and gives its value; 0 when none can
    // take (a king never takes on a field the capturing side still attacks).
    uint8_t TakeCheapestRecapturer();
    // The capturing side's net gain when it takes a figure of the value on the field, at least 0.
    uint8_t EvaluateCapture(uint8_t value);
};
