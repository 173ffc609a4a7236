// Fixed-depth mate probes one and two moves above the short mate tests: mate within five and
// within seven plies, against Black's replies as the basic reply filter leaves them, with the
// temporary register asked and fed under the plies keys 5 and 7.
#include "analysis/analysis_guards.h"
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/tables.h"
#include "filters/filter_defences.h"
#include "problems/chess_problem.h"
#include "search/node/find_mate.h"
#include "search/node/search_internal.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Room for every pseudo-legal move of a position and one figure's moves beyond.
constexpr int PROBE_LIST_SIZE = MAX_MOVES + 32;

// Answers of the register look-up.
constexpr uint8_t REGISTER_MATE = 1;
constexpr uint8_t REGISTER_NO_MATE = 0;
constexpr uint8_t REGISTER_NO_MATE_UNDER_HEURISTICS = 0xFF;

// Mate within three plies asked on a copy in the board's own slot, capped at 3 plies left.
bool HasMateInTwoCapped(TChessboard& board)
{
    if (board.m_shPliesLeft <= 3)
        return board.HasWhiteMateInTwo();
    TChessboard* copy = &board.m_pAnalysisContext->m_pBoards[board.m_shPliesLeft];
    if (copy != &board) {
        *copy = board;
        copy->m_shPliesLeft = 3;
        return copy->HasWhiteMateInTwo();
    }
    // The board is that slot itself: lower its plies for the call and put them back.
    const uint16_t plies = board.m_shPliesLeft;
    board.m_shPliesLeft = 3;
    const bool bMate = board.HasWhiteMateInTwo();
    board.m_shPliesLeft = plies;
    return bMate;
}

// 1 mate, 0 no mate, -1 not known or not to be asked (called with at least five plies left,
// where the look-up guard's plies condition holds).
int LookUpRegister(const TChessboard& board, uint16_t plies)
{
    const uint8_t answer = board.LookUpTemporaryRegister(plies);
    if (answer == REGISTER_MATE)
        return 1;
    if (answer == REGISTER_NO_MATE)
        return 0;
    // A no-mate under these heuristics is trusted only in the first pass.
    if (answer == REGISTER_NO_MATE_UNDER_HEURISTICS && board.m_cPass < 2)
        return 0;
    return -1;
}

// Mate within the plies key (5 or 7) from a White-to-move board that has at least that many plies.
template <uint16_t nPlies>
bool ProbeMateWithin(TChessboard& board)
{
    const int known = LookUpRegister(board, nPlies);
    if (known >= 0)
        return known == 1;

    TMove whiteMoves[PROBE_LIST_SIZE];
    const uint8_t whiteCount = board.GenerateAllWhiteMoves(whiteMoves);
    bool bUnfiltered = false; // a reply list the filter could not judge: the answer is not stored
    bool bMate = false;
    for (int i = 0; i < whiteCount && !bMate; ++i) {
        TChessboard* afterWhite = board.CopyToNextSlot();
        TMove whiteMove = whiteMoves[i];
        if (!afterWhite->MakeWhiteMove(whiteMove))
            continue;
        const bool bCheck = afterWhite->m_cBlackKingCheck != -1;
        TMove replies[PROBE_LIST_SIZE];
        const uint8_t replyCount = afterWhite->GenerateAllBlackMoves(replies);
        const int kept = FilterDefencesBasic<true, false>(afterWhite, replyCount, replies);
        if (kept < 0) {
            bUnfiltered = true;
            continue;
        }
        if (kept == 0) {
            bMate = bCheck;
            continue;
        }
        const int made = TestBlackReplies(*afterWhite, replies, static_cast<uint8_t>(kept), [](TChessboard& afterBlack, const TMove&) {
            if constexpr (nPlies == 7)
                return afterBlack.ProbeMateFrom5Plies();
            else
                return afterBlack.m_shPliesLeft == 1 ? afterBlack.HasWhiteMateInOne() : HasMateInTwoCapped(afterBlack);
        });
        bMate = made > 0 || (made == 0 && bCheck);
    }
    if ((bMate || !bUnfiltered) && board.m_pProblem && board.MayStoreInTemporaryRegister())
        StoreSearchResult(board, nPlies, bMate ? TStoreKind::Mate : TStoreKind::NoMate);
    return bMate;
}

} // namespace

bool TChessboard::ProbeMateFrom5Plies()
{
    if (m_shPliesLeft == 1)
        return HasWhiteMateInOne();
    if (m_shPliesLeft < 5)
        return HasMateInTwoCapped(*this);
    return ProbeMateWithin<5>(*this);
}

bool TChessboard::ProbeMateFrom7Plies()
{
    if (m_shPliesLeft < 7)
        return ProbeMateFrom5Plies();
    return ProbeMateWithin<7>(*this);
}

bool TChessboard::DoAllBlackRepliesAllowShortMate()
{
    TMove replies[PROBE_LIST_SIZE];
    const uint8_t count = GenerateAllBlackMoves(replies);
    return TestBlackReplies(*this, replies, count, [](TChessboard& next, const TMove&) {
        if (next.HasWhiteMateInOne())
            return true;
        const bool bShort = next.m_shPliesLeft == 1 ? false : HasMateInTwoCapped(next);
        return bShort || next.ProbeMateFrom5Plies();
    }) >= 0;
}

bool TChessboard::AreBlackKingEscapesMated()
{
    if (m_cBlackKingCheck == -1)
        return false;
    if (m_cBlackKingCheck != 64) {
        const int checker = m_cBlackKingCheck;
        const int king = BlackKingField();
        const bool bNextToKing = std::abs(FileOf(checker) - FileOf(king)) <= 1 && std::abs(RankOf(checker) - RankOf(king)) <= 1;
        if (bNextToKing && !IsFieldAttackedByWhite(FileOf(checker), RankOf(checker)))
            return false;
        uint8_t taker = 0;
        if (FindBlackAttackerOfField(FileOf(checker), RankOf(checker), &taker))
            return false;
    }
    TMove replies[PROBE_LIST_SIZE];
    const uint8_t count = RemoveIllegalBlackMoves(replies, GenerateBlackCheckReplies(replies));
    const int king = BlackKingField();
    const int kingEdge = std::min(EDGE_DISTANCE[FileOf(king)], EDGE_DISTANCE[RankOf(king)]);
    for (int i = 0; i < count; ++i) {
        if (replies[i].m_cFrom != king)
            return false;
        const int to = replies[i].m_cTo;
        // Toward the edge the escape is taken as hopeless without a test.
        if (std::min(EDGE_DISTANCE[FileOf(to)], EDGE_DISTANCE[RankOf(to)]) < kingEdge)
            continue;
        TChessboard* next = CopyToNextSlot();
        TMove reply = replies[i];
        const int8_t made = next->MakeBlackMove(reply, false);
        if (made < 0)
            return false;
        if (made > 0 && !next->ProbeMateFrom7Plies())
            return false;
    }
    return true;
}
