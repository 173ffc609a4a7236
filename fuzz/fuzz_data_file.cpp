// libFuzzer target: the data file of a position type (king and queen against king), whole or
// damaged, in each form (plain, LZ4 block or container, random-access LZW), loads or fails; a
// loaded register answers every look-up without a crash. A sound file loads and answers what it
// holds.
//
// Input: an options byte (bits 0-1 the form, bit 2 raw file bytes, bit 3 read on demand, bit 4
// LZW blocks of 8192 entries, bits 5-6 the packed-data setting), then for raw bytes the file;
// else a table length, the table bytes (repeated over the positions; the first is the flag
// byte) and the damage; last, positions to look up.
#include "board/chessboard.h"
#include "global_register/global_register.h"
#include "packing/lz4_codec.h"
#include "packing/lz4_container.h"
#include "packing/random_access_lzw_buffer.h"
#include "packing_input.h"
#include "platform/program_options.h"
#include "platform/window_services.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

using namespace RandomAccessLZWBuffer;

namespace {

constexpr const char* FILE_NAMES[4] = {"Q.precalc", "Q.precalc.lz4", "Q.precalc.lz4", "Q.precalc.packed.lzw"};

// A scratch directory of this process holding "Precalc", removed at exit.
char g_sScratch[] = "/tmp/velmora_fuzz_precalc_XXXXXX";

const std::string& PrecalcDirectory()
{
    static const std::string precalc = [] {
        if (!mkdtemp(g_sScratch))
            std::abort();
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(g_sScratch, error);
        });
        std::filesystem::create_directory(std::string(g_sScratch) + "/Precalc");
        SetStartupDirectory(g_sScratch);
        return std::string(g_sScratch) + "/Precalc/";
    }();
    return precalc;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        for (int c; (c = std::fgetc(file)) != EOF;)
            bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(file);
    }
    return bytes;
}

// The file of the form holding the table.
bool SoundFile(int form, bool bSmallBlocks, const std::vector<uint8_t>& table, std::vector<uint8_t>& file)
{
    unsigned char* out = nullptr;
    size_t size = 0;
    switch (form) {
    case 0:
        file = table;
        return true;
    case 1:
    case 2: {
        const bool ok = form == 1 ? CompressLZ4(table.data(), table.size(), out, size, true)
                                  : CompressLZ4Container(table.data(), table.size(), out, size, 3);
        if (ok)
            file.assign(out, out + size);
        std::free(out);
        return ok;
    }
    default: {
        const std::string path = PrecalcDirectory() + "image.lzw";
        static CRandomAccessLZWBuffer<unsigned char, 8192, 0, 8, 1, 0> small(true);
        static CRandomAccessLZWBuffer<unsigned char, 16384, 0, 1, 0, 0> large(true);
        CRandomAccessPackedBufferBase* buffer = bSmallBlocks ? static_cast<CRandomAccessPackedBufferBase*>(&small) : &large;
        if (!buffer->Pack(table.size(), table.data(), false, 0, 0, 1) || !buffer->Save(path, false, 0))
            return false;
        file = ReadFile(path);
        std::remove(path.c_str());
        return true;
    }
    }
}

int NoBox(const std::string&, const std::string&, unsigned) { return MESSAGE_BOX_ANSWER_NO; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TGlobalRegisterContainer* container = [] {
        SetMessageBoxHandler(NoBox);
        g_ProgramOptions.AskForGlobalRegisterRecompression = 0;
        g_ProgramOptions.AskIfSaveAfterDecompressAllToMem = false;
        g_ProgramOptions.PrecalcPath.clear();
        g_nPrecalcQuota = uint64_t{1} << 30;
        PrecalcDirectory();
        g_pGlobalRegisterContainer = new TGlobalRegisterContainer;
        return g_pGlobalRegisterContainer;
    }();

    TFuzzInput in(data, size);
    const uint8_t options = in.Byte();
    const int form = options & 3;
    g_ProgramOptions.GlobalRegisterForceDiskAccess = options & 8;
    g_ProgramOptions.UseDataPackedForRandomAccess = static_cast<uint8_t>((options >> 5) & 3);

    TChessboard board(false);
    auto place = [&](int whiteKing, int blackKing, int queen) {
        std::fill(board.m_cFields, board.m_cFields + 64, uint8_t{0});
        board.m_cFields[whiteKing] = WHITE_KING;
        board.m_cFields[blackKing] = BLACK_KING;
        board.m_cFields[queen] = WHITE_QUEEN;
        return whiteKing != blackKing && whiteKing != queen && blackKing != queen && board.TryRecountAndValidate(false);
    };
    auto install = [&](const std::vector<uint8_t>& file) {
        for (const char* name : FILE_NAMES)
            std::remove((PrecalcDirectory() + name).c_str());
        return WriteFile(PrecalcDirectory() + FILE_NAMES[form], file);
    };

    TGlobalRegister type(2);
    std::vector<uint8_t> file;
    if (options & 4) {
        file = in.Rest();
    } else {
        const bool bSmallBlocks = options & 16;
        const std::vector<uint8_t> pattern = in.Bytes(1 + in.Byte());
        const auto key = std::make_tuple(form, bSmallBlocks, g_ProgramOptions.UseDataPackedForRandomAccess,
                                         g_ProgramOptions.GlobalRegisterForceDiskAccess, pattern);
        CachedEncoding(key, file, [&](std::vector<uint8_t>& made) {
            std::vector<uint8_t> table(type.GetPositionCount());
            for (size_t i = 0; i < table.size(); ++i)
                table[i] = pattern.empty() ? 0 : pattern[i % pattern.size()];
            if (!SoundFile(form, bSmallBlocks, table, made) || !install(made))
                std::abort(); // a table of the type's size always packs
            // The sound file loads and answers what it holds; only a packed image that the
            // setting wants unpacked is refused when the data are to stay on disk.
            if (!place(18, 56, 27))
                std::abort();
            const bool bRefused = form == 3 && g_ProgramOptions.UseDataPackedForRandomAccess < 2 &&
                                  g_ProgramOptions.GlobalRegisterForceDiskAccess;
            TGlobalRegister* reg = container->GetRegister(board);
            if ((reg == nullptr) != bRefused)
                std::abort();
            if (reg) {
                const uint8_t stored = table[type.GetIndexWithoutPawns(board)];
                const uint16_t expected = stored == 0 ? 0 : stored == 255 ? 0xFFFF : 2 * stored - 1;
                if (reg->IsMateByIndex(board) != expected)
                    std::abort();
                container->ReleaseRegister(reg);
            }
            container->Unload(false);
            return true;
        });
        Damage(file, in);
    }
    if (!install(file))
        return 0;

    if (!place(18, 56, 27))
        std::abort();
    if (TGlobalRegister* reg = container->GetRegister(board)) {
        for (int i = 0; i < 16; ++i) {
            const int whiteKing = in.Byte() % 64, blackKing = in.Byte() % 64, queen = in.Byte() % 64;
            if (place(whiteKing, blackKing, queen))
                (void)reg->IsMateByIndex(board);
        }
        container->ReleaseRegister(reg);
    }
    container->Unload(false);
    return 0;
}
