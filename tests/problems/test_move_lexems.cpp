/*
 * Feeds move texts to ParseMoveLexems and compares what comes back as plain strings. ReadMoves
 * calls the parser in a loop on one shared cursor, which the parser advances past each move, and
 * turns either the moves or the thrown message into a single text. The checks then cover castling,
 * captures, promotions, the place where reading stops and the wording of each error.
 */
#include "board/text.h"
#include "common/board_setup.h"
#include "problems/move_lexems.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The moves of a MOVES text read one after another (White first) as "e2-e4" texts, up to the
// first token that is no move; or the error thrown.
std::string ReadMoves(const char* text, std::string* rest = nullptr)
{
    const char* cursor = text;
    std::string result;
    try {
        TMove move{};
        // The side must alternate because castling names no fields: 0-0 as the first move gives
        // E1-G1, as the second E8-G8.
        for (bool bWhite = true; ParseMoveLexems(cursor, move, bWhite); bWhite = !bWhite) {
            if (!result.empty())
                result += ' ';
            result += Field2String(move.m_cFrom, "?") + "-" + Field2String(move.m_cTo, "?");
            if (move.m_cPromotion)
                result += std::to_string(move.m_cPromotion);
        }
    } catch (const std::string& e) {
        // An error drops the moves already read and leaves the caller's rest unchanged.
        return "error: " + e;
    }
    if (rest)
        *rest = cursor;
    return result;
}

} // namespace

TEST(MoveLexems, MovesOfAMovesClause)
{
    std::string rest;
    EXPECT_EQ(ReadMoves("0-0 e2-e4 }", &rest), "E1-G1 E2-E4");
    EXPECT_EQ(rest, " }");
    EXPECT_EQ(ReadMoves("e2-e4 0-0-0 }"), "E2-E4 E8-C8");
    EXPECT_EQ(ReadMoves("e2-e4 0-0 Ng1-f3 }"), "E2-E4 E8-G8 G1-F3");
    EXPECT_EQ(ReadMoves("O-O e2-e4", &rest), "");
    EXPECT_EQ(rest, "O-O e2-e4") << "the cursor is put back";
    EXPECT_EQ(ReadMoves("Qd1-h5 }"), "D1-H5") << "the figure letter is not judged";
    EXPECT_EQ(ReadMoves("Xd1-h5 }"), "D1-H5");
    EXPECT_EQ(ReadMoves("e7-e8q }"), "E7-E8" + std::to_string(FIGURE_QUEEN));
    // A colon joins two fields as a hyphen does, the comment between moves is skipped, and a
    // promotion letter may be upper or lower case.
    EXPECT_EQ(ReadMoves("e5:d6 /* taken */ a7-a8N }"), "E5-D6 A7-A8" + std::to_string(FIGURE_KNIGHT));
    EXPECT_EQ(ReadMoves(" } e2-e4"), "");

    const struct {
        const char* text;
        const char* error;
    } errors[] = {
        {"0 0 }", "Hyphen expected."},
        {"0-1 }", "Incorrect castling symbol: 1"},
        {"0-0-1 }", "Incorrect castling symbol: 1"},
        {"0-0", "Unexpected end of file."},
        {"z2-e4 }", "Invalid 'from' position: Z2"},
        {"e9-e4 }", "Invalid 'from' position: E9"},
        {"e2+e4 }", "Invalid lexem encountered: +"},
        {"e2-e9 }", "Invalid 'to' position: E9"},
        {"e2-e4qq }", "Invalid 'to' position: e4qq"}, // the length is judged as typed
        {"Nb1-i3 }", "Invalid 'to' position: I3"},
        {"e2-- }", "Invalid 'to' position: -"},
        {"e7-e8x }", "Unknown figure letter: X"},
        {"e2-", "Unexpected end of file."},
        {"e2", "Unexpected end of file."},
    };
    for (const auto& c : errors)
        EXPECT_EQ(ReadMoves(c.text), std::string("error: ") + c.error) << c.text;
}
