#include "register_fixture.h"

#include "board/text_utils.h"
#include "global_register/precalc_tools.h"

#include <set>

namespace {

std::vector<std::string>& ToolBoxes()
{
    static std::vector<std::string> boxes;
    return boxes;
}
std::wstring& Status()
{
    static std::wstring status;
    return status;
}
int g_nToolAnswer = MESSAGE_BOX_ANSWER_NO;

class ToolsTest : public register_test::RegisterDirectoryTest {
protected:
    void SetUp() override
    {
        RegisterDirectoryTest::SetUp();
        TPrecalcToolHandlers handlers;
        handlers.m_pfnShowBox = [](const std::string& text, const std::string& caption, unsigned) {
            ToolBoxes().push_back(caption + "|" + text);
            return g_nToolAnswer;
        };
        handlers.m_pfnSetStatusText = [](const std::wstring& text) { Status() = text; };
        SetPrecalcToolHandlers(handlers);
        ToolBoxes().clear();
        Status().clear();
        g_nToolAnswer = MESSAGE_BOX_ANSWER_NO;
        g_setMaxMateIndexes.clear();
        g_itMaxMateCursor = g_setMaxMateIndexes.end();
        g_pMaxMateRegister = nullptr;
    }
    void TearDown() override
    {
        g_setMaxMateIndexes.clear();
        g_pMaxMateRegister = nullptr;
        SetPrecalcToolHandlers(TPrecalcToolHandlers{});
        RegisterDirectoryTest::TearDown();
    }
    std::string StatusText() const { return WideToNarrow(Status()); }
};

uint64_t IndexOf(const TChessboard& board)
{
    TGlobalRegister reg(2);
    return reg.GetIndexWithoutPawns(board);
}

// The moves to mate the data hold for the board.
int Dtm(const TChessboard& board)
{
    return kqk::DataFile()[IndexOf(board)];
}

} // namespace

TEST(PositionTypeWalk, NextNamesAndTypesWithoutData)
{
    auto walk = [](int n, bool bPawns) {
        std::vector<std::string> names;
        std::string text(static_cast<size_t>(n), 'Q');
        do
            names.push_back(text);
        while (NextPositionTypeString(n, text.data(), bPawns));
        return names;
    };
    EXPECT_EQ(walk(1, false), (std::vector<std::string>{"Q", "R", "B", "N"}));
    EXPECT_EQ(walk(1, true), (std::vector<std::string>{"Q", "R", "B", "N", "P"}));
    const auto two = walk(2, true);
    EXPECT_EQ(two.size(), 10u + 9 + 8 + 7 + 6); // the first letter white, the second not before it
    EXPECT_EQ(two.back(), "Pp");
    for (const char* type : {"NN", "Nq", "Bq", "Bp", "NNq", "Bqp", "Nrb"})
        EXPECT_TRUE(IsPositionTypeWithoutData(type)) << type;
    for (const char* type : {"Q", "Bpp", "NNp", "Np", "BB", "Npp"})
        EXPECT_FALSE(IsPositionTypeWithoutData(type)) << type;
}

TEST_F(ToolsTest, StatusNamesLoadedAndFailedRegisters)
{
    ShowGlobalRegisterStatus();
    ASSERT_EQ(ToolBoxes().size(), 1u);
    EXPECT_EQ(ToolBoxes()[0], "Information|Current size of global register in memory: 0 MB");
    WriteKqkPlain();
    TGlobalRegister* q = m_Container.GetRegister(*register_test::Board("Kc3 Qd4 ka8"));
    ASSERT_NE(q, nullptr);
    m_Container.ReleaseRegister(q);
    EXPECT_EQ(m_Container.GetRegister(*register_test::Board("Kc3 Rd4 ka8")), nullptr); // no data: a recorded failure
    ToolBoxes().clear();
    ShowGlobalRegisterStatus();
    ASSERT_EQ(ToolBoxes().size(), 1u);
    const std::string& text = ToolBoxes()[0];
    EXPECT_NE(text.find("\n\nDetails:\nQ 0 MB LastAccess "), std::string::npos) << text;
    EXPECT_NE(text.find(" sec(s). ago\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nR - unavailable/redundant/not enough memory\n"), std::string::npos) << text;
}

TEST_F(ToolsTest, PositionInformationAndPasting)
{
    WriteKqkPlain();
    auto board = register_test::Board("Kc3 Qd4 ka8");
    ShowPositionInfo(*board);
    EXPECT_EQ(StatusText(), "#" + std::to_string(Dtm(*board)) + " (indeks tej pozycji: " + std::to_string(IndexOf(*board)) + ")");
    board->m_shPliesLeft = 2;
    ShowPositionInfo(*board);
    ASSERT_EQ(ToolBoxes().size(), 1u);
    EXPECT_EQ(ToolBoxes()[0], "Information|No information about positions before Black's move");
    board->m_shPliesLeft = 1;
    ShowGlobalRegisterInfo(*board);
    EXPECT_EQ(StatusText(), "2+1  DB: #" + std::to_string(Dtm(*board)));

    PastePositionByIndex(*board, "  40502 ");
    EXPECT_EQ(board->m_cFields[Field("c1")], WHITE_KING);
    EXPECT_EQ(board->m_cFields[Field("c3")], BLACK_KING);
    EXPECT_EQ(board->m_cFields[Field("h8")], WHITE_QUEEN);
    EXPECT_EQ(board->m_cWhiteQueen, Field("h8"));
    // An index that is no position leaves the board whole.
    PastePositionByIndex(*board, "9");
    EXPECT_EQ(board->m_cFields[Field("h8")], WHITE_QUEEN);
    EXPECT_EQ(IndexOf(*board), 40502u);
    PastePositionByIndex(*board, "12a");
    EXPECT_EQ(ToolBoxes().back(), "Information|Expected a integer number");
    // An empty text and an overflow throw to the command's boundary, the board untouched.
    const struct {
        const char* text;
        const char* what;
    } failures[] = {{"   ", "invalid stoull argument"}, {"", "invalid stoull argument"}, {"18446744073709551616", "stoull argument out of range"}};
    for (const auto& f : failures) {
        SCOPED_TRACE(f.text);
        try {
            PastePositionByIndex(*board, f.text);
            ADD_FAILURE() << "no exception";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), f.what);
        }
        EXPECT_EQ(IndexOf(*board), 40502u);
    }
    // Kc1 kc3 Qh8: the queen checks the black king, so there is no answer.
    ShowGlobalRegisterInfo(*board);
    EXPECT_EQ(StatusText(), "2+1");
}

TEST_F(ToolsTest, RegisterInfoShowsAnUnknownEntryUnsigned)
{
    auto board = register_test::Board("Kc3 Qd4 ka8");
    std::vector<uint8_t> data = kqk::DataFile();
    const uint64_t index = IndexOf(*board);
    // The entry of the position (the flag byte may come first): unknown.
    data[index] = data[index + 1] = 0xFF;
    ASSERT_TRUE(kqk::WriteFile(m_sPrecalc + "Q.precalc", data.data(), data.size()));
    ShowGlobalRegisterInfo(*board);
    EXPECT_EQ(StatusText(), "2+1  DB: #32768");
}

TEST_F(ToolsTest, AdjacentPositionsSkipIndexesThatAreNoPosition)
{
    WriteKqkPlain();
    auto board = register_test::Board("Kc3 Qd4 ka8");
    const uint64_t start = IndexOf(*board);
    GoToAdjacentPositionOfType(*board, 1);
    const uint64_t next = IndexOf(*board);
    EXPECT_GT(next, start);
    GoToAdjacentPositionOfType(*board, -1);
    EXPECT_EQ(IndexOf(*board), start);
    // Past the last position the board stays on it.
    TGlobalRegister q(2);
    uint64_t last = 40959;
    for (auto probe = register_test::Board("Kc3 Qd4 ka8"); !q.GetPositionByIndexWithoutPawns(last, probe.get()) ||
                                                           !probe->TryRecountAndValidate(false);)
        --last;
    PastePositionByIndex(*board, std::to_string(last));
    ASSERT_EQ(IndexOf(*board), last);
    GoToAdjacentPositionOfType(*board, 1);
    EXPECT_EQ(IndexOf(*board), last);
    EXPECT_TRUE(board->TryRecountAndValidate(false));
}

// A decoded position is a position of the type, whatever checks it holds: the next, the
// previous and a pasted index show it with its check states counted.
TEST_F(ToolsTest, DecodedPositionsAreShownWithTheirChecks)
{
    std::vector<uint8_t> data(640 * 64 * 64, 0);
    ASSERT_TRUE(kqk::WriteFile(m_sPrecalc + PosTypeToFileName("Qr") + ".precalc", data.data(), data.size()));
    // The white king's places d1, b2, c2 follow each other in the index; on b2 the rook checks it
    // while the queen checks the black king.
    const auto expectKingOnB2 = [](const TChessboard& board) {
        EXPECT_EQ(board.m_cFields[Field("b2")], WHITE_KING);
        EXPECT_EQ(board.m_cWhiteKingFile, 1);
        EXPECT_EQ(board.m_cWhiteKingRank, 1);
        EXPECT_EQ(board.m_cWhiteKingCheck, Field("b8"));
        EXPECT_EQ(board.m_cBlackKingCheck, Field("h1"));
    };
    const struct {
        const char* men;
        int step;
    } cases[] = {{"Kd1 Qh1 kh8 rb8", 1}, {"Kc2 Qh1 kh8 rb8", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.men);
        auto board = register_test::Board(c.men);
        GoToAdjacentPositionOfType(*board, c.step);
        expectKingOnB2(*board);
    }
    auto board = register_test::Board("Kd1 Qh1 kh8 rb8");
    TGlobalRegister* reg = m_Container.GetRegister(*board);
    ASSERT_NE(reg, nullptr);
    const uint64_t index = reg->GetIndexWithoutPawns(*board) + 1;
    m_Container.ReleaseRegister(reg);
    PastePositionByIndex(*board, std::to_string(index));
    expectKingOnB2(*board);
    EXPECT_TRUE(ToolBoxes().empty());
}

TEST_F(ToolsTest, LongestMatesAreSteppedThrough)
{
    WriteKqkPlain();
    auto board = register_test::Board("Kc3 Qd4 ka8");
    ShowMaxMatePosition(*board, false);
    const std::string first = StatusText();
    ASSERT_EQ(first.rfind("#10 (1/", 0), 0u) << first; // the longest mate of the data is in ten
    EXPECT_EQ(Dtm(*board), 10);
    const uint64_t firstIndex = IndexOf(*board);
    ShowMaxMatePosition(*board, false);
    EXPECT_EQ(StatusText().rfind("#10 (2/", 0), 0u);
    EXPECT_NE(IndexOf(*board), firstIndex);
    ShowMaxMatePosition(*board, true);
    EXPECT_EQ(StatusText(), first);
    EXPECT_EQ(IndexOf(*board), firstIndex);
    ShowMaxMatePosition(*board, true); // the first position is shown: nothing happens
    EXPECT_EQ(StatusText(), first);
}

// Data read from disk write their set of longest mates to the cache, which answers later;
// a damaged cache is refused and written again.
TEST_F(ToolsTest, TheIdxCacheIsWrittenCheckedAndRefusedWhenDamaged)
{
    WriteKqkPlain();
    std::filesystem::create_directory(m_sDir + "/MaxMateIndexesCache");
    g_ProgramOptions.GlobalRegisterForceDiskAccess = true;
    auto board = register_test::Board("Kc3 Qd4 ka8");
    TGlobalRegister* reg = m_Container.GetRegister(*board);
    ASSERT_NE(reg, nullptr);
    ASSERT_TRUE(reg->IsReadFromDisk());
    std::set<uint64_t> collected;
    EXPECT_EQ(reg->CollectMaxMateIndexes(collected, 2048, true), 10);
    ASSERT_FALSE(collected.empty());
    const std::string path = reg->GetMaxMateIndexCachePath();
    EXPECT_EQ(path, m_sDir + "/MaxMateIndexesCache/Q.idx");
    auto bytes = kqk::ReadFile(path);
    EXPECT_EQ(bytes.size(), 8 + 8 * collected.size());
    std::set<uint64_t> cached;
    EXPECT_EQ(reg->LoadMaxMateIndexCache(cached), 10);
    EXPECT_EQ(cached, collected);

    // An index beyond the type, a cut index, a negative value: refused.
    auto damaged = bytes;
    damaged[8 + 7] = 0x80;
    ASSERT_TRUE(kqk::WriteFile(path, damaged.data(), damaged.size()));
    cached.clear();
    EXPECT_EQ(reg->LoadMaxMateIndexCache(cached), -1);
    EXPECT_TRUE(cached.empty());
    ASSERT_TRUE(kqk::WriteFile(path, bytes.data(), bytes.size() - 3));
    EXPECT_EQ(reg->LoadMaxMateIndexCache(cached), -1);
    damaged = bytes;
    damaged[1] = 0xFF;
    ASSERT_TRUE(kqk::WriteFile(path, damaged.data(), damaged.size()));
    EXPECT_EQ(reg->LoadMaxMateIndexCache(cached), -1);
    // The next collection builds it anew.
    collected.clear();
    EXPECT_EQ(reg->CollectMaxMateIndexes(collected, 2048, true), 10);
    EXPECT_EQ(kqk::ReadFile(path), bytes);
    m_Container.ReleaseRegister(reg);
}

TEST_F(ToolsTest, SurveyListsTheMissingTypes)
{
    auto shown = register_test::Board("Kc3 Qd4 ka8");
    g_nToolAnswer = MESSAGE_BOX_ANSWER_YES;
    int asked = 0;
    // Two passes answered Yes, then No.
    TPrecalcToolHandlers handlers;
    handlers.m_pfnShowBox = [](const std::string& text, const std::string& caption, unsigned) {
        ToolBoxes().push_back(caption + "|" + text);
        return ToolBoxes().size() < 2 ? MESSAGE_BOX_ANSWER_YES : MESSAGE_BOX_ANSWER_NO;
    };
    SetPrecalcToolHandlers(handlers);
    SurveyPrecalculatedData(*shown, false, nullptr);
    (void)asked;
    ASSERT_EQ(ToolBoxes().size(), 2u);
    EXPECT_EQ(ToolBoxes()[0], "Information|List of missing precalculated data for positions with 3 pieces without pawns:\nQ; R"
                              "\n\nShould program look for missing precalculated data for positions with more pieces?");
    EXPECT_EQ(ToolBoxes()[1].rfind("Information|List of missing precalculated data for positions with 3 pieces with pawns:\nP\n\n", 0), 0u);
    // With the Q data present only R is missing.
    WriteKqkPlain();
    m_Container.Unload(false);
    ToolBoxes().clear();
    handlers.m_pfnShowBox = [](const std::string& text, const std::string& caption, unsigned) {
        ToolBoxes().push_back(caption + "|" + text);
        return MESSAGE_BOX_ANSWER_NO;
    };
    SetPrecalcToolHandlers(handlers);
    SurveyPrecalculatedData(*shown, false, nullptr);
    ASSERT_EQ(ToolBoxes().size(), 1u);
    EXPECT_NE(ToolBoxes()[0].find("without pawns:\nR\n"), std::string::npos) << ToolBoxes()[0];
}

// A survey that verifies runs each type in batch mode and leaves batch mode on: only the
// verification commands of the menu turn it off.
TEST_F(ToolsTest, SurveyLeavesBatchModeOn)
{
    WriteKqkPlain();
    auto shown = register_test::Board("Kc3 Qd4 ka8");
    TPrecalcToolHandlers handlers;
    handlers.m_pfnShowBox = [](const std::string& text, const std::string& caption, unsigned) {
        ToolBoxes().push_back(caption + "|" + text);
        return MESSAGE_BOX_ANSWER_NO;
    };
    SetPrecalcToolHandlers(handlers);
    g_bPrecalcSurveyRunning = false;
    g_nVerificationFaults = 12345;
    SurveyPrecalculatedData(*shown, true, nullptr);
    EXPECT_EQ(g_nVerificationFaults.load(), 0u);
    EXPECT_TRUE(g_bPrecalcSurveyRunning.load());
    g_bPrecalcSurveyRunning = false;
    // Only the list of missing types was shown: no question of the verification.
    ASSERT_EQ(ToolBoxes().size(), 1u);
    EXPECT_EQ(ToolBoxes()[0].rfind("Information|List of missing precalculated data", 0), 0u) << ToolBoxes()[0];
}
