// White's mating moves of a position, its threats after a Black pass and the threats of a White
// move: the probes behind the threat texts of the results and the board notes.
#include "board/chessboard.h"
#include "board/text.h"
#include "problems/chess_problem.h"
#include "temporary_register/temporary_register.h"

namespace {

// A copy of the board in its next stack slot whose plies left are lowered to at most plies, so
// that a search from it stays within that many plies.
TChessboard* CappedCopy(TChessboard& board, uint16_t plies)
{
    if (board.m_shPliesLeft <= plies)
        return &board;
    TChessboard* copy = board.CopyToNextSlot();
    copy->m_shPliesLeft = plies;
    return copy;
}

// White, to move after Black's reply, mates within the plies that remain of a mate of d plies
// (d counted from White's first move).
bool IsMatedAfterReply(TChessboard& answered, uint16_t d)
{
    if (d == 3 || answered.m_shPliesLeft <= 1)
        return answered.HasWhiteMateInOne();
    if (d == 5)
        return CappedCopy(answered, 3)->HasWhiteMateInTwo();
    // The rest of a seven-ply mate is five plies, however many the board has left.
    return FindMateNearLeaves(CappedCopy(answered, 5));
}

// Does the White move (made on the copy) mate within d plies against every legal reply?
bool DoesMoveMateIn(TChessboard& afterMove, uint16_t d)
{
    if (d == 1)
        return afterMove.m_cBlackKingCheck != -1 && !afterMove.CanBlackAnswerCheck();
    TMove replies[MAX_MOVES];
    uint8_t count = afterMove.GenerateAllBlackMoves(replies);
    count = afterMove.RemoveIllegalBlackMoves(replies, count);
    bool bReplyMade = false;
    for (uint8_t i = 0; i < count; ++i) {
        TChessboard* answered = afterMove.CopyToNextSlot();
        TMove reply = replies[i];
        // The engine's copy: a material verdict (-1) ends the move's test as an unmated reply would.
        const int8_t result = answered->MakeBlackMove<true>(reply);
        if (result < 0)
            return false;
        if (result == 0)
            continue;
        bReplyMade = true;
        if (!IsMatedAfterReply(*answered, d))
            return false;
    }
    return bReplyMade;
}

} // namespace

uint8_t TChessboard::FindWhiteMatingMoves(uint16_t maxPlies, TThreatMap& out)
{
    if (!m_pAnalysisContext || m_shPliesLeft == 0 || m_shPliesLeft >= POSITION_STACK_SLOTS || !IsWhiteToMove())
        return 0;
    const uint16_t n = std::min(maxPlies, m_shPliesLeft);
    if (m_pProblem && m_pProblem->m_pStartChessboard)
        m_pProblem->Solving().m_TemporaryRegister.SetBucketCount(
            m_pProblem->m_pStartChessboard->m_shPliesAtRoot < 15 ? 0x4000 : 0x80000);
    TMove moves[MAX_MOVES];
    const uint8_t count = GenerateAllWhiteMoves(moves);
    for (uint16_t d = 1; d <= n && d <= 7; d += 2) {
        std::vector<TThreatEntry> found;
        for (uint8_t i = 0; i < count; ++i) {
            TChessboard* after = CopyToNextSlot();
            TMove move = moves[i];
            // The interface copy: a heuristic a solve left on the board (a king barred from its
            // field, a black bishop taken off at the root) would hide or invent a threat.
            if (!after->MakeWhiteMove<true>(move))
                continue;
            if (DoesMoveMateIn(*after, d))
                found.push_back({moves[i], after->GetLastMoveWithText().second});
        }
        if (!found.empty()) {
            const auto number = static_cast<uint8_t>(std::min<size_t>(found.size(), 255));
            out[d] = std::move(found);
            return number;
        }
    }
    return 0;
}

uint8_t TChessboard::FindWhiteThreats(uint16_t plies, TThreatMap& out)
{
    if (!m_pAnalysisContext || m_shPliesLeft == 0 || m_shPliesLeft >= POSITION_STACK_SLOTS || IsWhiteToMove() ||
        m_cBlackKingCheck != -1)
        return 0;
    while (plies > m_shPliesLeft && plies >= 2)
        plies -= 2;
    TChessboard* passed = CopyToNextSlot();
    if (!passed->MakeBlackPass())
        return 0;
    return passed->FindWhiteMatingMoves(plies, out);
}

uint8_t TChessboard::FindThreatsAfterWhiteMove(const TMove& move, TThreatMap& out)
{
    if (!m_pAnalysisContext || m_shPliesLeft <= 1 || m_shPliesLeft >= POSITION_STACK_SLOTS || !IsWhiteToMove() ||
        (move.m_cFrom | move.m_cTo) >= 64)
        return 0;
    // The make-move trusts the move's shape; a move from elsewhere is checked first.
    if (!IsMoveLegal(move))
        return 0;
    TChessboard* after = CopyToNextSlot();
    TMove copy = move;
    // The interface copy, as for the mating moves.
    if (!after->MakeWhiteMove<true>(copy) || after->IsCheckmate(false) != 0)
        return 0;
    return after->FindWhiteThreats(7, out);
}
