// Problems as outside problem databases show them (authors, source and year, award, the
// database's id, "#n" and the position): a few lines matched against simple patterns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class TChessboard;

struct TProblemDatabaseInfo {
    bool m_bRecognised = false; // something was found in the text
    std::string m_sFEN;         // the FEN line, as written
    std::wstring m_sAuthors;    // author names, joined by ", "
    int32_t m_nYear = 0;        // 0 when none
    int32_t m_nAward = 0;       // 1, 2 or 3 for a first, second or third prize or place; 0 when none
    std::wstring m_sIds;        // database ids ("P..." Pdb, "Y..." Yacpdb, "M..." Meson, "A..." Albrecht), joined by ", "
    int32_t m_nMoves = 0;       // the n of "#n" as written (any but 0), 0 when none
};

// Never fails; m_bRecognised false tells that nothing was found.
TProblemDatabaseInfo ParseProblemDatabaseText(const std::wstring& text);
// Puts the stipulation, the description (authors, year, ids), the award tag and the position
// into the board and its problem (board.m_pProblem). A stipulation outside 1 to
// MAX_STIPULATION_MOVES moves is not put in: the caller refuses it.
void ApplyProblemDatabaseInfo(TChessboard& board, const TProblemDatabaseInfo& info);

// "Albrecht: x" gives "Ax", "PDB: x" gives "x", "Meson: x" gives "Mx"; true when id is not empty.
bool ParseDatabaseSourceLabel(const std::wstring& line, std::wstring& id);
// The id a first line names: its last word as a Pdb ("P" and digits) or Yacpdb (digits) id, or
// a Meson id before a FEN in parentheses; empty for none.
std::wstring ExtractDatabaseId(const std::wstring& line);
// A "(" before the first ")" and a valid FEN from behind the "(" to the end of the line.
bool HasFENInParentheses(const std::wstring& line);
// The word after the first ":" (from the start without one), blanks skipped; only a blank ends it.
std::wstring GetWordAfterColon(const std::wstring& line);
// The index of the delimiter (blank, tab, "|", "(" or "/") of the first possible year at or
// after start; -1 when there is none.
std::ptrdiff_t FindYearCandidate(const std::wstring& line, std::size_t start);
// The line begins with a FEN placement: seven "/", one "K", one "k" and 64 fields.
bool IsFENPlacementText(const std::wstring& line);
