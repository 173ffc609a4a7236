#include "register_fixture.h"

#include "board/startup_tables.h"

#include <map>
#include <random>

using register_test::Board;

namespace {

// The eight symmetries of the board: bit 0 mirrors files, bit 1 ranks, bit 2 transposes.
int Transform(int field, int symmetry)
{
    int file = FileOf(field), rank = RankOf(field);
    if (symmetry & 1)
        file = 7 - file;
    if (symmetry & 2)
        rank = 7 - rank;
    if (symmetry & 4)
        std::swap(file, rank);
    return file + 8 * rank;
}

std::unique_ptr<TChessboard> TransformedBoard(const TChessboard& board, int symmetry)
{
    auto image = std::make_unique<TChessboard>(false);
    for (int f = 0; f < 64; ++f)
        image->m_cFields[Transform(f, symmetry)] = board.m_cFields[f];
    return image->TryRecountAndValidate(false) ? std::move(image) : nullptr;
}

// The same for every image of a position under the symmetries the type allows.
std::string OrbitKey(const TChessboard& board, bool bPawns)
{
    std::string best;
    for (int symmetry = 0; symmetry < (bPawns ? 2 : 8); ++symmetry) {
        std::string key(64, '.');
        for (int f = 0; f < 64; ++f)
            key[Transform(f, symmetry)] = static_cast<char>(board.m_cFields[f] & ~FIGURE_BLOCKED);
        if (best.empty() || key < best)
            best = key;
    }
    return best;
}

// Random legal positions of the type: the kings apart, pawns off the first and last rank.
std::vector<std::unique_ptr<TChessboard>> RandomBoards(const std::string& type, int count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<std::unique_ptr<TChessboard>> boards;
    while (static_cast<int>(boards.size()) < count) {
        auto board = std::make_unique<TChessboard>(false);
        const int wk = static_cast<int>(random() % 64);
        int bk;
        do
            bk = static_cast<int>(random() % 64);
        while (kqk::Adjacent(wk, bk));
        board->m_cFields[wk] = WHITE_KING;
        board->m_cFields[bk] = BLACK_KING;
        for (char letter : type) {
            const bool bPawn = letter == 'P' || letter == 'p';
            int f;
            do
                f = static_cast<int>(random() % 64);
            while (board->m_cFields[f] || (bPawn && (f < 8 || f > 55)));
            board->m_cFields[f] = g_FigureCodeOfLetter[static_cast<uint8_t>(letter)];
        }
        if (board->TryRecountAndValidate(false) && board->GetPositionType() == type)
            boards.push_back(std::move(board));
    }
    return boards;
}

uint64_t IndexOf(const TGlobalRegister& reg, const TChessboard& board)
{
    return reg.m_bHasPawns ? reg.GetIndexWithPawns(board) : reg.GetIndexWithoutPawns(board);
}

uint64_t KeyOfType(const std::string& type)
{
    uint64_t v = 0;
    for (char c : type)
        v = v * 16 + (std::string(POSITION_TYPE_LETTERS).find(c) + 1);
    return v * 2;
}

// Every index lies below the count, positions that share an index are images of each other,
// and symmetric images share their index: the transposition only when the white king is off
// the long diagonals (where it is not unique), and only when equal men are ranked as a set
// (else they keep the order of the board's scan before the symmetry).
void CheckIndexes(TGlobalRegister& reg, int samples, unsigned seed)
{
    const uint64_t count = reg.GetPositionCount();
    std::map<uint64_t, std::string> orbits;
    for (const auto& board : RandomBoards(reg.m_sPosType, samples, seed)) {
        const uint64_t index = IndexOf(reg, *board);
        ASSERT_LT(index, count) << reg.m_sPosType;
        const std::string orbit = OrbitKey(*board, reg.m_bHasPawns);
        const auto [it, bNew] = orbits.emplace(index, orbit);
        ASSERT_TRUE(bNew || it->second == orbit) << reg.m_sPosType << " index " << index;
        const int x = board->m_cWhiteKingFile, y = board->m_cWhiteKingRank;
        const bool bOnDiagonal = x == y || x == 7 - y;
        const bool bOrdered = reg.HasRepeatedFigureLetter() && !reg.m_bCombinationIndex;
        for (int symmetry = 1; symmetry < (reg.m_bHasPawns ? 2 : 8) && !bOrdered; ++symmetry) {
            auto image = TransformedBoard(*board, symmetry);
            if (!image || (bOnDiagonal && !reg.m_bHasPawns))
                continue;
            ASSERT_EQ(IndexOf(reg, *image), index) << reg.m_sPosType << " symmetry " << symmetry;
        }
    }
}

} // namespace

TEST(PositionIndex, KingAndQueenAgainstKingExhaustively)
{
    TGlobalRegister reg(2);
    TChessboard board(false);
    std::map<uint64_t, std::string> orbits;
    std::vector<bool> used(reg.GetPositionCount(), false);
    for (int s : kqk::LegalStates()) {
        ASSERT_TRUE(kqk::SetUp(board, s));
        const uint64_t index = reg.GetIndexWithoutPawns(board);
        ASSERT_LT(index, 40960u);
        ASSERT_NE(index, 0u); // index 0 holds the flag byte
        const auto [it, bNew] = orbits.emplace(index, OrbitKey(board, false));
        ASSERT_TRUE(bNew || it->second == OrbitKey(board, false)) << s;
        used[index] = true;
    }
    // The triangle of the white king is used whole.
    for (uint64_t place = 0; place < 10; ++place) {
        bool bAny = false;
        for (uint64_t i = place; i < used.size(); i += 10)
            bAny = bAny || used[i];
        EXPECT_TRUE(bAny) << place;
    }
}

TEST(PositionIndex, CanonicalOrientation)
{
    TGlobalRegister q(2);
    // Kg1 is mirrored to b1 together with the other men.
    EXPECT_EQ(q.GetIndexWithoutPawns(*Board("Kg1 Qa1 ke8")), q.GetIndexWithoutPawns(*Board("Kb1 Qh1 kd8")));
    EXPECT_EQ(q.GetIndexWithoutPawns(*Board("Kg1 Qa1 ke8")), (7 * 64 + 59) * 10 + 1u);
    // Kd4 stands in the triangle already: the men keep their fields.
    EXPECT_EQ(q.GetIndexWithoutPawns(*Board("Kd4 Qa1 kh8")), (0 * 64 + 63) * 10 + 9u);
    // Kb3 is transposed to c2.
    EXPECT_EQ(q.GetIndexWithoutPawns(*Board("Kb3 Qh1 ka8")), (56 * 64 + 7) * 10 + 5u);

    TGlobalRegister pp(180);
    const uint64_t e1 = pp.GetIndexWithPawns(*Board("Ke1 Pe2 ke8 pe7"));
    EXPECT_EQ(e1, pp.GetIndexWithPawns(*Board("Kd1 Pd2 kd8 pd7")));
    EXPECT_EQ(e1, ((11 - 8) * 48 + (51 - 8)) * 64 * 32 + 59 * 32 + 3u);
    // A blocked pawn is a pawn of its colour.
    EXPECT_EQ(pp.GetIndexWithPawns(*Board("Kd1 Xd4 kd8 pd7")), pp.GetIndexWithPawns(*Board("Kd1 Pd4 kd8 pd7")));
}

TEST(PositionIndex, TypesWithoutCombinations)
{
    for (const char* type : {"Q", "P", "QRq", "RRr", "Pp", "PPp", "BNn"}) {
        TGlobalRegister reg(KeyOfType(type));
        ASSERT_EQ(reg.m_sPosType, type);
        CheckIndexes(reg, 3000, 7);
    }
}

TEST(PositionIndex, RunsRankedAsCombinations)
{
    for (const char* type : {"RRrr", "PPpp", "NNNp", "QRRR", "RRRRR", "PPPPP"}) {
        TGlobalRegister reg(KeyOfType(type));
        ASSERT_TRUE(reg.CreateCombinationMappings()) << type;
        reg.m_bCombinationIndex = true;
        reg.ComputeIndexStrides(reg.m_nStrides);
        CheckIndexes(reg, 3000, 11);
    }
    // The index is the mixed-radix number the strides describe.
    TGlobalRegister rooks(KeyOfType("RRrr"));
    ASSERT_TRUE(rooks.CreateCombinationMappings());
    rooks.m_bCombinationIndex = true;
    rooks.ComputeIndexStrides(rooks.m_nStrides);
    EXPECT_EQ(rooks.m_nStrides[0], 640u * 2016);
    EXPECT_EQ(rooks.m_nStrides[2], 640u);
    EXPECT_EQ(rooks.m_nStrides[4], 10u);
    EXPECT_EQ(rooks.m_nStrides[5], 1u);
    const unsigned char white[2] = {9, 20}, black[2] = {33, 50};
    const uint64_t expected = rooks.m_vCombinationMappings[0]->GetIndex(white) * rooks.m_nStrides[0] +
                              rooks.m_vCombinationMappings[2]->GetIndex(black) * rooks.m_nStrides[2] +
                              63 * rooks.m_nStrides[4] + 6;
    EXPECT_EQ(rooks.GetIndexWithoutPawns(*Board("Kd2 Rb2 Re3 rb5 rc7 kh8")), expected);
    // Equal men take the same place whichever stands where.
    EXPECT_EQ(rooks.GetIndexWithoutPawns(*Board("Kd2 Rb2 Re3 rb5 rc7 kh8")),
              rooks.GetIndexWithoutPawns(*Board("Kd2 Rb2 Re3 rc7 rb5 kh8")));

    TGlobalRegister plain(KeyOfType("QRq"));
    plain.ComputeIndexStrides(plain.m_nStrides);
    const uint64_t strides[] = {2621440, 40960, 640, 10, 1, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(plain.m_nStrides[i], strides[i]) << i;
}

TEST(PositionIndex, BoardsOfAnotherTypeHaveNoEntry)
{
    TGlobalRegister rooks(KeyOfType("RRrr"));
    ASSERT_TRUE(rooks.CreateCombinationMappings());
    rooks.m_bCombinationIndex = true;
    for (const char* men : {"Ke1 Qd1 ke8", "Ke1 Ra1 ke8 rh8", "Ke1 Ra1 Rb1 ke8 ra8 qh8"})
        EXPECT_GE(rooks.GetIndexWithoutPawns(*Board(men)), rooks.GetPositionCount()) << men;
    // A pawn on a rank no pawn stands on.
    TGlobalRegister pp(180);
    auto board = Board("Ke1 Pe2 ke8 pe7");
    board->m_cFields[12] = 0;
    board->m_cFields[3] = WHITE_PAWN;
    EXPECT_GE(pp.GetIndexWithPawns(*board), pp.GetPositionCount());
    EXPECT_EQ(pp.IsMateByIndex(*board), GLOBREG_UNKNOWN);
    EXPECT_EQ(rooks.IsMateByIndex(*Board("Ke1 Qd1 ke8")), GLOBREG_UNKNOWN);
}
