// The single-reply and single-escape mate probes: their mates are mates, the screens keep out
// the hanging checks they should, and the escape tests count as they should.
#include "probe_setup.h"

#include <functional>

namespace {

// Pairs a label for failure messages with a callable. The callable hides that some probes take a
// maximum of plies and others take none, so one loop can run them all on the same board.
struct TProbeKind {
    const char* m_pName;
    std::function<bool(TChessboard&)> m_Run;
};

// The order of the list is part of the contract: SingleReplyMateProbesOnTheCaseTable uses the
// index here as the column of m_nExpected. Adding or moving an entry means changing that array and
// every row of MATE_CASES too, as an eighth probe would read past the seven columns.
const std::vector<TProbeKind>& AllMateProbes()
{
    static const std::vector<TProbeKind> kinds = {
        {"Strict", [](TChessboard& b) { return b.HasMateWithSingleRepliesStrict(7); }},
        {"Lenient", [](TChessboard& b) { return b.HasMateWithSingleRepliesLenient(7); }},
        {"UpTo7", [](TChessboard& b) { return b.HasMateWithSingleRepliesUpTo7Plies(); }},
        {"Plain", [](TChessboard& b) { return b.HasMateWithSingleReplies(7); }},
        {"UpTo5", [](TChessboard& b) { return b.HasMateWithSingleRepliesUpTo5Plies(); }},
        {"Escapes", [](TChessboard& b) { return b.HasMateWithSingleEscapes(7); }},
        {"EscapesUpTo7", [](TChessboard& b) { return b.HasMateWithSingleEscapesUpTo7Plies(); }},
    };
    return kinds;
}

// An expected value of 1 demands a mate, 0 demands none, and -1 leaves the answer open. Even an
// open answer is not ignored: if the probe says yes, the claimed mate is still verified.
struct TMateCase {
    const char* m_pFen;
    // The plies given to the root, so the real depth of the case. The 7 passed by some probes is
    // only a maximum on top of it.
    uint16_t m_shPlies;
    // Expected answers of Strict, Lenient, UpTo7, Plain, UpTo5, Escapes, EscapesUpTo7.
    int m_nExpected[7];
    const char* m_pWhy;
};

const TMateCase MATE_CASES[] = {
    {"6k1/8/6K1/8/8/8/8/Q7 w - - 0 1", 1, {1, 1, 0, 1, 0, 1, 0}, "one ply: only the mate-in-one test of the recursion steps"},
    {"6k1/8/6K1/8/8/8/8/Q7 w - - 0 1", 3, {1, 1, 1, 1, 1, 1, 1}, "Qa8 mates: Black in check without a reply"},
    {"7k/6pp/3n4/8/8/8/8/R5K1 w - - 0 1", 3, {1, 1, 1, 1, 1, 1, 1}, "Ra8+ Nc8 (Ne8) Rx: every interposition allows the mate"},
    {"3r3k/6pp/7N/8/2Q5/8/8/6K1 w - - 0 1", 3, {0, 0, 0, 1, 1, 0, 0}, "Qg8+ Rxg8 Nf7: only the plain variant tries the hanging check"},
    {"k1r5/1p6/8/B7/8/8/8/R6K w - - 0 1", 3, {1, 1, 1, 1, 1, 1, 1}, "Bc7 uncovers the unattacked rook: tried though Rxc7 could take it"},
    {"k1r4b/1p6/8/B7/8/8/8/R6K w - - 0 1", 3, {0, 0, 0, -1, -1, 0, 0}, "the uncovered rook hangs to Bxa1: every discovery rejected"},
    {"7k/8/5K2/8/8/8/1R6/R7 w - - 0 1", 3, {1, 1, 1, 1, 1, 1, 1}, "Rh1+ Kg8 Rb8: every reply allows a mate in one"},
    {"k7/8/8/8/8/8/P7/7K w - - 0 1", 5, {0, 0, 0, 0, 0, 0, 0}, "no checking move at all"},
};

} // namespace

TEST_F(ProbeTest, SingleReplyMateProbesOnTheCaseTable)
{
    const auto& kinds = AllMateProbes();
    for (const TMateCase& c : MATE_CASES) {
        for (size_t k = 0; k < kinds.size(); ++k) {
            // The root is set up anew for each probe, so that nothing one probe leaves behind can
            // influence the next.
            TChessboard& board = Root(c.m_pFen, c.m_shPlies);
            const bool bAnswer = kinds[k].m_Run(board);
            if (c.m_nExpected[k] >= 0) {
                EXPECT_EQ(bAnswer, c.m_nExpected[k] == 1) << kinds[k].m_pName << ": " << c.m_pWhy;
            }
            // Runs for every yes, whatever the table expects, and on a fresh root, because the
            // probe had the board by reference.
            if (bAnswer) {
                EXPECT_TRUE(IsMate(Root(c.m_pFen, c.m_shPlies))) << kinds[k].m_pName << " claims a mate: " << c.m_pWhy;
            }
        }
    }
}

// The outside oracle's table: a probe never finds a mate where there is none within the plies,
// and every mate it finds is one.
TEST_F(ProbeTest, SingleReplyMateProbesNeverClaimAFalseMate)
{
    const auto& kinds = AllMateProbes();
    int found = 0, asked = 0;
    for (const TTableLine& line : ReadMateTable()) {
        // Four moves are 7 plies, the maximum handed to the probes, so longer mates are left out.
        if (line.m_nMoves > 4)
            continue;
        // White makes n moves and Black n - 1 replies in between: a mate in 3 gives 2 * 3 - 1 = 5
        // plies.
        const uint16_t plies = static_cast<uint16_t>(2 * line.m_nMoves - 1);
        for (const TProbeKind& kind : kinds) {
            ++asked;
            if (!kind.m_Run(Root(line.m_sFen, plies)))
                continue;
            ++found;
            // Only a yes is compared with the table. A probe that misses a mate passes, since
            // these probes try only part of the moves.
            EXPECT_TRUE(line.m_bMate) << kind.m_pName << " on " << line.m_sFen << " in " << line.m_nMoves;
        }
    }
    // Keeps the test from passing on an empty or shrunken table. With seven probes a line, more
    // than 200 questions need at least 29 usable lines.
    EXPECT_GT(asked, 200);
    EXPECT_GT(found, 5);
}

TEST_F(ProbeTest, SingleReplyMatesAreMatesOnRandomPositions)
{
    const auto& kinds = AllMateProbes();
    int found = 0;
    for (uint16_t plies : {uint16_t(3), uint16_t(5)}) {
        for (const auto& random : MakeRandomBoards(300, 77u + plies)) {
            // At 3 or 5 plies White is to move, and a black king already in check then could not
            // arise in a legal game.
            if (random->m_cBlackKingCheck != -1)
                continue;
            for (const TProbeKind& kind : kinds) {
                // Only the 64 fields are taken over. Everything else a former probe or board may
                // have left on the root is reset by hand below, before the recount derives the
                // rest from the fields.
                std::memcpy(root.m_cFields, random->m_cFields, 64);
                for (uint8_t& code : root.m_cFields)
                    code &= static_cast<uint8_t>(~FIGURE_BLOCKED);
                // Without a last move and a predecessor the root stands alone, with no line of
                // play behind it.
                root.m_LastMove = TMove{0, 0, 0, 0};
                root.m_pPrevious = nullptr;
                root.m_nSpecialHeuristics = root.m_nHeuristicParams = 0;
                root.m_shState = 0;
                // Leaves the loop over the probes, not just this probe: the same fields would be
                // refused for each of the others too.
                if (!root.TryRecountAndValidate(true))
                    break;
                root.m_shPliesLeft = root.m_shPliesAtRoot = plies;
                context.m_Pass.m_pRootBoard = &root;
                if (!kind.m_Run(root))
                    continue;
                ++found;
                // Judges the very root the probe ran on, without a new set-up, so it also relies
                // on the probe restoring the board. The assertion ends the whole test at the first
                // false mate.
                ASSERT_TRUE(IsMate(root)) << kind.m_pName << " claims a mate in " << plies << " plies: " << BoardText(root);
            }
        }
    }
    EXPECT_GT(found, 20);
}

struct TEscapeCase {
    const char* m_pFen; // Black to move
    // In the cases below, 2 means Black is in check and every reply allows the mate, 1 means
    // exactly one reply escapes it, and 0 covers the rest: stalemate, several escapes, or a White
    // left without mating material.
    uint8_t m_cFind;
    const char* m_pEscape; // the single escape, or ""
    const char* m_pWhy;
};

TEST_F(ProbeTest, BlackEscapeTests)
{
    const TEscapeCase cases[] = {
        {"R6k/6pp/3n4/8/8/8/8/6K1 b - - 0 1", 2, "", "in check, both interpositions allow the mate"},
        {"8/8/8/8/8/1QK5/8/k7 b - - 0 1", 0, "", "stalemate is no escape"},
        {"6k1/8/6K1/8/8/8/8/R7 b - - 0 1", 1, "g8f8", "Kh8 allows Ra8, Kf8 escapes"},
        {"8/8/8/8/8/8/8/R3K2k b - - 0 1", 0, "", "two escapes"},
        {"8/8/8/8/8/3K4/1Q6/k7 b - - 0 1", 0, "", "the only move Kxb2 leaves White without mate"},
    };
    for (const TEscapeCase& c : cases) {
        // An even number of plies puts Black on move, matching the FENs.
        TChessboard& board = Root(c.m_pFen, 4);
        TMove escape{};
        const uint8_t find = board.FindBlackSingleEscape(escape);
        EXPECT_EQ(find, c.m_cFind) << c.m_pWhy;
        TMove single{};
        // The boolean form says yes for the result 1 alone; a 2, where no reply escapes, must come
        // out as false.
        EXPECT_EQ(board.HasBlackSingleEscape(single), c.m_cFind == 1) << c.m_pWhy;
        if (c.m_cFind == 1) {
            const TMove expected = ParseMove(c.m_pEscape);
            EXPECT_TRUE(AreMovesEqual(escape, expected)) << c.m_pWhy;
            EXPECT_TRUE(AreMovesEqual(single, expected)) << c.m_pWhy;
        }
    }
}

// A node whose plies or side to move leave nothing to try answers false without a move.
TEST_F(ProbeTest, ProbesStopWithinThePliesLeft)
{
    // All seven probes find this mate at 3 plies in MATE_CASES, so a no below can come only from
    // the changed ply count.
    TChessboard& board = Root("6k1/8/6K1/8/8/8/8/Q7 w - - 0 1", 3);
    board.m_shPliesLeft = 0;
    for (const TProbeKind& kind : AllMateProbes())
        EXPECT_FALSE(kind.m_Run(board)) << kind.m_pName;
    board.m_shPliesLeft = 2; // Black to move
    for (const TProbeKind& kind : AllMateProbes())
        EXPECT_FALSE(kind.m_Run(board)) << kind.m_pName;
    // A maximum below two plies leaves only the mate-in-one test (and d - 2 never wraps).
    board.m_shPliesLeft = 3;
    // Qa8 mates at once, so even a maximum of 0 must leave the answer true. In uint16_t, 0 - 2
    // would be 65534.
    EXPECT_TRUE(board.HasMateWithSingleRepliesStrict(0));
    TChessboard& quiet = Root("k7/8/8/8/8/8/P7/7K w - - 0 1", 5);
    for (uint16_t max : {uint16_t(0), uint16_t(1), uint16_t(2)})
        EXPECT_FALSE(quiet.HasMateWithSingleRepliesStrict(max) || quiet.HasMateWithSingleReplies(max) ||
                     quiet.HasMateWithSingleEscapes(max));
}
