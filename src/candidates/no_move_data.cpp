// The no-move data probe: with White's rook and the black pawns taken off, how long is the
// longest known mate after Black's replies? The data file is read once per run.
#include "candidates/no_move_data.h"

#include "analysis/analysis_guards.h"
#include "board/board_guards.h"
#include "board/chessboard.h"
#include "board/text_utils.h"
#include "global_register/global_register.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>

namespace {

// The one register of the run: null until a load succeeds; a failed load is never retried.
struct TNoMoveData {
    std::mutex m_Mutex;
    std::atomic<TGlobalRegister*> m_pRegister{nullptr};
    std::atomic<bool> m_bFailed{false};
};

TNoMoveData& NoMoveData()
{
    static TNoMoveData data;
    return data;
}

// Whether the data file is there at all, asked once per run.
bool IsNoMoveDataFilePresent()
{
    static const bool bPresent = [] {
        std::error_code error;
        return std::filesystem::is_regular_file(GetStartupDirectory() + "/" + NO_MOVE_DATA_FILE, error);
    }();
    return bPresent;
}

bool IsNoMoveDataUnavailable()
{
    TNoMoveData& data = NoMoveData();
    if (data.m_bFailed.load(std::memory_order_acquire))
        return true;
    // A missing file is recorded as a failure, so later calls stop at the first test. Once a
    // register is loaded, the file no longer matters.
    if (!data.m_pRegister.load(std::memory_order_acquire) && !IsNoMoveDataFilePresent()) {
        data.m_bFailed.store(true, std::memory_order_release);
        return true;
    }
    return false;
}

// Only the board of the loading call matters: its material signature builds the register, and
// later callers get that same one.
TGlobalRegister* GetNoMoveRegister(const TChessboard& board)
{
    TNoMoveData& data = NoMoveData();
    if (TGlobalRegister* reg = data.m_pRegister.load(std::memory_order_acquire))
        return reg;
    std::lock_guard<std::mutex> guard(data.m_Mutex);
    // Another thread may have loaded or failed while this one waited for the mutex, so both
    // outcomes are asked again.
    if (TGlobalRegister* reg = data.m_pRegister.load(std::memory_order_acquire))
        return reg;
    if (data.m_bFailed.load(std::memory_order_acquire))
        return nullptr;
    // A false from Load and an exception end alike: the unique_ptr frees the register and the
    // failure is recorded below.
    try {
        auto reg = std::make_unique<TGlobalRegister>(board.GetMaterialSignature());
        reg->m_wsFileName = NarrowToWide(NO_MOVE_DATA_FILE);
        if (reg->Load(false, false)) {
            // Kept for the rest of the run.
            data.m_pRegister.store(reg.release(), std::memory_order_release);
            return data.m_pRegister.load(std::memory_order_acquire);
        }
    } catch (...) {
    }
    data.m_bFailed.store(true, std::memory_order_release);
    return nullptr;
}

} // namespace

int16_t GetNoMoveDataBonus(uint16_t n)
{
    // The clamp keeps the unsigned difference from wrapping, which would begin at 29. For n = 10,
    // 1440 / 28 gives 51, plus 20 makes 71.
    const uint32_t m = n > 28 ? 28u : n;
    return static_cast<int16_t>((2240u - 80u * m) / 28u + 20u);
}

void LowerScoreByNoMoveDataBonus(int8_t& mainScore, uint8_t& fineScore, int16_t s)
{
    // s = 100 takes 96 / 4 = 24 from the main score and 4 from the fine one, and 4 x 24 + 4 = 100.
    // s = 130 takes 32 and 2.
    if (s <= 128) {
        mainScore = static_cast<int8_t>(mainScore - (s - s % 16) / 4);
        fineScore = static_cast<uint8_t>(fineScore - s % 16);
    } else {
        mainScore = static_cast<int8_t>(mainScore - 32);
        fineScore = static_cast<uint8_t>(fineScore - (s - 128));
    }
}

bool LookUpNoMoveData(const TChessboard& board, uint16_t& value)
{
    if (IsNoMoveDataUnavailable())
        return false;
    TGlobalRegister* reg = GetNoMoveRegister(board);
    if (!reg)
        return false;
    value = reg->IsMateByIndex(board);
    return true;
}

// Takes one white rook and the black pawns off, tries Black's replies and asks the loaded data
// about positions they reach. The result is 0 when the data are unavailable or the walk over the
// replies returns a negative count, otherwise the longest distance found, at least 1 because m
// starts there. The guard restores the board on return.
uint16_t TChessboard::GetNoMoveMateDistance()
{
    // A missing data file answers at once, the board untouched.
    if (IsNoMoveDataUnavailable())
        return 0;
    TBoardRestore<1> restore(this);
    uint8_t pawns[48];
    int pawnCount = 0;
    for (int s = 8; s <= 55; ++s)
        if (IsBlackPawnFigure(m_cFields[s]))
            pawns[pawnCount++] = static_cast<uint8_t>(s);

    uint8_t rook = NO_FIELD;
    // The list entry is used only if a rook really stands there; without valid lists the board is
    // scanned for the first one.
    if (m_bWhiteFigureListsValid) {
        if (m_cFigureCounts[COUNT_WHITE_ROOKS] && m_cWhiteRooks[0] < 64 && m_cFields[m_cWhiteRooks[0]] == WHITE_ROOK)
            rook = m_cWhiteRooks[0];
    } else {
        for (int s = 0; s < 64 && rook == NO_FIELD; ++s)
            if (m_cFields[s] == WHITE_ROOK)
                rook = static_cast<uint8_t>(s);
    }
    if (rook != NO_FIELD)
        LiftFigure(rook);
    for (int i = 0; i < pawnCount; ++i)
        LiftFigure(pawns[i]);

    TMove moves[MAX_MOVES];
    int count = 0;
    if (m_cBlackKingCheck != -1) {
        count = GenerateBlackCheckReplies(moves);
    } else {
        // Starting a figure only below MAX_MOVES - 32 leaves it more than 32 free entries, enough
        // for the 27 moves a queen can have at most.
        for (int s = 0; s < 64 && count < MAX_MOVES - 32; ++s)
            if (m_cFields[s] & FIGURE_BLACK)
                count += GenerateBlackFigureMoves(static_cast<uint8_t>(s), moves + count);
    }

    TGlobalRegisterContainer* container = g_pGlobalRegisterContainer;
    const int limit = m_shPliesLeft + 2;
    uint16_t m = 1;
    const int made = TestBlackReplies(*this, moves, static_cast<uint8_t>(count), [&](TChessboard& after, const TMove&) {
        bool bBare = true;
        for (const uint8_t n : after.m_cFigureCounts)
            bBare = bBare && n == 0;
        TGlobalRegister* reg = (bBare || !container) ? nullptr : container->GetRegister(after);
        if (!reg) {
            after.m_shNodeFlags &= static_cast<uint16_t>(~NODE_FLAG_GLOBAL_REGISTER);
            return false;
        }
        after.m_shNodeFlags |= NODE_FLAG_GLOBAL_REGISTER;
        // Only the register's existence counts here, so it is released at once; the distance comes
        // from the no-move data.
        container->ReleaseRegister(reg);
        // With castling or en passant rights left, the callback accepts the reply without a
        // distance and m stays as it is.
        if (!after.HasNoCastlingOrEnPassantRights())
            return true;
        uint16_t raw;
        if (!LookUpNoMoveData(after, raw))
            return false;
        const int16_t v = static_cast<int16_t>(raw);
        // With 10 plies left the limit is 12: a distance of 12 passes, 13 does not.
        if (v == 0 || v > limit)
            return false;
        if (v > static_cast<int16_t>(m))
            m = static_cast<uint16_t>(v);
        return true;
    });
    return made < 0 ? 0 : m;
}
