// Is every Black reply a mate the registers already know? No search of its own.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/legal_replies.h"
#include "board/plain_black_king_steps.h"
#include "global_register/global_register.h"
#include "global_register/global_register_use.h"
#include "problems/chess_problem.h"
#include "temporary_register/temporary_register.h"

#include <algorithm>
#include <bit>
#include <type_traits>

namespace {

// A king with a rook of its side on their home fields, for either colour.
bool HasCastlingFigures(const TChessboard& board)
{
    const uint8_t* f = board.m_cFields;
    return (f[E1] == WHITE_KING && (f[A1] == WHITE_ROOK || f[H1] == WHITE_ROOK)) ||
           (f[E8] == BLACK_KING && (f[A8] == BLACK_ROOK || f[H8] == BLACK_ROOK));
}

// TestBlackReplies with every reply made on one slot: the board's plies stay as they are for the
// whole walk, so CopyToNextSlot would choose it for each, and the context pointer is written
// there once. Each reply's copy leaves that word and the run's link, which
// the make-move routine sets before anything reads it (the list holds no pass).
// bBare: Black has only its king, its plain steps judged on the board (steps) before it is
// copied: a step into an attack (refused unseen there) costs no copy and a step let through
// skips the make-move routine's attack test. The walk is the same. bStep tells the test whether
// the reply it sees was a plain step.
template <bool bBare, class TReplyTest>
int TestRepliesOnOneSlot(TChessboard& board, TPlainBlackKingSteps& steps, const TMove* moves, uint8_t count, bool& bStep,
                         TReplyTest&& test)
{
    TChessboard* const slot = board.NextSlot();
    slot->m_pAnalysisContext = board.m_pAnalysisContext;
    return TestBlackRepliesMadeBy(
        moves, count,
        [&](const TMove& listed, TChessboard*& after) -> int8_t {
            if constexpr (bBare) {
                bStep = steps.IsPlainStep(listed);
                if (bStep && steps.IsRefused(listed))
                    return 0;
            }
            after = board.CopyToSlotKeepingContext<true>(slot);
            TMove move = listed;
            if constexpr (bBare)
                if (bStep)
                    return steps.MakePassed(*after, move);
            return after->MakeBlackMove<false>(move);
        },
        std::forward<TReplyTest>(test));
}

int CountMen(const TChessboard& board)
{
    int men = 0;
    for (uint8_t code : board.m_cFields)
        men += code != 0;
    return men;
}


} // namespace

int8_t TChessboard::AreAllBlackRepliesKnownMates()
{
    if (!m_pAnalysisContext || m_shPliesLeft == 0 || m_shPliesLeft >= POSITION_STACK_SLOTS)
        return -1;
    const TAnalysisContext& context = *m_pAnalysisContext;
    const uint16_t plies = static_cast<uint16_t>(m_shPliesLeft - 1);
    TMove replies[MAX_MOVES];
    const uint8_t count = GenerateBlackTrialMoves(*this, replies);
    // A bare king has only king steps, many of them into an attack: they are judged at once,
    // before anything is hinted or copied.
    const bool bBareKing = (m_shNodeFlags & NODE_FLAG_BARE_BLACK_KING) != 0;
    TPlainBlackKingSteps steps;
    if (bBareKing)
        steps = TPlainBlackKingSteps(*this);

    const bool bAskTemporary = m_pProblem && m_shPliesAtRoot > 9 &&
                               (m_shPliesLeft >= 3 ||
                                (context.m_Heuristics.m_cQuickerMateNesting != 0 && context.m_Heuristics.m_shQuickerMateAdditionalMoves > 0)) &&
                               (m_cCaptures & 3) != 1 && (m_cCaptures & 3) != 2 && IsUnambiguousForRegister();
    // The look-ups come one after another: their lines are asked for at once, and the hashes
    // of the hints serve the look-ups of the plain replies. Most walks end at one of the first
    // replies, a known escape: the others are hinted once the walk gets past those.
    constexpr uint8_t FIRST_HINTS = 4;
    const TAggregatedTemporaryChessboardRegister* const reg =
        bAskTemporary ? &m_pProblem->Solving().m_TemporaryRegister : nullptr;
    uint32_t hashes[MAX_MOVES];
    const uint32_t boardHash = reg ? CalculateHash(*this) : 0;
    uint8_t hinted = std::min(count, FIRST_HINTS); // replies[0, hinted) have their hints and hashes
    // A plain step of the bare king moves its code onto an empty field: the hash after it is
    // HashAfterPlainMove's with both codes known, the king's weight traded for the target's
    // (the board's hash less the king's, set where a bare king's walk asks the register).
    uint32_t kinglessHash = 0;
    auto stepHash = [&kinglessHash](uint32_t to) { return kinglessHash + uint32_t{BLACK_KING} * FIELD_HASH_WEIGHTS[to]; };
    if (reg && bBareKing) {
        kinglessHash = boardHash - uint32_t{BLACK_KING} * FIELD_HASH_WEIGHTS[static_cast<uint32_t>(BlackKingField()) & 63];
        // The steps let through are hinted by their targets, all at once: the refused ones,
        // about half of the list, get no hint, and no walk asks for a second. Their hashes are
        // taken again at their look-ups; the other replies are asked in full.
        uint32_t n = 0;
        for (uint64_t passed = steps.PassedTargets(); passed != 0; passed &= passed - 1)
            hashes[n++] = stepHash(static_cast<uint32_t>(std::countr_zero(passed)));
        if (n != 0)
            reg->PrefetchHashes(*this, hashes, n);
    } else if (reg)
        reg->PrefetchReplies(*this, boardHash, replies, 0, hinted, hashes);
    bool bProven = true;
    // The reply the test sees is a plain king step: it changes no field but its own two, so
    // IsPlainMove need not be asked.
    bool bPlainStep = false;
    // A Black move brings no castling right back that the fields before it did not show, and
    // only a pawn's double step leaves an en-passant right: else the reply's fields describe it
    // to the global register.
    const bool bCastlingFigures = HasCastlingFigures(*this);
    // A reply proven not to be a mate in time ends the walk. bare: the walk of a bare king, as
    // std::bool_constant, so that each walk has its own copy.
    auto isKnownMate = [&](auto bare, TChessboard& after, const TMove& move) __attribute__((always_inline)) {
        constexpr bool bBare = decltype(bare)::value;
        // The global register keys positions by their fields: castling and en-passant rights
        // the fields do not show keep a reply out of it. The temporary register was asked only
        // when the node's own rights are those its fields show (a reply keeps them so).
        const bool bDescribed = (!bCastlingFigures && after.m_LastMove.m_cFrom != after.m_LastMove.m_cTo + 16) ||
                                after.HasNoCastlingOrEnPassantRights();
        if (reg) {
            uint8_t answer;
            if constexpr (bBare) {
                answer = bPlainStep ? reg->IsMateWithHash(plies, after, stepHash(move.m_cTo & 63u), after.m_nSpecialHeuristics,
                                                          after.m_nHeuristicParams)
                                    : reg->IsMate(plies, after, after.m_nSpecialHeuristics, after.m_nHeuristicParams);
            } else {
                // The loop hands over the listed move itself: its place in the list is its hint's.
                const auto i = static_cast<uint8_t>(&move - replies);
                if (i >= hinted) {
                    reg->PrefetchReplies(*this, boardHash, replies, hinted, count, hashes);
                    hinted = count;
                }
                // A reply that changes more fields than its own two missed its hint: asked in full.
                answer = IsPlainMove(*this, move)
                             ? reg->IsMateWithHash(plies, after, hashes[i], after.m_nSpecialHeuristics, after.m_nHeuristicParams)
                             : reg->IsMate(plies, after, after.m_nSpecialHeuristics, after.m_nHeuristicParams);
            }
            if (answer >= 1 && answer <= 127)
                return true;
            if (answer != 0xFD && answer != TEMPREG_NO_ENTRY)
                return false;
        }
        TGlobalRegisterContainer* container = g_pGlobalRegisterContainer;
        bool bMayLoad;
        if (container && (after.m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER))
            bMayLoad = false;
        else if (container && CountMen(after) <= 6 && context.m_Evaluation.m_bInFilterDefences && context.m_Evaluation.m_pFilterDefencesBoard &&
                 context.m_Evaluation.m_pFilterDefencesBoard->m_shPliesLeft >= 16)
            bMayLoad = true;
        else {
            bProven = false;
            return true;
        }
        const TGlobalRegisterUse global(container, after, bMayLoad);
        if (!global || !bDescribed) {
            bProven = false;
            return true;
        }
        const uint16_t value = global->IsMateByIndex(after);
        if (value == GLOBREG_NO_MATE || (value != GLOBREG_UNKNOWN && value > plies))
            return false;
        if (value == GLOBREG_UNKNOWN)
            bProven = false;
        return true;
    };
    const int made =
        bBareKing ? TestRepliesOnOneSlot<true>(*this, steps, replies, count, bPlainStep,
                                               [&](TChessboard& after, const TMove& move) { return isKnownMate(std::true_type{}, after, move); })
                  : TestRepliesOnOneSlot<false>(*this, steps, replies, count, bPlainStep,
                                                [&](TChessboard& after, const TMove& move) { return isKnownMate(std::false_type{}, after, move); });
    if (made < 0)
        return 0;
    if (made > 0)
        return bProven ? 1 : -1;
    return m_cBlackKingCheck != -1 ? 1 : 0;
}
