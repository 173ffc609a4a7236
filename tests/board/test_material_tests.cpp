// Material and pawn tests: small truths, brute-force lists, and the king-and-pawn draw rule
// against a complete solution of the ending.
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/tables.h"
#include "common/board_setup.h"
#include "common/ray_walks.h"
#include "common/real_boards.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>
#include <vector>

namespace {

// The pawns' promotion reach field by field, rank 2 first.
bool PlainPawnsTooFar(const TChessboard& b)
{
    const int p = b.m_shPliesLeft, w = (p + 1) / 2;
    for (int field = 8; field < 56; ++field) {
        if ((b.m_cFields[field] & ~FIGURE_BLOCKED) != WHITE_PAWN)
            continue;
        const int r = RankOf(field), d = r == 1 ? 1 : r;
        if (r == 1 ? w >= 5 : w >= 7 - r)
            return false;
        if (std::abs(b.m_cBlackKingFile - FileOf(field)) > p - 1)
            continue;
        if (b.m_cBlackKingRank > r ? p >= std::abs(b.m_cBlackKingRank - d) - (r == 1 ? 2 : 1) : p == 1 || d - b.m_cBlackKingRank + 3 <= w)
            return false;
    }
    return true;
}

TEST(MaterialTests, PawnsTooFarToPromoteAgreesWithFieldWalk)
{
    int tooFar = 0, near = 0;
    for (const auto& board : MakeRealBoards()) {
        // Blocked pawns too, and the black king on every field.
        for (uint8_t& code : board->m_cFields)
            if (code == WHITE_PAWN && (&code - board->m_cFields) % 3 == 0)
                code |= FIGURE_BLOCKED;
        for (int king = 0; king < 64; ++king) {
            board->m_cBlackKingFile = static_cast<int8_t>(FileOf(king));
            board->m_cBlackKingRank = static_cast<int8_t>(RankOf(king));
            for (uint16_t plies = 0; plies <= 20; ++plies) {
                board->m_shPliesLeft = plies;
                const bool expected = PlainPawnsTooFar(*board);
                ASSERT_EQ(board->AreWhitePawnsTooFarToPromote(), expected) << "king " << king << " plies " << plies;
                ++(expected ? tooFar : near);
            }
        }
    }
    EXPECT_GT(tooFar, 1000);
    EXPECT_GT(near, 1000);
}

// The same on bare boards: one pawn, blocked or not, on every field (the edge ranks too, which
// never decide), and random pawn groups among other figures, the black king and plies all over.
TEST(MaterialTests, PawnsTooFarToPromoteAgreesOnEveryPawnField)
{
    const auto check = [](TChessboard& board, int& tooFar, int& near) {
        for (int king = 0; king < 64; ++king) {
            board.m_cBlackKingFile = static_cast<int8_t>(FileOf(king));
            board.m_cBlackKingRank = static_cast<int8_t>(RankOf(king));
            for (uint16_t plies = 0; plies <= 12; ++plies) {
                board.m_shPliesLeft = plies;
                const bool expected = PlainPawnsTooFar(board);
                ASSERT_EQ(board.AreWhitePawnsTooFarToPromote(), expected) << "king " << king << " plies " << plies;
                ++(expected ? tooFar : near);
            }
        }
    };
    int tooFar = 0, near = 0;
    for (int field = 0; field < 64; ++field)
        for (const uint8_t code : {WHITE_PAWN, WHITE_BLOCKED_PAWN}) {
            auto board = std::make_unique<TChessboard>(false);
            board->m_cFields[field] = code;
            check(*board, tooFar, near);
        }
    std::mt19937 random(78);
    const uint8_t others[] = {WHITE_BLOCKED_PAWN, BLACK_PAWN, BLACK_BLOCKED_PAWN, WHITE_KNIGHT, BLACK_ROOK};
    for (int i = 0; i < 300; ++i) {
        auto board = std::make_unique<TChessboard>(false);
        for (int n = 1 + static_cast<int>(random() % 4); n > 0; --n)
            board->m_cFields[random() % 64] = WHITE_PAWN;
        for (int n = static_cast<int>(random() % 6); n > 0; --n)
            board->m_cFields[random() % 64] = others[random() % 5];
        check(*board, tooFar, near);
    }
    EXPECT_GT(tooFar, 10000);
    EXPECT_GT(near, 10000);
}

// The black figures around the black king against a walk of its neighbours: the king on every
// field among random figures, with material that lets the count through and some that stops it.
TEST(MaterialTests, BlackFiguresAroundBlackKingAgreeWithNeighbourWalk)
{
    std::mt19937 random(79);
    const uint8_t codes[] = {BLACK_PAWN, BLACK_BLOCKED_PAWN, BLACK_QUEEN, BLACK_KNIGHT, WHITE_PAWN, WHITE_ROOK, WHITE_KING};
    int counted = 0;
    for (int i = 0; i < 3000; ++i) {
        auto board = std::make_unique<TChessboard>(false);
        const int king = i % 64;
        board->m_cFields[king] = BLACK_KING;
        board->m_cBlackKingFile = static_cast<int8_t>(FileOf(king));
        board->m_cBlackKingRank = static_cast<int8_t>(RankOf(king));
        for (int n = static_cast<int>(random() % 24); n > 0; --n)
            if (const int field = static_cast<int>(random() % 64); field != king)
                board->m_cFields[field] = codes[random() % 7];
        board->m_cFigureCounts[COUNT_WHITE_PAWNS] = static_cast<uint8_t>(i % 5 != 0);
        board->m_cFigureCounts[COUNT_WHITE_BISHOPS] = static_cast<uint8_t>(i % 3 == 0);
        board->m_cFigureCounts[COUNT_WHITE_KNIGHTS] = static_cast<uint8_t>(i % 7 == 0);
        board->m_cFigureCounts[COUNT_WHITE_ROOKS] = static_cast<uint8_t>(i % 11 == 0);
        const uint8_t* n = board->m_cFigureCounts;
        int expected = 0;
        if (!n[COUNT_WHITE_ROOKS] && n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] <= 1 && n[COUNT_WHITE_PAWNS])
            for (const uint8_t neighbour : KING_NEIGHBOURS[king])
                expected += (board->m_cFields[neighbour] & FIGURE_BLACK) != 0;
        ASSERT_EQ(board->CountBlackFiguresAroundBlackKing(), expected) << i;
        counted += expected > 0;
    }
    EXPECT_GT(counted, 600);
}

// The bishops' colours against the first two bishops in field order: up to four bishops on
// random fields, now and then a black one or another white figure beside them.
TEST(MaterialTests, BishopColoursAgreeWithFieldWalk)
{
    std::mt19937 random(80);
    const uint8_t others[] = {BLACK_BISHOP, WHITE_KNIGHT, WHITE_QUEEN};
    int same = 0;
    for (int i = 0; i < 5000; ++i) {
        auto board = std::make_unique<TChessboard>(false);
        for (int n = static_cast<int>(random() % 5); n > 0; --n)
            board->m_cFields[random() % 64] = WHITE_BISHOP;
        for (int n = static_cast<int>(random() % 3); n > 0; --n)
            board->m_cFields[random() % 64] = others[random() % 3];
        std::vector<int> bishops;
        for (int field = 0; field < 64; ++field)
            if (board->m_cFields[field] == WHITE_BISHOP)
                bishops.push_back(field);
        board->m_cFigureCounts[COUNT_WHITE_BISHOPS] = static_cast<uint8_t>(i % 9 == 0 ? 1 : bishops.size());
        const bool expected = board->m_cFigureCounts[COUNT_WHITE_BISHOPS] < 2 || bishops.size() < 2 ||
                              FieldColour(bishops[0]) != FieldColour(bishops[1]);
        ASSERT_EQ(board->AreWhiteBishopsOnDifferentColours(), expected) << i;
        same += !expected;
    }
    EXPECT_GT(same, 500);
}

// The rook-file test against a walk of the fields: pawns gathered on a rook file, now and then a
// stray pawn, a blocked one or another figure (random boards seldom have such pawns), then
// random and real boards.
TEST(MaterialTests, PawnsOnOneRookFileAgreeWithFieldWalk)
{
    const auto plain = [](const TChessboard& b) {
        int pawnFile = -1;
        for (int field = 0; field < 64; ++field) {
            if (b.m_cFields[field] != WHITE_PAWN)
                continue;
            if (pawnFile < 0)
                pawnFile = FileOf(field);
            if (FileOf(field) != pawnFile || (pawnFile != 0 && pawnFile != 7))
                return false;
        }
        return true;
    };
    std::mt19937 random(76);
    const uint8_t others[] = {WHITE_PAWN | FIGURE_BLOCKED, BLACK_PAWN, WHITE_KING, WHITE_BISHOP, BLACK_ROOK};
    int yes = 0, no = 0;
    for (int i = 0; i < 20000; ++i) {
        auto board = std::make_unique<TChessboard>(false);
        // Pawns of the a-file or the h-file; now and then one of them on any file.
        const int home = random() % 2 ? 0 : 7;
        for (int n = static_cast<int>(random() % 5); n > 0; --n) {
            const int file = random() % 6 == 0 ? static_cast<int>(random() % 8) : home;
            board->m_cFields[FieldOf(file, 1 + static_cast<int>(random() % 6))] = WHITE_PAWN;
        }
        for (int n = static_cast<int>(random() % 4); n > 0; --n) {
            const int field = static_cast<int>(random() % 64);
            if (board->m_cFields[field] == 0)
                board->m_cFields[field] = others[random() % 5];
        }
        const bool bExpected = plain(*board);
        EXPECT_EQ(board->AreWhitePawnsOnOneRookFile(), bExpected) << i;
        ++(bExpected ? yes : no);
    }
    for (const auto& board : MakeRandomAndRealBoards(300, 77))
        EXPECT_EQ(board->AreWhitePawnsOnOneRookFile(), plain(*board));
    EXPECT_GT(yes, 1000);
    EXPECT_GT(no, 1000);
}

TEST(MaterialTests, SmallTruths)
{
    EXPECT_TRUE(MakeBoard("Ke1 Bc1 Bf1 ke8")->AreWhiteBishopsOnDifferentColours());
    EXPECT_FALSE(MakeBoard("Ke1 Bc1 Bh6 ke8")->AreWhiteBishopsOnDifferentColours());
    EXPECT_TRUE(MakeBoard("Ke1 Pa2 Pa5 ke8")->AreWhitePawnsOnOneRookFile());
    EXPECT_FALSE(MakeBoard("Ke1 Pa2 Ph2 ke8")->AreWhitePawnsOnOneRookFile());
    EXPECT_TRUE(MakeBoard("Ke1 ke8")->AreWhitePawnsOnOneRookFile());
    EXPECT_FALSE(MakeBoard("Ke1 Pb2 Pb5 ke8")->AreWhitePawnsOnOneRookFile());

    auto enPassant = MakeBoard("Ke1 Pe5 ke8 pd5");
    EXPECT_FALSE(enPassant->CanWhitePawnCapture());
    enPassant->m_LastMove = TMove{Field("d7"), Field("d5"), 0, 0};
    EXPECT_TRUE(enPassant->CanWhitePawnCapture());
    EXPECT_TRUE(MakeBoard("Ke1 Pe5 ke8 nf6")->CanWhitePawnCapture());

    auto pawns = MakeBoard("Ke1 ke8 pc7 xd6");
    EXPECT_TRUE(pawns->HasBlackPawnOnFile(2));
    EXPECT_FALSE(pawns->HasBlackPawnOnFile(3)); // a blocked pawn is not counted
    EXPECT_FALSE(pawns->HasBlackPawnOnFile(0));

    auto far = MakeBoard("Ke1 Pa2 kh8");
    far->m_shPliesLeft = 9;
    EXPECT_FALSE(far->AreWhitePawnsTooFarToPromote());
    far->m_shPliesLeft = 7;
    EXPECT_TRUE(far->AreWhitePawnsTooFarToPromote());
    EXPECT_TRUE(MakeBoard("Ke1 kh8")->AreWhitePawnsTooFarToPromote());

    auto wrong = MakeBoard("Kc1 Bd3 Ph5 kh8");
    EXPECT_TRUE(wrong->IsWrongBishopRookPawnDraw());
    EXPECT_FALSE(MakeBoard("Kc1 Bd2 Ph5 kh8")->IsWrongBishopRookPawnDraw()); // bishop of h8's colour

    EXPECT_TRUE(MakeBoard("Kh1 kh8 pa7 nc6")->IsFieldProtectedByBlackFigure(1, 5));
    EXPECT_FALSE(MakeBoard("Kh1 kh8 pa7")->IsFieldProtectedByBlackFigure(1, 5));
}

TEST(MaterialTests, LoneWhiteMinorFigure)
{
    // A bishop in front of a rook on the king's file masks a check and stays.
    auto masked = MakeBoard("Kh1 Be4 Re1 ke8");
    uint8_t field = 0xFF;
    EXPECT_EQ(masked->RemoveLoneWhiteMinorFigure(field), 0);
    EXPECT_EQ(masked->m_cFields[Field("e4")], WHITE_BISHOP);

    auto free = MakeBoard("Kh1 Bd4 Re1 ke8");
    EXPECT_EQ(free->RemoveLoneWhiteMinorFigure(field), WHITE_BISHOP);
    EXPECT_EQ(field, Field("d4"));
    EXPECT_EQ(free->m_cFields[Field("d4")], 0);
    EXPECT_EQ(free->m_cFigureCounts[COUNT_WHITE_BISHOPS], 0);
    free->PlaceFigure(field, WHITE_BISHOP);
    EXPECT_EQ(free->m_cFigureCounts[COUNT_WHITE_BISHOPS], 1);
    EXPECT_EQ(free->m_cWhiteBishops[0], Field("d4"));

    // A knight masks a diagonal too; two minor figures are never lifted.
    EXPECT_EQ(MakeBoard("Kh1 Nd7 Qb5 ke8")->RemoveLoneWhiteMinorFigure(field), 0);
    EXPECT_EQ(MakeBoard("Kh1 Nd4 Bd5 ke8")->RemoveLoneWhiteMinorFigure(field), 0);
}

TEST(MaterialTests, FiguresMovingToFieldAgreeWithBruteForce)
{
    for (auto& board : MakeRandomBoards(3000, 5151u)) {
        for (int target = 0; target < 64; ++target) {
            if (board->m_cFields[target])
                continue;
            for (bool bBlack : {false, true}) {
                uint8_t pairs[64];
                const uint8_t count = bBlack ? board->ListBlackFiguresReachingField(FileOf(target), RankOf(target), pairs)
                                             : board->ListWhiteFiguresReachingField(FileOf(target), RankOf(target), pairs);
                std::multiset<int> got;
                for (int i = 0; i < count; ++i)
                    got.insert(pairs[2 * i] + 8 * pairs[2 * i + 1]);
                std::multiset<int> expected;
                const uint8_t colour = bBlack ? FIGURE_BLACK : FIGURE_WHITE;
                const int dir = bBlack ? -8 : 8;
                for (int s = 0; s < 64; ++s) {
                    const uint8_t code = board->m_cFields[s];
                    if (!(code & colour) || (code & FIGURE_TYPE_MASK) == FIGURE_KING)
                        continue;
                    if ((code & FIGURE_TYPE_MASK) == FIGURE_PAWN) {
                        const bool bStep = code == (colour | FIGURE_PAWN) &&
                                           (s + dir == target || (s + 2 * dir == target && RankOf(s) == (bBlack ? 6 : 1) &&
                                                                  !board->m_cFields[s + dir]));
                        if (bStep)
                            expected.insert(s);
                    } else if (BruteAttacks(board->m_cFields, s, target, false)) {
                        expected.insert(s);
                    }
                }
                ASSERT_EQ(got, expected) << BoardText(*board) << " target " << target << (bBlack ? " black" : " white");
            }
        }
    }
}

// Black's list in its own order: the pawn's step, the knights in the jump table's order, then
// the first man of each ray when a slider of its kind (diagonals up-right, down-right, up-left,
// down-left, lines down, up, left, right). The check replies follow it, so it is compared as it
// stands with a walk field by field, on random boards, the real ones and a crowded opening.
TEST(MaterialTests, BlackFiguresMovingToFieldKeepTheirOrder)
{
    auto walk = [](const TChessboard& board, int target) {
        const uint8_t* fields = board.m_cFields;
        const uint8_t* counts = board.m_cFigureCounts;
        std::vector<int> found;
        const int behind = target + 8;
        if (behind < 64) {
            if (fields[behind] == BLACK_PAWN)
                found.push_back(behind);
            else if (RankOf(target) == 4 && fields[behind] == 0 && fields[behind + 8] == BLACK_PAWN)
                found.push_back(behind + 8);
        }
        if (counts[COUNT_BLACK_KNIGHTS])
            for (int i = 0; i < KNIGHT_OFFSETS[target].m_cCount; ++i)
                if (fields[target + KNIGHT_OFFSETS[target].m_cOffsets[i]] == BLACK_KNIGHT)
                    found.push_back(target + KNIGHT_OFFSETS[target].m_cOffsets[i]);
        const std::vector<int> sliders = FirstSlidersInRayOrder(board, target, true);
        found.insert(found.end(), sliders.begin(), sliders.end());
        return found;
    };
    const auto crowded = MakeBoard("Kg1 Qd1 Ra1 Rf1 Bc1 Be2 Nc3 Nf3 Pa2 Pb2 Pc2 Pd4 Pe4 Pf2 Pg2 Ph2 "
                                   "kg8 qd8 ra8 rf8 bc8 be7 nc6 nf6 pa7 pb7 pc7 pd6 pe5 pf7 pg7 ph7");
    ASSERT_TRUE(crowded);
    std::vector<const TChessboard*> boards{crowded.get()};
    const auto others = MakeRandomAndRealBoards(2000, 9393u);
    for (const auto& board : others)
        boards.push_back(board.get());
    int sliders = 0;
    for (const TChessboard* board : boards)
        for (int target = 0; target < 64; ++target) {
            if (board->m_cFields[target])
                continue;
            uint8_t pairs[64];
            const uint8_t count = board->ListBlackFiguresReachingField(FileOf(target), RankOf(target), pairs);
            std::vector<int> got;
            for (int i = 0; i < count; ++i)
                got.push_back(pairs[2 * i] + 8 * pairs[2 * i + 1]);
            const std::vector<int> expected = walk(*board, target);
            ASSERT_EQ(got, expected) << BoardText(*board) << " target " << target;
            for (int field : got)
                sliders += (board->m_cFields[field] & (FIGURE_BISHOP | FIGURE_ROOK)) != 0;
        }
    EXPECT_GT(sliders, 1000);
    // On the crowded board: to d7 the knight f6, then the bishop c8 (up-left) and the queen d8
    // (up); to e6 only the bishop c8; to d5 the pawn d6, then the knight f6, no slider past the men.
    struct TCase {
        const char* m_szTarget;
        std::vector<int> m_Movers;
    };
    const TCase cases[] = {
        {"d7", {Field("f6"), Field("c8"), Field("d8")}},
        {"e6", {Field("c8")}},
        {"d5", {Field("d6"), Field("f6")}},
    };
    for (const TCase& c : cases) {
        uint8_t pairs[64];
        const int target = Field(c.m_szTarget);
        const uint8_t count = crowded->ListBlackFiguresReachingField(FileOf(target), RankOf(target), pairs);
        std::vector<int> got;
        for (int i = 0; i < count; ++i)
            got.push_back(pairs[2 * i] + 8 * pairs[2 * i + 1]);
        EXPECT_EQ(got, c.m_Movers) << c.m_szTarget;
    }
}

// King and pawn against king, solved completely. A position is won when White can promote to
// a queen that Black can neither take nor is stalemated by.
class TKingPawnEnding {
public:
    TKingPawnEnding() { Solve(); }

    bool IsWonWhiteToMove(int wk, int bk, int pawn) const { return m_bWin[Index(wk, bk, pawn, 0)]; }
    static bool IsLegal(int wk, int bk, int pawn, bool bWhiteToMove)
    {
        if (wk == bk || wk == pawn || bk == pawn || IsNextTo(wk, bk) || RankOf(pawn) == 0 || RankOf(pawn) == 7)
            return false;
        // The side not to move must not stand in check.
        return bWhiteToMove ? !PawnAttacks(pawn, bk) : true;
    }

private:
    std::vector<bool> m_bWin = std::vector<bool>(64 * 64 * 64 * 2, false);

    static size_t Index(int wk, int bk, int pawn, int side) { return ((static_cast<size_t>(wk) * 64 + bk) * 64 + pawn) * 2 + side; }
    static bool PawnAttacks(int pawn, int field)
    {
        return RankOf(field) == RankOf(pawn) + 1 && std::abs(FileOf(field) - FileOf(pawn)) == 1;
    }
    static bool OnBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

    // After a promotion on `queen`: Black to move can take the queen or has no move at all.
    static bool IsPromotionSafe(int wk, int bk, int queen)
    {
        if (IsNextTo(bk, queen) && !IsNextTo(wk, queen))
            return false;
        uint8_t fields[64] = {};
        fields[wk] = WHITE_KING;
        fields[queen] = WHITE_QUEEN;
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int f = FileOf(bk) + df, r = RankOf(bk) + dr;
                if ((df || dr) && OnBoard(f, r) && !BruteAttacks(fields, wk, f + 8 * r, false) &&
                    (f + 8 * r == queen || !BruteAttacks(fields, queen, f + 8 * r, false)))
                    return true;
            }
        return BruteAttacks(fields, queen, bk, false); // in check without a move is mate anyway
    }

    void Solve()
    {
        bool changed = true;
        while (changed) {
            changed = false;
            for (int wk = 0; wk < 64; ++wk)
                for (int bk = 0; bk < 64; ++bk)
                    for (int pawn = 8; pawn < 56; ++pawn) {
                        if (IsLegal(wk, bk, pawn, true) && !m_bWin[Index(wk, bk, pawn, 0)] && WhiteWins(wk, bk, pawn)) {
                            m_bWin[Index(wk, bk, pawn, 0)] = true;
                            changed = true;
                        }
                        if (IsLegal(wk, bk, pawn, false) && !m_bWin[Index(wk, bk, pawn, 1)] && BlackLoses(wk, bk, pawn)) {
                            m_bWin[Index(wk, bk, pawn, 1)] = true;
                            changed = true;
                        }
                    }
        }
    }

    bool WhiteWins(int wk, int bk, int pawn) const
    {
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int f = FileOf(wk) + df, r = RankOf(wk) + dr;
                if ((df || dr) && OnBoard(f, r) && f + 8 * r != pawn && !IsNextTo(f + 8 * r, bk) &&
                    m_bWin[Index(f + 8 * r, bk, pawn, 1)])
                    return true;
            }
        const int step = pawn + 8;
        if (step == bk || step == wk)
            return false;
        if (RankOf(step) == 7)
            return IsPromotionSafe(wk, bk, step);
        if (m_bWin[Index(wk, bk, step, 1)])
            return true;
        const int twice = pawn + 16;
        return RankOf(pawn) == 1 && twice != bk && twice != wk && m_bWin[Index(wk, bk, twice, 1)];
    }

    bool BlackLoses(int wk, int bk, int pawn) const
    {
        bool bMoved = false;
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int f = FileOf(bk) + df, r = RankOf(bk) + dr;
                const int to = f + 8 * r;
                if (!(df || dr) || !OnBoard(f, r) || IsNextTo(to, wk) || PawnAttacks(pawn, to))
                    continue;
                if (to == pawn)
                    return false; // the pawn is taken (it is not covered, see above)
                bMoved = true;
                if (!m_bWin[Index(wk, to, pawn, 0)])
                    return false;
            }
        return bMoved;
    }
};

TEST(MaterialTests, KingPawnDrawRuleNeverCallsAWonEndingDrawn)
{
    static const TKingPawnEnding ending;
    // The solution itself: the king in front of its pawn on the 6th rank wins, the rook pawn
    // with the black king in the corner does not.
    ASSERT_TRUE(ending.IsWonWhiteToMove(Field("e6"), Field("e8"), Field("e5")));
    ASSERT_FALSE(ending.IsWonWhiteToMove(Field("c1"), Field("a8"), Field("a6")));
    ASSERT_TRUE(ending.IsWonWhiteToMove(Field("b6"), Field("h8"), Field("a6")));
    auto board = MakeBoard("Ke1 Pe2 ke8");
    int draws = 0, wins = 0;
    std::vector<std::string> wrong;
    for (int wk = 0; wk < 64; ++wk)
        for (int bk = 0; bk < 64; ++bk)
            for (int pawn = 8; pawn < 56; ++pawn) {
                if (!TKingPawnEnding::IsLegal(wk, bk, pawn, true))
                    continue;
                std::fill(board->m_cFields, board->m_cFields + 64, 0);
                board->m_cFields[wk] = WHITE_KING;
                board->m_cFields[bk] = BLACK_KING;
                board->m_cFields[pawn] = WHITE_PAWN;
                board->m_cWhiteKingFile = static_cast<int8_t>(FileOf(wk));
                board->m_cWhiteKingRank = static_cast<int8_t>(RankOf(wk));
                board->m_cBlackKingFile = static_cast<int8_t>(FileOf(bk));
                board->m_cBlackKingRank = static_cast<int8_t>(RankOf(bk));
                const bool bWon = ending.IsWonWhiteToMove(wk, bk, pawn);
                wins += bWon;
                if (!board->IsKingPawnEndgameDraw())
                    continue;
                ++draws;
                if (bWon && wrong.size() < 10)
                    wrong.push_back(BoardText(*board));
            }
    EXPECT_GT(wins, 50000);
    EXPECT_GT(draws, 5000);
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " won endings called drawn, e.g. " << (wrong.empty() ? "" : wrong[0]);
    for (const std::string& text : wrong)
        ADD_FAILURE() << text;
}

} // namespace

// Without a white pawn the rook-pawn rule decides as for a pawn on h1: the black king on the g-
// or h-file above the first rank holds the draw.
TEST(KingPawnEndgameDraw, WithoutAPawnTheHFileRuleDecides)
{
    const struct {
        const char* men;
        bool bDraw;
    } cases[] = {
        {"Kc3 kg5", true}, {"Kc3 kh2", true}, {"Ka1 kh8", true},
        {"Kc3 ke5", false}, {"Kc3 kf7", false}, {"Kc3 kg1", false},
    };
    for (const auto& c : cases) {
        auto board = MakeBoard(c.men);
        ASSERT_NE(board, nullptr) << c.men;
        EXPECT_EQ(board->IsKingPawnEndgameDraw(), c.bDraw) << c.men;
    }
}

// A blocked pawn is still White's pawn: the rules read its file and rank, not the h-file's
// stand-in for a missing pawn.
TEST(KingPawnEndgameDraw, ABlockedPawnIsThePawn)
{
    const struct {
        const char* men;
        bool bKingPawnDraw, bWrongBishopDraw;
    } cases[] = {
        // black king on g5 draws against no pawn; in front of a blocked c-pawn it is far away
        {"Kc3 Xc4 kg5", false, false},
        {"Kc3 Pc4 kg5", false, false},
        // a blocked a-pawn with the black king in its corner: the a-file rule holds the draw
        {"Kc1 Xa5 kb8", true, true},
        {"Kc1 Pa5 kb8", true, true},
        // the wrong bishop with a blocked rook pawn
        {"Kc1 Bd3 Xh5 kh8", true, true},
        {"Kc1 Bd3 Xa5 ka8", true, false},
    };
    for (const auto& c : cases) {
        auto board = MakeBoard(c.men);
        ASSERT_NE(board, nullptr) << c.men;
        EXPECT_EQ(board->IsKingPawnEndgameDraw(), c.bKingPawnDraw) << c.men;
        EXPECT_EQ(board->IsWrongBishopRookPawnDraw(), c.bWrongBishopDraw) << c.men;
    }
}
