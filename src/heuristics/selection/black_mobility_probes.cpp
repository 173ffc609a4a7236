// Black's room to move as the heuristic selection measures it: after a White pass (with White
// to move), Black's men are tried one by one on the position stack; and two short White probes
// (a quiet mate threat, a forced mate in one after one move).
#include "analysis/analysis_guards.h"
#include "board/analysis_context.h"
#include "board/search_results.h"
#include "board/special_heuristic_bits.h"
#include "heuristics/selection/selection.h"

namespace {

// Answers questions about men's moves by making trial moves on copies of the board, one stack slot
// further on. The five Black probes hand a lambda to AfterWhitePass and first ask
// GetPassCheckerField: if it gives a field, the man there counts as able to move and the others
// need just a legal move, without the mate or capture tests. The three White probes need White to
// move, and two of them share MatesAfterBlackPass for moves without check. When no trial slot is
// free the answer is zero or false, the same as a real negative.
bool HasLegalMove(TChessboard& board, uint8_t field)
{
    TMove moves[MAX_MOVES];
    const uint8_t n = board.GenerateBlackFigureMoves(field, moves);
    return board.RemoveIllegalBlackMoves(moves, n) > 0;
}

// The probe answers for Black to move; with White to move for the position after a White pass.
template <typename TProbe>
auto AfterWhitePass(TChessboard& board, TProbe probe) -> decltype(probe(board))
{
    // The value-initialised result is 0 for the counts and flags below, so a caller cannot tell a
    // full stack from a position where no man moves.
    if (!HasTrialSlot(board))
        return {};
    if (!board.IsWhiteToMove())
        return probe(board);
    TChessboard* pass = MakeWhitePassCopy(board);
    // The pass has used one slot and the probe makes its trial moves from the copy, so the copy
    // needs a free slot of its own.
    if (!HasTrialSlot(*pass))
        return {};
    return probe(*pass);
}

// The king is left out here but let in by IsPieceOrKing. A Black with king and pawns alone
// therefore gets 0 from HasBlackFigureSafeMove, while the two counting probes can still return 1.
bool IsFigure(uint8_t code) { return (code & FIGURE_BLACK) && code != BLACK_KING && (code & FIGURE_TYPE_MASK) != FIGURE_PAWN; }
bool IsPieceOrKing(uint8_t code) { return (code & FIGURE_BLACK) && (code & FIGURE_TYPE_MASK) != FIGURE_PAWN; }

// The outcome of one man's moves for the safe-move probes.
enum class TManMoves { None, Safe, Stuck };

// Black to move: the man's moves made one by one; `accept` judges a made move. A move answered
// negatively makes the man stuck; a man all of whose made moves fail `accept` is stuck too.
template <class TAccept>
TManMoves TryManMoves(TChessboard& board, uint8_t field, TAccept accept)
{
    TMove moves[MAX_MOVES];
    const uint8_t n = board.GenerateBlackFigureMoves(field, moves);
    bool bMade = false;
    for (uint8_t i = 0; i < n; ++i) {
        TChessboard* after = board.CopyToNextSlot();
        TMove move = moves[i];
        const int8_t result = after->MakeBlackMove<false>(move);
        if (result == 0)
            continue;
        // The order of the list matters: results 1 (accepted), -1 give Safe, while -1, 1 give
        // Stuck before the second move is looked at.
        if (result < 0)
            return TManMoves::Stuck;
        bMade = true;
        if (accept(*after))
            return TManMoves::Safe;
    }
    // None keeps a man without a made move out of the callers' limit of two stuck men.
    return bMade ? TManMoves::Stuck : TManMoves::None;
}

// White, to move on the board, mates at once after a Black pass.
bool MatesAfterBlackPass(TChessboard& board)
{
    // A side in check cannot pass, so the king's check state must be -1, no check. The two plies
    // are Black's pass and White's mate.
    if (board.m_cBlackKingCheck != -1 || !HasTrialSlot(board) || board.m_shPliesLeft < 2)
        return false;
    TChessboard* pass = board.CopyToNextSlot();
    return pass->MakeBlackPass() && pass->HasWhiteMateInOne();
}

} // namespace

uint8_t TChessboard::CollectMovableBlackMen(TSmallFieldSet* out)
{
    return AfterWhitePass(*this, [out](TChessboard& board) -> uint8_t {
        const int checker = GetPassCheckerField(board);
        uint8_t count = 0;
        for (int s = 0; s < 64; ++s) {
            if (!(board.m_cFields[s] & FIGURE_BLACK))
                continue;
            const uint8_t field = static_cast<uint8_t>(s);
            const bool bMoves = checker >= 0 ? s == checker || HasLegalMove(board, field) : board.CanBlackFigureMoveAvoidMateInOne(field, false);
            if (!bMoves)
                continue;
            ++count;
            // The set is not cleared here and takes new fields while it holds fewer than 23, but
            // the count goes on. With 22 fields held and three new men able to move, one is added
            // and the count still rises by 3.
            if (out && (out->Contains(field) || out->m_cCount < 23))
                out->Add(field);
        }
        return count;
    });
}

uint8_t TChessboard::HasBlackFigureMoveEscapingNearLeavesMate()
{
    return AfterWhitePass(*this, [](TChessboard& board) -> uint8_t {
        const int checker = GetPassCheckerField(board);
        for (int s = 0; s < 64; ++s) {
            if (!IsFigure(board.m_cFields[s]))
                continue;
            const uint8_t field = static_cast<uint8_t>(s);
            if (checker >= 0) {
                if (s == checker || HasLegalMove(board, field))
                    return 1;
                continue;
            }
            TMove moves[MAX_MOVES];
            const uint8_t n = board.GenerateBlackFigureMoves(field, moves);
            // A negative result means that some reply fails the test, here a reply after which no
            // near-leaves mate is found. One such reply is enough for the figure.
            if (TestBlackReplies(board, moves, n, [](TChessboard& after, const TMove&) { return FindMateNearLeavesDefence(&after) != RESULT_NO_MATE; }) < 0)
                return 1;
        }
        return 0;
    });
}

uint8_t TChessboard::HasBlackFigureSafeMove()
{
    return AfterWhitePass(*this, [](TChessboard& board) -> uint8_t {
        const int checker = GetPassCheckerField(board);
        int stuck = 0;
        for (int s = 0; s < 64; ++s) {
            if (!IsFigure(board.m_cFields[s]))
                continue;
            const uint8_t field = static_cast<uint8_t>(s);
            if (checker >= 0) {
                if (s == checker || HasLegalMove(board, field))
                    return 1;
                continue;
            }
            const TManMoves outcome = TryManMoves(board, field, [](TChessboard& after) { return !after.IsLastMovedFigureEnPrise(); });
            if (outcome == TManMoves::Safe)
                return 1;
            // Two stuck figures settle the answer, so field order decides: stuck figures on fields
            // 3 and 10 give 0 even if one on field 20 has a safe move, but a safe one on field 5
            // gives 1 first.
            if (outcome == TManMoves::Stuck && ++stuck == 2)
                return 0;
        }
        return 0;
    });
}

uint8_t TChessboard::CountBlackMenWithSafeNonMatingMoves()
{
    return AfterWhitePass(*this, [](TChessboard& board) -> uint8_t {
        const int checker = GetPassCheckerField(board);
        uint8_t count = 0;
        int stuck = 0;
        // Stops once three men are counted, so a result of 3 means three or more.
        for (int s = 0; s < 64 && count <= 2; ++s) {
            if (!IsPieceOrKing(board.m_cFields[s]))
                continue;
            const uint8_t field = static_cast<uint8_t>(s);
            if (checker >= 0) {
                count += s == checker || HasLegalMove(board, field);
                continue;
            }
            const TManMoves outcome = TryManMoves(
                board, field, [](TChessboard& after) { return !after.HasWhiteMateInOne() && !after.IsLastMovedFigureEnPrise(); });
            if (outcome == TManMoves::Safe)
                ++count;
            else if (outcome == TManMoves::Stuck && ++stuck == 2)
                break;
        }
        return count;
    });
}

// Looser than the count above: a man needs one reply that avoids the mate in one, even if it can
// then be captured, and stuck men do not end the scan.
uint8_t TChessboard::CountBlackMenWithMovesAvoidingMateInOne()
{
    return AfterWhitePass(*this, [](TChessboard& board) -> uint8_t {
        const int checker = GetPassCheckerField(board);
        uint8_t count = 0;
        for (int s = 0; s < 64 && count <= 126; ++s) {
            if (!IsPieceOrKing(board.m_cFields[s]))
                continue;
            const uint8_t field = static_cast<uint8_t>(s);
            if (checker >= 0) {
                count += s == checker || HasLegalMove(board, field);
                continue;
            }
            TMove moves[MAX_MOVES];
            const uint8_t n = board.GenerateBlackFigureMoves(field, moves);
            if (TestBlackReplies(board, moves, n, [](TChessboard& after, const TMove&) { return after.HasWhiteMateInOne(); }) < 0)
                ++count;
        }
        return count;
    });
}

bool TChessboard::HasQuietMateThreatMove()
{
    if (!IsWhiteToMove() || !HasTrialSlot(*this) || m_shPliesLeft < 3)
        return false;
    return AnyWhiteTrialMove(*this, [](TChessboard& after, const TMove&, uint8_t) {
        if (after.m_cBlackKingCheck != -1 || after.HasBlackKingFlightFieldFrom(after.m_cBlackKingFile, after.m_cBlackKingRank))
            return false;
        const uint8_t to = after.m_LastMove.m_cTo;
        // Any black attack on the arrival field rejects the move, whether or not the capture would
        // be legal.
        if (after.IsFieldAttackedByBlack(FileOf(to), RankOf(to)))
            return false;
        return MatesAfterBlackPass(after);
    });
}

bool TChessboard::HasWhiteMoveWithForcedMateInOne()
{
    if (!IsWhiteToMove() || m_shPliesLeft <= 1 || !HasTrialSlot(*this))
        return false;
    return AnyWhiteTrialMove(*this, [](TChessboard& after, const TMove&, uint8_t) {
        // Without check, Black's replies are not tried one by one: a mate after a pass is enough,
        // provided Black cannot capture the man just moved.
        if (after.m_cBlackKingCheck == -1)
            return MatesAfterBlackPass(after) && !after.CanBlackCaptureLastMovedWhiteFigure();
        if (!HasTrialSlot(after) || after.m_shPliesLeft < 2)
            return false;
        TMove replies[MAX_MOVES];
        const uint8_t n = after.GenerateBlackCheckReplies(replies);
        // With check, each reply has to run into a mate in one; a negative result would mean that
        // one escapes.
        return TestBlackReplies(after, replies, n, [](TChessboard& reply, const TMove&) { return reply.HasWhiteMateInOne(); }) >= 0;
    });
}

uint8_t TChessboard::HasWhiteFigureMoveBlackCannotSpoil()
{
    if (!IsWhiteToMove() || !HasTrialSlot(*this))
        return 0;
    uint8_t keyFigure = NO_FIELD;
    if (m_nSpecialHeuristics & SH_KEYWHITEFIGURE) {
        uint8_t pin[2];
        keyFigure = FindKeyWhiteFigurePin(pin)[0];
    }
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = m_cFields[s];
        // NO_FIELD matches no square, so without the key-figure heuristic no white figure is
        // skipped here.
        if (!(code & FIGURE_WHITE) || s == keyFigure)
            continue;
        const uint8_t type = code & FIGURE_TYPE_MASK;
        if (type != FIGURE_BISHOP && type != FIGURE_ROOK && type != FIGURE_QUEEN && type != FIGURE_KNIGHT)
            continue;
        TMove moves[MAX_MOVES];
        const uint8_t n = GenerateWhiteFigureMoves(static_cast<uint8_t>(s), moves);
        for (uint8_t i = 0; i < n; ++i) {
            TChessboard* after = CopyToNextSlot();
            TMove move = moves[i];
            // A move that cannot be made is passed over, and the first one Black cannot spoil ends
            // the search.
            if (after->MakeWhiteMove(move) && !after->CanBlackSpoilWhiteMoveWithoutFFM())
                return 1;
        }
    }
    return 0;
}
