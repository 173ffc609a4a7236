// Short searches on the position stack: a mate in two by a move onto a field, keeping the black
// king on the edge, and Black's winning back of material.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/tables.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Reads the answer from two bits of m_shState instead of from the king's field, so it is only as
// current as that state word.
bool IsOnEdge(const TChessboard& board) { return ((board.m_shState >> 3) & 3) == 0; }

// Legal play keeps the kings at least 2 apart, so the callers' tests for exactly 2 and for more
// than 2 are complements.
int KingsDistance(const TChessboard& board) { return KingDistance(board.WhiteKingField(), board.BlackKingField()); }

// Restores the context's material leaf test when it ends.
class TLeafTestScope {
public:
    // The old test is saved in the initialiser list, before the body overwrites it; the context
    // must outlive this object.
    TLeafTestScope(TAnalysisContext& context, bool (*test)(TChessboard*)) : m_Context(context), m_pSaved(context.m_Analysis.m_pfnMaterialSearchNodeTest)
    {
        context.m_Analysis.m_pfnMaterialSearchNodeTest = test;
    }
    ~TLeafTestScope() { m_Context.m_Analysis.m_pfnMaterialSearchNodeTest = m_pSaved; }
    // A copy would write the saved pointer back a second time, perhaps in the middle of another
    // search.
    TLeafTestScope(const TLeafTestScope&) = delete;
    TLeafTestScope& operator=(const TLeafTestScope&) = delete;

private:
    TAnalysisContext& m_Context;
    bool (*m_pSaved)(TChessboard*);
};

bool GripLeafTest(TChessboard* board) { return board->IsBlackKingGripHeld(); }

} // namespace

// A move onto the field succeeds when every legal Black reply allows a mate in one, or when Black
// is in check without a legal reply.
bool TChessboard::CanWhiteMateInTwoByMoveToField(uint8_t field)
{
    if (!HasTrialSlot(*this))
        return false;
    TMove moves[MAX_MOVES];
    const uint8_t count = m_bWhiteFigureListsValid ? GenerateWhiteCapturesOnFieldByFigureLists(moves, field) : GenerateWhiteCapturesOnField(moves, field);
    for (uint8_t i = 0; i < count; ++i) {
        // Each try starts from a fresh copy, since the previous move has already changed the slot.
        TChessboard* afterWhite = CopyToNextSlot();
        TMove move = moves[i];
        if (!afterWhite->MakeWhiteMove(move))
            continue;
        TMove replies[MAX_MOVES];
        const uint8_t n = GenerateBlackTrialMoves(*afterWhite, replies);
        // An empty list means mate if Black is in check; otherwise it is stalemate and the next
        // move is tried.
        if (!n) {
            if (afterWhite->m_cBlackKingCheck >= 0)
                return true;
            continue;
        }
        // The result is negative once a legal reply escapes the mate, otherwise the number of
        // legal replies. Zero means every listed move was illegal, so check again separates mate
        // from stalemate.
        const int made = TestBlackReplies(*afterWhite, replies, n,
                                          [](TChessboard& afterBlack, const TMove&) { return afterBlack.HasWhiteMateInOne(); });
        if (made > 0 || (made == 0 && afterWhite->m_cBlackKingCheck >= 0))
            return true;
    }
    return false;
}

// With White to move, a king already on the edge is enough (with bKingsNear, also kings at
// distance 2); otherwise White needs a winning capture or a check. With Black to move, every king
// step off the edge must be answered. The budget in moves passes through unchanged here;
// CanKeepBlackKingOnEdgeAfterCheck counts it down, which ends the mutual recursion.
bool TChessboard::CanKeepBlackKingOnEdge(uint8_t moves, bool bKingsNear)
{
    if (IsWhiteToMove()) {
        if (IsOnEdge(*this))
            return !bKingsNear || KingsDistance(*this) == 2;
        if (!HasTrialSlot(*this))
            return false;
        return AnyWhiteTrialMove(*this, [&](TChessboard& next, const TMove&, uint8_t taken) {
            if ((taken & FIGURE_BLACK) && (taken & FIGURE_TYPE_MASK) > 3 && next.m_cFigureCounts[COUNT_WHITE_QUEENS]) {
                int queen = -1;
                if (next.m_bWhiteFigureListsValid)
                    queen = next.m_cWhiteQueen;
                for (int s = 0; s < 64 && queen < 0; ++s)
                    if (next.m_cFields[s] == WHITE_QUEEN)
                        queen = s;
                uint8_t attacker;
                // The queen must survive the capture: no attacker is found, and a black king next
                // to her needs her defended, since he could otherwise take her himself.
                if (queen >= 0 && queen < 64 && !next.FindBlackAttackerOfField(FileOf(queen), RankOf(queen), &attacker) &&
                    (KingDistance(queen, next.BlackKingField()) > 1 ||
                     next.FindWhiteAttackerOfFieldInclKingWithPinFlag(FileOf(queen), RankOf(queen), &attacker)))
                    return true;
            }
            return next.m_cBlackKingCheck >= 0 && next.CanKeepBlackKingOnEdgeAfterCheck(moves, bKingsNear);
        });
    }
    if (HasBlackDisruptingReply(false))
        return false;
    if (!HasTrialSlot(*this))
        return false;
    // Eight steps and two castlings are the most a king can have, so 16 entries suffice.
    TMove list[16];
    const uint8_t count = GenerateBlackFigureMoves(static_cast<uint8_t>(BlackKingField()), list);
    // Only steps off the edge are tried.
    auto kept = [](const TMove& step) {
        // From e8 the step to e7 (rank 6) is tried, while d8 (rank 7) stays on the edge and is
        // left out.
        const int to = step.m_cTo;
        return FileOf(to) >= 1 && FileOf(to) <= 6 && RankOf(to) >= 1 && RankOf(to) <= 6;
    };
    // Zero also succeeds: a king with no legal step off the edge is held there.
    return TestBlackRepliesWhere(*this, list, count, kept, [&](TChessboard& next, const TMove&) {
               return next.CanKeepBlackKingOnEdge(moves, bKingsNear);
           }) >= 0;
}

bool TChessboard::CanKeepBlackKingOnEdgeAfterCheck(uint8_t moves, bool bKingsNear)
{
    if (!HasTrialSlot(*this))
        return false;
    TMove list[MAX_MOVES];
    const uint8_t count = GenerateBlackTrialMoves(*this, list);
    const int made = TestBlackReplies(*this, list, count, [&](TChessboard& next, const TMove&) {
        const bool bEscapes = !IsOnEdge(next) || (bKingsNear && KingsDistance(next) > 2);
        if (!bEscapes)
            return true;
        // With moves = 2 an escaping reply gets one more White check; after that, moves is 1 and
        // the tests below decide.
        if (moves > 1)
            return next.CanKeepBlackKingOnEdge(static_cast<uint8_t>(moves - 1), bKingsNear);
        if (next.HasWhiteMateInOne() || next.CanWhitePromoteSafely())
            return true;
        if (!next.m_cFigureCounts[COUNT_WHITE_QUEENS])
            return false;
        for (int s = 0; s < 64; ++s) {
            // Codes above the black pawn; a blocked pawn among them never counts as movable.
            if (next.m_cFields[s] <= BLACK_PAWN || !next.CanBlackFigureMove(FileOf(s), RankOf(s)))
                continue;
            // The first movable figure in field order settles the result; later ones are not
            // examined.
            uint8_t capturers[32];
            return next.FindWhiteSafeCapturerOfField(FileOf(s), RankOf(s), capturers);
        }
        return true;
    });
    return made > 0 || (made == 0 && m_cBlackKingCheck >= 0);
}

// Odd plies mean Black to move, even plies White, so plies must be at least 1 and match the side
// to move. The balance is counted from Black's side. With out, all winning moves are collected and
// counted, so it needs room for them; without it the first win returns 1.
uint8_t TChessboard::CanBlackWinMaterial(uint8_t plies, int16_t threshold, int16_t balance, TMove* out)
{
    if (!HasTrialSlot(*this))
        return 0;
    TMove list[MAX_MOVES];
    if (plies & 1) {
        const uint8_t count = GenerateBlackTrialMoves(*this, list);
        bool bMade = false;
        uint8_t wins = 0;
        for (uint8_t i = 0; i < count; ++i) {
            const uint8_t taken = m_cFields[list[i].m_cTo];
            TChessboard* next = CopyToNextSlot();
            TMove move = list[i];
            const int8_t result = next->MakeBlackMove<false>(move);
            if (result == 0)
                continue;
            if (result < 0) {
                if (out)
                    out[0] = list[i];
                return 1;
            }
            bMade = true;
            const uint8_t promotion = list[i].m_cPromotion & FIGURE_TYPE_MASK;
            const int g = FigureValue(taken) + (promotion ? FigureValue(promotion) - 2 : 0);
            bool bWins = false;
            if (balance + g >= threshold) {
                int u = 0;
                for (int p = 48; p < 56; ++p) {
                    if (!IsWhitePawnFigure(next->m_cFields[p]))
                        continue;
                    const int f = FileOf(p);
                    int best = 0;
                    uint8_t answer[2];
                    // The file test rejects wraps round the board edge: for p = 55, p + 9 is 64,
                    // and the test fails before m_cFields[64] is read.
                    for (int t : {p + 7, p + 9})
                        if (std::abs(FileOf(t) - f) == 1 && (next->m_cFields[t] & FIGURE_BLACK)) {
                            next->EvaluateWhitePromotionMove(answer, f, 6, FileOf(t), 7);
                            if (answer[0])
                                best = std::max(best, answer[1] + FigureValue(next->m_cFields[t]));
                        }
                    // A blocked pawn only takes its way to the last rank.
                    if (next->m_cFields[p] == WHITE_PAWN && !next->m_cFields[p + 8] && best < 8) {
                        next->EvaluateWhitePromotionMove(answer, f, 6, f, 7);
                        if (answer[0])
                            best = std::max<int>(best, answer[1]);
                    }
                    u = std::max(u, best);
                }
                const int v = next->GetMaxValueWinnableByWhite();
                // White has one move, so only the larger threat is deducted. With balance 0,
                // threshold 2 and a gain of 3, a White threat of 1 still leaves 2 and wins; a
                // threat of 2 leaves 1 and does not.
                bWins = balance + g - std::max(u, v) >= threshold && !next->HasWhiteMateByChecks();
            }
            // A failed estimate is not final: a deeper search may still show the win, even where
            // the balance is below the threshold so far.
            if (!bWins && plies > 1)
                bWins = next->CanBlackWinMaterial(static_cast<uint8_t>(plies - 1), threshold, static_cast<int16_t>(balance + g), nullptr) != 0;
            if (bWins) {
                if (!out)
                    return 1;
                out[wins++] = list[i];
            }
        }
        if (bMade)
            return wins;
        // Without a legal move, being mated is a failure, but stalemate counts as success for
        // Black, with nothing written to out.
        return m_cBlackKingCheck >= 0 ? 0 : 1;
    }
    // White refutes with the first move after which Black wins nothing.
    const bool bRefuted = AnyWhiteTrialMove(*this, [&](TChessboard& next, const TMove& move, uint8_t taken) {
        const uint8_t promotion = move.m_cPromotion & FIGURE_TYPE_MASK;
        const int l = ((taken & FIGURE_BLACK) ? FigureValue(taken) : 0) + (promotion ? FigureValue(promotion) - 1 : 0);
        return next.CanBlackWinMaterial(static_cast<uint8_t>(plies - 1), threshold, static_cast<int16_t>(balance - l), nullptr) == 0;
    });
    // If White has no legal move, nothing refutes and Black succeeds.
    return bRefuted ? 0 : 1;
}

bool TChessboard::CanWhiteWinMaterialKeepingGrip()
{
    if (m_shPliesLeft < 5 || !m_pAnalysisContext)
        return false;
    // Must be a named object: it keeps the grip test installed until the search below has
    // returned.
    TLeafTestScope scope(*m_pAnalysisContext, GripLeafTest);
    return SearchWhiteMaterialGain(3, 2, 0);
}

bool TChessboard::IsBlackKingGripHeld()
{
    // Needs more than two attackers and a Black side left without a move; the mobility count is
    // skipped when the attackers are too few.
    return CountWhiteFiguresAttackingBlackKingZone() > 2 && CanBlackFigureMoveAfterWhitePass() == 0;
}
