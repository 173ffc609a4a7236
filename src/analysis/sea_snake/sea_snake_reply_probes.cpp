// Black reply probes of the threat, zugzwang and sea-snake tests: Black's single safe reply, the
// count of black figures that can still move usefully, White's short mate without a figure, and
// the completion of the sea-snake pattern fields with the king region's route.
#include "analysis/sea_snake/sea_snake_internal.h"
#include "board/geometry.h"
#include "problems/king_region.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace sea_snake;

namespace {

// Answers questions about Black's replies by playing them through TestBlackReplies and judging
// each resulting board with a mate test. The callbacks return true to go on and false to stop, so
// a negative result is read as a search that ended early. The two counters need Black to move and
// get there through a white pass, so they must know whether that pass left White in check. The
// last method completes a snake record step by step and reports failure by setting its pendulum
// field 2 to NO_FIELD.
constexpr int LIST_SIZE = MAX_MOVES + 32;

// When the board is a pass made while White was in check: the checker's field, or 64 after a
// double check; else -1.
int CheckOfPassInCheck(const TChessboard& board)
{
    // A pass is recorded as a move whose origin and destination are equal. The check is read from
    // the board before it, where White still had to answer it.
    if (board.m_LastMove.m_cFrom != board.m_LastMove.m_cTo || !board.m_pPrevious)
        return -1;
    return board.m_pPrevious->m_cWhiteKingCheck;
}

bool HasLegalMove(TChessboard& board, uint8_t field)
{
    TMove moves[LIST_SIZE];
    const uint8_t count = board.GenerateBlackFigureMoves(field, moves);
    return board.RemoveIllegalBlackMoves(moves, count) != 0;
}

// A legal move of the figure, played, loses for White's mate or leaves no mate in one.
bool HasUsefulMove(TChessboard& board, uint8_t field)
{
    TMove moves[LIST_SIZE];
    const uint8_t count = board.GenerateBlackFigureMoves(field, moves);
    // The callback returns false at the first move that leaves no mate in one. That stops the
    // search with a negative result, so "< 0" means a useful move was found.
    return TestBlackReplies(board, moves, count, [](TChessboard& after, const TMove&) { return after.HasWhiteMateInOne(); }) < 0;
}

// White's quick mate after a black reply: in one, else within five plies.
bool HasQuickMate(TChessboard& after)
{
    if (after.HasWhiteMateInOne())
        return true;
    return after.m_shPliesLeft > 1 && MateInThreeCapped(after);
}

// The first figure beyond the field, seen from the king along their common line, or 0 when the
// fields between them are not empty or they share no line; direction out.
uint8_t FigureBehind(const TChessboard& board, int king, int field, bool& bDiagonal, int& sf, int& sr)
{
    const int df = FileOf(field) - FileOf(king), dr = RankOf(field) - RankOf(king);
    // Equal fields are refused along with unaligned ones, since a step of 0,0 would never leave
    // the king's field. Alignment also guarantees that the first walk below ends on the field.
    if ((df == 0 && dr == 0) || (df != 0 && dr != 0 && std::abs(df) != std::abs(dr)))
        return 0;
    sf = (df > 0) - (df < 0);
    sr = (dr > 0) - (dr < 0);
    bDiagonal = sf != 0 && sr != 0;
    for (int f = FileOf(king) + sf, r = RankOf(king) + sr; FieldOf(f, r) != field; f += sf, r += sr)
        if (board.m_cFields[FieldOf(f, r)] != 0)
            return 0;
    for (int f = FileOf(field) + sf, r = RankOf(field) + sr; f >= 0 && f < 8 && r >= 0 && r < 8; f += sf, r += sr)
        if (board.m_cFields[FieldOf(f, r)] != 0)
            return board.m_cFields[FieldOf(f, r)];
    return 0;
}

} // namespace

bool TChessboard::FindOnlySafeBlackReply(TMove& out)
{
    TMove moves[LIST_SIZE];
    const uint8_t count = GenerateBlackTrialMoves(*this, moves);
    int safe = 0;
    const int made = TestBlackReplies(*this, moves, count, [&](TChessboard& after, const TMove& move) {
        if (HasQuickMate(after) || after.IsLastMovedFigureHanging())
            return true;
        // Written before the count is checked, so after a second safe reply it holds that second
        // move. Callers may use it only when the method returns true.
        out = move;
        return ++safe <= 1;
    });
    return made >= 0 && safe == 1;
}

uint8_t TChessboard::FindOnlyBlackReplyAvoidingDeepMate(TMove& out)
{
    TMove moves[LIST_SIZE];
    const uint8_t count = GenerateBlackTrialMoves(*this, moves);
    int safe = 0;
    const int made = TestBlackReplies(*this, moves, count, [&](TChessboard& after, const TMove& move) {
        if (HasQuickMate(after) || FindMateNearLeavesDefence(&after) > 0 || after.ProbeForcedMateUpTo7Plies())
            return true;
        out = move;
        return ++safe <= 1;
    });
    if (made < 0)
        return 0;
    if (safe == 1)
        return 1;
    // Reached only when every tried reply failed: 2 means that Black is also in check, 0 that he
    // is not. Two safe replies gave 0 above, so 0 alone does not tell the cases apart.
    return m_cBlackKingCheck != -1 ? 2 : 0;
}

uint8_t TChessboard::CountFreeBlackFigures()
{
    if (IsWhiteToMove())
        return MakeWhitePassCopy(*this)->CountFreeBlackFigures();
    // With a check standing, legal moves are counted instead of useful ones, and the checker
    // counts as free even without a move. After a double check the value 64 matches no field, so
    // legal moves alone decide.
    const int checker = CheckOfPassInCheck(*this);
    uint8_t count = 0;
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = m_cFields[s];
        if (!(code & FIGURE_BLACK) || code == BLACK_PAWN)
            continue;
        const bool bFree = checker >= 0 ? (s == checker || HasLegalMove(*this, static_cast<uint8_t>(s)))
                                        : HasUsefulMove(*this, static_cast<uint8_t>(s));
        // The result is capped: 2 means two or more, and the remaining fields are not probed.
        if (bFree && ++count > 1)
            return 2;
    }
    return count;
}

uint8_t TChessboard::CountMovableBlackPiecesUpTo2()
{
    if (IsWhiteToMove())
        return MakeWhitePassCopy(*this)->CountMovableBlackPiecesUpTo2();
    const int checker = CheckOfPassInCheck(*this);
    uint8_t count = 0;
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = m_cFields[s];
        if (!(code & FIGURE_BLACK) || code == BLACK_PAWN || code == BLACK_KING)
            continue;
        // Unlike CountFreeBlackFigures, this leaves out the king and asks for legal moves even
        // when no check stands. A checker of -1 matches no field.
        if ((s == checker || HasLegalMove(*this, static_cast<uint8_t>(s))) && ++count > 1)
            return 2;
    }
    return count;
}

// Returns 1 for a mate, 0 for none and 255 when the question does not apply. Compare with 1,
// because 255 is non-zero too.
uint8_t TChessboard::HasWhiteShortMateWithoutFigure(uint8_t field)
{
    if (m_cBlackKingCheck != -1)
        return 255;
    bool bDiagonal = false;
    int sf = 0, sr = 0;
    // If a white line figure stands behind the field, lifting the figure would itself uncover a
    // check on the black king, so the probe is refused.
    const uint8_t behindBlack = FigureBehind(*this, BlackKingField(), field, bDiagonal, sf, sr);
    if ((behindBlack & FIGURE_WHITE) && (behindBlack & (bDiagonal ? FIGURE_BISHOP : FIGURE_ROOK)) &&
        behindBlack != WHITE_KING)
        return 255;
    const int whiteKing = WhiteKingField();
    const int df = FileOf(field) - FileOf(whiteKing), dr = RankOf(field) - RankOf(whiteKing);
    if ((df != 0 || dr != 0) && (df == 0 || dr == 0 || std::abs(df) == std::abs(dr))) {
        sf = (df > 0) - (df < 0);
        sr = (dr > 0) - (dr < 0);
        bool bClear = true;
        for (int f = FileOf(whiteKing) + sf, r = RankOf(whiteKing) + sr; FieldOf(f, r) != field && bClear; f += sf, r += sr)
            bClear = m_cFields[FieldOf(f, r)] == 0;
        const bool bDiag = sf != 0 && sr != 0;
        // Lifting the figure would open a black line onto the white king, so no mate is credited.
        if (bClear && (bDiag ? IsBlackBishopOrQueenFirstOnLine(FileOf(field), RankOf(field), sf, sr)
                             : IsBlackRookOrQueenFirstOnLine(FileOf(field), RankOf(field), sf, sr)))
            return 0;
    }
    const uint8_t code = m_cFields[field];
    const uint32_t heuristics = m_nSpecialHeuristics, params = m_nHeuristicParams;
    // The board itself is changed here, not a copy. Figure and both heuristic masks must be put
    // back before any return, so keep exits out of this stretch.
    LiftFigure(field);
    m_nSpecialHeuristics = 0;
    m_nHeuristicParams = 0;
    const bool bMate = m_shPliesLeft <= 1 ? HasWhiteMateInOne() : MateInTwoCapped(*this);
    m_nSpecialHeuristics = heuristics;
    m_nHeuristicParams = params;
    PlaceFigure(field, code);
    return bMate ? 1 : 0;
}

TSeaSnakeRegion& TChessboard::PrepareSnakeRouteRecord(TSeaSnakeRegion& out, TSeaSnakeRecord& record,
                                                      const TSmallFieldSet* ignored, const TSmallFieldSet& skipped,
                                                      const TSmallFieldSet& source, const TKingStepMap* cache)
{
    auto copySource = [&] {
        out.m_cFieldCount = 0;
        for (int i = 0; i < source.m_cCount && out.m_cFieldCount < sizeof out.m_cFields; ++i)
            out.m_cFields[out.m_cFieldCount++] = source.m_cFields[i];
    };
    std::memset(out.m_cFieldMap, 0xFE, sizeof out.m_cFieldMap);
    out.m_cRouteLength = 0;
    copySource();

    // Kept by value because a is a reference into the record and may be swapped or cleared below.
    const uint8_t passedA = record.m_cSeaSnakePendulumField2;
    uint8_t& a = record.m_cSeaSnakePendulumField2;
    uint8_t& b = record.m_cSeaSnakePendulumField1;
    uint8_t& c = record.m_cSeaSnakeApproachField;
    if (a >= 64) {
        a = NO_FIELD;
        return out;
    }
    if (b == NO_FIELD)
        b = ChooseSnakeFieldB(a, ignored, skipped);
    c = FindWhiteKingApproachField(a, b, record);
    if (c == NO_FIELD)
        c = ChooseSnakeFieldCFallback();
    if (c == NO_FIELD) {
        a = NO_FIELD;
        return out;
    }
    // After the swap the field beside c is b, which the attacker test below expects. The record
    // changes too, as both names refer to it.
    if (KingDistance(a, c) <= 1)
        std::swap(a, b);
    if (b < 64 && KingDistance(b, c) == 1) {
        uint8_t attackers[64];
        const uint8_t count = ListBlackAttackersOfFieldInclKingWithXRayAndPinFlags(FileOf(b), RankOf(b), attackers);
        int left = 0;
        uint8_t single = NO_FIELD;
        for (uint8_t i = 0; i < count; ++i)
            if (attackers[i] != c) {
                ++left;
                single = attackers[i];
            }
        // Besides c itself, b may have one attacker, and only from the field first passed as a.
        // Attackers {c, passedA} leave one and pass; {passedA, another} leave two and fail.
        if (left > 1 || (left == 1 && single != passedA)) {
            a = NO_FIELD;
            return out;
        }
    }
    {
        // The probe of the kind in force builds the region, caches it and finds the turn-back field.
        TKingRegionProbe probe{};
        TKingStepMap stepMap;
        GetKingRegionProbeByKind(probe, record, stepMap);
        std::memcpy(out.m_cFieldMap, probe.m_cFieldMap, sizeof out.m_cFieldMap);
        std::memcpy(out.m_cRoute, probe.m_cRoute, sizeof out.m_cRoute);
        out.m_cRouteLength = probe.m_cRouteLength;
    }
    copySource();
    if (c < 64 && record.m_cSeaSnakeTurnBackField < 64) {
        const uint8_t from = record.m_cSeaSnakeTurnBackField;
        // Replaces the probe's route with one from the turn-back field to c. It walks the map just
        // copied into out, so that copy must come first.
        out.m_cRouteLength = FindKingRoute(FileOf(from), RankOf(from), FileOf(c), RankOf(c),
                                           reinterpret_cast<const int8_t*>(out.m_cFieldMap), out.m_cRoute, 0, cache, 255);
    }
    return out;
}
