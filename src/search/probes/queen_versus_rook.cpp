// The queen against a rook interposed on its diagonal to the black king: the two check fields
// across the diagonal, and whether a White move mates after the first reply that leaves the
// pattern.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/search_results.h"
#include "board/special_heuristic_bits.h"
#include "board/tables.h"
#include "search/node/find_mate.h"

#include <algorithm>
#include <cstdlib>

namespace {

} // namespace

// Tests the position by moving the queen on this very board, without a legality check, and asking
// whether any field next to the Black king is open to him.
bool TChessboard::HasBlackKingFlightWithWhiteQueenOn(uint8_t field)
{
    TPositionRestore restore(*this);
    // With no queen on a valid field nothing is lifted, and the test simply adds one on the given
    // field.
    const int queen = m_cFigureCounts[COUNT_WHITE_QUEENS] && m_cWhiteQueen < 64 ? m_cWhiteQueen : -1;
    if (queen >= 0)
        m_cFields[queen] = 0;
    m_cFields[field] = WHITE_QUEEN;
    m_cWhiteQueen = field;
    // A neighbour held by a White figure counts as a flight too if no White figure covers it,
    // since the king could capture there.
    for (const uint8_t n : KING_NEIGHBOURS[BlackKingField()])
        if (!(m_cFields[n] & FIGURE_BLACK) && !IsFieldAttackedByWhite(FileOf(n), RankOf(n)))
            return true;
    return false;
}

// Expects q and the Black king on one diagonal; only a shared file or rank is turned away here.
// The record may come back partly filled: the queen field alone means the mirror line is free but
// no triangle was found.
TQueenRookTriangle* TChessboard::GetCheckFieldsAcrossDiagonal(TQueenRookTriangle& rec, uint8_t q)
{
    rec.m_cFlags[0] = rec.m_cFlags[1] = 0;
    rec.m_cMirrorField = NO_FIELD;
    rec.m_cQueenField = NO_FIELD;
    const int kf = m_cBlackKingFile, kr = m_cBlackKingRank, qf = FileOf(q), qr = RankOf(q);
    const int k = BlackKingField();
    if (qf == kf || qr == kr)
        return &rec;
    // The mirror is the king's field reflected through the queen. King g7 and queen e5 give c3,
    // with g3 and c7 as the two check fields.
    const int mf = 2 * qf - kf, mr = 2 * qr - kr;
    if (!IsOnBoard(mf, mr))
        return &rec;
    const int m = FieldOf(mf, mr);
    if ((m_cFields[m] & FIGURE_WHITE) || !IsLineEmptyBetween(m_cFields, m, q))
        return &rec;
    rec.m_cQueenField = q;
    int p1 = FieldOf(kf, mr), p2 = FieldOf(mf, kr);
    // The queen must reach p in one move and from there see both the mirror and the king, whose
    // flights must all be covered.
    auto keeps = [&](int p, int alongToMirror, int alongToKing) {
        return !(m_cFields[p] & FIGURE_WHITE) && IsLineEmptyBetween(m_cFields, q, p) && IsLineEmptyBetween(m_cFields, p, alongToMirror) &&
               IsLineEmptyBetween(m_cFields, p, alongToKing) && !HasBlackKingFlightWithWhiteQueenOn(static_cast<uint8_t>(p));
    };
    rec.m_cCheckFieldOnFile = keeps(p1, m, k) ? static_cast<uint8_t>(p1) : 0xFF;
    rec.m_cCheckFieldOnRank = keeps(p2, m, k) ? static_cast<uint8_t>(p2) : 0xFF;
    const int d = DirectionBetween(q, k);
    int rook = -1;
    for (int s = q + DIRECTION_OFFSET[d]; s != k; s += DIRECTION_OFFSET[d])
        if (m_cFields[s] & FIGURE_BLACK) {
            // The first Black figure met decides: anything but a rook gives -2, which ends the
            // search just as finding none does.
            rook = m_cFields[s] == BLACK_ROOK ? s : -2;
            break;
        }
    if (rook < 0)
        return &rec;
    rec.m_cMirrorField = static_cast<uint8_t>(m);
    rec.m_cRookField = static_cast<uint8_t>(rook);
    rec.m_cCorner1 = FieldOf(kf, RankOf(rook));
    rec.m_cCorner2 = FieldOf(FileOf(rook), kr);
    // Without a usable check field the mirror is withdrawn, so the probes skip their triangle
    // search but still note the queen field.
    if (rec.m_cCheckFieldOnFile == NO_FIELD && rec.m_cCheckFieldOnRank == NO_FIELD)
        rec.m_cMirrorField = NO_FIELD;
    return &rec;
}

// Only the first legal reply outside the pattern is searched; later ones are not looked at.
bool TChessboard::DoesWhiteMoveMateFirstOpenReply(const TMove& move)
{
    if (!HasTrialSlot(*this) || m_shPliesLeft < 2)
        return false;
    TChessboard* afterWhite = CopyToNextSlot();
    TMove made = move;
    if (!afterWhite->MakeWhiteMove(made))
        return false;
    TMove replies[MAX_MOVES];
    const uint8_t count = GenerateBlackTrialMoves(*afterWhite, replies);
    TChessboard* chosen = nullptr;
    for (uint8_t i = 0; i < count && !chosen; ++i) {
        TChessboard* afterBlack = afterWhite->CopyToNextSlot();
        TMove reply = replies[i];
        const int8_t result = afterBlack->MakeBlackMove<false>(reply);
        if (result < 0)
            return false;
        if (result == 1 && !afterBlack->MatchesQueenVersusRookPattern())
            chosen = afterBlack;
    }
    if (!chosen)
        return true;
    if (!m_pProblem)
        return false; // the mate search works only within a problem
    const uint16_t own = chosen->m_shPliesLeft;
    const uint32_t heuristics = chosen->m_nSpecialHeuristics, params = chosen->m_nHeuristicParams;
    const int n = std::min<int>(own, 13);
    bool bMate = false;
    // Deepens by odd plies so that White has the last move: 8 plies left gives 1, 3, 5, 7. With
    // none left the loop never runs and the answer is false.
    for (int i = 1; i <= n && !bMate; i += 2) {
        chosen->m_shPliesLeft = static_cast<uint16_t>(i);
        chosen->m_nSpecialHeuristics = heuristics & ~SH_ZUGZWANGTRIANGLES;
        // Computed after the triangle bit is cleared; flags, parameters and plies are all put back
        // before the next depth.
        chosen->m_nHeuristicParams = chosen->ComputeHeuristicParams();
        bMate = FindMate(chosen, true) == RESULT_MATE;
        chosen->m_nSpecialHeuristics = heuristics;
        chosen->m_nHeuristicParams = params;
        chosen->m_shPliesLeft = own;
    }
    return bMate;
}
