/*
 * Answers questions about a board (check, mate, stalemate, plausible stored values), sets up or
 * mirrors its position and supplies some values for the search. Where a move has to be tried, it
 * is made on a copy in a stack slot, so the board itself keeps its position; without a slot the
 * answer is that no mate is found. The check, mate and stalemate tests rely on the stored
 * king-check values, which must be current.
 */
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/interface_moves.h"
#include "board/locks.h"
#include "platform/relaxed.h"
#include "problems/chess_problem.h"

#include <algorithm>
#include <utility>

namespace {

// Keeps the rank and turns file f into 7 - f: e2 (12) becomes d2 (11). NO_FIELD has no mirror
// image and must pass unchanged.
uint8_t MirrorField(uint8_t field) { return field == NO_FIELD ? field : static_cast<uint8_t>((field & ~7) | (7 - (field & 7))); }

void MirrorSortIndications(TSortIndicationMap& map)
{
    for (auto& [number, items] : map)
        for (TSortIndication& item : items) {
            item.m_cFrom = MirrorField(item.m_cFrom);
            item.m_cTo = MirrorField(item.m_cTo);
        }
}

} // namespace

// Writes the two outer ranks of each side only; the four ranks between and the figure counts keep
// their values, so those ranks must be empty beforehand.
void TChessboard::SetStandardInitialPosition()
{
    static constexpr uint8_t whiteRank[8] = {WHITE_ROOK, WHITE_KNIGHT, WHITE_BISHOP, WHITE_QUEEN,
                                             WHITE_KING, WHITE_BISHOP, WHITE_KNIGHT, WHITE_ROOK};
    static constexpr uint8_t blackRank[8] = {BLACK_ROOK, BLACK_KNIGHT, BLACK_BISHOP, BLACK_QUEEN,
                                             BLACK_KING, BLACK_BISHOP, BLACK_KNIGHT, BLACK_ROOK};
    for (int file = 0; file < 8; ++file) {
        m_cFields[FieldOf(file, 0)] = whiteRank[file];
        m_cFields[FieldOf(file, 1)] = WHITE_PAWN;
        m_cFields[FieldOf(file, 6)] = BLACK_PAWN;
        m_cFields[FieldOf(file, 7)] = blackRank[file];
    }
    m_cWhiteKingFile = 4;
    m_cWhiteKingRank = 0;
    m_cBlackKingFile = 4;
    m_cBlackKingRank = 7;
    m_cWhiteKingCheck = -1;
    m_cBlackKingCheck = -1;
}

// 0 is no mate, 1 a mate. For a mated Black, bClassify gives ClassifyMate's result plus one
// instead; with White to move it has no effect.
uint8_t TChessboard::IsCheckmate(bool bClassify)
{
    if (IsWhiteToMove()) {
        if (m_cWhiteKingCheck < 0)
            return 0;
        TMove replies[MAX_MOVES];
        const uint8_t count = GenerateWhiteCheckReplies(replies);
        for (int i = 0; i < count; ++i) {
            // Each reply gets a fresh copy, so that it starts from this position and not from the
            // one an earlier reply left. The first that can be made disproves the mate.
            TChessboard* slot = CopyToStackSlot(*this);
            if (!slot)
                return 0; // nothing can be tried: no mate is claimed
            if (MakeMoveOnSlot(*slot, replies[i]))
                return 0;
        }
        return 1;
    }
    if (m_cBlackKingCheck < 0 || CanBlackAnswerCheck())
        return 0;
    return bClassify ? static_cast<uint8_t>(ClassifyMate() + 1) : 1;
}

uint8_t TChessboard::GetCheckState() const
{
    // A value from 0 to 63 is the checking figure's field and gives 1; 64 is no field and gives 2.
    const int8_t check = IsWhiteToMove() ? m_cWhiteKingCheck : m_cBlackKingCheck;
    return check < 0 ? 0 : check == 64 ? 2 : 1;
}

bool TChessboard::MirrorLeftRight()
{
    // Read before the swap, which overwrites these fields. The d-file counts too, because a king
    // on d1 lands on e1 in the mirror image. Either side standing this way makes the result false,
    // although the board is mirrored all the same.
    const bool bWhiteCastling = (m_cFields[E1] == WHITE_KING || m_cFields[D1] == WHITE_KING) &&
                                (m_cFields[A1] == WHITE_ROOK || m_cFields[H1] == WHITE_ROOK);
    const bool bBlackCastling = (m_cFields[E8] == BLACK_KING || m_cFields[D8] == BLACK_KING) &&
                                (m_cFields[A8] == BLACK_ROOK || m_cFields[H8] == BLACK_ROOK);
    // Four files are enough: going on to file 7 would swap each pair back.
    for (int rank = 0; rank < 8; ++rank)
        for (int file = 0; file < 4; ++file)
            std::swap(m_cFields[FieldOf(file, rank)], m_cFields[FieldOf(7 - file, rank)]);
    RecountAndValidate(true);
    if (m_pProblem) {
        // The register's files are those of the position it loaded last: without the reload a
        // later solve would write the mirrored results into the unmirrored position's file.
        m_pProblem->Solving().m_SolvedProblemsRegister.LoadSolvedProblems(*this);
        MirrorSortIndications(m_pProblem->m_mapSortIndications);
        MirrorSortIndications(m_pProblem->Solving().m_mapActiveSortIndications);
    }
    return !bWhiteCastling && !bBlackCastling;
}

// Tests ranges, not chess rules: a check value, for instance, may be -1 (no check), a field, or
// 64.
bool TChessboard::IsRecordConsistent() const
{
    for (int index : {COUNT_WHITE_QUEENS, COUNT_BLACK_QUEENS, COUNT_WHITE_ROOKS, COUNT_BLACK_ROOKS, COUNT_WHITE_BISHOPS,
                      COUNT_BLACK_BISHOPS, COUNT_WHITE_KNIGHTS, COUNT_BLACK_KNIGHTS})
        if (m_cFigureCounts[index] > 64)
            return false;
    for (int8_t coordinate : {m_cWhiteKingFile, m_cWhiteKingRank, m_cBlackKingFile, m_cBlackKingRank})
        if (coordinate < 0 || coordinate > 7)
            return false;
    for (int8_t check : {m_cWhiteKingCheck, m_cBlackKingCheck})
        if (check < -1 || check > 64)
            return false;
    return m_bWhiteFigureListsValid <= 1;
}

// False does not rule out a mate: it also covers a move that cannot be made and a position the
// register does not hold as mate.
bool TChessboard::IsBlackMoveKnownMate(const TMove& move) const
{
    if (!m_pProblem || IsWhiteToMove())
        return false;
    TChessboard* slot = CopyToStackSlot(*this);
    if (!slot)
        return false;
    TMove trial = move;
    if (slot->MakeBlackMove(trial, false) < 1)
        return false;
    return slot->LookUpTemporaryRegisterUnguarded(slot->m_shPliesLeft) == TEMPREG_MATE;
}

// Lowers levels but never raises it. With 21 plies at the root the cap is (21 - 15) / 2 = 3, or 2
// with the threshold of 17. Up to the threshold the cap is 0; a negative value passes unchanged.
int16_t TChessboard::LimitSchedulerLevels(int16_t levels) const
{
    const int plies = m_shPliesAtRoot;
    const int threshold = (m_shNodeFlags & NODE_FLAG_MATERIAL_JUDGED) ? 17 : 15;
    if (plies > threshold)
        return static_cast<int16_t>(std::min<int>(levels, (plies - threshold) / 2));
    return levels < 0 ? levels : 0;
}

uint32_t TChessboard::GetMainSearchSpecialHeuristics() const
{
    auto nesting = [](const TChessboard* board) {
        return board->m_pAnalysisContext ? RelaxedLoad(board->m_pAnalysisContext->m_Heuristics.m_cQuickerMateNesting) : 0;
    };
    const TChessboard* board = this;
    // A quicker-mate look-up runs on the same side to move: two plies back at a time.
    while (nesting(board) != 0 && board->m_pPrevious && board->m_pPrevious->m_pPrevious)
        board = board->m_pPrevious->m_pPrevious;
    return board->m_nSpecialHeuristics;
}

// Whose move it is is not tested here; the caller must ask only when Black is to move.
bool TChessboard::IsBlackStalemated()
{
    // The cheap tests first: check, then a flight of the king.
    if (m_cBlackKingCheck >= 0 || HasBlackKingFlightFieldFrom(m_cBlackKingFile, m_cBlackKingRank))
        return false;
    for (int field = 0; field < 64; ++field) {
        switch (m_cFields[field]) {
        case BLACK_PAWN:
        case BLACK_BISHOP:
        case BLACK_ROOK:
        case BLACK_QUEEN:
        case BLACK_KNIGHT:
            if (CanBlackFigureMove(FileOf(field), RankOf(field)))
                return false;
            break;
        default: break; // empty, White, the king, a pawn with the blocked mark
        }
    }
    return true;
}
