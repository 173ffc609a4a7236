// libFuzzer target: the LZW block decoder, given any codes, fails or stays inside its block; a
// block coded from any elements decodes back to them, and damaged it fails or stays inside.
//
// Input: an options byte (bit 0 plain start dictionary, bit 1 two-byte elements, bit 2 blocks
// of 16384 elements, bit 3 raw codes), then for raw codes a capacity, a wanted count and the
// codes; else an element count, a palette and the elements as palette indexes, then the damage.
#include "packing/lzw_coder.h"
#include "packing_input.h"

#include <cstdlib>
#include <vector>

using namespace RandomAccessLZWBuffer;

namespace {

template <class TElement, uint32_t BlockSize>
void Run(TFuzzInput& in, bool bPlain, bool bRaw)
{
    constexpr uint32_t limit = LZWEntryLimitForBlockSize(BlockSize);
    static const CLZWStartDictionary<TElement> plainStart(true), extendedStart(false);
    const CLZWStartDictionary<TElement>& start = bPlain ? plainStart : extendedStart;
    CLZWDecoder<TElement, limit> decoder(start);
    size_t produced = 0;

    if (bRaw) {
        const size_t capacity = 1 + in.U16() % BlockSize;
        const size_t wanted = 1 + in.U16() % capacity;
        std::vector<TElement> output(capacity);
        const std::vector<uint8_t> coded = in.Rest();
        if (decoder.Decode(coded.data(), coded.size(), wanted, output.data(), capacity, produced) &&
            (produced < wanted || produced > capacity))
            std::abort();
        return;
    }

    const size_t count = 1 + in.U16() % BlockSize;
    TElement palette[16];
    const size_t colours = 1 + in.Byte() % 16;
    for (size_t i = 0; i < colours; ++i)
        palette[i] = static_cast<TElement>(sizeof(TElement) == 1 ? in.Byte() : in.U16());
    std::vector<TElement> elements(count);
    for (auto& e : elements)
        e = palette[in.Byte() % colours];

    CLZWEncoder<TElement, limit> encoder(start);
    std::vector<uint8_t> coded(count * 13 / 8 + 16, 0);
    const size_t length = encoder.Encode(elements.data(), count, coded.data(), coded.size());
    if (length == 0)
        return; // an element outside the dictionary's alphabet
    coded.resize(length);
    std::vector<TElement> output(count);
    if (!decoder.Decode(coded.data(), coded.size(), count, output.data(), count, produced) || produced != count ||
        output != elements)
        std::abort(); // a sound block did not decode back

    Damage(coded, in);
    if (decoder.Decode(coded.data(), coded.size(), count, output.data(), count, produced) &&
        produced != count)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TFuzzInput in(data, size);
    const uint8_t options = in.Byte();
    const bool bPlain = options & 1, bRaw = options & 8;
    switch ((options >> 1) & 3) {
    case 0: Run<unsigned char, 8192>(in, bPlain, bRaw); break;
    case 1: Run<unsigned short, 8192>(in, bPlain, bRaw); break;
    case 2: Run<unsigned char, 16384>(in, bPlain, bRaw); break;
    default: Run<unsigned short, 16384>(in, bPlain, bRaw); break;
    }
    return 0;
}
