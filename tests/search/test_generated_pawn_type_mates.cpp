// The generated data of king and knight against king and pawn, the pawn's moves and promotions
// leading into four other types, against the search itself on a sample of positions.
#include "global_register/precalc_tools.h"
#include "global_register/register_fixture.h"
#include "search/engine_control.h"
#include "search_setup.h"

#include <gtest/gtest.h>

#include <random>

namespace {

class GeneratedPawnTypeMates : public register_test::RegisterDirectoryTest, public TSearchSetup {
protected:
    void SetUp() override
    {
        RegisterDirectoryTest::SetUp();
        // The black pawn's promotions first.
        for (const char* men : {"Kc1 Nd4 ka8 qh1", "Kc1 Nd4 ka8 rh1", "Kc1 Nd4 ka8 bh1", "Kc1 Nd4 ka8 nh1", "Kc1 Nd4 ka8 pe5"}) {
            auto board = register_test::Board(men, 13);
            ASSERT_EQ(GeneratePrecalculatedData(*board), 0) << men;
        }
    }

    // FindMate within the plies, without the container's data.
    int8_t SearchWithoutData(const std::string& fen, uint16_t plies)
    {
        g_pGlobalRegisterContainer = nullptr;
        ClearRegister();
        SetUpFen(fen, plies);
        const int8_t result = FindMate(&root, true);
        g_pGlobalRegisterContainer = &m_Container;
        return result;
    }
};

} // namespace

// Random positions, those with a stored mate drawn as often as the others: a stored mate in n
// is a mate in n and none in n - 1, a stored "no mate" has none within the bound.
TEST_F(GeneratedPawnTypeMates, KnightAgainstPawnValuesAreTheSearchsOwn)
{
    constexpr uint16_t BOUND = 7;
    std::mt19937 random(206);
    int mates = 0, others = 0;
    while (mates + others < 500) {
        auto board = std::make_unique<TChessboard>(false);
        const int wk = static_cast<int>(random() % 64), bk = static_cast<int>(random() % 64), n = static_cast<int>(random() % 64),
                  p = 8 + static_cast<int>(random() % 48);
        if (wk == bk || wk == n || wk == p || bk == n || bk == p || n == p)
            continue;
        board->m_cFields[wk] = WHITE_KING;
        board->m_cFields[bk] = BLACK_KING;
        board->m_cFields[n] = WHITE_KNIGHT;
        board->m_cFields[p] = BLACK_PAWN;
        if (!board->TryRecountAndValidate(false) || board->m_cBlackKingCheck >= 0)
            continue;
        TGlobalRegister* reg = m_Container.GetRegister(*board);
        ASSERT_NE(reg, nullptr);
        const uint16_t stored = reg->IsMateByIndex(*board);
        m_Container.ReleaseRegister(reg);
        ASSERT_NE(stored, GLOBREG_UNKNOWN);
        const bool bMate = stored != 0 && stored <= BOUND;
        if (!bMate && others >= 250)
            continue;
        char fen[128];
        board->WriteFEN(fen, true, 1);
        SCOPED_TRACE(std::string(fen) + " stored " + std::to_string(stored));
        if (bMate) {
            EXPECT_EQ(SearchWithoutData(fen, stored), RESULT_MATE);
            if (stored > 1) {
                EXPECT_NE(SearchWithoutData(fen, static_cast<uint16_t>(stored - 2)), RESULT_MATE);
            }
            ++mates;
        } else {
            EXPECT_NE(SearchWithoutData(fen, BOUND), RESULT_MATE);
            ++others;
        }
    }
}
