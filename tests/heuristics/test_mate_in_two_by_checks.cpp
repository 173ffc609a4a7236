// The mate in two by a checking first move against the exhaustive oracle on random positions,
// and its register entries.
#include "common/search_boards.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// White checks, and every legal reply is met by a mate in one (a mate by the check included).
bool BruteMateInTwoByChecks(const TBrutePosition& b)
{
    for (const TBruteMove& m : BruteMoves(b, false)) {
        const TBrutePosition a = BruteAfter(b, m);
        if (!BruteBlackInCheck(a))
            continue;
        bool bAll = true;
        for (const TBruteMove& r : BruteMoves(a, true))
            if (!BruteWhiteMates(BruteAfter(a, r), 1)) {
                bAll = false;
                break;
            }
        if (bAll)
            return true;
    }
    return false;
}

} // namespace

TEST(MateInTwoByChecks, AgreesWithTheOracleOnRandomPositions)
{
    int mates = 0, checked = 0;
    for (const auto& board : MakeRandomRootBoards(400, 7731, 3)) {
        TSearchSetup s;
        if (!s.SetUpRandom(*board, 3))
            continue;
        ++checked;
        const bool bOracle = BruteMateInTwoByChecks(BruteFrom(s.root));
        const auto before = std::vector<unsigned char>(reinterpret_cast<const unsigned char*>(&s.root),
                                                       reinterpret_cast<const unsigned char*>(&s.root) + sizeof s.root);
        const bool bProbe = s.root.HasWhiteMateInTwoByChecks();
        // A material verdict of the Black make-move may refute a line the oracle plays out; a
        // mate the probe claims is always real.
        if (bProbe) {
            EXPECT_TRUE(bOracle) << "a claimed mate the oracle does not see";
        }
        mates += bOracle;
        if (bOracle && !bProbe) {
            ADD_FAILURE() << "a mate by checks missed";
        }
        EXPECT_TRUE(std::memcmp(before.data(), &s.root, sizeof s.root) == 0);
        // The register answers the same the second time.
        EXPECT_EQ(s.root.HasWhiteMateInTwoByChecks(), bProbe);
    }
    EXPECT_GT(checked, 200);
    EXPECT_GT(mates, 5);
}
