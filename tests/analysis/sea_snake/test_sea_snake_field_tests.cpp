#include "board/analysis_context.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "analysis/analysis_guards.h"
#include "problems/king_region.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// What the field tests must leave as they found it.
struct TSnapshot {
    uint8_t m_cFields[64];
    uint8_t m_cCounts[10];
    uint8_t m_cLists[8];
    int8_t m_cKings[6];
    uint32_t m_nHeuristics;
    uint32_t m_nParams;
    uint16_t m_shPlies;

    explicit TSnapshot(const TChessboard& b)
    {
        std::memcpy(m_cFields, b.m_cFields, 64);
        std::memcpy(m_cCounts, b.m_cFigureCounts, 10);
        std::memcpy(m_cLists, b.m_cWhiteRooks, 8);
        std::memcpy(m_cKings, &b.m_cWhiteKingFile, 6);
        m_nHeuristics = b.m_nSpecialHeuristics;
        m_nParams = b.m_nHeuristicParams;
        m_shPlies = b.m_shPliesLeft;
    }
    bool operator==(const TSnapshot& o) const
    {
        return !std::memcmp(m_cFields, o.m_cFields, 64) && !std::memcmp(m_cCounts, o.m_cCounts, 10) &&
               !std::memcmp(m_cLists, o.m_cLists, 8) && !std::memcmp(m_cKings, o.m_cKings, 6) &&
               m_nHeuristics == o.m_nHeuristics && m_nParams == o.m_nParams && m_shPlies == o.m_shPlies;
    }
};

struct SeaSnakeFieldTest : ::testing::Test, TSearchSetup {
    TSeaSnakeRecord record;

    void SetUp(const char* fen, uint16_t plies)
    {
        SetUpFen(fen, plies);
        record.Clear();
    }
    void SetPendulum(const char* field2, const char* field1, uint8_t figure)
    {
        record.m_cSeaSnakePendulumField2 = Field(field2);
        record.m_cSeaSnakePendulumField1 = Field(field1);
        record.m_cFigure = figure;
    }
    template <int nLevel>
    bool FieldTest(const char* field, uint8_t* pawnResult)
    {
        TSmallFieldSet kingMoves;
        const uint8_t f = Field(field);
        return root.TestFieldWithWhiteKingLifted<nLevel>(static_cast<int8_t>(FileOf(f)), static_cast<int8_t>(RankOf(f)),
                                                         &record, &kingMoves, pawnResult);
    }
};

} // namespace

TEST_F(SeaSnakeFieldTest, FieldContentScreening)
{
    // Black: king h8 shut in by its pawns and the bishop on a2; a knight on d4.
    SetUp("7k/6pp/8/8/3n4/8/B7/K7 w - - 0 1", 11);
    uint8_t pawn = 9;
    EXPECT_FALSE(FieldTest<1>("d4", &pawn)) << "a black knight on the field";
    EXPECT_EQ(pawn, 0);
    EXPECT_FALSE(FieldTest<1>("a2", &pawn)) << "a White figure on the field";
    EXPECT_FALSE(FieldTest<1>("e2", &pawn)) << "attacked by the knight";
    EXPECT_EQ(pawn, 0);
}

TEST_F(SeaSnakeFieldTest, KingMayStandWhereBlackHasOnlyPawnMoves)
{
    // Every black move is a pawn move, which the placement test leaves to the pendulum rules.
    SetUp("7k/6pp/8/8/8/8/B7/K7 w - - 0 1", 11);
    uint8_t pawn = 9;
    EXPECT_TRUE(FieldTest<1>("e4", &pawn));
    EXPECT_TRUE(FieldTest<SEA_SNAKE_LEVEL_TOP>("a1", nullptr)) << "the king's own field";
    EXPECT_EQ(pawn, 0);
}

TEST_F(SeaSnakeFieldTest, PawnAttackedFields)
{
    // The g7 pawn attacks f6; the pawn is covered by its king, so the king cannot take it.
    SetUp("7k/6pp/8/8/8/8/B7/K7 w - - 0 1", 11);
    uint8_t pawn = 9;
    EXPECT_FALSE(FieldTest<1>("f6", nullptr)) << "without a pawn result any attack refuses";
    EXPECT_FALSE(FieldTest<1>("f6", &pawn));
    EXPECT_EQ(pawn, 0);
    // A field on the 7th or 8th rank that Black attacks is refused even with a pawn result.
    pawn = 9;
    EXPECT_FALSE(FieldTest<1>("g8", &pawn));
    EXPECT_EQ(pawn, 0);
    // e2 is attacked only by the undefended f3 pawn, on whose field the king may stand.
    SetUp("7k/6pp/8/8/8/5p2/B7/K7 w - - 0 1", 11);
    pawn = 9;
    EXPECT_FALSE(FieldTest<1>("e2", &pawn));
    EXPECT_EQ(pawn, 1) << "an undefended pawn the king could take first";
    // Defended by a second pawn: no.
    SetUp("7k/6pp/8/8/6p1/5p2/B7/K7 w - - 0 1", 11);
    pawn = 9;
    EXPECT_FALSE(FieldTest<1>("e2", &pawn));
    EXPECT_EQ(pawn, 0);
}

TEST_F(SeaSnakeFieldTest, MobileFigureEndsThePlacementTestWithTrue)
{
    // The black knight has free moves; listed as mobile it ends the test at its first move.
    SetUp("7k/6pp/8/8/8/2n5/B7/K7 w - - 0 1", 11);
    EXPECT_FALSE(FieldTest<1>("h1", nullptr));
    context.m_SeaSnake.m_SeaSnakeMobileFigures.Add(Field("c3"));
    EXPECT_TRUE(FieldTest<1>("h1", nullptr));
}

TEST_F(SeaSnakeFieldTest, PendulumFigureIsFoundAndSkipped)
{
    // The black rook swings between b8 and b7 (pendulum fields 2 and 1).
    SetUp("kr6/8/8/8/8/8/8/5K1R w - - 0 1", 11);
    SetPendulum("b8", "b7", BLACK_ROOK);
    EXPECT_EQ(FindSeaSnakePendulumFigure(root, record), NO_FIELD) << "on a pendulum field itself";
    // Next to pendulum field 1 (b7) on a rank away from field 2's file: c7 qualifies for a rook.
    SetUp("k7/2r5/8/8/8/8/8/5K1R w - - 0 1", 11);
    SetPendulum("b8", "b7", BLACK_ROOK);
    EXPECT_EQ(FindSeaSnakePendulumFigure(root, record), Field("c7"));
    record.m_cFigure = BLACK_BISHOP;
    EXPECT_EQ(FindSeaSnakePendulumFigure(root, record), NO_FIELD);
    record.m_bUseFigureList = 1;
    record.m_cFigure = BLACK_ROOK;
    record.m_FigureFields.Add(Field("a1"));
    record.m_FigureFields.Add(Field("c7"));
    EXPECT_EQ(FindSeaSnakePendulumFigure(root, record), Field("c7")) << "the first listed field holding it";
}

TEST_F(SeaSnakeFieldTest, BoardIsUnchangedAfterEveryTest)
{
    const char* fens[] = {
        "7k/6pp/8/8/3n4/8/B7/K7 w - - 0 1",
        "4k3/8/8/8/8/5p2/8/K7 w - - 0 1",
        "k7/2r5/8/8/8/1P6/8/4K2R b K - 0 1",
        "6k1/5ppp/8/8/1b6/8/3PPP2/2B1KB2 w - - 0 1",
    };
    for (const char* fen : fens) {
        SetUp(fen, 11);
        root.m_nSpecialHeuristics = SH_DONTLETFIGUREUNBLOCK;
        root.m_nHeuristicParams = root.ComputeHeuristicParams();
        root.m_cBlockedFigures[0] = Field("c1");
        SetPendulum("b8", "b7", BLACK_ROOK);
        const TSnapshot before(root);
        for (uint8_t f = 0; f < 64; ++f) {
            uint8_t pawn = 0;
            TSmallFieldSet kingMoves;
            const int8_t file = static_cast<int8_t>(FileOf(f)), rank = static_cast<int8_t>(RankOf(f));
            root.TestFieldWithWhiteKingLifted<3>(file, rank, &record, &kingMoves, &pawn);
            ASSERT_TRUE(TSnapshot(root) == before) << fen << " field " << int(f);
            root.TestBlackMovesAgainstWhiteKingOnField<3>(file, rank, &record, &kingMoves);
            ASSERT_TRUE(TSnapshot(root) == before) << fen << " placement " << int(f);
        }
    }
}

TEST_F(SeaSnakeFieldTest, WhiteToMoveIsPassedFirst)
{
    SetUp("7k/6pp/8/8/8/8/B7/K7 w - - 0 1", 11);
    EXPECT_TRUE(root.IsWhiteToMove());
    EXPECT_TRUE(FieldTest<2>("e4", nullptr));
    SetUp("7k/6pp/8/8/8/8/B7/K7 b - - 0 1", 10);
    EXPECT_TRUE(FieldTest<2>("e4", nullptr)) << "Black to move: no pass needed";
}

TEST_F(SeaSnakeFieldTest, HemmedBlackKing)
{
    SetUp("4k3/8/3P1P2/8/8/8/8/4K3 w - - 0 1", 11);
    EXPECT_TRUE(root.IsBlackKingHemmedByWhitePawns());
    SetUp("4k3/8/3P1P2/8/8/8/8/4KB2 w - - 0 1", 11);
    EXPECT_FALSE(root.IsBlackKingHemmedByWhitePawns()) << "White has a piece";
    SetUp("4k3/3p4/3P1P2/8/8/8/8/4K3 w - - 0 1", 11);
    EXPECT_FALSE(root.IsBlackKingHemmedByWhitePawns()) << "a field above a pawn is taken";
    SetUp("4k3/r7/3P1P2/8/8/8/8/4K3 w - - 0 1", 11);
    EXPECT_FALSE(root.IsBlackKingHemmedByWhitePawns()) << "the rook reaches d7";
}

TEST_F(SeaSnakeFieldTest, RefutationByMateAndCaptures)
{
    // After ...Kb8-a8 White mates at once.
    SetUp("k7/8/1K6/8/8/8/8/7R w - - 0 1", 1);
    EXPECT_TRUE(root.DoesWhiteRefuteBlackMove<SEA_SNAKE_REFUTE_R0>(TMove{Field("b8"), Field("a8"), 0, 0}, nullptr,
                                                                    &record));
    SetUp("k7/2Q5/8/1K6/8/8/8/8 w - - 0 1", 1);
    EXPECT_TRUE(root.DoesWhiteRefuteBlackMove<SEA_SNAKE_REFUTE_R3>(TMove{Field("b8"), Field("a8"), 0, 0}, nullptr,
                                                                    &record))
        << "Qb7 mates";
    // One ply left: Kb6 leaves Black without a move, which the quiet phase counts as no escape,
    // unless the black move was a capture (only a mate or the capture phase refutes it).
    SetUp("k7/8/2N5/1K6/8/8/8/8 w - - 0 1", 1);
    const TMove kingMove{Field("b8"), Field("a8"), 0, 0};
    EXPECT_TRUE(root.DoesWhiteRefuteBlackMove<SEA_SNAKE_REFUTE_R3>(kingMove, nullptr, &record));
    TChessboard before;
    before = root;
    before.m_cFields[Field("a8")] = WHITE_KNIGHT;
    root.m_pPrevious = &before;
    EXPECT_FALSE(root.DoesWhiteRefuteBlackMove<SEA_SNAKE_REFUTE_R3>(kingMove, nullptr, &record));
    // With a king-move set every quietly refuting king move is collected: Kb6 and Kc7 (Kc7 also
    // leaves Black no move), the knight's moves add nothing.
    root.m_pPrevious = nullptr;
    TSmallFieldSet kingMoves;
    EXPECT_TRUE(root.DoesWhiteRefuteBlackMove<SEA_SNAKE_REFUTE_R3>(kingMove, &kingMoves, &record));
    EXPECT_TRUE(kingMoves.Contains(Field("b6")));
    for (int i = 0; i < kingMoves.m_cCount; ++i)
        EXPECT_EQ(KingDistance(kingMoves.m_cFields[i], Field("b5")), 1);
}

TEST_F(SeaSnakeFieldTest, EscapeSkipsTheMoveBack)
{
    // Black to move; the rook went a1-b1 before. Going back is no escape; any other reply not
    // mated in one with one ply left escapes.
    SetUp("k7/8/1K6/8/8/8/8/1r5R b - - 0 1", 2);
    const TMove rookMove{Field("a1"), Field("b1"), 0, 0};
    EXPECT_TRUE(root.HasBlackEscapeAfterWhiteMove<SEA_SNAKE_ESCAPE_E3>(rookMove));
}

// The per-field probe of the white king is the placement test of the level it names, and it
// reports no pawn (it only sees unattacked fields).
TEST_F(SeaSnakeFieldTest, PerFieldProbeIsThePlacementTestOfItsLevel)
{
    for (const char* fen : {"7k/6pp/8/8/8/8/B7/K7 w - - 0 1", "7k/6pp/8/8/8/2n5/B7/K7 w - - 0 1"}) {
        SetUp(fen, 11);
        for (const char* field : {"e4", "h1", "b3"}) {
            const uint8_t f = Field(field);
            const TSnapshot before(root);
            TSmallFieldSet a, b;
            bool bOut = true;
            const bool bProbe = root.ProbeFieldForWhiteKing(FileOf(f), RankOf(f), record, a, 0, &bOut);
            EXPECT_FALSE(bOut);
            EXPECT_TRUE(TSnapshot(root) == before) << fen << " " << field;
            EXPECT_EQ(bProbe, root.TestBlackMovesAgainstWhiteKingOnField<0>(static_cast<int8_t>(FileOf(f)),
                                                                            static_cast<int8_t>(RankOf(f)), &record, &b))
                << fen << " " << field;
        }
    }
}

TEST_F(SeaSnakeFieldTest, KingTargetFromPendulumAndRegion)
{
    SetUp("7k/6pp/8/8/8/2n5/B7/K7 w - - 0 1", 11);
    context.m_cSeaSnakePendulumField1 = Field("c3");
    context.m_cSeaSnakeApproachField = Field("a1");
    context.m_cSeaSnakeTurnBackField = Field("b1");
    bool bAdvances = true;
    uint8_t field = 0;
    // The king on the approach field, a black figure on pendulum field 1: that field, no turn.
    EXPECT_FALSE(root.ChooseSeaSnakeKingTarget(nullptr, Field("c3"), bAdvances, field));
    EXPECT_EQ(field, Field("c3"));
    EXPECT_FALSE(bAdvances);

    // Pendulum field 1 empty: the region decides.
    context.m_cSeaSnakePendulumField1 = Field("d3");
    TKingRegion region;
    region.Init();
    EXPECT_FALSE(root.ChooseSeaSnakeKingTarget(nullptr, Field("c3"), bAdvances, field));
    EXPECT_EQ(field, NO_FIELD);
    EXPECT_FALSE(root.ChooseSeaSnakeKingTarget(&region, Field("c3"), bAdvances, field)) << "the turn-back field is closed";
    region.m_cFieldMap[Field("b1")] = 1;
    region.m_cFirstStep[Field("a1")] = Field("b2");
    region.m_cRegionFields[region.m_cRegionFieldCount++] = Field("b1");
    EXPECT_TRUE(root.ChooseSeaSnakeKingTarget(&region, Field("c3"), bAdvances, field));
    EXPECT_EQ(field, Field("b2"));
    EXPECT_FALSE(bAdvances);
    // A white pawn on a region field: the advances come first.
    SetUp("7k/6pp/8/8/8/2n5/BP6/K7 w - - 0 1", 11);
    context.m_cSeaSnakePendulumField1 = Field("d3");
    context.m_cSeaSnakeApproachField = Field("a1");
    context.m_cSeaSnakeTurnBackField = Field("b1");
    region.m_cRegionFields[region.m_cRegionFieldCount++] = Field("b2");
    EXPECT_TRUE(root.ChooseSeaSnakeKingTarget(&region, Field("c3"), bAdvances, field));
    EXPECT_TRUE(bAdvances);
    // Away from the approach field the king does not turn back.
    context.m_cSeaSnakeApproachField = Field("b1");
    EXPECT_FALSE(root.ChooseSeaSnakeKingTarget(&region, Field("c3"), bAdvances, field));
}
