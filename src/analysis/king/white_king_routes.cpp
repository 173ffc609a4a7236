// White king routes and king walks: the first step of a safe route to the black king, moves
// that open one, the black king's distance to its pawns, and covered middle fields.
#include "analysis/analysis_guards.h"
#include "analysis/king/white_king_route_step.h"
#include "board/chessboard.h"
#include "board/geometry.h"

#include <algorithm>

namespace {

// A blocked pawn counts: it still promotes by a capture.
bool HasWhitePawnOnSeventh(const TChessboard& board)
{
    for (int f = 48; f < 56; ++f)
        if (IsWhitePawnFigure(board.m_cFields[f]))
            return true;
    return false;
}

// Moves the black king to the field (a king move taken back, or a trial field).
void PutBlackKing(TChessboard& board, uint8_t field)
{
    // The old field is emptied first, so the king is still on the board when field is the one he
    // already stands on. Whatever stood on the new field is overwritten, and the figure counts are
    // left as they were.
    board.m_cFields[board.BlackKingField()] = 0;
    board.m_cFields[field] = BLACK_KING;
    board.m_cBlackKingFile = static_cast<int8_t>(FileOf(field));
    board.m_cBlackKingRank = static_cast<int8_t>(RankOf(field));
}

} // namespace

// Two searches run in turn: the strict one, then, if it finds nothing, one over a map built here
// field by field. The result is the field of the first step, or 255 when the second search finds
// no route either.
uint8_t TChessboard::GetWhiteKingRouteStep()
{
    const uint8_t strict = FindWhiteKingRouteToBlackKing();
    // Any strict result from 128 up means that no step was found; a smaller one is a field and
    // ends the search before the costly map is built.
    if (strict < 128)
        return strict;
    const TAnalysisContext* c = m_pAnalysisContext;
    const int whiteKing = WhiteKingField(), blackKing = BlackKingField();
    const bool bSeventh = HasWhitePawnOnSeventh(*this);
    int8_t map[64];
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = m_cFields[s];
        bool bOpen = true;
        // The black king's field is the goal of the route, so it stays open whatever the tests
        // below would say. White's own figures close their fields, while fields of other black
        // figures go on to the attack tests.
        if (s == blackKing) {
            bOpen = true;
        } else if ((code & FIGURE_WHITE) && s != whiteKing) {
            bOpen = false;
        } else {
            // Without an analysis context there are no march fields to close, and the loop is
            // skipped. The bound of 64 holds even if the stored count is larger.
            for (int i = 0; c && i < c->m_Analysis.m_cMarchFieldCount && i < 64 && bOpen; ++i)
                bOpen = c->m_Analysis.m_cMarchFields[i] != s;
            // The black king's own attack is left out here: a route that reaches him must pass
            // through one of his neighbour fields, so counting it would close the last step of
            // each route.
            if (bOpen && IsFieldAttackedByBlackExceptKing(FileOf(s), RankOf(s)) && !TestWhitePromotionField(static_cast<uint8_t>(s)))
                bOpen = false;
            if (bOpen) {
                TMove moves[MAX_MOVES + 32];
                // A field that is not attacked now can still be closed, because Black may have a
                // move that attacks it next. If no such move is left after the filter, the field
                // stays open.
                uint8_t n = ListBlackMovesToAttackField(FileOf(s), RankOf(s), moves);
                n = RemoveMovesToFieldsNextTo(moves, n, static_cast<int8_t>(BlackKingField()), static_cast<int8_t>(s));
                if (n != 0) {
                    // Open only when each of the moves gives up the guard of a promotion field.
                    bool bAll = bSeventh;
                    // Different moves may give up different promotion fields, but one move that
                    // gives up none closes the field. With white pawns on 50 and 53, a first move
                    // giving up 50 and a second giving up 53 leave it open. Without a white pawn
                    // on the 7th rank bAll starts false, and any remaining move closes it.
                    for (int i = 0; i < n && bAll; ++i) {
                        bool bGivesUp = false;
                        for (int p = 48; p < 56 && !bGivesUp; ++p)
                            bGivesUp = IsWhitePawnFigure(m_cFields[p]) && DoesBlackMoveGiveUpPromotionGuard(&moves[i], static_cast<uint8_t>(p));
                        bAll = bGivesUp;
                    }
                    bOpen = bAll;
                }
            }
        }
        map[s] = bOpen ? 1 : 0;
    }
    return FirstWhiteKingRouteStep(*this, map);
}

bool TChessboard::IsWhiteKingRouteStepWithoutFigure(uint8_t field)
{
    // This bound also protects the comparison at the end: a failed search answers 255, which would
    // equal a field argument of 255.
    if (field >= 64)
        return false;
    TPositionRestore restore(*this);
    if (m_cFields[field] != 0)
        LiftFigure(field);
    return GetWhiteKingRouteStep() == field;
}

bool TChessboard::FindWhiteFigureMoveOpeningKingRoute(uint8_t field, TMove& out)
{
    if (field >= 64 || !(m_cFields[field] & FIGURE_WHITE) || !HasTrialSlot(*this))
        return false;
    // A queen has at most 27 moves, so 64 entries hold the moves of any one figure.
    TMove moves[64];
    const uint8_t n = GenerateWhiteFigureMoves(field, moves);
    for (int i = 0; i < n; ++i) {
        TChessboard* after = CopyToNextSlot();
        // The move is made from a copy, so that out receives the entry as generated. It is written
        // only on success.
        TMove move = moves[i];
        if (!after->MakeWhiteMove(move))
            continue;
        if (after->GetWhiteKingRouteStep() != 255) {
            out = moves[i];
            return true;
        }
    }
    return false;
}

// The answer is 255 when the king is far from the pawns, 0 when he is near or the material does
// not fit, and 1 when no listed black pawn is left or one of them cannot be reached.
uint8_t TChessboard::RateBlackKingDistanceToPawnsWithCache(const TSmallFieldSet& pawns, uint8_t* path)
{
    TPositionRestore restore(*this);
    const uint8_t* n = m_cFigureCounts;
    int whiteOfficers = n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS];
    // A lone white officer is lifted before any path is measured, so the distances are those of
    // the board without it. With two or more nothing is lifted and the next test ends with 0.
    if (whiteOfficers == 1) {
        for (uint8_t s = 0; s < 64; ++s)
            if ((m_cFields[s] & FIGURE_WHITE) && m_cFields[s] >= (FIGURE_WHITE | FIGURE_BISHOP)) {
                LiftFigure(s);
                --whiteOfficers;
                break;
            }
    }
    if (n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS] != 0 || whiteOfficers > 1)
        return 0;
    int sum = 0, longest = 0, counted = 0;
    for (int i = 0; i < pawns.m_cCount; ++i) {
        const uint8_t pawn = pawns.m_cFields[i];
        if (pawn >= 64 || !IsBlackPawnFigure(m_cFields[pawn]))
            continue;
        const uint8_t length = FindKingPathBetweenFields(static_cast<uint8_t>(BlackKingField()), pawn, path);
        // One pawn without a path settles the answer, even if paths to earlier pawns were found.
        if (length == 255)
            return 1;
        sum += length;
        longest = std::max<int>(longest, length);
        ++counted;
    }
    if (counted == 0)
        return 1;
    // The division drops the remainder. Lengths 4, 4 and 8 give 16 / 3 = 5 with a longest of 8,
    // hence 255; lengths 5 and 6 also give 5, but a longest of 6 yields 0.
    const int average = sum / counted;
    return average > 5 || (average > 4 && longest > 7) ? 255 : 0;
}

uint8_t TChessboard::RateBlackKingDistanceToPawns(const TSmallFieldSet& pawns)
{
    return RateBlackKingDistanceToPawnsWithCache(pawns, nullptr);
}

bool TChessboard::TestWhiteKingApproachAfterBlackKingMove(const TSmallFieldSet& pawns, const TMove& move)
{
    if (move.m_cFrom >= 64 || move.m_cTo >= 64 || KingDistance(WhiteKingField(), move.m_cTo) != 2)
        return false;
    TSmallFieldSet middle;
    GetKingStepFieldsBetween(static_cast<uint8_t>(WhiteKingField()), move.m_cTo, middle);
    for (int i = 0; i < middle.m_cCount; ++i) {
        const uint8_t m = middle.m_cFields[i];
        if (IsFieldAttackedByBlack(FileOf(m), RankOf(m)))
            continue;
        // The restore object lives for one pass of the loop, so each middle field is tried from
        // the same starting position.
        TPositionRestore restore(*this);
        if (BlackKingField() == move.m_cTo)
            PutBlackKing(*this, move.m_cFrom);
        if (m_cFields[m] != 0)
            LiftFigure(m);
        m_cFields[WhiteKingField()] = 0;
        m_cFields[m] = WHITE_KING;
        m_cWhiteKingFile = static_cast<int8_t>(FileOf(m));
        m_cWhiteKingRank = static_cast<int8_t>(RankOf(m));
        // Any rating but 0 counts, so the 1 for an unreachable pawn or for no pawn at all succeeds
        // just as 255 does.
        if (RateBlackKingDistanceToPawns(pawns) != 0)
            return true;
    }
    return false;
}

uint8_t TChessboard::GetBishopDistanceFromBlackKingNeighbours(uint8_t target, uint8_t fieldToEmpty)
{
    if (target >= 64)
        return 255;
    TPositionRestore restore(*this);
    if (fieldToEmpty < 64 && m_cFields[fieldToEmpty] != 0)
        LiftFigure(fieldToEmpty);
    const int king = BlackKingField();
    uint8_t best = 255;
    for (const uint8_t neighbour : KING_NEIGHBOURS[king]) {
        const uint8_t n = neighbour;
        // A bishop never changes the colour of its fields, so a neighbour of the other colour
        // could not lead to the target.
        if (FieldColour(n) != FieldColour(target) || (m_cFields[n] & FIGURE_BLACK))
            continue;
        int8_t distances[64];
        // Minus one marks a field not reached, which is why only distances from 0 up enter the
        // minimum. Results of 3, -1 and 2 from three neighbours give 2; if none reaches the
        // target, 255 remains.
        std::fill(distances, distances + 64, static_cast<int8_t>(-1));
        distances[n] = 0;
        TFieldSet frontier;
        frontier.m_cCount = 0;
        frontier.Add(n);
        ComputeBishopMoveDistances(distances, frontier, target);
        if (distances[target] >= 0)
            best = std::min<uint8_t>(best, static_cast<uint8_t>(distances[target]));
    }
    return best;
}

bool TChessboard::IsFieldInRectangleControlledByWhiteWithoutFigure(int firstFile, int lastFile, int lastRank, uint8_t field)
{
    if (field >= 64)
        return IsFieldInRectangleControlledByWhite(firstFile, lastFile, lastRank);
    TPositionRestore restore(*this);
    if (m_cFields[field] != 0)
        LiftFigure(field);
    return IsFieldInRectangleControlledByWhite(firstFile, lastFile, lastRank);
}

bool TChessboard::AreKingStepFieldsBetweenCovered(int fileA, int rankA, int fileB, int rankB)
{
    TSmallFieldSet middle;
    GetKingStepFieldsBetween(FieldOf(fileA, rankA), FieldOf(fileB, rankB), middle);
    // An empty set of middle fields passes the loop untouched and counts as covered.
    for (int i = 0; i < middle.m_cCount; ++i) {
        uint8_t attacker;
        if (!FindWhiteAttackerOfFieldInclKingWithPinFlag(FileOf(middle.m_cFields[i]), RankOf(middle.m_cFields[i]), &attacker))
            return false;
    }
    return true;
}

uint8_t FindFieldNotAttackedByBlackInBox(const TChessboard& board, uint8_t a, uint8_t b)
{
    int f0 = std::min(FileOf(a), FileOf(b)), f1 = std::max(FileOf(a), FileOf(b));
    int r0 = std::min(RankOf(a), RankOf(b)), r1 = std::max(RankOf(a), RankOf(b));
    // Two fields of one line span no box of their own: the lines beside them make it.
    if (f0 == f1) {
        --f0;
        ++f1;
    }
    if (r0 == r1) {
        --r0;
        ++r1;
    }
    // The widened box may reach past the edge, so it is clipped here. For two fields on file 0 the
    // files run from -1 to 1 and become 0 to 1. The scan goes file by file from the lowest and
    // returns the first match.
    for (int f = std::max(f0, 0); f <= std::min(f1, 7); ++f)
        for (int r = std::max(r0, 0); r <= std::min(r1, 7); ++r) {
            const uint8_t s = FieldOf(f, r);
            if (s != a && s != b && !board.IsFieldAttackedByBlack(f, r))
                return s;
        }
    return NO_FIELD;
}
