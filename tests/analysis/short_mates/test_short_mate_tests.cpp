// The short mate and threat tests: a table of random positions with Stockfish's shortest mates
// (tests/analysis/fixtures/make_mate_in_two_table.py) and the tests' own brute-force search as
// oracles, the board unchanged and nothing allocated, the stalemate and check rules, the threat
// tests, and the temporary-register rules.
#include "board/legal_replies.h"
#include "common/allocation_count.h"
#include "common/search_boards.h"
#include "search/search_setup.h"
#include "temporary_register/register_item.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <utility>

namespace {

struct TTableEntry {
    int m_nMoves; // the shortest mate within three moves, 0 none
    std::string m_sFen;
};

std::vector<TTableEntry> ReadMateInTwoTable()
{
    std::ifstream in(std::string(VELMORA_SOURCE_DIR) + "/tests/analysis/fixtures/mate_in_two_table.txt");
    std::vector<TTableEntry> table;
    for (std::string line; std::getline(in, line);) {
        const std::size_t bar = line.find('|');
        if (bar != std::string::npos)
            table.push_back({std::atoi(line.substr(0, bar).c_str()), line.substr(bar + 1)});
    }
    return table;
}

struct ShortMateTest : ::testing::Test, TSearchSetup {
    // Plies at the root 3: the register is neither read nor written.
    void SetUp(const std::string& fen, uint16_t plies = 3, uint16_t pliesAtRoot = 3)
    {
        SetUpFen(fen, plies);
        root.m_shPliesAtRoot = pliesAtRoot;
    }

    TRegisterValue Item(const TChessboard& board)
    {
        TRegisterValue value{0, 0};
        board.FindInTemporaryRegister(value);
        return value;
    }
};

// Runs the test with the allocation counter on and checks the board came back byte for byte.
template <class TTest>
bool RunUntouched(TChessboard& board, TTest test, long& allocations, bool& bUnchanged)
{
    alignas(TChessboard) unsigned char before[sizeof(TChessboard)];
    std::memcpy(before, static_cast<const void*>(&board), sizeof(TChessboard));
    const long allocationsBefore = AllocationsOfThisThread();
    const bool bAnswer = test();
    allocations = AllocationsOfThisThread() - allocationsBefore;
    bUnchanged = std::memcmp(before, static_cast<const void*>(&board), sizeof(TChessboard)) == 0;
    return bAnswer;
}

} // namespace

TEST_F(ShortMateTest, MateInTwoAgreesWithStockfish)
{
    const std::vector<TTableEntry> table = ReadMateInTwoTable();
    ASSERT_GE(table.size(), 1000u);
    int mates = 0, matesInThree = 0;
    for (const TTableEntry& entry : table) {
        SetUp(entry.m_sFen);
        long allocations = 0;
        bool bUnchanged = false;
        const bool bMate = RunUntouched(root, [&] { return root.HasWhiteMateInTwo(); }, allocations, bUnchanged);
        ASSERT_EQ(bMate, entry.m_nMoves == 1 || entry.m_nMoves == 2) << entry.m_sFen;
        ASSERT_EQ(bMate, BruteWhiteMates(BruteFrom(root), 3)) << entry.m_sFen;
        ASSERT_EQ(allocations, 0) << entry.m_sFen;
        ASSERT_TRUE(bUnchanged) << entry.m_sFen;
        EXPECT_EQ(root.HasWhiteMateInTwoAllMoves(), bMate) << entry.m_sFen;
        EXPECT_EQ(root.HasWhiteMateInTwoExhaustive(), bMate) << entry.m_sFen;
        // From five plies: every mate in two, and only true mates in three (the checking answer
        // is narrower than a full search).
        root.m_shPliesLeft = 5;
        const bool bThree = root.HasWhiteMateInThree();
        if (bMate) {
            EXPECT_TRUE(bThree) << entry.m_sFen;
        } else if (bThree) {
            EXPECT_EQ(entry.m_nMoves, 3) << entry.m_sFen;
            EXPECT_TRUE(BruteWhiteMates(BruteFrom(root), 5)) << entry.m_sFen;
        }
        mates += bMate;
        matesInThree += bThree && !bMate;
    }
    EXPECT_GT(mates, 200);
    EXPECT_LT(mates, static_cast<int>(table.size()) - 200);
    EXPECT_GT(matesInThree, 20);
}

TEST_F(ShortMateTest, MateInThreeAndThreatTestsAllocateNothing)
{
    const std::vector<TTableEntry> table = ReadMateInTwoTable();
    ASSERT_GE(table.size(), 200u);
    for (size_t i = 0; i < 200; ++i) {
        SetUp(table[i].m_sFen, 5);
        long allocations = 0;
        bool bUnchanged = false;
        RunUntouched(root, [&] { return root.HasWhiteMateInThree(); }, allocations, bUnchanged);
        ASSERT_EQ(allocations, 0) << table[i].m_sFen;
        ASSERT_TRUE(bUnchanged) << table[i].m_sFen;
        RunUntouched(root, [&] { return root.HasWhiteMoveThreateningMateInOne(); }, allocations, bUnchanged);
        ASSERT_EQ(allocations, 0) << table[i].m_sFen;
        ASSERT_TRUE(bUnchanged) << table[i].m_sFen;
    }
}

TEST_F(ShortMateTest, StalemateAndCheckRules)
{
    struct TCase {
        const char* fen;
        uint16_t plies;
        bool bMateInTwo;
        bool bMateInThree;
    };
    const TCase cases[] = {
        // Bb1-g6 leaves Black without a move and not in check: no mate.
        {"7k/5K2/8/8/8/p7/P7/1B6 w - - 0 1", 3, false, false},
        // Ra8: Black's king steps are pseudo-legal, none legal, Black in check: a mate.
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 3, true, true},
        // White in check answers first: Kxh1, and no mate.
        {"6k1/5ppp/8/8/8/8/8/R5Kr w - - 0 1", 3, false, false},
        // Kf6 Kf8 Rh8 (Stockfish: mate in 2).
        {"6k1/8/6K1/8/8/8/8/7R w - - 0 1", 3, true, true},
    };
    for (const TCase& c : cases) {
        SetUp(c.fen, c.plies);
        EXPECT_EQ(root.HasWhiteMateInTwo(), c.bMateInTwo) << c.fen;
        EXPECT_EQ(root.HasWhiteMateInThree(), c.bMateInThree) << c.fen;
    }
    // One ply left: every mate test is the mate in one.
    SetUp("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1);
    EXPECT_TRUE(root.HasWhiteMateInTwo());
    SetUp("6k1/8/6K1/8/8/8/8/7R w - - 0 1", 1);
    EXPECT_FALSE(root.HasWhiteMateInThree());
    EXPECT_FALSE(root.HasWhiteMateInTwo());
}

TEST_F(ShortMateTest, ThreatTests)
{
    // Black to move, not in check: after a pass Ra8 mates.
    SetUpFen("6k1/5ppp/8/8/8/8/8/R5K1 b - - 0 1", 4);
    EXPECT_TRUE(root.ThreatensMateInOne());
    EXPECT_TRUE(root.ThreatensMateInTwo());
    // h6 (or g6) makes a flight: Black escapes the short mates.
    EXPECT_FALSE(root.CanWhiteMateAfterEveryBlackReply());

    // Black in check: never a threat.
    SetUpFen("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", 4);
    ASSERT_NE(root.m_cBlackKingCheck, -1);
    EXPECT_FALSE(root.ThreatensMateInOne());
    EXPECT_FALSE(root.ThreatensMateInTwo());
    // Mated: no legal reply in check counts as mate.
    EXPECT_TRUE(root.CanWhiteMateAfterEveryBlackReply());

    // No threat in one, a threat in two: after the pass Kf6-g6 and Ra8.
    SetUpFen("7k/8/5K2/8/8/8/8/R7 b - - 0 1", 4);
    EXPECT_FALSE(root.ThreatensMateInOne());
    EXPECT_TRUE(root.ThreatensMateInTwo());

    // White to move: Kf6-g6 threatens Ra8.
    SetUpFen("7k/8/5K2/8/8/8/8/R7 w - - 0 1", 5);
    EXPECT_TRUE(root.HasWhiteMoveThreateningMateInOne());
    SetUpFen("7k/8/8/8/8/8/8/K7 w - - 0 1", 5);
    EXPECT_FALSE(root.HasWhiteMoveThreateningMateInOne());
}

// Black to move after each legal White move of the table's positions, in check or not: every
// legal reply met by a mate in two (no reply: a mate in check, a stalemate otherwise), as the
// brute-force search finds it. The reply walk ends early on most boards.
TEST_F(ShortMateTest, MateAfterEveryBlackReplyAgreesWithBruteForce)
{
    const std::vector<TTableEntry> table = ReadMateInTwoTable();
    ASSERT_GE(table.size(), 60u);
    int boards = 0, checks = 0, forced = 0;
    for (size_t i = 0; i < 60; ++i) {
        SetUp(table[i].m_sFen, 5);
        TMove moves[MAX_MOVES];
        const uint8_t count = GenerateWhiteTrialMoves(root, moves);
        for (uint8_t m = 0; m < count; ++m) {
            TChessboard* child = root.CopyToNextSlot();
            TMove move = moves[m];
            if (!child->MakeWhiteMove(move))
                continue;
            const TBrutePosition b = BruteFrom(*child);
            const std::vector<TBruteMove> replies = BruteMoves(b, true);
            bool bOracle = replies.empty() ? BruteBlackInCheck(b) : true;
            for (const TBruteMove& r : replies)
                if (!BruteWhiteMates(BruteAfter(b, r), 3)) {
                    bOracle = false;
                    break;
                }
            ASSERT_EQ(child->CanWhiteMateAfterEveryBlackReply(), bOracle) << table[i].m_sFen << " move " << int(m);
            ++boards;
            checks += child->m_cBlackKingCheck != -1;
            forced += bOracle;
        }
    }
    EXPECT_GT(boards, 1000);
    EXPECT_GT(checks, 50);
    EXPECT_GT(forced, 20);
}

TEST_F(ShortMateTest, RegisterItemsDecideWithoutSearch)
{
    TAggregatedTemporaryChessboardRegister& reg = problem.Solving().m_TemporaryRegister;
    const char* noMate = "7k/8/8/8/8/8/8/K6R w - - 0 1";
    // Planted lies: the tests believe the register deep in a long problem.
    SetUp(noMate, 3, 11);
    reg.Insert(3, root, true);
    EXPECT_TRUE(root.HasWhiteMateInTwo());
    EXPECT_TRUE(root.HasWhiteMateInTwoAllMoves());
    EXPECT_TRUE(root.HasWhiteMateInThree());
    EXPECT_EQ(root.ProbeShortMateOrRegister(0), SHORT_MATE_FOUND);

    reg.Clear(0, true);
    reg.SetBucketCount(REGISTER_BUCKETS_SMALL);
    reg.Insert(5, root, true);
    root.m_shPliesLeft = 3;
    EXPECT_FALSE(root.HasWhiteMateInTwo()); // mate in three does not answer the mate in two
    root.m_shPliesLeft = 5;
    EXPECT_TRUE(root.HasWhiteMateInThree());

    // One ply left: the register answers only inside a quicker-mate probe with additional
    // moves; otherwise the mate in one, which this position lacks, is all the stack holds.
    reg.Clear(0, true);
    reg.SetBucketCount(REGISTER_BUCKETS_SMALL);
    SetUp(noMate, 1, 11);
    reg.Insert(3, root, true);
    for (const auto& [nesting, additional] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{1, 1}}) {
        SCOPED_TRACE(testing::Message() << "nesting " << nesting << " additional " << additional);
        context.m_Heuristics.m_cQuickerMateNesting = static_cast<uint8_t>(nesting);
        context.m_Heuristics.m_shQuickerMateAdditionalMoves = static_cast<uint16_t>(additional);
        const bool bRegister = additional > 0;
        EXPECT_EQ(root.HasWhiteMateInTwo(), bRegister);
        EXPECT_EQ(root.HasWhiteMateInTwoAllMoves(), bRegister);
        EXPECT_EQ(root.HasWhiteMateInThree(), bRegister);
    }
    context.m_Heuristics.m_cQuickerMateNesting = 0;
    context.m_Heuristics.m_shQuickerMateAdditionalMoves = 0;

    // Nine plies at the root: neither read nor written.
    reg.Clear(0, true);
    reg.SetBucketCount(REGISTER_BUCKETS_SMALL);
    const char* mate = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
    SetUp(mate, 3, 9);
    reg.Insert(3, root, false);
    EXPECT_TRUE(root.HasWhiteMateInTwo());
    EXPECT_EQ(Item(root).MovesMate, 0);
    EXPECT_EQ(root.ProbeShortMateOrRegister(0), SHORT_MATE_UNDECIDED);
    EXPECT_EQ(root.ProbeShortMateOrRegister(6), SHORT_MATE_FOUND);
}

TEST_F(ShortMateTest, RegisterStoresWhatTheTestsFind)
{
    TAggregatedTemporaryChessboardRegister& reg = problem.Solving().m_TemporaryRegister;
    // The all-moves test stores only a mate; the figure test stores its no-mate for 3 plies.
    SetUp("7k/8/8/8/8/8/8/K6R w - - 0 1", 3, 11);
    EXPECT_FALSE(root.HasWhiteMateInTwoAllMoves());
    EXPECT_EQ(reg.GetElementsCount(), 0u);
    EXPECT_FALSE(root.HasWhiteMateInTwo());
    EXPECT_EQ(Item(root).MovesNoMate, 3);
    EXPECT_EQ(root.ProbeShortMateOrRegister(0), SHORT_MATE_NONE);

    SetUp("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 3, 11);
    EXPECT_TRUE(root.HasWhiteMateInTwoAllMoves());
    EXPECT_EQ(Item(root).MovesMate, 3);
}

TEST_F(ShortMateTest, AmbiguousPositionsStayOutOfTheRegister)
{
    TAggregatedTemporaryChessboardRegister& reg = problem.Solving().m_TemporaryRegister;
    // Black's double step beside a white pawn: en passant is pending.
    SetUpFen("7k/3p4/8/4P3/8/8/8/K5R1 w - - 0 1", 13);
    TChessboard* waiting = White(root, "a1a2");
    ASSERT_NE(waiting, nullptr);
    TChessboard* doubleStep = Black(*waiting, "d7d5");
    ASSERT_NE(doubleStep, nullptr);
    EXPECT_FALSE(doubleStep->IsRegisterKeyUnambiguous());
    doubleStep->m_shPliesLeft = 3;
    reg.Insert(3, *doubleStep, true); // a wrong answer the tests must not use
    EXPECT_FALSE(doubleStep->HasWhiteMateInTwo());
    EXPECT_EQ(Item(*doubleStep).MovesNoMate, 0);

    // White's double step beside a black pawn, blocked or not (it still takes en passant).
    for (const uint8_t code : {BLACK_PAWN, BLACK_BLOCKED_PAWN}) {
        SetUpFen("k7/8/8/8/3p4/8/4P3/K7 w - - 0 1", 13);
        root.m_cFields[Field("d4")] = code;
        TChessboard* whiteStep = White(root, "e2e4");
        ASSERT_NE(whiteStep, nullptr);
        EXPECT_FALSE(whiteStep->IsRegisterKeyUnambiguous()) << int(code);
    }

    // King and rook at home, but the line took the king away and back: no castling right,
    // while the fields alone would imply one.
    reg.Clear(0, true);
    reg.SetBucketCount(REGISTER_BUCKETS_SMALL);
    SetUpFen("7k/p7/8/8/8/8/8/4K2R w K - 0 1", 13);
    TChessboard* out = White(root, "e1e2");
    ASSERT_NE(out, nullptr);
    TChessboard* b1 = Black(*out, "a7a6");
    TChessboard* back = White(*b1, "e2e1");
    TChessboard* b2 = Black(*back, "a6a5");
    ASSERT_NE(b2, nullptr);
    EXPECT_FALSE(b2->IsRegisterKeyUnambiguous());
    EXPECT_TRUE(root.IsRegisterKeyUnambiguous());
    b2->m_shPliesLeft = 3;
    reg.Insert(3, *b2, true);
    EXPECT_FALSE(b2->HasWhiteMateInTwo());
    EXPECT_EQ(Item(*b2).MovesNoMate, 0);
}

// The per-node probes of Black's replies, safe moves, forcing moves, safe checks and threat
// ratings allocate nothing either (random positions of both sides to move).
TEST(PerNodeProbes, NothingAllocated)
{
    int probed = 0;
    for (uint16_t plies : {uint16_t(5), uint16_t(6)}) {
        for (auto& board : MakeRandomRootBoards(40, 77u + plies, plies)) {
            if ((board->IsWhiteToMove() ? board->m_cBlackKingCheck : board->m_cWhiteKingCheck) != -1)
                continue;
            long allocations = 0;
            bool bUnchanged = false;
            TChessboard& b = *board;
            RunUntouched(
                b,
                [&] {
                    TMove moves[MAX_MOVES];
                    b.CanBlackMove(true);
                    b.GetMaxValueWinnableByBlack();
                    for (int s = 0; s < 64; ++s) {
                        if (b.m_cFields[s] & FIGURE_WHITE)
                            b.CanWhiteFigureGiveSafeCheck(static_cast<uint8_t>(s));
                        else if (b.m_cFields[s] & FIGURE_BLACK)
                            b.HasSafeMoveOfBlackFigureOnField(static_cast<uint8_t>(s));
                    }
                    if (b.IsWhiteToMove()) {
                        b.CollectForcingWhiteMoves(moves);
                        b.HasWhiteSafeCaptureWithThreat();
                    } else {
                        b.TestBlackRepliesExceptToField(moves, -1);
                        b.RateLastWhiteMoveThreat(true);
                    }
                    return true;
                },
                allocations, bUnchanged);
            EXPECT_EQ(allocations, 0);
            EXPECT_TRUE(bUnchanged);
            ++probed;
        }
    }
    EXPECT_GT(probed, 20);
}
