#include "board/geometry.h"
#include "common/board_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>

TEST(PawnLists, LeadingWhitePawn)
{
    EXPECT_EQ(MakeBoard("Ka1 kh1")->FindLeadingWhitePawn(), NO_FIELD);
    EXPECT_EQ(MakeBoard("Ka1 Pc6 Pf6 Pg5 kh1")->FindLeadingWhitePawn(), Field("f6")) << "a tie goes to the higher file";
    EXPECT_EQ(MakeBoard("Ka1 Pc6 Pf6 kh1 nf8")->FindLeadingWhitePawn(), Field("c6")) << "a black figure ahead";
    EXPECT_EQ(MakeBoard("Ka1 Pc6 Pf5 kh1 nc8")->FindLeadingWhitePawn(), Field("c6")) << "alone on the highest rank";
}

namespace {

// The pawn walk as first written: every field ahead of every pawn on the highest rank.
uint8_t LeadingWhitePawnByFullWalk(const TChessboard& board)
{
    int topRank = -1, onTop = 0;
    for (int s = 0; s < 64; ++s)
        if ((board.m_cFields[s] & ~FIGURE_BLOCKED) == WHITE_PAWN)
            topRank = std::max(topRank, RankOf(s));
    if (topRank < 0)
        return NO_FIELD;
    for (int file = 0; file < 8; ++file)
        onTop += (board.m_cFields[FieldOf(file, topRank)] & ~FIGURE_BLOCKED) == WHITE_PAWN;
    uint8_t best = NO_FIELD;
    int bestCost = 0;
    for (int file = 7; file >= 0; --file) {
        const int pawn = FieldOf(file, topRank);
        if ((board.m_cFields[pawn] & ~FIGURE_BLOCKED) != WHITE_PAWN)
            continue;
        if (onTop == 1)
            return static_cast<uint8_t>(pawn);
        int cost = 0;
        for (int s = pawn + 8; s < 64; s += 8) {
            const int f = FileOf(s), r = RankOf(s);
            if (board.IsFieldAttackedByBlackExceptKing(f, r) ||
                (KingDistance(s, board.BlackKingField()) <= 1 && !board.IsFieldAttackedByWhite(f, r)))
                cost += 4;
            cost += (board.m_cFields[s] & FIGURE_BLACK) ? 2 : (board.m_cFields[s] & FIGURE_WHITE) ? 1 : 0;
        }
        if (best == NO_FIELD || cost < bestCost) {
            best = static_cast<uint8_t>(pawn);
            bestCost = cost;
        }
    }
    return best;
}

} // namespace

TEST(PawnLists, LeadingWhitePawnAgreesWithFullWalkOnRandomBoards)
{
    int ties = 0;
    for (const auto& board : MakeRandomBoards(6000, 4711u)) {
        int onTop = 0;
        for (int s = 0; s < 64; ++s)
            onTop += (board->m_cFields[s] & ~FIGURE_BLOCKED) == WHITE_PAWN && RankOf(s) == RankOf(board->FindLeadingWhitePawn());
        ties += onTop >= 2;
        ASSERT_EQ(board->FindLeadingWhitePawn(), LeadingWhitePawnByFullWalk(*board));
    }
    EXPECT_GT(ties, 100) << "the boards must try the cost walk";
}

TEST(PawnLists, SeventhRankPawnPromoting)
{
    EXPECT_TRUE(MakeBoard("Kh1 Pa7 kc6")->HasSeventhRankPawnPromoting());
    EXPECT_FALSE(MakeBoard("Kh1 Pa7 kb8")->HasSeventhRankPawnPromoting());
    // Next to the promotion field: the pawn must be protected and a8 held twice (or once by a
    // protected figure).
    EXPECT_FALSE(MakeBoard("Kh1 Pa7 Nb5 kb8")->HasSeventhRankPawnPromoting());
    EXPECT_TRUE(MakeBoard("Kg7 Pa7 Nb5 Rh8 kb7")->HasSeventhRankPawnPromoting()) << "the rook h8 is protected";
    EXPECT_FALSE(MakeBoard("Kg1 Pa7 Nb5 Rh8 kb7")->HasSeventhRankPawnPromoting());
}

TEST(PawnLists, LooseBlackPawns)
{
    TFieldSet out;
    uint8_t byte = 77;
    EXPECT_EQ(MakeBoard("Ka1 kh8")->ListLooseBlackPawns(out, &byte), 127);
    EXPECT_EQ(byte, 77) << "untouched without pawns";
    EXPECT_EQ(out.m_cCount, 0);

    // d5 is protected by e6; e6 is loose; g7 stands next to the black king.
    auto board = MakeBoard("Ka1 kh8 pd5 pe6 pg7");
    EXPECT_EQ(board->ListLooseBlackPawns(out, &byte), 16 * 5 + 4 + 5);
    EXPECT_EQ(out.m_cCount, 1);
    EXPECT_TRUE(out.Contains(Field("e6")));
    EXPECT_EQ(byte, 16 * 3 + 3 + 2);
    // A protector pinned against its king does not protect.
    TFieldSet pinned;
    auto pin = MakeBoard("Ka1 Re1 ke8 pd5 pe6");
    pin->ListLooseBlackPawns(pinned, nullptr);
    EXPECT_TRUE(pinned.Contains(Field("d5")));
}

TEST(PawnLists, WhitePawnsWithoutSupport)
{
    TFieldSet out;
    EXPECT_EQ(MakeBoard("Ka1 kh8")->ListWhitePawnsWithoutPawnSupport(out), 255);
    auto board = MakeBoard("Ka1 kh8 Pd4 Pe3");
    EXPECT_EQ(board->ListWhitePawnsWithoutPawnSupport(out), 16 * 4 + 4 + 2);
    EXPECT_EQ(out.m_cCount, 1);
    EXPECT_TRUE(out.Contains(Field("e3")));
}

TEST(PawnLists, PromotingInTimeKeepsTheOtherBoard)
{
    auto board = MakeBoard("Ka1 Pb5 kh3");
    board->m_shPliesLeft = 5;
    auto kept = MakeBoard("Ka8 kh1 qd4");
    uint8_t before[sizeof(TChessboard)];
    std::memcpy(before, kept.get(), sizeof(before));
    EXPECT_TRUE(board->HasWhitePawnPromotingInTime(*kept));
    EXPECT_EQ(std::memcmp(before, kept.get(), sizeof(before)), 0);
    board->m_shPliesLeft = 3;
    EXPECT_FALSE(board->HasWhitePawnPromotingInTime(*kept));
}

// Pawns tied on every rank from the second to the seventh, some blocked, under columns of men of
// both colours stacked ahead of them and the black king anywhere: the men-ahead sums and the
// king's nearness must pick what the full walk picks. A few boards keep no pawn at all.
TEST(PawnLists, LeadingWhitePawnAgreesWithFullWalkOnTiedRanks)
{
    std::mt19937 random(4712u);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    static constexpr uint8_t types[5] = {FIGURE_QUEEN, FIGURE_ROOK, FIGURE_BISHOP, FIGURE_KNIGHT, FIGURE_PAWN};
    int tried[8] = {}, none = 0;
    for (int n = 0; n < 40000; ++n) {
        auto board = std::make_unique<TChessboard>(false);
        uint8_t* fields = board->m_cFields;
        const int rank = 1 + n % 6;
        for (int i = below(9); i > 0; --i)
            fields[FieldOf(below(8), rank)] = below(4) == 0 ? WHITE_PAWN | FIGURE_BLOCKED : WHITE_PAWN;
        // Men ahead: high on the board most of the time, so that columns fill up.
        for (int i = below(14); i > 0; --i) {
            const uint8_t type = types[below(5)];
            const int field = FieldOf(below(8), rank + 1 + below(8 - rank));
            if (!fields[field] && (type != FIGURE_PAWN || field < 56))
                fields[field] = static_cast<uint8_t>(type | (below(2) ? FIGURE_BLACK : FIGURE_WHITE));
        }
        int whiteKing, blackKing;
        do
            whiteKing = below(64);
        while (fields[whiteKing]);
        do
            blackKing = below(64);
        while (fields[blackKing] || IsNextTo(whiteKing, blackKing));
        fields[whiteKing] = WHITE_KING;
        fields[blackKing] = BLACK_KING;
        if (!board->TryRecountAndValidate(false))
            continue;
        const uint8_t leading = board->FindLeadingWhitePawn();
        ASSERT_EQ(leading, LeadingWhitePawnByFullWalk(*board)) << BoardText(*board);
        if (leading == NO_FIELD)
            ++none;
        else
            ++tried[RankOf(leading)];
    }
    for (int r = 1; r <= 6; ++r)
        EXPECT_GT(tried[r], 1000) << "rank " << r + 1;
    EXPECT_GT(none, 50);
}
