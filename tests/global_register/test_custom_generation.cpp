// Generated data of custom types against the search without data: a fortress where every black
// man is protected, so that the queen taken leaves the bare white king, and a walled-in corner
// where the queen can take black pawns into types without data, which stays unknown.
#include "register_fixture.h"

#include "board/analysis_context.h"
#include "global_register/precalc_tools.h"
#include "global_register/precalc_tools_internal.h"
#include "search/search_setup.h"
#include "search/engine_control.h"

#include <unistd.h>

#include <set>

namespace {

// The white king on a1 hemmed in by black men on the first ranks, each protected, none able to
// move; the queen and the black king roam the rest.
constexpr const char* FORTRESS = "Ka1 Qd5 ke5 bb1 rc1 rd1 re1 rf1 rg1 bh1 pa2 rb2 pc2 pd2 pe2 pf2 pg2 ba3 pb3 pb4";
constexpr const char* FORTRESS_TYPE = "Qk+Ka1+rc1d1e1f1g1b2+bb1h1a3+pa2c2d2e2f2g2b3b4";
// The white king on a1 behind its bishop and pawns, which black pawns block.
constexpr const char* CORNER = "Ka1 Bb1 Pa2 Pc2 Ph2 pa3 pc3 ph3 Qd4 kf8";
constexpr const char* CORNER_TYPE = "Qk+Ka1+Bb1+Pa2c2h2+pa3c3h3";
// After the black king takes the queen: White has no move left.
constexpr const char* WITHOUT_QUEEN = "Ka1 Bb1 Pa2 Pc2 Ph2 pa3 pc3 ph3 kf8";

std::vector<std::string>& LogLines()
{
    static std::vector<std::string> lines;
    return lines;
}

// Keep the packed-data setting off for a verification (Cancel); repair nothing.
int AnswerNo(const std::string& text, const std::string&, unsigned)
{
    return text.rfind("Option to use compressed data", 0) == 0 ? MESSAGE_BOX_ANSWER_CANCEL : MESSAGE_BOX_ANSWER_NO;
}
void RecordLog(const std::string& line) { LogLines().push_back(line); }

class CustomGeneration : public register_test::RegisterDirectoryTest, public TSearchSetup {
protected:
    char m_sSavedDirectory[4096] = {};

    void SetUp() override
    {
        RegisterDirectoryTest::SetUp();
        ASSERT_NE(getcwd(m_sSavedDirectory, sizeof(m_sSavedDirectory)), nullptr);
        ASSERT_EQ(chdir(m_sDir.c_str()), 0);
        TPrecalcToolHandlers handlers;
        handlers.m_pfnShowBox = AnswerNo;
        handlers.m_pfnWriteLog = RecordLog;
        SetPrecalcToolHandlers(handlers);
        LogLines().clear();
    }

    void TearDown() override
    {
        SetPrecalcToolHandlers(TPrecalcToolHandlers{});
        ASSERT_EQ(chdir(m_sSavedDirectory), 0);
        RegisterDirectoryTest::TearDown();
    }

    // The shown board: single-queen-mate data in its context give it its custom key at the root.
    static std::unique_ptr<TChessboard> Shown(const std::string& men)
    {
        auto board = register_test::Board(men, 13);
        board->EnsureAnalysisContext().m_Heuristics.m_bSingleQueenMateOneRound = 0;
        return board;
    }

    // The type without the queen first (where the black king takes her), then the corner.
    void GenerateCorner(std::string* report = nullptr)
    {
        ASSERT_EQ(GeneratePrecalculatedData(*Shown(WITHOUT_QUEEN)), 0);
        ASSERT_EQ(GeneratePrecalculatedData(*Shown(CORNER), 0, report), 0);
    }

    std::string DataFile(const std::string& type) const { return m_sDir + "/CustomPrecalc/" + PosTypeToFileName(type) + ".precalc"; }

    // FindMate within the plies, without data.
    int8_t Search(const std::string& fen, uint16_t plies)
    {
        g_pGlobalRegisterContainer = nullptr;
        ClearRegister();
        SetUpFen(fen, plies);
        const int8_t result = FindMate(&root, true);
        g_pGlobalRegisterContainer = &m_Container;
        return result;
    }

    // The position of an index, or false when it is none (men on one field, kings together,
    // Black in check).
    static bool Decode(const TGlobalRegister& reg, uint64_t index, TChessboard& board, std::string& fen)
    {
        if (!reg.GetFieldsByIndexWithPawns(index, &board))
            return false;
        int men = 0;
        for (uint8_t code : board.m_cFields)
            men += code != 0;
        if (men != reg.GetMenCount() || !board.TryRecountAndValidate(false) || board.m_cBlackKingCheck >= 0 ||
            (std::abs(board.m_cWhiteKingFile - board.m_cBlackKingFile) < 2 && std::abs(board.m_cWhiteKingRank - board.m_cBlackKingRank) < 2))
            return false;
        char text[128];
        board.WriteFEN(text, true, 1);
        fen = text;
        return true;
    }

    // White's legal captures at the board (White to move).
    static int CountCaptures(TChessboard& board)
    {
        board.m_shPliesLeft = board.m_shPliesAtRoot = 13;
        TMove moves[MAX_MOVES];
        int count = 0, captures = 0;
        for (int s = 0; s < 64; ++s)
            if (board.m_cFields[s] & FIGURE_WHITE)
                count += board.GenerateWhiteFigureMoves(static_cast<uint8_t>(s), moves + count);
        for (int i = 0; i < count; ++i) {
            TMove move = moves[i];
            if (board.m_cFields[move.m_cTo] == 0)
                continue;
            TChessboard* after = board.CopyToNextSlot();
            if (after->MakeWhiteMoveForVerification(move))
                ++captures;
        }
        return captures;
    }
};

} // namespace

// The fortress is generated under CustomPrecalc with nothing left unknown (the queen taken
// leaves the bare king, which cannot mate), verifies without a fault, and its stored values
// are the search's own: a mate in n is found in n moves and not in n - 1, a stored no mate has
// none within three moves.
TEST_F(CustomGeneration, ValuesVerifyAndAreTheSearchsOwn)
{
    auto shown = Shown(FORTRESS);
    std::set<uint8_t> fixed;
    const uint64_t key = precalc_tools::GetCustomTypeOfRoot(*shown, fixed);
    ASSERT_NE(key, 0u);
    TGlobalRegister reg(key, *shown, fixed);
    ASSERT_EQ(reg.m_sPosType, FORTRESS_TYPE);

    std::string report;
    ASSERT_EQ(GeneratePrecalculatedData(*shown, 0, &report), 0);
    SCOPED_TRACE(report);
    EXPECT_NE(report.find(", 0 left unknown"), std::string::npos);
    const auto data = kqk::ReadFile(DataFile(FORTRESS_TYPE));
    ASSERT_EQ(data.size(), reg.GetPositionCount());

    g_nVerificationFaults = 12345;
    EXPECT_EQ(VerifyPrecalculatedData(*shown, false), 0);
    EXPECT_EQ(g_nVerificationFaults.load(), 0u);

    // The container answers for the shown board from the new file.
    TGlobalRegister* loaded = precalc_tools::GetCustomRegisterOfRoot(*shown);
    ASSERT_NE(loaded, nullptr);
    const uint8_t shownValue = data[reg.GetCustomIndex(*shown)];
    EXPECT_EQ(loaded->IsMateByIndex(*shown), shownValue == 255 ? GLOBREG_UNKNOWN : shownValue == 0 ? 0 : 2 * shownValue - 1);
    m_Container.ReleaseRegister(loaded);

    // Every mate up to seven moves (the longer ones take the search without data too long), and
    // every other position without a mate; unoptimised builds search every fourth of them.
    constexpr uint8_t SEARCHED_MATES = 7;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(NDEBUG)
    constexpr int STRIDE = 4;
#else
    constexpr int STRIDE = 1;
#endif
    int mates = 0, searched = 0, noMates = 0;
    TChessboard board(false);
    std::string fen;
    for (uint64_t i = 0; i < data.size(); ++i) {
        if (!Decode(reg, i, board, fen)) {
            EXPECT_EQ(data[i], 0) << i;
            continue;
        }
        const uint8_t value = data[i];
        ASSERT_NE(value, 255) << fen;
        SCOPED_TRACE(fen + " stored " + std::to_string(value));
        if (value == 0) {
            if (noMates++ % (2 * STRIDE) == 0) {
                EXPECT_NE(Search(fen, 5), RESULT_MATE);
            }
            continue;
        }
        ++mates;
        if (value > SEARCHED_MATES || (mates - 1) % STRIDE != 0)
            continue;
        ++searched;
        EXPECT_EQ(Search(fen, static_cast<uint16_t>(2 * value - 1)), RESULT_MATE);
        if (value > 1) {
            EXPECT_NE(Search(fen, static_cast<uint16_t>(2 * value - 3)), RESULT_MATE);
        }
    }
    std::printf("%d mates (%d searched), %d without a mate\n", mates, searched, noMates);
    EXPECT_GE(searched, 250 / STRIDE);
    EXPECT_GE(noMates, 300);

    // A stored no mate made a mate in one and a mate in three made one in two are faults; an
    // unknown claims nothing.
    auto changed = data;
    int edits = 0;
    for (uint64_t i = 0; i < changed.size() && edits < 3; ++i) {
        if (!Decode(reg, i, board, fen))
            continue;
        if ((edits == 0 && changed[i] == 0) || (edits == 1 && changed[i] == 3) || (edits == 2 && changed[i] == 5)) {
            changed[i] = edits == 0 ? 1 : edits == 1 ? 2 : 255;
            ++edits;
        }
    }
    ASSERT_EQ(edits, 3);
    ASSERT_TRUE(kqk::WriteFile(DataFile(FORTRESS_TYPE), changed.data(), changed.size()));
    EXPECT_EQ(VerifyPrecalculatedData(*shown, false), 0);
    EXPECT_EQ(g_nVerificationFaults.load(), 2u);
}

// Taking a black pawn leaves the type for one without data: such a move claims nothing, so a
// position where it is legal never stores no mate, nor a mate longer than two moves (that the
// capture might beat); some of them stay unknown.
TEST_F(CustomGeneration, CapturesIntoTypesWithoutDataStayUnknown)
{
    auto shown = Shown(CORNER);
    GenerateCorner();
    std::set<uint8_t> fixed;
    TGlobalRegister reg(precalc_tools::GetCustomTypeOfRoot(*shown, fixed), *shown, fixed);
    const auto data = kqk::ReadFile(DataFile(CORNER_TYPE));
    ASSERT_EQ(data.size(), reg.GetPositionCount());
    int withCapture = 0, unknown = 0;
    TChessboard board(true);
    std::string fen;
    for (uint64_t i = 0; i < data.size(); ++i) {
        if (!Decode(reg, i, board, fen) || CountCaptures(board) == 0)
            continue;
        ++withCapture;
        EXPECT_TRUE(data[i] == 1 || data[i] == 2 || data[i] == 255) << fen << " stored " << int{data[i]};
        unknown += data[i] == 255;
    }
    EXPECT_GT(withCapture, 100);
    EXPECT_GT(unknown, 50);
    g_nVerificationFaults = 12345;
    EXPECT_EQ(VerifyPrecalculatedData(*shown, false), 0);
    EXPECT_EQ(g_nVerificationFaults.load(), 0u);
}

// A stop given before the run ends it and writes no file.
TEST_F(CustomGeneration, StopLeavesNoFile)
{
    TChessProblem stopped;
    auto shown = Shown(CORNER);
    shown->m_pProblem = &stopped;
    WriteEngineState(&stopped, SCHEDULER_STOP, -1);
    EXPECT_NE(GeneratePrecalculatedData(*shown), 0);
    EXPECT_FALSE(std::filesystem::exists(DataFile(CORNER_TYPE)));
    ASSERT_FALSE(LogLines().empty());
    EXPECT_EQ(LogLines().back(), std::string("Generation of precalculated data of type ") + CORNER_TYPE +
                                     " failed: Cancelled by user; no file was written.");
}

// Six men besides the kings that give no custom key at the root are refused, and so is a type
// whose values and states do not fit the quota of precalculated data.
TEST_F(CustomGeneration, RefusedWithoutKeyOrMemory)
{
    auto shown = register_test::Board(CORNER, 13);
    EXPECT_NE(GeneratePrecalculatedData(*shown), 0);
    ASSERT_FALSE(LogLines().empty());
    EXPECT_EQ(LogLines().back(), "Precalculated data are generated for positions of three to five men and for custom types (a single "
                                 "white queen against men that never move): type QBPPPppp is neither.");
    g_nPrecalcQuota = 4096;
    EXPECT_NE(GeneratePrecalculatedData(*Shown(CORNER)), 0);
    EXPECT_EQ(LogLines().back(), std::string("The generation of type ") + CORNER_TYPE +
                                     " needs 6272 bytes of memory; the quota of precalculated data is 4096 bytes.");
    EXPECT_FALSE(std::filesystem::exists(m_sDir + "/CustomPrecalc"));
}
