// The moves of a problem file's MOVES clause, read token by token with the problem-file lexer.
#include "problems/move_lexems.h"
#include "board/text.h"
#include "problems/problem_lexer.h"
#include "problems/token_text.h"

#include <string>

namespace {

std::string NextMoveToken(const char*& cursor) { return NextTokenTrimmed(cursor, true, false); }

// "E2" (upper-cased) as a field; -1 when the two characters name none.
int FieldOfToken(const std::string& token, std::size_t start)
{
    const int f = token[start] - 'A';
    const int r = token[start + 1] - '1';
    if (f < 0 || f > 7 || r < 0 || r > 7)
        return -1;
    return f + 8 * r;
}

} // namespace

bool ParseMoveLexems(const char*& cursor, TMove& out, bool bWhite)
{
    const char* start = cursor;
    std::string token = NextMoveToken(cursor);
    if (token != "0" && token.size() != 2 && token.size() != 3) {
        cursor = start;
        return false;
    }

    const int homeRank = bWhite ? 0 : 7;
    if (token == "0") {
        if (NextMoveToken(cursor) != "-")
            throw std::string("Hyphen expected.");
        token = NextMoveToken(cursor);
        if (token != "0")
            throw std::string("Incorrect castling symbol: ") + token;
        TMove move{FieldOf(4, homeRank), FieldOf(6, homeRank), 0, 0};
        const char* beforeLast = cursor;
        if (NextMoveToken(cursor) == "-") {
            token = NextMoveToken(cursor);
            if (token != "0")
                throw std::string("Incorrect castling symbol: ") + token;
            move.m_cTo = FieldOf(2, homeRank);
        } else {
            cursor = beforeLast;
        }
        out = move;
        return true;
    }

    // A three-character from field starts with a figure letter, which is not judged. Both
    // fields are read, and named in the errors, upper-cased.
    token = Upper(token);
    const int from = FieldOfToken(token, token.size() - 2);
    if (from < 0)
        throw std::string("Invalid 'from' position: ") + token;
    token = NextMoveToken(cursor);
    if (token != "-" && token != ":")
        throw std::string("Invalid lexem encountered: ") + token;
    token = NextMoveToken(cursor);
    if (token.size() != 2 && token.size() != 3)
        throw std::string("Invalid 'to' position: ") + token;
    token = Upper(token);
    const int to = FieldOfToken(token, 0);
    if (to < 0)
        throw std::string("Invalid 'to' position: ") + token;
    TMove move{static_cast<uint8_t>(from), static_cast<uint8_t>(to), 0, 0};
    if (token.size() == 3)
        move.m_cPromotion = FigureLetterToType(token[2]);
    out = move;
    return true;
}
