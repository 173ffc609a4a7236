#include "problems/problem_file.h"

#include "board/chess_exception.h"
#include "board/locks.h"
#include "board/special_heuristic_bits.h"
#include "board/text.h"
#include "board/text_utils.h"
#include "platform/program_options.h"
#include "platform/safe_file.h"
#include "platform/window_services.h"
#include "problems/chess_problem.h"
#include "problems/fen.h"
#include "problems/problem_collection.h"

#include <atomic>
#include <cstdio>
#include <optional>

namespace {

// Installed once by the front end before any solve runs.
std::atomic<CCriticalSection*> s_pReadLock{nullptr};

// A text that the file holds on one line: line ends inside it would start new clauses.
std::string OneLine(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

std::string OneLine(const std::wstring& text)
{
    return OneLine(WideToNarrow(text));
}

// A move of the answer or of the moves list: figure and capture as seen on the board before it.
std::string MoveText(const TMove& move, uint8_t figure, bool bCapture)
{
    char buffer[MOVE_TEXT_SIZE];
    if (move.m_cFrom == move.m_cTo && move.m_cFrom < 64) {
        // Move2String writes a pass as "-", which no answer reads; keep the fields.
        std::snprintf(buffer, sizeof(buffer), "%c%c-%c%c", 'a' + FileOf(move.m_cFrom), '1' + RankOf(move.m_cFrom),
                      'a' + FileOf(move.m_cTo), '1' + RankOf(move.m_cTo));
        return buffer;
    }
    Move2String(move, buffer, figure, bCapture);
    return buffer;
}

bool IsStandardInitialPosition(const TChessboard& board)
{
    static const uint8_t backRank[8] = {WHITE_ROOK, WHITE_KNIGHT, WHITE_BISHOP, WHITE_QUEEN,
                                        WHITE_KING, WHITE_BISHOP, WHITE_KNIGHT, WHITE_ROOK};
    for (int file = 0; file < 8; ++file) {
        if (board.m_cFields[file] != backRank[file] || board.m_cFields[8 + file] != WHITE_PAWN ||
            board.m_cFields[48 + file] != BLACK_PAWN ||
            board.m_cFields[56 + file] != ((backRank[file] & FIGURE_TYPE_MASK) | FIGURE_BLACK))
            return false;
        for (int rank = 2; rank < 6; ++rank)
            if (board.m_cFields[file + 8 * rank] != 0)
                return false;
    }
    return true;
}

void AppendOptions(std::string& out, const TChessProblem& problem)
{
    const uint16_t options = problem.m_shOptions;
    const auto flag = [&](uint16_t bit, const char* text) {
        if (options & bit)
            out += text;
    };
    flag(OPTION_NOMIRROR, " NoMirror");
    flag(OPTION_MIRRORONLY, " MirrorOnly");
    flag(OPTION_ALLSOLUTIONS, " AllSolutions");
    flag(OPTION_STOPONDUAL, " StopOnDual");
    flag(OPTION_STOPON3SOL, " StopOn3Sol");
    flag(OPTION_USEMAINVARIANTASSORTINDICATIONS, " UseMainVariantAsSortIndications");
    std::string depth;
    if (problem.m_shGuiCheckDepth > 1)
        depth.append(" ").append(std::to_string(problem.m_shGuiCheckDepth));
    if (options & OPTION_GUICHECK)
        out += " GUICHECK" + depth;
    if (options & OPTION_GUICHECKBESTDEFENCE)
        out += " GUICHECKBESTDEFENCE" + depth;
    if (problem.m_cThreadsOption != NO_HEADER_VALUE) {
        out += " THREADS " + std::to_string(problem.m_cThreadsOption);
        // The second number is kept too, so that saving loses nothing the header said.
        if (problem.m_cThreadsOption2 != NO_HEADER_VALUE)
            out.append("^").append(std::to_string(problem.m_cThreadsOption2));
    }
    flag(OPTION_SAFEMODE, " SAFEMODE");
    flag(OPTION_REQUIRESSYZYGY, " RequiresSyzygy");
    flag(OPTION_ALLSOLUTIONSREQUIRESSYZYGY, " AllSolutionsRequiresSyzygy");
    for (const std::string& requirement : problem.m_setRequires)
        out += " Requires " + requirement;

    // The options below were once read only; writing them keeps a hand-written header whole.
    for (const std::string& requirement : problem.m_setAllSolutionsRequires)
        out += " AllSolutionsRequires " + requirement;
    flag(OPTION_NOGLOBREG, " NoGlobReg");
    // A negative value means "not given"; the reader takes no other.
    if (problem.m_shSchedulerLevelsOption >= 0)
        out += " SchedulerLevels " + std::to_string(problem.m_shSchedulerLevelsOption);
    if (problem.m_nGlobRegMB >= 0)
        out += " GlobRegMB " + std::to_string(problem.m_nGlobRegMB);
    if (problem.m_shLichessLevelsOption >= 0)
        out += " LichessLevels " + std::to_string(problem.m_shLichessLevelsOption);
    if (problem.m_bStopRelaxHeuristicsOnFirstSolution)
        out += " StopRelaxHeuristicsOnFirstSolution";
    for (const auto& [bit, text] : problem.m_mapHeuristicOptions) {
        const std::string name = GetSpecialHeuristicName(bit);
        if (name == "...")
            continue;
        out += " " + name + (text == "OFF" ? std::string(" OFF") : " ( " + text + " )");
    }
}

// "K", "Qd1"-style specifications of one side's figures, pawns without a letter.
std::string FigureList(const TChessboard& board, uint8_t colour)
{
    std::string list;
    for (int field = 0; field < 64; ++field) {
        const uint8_t code = board.m_cFields[field];
        if (!(code & colour))
            continue;
        const char* letter = "";
        switch (code & FIGURE_TYPE_MASK & ~FIGURE_BLOCKED) {
        case FIGURE_KING: letter = "K"; break;
        case FIGURE_QUEEN: letter = "Q"; break;
        case FIGURE_ROOK: letter = "R"; break;
        case FIGURE_BISHOP: letter = "B"; break;
        case FIGURE_KNIGHT: letter = "N"; break;
        default: break;
        }
        if (!list.empty())
            list += ", ";
        list += letter;
        list += static_cast<char>('a' + FileOf(field));
        list += static_cast<char>('1' + RankOf(field));
    }
    return list;
}

// The position as FEN; a position the FEN reader refuses (no king, say: the figure lists take
// it) is written as figure lists, so that the file still reads back.
void AppendPosition(std::string& out, const TChessboard& start, bool bMovesClauseFollows)
{
    std::string fen;
    start.GetFEN(fen, true);
    const std::string white = FigureList(start, FIGURE_WHITE);
    const std::string black = FigureList(start, FIGURE_BLACK);
    // An empty black list reads only right before the closing bracket.
    if (IsValidFEN(fen) || white.empty() || (black.empty() && bMovesClauseFollows)) {
        out += "\tFEN: " + fen + "\n";
        return;
    }
    out += "\tWhite: " + white + "\n\tBlack: " + black + "\n";
}

void AppendMoveClause(std::string& out, const char* keyword, const std::vector<TMove>& moves,
                      const TChessboard& board)
{
    out += keyword;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const TMove& move = moves[i];
        const bool bOnBoard = move.m_cFrom < 64 && move.m_cTo < 64;
        out += i ? ",  " : " ";
        out += MoveText(move, bOnBoard ? board.m_cFields[move.m_cFrom] : 0, bOnBoard && board.m_cFields[move.m_cTo] != 0);
    }
    out += "\n";
}

void AppendProblem(std::string& out, const TChessProblem& problem, bool bComments)
{
    out += "\n";
    const int32_t number = static_cast<int32_t>(problem.m_nNumber);
    switch (problem.m_cProblemType) {
    case PROBLEM_MATE: out += std::to_string(number) + " #" + std::to_string((problem.m_shPlies + 1) / 2); break;
    case PROBLEM_SELFMATE: out += std::to_string(number) + " s#" + std::to_string(problem.m_shPlies / 2); break;
    default: out += std::to_string(number) + " "; break;
    }
    AppendOptions(out, problem);
    out += "\n";

    out += WideToNarrow(FormatTagsBlock(problem));
    if (!problem.m_mapVariants.empty()) {
        out += "//!VARIANTS\n";
        for (const auto& entry : problem.m_mapVariants) {
            std::wstring line;
            entry.second.FormatVariantLine(line, bComments, 1, false, nullptr, nullptr, nullptr, false);
            out += "//!" + OneLine(line) + "\n";
        }
        out += "//!ENDVARIANTS\n";
    }
    if (!problem.m_mapSortIndications.empty())
        out += "//@SortIndications: " + OneLine(FormatSortIndications(problem.m_mapSortIndications)) + "\n";

    out += "{\n";
    // The reader trims the line: a line end at either end of the text, written as a blank, would
    // not come back.
    const std::string description = TrimSpaces(OneLine(problem.m_sDescription));
    if (!description.empty())
        out += "\tDescription: " + description + "\n";
    const TChessboard& start = *problem.m_pStartChessboard;
    AppendPosition(out, start, problem.m_shOptions & (OPTION_ANSWER_GIVEN | OPTION_EXPECTED_SORT_GIVEN));

    // The moves from the start board come before the answer, where the reader takes them.
    // The reader plays them from the initial position, so only such a start board keeps them.
    const TChessboard* current = problem.m_pCurrentChessboard;
    if (problem.m_cProblemType == PROBLEM_NO_STIPULATION && current && current != &start &&
        IsStandardInitialPosition(start)) {
        std::vector<const TChessboard*> line;
        for (const TChessboard* board = current; board && board != &start; board = board->m_pPrevious)
            line.push_back(board);
        out += "   Moves:    ";
        for (auto it = line.rbegin(); it != line.rend(); ++it) {
            const TChessboard& board = **it;
            const TMove& move = board.m_LastMove;
            const TChessboard& before = *board.m_pPrevious;
            const uint8_t figure = before.m_cFields[move.m_cFrom];
            const bool bCapture = before.m_cFields[move.m_cTo] != 0 ||
                                  ((figure & FIGURE_TYPE_MASK & ~FIGURE_BLOCKED) == FIGURE_PAWN &&
                                   FileOf(move.m_cFrom) != FileOf(move.m_cTo));
            out.append(" ").append(MoveText(move, figure, bCapture));
        }
        out += "\n";
    }

    if (problem.m_shOptions & OPTION_ANSWER_GIVEN) {
        AppendMoveClause(out, "\tAnswer: ", problem.m_vAnswer, start);
    } else if (problem.m_shOptions & OPTION_EXPECTED_SORT_GIVEN) {
        // Only one move clause can stand in a body; the answer goes first.
        AppendMoveClause(out,
                         (problem.m_shOptions & OPTION_EXPECTEDSORTWHITEMOVESONLY) ? "\tExpectedSortWhiteMovesOnly: "
                                                                                  : "\tExpectedSortWhiteMoves: ",
                         problem.m_vExpectedSortWhiteMoves, start);
    }
    out += "}\n";
}

// The content replaces the file only once it is written whole; the old file is kept as its
// backup first. Any failure leaves the old file as it was.
void WriteFileSafely(const std::string& name, const std::string& content)
{
    const std::string error = WriteFileReplacing(name, content, true);
    if (!error.empty())
        throw NarrowToWide(error);
}

std::vector<std::wstring> FileNamesOf(const std::wstring& path)
{
    if (!g_ProgramOptions.CommentCompatibilityMode)
        return {path};
    std::wstring twin = path, plain = path;
    SetCommentTwinSuffix(twin, true);
    SetCommentTwinSuffix(plain, false);
    return {twin, plain};
}

} // namespace

void SetCommentTwinSuffix(std::wstring& path, bool bTwin)
{
    const bool bEndsInX = !path.empty() && path.back() == L'x';
    if (bTwin && !bEndsInX)
        path += L'x';
    else if (!bTwin && bEndsInX)
        path.pop_back();
}

std::wstring FormatTagsBlock(const TChessProblem& problem)
{
    if (problem.m_setTags.empty())
        return std::wstring();
    std::wstring out = L"//#TAGS\n";
    for (const std::wstring& tag : problem.m_setTags)
        out += L"//#" + NarrowToWide(OneLine(tag)) + L"\n";
    return out;
}

std::wstring FormatVariantsBlock(const TVariantMap& variants, uint8_t cVariantNameMode)
{
    if (variants.empty())
        return std::wstring();
    std::wstring out = L"//!VARIANTS\n";
    for (const auto& entry : variants) {
        std::wstring line;
        entry.second.FormatVariantLine(line, true, cVariantNameMode, false, nullptr, nullptr, nullptr, false);
        // A line end inside a comment would end the variant line.
        for (wchar_t& c : line)
            if (c == L'\n' || c == L'\r')
                c = L' ';
        out += L"//!" + line + L"\n";
    }
    return out + L"//!ENDVARIANTS\n";
}

std::string FormatProblemFileText(const std::map<int32_t, TChessProblem*>& problems, bool bComments)
{
    std::string out = "UTF-8\n\n";
    for (const auto& entry : problems)
        AppendProblem(out, *entry.second, bComments);
    return out;
}

void SetProblemFileReadLock(CCriticalSection* lock)
{
    s_pReadLock.store(lock, std::memory_order_relaxed);
}

void WriteProblemFile(const std::wstring& path)
{
    g_ProblemCollection.StopWatchingFile();
    const std::vector<std::wstring> names = FileNamesOf(path);
    for (std::size_t pass = 0; pass < names.size(); ++pass) {
        // The comment twin, written first, keeps the variant comments; the plain file does not.
        const bool bComments = pass == 0;
        std::string content;
        {
            // A solve may replace and free a start board that the text is read from; its lock
            // comes before the collection's.
            std::optional<CCriticalSectionGuard> display;
            if (CCriticalSection* readLock = s_pReadLock.load(std::memory_order_relaxed))
                display.emplace(*readLock);
            g_csProblemCollection.Enter();
            try {
                content = FormatProblemFileText(g_ProblemCollection.m_mapProblems, bComments);
            } catch (...) {
                g_csProblemCollection.Leave();
                throw;
            }
            g_csProblemCollection.Leave();
        }
        WriteFileSafely(WideToNarrow(names[pass]), content);
    }
    g_ProblemCollection.StartWatchingFile();
}

bool CreateSampleProblemFile(const std::wstring& path, uint8_t mode)
{
    if (GetFileLastWriteTime(path) != 0 || FileExists(path)) {
        if (mode == 0)
            return false;
        if (mode == 1) {
            const std::wstring question =
                SelectTextByLanguage(L"Plik ", L"File ", L"Файл ") + path +
                SelectTextByLanguage(L" już istnieje.\nCzy chcesz go zastąpić nowym plikiem?",
                                     L" already exists.\nDo you want to replace it with a new file?",
                                     L" вже існує.\nЗамінити його на новий файл?");
            const std::wstring caption = SelectTextByLanguage(L"Pytanie", L"Question", L"Питання");
            if (ShowMessageBox(WideToNarrow(question), WideToNarrow(caption), MESSAGE_BOX_YES_NO | MESSAGE_BOX_ICON_QUESTION) !=
                MESSAGE_BOX_ANSWER_YES)
                return false;
        }
    }
    // No description: the window shows its hint on an empty one, and a hint stored in the file
    // would become the problem's real description.
    const std::string content = "UTF-8\n1 #2\n{\n\tWhite: Ke1\n\tBlack: Ke8\n}\n";
    bool bAllWritten = true;
    for (const std::wstring& name : FileNamesOf(path)) {
        // A file that is replaced keeps its backup, like every save.
        try {
            WriteFileSafely(WideToNarrow(name), content);
        } catch (...) {
            bAllWritten = false;
        }
    }
    return bAllWritten;
}
