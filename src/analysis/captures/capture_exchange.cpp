/*
 * Settles a chain of captures on one field by recursion. EvaluateCapture takes with the cheapest
 * capturer, lets TakeCheapestRecapturer answer, and calls itself with the value of the figure that
 * retook. Both use up the lists in the struct, so these must be filled again before another
 * evaluation.
 */
#include "analysis/captures/capture_exchange.h"

#include "board/figures.h"
#include "board/tables.h"

namespace {

constexpr uint8_t KING_VALUE = 10;

// The position of the cheapest entry that can take now (below 64), the first of equal values; -1
// for none.
int FindCheapest(const uint8_t* fields, const uint8_t* list, uint8_t count)
{
    int best = -1, bestValue = 0;
    for (int i = 0; i < count; ++i) {
        if (list[i] >= 64)
            continue;
        const int value = FigureValue(fields[list[i]]);
        if (best < 0 || value < bestValue) {
            best = i;
            bestValue = value;
        }
    }
    return best;
}

// Deletes the entry; the one behind it on the same line becomes a direct attacker.
void RemoveEntry(uint8_t* list, uint8_t& count, int i)
{
    // This has to happen before the shift, while the next entry is still at i + 1. An entry 128 +
    // 12 becomes 12, which FindCheapest then accepts.
    if (i + 1 < count && (list[i + 1] & 0x80))
        list[i + 1] = static_cast<uint8_t>(list[i + 1] - 0x80);
    for (int k = i; k + 1 < count; ++k)
        list[k] = list[k + 1];
    --count;
}

} // namespace

uint8_t TCaptureExchange::TakeCheapestRecapturer()
{
    if (m_cRecapturerCount > 35)
        m_cRecapturerCount = 35;
    const int i = FindCheapest(m_pFields, m_cRecapturers, m_cRecapturerCount);
    if (i < 0)
        return 0;
    const uint8_t value = FigureValue(m_pFields[m_cRecapturers[i]]);
    // The king stays on the list, and 0 tells the caller that nobody retakes.
    if (value == KING_VALUE && m_cCapturerCount != 0)
        return 0;
    RemoveEntry(m_cRecapturers, m_cRecapturerCount, i);
    return value;
}

uint8_t TCaptureExchange::EvaluateCapture(uint8_t value)
{
    if (m_cCapturerCount > 35)
        m_cCapturerCount = 35;
    if (m_cCapturerCount == 0)
        return 0;
    if (m_cRecapturerCount == 0)
        return value;
    const int i = FindCheapest(m_pFields, m_cCapturers, m_cCapturerCount);
    if (i < 0)
        return 0;
    int c = FigureValue(m_pFields[m_cCapturers[i]]);
    if (c == KING_VALUE)
        return 0; // a recapturer exists
    RemoveEntry(m_cCapturers, m_cCapturerCount, i);
    if (c == 0)
        return 0;
    // From here c is what the capturer costs. With value 5, a capturer worth 3, a second capturer
    // and one recapturer worth 1, the inner call returns 1, c becomes 2 and the result is 3.
    if (m_cCapturerCount > 0) {
        const uint8_t d = TakeCheapestRecapturer();
        if (d == 0) {
            c = 0;
        } else {
            c -= EvaluateCapture(d);
            if (c < 0)
                c = 0;
        }
    }
    return static_cast<uint8_t>(value > c ? value - c : 0);
}
