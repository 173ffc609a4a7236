// Mate look-up by index in each form the data can be held in, and the rule of the node flag
// that lets a search probe the data.
#include "board/chessboard.h"
#include "global_register/global_register.h"
#include "packing/lz4_codec.h"
#include "packing/random_access_lzw_buffer.h"
#include "platform/window_services.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

namespace {

using RandomAccessLZWBuffer::CRandomAccessLZWBuffer;

constexpr uint64_t KEY_Q = 2; // king and queen against king: 40,960 positions
// As a power of two it lets the compiler turn the `% BOARD_COUNT` of the timed loops into a mask,
// so that choosing a board adds next to nothing to what is measured.
constexpr size_t BOARD_COUNT = 1024;

std::string Directory()
{
    // The static initializer runs on the first call only, so the directory exists before a caller
    // opens a file in it. Its files stay on disk after the run.
    static const std::string dir = [] {
        const auto path = std::filesystem::temp_directory_path() / "velmora_bench_globreg";
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return dir;
}

// Depths as precalculated data hold them: mostly short mates, runs of equal values.
const std::vector<uint8_t>& Data()
{
    static const std::vector<uint8_t> data = [] {
        // A fixed seed and plain remainders give the same bytes on every platform; the results of
        // the standard distributions may differ between libraries.
        std::mt19937 random(3);
        std::vector<uint8_t> bytes(TGlobalRegister(KEY_Q).GetPositionCount());
        // The inner loop advances i. A run is 1 to 6 long, so each pass makes progress, and the
        // second condition cuts the last run at the end of the data. Neighbouring runs may draw
        // the same value and so merge into a longer one.
        for (size_t i = 0; i < bytes.size();) {
            const uint8_t value = static_cast<uint8_t>(random() % 11);
            for (size_t run = 1 + random() % 6; run > 0 && i < bytes.size(); --run)
                bytes[i++] = value;
        }
        bytes[0] = 0;
        return bytes;
    }();
    return data;
}

// Random legal positions of the type.
const std::vector<TChessboard>& Boards()
{
    static const std::vector<TChessboard> boards = [] {
        std::mt19937 random(4);
        std::vector<TChessboard> v;
        v.reserve(BOARD_COUNT);
        while (v.size() < BOARD_COUNT) {
            // A fresh board for each attempt, so that a rejected one leaves no men behind.
            TChessboard board(false);
            const int wk = static_cast<int>(random() % 64), bk = static_cast<int>(random() % 64),
                      q = static_cast<int>(random() % 64);
            // On a shared field the later assignment would overwrite a man and leave a different
            // set of men.
            if (wk == bk || wk == q || bk == q)
                continue;
            board.m_cFields[wk] = WHITE_KING;
            board.m_cFields[bk] = BLACK_KING;
            board.m_cFields[q] = WHITE_QUEEN;
            if (board.TryRecountAndValidate(false)) {
                v.emplace_back();
                v.back() = board;
            }
        }
        return v;
    }();
    return boards;
}

void LookUp(benchmark::State& state, const TGlobalRegister& reg)
{
    // Fetched ahead of the loop, since the first call builds the boards and would otherwise be
    // timed.
    const auto& boards = Boards();
    size_t i = 0;
    unsigned sum = 0;
    for (auto _ : state)
        sum += reg.IsMateByIndex(boards[i++ % BOARD_COUNT]);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}

// Gives the register a copy of its own, so the shared Data() is never handed out. The old pointer
// is simply overwritten: call it on a register that holds no data yet.
void Fill(TGlobalRegister& reg, const void* bytes, size_t size)
{
    reg.m_pData = static_cast<uint8_t*>(std::malloc(size));
    std::memcpy(reg.m_pData, bytes, size);
    reg.m_nDataSize = size;
}

void BM_PlainInMemory(benchmark::State& state)
{
    TGlobalRegister reg(KEY_Q);
    Fill(reg, Data().data(), Data().size());
    LookUp(state, reg);
}
BENCHMARK(BM_PlainInMemory);

void BM_TwoBitInMemory(benchmark::State& state)
{
    const auto& data = Data();
    std::vector<uint8_t> bits(data.size() / 4, 0);
    // Four positions share a byte, the lowest index in the lowest bits. Position 5 with value 7
    // keeps 7 & 3 = 3 and goes to byte 1, shifted by 2, as 12. Values above 3 lose their high
    // bits: 10 is stored as 2.
    for (size_t i = 0; i < data.size(); ++i)
        bits[i / 4] |= static_cast<uint8_t>((data[i] & 3) << (2 * (i % 4)));
    TGlobalRegister reg(KEY_Q);
    reg.m_bTwoBitData = true;
    Fill(reg, bits.data(), bits.size());
    LookUp(state, reg);
}
BENCHMARK(BM_TwoBitInMemory);

void BM_PlainOnDisk(benchmark::State& state)
{
    const std::string path = Directory() + "/Q.precalc";
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(Data().data(), 1, Data().size(), file);
        // Closing flushes the buffered bytes, so the handle opened next sees the whole file.
        std::fclose(file);
    }
    TGlobalRegister reg(KEY_Q);
    reg.m_pDataFile = std::fopen(path.c_str(), "rb");
    if (!reg.m_pDataFile) {
        state.SkipWithError("no data file");
        return;
    }
    LookUp(state, reg);
}
BENCHMARK(BM_PlainOnDisk);

void BM_RunLengthImage(benchmark::State& state)
{
    TGlobalRegister source(KEY_Q);
    Fill(source, Data().data(), Data().size());
    const std::string path = Directory() + "/rl.precalc";
    // Answers yes to whatever saving may ask, so the benchmark needs no user. The former handler
    // is put back right after the save, before any early return.
    const TMessageBoxHandler saved = SetMessageBoxHandler([](const std::string&, const std::string&, unsigned) {
        return MESSAGE_BOX_ANSWER_YES;
    });
    const bool bSaved = source.SaveRunLengthImage(path);
    SetMessageBoxHandler(saved);
    std::vector<uint8_t> file;
    if (std::FILE* f = std::fopen(GetPackedFileName(path, false).c_str(), "rb")) {
        // An int, so that EOF stays distinct from the byte 0xFF.
        int c;
        while ((c = std::fgetc(f)) != EOF)
            file.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
    }
    // The true size is taken before the spare bytes are appended, and the decompressor is given
    // that size, not the padded one.
    const size_t size = file.size();
    file.resize(size + LZ4_INPUT_SPARE);
    unsigned char* image = nullptr;
    size_t imageSize = 0;
    if (!bSaved || !DecompressLZ4(file.data(), size, image, imageSize)) {
        state.SkipWithError("no run-length image");
        return;
    }
    TGlobalRegister reg(KEY_Q);
    // The decompressed buffer is handed over, not copied. The kind and both sizes must be set with
    // it, as they describe how these bytes are to be read.
    reg.m_pData = image;
    reg.m_nDataSize = imageSize;
    reg.m_nRunLengthImageSize = static_cast<uint32_t>(imageSize);
    reg.m_cBufferKind = BUFFER_KIND_RUN_LENGTH;
    LookUp(state, reg);
}
BENCHMARK(BM_RunLengthImage);

// The random-access LZW image, in memory (0) or read block by block from its file (1).
void BM_PackedLZW(benchmark::State& state)
{
    const std::string path = Directory() + "/Q.precalc.packed.lzw";
    CRandomAccessLZWBuffer<unsigned char, 16384, 0, 1, 0, 0> packer(true);
    if (!packer.Pack(Data().size(), Data().data(), false, 0, 0, 1) || !packer.Save(path, false, 0)) {
        state.SkipWithError("pack failed");
        return;
    }
    // A global limit, set to 1,073,741,824 ahead of the load and left at that value afterwards.
    g_nPrecalcQuota = uint64_t{1} << 30;
    TGlobalRegister reg(KEY_Q);
    if (!reg.LoadPackedLZWFile(path, state.range(0) != 0, true)) {
        state.SkipWithError("load failed");
        return;
    }
    LookUp(state, reg);
}
BENCHMARK(BM_PackedLZW)->Arg(0)->Arg(1);

// The node flag's rule at search nodes with fewer plies left than a probe needs, as after most
// captures deep in a search: the rule ends before it counts the men.
void BM_FlagRuleShortOfPlies(benchmark::State& state)
{
    // A copy, because the plies are changed below and the other benchmarks share the static
    // boards.
    std::vector<TChessboard> boards = Boards();
    // Plies run from 3 to 10: board 7 gets 10, board 8 starts again at 3.
    for (size_t i = 0; i < boards.size(); ++i)
        boards[i].m_shPliesLeft = static_cast<uint16_t>(3 + i % 8);
    size_t i = 0;
    unsigned hits = 0;
    for (auto _ : state)
        hits += boards[i++ % BOARD_COUNT].UpdateGlobalRegisterFlag(false);
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FlagRuleShortOfPlies);

// The probe after a capture with 0 to 4 plies left, as at most captures near the leaves: the
// search form ends at the plies test without queen, at 0 to 2 plies with it.
void BM_ProbeAfterCaptureShortOfPlies(benchmark::State& state)
{
    std::vector<TChessboard> boards = Boards();
    // Lends its analysis context to all the boards, so it has to live until the loop has ended.
    TChessboard root(true);
    for (size_t i = 0; i < boards.size(); ++i) {
        boards[i].m_pAnalysisContext = root.m_pAnalysisContext;
        // Periods of 5 and 2 combine to 10, so each number of plies occurs with and without a
        // queen: board 6 has 1 ply and a queen, board 1 has 1 ply and none. Only the count is
        // cleared; the queen stays on her field.
        boards[i].m_shPliesLeft = static_cast<uint16_t>(i % 5);
        if (i % 2 != 0)
            boards[i].m_cFigureCounts[COUNT_WHITE_QUEENS] = 0;
    }
    size_t i = 0;
    unsigned hits = 0;
    for (auto _ : state) {
        TChessboard& board = boards[i++ % BOARD_COUNT];
        board.ProbeGlobalRegisterAfterMaterialChange<false>();
        // The probe leaves its answer in the node flags. The sum adds the bit's value, not 1 per
        // hit, and serves only to keep the work from being optimized away.
        hits += board.m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER;
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProbeAfterCaptureShortOfPlies);

} // namespace
