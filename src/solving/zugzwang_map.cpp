// The two move lists of the heuristics dialog: the sea snake's "only after" moves and the
// zugzwang positions to return to, each move read on the dialog's position by itself.
#include "solving/heuristics_selection.h"

#include "board/analysis_context.h"
#include "board/chess_exception.h"
#include "board/interface_moves.h"
#include "board/special_heuristic_bits.h"
#include "board/text.h"
#include "board/text_utils.h"
#include "problems/chess_problem.h"
#include "search/node/quicker_mate.h"

#include <set>

namespace {

// Upper bound on the text read from either list of the dialog.
constexpr std::size_t MOVE_LIST_CHARS = 1024;

// The blank-separated words of a text (only the blank separates).
std::vector<std::string> BlankSeparatedWords(const std::string& text)
{
    // A word is kept only when it has characters, so runs of blanks and blanks at either end give
    // no empty words: " Qa1  Rb2 " yields two words, and a text of blanks alone yields none.
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ')
            ++i;
        if (i > start)
            words.push_back(text.substr(start, i - start));
    }
    return words;
}

// The two overloads let one formatting template walk a set of moves and a map keyed by moves
// alike.
const TMove& KeyOf(const TMove& move) { return move; }
template <class TValue>
const TMove& KeyOf(const std::pair<const TMove, TValue>& item) { return item.first; }

} // namespace

std::string FormatMoveForBoard(const TMove& move, const TChessboard& board)
{
    char buffer[MOVE_TEXT_SIZE];
    Move2String(move, buffer, board.m_cFields[move.m_cFrom & 63], board.m_cFields[move.m_cTo & 63] != 0);
    return buffer;
}

// Moves come out in the container's order with one blank between them and none at the ends.
// BuildZugzwangMoveMap relies on this exact form when it compares the dialog's text with the map
// it already has.
template <class TContainer>
std::string FormatMovesForDialog(const TContainer& moves, const TChessboard& board)
{
    std::string text;
    for (const auto& item : moves) {
        if (!text.empty())
            text += ' ';
        text += FormatMoveForBoard(KeyOf(item), board);
    }
    return text;
}
// The template's body is in this source file, so these instantiations are what other sources link
// against; a further container type needs its own line here.
template std::string FormatMovesForDialog(const TMoveMap&, const TChessboard&);
template std::string FormatMovesForDialog(const std::set<TMove, MoveIdentityLess>&, const TChessboard&);

// Returns 0xFFFF for an empty list, 0xFFFE after an unreadable or illegal word, and otherwise the
// size of moves, which counts what the caller had in it before. After 0xFFFE the words read before
// the bad one are still in moves.
uint16_t ReadOnlyAfterMoves(THeuristicsDialogControls& dialog, const TChessboard* board, std::vector<TMove>& moves)
{
    const std::string text = TrimSpaces(dialog.GetText(IDH_SEA_SNAKE_ONLY_AFTER, MOVE_LIST_CHARS));
    if (text.empty())
        return 0xFFFF;
    // Reading goes through the board's own stack slots: a copy keeps the caller's board const.
    TChessboard& reader = const_cast<TChessboard&>(*board);
    try {
        for (const std::string& word : BlankSeparatedWords(text)) {
            TMove move{};
            reader.String2LegalMove(move, word.c_str(), 0);
            if (!board->IsMoveLegal(move))
                throw ChessException("Illegal move");
            moves.push_back(move);
        }
    } catch (...) {
        // The label is the one the dialog shows; the Polish frame quotes it on both sides.
        dialog.Inform(SelectTextByLanguage(L"Nieprawidłowy ruch: \n\"Sea snake: Only after\"",
                                           L"Invalid move: \nSea snake: Only after\"",
                                           L"Неправильний хід: \nSea snake: Only after\""));
        return 0xFFFE;
    }
    return static_cast<uint16_t>(moves.size());
}

// On success the problem's map holds just the listed moves, and an empty text leaves it empty. On
// a bad word the map is emptied, the user is told and the result is false, so a half-read list
// never stays behind.
bool BuildZugzwangMoveMap(THeuristicsDialogControls& dialog, TChessboard* board)
{
    TChessProblem* problem = board->m_pProblem;
    if (!problem->Solving().m_pMoveMap)
        problem->Solving().m_pMoveMap = std::make_unique<TMoveMap>();
    TMoveMap& map = *problem->Solving().m_pMoveMap;
    const std::string text = dialog.GetText(IDH_ZUGZWANG_MOVES, MOVE_LIST_CHARS);
    // Confirming an unchanged list spares the searches of the escape pawns.
    if (!text.empty() && text == FormatMovesForDialog(map, *board))
        return true;
    map.clear();
    try {
        for (const std::string& word : BlankSeparatedWords(text)) {
            TMove move{};
            board->String2LegalMove(move, word.c_str(), 0);
            // The move is played on a copy, so every word starts from the same position. Running
            // out of stack slots is reported like an illegal move.
            TChessboard* copy = CopyToStackSlot(*board);
            if (!copy || !copy->MakeWhiteMove(move))
                throw ChessException("Illegal move");
            TMoveMapEntry entry;
            // Stored before ListEscapePawns runs, because that call overwrites the heuristic
            // fields of the copy.
            entry.m_Position = *copy;
            entry.m_Position.m_pPrevious = nullptr; // the map outlives the pass's line
            copy->ListEscapePawns(entry.m_Fields);
            map[move] = entry;
        }
    } catch (...) {
        map.clear();
        dialog.Inform(SelectTextByLanguage(L"Nieprawidłowy ruch dla SH_ZUGZWANG", L"Invalid move for SH_ZUGZWANG",
                                           L"Неправильний хід для SH_ZUGZWANG"));
        return false;
    }
    return true;
}

// Collects the fields of the black pawns that have at least one move after which
// LookForQuickerMate<11> finds nothing. It overwrites this board's special heuristics and
// heuristic parameters, so it is called on a scratch copy, with Black to move.
TSmallFieldSet& TChessboard::ListEscapePawns(TSmallFieldSet& list)
{
    m_nSpecialHeuristics = 0;
    const int kingField = BlackKingField();
    const uint8_t king = m_cFields[kingField];
    // The king is off the board only for the count, so he does not screen the fields behind him
    // from a line piece; he must be back before any move is generated.
    m_cFields[kingField] = 0;
    const uint8_t flights = CountBlackKingFlightFields();
    m_cFields[kingField] = king;
    const int whiteFigures = m_cFigureCounts[COUNT_WHITE_QUEENS] + m_cFigureCounts[COUNT_WHITE_ROOKS] +
                             m_cFigureCounts[COUNT_WHITE_BISHOPS] + m_cFigureCounts[COUNT_WHITE_KNIGHTS];
    // White's king and pawns do not count here: one flight field against a queen and a knight sets
    // the heuristic, one flight field against a lone rook does not.
    if (flights <= 1 && whiteFigures >= 2)
        m_nSpecialHeuristics = SH_ASSERTBLACKKINGSURROUNDED;
    // Computed after the special heuristics are set and before the loop, so the copies made below
    // start from both values.
    m_nHeuristicParams = ComputeHeuristicParams();
    list.Clear();
    for (uint8_t field = 0; field < 64; ++field) {
        if (m_cFields[field] != (FIGURE_BLACK | FIGURE_PAWN))
            continue;
        TMove moves[MAX_MOVES];
        const uint8_t count = GenerateBlackFigureMoves(field, moves);
        for (uint8_t i = 0; i < count; ++i) {
            TChessboard* copy = CopyToStackSlot(*this);
            if (!copy)
                break;
            TMove move = moves[i];
            const int8_t made = copy->MakeBlackMove<false>(move);
            // A refused move says nothing about the pawn, so the next one is tried.
            if (made == 0)
                continue;
            // A negative result means that White has no mating material left, which counts as an
            // escape without a search. One such move is enough, so the pawn's other moves are
            // skipped and its field is added once.
            if (made < 0 || !LookForQuickerMate<11>(copy)) {
                list.Add(field);
                break;
            }
        }
    }
    return list;
}
