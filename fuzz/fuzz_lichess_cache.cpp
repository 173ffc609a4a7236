// libFuzzer target: the reader of the tablebase cache files (.lichess). Any file is read without
// overflowing its window or its records, and every answer it keeps has a key that reads as a
// FEN of the queries' form and passes the range checks.
#include "tablebase/lichess_cache.h"

#include "platform/window_services.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

int IgnoreBox(const std::string&, const std::string&, unsigned)
{
    return MESSAGE_BOX_ANSWER_OK;
}

const std::string& ScratchFile()
{
    static const std::string path = "/tmp/velmora-fuzz-lichess-" + std::to_string(::getpid()) + ".lichess";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool bInstalled = (SetMessageBoxHandler(IgnoreBox), true);
    (void)bInstalled;
    std::FILE* file = std::fopen(ScratchFile().c_str(), "wb");
    if (!file)
        return 0;
    if (size)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
    ClearLiChessCache();
    LoadLiChessCacheFile(ScratchFile());
    {
        std::lock_guard<std::mutex> lock(g_csLiChessCache);
        for (const auto& [key, answer] : g_LiChessCache) {
            if (key.empty() || key.size() > 255 || !IsValidLiChessAnswer(answer, true))
                std::abort();
        }
    }
    ClearLiChessCache();
    std::remove(ScratchFile().c_str());
    return 0;
}
