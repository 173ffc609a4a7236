// The figure replies' line mobility and unguarded minor figures from bit sets, checked against
// the walks of the board over every rook, bishop and queen reply of random positions.
#include "common/search_boards.h"
#include "filter_test_util.h"
#include "filters/line_mobility.h"

#include <gtest/gtest.h>

namespace {

// Calls visit(nodeBits, from, to) for every quiet reply of a black figure of the given type at the
// end of each board's filter line (boards in check skipped), with a trace of the move.
template <class Visit>
void ForEachQuietReplyOf(const std::vector<std::unique_ptr<TChessboard>>& boards, uint8_t type, Visit visit)
{
    for (const auto& board : boards) {
        if (!board || board->m_cWhiteKingCheck != -1)
            continue;
        TFilterLine line(board->m_cFields, 20);
        ASSERT_NE(line.m_pRoot, nullptr);
        const TChessboard& node = *line.m_pLast;
        const TFieldBits nodeBits = FieldBitsOf(node.m_cFields);
        for (const TMove& reply : BlackPseudoReplies(node)) {
            const int from = reply.m_cFrom, to = reply.m_cTo;
            if ((node.m_cFields[from] & FIGURE_TYPE_MASK) != type || node.m_cFields[to] != 0)
                continue;
            SCOPED_TRACE(std::to_string(from) + "-" + std::to_string(to));
            visit(nodeBits, from, to);
        }
    }
}

} // namespace

TEST(LineMobility, BitSetsAfterAReplyCountAsTheWalks)
{
    auto boards = MakeRandomRootBoards(200, 9277u, 20);
    boards.push_back(MakeRootBoard("Kh3 Qe2 ka8 qd4 rc1 bb3 pb2", 20));
    size_t replies = 0, minors = 0;
    for (const auto& board : boards) {
        if (!board || board->m_cWhiteKingCheck != -1)
            continue;
        TFilterLine line(board->m_cFields, 20);
        ASSERT_NE(line.m_pRoot, nullptr);
        TChessboard& node = *line.m_pLast;
        const TFieldBits nodeBits = FieldBitsOf(node.m_cFields);
        for (const TMove& reply : BlackPseudoReplies(node)) {
            const uint8_t type = node.m_cFields[reply.m_cFrom] & FIGURE_TYPE_MASK;
            if (type != FIGURE_ROOK && type != FIGURE_BISHOP && type != FIGURE_QUEEN)
                continue;
            TChessboard* after = MakeReplyOnNextSlot(node, reply);
            if (!after)
                continue;
            ++replies;
            SCOPED_TRACE(std::to_string(reply.m_cFrom) + "-" + std::to_string(reply.m_cTo));
            const TFieldBits bits = FieldBitsAfterMove(nodeBits, reply.m_cFrom, reply.m_cTo);
            const TFieldBits taken = FieldBitsOf(after->m_cFields);
            EXPECT_EQ(bits.m_nOccupied, taken.m_nOccupied);
            EXPECT_EQ(bits.m_nBlack, taken.m_nBlack);
            uint64_t whiteNearest = 0;
            EXPECT_EQ(BlackLineMobility<DIR_DOWN>(bits, reply.m_cTo, whiteNearest), after->CountBlackRookMobility(reply.m_cTo));
            EXPECT_EQ(BlackLineMobility<DIR_UP_RIGHT>(bits, reply.m_cTo), after->CountBlackBishopMobility(reply.m_cTo));
            EXPECT_EQ(IsUnguardedWhiteMinorAmong(*after, whiteNearest), after->IsUnprotectedWhiteMinorFigureInLine(reply.m_cTo));
            EXPECT_EQ(BlackQueenMobility(bits, reply.m_cTo),
                      after->CountBlackRookMobility(reply.m_cTo) + after->CountBlackBishopMobility(reply.m_cTo));
            minors += after->IsUnprotectedWhiteMinorFigureInLine(reply.m_cTo) ? 1 : 0;
            // The node's own figures too, where nothing moved.
            EXPECT_EQ(BlackLineMobility<DIR_DOWN>(nodeBits, reply.m_cFrom), node.CountBlackRookMobility(reply.m_cFrom));
            EXPECT_EQ(BlackLineMobility<DIR_UP_RIGHT>(nodeBits, reply.m_cFrom), node.CountBlackBishopMobility(reply.m_cFrom));
        }
    }
    EXPECT_GT(replies, 300u);
    EXPECT_GT(minors, 10u);
}

// A quiet rook move keeps the share of the line it moves along: the other line counted after the
// move gives the full count and the same nearest White figures.
TEST(LineMobility, QuietRookMoveKeepsItsLineShare)
{
    auto boards = MakeRandomRootBoards(200, 4603u, 20);
    boards.push_back(MakeRootBoard("Kh3 Qe2 ka8 rd4 rc1 bb3 pd2", 20));
    size_t alongFile = 0, alongRank = 0;
    ForEachQuietReplyOf(boards, FIGURE_ROOK, [&](const TFieldBits& nodeBits, int from, int to) {
        const TFieldBits bits = FieldBitsAfterMove(nodeBits, from, to);
        const bool bFile = FileOf(from) == FileOf(to);
        uint64_t nearest[2] = {};
        const int lines[2] = {BlackRookLineMobility<true>(nodeBits, from, nearest[0]),
                              BlackRookLineMobility<false>(nodeBits, from, nearest[1])};
        EXPECT_EQ(lines[0] + lines[1], BlackLineMobility<DIR_DOWN>(nodeBits, from));
        uint64_t plainNearest = 0, keptNearest = 0;
        const int plain = BlackLineMobility<DIR_DOWN>(bits, to, plainNearest);
        ++(bFile ? alongFile : alongRank);
        const int kept = bFile ? BlackRookMobilityAlongLine<true>(bits, to, lines[0], nearest[0], keptNearest)
                               : BlackRookMobilityAlongLine<false>(bits, to, lines[1], nearest[1], keptNearest);
        EXPECT_EQ(kept, plain);
        EXPECT_EQ(keptNearest, plainNearest);
    });
    EXPECT_GT(alongFile, 200u);
    EXPECT_GT(alongRank, 200u);
}

// The queen-line table names the line of every pair of fields a queen move joins, as the
// files and ranks do.
TEST(LineMobility, QueenLineTableAsTheFieldsSay)
{
    int pairs = 0;
    for (int from = 0; from < 64; ++from)
        for (int to = 0; to < 64; ++to) {
            const int df = FileOf(to) - FileOf(from), dr = RankOf(to) - RankOf(from);
            if (from == to || (df != 0 && dr != 0 && df != dr && df != -dr))
                continue;
            ++pairs;
            EXPECT_EQ(QueenLineOf(from, to), QueenLineOfFields(from, to)) << from << "-" << to;
            int expected = df == dr ? QUEEN_LINE_UP_RIGHT : QUEEN_LINE_UP_LEFT;
            if (df == 0 || dr == 0)
                expected = df == 0 ? QUEEN_LINE_FILE : QUEEN_LINE_RANK;
            EXPECT_EQ(QueenLineOf(from, to), expected) << from << "-" << to;
        }
    EXPECT_EQ(pairs, 1456); // a queen's moves from every field of the empty board
}

// A quiet queen move keeps the share of the line it moves along: the three other lines counted
// after the move give the full count, along each of the four lines.
TEST(LineMobility, QuietQueenMoveKeepsItsLineShare)
{
    auto boards = MakeRandomRootBoards(300, 5521u, 20);
    boards.push_back(MakeRootBoard("Kh3 Qe2 ka8 qd4 rc1 bb3 pd2", 20));
    size_t along[QUEEN_LINE_COUNT] = {};
    ForEachQuietReplyOf(boards, FIGURE_QUEEN, [&](const TFieldBits& nodeBits, int from, int to) {
        const int lines[QUEEN_LINE_COUNT] = {
            BlackQueenLineMobility<QUEEN_LINE_FILE>(nodeBits, from), BlackQueenLineMobility<QUEEN_LINE_RANK>(nodeBits, from),
            BlackQueenLineMobility<QUEEN_LINE_UP_RIGHT>(nodeBits, from), BlackQueenLineMobility<QUEEN_LINE_UP_LEFT>(nodeBits, from)};
        EXPECT_EQ(lines[0] + lines[1] + lines[2] + lines[3], BlackQueenMobility(nodeBits, from));
        const TFieldBits bits = FieldBitsAfterMove(nodeBits, from, to);
        const int moved = QueenLineOf(from, to);
        const bool bOnLine[QUEEN_LINE_COUNT] = {FileOf(from) == FileOf(to), RankOf(from) == RankOf(to),
                                                to - from == 9 * (FileOf(to) - FileOf(from)),
                                                to - from == -7 * (FileOf(to) - FileOf(from))};
        EXPECT_TRUE(bOnLine[moved]);
        ++along[moved];
        int kept = 0;
        switch (moved) {
        case QUEEN_LINE_FILE: kept = BlackQueenMobilityAlongLine<QUEEN_LINE_FILE>(bits, to, lines[moved]); break;
        case QUEEN_LINE_RANK: kept = BlackQueenMobilityAlongLine<QUEEN_LINE_RANK>(bits, to, lines[moved]); break;
        case QUEEN_LINE_UP_RIGHT: kept = BlackQueenMobilityAlongLine<QUEEN_LINE_UP_RIGHT>(bits, to, lines[moved]); break;
        default: kept = BlackQueenMobilityAlongLine<QUEEN_LINE_UP_LEFT>(bits, to, lines[moved]); break;
        }
        EXPECT_EQ(kept, BlackQueenMobility(bits, to));
    });
    for (size_t n : along)
        EXPECT_GT(n, 100u);
}
