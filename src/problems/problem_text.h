// Problem texts for the clipboard: one problem in the syntax of a problem file, without its
// number and header options, the board always as a FEN placement and no answer clause.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class TChessboard;

// The longest description the export writes, in characters.
constexpr std::size_t PROBLEM_TEXT_DESCRIPTION_LIMIT = 512;

// The text of the board and its problem (board.m_pProblem): "#n", the tags (bWithTags), at the
// start position the variants and sort indications (bWithVariants; cVariantNameMode 1 writes
// the main variant as "Main variant", 0 every variant under its own name), then the brace block
// with the description and the FEN placement. Away from the start position the description
// tells after how many moves the position arose. Line ends inside the description are written
// as blanks, so that the text reads back.
void FormatProblemText(const TChessboard& board, std::wstring& out, bool bWithVariants, uint8_t cVariantNameMode,
                       bool bWithTags);

// The text of a position pliesPlayed plies after the root with pliesLeft plies left (the
// position a worker thread is shown at), fields its 64 field bytes, description the shown
// problem's. Any failure gives an empty text.
void FormatPositionAsProblemText(std::wstring& out, uint16_t pliesPlayed, uint16_t pliesLeft,
                                 const wchar_t* description, const uint8_t fields[64]);

// Reads one problem text (UTF-8) into the board and, when it has one, into its problem (tags,
// variants, sort indications, plies 2n - 1 for "#n", n from 1 to 300, the problem's type kept);
// description gets the description clause (empty without one, as long as its line).
// Throws narrow texts, the wide text "Invalid chessboard definition" (in the user-interface
// language) or ChessException; the board, the problem and description are then as they were.
void ImportProblemText(TChessboard& board, std::wstring& description, const char* text);
