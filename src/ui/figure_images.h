// The figures of the board as pictures: drawn once from the DejaVu chess glyphs, each sized to
// fill its square as a printed diagram's figure does, so that a picture of our own board reads
// back through the board recognition.
#pragma once

#include <wx/bitmap.h>
#include <wx/image.h>

#include <cstdint>

// The chess glyphs of a figure type (the palette draws them): outline (white) and solid (black).
wchar_t OutlineFigureGlyph(uint8_t type);
wchar_t SolidFigureGlyph(uint8_t type);
// The figure (a figure code with its colour) for a square of fieldSize pixels: white where the
// body is, black outline and inner lines, transparent around it.
wxImage MakeFigureImage(uint8_t figure, int fieldSize);
// The same, made once per figure and field size (GUI thread only).
const wxBitmap& FigureBitmap(uint8_t figure, int fieldSize);
