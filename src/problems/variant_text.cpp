/*
 * Writes a variant as a text line and reads such lines back. ParseVariantLine splits off the name,
 * then calls ReadVariantMoveToken again and again with one cursor until no token is left,
 * converting each move as it comes. FormatVariantLine can also leave out moves shared with other
 * variants and, given a board, replay the moves to add mate, check and stalemate signs. The reader
 * recognises comments in square brackets, the form written without move numbers.
 */
#include "problems/variant_text.h"

#include "board/chess_exception.h"
#include "board/chessboard.h"
#include "board/play_moves.h"
#include "board/text.h"
#include "board/text_utils.h"
#include "platform/program_options.h"
#include "platform/relaxed.h"

#include <utility>
#include <vector>

namespace {

// Decides where a move token may begin; digits belong here because castling is written "0-0".
bool IsAsciiLetterOrDigit(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9'); }

// Ends a move token; tabs and line ends count as blanks.
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// Accepts the main variant's name in languages 0, 1 and 2, so a line written under another
// interface language is still recognised.
bool IsMainVariantName(const std::wstring& name)
{
    for (int language : {0, 1, 2})
        if (name == GetMainVariantName(language))
            return true;
    return false;
}

} // namespace

void TVariant::FormatVariantLine(std::wstring& out, bool bComments, uint8_t cVariantNameMode, bool bNumbers,
                                 const TVariant* pCompare, const TVariant* pCompare2, TChessboard* pBoard, bool bShort) const
{
    out.clear();
    // Bit 0x80 leaves the name out. Otherwise any nonzero mode writes a main variant under its
    // language 1 name, and mode 0 writes the name as stored.
    if (!(cVariantNameMode & 0x80)) {
        const bool bEnglishMain = cVariantNameMode != 0 && IsMainVariantName(m_sName);
        out += L"{" + (bEnglishMain ? GetMainVariantName(1) : m_sName) + L"}";
    }

    // A variant given alone as the second compare variant is compared with just that one.
    bool bCompare = pCompare || pCompare2;
    bool bFirstAfterCompare = false;
    auto sameMove = [](const TVariant* other, std::size_t i, const TMove& move) {
        return other && i < other->m_vMoves.size() && AreMovesEqual(other->m_vMoves[i].m_Move, move);
    };

    TChessboard* position = pBoard;
    for (std::size_t i = 0; i < m_vMoves.size(); ++i) {
        const TVariantMove& move = m_vMoves[i];
        const bool bWhiteMove = i % 2 == 0;
        uint8_t mate = 0, check = 0;
        bool bStalemate = false;
        // Moves are played even when the comparison below skips them, since later signs depend on
        // the position. Once MakeMove yields null, position stays null and the remaining moves get
        // their stored text without signs.
        if (position) {
            position = MakeMove(*position, move.m_sText.c_str(), nullptr);
            if (position) {
                mate = position->IsCheckmate(true);
                if (!mate)
                    check = position->GetCheckState();
                if (!mate && !check && bWhiteMove)
                    bStalemate = position->IsBlackStalemated();
            }
        }

        if (bCompare) {
            // Either compare variant may match, tested anew at each index. After the first move
            // that matches neither, bCompare is off and the rest is written in full, even where it
            // agrees again.
            if (sameMove(pCompare, i, move.m_Move) || sameMove(pCompare2, i, move.m_Move))
                continue;
            bCompare = false;
            bFirstAfterCompare = true;
        }

        if (!out.empty())
            out += L' ';
        if (bNumbers) {
            const std::wstring number = std::to_wstring(i / 2 + 1);
            if (bWhiteMove)
                out += number + L".";
            else if (bFirstAfterCompare || (i > 0 && !m_vMoves[i - 1].m_sComment.empty()))
                out += number + L". ...";
        }
        bFirstAfterCompare = false;

        if (bShort && position) {
            char text[16];
            position->FormatLastMoveShort(text);
            out += NarrowToWide(text);
        } else {
            out += NarrowToWide(move.m_sText);
        }
        // One sign at most, the strongest first: mate, double check, check, stalemate.
        if (mate)
            out += L"x" + GetModelMateSuffix(mate);
        else if (check == 2)
            out += L"++";
        else if (check == 1)
            out += L"+";
        else if (bStalemate)
            out += L"=";
        if (bComments && !move.m_sComment.empty())
            out += (bNumbers ? L"(" : L"[") + move.m_sComment + (bNumbers ? L")" : L"]");
    }
}

// Needs zero-terminated text. On false the cursor rests on the line feed or the terminator, so
// another call returns false again. From "Rd2-d3[good] Kg8-h8" the first call takes "Rd2-d3" and
// "good" and leaves the cursor at the blank.
bool ReadVariantMoveToken(const wchar_t*& cursor, std::wstring& token, std::wstring& comment)
{
    token.clear();
    comment.clear();
    const wchar_t* p = cursor;
    while (*p && !IsAsciiLetterOrDigit(*p)) {
        if (*p == L'\n') {
            cursor = p;
            return false;
        }
        ++p;
    }
    if (!*p) {
        cursor = p;
        return false;
    }
    const wchar_t* start = p;
    while (*p && !IsBlank(*p) && *p != L'[')
        ++p;
    token.assign(start, p);
    if (*p != L'[') {
        cursor = p;
        return true;
    }
    const wchar_t* commentStart = ++p;
    // A comment runs to the closing bracket, across blanks and line feeds.
    while (*p && *p != L']')
        ++p;
    comment.assign(commentStart, p);
    // An unclosed comment takes the rest of the text; the cursor then stays on the terminator
    // instead of stepping past it.
    cursor = *p ? p + 1 : p;
    return true;
}

void ParseVariantLine(TVariant& out, const std::wstring& line, bool bLocalizeMainVariantName)
{
    std::wstring name;
    std::size_t movesStart = 0;
    const std::size_t open = line.find(L'{'), close = line.find(L'}');
    // Without both braces the name stays empty and the whole line is read as moves.
    if (open != std::wstring::npos && close != std::wstring::npos) {
        if (close < open)
            throw ChessException("Variant line: \"}\" comes before \"{\".");
        name = line.substr(open + 1, close - open - 1);
        movesStart = close + 1;
    }
    if (bLocalizeMainVariantName && IsMainVariantName(name))
        name = GetMainVariantName(RelaxedLoad(g_ProgramOptions.LanguageId));

    // Name and moves are gathered in locals and handed to out at the end, so an exception on the
    // way leaves out untouched.
    std::vector<TVariantMove> moves;
    const wchar_t* cursor = line.c_str() + movesStart;
    std::wstring token, comment;
    while (ReadVariantMoveToken(cursor, token, comment)) {
        TVariantMove move;
        move.m_sText = WideToNarrow(token);
        // Variants begin with White's move: it decides whose castling "0-0" is.
        String2Move(move.m_Move, move.m_sText.c_str(), moves.size() % 2 == 0);
        // The string can be moved from because ReadVariantMoveToken clears it at the start of the
        // next call.
        move.m_sComment = std::move(comment);
        moves.push_back(std::move(move));
    }
    out.m_sName = std::move(name);
    out.m_vMoves = std::move(moves);
}
