// The single-reply mate probes: White tries only checks and Black is followed only where he
// has one real reply (or one escape), so the tree never branches on Black's side. Cheap and not
// exhaustive: a true is a mate, a false proves nothing.
#include "heuristics/probes/probes_internal.h"

#include "board/board_guards.h"
#include "board/move_direction.h"

#include <algorithm>

using namespace probes;

namespace {

enum class EScreen { Strict, Lenient, Plain };
// Real: a reply that takes the checker, moves the king or avoids the mate in one (the reply
// tests of the position analysis); Escape: a move after which White has no mate in one.
enum class EReplies { Real, Escape };

enum class EAdmission { Rejected, Admitted, ByException };

// The move of the figure on its from field (lifted) lands where a black figure, king aside,
// can take it, or next to the black king where White does not guard it.
bool DoesMovedFigureHang(TChessboard& board, const TMove& move)
{
    const int to = move.m_cTo;
    {
        TLiftedFigure lifted(board, move.m_cFrom);
        uint8_t attacker;
        if (board.FindBlackAttackerOfField(FileOf(to), RankOf(to), &attacker))
            return true;
    }
    if (KingDistance(to, board.BlackKingField()) > 1)
        return false;
    TLiftedFigure lifted(board, move.m_cFrom);
    TFieldRestore king(board, static_cast<uint8_t>(board.BlackKingField()), 0);
    uint8_t guard;
    return !board.FindWhiteAttackerOfFieldInclKingWithPinFlag(FileOf(to), RankOf(to), &guard);
}

// 1: the move uncovers a line of a white slider to the black king and Black cannot take the
// slider afterwards; 0: it uncovers one but the slider hangs; -1: it uncovers nothing.
int TestUncoveredLine(TChessboard& board, const TMove& move)
{
    const int from = move.m_cFrom, king = board.BlackKingField();
    const int df = FileOf(from) - FileOf(king), dr = RankOf(from) - RankOf(king);
    if ((df == 0 && dr == 0) || (df != 0 && dr != 0 && df != dr && df != -dr))
        return -1;
    if (!IsLineEmptyBetween(board.m_cFields, king, from))
        return -1;
    const int sf = Sign(df), sr = Sign(dr);
    if (IsMoveAlongDirection(move, static_cast<int8_t>(sf), static_cast<int8_t>(sr)))
        return -1;
    const uint8_t kind = (sf != 0 && sr != 0) ? FIGURE_BISHOP : FIGURE_ROOK;
    for (int f = FileOf(from) + sf, r = RankOf(from) + sr; IsOnBoard(f, r); f += sf, r += sr) {
        const uint8_t code = board.m_cFields[FieldOf(f, r)];
        if (code == 0)
            continue;
        if (!IsWhiteCode(code) || !(code & kind))
            return -1;
        // The mover on its new field (a pawn reaching the last rank as a queen).
        TTemporaryMove played(board, move.m_cFrom, move.m_cTo, 0);
        return board.IsFieldAttackedByBlackExceptKing(f, r) ? 0 : 1;
    }
    return -1;
}

// The lenient variant still tries a hanging capture while White keeps a queen besides the
// mover and the black king has at most one flight.
bool IsHangingCaptureExcepted(TChessboard& board, const TMove& move)
{
    const uint8_t queens = board.m_cFigureCounts[COUNT_WHITE_QUEENS];
    if (queens == 0 || board.m_cFields[move.m_cTo] == 0)
        return false;
    if (queens == 1 && board.m_cFields[move.m_cFrom] == WHITE_QUEEN)
        return false;
    return board.CountBlackKingFlightFieldsFrom(board.m_cBlackKingFile, board.m_cBlackKingRank) <= 1;
}

template <EScreen eScreen>
EAdmission ScreenCheck(TChessboard& board, const TMove& move)
{
    if constexpr (eScreen == EScreen::Plain)
        return EAdmission::Admitted;
    const int uncovered = TestUncoveredLine(board, move);
    if (uncovered == 1)
        return EAdmission::Admitted;
    if (uncovered < 0 && !DoesMovedFigureHang(board, move))
        return EAdmission::Admitted;
    if constexpr (eScreen == EScreen::Lenient)
        if (IsHangingCaptureExcepted(board, move))
            return EAdmission::ByException;
    return EAdmission::Rejected;
}

// Black to move: Black's escapes (moves after which White has no mate in one). 0: none while
// not in check, two or more, or a move that ends White's chances; 1: exactly one, into out;
// 2: none while in check.
uint8_t TestBlackEscapes(TChessboard& board, TMove& out)
{
    if (!HasTrialSlot(board) || board.IsWhiteToMove())
        return 0;
    TMove moves[LIST_SIZE];
    const uint8_t n = GenerateBlackTrialMoves(board, moves);
    int escapes = 0;
    const int made = TestBlackReplies(board, moves, n, [&](TChessboard& after, const TMove& move) {
        if (after.HasWhiteMateInOne())
            return true;
        out = move;
        return ++escapes < 2;
    });
    if (made < 0)
        return 0;
    if (escapes == 1)
        return 1;
    return board.m_cBlackKingCheck != -1 ? 2 : 0;
}

template <EScreen eScreen, EReplies eReplies, bool bMateInOneFirst>
bool SearchSingleReplyMate(TChessboard& node, uint16_t maxPlies)
{
    if (!HasTrialSlot(node) || !node.IsWhiteToMove())
        return false;
    if constexpr (bMateInOneFirst)
        if (node.HasWhiteMateInOne())
            return true;
    // Each level spends two plies; below two nothing is left to try (and d - 2 must not wrap).
    const uint16_t d = std::min(node.m_shPliesLeft, maxPlies);
    if (d <= 1)
        return false;
    TMove checks[LIST_SIZE];
    const uint8_t count = node.GenerateWhiteCheckingMoves(checks);
    for (uint8_t i = 0; i < count; ++i) {
        const EAdmission admission = ScreenCheck<eScreen>(node, checks[i]);
        if (admission == EAdmission::Rejected)
            continue;
        TMove move = checks[i];
        TChessboard* after = node.CopyToNextSlot();
        if (!after->MakeWhiteMove(move))
            continue;
        TMove reply{};
        uint8_t replies;
        if constexpr (eReplies == EReplies::Real)
            replies = after->m_cBlackKingCheck != -1 ? after->TestBlackRepliesExceptToField(&reply, -1)
                                                     : (after->FindBlackSingleReply(&reply) ? 1 : 0);
        else
            replies = after->m_cBlackKingCheck != -1 ? after->FindBlackSingleEscape(reply)
                                                     : (after->HasBlackSingleEscape(reply) ? 1 : 0);
        if (replies == 0)
            continue;
        if (replies == 2)
            return true;
        if constexpr (eScreen != EScreen::Plain)
            if (reply.m_cTo == checks[i].m_cTo && admission != EAdmission::ByException)
                continue;
        TChessboard* afterReply = after->CopyToNextSlot();
        if (afterReply->MakeBlackMove<false>(reply) != 1)
            continue;
        if (SearchSingleReplyMate<eScreen, eReplies, true>(*afterReply, static_cast<uint16_t>(d - 2)))
            return true;
    }
    return false;
}

} // namespace

bool TChessboard::HasMateWithSingleRepliesStrict(uint16_t maxPlies)
{
    return SearchSingleReplyMate<EScreen::Strict, EReplies::Real, true>(*this, maxPlies);
}

bool TChessboard::HasMateWithSingleRepliesLenient(uint16_t maxPlies)
{
    return SearchSingleReplyMate<EScreen::Lenient, EReplies::Real, true>(*this, maxPlies);
}

bool TChessboard::HasMateWithSingleRepliesUpTo7Plies()
{
    return SearchSingleReplyMate<EScreen::Lenient, EReplies::Real, false>(*this, 7);
}

bool TChessboard::HasMateWithSingleReplies(uint16_t maxPlies)
{
    return SearchSingleReplyMate<EScreen::Plain, EReplies::Real, true>(*this, maxPlies);
}

bool TChessboard::HasMateWithSingleRepliesUpTo5Plies()
{
    return SearchSingleReplyMate<EScreen::Plain, EReplies::Real, false>(*this, 5);
}

bool TChessboard::HasMateWithSingleEscapes(uint16_t maxPlies)
{
    return SearchSingleReplyMate<EScreen::Strict, EReplies::Escape, true>(*this, maxPlies);
}

bool TChessboard::HasMateWithSingleEscapesUpTo7Plies()
{
    return SearchSingleReplyMate<EScreen::Strict, EReplies::Escape, false>(*this, 7);
}

uint8_t TChessboard::FindBlackSingleEscape(TMove& out)
{
    return TestBlackEscapes(*this, out);
}

bool TChessboard::HasBlackSingleEscape(TMove& out)
{
    return TestBlackEscapes(*this, out) == 1;
}
