// Variant lines as the problem files and the problem texts store them:
// {name} move[comment] move ... (the writer is TVariant::FormatVariantLine).
#pragma once

#include "problems/variant.h"

#include <string>

// Replaces out's name and moves by those of the line. The moves are only converted
// (String2Move, White first), not tested against a position. With bLocalizeMainVariantName a
// main-variant name of any language becomes that of the user-interface language. Throws what
// String2Move throws, and ChessException for a "}" before the first "{"; out is then unchanged.
void ParseVariantLine(TVariant& out, const std::wstring& line, bool bLocalizeMainVariantName);

// The next move token and the comment bracketed directly after it; false when the line has
// none before its end or a line feed.
bool ReadVariantMoveToken(const wchar_t*& cursor, std::wstring& token, std::wstring& comment);
