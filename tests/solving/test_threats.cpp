// White's mating moves, threats after a Black pass and the threats of a White move, against the
// tests' brute-force mate search and a few hand-made positions.
#include "board/special_heuristic_bits.h"
#include "search/search_setup.h"
#include "solving/solution_texts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace {

struct Threats : ::testing::Test, TSearchSetup {
    TThreatMap m_Threats;

    // The moves of one length as "e2e4" texts.
    std::set<std::string> Moves(uint16_t plies) const
    {
        std::set<std::string> out;
        auto it = m_Threats.find(plies);
        if (it == m_Threats.end())
            return out;
        for (const TThreatEntry& e : it->second)
            out.insert(MoveName(e.m_Move.m_cFrom, e.m_Move.m_cTo, e.m_Move.m_cPromotion & FIGURE_TYPE_MASK));
        return out;
    }
    static std::string FieldName(int f) { return {static_cast<char>('a' + FileOf(f)), static_cast<char>('1' + RankOf(f))}; }
    static std::string MoveName(int from, int to, int promotion)
    {
        return FieldName(from) + FieldName(to) + (promotion ? std::to_string(promotion) : "");
    }
    std::vector<std::string> Texts(uint16_t plies) const
    {
        std::vector<std::string> out;
        for (const TThreatEntry& e : m_Threats.at(plies))
            out.push_back(e.m_sMoveText);
        return out;
    }
};

// White's moves that mate in exactly d plies (a mate at once only for d = 1; for d >= 3 every
// reply is mated within d - 2 and there is a reply).
std::set<std::string> BruteMatingMoves(const TBrutePosition& b, int d)
{
    std::set<std::string> out;
    for (const TBruteMove& m : BruteMoves(b, false)) {
        const TBrutePosition a = BruteAfter(b, m);
        const std::vector<TBruteMove> replies = BruteMoves(a, true);
        bool bMates;
        if (d == 1) {
            bMates = replies.empty() && BruteBlackInCheck(a);
        } else {
            bMates = !replies.empty();
            for (const TBruteMove& r : replies)
                if (bMates && !BruteWhiteMates(BruteAfter(a, r), d - 2))
                    bMates = false;
        }
        if (bMates)
            out.insert(Threats::MoveName(m.m_nFrom, m.m_nTo, m.m_nPromotion & FIGURE_TYPE_MASK));
    }
    return out;
}

} // namespace

TEST_F(Threats, MatingMovesAgreeWithBruteForce)
{
    std::ifstream in(std::string(VELMORA_SOURCE_DIR) + "/tests/analysis/fixtures/mate_in_two_table.txt");
    int compared = 0, withMates = 0;
    for (std::string line; std::getline(in, line) && compared < 250;) {
        const std::string fen = line.substr(line.find('|') + 1);
        // Castling rights are the root's business; positions with a king at home are left out.
        if (fen.find('K') == std::string::npos)
            continue;
        SetUpFen(fen, 3);
        if (root.m_cFields[4] == WHITE_KING || root.m_cFields[60] == BLACK_KING)
            continue;
        ++compared;
        const TBrutePosition b = BruteFrom(root);
        m_Threats.clear();
        const uint8_t found = root.FindWhiteMatingMoves(7, m_Threats); // lowered to the 3 plies left
        std::set<std::string> expected = BruteMatingMoves(b, 1);
        uint16_t d = 1;
        if (expected.empty()) {
            expected = BruteMatingMoves(b, 3);
            d = 3;
        }
        EXPECT_EQ(found, expected.size()) << fen;
        EXPECT_EQ(Moves(d), expected) << fen;
        EXPECT_LE(m_Threats.size(), 1u) << fen;
        withMates += !expected.empty();
    }
    EXPECT_GT(compared, 200);
    EXPECT_GT(withMates, 20);
}

TEST_F(Threats, AMateInOneThreatStopsTheSearch)
{
    // Black to move; after a pass Ra1-a8 mates, and nothing longer is looked for.
    SetUpFen("7k/6pp/8/8/8/8/8/R5K1 b - - 0 1", 6);
    EXPECT_EQ(root.FindWhiteThreats(7, m_Threats), 1);
    ASSERT_EQ(m_Threats.size(), 1u);
    EXPECT_EQ(Texts(1), std::vector<std::string>{"Ra1-a8"});
    // The board itself is not changed by the probe.
    EXPECT_EQ(root.m_shPliesLeft, 6);
    EXPECT_EQ(root.m_cFields[Field("a1")], WHITE_ROOK);
}

TEST_F(Threats, NoThreatsWhileBlackIsInCheck)
{
    SetUpFen("R6k/6pp/8/8/8/8/8/6K1 b - - 0 1", 6);
    EXPECT_EQ(root.FindWhiteThreats(7, m_Threats), 0);
    EXPECT_TRUE(m_Threats.empty());
}

TEST_F(Threats, AfterAWhiteMove)
{
    // A mating move has no threats; a quiet rook move threatens mate on the back rank.
    SetUpFen("7k/6pp/8/8/8/8/8/R5K1 w - - 0 1", 5);
    EXPECT_EQ(root.FindThreatsAfterWhiteMove(ParseMove("a1a8"), m_Threats), 0);
    EXPECT_TRUE(m_Threats.empty());
    EXPECT_EQ(root.FindThreatsAfterWhiteMove(ParseMove("a1a7"), m_Threats), 1);
    EXPECT_EQ(Texts(1), std::vector<std::string>{"Ra7-a8"});
    // With one ply left no threat can follow; a refused move gives none either.
    m_Threats.clear();
    root.m_shPliesLeft = 1;
    EXPECT_EQ(root.FindThreatsAfterWhiteMove(ParseMove("a1a7"), m_Threats), 0);
    root.m_shPliesLeft = 5;
    EXPECT_EQ(root.FindThreatsAfterWhiteMove(ParseMove("a1b3"), m_Threats), 0);
    EXPECT_TRUE(m_Threats.empty());
}

TEST_F(Threats, AStalemateIsNoMateInThree)
{
    // Kc6-c7 leaves Black without a move and not in check: never a mating move.
    SetUpFen("k7/p7/P1K5/8/8/8/8/5B2 w - - 0 1", 3);
    const TBrutePosition b = BruteFrom(root);
    root.FindWhiteMatingMoves(3, m_Threats);
    EXPECT_EQ(Moves(3), BruteMatingMoves(b, 3));
    EXPECT_EQ(Moves(3).count("c6c7"), 0u);
}

TEST_F(Threats, LongerThreatsAreFound)
{
    // After a pass no mate in one, but Re2-e8+ Rxe8 Qxe8 mates.
    SetUpFen("2r4k/6pp/8/8/8/8/4R3/4Q1K1 b - - 0 1", 8);
    const uint8_t found = root.FindWhiteThreats(7, m_Threats);
    TChessboard* passed = root.CopyToNextSlot();
    ASSERT_TRUE(passed->MakeBlackPass());
    const TBrutePosition b = BruteFrom(*passed);
    ASSERT_TRUE(BruteMatingMoves(b, 1).empty());
    const std::set<std::string> three = BruteMatingMoves(b, 3);
    EXPECT_EQ(three.count("e2e8"), 1u);
    EXPECT_EQ(found, three.size());
    EXPECT_EQ(Moves(3), three);
    std::wstring text;
    FormatThreatText(text, m_Threats, true);
    EXPECT_EQ(text.rfind(L"; threat: Re2-e8", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 5), L" (#2)");
}

TEST_F(Threats, SevenPlyThreatsStayWithinSevenPlies)
{
    // The mate after a pass needs three moves (Qb1-b7+ ...); the probe finds it under 5 or 7
    // plies only when no shorter one exists, however many plies the problem has left.
    SetUpFen("k7/2p5/1pK5/8/8/8/8/1Q6 b - - 0 1", 20);
    TChessboard* passed = root.CopyToNextSlot();
    ASSERT_TRUE(passed->MakeBlackPass());
    const TBrutePosition b = BruteFrom(*passed);
    std::set<std::string> expected;
    uint16_t d = 1;
    for (; d <= 5 && expected.empty(); d += 2)
        expected = BruteMatingMoves(b, d);
    d -= 2;
    root.FindWhiteThreats(7, m_Threats);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Moves(d), expected) << d;
}

TEST_F(Threats, MateLengthsAgreeWithStockfish)
{
    // The table's shortest mates within three moves (Stockfish): the mating moves come under
    // that length, and the near-leaf search finds a mate exactly when there is one.
    std::ifstream in(std::string(VELMORA_SOURCE_DIR) + "/tests/analysis/fixtures/mate_in_two_table.txt");
    int compared = 0, inThree = 0;
    for (std::string line; std::getline(in, line) && compared < 300;) {
        const int moves = std::atoi(line.c_str());
        const std::string fen = line.substr(line.find('|') + 1);
        SetUpFen(fen, 5);
        if (root.m_cFields[4] == WHITE_KING || root.m_cFields[60] == BLACK_KING)
            continue;
        ++compared;
        inThree += moves == 3;
        m_Threats.clear();
        const uint8_t found = root.FindWhiteMatingMoves(5, m_Threats);
        if (moves == 0) {
            EXPECT_EQ(found, 0) << fen;
            EXPECT_TRUE(m_Threats.empty()) << fen;
        } else {
            EXPECT_GT(found, 0) << fen;
            ASSERT_EQ(m_Threats.size(), 1u) << fen;
            EXPECT_EQ(m_Threats.begin()->first, 2 * moves - 1) << fen;
        }
        EXPECT_EQ(FindMateNearLeaves(&root), moves != 0) << fen;
    }
    EXPECT_GT(inThree, 10);
}

TEST_F(Threats, AHeuristicLeftOnTheBoardHidesNoMate)
{
    // Each king step off the long diagonal uncovers Qa1 onto h8: mate, for the bishop cannot
    // block. A single-queen heuristic that a solve left on the board bars the king's steps from
    // c3 and d4 in the search; it hides neither the key Kc3-d4 nor the mates after it.
    SetUpFen("6bk/7p/8/8/8/2K5/8/Q7 w - - 0 1", 5);
    root.m_nSpecialHeuristics |= SH_SINGLEQUEENMATE;
    context.m_Heuristics.m_SingleQueenMateWhiteFields.Add(Field("c3"));
    context.m_Heuristics.m_SingleQueenMateWhiteFields.Add(Field("d4"));
    const std::set<std::string> mates{"c3b4", "c3c2", "c3d2", "c3d3"};
    EXPECT_EQ(root.FindWhiteMatingMoves(5, m_Threats), mates.size());
    EXPECT_EQ(Moves(1), mates);
    EXPECT_EQ(Moves(1), BruteMatingMoves(BruteFrom(root), 1));
    m_Threats.clear();
    EXPECT_EQ(root.FindThreatsAfterWhiteMove(ParseMove("c3d4"), m_Threats), 4);
    EXPECT_EQ(Moves(1), (std::set<std::string>{"d4c5", "d4d3", "d4e3", "d4e4"}));
}
