// Small questions about Black's answers, asked by playing moves on the position stack: how many
// replies save Black after a White move, whether one black figure can move safely, whether every
// White move leaves the black king an escape, and the near-leaf search after a Black pass.
#include "analysis/analysis_guards.h"

namespace {

enum class ELossTests { Full, NoHanging };

template <ELossTests eTests>
bool HasSafeMove(TChessboard& board, uint8_t field, bool bCapturesOnly)
{
    if (field >= 64 || !(board.m_cFields[field] & FIGURE_BLACK) || !HasTrialSlot(board))
        return false;
    TMove moves[MAX_MOVES];
    const uint8_t n = board.GenerateBlackFigureMoves(field, moves);
    const bool bPawn = (board.m_cFields[field] & FIGURE_TYPE_MASK) == FIGURE_PAWN;
    // Captures only: a move to an empty field counts just as a pawn's en-passant capture.
    auto kept = [&](const TMove& move) {
        return !bCapturesOnly || board.m_cFields[move.m_cTo] != 0 || (bPawn && FileOf(move.m_cTo) != FileOf(field));
    };
    return TestBlackRepliesWhere(board, moves, n, kept, [&](TChessboard& after, const TMove&) {
               if constexpr (eTests == ELossTests::Full)
                   return (!bPawn && after.IsLastMovedFigureEnPrise()) || after.IsLoneBlackQueenExposedByLastMove() ||
                          (!bPawn && after.IsLastMovedFigureHanging()) || after.HasWhiteMateInOne();
               else
                   return after.IsLastMovedFigureEnPrise() || after.IsLoneBlackQueenExposedByLastMove() || after.HasWhiteMateInOne();
           }) < 0;
}

} // namespace

uint8_t TChessboard::TestBlackRepliesExceptToField(TMove* out, int8_t field)
{
    if (!HasTrialSlot(*this))
        return 0;
    const uint8_t flights = CountBlackKingFlightFieldsFrom(m_cBlackKingFile, m_cBlackKingRank);
    if (flights > (field >= 0 ? 2 : 1))
        return 0;
    TMove replies[MAX_MOVES];
    const uint8_t n = GenerateBlackTrialMoves(*this, replies);
    const bool bInCheck = m_cBlackKingCheck >= 0;
    int saving = 0;
    // The walk ends at a reply after which White can no longer force mate, or at a second saving
    // reply: either way no single one.
    const int made = TestBlackRepliesWhere(
        *this, replies, n, [field](const TMove& reply) { return reply.m_cTo != field; },
        [&](TChessboard& after, const TMove& reply) {
            const bool bSaves = !bInCheck || reply.m_cTo == m_cBlackKingCheck || after.BlackKingField() == reply.m_cTo ||
                                !after.HasWhiteMateInOne();
            if (!bSaves)
                return true;
            // The first saving reply is the answer's; a second one only ends the walk.
            if (saving == 0)
                *out = reply;
            return ++saving < 2;
        });
    if (made < 0)
        return 0;
    if (saving == 1)
        return 1;
    return bInCheck ? 2 : 0;
}

bool TChessboard::HasSafeBlackFigureMove(uint8_t field, bool bCapturesOnly)
{
    return HasSafeMove<ELossTests::Full>(*this, field, bCapturesOnly);
}

bool TChessboard::HasSafeBlackFigureMoveNoHangingTest(uint8_t field, bool bCapturesOnly)
{
    return HasSafeMove<ELossTests::NoHanging>(*this, field, bCapturesOnly);
}

bool TChessboard::HasSafeMoveOfBlackFigureOnField(uint8_t field)
{
    if (!HasTrialSlot(*this))
        return false;
    if (!IsWhiteToMove())
        return HasSafeBlackFigureMove(field, false);
    if (m_cWhiteKingCheck < 0)
        return MakeWhitePassCopy(*this)->HasSafeBlackFigureMove(field, false);
    TMove replies[MAX_MOVES];
    const uint8_t n = GenerateWhiteCheckReplies(replies);
    for (int i = 0; i < n; ++i) {
        TChessboard* after = CopyToNextSlot();
        TMove reply = replies[i];
        if (!after->MakeWhiteMove(reply))
            continue;
        if (replies[i].m_cTo == field || !after->HasSafeBlackFigureMove(field, false))
            return false;
    }
    return true;
}

bool TChessboard::DoesBlackKingKeepEscapeAfterEveryWhiteMove()
{
    if (!HasTrialSlot(*this))
        return true;
    return !AnyWhiteTrialMove(*this, [](TChessboard& after, const TMove&, uint8_t) {
        const bool bBoxed = after.CountBlackKingFlightFieldsFrom(after.m_cBlackKingFile, after.m_cBlackKingRank) == 0 ||
                            !after.CanBlackPieceMoveAvoidingMateInOne(static_cast<uint8_t>(after.BlackKingField()));
        return bBoxed && after.RateLastWhiteMoveThreat(true) == 0;
    });
}

int8_t TChessboard::ProbeNearLeavesAfterBlackPass()
{
    if (!HasTrialSlot(*this))
        return 0;
    TChessboard* copy = CopyToNextSlot();
    if (m_cBlackKingCheck < 0 && !copy->MakeBlackPass())
        return 0;
    return FindMateNearLeavesDefence(copy);
}

bool TChessboard::FindBlackSingleReply(TMove* out)
{
    // The reply test without a field: at most one flight, exactly one saving reply.
    return TestBlackRepliesExceptToField(out, -1) == 1;
}
