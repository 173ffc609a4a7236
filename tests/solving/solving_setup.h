// Problems for the solving tests: a problem record whose start board comes from a FEN
// placement, and the rows of the search tests' mate table.
#pragma once

#include "board/chessboard.h"
#include "problems/chess_problem.h"

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// Turns FEN texts and mate-table rows into problems and move keys for the solving tests.
// MakeMateProblem walks the placement and passes each piece letter to CodeOfFenLetter, which ORs a
// colour, white for upper case, with a piece type and takes a letter other than k, q, r, b or n as
// a pawn. ReadMateTable yields FEN, move count and expected key, and UciOf writes a move in the
// same form as that key.
inline uint8_t CodeOfFenLetter(char ch)
{
    const bool bWhite = ch >= 'A' && ch <= 'Z';
    const char lower = static_cast<char>(bWhite ? ch - 'A' + 'a' : ch);
    uint8_t type = 0;
    switch (lower) {
    case 'k': type = FIGURE_KING; break;
    case 'q': type = FIGURE_QUEEN; break;
    case 'r': type = FIGURE_ROOK; break;
    case 'b': type = FIGURE_BISHOP; break;
    case 'n': type = FIGURE_KNIGHT; break;
    default: type = FIGURE_PAWN; break;
    }
    return static_cast<uint8_t>((bWhite ? FIGURE_WHITE : FIGURE_BLACK) | type);
}

// A mate-in-n problem; the FEN's en-passant field becomes Black's last move.
inline std::unique_ptr<TChessProblem> MakeMateProblem(const std::string& fen, int moves, uint32_t number = 1)
{
    auto problem = std::make_unique<TChessProblem>();
    problem->m_nNumber = number;
    problem->SetMateMoves(moves);
    TChessboard& board = *problem->m_pStartChessboard;
    std::istringstream in(fen);
    std::string placement, side, castling, ep;
    in >> placement >> side >> castling >> ep;
    // The loop below writes occupied fields only, so the board has to be emptied first.
    std::memset(board.m_cFields, 0, sizeof(board.m_cFields));
    // FEN begins with the eighth rank, so rank counts down from 7. In "k7/8" the k lands on file
    // 0, then the digit moves file on to 8.
    int rank = 7, file = 0;
    for (char ch : placement) {
        if (ch == '/') {
            --rank;
            file = 0;
        } else if (ch >= '1' && ch <= '8') {
            file += ch - '0';
        } else if (file < 8 && rank >= 0) {
            board.m_cFields[FieldOf(file++, rank)] = CodeOfFenLetter(ch);
        }
    }
    board.m_LastMove = TMove{0, 0, 0, 0};
    // An en-passant field of e6 gives file 4, hence the double step e7-e5; a lone "-" has one
    // character and keeps the empty move.
    if (ep.size() == 2)
        board.m_LastMove = TMove{FieldOf(ep[0] - 'a', 6), FieldOf(ep[0] - 'a', 4), 0, 0};
    board.m_nSpecialHeuristics = 0;
    board.m_nHeuristicParams = 0;
    board.m_cCaptures = 0;
    board.m_shState = 0;
    return problem;
}

struct TMateRow {
    bool m_bMate;
    int m_nMoves;
    std::string m_sFen;
    std::string m_sKey; // "d3a6", empty for no mate
};

inline std::vector<TMateRow> ReadMateTable()
{
    std::vector<TMateRow> rows;
    std::ifstream in(std::string(VELMORA_SOURCE_DIR) + "/tests/search/fixtures/mate_table.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> parts;
        // Cuts a trailing remark; without one, find returns npos and substr keeps the whole line.
        std::istringstream fields(line.substr(0, line.find("  #")));
        std::string part;
        while (std::getline(fields, part, '|'))
            parts.push_back(part);
        rows.push_back({parts[0] == "mate", std::stoi(parts[1]), parts[2], parts.size() > 3 ? parts[3] : ""});
    }
    return rows;
}

// "d3a6" of a move, promotion letter in lower case.
inline std::string UciOf(const TMove& move)
{
    std::string text{char('a' + FileOf(move.m_cFrom)), char('1' + RankOf(move.m_cFrom)), char('a' + FileOf(move.m_cTo)),
                     char('1' + RankOf(move.m_cTo))};
    // The mask drops the colour, so a queen of either side adds q.
    switch (move.m_cPromotion & FIGURE_TYPE_MASK) {
    case FIGURE_QUEEN: text += 'q'; break;
    case FIGURE_ROOK: text += 'r'; break;
    case FIGURE_BISHOP: text += 'b'; break;
    case FIGURE_KNIGHT: text += 'n'; break;
    default: break;
    }
    return text;
}
