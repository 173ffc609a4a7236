/*
 * Checks how many changes separate a board from a FEN placement, and the text helpers that shift
 * and decode placements. Figure lists become boards or placement texts through the helpers below,
 * and GetPositionDistance compares a board with such a text, either directly or with mirroring and
 * shifts allowed. The shift functions are first checked on short texts, then on random boards
 * against a field-by-field calculation. The last tests cover cut-off ranks, malformed texts and a
 * null pointer.
 */
#include "common/board_setup.h"

#include "board/chessboard.h"
#include "problems/position_distance.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

// Copies the fields in directly, with no validation step, so random boards without kings or with
// many of them can be written as text too.
std::string PlacementOf(const uint8_t fields[64])
{
    TChessboard board(false);
    std::memcpy(board.m_cFields, fields, 64);
    std::string placement;
    board.GetFEN(placement, true);
    return placement;
}

std::string PlacementOf(const std::string& figures)
{
    TChessboard board(false);
    SetFields(board, figures);
    std::string placement;
    board.GetFEN(placement, true);
    return placement;
}

// FEN starts with the eighth rank while the array starts with the first, so the ranks are filled
// from 7 down to 0. Each call returns the index at which the next rank begins, and that index has
// to be passed on.
void Decode(const std::string& placement, uint8_t fields[64])
{
    uint8_t index = 0;
    for (int rank = 7; rank >= 0; --rank)
        index = DecodeFENRank(placement.c_str(), index, fields + 8 * rank);
}

uint8_t Distance(const std::string& boardFigures, const std::string& placement, bool bWithTransforms)
{
    auto board = MakeBoard(boardFigures);
    return board->GetPositionDistance(placement.c_str(), bWithTransforms);
}

} // namespace

TEST(PositionDistance, PlainChanges)
{
    const std::string base = "Ke1 Ra2 ke8";
    struct TCase {
        const char* m_sOther;
        uint8_t m_cDistance;
    };
    // A figure that leaves one field and appears on another counts once, so Ra2 to a1 is 1. In the
    // last case the rook vanishes from a2 and a bishop appears on a1; the two cannot be paired as
    // one move, which makes 2.
    const TCase cases[] = {
        {"Ke1 Ra2 ke8", 0},
        {"Ke1 Ra1 ke8", 1},     // two fields differ, one figure moved
        {"Ke1 Qa2 ke8", 1},     // a figure replaced
        {"Ke1 ke8", 1},         // a figure removed
        {"Ke1 Ra2 ke8 rh8", 1}, // a figure added
        {"Ke1 Ra3 kd8", 2},
        {"Ke1 Ba1 ke8", 2},     // another figure on another field is no move
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.m_sOther);
        EXPECT_EQ(Distance(base, PlacementOf(c.m_sOther), false), c.m_cDistance);
        // Allowing transforms may lower the distance but must not raise it above the plain one.
        EXPECT_LE(Distance(base, PlacementOf(c.m_sOther), true), c.m_cDistance);
    }
    EXPECT_EQ(Distance(base, PlacementOf(base), true), 0);
}

TEST(PositionDistance, MirrorAndShifts)
{
    const std::string base = "Ke1 Ra1 ke8";
    // Mirrored, d1, h1 and d8 become e1, a1 and e8, exactly the base, so the remaining 1 is the
    // price of mirroring. Without transforms three figures have moved, which gives 3.
    EXPECT_EQ(Distance(base, PlacementOf("Kd1 Rh1 kd8"), true), 1);
    EXPECT_EQ(Distance(base, PlacementOf("Kd1 Rh1 kd8"), false), 3);
    // Moved one file right, nothing on file h: nothing is lost.
    EXPECT_EQ(Distance(base, PlacementOf("Kf1 Rb1 kf8"), true), 0);
    // Two files to the right still cost nothing, so shifts may be repeated.
    EXPECT_EQ(Distance(base, PlacementOf("Kg1 Rc1 kg8"), true), 0);
    // One file to the left matches both kings, but the rook on a1 falls off and the pawn on h4 is
    // extra: 1 + 1 = 2.
    EXPECT_EQ(Distance(base, PlacementOf("Kd1 kd8 Ph4"), true), 2);
    EXPECT_EQ(Distance(base, PlacementOf("Ke2 Ra2 ke7"), true), 1); // up one rank, e8 left empty
    // A figure on file h is pushed off the board by the shift that matches the rest.
    EXPECT_EQ(Distance("Ke1 Ra1 ke8 Nh3", PlacementOf("Kf1 Rb1 kf8"), true), 1);
    EXPECT_EQ(Distance("Ke1 Ra1 ke8", PlacementOf("Kf1 Rb1 kf8 Nh3"), true), 1);
}

TEST(PositionDistance, ShiftExamples)
{
    // Starts at 9 so that the first check for 0 shows that the function sets the count itself.
    uint8_t lost = 9;
    EXPECT_EQ(ShiftPlacementRight("p7", lost), "1p6");
    EXPECT_EQ(lost, 0);
    // The pawn on the last file falls off, and the empty field entering on the left joins the run
    // of seven to make 8.
    EXPECT_EQ(ShiftPlacementRight("7p", lost), "8");
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(ShiftPlacementRight("8", lost), "8");
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(ShiftPlacementLeft("7p", lost), "6p1");
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(ShiftPlacementLeft("p7", lost), "8");
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(ShiftPlacementLeft("8", lost), "8");
    EXPECT_EQ(lost, 0);
    // Going up drops the first rank of the text with its king and appends an empty one at the end.
    EXPECT_EQ(ShiftPlacementUp("k7/8/8/8/8/8/8/K7", lost), "8/8/8/8/8/8/K7/8");
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(ShiftPlacementDown("k7/8/8/8/8/8/8/K7", lost), "8/k7/8/8/8/8/8/8");
    EXPECT_EQ(lost, 1);
    // A single rank shifted up, or an empty text shifted down, gives an empty text.
    EXPECT_EQ(ShiftPlacementUp("8", lost), "");
    EXPECT_EQ(ShiftPlacementDown("", lost), "");
}

// The shifts of random placements against the fields moved one step by hand.
TEST(PositionDistance, ShiftsMoveEveryFigure)
{
    // The fixed seed gives the same placements on every run, so a failing round can be repeated.
    std::mt19937 random(2024);
    const uint8_t codes[] = {WHITE_KING, WHITE_QUEEN, WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT, WHITE_PAWN,
                             BLACK_KING, BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT, BLACK_PAWN};
    struct TShift {
        const char* m_sName;
        std::string (*m_pShift)(const char*, uint8_t&);
        int m_nFiles, m_nRanks;
    };
    const TShift shifts[] = {{"right", ShiftPlacementRight, 1, 0},
                             {"left", ShiftPlacementLeft, -1, 0},
                             {"up", ShiftPlacementUp, 0, 1},
                             {"down", ShiftPlacementDown, 0, -1}};
    for (int round = 0; round < 2000; ++round) {
        uint8_t fields[64] = {};
        // Density is in eighths: 1 fills about one field in eight, while 8 fills all 64, because
        // random() % 8 is at most 7. On a full board each shift loses eight figures.
        const int density = 1 + round % 8;
        for (uint8_t& field : fields)
            if (static_cast<int>(random() % 8) < density)
                field = codes[random() % 12];
        const std::string placement = PlacementOf(fields);
        for (const TShift& shift : shifts) {
            SCOPED_TRACE(placement + " " + shift.m_sName);
            uint8_t expected[64] = {};
            int expectedLost = 0;
            for (int field = 0; field < 64; ++field) {
                if (!fields[field])
                    continue;
                // A figure on file 7 shifted right gets file 8 and counts as lost; the range is
                // tested before FieldOf is asked for a target.
                const int file = FileOf(field) + shift.m_nFiles, rank = RankOf(field) + shift.m_nRanks;
                if (file < 0 || file > 7 || rank < 0 || rank > 7)
                    ++expectedLost;
                else
                    expected[FieldOf(file, rank)] = fields[field];
            }
            uint8_t lost = 0;
            const std::string shifted = shift.m_pShift(placement.c_str(), lost);
            uint8_t decoded[64];
            Decode(shifted, decoded);
            // Comparing decoded fields rather than texts keeps the check independent of how empty
            // runs are written.
            ASSERT_EQ(std::memcmp(decoded, expected, 64), 0) << shifted;
            ASSERT_EQ(lost, expectedLost);
            // A shift never makes the distance larger than what it lost.
            TChessboard board(false);
            std::memcpy(board.m_cFields, expected, 64);
            // When nothing was lost the distance must be 0, as the shift can be undone completely.
            ASSERT_LE(board.GetPositionDistance(placement.c_str(), true), lost);
        }
    }
}

TEST(PositionDistance, DecodeRank)
{
    uint8_t fields[8];
    // The result is 9 because eight letters and the slash are passed; the next rank can be read
    // from there.
    EXPECT_EQ(DecodeFENRank("rnbqkbnr/8", 0, fields), 9);
    const uint8_t back[8] = {BLACK_ROOK, BLACK_KNIGHT, BLACK_BISHOP, BLACK_QUEEN,
                             BLACK_KING, BLACK_BISHOP, BLACK_KNIGHT, BLACK_ROOK};
    EXPECT_EQ(std::memcmp(fields, back, 8), 0);
    // Here reading starts at 9 and ends at 12, the length of the text, with no slash left to pass.
    EXPECT_EQ(DecodeFENRank("rnbqkbnr/2P5", 9, fields), 12);
    EXPECT_EQ(fields[2], WHITE_PAWN);
    // A rank cut short is read up to the end of the text and no further.
    EXPECT_EQ(DecodeFENRank("3", 0, fields), 1);
    EXPECT_EQ(DecodeFENRank("3", 1, fields), 1);
    // A start index beyond the end comes back unchanged.
    EXPECT_EQ(DecodeFENRank("3", 200, fields), 200);
    // The pawn read into fields[2] earlier is gone: fields the text does not reach are set to
    // empty.
    EXPECT_EQ(std::memcmp(fields, std::string(8, '\0').data(), 8), 0);
}

TEST(PositionDistance, MalformedPlacementsAreSafe)
{
    auto board = MakeBoard("Ke1 Ra1 ke8");
    const std::string texts[] = {"",
                                 "/",
                                 "////////////////",
                                 "9/9/9/9/9/9/9/9/9",
                                 "KKKKKKKKKKKKKKKKKKKKKKKKKKKKK",
                                 "4h3/8/8/8/8/8/8/4H3",
                                 "0/0/0/0/0/0/0/0",
                                 "8/8/8/8/8/8/8/8 w - - 0 1",
                                 std::string(128, 'p'),
                                 std::string(129, 'p'),
                                 std::string(5000, '/')};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        const uint8_t plain = board->GetPositionDistance(text.c_str(), false);
        // No exact distance is expected for these texts, only that transforms do not make it
        // larger.
        EXPECT_LE(board->GetPositionDistance(text.c_str(), true), plain);
    }
    // 255 is the largest value of the return type and lies above any count of changed fields on a
    // board of 64.
    EXPECT_EQ(board->GetPositionDistance(std::string(129, 'p').c_str(), true), 255);
    EXPECT_EQ(board->GetPositionDistance(nullptr, true), 255);
}
