// Generation time of precalculated data by type and thread count (the smaller types a type
// needs are generated once beforehand).
#include "board/chessboard.h"
#include "global_register/global_register.h"
#include "global_register/precalc_tools.h"
#include "platform/window_services.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

struct TMan {
    uint8_t m_cCode;
    uint8_t m_cField;
};

std::unique_ptr<TChessboard> BoardOf(const std::vector<TMan>& men)
{
    auto board = std::make_unique<TChessboard>(false);
    for (const TMan& man : men)
        board->m_cFields[man.m_cField] = man.m_cCode;
    board->TryRecountAndValidate(false);
    board->m_shPliesLeft = board->m_shPliesAtRoot = 13;
    return board;
}

// White king c3, black king a8 and the type's men.
const std::vector<std::vector<TMan>>& Types()
{
    static const std::vector<std::vector<TMan>> types = {
        {{WHITE_KING, 18}, {BLACK_KING, 56}, {WHITE_QUEEN, 27}},                    // Q
        {{WHITE_KING, 18}, {BLACK_KING, 56}, {WHITE_ROOK, 27}},                     // R
        {{WHITE_KING, 18}, {BLACK_KING, 56}, {WHITE_QUEEN, 27}, {BLACK_ROOK, 7}},   // Qr
        {{WHITE_KING, 18}, {BLACK_KING, 56}, {WHITE_ROOK, 27}, {WHITE_ROOK, 28}},   // RR
        {{WHITE_KING, 18}, {BLACK_KING, 56}, {WHITE_ROOK, 27}, {WHITE_ROOK, 28}, {WHITE_ROOK, 29}}, // RRR
    };
    return types;
}

TGlobalRegisterContainer& Container()
{
    static TGlobalRegisterContainer* container = [] {
        const auto dir = std::filesystem::temp_directory_path() / "velmora_bench_generation";
        std::filesystem::create_directories(dir / "Precalc");
        SetStartupDirectory(dir.string());
        SetMessageBoxHandler([](const std::string&, const std::string&, unsigned) { return MESSAGE_BOX_ANSWER_OK; });
        SetPrecalcToolHandlers(TPrecalcToolHandlers{});
        g_nPrecalcQuota = uint64_t{1} << 32;
        auto* made = new TGlobalRegisterContainer;
        g_pGlobalRegisterContainer = made;
        for (size_t t = 0; t < 2; ++t) {
            auto board = BoardOf(Types()[t]);
            GeneratePrecalculatedData(*board, 0);
        }
        return made;
    }();
    return *container;
}

void BM_GeneratePrecalculatedData(benchmark::State& state)
{
    Container();
    auto board = BoardOf(Types()[static_cast<size_t>(state.range(0))]);
    state.SetLabel(board->GetPositionType());
    for (auto _ : state)
        benchmark::DoNotOptimize(GeneratePrecalculatedData(*board, static_cast<unsigned>(state.range(1))));
}

} // namespace

// Each type after the smaller types it needs (the five-man type after the four-man type).
BENCHMARK(BM_GeneratePrecalculatedData)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {1, 16}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
