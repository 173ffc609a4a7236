/*
 * Solves the position on a board for the plies it has left, on a worker thread, and puts the
 * outcome on the board and in the status line. The thread first tries to settle the root moves
 * from the global registers and a few material rules. If one reply stays open, it runs search
 * passes over an ascending set of depths instead. Both ways fill the same list of solutions and
 * their text, which the end of the thread procedure turns into a shown key, a threat text or a
 * message. The board's ply counts and heuristics change during the solve and are put back
 * afterwards.
 */
#include "solving/position_solve.h"

#include "board/analysis_context.h"
#include "board/geometry.h"
#include "board/chess_exception.h"
#include "board/interface_moves.h"
#include "board/locks.h"
#include "board/special_heuristic_bits.h"
#include "board/text.h"
#include "board/text_utils.h"
#include "global_register/global_register.h"
#include "platform/program_options.h"
#include "platform/relaxed.h"
#include "platform/window_services.h"
#include "problems/chess_problem.h"
#include "search/engine_control.h"
#include "search/passes/solving_pass.h"
#include "solving/black_defences.h"
#include "solving/defence_classification.h"
#include "solving/heuristics_prompt.h"
#include "solving/shown_board.h"
#include "solving/solution_texts.h"
#include "solving/solving_bookkeeping.h"
#include "solving/solving_thread.h"
#include "solving/solving_window.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// A steady clock serves differences only: changing the system time during a solve does not bend
// the measured length.
uint64_t NowMilliseconds()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

// The moves listed here may still be illegal, so callers test them with MakeWhiteMove or
// RemoveIllegalWhiteMoves.
uint8_t GenerateWhiteMoves(const TChessboard& board, TMove* list)
{
    // A value of -1 means the white king is not in check. Otherwise the replies to the check
    // replace the whole list.
    if (board.m_cWhiteKingCheck != -1)
        return board.GenerateWhiteCheckReplies(list);
    int count = 0;
    // The loop stops once 32 or fewer slots are left. One figure has at most 27 moves (a queen in
    // the centre), so the figure in hand cannot write past MAX_MOVES.
    for (uint8_t field = 0; field < 64 && count < MAX_MOVES - 32; ++field)
        if (board.m_cFields[field] & FIGURE_WHITE)
            count += board.GenerateWhiteFigureMoves(field, list + count);
    return static_cast<uint8_t>(count);
}

int CountMen(const TChessboard& board)
{
    int men = 0;
    for (uint8_t count : board.m_cFigureCounts)
        men += count;
    return men;
}

// The key shown on the board the solve analysed, the one shown when the solve started (the
// user may have taken a move back once the problem was no longer being solved): its from field
// first, then the board after it. Returns that board, or null when the key was refused. Unlike a
// move animation it keeps no count: the solve counts itself until it ends.
TChessboard* ShowKeyOnAnalysedBoard(TChessboard& board, const TMove& key)
{
    const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(g_bRegressionRequested ? 100 : 800)); };
    // The flag has to fall again on both ways out: the catch block clears it before rethrowing,
    // and the normal path clears it before the final repaint.
    SetBoardMoveInProgress(true);
    TChessboard* before = nullptr;
    TChessboard* after = nullptr;
    bool bMade = false;
    try {
        SetMarkedField(key.m_cFrom);
        RepaintMainWindow();
        pause();
        SetMarkedField(key.m_cTo);
        {
            CCriticalSectionGuard display(g_csDisplay);
            // The board on display is remembered under the lock, because it may differ from the
            // analysed one and is what has to return if the key is refused.
            before = g_pDisplayedChessboard;
            // A from or to field outside 0 to 63 gives no copy, so nothing is played and the
            // function returns null.
            after = key.m_cFrom < 64 && key.m_cTo < 64 ? CopyToStackSlot(board) : nullptr;
        }
        if (after) {
            ShowChessboard(after, false, false);
            TMove made = key;
            {
                // The copy is shown already: the window paints it under the display lock.
                CCriticalSectionGuard display(g_csDisplay);
                // The move is made on the copy, never on the analysed board, which the caller
                // still needs. The local made is passed because key is const.
                bMade = after->MakeWhiteMove<true>(made);
            }
            if (bMade)
                UpdateRedoListAfterMove(key, -1);
        }
    } catch (...) {
        // The error is the solve's; the board is not left half-made, nor the window waiting.
        if (after && !bMade)
            ShowChessboard(before ? before : &board, false, true);
        SetBoardMoveInProgress(false);
        throw;
    }
    // This covers a move that MakeWhiteMove rejected. If no board was on display before, the
    // analysed one is shown instead.
    if (after && !bMade) {
        // A refused key is not shown half-made.
        ShowChessboard(before ? before : &board, false, true);
        after = nullptr;
    }
    SetBoardMoveInProgress(false);
    RepaintMainWindow();
    RefreshMenusAndButtons();
    // The target field stays marked for one more pause after the move is on the board, and then
    // the mark is removed.
    pause();
    UnmarkField(key.m_cTo);
    RepaintMainWindow();
    return after;
}

// Gives the last odd number up to plies: for 5, (4 | 1) is 5 and 5 stays; for 6, (5 | 1) is 5,
// which differs, so the result is 5. Zero is handled first and stays 0.
uint16_t LargestOddNotAbove(uint16_t plies)
{
    return static_cast<uint16_t>(plies == 0 ? 0 : ((plies - 1) | 1) == plies ? plies : plies - 1);
}

bool IsShownProblem(uint32_t number)
{
    // The lock covers the pointer and the reads through it. The answer can be out of date as soon
    // as the function returns, so the solve asks again at later steps.
    CCriticalSectionGuard display(g_csDisplay);
    const TChessboard* board = g_pDisplayedChessboard;
    return board && board->m_pProblem && board->m_pProblem->GetNumber() == number;
}

// The mate tests of the material rules with at most three plies.
bool HasWhiteMateWithinThree(TChessboard& board)
{
    return HasWhiteMateInTwoCapped(board);
}

// The material rules after Black's reply: -1 the White move is refuted, 1 the reply is settled
// (no length), 0 the classification gives up.
int JudgeByMaterial(TChessboard& after, bool bCaptured)
{
    const uint8_t* c = after.m_cFigureCounts;
    // The rules below know only white pawns and at most two minor pieces. With a queen, a rook or
    // three minor pieces the search has to decide.
    if (c[COUNT_WHITE_QUEENS] || c[COUNT_WHITE_ROOKS] || c[COUNT_WHITE_BISHOPS] + c[COUNT_WHITE_KNIGHTS] > 2)
        return 0;
    const int n = c[COUNT_WHITE_KNIGHTS], b = c[COUNT_WHITE_BISHOPS];
    const int k = after.BlackKingField();
    const int f = FileOf(k), r = RankOf(k);
    // The edge is read from the state bits and the corner from file and rank, so the state must
    // already describe the position after the reply.
    const bool bEdge = (after.m_shState & STATE_EDGE_DISTANCE) == 0;
    const bool bCorner = (f == 0 || f == 7) && (r == 0 || r == 7);
    const bool bWhitePawns = c[COUNT_WHITE_PAWNS] != 0, bBlackPawns = c[COUNT_BLACK_PAWNS] != 0;
    // Two knights without pawns cannot force mate on a bare king, so the rules look for an
    // immediate mate that Black's own men or a king at the edge may allow.
    if (n == 2 && b == 0) {
        if (bWhitePawns || bBlackPawns)
            return 0;
        const int queens = c[COUNT_BLACK_QUEENS], rooks = c[COUNT_BLACK_ROOKS];
        const int minors = c[COUNT_BLACK_BISHOPS] + c[COUNT_BLACK_KNIGHTS];
        const int p = queens + rooks + minors;
        // Both helpers answer 0 when a mate exists, because its length is still to be found, and
        // -1 when there is none.
        const auto mateInOne = [&] { return after.HasWhiteMateInOne() ? 0 : -1; };
        const auto threePly = [&] { return HasWhiteMateWithinThree(after) ? 0 : -1; };
        // Against a bare king the move counts as refuted, except when the king is at the edge and
        // White's move or the reply captured something. Then the search decides.
        if (p == 0)
            return !bEdge ? -1 : bCaptured ? 0 : -1;
        // With one black piece besides the king, a queen leaves just a mate in one to test and a
        // rook the longer test. A bishop or knight gives up at once, before the edge is looked at.
        if (p == 1) {
            if (queens)
                return !bEdge ? -1 : mateInOne();
            if (minors)
                return 0;
            return !bEdge ? -1 : threePly();
        }
        if (minors)
            return 0;
        if (!bEdge)
            return -1;
        // From two pieces on, without minor ones, queens alone still need just the mate in one.
        // One rook among them calls for the longer test.
        return rooks == 0 ? mateInOne() : threePly();
    }
    // White has no pieces here: without pawns there is nothing to mate with, and with pawns the
    // verdict rests on whether one can promote in time.
    if (n + b == 0)
        return !bWhitePawns ? -1 : after.AreWhitePawnsTooFarToPromote() ? -1 : 0;
    if (n + b == 1 && bWhitePawns)
        return 0;
    // Counts the black men on the fields around the black king. A lone minor piece can mate only
    // if such men take flight fields from their own king.
    int neighbours = 0, square = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if ((df || dr) && IsOnBoard(f + df, r + dr) && (after.m_cFields[FieldOf(f + df, r + dr)] & FIGURE_BLACK))
                ++neighbours;
        }
    square = neighbours;
    // White has a single bishop and no pawns here, as the pawn case has returned above. With one
    // neighbour the position stays open only for a king in a corner or on field 57 or 62; two
    // neighbours suffice anywhere.
    if (b == 1 && n == 0) {
        if (neighbours == 0)
            return -1;
        if (bCorner || neighbours >= 2 || k == 62 || k == 57)
            return 0;
        return -1;
    }
    if (n == 1 && b == 0) {
        int blackMen = 0;
        for (uint8_t code : after.m_cFields)
            if ((code & FIGURE_BLACK) && (code & FIGURE_TYPE_MASK) != FIGURE_KING)
                ++blackMen;
        // With at most one black man besides the king a lone knight is judged too weak. The
        // exception is a king on an outer file that also holds a black pawn.
        if (!((f == 0 || f == 7) && after.HasBlackPawnOnFile(f)) && blackMen <= 1)
            return -1;
        if (bBlackPawns)
            return 0;
        // The distance between the kings in king moves: the larger of the file and rank
        // differences.
        const int d = std::max(std::abs(f - after.m_cWhiteKingFile), std::abs(r - after.m_cWhiteKingRank));
        const int score = 2 * (bCorner ? 1 : 0) + 3 * (bEdge ? 1 : 0) + square;
        // A corner king scores 2 + 3 = 5 and passes at any distance. An edge king with one
        // neighbour scores 3 + 1 = 4, which is enough while the white king is within two steps,
        // but not at distance 3, where 5 is needed.
        return score < 4 + (d > 2 ? 1 : 0) ? -1 : 0;
    }
    // Left over here are two minor pieces, either with a bishop among them or as two knights that
    // did not fit above. No rule applies, so the search decides.
    return 0;
}

// The move is played on a copy to see its effect: a mate adds x and the mate suffix, a plain check
// adds +. If no slot is free or the move is illegal, the text comes back without marks.
std::wstring MoveTextWithMarks(TChessboard& board, const TMove& move)
{
    std::wstring text = NarrowToWide(DefenceMoveText(board, move));
    TChessboard* after = CopyToStackSlot(board);
    TMove made = move;
    if (after && after->MakeWhiteMove<true>(made)) {
        if (after->IsCheckmate(false)) {
            text += L"x" + GetModelMateSuffix(after->IsCheckmate(true));
        } else if (after->GetCheckState() != 0) {
            text += L"+";
        }
    }
    return text;
}

} // namespace

std::set<uint16_t> GetPositionSolveDepths(const TChessboard& board, uint16_t x, int16_t regLength)
{
    // The set sorts the depths and drops duplicates, so the remembered mate length can be inserted
    // freely. The solve relies on the rising order: x comes last and short mates are found first.
    std::set<uint16_t> depths{x};
    if (x > 1)
        depths.insert(1);
    if (regLength > 0 && regLength < x)
        depths.insert(static_cast<uint16_t>(regLength));
    // The thresholds leave out the odd depth just below x from 9 up: x = 9 gives 1, 3, 5, 9 and x
    // = 13 gives 1, 3, 5, 7, 9, 13. A remembered length can fill that gap.
    if (x > 4)
        depths.insert(3);
    if (x > 6)
        depths.insert(5);
    if (x > 9)
        depths.insert(7);
    if (x > 11)
        depths.insert(9);
    if (x > 13)
        depths.insert(11);
    const TChessProblem* problem = board.m_pProblem;
    const bool bSnapshot = problem && problem->m_bStartHeuristicsRestored;
    const TAnalysisContext* context = board.m_pAnalysisContext;
    // Depth 13 joins just for x above 15, and not when the start heuristics were restored together
    // with a known mate length, nor under the listed state and zugzwang conditions.
    if (x > 15 && (!bSnapshot || regLength < 1) && !(board.m_shState & STATE_NO_WHITE_MOVE_YET) &&
        !(board.m_nSpecialHeuristics & SH_ZUGZWANGTRIANGLES) &&
        (!context || context->m_Control.m_cZugzwangQueenField < 0 || !board.MatchesQueenVersusRookPattern()))
        depths.insert(13);
    return depths;
}

int CountLongDepths(const std::set<uint16_t>& depths)
{
    int count = static_cast<int>(depths.size());
    const auto band = [&](uint16_t low, uint16_t high) {
        for (uint16_t d : depths)
            if (d >= low && d <= high)
                return true;
        return false;
    };
    // Each band that holds a depth takes off one, whatever the number of depths in it. For 1, 3,
    // 5, 9 this is 4 - 3 = 1, which leaves the depth from 8 up that the progress total counts.
    count -= band(1, 1) + band(2, 3) + band(4, 5) + band(6, 7);
    return count;
}

std::wstring FormatSolutionGroups(const TSolutionGroups& groups, bool bNoLabels)
{
    std::wstring out;
    bool bFirst = true;
    uint16_t previous = 0;
    for (const auto& [depth, texts] : groups) {
        // A group emptied by a key moving to a smaller depth gets no label of its own.
        if (texts.empty())
            continue;
        if (!bFirst) {
            // The label belongs to the group just finished, so it is written when the next one
            // starts and the last group gets none. Depth 3 with A and depth 5 with B and C give "A
            // (#2)  | B, C", as 3 / 2 + 1 is 2.
            if (!bNoLabels)
                out += L" (#" + std::to_wstring(previous / 2 + 1) + L") ";
            out += L" | ";
        }
        for (size_t i = 0; i < texts.size(); ++i)
            out += (i ? L", " : L"") + texts[i];
        bFirst = false;
        previous = depth;
    }
    return out;
}

// Reduces a move text to the move alone, so that texts of the same move compare equal when their
// marks differ: "Kd5+" becomes "Kd5".
std::wstring StripMoveMarks(const std::wstring& text)
{
    for (const wchar_t mark : {L'+', L'x', L'='}) {
        const size_t at = text.find(mark);
        if (at != std::wstring::npos)
            return text.substr(0, at);
    }
    return text;
}

void RemoveSolutionText(TSolutionGroups& groups, const std::wstring& text, uint16_t depth)
{
    const auto it = groups.find(depth);
    if (it == groups.end())
        return;
    const std::wstring key = StripMoveMarks(text);
    for (auto t = it->second.begin(); t != it->second.end(); ++t)
        if (StripMoveMarks(*t) == key) {
            // The erase invalidates the iterator, so the loop must end here. The group may be left
            // empty; it stays in the map and FormatSolutionGroups passes over it.
            it->second.erase(t);
            break;
        }
}

void CollectSolutionMovesByDepth(const std::map<TMove, uint16_t, MoveIdentityLess>& foundDepth,
                                 TUniqueMoveVector<TMove>& solutions)
{
    // The map is ordered by move, so it is turned round by depth first. That puts a shortest mate
    // at solutions[0], the move the thread later shows as the key.
    solutions.clear();
    std::map<uint16_t, std::vector<TMove>> byDepth;
    for (const auto& [move, depth] : foundDepth)
        byDepth[depth].push_back(move);
    for (const auto& [depth, moves] : byDepth)
        for (const TMove& move : moves)
            solutions.PushUnique(move);
}

void UpdateRootGlobalRegisterFlag(TChessboard& board)
{
    board.UpdateGlobalRegisterFlag(false);
}

// Sorts the white root moves by mate length in plies: class 1 mates at once, class 0 does not
// mate. It is all or nothing: a single open reply or a missing stack slot returns false, and
// classes is then half filled and must not be used.
bool ClassifyRootMoves(TChessboard& board, std::map<uint16_t, std::vector<TMove>>& classes)
{
    classes.clear();
    // The classification runs with at most the single-queen-mate heuristic set. The guard restores
    // the former bits on the early returns as well.
    const CRestoreOnExit<uint32_t> heuristics(board.m_nSpecialHeuristics, board.m_nSpecialHeuristics & SH_SINGLEQUEENMATE);
    TMove whiteMoves[MAX_MOVES];
    const uint8_t whiteCount = GenerateWhiteMoves(board, whiteMoves);
    for (uint8_t w = 0; w < whiteCount; ++w) {
        TChessboard* afterWhite = CopyToStackSlot(board);
        if (!afterWhite)
            return false;
        TMove madeWhite = whiteMoves[w];
        // The capture is read before the move is made, since afterwards the target field holds the
        // moved figure itself.
        const bool bWhiteCaptured = board.m_cFields[whiteMoves[w].m_cTo] != 0;
        if (!afterWhite->MakeWhiteMove(madeWhite))
            continue;
        TMove replies[MAX_MOVES];
        const uint8_t replyCount = GenerateBlackMoves(*afterWhite, replies);
        // bLegal tells a position with replies from mate or stalemate, as the generated list may
        // hold illegal moves. One refuting reply ends the loop, for Black needs no second.
        bool bLegal = false, bRefuted = false;
        int32_t longest = 0;
        for (uint8_t i = 0; i < replyCount && !bRefuted; ++i) {
            TChessboard* afterBlack = CopyToStackSlot(*afterWhite);
            if (!afterBlack)
                return false;
            TMove reply = replies[i];
            const bool bReplyCaptured = afterWhite->m_cFields[reply.m_cTo] != 0;
            // Zero means an illegal reply, which is skipped. A negative result counts as a
            // refutation straight away.
            const int8_t made = afterBlack->MakeBlackMove<false>(reply);
            if (made == 0)
                continue;
            bLegal = true;
            if (made < 0) {
                bRefuted = true;
                break;
            }
            const int men = CountMen(*afterBlack);
            bool bSettled = false;
            // A register is consulted only without castling or en passant rights. If they exist,
            // or there is no register container, the material rules decide.
            if (men > 0 && afterBlack->HasNoCastlingOrEnPassantRights() && g_pGlobalRegisterContainer) {
                // Up to five men a register is tried in any case. With more men the position must
                // fit the single-queen-mate pattern.
                bool bAsk = men <= 5;
                if (!bAsk) {
                    const bool bPromoted = (reply.m_cPromotion & FIGURE_TYPE_MASK) != 0;
                    bAsk = (afterBlack->m_nSpecialHeuristics & SH_SINGLEQUEENMATE) ||
                           ((afterBlack->m_shPliesLeft == afterBlack->m_shPliesAtRoot || bReplyCaptured || bPromoted) &&
                            (afterBlack->IsSingleQueenMatePosition(false) || afterBlack->IsSingleQueenMatePosition(true)));
                    // Below the root the pattern holds only while the queen lives and the reply
                    // took no white figure of the pattern (one standing among black pawns is spare).
                    if (bAsk && afterBlack->m_shPliesLeft != afterBlack->m_shPliesAtRoot) {
                        const TAnalysisContext& context = *afterBlack->m_pAnalysisContext;
                        bAsk = afterBlack->m_cFigureCounts[COUNT_WHITE_QUEENS] != 0 &&
                               !(bReplyCaptured && context.m_Heuristics.m_SingleQueenMateWhiteFields.Contains(reply.m_cTo) &&
                                 !context.m_Heuristics.m_SingleQueenMateBlackPawnFields.Contains(reply.m_cTo));
                    }
                }
                if (bAsk) {
                    // A register that was handed out has to be released, so the answer is read
                    // first and the release comes before the branch that leaves the loop. A null
                    // register leaves the reply to the material rules.
                    TGlobalRegister* reg = g_pGlobalRegisterContainer->GetRegister(*afterBlack);
                    if (reg) {
                        afterBlack->m_shNodeFlags |= NODE_FLAG_GLOBAL_REGISTER;
                        const uint16_t v = reg->IsMateByIndex(*afterBlack);
                        g_pGlobalRegisterContainer->ReleaseRegister(reg, false);
                        if (v == GLOBREG_NO_MATE) {
                            bRefuted = true;
                            break;
                        }
                        // Black chooses the longest resistance, so the length of the white move is
                        // the maximum over the replies.
                        longest = std::max<int32_t>(longest, static_cast<int16_t>(v));
                        bSettled = true;
                    }
                }
            }
            if (bSettled)
                continue;
            // The node flag must not claim a register that gave no answer, so it is cleared before
            // the material rules are applied.
            afterBlack->m_shNodeFlags &= static_cast<uint16_t>(~NODE_FLAG_GLOBAL_REGISTER);
            const int verdict = JudgeByMaterial(*afterBlack, bWhiteCaptured || bReplyCaptured);
            // One undecided reply makes the length of this move unknown, and with it the whole
            // table, so the caller searches instead.
            if (verdict == 0)
                return false;
            if (verdict < 0)
                bRefuted = true;
        }
        // The white move and the reply add two plies to the register's length: a longest answer of
        // 3 puts the move in class 5. Without a legal reply, check means mate and class 1, and no
        // check means stalemate and class 0.
        if (bRefuted)
            classes[0].push_back(whiteMoves[w]);
        else if (bLegal)
            classes[longest > 0 ? static_cast<uint16_t>(longest + 2) : 0].push_back(whiteMoves[w]);
        else
            classes[afterWhite->m_cBlackKingCheck != -1 ? 1 : 0].push_back(whiteMoves[w]);
    }
    return true;
}

void FormatSettledClasses(const std::map<uint16_t, std::vector<TMove>>& classes, uint16_t x, uint16_t o,
                          TUniqueMoveVector<TMove>& solutions, std::wstring& solutionText, std::wstring& longerText)
{
    uint16_t previous = 0;
    for (const auto& [depth, moves] : classes) {
        if (depth == 0 || moves.empty())
            continue;
        // The move number counts from the start of the problem. With o = 7 and x = 5, depth 5
        // gives (7 + 5 - 5 + 1) / 2 = 4 and depth 9 gives 6.
        const std::wstring n = std::to_wstring((o + depth - x + 1) / 2);
        // Mates that fit into the plies left become solutions. Longer ones appear in the text
        // alone, behind ">>".
        if (depth <= x)
            for (const TMove& move : moves)
                solutions.PushUnique(move);
        if (!solutionText.empty())
            solutionText += depth == previous ? L", " : depth > x ? L" >> #" + n + L" " : L" | ";
        solutionText += FormatMovesWithMarks(moves, nullptr);
        // The classes come in rising depth, so solutions is complete before the first longer
        // class. The text of longer mates therefore stays empty whenever a mate in time exists.
        if (solutions.empty()) {
            longerText += L" >> #" + n + L" ";
            std::vector<uint8_t> none(moves.size(), 0);
            longerText += FormatMovesWithMarks(moves, &none);
        }
        previous = depth;
    }
}

std::wstring FormatPositionSolveTime(uint64_t milliseconds)
{
    return L" (" + NarrowToWide(FormatSolvingTime(milliseconds)) + L" sec.)";
}

// Finds white moves after which the temporary register already knows a mate against each black
// reply, without a search. With a list it collects them and returns their count; without one it
// stops at the first and returns 1.
uint8_t TChessboard::FindRegisterMateMoves(TMove* first, std::vector<TMove>* list)
{
    // Cleared before the early returns, so the caller reads an empty move whenever the result is
    // 0.
    if (first)
        *first = EMPTY_MOVE;
    const uint8_t mode = m_cCaptures & CAPTURES_ONE_COLOUR_MODE;
    // The masked capture bits must be all clear or all set. A partial setting, a short solve or an
    // ambiguous position gives 0.
    if (!m_pProblem || m_shPliesAtRoot <= 9 || m_shPliesLeft <= 2 || IsAmbiguousForRegisters(*this) ||
        (mode != 0 && mode != CAPTURES_ONE_COLOUR_MODE))
        return 0;
    // The position itself is looked up first. Unless the register holds a value from 1 to 127 for
    // it, the costlier test of the moves is not worth starting.
    const uint8_t known = LookUpTemporaryRegisterUnguarded(m_shPliesLeft);
    if (known < 1 || known > 127)
        return 0;
    TMove moves[MAX_MOVES];
    const uint8_t count = GenerateWhiteMoves(*this, moves);
    uint8_t found = 0;
    for (uint8_t i = 0; i < count; ++i) {
        TChessboard* copy = CopyToStackSlot(*this);
        if (!copy)
            break;
        TMove made = moves[i];
        // White's move and Black's reply use two plies: with 11 left, the positions after the
        // replies must be register mates within 9.
        if (!copy->MakeWhiteMove(made) || copy->AreAllBlackRepliesRegisterMates(static_cast<uint16_t>(m_shPliesLeft - 2)) != 1)
            continue;
        if (found == 0 && first)
            *first = moves[i];
        ++found;
        if (!list)
            break;
        list->push_back(moves[i]);
    }
    return found;
}

// Goes through the depths twice, once asking the registers and once searching; registerPhase says
// which round is the register one, and 0 puts it first. The results go to found, solutions and
// solutionText as they come, so they hold what was reached if the solve stops or throws.
void TChessProblem::SolveFromPositionByDepths(TChessboard& board, const TChessboard* lineStart, const std::set<uint16_t>& depths,
                                              uint8_t registerPhase, bool bPromptHeuristics, uint16_t rootNodeFlags, bool& found,
                                              TUniqueMoveVector<TMove>& solutions, std::wstring& solutionText)
{
    // Kept before PrepareTask sets the board up for other depths. Comparing d with x later tells
    // an intermediate pass from the full one.
    const uint16_t x = board.m_shPliesLeft;
    std::map<TMove, uint16_t, MoveIdentityLess> foundDepth;
    TSolutionGroups groupTexts;
    int previousDepth = -1;
    bool bNoLabels = false;
    const bool bAll = (m_cSolutionMode & SOLVE_ALL_SOLUTIONS) != 0;
    const int longCount = CountLongDepths(depths);
    const uint16_t largest = depths.empty() ? 0 : *depths.rbegin();
    bool bPassTotalSet = false;
    for (int phase = 0; phase < 2; ++phase) {
        const bool bRegisterPhase = phase == registerPhase;
        for (const uint16_t d : depths) {
            // Tested between depths, not inside one: the depth that finds a mate is finished
            // before a solve for one solution ends. A found already true on entry ends it at once.
            if (found && !bAll)
                return;
            TEngineStateView state = TEngineStateView::Read(*this);
            // A paused solve waits here between depths and looks at the state again every 100 ms.
            while (state.m_cState == SCHEDULER_WAIT) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                state = TEngineStateView::Read(*this);
            }
            if (state.m_cState >= SCHEDULER_SWITCH)
                return;
            // Prepares the board for depth d. It must come before both the register question and
            // the pass, as FindRegisterMateMoves reads the plies left from the board.
            board.PrepareTask(d, false, lineStart);
            // The pass of each depth starts from the heuristics the solve began with: what the
            // last depth's relaxation did is no longer in force (its own reset is skipped here).
            if (board.m_pAnalysisContext)
                board.m_pAnalysisContext->m_Control.m_bDLFUDroppedWithFallback = 0;
            if (bRegisterPhase) {
                if (d <= 1)
                    continue;
                std::vector<TMove> listed;
                board.FindRegisterMateMoves(nullptr, &listed);
                for (const TMove& m : listed) {
                    // The depths rise, so a move listed earlier in this round keeps its smaller
                    // depth.
                    if (foundDepth.count(m))
                        continue;
                    solutions.PushUnique(m);
                    foundDepth[m] = d;
                    const std::wstring text = MoveTextWithMarks(board, m);
                    groupTexts[d].push_back(text);
                    // A register proves a mate within d plies, not the shortest one, hence "or
                    // less". A move listed at 5 followed by one at 9 reads "A (#3 or less)  | B".
                    if (previousDepth >= 0)
                        solutionText += previousDepth == d ? L", "
                                                           : L" (#" + std::to_wstring(previousDepth / 2 + 1) + L" or less) " + L" | ";
                    solutionText += text;
                    previousDepth = d;
                    if (bAll && m_pfnSolutionsText)
                        m_pfnSolutionsText(MoveKey(m), WideToNarrow(text).c_str(), m_nNumber, nullptr);
                    found = true;
                    // From now on FormatSolutionGroups leaves out the exact "#n" labels, since
                    // some groups hold register moves whose depth is just an upper bound.
                    bNoLabels = true;
                }
                continue;
            }
            if (bPromptHeuristics)
                g_bPromptHeuristicsOnce = true;
            if (board.m_pAnalysisContext)
                board.m_pAnalysisContext->ResetPlyTables();
            // The pass may change the heuristics on the board. They are saved here and restored
            // after it, so that the next depth starts from the same set.
            const uint32_t savedHeuristics = board.m_nSpecialHeuristics;
            board.m_shNodeFlags = rootNodeFlags;
            UpdateRootGlobalRegisterFlag(board);
            if (board.m_pAnalysisContext)
                board.m_pAnalysisContext->m_Control.m_cRelaxationNumber = 0;
            if (d >= 8 && !bPassTotalSet) {
                // The total is set once, before the first depth from 8 up. With 4 steps without
                // the edge, 6 with it and three long depths it is (4 + 1) + (6 + 1) * 2 = 19, plus
                // 1 if the pass without heuristics is on.
                TRelaxationPassCount withEdge, withoutEdge;
                const uint64_t c1 = board.CountRelaxationPasses(withEdge, true).m_nSteps;
                const uint64_t c0 = board.CountRelaxationPasses(withoutEdge, false).m_nSteps;
                const bool bNoHeuristicsPass = board.m_pAnalysisContext && board.m_pAnalysisContext->m_Control.m_bRunPassWithoutHeuristics;
                m_nProgressPassTotal.store((c0 + 1) + (c1 + 1) * static_cast<uint64_t>(std::max(longCount - 1, 0)) +
                                           (bNoHeuristicsPass ? 1u : 0u));
                bPassTotalSet = true;
            }
            if (d == largest)
                m_bProgressWaitsForLastDepth.store(0, std::memory_order_relaxed);
            TUniqueMoveVector<TMove> foundMoves;
            foundMoves.m_bUnique = true;
            const TPassResult pass = RunSolvingPass<false>(board, d, &foundMoves, {.m_bIntermediateDepth = d != x});
            found = found || pass.m_Verdict == TPassVerdict::Solution;
            // Short depths are not part of the long passes' total, so their progress is wiped
            // before the next depth.
            if (d <= 7)
                m_nProgressDone.store(0);
            board.m_nSpecialHeuristics = savedHeuristics;
            // The parameters are computed from the heuristics, so this has to follow their
            // restoration.
            board.m_nHeuristicParams = board.ComputeHeuristicParams();
            for (const TMove& m : foundMoves) {
                const auto it = foundDepth.find(m);
                // A known depth that is no greater stands. A greater one can come from the
                // register round: a move listed there at 9 and found by the search at 5 moves to
                // group 5, and its old text is removed.
                if (it != foundDepth.end() && it->second <= d)
                    continue;
                std::vector<uint8_t> kinds{GetMateKindOfMove(board, m)};
                const std::wstring text = FormatMovesWithMarks({m}, &kinds);
                groupTexts[d].push_back(text);
                if (it != foundDepth.end())
                    RemoveSolutionText(groupTexts, text, it->second);
                foundDepth[m] = d;
                // Both results are rebuilt from the maps, not extended, because a move may have
                // changed its group. This also replaces the text written in the register round.
                solutionText = FormatSolutionGroups(groupTexts, bNoLabels);
                CollectSolutionMovesByDepth(foundDepth, solutions);
            }
        }
    }
}

namespace {

// The error boundary of the position solve.
void ReportPositionSolveError(TChessProblem& problem, uint32_t number, const std::string& message)
{
    // The solving state is taken back before a message appears, so the program is not left looking
    // busy while the user reads it.
    SetProblemSolving(false, static_cast<int32_t>(number));
    problem.m_bSolvingFromPosition = 0;
    problem.m_shSolvePlies = static_cast<int16_t>(problem.m_shPlies);
    SetStatusText(std::wstring());
    if (IsShownProblem(number)) {
        RepaintMainWindow();
        ShowMessageBox(message, WideToNarrow(ErrorOccurredCaption()), MESSAGE_BOX_OK | MESSAGE_BOX_ICON_WARNING);
    } else {
        ShowBackgroundSolveError(problem, message);
    }
}

} // namespace

// Runs one position solve from start to end: takes the requested board, classifies or searches,
// then shows the result on the board, or in the background if another problem is on display by
// then.
void SolveFromPositionThreadProc()
{
    // A.
    while (g_nBlackDefenceSolves.load() != 0 || g_nMoveAnimations.load() != 0)
        std::this_thread::yield();
    // Raised after the wait for defence solves and move animations. The guard lowers it on each
    // way out, including the early returns.
    g_nPositionSolves.fetch_add(1);
    const TCounterDecrementGuard counted(g_nPositionSolves);
    // The exchange takes the request and clears it in one step, so a second thread cannot pick up
    // the same board.
    TChessboard* board = g_pPositionToSolve.exchange(nullptr);
    if (!board || !board->m_pProblem)
        return;
    TChessProblem& p = *board->m_pProblem;
    p.EnsureSolvedProblemsLoaded();
    const uint32_t number = p.GetNumber();
    TAnalysisContext& context = board->EnsureAnalysisContext();
    context.ResetForPositionSolve();
    if (p.m_pStartChessboard)
        p.Solving().m_TemporaryRegister.SetBucketCount(p.m_pStartChessboard->m_shPliesAtRoot < 15 ? REGISTER_BUCKETS_SMALL
                                                                                        : REGISTER_BUCKETS_LARGE);
    p.m_bStoppedByUser.store(0);
    p.m_bHeuristicsPromptCancelled = 0;
    p.m_bSolvingFromPosition = 1;
    p.m_shSolvePlies = static_cast<int16_t>(board->m_shPliesLeft);
    g_nDialogMilliseconds = 0;
    ForgetPeekedThread();
    try {
        p.m_bSafeMode = p.IsSafeModeRun(p.m_cSolutionMode & SOLVE_ALL_SOLUTIONS) ? 1 : 0;
        // The smaller of the program option and the board's own limit counts, and never less than
        // 0: option 4 with limit 2 gives 2, and a limit of -1 gives 0.
        p.m_cSchedulerLevels = static_cast<uint8_t>(
            std::max<int16_t>(0, std::min<int16_t>(g_ProgramOptions.SchedulerLevels,
                                                   board->LimitSchedulerLevels(g_ProgramOptions.SchedulerLevels))));
        p.m_fProgressPercent.store(0.0f);
        p.m_nProgressDone.store(0);
        UpdateRootGlobalRegisterFlag(*board);
        p.m_bStartHeuristicsRestored = p.RestoreSolutionHeuristics(*board) ? 1 : 0;
        SetSearchProgressCallback(ReportSolvingProgress);
        PrepareHeuristicsPrompt(p);
        p.m_pfnSolutionsText = ReportSolutionFound;
        ReportSolutionFound(0, nullptr, number, nullptr);
        const uint16_t x = board->m_shPliesLeft;
        const int16_t regLength =
            p.Solving().m_TemporaryRegister.GetShortestMate(x, *board, board->m_nSpecialHeuristics, board->m_nHeuristicParams);
        board->m_cPass = 1;
        board->RecountAndValidate(false);
        // The mates an earlier search of this line left there are no mates of this position.
        context.m_vUniqueMoves.clear();
        const TChessboard* lineStart = board;
        // The start of the line is the board with no predecessor. The search gets it as its root
        // board, so the moves already played remain reachable.
        while (lineStart->m_pPrevious)
            lineStart = lineStart->m_pPrevious;
        context.m_Pass.m_pRootBoard = const_cast<TChessboard*>(lineStart);

        // B, C.
        const std::set<uint16_t> depths = GetPositionSolveDepths(*board, x, regLength);
        std::map<uint16_t, std::vector<TMove>> classes;
        TUniqueMoveVector<TMove> solutions;
        solutions.m_bUnique = true;
        std::wstring solutionText, longerText;
        const uint16_t o = LargestOddNotAbove(p.m_shPlies);
        // Below three plies there is no room for a white move, a reply and a mate, so such
        // positions go straight to the search.
        const bool bSettled = x >= 3 && ClassifyRootMoves(*board, classes);
        if (bSettled)
            FormatSettledClasses(classes, x, o, solutions, solutionText, longerText);

        // D.
        bool found = !solutions.empty();
        const uint64_t t0 = NowMilliseconds();
        uint64_t t1 = t0;
        // Pauses counted before this solve are kept as a base, so that just the new ones are
        // subtracted. The subtraction is capped at t1 - t0, which keeps the unsigned time from
        // wrapping.
        const uint64_t pausedAtStart = PausedMilliseconds(static_cast<int32_t>(number));
        if (!bSettled) {
            UpdateActivityIcons(ACTIVITY_STARTED);
            ResetProblemClock(number);
            SetProblemClockTimer(number, true);
            ResetEngineStateForSolve(&p, IsPauseRequested);
            // The root progress: the legal root moves times a pass total that stays far away
            // until the first long depth counts its passes; without the remembered heuristics
            // the short depths are only a prelude and the progress waits for the last one.
            TMove rootMoves[MAX_MOVES];
            // Illegal moves are removed first, because the count is the total that the progress is
            // measured against.
            const uint8_t rootCount = board->RemoveIllegalWhiteMoves(rootMoves, GenerateWhiteMoves(*board, rootMoves));
            RelaxedStore(p.m_nProgressTotal, static_cast<uint64_t>(rootCount));
            p.m_nProgressPassTotal.store(PROGRESS_PASS_TOTAL_UNKNOWN);
            p.m_bProgressWaitsForLastDepth.store(p.m_bStartHeuristicsRestored ? 0 : 1, std::memory_order_relaxed);
            const uint16_t rootFlags = board->m_shNodeFlags;
            try {
                p.SolveFromPositionByDepths(*board, lineStart, depths, 0, g_bPromptHeuristicsOnce.load(), rootFlags, found,
                                            solutions, solutionText);
            } catch (...) {
                // The icons and the clock timer were switched on above and must go off on an error
                // too. The outer handlers then report it.
                UpdateActivityIcons(ACTIVITY_ENDED);
                SetProblemClockTimer(number, false);
                throw;
            }
            UpdateActivityIcons(ACTIVITY_ENDED);
            SetProblemClockTimer(number, false);
            t1 = NowMilliseconds();
        }
        // Read before the state is reset: a stopped search without a mate proves nothing, so it is
        // neither stored nor announced as a missing solution.
        const bool bStopped = TEngineStateView::Read(p).m_cState == SCHEDULER_STOP || p.m_bStoppedByUser.load() != 0;
        p.m_bSolvingFromPosition = 0;
        // The depth loop prepared the board for other depths. The counts must be right again
        // before threats, register entries and the key are worked out from this board.
        board->m_shPliesAtRoot = o;
        board->m_shPliesLeft = x;
        context.m_Pass.m_pRootBoard = const_cast<TChessboard*>(lineStart);
        // Pauses of the whole solve are no solving time.
        t1 -= std::min(PausedMilliseconds(static_cast<int32_t>(number)) - pausedAtStart, t1 - t0);

        if (p.m_bHeuristicsPromptCancelled && solutions.empty()) {
            // The heuristics dialog was cancelled before the search: no verdict, no time.
            if (IsShownProblem(number))
                SetStatusText(std::wstring());
            SetProblemSolving(false, static_cast<int32_t>(number));
            if (IsMainLineReplayRunning())
                EndMainLineReplay();
            RefreshMenusAndButtons();
            RepaintMainWindow();
        } else if (IsShownProblem(number)) {
            // H.
            std::wstring threatText;
            // Threats are worked out for the first solution alone, and just in mate problems.
            if (!solutions.empty() && p.GetProblemType() == PROBLEM_MATE) {
                board->m_cPass = std::min<uint8_t>(board->m_cPass, 2);
                TThreatMap threats;
                if (board->FindThreatsAfterWhiteMove(solutions[0], threats))
                    FormatThreatText(threatText, threats, true);
            }
            std::wstring listText;
            if (!solutions.empty() && !solutionText.empty()) {
                // The text built during the solve is preferred. Without one, the moves are
                // formatted afresh with their mate kinds, and without solutions the longer mates
                // are listed.
                listText = solutionText;
            } else if (!solutions.empty()) {
                const std::vector<TMove> keys(solutions.begin(), solutions.end());
                std::vector<uint8_t> kinds;
                for (const TMove& key : keys)
                    kinds.push_back(GetMateKindOfMove(*board, key));
                listText = FormatMovesWithMarks(keys, &kinds);
            } else {
                listText = longerText;
            }
            const uint64_t dialog = g_nDialogMilliseconds;
            // The time spent in dialogs is no solving time. The comparison prevents a wrap below
            // zero and gives 0 instead.
            const uint64_t ms = t1 - t0 > dialog ? t1 - t0 - dialog : 0;
            SetStatusText(bSettled ? listText + SelectTextByLanguage(L" (z rejestru)", L" (from register)", L" (з реєстру)") + threatText
                                   : listText + FormatPositionSolveTime(ms) + threatText);
            SetProblemSolving(false, static_cast<int32_t>(number));
            RefreshMenusAndButtons();
            // A verdict is remembered only if a search ran to its end, with more than 12 plies and
            // a position the registers can tell apart. A missing solution is stored as well, with
            // a null move.
            if (!bSettled && !bStopped && x > 12 && !IsAmbiguousForRegisters(*board)) {
                const TMove* first = solutions.empty() ? nullptr : &solutions[0];
                p.Solving().m_SolvedProblemsRegister.Insert(x, TChessboardRegisterItem(*board), !solutions.empty(), first, true);
            }
            RepaintMainWindow();
            if (!solutions.empty()) {
                const TChessboard* shown = ShowKeyOnAnalysedBoard(*board, solutions[0]);
                // The problem is checked again because the animation took time and the user may
                // have switched to another one.
                if (IsMainLineReplayRunning() && IsShownProblem(number)) {
                    if (shown && shown->m_shPliesLeft > 0) {
                        // The return below skips the reset at the end of the procedure, so the
                        // plies are put back here before the next solve of the replay is
                        // requested.
                        p.m_shSolvePlies = static_cast<int16_t>(p.m_shPlies);
                        std::this_thread::sleep_for(std::chrono::milliseconds(100));
                        RequestStartSolving(false);
                        return;
                    }
                    // The replay ends when the key was refused or no plies are left after it.
                    EndMainLineReplay();
                    RefreshMenusAndButtons();
                    RepaintMainWindow();
                }
            } else if (!bStopped && !IsProgramClosing()) {
                // The note tells the user that a missing solution may be due to the heuristics, as
                // no pass ran without them.
                if (!context.m_Control.m_bRunPassWithoutHeuristics) {
                    if (!longerText.empty())
                        longerText += L"; ";
                    longerText += L" NOTE: Pass without heuristics is currently switched off (see heuristics selection dialog box)";
                }
                const std::wstring none = SelectTextByLanguage(L"Nie znaleziono rozwiązania", L"No solution found", L"Рішення не знайдено");
                ShowMessageBox(WideToNarrow(longerText.empty() ? none : none + L" (" + longerText + L")"),
                               WideToNarrow(SelectTextByLanguage(L"Wynik analizy", L"Result of analysis", L"Результат аналізу")),
                               MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
            }
        } else {
            // I.
            SetProblemSolving(false, static_cast<int32_t>(number));
            TChessboard* after = nullptr;
            if (!solutions.empty()) {
                // The problem is not on display, so the key is played without animation on a copy
                // of its current board. The lock is held until the copy has replaced that board,
                // which happens only if the move was legal.
                CCriticalSectionGuard display(g_csDisplay);
                TChessboard* current = p.m_pCurrentChessboard;
                after = current ? CopyToStackSlot(*current) : nullptr;
                TMove made = solutions[0];
                if (after && after->MakeWhiteMove<true>(made)) {
                    UpdateRedoListAfterMove(solutions[0], static_cast<int32_t>(number));
                    p.m_pCurrentChessboard = after;
                } else {
                    after = nullptr;
                }
            }
            // The user's stop (another file opened, the window closing) is no result.
            if (p.m_bStoppedByUser.load() == 0)
                ShowBackgroundSolveResult(p, std::vector<TMove>(solutions.begin(), solutions.end()), after);
        }
    } catch (const std::exception& e) {
        ReportPositionSolveError(p, number, e.what());
    } catch (const std::string& text) {
        ReportPositionSolveError(p, number, text);
    } catch (const std::wstring& text) {
        ReportPositionSolveError(p, number, WideToNarrow(text));
    }
    // J.
    p.m_bSolvingFromPosition = 0;
    // Repeats the reset of the error report, which does no harm, and serves the paths that end
    // without an error.
    p.m_shSolvePlies = static_cast<int16_t>(p.m_shPlies);
}
