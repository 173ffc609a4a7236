// Routines of other subsystems the sea-snake tests ask, not built yet: the least that keeps the
// answers sound (a mate is claimed only when one is proven, nothing is cut).
#include "analysis/sea_snake_internal.h"

#include <cstring>
#include <map>

namespace {

constexpr int LIST_SIZE = MAX_MOVES + 32;

// Mate within three moves on a copy capped at five plies: a real mate, found by a shallower test.
bool ShallowMate(TChessboard& board)
{
    return sea_snake::MateInThreeCapped(board);
}

} // namespace

// STAND-IN: the real test searches mate within the plies left (up to nine); the mate in three
// it asks instead misses the longer mates but never claims a false one.
bool TChessboard::HasWhiteMateInFive() { return ShallowMate(*this); }

// STAND-IN: the real mini search finds mate within the plies left (up to nine); the shallower
// mate in three never claims a false mate.
bool FindMateMiniSearch(TChessboard* board) { return ShallowMate(*board); }

// STAND-IN: the real near-leaf step searches White's mate for either side to move; here White
// to move asks the mate in three, Black to move whether every reply allows a mate in one or two.
int8_t FindMateNearLeavesDefence(TChessboard* board)
{
    if (board->IsWhiteToMove())
        return ShallowMate(*board) ? 1 : 0;
    return board->CanWhiteMateAfterEveryBlackReply() ? 1 : 0;
}

// STAND-IN: the real last-ply search computes the checking destinations of each White figure;
// this one tries every White move for a mate in one and stores the first in m_MatingMove.
bool FindMatingMove(TChessboard* board)
{
    TMove moves[LIST_SIZE];
    const uint8_t count = board->GenerateAllWhiteMoves(moves);
    for (uint8_t i = 0; i < count; ++i) {
        TMove move = moves[i];
        TChessboard* after = board->CopyToNextSlot();
        if (!after->MakeWhiteMove(move) || after->m_cBlackKingCheck == -1 || after->CanBlackAnswerCheck())
            continue;
        board->m_pAnalysisContext->m_MatingMove = moves[i];
        return true;
    }
    return false;
}

// STAND-IN: the real short search (mate in at most three moves, single-legal-reply checks)
// belongs to the mate searches; the mate-in-three test answers the same question.
bool FindMateShort(TChessboard* board) { return ShallowMate(*board); }

// STAND-IN: the real probe plays every black move but the pendulum figure's and asks for a
// quick mate; no claims nothing.
bool TChessboard::AreOtherBlackMovesMetByQuickMate(const TSeaSnakeRecord&) { return false; }

// STAND-IN: the real continuation plays the screened forcing moves again with the budget; the
// mate in one it keeps is a real mate.
bool TChessboard::ContinueForcedMateProbe(uint16_t) { return HasWhiteMateInOne(); }

// STAND-IN: the real test finds Black's single saving reply to a check; 0 (no single one) ends
// those lines, and 2 is given only for a real mate.
uint8_t TChessboard::TestBlackRepliesExceptToField(uint8_t, TMove&) { return CanBlackAnswerCheck() ? 0 : 2; }

// STAND-IN: the real test tells whether White wins the figure Black just moved; no counts every
// reply as keeping its figure.
bool TChessboard::IsLastMovedFigureHanging() { return false; }

// STAND-IN: the candidate evaluation's helper lists the middle fields of a two-step king walk;
// this is the plain geometry, in file-then-rank order.
uint8_t GetKingStepFieldsBetween(uint8_t a, uint8_t b, TSmallFieldSet& out)
{
    out.Clear();
    if (KingDistance(a, b) != 2)
        return 0;
    for (int f = 0; f < 8; ++f)
        for (int r = 0; r < 8; ++r) {
            const uint8_t m = FieldOf(f, r);
            if (m != a && m != b && KingDistance(m, a) == 1 && KingDistance(m, b) == 1)
                out.Add(m);
        }
    return out.m_cCount;
}

// STAND-IN: the real first pass of the king-region builder tests every field with the field test
// of its level, stores the region in the problem's cache and searches the turn-back field; an
// empty region without a turn-back field lets no sea-snake walk start.
void BuildSeaSnakeKingRegionProbe(TChessboard&, TSeaSnakeRegion& out, TSeaSnakeRecord& record)
{
    std::memset(out.m_cFieldMap, 0, sizeof out.m_cFieldMap);
    out.m_cRouteLength = 0;
    record.m_cSeaSnakeTurnBackField = NO_FIELD;
}

// STAND-IN: the real routine adds the White figures that take part in the mating move; none
// added leaves the answer set to the other findings.
bool TChessboard::AddMatingMoveFields(TSmallFieldSet&, const TMove&) { return false; }

// STAND-IN: the real test judges the White pawn's field in a blockade; no keeps it out.
bool TChessboard::TestWhitePawnField(int8_t, int8_t) { return false; }

// STAND-IN: the real routine finds the field the White pawn guards against a pawn walk; none.
uint8_t TChessboard::GetPawnGuardField(int8_t, int8_t, const TSmallFieldSet&) { return NO_FIELD; }

// STAND-IN: the real routine collects the fields the figure controls together with each listed
// figure; none found counts the figure as not tied, so no sea-snake pattern is claimed.
bool TChessboard::CollectSharedControlFields(uint8_t, const TSmallFieldSet&, std::map<uint8_t, TSmallFieldSet>& out)
{
    out.clear();
    return false;
}

// STAND-IN: the real test of the attack family; this one finds the White line figure behind the
// black figure on its free line to the king and lets rooks, queens and bishops move along it.
bool TChessboard::IsBlackFigurePinnedOnLine(int file, int rank) const
{
    const int king = BlackKingField();
    const int df = file - FileOf(king), dr = rank - RankOf(king);
    if ((df == 0 && dr == 0) || (df != 0 && dr != 0 && df != dr && df != -dr))
        return false;
    const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    for (int f = FileOf(king) + sf, r = RankOf(king) + sr; f != file || r != rank; f += sf, r += sr)
        if (m_cFields[FieldOf(f, r)] != 0)
            return false;
    const bool diagonal = sf != 0 && sr != 0;
    const uint8_t lineBit = diagonal ? FIGURE_BISHOP : FIGURE_ROOK;
    const uint8_t figure = m_cFields[FieldOf(file, rank)];
    if ((figure & FIGURE_TYPE_MASK) != FIGURE_PAWN && (figure & lineBit))
        return false;
    if ((figure & FIGURE_TYPE_MASK) == FIGURE_PAWN && sf == 0 && rank > 0 && m_cFields[FieldOf(file, rank - 1)] == 0 &&
        !(figure & FIGURE_BLOCKED))
        return false;
    for (int f = file + sf, r = rank + sr; f >= 0 && f < 8 && r >= 0 && r < 8; f += sf, r += sr) {
        const uint8_t code = m_cFields[FieldOf(f, r)];
        if (code == 0)
            continue;
        return (code & FIGURE_WHITE) && (code & lineBit) && code != WHITE_KING;
    }
    return false;
}
