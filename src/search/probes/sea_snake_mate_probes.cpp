// Small mate searches of the sea-snake pattern: White moves that Black can meet only by allowing
// a quick (or quicker) mate or by swinging the pendulum figure back, and whether the white king
// may step onto a field that black pawns attack.
#include "analysis/analysis_guards.h"
#include "board/analysis_context.h"
#include "board/castling_rule.h"
#include "board/chessboard.h"
#include "board/sea_snake_records.h"
#include "board/search_results.h"
#include "board/special_heuristic_bits.h"
#include "filters/filter_defences.h"
#include "problems/chess_problem.h"
#include "search/node/quicker_mate.h"
#include "search/node/search_internal.h"

#include <cstring>

namespace {

// Plays White's moves in turn on the next board slot, lists Black's replies and lets
// TestBlackReplies ask a mate search about them; a negative result means that some reply holds.
// The registered search stops at the first mating move and stores its outcome, while the two list
// methods share a template and collect the White moves that pass. The king-field test stands
// apart: it lifts figures from the board in place and calls itself for the fields of attacking
// pawns. The lists have 32 entries beyond MAX_MOVES because the generators test the count only
// before each figure.
constexpr int LIST_SIZE = MAX_MOVES + 32;

uint8_t GenerateAllWhite(const TChessboard& board, TMove* moves)
{
    if (board.m_cWhiteKingCheck >= 0)
        return board.GenerateWhiteCheckReplies(moves);
    uint8_t count = 0;
    // The count is tested before a figure's moves are added, not after: the last figure may run
    // past MAX_MOVES, and a queen alone can add 27, which the spare entries of LIST_SIZE take up.
    for (int field = 0; field < 64; ++field)
        if ((board.m_cFields[field] & FIGURE_WHITE) && count < MAX_MOVES)
            count = static_cast<uint8_t>(count + board.GenerateWhiteFigureMoves(static_cast<uint8_t>(field), moves + count));
    return count;
}

uint8_t GenerateAllBlack(const TChessboard& board, TMove* moves)
{
    if (board.m_cBlackKingCheck >= 0)
        return board.GenerateBlackCheckReplies(moves);
    uint8_t count = 0;
    for (int field = 0; field < 64; ++field)
        if ((board.m_cFields[field] & FIGURE_BLACK) && count < MAX_MOVES)
            count = static_cast<uint8_t>(count + board.GenerateBlackFigureMoves(static_cast<uint8_t>(field), moves + count));
    return count;
}

bool IsPawnMoveOrCapture(const TChessboard& board)
{
    const TMove& move = board.m_LastMove;
    // A board without a predecessor, or with a target outside 0 to 63, counts as irreversible, so
    // the walk of FindRepetitionPlies ends there.
    if (move.m_cTo >= 64 || !board.m_pPrevious)
        return true;
    return (board.m_cFields[move.m_cTo] & FIGURE_TYPE_MASK) == FIGURE_PAWN || board.m_pPrevious->m_cFields[move.m_cTo] != 0;
}

// The board repeats an earlier one four plies back or further (in steps of two) with no pawn
// move or capture in between; the earlier board's plies left, 0 when none.
uint16_t FindRepetitionPlies(const TChessboard& after)
{
    // The castling state is judged by Black's king on e8 (60) with a rook on h8 (63) or a8 (56).
    // Equal fields alone do not make a repetition here; both answers must agree as well.
    const bool bShort = AreCastlingFiguresAtHome(after, 60, 63, BLACK_ROOK);
    const bool bLong = AreCastlingFiguresAtHome(after, 60, 56, BLACK_ROOK);
    const TChessboard* board = &after;
    int plies = 0;
    while (board->m_pPrevious) {
        // The move that led to a board is tested before stepping back over it: once a pawn has
        // moved or a figure has been taken, no earlier board can equal the last one. The first
        // comparison comes after four steps, then after six, eight and so on, so the same side is
        // to move.
        if (IsPawnMoveOrCapture(*board))
            return 0;
        board = board->m_pPrevious;
        ++plies;
        if (plies >= 4 && plies % 2 == 0 && std::memcmp(board->m_cFields, after.m_cFields, 64) == 0 &&
            AreCastlingFiguresAtHome(*board, 60, 63, BLACK_ROOK) == bShort &&
            AreCastlingFiguresAtHome(*board, 60, 56, BLACK_ROOK) == bLong)
            return board->m_shPliesLeft;
    }
    return 0;
}

template <bool bQuicker>
uint8_t ListWhiteMovesMetByMate(TChessboard& board, TMove* out)
{
    // With fewer than two plies there is no room for a White move and a reply, and the plies left
    // must stay below the number of board slots. Both cases give an empty list.
    if (!board.m_pAnalysisContext || board.m_shPliesLeft < 2 || board.m_shPliesLeft >= POSITION_STACK_SLOTS)
        return 0;
    // Without a problem the stipulation is 0; no repetition then satisfies g <= stipulation, and
    // the pendulum's way back is accepted each time.
    const uint16_t stipulation = board.m_pProblem ? board.m_pProblem->m_shPlies : 0;
    const TMove last = board.m_LastMove;
    TMove moves[LIST_SIZE];
    const uint8_t count = GenerateAllWhite(board, moves);
    uint8_t written = 0;
    for (int i = 0; i < count; ++i) {
        TChessboard* afterWhite = board.CopyToNextSlot();
        TMove move = moves[i];
        if (!afterWhite->MakeWhiteMove(move))
            continue;
        TMove replies[LIST_SIZE];
        const uint8_t replyCount = GenerateAllBlack(*afterWhite, replies);
        const bool bRejected = TestBlackReplies(*afterWhite, replies, replyCount, [&](TChessboard& afterBlack, const TMove& reply) {
            if (reply.m_cFrom == last.m_cTo && reply.m_cTo == last.m_cFrom) {
                // The pendulum swings back: only a repetition within the stipulation rejects.
                const uint16_t g = FindRepetitionPlies(afterBlack);
                return !(g > 0 && g <= stipulation);
            }
            // Another figure lands on the field that Black's last move left. If Black then has no
            // figure move that avoids the mate, the reply counts as met at once; otherwise the
            // mate search below still decides.
            if (reply.m_cTo == last.m_cFrom && afterBlack.m_shPliesLeft > 1) {
                const uint8_t escapes = (afterBlack.m_nSpecialHeuristics & SH_SEASNAKE) ? afterBlack.HasBlackFigureMoveAvoidingQuickMate()
                                                                                        : afterBlack.HasBlackFigureMoveAvoidingMateInOne();
                if (escapes == 0)
                    return true;
            }
            if constexpr (bQuicker)
                return LookForQuickerMateBounded(&afterBlack);
            else
                return HasWhiteQuickMate(afterBlack);
        }) < 0;
        // Only a negative result drops the move. The entry is written from the list, not from the
        // copy that was played.
        if (!bRejected)
            out[written++] = moves[i];
    }
    return written;
}

// The near-leaf search on the board, held to the five plies that remain of a seven-ply mate
// (a longer mate found there would be stored as one within seven plies); its result code.
int8_t SearchMateWithinFivePlies(TChessboard& board)
{
    if (board.m_shPliesLeft <= 5)
        return SearchMateNearLeaves(&board);
    // The copy stands for the same position, so it takes over this board's predecessor instead of
    // having the board itself as one; only the plies left differ.
    TChessboard* capped = board.CopyToNextSlot();
    capped->m_shPliesLeft = 5;
    capped->m_pPrevious = board.m_pPrevious;
    return SearchMateNearLeaves(capped);
}

// The quick mate search's outcome goes into the register under seven plies, when the guards
// of a search store allow it.
void StoreQuickMateOutcome(TChessboard& board, bool bMate)
{
    if (board.m_pProblem && board.MayStoreInTemporaryRegister())
        StoreSearchResult(board, 7, bMate ? TStoreKind::Mate : TStoreKind::NoMate);
}

} // namespace

// Tells whether White mates, with less than seven plies left by the near-leaf search alone. From
// seven plies on it tries the moves itself, and on success leaves the mating move in m_FoundMove,
// where the sea-snake generator picks it up.
bool TChessboard::FindWhiteQuickMateRegistered()
{
    if (!HasTrialSlot(*this) || !IsWhiteToMove())
        return false;
    if (m_shPliesLeft < 7)
        return FindMateNearLeaves(this);
    TMove moves[LIST_SIZE];
    const uint8_t count = GenerateAllWhite(*this, moves);
    bool bCut = false; // a reply list the filter could not judge: "no mate" is not proven
    for (int i = 0; i < count; ++i) {
        TChessboard* afterWhite = CopyToNextSlot();
        TMove move = moves[i];
        if (!afterWhite->MakeWhiteMove(move))
            continue;
        // Needed when no reply can be made: with check that is mate, without check it is stalemate
        // and the move fails.
        const bool bCheck = afterWhite->m_cBlackKingCheck != -1;
        TMove replies[LIST_SIZE];
        const uint8_t replyCount = GenerateAllBlack(*afterWhite, replies);
        const int kept = FilterDefencesBasic<false, false>(afterWhite, replyCount, replies);
        if (kept < 0) {
            bCut = true;
            continue;
        }
        const int made = TestBlackReplies(*afterWhite, replies, static_cast<uint8_t>(kept), [&](TChessboard& afterBlack, const TMove&) {
            const int8_t answer = SearchMateWithinFivePlies(afterBlack);
            // One White move and one reply use two of the seven plies, which leaves the five
            // searched here. An answer that is neither mate nor no mate makes the reply fail, and
            // it also bars the storing of "no mate" at the end.
            bCut |= answer != RESULT_MATE && answer != RESULT_NO_MATE;
            return answer == RESULT_MATE;
        });
        if (made > 0 || (made == 0 && bCheck)) {
            StoreQuickMateOutcome(*this, true);
            m_pAnalysisContext->m_Heuristics.m_FoundMove = moves[i];
            return true;
        }
    }
    if (!bCut)
        StoreQuickMateOutcome(*this, false);
    return false;
}

uint8_t TChessboard::ListWhiteMovesMetByQuickMate(TMove* out) { return ListWhiteMovesMetByMate<false>(*this, out); }

uint8_t TChessboard::ListWhiteMovesMetByQuickerMate(TMove* out) { return ListWhiteMovesMetByMate<true>(*this, out); }

// Returns true only for a field that Black does not attack and that the field probe accepts. For a
// field attacked by black pawns the return value stays false, and `out` tells whether the field
// would pass once those pawns are gone.
bool TChessboard::IsFieldSafeForWhiteKing(int file, int rank, const TSeaSnakeRecord& record, TSmallFieldSet& scratch,
                                          bool* out)
{
    if (!m_pAnalysisContext || m_shPliesLeft == 0 || m_shPliesLeft >= POSITION_STACK_SLOTS)
        return false;
    if (IsWhiteToMove()) {
        // The test is made with Black to move, so White passes: a move from the king's field to
        // itself, one ply less, no check on either side and a cleared repetition entry. With one
        // ply left the passed board has none and the answer is false.
        TChessboard* passed = CopyToNextSlot();
        const uint8_t king = static_cast<uint8_t>(WhiteKingField());
        passed->m_LastMove = TMove{king, king, 0, 0};
        --passed->m_shPliesLeft;
        m_pAnalysisContext->m_Pass.m_shRepetitionPlies[passed->m_shPliesLeft] = 0;
        passed->m_cBlackKingCheck = passed->m_cWhiteKingCheck = -1;
        return passed->IsFieldSafeForWhiteKing(file, rank, record, scratch, out);
    }
    if (out)
        *out = false;
    const int field = FieldOf(file, rank);
    const uint8_t code = m_cFields[field];
    // An occupied field is refused unless it holds the white king, a black pawn, or the record's
    // figure on its first pendulum field.
    if (code != 0 && code != WHITE_KING && !IsBlackPawnFigure(code) &&
        !(code == record.m_cFigure && field == record.m_cSeaSnakePendulumField1))
        return false;
    const uint8_t king = static_cast<uint8_t>(WhiteKingField());
    auto attacked = [&](int f, int r) {
        // The king is lifted so that a line attack through its present field also reaches the
        // fields behind it.
        TFieldRestore lifted(*this, king, 0);
        return IsFieldAttackedByBlack(f, r);
    };
    if (!attacked(file, rank)) {
        bool bFlag = false;
        return ProbeFieldForWhiteKing(file, rank, record, scratch, 0, &bFlag);
    }
    // A black pawn attacks from the rank above and none can stand on the last rank, so from rank
    // index 6 up no pawn can be the attacker.
    if (!out || rank >= 6 || m_cFigureCounts[COUNT_BLACK_PAWNS] == 0)
        return false;
    int pawns[2], pawnCount = 0;
    bool bCanCapture = false;
    for (int side : {-1, 1}) {
        const int f = file + side;
        if (f < 0 || f > 7 || !IsBlackPawnFigure(m_cFields[FieldOf(f, rank + 1)]))
            continue;
        pawns[pawnCount++] = FieldOf(f, rank + 1);
        // One capture that the pins allow is enough. For the field e4 the pawns looked for stand
        // on d5 and f5, and each would take toward the e-file.
        if (!bCanCapture)
            bCanCapture = IsBlackMoveAllowedByPins(f, rank + 1, -side, -1);
    }
    if (!bCanCapture)
        return false;
    {
        // With a single pawn both objects lift the same field. They are undone in reverse order,
        // first back to empty and then to the pawn, so the board comes out right. An attack that
        // remains without the pawns ends the test.
        TFieldRestore first(*this, static_cast<uint8_t>(pawns[0]), 0);
        TFieldRestore second(*this, static_cast<uint8_t>(pawns[pawnCount - 1]), 0);
        if (attacked(file, rank))
            return false;
    }
    // The king must be able to stand on the field of each attacking pawn as well, with the other
    // pawn still on the board.
    for (int i = 0; i < pawnCount; ++i) {
        const int p = pawns[i];
        TSmallFieldSet nested;
        bool bNested = false;
        if (attacked(FileOf(p), RankOf(p)) || !IsFieldSafeForWhiteKing(FileOf(p), RankOf(p), record, nested, &bNested))
            return false;
    }
    // The field is no longer attacked with the pawns lifted, so this call goes straight to the
    // field probe and does not descend again.
    TFieldRestore first(*this, static_cast<uint8_t>(pawns[0]), 0);
    TFieldRestore second(*this, static_cast<uint8_t>(pawns[pawnCount - 1]), 0);
    TSmallFieldSet nested;
    bool bNested = false;
    *out = IsFieldSafeForWhiteKing(file, rank, record, nested, &bNested);
    return false;
}
