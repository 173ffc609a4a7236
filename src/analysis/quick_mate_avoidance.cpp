// Has Black a figure move that does not lose at once, and has Black exactly one defence against
// a short mate? Trial moves go on the position stack; the probed board is not changed.
#include "board/analysis_context.h"
#include "board/chessboard.h"

namespace {

// Figures are told apart by their whole code, so both modes leave out just the code BLACK_PAWN; a
// black pawn carrying another code would still be scanned. PiecesOnly leaves out the king as well.
enum class EFigures { AllButPlainPawns, PiecesOnly };
enum class EMateTest { Quick, InOne };

// The pass-in-check allowance: the board is a White pass made while White was in check, and the
// checker could take the king: the field of that checker, else -1.
int PassCheckerField(const TChessboard& board)
{
    // Equal from and to fields mark a pass, which is how MakeWhitePassCopy records one.
    if (board.m_LastMove.m_cFrom != board.m_LastMove.m_cTo || !board.m_pPrevious)
        return -1;
    const int check = board.m_pPrevious->m_cWhiteKingCheck;
    return check >= 0 && check < 64 ? check : -1;
}

// A White pass on a copy in the stack, without a check test.
TChessboard* MakeWhitePassCopy(const TChessboard& board)
{
    TChessboard* copy = board.CopyToNextSlot();
    const uint8_t king = static_cast<uint8_t>(board.WhiteKingField());
    copy->m_LastMove.m_cFrom = copy->m_LastMove.m_cTo = king;
    copy->m_LastMove.m_cPromotion = 0;
    --copy->m_shPliesLeft;
    copy->m_cBlackKingCheck = -1;
    // The index is the reduced ply count, so the decrement has to come first. Both callers check
    // the context pointer and the ply range before asking for the copy.
    copy->m_pAnalysisContext->m_shRepetitionPlies[copy->m_shPliesLeft] = 0;
    return copy;
}

} // namespace

// The search depth is cut to three plies, White, Black, White, which is a mate in two: a board
// with 7 plies left is searched as if it had 3, one with 2 or 3 as it stands.
bool HasWhiteQuickMate(TChessboard& after)
{
    if (after.m_shPliesLeft <= 1)
        return after.HasWhiteMateInOne();
    if (after.m_shPliesLeft <= 3)
        return after.HasWhiteMateInTwo();
    TChessboard* capped = after.CopyToNextSlot();
    capped->m_shPliesLeft = 3;
    // The capped copy stands for the same position, not a further move, so it takes over the
    // predecessor of the board it replaces.
    capped->m_pPrevious = after.m_pPrevious;
    return capped->HasWhiteMateInTwo();
}

namespace {

// A figure counts once, however many of its moves survive. Without bCount the first such figure
// ends the scan with 1.
template <EFigures eFigures, EMateTest eTest, bool bCount>
uint8_t ScanFigures(TChessboard& board)
{
    if (board.m_shPliesLeft == 0 || board.m_shPliesLeft >= POSITION_STACK_SLOTS || !board.m_pAnalysisContext)
        return 0;
    // The recursive call repeats the guard above, so a board with one ply left yields 0: the pass
    // uses that ply up.
    if (board.IsWhiteToMove())
        return ScanFigures<eFigures, eTest, bCount>(*MakeWhitePassCopy(board));
    const int checker = PassCheckerField(board);
    uint8_t count = 0;
    for (int field = 0; field < 64; ++field) {
        const uint8_t code = board.m_cFields[field];
        if (!(code & FIGURE_BLACK) || code == BLACK_PAWN || (eFigures == EFigures::PiecesOnly && code == BLACK_KING))
            continue;
        // The checker could take the king White left in check, so it counts without a trial move.
        bool bCounts = field == checker;
        if (!bCounts) {
            TMove moves[32];
            uint8_t n = board.GenerateBlackFigureMoves(static_cast<uint8_t>(field), moves);
            n = board.RemoveIllegalBlackMoves(moves, n);
            // After such a pass any other figure counts as soon as it has one legal move; no mate
            // test is made.
            if (n && checker >= 0)
                bCounts = true;
            for (int i = 0; i < n && !bCounts; ++i) {
                TChessboard* after = board.CopyToNextSlot();
                TMove move = moves[i];
                const int8_t made = after->MakeBlackMove(move, false);
                if (made == 0)
                    continue;
                // A negative result counts as an escape before any mate search is started.
                bCounts = made < 0 || !(eTest == EMateTest::InOne || after->m_shPliesLeft <= 1 ? after->HasWhiteMateInOne()
                                                                                               : HasWhiteQuickMate(*after));
            }
        }
        if (!bCounts)
            continue;
        if constexpr (!bCount)
            return 1;
        if (++count > 126)
            return 127;
    }
    return count;
}

// Black to move: a move of the figure on the field that White does not answer with mate in one.
bool FigureEscapesMateInOne(TChessboard& board, int field)
{
    // The list is not filtered for legality here; moves that MakeBlackMove answers with 0 are
    // skipped instead.
    TMove moves[32];
    const uint8_t n = board.GenerateBlackFigureMoves(static_cast<uint8_t>(field), moves);
    for (int i = 0; i < n; ++i) {
        TChessboard* after = board.CopyToNextSlot();
        TMove move = moves[i];
        const int8_t made = after->MakeBlackMove(move, false);
        if (made == 0)
            continue;
        if (made < 0 || !after->HasWhiteMateInOne())
            return true;
    }
    return false;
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

uint8_t TChessboard::CountBlackFiguresWithMoveAvoidingMateInOne()
{
    return ScanFigures<EFigures::PiecesOnly, EMateTest::InOne, true>(*this);
}

// With White to move and not in check, a pass hands Black the turn. In check White cannot pass, so
// the figure must have an escape after every check reply that can be made; with no such reply the
// answer is true.
bool TChessboard::CanBlackPieceMoveAvoidingMateInOne(uint8_t field)
{
    if (m_shPliesLeft == 0 || m_shPliesLeft >= POSITION_STACK_SLOTS || !m_pAnalysisContext)
        return false;
    if (!IsWhiteToMove())
        return FigureEscapesMateInOne(*this, field);
    if (m_cWhiteKingCheck < 0)
        return FigureEscapesMateInOne(*MakeWhitePassCopy(*this), field);
    TMove replies[MAX_MOVES];
    const uint8_t n = GenerateWhiteCheckReplies(replies);
    for (int i = 0; i < n; ++i) {
        TChessboard* after = CopyToNextSlot();
        TMove move = replies[i];
        if (!after->MakeWhiteMove(move))
            continue;
        // A reply that captures on the field removes the figure, which settles the answer as
        // false.
        if (move.m_cTo == field || !FigureEscapesMateInOne(*after, field))
            return false;
    }
    return true;
}

// Returns 1 for exactly one defence, 2 when Black is in check and has none, otherwise 0. Read the
// out move only after a 1: it is written at each defence found, so a 0 for two defences leaves one
// behind.
uint8_t TChessboard::FindOnlyBlackDefence(TMove& out)
{
    if (m_shPliesLeft == 0 || m_shPliesLeft >= POSITION_STACK_SLOTS || !m_pAnalysisContext)
        return 0;
    TMove moves[MAX_MOVES];
    int count = 0;
    // Outside check, the scan stops adding figures once fewer than 33 slots are free, leaving room
    // for the 32 moves allowed per figure elsewhere.
    if (m_cBlackKingCheck != -1)
        count = GenerateBlackCheckReplies(moves);
    else
        for (int field = 0; field < 64 && count < MAX_MOVES - 32; ++field)
            if (m_cFields[field] & FIGURE_BLACK)
                count += GenerateBlackFigureMoves(static_cast<uint8_t>(field), moves + count);
    int defences = 0;
    for (int i = 0; i < count; ++i) {
        TChessboard* after = CopyToNextSlot();
        TMove move = moves[i];
        const int8_t made = after->MakeBlackMove(move, false);
        if (made == 0)
            continue;
        if (made < 0)
            return 0;
        // The cheap test goes first and spares the mate in three search for moves that lose at
        // once.
        if (after->HasWhiteMateInOne())
            continue;
        bool bDefence = after->m_shPliesLeft <= 1;
        if (!bDefence) {
            // Five plies hold three White moves and two Black replies, so a board with 8 left is
            // searched as 5.
            if (after->m_shPliesLeft > 5) {
                TChessboard* capped = after->CopyToNextSlot();
                capped->m_shPliesLeft = 5;
                capped->m_pPrevious = after->m_pPrevious;
                bDefence = !capped->HasWhiteMateInThree();
            } else
                bDefence = !after->HasWhiteMateInThree();
        }
        if (!bDefence)
            continue;
        // The move is handed out as generated, not the copy given to MakeBlackMove.
        out = moves[i];
        if (++defences == 2)
            return 0;
    }
    if (defences == 1)
        return 1;
    return m_cBlackKingCheck != -1 ? 2 : 0;
}
