// libFuzzer target: the longest-mate cache of a position type ("MaxMateIndexesCache/<type>.idx"),
// whole or damaged. The reader refuses it or hands back a value that is not negative and
// indexes that are positions of the type; what it accepts is what the writer writes back.
//
// Input: the file's bytes.
#include "global_register/global_register.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace {

char g_sScratch[] = "/tmp/velmora_fuzz_idx_XXXXXX";

const std::string& CacheDirectory()
{
    static const std::string directory = [] {
        if (!mkdtemp(g_sScratch))
            std::abort();
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(g_sScratch, error);
        });
        std::filesystem::create_directory(std::string(g_sScratch) + "/MaxMateIndexesCache");
        SetStartupDirectory(g_sScratch);
        return std::string(g_sScratch) + "/MaxMateIndexesCache/";
    }();
    return directory;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string directory = CacheDirectory();
    static TGlobalRegister reg(2); // king and queen against king
    {
        std::FILE* file = std::fopen((directory + "Q.idx").c_str(), "wb");
        if (!file)
            std::abort();
        if (size && std::fwrite(data, 1, size, file) != size)
            std::abort();
        std::fclose(file);
    }
    const uint64_t count = reg.GetPositionCount();
    std::set<uint64_t> indexes;
    const int16_t value = reg.LoadMaxMateIndexCache(indexes);
    int16_t parsedValue = 0;
    std::set<uint64_t> parsed;
    const bool bParsed = ParseMaxMateIndexCache(data, size, count, parsedValue, parsed);
    if (value == -1) {
        if (!indexes.empty())
            std::abort();
        return 0;
    }
    if (!bParsed || value < 0 || value != parsedValue || indexes != parsed)
        std::abort();
    for (uint64_t index : indexes)
        if (index == 0 || index >= count)
            std::abort();
    // Written back and read again, the cache answers the same.
    if (!reg.SaveMaxMateIndexCache(value, indexes))
        std::abort();
    std::set<uint64_t> again;
    if (reg.LoadMaxMateIndexCache(again) != value || again != indexes)
        std::abort();
    return 0;
}
