// libFuzzer target: a random-access packed file, whole or damaged, loads or fails, in memory and
// read on demand; a loaded one answers every read without a crash. An image packed from any
// entries reads back exactly.
//
// Input: an options byte (bit 0 two-byte entries, bit 1 blocks of 8192 entries, bit 2 plain
// start dictionary, bit 3 raw file bytes), then for raw bytes the file; else an entry count, a
// palette, the entries as palette indexes and the damage; last, indexes to read.
#include "packing/random_access_lzw_buffer.h"
#include "packing_input.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

using namespace RandomAccessLZWBuffer;

namespace {

// A scratch file of this process, removed at exit.
char g_sScratch[] = "/tmp/velmora_fuzz_packed_XXXXXX";

const char* ScratchFile()
{
    static const bool bMade = [] {
        const int fd = mkstemp(g_sScratch);
        if (fd < 0)
            std::abort();
        close(fd);
        std::atexit([] { std::remove(g_sScratch); });
        return true;
    }();
    (void)bMade;
    return g_sScratch;
}

bool WriteScratch(const std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(ScratchFile(), "wb");
    if (!file)
        return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

std::vector<uint8_t> ReadScratch()
{
    std::vector<uint8_t> bytes;
    if (std::FILE* file = std::fopen(ScratchFile(), "rb")) {
        for (int c; (c = std::fgetc(file)) != EOF;)
            bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(file);
    }
    return bytes;
}

// One buffer per instance and start dictionary, reused: each load starts afresh, and making
// one (under the sanitizers) would take most of the time.
template <class TBuffer>
TBuffer& Buffer(bool bPlain)
{
    static TBuffer plain(true), extended(false);
    return bPlain ? plain : extended;
}

template <class TElement, uint32_t BlockSize>
void Run(TFuzzInput& in, bool bPlain, bool bRaw)
{
    using TLoading = CRandomAccessLZWBuffer<TElement, BlockSize, 0, 8, 1, 0>;
    TLoading& buffer = Buffer<TLoading>(bPlain);
    std::vector<uint8_t> file;
    std::vector<TElement> entries;
    if (bRaw) {
        file = in.Rest();
    } else {
        entries.resize(1 + in.U32() % (2 * BlockSize + 100));
        TElement palette[8];
        const size_t colours = 1 + in.Byte() % 8;
        for (size_t i = 0; i < colours; ++i)
            palette[i] = static_cast<TElement>(sizeof(TElement) == 1 ? in.Byte() : in.U16());
        for (size_t i = 0; i < entries.size(); ++i)
            entries[i] = palette[(in.Byte() + i / 64) % colours];
        const bool bMade = CachedEncoding(std::make_tuple(BlockSize, bPlain, entries), file, [&](std::vector<uint8_t>& made) {
            if (!buffer.Pack(entries.size(), entries.data(), false, 0, 0, 1) || !buffer.Save(ScratchFile(), false, 0))
                return false; // entries outside the plain dictionary's alphabet
            made = ReadScratch();
            for (bool bOnDemand : {false, true}) {
                if (!buffer.Load(ScratchFile(), bOnDemand))
                    std::abort(); // the file just saved does not load
                for (size_t i = 0; i < entries.size(); i += 1 + entries.size() / 16)
                    if (buffer.Get(i, false) != entries[i])
                        std::abort(); // a sound image reads back another entry
            }
            return true;
        });
        if (!bMade)
            return;
        Damage(file, in);
    }
    if (!WriteScratch(file))
        return;

    std::vector<uint64_t> indexes = {0, entries.size(), ~uint64_t{0}};
    for (int i = 0; i < 6; ++i)
        indexes.push_back(in.U32());
    uint64_t count = 0;
    if (file.size() >= 16)
        std::memcpy(&count, file.data() + 8, 8);
    for (bool bOnDemand : {false, true}) {
        if (!buffer.Load(ScratchFile(), bOnDemand))
            continue;
        for (uint64_t index : indexes) {
            buffer.Get(index, false);
            buffer.Get(index, true);
        }
        // Unpacking allocates the whole table first; a damaged header may claim more entries
        // than the fuzzer's memory limit allows, which is not a fault of the reader.
        if (!bOnDemand && count <= (uint64_t{16} << 20)) {
            const auto [all, n] = buffer.UnpackAll();
            if (all && n != count)
                std::abort();
            std::free(all);
            std::set<uint64_t> found;
            buffer.CollectIndexesOfMaxValue(found, 4);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TFuzzInput in(data, size);
    const uint8_t options = in.Byte();
    const bool bPlain = options & 4, bRaw = options & 8;
    switch (options & 3) {
    case 0: Run<unsigned char, 16384>(in, bPlain, bRaw); break;
    case 1: Run<unsigned short, 16384>(in, bPlain, bRaw); break;
    case 2: Run<unsigned char, 8192>(in, bPlain, bRaw); break;
    default: Run<unsigned short, 8192>(in, bPlain, bRaw); break;
    }
    return 0;
}
