// The material strings of the precalculated-data status tool: the walk over the combinations
// and the table of material without expected data.
#include "global_register/material_combinations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

#include <string>
#include <vector>

namespace {

// Collects the walk in order. The buffer starts as all Q, which is the first combination and is
// stored by hand; each call then steps it in place until false ends the walk.
std::vector<std::string> Walk(int length, bool bWithPawns)
{
    std::string buffer(static_cast<size_t>(length), 'Q');
    std::vector<std::string> all{buffer};
    while (NextMaterialCombination(length, buffer.data(), bWithPawns)) {
        all.push_back(buffer);
        // Ends a walk that would never return false. Real walks stay far below: three figures with
        // pawns make 220 ordered multisets, less 35 all-black ones, so 185.
        if (all.size() > 10000)
            break;
    }
    return all;
}

} // namespace

TEST(MaterialCombinations, OneFigureWithoutPawnsIsTheFourWhitePieces)
{
    EXPECT_EQ(Walk(1, false), (std::vector<std::string>{"Q", "R", "B", "N"}));
    EXPECT_EQ(Walk(1, true), (std::vector<std::string>{"Q", "R", "B", "N", "P"}));
}

TEST(MaterialCombinations, TwoFiguresWithoutPawns)
{
    // When the last letter runs out, the one before it steps on and the last restarts at that same
    // letter, so RR follows Qn. Eight letters make 36 ordered pairs, less 10 all-black ones: 26.
    const std::vector<std::string> expected = {"QQ", "QR", "QB", "QN", "Qq", "Qr", "Qb", "Qn", "RR", "RB", "RN", "Rq", "Rr",
                                               "Rb", "Rn", "BB", "BN", "Bq", "Br", "Bb", "Bn", "NN", "Nq", "Nr", "Nb", "Nn"};
    EXPECT_EQ(Walk(2, false), expected);
}

TEST(MaterialCombinations, TwoFiguresWithPawnsReachThePawnsAndEndAfterPp)
{
    const std::vector<std::string> all = Walk(2, true);
    for (const char* wanted : {"QP", "Qp", "PP", "Pq"})
        EXPECT_NE(std::find(all.begin(), all.end(), wanted), all.end()) << wanted;
    EXPECT_EQ(all.back(), "Pp");
    // Every string keeps the order of the letters and starts white.
    const std::string order = "QRBNPqrbnp";
    for (const std::string& s : all) {
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(s[0]))) << s;
        EXPECT_LE(order.find(s[0]), order.find(s[1])) << s;
    }
    // Three figures: every ordered multiset with a white first letter, once.
    const std::vector<std::string> three = Walk(3, true);
    // The set drops duplicates, so equal sizes mean that no string came twice.
    EXPECT_EQ(std::set<std::string>(three.begin(), three.end()).size(), three.size());
    EXPECT_EQ(three.back(), "Ppp");
}

TEST(MaterialCombinations, MaterialWithoutExpectedData)
{
    for (const char* yes : {"B", "N", "NN", "Nq", "Nr", "Nb", "Nn", "Bq", "Br", "Bb", "Bn", "Bp", "NNq", "NNr", "Bqp", "Brp",
                            "Bqq", "Nrb", "Bnp", "Nqn"})
        EXPECT_TRUE(IsMaterialWithoutExpectedData(yes)) << yes;
    // Close neighbours of the accepted strings: NN is accepted against q or r but not against b, n
    // or p, and Bp is accepted while Np and Bpp are not.
    for (const char* no : {"Q", "R", "P", "QQ", "Np", "BB", "BN", "NNb", "NNn", "NNp", "Bpp", "QNq", "NNNN", "Nqqq", ""})
        EXPECT_FALSE(IsMaterialWithoutExpectedData(no)) << no;
}
