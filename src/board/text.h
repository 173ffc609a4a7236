// Field, figure and move text: the compact forms shared by logs, problem files, the clipboard
// and the user interface, and the choice of a user-visible text by language.
#pragma once

#include "board/figures.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Room a move text needs, terminator included ("0-0-0", "Ng1-f3", "e7-e8Q").
constexpr std::size_t MOVE_TEXT_SIZE = 7;

// "A1".."H8"; a field of 64 or more gives the fallback, or "" when fallback is null.
std::string Field2String(unsigned field, const char* fallback);

// "e4" or "E4" -> 28. Throws the narrow string "Error in String2Field() " + text otherwise.
int String2Field(const char* text);

// A king's step from the e-file to the c- or g-file of its rank: the only king move written
// as castling. Any other king move keeps its fields, so that an answer text naming an
// impossible king move reads back as the same move.
inline bool IsCastlingKingStep(int from, int to)
{
    return from / 8 == to / 8 && from % 8 == 4 && (to % 8 == 2 || to % 8 == 6);
}

// Writes e2-e4, d5:e6, Ng1-f3, e7-e8Q, 0-0, 0-0-0 or "-" (a pass) into a buffer of at least
// MOVE_TEXT_SIZE characters; figure is the moving figure's code.
void Move2String(const TMove& move, char* buffer, uint8_t figure, bool bCapture);

// Reads what Move2String writes (castling for the side given by bWhite). Throws ChessException
// for a malformed text and the narrow string of FigureLetterToType for an unknown promotion
// letter; move is left unchanged when it throws.
void String2Move(TMove& move, const char* text, bool bWhite);

// K Q R B N P, and the Polish H W G S, either case -> figure type. Throws the narrow string
// "Unknown figure letter: " + letter for anything else.
uint8_t FigureLetterToType(char letter);

// The letter written for a figure type in move text: K, B, R, Q, N, and E for anything else
// (a pawn has none). As a promotion letter a pawn type is a blank.
char TypeLetter(uint8_t type);
char PromotionLetter(uint8_t type);
inline bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The suffix naming the mate kind of a final position: "", " model mate" or " ideal mate".
std::wstring GetModelMateSuffix(int kind);

// One of the three texts by the user-interface language (0 Polish, 2 Ukrainian, else English).
const wchar_t* SelectTextByLanguage(const wchar_t* polish, const wchar_t* english, const wchar_t* ukrainian);
// The caption of the boxes that report an error met while working: "An error occurred".
const wchar_t* ErrorOccurredCaption();
