// The generated data against the search itself: samples of king-and-pawn and of king-and-knight
// against king-and-pawn positions where the stored mate is the one FindMate proves without data,
// and a search that reads the data.
#include "global_register/precalc_tools.h"
#include "global_register/register_fixture.h"
#include "search/engine_control.h"
#include "search_setup.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Generated data for the types given (smaller types first), and FindMate with or without them.
class TGeneratedDataSearch : public register_test::RegisterDirectoryTest, public TSearchSetup {
protected:
    void Generate(std::initializer_list<const char*> types)
    {
        for (const char* men : types) {
            auto board = register_test::Board(men, 13);
            ASSERT_EQ(GeneratePrecalculatedData(*board), 0) << men;
        }
    }

    // FindMate within the plies, with or without the container's data.
    int8_t Search(const std::string& fen, uint16_t plies, bool bWithData)
    {
        g_pGlobalRegisterContainer = bWithData ? &m_Container : nullptr;
        ClearRegister();
        SetUpFen(fen, plies);
        const int8_t result = FindMate(&root, true);
        g_pGlobalRegisterContainer = &m_Container;
        return result;
    }

    // The men on random fields (pawns off the first and last ranks), drawn in the order given;
    // null where two share a field, the position is illegal or Black is in check.
    static std::unique_ptr<TChessboard> RandomPosition(std::mt19937& random, std::initializer_list<uint8_t> men)
    {
        std::vector<int> fields;
        for (const uint8_t man : men)
            fields.push_back(man == WHITE_PAWN || man == BLACK_PAWN ? 8 + static_cast<int>(random() % 48) : static_cast<int>(random() % 64));
        auto board = std::make_unique<TChessboard>(false);
        size_t i = 0;
        for (const uint8_t man : men) {
            if (board->m_cFields[fields[i]] != 0)
                return nullptr;
            board->m_cFields[fields[i++]] = man;
        }
        if (!board->TryRecountAndValidate(false) || board->m_cBlackKingCheck >= 0)
            return nullptr;
        return board;
    }

    uint16_t StoredValue(const TChessboard& board)
    {
        TGlobalRegister* reg = m_Container.GetRegister(board);
        EXPECT_NE(reg, nullptr);
        if (reg == nullptr)
            return GLOBREG_UNKNOWN;
        const uint16_t stored = reg->IsMateByIndex(board);
        m_Container.ReleaseRegister(reg);
        return stored;
    }

    static std::string Fen(const TChessboard& board)
    {
        char text[128];
        board.WriteFEN(text, true, 1);
        return text;
    }

    // A stored mate in n plies is a mate then and none two plies sooner; a stored value past the
    // bound (or none) means no mate within it. Answers whether the value was a mate.
    bool ExpectStoredValueIsTheSearchs(const TChessboard& board, uint16_t stored, uint16_t bound)
    {
        const std::string fen = Fen(board);
        SCOPED_TRACE(fen + " stored " + std::to_string(stored));
        if (stored != 0 && stored <= bound) {
            EXPECT_EQ(Search(fen, stored, false), RESULT_MATE);
            if (stored > 1) {
                EXPECT_NE(Search(fen, static_cast<uint16_t>(stored - 2), false), RESULT_MATE);
            }
            return true;
        }
        EXPECT_NE(Search(fen, bound, false), RESULT_MATE);
        return false;
    }
};

class GeneratedDataMates : public TGeneratedDataSearch {
protected:
    void SetUp() override
    {
        RegisterDirectoryTest::SetUp();
        Generate({"Kc3 Qd4 ka8", "Kc3 Rd4 ka8", "Kc3 Pd4 ka8"});
    }
};

// King and knight against king and pawn: the pawn's promotions lead into four other types.
class GeneratedPawnTypeMates : public TGeneratedDataSearch {
protected:
    void SetUp() override
    {
        RegisterDirectoryTest::SetUp();
        Generate({"Kc1 Nd4 ka8 qh1", "Kc1 Nd4 ka8 rh1", "Kc1 Nd4 ka8 bh1", "Kc1 Nd4 ka8 nh1", "Kc1 Nd4 ka8 pe5"});
    }
};

} // namespace

// Within four moves every sampled value is the search's: a mate in n is no mate in n - 1, and a
// position stored without a mate that short has none.
TEST_F(GeneratedDataMates, KingAndPawnValuesAreTheSearchsOwn)
{
    std::mt19937 random(172);
    int sampled = 0, mates = 0;
    while (sampled < 500) {
        const auto board = RandomPosition(random, {WHITE_KING, BLACK_KING, WHITE_PAWN});
        if (!board)
            continue;
        if (ExpectStoredValueIsTheSearchs(*board, StoredValue(*board), 7))
            ++mates;
        ++sampled;
    }
    EXPECT_GT(mates, 2);
}

// A rook mate in eleven found with the generated data and without: the same answer, far fewer
// positions searched with them.
TEST_F(GeneratedDataMates, RookMateSearchedWithTheDataTakesFewerNodes)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(NDEBUG)
    GTEST_SKIP() << "the search without data takes long in unoptimised builds";
#endif
    constexpr uint16_t stored = 21; // the search probes the data from 21 plies left
    std::string fen;
    std::mt19937 random(5);
    while (fen.empty()) {
        const auto board = RandomPosition(random, {WHITE_KING, BLACK_KING, WHITE_ROOK});
        if (board && StoredValue(*board) == stored)
            fen = Fen(*board);
    }
    SCOPED_TRACE(fen);
    uint64_t before = problem.Solving().m_nNodeCount;
    EXPECT_EQ(Search(fen, stored, false), RESULT_MATE);
    const uint64_t without = problem.Solving().m_nNodeCount - before;
    EXPECT_NE(Search(fen, static_cast<uint16_t>(stored - 2), false), RESULT_MATE);
    before = problem.Solving().m_nNodeCount;
    EXPECT_EQ(Search(fen, stored, true), RESULT_MATE);
    const uint64_t with = problem.Solving().m_nNodeCount - before;
    std::printf("mate in %d: %llu nodes without the data, %llu with them\n", stored / 2 + 1, static_cast<unsigned long long>(without),
                static_cast<unsigned long long>(with));
    EXPECT_LT(with * 10, without);
}

// Random positions, those with a stored mate drawn as often as the others: a stored mate in n
// is a mate in n and none in n - 1, a stored "no mate" has none within the bound.
TEST_F(GeneratedPawnTypeMates, KnightAgainstPawnValuesAreTheSearchsOwn)
{
    constexpr uint16_t BOUND = 7;
    std::mt19937 random(206);
    int mates = 0, others = 0;
    while (mates + others < 500) {
        const auto board = RandomPosition(random, {WHITE_KING, BLACK_KING, WHITE_KNIGHT, BLACK_PAWN});
        if (!board)
            continue;
        const uint16_t stored = StoredValue(*board);
        ASSERT_NE(stored, GLOBREG_UNKNOWN);
        if (!(stored != 0 && stored <= BOUND) && others >= 250)
            continue;
        if (ExpectStoredValueIsTheSearchs(*board, stored, BOUND))
            ++mates;
        else
            ++others;
    }
}
