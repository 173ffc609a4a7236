/*
 * Decodes position indexes into boards and checks them against fixed placements and against the
 * encoder. Known indexes go through KeyOfType, Decode and Placement and are compared as text.
 * Pseudo-random ones are decoded, encoded again and decoded once more, so both directions must
 * agree. Equal men ranked as a set change the position count, so that setup comes before any index
 * is drawn.
 */
#include "register_fixture.h"

#include "board/startup_tables.h"

#include <random>

using register_test::Board;

namespace {

// Each letter adds a hex digit, its place in POSITION_TYPE_LETTERS plus one, and the doubling
// leaves the lowest bit clear: QRq has digits 1, 2, 6, so 0x126 = 294 and the key is 588. A letter
// outside the table adds 0, as npos + 1 wraps.
uint64_t KeyOfType(const std::string& type)
{
    uint64_t v = 0;
    for (char c : type)
        v = v * 16 + (std::string(POSITION_TYPE_LETTERS).find(c) + 1);
    return v * 2;
}

std::string Placement(const TChessboard& board)
{
    std::string text;
    for (int f = 0; f < 64; ++f)
        if (board.m_cFields[f]) {
            if (!text.empty())
                text += ' ';
            const char* letters = "KPBRQNkpbrqn";
            // Runs parallel to letters, so both must change together; a code missing here prints
            // its field without a letter.
            const uint8_t codes[] = {WHITE_KING, WHITE_PAWN, WHITE_BISHOP, WHITE_ROOK, WHITE_QUEEN, WHITE_KNIGHT,
                                     BLACK_KING, BLACK_PAWN, BLACK_BISHOP, BLACK_ROOK, BLACK_QUEEN, BLACK_KNIGHT};
            for (int i = 0; i < 12; ++i)
                if (codes[i] == board.m_cFields[f])
                    text += letters[i];
            text += static_cast<char>('a' + FileOf(f));
            text += static_cast<char>('1' + RankOf(f));
        }
    return text;
}

bool Decode(const TGlobalRegister& reg, uint64_t index, TChessboard& board)
{
    return reg.m_bHasPawns ? reg.GetPositionByIndexWithPawns(index, &board) : reg.GetPositionByIndexWithoutPawns(index, &board);
}

} // namespace

TEST(IndexDecoding, KnownIndexes)
{
    struct TCase {
        const char* type;
        uint64_t index;
        bool bPosition;
        const char* placement;
    };
    // Without pawns the white king has 10 places: 40502 = (63 * 64 + 18) * 10 + 2 is Qh8, kc3,
    // Kc1. With pawns he has 32 and a pawn counts from a2: 6755 = (3 * 64 + 19) * 32 + 3 is Pd2,
    // kd3, Kd1.
    const TCase cases[] = {
        {"Q", 40502, true, "Kc1 kc3 Qh8"},
        {"Q", 0, false, ""},
        {"Q", 9, false, ""}, // Kd4 ka1, the queen's digit 0 is a1 again
        {"P", 6755, true, "Kd1 Pd2 kd3"},
        {"P", 96867, true, "Kd1 kd3 Ph7"},
        {"P", 2047, true, "Pa2 Kd8 kh8"},
    };
    for (const TCase& c : cases) {
        TGlobalRegister reg(KeyOfType(c.type));
        auto board = Board("Ka1 kh8");
        ASSERT_EQ(Decode(reg, c.index, *board), c.bPosition) << c.type << " " << c.index;
        if (c.bPosition) {
            EXPECT_EQ(Placement(*board), c.placement) << c.type << " " << c.index;
        }
    }
    // Decoding sets the king coordinates and the queen's list entry.
    TGlobalRegister q(2);
    auto board = Board("Ka1 Qb1 kh8");
    ASSERT_TRUE(q.GetPositionByIndexWithoutPawns(40502, board.get()));
    EXPECT_EQ(board->m_cWhiteKingFile, 2);
    EXPECT_EQ(board->m_cBlackKingRank, 2);
    EXPECT_EQ(board->m_cWhiteQueen, 63);
}

TEST(IndexDecoding, ThirdRookOverwritesTheSecondSlot)
{
    TGlobalRegister reg(KeyOfType("RRR"));
    auto board = Board("Ka1 Rb1 Rc1 Rd1 kh8");
    // Rooks a3 (digit 16), b5 (33), c7 (50) in name order; the last letter is decoded first.
    const uint64_t v = (16 * 64 + 33) * 64 + 50;
    ASSERT_TRUE(reg.GetPositionByIndexWithoutPawns((v * 64 + 63) * 10 + 0, board.get()));
    // c7 fills slot 0, b5 slot 1, then a3 replaces b5.
    EXPECT_EQ(board->m_cWhiteRooks[0], 50);
    EXPECT_EQ(board->m_cWhiteRooks[1], 16);
}

// Decoding the index of a board gives the board's men back (in its canonical orientation),
// with and without combination runs.
TEST(IndexDecoding, InvertsTheIndex)
{
    for (const char* type : {"Q", "QRq", "Pp", "PPp", "RRrr", "PPpp", "NNNp"}) {
        TGlobalRegister reg(KeyOfType(type));
        if (std::string(type).size() >= 4) {
            ASSERT_TRUE(reg.CreateCombinationMappings());
            reg.m_bCombinationIndex = true;
            // Computed after the flag is set, so that the strides are those of runs ranked as
            // sets.
            reg.ComputeIndexStrides(reg.m_nStrides);
        }
        std::mt19937 random(5);
        auto board = Board("Ka1 kh8");
        int checked = 0;
        for (int n = 0; n < 20000 && checked < 2000; ++n) {
            // The generator yields 32 bits and every count here is below 2^32 (NNNp is largest, 32
            // * 64 * 41664 * 48 = 4095737856), so no index is out of reach.
            const uint64_t index = random() % reg.GetPositionCount();
            if (!Decode(reg, index, *board))
                continue;
            if (!board->TryRecountAndValidate(false))
                continue;
            const uint64_t again = reg.m_bHasPawns ? reg.GetIndexWithPawns(*board) : reg.GetIndexWithoutPawns(*board);
            auto image = Board("Ka1 kh8");
            ASSERT_TRUE(Decode(reg, again, *image)) << type << " " << index;
            // Equal men without combinations keep several indexes of one position, and a white
            // king on the long diagonal two orientations of it; otherwise the index comes back.
            const bool bUnique = !(reg.HasRepeatedFigureLetter() && !reg.m_bCombinationIndex) &&
                                 (reg.m_bHasPawns || board->m_cWhiteKingFile != board->m_cWhiteKingRank);
            if (bUnique) {
                EXPECT_EQ(again, index) << type;
                EXPECT_TRUE(std::equal(board->m_cFields, board->m_cFields + 64, image->m_cFields)) << type << " " << index;
            }
            ++checked;
        }
        // Refused draws compare nothing, so this keeps a type from passing on almost no positions.
        EXPECT_GT(checked, 100) << type;
    }
}
