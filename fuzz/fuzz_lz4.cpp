// libFuzzer target: the LZ4-format decoder, given any block or container, fails or decodes
// within its buffers; blocks and containers compressed from any data decode back to it, and
// damaged they fail or decode to the size their header gives.
//
// Input: an options byte (bits 0-1: 0 raw bytes, 1 a block, 2 a container; bit 2 extended
// block; bit 3 decode into a caller's buffer), then for raw bytes the caller's capacity and the
// bytes; else a data length, the data, a chunk count and the damage.
#include "packing/lz4_codec.h"
#include "packing/lz4_container.h"
#include "packing_input.h"

#include <cstdlib>
#include <cstring>
#include <tuple>
#include <vector>

namespace {

// Decodes into a new buffer or a caller's one of `capacity` bytes; the size decoded, or -1.
int64_t Decode(const std::vector<uint8_t>& packed, bool bCallerBuffer, size_t capacity)
{
    unsigned char* out = nullptr;
    size_t size = 0;
    if (bCallerBuffer) {
        out = static_cast<unsigned char*>(std::malloc(capacity ? capacity : 1));
        if (!out)
            return -1;
        size = capacity;
    }
    const bool ok = DecompressLZ4(packed.data(), packed.size(), out, size);
    if (ok && size != 0)
        std::memset(out, 0, size); // every byte reported decoded lies inside the buffer
    std::free(out);
    return ok ? static_cast<int64_t>(size) : -1;
}

uint32_t DecodedSizeOf(const std::vector<uint8_t>& packed)
{
    uint32_t size = 0;
    if (packed.size() >= 16)
        std::memcpy(&size, packed.data() + (packed[3] == '2' ? 12 : 4), 4);
    return size;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TFuzzInput in(data, size);
    const uint8_t options = in.Byte();
    const bool bCallerBuffer = options & 8;
    if ((options & 3) == 0 || (options & 3) == 3) {
        const size_t capacity = in.U32() % (1u << 20);
        Decode(in.Rest(), bCallerBuffer, capacity);
        return 0;
    }

    const bool bContainer = (options & 3) == 2, bExtended = options & 4;
    const std::vector<uint8_t> input = in.Bytes(in.U16());
    const size_t chunks = 1 + in.Byte() % 4;
    std::vector<uint8_t> packed;
    const auto key = std::make_tuple(bContainer, bExtended, chunks, input);
    CachedEncoding(key, packed, [&](std::vector<uint8_t>& made) {
        unsigned char* out = nullptr;
        size_t packedSize = 0;
        const bool ok = bContainer ? CompressLZ4Container(input.data(), input.size(), out, packedSize, chunks)
                                   : CompressLZ4(input.data(), input.size(), out, packedSize, bExtended);
        if (!ok)
            std::abort(); // every input this short compresses
        made.assign(out, out + packedSize);
        std::free(out);

        out = nullptr;
        size_t decodedSize = 0;
        if (!DecompressLZ4(made.data(), made.size(), out, decodedSize) || decodedSize != input.size() ||
            (decodedSize != 0 && std::memcmp(out, input.data(), decodedSize) != 0))
            std::abort(); // a sound block or container did not decode back
        std::free(out);
        return true;
    });

    Damage(packed, in);
    const int64_t decoded = Decode(packed, bCallerBuffer, input.size() + LZ4_BLOCK_OUTPUT_SPARE);
    if (decoded >= 0 && static_cast<uint64_t>(decoded) != DecodedSizeOf(packed))
        std::abort(); // a damaged block decoded to another size than its header gives
    return 0;
}
