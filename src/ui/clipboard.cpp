// Copy and paste of positions, problems, moves and variants through the system clipboard.
#include "ui/clipboard.h"
#include "ui/board_recognition.h"
#include "ui/main_window.h"
#include "ui/progress_area.h"
#include "ui/window_state.h"

#include "board/chess_exception.h"
#include "board/locks.h"
#include "board/text.h"
#include "board/text_utils.h"
#include "global_register/precalc_tools.h"
#include "problems/chess_problem.h"
#include "problems/database_text.h"
#include "problems/fen.h"
#include "problems/position_reading.h"
#include "problems/problem_file.h"
#include "problems/problem_text.h"
#include "solving/shown_board.h"
#include "tablebase/lichess_cache.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Serves both as a whole message and as the heading line of a refused paste, which adds ":\n" and
// the reason after it.
std::wstring OperationFailedText()
{
    return Tr(L"Operacja nie powiodła się", L"Operation failed", L"Операція не вдалася");
}

void ShowOperationFailed()
{
    ShowWindowMessageBox(OperationFailedText(), InformationCaption(), MESSAGE_BOX_ICON_INFORMATION);
}

// Shared end of the text copies. False means the user has already been told of the failure, so a
// caller must not report it a second time.
bool PutTextOnClipboard(const wxString& text)
{
    // The system clipboard is shared between programs, so opening it can fail through no fault of
    // the text; nothing has been cleared at that point and the old content stays.
    if (!wxTheClipboard->Open()) {
        ShowOperationFailed();
        return false;
    }
    wxTheClipboard->Clear();
    const bool bDone = wxTheClipboard->SetData(new wxTextDataObject(text)); // the clipboard owns it
    // Closed before the result is looked at, so that the clipboard is not held open while the
    // message box waits for the user.
    wxTheClipboard->Close();
    if (!bDone)
        ShowOperationFailed();
    return bDone;
}

// The position a solving thread's line shows under the mouse, when one does.
struct TPeekedPosition {
    bool m_bShown = false;
    uint8_t m_cFields[64] = {};
    uint16_t m_shPliesPlayed = 0;
};

// Takes the hover entry, its fields and its ply count under one hold of g_csDisplay, so the three
// belong to the same moment. Callers work on the returned copy without the lock; m_bShown stays
// false, with the fields zeroed, when g_nHoverEntry is negative.
TPeekedPosition ReadPeekedPosition()
{
    TPeekedPosition peek;
    CCriticalSectionGuard display(g_csDisplay);
    if (g_nHoverEntry >= 0) {
        peek.m_bShown = true;
        std::memcpy(peek.m_cFields, g_cHoverFields, 64);
        peek.m_shPliesPlayed = g_nHoverPliesPlayed;
    }
    return peek;
}

// Only the fields are put on a fresh board, with no recount and no history, so nothing beyond the
// placement part of the FEN would mean anything; that is why GetFEN is asked for the placement
// alone.
std::string PlacementOfFields(const uint8_t fields[64])
{
    TChessboard board;
    std::memcpy(board.m_cFields, fields, 64);
    std::string text;
    board.GetFEN(text, true);
    return text;
}

// Any answer other than Yes counts as a refusal, so the callers simply return on false.
bool AskYesNo(const std::wstring& text)
{
    return ShowWindowMessageBox(text, QuestionCaption(), MESSAGE_BOX_YES_NO | MESSAGE_BOX_ICON_QUESTION) ==
           MESSAGE_BOX_ANSWER_YES;
}

} // namespace

// Stands outside the unnamed namespaces because the paste of a picture, in another source file,
// refuses with the same text.
std::wstring AnalysisPendingText()
{
    return Tr(L"Analiza w toku - modyfikacja pozycji nie jest możliwa", L"Analysis pending - position cannot be modified",
              L"Аналіз триває - зміна позиції неможлива");
}

namespace {

// The move-text candidate of a pasted text: move numbers ("1.", "12. ", "3 ") dropped, "0-0"
// kept whole.
std::string DropMoveNumbers(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '1' && c <= '9' && (i == 0 || text[i - 1] == ' ')) {
            while (i < text.size() && text[i] != '.' && text[i] != ' ')
                ++i;
            continue;
        }
        out += c;
    }
    return out;
}

// A copied header that begins with the problem number ("12 #3 ...") begins with the stipulation.
std::string DropLeadingProblemNumber(const std::string& text)
{
    const std::size_t mark = text.find(" #");
    if (mark == std::string::npos || mark == 0)
        return text;
    for (std::size_t i = 0; i < mark; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return text;
    return text.substr(mark + 1);
}

// What a paste may change of the problem, kept so that a refused paste leaves it as it was.
struct TProblemState {
    uint8_t m_cFields[64] = {};
    uint16_t m_shPliesLeft = 0, m_shPliesAtRoot = 0;
    uint8_t m_cType = 0;
    uint16_t m_shPlies = 0;
    int16_t m_shSolvePlies = 0;
    std::wstring m_sDescription;
    TVariantMap m_Variants;
    std::set<std::wstring> m_Tags;
    TSortIndicationMap m_SortIndications;

    explicit TProblemState(const TChessProblem& problem)
    {
        const TChessboard& start = *problem.m_pStartChessboard;
        std::memcpy(m_cFields, start.m_cFields, 64);
        m_shPliesLeft = start.m_shPliesLeft;
        m_shPliesAtRoot = start.m_shPliesAtRoot;
        m_cType = problem.m_cProblemType;
        m_shPlies = problem.m_shPlies;
        m_shSolvePlies = problem.m_shSolvePlies;
        m_sDescription = problem.m_sDescription;
        m_Variants = problem.m_mapVariants;
        m_Tags = problem.m_setTags;
        m_SortIndications = problem.m_mapSortIndications;
    }
    void Restore(TChessProblem& problem) const
    {
        TChessboard& start = *problem.m_pStartChessboard;
        std::memcpy(start.m_cFields, m_cFields, 64);
        start.m_shPliesLeft = m_shPliesLeft;
        start.m_shPliesAtRoot = m_shPliesAtRoot;
        // Fields and ply counts are put back first, since the recount works on them. The Try form
        // is used because the old position may itself be one still being set up and not yet valid.
        start.TryRecountAndValidate(true);
        problem.m_cProblemType = m_cType;
        problem.m_shPlies = m_shPlies;
        problem.m_shSolvePlies = m_shSolvePlies;
        problem.m_sDescription = m_sDescription;
        problem.m_mapVariants = m_Variants;
        problem.m_setTags = m_Tags;
        problem.m_mapSortIndications = m_SortIndications;
        // Comes last, so that the register is loaded for the restored position and not for the
        // refused one.
        problem.Solving().m_SolvedProblemsRegister.LoadSolvedProblems(start);
    }
};

// Starts no query while variants are being replayed or the number editor is open, nor when the
// problem has no current board.
void StartTablebaseQueryForShownBoard(TChessProblem& problem)
{
    if (g_nVariantReplays.load() != 0 || IsProblemNumberEditorOpen() || !problem.m_pCurrentChessboard)
        return;
    StartTablebaseQuery(*problem.m_pCurrentChessboard);
}

// The mirror of a pasted start position: files a-h swapped, then the variants, each with its
// note; the main variant is shown again as a problem shown anew shows it.
void MirrorPastedPosition(TChessProblem& problem, const std::wstring& castlingNote)
{
    if (!problem.m_pStartChessboard->MirrorLeftRight())
        ShowWindowMessageBox(castlingNote, InformationCaption(), MESSAGE_BOX_ICON_INFORMATION);
    if (problem.m_mapVariants.empty())
        return;
    if (!MirrorVariants(problem.m_mapVariants))
        ShowWindowMessageBox(Tr(L"Niektóre warianty tej pozycji nie zostały poprawnie odwrócone (roszada)",
                                L"Some variants that position contains were not rotated properly (castling)",
                                L"Деякі варіанти цієї позиції не були правильно віддзеркалені (рокіровка)"),
                             InformationCaption(), MESSAGE_BOX_ICON_INFORMATION);
    if (g_ProgramOptions.ShowMainVariant)
        ReplayMainVariant(false, true, false, true);
}

} // namespace

bool CopyTextToClipboard(const std::string& text)
{
    return PutTextOnClipboard(wxString::FromUTF8(text));
}

bool CopyWideTextToClipboard(const std::wstring& text)
{
    return PutTextOnClipboard(wxString(text));
}

// A position under the mouse takes precedence over the shown board. It consists of fields and a
// ply count only, so a full FEN cannot be made from it and is refused with a message rather than
// filled with guesses.
void CopyFenToClipboard(bool bPlacementOnly)
{
    const TPeekedPosition peek = ReadPeekedPosition();
    std::string text;
    if (peek.m_bShown) {
        if (!bPlacementOnly) {
            ShowWindowMessageBox(Tr(L"Kod FEN jest niedostępny", L"FEN code is unavailable", L"Код FEN недоступний"),
                                 InformationCaption(), MESSAGE_BOX_ICON_INFORMATION);
            return;
        }
        text = PlacementOfFields(peek.m_cFields);
    } else {
        TChessboard* shown = GetShownBoard();
        if (!shown)
            return;
        TChessboard copy;
        {
            // The lock covers just the copying; the FEN is then built from the private copy, which
            // no other thread can change.
            CCriticalSectionGuard display(g_csDisplay);
            copy = *shown;
        }
        copy.GetFEN(text, bPlacementOnly);
    }
    CopyTextToClipboard(text);
}

// Does nothing, and says nothing, when no line is under the mouse.
void CopyPeekFenToClipboard()
{
    const TPeekedPosition peek = ReadPeekedPosition();
    if (peek.m_bShown)
        CopyTextToClipboard(PlacementOfFields(peek.m_cFields));
}

// With a board given, that board is copied as a problem entry with its number in front. With null,
// the position under the mouse is copied instead; bVariants and bTags have no effect there, and
// nothing happens if no such position is shown.
void CopyProblemToClipboard(TChessboard* board, bool bVariants, bool bTags)
{
    TChessProblem* problem = GetCurrentProblem();
    if (!problem)
        return;
    std::wstring text;
    if (board) {
        if (board != problem->m_pStartChessboard &&
            !AskYesNo(Tr(L"Bieżąca pozycja nie jest pozycją startową problemu.\nCzy chcesz kontynuować?",
                         L"Current position is not a starting position of the problem.\nDo you want to continue?",
                         L"Поточна позиція не є початковою позицією проблеми.\nБажаєте продовжити?")))
            return;
        // A board with a predecessor was reached by a move, and that history can decide about
        // castling and en passant. The copied text carries no history, so the user is asked when
        // the position could be read differently on its own.
        if (board->m_pPrevious && CanPositionBeReadOtherwise(*board) &&
            !AskYesNo(Tr(L"Bieżąca pozycja traktowana niezależnie może być zinterpretowana inaczej niż pozycja oryginalna/startowa (kwestie roszady i/lub bicia w przelocie)\nCzy chcesz kontynuować?",
                         L"Current position treated independently can be interpreted in another way than the original/starting position (castling and/or en-passant issues)\nDo you want to continue?",
                         L"Поточна позиція, розглянута окремо, може бути витлумачена інакше, ніж початкова позиція (рокіровка та/або взяття на проході)\nБажаєте продовжити?")))
            return;
        std::wstring entry;
        FormatProblemText(*board, entry, bVariants, 1, bTags);
        text = std::to_wstring(problem->m_nNumber) + L" " + entry;
    } else {
        const TPeekedPosition peek = ReadPeekedPosition();
        if (!peek.m_bShown)
            return;
        const uint16_t root = problem->m_pStartChessboard->m_shPliesAtRoot;
        // The comparison guards the unsigned result: with 5 plies at the root and 2 played, 3 are
        // left, while 3 at the root and 4 played give 0 and not 65535.
        const uint16_t pliesLeft = root > peek.m_shPliesPlayed ? static_cast<uint16_t>(root - peek.m_shPliesPlayed) : 0;
        FormatPositionAsProblemText(text, peek.m_shPliesPlayed, pliesLeft, problem->m_sDescription.c_str(), peek.m_cFields);
    }
    CopyWideTextToClipboard(text);
}

// False means the copy was refused because the problem is being solved.
bool CopyPlayedMovesToClipboard(bool bShort)
{
    if (IsCurrentProblemBeingSolved())
        return false;
    std::vector<TChessboard*> line;
    // Each board holds the move that led to it, so the walk back stops before the start board,
    // which has no predecessor and no move. The moves are gathered last to first and must be
    // reversed before numbering.
    for (TChessboard* board = GetShownBoard(); board && board->m_pPrevious; board = board->m_pPrevious)
        line.push_back(board);
    std::reverse(line.begin(), line.end());
    std::string text;
    for (std::size_t k = 0; k < line.size(); ++k) {
        TChessboard& board = *line[k];
        // Even indexes are the first moves of a pair and get the number: k = 0 gives "1. ", k = 1
        // nothing, k = 2 gives "2. ".
        if (k % 2 == 0)
            text += std::to_string(k / 2 + 1) + ". ";
        if (bShort) {
            char move[16] = {};
            board.FormatLastMoveShort(move);
            text += move;
        } else {
            text += LastMoveLongText(board);
        }
        // The parity of the plies left tells whose king the last move may have put in check: odd
        // means White is to move, so White's king is looked at, otherwise Black's.
        const int check = (board.m_shPliesLeft & 1) != 0 ? board.m_cWhiteKingCheck : board.m_cBlackKingCheck;
        // Mate is tested first and only on the last board, so a mating move gets "x" and no "+"
        // besides. Otherwise a check value from 0 up counts as check, with 0 included, and 64,
        // which is past the last field index, is written "++".
        if (k + 1 == line.size() && board.IsCheckmate(false) != 0)
            text += "x";
        else if (check >= 0)
            text += check == 64 ? "++" : "+";
        text += " ";
    }
    CopyTextToClipboard(text);
    return true;
}

// Writes one line per variant, shortened by the moves it shares with others. The question about
// comments is put only if at least one move has one; when it is neither answered Yes nor No, out
// stays empty.
void BuildVariantsText(std::wstring& out, TChessProblem& problem, bool bShort)
{
    out.clear();
    bool bAnyComment = false;
    for (const auto& [name, variant] : problem.m_mapVariants)
        for (const TVariantMove& move : variant.m_vMoves)
            bAnyComment |= !move.m_sComment.empty();
    bool bComments = true;
    if (bAnyComment) {
        const int answer = ShowWindowMessageBox(Tr(L"Czy chcesz dołączyć komentarze?", L"Do you want to include comments?",
                                                   L"Бажаєте додати коментарі?"),
                                                QuestionCaption(), MESSAGE_BOX_YES_NO_CANCEL | MESSAGE_BOX_ICON_QUESTION);
        if (answer != MESSAGE_BOX_ANSWER_YES && answer != MESSAGE_BOX_ANSWER_NO)
            return;
        bComments = answer == MESSAGE_BOX_ANSWER_YES;
    }
    // The start board is handed to the formatting only when no solve is running, and the played
    // moves of the current problem are taken back first. During a solve the lines are formatted
    // with a null board.
    TChessboard* board = nullptr;
    if (!IsCurrentProblemBeingSolved()) {
        if (GetCurrentProblem() == &problem)
            TakeBackAllMoves(false, false);
        board = problem.m_pStartChessboard;
    }
    constexpr uint8_t NO_NAME = 255;
    std::wstring line;
    const TVariant* main = problem.GetMainVariant();
    if (main) {
        main->FormatVariantLine(line, bComments, NO_NAME, true, nullptr, nullptr, board, bShort);
        out += line + L"\n";
        // The others by the moves they share with the main variant, the longest shared start first.
        std::vector<std::pair<std::size_t, const TVariant*>> others;
        for (const auto& [name, variant] : problem.m_mapVariants) {
            if (&variant == main)
                continue;
            // Counts the equal moves from the first one on: a main variant e4 e5 Nf3 and a variant
            // e4 e5 Bc4 share 2. A difference ends the count even if later moves agree again.
            std::size_t shared = 0;
            while (shared < variant.m_vMoves.size() && shared < main->m_vMoves.size() &&
                   variant.m_vMoves[shared].IsEqual(main->m_vMoves[shared]))
                ++shared;
            others.emplace_back(shared, &variant);
        }
        // The stable sort keeps variants with equal counts in map order: shared counts 1, 3, 1
        // become 3, 1, 1 with the two ones in their former order, so the text comes out the same
        // on each copy.
        std::stable_sort(others.begin(), others.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        const TVariant* previous = main;
        for (const auto& [shared, variant] : others) {
            variant->FormatVariantLine(line, bComments, NO_NAME, true, main, previous, board, bShort);
            out += line + L"\n";
            // Must advance with each written line, because the next line is shortened against the
            // one directly above it.
            previous = variant;
        }
        return;
    }
    // Without a main variant each line leaves out only the moves it shares with the line before.
    const TVariant* previous = nullptr;
    for (const auto& [name, variant] : problem.m_mapVariants) {
        variant.FormatVariantLine(line, bComments, NO_NAME, true, nullptr, previous, board, bShort);
        out += line + L"\n";
        previous = &variant;
    }
}

void CopyVariantsToClipboard(bool bShort)
{
    TChessProblem* problem = GetCurrentProblem();
    if (!problem)
        return;
    std::wstring text;
    BuildVariantsText(text, *problem, bShort);
    CopyWideTextToClipboard(text);
}

// Text is tried as moves from the current board first, then as a FEN, a position id, a problem
// text and, for Unicode text, a database listing. Without text a picture is tried. An undo
// snapshot is pushed before the clipboard is opened, so each path that ends without a change must
// discard it again; a successful paste leaves it as the undo step. The problem must have a start
// board.
void PasteFromClipboard(TChessProblem& problem, bool bMirror)
{
    // A running solve, a replay of the main line and a variant animation all block the paste,
    // since it replaces the boards they work with.
    if (IsCurrentProblemBeingSolved() || g_cMainLineReplayState != 0 || g_cVariantAnimationState != 0) {
        ShowWindowMessageBox(AnalysisPendingText(), InformationCaption(), MESSAGE_BOX_ICON_INFORMATION);
        return;
    }
    TChessboard* start = problem.m_pStartChessboard;
    // The paste goes on whatever leaving set-up mode answered: a refused position stays being
    // set up, and so does the pasted one that replaces it, until it is accepted.
    if (!g_bPositionAccepted && GetShownBoard() == start)
        TogglePositionSetupMode();
    PushEditUndoSnapshot(start, true);
    TRedoList savedRedo;
    {
        CCriticalSectionGuard display(g_csDisplay);
        // A copy, not a reference: the list is cleared further down once a position is being read,
        // and a refused paste puts this copy back.
        savedRedo = g_mapRedoLists[problem.m_nNumber];
    }
    if (!wxTheClipboard->Open()) {
        ShowOperationFailed();
        DiscardLastEditUndoSnapshot();
        return;
    }
    const bool bUnicode = wxTheClipboard->IsSupported(wxDF_UNICODETEXT);
    if (!bUnicode && !wxTheClipboard->IsSupported(wxDF_TEXT)) {
        // No text: a picture of a board is recognised into the start position. A picture that
        // cannot be read changes nothing and leaves no undo step.
        wxTheClipboard->Close();
        // The clipboard has to be closed by now, because the picture paste opens it again with a
        // locker of its own. It answers -1 when there is no bitmap, which is reported here; at 0
        // no further message is added; 1 means the start position was replaced.
        const int picture = PasteBoardPictureFromClipboard();
        if (picture < 0)
            ShowOperationFailed();
        if (picture <= 0) {
            DiscardLastEditUndoSnapshot();
            return;
        }
        if (bMirror) {
            try {
                MirrorPastedPosition(problem, Tr(L"Uwaga: w pozycji lustrzanej możliwości roszady są zmienione",
                                                 L"Note: in mirror position possiblities of castling are changed",
                                                 L"Увага: у дзеркальній позиції можливості рокіровки змінено"));
            } catch (const ChessException& e) {
                ShowWindowMessageBox(OperationFailedText() + L":\n" + NarrowToWide(e.what()), InformationCaption(),
                                     MESSAGE_BOX_ICON_WARNING);
            }
        }
        if (problem.m_pCurrentChessboard)
            ShowGlobalRegisterInfo(*problem.m_pCurrentChessboard);
        InvalidateMainWindow();
        UpdateMenusAndButtons();
        StartTablebaseQueryForShownBoard(problem);
        return;
    }
    wxTextDataObject data;
    const bool bGot = wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
    if (!bGot) {
        ShowOperationFailed();
        DiscardLastEditUndoSnapshot();
        return;
    }
    const std::wstring wide = data.GetText().ToStdWstring();
    // Taken before the first attempt to read, while the problem is still untouched; fail depends
    // on that.
    const TProblemState before(problem);
    TChessboard* const shownBefore = GetShownBoard();
    bool bReadingStarted = false;
    // Common end of the refused text pastes. The problem is restored only if reading a position
    // had begun, since before that only moves were tried and the start position was not written
    // to. The board shown earlier is brought back only if another one has replaced it.
    const auto fail = [&](const std::wstring& message) {
        // A refused paste leaves the problem as it was, with the line that was shown.
        if (bReadingStarted) {
            before.Restore(problem);
            if (shownBefore && GetShownBoard() != shownBefore)
                ShowChessboard(shownBefore, false, true);
        }
        {
            CCriticalSectionGuard display(g_csDisplay);
            g_mapRedoLists[problem.m_nNumber] = savedRedo;
        }
        ShowWindowMessageBox(OperationFailedText() + L":\n" + message, InformationCaption(), MESSAGE_BOX_ICON_WARNING);
        DiscardLastEditUndoSnapshot();
        InvalidateMainWindow();
    };
    try {
        const std::string narrow = TrimSpaces(std::string(data.GetText().utf8_str()));
        bool bCastlingDenied = false, bEnPassantGiven = false;
        TChessboard* current = problem.m_pCurrentChessboard ? problem.m_pCurrentChessboard : start;
        TChessboard* played = PlayMovesFromText(*current, DropMoveNumbers(narrow).c_str());
        // Null or the unchanged board means that no move was read from the text, and it is then
        // taken as a position. When moves were played, bMirror has no effect and the start
        // position stays.
        if (played && played != current) {
            problem.m_pCurrentChessboard = played;
            ShowChessboard(played, false, false);
        } else {
            {
                CCriticalSectionGuard display(g_csDisplay);
                // The redo moves belong to the line being replaced and would not fit the new start
                // position.
                g_mapRedoLists[problem.m_nNumber].clear();
            }
            if (GetShownBoard() != start)
                ShowChessboard(start, false, true);
            // Set before ReadFEN, the first call that may write to the start board; set later, an
            // exception in between would leave a half-read position in place.
            bReadingStarted = true;
            std::wstring description;
            if (start->ReadFEN(narrow.c_str(), bCastlingDenied, bEnPassantGiven)) {
                // A problem starts with White to move: Black's move would be dropped unseen.
                const std::vector<std::string> fields = FENFieldWords(narrow);
                // By now the start board already holds the refused position; the throw leads to
                // fail, which puts the old one back.
                if (!fields.empty() && fields[0] == "b")
                    throw std::wstring(Tr(L"Nie można wkleić FEN z ruchem czarnych: problemy są rozwiązywane z ruchem białych.",
                                          L"A FEN with Black to move cannot be pasted: problems are solved with White to move.",
                                          L"Не можна вставити FEN з ходом чорних: задачі розв'язуються з ходом білих."));
            } else if (start->ReadPositionIdText(narrow.c_str())) {
                // The id gives only the fields: a position it cannot be is refused.
                start->RecountAndValidate(true);
                problem.Solving().m_SolvedProblemsRegister.LoadSolvedProblems(*start);
            } else {
                try {
                    ImportProblemText(*start, description, DropLeadingProblemNumber(narrow).c_str());
                } catch (...) {
                    // Rethrows the error of the problem text, so the user is told why that reading
                    // failed; the listing is a last attempt for Unicode text only.
                    if (!bUnicode)
                        throw;
                    const TProblemDatabaseInfo listing = ParseProblemDatabaseText(wide);
                    // A listing is taken only with a position that can be: without one it
                    // would change the problem's texts and leave a position the user meant to replace.
                    if (!listing.m_bRecognised || listing.m_sFEN.empty() || !IsValidFEN(listing.m_sFEN)) {
                        SetStatusText(std::wstring());
                        InvalidateMainWindow();
                        throw;
                    }
                    // Refused, not dropped: the problem would keep a stipulation the text does not give.
                    if (listing.m_nMoves < 0 || listing.m_nMoves > MAX_STIPULATION_MOVES) {
                        SetStatusText(std::wstring());
                        // The sum is a std::string, not a character pointer, and so reaches the
                        // std::string handler at the end.
                        throw "Number of moves out of range (1 to " + std::to_string(MAX_STIPULATION_MOVES) +
                            "): " + std::to_string(listing.m_nMoves);
                    }
                    ApplyProblemDatabaseInfo(*start, listing);
                }
            }
            // Mirrors only after one of the readings has succeeded. An exception from here still
            // goes to fail, which restores the unmirrored original state.
            if (bMirror)
                MirrorPastedPosition(problem, Tr(L"Uwaga: w pozycji lustrzanej możliwości roszady są zmienione",
                                                 L"Note: in the mirror position possibilities of castling are changed",
                                                 L"Увага: у дзеркальній позиції можливості рокіровки змінено"));
            // Only the problem text fills description, so a FEN or an id does not touch the old
            // one here. Mirroring toggles the prefix: "X" becomes "Mirror: X", and "Mirror: X"
            // pasted mirrored becomes "X" again, so it does not pile up. A text shorter than the
            // prefix is no problem, as compare stops at its end.
            if (!description.empty()) {
                static const std::wstring mirror = L"Mirror: ";
                if (!bMirror)
                    problem.m_sDescription = description;
                else if (description.compare(0, mirror.size(), mirror) == 0)
                    problem.m_sDescription = description.substr(mirror.size());
                else
                    problem.m_sDescription = mirror + description;
            }
        }
        ToggleProgressAreaSize(false);
        if (problem.m_pCurrentChessboard)
            ShowGlobalRegisterInfo(*problem.m_pCurrentChessboard);
        InvalidateMainWindow();
        UpdateMenusAndButtons();
        StartTablebaseQueryForShownBoard(problem);
        // A note, not a refusal: the position has been taken over and shown, and only the castling
        // or en passant details of the FEN are left unused.
        if (bCastlingDenied || bEnPassantGiven)
            ShowWindowMessageBox(
                Tr(L"Uwaga: Program nie uwzględnia dodatkowych informacji o roszadzie lub biciu w przelocie (problemy są rozwiązywane w standardowy sposób: wszystkie dostępne roszady są traktowane jako możliwe; bicie w przelocie nie jest możliwe w pierwszym ruchu)",
                   L"Note: Program does not consider additional information about castling or en passant (problems are solved in a standard way: all available castlings are treated as possible; en passant is not possible in the first move)",
                   L"Увага: Програма не враховує додаткову інформацію про рокіровку чи взяття на проході (проблеми розв'язуються стандартно: усі доступні рокіровки вважаються можливими; взяття на проході неможливе в першому ході)"),
                InformationCaption(), MESSAGE_BOX_ICON_INFORMATION);
    } catch (const std::string& text) {
        fail(NarrowToWide(text));
    } catch (const std::wstring& text) {
        fail(text);
    } catch (const ChessException& e) {
        fail(NarrowToWide(e.what()));
    }
}
