// The king scan jumps to the steps of its field's kind: the same moves in the same order as
// stepping by file and rank with edge tests, for both colours, moves and captures, every field.
#include "board/chessboard.h"
#include "common/board_setup.h"
#include "white_move_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using namespace white_reference;

namespace {

// The steps by file and rank in the scan's order (down, down-left, down-right, up, up-left,
// up-right, left, right), onto what the mover may land on.
std::vector<TMove> ReferenceSteps(const uint8_t* fields, int from, bool bBlack, bool bCaptures)
{
    const uint8_t own = bBlack ? FIGURE_BLACK : FIGURE_WHITE, other = bBlack ? FIGURE_WHITE : FIGURE_BLACK;
    constexpr int order[8][2] = {{0, -1}, {-1, -1}, {+1, -1}, {0, +1}, {-1, +1}, {+1, +1}, {-1, 0}, {+1, 0}};
    std::vector<TMove> steps;
    for (const auto& step : order) {
        const int file = FileOf(from) + step[0], rank = RankOf(from) + step[1];
        if (file < 0 || file > 7 || rank < 0 || rank > 7)
            continue;
        const int to = FieldOf(file, rank);
        if (bCaptures ? (fields[to] & other) != 0 : (fields[to] & own) == 0)
            steps.push_back({static_cast<uint8_t>(from), static_cast<uint8_t>(to), 0, 0});
    }
    return steps;
}

std::string StepsText(const uint8_t* fields, int from, bool bBlack, bool bCaptures)
{
    return Text(ReferenceSteps(fields, from, bBlack, bCaptures));
}

} // namespace

// Every field for each king on random fillings (no castling context: the steps alone).
TEST(KingScanSteps, EveryFieldMatchesTheFileAndRankWalk)
{
    std::mt19937 random(20261230);
    const uint8_t codes[] = {0, 0, 0, WHITE_PAWN, WHITE_KNIGHT, WHITE_ROOK, WHITE_QUEEN, WHITE_BLOCKED_PAWN,
                             BLACK_PAWN, BLACK_BISHOP, BLACK_ROOK, BLACK_QUEEN, BLACK_BLOCKED_PAWN};
    for (int round = 0; round < 40; ++round)
        for (int king = 0; king < 64; ++king) {
            for (const bool bBlack : {false, true}) {
                TChessboard board(false);
                for (uint8_t& code : board.m_cFields)
                    code = codes[random() % std::size(codes)];
                board.m_cFields[king] = bBlack ? BLACK_KING : WHITE_KING;
                const int file = FileOf(king), rank = RankOf(king);
                const uint8_t* fields = board.m_cFields;
                if (bBlack) {
                    EXPECT_EQ(Text(Collect([&](TMove* out) { return board.GenerateBlackKingMoves(file, rank, out); })),
                              StepsText(fields, king, true, false))
                        << BoardText(board);
                } else {
                    EXPECT_EQ(Text(Collect([&](TMove* out) { return board.GenerateWhiteKingMoves(file, rank, out); })),
                              StepsText(fields, king, false, false))
                        << BoardText(board);
                    EXPECT_EQ(Text(Collect([&](TMove* out) { return board.GenerateWhiteKingCaptures(file, rank, out); })),
                              StepsText(fields, king, false, true))
                        << BoardText(board);
                }
            }
        }
}

// Real positions with castling chances and checks about: the steps in order, then the legal
// castlings (short before long).
TEST(KingScanSteps, RandomPositionsStepsThenCastlings)
{
    std::mt19937 random(20261231);
    int positions = 0, castlings = 0, inCheck = 0;
    while (positions < 3000) {
        TRandomPosition position;
        if (!MakeRandomPosition(random, position))
            continue;
        ++positions;
        const TChessboard& board = *position.m_pBoard;
        const uint8_t* fields = board.m_cFields;
        const int king = board.WhiteKingField();
        inCheck += board.m_cWhiteKingCheck != -1;
        std::vector<TMove> expected = ReferenceSteps(fields, king, false, false);
        std::vector<TMove> castles;
        for (const TMoveKey& m : RefFigureMoves(fields, position.m_State, king))
            if (std::abs(std::get<1>(m) - std::get<0>(m)) == 2)
                castles.push_back({static_cast<uint8_t>(std::get<0>(m)), static_cast<uint8_t>(std::get<1>(m)), 0, 0});
        std::sort(castles.begin(), castles.end(), [](const TMove& a, const TMove& b) { return a.m_cTo > b.m_cTo; });
        castlings += static_cast<int>(castles.size());
        expected.insert(expected.end(), castles.begin(), castles.end());
        const int file = FileOf(king), rank = RankOf(king);
        ASSERT_EQ(Text(Collect([&](TMove* out) { return board.GenerateWhiteKingMoves(file, rank, out); })), Text(expected))
            << BoardText(board);
        ASSERT_EQ(Text(Collect([&](TMove* out) { return board.GenerateWhiteKingCaptures(file, rank, out); })),
                  StepsText(fields, king, false, true))
            << BoardText(board);
    }
    EXPECT_GT(castlings, 100);
    EXPECT_GT(inCheck, 100);
}

// A king off the edges with none of its own men on the eight fields around takes its steps in
// one piece: men of its colour just outside (the fields beside the box on its rows) and men of
// the other colour inside change nothing.
TEST(KingScanSteps, OwnMenOnlyOutsideTheBoxOffTheEdges)
{
    int whole = 0;
    for (int king = 0; king < 64; ++king)
        for (const bool bBlack : {false, true}) {
            const uint8_t own = bBlack ? BLACK_ROOK : WHITE_ROOK, other = bBlack ? WHITE_KNIGHT : BLACK_KNIGHT;
            for (int variant = 0; variant < 3; ++variant) {
                TChessboard board(false);
                for (int f = 0; f < 64; ++f) {
                    const int df = std::abs(FileOf(f) - FileOf(king)), dr = std::abs(RankOf(f) - RankOf(king));
                    if (df > 1 || dr > 1)
                        board.m_cFields[f] = own;
                    else if (variant == 1 && (f + king) % 3 == 0)
                        board.m_cFields[f] = other;
                    else if (variant == 2 && f == king + 9)
                        board.m_cFields[f] = own; // one of its own in the box: the steps around it
                }
                board.m_cFields[king] = bBlack ? BLACK_KING : WHITE_KING;
                const int file = FileOf(king), rank = RankOf(king);
                const std::string scanned =
                    Text(Collect([&](TMove* out) {
                        return bBlack ? board.GenerateBlackKingMoves(file, rank, out) : board.GenerateWhiteKingMoves(file, rank, out);
                    }));
                EXPECT_EQ(scanned, StepsText(board.m_cFields, king, bBlack, false)) << BoardText(board);
                whole += ReferenceSteps(board.m_cFields, king, bBlack, false).size() == 8;
            }
        }
    EXPECT_GT(whole, 100);
}

// The steps of a king off the edges with none of its own men around write from, to and a
// cleared promotion into eight entries and keep each entry's value byte; nothing past them.
TEST(KingScanSteps, EightStepsKeepTheValueBytes)
{
    constexpr int steps[8] = {-8, -9, -7, +8, +7, +9, -1, +1};
    int asked = 0;
    for (int king = 9; king < 55; ++king) {
        if (FileOf(king) == 0 || FileOf(king) == 7)
            continue;
        for (const bool bBlack : {false, true}) {
            TChessboard board(false);
            board.m_cFields[king] = bBlack ? BLACK_KING : WHITE_KING;
            board.m_cFields[(king + 32) % 64] = bBlack ? BLACK_ROOK : WHITE_ROOK; // outside the box
            board.m_cFields[king + 9] = bBlack ? WHITE_KNIGHT : BLACK_KNIGHT;    // taken, as any step
            TMove moves[10];
            for (int i = 0; i < 10; ++i)
                moves[i] = {0xEE, 0xEE, 0x55, static_cast<uint8_t>(i + 1)};
            const uint8_t n = bBlack ? board.GenerateBlackFigureMoves(static_cast<uint8_t>(king), moves)
                                     : board.GenerateWhiteFigureMoves(static_cast<uint8_t>(king), moves);
            ASSERT_EQ(n, 8);
            for (int i = 0; i < 8; ++i) {
                EXPECT_EQ(moves[i].m_cFrom, king);
                EXPECT_EQ(moves[i].m_cTo, king + steps[i]);
                EXPECT_EQ(moves[i].m_cPromotion, 0);
                EXPECT_EQ(moves[i].m_cValue, i + 1);
            }
            for (int i = 8; i < 10; ++i) {
                EXPECT_EQ(moves[i].m_cFrom, 0xEE);
                EXPECT_EQ(moves[i].m_cPromotion, 0x55);
                EXPECT_EQ(moves[i].m_cValue, i + 1);
            }
            ++asked;
        }
    }
    EXPECT_EQ(asked, 72);
}
