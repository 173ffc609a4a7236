// The cut-off rules of the material left, the lines Black gives up and the kings' places, each
// block asked on its own with its bit and parameters set on the node.
#include "board/special_heuristic_bits.h"
#include "heuristics/cut_off_rules.h"
#include "heuristics/cut_off_test.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using TBlock = int8_t (TCutOffTest<false>::*)();
using TLoggingBlock = int8_t (TCutOffTest<true>::*)();

// The block on the node under the set: both instances agree, and the node, the context's plain
// data and the nesting counter are as they were; the whole test keeps them too.
int8_t RunBlock(TChessboard& node, uint32_t set, TBlock block, TLoggingBlock loggingBlock, TMove* move = nullptr)
{
    node.m_nSpecialHeuristics = set;
    std::vector<unsigned char> boardBefore(sizeof node);
    std::memcpy(boardBefore.data(), static_cast<const void*>(&node), sizeof node);
    const TAnalysisContextPlainData& data = *node.m_pAnalysisContext;
    std::vector<unsigned char> dataBefore(sizeof data);
    std::memcpy(dataBefore.data(), static_cast<const void*>(&data), sizeof data);
    // The per-ply move bookkeeping of the node's ply and below belongs to the searches the probes run there;
    // the search that asked will write it anew.
    const auto base = reinterpret_cast<const unsigned char*>(&data);
    const auto belowNode = [&](const void* entry, size_t size) {
        const size_t offset = static_cast<size_t>(static_cast<const unsigned char*>(entry) - base);
        std::memcpy(dataBefore.data() + offset, entry, size * (node.m_shPliesLeft + 1u));
    };
    const auto unchanged = [&] {
        belowNode(data.m_Pass.m_cPlyMoveIndex, sizeof data.m_Pass.m_cPlyMoveIndex[0]);
        belowNode(data.m_Pass.m_cFirstUnfinishedMove, sizeof data.m_Pass.m_cFirstUnfinishedMove[0]);
        belowNode(data.m_Pass.m_cPlyMoveCount, sizeof data.m_Pass.m_cPlyMoveCount[0]);
        belowNode(data.m_Pass.m_pPlyMoveList, sizeof data.m_Pass.m_pPlyMoveList[0]);
        belowNode(data.m_Pass.m_shRepetitionPlies, sizeof data.m_Pass.m_shRepetitionPlies[0]);
        EXPECT_EQ(std::memcmp(boardBefore.data(), static_cast<const void*>(&node), sizeof node), 0);
        EXPECT_EQ(std::memcmp(dataBefore.data(), base, sizeof data), 0);
    };
    TMove plainMove = move ? *move : TMove{};
    TCutOffTest<false> plain(node, move ? &plainMove : nullptr);
    const int8_t r = (plain.*block)();
    unchanged();
    TMove loggedMove = move ? *move : TMove{};
    TCutOffTest<true> logging(node, move ? &loggedMove : nullptr);
    EXPECT_EQ((logging.*loggingBlock)(), r);
    EXPECT_EQ(loggedMove.m_cPromotion, plainMove.m_cPromotion);
    unchanged();
    const uint8_t nesting = node.m_pAnalysisContext->m_Control.m_cHeuristicTestNesting;
    TMove frameMove = move ? *move : TMove{};
    IsMateDoubtfulByHeuristics(&node, move ? &frameMove : nullptr);
    EXPECT_EQ(node.m_pAnalysisContext->m_Control.m_cHeuristicTestNesting, nesting);
    unchanged();
    if (move)
        *move = plainMove;
    return r;
}

#define BLOCK(name) &TCutOffTest<false>::name, &TCutOffTest<true>::name

// A line from the FEN (White to move): pairs of White and Black moves; the node is the last
// board (White to move).
struct TLine : TSearchSetup {
    TChessboard* node = nullptr;
    TLine(const std::string& fen, uint16_t plies, const std::vector<const char*>& moves)
    {
        SetUpFen(fen, plies);
        TChessboard* b = &root;
        for (size_t i = 0; i < moves.size() && b; ++i)
            b = i % 2 == 0 ? White(*b, moves[i]) : Black(*b, moves[i]);
        node = b;
    }
};

struct TCase {
    const char* m_sFen;
    uint16_t m_shPlies;
    std::vector<const char*> m_vMoves;
    int8_t m_cExpected;
    const char* m_sWhat;
};

} // namespace

TEST(MaterialAndLineRules, ThreeMovesToMate)
{
    const TCase cases[] = {
        // Rule A: a minor figure only, the king two lines from the edge with five flights now
        // and eight before; with four moves left rule A does not apply and the white king is
        // too near for rule B.
        {"8/8/2k5/8/8/2K5/8/7N w - - 0 1", 7, {"h1g3", "c6c5"}, RULE_DOUBTFUL, "rule A"},
        {"8/8/2k5/8/8/2K5/8/7N w - - 0 1", 9, {"h1g3", "c6c5"}, RULE_GO_ON, "seven plies"},
        {"8/8/2k5/7P/8/2K5/8/7N w - - 0 1", 7, {"h1g3", "c6c5"}, RULE_GO_ON, "a pawn on the 5th rank"},
        // Rule A with one major figure one line from the edge: a rook needs seven flights now
        // and six before; a queen never cuts there.
        {"8/7R/8/1k6/8/8/8/7K w - - 0 1", 7, {"h1g1", "b5b4"}, RULE_DOUBTFUL, "rook, e = 1"},
        {"8/7Q/8/1k6/8/8/8/7K w - - 0 1", 7, {"h1g1", "b5b4"}, RULE_GO_ON, "queen, e = 1"},
        // Rule B1.2: an open king far from the white king.
        {"8/8/4k3/8/8/8/8/K6N w - - 0 1", 9, {"h1g3", "e6d5"}, RULE_DOUBTFUL, "open king"},
        // Rule B1.3: a lone rook against a far king on the edge; a black pawn above the king on
        // its file holds the verdict.
        {"7K/8/8/k7/8/8/8/7R w - - 0 1", 7, {"h1h2", "a5a4"}, RULE_DOUBTFUL, "edge king"},
        {"7K/p7/8/k7/8/8/8/7R w - - 0 1", 7, {"h1h2", "a5a4"}, RULE_GO_ON, "pawn above"},
    };
    for (const TCase& t : cases) {
        TLine line(t.m_sFen, t.m_shPlies, t.m_vMoves);
        ASSERT_NE(line.node, nullptr) << t.m_sWhat;
        EXPECT_EQ(RunBlock(*line.node, SH_3MOVESTOMATE, BLOCK(ThreeMovesToMate)), t.m_cExpected) << t.m_sWhat;
    }
    // Invalid white figure lists keep rule A out.
    TLine line("8/8/2k5/8/8/2K5/8/7N w - - 0 1", 7, {"h1g3", "c6c5"});
    line.node->m_bWhiteFigureListsValid = 0;
    EXPECT_EQ(RunBlock(*line.node, SH_3MOVESTOMATE, BLOCK(ThreeMovesToMate)), RULE_GO_ON);
}

namespace {

// The three-moves rule with three moves left on a board of kings and figures without pawns and
// without a minor figure beside a major one, from the board's own flight and ring counts, each
// asked of its board on its own.
int8_t ThreeMovesLeftByParts(TChessboard& b)
{
    const uint8_t* n = b.m_cFigureCounts;
    const int qr = n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS], minors = n[COUNT_WHITE_KNIGHTS] + n[COUNT_WHITE_BISHOPS];
    const int e = (b.m_shState & STATE_EDGE_DISTANCE) >> STATE_EDGE_DISTANCE_SHIFT;
    if (b.m_bWhiteFigureListsValid && e >= 1 && !(qr == 1 && e == 1 && n[COUNT_WHITE_QUEENS] != 0)) {
        const uint8_t prevLeast = qr == 0 ? 5 : 6;
        const uint8_t least = static_cast<uint8_t>(prevLeast + (e == 1));
        if (b.HasBlackKingMoreFlightFieldsThan(least - 1) && b.m_pPrevious->HasBlackKingMoreFlightFieldsThan(prevLeast - 1))
            return RULE_DOUBTFUL;
    }
    const int king = b.BlackKingField();
    const int kings = KingDistance(b.WhiteKingField(), king);
    if (e == 0)
        return qr + minors <= 1 && kings >= 5 && b.CountBlackFiguresInBlackKingBox() == 0 ? RULE_DOUBTFUL : RULE_GO_ON;
    int blackNeighbours = 0;
    for (uint64_t steps = KING_STEP_FIELDS[king]; steps; steps &= steps - 1)
        blackNeighbours += (b.m_cFields[std::countr_zero(steps)] & FIGURE_BLACK) != 0;
    const bool bInner = static_cast<unsigned>(b.m_cBlackKingFile - 2) <= 3 && static_cast<unsigned>(b.m_cBlackKingRank - 2) <= 3;
    return bInner && 3 <= kings + e - 2 && blackNeighbours < 2 && b.HasOpenBlackKingFreeRings() ? RULE_DOUBTFUL : RULE_GO_ON;
}

std::string MoveText(int from, int to)
{
    return {static_cast<char>('a' + FileOf(from)), static_cast<char>('1' + RankOf(from)), static_cast<char>('a' + FileOf(to)),
            static_cast<char>('1' + RankOf(to))};
}

} // namespace

TEST(MaterialAndLineRules, ThreeMovesLeftAgreesWithTheCountsOfEachBoard)
{
    // Random bare endings, a random White move and every Black reply: the king's steps keep
    // one board with the king lifted for the counts before and after, the knight's do not.
    const std::vector<std::vector<uint8_t>> materials = {
        {WHITE_QUEEN}, {WHITE_ROOK}, {WHITE_BISHOP, WHITE_BISHOP}, {WHITE_KNIGHT}, {WHITE_QUEEN, BLACK_KNIGHT}, {WHITE_ROOK, BLACK_KNIGHT}};
    std::mt19937 random(9001u);
    int asked = 0, doubtful = 0;
    for (int trial = 0; trial < 900; ++trial) {
        // Half the men go near the black king, where they change its flights or fall to it.
        TChessboard source(false);
        const int king = static_cast<int>(random() % 64);
        source.m_cFields[king] = BLACK_KING;
        std::vector<uint8_t> men = {WHITE_KING};
        for (const uint8_t code : materials[static_cast<size_t>(trial) % materials.size()])
            men.push_back(code);
        for (const uint8_t code : men)
            for (;;) {
                const int field = random() % 2 ? static_cast<int>(random() % 64)
                                               : FieldOf(std::clamp(FileOf(king) + static_cast<int>(random() % 5) - 2, 0, 7),
                                                         std::clamp(RankOf(king) + static_cast<int>(random() % 5) - 2, 0, 7));
                if (source.m_cFields[field] == 0) {
                    source.m_cFields[field] = code;
                    break;
                }
            }
        TSearchSetup setup;
        if (!source.TryRecountAndValidate(false) || !setup.SetUpRandom(source, 7))
            continue;
        const auto whiteMoves = BruteMoves(BruteFrom(setup.root), false);
        if (whiteMoves.empty())
            continue;
        const TBruteMove& w = whiteMoves[random() % whiteMoves.size()];
        TChessboard* afterWhite = setup.White(setup.root, MoveText(w.m_nFrom, w.m_nTo).c_str());
        if (!afterWhite)
            continue;
        for (const TBruteMove& r : BruteMoves(BruteFrom(*afterWhite), true)) {
            TChessboard* node = setup.Black(*afterWhite, MoveText(r.m_nFrom, r.m_nTo).c_str());
            if (!node)
                continue;
            node->m_nSpecialHeuristics = SH_3MOVESTOMATE;
            const int8_t expected = ThreeMovesLeftByParts(*node);
            EXPECT_EQ(RunBlock(*node, SH_3MOVESTOMATE, BLOCK(ThreeMovesToMate)), expected) << BoardText(*node);
            ++asked;
            doubtful += expected == RULE_DOUBTFUL;
        }
    }
    EXPECT_GT(asked, 2000);
    EXPECT_GT(doubtful, 100);
}

TEST(MaterialAndLineRules, ThreeMovesToMateUnderAQuickerMateSearch)
{
    // Rule B1 with the board P before a quicker-mate search's start board, P's plies left so
    // many below its plies at the root: within five plies and few men the block ends at once;
    // the king on the edge also needs P more than seven plies down.
    struct TDepthCase {
        const char* m_sFen;
        uint16_t m_shPlies;
        std::vector<const char*> m_vMoves;
        int m_nBelowRoot;
        int8_t m_cExpected;
    };
    const TDepthCase cases[] = {
        {"7K/8/8/k7/8/8/8/7R w - - 0 1", 7, {"h1h2", "a5a4"}, 5, RULE_GO_ON},
        {"7K/8/8/k7/8/8/8/7R w - - 0 1", 7, {"h1h2", "a5a4"}, 7, RULE_GO_ON},
        {"7K/8/8/k7/8/8/8/7R w - - 0 1", 7, {"h1h2", "a5a4"}, 8, RULE_DOUBTFUL},
        {"8/8/4k3/8/8/8/8/K6N w - - 0 1", 9, {"h1g3", "e6d5"}, 5, RULE_GO_ON},
        {"8/8/4k3/8/8/8/8/K6N w - - 0 1", 9, {"h1g3", "e6d5"}, 6, RULE_DOUBTFUL},
        // Six men beside the kings: P within five plies no longer ends the block.
        {"8/7p/4k3/7p/7p/7p/7p/K6N w - - 0 1", 9, {"h1g3", "e6d5"}, 5, RULE_DOUBTFUL},
    };
    for (const TDepthCase& t : cases) {
        TLine line(t.m_sFen, t.m_shPlies, t.m_vMoves);
        ASSERT_NE(line.node, nullptr) << t.m_sFen;
        TChessboard start(false), p(false);
        p.m_shPliesAtRoot = 11;
        p.m_shPliesLeft = static_cast<uint16_t>(11 - t.m_nBelowRoot);
        start.m_pPrevious = &p;
        line.context.m_Control.m_pQuickerMateRoot = &start;
        EXPECT_EQ(RunBlock(*line.node, SH_3MOVESTOMATE, BLOCK(ThreeMovesToMate)), t.m_cExpected) << t.m_sFen << " " << t.m_nBelowRoot;
        line.context.m_Control.m_pQuickerMateRoot = nullptr;
    }
}

TEST(MaterialAndLineRules, KeyLineAndDiagonal)
{
    // Key file e: a rook moving along it is doubtful, one leaving it or a king move is not.
    const TCase lines[] = {
        {"k3r3/8/8/8/8/8/8/K6R w - - 0 1", 11, {"h1h2", "e8e5"}, RULE_DOUBTFUL, "along the file"},
        {"k3r3/8/8/8/8/8/8/K6R w - - 0 1", 11, {"h1h2", "e8d8"}, RULE_GO_ON, "off the file"},
        {"k7/8/8/1r6/8/8/8/K6R w - - 0 1", 11, {"h1h2", "b5e5"}, RULE_GO_ON, "onto the file"},
        {"k3r3/8/8/8/8/8/8/K6R w - - 0 1", 11, {"h1h2", "a8b8"}, RULE_GO_ON, "a king move"},
    };
    for (const TCase& t : lines) {
        TLine line(t.m_sFen, t.m_shPlies, t.m_vMoves);
        ASSERT_NE(line.node, nullptr) << t.m_sWhat;
        line.problem.m_cKeyLine = 4;
        EXPECT_EQ(RunBlock(*line.node, SH_KEYLINE, BLOCK(KeyLine)), t.m_cExpected) << t.m_sWhat;
        line.problem.m_cKeyLine = 255; // none
        EXPECT_EQ(RunBlock(*line.node, SH_KEYLINE, BLOCK(KeyLine)), RULE_GO_ON) << t.m_sWhat;
    }
    // Key diagonal a1-h8: a bishop or queen moving along it is doubtful.
    const TCase diagonals[] = {
        {"k7/6b1/8/8/8/8/2R5/7K w - - 0 1", 11, {"c2d2", "g7d4"}, RULE_DOUBTFUL, "bishop along"},
        {"k7/6q1/8/8/8/8/2R5/7K w - - 0 1", 11, {"c2d2", "g7c3"}, RULE_DOUBTFUL, "queen along"},
        {"k7/6b1/8/8/8/8/2R5/7K w - - 0 1", 11, {"c2d2", "g7h6"}, RULE_GO_ON, "bishop leaving"},
        {"k7/6r1/8/8/8/8/2R5/7K w - - 0 1", 11, {"c2d2", "g7g2"}, RULE_GO_ON, "rook"},
    };
    for (const TCase& t : diagonals) {
        TLine line(t.m_sFen, t.m_shPlies, t.m_vMoves);
        ASSERT_NE(line.node, nullptr) << t.m_sWhat;
        line.problem.m_shKeyDiagonal = static_cast<int16_t>(0 | (63 << 8));
        EXPECT_EQ(RunBlock(*line.node, SH_KEYDIAGONAL, BLOCK(KeyDiagonal)), t.m_cExpected) << t.m_sWhat;
    }
    // No key diagonal (-1): the bytes of -1 would pass the diagonal arithmetic for a2-c4.
    TLine line("k7/8/8/8/8/8/b7/1R5K w - - 0 1", 11, {"h1g1", "a2c4"});
    ASSERT_NE(line.node, nullptr);
    line.problem.m_shKeyDiagonal = -1;
    EXPECT_EQ(RunBlock(*line.node, SH_KEYDIAGONAL, BLOCK(KeyDiagonal)), RULE_GO_ON);
}

TEST(MaterialAndLineRules, BlackQueenChecksTwice)
{
    const TCase cases[] = {
        // The queen checks from d5, the king steps aside, the queen checks again from d6.
        {"k2q4/8/8/8/8/8/8/1R5K w - - 0 1", 11, {"b1b2", "d8d5", "h1h2", "d5d6"}, RULE_DOUBTFUL, "second check"},
        // The rook on the fifth rank takes the queen on e5.
        {"k2q4/8/8/8/8/8/8/1R5K w - - 0 1", 11, {"b1b5", "d8d5", "h1h2", "d5e5"}, RULE_GO_ON, "recapture"},
        // The first check came from another field than the one the queen left.
        {"k2q4/8/8/8/8/8/8/1R5K w - - 0 1", 11, {"b1b2", "d8d5", "h1h2", "a8a7"}, RULE_GO_ON, "no queen move"},
    };
    for (const TCase& t : cases) {
        TLine line(t.m_sFen, t.m_shPlies, t.m_vMoves);
        ASSERT_NE(line.node, nullptr) << t.m_sWhat;
        EXPECT_EQ(RunBlock(*line.node, SH_DONTLETBLACKQUEENCHECKTWICE, BLOCK(BlackQueenChecksTwice)), t.m_cExpected)
            << t.m_sWhat;
    }
    TLine line("k2q4/8/8/8/8/8/8/1R5K w - - 0 1", 11, {"b1b2", "d8d5", "h1h2", "d5d6"});
    ASSERT_NE(line.node, nullptr);
    EXPECT_EQ(RunBlock(*line.node, 0, BLOCK(BlackQueenChecksTwice)), RULE_GO_ON); // the bit is clear
}

TEST(MaterialAndLineRules, LostWhiteFigure)
{
    struct TLossCase {
        const char* m_sFen;
        std::vector<const char*> m_vMoves;
        uint8_t m_cStartFigures; // white figures other than pawns at the start, the king included
        uint8_t m_cPawns;        // m_cDontLoseAnyFiguresPawns
        uint8_t m_cAllowance;
        int8_t m_cExpected;
        const char* m_sWhat;
        bool m_bMarked = false; // passed as an exception
        uint16_t m_shPlies = 7; // at the root
        bool m_bBlockedPawn = false; // the taken pawn was blocked (0x62)
    };
    const TLossCase cases[] = {
        {"4k3/8/8/8/r7/8/8/R3K2Q w - - 0 1", {"h1h2", "a4a1"}, 3, 0, 0, RULE_DOUBTFUL, "rook lost"},
        {"4k3/8/8/8/r7/8/8/R3K2Q w - - 0 1", {"h1h2", "a4a1"}, 3, 0, 1, RULE_GO_ON, "within the allowance"},
        {"4k3/8/8/8/r7/8/8/R3K2Q w - - 0 1", {"h1h2", "a4a1"}, 4, 0, 1, RULE_DOUBTFUL, "second loss"},
        {"2r1k3/8/8/8/2P5/8/8/3Q3K w - - 0 1", {"d1d2", "c8c4"}, 2, 0, 0, RULE_GO_ON, "pawn, no pawn option"},
        {"2r1k3/8/8/8/2P5/8/8/3Q3K w - - 0 1", {"d1d2", "c8c4"}, 2, 1, 0, RULE_DOUBTFUL, "pawn, option 1", false, 3},
        {"2r1k3/8/8/8/2P5/8/8/3Q3K w - - 0 1", {"d1d2", "c8c4"}, 2, 2, 0, RULE_GO_ON, "4th-rank pawn, option 2", false, 3},
        {"2r1k3/8/2P5/8/8/8/8/3Q3K w - - 0 1", {"d1d2", "c8c6"}, 2, 2, 0, RULE_DOUBTFUL, "6th-rank pawn, option 2", false, 3},
        // A blocked pawn is lost like a piece, whatever the pawn option.
        {"2r1k3/8/8/8/2P5/8/8/3Q3K w - - 0 1", {"d1d2", "c8c4"}, 2, 2, 0, RULE_DOUBTFUL, "blocked 4th-rank pawn, option 2", false, 3, true},
        {"2r1k3/8/8/8/2P5/8/8/3Q3K w - - 0 1", {"d1d2", "c8c4"}, 2, 1, 0, RULE_DOUBTFUL, "blocked pawn, option 1", false, 7, true},
        // The rook mates at once after the bishop is lost: accepted for good.
        {"7k/6pp/8/8/1n6/3B4/8/4R1K1 w - - 0 1", {"g1h1", "b4d3"}, 3, 0, 0, RULE_ACCEPT, "mate in one"},
        // The pawn takes back on the field where White has just taken a knight.
        {"4k3/8/8/8/2p5/3n4/R7/5B1K w - - 0 1", {"f1d3", "c4d3"}, 3, 0, 0, RULE_GO_ON, "exchange"},
        // The black king has no flight and White keeps its queen: an exception, marked.
        {"k1r5/pp6/8/8/8/8/8/2R1K2Q w - - 0 1", {"h1h2", "c8c1"}, 3, 0, 0, RULE_GO_ON, "no flight", true},
        // The quick search under the edge rule cannot tell (it cuts the king's steps off the
        // edge): the loss is not judged. With one ply left it can tell: the loss counts.
        {"4k3/8/8/8/2p5/3N4/8/R3K3 w - - 0 1", {"a1a2", "c4d3"}, 4, 0, 0, RULE_GO_ON, "quick search could not tell"},
        {"2r1k3/8/8/8/2P5/8/8/3Q3K w - - 0 1", {"d1d2", "c8c4"}, 2, 1, 0, RULE_GO_ON, "pawn lost, quick search could not tell"},
        {"4k3/8/8/8/2p5/3N4/8/R3K3 w - - 0 1", {"a1a2", "c4d3"}, 4, 0, 0, RULE_DOUBTFUL, "one ply: the search tells", false, 3},
    };
    for (const TLossCase& t : cases) {
        TLine line(t.m_sFen, t.m_shPlies, t.m_vMoves);
        ASSERT_NE(line.node, nullptr) << t.m_sWhat;
        if (t.m_bBlockedPawn)
            line.node->m_pPrevious->m_cFields[line.node->m_LastMove.m_cTo] = WHITE_BLOCKED_PAWN;
        line.problem.m_cStartWhiteFigures = t.m_cStartFigures;
        line.context.m_Heuristics.m_cDontLoseAnyFiguresPawns = t.m_cPawns;
        line.context.m_Control.m_cDontLoseAnyFiguresSlack = t.m_cAllowance;
        TMove reply = line.node->m_LastMove;
        EXPECT_EQ(RunBlock(*line.node, SH_DONTLOSEANYFIGURES, BLOCK(LostWhiteFigure), &reply), t.m_cExpected) << t.m_sWhat;
        EXPECT_EQ((reply.m_cPromotion & MOVE_FLAG_EXCEPTION) != 0, t.m_bMarked) << t.m_sWhat;
    }
    // Below an earlier loss only the black king's room counts.
    const struct {
        const char* m_sFen;
        int8_t m_cExpected;
    } below[] = {
        {"k7/8/8/8/8/8/8/KQ6 w - - 0 1", RULE_DOUBTFUL}, // a7 is free
        {"k7/8/1K6/8/8/8/7Q/8 w - - 0 1", RULE_GO_ON},  // no flight
    };
    for (const auto& t : below) {
        TSearchSetup s;
        s.SetUpFen(t.m_sFen, 7);
        s.root.m_shState |= STATE_FIGURE_LOST;
        EXPECT_EQ(RunBlock(s.root, SH_DONTLOSEANYFIGURES, BLOCK(LostWhiteFigure)), t.m_cExpected) << t.m_sFen;
    }
}

TEST(MaterialAndLineRules, KingsNear)
{
    const TCase cases[] = {
        // Three moves left: a king distance of 4 can still close in, 5 cannot.
        {"8/8/8/4k3/8/8/8/KN6 w - - 0 1", 5, {}, RULE_GO_ON, "distance 4"},
        {"8/8/8/5k2/8/8/8/KN6 w - - 0 1", 5, {}, RULE_DOUBTFUL, "distance 5"},
        // A queen and a rook: never cut.
        {"8/8/8/5k2/8/8/8/KQR5 w - - 0 1", 5, {}, RULE_GO_ON, "queen and rook"},
        // A cornered king without a flight: doubtful without a mate in one, accepted with one.
        {"k7/pp6/8/8/8/8/8/3N3K w - - 0 1", 5, {}, RULE_DOUBTFUL, "corner, no mate"},
        {"k7/pp6/8/8/8/8/8/3R3K w - - 0 1", 5, {}, RULE_ACCEPT, "corner, mate in one"},
        // The same queen position reached by a promotion and by a queen move.
        {"7k/1P6/8/8/8/8/8/K7 w - - 0 1", 5, {"b7b8q", "h8h7"}, RULE_GO_ON, "after a promotion"},
        {"7k/8/8/8/8/8/1Q6/K7 w - - 0 1", 5, {"b2b8", "h8h7"}, RULE_DOUBTFUL, "after a queen move"},
    };
    for (const TCase& t : cases) {
        TLine line(t.m_sFen, t.m_shPlies + static_cast<uint16_t>(t.m_vMoves.size()), t.m_vMoves);
        ASSERT_NE(line.node, nullptr) << t.m_sWhat;
        ASSERT_EQ(line.node->m_shPliesLeft, t.m_shPlies) << t.m_sWhat;
        EXPECT_EQ(RunBlock(*line.node, SH_AREKINGSNEAR, BLOCK(KingsNear)), t.m_cExpected) << t.m_sWhat;
    }
    // A shortened quicker-mate depth widens the white king's reach.
    TLine line("8/8/8/5k2/8/8/8/KN6 w - - 0 1", 5, {});
    line.context.m_Heuristics.m_shQuickerMateMovesCut = 1;
    EXPECT_EQ(RunBlock(*line.node, SH_AREKINGSNEAR, BLOCK(KingsNear)), RULE_GO_ON);
}

TEST(MaterialAndLineRules, KingNearCorner)
{
    const struct {
        const char* m_sFen;
        int8_t m_cLimit;
        int8_t m_cExpected;
    } cases[] = {
        {"8/8/8/8/3k4/8/8/7K w - - 0 1", 3, RULE_DOUBTFUL},  // d4: 3 + 3 fields
        {"8/8/8/8/8/8/1k6/7K w - - 0 1", 3, RULE_GO_ON},     // b2: 1 + 1
        {"8/8/8/8/3k4/8/8/7K w - - 0 1", -2, RULE_DOUBTFUL}, // d4: 3 king moves
        {"8/8/8/8/8/2k5/8/7K w - - 0 1", -2, RULE_GO_ON},    // c3: 2 king moves
        {"k7/8/8/8/8/8/8/7K w - - 0 1", 0, RULE_GO_ON},      // a corner field
        {"1k6/8/8/8/8/8/8/7K w - - 0 1", 0, RULE_DOUBTFUL},  // b8 is no corner
        {"1k6/8/1K6/8/8/8/8/7R w - - 0 1", 0, RULE_GO_ON},   // b8, but Rh8 mates
    };
    for (const auto& t : cases) {
        TSearchSetup s;
        s.SetUpFen(t.m_sFen, 5);
        s.context.m_Heuristics.m_cKeepKingNearCornerMax = t.m_cLimit;
        EXPECT_EQ(RunBlock(s.root, SH_KEEPKINGNEARCORNER, BLOCK(KingNearCorner)), t.m_cExpected)
            << t.m_sFen << " limit " << int(t.m_cLimit);
    }
}
