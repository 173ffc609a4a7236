// Links in a problem's description: short codes of outside problem databases ("P1234567",
// "Y123", "YACPDB=123", ...) and web addresses written in it. The description line is split into
// plain pieces and link pieces, each link piece with the address to open; every address built
// here is an http or https address of a fixed database host or the written web address itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TDescriptionPiece {
    std::wstring m_sText; // as written in the description
    std::string m_sLink;  // the address to open; empty for a plain piece
};
using TDescriptionPieces = std::vector<TDescriptionPiece>;

// The base addresses of the outside databases (scheme, host, trailing "/").
extern const char* const YACPDB_BASE_ADDRESS;
extern const char* const PDB_BASE_ADDRESS;
extern const char* const ALBRECHT_BASE_ADDRESS;
extern const char* const MESON_BASE_ADDRESS;
extern const char* const GAMEKNOT_BASE_ADDRESS;
extern const char* const CHESSSTAR_BASE_ADDRESS;

// The earliest acceptable code at or after from in text; npos when there is none.
std::size_t FindNextDescriptionCode(const std::wstring& text, std::size_t from);

struct TDescriptionCode {
    std::string m_sDigits;   // the number as written; empty for a web address
    uint64_t m_nValue = 0;   // its value (0 for a web address)
    std::size_t m_nEnd = 0;  // the position after the code
};
// The code that starts at position in text.
TDescriptionCode ParseDescriptionCode(const std::wstring& text, std::size_t position);

// Appends the pieces of the description up to the end of its last code; false (nothing
// appended) when it holds no code.
bool SplitDescriptionIntoLinks(const std::wstring& description, TDescriptionPieces& pieces);
// The fallback: splits at the first "http://" (else "https://") address; false when none.
bool SplitDescriptionAtWebAddress(const std::wstring& description, TDescriptionPieces& pieces);

// Cuts the pieces to the shortened text (which ends with "..."); false, pieces unchanged, when
// that would lose a link and bAllowLinkLoss is not set.
bool TruncatePiecesToText(TDescriptionPieces& pieces, const std::wstring& text, bool bAllowLinkLoss);
// Every link piece's text becomes its first character and "..."; text gets all pieces joined.
void ShortenLinkPieces(TDescriptionPieces& pieces, std::wstring& text);

// The width of a text in pixels, as the device that draws it measures it.
using TTextWidthMeasure = std::function<int(const std::wstring&)>;
// The text shortened with "..." to fit width pixels (a text of up to 6 characters stays
// whole), with the pieces (when given) cut to match.
void FitDescriptionToWidth(std::wstring& out, const std::wstring& text, const TTextWidthMeasure& measure, int width,
                           TDescriptionPieces* pieces);
