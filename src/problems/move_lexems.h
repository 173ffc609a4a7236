// The moves of a problem file's MOVES clause, read token by token with the problem-file lexer.
// Long notation: [figure] from '-' or ':' to [promotion] (Ng1-f3, e5:d6, e7-e8Q); castling "0-0"
// and "0-0-0".
#pragma once

#include "board/figures.h"

// The next move of a MOVES clause at the problem-file lexer's cursor, for White (bWhite) or
// Black. False, with the cursor put back, when the next token is no move. Throws narrow texts
// ("Hyphen expected.", "Incorrect castling symbol: ", "Invalid 'from' position: ",
// "Invalid lexem encountered: ", "Invalid 'to' position: " + the token; a field's token is
// upper-cased first) and passes on the lexer's "Unexpected end of file." and
// FigureLetterToType's error. Legality is the caller's.
bool ParseMoveLexems(const char*& cursor, TMove& out, bool bWhite);
