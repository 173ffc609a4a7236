// libFuzzer target: any bytes given to the .tmpReg loader, plain or as an LZ4-format block or
// container, load or fail with a text, never crash; what a register loaded, saved again (to a
// buffer of any size, never written past), loads again to the same register.
//
// Input: an options byte (bit 0: pack the rest into a container, bit 1: into a block; bit 2:
// give the loader a wrong file length), a 16-bit buffer size for the save, then the file bytes.
#include "packing/lz4_codec.h"
#include "packing/lz4_container.h"
#include "packing_input.h"
#include "platform/program_options.h"
#include "temporary_register/temporary_register.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using TDump = std::map<std::pair<uint64_t, std::string>, std::pair<uint16_t, uint16_t>>;

TDump Dump(const TAggregatedTemporaryChessboardRegister& reg)
{
    TDump dump;
    auto add = [&](uint64_t key, const TRegisterCombinedMap& table) {
        table.ForEachItem([&](const TChessboardRegisterItem& item, const TRegisterValue& value) {
            dump[{key, std::string(reinterpret_cast<const char*>(item.m_cFields), 64)}] = {value.MovesMate,
                                                                                          value.MovesNoMate};
        });
    };
    add(0, reg.m_Table);
    for (const auto& [key, sub] : reg.m_mapSubregisters)
        add(key, sub->m_Table);
    return dump;
}

// Loads the bytes through a real file; false when the loader threw.
bool Load(TAggregatedTemporaryChessboardRegister& reg, const std::vector<uint8_t>& bytes, uint64_t length)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
    if (!file || (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) ||
        std::fseek(file.get(), 0, SEEK_SET) != 0)
        std::abort();
    try {
        reg.Load(file.get(), 256, length);
    } catch (const std::string&) {
        return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A small register: a crafted file fills it and is then dropped, never more.
    g_ProgramOptions.TempRegisterLimitMB = 4;
    TFuzzInput in(data, size);
    const uint8_t options = in.Byte();
    const size_t bufferSize = in.U16();
    std::vector<uint8_t> bytes = in.Rest();
    if (options & 3) {
        unsigned char* packed = nullptr;
        size_t packedSize = 0;
        const bool ok = (options & 1) ? CompressLZ4Auto(bytes.data(), bytes.size(), packed, packedSize)
                                      : CompressLZ4(bytes.data(), bytes.size(), packed, packedSize, false);
        if (!ok)
            std::abort();
        bytes.assign(packed, packed + packedSize);
        std::free(packed);
    }
    const uint64_t length = (options & 4) ? bytes.size() + (options >> 3) * 0x10000000ull : bytes.size();

    TAggregatedTemporaryChessboardRegister reg;
    if (!Load(reg, bytes, length))
        return 0;
    // The register saved again and loaded again is the same register.
    std::vector<uint8_t> image(bufferSize + 16, 0xEE);
    uint64_t written = 0;
    uint16_t reached = 0;
    const bool bComplete = reg.SaveLevelsToBuffer(image.data(), bufferSize, written, 599, reached);
    if (written > bufferSize || image[bufferSize] != 0xEE)
        std::abort(); // written past the buffer
    image.resize(written);
    TAggregatedTemporaryChessboardRegister again;
    if (!Load(again, image, image.size()) && !image.empty())
        std::abort(); // a saved image did not load
    // (Well below the capacity, where no clean-up makes the two loads differ.)
    if (bComplete && !image.empty() && reg.GetElementsCount() < reg.m_nCapacity.load() / 2) {
        // Only odd levels are saved: compare the items of odd level.
        TDump expected;
        for (const auto& [key, value] : Dump(reg))
            if (std::max(value.first, value.second) & 1)
                expected[key] = value;
        if (Dump(again) != expected)
            std::abort(); // a saved register loaded back differently
    }
    return 0;
}
