// The small mate searches with register: exhaustive short searches on the position stack with
// no polling, ordering or heuristics of their own. The White searches keep their verdict in the
// temporary register where a search may store; the Black one reads the registers only.
#include "analysis/analysis_guards.h"
#include "analysis/sea_snake/sea_snake_internal.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "global_register/global_register.h"
#include "global_register/global_register_use.h"
#include "problems/chess_problem.h"
#include "search/node/find_mate.h"
#include "search/node/search_internal.h"

#include <algorithm>

namespace {

// With a single ply left a White search can only mate at once; the move goes to m_MatingMove.
bool FindMateAtOnce(TChessboard& board)
{
    TMove mate{};
    if (!board.SearchWhiteMateInOne<false>(&mate))
        return false;
    board.m_pAnalysisContext->m_Analysis.m_MatingMove = mate;
    return true;
}

// Black's legal replies of a position (trial moves, then the illegal ones dropped).
uint8_t LegalBlackReplies(TChessboard& board, TMove* out)
{
    const uint8_t count = GenerateBlackTrialMoves(board, out);
    return board.RemoveIllegalBlackMoves(out, count);
}

// Every reply of the list made without the hopeless verdict and mated in one (the refused ones
// skipped).
bool AreRepliesMatedInOne(TChessboard& board, const TMove* replies, uint8_t count)
{
    return TestBlackReplies(board, replies, count, [](TChessboard& after, const TMove&) { return after.HasWhiteMateInOne(); }) >= 0;
}

int CountFiguresBesidesKings(const TChessboard& board)
{
    int n = 0;
    for (int i = COUNT_WHITE_QUEENS; i <= COUNT_BLACK_PAWNS; ++i)
        n += board.m_cFigureCounts[i];
    return n;
}

// The mate in two of the candidate evaluation and of the position analysis; bThreeByCheck also
// answers a reply not mated in one by a check that leaves at most two replies, each mated in one.
template <bool bThreeByCheck>
bool SearchMateInTwoWithRegister(TChessboard& board)
{
    if (!HasTrialSlot(board) || !board.IsWhiteToMove())
        return false;
    if (board.m_shPliesLeft < 3)
        return FindMateAtOnce(board);
    const bool bMate = AnyWhiteTrialMove(board, [&](TChessboard& after, const TMove& move, uint8_t) {
        TMove replies[MAX_MOVES];
        const uint8_t replyCount = GenerateBlackTrialMoves(after, replies);
        bool bDeep = false;
        const int made = TestBlackReplies(after, replies, replyCount, [&](TChessboard& answered, const TMove&) {
            if (answered.HasWhiteMateInOne())
                return true;
            if constexpr (bThreeByCheck) {
                if (answered.m_shPliesLeft >= 2 && IsMetByCheckWithFewReplies(answered)) {
                    bDeep = true;
                    return true;
                }
            }
            return false;
        });
        // No legal reply: mate in check, stalemate otherwise.
        if (made < 0 || (made == 0 && after.m_cBlackKingCheck == -1))
            return false;
        StoreShortSearchVerdict(board, bDeep ? 5 : 3, true);
        board.m_pAnalysisContext->m_Analysis.m_MatingMove = move;
        return true;
    });
    if (!bMate)
        StoreShortSearchVerdict(board, 3, false);
    return bMate;
}

// The second White moves of the mini search after reply R (P, White to move, at least three
// plies left): does one of them answer R? c: White may take the piece that checks it.
bool IsReplyAnsweredBySecondMove(TChessboard& P, bool c)
{
    TMove moves[2 * MAX_MOVES + 32];
    int count = 0;
    if (c) {
        count = GenerateWhiteTrialMoves(P, moves);
    } else {
        count = P.GenerateAllWhiteMoves(moves);
        for (int s = 0; s < 64 && count < MAX_MOVES * 2 - 32; ++s)
            if (P.m_cFields[s] & FIGURE_WHITE)
                count += P.GenerateWhiteFigureCaptures(static_cast<uint8_t>(s), moves + count);
    }
    for (int i = 0; i < count; ++i) {
        const TMove& second = moves[i];
        const uint8_t to = second.m_cTo;
        const bool bCapture = to < 64 && (P.m_cFields[to] & FIGURE_BLACK);
        const uint8_t moverType = second.m_cFrom < 64 ? P.m_cFields[second.m_cFrom] & FIGURE_TYPE_MASK : 0;
        TChessboard* N = P.CopyToNextSlot();
        TMove made = second;
        if (!N->MakeWhiteMove(made))
            continue;
        const bool bCheck = N->m_cBlackKingCheck != -1;
        if (!bCheck) {
            bool bPursue = c;
            if (!bPursue && bCapture)
                bPursue = N->IsFieldBetweenBlackKingAndWhiteSlider(to) ||
                          ((moverType == FIGURE_BISHOP || moverType == FIGURE_ROOK || moverType == FIGURE_QUEEN) &&
                           N->DoesWhiteSliderPinBlackFigure(to));
            if (!bPursue && (second.m_cPromotion & FIGURE_TYPE_MASK) == FIGURE_QUEEN &&
                KingDistance(to, N->BlackKingField()) == 1) {
                uint8_t attacker = 0;
                if (!N->FindBlackAttackerOfField(FileOf(to), RankOf(to), &attacker)) {
                    // Guarded by another White figure: the king lifted so it hides no line.
                    const int king = N->BlackKingField();
                    const uint8_t code = N->m_cFields[king];
                    N->m_cFields[king] = 0;
                    bPursue = N->IsFieldAttackedByWhiteByScan(FileOf(to), RankOf(to));
                    N->m_cFields[king] = code;
                }
            }
            if (!bPursue)
                continue;
        }
        TMove replies[MAX_MOVES];
        const uint8_t m = LegalBlackReplies(*N, replies);
        if (m == 0) {
            if (bCheck)
                return true;
            continue;
        }
        if (m <= 2) {
            if (AreRepliesMatedInOne(*N, replies, m))
                return true;
            continue;
        }
        if (bCheck)
            continue;
        const int answered = TestBlackReplies(*N, replies, m, [c](TChessboard& after, const TMove&) {
            if (after.HasWhiteMateInOne())
                return true;
            if (after.m_shPliesLeft <= 1)
                return false;
            if (FindMatingMoveOrForcedCheck(&after))
                return true;
            return (after.CanWhiteCaptureCheckingFigure() || c) && sea_snake::MateInTwoCapped(after);
        });
        if (answered >= 0)
            return true;
    }
    return false;
}

} // namespace

void StoreShortSearchVerdict(TChessboard& board, uint16_t plies, bool bMate)
{
    if (!board.MayStoreInTemporaryRegister())
        return;
    // The single-queen mate refuses some White moves: a failure there proves no "no mate".
    if (!bMate && (board.m_nSpecialHeuristics & SH_SINGLEQUEENMATE))
        return;
    StoreSearchResult(board, plies, bMate ? TStoreKind::Mate : TStoreKind::NoMate);
}

bool IsMetByCheckWithFewReplies(TChessboard& P)
{
    if (!HasTrialSlot(P) || P.m_shPliesLeft < 3)
        return false;
    TMove moves[MAX_MOVES];
    const uint8_t count = P.GenerateAllWhiteMoves(moves);
    for (uint8_t i = 0; i < count; ++i) {
        TChessboard* N = P.CopyToNextSlot();
        TMove move = moves[i];
        if (!N->MakeWhiteMove(move) || N->m_cBlackKingCheck == -1)
            continue;
        TMove replies[MAX_MOVES];
        const uint8_t n = N->RemoveIllegalBlackMoves(replies, N->GenerateBlackCheckReplies(replies));
        if (n <= 2 && (n == 0 || AreRepliesMatedInOne(*N, replies, n)))
            return true;
    }
    return false;
}

int8_t TChessboard::IsMateKnownAfterEveryBlackReply(uint16_t budget)
{
    if (!HasTrialSlot(*this) || IsWhiteToMove())
        return -1;
    const uint16_t p = m_shPliesLeft;
    const uint16_t C = budget == 0 ? static_cast<uint16_t>(p - 1) : budget;
    TAnalysisContext& c = *m_pAnalysisContext;
    const bool bTemporary = MayUseTemporaryRegister();
    TMove moves[MAX_MOVES];
    const uint8_t count = GenerateBlackTrialMoves(*this, moves);
    bool bUndecided = false;
    const int made = TestBlackReplies(*this, moves, count, [&](TChessboard& P, const TMove&) {
        if (bTemporary) {
            const uint8_t known = P.LookUpTemporaryRegisterUnguarded(C);
            if (known == TEMPREG_MATE)
                return true;
            // The register keeps positions whose fields tell all. A reply that opens an en-passant
            // capture or leaves Black's castling rights short of what the fields show gives
            // White more than the stored position had: its mate holds here, its "no mate" not.
            if ((known == TEMPREG_NO_MATE || known == TEMPREG_NO_MATE_UNDER_HEURISTICS) && P.IsUnambiguousForRegister())
                return false;
        }
        if (C >= 3 && sea_snake::MateInTwoCapped(P))
            return true;
        const bool bForSearch = (P.m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER) != 0;
        const bool bForFilter = !bForSearch && CountFiguresBesidesKings(P) <= 4 && c.m_Evaluation.m_bInFilterDefences &&
                                c.m_Evaluation.m_pFilterDefencesBoard && c.m_Evaluation.m_pFilterDefencesBoard->m_shPliesLeft >= 16;
        if (!bForSearch && !bForFilter) {
            bUndecided = true;
            return true;
        }
        // The global register's hold for one reply: taken as the search or the reply filter may.
        const TGlobalRegisterUse hold(g_pGlobalRegisterContainer, P, bForFilter);
        if (!hold.Get() || !P.HasNoCastlingOrEnPassantRights()) {
            bUndecided = true;
            return true;
        }
        const uint16_t v = hold.Get()->IsMateByIndex(P);
        if (v == GLOBREG_UNKNOWN) {
            bUndecided = true;
            return true;
        }
        if (v == GLOBREG_NO_MATE || v > C)
            return false;
        return true;
    });
    if (made < 0)
        return 0;
    if (made == 0)
        return m_cBlackKingCheck != -1 ? 1 : 0;
    return bUndecided ? -1 : 1;
}

bool TChessboard::HasWhiteMateInTwoWithRegister() { return SearchMateInTwoWithRegister<false>(*this); }

bool TChessboard::HasWhiteMateInTwoOrThreeByCheckWithRegister() { return SearchMateInTwoWithRegister<true>(*this); }

bool FindMateMiniSearch(TChessboard* board)
{
    TChessboard& B = *board;
    if (!HasTrialSlot(B) || !B.IsWhiteToMove())
        return false;
    if (B.m_shPliesLeft < 3)
        return FindMateAtOnce(B);
    const bool bMate = AnyWhiteTrialMove(B, [&](TChessboard& Q, const TMove& move, uint8_t) {
        TMove replies[MAX_MOVES];
        const uint8_t replyCount = GenerateBlackTrialMoves(Q, replies);
        bool bDeep = false;
        int aside = 0;
        TMove asideReply{};
        const int made = TestBlackReplies(Q, replies, replyCount, [&](TChessboard& P, const TMove& reply) {
            if (P.m_shPliesLeft < 1)
                return false;
            if (P.HasWhiteMateInOne())
                return true;
            if (P.m_shPliesLeft < 2)
                return false;
            bDeep = true;
            const bool c = P.CanWhiteCaptureCheckingFigure();
            if (IsReplyAnsweredBySecondMove(P, c))
                return true;
            // A check White can meet by taking: one such reply is tried once more below.
            if (!c || ++aside >= 2)
                return false;
            asideReply = reply;
            return true;
        });
        if (made < 0)
            return false;
        bool bSuccess;
        if (aside == 0) {
            bSuccess = made > 0 || Q.m_cBlackKingCheck != -1;
        } else {
            bSuccess = false;
            TChessboard* P = Q.CopyToNextSlot();
            TMove reply = asideReply;
            if (P->MakeBlackMove<false>(reply) == 1) {
                TMove captures[MAX_MOVES];
                const uint8_t n = P->m_bWhiteFigureListsValid ? P->GenerateWhiteCapturesOnFieldByFigureLists(captures, reply.m_cTo)
                                                              : P->GenerateWhiteCapturesOnField(captures, reply.m_cTo);
                for (uint8_t k = 0; k < n && !bSuccess; ++k) {
                    TChessboard* N = P->CopyToNextSlot();
                    TMove capture = captures[k];
                    bSuccess = N->MakeWhiteMove(capture) && N->CanWhiteMateAfterEveryBlackReply();
                }
            }
        }
        if (!bSuccess)
            return false;
        StoreShortSearchVerdict(B, bDeep ? 9 : 3, true);
        B.m_pAnalysisContext->m_Analysis.m_MatingMove = move;
        return true;
    });
    if (!bMate)
        StoreShortSearchVerdict(B, 3, false);
    return bMate;
}
