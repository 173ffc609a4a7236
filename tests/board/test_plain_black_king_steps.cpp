// The lone king's plain steps judged at once: the steps let through are the empty neighbours
// White does not attack with the king lifted, above all on the lines of a lone rook or queen,
// whose walk reads the men with the king taken off.
#include "board/chessboard.h"
#include "board/figures.h"
#include "board/geometry.h"
#include "board/plain_black_king_steps.h"
#include "board/ray_fields.h"
#include "common/board_setup.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// The targets of the king's plain steps the judgement lets through, as a set of fields.
uint64_t PassedSteps(TChessboard& board)
{
    const TPlainBlackKingSteps steps(board);
    const int king = board.BlackKingField();
    uint64_t passed = 0;
    for (int i = 0; i < KING_NEIGHBOURS[king].m_cCount; ++i) {
        const uint8_t to = KING_NEIGHBOURS[king].m_cFields[i];
        const TMove step{static_cast<uint8_t>(king), to, 0, 0};
        if (steps.IsPlainStep(step) && !steps.IsRefused(step))
            passed |= uint64_t{1} << to;
    }
    return passed;
}

// The same set, field by field: empty, and unattacked with the king's field emptied.
uint64_t PassedStepsFieldByField(TChessboard& board)
{
    const int king = board.BlackKingField();
    uint64_t passed = 0;
    for (int i = 0; i < KING_NEIGHBOURS[king].m_cCount; ++i) {
        const uint8_t to = KING_NEIGHBOURS[king].m_cFields[i];
        if (!board.m_cFields[to] && !board.IsFieldAttackedByWhiteWithFieldEmptied(FileOf(to), RankOf(to), static_cast<uint8_t>(king)))
            passed |= uint64_t{1} << to;
    }
    return passed;
}

uint64_t FieldSet(const char* fields)
{
    uint64_t bits = 0;
    for (const char* f = fields; *f; f += *f == ' ' ? 1 : 2)
        if (*f != ' ')
            bits |= uint64_t{1} << Field(f);
    return bits;
}

TEST(PlainBlackKingSteps, KingLiftedOffTheSlidersLine)
{
    // A king in a slider's line cannot step back along it; a man between stops the line, and a
    // man on a neighbour takes no plain step.
    struct TCase {
        const char* m_sBoard;
        const char* m_sPassed;
    };
    const TCase cases[] = {
        {"Ka1 Rd1 kd5", "c4 e4 c5 e5 c6 e6"},
        {"Kh1 Qa1 kd4", "d3 e3 c4 e4 c5 d5"},
        {"Kh1 Rd1 kd5 pd3", "c4 d4 e4 c5 e5 c6 d6 e6"},
        {"Ka1 Rd1 kd5 ne5", "c4 e4 c5 c6 e6"},
        {"Kf6 Ra8 kh8", "h7"},
        {"Kc3 Qh8 ka1", "a2 b1"},
        {"Kb6 Qh1 ka8", "b8"},
    };
    for (const TCase& c : cases) {
        auto board = MakeBoard(c.m_sBoard);
        EXPECT_EQ(PassedSteps(*board), FieldSet(c.m_sPassed)) << c.m_sBoard;
        EXPECT_EQ(PassedSteps(*board), PassedStepsFieldByField(*board)) << c.m_sBoard;
    }
}

TEST(PlainBlackKingSteps, LoneSliderStepsAgreeWithFieldByField)
{
    // The lone rook's or queen's boards, with a few men of both sides on them now and then, the
    // black king on every field in turn: the judged steps are those the field tests pass, and
    // the board is as it was given.
    std::mt19937 random(57);
    int boards = 0, kingOnLine = 0;
    while (boards < 300) {
        auto board = std::make_unique<TChessboard>(false);
        uint8_t* fields = board->m_cFields;
        const unsigned whiteKing = random() % 64;
        fields[whiteKing] = WHITE_KING;
        const unsigned slider = random() % 64;
        if (fields[slider])
            continue;
        fields[slider] = random() % 2 ? WHITE_ROOK : WHITE_QUEEN;
        static constexpr uint8_t men[] = {BLACK_KNIGHT, BLACK_PAWN, BLACK_BISHOP, WHITE_KNIGHT};
        for (unsigned n = random() % 4; n > 0; --n)
            if (const unsigned field = random() % 48 + 8; !fields[field])
                fields[field] = men[random() % 4];
        for (int king = 0; king < 64; ++king) {
            if (fields[king])
                continue;
            fields[king] = BLACK_KING;
            if (board->TryRecountAndValidate(false)) {
                const std::string before(reinterpret_cast<const char*>(fields), 64);
                ASSERT_EQ(PassedSteps(*board), PassedStepsFieldByField(*board)) << BoardText(*board);
                ASSERT_EQ(std::string(reinterpret_cast<const char*>(fields), 64), before);
                kingOnLine += (STRAIGHT_LINE_FIELDS[slider] >> king) & 1;
            }
            fields[king] = 0;
        }
        ++boards;
    }
    EXPECT_GT(kingOnLine, 1000);
}

// The reply filter takes a plain step's target as the word's whole to byte: every move word a
// plain step is (any to byte, promotion byte and value) holds its neighbour field there with no
// bit above it, and a word with such a bit, or another from field, is none.
TEST(PlainBlackKingSteps, PlainStepWordHoldsItsTargetAsTheToByte)
{
    const char* boards[] = {"Ka1 Rd1 kd5", "Kh1 Qa1 kd4 pd3", "Kf6 Ra8 kh8", "Kc3 Qh8 ka1", "Ka1 Rd1 kd5 ne5"};
    int plain = 0;
    for (const char* text : boards) {
        auto board = MakeBoard(text);
        const TPlainBlackKingSteps steps(*board);
        const int king = board->BlackKingField();
        uint64_t neighbours = 0;
        for (int i = 0; i < KING_NEIGHBOURS[king].m_cCount; ++i)
            neighbours |= uint64_t{1} << KING_NEIGHBOURS[king].m_cFields[i];
        for (int from : {king, (king + 1) & 63})
            for (int to = 0; to < 256; ++to)
                for (int promotion : {0, 0x20, 0x40, 0x80, 0x01, 0x12})
                    for (int value : {0, 0x7F, 0x80}) {
                        const TMove move{static_cast<uint8_t>(from), static_cast<uint8_t>(to), static_cast<uint8_t>(promotion),
                                         static_cast<uint8_t>(value)};
                        const uint32_t word = TPlainBlackKingSteps::MoveWord(move);
                        const bool bExpected = from == king && to < 64 && ((neighbours >> to) & 1) && !board->m_cFields[to] &&
                                               (promotion & (FIGURE_TYPE_MASK | MOVE_FLAG_DEFERRED_CHECK)) == 0;
                        ASSERT_EQ(steps.IsPlainStepWord(word), bExpected) << text << " " << from << "-" << to << " " << promotion;
                        if (!bExpected)
                            continue;
                        ++plain;
                        EXPECT_EQ(static_cast<uint8_t>(word >> 8), TPlainBlackKingSteps::TargetOfWord(word));
                        EXPECT_EQ(static_cast<unsigned>(to), TPlainBlackKingSteps::TargetOfWord(word));
                    }
    }
    EXPECT_GT(plain, 100);
}

} // namespace
