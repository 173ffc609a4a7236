// Variants: named lines of moves with comments, stored with a problem.
#pragma once

#include "board/figures.h"

class TChessboard;

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct TVariantMove {
    TMove m_Move{};
    std::string m_sText;     // the move exactly as written in the variant line
    std::wstring m_sComment; // the bracketed comment after the move; empty when none

    // Same from, to and promotion type, and the same comment; the texts are not compared.
    bool IsEqual(const TVariantMove& other) const;
};

class TVariant {
public:
    std::wstring m_sName; // also its key in the problem's variant map
    std::vector<TVariantMove> m_vMoves;

    std::vector<TVariantMove>& GetMoves() { return m_vMoves; }
    const std::vector<TVariantMove>& GetMoves() const { return m_vMoves; }

    bool IsEqual(const TVariant& other) const;
    // Compares what the user typed: the move texts and comments, and the names when asked.
    bool IsSameText(const TVariant& other, bool bCompareNames) const;
    // The comment of the move that led to a shown board: pass its plies at root and its
    // plies left + 1. Empty when the index falls outside the variant.
    void GetCommentForPly(int16_t pliesAtRoot, int16_t pliesLeftPlusOne, std::wstring& comment) const;
    // Mirrors files a<->h; a castling move cannot be mirrored, so the variant is cut before
    // it and the result is false.
    bool MirrorLeftRight();

    // One line of text (cleared first): "{name}" unless bit 7 of cVariantNameMode is set (other
    // non-zero modes write the Polish and Ukrainian main-variant names as "Main variant"), then
    // the moves with comments ("[...]", or "(...)" with move numbers). With pBoard the moves are
    // played from it for check, mate and stalemate marks and, with bShort, short notation. With
    // pCompare and/or pCompare2 the moves shared with them at the start are left out.
    void FormatVariantLine(std::wstring& out, bool bComments, uint8_t cVariantNameMode, bool bNumbers,
                           const TVariant* pCompare, const TVariant* pCompare2, TChessboard* pBoard, bool bShort) const;
    // White's moves of the variant played from the board as sort indications: "1.Qd1-d8+; 2.Re1-e8"
    // (up to the first move that cannot be made or the end of the board's plies).
    std::string ToSortIndicationText(TChessboard& board) const;
};

using TVariantMap = std::map<std::wstring, TVariant>;

// The same names holding equal variants (TVariant::IsEqual).
bool AreVariantsEqual(const TVariantMap& a, const TVariantMap& b);

// The main variant's name in a user-interface language (any unknown language: English).
const std::wstring& GetMainVariantName(int languageId);

// True when no variant had to be cut.
bool MirrorVariants(TVariantMap& variants);

// Stores the main variant, found under any language's name, under the name of languageId.
void RenameMainVariantForLanguage(TVariantMap& variants, int languageId);
