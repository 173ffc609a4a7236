// The safe-mode decision at the start of a pass: positions in which the special heuristics may cut
// the solution away switch the problem to safe mode.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "heuristics/special_heuristics.h"
#include "problems/chess_problem.h"

namespace {

constexpr int PROBE_LIST_SIZE = MAX_MOVES + 32;
// Below this many plies left the heuristics cannot cut enough to matter.
constexpr uint16_t SAFE_MODE_MIN_PLIES = 13;

int Pieces(const TChessboard& board, int colour)
{
    const uint8_t* n = board.m_cFigureCounts;
    return n[COUNT_WHITE_QUEENS + colour] + n[COUNT_WHITE_ROOKS + colour] + n[COUNT_WHITE_BISHOPS + colour] +
           n[COUNT_WHITE_KNIGHTS + colour];
}

bool SwitchOn(TChessboard& board)
{
    board.m_pProblem->m_bSafeMode = 1;
    return true;
}

// Under SH_SEASNAKE: a black pawn that can step down with two or more black pawns above it on its
// file (up to the 7th rank, stopping at a White pawn) gives Black tempo moves enough.
bool HasBlackPawnColumnWithTempoMoves(const TChessboard& board)
{
    const uint8_t* f = board.m_cFields;
    for (int file = 0; file < 8; ++file)
        for (int rank = 1; rank <= 6; ++rank) {
            const int s = FieldOf(file, rank);
            if ((f[s] & ~FIGURE_BLOCKED) != BLACK_PAWN || f[s - 8] != 0)
                continue;
            if ((file > 0 && (f[s - 9] & FIGURE_WHITE)) || (file < 7 && (f[s - 7] & FIGURE_WHITE)))
                continue;
            int above = 0;
            for (int r = rank + 1; r <= 6; ++r) {
                const uint8_t code = f[FieldOf(file, r)];
                if (code == WHITE_PAWN || code == WHITE_BLOCKED_PAWN)
                    break;
                if ((code & ~FIGURE_BLOCKED) == BLACK_PAWN)
                    ++above;
            }
            if (above >= 2)
                return true;
        }
    return false;
}

uint8_t GenerateBlackReplies(TChessboard& board, TMove* list)
{
    uint8_t count;
    if (board.m_cBlackKingCheck != -1) {
        count = board.GenerateBlackCheckReplies(list);
    } else {
        count = 0;
        for (uint8_t s = 0; s < 64 && count < MAX_MOVES; ++s)
            if (board.m_cFields[s] & FIGURE_BLACK)
                count = static_cast<uint8_t>(count + board.GenerateBlackFigureMoves(s, list + count));
    }
    return board.RemoveIllegalBlackMoves(list, count);
}

} // namespace

bool TChessboard::DecideSafeMode(bool bForce)
{
    TChessProblem* problem = m_pProblem;
    if (!problem || problem->m_bSafeMode || m_shPliesLeft < SAFE_MODE_MIN_PLIES)
        return false;

    if ((m_nSpecialHeuristics & SH_SEASNAKE) || bForce) {
        if (m_pAnalysisContext && m_pAnalysisContext->m_SeaSnakeMobileFigures.m_cCount != 0)
            return false;
        return HasBlackPawnColumnWithTempoMoves(*this) ? false : SwitchOn(*this);
    }

    const uint8_t* n = m_cFigureCounts;
    if (n[COUNT_WHITE_PAWNS] == 1 && Pieces(*this, 0) == 0)
        return false;
    if ((m_nSpecialHeuristics & SH_SWEEPINGWHITEROOK) || (n[COUNT_BLACK_PAWNS] == 0 && Pieces(*this, 1) == 1))
        return SwitchOn(*this);

    // Of the tests of White's tempo moves and Black's useful moves only the mate in two that
    // ignores Black's checks is made here.
    if (m_cWhiteKingCheck == -1 && HasBlackKingFlightFieldFrom(m_cBlackKingFile, m_cBlackKingRank) &&
        HasWhiteMateInTwoIgnoringBlackChecks())
        return SwitchOn(*this);
    return false;
}

bool TChessboard::HasWhiteMateInTwoIgnoringBlackChecks()
{
    if (!m_pAnalysisContext || m_shPliesLeft < 3 || m_shPliesLeft >= POSITION_STACK_SLOTS)
        return false;
    TMove whiteMoves[PROBE_LIST_SIZE];
    uint8_t whiteCount = 0;
    if (m_cWhiteKingCheck != -1) {
        whiteCount = GenerateWhiteCheckReplies(whiteMoves);
    } else {
        for (uint8_t s = 0; s < 64 && whiteCount < MAX_MOVES; ++s)
            if (m_cFields[s] & FIGURE_WHITE)
                whiteCount = static_cast<uint8_t>(whiteCount + GenerateWhiteFigureMoves(s, whiteMoves + whiteCount));
    }
    for (int i = 0; i < whiteCount; ++i) {
        TChessboard* afterWhite = CopyToNextSlot();
        TMove whiteMove = whiteMoves[i];
        if (!afterWhite->MakeWhiteMove(whiteMove))
            continue;
        TMove replies[PROBE_LIST_SIZE];
        const uint8_t replyCount = GenerateBlackReplies(*afterWhite, replies);
        if (replyCount == 0) {
            if (afterWhite->m_cBlackKingCheck != -1)
                return true;
            continue;
        }
        bool bRefuted = false;
        for (int j = 0; j < replyCount && !bRefuted; ++j) {
            TChessboard* afterBlack = afterWhite->CopyToNextSlot();
            TMove reply = replies[j];
            const int8_t made = afterBlack->MakeBlackMove(reply, false);
            if (made == 0)
                continue;
            // A check of the White king counts as answered.
            bRefuted = made < 0 || (afterBlack->m_cWhiteKingCheck == -1 && !afterBlack->HasWhiteMateInOne());
        }
        if (!bRefuted)
            return true;
    }
    return false;
}
