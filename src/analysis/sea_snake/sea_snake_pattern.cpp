// The sea-snake pattern finder: a dual zugzwang in which Black has one figure left that swings
// between two fields, every other black figure is fixed and White's figures are tied, while the
// White king walks to an approach field.
#include "analysis/sea_snake/sea_snake_internal.h"
#include "board/board_guards.h"
#include "board/geometry.h"
#include "problems/king_region.h"

#include <cstdlib>
#include <cstring>

using namespace sea_snake;

namespace {

// Searches for a pair of fields between which one black figure swings, and records it.
// FindSeaSnakePattern runs cheap gates first, lets FindSeaSnakePendulumCandidate name the figure
// and its two fields, then tests White's figures and the king's route, and writes its results to
// the shared analysis context near the end. Several trials change the live board in place and undo
// it by a saved copy or a restoring object, so a new exit must not skip that undo. A cleared
// record means no pattern.
bool IsPlainBlackPawn(uint8_t code) { return code == BLACK_PAWN; }

// White mates now: in one with one ply left, else in two on a capped copy.
bool MatesNow(TChessboard& board)
{
    return board.m_shPliesLeft <= 1 ? board.HasWhiteMateInOne() : MateInTwoCapped(board);
}

// The White king moved for the search and put back at the end.
class TKingShift {
public:
    // m_cFrom is read before the body moves the king, as the old field could not be found
    // afterwards. The target's old code is not saved and the destructor leaves 0 there, so the
    // target must be an empty field.
    TKingShift(TChessboard& board, uint8_t to) : m_Board(board), m_cFrom(static_cast<uint8_t>(board.WhiteKingField()))
    {
        m_cTo = to;
        Move(m_cFrom, m_cTo);
    }
    ~TKingShift() { Move(m_cTo, m_cFrom); }
    TKingShift(const TKingShift&) = delete;
    TKingShift& operator=(const TKingShift&) = delete;

private:
    void Move(uint8_t from, uint8_t to)
    {
        // Besides the two fields just the king's file and rank follow; a check stored on the board
        // stays as it was.
        m_Board.m_cFields[from] = 0;
        m_Board.m_cFields[to] = WHITE_KING;
        m_Board.m_cWhiteKingFile = static_cast<int8_t>(FileOf(to));
        m_Board.m_cWhiteKingRank = static_cast<int8_t>(RankOf(to));
    }
    TChessboard& m_Board;
    uint8_t m_cFrom, m_cTo;
};

} // namespace

bool TChessboard::IsBlackStalematedWithoutFigure(uint8_t field)
{
    TTemporaryFigureRemoval removed(*this, field);
    // Stalemate is asked with Black to move, so with White on turn a white pass is played first on
    // a copy. A white king in check (anything but -1) cannot pass, and the answer is then false.
    if (IsWhiteToMove()) {
        if (m_cWhiteKingCheck != -1)
            return false;
        return MakeWhitePassCopy<true>(*this)->IsBlackStalemated();
    }
    return IsBlackStalemated();
}

// Rebuilds the shared list from nothing. A black pawn is listed when each diagonal neighbour of a
// black bishop beside it holds a black figure; neighbours off the board count as closed. With a
// bishop on f8 and pawns on e7 and g7 both are listed; with g7 empty, e7 is not.
void TChessboard::ListPawnsWallingBlackBishops()
{
    TSmallFieldSet& out = m_pAnalysisContext->m_SeaSnake.m_cBishopWallPawns;
    out.Clear();
    for (int s = 0; s < 64; ++s) {
        if ((m_cFields[s] & ~FIGURE_BLOCKED) != BLACK_PAWN)
            continue;
        bool bWalls = false;
        for (int df : {-1, 1})
            for (int dr : {-1, 1}) {
                const int bf = FileOf(s) + df, br = RankOf(s) + dr;
                if (bWalls || !IsOnBoard(bf, br) || m_cFields[FieldOf(bf, br)] != BLACK_BISHOP)
                    continue;
                bool bAll = true;
                for (int ef : {-1, 1})
                    for (int er : {-1, 1}) {
                        const int nf = bf + ef, nr = br + er;
                        if (IsOnBoard(nf, nr) && !(m_cFields[FieldOf(nf, nr)] & FIGURE_BLACK))
                            bAll = false;
                    }
                bWalls = bAll;
            }
        if (bWalls)
            out.Add(static_cast<uint8_t>(s));
    }
}

// Gathers in set the own field plus each diagonal field the bishop can use without White punishing
// it. True with two entries is a pendulum; false means that White mates already or a third field
// was found. Punishers may grow on the way, while the trials put the board back.
bool TChessboard::IsBlackBishopPendulum(int8_t file, int8_t rank, TSmallFieldSet& set, TSmallFieldSet& punishers,
                                        TSmallFieldSet& freeAttackers, const TSmallFieldSet& targets,
                                        const TFieldSet& fixed)
{
    if (MatesNow(*this))
        return false;
    const uint8_t own = FieldOf(file, rank);
    set.Add(own);
    for (int df : {-1, 1})
        for (int dr : {-1, 1})
            for (int f = file + df, r = rank + dr; IsOnBoard(f, r); f += df, r += dr) {
                const uint8_t y = FieldOf(f, r);
                const uint8_t code = m_cFields[y];
                if (code & FIGURE_BLACK)
                    break;
                // A target field is not counted, yet an empty one can be crossed, so the walk goes
                // on behind it.
                if (targets.Contains(y)) {
                    if (code & FIGURE_WHITE)
                        break;
                    continue;
                }
                bool bBad = false;
                TSmallFieldSet fixedSmall;
                for (int i = 0; i < fixed.m_cCount && fixedSmall.m_cCount < 23; ++i)
                    fixedSmall.Add(fixed.m_cFields[i]);
                if (DoesBlackHoldField(static_cast<int8_t>(f), static_cast<int8_t>(r), punishers, freeAttackers,
                                       fixedSmall)) {
                    TChessboard saved;
                    saved = *this;
                    LiftFigure(own);
                    if (code)
                        LiftFigure(y);
                    PlaceFigure(y, BLACK_BISHOP);
                    StepWhiteKingAwayFromField(static_cast<int8_t>(f), static_cast<int8_t>(r));
                    // A bishop on the list of blocked figures has now moved, so the flag that
                    // keeps such figures in place is dropped, and the parameters derived from the
                    // flags must be computed again.
                    if (m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK)
                        for (uint8_t blocked : m_cBlockedFigures)
                            if (blocked == own) {
                                m_nSpecialHeuristics &= ~SH_DONTLETFIGUREUNBLOCK;
                                m_nHeuristicParams = ComputeHeuristicParams();
                            }
                    // The bishop may have shielded its king; if its departure exposes the king,
                    // the move is illegal and the field is bad.
                    if (IsFieldAttackedByWhite(m_cBlackKingFile, m_cBlackKingRank)) {
                        bBad = true;
                    } else {
                        if (!StepWhiteKingOffField(static_cast<int8_t>(f), static_cast<int8_t>(r))) {
                            uint8_t attackers[64];
                            const uint8_t n =
                                ListBlackAttackersOfFieldInclKingWithPinFlags(m_cWhiteKingFile, m_cWhiteKingRank, attackers);
                            // The check code is -1 for no attacker, 64 for more than one, else the
                            // field of the single attacker, taken from the low six bits.
                            m_cWhiteKingCheck = n == 0 ? -1 : (n > 1 ? 64 : static_cast<int8_t>(attackers[0] & 0x3F));
                        }
                        if (MatesNow(*this)) {
                            bBad = true;
                        } else {
                            TChessboard* probe = IsWhiteToMove() ? this : nullptr;
                            if (!probe) {
                                probe = CopyToNextSlot();
                                if (!probe->MakeBlackPass())
                                    probe = nullptr;
                            }
                            if (probe && probe->FindMatingWhiteCapture()) {
                                bBad = true;
                                const TMove& mating = m_pAnalysisContext->m_Analysis.m_MatingMove;
                                // A mating capture on y itself adds no punisher. One elsewhere
                                // can, provided that the bishop attacked the mating figure's field
                                // from home, a hold it gives up by leaving.
                                if (mating.m_cTo != y && saved.DoesFigureAttackField(own, mating.m_cFrom) &&
                                    !saved.DoesFigureAttackField(y, mating.m_cFrom))
                                    punishers.Add(mating.m_cFrom);
                            }
                        }
                    }
                    *this = saved;
                }
                if (!bBad) {
                    bool bCounts = true;
                    // A white pawn straight below y may mask a rook or queen. For y on e6, a pawn
                    // on e5 and a rook on e1, the scan passes e4, e3 and e2, lifts the pawn and
                    // plays e1 to e6; if that mates after every reply, e6 does not count.
                    if (r > 0 && IsWhitePawnFigure(m_cFields[FieldOf(f, r - 1)])) {
                        for (int g = r - 2; g >= 0; --g) {
                            const uint8_t below = m_cFields[FieldOf(f, g)];
                            if (below == 0)
                                continue;
                            if (below == WHITE_ROOK || below == WHITE_QUEEN) {
                                TChessboard saved;
                                saved = *this;
                                LiftFigure(FieldOf(f, r - 1));
                                TChessboard* after = CopyToNextSlot();
                                TMove take{FieldOf(f, g), y, 0, 0};
                                if (after->MakeWhiteMove(take) && after->CanWhiteMateAfterEveryBlackReply())
                                    bCounts = false;
                                *this = saved;
                            }
                            break;
                        }
                    }
                    if (bCounts) {
                        set.Add(y);
                        if (set.m_cCount > 2)
                            return false;
                    }
                }
                if (code & FIGURE_WHITE)
                    break;
            }
    return true;
}

// Sorts Black's figures into fixed, mobile and pendulum. Without a user pattern, a second pendulum
// or a free figure that no test explains ends the search with an empty record; with one, the given
// fields are kept and such figures go to mobile. A search that does not fail can still find no
// pendulum, so the caller must ask HasPattern.
TSeaSnakeRecord& TChessboard::FindSeaSnakePendulumCandidate(TSeaSnakeRecord& out, TSmallFieldSet& punishers,
                                                            TFieldSet& fixed, TSmallFieldSet& freeAttackers,
                                                            TSmallFieldSet& targets, TSmallFieldSet& mobile,
                                                            TSmallFieldSet& pawns, TSmallFieldSet& pushes, uint8_t& rating)
{
    TAnalysisContext& context = *m_pAnalysisContext;
    const bool bUser = context.m_SeaSnake.m_bSeaSnakeUserPattern != 0;
    if (bUser)
        out = context.SeaSnakeRecord();
    else
        out.Clear();
    auto fail = [&]() -> TSeaSnakeRecord& {
        out.Clear();
        return out;
    };
    // A king with a flight field would give Black spare moves and spoil the zugzwang, unless white
    // pawns hem it in.
    if (!bUser && HasBlackKingFlightFieldFrom(m_cBlackKingFile, m_cBlackKingRank) && !IsBlackKingHemmedByWhitePawns())
        return fail();

    for (int s = 0; s < 64; ++s) {
        const uint8_t code = m_cFields[s];
        if (!(code & FIGURE_BLACK) || code == BLACK_KING || IsPlainBlackPawn(code))
            continue;
        if (RateBlackFigureMoves(static_cast<uint8_t>(s), punishers, targets, pushes, rating))
            fixed.Add(static_cast<uint8_t>(s));
    }

    const uint8_t whiteKing = static_cast<uint8_t>(WhiteKingField());
    bool bFound = false;
    // The figure's present field becomes field 2 and the other one field 1, whichever comes first
    // in the set: for a figure on 12 and a set of 12 and 26, field 2 is 12 and field 1 is 26.
    // bMore admits a rook with more than two fields. With a user pattern the result is true on
    // each path.
    auto pendulum = [&](uint8_t field, const TSmallFieldSet& set, bool bMore) -> bool {
        if (set.m_cCount == 2 || (bMore && set.m_cCount > 2)) {
            if (bUser)
                return field == out.m_cSeaSnakePendulumField2 || (mobile.Add(field), true);
            if (bFound)
                return false;
            bFound = true;
            out.m_cSeaSnakePendulumField2 = field;
            out.m_cSeaSnakePendulumField1 = set.m_cFields[1] == field ? set.m_cFields[0] : set.m_cFields[1];
            return true;
        }
        if (set.m_cCount > 2) {
            if (!bUser)
                return false;
            if (field != out.m_cSeaSnakePendulumField2)
                mobile.Add(field);
        }
        return true;
    };
    // These throwaway sets keep later questions about a figure from adding to the punishers,
    // targets, pushes and rating gathered above.
    TSmallFieldSet noRate, noTargets, noPushes;
    uint8_t scratch = 0;
    auto rateHolds = [&](uint8_t field) { return RateBlackFigureMoves(field, noRate, noTargets, noPushes, scratch); };

    // The first pass leaves out bishops, the second takes just them. The bishop test may add
    // punishers and the pawn test reads that set, so in this order the pawns see the punishers of
    // the rating loop alone.
    for (int pass = 0; pass < 2; ++pass)
        for (int s = 0; s < 64; ++s) {
            const uint8_t code = m_cFields[s];
            const uint8_t f = static_cast<uint8_t>(s);
            if (!(code & FIGURE_BLACK) || code == BLACK_KING || fixed.Contains(f))
                continue;
            const uint8_t type = code & FIGURE_TYPE_MASK;
            if ((pass == 0) == (type == FIGURE_BISHOP))
                continue;
            const int8_t file = static_cast<int8_t>(FileOf(s)), rank = static_cast<int8_t>(RankOf(s));
            TSmallFieldSet set;
            set.Add(f);
            if (type == FIGURE_PAWN) {
                if (!CanBlackPawnWalkDownFile(file, rank, pawns, pawns)) {
                    if (bUser) {
                        mobile.Add(f);
                    } else {
                        // A pawn that fails the walk-down test is tolerated near the white king:
                        // level with it or above, at most one file away. With the king on e4, a
                        // pawn on f5 passes this line, while f3 and g5 fail. Each black figure
                        // that covers the pawn must then be among the punishers.
                        if (rank < m_cWhiteKingRank || std::abs(file - m_cWhiteKingFile) > 1)
                            return fail();
                        uint8_t covers[64];
                        const uint8_t n = ListBlackAttackersOfFieldLegal(file, rank, covers);
                        for (uint8_t i = 0; i < n; ++i)
                            if (!punishers.Contains(covers[i] & 0x3F))
                                return fail();
                    }
                }
                continue;
            }
            if (type == FIGURE_KNIGHT) {
                for (int df : {-2, -1, 1, 2})
                    for (int dr : {-2, -1, 1, 2}) {
                        if (std::abs(df) == std::abs(dr))
                            continue;
                        const int jf = file + df, jr = rank + dr;
                        if (!IsOnBoard(jf, jr) || (m_cFields[FieldOf(jf, jr)] & FIGURE_BLACK) ||
                            CanWhitePawnCaptureOnField(static_cast<int8_t>(jf), static_cast<int8_t>(jr)))
                            continue;
                        // The rating does not depend on the jump field, so the first usable one
                        // settles it and the goto leaves both loops.
                        if (!rateHolds(f)) {
                            if (!bUser)
                                return fail();
                            mobile.Add(f);
                        }
                        goto knightDone;
                    }
            knightDone:
                if (!AreKnightJumpFieldsHeldByBlack(file, rank, true))
                    mobile.Add(f);
                continue;
            }
            bool bMore = false;
            if (type == FIGURE_BISHOP) {
                const bool bPendulum = IsBlackBishopPendulum(file, rank, set, punishers, freeAttackers, targets, fixed);
                if ((!bPendulum || set.m_cCount > 2) && !rateHolds(f)) {
                    if (!bUser)
                        return fail();
                    mobile.Add(f);
                    continue;
                }
                // A bishop without a second field gets another try with the white king counted as
                // a punisher, unless the king stands beside it. The king must leave the set
                // afterwards; other punishers found in that try stay.
                if (set.m_cCount == 1 && KingDistance(f, whiteKing) > 1 && !punishers.Contains(whiteKing)) {
                    punishers.Add(whiteKing);
                    IsBlackBishopPendulum(file, rank, set, punishers, freeAttackers, targets, fixed);
                    TSmallFieldSet kept;
                    for (int i = 0; i < punishers.m_cCount; ++i)
                        if (punishers.m_cFields[i] != whiteKing)
                            kept.Add(punishers.m_cFields[i]);
                    punishers = kept;
                }
            } else if (type == FIGURE_ROOK) {
                TSmallFieldSet tied, escapes, figures;
                constexpr int NEIGHBOURS[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
                for (const auto& n : NEIGHBOURS) {
                    const int nf = file + n[0], nr = rank + n[1];
                    if (!IsOnBoard(nf, nr) || (m_cFields[FieldOf(nf, nr)] & FIGURE_BLACK))
                        continue;
                    if (IsBlackRookShutIn(file, rank, set, tied, escapes, figures))
                        continue;
                    if (!IsBlackRookConfined(file, rank, set, tied)) {
                        if (!rateHolds(f)) {
                            if (!bUser)
                                return fail();
                            mobile.Add(f);
                        }
                        // The empty set tells the code after the loop to pass over this rook, so
                        // it cannot become the pendulum.
                        set.Clear();
                        break;
                    }
                    bMore = true;
                }
                if (set.m_cCount == 0)
                    continue;
                if (set.m_cCount == 1 && KingDistance(f, whiteKing) > 1)
                    RateBlackRookMobility(file, rank, set, tied, escapes, figures);
            } else if (type == FIGURE_QUEEN) {
                TSmallFieldSet visited, escape;
                const bool bStays = TestBlackQueenMobility(file, rank, visited, escape);
                set.Merge(visited);
                if ((!bStays || set.m_cCount > 2) && !rateHolds(f)) {
                    if (!bUser)
                        return fail();
                    mobile.Add(f);
                    continue;
                }
            }
            // A figure that the rating holds in spite of its second field is cut back to one, so
            // it does not take the pendulum's place.
            if (set.m_cCount == 2 && rateHolds(f)) {
                set.m_cCount = 1;
            }
            if (set.m_cCount == 1) {
                if (HasBlackFigureOpenNeighbour(f))
                    mobile.Add(f);
                continue;
            }
            if (!pendulum(f, set, bMore))
                return fail();
        }
    context.m_SeaSnake.m_SeaSnakeMobileFigures = mobile;
    return out;
}

// The early returns give an empty record. The order matters: the candidate search supplies the
// punishers and mobile figures that the test of White's figures takes, and the walking bishop's
// field then decides how the approach field is found.
TSeaSnakeRecord& TChessboard::FindSeaSnakePattern(TSeaSnakeRecord& out, TSeaSnakeRegion& region,
                                                  std::vector<TSeaSnakeRouteRecord>& route)
{
    out.Clear();
    route.clear();
    if (m_shPliesLeft < 15 || m_cWhiteKingCheck != -1 || !m_pAnalysisContext)
        return out;
    TAnalysisContext& context = *m_pAnalysisContext;
    // When Black is this short of moves, the search goes on just for a shut-in king: no flight
    // field together with a pinned rook, or white pawns hemming it.
    if (!HasBlackPawnMove() && CountMovableBlackPiecesUpTo2() <= 1) {
        bool bRookPinned = false;
        for (int s = 0; s < 64 && !bRookPinned; ++s)
            bRookPinned = m_cFields[s] == BLACK_ROOK && IsBlackFigurePinnedOnLine(FileOf(s), RankOf(s));
        bool bNoFlight;
        {
            // The king is lifted for the count because its own body would hide the fields behind
            // it from a white line figure. The inner block puts it back before the next test.
            TFieldRestore lifted(*this, static_cast<uint8_t>(BlackKingField()), 0);
            bNoFlight = CountBlackKingFlightFields() == 0;
        }
        if (!((bNoFlight && bRookPinned) || IsBlackKingHemmedByWhitePawns()))
            return out;
    }

    TSmallFieldSet punishers, freeAttackers, targets, mobile, pawns, pushes;
    TFieldSet fixed;
    uint8_t rating = 0;
    {
        uint8_t triangle = NO_FIELD;
        if (IsWhiteToMove() && KingDistance(WhiteKingField(), BlackKingField()) <= 2)
            triangle = FindWhiteKingTriangleField();
        if (triangle != NO_FIELD) {
            // The candidate search sees the white king on the triangle field. It is home again
            // when the block ends, on the early return too, so the later tests use the real
            // position.
            TKingShift shift(*this, triangle);
            if (IsFieldAttackedByWhite(m_cBlackKingFile, m_cBlackKingRank))
                return out;
            FindSeaSnakePendulumCandidate(out, punishers, fixed, freeAttackers, targets, mobile, pawns, pushes, rating);
        } else {
            FindSeaSnakePendulumCandidate(out, punishers, fixed, freeAttackers, targets, mobile, pawns, pushes, rating);
        }
    }
    if (!out.HasPattern())
        return out;
    // Failures after a candidate was found set the not-found flag; the earlier returns leave it as
    // it was.
    auto lateFail = [&]() -> TSeaSnakeRecord& {
        out.Clear();
        context.m_SeaSnake.m_bSeaSnakeNotFound = 1;
        return out;
    };
    out.m_cFigure = m_cFields[out.m_cSeaSnakePendulumField2];
    const uint8_t field1 = out.m_cSeaSnakePendulumField1;
    // A white figure on field 1 would turn the swing into a capture, so such a pair is refused.
    // The bound guards the board access when field 1 is not a real field.
    if ((field1 < 64 && (m_cFields[field1] & FIGURE_WHITE)) || IsBlackStalematedWithoutFigure(out.m_cSeaSnakePendulumField2))
        return lateFail();

    TSmallFieldSet idle;
    std::map<uint8_t, std::map<uint8_t, TSmallFieldSet>> tied;
    if (!AreWhiteFiguresTiedForSeaSnake(out, punishers, freeAttackers, idle, mobile, tied, route))
        return lateFail();
    if (out.m_cWalkingBishopField < 0) {
        PrepareSnakeRouteRecord(region, out, &punishers, targets, pawns, nullptr);
        if (!out.HasPattern())
            return lateFail();
    } else {
        // The approach field is the last but one of the route: of five entries it is number 3,
        // counted from 0.
        out.m_cSeaSnakeApproachField = route.size() >= 2 ? route[route.size() - 2].m_cField : NO_FIELD;
    }

    // These sets are stored after the last failing exit; the mobile figures alone were already
    // stored by the candidate search. IsPawnPathBarredByBlack and AppendSeaSnakePawnAdvances read
    // the fixed figures from here.
    context.m_SeaSnake.m_SeaSnakeFixedFigures = fixed;
    context.m_SeaSnake.m_SeaSnakeMobileFigures = mobile;
    context.m_SeaSnake.m_SeaSnakeIdlePawns = idle;
    context.m_SeaSnake.m_SeaSnakePunishers = punishers;
    context.m_SeaSnake.m_SeaSnakeWalkDownPawns = pawns;
    context.m_SeaSnake.m_SeaSnakePushFields = pushes;
    context.m_SeaSnake.m_cSeaSnakeLevel = rating;
    if (m_pProblem) {
        m_pProblem->Solving().m_mapSeaSnakeTiedFigures = tied;
        int8_t map[64];
        std::memcpy(map, region.m_cFieldMap, sizeof map);
        m_pProblem->Solving().m_KingRegionCache.Add(*this, map, out.m_cSeaSnakePendulumField2, out.m_cSeaSnakePendulumField1,
                                          out.m_cSeaSnakeApproachField, TKingStepMap{});
    }
    ListPawnsWallingBlackBishops();
    const uint8_t present = FindSeaSnakePendulumFigure(*this, out) != NO_FIELD ? FindSeaSnakePendulumFigure(*this, out)
                                                                              : out.m_cSeaSnakePendulumField2;
    // The record keeps the answer itself: 255 (Black in check, or the figure shields its king)
    // counts as set, as a mate does.
    out.m_bQuickMateWithoutFigure = static_cast<uint8_t>(HasWhiteShortMateWithoutFigure(present));
    out.m_bKingHemmedByPawns = IsBlackKingHemmedByWhitePawns();

    if (out.m_cFigure == BLACK_BISHOP && !out.m_bQuickMateWithoutFigure) {
        // The bishop's field list: diagonal steps from the pendulum fields onto usable fields.
        TSmallFieldSet list;
        list.Add(out.m_cSeaSnakePendulumField2);
        if (field1 < 64)
            list.Add(field1);
        TSmallFieldSet files, ranks;
        bool bWide = false;
        // The list grows while it is walked, so fields reached from new entries are explored too,
        // up to the limit of 23.
        for (int i = 0; i < list.m_cCount && !bWide && list.m_cCount < 23; ++i) {
            const uint8_t from = list.m_cFields[i];
            files.Add(static_cast<uint8_t>(FileOf(from)));
            ranks.Add(static_cast<uint8_t>(RankOf(from)));
            for (int df : {-1, 1})
                for (int dr : {-1, 1}) {
                    const int f = FileOf(from) + df, r = RankOf(from) + dr;
                    if (!IsOnBoard(f, r) || list.m_cCount >= 23)
                        continue;
                    const uint8_t y = FieldOf(f, r);
                    if ((m_cFields[y] & FIGURE_BLACK) || CanWhitePawnCaptureOnField(static_cast<int8_t>(f), static_cast<int8_t>(r)))
                        continue;
                    // Near the turn-back field a step needs black cover, tested with the bishop's
                    // home field emptied so that the bishop does not count as its own cover. A
                    // turn value of 64 or more means there is no such field.
                    const uint8_t turn = out.m_cSeaSnakeTurnBackField;
                    bool bUsable = turn >= 64 || KingDistance(y, turn) > 1;
                    if (!bUsable)
                        bUsable = IsFieldAttackedByBlackWithFieldEmptied(f, r, out.m_cSeaSnakePendulumField2);
                    if (bUsable)
                        list.Add(y);
                }
            // Files and ranks are noted for explored entries, not for merely listed ones.
            // Exploring c4, d5 and e6 gives three of both, and the bishop then roams too widely
            // for a list.
            if (files.m_cCount > 2 && ranks.m_cCount > 2)
                bWide = true;
        }
        if (bWide) {
            out.m_bUseFigureList = 0;
        } else {
            out.m_FigureFields = list;
            out.m_bUseFigureList = list.m_cCount > 3;
        }
    }
    return out;
}
