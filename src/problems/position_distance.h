// Position distance for the search of similar problems: FEN placements decoded rank by rank and
// moved by one file or rank (TChessboard::GetPositionDistance compares them with a board).
#pragma once

#include <cstdint>
#include <string>

// Decodes the rank that starts at index into eight figure codes (empty fields 0) and returns
// the index of the next rank, behind its "/". Letters other than KQRBNP in either case take one
// empty field; the text is never read past its end, and a rank cut short stays empty.
uint8_t DecodeFENRank(const char* placement, uint8_t index, uint8_t fields[8]);

// The placement moved by one rank up or down or one file right (towards h) or left; lost gets
// the number of figures that leave the board. Up and down give "" for a text without "/".
std::string ShiftPlacementUp(const char* placement, uint8_t& lost);
std::string ShiftPlacementDown(const char* placement, uint8_t& lost);
std::string ShiftPlacementRight(const char* placement, uint8_t& lost);
std::string ShiftPlacementLeft(const char* placement, uint8_t& lost);
