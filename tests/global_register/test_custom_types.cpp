#include "register_fixture.h"

#include "board/analysis_context.h"

#include <set>

using register_test::Board;

namespace {

TFieldSet Fields(std::initializer_list<const char*> names)
{
    TFieldSet set;
    set.Clear();
    for (const char* name : names)
        set.Add(Field(name));
    return set;
}

// The board with single-queen-mate data in its context, so that its key does not depend on
// the blockade tests.
std::unique_ptr<TChessboard> CustomBoard(const std::string& men, uint16_t plies = 15)
{
    auto board = Board(men, plies);
    board->EnsureAnalysisContext().m_Heuristics.m_bSingleQueenMateOneRound = 0;
    return board;
}

} // namespace

TEST(CustomTypes, Names)
{
    auto board = Board("Ka1 Rb1 Pb2 Pc3 Qd4 kh8 pe5 pg7");
    const TFieldSet fixed = Fields({"a1", "b1", "b2", "c3"});
    EXPECT_EQ(board->GetCustomPositionType(fixed, false), "Qkp(e7)p(g7)+Ka1+Rb1+Pb2c3");
    EXPECT_EQ(board->GetCustomPositionType(fixed, true), "Qkpp+Ka1+Rb1+Pb2c3");
    // A fixed field above the pawn ends its walk; a fixed black figure beside the field above
    // ends it too.
    EXPECT_EQ(Board("Ka1 Qd4 kh8 pe4 Xe6")->GetCustomPositionType(Fields({"a1", "e6"}), false), "Qkp(e5)+Ka1+Pe6");
    EXPECT_EQ(Board("Ka1 Qa5 kh8 pe4 bd4 rf8")->GetCustomPositionType(Fields({"a1", "d4", "f8"}), false),
              "Qkp(e4)+Ka1+rf8+bd4");
    EXPECT_EQ(PosTypeToFileName("Qkp(e7)+Ka1+Rb1+Pb2c3"), "Qk_p_(e7)+Ka1+Rb1+Pb2c3");
}

TEST(CustomTypes, KeysAreOddDistinctAndRefusedForTooManyMovableMen)
{
    // Fixed white figures add nothing to the key's formula: rooks on a1 and on b1 would meet.
    auto a1 = CustomBoard("Kh1 Ra1 Pb2 Pc2 Pd2 Qd4 ke8 pe5");
    auto b1 = CustomBoard("Kh1 Rb1 Pb2 Pc2 Pd2 Qd4 ke8 pe5");
    TFieldSet fixed, second;
    const uint64_t keyA1 = a1->GetRegisterKey(fixed, second);
    EXPECT_EQ(fixed.m_cCount, 5);
    const uint64_t keyB1 = b1->GetRegisterKey(fixed, second);
    EXPECT_EQ(keyA1 & 1, 1u);
    EXPECT_EQ(keyB1 & 1, 1u);
    EXPECT_NE(keyA1, keyB1);
    EXPECT_EQ(a1->GetRegisterKey(fixed, second), keyA1);
    // Seven loose black pawns on the second rank each multiply the formula by 1152: it wraps,
    // and the keys still keep the two types apart.
    auto left = CustomBoard("Kh5 Qd5 kh8 pa2 pb2 pc2 pd2 pe2 pf2 pg2");
    auto right = CustomBoard("Kh5 Qd5 kh8 pb2 pc2 pd2 pe2 pf2 pg2 ph2");
    const uint64_t keyLeft = left->GetRegisterKey(fixed, second);
    EXPECT_EQ(second.m_cCount, 7);
    const uint64_t keyRight = right->GetRegisterKey(fixed, second);
    EXPECT_NE(keyLeft, 0u);
    EXPECT_NE(keyLeft, keyRight);
    EXPECT_EQ(keyLeft & keyRight & 1, 1u);
    EXPECT_EQ(left->GetRegisterKey(fixed, second), keyLeft);
    // Eight movable men once the fixed ones are set apart.
    auto crowded = CustomBoard("Kh1 Pa2 Qd4 Qd5 Qd6 Qe4 Qe5 ke8 pf5 pg5");
    EXPECT_EQ(crowded->GetRegisterKey(fixed, second), 0u);
    EXPECT_EQ(fixed.m_cCount, 0);
    // Without single-queen-mate data a board below the root has no custom key, also when its
    // context is fresh: no selection has found the pattern there.
    auto below = Board("Kh1 Ra1 Pb2 Pc2 Pd2 Qd4 ke8 pe5", 15);
    below->m_shPliesAtRoot = 17;
    EXPECT_EQ(below->GetRegisterKey(fixed, second), 0u);
    below->EnsureAnalysisContext();
    EXPECT_EQ(below->GetRegisterKey(fixed, second), 0u);
}

TEST(CustomTypes, CountIndexAndDecodingAgree)
{
    auto board = CustomBoard("Ka1 Rb1 Pb2 Pc2 Pd2 Qd4 kh8 pe5");
    TFieldSet fixed, second;
    const uint64_t key = board->GetRegisterKey(fixed, second);
    ASSERT_NE(key, 0u);
    TGlobalRegister reg(key, *board, std::set<uint8_t>(fixed.m_cFields, fixed.m_cFields + fixed.m_cCount));
    EXPECT_EQ(reg.m_sPosType, "Qkp(e7)+Ka1+Rb1+Pb2c2d2");
    EXPECT_TRUE(reg.IsCustom());
    EXPECT_EQ(reg.GetMenCount(), 8);
    // Queen and king on the 59 free fields, the pawn on e7 .. e1.
    EXPECT_EQ(reg.GetPositionCount(), 59u * 59 * 7);
    const uint64_t index = reg.GetIndexWithPawns(*board);
    EXPECT_EQ(index, (uint64_t{reg.m_cFieldMap[Field("d4")]} * 59 + reg.m_cFieldMap[Field("h8")]) * 7 + 2);
    EXPECT_EQ(reg.GetIndexWithoutPawns(*board), index);
    int checked = 0;
    for (uint64_t i = 0; i < reg.GetPositionCount(); i += 7) {
        auto decoded = Board("Ka1 kh8");
        ASSERT_TRUE(reg.GetFieldsByIndexWithPawns(i, decoded.get()));
        int queen = -1, king = -1;
        for (int f = 0; f < 64; ++f) {
            if (decoded->m_cFields[f] == WHITE_QUEEN)
                queen = f;
            if (decoded->m_cFields[f] == BLACK_KING)
                king = f;
        }
        if (queen < 0 || king < 0 || decoded->m_cFields[Field("e7")] != BLACK_PAWN)
            continue; // a man written over another
        EXPECT_EQ(decoded->m_cFields[Field("a1")], WHITE_KING);
        EXPECT_EQ(decoded->m_cFields[Field("b1")], WHITE_ROOK);
        EXPECT_EQ(decoded->m_cFields[Field("b2")], WHITE_PAWN);
        decoded->m_cBlackKingFile = static_cast<int8_t>(FileOf(king));
        decoded->m_cBlackKingRank = static_cast<int8_t>(RankOf(king));
        EXPECT_EQ(reg.GetCustomIndex(*decoded), i);
        ++checked;
    }
    EXPECT_GT(checked, 3000);
    // A board without the type's pawn has no index.
    auto other = CustomBoard("Ka1 Rb1 Pb2 Pc2 Pd2 Qd4 kh8 pe5");
    other->m_cFields[Field("e5")] = 0;
    other->m_cFields[Field("g5")] = BLACK_PAWN;
    EXPECT_EQ(reg.GetCustomIndex(*other), ~uint64_t{0});
}

TEST(CustomTypes, DecodingPlacesEveryFixedMan)
{
    // A closed position: queen and black king move, the other 24 men stand on fixed fields. The
    // decoder's list of placed fields holds all 26.
    const std::string men = "Ka1 Rb1 Nc1 Bf1 Ng1 Rh1 Qd2 Pa4 Pb4 Pc4 Pd4 Pe4 Pf4 Pg4 Ph4 "
                            "ra8 bc8 kh8 pa5 pb5 pc5 pd5 pe5 pf5 pg5 ph5";
    auto board = Board(men);
    std::set<uint8_t> fixed;
    for (int f = 0; f < 64; ++f)
        if (board->m_cFields[f] && f != Field("d2") && f != Field("h8"))
            fixed.insert(static_cast<uint8_t>(f));
    ASSERT_EQ(fixed.size(), 24u);
    TGlobalRegister reg(1, *board, fixed);
    ASSERT_TRUE(reg.IsCustom());
    const uint64_t index = reg.GetCustomIndex(*board);
    auto decoded = Board("Ka1 kh8");
    ASSERT_TRUE(reg.GetFieldsByIndexWithPawns(index, decoded.get())) << reg.m_sPosType;
    for (int f = 0; f < 64; ++f)
        EXPECT_EQ(decoded->m_cFields[f], board->m_cFields[f]) << reg.m_sPosType << " " << f;
}

// A custom type's data file under CustomPrecalc answers for the board through the container.
class CustomTypeData : public register_test::RegisterDirectoryTest {};

TEST_F(CustomTypeData, TheContainerLoadsTheCustomFile)
{
    auto board = CustomBoard("Ka1 Rb1 Pb2 Pc2 Pd2 Qd4 kh8 pe5");
    TFieldSet fixed, second;
    const uint64_t key = board->GetRegisterKey(fixed, second);
    TGlobalRegister reg(key, *board, std::set<uint8_t>(fixed.m_cFields, fixed.m_cFields + fixed.m_cCount));
    std::vector<uint8_t> data(reg.GetPositionCount(), 0);
    const uint64_t index = reg.GetIndexWithPawns(*board);
    data[index] = 4;
    std::filesystem::create_directory(m_sDir + "/CustomPrecalc");
    ASSERT_TRUE(kqk::WriteFile(m_sDir + "/CustomPrecalc/" + PosTypeToFileName(reg.m_sPosType) + ".precalc", data.data(), data.size()));
    TGlobalRegister* loaded = m_Container.GetRegister(*board);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_sPosType, reg.m_sPosType);
    EXPECT_EQ(loaded->IsMateByIndex(*board), 7);
    m_Container.ReleaseRegister(loaded);
}
