// Short look-ahead probes on the position stack: a promotion kept after a capture sequence,
// Black replies that disturb White, and Black holding out for a few plies.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/move_direction.h"

namespace {

constexpr int PROBE_LIST_SIZE = MAX_MOVES + 32;

// Black's figure on the field: can White take it (a figure other than the king, on the board
// before Black's move), or does nothing of Black defend it while it stands next to the White king?
bool CanWhiteAnswerCheckByTaking(const TChessboard& before, const TChessboard& after, uint8_t checker)
{
    uint8_t attacker;
    if (before.FindWhiteAttackerOfField(FileOf(checker), RankOf(checker), &attacker))
        return true;
    if (KingDistance(checker, after.WhiteKingField()) > 1)
        return false;
    uint8_t defender;
    return !after.FindBlackAttackerOfFieldInclKingWithPinFlag(FileOf(checker), RankOf(checker), &defender);
}

// A checking White figure Black can take: the black king next to it with White not covering it,
// or a black figure other than the king.
bool CanBlackTakeChecker(TChessboard& board, uint8_t checker)
{
    uint8_t attacker;
    if (board.FindBlackAttackerOfField(FileOf(checker), RankOf(checker), &attacker))
        return true;
    return KingDistance(checker, board.BlackKingField()) <= 1 && !board.IsFieldAttackedByWhite(FileOf(checker), RankOf(checker));
}

uint8_t GenerateBlackMovesOrCheckReplies(const TChessboard& board, TMove* out)
{
    return board.GenerateAllBlackMoves(out);
}

} // namespace

bool TChessboard::HasPromotingWhitePawnMove()
{
    for (uint8_t f = 48; f < 56; ++f) {
        // A blocked pawn may still take onto the 8th rank; the safety test refuses its step.
        if (!IsWhitePawnFigure(m_cFields[f]))
            continue;
        const uint8_t ahead = static_cast<uint8_t>(f + 8);
        const int8_t file = static_cast<int8_t>(FileOf(f));
        if (m_cFields[ahead] == 0 && IsWhitePawnMoveSafe(file, 6, file, 7))
            return true;
        if (file > 0 && (m_cFields[ahead - 1] & FIGURE_BLACK) && IsWhitePawnMoveSafe(file, 6, static_cast<int8_t>(file - 1), 7))
            return true;
        if (file < 7 && (m_cFields[ahead + 1] & FIGURE_BLACK) && IsWhitePawnMoveSafe(file, 6, static_cast<int8_t>(file + 1), 7))
            return true;
    }
    return false;
}

bool TChessboard::ProbeWhitePawnPromotion(uint8_t field)
{
    if (m_shPliesLeft <= 2 || !m_pAnalysisContext || m_shPliesLeft >= POSITION_STACK_SLOTS)
        return false;
    bool bPawn = false;
    for (int f = 48; f < 64 && !bPawn; ++f)
        bPawn = IsWhitePawnFigure(m_cFields[f]);
    if (!bPawn)
        return false;
    TMove captures[PROBE_LIST_SIZE];
    const uint8_t count = GenerateLegalWhiteCapturesOntoField(field, captures);
    for (int i = 0; i < count; ++i) {
        TChessboard* afterWhite = CopyToNextSlot();
        TMove capture = captures[i];
        if (!afterWhite->MakeWhiteMove(capture))
            continue;
        TMove recaptures[PROBE_LIST_SIZE];
        const uint8_t recaptureCount = afterWhite->GenerateLegalBlackCapturesOntoField(field, recaptures);
        if (TestBlackReplies(*afterWhite, recaptures, recaptureCount,
                             [](TChessboard& afterBlack, const TMove&) { return afterBlack.HasPromotingWhitePawnMove(); }) >= 0)
            return true;
    }
    return false;
}

uint8_t TChessboard::HasBlackDisruptingReply(bool bCount)
{
    if (!m_pAnalysisContext || m_shPliesLeft == 0 || m_shPliesLeft >= POSITION_STACK_SLOTS)
        return 0;
    if (IsWhiteToMove()) {
        if (m_cWhiteKingCheck != -1)
            return 1;
        return MakeWhitePassCopy(*this)->HasBlackDisruptingReply(bCount);
    }
    TMove checks[PROBE_LIST_SIZE];
    const uint8_t count = GenerateBlackCheckingMoves(checks);
    uint8_t counted = 0;
    for (int i = 0; i < count; ++i) {
        TChessboard* after = CopyToNextSlot();
        TMove move = checks[i];
        const int8_t made = after->MakeBlackMove<false>(move);
        if (made == 0)
            continue;
        int hits = made < 0 ? 1 : 0;
        const int8_t check = after->m_cWhiteKingCheck;
        if (check != -1 && (check >= 64 || !CanWhiteAnswerCheckByTaking(*this, *after, static_cast<uint8_t>(check))))
            ++hits;
        if (hits == 0)
            continue;
        if (!bCount)
            return 1;
        counted = static_cast<uint8_t>(counted + hits);
    }
    return counted;
}

bool TChessboard::DoAllWhiteMovesAllowReply(uint8_t depth)
{
    if (!m_pAnalysisContext || m_shPliesLeft == 0 || m_shPliesLeft >= POSITION_STACK_SLOTS)
        return false;
    if (IsWhiteToMove()) {
        if (depth <= 1)
            return !HasWhiteSafeMove();
        TMove moves[PROBE_LIST_SIZE];
        const uint8_t count = GenerateAllWhiteMoves(moves);
        for (int i = 0; i < count; ++i) {
            TChessboard* after = CopyToNextSlot();
            TMove move = moves[i];
            if (!after->MakeWhiteMove(move))
                continue;
            const int8_t check = after->m_cBlackKingCheck;
            const uint8_t to = move.m_cTo;
            if (check != -1 && check < 64) {
                const uint8_t checker = static_cast<uint8_t>(check);
                if (CanBlackTakeChecker(*after, checker))
                    continue;
                if (checker != to && KingDistance(to, after->BlackKingField()) <= 1) {
                    // A discovered check: the moved figure next to the black king, uncovered.
                    const uint8_t king = static_cast<uint8_t>(after->BlackKingField());
                    TFieldRestore lifted(*after, king, 0);
                    if (!after->IsFieldAttackedByWhiteByScan(FileOf(to), RankOf(to)))
                        continue;
                }
            }
            if (!after->DoAllWhiteMovesAllowReply(static_cast<uint8_t>(depth - 1)))
                return false;
        }
        return true;
    }
    TMove replies[PROBE_LIST_SIZE];
    const uint8_t count = GenerateBlackMovesOrCheckReplies(*this, replies);
    const int made = TestBlackReplies(*this, replies, count, [depth](TChessboard& after, const TMove&) {
        return depth == 0 || !after.DoAllWhiteMovesAllowReply(static_cast<uint8_t>(depth - 1));
    });
    if (made < 0)
        return true;
    return made > 0 ? false : m_cBlackKingCheck == -1;
}
