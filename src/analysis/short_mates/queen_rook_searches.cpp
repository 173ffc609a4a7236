// What the small searches for winning Black's rook with the queen share: the decisive-move
// test, the tests around the tracked White figure, White's move order, the Black node and the
// deepening driver.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool IsCornerField(int field) { return (FileOf(field) == 0 || FileOf(field) == 7) && (RankOf(field) == 0 || RankOf(field) == 7); }

uint8_t WhiteQueenField(const TChessboard& board)
{
    if (board.m_bWhiteFigureListsValid)
        return board.m_cWhiteQueen;
    // Without valid figure lists the board is scanned, and with several queens the lowest-numbered
    // field is returned.
    for (int s = 0; s < 64; ++s)
        if (board.m_cFields[s] == WHITE_QUEEN)
            return static_cast<uint8_t>(s);
    return NO_FIELD;
}

// The white queen on q cannot be taken after White's move (board: Black to move).
bool IsQueenSafe(TChessboard& board, uint8_t q)
{
    if (q >= 64)
        return false;
    const int king = board.BlackKingField();
    const int check = board.m_cBlackKingCheck;
    // With no check, or with the queen herself checking, Black may take her with the king, if
    // White does not cover her, or with another figure.
    if (check == -1 || check == q) {
        uint8_t capturer;
        return !((KingDistance(king, q) <= 1 && !board.IsFieldAttackedByWhite(FileOf(q), RankOf(q))) ||
                 board.FindBlackAttackerOfField(FileOf(q), RankOf(q), &capturer));
    }
    // Another figure gives check here. Taking the queen with a black figure other than the king
    // would not answer that check, so only a king next to her can be a danger.
    if (KingDistance(king, q) != 1)
        return true;
    // The king is lifted because his capture would open the lines through his present field. A
    // rook behind him on the same line then covers the queen.
    TFieldRestore lifted(board, static_cast<uint8_t>(king), 0);
    return board.IsFieldAttackedByWhiteByScan(FileOf(q), RankOf(q));
}

// The single checking figure on the field can be taken by Black.
bool CanBlackTakeChecker(TChessboard& board, int checker)
{
    uint8_t capturer;
    return (KingDistance(board.BlackKingField(), checker) <= 1 && !board.IsFieldAttackedByWhite(FileOf(checker), RankOf(checker))) ||
           board.FindBlackAttackerOfField(FileOf(checker), RankOf(checker), &capturer);
}

// Every legal answer to the check puts a black rook or queen onto a field no other black figure
// guards and, next to the king, at least two White figures hit; no legal answer passes too.
bool DoAllCheckRepliesInterposeSafely(TChessboard& board, int king)
{
    if (!HasTrialSlot(board))
        return false;
    TMove replies[MAX_MOVES];
    uint8_t count = board.GenerateBlackCheckReplies(replies);
    count = board.RemoveIllegalBlackMoves(replies, count);
    for (uint8_t i = 0; i < count; ++i) {
        const uint8_t from = replies[i].m_cFrom, to = replies[i].m_cTo;
        if ((board.m_cFields[from] & 0x88) != 0x88)
            return false;
        {
            // The moving figure is taken off its field first; otherwise it would count as a guard
            // of the field it is about to enter.
            TFieldRestore lifted(board, from, 0);
            if (board.IsFieldAttackedByBlackExceptKing(FileOf(to), RankOf(to)))
                return false;
        }
        uint8_t attackers[32];
        // Next to the king a single White hit is not enough, since the king could retake. With
        // two, one figure captures on the field and the other covers it.
        if (KingDistance(to, king) == 1 && board.ListWhiteAttackersWithPinFlags(FileOf(to), RankOf(to), attackers) < 2)
            return false;
    }
    return true;
}

// Black's moves: the check replies in check, else every black figure's moves in field order.
uint8_t GenerateBlackMoves(const TChessboard& board, TMove* out) { return GenerateBlackTrialMoves(board, out); }

} // namespace

// Judges the position after White's move, with Black to move. Without black rooks it asks whether
// White keeps a queen and no black pawn can promote. With a rook left, a check is required, and it
// must mate, leave Black only poor answers, or win the rook by force. The tests run in that order
// and the first clear answer ends the method.
bool TChessboard::IsWhiteMoveDecisive()
{
    const uint8_t* n = m_cFigureCounts;
    if (n[COUNT_BLACK_ROOKS] == 0) {
        // Without a queen there is none to keep: not decisive.
        if (n[COUNT_WHITE_QUEENS] >= 2)
            return GetBestBlackPawnPromotionValue() == 0;
        if (n[COUNT_WHITE_QUEENS] == 1)
            return IsQueenSafe(*this, WhiteQueenField(*this)) && GetBestBlackPawnPromotionValue() == 0;
        return false;
    }
    if (m_cBlackKingCheck == -1)
        return false;
    if (!CanBlackAnswerCheck())
        return true;
    const int king = BlackKingField();
    uint8_t flights;
    {
        // The king is lifted so that fields behind him on a checking line do not pass for flights.
        // The inner block puts him back before the later tests read the board.
        TFieldRestore lifted(*this, static_cast<uint8_t>(king), 0);
        flights = CountBlackKingFlightFields();
    }
    const int checker = m_cBlackKingCheck;
    if (flights > 0) {
        // A cornered king with flights left counts as lost only with the White king exactly two
        // steps away and each Black reply losing at once. If this fails, the rook test below still
        // gets its turn.
        if (IsCornerField(king) && KingDistance(WhiteKingField(), king) == 2 && DoAllBlackRepliesLoseAtOnce())
            return true;
    } else if (checker < 64 && !CanBlackTakeChecker(*this, checker) && DoAllCheckRepliesInterposeSafely(*this, king)) {
        return true;
    }
    if (checker < 64 && CanBlackTakeChecker(*this, checker))
        return false;
    // The first black rook in field order decides. It must be attacked now and still be capturable
    // after Black's replies, so a check that merely happens to hit the rook is not enough.
    for (int s = 0; s < 64; ++s)
        if (m_cFields[s] == BLACK_ROOK)
            return IsFieldAttackedByWhite(FileOf(s), RankOf(s)) && CanWhiteTakeFigureAfterEveryBlackMove(static_cast<uint8_t>(s));
    return false;
}

bool TChessboard::CanWhiteTakeFigureAfterEveryBlackMove(uint8_t field)
{
    const bool bInCheck = m_cBlackKingCheck != -1;
    if (!HasTrialSlot(*this))
        return false;
    TMove moves[MAX_MOVES];
    const uint8_t count = GenerateBlackMoves(*this, moves);
    const int made = TestBlackReplies(*this, moves, count, [field](TChessboard& after, const TMove& move) {
        // The target follows the figure when it moves itself. For field 35, a move from 35 to 3
        // makes White capture on 3, while a move by another black figure leaves the target at 35.
        const uint8_t target = move.m_cFrom == field ? move.m_cTo : field;
        return after.CanWhiteCaptureOnFieldSafely(FileOf(target), RankOf(target));
    });
    // TestBlackReplies gives a negative number once a reply fails the test and 0 when no legal
    // reply exists. Zero is mate when Black is in check, which counts as success, but stalemate
    // otherwise, which does not.
    return made > 0 || (made == 0 && bInCheck);
}

bool TChessboard::DoAllBlackAnswersAllowQuickMate()
{
    const int tracked = m_pAnalysisContext ? m_pAnalysisContext->m_Analysis.m_cTrackedWhiteFigureField : -1;
    // The question is asked only directly after the tracked figure has moved to its field without
    // giving check.
    if (tracked < 0 || tracked >= 64 || m_LastMove.m_cTo != tracked || m_cBlackKingCheck != -1 || !HasTrialSlot(*this))
        return false;
    TMove moves[MAX_MOVES];
    uint8_t count = 0;
    // The bound leaves at least 32 free entries in the buffer before each figure adds its moves.
    for (int s = 0; s < 64 && count < MAX_MOVES - 32; ++s)
        if (m_cFields[s] & FIGURE_BLACK)
            count = static_cast<uint8_t>(count + GenerateBlackFigureMoves(static_cast<uint8_t>(s), moves + count));
    const int made = TestBlackReplies(*this, moves, count, [this, tracked](TChessboard& after, const TMove& move) {
        uint8_t capturers[32];
        // The captured board still shows the position before the reply, so its from field names
        // the figure that moved. The board after the reply has that field vacated.
        if (IsBlackPawnFigure(m_cFields[move.m_cFrom])) {
            if (move.m_cTo == tracked)
                return false;
            // A pawn move above rank 0 is accepted without a mate search. A pawn arriving on rank
            // 0 has promoted, and White must be able to capture it there.
            return RankOf(move.m_cTo) >= 1 || after.FindWhiteSafeCapturerOfField(FileOf(move.m_cTo), RankOf(move.m_cTo), capturers);
        }
        if (after.HasWhiteMateInOne())
            return true;
        bool bMateInTwo;
        if (after.m_shPliesLeft <= 1) {
            bMateInTwo = false; // the mate in one failed already
        } else if (after.m_shPliesLeft <= 3) {
            bMateInTwo = after.HasWhiteMateInTwoAllMoves();
        } else {
            // With more than three plies left the search runs on a copy held to three, so 8 plies
            // left cost no more than 3. The copy takes over the previous board of the position it
            // stands for.
            TChessboard* copy = after.CopyToNextSlot();
            copy->m_pPrevious = after.m_pPrevious;
            copy->m_shPliesLeft = 3;
            bMateInTwo = copy->HasWhiteMateInTwoAllMoves();
        }
        if (bMateInTwo)
            return true;
        // Without a quick mate the reply still loses if Black's last rook, with no black queen
        // left, can be captured.
        if (after.m_cFigureCounts[COUNT_BLACK_ROOKS] == 1 && after.m_cFigureCounts[COUNT_BLACK_QUEENS] == 0) {
            int rook = -1;
            for (int s = 0; s < 64 && rook < 0; ++s)
                if (after.m_cFields[s] == BLACK_ROOK)
                    rook = s;
            if (rook >= 0 && after.FindWhiteSafeCapturerOfField(FileOf(rook), RankOf(rook), capturers))
                return true;
        }
        return false;
    });
    // A Black side without a legal move is stalemated, not lost.
    return made > 0;
}

bool TChessboard::CanBlackPawnAdvanceToAttackField(uint8_t field) const
{
    // The pawn starts two ranks above the field. From rank 5 upward that would be rank 7 or
    // beyond, where no black pawn can stand, and the limit also keeps r + 2 on the board.
    if (field >= 40)
        return false;
    const int f = FileOf(field), r = RankOf(field);
    const int kf = m_cBlackKingFile, kr = m_cBlackKingRank;
    // Tells whether a pin can stop the step. Off the king's lines there is none. On an edge file
    // no White figure fits beyond the pawn along a rank or diagonal, and on the king's own file
    // the step stays on the line. The remaining cases need the pin test.
    auto qualifies = [&](int pf, int pr, bool bLeft) {
        const int df = std::abs(pf - kf), dr = std::abs(pr - kr);
        const bool bOnLine = df == 0 || dr == 0 || df == dr;
        return !bOnLine || pf == (bLeft ? 0 : 7) || pf == kf || !IsFieldPinnedToBlackKing(pf, pr);
    };
    // Only a pawn free to step comes into question.
    auto pawnAt = [&](int pf, int pr) { return IsBlackPawnFreeToStep(m_cFields[FieldOf(pf, pr)]); };
    // For field 27 (file 3, rank 3) the left pawn stands on 42 and steps to 34, which must be
    // empty; from there it attacks 27.
    if (f > 0 && pawnAt(f - 1, r + 2) && !m_cFields[FieldOf(f - 1, r + 1)] && qualifies(f - 1, r + 2, true))
        return true;
    if (f < 7 && pawnAt(f + 1, r + 2) && !m_cFields[FieldOf(f + 1, r + 1)] && qualifies(f + 1, r + 2, false))
        return true;
    // A double step from rank 6 lands on rank 4 and so attacks rank 3 only. Both fields in front
    // of the pawn must be empty.
    if (r == 3) {
        if (f > 0 && pawnAt(f - 1, 6) && !m_cFields[FieldOf(f - 1, 5)] && !m_cFields[FieldOf(f - 1, 4)] && qualifies(f - 1, 6, true))
            return true;
        if (f < 7 && pawnAt(f + 1, 6) && !m_cFields[FieldOf(f + 1, 5)] && !m_cFields[FieldOf(f + 1, 4)] && qualifies(f + 1, 6, false))
            return true;
    }
    return false;
}

bool TChessboard::CanBlackPawnThreatenTrackedField()
{
    const uint8_t* n = m_cFigureCounts;
    const int tracked = m_pAnalysisContext ? m_pAnalysisContext->m_Analysis.m_cTrackedWhiteFigureField : -1;
    // The conditions stop at the first failure, so the counts and the range test of tracked come
    // before the reply and mate probes. The range test also precedes the cast, which would turn -1
    // into 255.
    return m_cBlackKingCheck == -1 && n[COUNT_WHITE_QUEENS] == 1 && n[COUNT_BLACK_ROOKS] == 1 &&
           KingDistance(WhiteKingField(), BlackKingField()) == 2 && m_bWhiteFigureListsValid && tracked >= 0 && tracked < 64 &&
           !HasBlackDisruptingReply(false) && IsQueenSafe(*this, WhiteQueenField(*this)) &&
           CanBlackPawnAdvanceToAttackField(static_cast<uint8_t>(tracked)) && !ThreatensMateInOne();
}

// Plays each move on the next stack slot, marks illegal ones as dropped, grades mates, rook
// captures and strong checks, then sorts the list. The result counts the legal moves and may be
// below count; it is 0 when no trial slot is free.
uint8_t TChessboard::ScoreWhiteMovesForMateProbe(TMove* list, uint8_t count)
{
    if (!HasTrialSlot(*this))
        return 0;
    const bool bHadQueen = m_cFigureCounts[COUNT_WHITE_QUEENS] > 0;
    uint8_t legal = 0;
    for (uint8_t i = 0; i < count; ++i) {
        TChessboard* next = CopyToNextSlot();
        TMove move = list[i];
        if (!next->MakeWhiteMove(move)) {
            list[i].m_cValue = MOVE_DROPPED;
            continue;
        }
        ++legal;
        const int check = next->m_cBlackKingCheck;
        if (check != -1 && !next->CanBlackAnswerCheck()) {
            // The grades sit in an unsigned byte: -128 is stored as 128, -64 as 192 and -32 as
            // 224. A legal move that meets no test keeps the value it came with.
            list[i].m_cValue = static_cast<uint8_t>(-128);
            continue;
        }
        const bool bQueenSafe = IsQueenSafe(*next, WhiteQueenField(*next));
        // The board before the move shows what stood on the target field. A queen must be out of
        // danger afterwards only if White had one before the move.
        if (m_cFields[list[i].m_cTo] == BLACK_ROOK && (!bHadQueen || bQueenSafe)) {
            list[i].m_cValue = static_cast<uint8_t>(-64);
            continue;
        }
        if (check == 64 || (check >= 0 && next->m_cFields[check] == WHITE_QUEEN && bQueenSafe))
            list[i].m_cValue = static_cast<uint8_t>(-32);
    }
    SortMovesByValue(list, count);
    return legal;
}

bool TChessboard::DoAllBlackMovesLoseWithin(uint16_t plies)
{
    const bool bInCheck = m_cBlackKingCheck != -1;
    // Rejecting 0 plies also keeps plies - 1 below from wrapping round to 65535.
    if (!HasTrialSlot(*this) || plies == 0)
        return false;
    TMove moves[MAX_MOVES];
    const uint8_t count = GenerateBlackMoves(*this, moves);
    // With more than two plies the replies are scored first, and a score of 255 ends the node as
    // not lost before a reply is tried.
    if (plies > 2 && ScoreBlackReplies(count, moves) == 255)
        return false;
    const int made = TestBlackReplies(*this, moves, count, [plies](TChessboard& after, const TMove&) {
        // With one or two plies left a strong reply refutes the win at once. Otherwise White must
        // have a winning move within one ply less, which is how the search descends.
        return !(plies <= 2 && after.IsStrongBlackReply()) && after.HasWhiteWinningMoveWithin(static_cast<uint16_t>(plies - 1));
    });
    return made > 0 || (made == 0 && bInCheck);
}

uint16_t TChessboard::FindRookWinByDeepening(TMove& move, uint16_t maxPlies)
{
    if (!m_pAnalysisContext)
        return 0;
    // A win at depth 1 needs no move and records none: an empty move then, not an earlier one.
    m_pAnalysisContext->m_Analysis.m_QuickWinMove = TMove{};
    // Rising depths make the result the shortest win found. The test against 0 ends the loop when
    // maxPlies is 65535, where the counter would wrap and never exceed the bound.
    for (uint16_t i = 1; i <= maxPlies && i != 0; ++i)
        if (FindWhiteWinningMoveWithin(i)) {
            move = m_pAnalysisContext->m_Analysis.m_QuickWinMove;
            return i;
        }
    return 0;
}
