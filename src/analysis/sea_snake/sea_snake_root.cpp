// The sea-snake work at the root of a pass: the king region's second pass and its preparation,
// and the probes that look for the pattern one or two White moves ahead.
#include "analysis/sea_snake/sea_snake_internal.h"
#include "board/geometry.h"
#include "problems/king_region.h"

#include <algorithm>
#include <cstring>
#include <map>

using namespace sea_snake;

namespace {

// Looks for the sea-snake pattern on boards one or two White moves ahead and prepares the king
// region for the board at hand. Moves are tried on copies, but results go into the analysis
// context and the problem's solving state, which all those boards share.
// FindSeaSnakeAfterWhiteMove therefore saves the data of the candidate it prefers and writes it
// back after its loop. FindSeaSnakeAfterForcedReply runs that same search behind a first move and
// a forced reply, then replaces the move set with the first move.
constexpr int LIST_SIZE = MAX_MOVES + 32;

// The region's field lists hold the same fields.
bool HaveSameRegionFields(const TSeaSnakeRegion& a, const TSeaSnakeRegion& b)
{
    const int n = std::min<int>(a.m_cFieldCount, sizeof a.m_cFields);
    // Order does not matter: {12, 20} equals {20, 12}. The counts are compared first, so the
    // clamped n fits both lists.
    return a.m_cFieldCount == b.m_cFieldCount && std::is_permutation(a.m_cFields, a.m_cFields + n, b.m_cFields);
}

// Where the figure on `field` of a later board of the line stood on `root`: back through the
// moves in between, each one that ended on the field leading to its origin.
uint8_t FieldOnBoard(const TChessboard* later, const TChessboard& root, uint8_t field)
{
    // Walks from the newest board to the oldest. If the last move went from 10 to 19, field 19
    // becomes 10, and earlier moves are then matched against 10. Passes have equal origin and
    // destination and change nothing.
    for (const TChessboard* b = later; b && b != &root; b = b->m_pPrevious)
        if (b->m_LastMove.m_cTo == field && b->m_LastMove.m_cFrom != field)
            field = b->m_LastMove.m_cFrom;
    return field;
}

// The leading route records that hold the walking White figure's field among their destinations.
size_t CountLeadingRouteRecords(const std::vector<TSeaSnakeRouteRecord>& route, uint8_t walker)
{
    size_t leading = 0;
    // Stops at the first record without the walker, even if later ones hold it: yes, yes, no, yes
    // gives 2.
    while (leading < route.size() && route[leading].m_Destinations.Contains(walker))
        ++leading;
    return leading;
}

} // namespace

bool IsMoveInProblemMoveSet(const TChessProblem& problem, const TMove& move)
{
    // An empty set means no restriction, so each move passes.
    if (problem.Solving().m_setMoves.empty())
        return true;
    // The key keeps only the figure type of the promotion and ends in 0, as the moves stored by
    // this file have their value cleared before insertion.
    const TMove key{move.m_cFrom, move.m_cTo, static_cast<uint8_t>(move.m_cPromotion & FIGURE_TYPE_MASK), 0};
    for (const TMove& m : problem.Solving().m_setMoves)
        if (AreMovesEqual(m, key))
            return true;
    return false;
}

template <int nLevel>
TSeaSnakeRegion& TChessboard::RebuildSeaSnakeKingRegion(TSeaSnakeRegion& out, TSeaSnakeRecord* record,
                                                        TKingStepMap& accepted)
{
    // Field map bytes are the region's int8 values (0xFF: open only past the guarding pawns).
    BuildKingRegion<nLevel, true>(reinterpret_cast<int8_t*>(out.m_cFieldMap), *record, accepted);
    out.m_cRouteLength = 0;
    out.m_cFieldCount = 0;
    return out;
}

// The template body is visible only in this source file, so each level used elsewhere needs its
// own instantiation here.
template TSeaSnakeRegion& TChessboard::RebuildSeaSnakeKingRegion<1>(TSeaSnakeRegion&, TSeaSnakeRecord*, TKingStepMap&);
template TSeaSnakeRegion& TChessboard::RebuildSeaSnakeKingRegion<2>(TSeaSnakeRegion&, TSeaSnakeRecord*, TKingStepMap&);
template TSeaSnakeRegion& TChessboard::RebuildSeaSnakeKingRegion<3>(TSeaSnakeRegion&, TSeaSnakeRecord*, TKingStepMap&);

bool sea_snake::TestPendulumTies(TChessboard& board, TSmallFieldSet& idle,
                                 std::map<uint8_t, std::map<uint8_t, TSmallFieldSet>>& tied)
{
    TSeaSnakeRecord local;
    local.Clear();
    TSmallFieldSet punishers, freeAttackers, targets, mobile, pawns, pushes;
    TFieldSet fixed;
    uint8_t rating = 9;
    uint8_t triangle = NO_FIELD;
    const uint8_t king = static_cast<uint8_t>(board.WhiteKingField());
    if (board.IsWhiteToMove() && KingDistance(king, board.BlackKingField()) <= 2)
        triangle = board.FindWhiteKingTriangleField();
    if (triangle != NO_FIELD) {
        // The king is moved to the triangle field only inside this block. The restore object puts
        // the position back at its end, so the tie test below sees the real board.
        TPositionRestore restore(board);
        board.m_cFields[king] = 0;
        board.PlaceFigure(triangle, WHITE_KING);
        // With the black king attacked while White is to move, the shifted position could not
        // arise, so the search is skipped and local keeps no pattern.
        if (!board.IsFieldAttackedByWhite(board.m_cBlackKingFile, board.m_cBlackKingRank))
            board.FindSeaSnakePendulumCandidate(local, punishers, fixed, freeAttackers, targets, mobile, pawns, pushes, rating);
    } else {
        board.FindSeaSnakePendulumCandidate(local, punishers, fixed, freeAttackers, targets, mobile, pawns, pushes, rating);
    }
    if (local.HasPattern())
        local.m_cFigure = board.m_cFields[local.m_cSeaSnakePendulumField2];
    const uint8_t one = local.m_cSeaSnakePendulumField1;
    // The pattern is dropped when a white figure stands on field 1, or when Black would be
    // stalemated without the figure on field 2. The tie test still runs, then with both fields
    // empty.
    if ((one < 64 && (board.m_cFields[one] & FIGURE_WHITE)) ||
        (local.HasPattern() && board.IsBlackStalematedWithoutFigure(local.m_cSeaSnakePendulumField2)))
        local.m_cSeaSnakePendulumField2 = local.m_cSeaSnakePendulumField1 = NO_FIELD;
    std::vector<TSeaSnakeRouteRecord> route;
    return board.AreWhiteFiguresTiedForSeaSnake(local, punishers, freeAttackers, idle, mobile, tied, route);
}

void TChessboard::PrepareSeaSnakeKingRegion()
{
    if (!m_pAnalysisContext || !m_pProblem)
        return;
    TAnalysisContext& context = *m_pAnalysisContext;
    TSeaSnakeRecord& record = context.SeaSnakeRecord();
    const uint8_t a = record.m_cSeaSnakePendulumField2, b = record.m_cSeaSnakePendulumField1;
    // The cache is keyed by position and both pendulum fields. On a hit nothing is rebuilt, and
    // the tied figures in the solving state stay as they are.
    if (a >= 64 || b >= 64 || m_pProblem->Solving().m_KingRegionCache.Find(*this, a, b))
        return;
    std::map<uint8_t, std::map<uint8_t, TSmallFieldSet>> tied;
    if (context.m_SeaSnake.m_bSeaSnakeUserPattern) {
        TSmallFieldSet idle;
        sea_snake::TestPendulumTies(*this, idle, tied);
        context.m_SeaSnake.m_SeaSnakeIdlePawns = idle;
    }
    int8_t map[64];
    for (int file = 0; file < 8; ++file)
        for (int rank = 0; rank < 8; ++rank) {
            TSmallFieldSet kingMoves;
            // Each entry is 1 or 0. The attack test comes first, so the test with the king lifted
            // runs only for fields Black does not attack.
            map[FieldOf(file, rank)] =
                !IsFieldAttackedByBlack(file, rank) &&
                TestFieldWithWhiteKingLifted<SEA_SNAKE_LEVEL_TOP>(static_cast<int8_t>(file), static_cast<int8_t>(rank),
                                                                  &record, &kingMoves, nullptr);
        }
    m_pProblem->Solving().m_KingRegionCache.Add(*this, map, a, b, record.m_cSeaSnakeApproachField, TKingStepMap{});
    // Without a user pattern, tied is still empty here and clears the stored map.
    m_pProblem->Solving().m_mapSeaSnakeTiedFigures = tied;
}

// Keeps a move when Black has exactly one safe reply and exactly one free figure after it. The out
// array needs room for every generated move, since all of them could qualify.
uint8_t TChessboard::ListWhiteMovesLeavingOneFreeBlackFigure(TMove* out)
{
    TMove moves[LIST_SIZE];
    const uint8_t count = GenerateWhiteTrialMoves(*this, moves);
    uint8_t kept = 0;
    for (uint8_t i = 0; i < count; ++i) {
        // The copy is what gets played; the untouched entry of moves is what goes into out.
        TMove move = moves[i];
        TChessboard* after = CopyToNextSlot();
        if (!after->MakeWhiteMove(move))
            continue;
        TMove reply{};
        if (!after->FindOnlySafeBlackReply(reply))
            continue;
        TChessboard* afterReply = after->CopyToNextSlot();
        if (afterReply->MakeBlackMove<false>(reply) == 0)
            continue;
        // CountFreeBlackFigures stops at 2, so comparing with 1 excludes both none and several.
        if (afterReply->CountFreeBlackFigures() == 1)
            out[kept++] = moves[i];
    }
    return kept;
}

bool TChessboard::FindSeaSnakeAfterWhiteMove(uint8_t count, const TMove* moves)
{
    if (!m_pAnalysisContext || !m_pProblem)
        return false;
    TAnalysisContext& context = *m_pAnalysisContext;
    TChessProblem& problem = *m_pProblem;
    bool bStored = false;
    TSeaSnakeRecord storedRecord;
    TSeaSnakeRegion storedRegion;
    storedRegion.Clear();
    std::vector<TSeaSnakeRouteRecord> storedRoute;
    TFieldSet storedFixed;
    TSmallFieldSet storedMobile, storedIdle, storedPunishers, storedPawns, storedPushes;
    uint8_t storedLevel = 0;
    std::map<uint8_t, std::map<uint8_t, TSmallFieldSet>> storedTied;
    size_t storedRouteCount = 0;
    const int whiteKing = WhiteKingField();

    for (uint8_t i = 0; i < count; ++i) {
        if (IsStopRequested(*this))
            break;
        TMove move = moves[i];
        TChessboard* after = CopyToNextSlot();
        // Moves that give check are skipped, as the null move tried below would leave Black's king
        // in check.
        if (!after->MakeWhiteMove(move) || after->m_cBlackKingCheck != -1)
            continue;
        TSeaSnakeRecord record;
        TSeaSnakeRegion region;
        std::vector<TSeaSnakeRouteRecord> route;
        after->FindSeaSnakePattern(record, region, route);
        TChessboard* patternBoard = after;
        if (!record.HasPattern()) {
            TChessboard* passed = after->CopyToNextSlot();
            // Black passes to see whether White threatens mate in one. Without that threat Black's
            // reply is not forced, and the move is dropped.
            if (!passed->MakeBlackPass() || !passed->HasWhiteMateInOne())
                continue;
            // Deep lines ask for a defence that also escapes the longer mates.
            TMove defence{};
            const bool bOnlyDefence = after->m_shPliesLeft < 16 ? after->FindOnlyBlackDefence(defence) == 1
                                                                : after->FindOnlyBlackReplyAvoidingDeepMate(defence) == 1;
            if (!bOnlyDefence)
                continue;
            TChessboard* defended = after->CopyToNextSlot();
            if (defended->MakeBlackMove<false>(defence) != 1)
                continue;
            defended->FindSeaSnakePattern(record, region, route);
            if (!record.HasPattern())
                continue;
            patternBoard = defended;
        }
        // The walking figure is looked for where it stands now: the probed moves may have moved it.
        const size_t routeCount =
            record.m_cWalkingBishopField < 0
                ? 0
                : CountLeadingRouteRecords(route, FieldOnBoard(patternBoard, *this, static_cast<uint8_t>(record.m_cWalkingBishopField)));
        // The first candidate with a pattern is stored unconditionally; later ones must match or
        // beat it.
        bool bStore = !bStored;
        if (bStored) {
            if (record.m_cPinnedRookField < 0) {
                if (record.m_FigureFields == storedRecord.m_FigureFields && HaveSameRegionFields(region, storedRegion) &&
                    problem.Solving().m_mapSeaSnakeTiedFigures == storedTied) {
                    bStore = true; // the same pattern: the move joins the set
                } else {
                    const TMove& first = *problem.Solving().m_setMoves.begin();
                    // A different pattern replaces the stored one when its move ends at least as
                    // far from the white king's present field. Against a stored distance of 3, a
                    // move at 4 or 3 wins and one at 2 loses.
                    if (KingDistance(move.m_cTo, whiteKing) >= KingDistance(first.m_cTo, whiteKing)) {
                        problem.Solving().m_setMoves.clear();
                        bStore = true;
                    }
                }
            } else {
                // With a pinned rook the longer leading route wins. On a tie the earlier candidate
                // stays, unlike the distance rule above, where the later one takes over.
                if (routeCount > storedRouteCount) {
                    problem.Solving().m_setMoves.clear();
                    bStore = true;
                }
            }
        }
        if (!bStore)
            continue;
        TMove key = moves[i];
        // The value is cleared so that the same move with another score is not taken for a
        // different one.
        key.m_cValue = 0;
        problem.Solving().m_setMoves.insert(key);
        storedRecord = record;
        storedRegion = region;
        storedRoute = route;
        // These lists are read from the shared context right after this candidate's search. They
        // must be saved now, because the search for the next candidate uses the same context.
        storedFixed = context.m_SeaSnake.m_SeaSnakeFixedFigures;
        storedMobile = context.m_SeaSnake.m_SeaSnakeMobileFigures;
        storedIdle = context.m_SeaSnake.m_SeaSnakeIdlePawns;
        storedPunishers = context.m_SeaSnake.m_SeaSnakePunishers;
        storedPawns = context.m_SeaSnake.m_SeaSnakeWalkDownPawns;
        storedPushes = context.m_SeaSnake.m_SeaSnakePushFields;
        storedLevel = context.m_SeaSnake.m_cSeaSnakeLevel;
        storedTied = problem.Solving().m_mapSeaSnakeTiedFigures;
        storedRouteCount = routeCount;
        context.SeaSnakeRecord() = record;
        bStored = true;
    }
    // Also reached after a stop request, so the best candidate found until then is still delivered
    // whole.
    if (bStored) {
        context.SeaSnakeRecord() = storedRecord;
        context.m_vSeaSnakeRoute = storedRoute;
        context.m_SeaSnake.m_SeaSnakeFixedFigures = storedFixed;
        context.m_SeaSnake.m_SeaSnakeMobileFigures = storedMobile;
        context.m_SeaSnake.m_SeaSnakeIdlePawns = storedIdle;
        context.m_SeaSnake.m_SeaSnakePunishers = storedPunishers;
        context.m_SeaSnake.m_SeaSnakeWalkDownPawns = storedPawns;
        context.m_SeaSnake.m_SeaSnakePushFields = storedPushes;
        context.m_SeaSnake.m_cSeaSnakeLevel = storedLevel;
        problem.Solving().m_mapSeaSnakeTiedFigures = storedTied;
        // Called last, so whatever it reads from the context belongs to the chosen pattern and not
        // to the last one tried.
        ListPawnsWallingBlackBishops();
    }
    return bStored;
}

bool TChessboard::FindSeaSnakeAfterForcedReply()
{
    if (!m_pProblem)
        return false;
    TMove firsts[LIST_SIZE];
    const uint8_t count = ListWhiteMovesLeavingOneFreeBlackFigure(firsts);
    for (uint8_t i = 0; i < count; ++i) {
        TMove move = firsts[i];
        TChessboard* after = CopyToNextSlot();
        if (!after->MakeWhiteMove(move))
            continue;
        TMove reply{};
        // The list holds only White's moves, so the forced reply has to be found again for each of
        // them.
        if (!after->FindOnlySafeBlackReply(reply))
            continue;
        TChessboard* afterReply = after->CopyToNextSlot();
        if (afterReply->MakeBlackMove<false>(reply) != 1)
            continue;
        TMove seconds[LIST_SIZE];
        const uint8_t secondCount = GenerateWhiteTrialMoves(*afterReply, seconds);
        if (afterReply->FindSeaSnakeAfterWhiteMove(secondCount, seconds)) {
            // The nested search filled the set with second moves, which belong to a board two
            // plies later. The set must name the move to play now, while the pattern data found by
            // that search stays in place.
            m_pProblem->Solving().m_setMoves.clear();
            TMove key = firsts[i];
            key.m_cValue = 0;
            m_pProblem->Solving().m_setMoves.insert(key);
            return true;
        }
    }
    return false;
}
