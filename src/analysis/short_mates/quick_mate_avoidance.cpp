// Has Black a figure move that does not lose at once, and has Black exactly one defence against
// a short mate? Trial moves go on the position stack; the probed board is not changed.
#include "analysis/analysis_guards.h"
#include "board/analysis_context.h"
#include "board/chessboard.h"

namespace {

// Chooses the black figures a scan looks at: PiecesOnly also leaves out the king, while both
// values skip the plain pawn code.
enum class EFigures { AllButPlainPawns, PiecesOnly };
// Chooses the mate a reply must avoid: InOne asks for mate in one at any depth, Quick goes through
// HasWhiteQuickMate when more than one ply is left.
enum class EMateTest { Quick, InOne };

} // namespace

// White's quick mate after the reply: mate in one with one ply left, else mate in two on a copy
// capped at three plies.
bool HasWhiteQuickMate(TChessboard& after)
{
    if (after.m_shPliesLeft <= 1)
        return after.HasWhiteMateInOne();
    if (after.m_shPliesLeft <= 3)
        return after.HasWhiteMateInTwo();
    // Three plies are exactly White's move, Black's reply and White's mating move, so a deeper
    // node gains nothing from its extra plies here.
    TChessboard* capped = after.CopyToNextSlot();
    capped->m_shPliesLeft = 3;
    capped->m_pPrevious = after.m_pPrevious;
    return capped->HasWhiteMateInTwo();
}

namespace {

template <EFigures eFigures, EMateTest eTest, bool bCount>
uint8_t ScanFigures(TChessboard& board)
{
    if (board.m_shPliesLeft == 0 || board.m_shPliesLeft >= POSITION_STACK_SLOTS || !board.m_pAnalysisContext)
        return 0;
    // The scan needs Black to move, so with White to move it restarts on a copy in which White has
    // passed.
    if (board.IsWhiteToMove())
        return ScanFigures<eFigures, eTest, bCount>(*MakeWhitePassCopy(board));
    // A negative value leads to the normal mate tests. Otherwise the figure on this field counts
    // without generating moves, and another figure counts as soon as it has one legal move.
    const int checker = GetPassCheckerField(board);
    uint8_t count = 0;
    for (int field = 0; field < 64; ++field) {
        const uint8_t code = board.m_cFields[field];
        if (!(code & FIGURE_BLACK) || code == BLACK_PAWN || (eFigures == EFigures::PiecesOnly && code == BLACK_KING))
            continue;
        bool bCounts = field == checker;
        if (!bCounts) {
            TMove moves[32];
            uint8_t n = board.GenerateBlackFigureMoves(static_cast<uint8_t>(field), moves);
            n = board.RemoveIllegalBlackMoves(moves, n);
            if (n && checker >= 0)
                bCounts = true;
            // A negative result means some legal reply leaves White without the mate, and one such
            // escape is enough. A figure without legal moves yields 0 and does not count.
            if (!bCounts)
                bCounts = TestBlackReplies(board, moves, n, [](TChessboard& after, const TMove&) {
                              return eTest == EMateTest::InOne || after.m_shPliesLeft <= 1 ? after.HasWhiteMateInOne()
                                                                                           : HasWhiteQuickMate(after);
                          }) < 0;
        }
        if (!bCounts)
            continue;
        // The yes-or-no forms stop at the first figure found; the counting form goes on through
        // the board.
        if constexpr (!bCount)
            return 1;
        if (++count > 126)
            return 127;
    }
    return count;
}

} // namespace

uint8_t TChessboard::HasBlackFigureMoveAvoidingQuickMate()
{
    return ScanFigures<EFigures::AllButPlainPawns, EMateTest::Quick, false>(*this);
}

uint8_t TChessboard::HasBlackFigureMoveAvoidingMateInOne()
{
    return ScanFigures<EFigures::AllButPlainPawns, EMateTest::InOne, false>(*this);
}

uint8_t TChessboard::HasBlackNonKingFigureMoveAvoidingMateInOne()
{
    return ScanFigures<EFigures::PiecesOnly, EMateTest::InOne, false>(*this);
}

// Counts figures, not moves: a rook with five escaping moves adds one. King and plain pawns are
// left out.
uint8_t TChessboard::CountBlackFiguresWithMoveAvoidingMateInOne()
{
    return ScanFigures<EFigures::PiecesOnly, EMateTest::InOne, true>(*this);
}

bool TChessboard::CanBlackPieceMoveAvoidingMateInOne(uint8_t field)
{
    if (m_shPliesLeft == 0 || m_shPliesLeft >= POSITION_STACK_SLOTS || !m_pAnalysisContext)
        return false;
    if (!IsWhiteToMove())
        return CanBlackFigureMoveAvoidMateInOne(field, false);
    // White may pass only when not in check. In check, his real replies are played instead, and
    // the black figure must keep an escaping move after each legal one.
    if (m_cWhiteKingCheck < 0)
        return MakeWhitePassCopy(*this)->CanBlackFigureMoveAvoidMateInOne(field, false);
    TMove replies[MAX_MOVES];
    const uint8_t n = GenerateWhiteCheckReplies(replies);
    for (int i = 0; i < n; ++i) {
        TChessboard* after = CopyToNextSlot();
        TMove move = replies[i];
        if (!after->MakeWhiteMove(move))
            continue;
        // A White reply that lands on the field has captured the figure in question, so no move of
        // it remains.
        if (move.m_cTo == field || !after->CanBlackFigureMoveAvoidMateInOne(field, false))
            return false;
    }
    // This is also reached when White has no legal reply to the check, as he is then mated
    // himself.
    return true;
}

namespace {

// Returns 1 for exactly one defence, 2 when Black is in check and has none, and 0 otherwise,
// including when no probe is possible. The move in out is meaningful only with 1, because a search
// that ends with 0 may already have written it.
template <bool bStrict>
uint8_t FindOnlyDefence(TChessboard& board, TMove& out)
{
    if (board.m_shPliesLeft == 0 || board.m_shPliesLeft >= POSITION_STACK_SLOTS || !board.m_pAnalysisContext)
        return 0;
    TMove moves[MAX_MOVES];
    const uint8_t count = GenerateBlackTrialMoves(board, moves);
    int defences = 0;
    // The walk ends at a reply that escapes the mate, or at a second defence: no only defence.
    const int made = TestBlackReplies(board, moves, count, [&](TChessboard& after, const TMove& move) {
        if (after.HasWhiteMateInOne())
            return true;
        // With at most one ply left there is no room for a longer mate, so escaping the mate in
        // one already makes a defence.
        bool bDefence = after.m_shPliesLeft <= 1;
        if (!bDefence) {
            if (after.m_shPliesLeft > 5) {
                TChessboard* capped = after.CopyToNextSlot();
                // Five plies hold three White moves and the two Black replies between them. A node
                // with 8 plies left is therefore searched as if it had 5.
                capped->m_shPliesLeft = 5;
                capped->m_pPrevious = after.m_pPrevious;
                bDefence = !capped->HasWhiteMateInThree();
            } else
                bDefence = !after.HasWhiteMateInThree();
        }
        // The strict form also asks the seven-ply probe on the reply's own position.
        if constexpr (bStrict)
            bDefence = bDefence && !after.ProbeForcedMateUpTo7Plies();
        if (!bDefence)
            return true;
        out = move;
        // The first defence raises the count to 1 and the walk goes on. The second makes it 2, the
        // test fails, and the negative result becomes 0 below.
        return ++defences < 2;
    });
    if (made < 0)
        return 0;
    if (defences == 1)
        return 1;
    // No defence was found here. In check that includes an immediate mate without legal replies,
    // while the same result without check is reported as 0.
    return board.m_cBlackKingCheck != -1 ? 2 : 0;
}

} // namespace

uint8_t TChessboard::FindOnlyBlackDefence(TMove& out)
{
    return FindOnlyDefence<false>(*this, out);
}

uint8_t TChessboard::FindOnlyBlackDefenceStrict(TMove& out)
{
    return FindOnlyDefence<true>(*this, out);
}
