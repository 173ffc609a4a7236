// The safe-mode decision at the start of a pass: positions in which the special heuristics may cut
// the solution away switch the problem to safe mode.
#include "analysis/analysis_guards.h"
#include "analysis/sea_snake/sea_snake_internal.h"
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "problems/chess_problem.h"

#include <map>

namespace {

// Decides whether a problem is to be solved in safe mode, by a chain of tests in which the first
// to settle the matter ends it. DecideSafeMode deals with the sea-snake case and bare material
// first, then hands a position without check to White to DecideByMobility, whose verdict switches
// the mode on, keeps it off or passes on to the key-figure tests. A hit goes through SwitchOn,
// which sets the flag on the problem, and later calls return at once. DecideByMobility can also
// change the blocked list and the heuristic flags, and these changes are not undone here.
constexpr int PROBE_LIST_SIZE = MAX_MOVES + 32;
// Below this many plies left the heuristics cannot cut enough to matter.
constexpr uint16_t SAFE_MODE_MIN_PLIES = 13;

// Counts queens, rooks, bishops and knights; colour is 0 for White and 1 for Black, as each Black
// count lies one place behind the White one.
int Pieces(const TChessboard& board, int colour)
{
    const uint8_t* n = board.m_cFigureCounts;
    return n[COUNT_WHITE_QUEENS + colour] + n[COUNT_WHITE_ROOKS + colour] + n[COUNT_WHITE_BISHOPS + colour] +
           n[COUNT_WHITE_KNIGHTS + colour];
}

bool SwitchOn(TChessboard& board)
{
    board.m_pProblem->m_bSafeMode = 1;
    return true;
}

// Under SH_SEASNAKE: a black pawn that can step down with two or more black pawns above it on its
// file (up to the 7th rank, stopping at a White pawn) gives Black tempo moves enough.
bool HasBlackPawnColumnWithTempoMoves(const TChessboard& board)
{
    const uint8_t* f = board.m_cFields;
    for (int file = 0; file < 8; ++file)
        for (int rank = 1; rank <= 6; ++rank) {
            const int s = FieldOf(file, rank);
            if ((f[s] & ~FIGURE_BLOCKED) != BLACK_PAWN || f[s - 8] != 0)
                continue;
            // A pawn with something to capture is passed over. The file tests stop the index from
            // wrapping to another row: for a pawn on 24, field 15 would be on file 7.
            if ((file > 0 && (f[s - 9] & FIGURE_WHITE)) || (file < 7 && (f[s - 7] & FIGURE_WHITE)))
                continue;
            int above = 0;
            // With black pawns on ranks 2, 3 and 5 and no white pawn between, the lowest finds two
            // above it and the test holds.
            for (int r = rank + 1; r <= 6; ++r) {
                const uint8_t code = f[FieldOf(file, r)];
                if (code == WHITE_PAWN || code == WHITE_BLOCKED_PAWN)
                    break;
                if (IsBlackPawnFigure(code))
                    ++above;
            }
            if (above >= 2)
                return true;
        }
    return false;
}

uint8_t GenerateBlackReplies(TChessboard& board, TMove* list)
{
    uint8_t count;
    if (board.m_cBlackKingCheck != -1) {
        count = board.GenerateBlackCheckReplies(list);
    } else {
        count = 0;
        // The last figure may start at entry MAX_MOVES - 1 and still write its moves, at most 27
        // for a queen, within the 32 spare entries.
        for (uint8_t s = 0; s < 64 && count < MAX_MOVES; ++s)
            if (board.m_cFields[s] & FIGURE_BLACK)
                count = static_cast<uint8_t>(count + board.GenerateBlackFigureMoves(s, list + count));
    }
    return board.RemoveIllegalBlackMoves(list, count);
}

bool IsOnEdge(int field)
{
    const int f = FileOf(field), r = RankOf(field);
    return f == 0 || f == 7 || r == 0 || r == 7;
}

int Material(const TChessboard& board, int colour)
{
    const uint8_t* n = board.m_cFigureCounts;
    // The king has no value here: a rook, a knight and two pawns make 5 + 3 + 2 = 10.
    return (n[COUNT_WHITE_BISHOPS + colour] + n[COUNT_WHITE_KNIGHTS + colour]) * 3 + n[COUNT_WHITE_ROOKS + colour] * 5 +
           n[COUNT_WHITE_QUEENS + colour] * 9 + n[COUNT_WHITE_PAWNS + colour];
}

template <int N>
bool RemoveField(TFieldSetOf<N>& set, uint8_t field)
{
    for (int i = 0; i < set.m_cCount; ++i)
        if (set.m_cFields[i] == field) {
            // The last entry fills the gap, so the order of the set is not kept; the result tells
            // the caller whether its own count must drop by one.
            set.m_cFields[i] = set.m_cFields[--set.m_cCount];
            return true;
        }
    return false;
}

template <int N>
bool HoldsWhite(const TChessboard& board, const TFieldSetOf<N>& set, bool (*test)(uint8_t code))
{
    for (int i = 0; i < set.m_cCount; ++i)
        if (test(board.m_cFields[set.m_cFields[i]]))
            return true;
    return false;
}

bool IsWhiteHeavyCode(uint8_t code) { return code == WHITE_ROOK || code == WHITE_QUEEN; }

bool IsBlockedSlot(const TChessboard& board, uint8_t field)
{
    for (uint8_t slot : board.m_cBlockedFigures)
        if (slot == field)
            return true;
    return false;
}

// The black king lifted: its flight fields (the lines through its field open).
uint8_t CountFlightsWithKingLifted(TChessboard& board)
{
    TFieldRestore lifted(board, static_cast<uint8_t>(board.BlackKingField()), 0);
    return board.CountBlackKingFlightFields();
}

// Black's one useful figure swings while White's figures are tied to their guard duties: a
// sea-snake pattern the heuristics would have to find exactly.
bool AreWhiteFiguresTiedToPendulum(TChessboard& board)
{
    TSmallFieldSet idle;
    std::map<uint8_t, std::map<uint8_t, TSmallFieldSet>> tied;
    return sea_snake::TestPendulumTies(board, idle, tied);
}

enum class TMobilityVerdict { SWITCH_ON, KEEP_OFF, GO_ON };

// White not in check: the tests of Black's useful moves against White's tempo moves. May add
// the one useful black figure to the blocked list (and then tighten the edge heuristic). KEEP_OFF
// ends the decision; GO_ON leaves it to the key-figure tests.
TMobilityVerdict DecideByMobility(TChessboard& board, THeuristicTrialCache* cache, bool bBlackKingOnEdge)
{
    constexpr TMobilityVerdict ON = TMobilityVerdict::SWITCH_ON;
    TAnalysisContext& context = *board.m_pAnalysisContext;
    const uint8_t* n = board.m_cFigureCounts;
    const int whiteKing = board.WhiteKingField(), blackKing = board.BlackKingField();
    const uint8_t* f = board.m_cFields;

    TSmallFieldSet useful;
    const uint8_t h = board.ListBlackFiguresWithUsefulMove(&useful);
    // J is the first useful figure listed, or NO_FIELD with an empty list, so a board read by J
    // needs the J < 64 test first.
    const uint8_t J = useful.m_cCount ? useful.m_cFields[0] : NO_FIELD;
    TFieldSet tempo;
    uint8_t g = board.ListWhiteFiguresWithTempoMove(&tempo);
    const bool bJPawn = J < 64 && IsBlackPawnFigure(f[J]);

    if (h == 1 && g >= 1 && tempo.Contains(static_cast<uint8_t>(whiteKing)) && J != blackKing && !bJPawn &&
        !HoldsWhite(board, tempo, IsWhitePawnFigure) && AreWhiteFiguresTiedToPendulum(board))
        return ON;

    const bool bBlockedHeuristic = (board.m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK) != 0;
    const bool bJBlocked = J < 64 && IsBlockedSlot(board, J);
    if (bBlockedHeuristic && bJBlocked && HoldsWhite(board, tempo, IsWhitePawnFigure))
        return TMobilityVerdict::KEEP_OFF;
    // The key figure's own tempo moves do not count; g drops only if the figure was in the set, so
    // a figure that was not listed is not subtracted.
    if ((board.m_nSpecialHeuristics & SH_KEYWHITEFIGURE) && RemoveField(tempo, context.m_Heuristics.m_cKeyWhiteFigureField))
        --g;

    const int whiteMaterial = Material(board, 0), blackMaterial = Material(board, 1);
    bool bSkipToEdgeTest = false;
    if (blackMaterial > whiteMaterial) {
        if (h == 1 && bBlockedHeuristic && context.m_Heuristics.m_cBlockedFigureCount < 8 && J < 64 &&
            board.GetFewestMovableBlackFiguresAfterWhiteMove() == 0 && J != blackKing && !bJBlocked) {
            // J joins the blocked list; only if it got a place and its trial returns 0 are the two
            // other king flags exchanged for SH_KEEPKINGONTHEEDGE. The parameters are computed
            // after the flags have changed, so that they belong to the new set.
            const uint8_t index = board.AddBlockedFigure(J);
            if (index != NO_FIELD && board.TrialBlockedFiguresOneByOne(static_cast<int8_t>(index), cache) == 0) {
                board.m_nSpecialHeuristics &= ~(SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED);
                board.m_nSpecialHeuristics |= SH_KEEPKINGONTHEEDGE;
                context.m_Heuristics.m_bDontLetBlackKingMove = 1;
                context.m_Heuristics.m_bDontLetBlackKingMoveExceptions = 1;
                board.m_nHeuristicParams = board.ComputeHeuristicParams();
            }
        } else if (!bBlockedHeuristic && blackMaterial >= 4 * whiteMaterial && h >= 6) {
            // Black has at least four times White's material, say 20 against 5; a single white
            // piece then settles it.
            if (Pieces(board, 0) == 1)
                return ON;
            bSkipToEdgeTest = true;
        }
    }

    if (!bSkipToEdgeTest && h <= 1 && g <= 2) {
        bool bKingFieldTest = false;
        // J may have joined the blocked list above.
        if (useful.m_cCount == 1 && bBlockedHeuristic && J < 64 && IsBlockedSlot(board, J)) {
            // Black's one useful figure is on the blocked list by now, so one white figure with a
            // tempo move, or none, is enough; with two, one of them must be a slider that pins a
            // black figure.
            if (tempo.m_cCount <= 1)
                return ON;
            if (tempo.m_cCount == 2)
                for (int i = 0; i < 2; ++i) {
                    const uint8_t s = tempo.m_cFields[i];
                    const uint8_t code = f[s];
                    if ((code == WHITE_BISHOP || code == WHITE_ROOK || code == WHITE_QUEEN) && board.FindBlackFigurePinnedBySlider(s) != 0)
                        return ON;
                }
        }
        if (HoldsWhite(board, tempo, IsWhiteHeavyCode)) {
            bKingFieldTest = true;
        } else {
            // Without a rook or queen among the tempo figures, the white king must be one of them
            // or the mode goes on.
            if (tempo.m_cCount == 0 || !tempo.Contains(static_cast<uint8_t>(whiteKing)))
                return ON;
            if (tempo.m_cCount >= 2 && KingDistance(whiteKing, blackKing) == 2 &&
                !board.HasBlackKingFlightFieldFrom(board.m_cBlackKingFile, board.m_cBlackKingRank))
                return ON;
            int crowd = board.CountBlackFiguresNextToBlackKing();
            // Adds the white men around the black king; its own field in the middle holds a black
            // code and adds nothing, and IsOnBoard is asked before the index is formed. Four black
            // and two white neighbours make the 6 needed.
            for (int r = board.m_cBlackKingRank - 1; r <= board.m_cBlackKingRank + 1; ++r)
                for (int file = board.m_cBlackKingFile - 1; file <= board.m_cBlackKingFile + 1; ++file)
                    crowd += IsOnBoard(file, r) && (f[FieldOf(file, r)] & FIGURE_WHITE);
            if (crowd >= 6 && n[COUNT_BLACK_BISHOPS] == 1 && Pieces(board, 1) == 1 && n[COUNT_WHITE_KNIGHTS] == 1 &&
                Pieces(board, 0) == 1)
                return ON;
            bKingFieldTest = true;
        }
        if (bKingFieldTest && tempo.m_cCount == 1 && tempo.m_cFields[0] == whiteKing && useful.m_cCount == 1 &&
            J == blackKing && CountFlightsWithKingLifted(board) == 1 && Pieces(board, 0) >= 3 && Pieces(board, 1) >= 3)
            return ON;
    }

    // A lone king hunted by at most two minor figures.
    if (bBlackKingOnEdge && n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] <= 2 &&
        n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_QUEENS] == 0 && whiteMaterial < blackMaterial &&
        !board.HasBlackKingFlightFieldFrom(board.m_cBlackKingFile, board.m_cBlackKingRank) &&
        board.CountWhiteFiguresAttackingBlackKingZone() != 0)
        return ON;

    if (h == 1 && J == blackKing) {
        TSmallFieldSet inclAdvances, movable;
        if (board.ListBlackFiguresWithUsefulMoveInclAdvances(&inclAdvances) == 1 && board.ListMovableBlackFigures(&movable) >= 2 &&
            CountFlightsWithKingLifted(board) == 1 && Pieces(board, 0) <= 2 && !board.UpdateSingleQueenMate())
            return ON;
    }

    if (context.m_Heuristics.m_cBlockedFigureCount >= 7 && context.m_Analysis.m_MarkedFieldSet.m_cCount >= 7 &&
        n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_QUEENS] >= 2)
        return ON;
    // Without a flight field the mate probe, which plays out white moves and the replies to them,
    // is not started.
    if (board.HasBlackKingFlightFieldFrom(board.m_cBlackKingFile, board.m_cBlackKingRank) &&
        board.HasWhiteMateInTwoIgnoringBlackChecks())
        return ON;
    return TMobilityVerdict::GO_ON;
}

} // namespace

bool TChessboard::DecideSafeMode(bool bForce, THeuristicTrialCache* cache)
{
    TChessProblem* problem = m_pProblem;
    if (!problem || !m_pAnalysisContext || problem->m_bSafeMode || m_shPliesLeft < SAFE_MODE_MIN_PLIES)
        return false;
    TAnalysisContext& context = *m_pAnalysisContext;

    if ((m_nSpecialHeuristics & SH_SEASNAKE) || bForce) {
        // This branch returns in either case: the mode goes on only with no mobile figure listed
        // and no tempo column of pawns.
        if (context.m_SeaSnake.m_SeaSnakeMobileFigures.m_cCount != 0)
            return false;
        return HasBlackPawnColumnWithTempoMoves(*this) ? false : SwitchOn(*this);
    }

    const uint8_t* n = m_cFigureCounts;
    if (n[COUNT_WHITE_PAWNS] == 1 && Pieces(*this, 0) == 0)
        return false;
    if ((m_nSpecialHeuristics & SH_SWEEPINGWHITEROOK) || (n[COUNT_BLACK_PAWNS] == 0 && Pieces(*this, 1) == 1))
        return SwitchOn(*this);

    const int blackKing = BlackKingField();
    const bool bBlackKingOnEdge = IsOnEdge(blackKing);
    if (m_cWhiteKingCheck == -1) {
        const TMobilityVerdict verdict = DecideByMobility(*this, cache, bBlackKingOnEdge);
        if (verdict == TMobilityVerdict::SWITCH_ON)
            return SwitchOn(*this);
        if (verdict == TMobilityVerdict::KEEP_OFF)
            return false;
    }

    // The key White figure and the black king on the edge.
    if (!(m_nSpecialHeuristics & SH_KEYWHITEFIGURE))
        return false;
    if (CountMovableBlackFiguresExceptAdvances() != (m_cWhiteKingCheck == -1 ? 1 : 2))
        return false;
    const uint8_t key = context.m_Heuristics.m_cKeyWhiteFigureField;
    TFieldSet harmless;
    int w = ListWhiteFiguresWithHarmlessMove(&harmless);
    // The key figure is not counted among White's harmless movers; with one other or none left the
    // mode goes on.
    if (RemoveField(harmless, key))
        --w;
    if (w <= 1)
        return SwitchOn(*this);
    const uint8_t pinned = context.m_Control.m_cKeyPinnedFigureField;
    // The range of key is tested before m_cFields[key] is read, so a key outside the board never
    // becomes an index.
    if (!(m_nSpecialHeuristics & SH_KEEPKINGONTHEEDGE) || !bBlackKingOnEdge || key >= 64 || pinned >= 64 ||
        m_cFields[key] != WHITE_ROOK || !IsOnEdge(key) || !IsOnEdge(pinned))
        return false;
    // If the rook and the pinned figure share a file, the king must be on it too: with fields 0
    // and 56 that is file 0. Otherwise the king must be on the rook's rank.
    if (FileOf(key) == FileOf(pinned) ? m_cBlackKingFile != FileOf(key) : m_cBlackKingRank != RankOf(key))
        return false;
    TSmallFieldSet next;
    for (int r = m_cBlackKingRank - 1; r <= m_cBlackKingRank + 1; ++r)
        for (int f = m_cBlackKingFile - 1; f <= m_cBlackKingFile + 1; ++f) {
            if (!IsOnBoard(f, r) || FieldOf(f, r) == blackKing)
                continue;
            // Collects the fields beside the king one row in from its edge. A king on file 0, rank
            // 3 gives 17, 25 and 33; a king in the corner on 0 gives 1, 8 and 9, each added once.
            const bool bFileSide = (m_cBlackKingFile == 0 || m_cBlackKingFile == 7) && (f == 1 || f == 6);
            const bool bRankSide = (m_cBlackKingRank == 0 || m_cBlackKingRank == 7) && (r == 1 || r == 6);
            if (bFileSide || bRankSide)
                next.Add(FieldOf(f, r));
        }
    int idle = 0;
    for (int i = 0; i < harmless.m_cCount; ++i) {
        const uint8_t figure = harmless.m_cFields[i];
        bool bGuards = false;
        // A figure standing on one of these fields does not guard that one, though it may guard
        // another.
        for (int j = 0; j < next.m_cCount && !bGuards; ++j)
            bGuards = next.m_cFields[j] != figure && DoesFigureAttackField(next.m_cFields[j], figure);
        idle += !bGuards;
    }
    // With two movers that guard none of these fields the mode stays off; with one or none it goes
    // on.
    return idle >= 2 ? false : SwitchOn(*this);
}

bool TChessboard::HasWhiteMateInTwoIgnoringBlackChecks()
{
    // Mate in two takes three plies, White, Black, White, and the trial moves are made on the
    // slots that follow.
    if (!m_pAnalysisContext || m_shPliesLeft < 3 || m_shPliesLeft >= POSITION_STACK_SLOTS)
        return false;
    TMove whiteMoves[PROBE_LIST_SIZE];
    uint8_t whiteCount = 0;
    if (m_cWhiteKingCheck != -1) {
        whiteCount = GenerateWhiteCheckReplies(whiteMoves);
    } else {
        for (uint8_t s = 0; s < 64 && whiteCount < MAX_MOVES; ++s)
            if (m_cFields[s] & FIGURE_WHITE)
                whiteCount = static_cast<uint8_t>(whiteCount + GenerateWhiteFigureMoves(s, whiteMoves + whiteCount));
    }
    for (int i = 0; i < whiteCount; ++i) {
        TChessboard* afterWhite = CopyToNextSlot();
        TMove whiteMove = whiteMoves[i];
        if (!afterWhite->MakeWhiteMove(whiteMove))
            continue;
        TMove replies[PROBE_LIST_SIZE];
        const uint8_t replyCount = GenerateBlackReplies(*afterWhite, replies);
        if (replyCount == 0) {
            // No reply while in check is mate; without check it is stalemate, and the next white
            // move is tried.
            if (afterWhite->m_cBlackKingCheck != -1)
                return true;
            continue;
        }
        // A check of the White king counts as answered.
        if (TestBlackReplies(*afterWhite, replies, replyCount, [](TChessboard& afterBlack, const TMove&) {
                // Since a checking reply passes, a true result means mate in one after the replies
                // that do not check, not a proven mate in two.
                return afterBlack.m_cWhiteKingCheck != -1 || afterBlack.HasWhiteMateInOne();
            }) >= 0)
            return true;
    }
    return false;
}
